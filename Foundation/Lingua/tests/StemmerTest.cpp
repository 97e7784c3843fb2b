#include "Foundation/Lingua/Stemmer/Stemmer.h"
#include "Foundation/Lingua/Stemmer/StemmingRule.h"
#include "Foundation/Lingua/Stemmer/StemmingRuleSet.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

CT_StemmingRule* spco_Rule(CT_StemmingRule::et_AffixType eo_Type, std::u16string_view o_Affix,
                           std::u16string_view o_Replacement, unsigned n_Priority,
                           CT_StemmingRule::et_Continuation eo_Success = CT_StemmingRule::es_Continue,
                           CT_StemmingRule::et_Continuation eo_Fail = CT_StemmingRule::es_Continue)
{
  const CT_UString o_A(o_Affix);
  const CT_UString o_R(o_Replacement);
  return new CT_StemmingRule(eo_Type, eo_Success, eo_Fail, &o_A, &o_R, n_Priority, 0);
}

std::u16string so_Stem(const CT_StemmingRuleSet* pcco_Set, std::u16string_view o_Word)
{
  CT_UString o(o_Word);
  CT_Stemmer::sv_Stem(pcco_Set, &o);
  return std::u16string(o.o_GetText());
}

std::string so_Narrow(std::u16string_view o)
{
  return std::string(o.begin(), o.end());
}

class Stemmer : public ::testing::Test
{
protected:
  void SetUp() override { o_Errors.v_ClearError(); }
  void TearDown() override { o_Errors.v_ClearError(); }
};
}  // namespace

TEST_F(Stemmer, HeuristicWithoutRules)
{
  const std::pair<std::u16string_view, std::u16string_view> ao_Cases[] = {
    {u"running", u"runi"},  // one n of the doubled consonant, then two letters
    {u"to", u"to"},         // two letters: only lower-cased and stripped
    {u"Walk", u"wal"},      // four letters keep their first three
    {u"Cafés", u"cafe"},   {u"connected", u"conect"},
  };
  for (const auto& [o_Word, o_Stem] : ao_Cases)
    EXPECT_EQ(so_Stem(nullptr, o_Word), o_Stem) << so_Narrow(o_Word);

  // A word of the base vocabulary is its own stem; a held beginning of at
  // least two thirds of it is the stem.
  CT_CompList o_Vocabulary;
  o_Vocabulary.b_Add(u"running", 0);
  o_Vocabulary.b_Add(u"teach", 0);
  CT_StemmingRuleSet o_Set;
  o_Set.v_SetBaseVocabulary(&o_Vocabulary);
  EXPECT_EQ(so_Stem(&o_Set, u"Running"), u"running");
  EXPECT_EQ(so_Stem(&o_Set, u"teacher"), u"teach");
  EXPECT_EQ(so_Stem(&o_Set, u"teachings"), u"teachi");  // five of nine letters is too little
}

TEST_F(Stemmer, RulesApplyInOrderWithinTheLimits)
{
  CT_StemmingRuleSet o_Set;
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_ToLower, u"", u"", 100));
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_Suffix, u"ness", u"", 50, CT_StemmingRule::es_Restart));
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_Suffix, u"ing", u"", 40, CT_StemmingRule::es_Stop));
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_Prefix, u"un", u"", 30, CT_StemmingRule::es_Stop));
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_Form, u"went", u"go", 20, CT_StemmingRule::es_Stop));
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_Circumfix, u"ge|t", u"", 10, CT_StemmingRule::es_Stop));
  struct st_Case
  {
    std::u16string_view o_Word, o_Stem;
  };
  const st_Case ao_Cases[] = {
    {u"Walking", u"walk"},  {u"kindnessing", u"kindness"},  // ing stops the loop
    {u"Kindness", u"kind"},                                 // ness restarts, then nothing more applies
    {u"UNDONE", u"done"},   {u"went", u"go"},
    {u"gemacht", u"mach"},  {u"Ing", u"ing"},  // shorter than 3 would be left: only lower-cased
    {u"sing", u"sing"},                        // "s" is below the minimum stem of 2
    {u"Ab", u"ab"},                            // short word: only the case rule
  };
  for (const st_Case& o_Case : ao_Cases)
    EXPECT_EQ(so_Stem(&o_Set, o_Case.o_Word), o_Case.o_Stem) << so_Narrow(o_Case.o_Word);

  const CT_UString o_Word(u"Walking");
  std::unique_ptr<CT_UString> pco_Stem(CT_Stemmer::spco_Stem(&o_Set, &o_Word));
  EXPECT_EQ(pco_Stem->o_GetText(), u"walk");
  EXPECT_EQ(o_Word.o_GetText(), u"Walking");
  CT_UString o_Out;
  CT_Stemmer::sv_Stem(&o_Set, &o_Word, &o_Out);
  EXPECT_EQ(o_Out.o_GetText(), u"walk");
}

