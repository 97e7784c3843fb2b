#include "Foundation/Lingua/Compare/TokenDiff.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/tests/TokenTestSupport.h"
#include "Foundation/Lingua/tests/WordToolsDouble.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using et_Status = CT_TokenDiff::et_Status;
constexpr et_Status A = CT_TokenDiff::es_Aligned;
constexpr et_Status M = CT_TokenDiff::es_Moved;
constexpr et_Status U = CT_TokenDiff::es_Unmatched;
constexpr et_Status C = CT_TokenDiff::es_Changed;

struct st_Result
{
  unsigned n_Value = 0;
  std::vector<et_Status> ao_Status1, ao_Status2;
  std::vector<unsigned> an_Partner1;
};

st_Result so_Diff(std::u16string_view o_1, std::u16string_view o_2, const CT_WordTools* pcco_Tools = nullptr)
{
  CT_TokenArray o_Tokens1;
  CT_TokenArray o_Tokens2;
  sv_FillTokens(&o_Tokens1, o_1);
  sv_FillTokens(&o_Tokens2, o_2);
  CT_TokenDiff o_Diff(&o_Tokens1, &o_Tokens2, pcco_Tools);
  st_Result o_Result;
  o_Result.n_Value = o_Diff.n_Diff();
  for (unsigned n = 1; n <= o_Tokens1.n_GetCount(); ++n)
  {
    unsigned n_Partner = 0;
    o_Result.ao_Status1.push_back(o_Diff.eo_GetDiff1At(n, &n_Partner));
    o_Result.an_Partner1.push_back(n_Partner);
  }
  for (unsigned n = 1; n <= o_Tokens2.n_GetCount(); ++n)
    o_Result.ao_Status2.push_back(o_Diff.eo_GetDiff2At(n));
  return o_Result;
}

std::string so_Narrow(std::u16string_view o)
{
  return std::string(o.begin(), o.end());
}
}  // namespace

TEST(TokenDiff, HandCheckedSegments)
{
  struct st_Case
  {
    std::u16string_view o_1, o_2;
    unsigned n_Expected;
    std::vector<et_Status> ao_Status1, ao_Status2;
  };
  const st_Case ao_Cases[] = {
    {u"The house is very large .", u"The house is very large .", 100, {A, A, A, A, A, A}, {A, A, A, A, A, A}},
    // The missing full stop costs 1: 100 - 100 / 39.
    {u"The cat sat on the mat .", u"The cat sat on the mat", 98, {A, A, A, A, A, A, U}, {A, A, A, A, A, A}},
    // Halves swapped: three anchors broken at 2 each, 100 - 600 / 36.
    {u"alpha bravo charlie delta echo foxtrot",
     u"delta echo foxtrot alpha bravo charlie",
     84,
     {A, A, A, M, M, M},
     {M, M, M, A, A, A}},
    // One word added to the second segment costs 7: 100 - 700 / 21.
    {u"Open the file", u"Open the large file", 67, {A, A, A}, {A, A, U, A}},
    // A similar word (word compare 91) costs 2, one of another type 6.
    {u"the red house", u"the red houses", 89, {A, A, C}, {A, A, C}},
    {u"the red house", u"the red 12", 67, {A, A, C}, {A, A, C}},
    // A missing tag placeable costs 2.
    {u"<TAG> Hello world", u"Hello world", 87, {U, A, A}, {A, A}},
    // A word moved to the end: its anchor is broken at 2.
    {u"red green blue yellow", u"green blue yellow red", 92, {M, A, A, A}, {A, A, A, M}},
    // A short word elsewhere anchors only when the next word agrees; here it
    // does not, so it is missing and added, then found as a move.
    {u"of apples and pears", u"apples and pears of", 92, {M, A, A, A}, {A, A, A, M}},
    // A word repeated later in the second segment: the first word (case
    // changed) has no equal partner near it, so the later equal word takes
    // the repeated one and only the case change costs (word compare 91: 2).
    {u"table style of selected table", u"Table style of selected table", 94, {C, A, A, A, A}, {C, A, A, A, A}},
    {u"", u"", 100, {}, {}},
    {u"", u"one two three", 0, {}, {U, U, U}},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    const st_Result o_Result = so_Diff(o_Case.o_1, o_Case.o_2);
    const std::string o_What = so_Narrow(o_Case.o_1) + " / " + so_Narrow(o_Case.o_2);
    EXPECT_EQ(o_Result.n_Value, o_Case.n_Expected) << o_What;
    EXPECT_EQ(o_Result.ao_Status1, o_Case.ao_Status1) << o_What;
    EXPECT_EQ(o_Result.ao_Status2, o_Case.ao_Status2) << o_What;
  }
}

