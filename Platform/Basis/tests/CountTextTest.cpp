#include "Platform/Basis/Strings/CountText.h"

#include <gtest/gtest.h>

// The noun agrees with the count: singular for 1 only, the plural for 0 and
// for more, made with "s" or given.
TEST(CountText, TheNounAgreesWithTheCount)
{
  struct st_Case
  {
    uint64_t n;
    const char* qccz_One;
    const char* qccz_Many;
    const char* qccz_Expected;
  } const aso_Cases[] = {
    {0, "segment", nullptr, "0 segments"},
    {1, "segment", nullptr, "1 segment"},
    {2, "segment", nullptr, "2 segments"},
    {0, "query", "queries", "0 queries"},
    {1, "query", "queries", "1 query"},
    {2, "query", "queries", "2 queries"},
    {11, "paragraph", nullptr, "11 paragraphs"},
    {21, "paragraph", nullptr, "21 paragraphs"},
    {4294967297ull, "unit", nullptr, "4294967297 units"},
  };
  for (const st_Case& so : aso_Cases)
  {
    EXPECT_EQ(so_Counted(so.n, so.qccz_One, so.qccz_Many), so.qccz_Expected) << so.n;
    const std::string o_Expected = so.qccz_Expected;
    EXPECT_EQ(so_CountNoun(so.n, so.qccz_One, so.qccz_Many), o_Expected.substr(o_Expected.find(' ') + 1)) << so.n;
  }
}
