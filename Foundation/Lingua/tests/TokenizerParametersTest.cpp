/*
 * Drives CT_TokenizerParameters directly, without a rule file: each test fills a fresh rule set in
 * code and reads back what it holds or how it classifies a word. Classifiers judge finished words
 * and are asked in the order they were added, while automata are kept in a separate numbered list
 * next to one optional grouping automaton. The v_Take calls pass ownership to the rule set, the
 * v_Set...Automaton calls only lend a pointer. Helpers from TokenizerTestSupport.h build the small
 * word lists and automata used as rules.
 */
#include "Foundation/Lingua/FSA/UncompiledFSA.h"
#include "Foundation/Lingua/Regex/RX.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Foundation/Lingua/Tokenizer/TokenizerRules.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/tests/TokenizerTestSupport.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Outlives a single test, so a test that reads it sets it to 0 first.
int sn_Calls = 0;

// Matches whatever it is asked about. Added as the last classifier it is a catch-all, and the
// counter then tells how many words got past the ones before it.
CT_TokenizerParameters::et_ClassificationMatch se_CountCalls(const CT_UString*)
{
  ++sn_Calls;
  return CT_TokenizerParameters::es_Match;
}

CT_Token::et_Type seo_Classify(CT_TokenizerParameters* pco, std::u16string_view o_Word, unsigned* pn_Class)
{
  const CT_UString o_Text(o_Word);
  return pco->eo_Classify(&o_Text, pn_Class);
}
}  // namespace

TEST(TokenizerParameters, ClassifiersInOrderAndUserClasses)
{
  CT_TokenizerParameters o_Rules;
  sn_Calls = 0;
  // The words overlap on purpose, so that each result shows which entry won. "Rome" is in the
  // third and fourth lists and must come out as es_Abbr; "Oslo" is in the fourth and fifth and
  // must keep class 40 from the fourth.
  o_Rules.v_TakeClassifier(spco_List({u"zero"}), CT_Token::es_Undefined, 0);
  o_Rules.v_TakeClassifier(spco_List({u"Paris", u"zero"}), CT_Token::es_Pn, 0);
  o_Rules.v_TakeClassifier(spco_List({u"Paris", u"Rome"}), CT_Token::es_Abbr, 0);
  o_Rules.v_TakeClassifier(spco_List({u"Rome", u"Oslo"}), CT_Token::es_UserDefined, 40);
  o_Rules.v_TakeClassifier(spco_List({u"Oslo", u"Bern"}), CT_Token::es_Punct, 40);
  o_Rules.v_AddClassifier(&se_CountCalls, CT_Token::es_Word, 0);

  // Starts at a value no classifier here uses, so the 0 expected below proves that the class is
  // written even when nothing matches.
  unsigned n_Class = 99;
  EXPECT_EQ(seo_Classify(&o_Rules, u"", &n_Class), CT_Token::es_Undefined);
  EXPECT_EQ(n_Class, 0u);
  EXPECT_EQ(sn_Calls, 0);  // an empty word asks nobody
  EXPECT_EQ(seo_Classify(&o_Rules, u"Paris", &n_Class), CT_Token::es_Pn);
  EXPECT_EQ(seo_Classify(&o_Rules, u"zero", &n_Class), CT_Token::es_Pn);  // a type-0 match walks on
  EXPECT_EQ(seo_Classify(&o_Rules, u"Rome", &n_Class), CT_Token::es_Abbr);
  EXPECT_EQ(seo_Classify(&o_Rules, u"Oslo", &n_Class), CT_Token::es_UserDefined);
  EXPECT_EQ(n_Class, 40u);
  EXPECT_EQ(seo_Classify(&o_Rules, u"Bern", &n_Class), CT_Token::es_Punct);
  EXPECT_EQ(n_Class, 0u);
  EXPECT_EQ(o_Rules.pcso_GetClassifier(5)->n_UserClass, 0u);  // kept only for type 15
  EXPECT_EQ(seo_Classify(&o_Rules, u"other", &n_Class), CT_Token::es_Word);
  // Only "other" is in none of the five lists; the earlier words were settled before the
  // callback's turn.
  EXPECT_EQ(sn_Calls, 1);
}