TEST(TokenDiff, PartnersOfAlignedMovedAndChangedTokens)
{
  CT_TokenArray o_Tokens1;
  CT_TokenArray o_Tokens2;
  sv_FillTokens(&o_Tokens1, u"of apples and red pears");
  sv_FillTokens(&o_Tokens2, u"apples and red pearls of");
  CT_TokenDiff o_Diff(&o_Tokens1, &o_Tokens2, nullptr);
  o_Diff.n_Diff();
  struct st_Case
  {
    unsigned n_Position1;
    et_Status eo_Status1;
    unsigned n_Partner;  // partner-table entry
  };
  const st_Case ao_Cases[] = {{1, M, 5}, {2, A, 1}, {3, A, 2}, {4, A, 3}, {5, C, 4}};
  for (const st_Case& o_Case : ao_Cases)
  {
    unsigned n_Partner = 99;
    EXPECT_EQ(o_Diff.eo_GetDiff1At(o_Case.n_Position1, &n_Partner), o_Case.eo_Status1) << o_Case.n_Position1;
    EXPECT_EQ(n_Partner, o_Case.n_Partner) << o_Case.n_Position1;
    // The second side names the same pair.
    unsigned n_Back = 99;
    o_Diff.eo_GetDiff2At(o_Case.n_Partner, &n_Back);
    EXPECT_EQ(n_Back, o_Case.n_Position1) << o_Case.n_Position1;
  }
  EXPECT_EQ(o_Diff.eo_GetDiff1At(6), CT_TokenDiff::es_Free);
  EXPECT_EQ(o_Diff.eo_GetDiff2At(0), CT_TokenDiff::es_Free);

  o_Diff.v_SetDiff1At(CT_TokenDiff::es_Unmatched, 5, 0);
  o_Diff.v_SetDiff2At(CT_TokenDiff::es_Unmatched, 4);
  unsigned n_Partner = 99;
  EXPECT_EQ(o_Diff.eo_GetDiff2At(4, &n_Partner), CT_TokenDiff::es_Unmatched);
  EXPECT_EQ(n_Partner, 0u);
  o_Diff.v_SetDiff1At(CT_TokenDiff::es_Aligned, 5, 4);
  EXPECT_EQ(o_Diff.eo_GetDiff1At(5, &n_Partner), CT_TokenDiff::es_Aligned);
  EXPECT_EQ(n_Partner, 4u);
}

