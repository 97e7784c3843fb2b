#include "Foundation/Lingua/Compare/WordCompare.h"
#include "Foundation/Lingua/tests/WordToolsDouble.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
unsigned sn_Compare(std::u16string_view o_1, std::u16string_view o_2, const CT_WordTools* pcco_Tools = nullptr)
{
  const CT_UString o_Word1(o_1);
  const CT_UString o_Word2(o_2);
  return CT_WordCompare::sn_Diff(&o_Word1, &o_Word2, pcco_Tools);
}
}  // namespace

TEST(WordCompare, WithoutToolsAlignsCharactersWeightingTheStart)
{
  struct st_Case
  {
    std::u16string_view o_1, o_2;
    unsigned n_Expected;
  };
  const st_Case ao_Cases[] = {
    {u"house", u"house", 100}, {u"house", u"houses", 91},  // final letter unmatched: P 12, D 132
    {u"Tree", u"tree", 93},                                // first letters pair with 90: P 5, D 70
    {u"Été", u"été", 92},                                  // three letters: P 5, D 57
    {u"abc", u"xabc", 71},                                 // added first letter: P 20, D 67
    {u"abc", u"xyz", 0},       {u"house", u"xyzzy", 25},   // nothing in common: every letter changed, P 90, D 120
    {u"", u"abc", 0},          {u"houses", u"house", 91},
  };
  for (const st_Case& o_Case : ao_Cases)
    EXPECT_EQ(sn_Compare(o_Case.o_1, o_Case.o_2), o_Case.n_Expected)
      << std::string(o_Case.o_1.begin(), o_Case.o_1.end()) << " / "
      << std::string(o_Case.o_2.begin(), o_Case.o_2.end());
}

TEST(WordCompare, WordsLongerThan250CharactersAreRated)
{
  const std::u16string o_Long(300, u'a');
  EXPECT_EQ(sn_Compare(o_Long, o_Long), 100u);
  const unsigned n_OneMore = sn_Compare(o_Long, o_Long + u"b");
  EXPECT_GE(n_OneMore, 99u);
  EXPECT_LE(n_OneMore, 100u);
  // Every letter changed costs 6 x 900 against a divisor of 7200.
  std::u16string o_Other(300, u'b');
  EXPECT_EQ(sn_Compare(o_Long, o_Other), 25u);
  o_Other.replace(0, 200, 200, u'a');
  const unsigned n_Partial = sn_Compare(o_Long, o_Other);
  EXPECT_GT(n_Partial, 0u);
  EXPECT_LT(n_Partial, 100u);
}

TEST(WordCompare, WithToolsStemsAndPrefixesComeFirst)
{
  const CT_WordToolsDouble o_Tools({{u"houses", u"hous"},
                                    {u"housing", u"hous"},
                                    {u"unhappiness", u"unhappi"},
                                    {u"happiness", u"happi"},
                                    {u"abcs", u"abc"},
                                    {u"xabcs", u"xabc"}},
                                   {u"un"});
  struct st_Case
  {
    std::u16string_view o_1, o_2;
    unsigned n_Expected;
  };
  const st_Case ao_Cases[] = {
    {u"houses", u"houses", 100},
    {u"houses", u"housing", 95},
    {u"unhappiness", u"happiness", 85},
    {u"abcs", u"xabcs", 79},  // stems abc / xabc aligned with base 3: P 12, D 56
  };
  for (const st_Case& o_Case : ao_Cases)
    EXPECT_EQ(sn_Compare(o_Case.o_1, o_Case.o_2, &o_Tools), o_Case.n_Expected)
      << std::string(o_Case.o_1.begin(), o_Case.o_1.end());
  // Equal words are rated before any stemming.
  const unsigned n_Before = o_Tools.n_GetStemCalls();
  sn_Compare(u"same", u"same", &o_Tools);
  EXPECT_EQ(o_Tools.n_GetStemCalls(), n_Before);
}

// Words without a character in common are scored without the alignment's
// maps unless a character of the second shares its low bits with one of the
// first (the masks then cannot tell them apart). Both ways must agree: each
// case scores the first word against a second without, and one with, such a
// look-alike in the same place.
TEST(WordCompare, WordsWithoutCommonCharactersScoreAlikeEitherWay)
{
  struct st_Case
  {
    std::u16string_view o_1, o_Plain, o_LookAlike;
  };
  // U+0161 shares the low bits of 'a', U+0175 those of 'u', U+5087 those of
  // U+6587; none of them equals or folds to its partner.
  const st_Case ao_Cases[] = {
    {u"abc", u"xyz", u"x\u0161z"},
    {u"abcdefgh", u"xyz", u"\u0161yz"},
    {u"ab", u"uvwxyzuvw", u"uvwxyz\u0161vw"},
    {u"Haus", u"mmmmmmm", u"mm\u0175mmmm"},
    {u"\u6587\u4EF6", u"\u76EE\u5F55\u548C", u"\u76EE\u5087\u548C"},
  };
  const CT_WordToolsDouble o_Tools({{u"Haus", u"Hau"}}, {u"q"});
  for (const st_Case& o : ao_Cases)
    for (const CT_WordTools* pcco_Tools :
         {static_cast<const CT_WordTools*>(nullptr), static_cast<const CT_WordTools*>(&o_Tools)})
    {
      EXPECT_EQ(sn_Compare(o.o_1, o.o_Plain, pcco_Tools), sn_Compare(o.o_1, o.o_LookAlike, pcco_Tools))
        << std::string(o.o_1.begin(), o.o_1.end()) << (pcco_Tools ? " with tools" : "");
      EXPECT_EQ(sn_Compare(o.o_Plain, o.o_1, pcco_Tools), sn_Compare(o.o_LookAlike, o.o_1, pcco_Tools))
        << std::string(o.o_1.begin(), o.o_1.end()) << " second" << (pcco_Tools ? " with tools" : "");
    }
}
