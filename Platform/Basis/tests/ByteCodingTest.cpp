#include "Platform/Basis/Core/LittleEndian.h"
#include "Platform/Basis/Text/HexDigit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Every width at an odd offset, so that neither the machine's order nor its
// alignment can leak into the bytes.
TEST(LittleEndian, StoredBytesAtAnOddOffset)
{
  unsigned char ab[16] = {};
  v_WriteU16(ab + 1, 0x0102);
  v_WriteU32(ab + 3, 0x03040506u);
  v_WriteU64(ab + 7, 0x0708090A0B0C0D0Eull);
  const unsigned char ab_Expected[16] = {0,    0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 0x0E,
                                         0x0D, 0x0C, 0x0B, 0x0A, 0x09, 0x08, 0x07, 0};
  EXPECT_EQ(std::vector<unsigned char>(ab, ab + 16), std::vector<unsigned char>(ab_Expected, ab_Expected + 16));
  EXPECT_EQ(n_ReadU16(ab + 1), 0x0102u);
  EXPECT_EQ(u_ReadU16(ab + 1), u'\u0102');
  EXPECT_EQ(n_ReadU32(ab + 3), 0x03040506u);
  EXPECT_EQ(n_ReadU64(ab + 7), 0x0708090A0B0C0D0Eull);

  // The high halves must not be sign-extended from a byte of 0x80 and up.
  const unsigned char ab_High[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80};
  EXPECT_EQ(n_ReadU64(ab_High), 0x80FFFFFFFFFFFFFFull);
  std::vector<unsigned char> ab_Appended;
  v_AppendU16(&ab_Appended, 0xBEEF);
  v_AppendU32(&ab_Appended, 0xDEADBEEFu);
  EXPECT_EQ(ab_Appended, (std::vector<unsigned char>{0xEF, 0xBE, 0xEF, 0xBE, 0xAD, 0xDE}));
}

TEST(HexDigit, ValuesAndTheCharactersAroundTheRanges)
{
  const struct
  {
    int c;
    int i_Value;
  } aso[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'/', -1}, {':', -1},
             {'@', -1}, {'G', -1}, {'`', -1}, {'g', -1}, {' ', -1}, {-1, -1},  {0, -1}};
  for (const auto& so : aso)
  {
    EXPECT_EQ(i_HexDigit(so.c), so.i_Value) << so.c;
    if (so.c >= 0)
    {
      EXPECT_EQ(i_HexDigit(static_cast<char>(so.c)), so.i_Value) << so.c;
      EXPECT_EQ(i_HexDigit(static_cast<char16_t>(so.c)), so.i_Value) << so.c;
    }
  }
  // Bytes above 0x7F (negative as char) and wide units that end in a digit's
  // low byte are no digits.
  EXPECT_EQ(i_HexDigit(static_cast<char>(0xB0)), -1);
  EXPECT_EQ(i_HexDigit(u'\uFF10'), -1);
  EXPECT_EQ(i_HexDigit(u'\u0130'), -1);
}