TEST_F(Stemmer, RestartingRulesStopAtTheirLimits)
{
  // An always-succeeding rule that restarts runs MaxRuleApplications + 1 times.
  CT_StemmingRuleSet o_Set;
  o_Set.v_SetMaxRuleApplications(5);
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_Infix, u"", u"x", 1, CT_StemmingRule::es_Restart));
  EXPECT_EQ(so_Stem(&o_Set, u"word"), u"xxxxxxword");

  // A failing rule that restarts ends too, after a bounded number of visits.
  CT_StemmingRuleSet o_Looping;
  o_Looping.v_TakeRule(
    spco_Rule(CT_StemmingRule::es_Suffix, u"zzz", u"", 1, CT_StemmingRule::es_Stop, CT_StemmingRule::es_Restart));
  o_Looping.v_TakeRule(spco_Rule(CT_StemmingRule::es_ToLower, u"", u"", 9));
  EXPECT_EQ(so_Stem(&o_Looping, u"Word"), u"word");
}

// The set shows the stemmer where the next rule that may apply is: suffix
// and form rules of other endings are passed over; rules without an ending
// to tell by (empty affix, other kinds, a failure that does not go on) are not.
TEST_F(Stemmer, SetFindsTheNextRuleThatMayApply)
{
  CT_StemmingRuleSet o_Set;
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_ToLower, u"", u"", 100));    // 1
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_Form, u"went", u"go", 90));  // 2
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_Suffix, u"ing", u"", 80));   // 3
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_Suffix, u"s", u"", 70));     // 4
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_Suffix, u"", u"+", 60));     // 5
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_Suffix, u"es+", u"", 50));   // 6
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_Suffix, u"zzz", u"", 40, CT_StemmingRule::es_Stop,
                             CT_StemmingRule::es_Restart));                 // 7
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_Prefix, u"un", u"", 30));  // 8
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_Suffix, u"+", u"", 20));   // 9
  struct st_Case
  {
    unsigned n_From;
    std::u16string_view o_Word;
    unsigned n_Next;
  };
  const st_Case ao_Cases[] = {
    {1, u"walking", 1}, {2, u"walking", 3},  {2, u"cats", 4},   {2, u"went", 2},  {2, u"", 5},
    {4, u"walking", 5}, {6, u"walking+", 7}, {6, u"boxes+", 6}, {8, u"x", 8},     {9, u"walk+", 9},
    {9, u"walk", 10},   {10, u"walk+", 10},  {2, u"g", 5},      {3, u"bring", 3}, {4, u"ing", 5},
  };
  for (const st_Case& o_Case : ao_Cases)
    EXPECT_EQ(o_Set.n_NextCandidate(o_Case.n_From, o_Case.o_Word), o_Case.n_Next)
      << o_Case.n_From << " " << so_Narrow(o_Case.o_Word);

  // The index follows the rules as they change.
  o_Set.v_Clear();
  EXPECT_EQ(o_Set.n_NextCandidate(1, u"walking"), 1u);
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_Suffix, u"ing", u"", 80));
  EXPECT_EQ(o_Set.n_NextCandidate(1, u"walks"), 2u);
  EXPECT_EQ(o_Set.n_NextCandidate(1, u"walking"), 1u);
}

TEST_F(Stemmer, DoubleLettersAndBaseWords)
{
  CT_CompList o_Vocabulary;
  o_Vocabulary.b_Add(u"book", 0);
  CT_StemmingRuleSet o_Set;
  o_Set.v_SetBaseVocabulary(&o_Vocabulary);
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_TestOnBaseWord, u"", u"", 30, CT_StemmingRule::es_Stop));
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_DeleteLastDoubleVowels, u"", u"", 20));
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_DeleteLastDoubleConsonants, u"", u"", 10));
  const std::pair<std::u16string_view, std::u16string_view> ao_Cases[] = {
    {u"book", u"book"},        // a base word stops the loop
    {u"bootting", u"boting"},  // one letter of each last pair: vowels, then consonants
    {u"see", u"se"},
  };
  for (const auto& [o_Word, o_Stem] : ao_Cases)
    EXPECT_EQ(so_Stem(&o_Set, o_Word), o_Stem) << so_Narrow(o_Word);
}