TEST(TokenizerParameters, RegularExpressionClassifiersAndRecognisers)
{
  CT_TokenizerParameters o_Rules;
  const CT_UString o_Bad(u"(ab");
  o_Rules.v_AddClassifier(&o_Bad, CT_Token::es_Num, 0, 0, 0, 0, 1);
  EXPECT_EQ(o_Rules.n_NrClassifiers(), 0u);  // a pattern that does not parse adds nothing
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());

  const CT_UString o_Digits(u"[0-9]+");
  // The same pattern goes in twice: this call ends as a classifier, the next as an automaton in
  // the other list, which is why both counts below are 1.
  o_Rules.v_AddClassifier(&o_Digits, CT_Token::es_Num, 0, 0, 0, 0, 0);  // non-deterministic
  o_Rules.v_AddClassifier(&o_Digits, CT_Token::es_UserDefined, 41, 0, 1, 0, 1);
  ASSERT_EQ(o_Rules.n_NrClassifiers(), 1u);
  ASSERT_EQ(o_Rules.n_NrAutomata(), 1u);
  unsigned n_Class = 0;
  EXPECT_EQ(seo_Classify(&o_Rules, u"2024", &n_Class), CT_Token::es_Num);
  // The pattern has to cover the whole word; the leading "20" is not enough.
  EXPECT_EQ(seo_Classify(&o_Rules, u"20x", &n_Class), CT_Token::es_Undefined);
  // A recogniser of a user class carries the class on its final states.
  const CT_FSA* pcco_Fsa = o_Rules.pcco_GetAutomaton(1);
  ASSERT_NE(pcco_Fsa, nullptr);
  CT_BitSet o_Final;
  pcco_Fsa->vv_GetFinalStates(&o_Final);
  CT_BitSetIterator o_It(&o_Final);
  // The bit set counts from 0 and states from 1, hence the + 1.
  EXPECT_EQ(pcco_Fsa->vn_GetFinalStateUserValue(o_It.n_Next() + 1), 41u);
}

TEST(TokenizerParameters, AutomatonEntriesAndOwnership)
{
  CT_TokenizerParameters o_Rules;
  std::unique_ptr<CT_CompiledFSA> po_First(spco_Automaton(u"a", 2));
  std::unique_ptr<CT_CompiledFSA> po_Second(spco_Automaton(u"b", 2));
  // Position 0 appends, any other position replaces that entry, counted from 1. A lent automaton
  // may stand in the list twice.
  o_Rules.v_SetAutomaton(po_First.get(), 0);
  o_Rules.v_SetAutomaton(po_First.get(), 0);
  EXPECT_EQ(o_Rules.n_NrAutomata(), 2u);
  o_Rules.v_SetAutomaton(po_Second.get(), 1);  // a borrowed one is replaced, not deleted
  EXPECT_EQ(o_Rules.pcco_GetAutomaton(1), po_Second.get());
  // What was only lent cannot be given away: the result is null and the entry stays.
  EXPECT_EQ(o_Rules.pco_GiveAutomaton(1), nullptr);
  EXPECT_EQ(o_Rules.n_NrAutomata(), 2u);

  CT_CompiledFSA* pco_Owned = spco_Automaton(u"c", 2);
  o_Rules.v_TakeAutomaton(pco_Owned, 0);
  // Giving an owned automaton hands it to the caller and removes its entry, so the count falls
  // from 3 back to 2.
  std::unique_ptr<CT_FSA> po_Given(o_Rules.pco_GiveAutomaton(3));
  EXPECT_EQ(po_Given.get(), pco_Owned);
  EXPECT_EQ(o_Rules.n_NrAutomata(), 2u);
  o_Rules.v_TakeAutomaton(po_Given.release(), 2);  // replaces the borrowed entry; ASan sees the ownership
  EXPECT_EQ(o_Rules.pcco_GetAutomaton(2), pco_Owned);

  // The grouping slot follows the same ownership rule: a lent automaton stays put, an owned one
  // leaves the slot null.
  o_Rules.v_SetGroupingAutomaton(po_First.get());
  EXPECT_EQ(o_Rules.pco_GiveGroupingAutomaton(), nullptr);
  EXPECT_EQ(o_Rules.pcco_GetGroupingAutomaton(), po_First.get());
  o_Rules.v_TakeGroupingAutomaton(spco_Automaton(u"d", 7));
  std::unique_ptr<CT_FSA> po_Grouping(o_Rules.pco_GiveGroupingAutomaton());
  EXPECT_NE(po_Grouping, nullptr);
  EXPECT_EQ(o_Rules.pcco_GetGroupingAutomaton(), nullptr);

  o_Rules.v_SetPrimaryLanguage(CT_Language::eo_German);
  o_Rules.v_Set();
  EXPECT_EQ(o_Rules.n_NrAutomata(), 0u);
  EXPECT_EQ(o_Rules.eo_GetPrimaryLanguage(), CT_Language::eo_PrimaryNeutral);
}

TEST(TokenizerParameters, MappingIsCarriedByCopies)
{
  CT_TokenizerParameters o_Rules;
  EXPECT_EQ(o_Rules.eo_GetMapping(CT_Token::es_Date), CT_Token::es_Date);
  // Switching recognition off shows up as a mapping to es_Unknown, so the copy below has to carry
  // both this and the explicit mapping.
  o_Rules.v_SetRecognize(CT_Token::es_Date, 0);
  EXPECT_FALSE(o_Rules.b_GetRecognize(CT_Token::es_Date));
  EXPECT_EQ(o_Rules.eo_GetMapping(CT_Token::es_Date), CT_Token::es_Unknown);
  o_Rules.v_SetMapping(CT_Token::es_Acr, CT_Token::es_Word);
  const CT_TokenizerParameters o_Copy(&o_Rules);
  EXPECT_EQ(o_Copy.eo_GetMapping(CT_Token::es_Date), CT_Token::es_Unknown);
  EXPECT_EQ(o_Copy.eo_GetMapping(CT_Token::es_Acr), CT_Token::es_Word);
  EXPECT_TRUE(o_Copy.b_GetRecognize(CT_Token::es_Num));
}