TEST(TokenDiff, TellsThePenaltySumAndPairScoresAValueComesFrom)
{
  struct st_Case
  {
    std::u16string_view o_1, o_2;
    unsigned n_Expected;
    uint64_t n_Penalty;
    unsigned n_Position1, n_Position2, n_PairScore;  // a pair and its score
  };
  const st_Case ao_Cases[] = {
    // An added word: 7; any other pair scores as a gap would score it.
    {u"Open the file", u"Open the large file", 67, 7, 3, 3, 4},
    // A word changed: a similar one costs 2, one of another type 6.
    {u"the red house", u"the red houses", 89, 2, 3, 3, 91},
    {u"the red house", u"the red 12", 67, 6, 3, 3, 0},
    // A word missing from the second segment: 5; a missing mark 1.
    {u"the red house .", u"the house", 67, 6, 3, 2, 100},
    // Two words that trade places: one anchor broken, 2.
    {u"red green blue", u"green red blue", 89, 2, 1, 2, 100},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    CT_TokenArray o_Tokens1;
    CT_TokenArray o_Tokens2;
    sv_FillTokens(&o_Tokens1, o_Case.o_1);
    sv_FillTokens(&o_Tokens2, o_Case.o_2);
    CT_TokenDiff o_Diff(&o_Tokens1, &o_Tokens2, nullptr);
    const std::string o_What = so_Narrow(o_Case.o_1) + " / " + so_Narrow(o_Case.o_2);
    // Nothing is told before the comparison.
    EXPECT_EQ(o_Diff.n_GetPenaltySum(), 0u) << o_What;
    EXPECT_EQ(o_Diff.n_GetPairScore(1, 1), 0u) << o_What;
    EXPECT_EQ(o_Diff.n_Diff(), o_Case.n_Expected) << o_What;
    EXPECT_EQ(o_Diff.n_GetPenaltySum(), o_Case.n_Penalty) << o_What;
    const unsigned n_Tokens = o_Tokens1.n_GetCount() + o_Tokens2.n_GetCount();
    EXPECT_EQ(100 - 100 * o_Case.n_Penalty / (3 * n_Tokens), o_Case.n_Expected) << o_What;
    EXPECT_EQ(o_Diff.n_GetPairScore(o_Case.n_Position1, o_Case.n_Position2), o_Case.n_PairScore) << o_What;
    // Positions outside the arrays score 0.
    EXPECT_EQ(o_Diff.n_GetPairScore(0, 1), 0u) << o_What;
    EXPECT_EQ(o_Diff.n_GetPairScore(o_Tokens1.n_GetCount() + 1, 1), 0u) << o_What;
    EXPECT_EQ(o_Diff.n_GetPairScore(1, o_Tokens2.n_GetCount() + 1), 0u) << o_What;
    // A new pair of arrays forgets the old result.
    o_Diff.v_Set(&o_Tokens2, &o_Tokens1, nullptr);
    EXPECT_EQ(o_Diff.n_GetPenaltySum(), 0u) << o_What;
    EXPECT_EQ(o_Diff.n_GetPairScore(1, 1), 0u) << o_What;
  }
  EXPECT_EQ(CT_TokenDiff::sn_TokenPenalty(nullptr, true), 5u);
  EXPECT_EQ(CT_TokenDiff::sn_TokenPenalty(nullptr, false), 7u);
}

TEST(TokenDiff, AnyDifferenceKeepsTheValueBelow100)
{
  std::u16string o_Long;
  for (int n = 0; n < 40; ++n)
    o_Long += u"word" + std::u16string(1, static_cast<char16_t>(u'A' + n % 26)) +
              std::u16string(1, static_cast<char16_t>(u'a' + n / 26)) + u" ";
  const st_Result o_Result = so_Diff(o_Long + u".", o_Long);  // 100 - 100 / 237 rounds to 100
  EXPECT_EQ(o_Result.n_Value, 99u);

  // Word compare rates these 100 (a case difference in the last letter of a
  // long word rounds away); the pair is still a change, not an alignment.
  const st_Result o_Case = so_Diff(u"the internationalisation", u"the internationalisatioN");
  EXPECT_EQ(o_Case.n_Value, 84u);
  EXPECT_EQ(o_Case.ao_Status1, (std::vector<et_Status>{A, C}));
  EXPECT_EQ(o_Case.ao_Status2, (std::vector<et_Status>{A, C}));
}

TEST(TokenDiff, TokensThatTradePlacesAreMoved)
{
  // Short words that trade places anchor nowhere (their neighbours differ),
  // and the gap pairs them crosswise as equal: one of each crossing pair is
  // moved (2), so different segments never rate 100.
  struct st_Case
  {
    std::u16string_view o_1, o_2;
    unsigned n_Expected;
    std::vector<et_Status> ao_Status1, ao_Status2;
  };
  const st_Case ao_Cases[] = {
    // 100 - 200 / 24.
    {u"where it is stored", u"where is it stored", 92, {A, M, A, A}, {A, A, M, A}},
    {u"Wenn Sie es nicht wissen", u"Wenn es Sie nicht wissen", 94, {A, M, A, A, A}, {A, A, M, A, A}},
    {u"ne le lui a", u"ne lui le a", 92, {A, M, A, A}, {A, A, M, A}},
    {u"if it is so", u"if is it so", 92, {A, M, A, A}, {A, A, M, A}},
    // Three words in reverse: two of them cross the one that stays.
    {u"a b c d", u"a d c b", 84, {A, M, A, M}, {A, M, A, M}},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    const st_Result o_Result = so_Diff(o_Case.o_1, o_Case.o_2);
    const std::string o_What = so_Narrow(o_Case.o_1) + " / " + so_Narrow(o_Case.o_2);
    EXPECT_LT(o_Result.n_Value, 100u) << o_What;
    EXPECT_EQ(o_Result.n_Value, o_Case.n_Expected) << o_What;
    EXPECT_EQ(o_Result.ao_Status1, o_Case.ao_Status1) << o_What;
    EXPECT_EQ(o_Result.ao_Status2, o_Case.ao_Status2) << o_What;
  }
}

