#include "Platform/Basis/Core/Crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// The checksum one bit at a time, straight from the polynomial.
uint32_t sn_ReferenceCrc32(uint32_t n_Crc, const unsigned char* pcb, size_t n_Length)
{
  uint32_t c = ~n_Crc;
  for (size_t i = 0; i < n_Length; ++i)
  {
    c ^= pcb[i];
    for (int k = 0; k < 8; ++k)
      c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}
}  // namespace

TEST(Crc32, KnownValues)
{
  const struct
  {
    const char* qccz_Text;
    uint32_t n_Crc;
  } ao_Cases[] = {
    {"", 0x00000000u},
    {"a", 0xE8B7BE43u},
    {"123456789", 0xCBF43926u},
    {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const auto& o : ao_Cases)
    EXPECT_EQ(sn_Crc32(0, o.qccz_Text, std::strlen(o.qccz_Text)), o.n_Crc) << o.qccz_Text;
}

// Every length and start offset around the eight-byte steps, and checksums
// continued over pieces, agree with the bit-by-bit reference.
TEST(Crc32, AgreesWithTheReferenceAtEveryAlignmentAndSplit)
{
  std::mt19937 o_Random(7);
  std::vector<unsigned char> ab(4096 + 16);
  for (unsigned char& b : ab)
    b = static_cast<unsigned char>(o_Random());
  for (size_t n_Start = 0; n_Start < 9; ++n_Start)
    for (size_t n_Length : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{15}, size_t{16}, size_t{17},
                            size_t{63}, size_t{64}, size_t{65}, size_t{4096}})
    {
      const unsigned char* pcb = ab.data() + n_Start;
      const uint32_t n_Expected = sn_ReferenceCrc32(0, pcb, n_Length);
      EXPECT_EQ(sn_Crc32(0, pcb, n_Length), n_Expected) << n_Start << "+" << n_Length;
      if (n_Length == 16)
      {
        EXPECT_EQ(sn_Crc32Of16(pcb), n_Expected) << n_Start << "+16";
      }
      const size_t n_Split = n_Length / 3;
      EXPECT_EQ(sn_Crc32(sn_Crc32(0, pcb, n_Split), pcb + n_Split, n_Length - n_Split), n_Expected)
        << n_Start << "+" << n_Length << " split at " << n_Split;
    }
}

// Random starts and lengths on both sides of where long pieces are folded
// by multiplication (from 256 bytes, by 16-byte blocks with a table-driven
// tail), whole and continued from a random split.
TEST(Crc32, AgreesWithTheReferenceAtRandomLengthsAndStarts)
{
  std::mt19937 o_Random(11);
  std::vector<unsigned char> ab(20000 + 64);
  for (unsigned char& b : ab)
    b = static_cast<unsigned char>(o_Random());
  for (int i = 0; i < 600; ++i)
  {
    const size_t n_Start = o_Random() % 64;
    const size_t n_Length = o_Random() % (i < 300 ? 600 : 20000);
    const size_t n_Split = n_Length == 0 ? 0 : o_Random() % n_Length;
    const unsigned char* pcb = ab.data() + n_Start;
    const uint32_t n_Expected = sn_ReferenceCrc32(0, pcb, n_Length);
    EXPECT_EQ(sn_Crc32(0, pcb, n_Length), n_Expected) << n_Start << "+" << n_Length;
    EXPECT_EQ(sn_Crc32(sn_Crc32(0, pcb, n_Split), pcb + n_Split, n_Length - n_Split), n_Expected)
      << n_Start << "+" << n_Length << " split at " << n_Split;
  }
}

// The 16-byte form on many random pieces, and on the pieces whose bits are
// all 0 or all 1 but one, where a reduction that drops a bit shows.
TEST(Crc32, SixteenBytesAgreeWithTheReference)
{
  std::mt19937 o_Random(13);
  for (int i = 0; i < 2000; ++i)
  {
    unsigned char ab[16];
    for (unsigned char& b : ab)
      b = static_cast<unsigned char>(o_Random());
    EXPECT_EQ(sn_Crc32Of16(ab), sn_ReferenceCrc32(0, ab, 16)) << i;
  }
  for (unsigned char b_Fill : {0x00, 0xFF})
    for (int n_Bit = 0; n_Bit < 128; ++n_Bit)
    {
      unsigned char ab[16];
      std::memset(ab, b_Fill, sizeof ab);
      ab[n_Bit / 8] ^= static_cast<unsigned char>(1u << (n_Bit % 8));
      EXPECT_EQ(sn_Crc32Of16(ab), sn_ReferenceCrc32(0, ab, 16)) << int(b_Fill) << " bit " << n_Bit;
    }
}