TEST(TokenizerParameters, CompileFSAsCompilesOwnedAutomata)
{
  CT_TokenizerParameters o_Rules;
  const CT_UString o_Pattern(u"ab|cd");
  // Returns a new automaton that is still uncompiled; the caller owns it until a v_Take call
  // receives it.
  auto spco_Nfa = [&o_Pattern](uint32_t n_Value) {
    CT_RX o_RX;
    o_RX.eo_Set(&o_Pattern, nullptr, 0);
    CT_UncompiledFSA* pco = new CT_UncompiledFSA;
    CT_RX2NFA::sb_CompileNFA(&o_RX, pco);
    pco->v_SetFinalStatesUserValue(n_Value);
    return pco;
  };
  o_Rules.v_TakeAutomaton(spco_Nfa(2), 0);
  o_Rules.v_TakeGroupingAutomaton(spco_Nfa(7));
  o_Rules.v_TakeClassifier(spco_Nfa(0), CT_Token::es_Pn, 0);
  CT_Buffer o_Buffer;
  // Writing the binary form fails while automata are uncompiled. The error is cleared because the
  // error manager is shared by the whole process.
  EXPECT_FALSE(CT_TokenizerParameterBinaryIO::sb_Emit(&o_Rules, &o_Buffer));
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  o_Rules.v_CompileFSAs();
  // Fetched anew through the getters, since compiling puts a different object in each of the three
  // places: list, grouping slot and classifier.
  EXPECT_EQ(o_Rules.pcco_GetAutomaton(1)->veo_GetType(), CT_FSA::ea_Compiled);
  EXPECT_EQ(o_Rules.pcco_GetGroupingAutomaton()->veo_GetType(), CT_FSA::ea_Compiled);
  EXPECT_TRUE(o_Rules.pcco_GetGroupingAutomaton()->vb_IsDeterministic());
  EXPECT_EQ(o_Rules.pcso_GetClassifier(1)->pcco_Fsa->veo_GetType(), CT_FSA::ea_Compiled);
  unsigned n_Class = 0;
  EXPECT_EQ(seo_Classify(&o_Rules, u"cd", &n_Class), CT_Token::es_Pn);
  EXPECT_TRUE(CT_TokenizerParameterBinaryIO::sb_Emit(&o_Rules, &o_Buffer));
}

TEST(TokenizerParameters, MultiWordLexemesTakeTheLongestEntry)
{
  CT_TokenizerParameters o_Rules;
  o_Rules.v_TakeClassifier(spco_List({u"New York", u"New York City Hall"}), CT_Token::es_Pn, 0);
  CT_TokenArray o_Tokens;
  for (const char16_t* qcuz : {u"New", u"York", u"City", u"Council", u"x"})
  {
    const CT_UString o(qcuz);
    o_Tokens.v_Take(new CT_Token(&o, nullptr, nullptr));
  }
  // The search goes on past "New York" because "New York City" begins a longer entry, then falls
  // back to the last full entry when "Council" breaks it. Two of the five tokens merge, leaving
  // "New York", "City", "Council" and "x".
  o_Rules.v_FindMWLs(&o_Tokens);
  // "New York City" can still grow but is no entry; "New York City Council" can not.
  ASSERT_EQ(o_Tokens.n_GetCount(), 4u);
  EXPECT_EQ(o_Tokens.pcco_GetAt(1)->vpcco_GetString()->o_GetText(), u"New York");
  EXPECT_EQ(o_Tokens.pcco_GetAt(2)->vpcco_GetString()->o_GetText(), u"City");
}

TEST(TokenizerParameters, DefaultClassifiersAreLocaleRecognisers)
{
  const unsigned n_German = CT_Language::sn_MakeLanguageID(CT_Language::eo_German, CT_Language::eo_GermanGermany);
  const struct
  {
    unsigned n_Language;
    CT_Token::et_Type eo_Type;
    bool b_Added;
  } ao_Cases[] = {
    {n_German, CT_Token::es_Num, true},     {n_German, CT_Token::es_Date, true},  {n_German, CT_Token::es_Time, true},
    {n_German, CT_Token::es_Measure, true}, {n_German, CT_Token::es_Money, true}, {n_German, CT_Token::es_Word, false},
    {n_German, CT_Token::es_Nrng, false},   {0x047Eu, CT_Token::es_Num, false},  // no such locale
  };
  for (const auto& o : ao_Cases)
  {
    // A fresh rule set for each case keeps the counts below to that case alone.
    CT_TokenizerParameters o_Rules;
    EXPECT_EQ(o_Rules.b_AddDefaultClassifier(o.n_Language, o.eo_Type, 0, 1), o.b_Added) << o.eo_Type;
    // A recognising automaton, never a classifier of finished tokens.
    EXPECT_EQ(o_Rules.n_NrAutomata(), o.b_Added ? 1u : 0u) << o.eo_Type;
    EXPECT_EQ(o_Rules.n_NrClassifiers(), 0u) << o.eo_Type;
  }
}