TEST_F(Stemmer, RuleFieldsAndTheirLimits)
{
  const std::u16string o_Fifteen = u"abcdefghijklmno";
  std::unique_ptr<CT_StemmingRule> pco_Rule(
    spco_Rule(CT_StemmingRule::es_Suffix, o_Fifteen, o_Fifteen.substr(0, 3), 7));
  EXPECT_TRUE(pco_Rule->b_IsValid());
  EXPECT_EQ(std::u16string_view(pco_Rule->qcuz_GetAffix()), o_Fifteen);
  EXPECT_EQ(std::u16string_view(pco_Rule->qcuz_GetReplacement()), u"abc");
  EXPECT_EQ(pco_Rule->n_GetLength(), 15u);
  EXPECT_EQ(pco_Rule->n_GetPriority(), 7u);

  struct st_Case
  {
    std::u16string o_Affix, o_Replacement;
    uint32_t n_Error;
  };
  const st_Case ao_Cases[] = {{o_Fifteen + u"p", u"", 34100}, {u"ing", o_Fifteen + u"p", 34101}};
  for (const st_Case& o_Case : ao_Cases)
  {
    std::unique_ptr<CT_StemmingRule> pco(
      spco_Rule(CT_StemmingRule::es_Suffix, o_Case.o_Affix, o_Case.o_Replacement, 1));
    EXPECT_FALSE(pco->b_IsValid());
    EXPECT_EQ(o_Errors.n_GetErrorCode(), o_Case.n_Error);
    o_Errors.v_ClearError();
  }
  pco_Rule->v_SetAffix((o_Fifteen + u"p").c_str());
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 34100u);
  EXPECT_EQ(std::u16string_view(pco_Rule->qcuz_GetAffix()), o_Fifteen);
  o_Errors.v_ClearError();

  // Circumfix: the bar is not counted; without a bar the rule is invalid
  // and a set does not take it.
  std::unique_ptr<CT_StemmingRule> pco_Circumfix(spco_Rule(CT_StemmingRule::es_Circumfix, u"ge|t", u"", 1));
  EXPECT_TRUE(pco_Circumfix->b_IsValid());
  EXPECT_EQ(pco_Circumfix->n_GetLength(), 3u);
  CT_StemmingRuleSet o_Set;
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_Circumfix, u"get", u"", 1));
  EXPECT_EQ(o_Set.n_GetCount(), 0u);
  std::unique_ptr<CT_StemmingRule> pco_Lower(spco_Rule(CT_StemmingRule::es_ToLower, u"xyz", u"abc", 1));
  EXPECT_EQ(pco_Lower->n_GetLength(), 0u);
  EXPECT_EQ(std::u16string_view(pco_Lower->qcuz_GetAffix()), u"");
}

TEST_F(Stemmer, SetOrderAndIterator)
{
  CT_StemmingRuleSet o_Set;
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_Suffix, u"s", u"", 5));
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_Suffix, u"es", u"", 9));
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_Suffix, u"e", u"", 7));
  o_Set.v_TakeRule(spco_Rule(CT_StemmingRule::es_Suffix, u"ies", u"y", 7));
  const unsigned an_Expected[][2] = {{9, 2}, {7, 3}, {7, 1}, {5, 1}};  // priority, length
  CT_StemmingRuleSetIterator o_It(&o_Set);
  o_It.v_First(0);
  for (const auto& an : an_Expected)
  {
    ASSERT_NE(o_It.pcco_GetRule(), nullptr);
    EXPECT_EQ(o_It.pcco_GetRule()->n_GetPriority(), an[0]);
    EXPECT_EQ(o_It.pcco_GetRule()->n_GetLength(), an[1]);
    o_It.v_Next(0);
  }
  EXPECT_EQ(o_It.pcco_GetRule(), nullptr);
  o_It.v_First(7);
  EXPECT_EQ(o_It.pcco_GetRule()->n_GetPriority(), 7u);
  o_It.v_First(4);
  EXPECT_EQ(o_It.pcco_GetRule(), nullptr);

  o_Set.v_Clear();
  EXPECT_FALSE(o_Set.b_IsValid());
  EXPECT_EQ(o_Set.n_GetCount(), 0u);
}