TEST(TokenDiff, WordsAreComparedWithTheTools)
{
  const CT_WordToolsDouble o_Tools({{u"houses", u"hous"}, {u"housing", u"hous"}}, {});
  // Without tools the words rate between 70 and 89 and cost 3; with them
  // their stems are equal (95) and cost 2.
  EXPECT_EQ(so_Diff(u"the houses", u"the housing").n_Value, 75u);
  const st_Result o_Result = so_Diff(u"the houses", u"the housing", &o_Tools);
  EXPECT_EQ(o_Result.n_Value, 84u);
  EXPECT_EQ(o_Result.ao_Status1, (std::vector<et_Status>{A, C}));
  EXPECT_GT(o_Tools.n_GetStemCalls(), 0u);
}

// One diff object scoring many pairs stems each word once for the tools it
// is given, and never lends a stem of one tool set to another.
TEST(TokenDiff, KeepsStemsPerToolSet)
{
  CT_TokenArray o_Houses;
  CT_TokenArray o_Housing;
  sv_FillTokens(&o_Houses, u"the houses");
  sv_FillTokens(&o_Housing, u"the housing");
  const CT_WordToolsDouble o_Same({{u"houses", u"hous"}, {u"housing", u"hous"}}, {});
  CT_TokenDiff o_Diff;
  for (int i = 0; i < 3; ++i)
  {
    o_Diff.v_Set(&o_Houses, &o_Housing, &o_Same);
    EXPECT_EQ(o_Diff.n_Diff(), 84u);
  }
  EXPECT_EQ(o_Same.n_GetStemCalls(), 2u);  // houses, housing ("the" anchors unscored)
  // Other tools (a copy too) have stems of their own: here none are equal.
  const CT_WordToolsDouble o_Other({}, {});
  o_Diff.v_Set(&o_Houses, &o_Housing, &o_Other);
  EXPECT_EQ(o_Diff.n_Diff(), 75u);
  const CT_WordToolsDouble o_Copy(o_Same);
  o_Diff.v_Set(&o_Houses, &o_Housing, &o_Copy);
  EXPECT_EQ(o_Diff.n_Diff(), 84u);
  EXPECT_GT(o_Copy.n_GetStemCalls(), o_Same.n_GetStemCalls());
}

TEST(TokenDiff, LongGapsArePairedInScoreOrder)
{
  // Thousands of tokens with nothing in common form one gap; its pairs are
  // taken best first, the first free tokens first on equal scores.
  CT_TokenArray o_Tokens1;
  CT_TokenArray o_Tokens2;
  const unsigned n_Count = 2500;
  for (unsigned n = 0; n < n_Count; ++n)
  {
    const std::u16string o_Text(1, static_cast<char16_t>(0x4E00 + n));
    o_Tokens1.v_Take(spco_MakeToken(u"w" + o_Text, CT_Token::es_Word));
    o_Tokens2.v_Take(spco_MakeToken(u"1" + o_Text, CT_Token::es_Num));
  }
  // A word like the first (word compare 77) is paired with it before the
  // pairs of different types (0) are taken in order.
  o_Tokens2.v_Take(spco_MakeToken(u"w\x4E00x", CT_Token::es_Word));
  CT_TokenDiff o_Diff(&o_Tokens1, &o_Tokens2, nullptr);
  // The similar pair costs 3, 2499 pairs of different types 6 each, the
  // number left over 7: 100 - 1500400 / 15003 rounds to 0.
  EXPECT_EQ(o_Diff.n_Diff(), 0u);
  unsigned n_Partner = 0;
  EXPECT_EQ(o_Diff.eo_GetDiff1At(1, &n_Partner), C);
  EXPECT_EQ(n_Partner, n_Count + 1);
  EXPECT_EQ(o_Diff.eo_GetDiff1At(2, &n_Partner), C);
  EXPECT_EQ(n_Partner, 1u);
  EXPECT_EQ(o_Diff.eo_GetDiff1At(n_Count, &n_Partner), C);
  EXPECT_EQ(n_Partner, n_Count - 1);
  EXPECT_EQ(o_Diff.eo_GetDiff2At(n_Count), U);
}

