/*
 * Checks string comparison and hashing over zero-terminated text and string objects. Comparison
 * tests look at the sign of the result, with and without regard to case, then use the pointer
 * comparator in a real sort. Hash tests pin exact 32-bit values, then show that explicit lengths,
 * string objects and stepping unit by unit lead to the same numbers, so the different ways in can
 * be mixed freely.
 */
#include "Platform/Basis/Containers/Compare.h"
#include "Platform/Basis/Containers/HashFunction.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace
{
// Reduces a result to -1, 0 or 1, so the table fixes the sign and leaves the comparison free to
// return, say, a difference of units.
int i_Sign(int n)
{
  return n < 0 ? -1 : n > 0 ? 1 : 0;
}

TEST(CompareTest, TextsInCodeUnitOrder)
{
  struct st_Case
  {
    const char16_t* a;
    const char16_t* b;
    int i_Case;
    int i_NoCase;
  } const ao_Cases[] = {
    {u"abc", u"abc", 0, 0}, {u"ABC", u"abc", -1, 0}, {u"ab", u"abc", -1, -1}, {u"b", u"abc", 1, 1},
    {u"", u"", 0, 0},       {nullptr, u"", 0, 0},    {nullptr, u"a", -1, -1}, {u"ΣΟΦΙΑ", u"σοφια", -1, 0},
    {u"é", u"f", 1, 1},     {u"Éa", u"éb", -1, -1},
  };
  for (const st_Case& o : ao_Cases)
  {
    EXPECT_EQ(i_Sign(CT_Compare::si_CompareCaseQUZ(o.a, o.b)), o.i_Case);
    EXPECT_EQ(i_Sign(CT_Compare::si_CompareNoCaseQUZ(o.a, o.b)), o.i_NoCase);
    // Swapping the arguments must flip the sign; a sort relies on this.
    EXPECT_EQ(i_Sign(CT_Compare::si_CompareNoCaseQUZ(o.b, o.a)), -o.i_NoCase);
  }
  EXPECT_LT(CT_Compare::si_CompareCaseQCZ("a", "\xE9"), 0);  // bytes are unsigned
  EXPECT_EQ(CT_Compare::si_CompareCaseQCZ(nullptr, ""), 0);
}

TEST(CompareTest, SortsArraysOfStringPointers)
{
  const CT_UString o_B(u"b"), o_A(u"a"), o_Ab(u"ab"), o_Upper(u"B");
  std::vector<const CT_UString*> apcco = {&o_B, &o_A, &o_Ab, &o_Upper};
  // qsort hands over the addresses of the elements, so the comparator gets pointers to string
  // pointers. Order is by code unit: "B" (0x42) comes before "a" (0x61).
  std::qsort(apcco.data(), apcco.size(), sizeof(apcco[0]), &CT_Compare::si_CompareUStringPPCO);
  EXPECT_EQ(apcco[0], &o_Upper);
  EXPECT_EQ(apcco[1], &o_A);
  EXPECT_EQ(apcco[2], &o_Ab);
  EXPECT_EQ(apcco[3], &o_B);
}

// These values are stored in identity indexes on disk: they must never change.
TEST(HashFunctionTest, GoldenValues)
{
  EXPECT_EQ(CT_HashFunction::sn_HashCaseQCZ(""), 0x811C9DC5u);
  EXPECT_EQ(CT_HashFunction::sn_HashCaseQCZ("a"), 0xE40C292Cu);
  EXPECT_EQ(CT_HashFunction::sn_HashCaseQCZ("foobar"), 0xBF9CF968u);
  EXPECT_EQ(CT_HashFunction::sn_HashCaseQCZ("Translation Memory"), 0xBFE46C27u);
  EXPECT_EQ(CT_HashFunction::sn_HashCaseQCZ("\xE9"), 0x6C0B6C44u);
  // The length cuts the text: 6 units of "foobarXYZ" give the value of "foobar". Null hashes like
  // empty text.
  EXPECT_EQ(CT_HashFunction::sn_HashCaseQCZ("foobarXYZ", 6), 0xBF9CF968u);
  EXPECT_EQ(CT_HashFunction::sn_HashCaseQCZ(nullptr), 0x811C9DC5u);

  EXPECT_EQ(CT_HashFunction::sn_HashCaseQUZ(u""), 0x811C9DC5u);
  // The wide form gives another value than the narrow one for the same letters, so the two can't
  // share an index.
  EXPECT_EQ(CT_HashFunction::sn_HashCaseQUZ(u"a"), 0x2B24D044u);
  EXPECT_EQ(CT_HashFunction::sn_HashCaseQUZ(u"foobar"), 0xA29F12FAu);
  EXPECT_EQ(CT_HashFunction::sn_HashCaseQUZ(u"Translation Memory"), 0x2BC289CFu);
  EXPECT_EQ(CT_HashFunction::sn_HashCaseQUZ(u"é"), 0x59FB6F0Cu);
  EXPECT_EQ(CT_HashFunction::sn_HashCaseQUZ(u"Ωx"), 0xFA118345u);
  EXPECT_EQ(CT_HashFunction::sn_HashCaseQUZ(u"foobar!", 6), 0xA29F12FAu);

  const CT_UString o_Text(u"foobar");
  const CT_UString* pcco = &o_Text;
  EXPECT_EQ(CT_HashFunction::sn_HashUStringPPCO(&pcco), 0xA29F12FAu);
  // Embedded 0 units count for the string form.
  const CT_UString o_WithZero(std::u16string_view(u"a\0b", 3));
  pcco = &o_WithZero;
  EXPECT_EQ(CT_HashFunction::sn_HashUStringPPCO(&pcco), CT_HashFunction::sn_HashCaseQUZ(u"a\0b", 3));
  EXPECT_NE(CT_HashFunction::sn_HashCaseQUZ(u"a\0b", 3), CT_HashFunction::sn_HashCaseQUZ(u"a"));

  // Made a unit at a time, the same values.
  for (const std::u16string_view o : {u"", u"a", u"foobar", u"Translation Memory", u"\u00e9", u"\u03a9x"})
  {
    uint32_t n = CT_HashFunction::sn_WideStart;
    for (const char16_t u : o)
      n = CT_HashFunction::sn_StepWide(n, u);
    EXPECT_EQ(n, CT_HashFunction::sn_HashCaseQUZ(o.data(), static_cast<int>(o.size())));
  }
}
}  // namespace