TEST(TokenDiff, LargeSegmentsKeepPositionsApartFromStatuses)
{
  // More tokens than a 16-bit table could tell from its status values.
  CT_TokenArray o_Tokens1;
  CT_TokenArray o_Tokens2;
  for (unsigned n = 0; n < 70000; ++n)
  {
    const std::u16string o_Word = {u'w', static_cast<char16_t>(0x4E00 + n % 20000),
                                   static_cast<char16_t>(0x4E00 + n / 20000)};
    o_Tokens1.v_Take(spco_MakeToken(o_Word));
    o_Tokens2.v_Take(spco_MakeToken(o_Word));
  }
  CT_TokenDiff o_Diff(&o_Tokens1, &o_Tokens2, nullptr);
  EXPECT_EQ(o_Diff.n_Diff(), 100u);
  unsigned n_Partner = 0;
  EXPECT_EQ(o_Diff.eo_GetDiff1At(65530, &n_Partner), CT_TokenDiff::es_Aligned);
  EXPECT_EQ(n_Partner, 65530u);
  EXPECT_EQ(o_Diff.eo_GetDiff2At(69999, &n_Partner), CT_TokenDiff::es_Aligned);
  EXPECT_EQ(n_Partner, 69999u);
}

// The result's own check: a decided result passes, and each way a caller's
// adjustment can break the pairing is caught.
TEST(TokenDiff, ValidityCheckCatchesBrokenPairings)
{
  CT_TokenArray o_Tokens1;
  CT_TokenArray o_Tokens2;
  sv_FillTokens(&o_Tokens1, u"of apples and red pears");
  sv_FillTokens(&o_Tokens2, u"apples and red pearls of");
  {
    CT_TokenDiff o_Diff(&o_Tokens1, &o_Tokens2, nullptr);
    EXPECT_FALSE(o_Diff.b_IsValid());  // nothing decided yet
    o_Diff.n_Diff();
    EXPECT_TRUE(o_Diff.b_IsValid());
  }
  struct st_Damage
  {
    const char* qccz_What;
    bool b_First;
    et_Status eo_Status;
    unsigned n_Position, n_Partner;
  };
  // After the diff: 1 M->5, 2 A->1, 3 A->2, 4 A->3, 5 C->4.
  const st_Damage ao_Damages[] = {
    {"aligned with a changed token", true, A, 2, 4},
    {"aligned partner outside the second array", true, A, 2, 6},
    {"aligned partner that does not name it back", false, A, 1, 3},
    {"moved partner with another status", true, M, 5, 4},
    {"changed partner outside the second array", true, C, 5, 0},
    {"unmatched token that keeps a partner", true, U, 3, 2},
    {"undecided token", false, CT_TokenDiff::es_Free, 5, 0},
  };
  for (const st_Damage& o_Damage : ao_Damages)
  {
    CT_TokenDiff o_Diff(&o_Tokens1, &o_Tokens2, nullptr);
    o_Diff.n_Diff();
    if (o_Damage.b_First)
      o_Diff.v_SetDiff1At(o_Damage.eo_Status, o_Damage.n_Position, o_Damage.n_Partner);
    else
      o_Diff.v_SetDiff2At(o_Damage.eo_Status, o_Damage.n_Position, o_Damage.n_Partner);
    EXPECT_FALSE(o_Diff.b_IsValid()) << o_Damage.qccz_What;
  }
  // Paired both ways, but the tokens differ ("pears", "pearls").
  CT_TokenDiff o_Diff(&o_Tokens1, &o_Tokens2, nullptr);
  o_Diff.n_Diff();
  o_Diff.v_SetDiff1At(A, 5, 4);
  o_Diff.v_SetDiff2At(A, 4, 5);
  EXPECT_FALSE(o_Diff.b_IsValid());
}
