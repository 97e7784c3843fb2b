/*
 * Checks automata that are still being built, first single states with their transition records,
 * then whole automata. The state tests add and delete records and ask after each change whether
 * the state is still deterministic. The automaton tests mostly start from sv_Make, which takes the
 * number of states, the start and final states and the transitions, then change the result and
 * compare counts, marks and answers. States and records are numbered from 1. Each test builds its
 * own objects, so the tests share nothing and can run in any order.
 */
#include "Foundation/Lingua/tests/FSATestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace lingua_test;
using V = std::vector<unsigned>;

namespace
{
// Used as a label it marks a transition that reads no input; used as an output it means that
// nothing is written.
constexpr uint32_t EPS = CT_FSA::es_Epsilon;
}

TEST(FSAState, RecordsAndEpsilonCount)
{
  CT_FSAState o_State;
  EXPECT_TRUE(o_State.b_AddTransition(u'a', 2, EPS));
  // A record equal in label, target and output is refused, so a state holds no duplicates and the
  // count stays 1.
  EXPECT_FALSE(o_State.b_AddTransition(u'a', 2, EPS));
  EXPECT_EQ(o_State.n_NumberOfTransitions(), 1u);
  EXPECT_TRUE(o_State.b_AddTransition(EPS, 3, EPS));
  EXPECT_TRUE(o_State.b_AddTransition(u'b', 4, EPS));
  EXPECT_TRUE(o_State.b_AddTransition(EPS, 5, EPS));
  EXPECT_EQ(o_State.n_NumberOfEpsTransitions(), 2u);
  // Deleting by position moves the last record into the gap.
  o_State.v_DeleteTransition(2u);
  EXPECT_EQ(o_State.n_NumberOfEpsTransitions(), 1u);
  // The records were a to 2, epsilon to 3, b to 4, epsilon to 5. Deleting the second moved the
  // fourth into its place, so a loop that deletes by position has to look at the same position
  // again.
  EXPECT_EQ(o_State.o_GetTransition(2).n_GetTargetState(), 5u);
  // This form names the record by its contents, and the epsilon count has to follow here as well.
  o_State.v_DeleteTransition(EPS, 5, EPS);
  EXPECT_EQ(o_State.n_NumberOfEpsTransitions(), 0u);
  EXPECT_FALSE(o_State.b_HasTransitionForLabel(EPS));
  EXPECT_TRUE(o_State.b_HasTransitionToState(4));
  EXPECT_EQ(o_State.n_NumberOfTransitions(), 2u);

  int n_Parked = 0;
  o_State.v_SetInfo(&n_Parked);
  // Reading the info pointer also takes it out of the state, so the second read gives null.
  // Whoever reads it has to keep it.
  EXPECT_EQ(o_State.pv_GetInfo(), &n_Parked);
  EXPECT_EQ(o_State.pv_GetInfo(), nullptr);
}

// A state is deterministic when no two records share both label and output, and deterministic on
// input when no two share the label. An epsilon or a set label breaks both. The grade is the
// largest number of records with one label: three records for 'a' give 3, no records give 0, and a
// set label gives the highest value because its members are not compared.
TEST(FSAState, DeterminismTests)
{
  const struct
  {
    const char* qccz_Name;
    std::vector<CT_FSATransition> ao;
    bool b_Deterministic, b_OnInput;
    unsigned n_Grade;
  } aso_Cases[] = {
    {"none", {}, true, true, 0},
    {"one", {{u'a', 1, EPS}}, true, true, 1},
    {"distinct", {{u'b', 1, EPS}, {u'a', 2, EPS}}, true, true, 1},
    {"same label, two outputs", {{u'a', 1, u'x'}, {u'a', 2, u'y'}}, true, false, 2},
    {"same label and output", {{u'a', 1, EPS}, {u'a', 2, EPS}, {u'a', 3, EPS}}, false, false, 3},
    {"epsilon", {{EPS, 1, EPS}}, false, false, 1},
    {"set label", {{u'a', 1, EPS}, {CT_FSA::es_CharSetBase + 1, 2, EPS}}, false, false, 0xFFFFFFFFu},
  };
  for (const auto& so : aso_Cases)
  {
    CT_FSAState o_State;
    for (const CT_FSATransition& o : so.ao)
      o_State.b_AddTransition(o);
    EXPECT_EQ(o_State.b_IsDeterministic(), so.b_Deterministic) << so.qccz_Name;
    // The property and the direct question are two ways to the same answer and must agree.
    EXPECT_EQ(o_State.b_GetProperty(CT_FSAState::ep_Deterministic), so.b_Deterministic) << so.qccz_Name;
    EXPECT_EQ(o_State.b_IsDeterministicOnInput(), so.b_OnInput) << so.qccz_Name;
    EXPECT_EQ(o_State.b_GetProperty(CT_FSAState::ep_DeterministicOnInput), so.b_OnInput) << so.qccz_Name;
    EXPECT_EQ(o_State.n_DeterminismGrade(), so.n_Grade) << so.qccz_Name;
  }
}

// The tests' answers are kept while the records stay as they are: every
// change must be seen, including records appended out of order after a test
// sorted them and a deletion that moves the last record into the gap.
TEST(FSAState, DeterminismFollowsEveryChangeOfTheRecords)
{
  CT_FSAState o_State;
  // The steps work on one state and build on each other, so their order matters. After the second,
  // 'a' leads to both 2 and 5. The test for determinism has sorted the records by then, so
  // position 1 holds one of the two 'a' records, and deleting it makes the state deterministic
  // again.
  const struct
  {
    const char* qccz_Change;
    std::function<void()> f_Change;
    bool b_Deterministic, b_OnInput;
  } aso_Steps[] = {
    {"b, a", [&] { o_State.b_AddTransition(u'b', 1, EPS), o_State.b_AddTransition(u'a', 2, EPS); }, true, true},
    {"c, a again (apart)", [&] { o_State.b_AddTransition(u'c', 3, EPS), o_State.b_AddTransition(u'a', 5, EPS); }, false,
     false},
    {"first deleted, last moved in", [&] { o_State.v_DeleteTransition(1u); }, true, true},
    {"a with an output", [&] { o_State.b_AddTransition(u'a', 6, u'x'); }, true, false},
    {"that one deleted", [&] { o_State.v_DeleteTransition(u'a', 6, u'x'); }, true, true},
    {"all deleted, epsilon", [&] { o_State.v_DeleteTransitions(), o_State.b_AddTransition(EPS, 1, EPS); }, false,
     false},
    {"reset", [&] { o_State.v_Set(); }, true, true},
  };
  for (const auto& so : aso_Steps)
  {
    so.f_Change();
    // Asked twice: the second answer comes from what the first kept.
    for (int i = 0; i < 2; ++i)
    {
      EXPECT_EQ(o_State.b_IsDeterministic(), so.b_Deterministic) << so.qccz_Change;
      EXPECT_EQ(o_State.b_IsDeterministicOnInput(), so.b_OnInput) << so.qccz_Change;
    }
    // The property must not lag behind the records either, though it is read after the answer was
    // kept.
    EXPECT_EQ(o_State.b_GetProperty(CT_FSAState::ep_Deterministic), so.b_Deterministic) << so.qccz_Change;
  }
}

TEST(UncompiledFSA, StatesAreDeletedAndReused)
{
  CT_UncompiledFSA o_Fsa;
  sv_Make(&o_Fsa, 3, {1}, {3}, {{1, u'a', 2}, {2, u'b', 3}, {1, u'c', 3}, {3, u'd', 2}});
  o_Fsa.v_DeleteState(2);
  // Deleting leaves a gap and renumbers nothing: state 3 keeps its number and the count still
  // covers the gap.
  EXPECT_EQ(o_Fsa.vn_NumberOfStates(), 3u);
  EXPECT_FALSE(o_Fsa.vb_StateExists(2));
  EXPECT_EQ(o_Fsa.n_GetDeletedStates(), 1u);
  // State 0 asks for the whole automaton. Of the four transitions just 1 -c-> 3 neither starts nor
  // ends in state 2.
  EXPECT_EQ(o_Fsa.vn_NumberOfTransitions(0), 1u);  // records into 2 went with it
  EXPECT_EQ(o_Fsa.vn_NumberOfTransitions(2), 0u);
  // A new state takes the number of the gap first; the next one, with no gap left, gets 4.
  EXPECT_EQ(o_Fsa.n_AddState(), 2u);
  // Filling the gap does not lower this number, so it counts deletions made and not gaps still
  // open.
  EXPECT_EQ(o_Fsa.n_GetDeletedStates(), 1u);
  EXPECT_EQ(o_Fsa.n_AddState(), 4u);
  // The automaton checks both states and the set behind a set label before it stores a record, and
  // changes nothing when one is missing.
  EXPECT_FALSE(o_Fsa.b_AddTransition(1, u'a', 9, EPS));  // no such target
  EXPECT_FALSE(o_Fsa.b_AddTransition(9, u'a', 1, EPS));
  EXPECT_FALSE(o_Fsa.b_AddTransition(1, CT_FSA::es_CharSetBase + 1, 2, EPS));  // no such set
  EXPECT_TRUE(o_Fsa.b_AddTransition(1, u'x', 2, CT_FSA::es_BeginOfWord));
  EXPECT_TRUE(o_Fsa.pco_GetState(1)->b_HasTransition(u'x', 2, EPS));  // anchor output became epsilon
}

// The automaton's own check: what the automaton's calls build passes;
// changes made directly on states that break a rule are caught.
TEST(UncompiledFSA, ValidityCheckCatchesDamageMadeOnStates)
{
  // Builds states 1 to 3, then a counting start (4) and a counting end (5) that name each other.
  // The casts rely on n_AddState choosing the state's class by the property given. Deleting state
  // 3 also removes the epsilon record from 2, so the new state 3 is neither final nor a target.
  const auto o_Sound = [](CT_UncompiledFSA* pco_Fsa) {
    sv_Make(pco_Fsa, 3, {1}, {3}, {{1, u'a', 2}, {2, EPS, 3}});
    const unsigned n_Start = pco_Fsa->n_AddState(CT_FSAState::ep_CountingStart);
    const unsigned n_End = pco_Fsa->n_AddState(CT_FSAState::ep_CountingEnd);
    static_cast<CT_FSACountingStartState*>(pco_Fsa->pco_GetState(n_Start))->v_SetEndState(n_End);
    static_cast<CT_FSACountingEndState*>(pco_Fsa->pco_GetState(n_End))->v_SetStartState(n_Start);
    pco_Fsa->v_DeleteState(3);
    pco_Fsa->n_AddState();  // fills the gap again
  };
  {
    CT_UncompiledFSA o_Fsa;
    o_Sound(&o_Fsa);
    // The undamaged automaton has to pass first, or the failures below would prove nothing.
    EXPECT_TRUE(o_Fsa.b_IsValid());
  }
  struct st_Damage
  {
    const char* qccz_What;
    void (*pf_Damage)(CT_UncompiledFSA*);
  };
  const st_Damage ao_Damages[] = {
    {"a record into a missing state",
     [](CT_UncompiledFSA* p) {
       // Appending directly to a state skips the checks that the automaton's own b_AddTransition
       // makes, which is how the damage gets in.
       p->pco_GetState(1)->v_AppendTransition({u'b', 9, EPS});
     }},
    {"a record into a deleted state",
     [](CT_UncompiledFSA* p) {
       p->pco_GetState(1)->v_AppendTransition({u'b', 3, EPS});
       // Clearing the table entry leaves the record into state 3 in place, whereas v_DeleteState
       // would have removed it.
       p->pco_GetStateTable()->v_SetAt(3, nullptr);
     }},
    {"a set label without its set",
     [](CT_UncompiledFSA* p) {
       p->pco_GetState(1)->v_AppendTransition({CT_FSA::es_CharSetBase + 1, 2, EPS});
     }},
    {"two equal records",
     [](CT_UncompiledFSA* p) {
       // The sound automaton already has this record from state 1.
       p->pco_GetState(1)->v_AppendTransition({u'a', 2, EPS});
     }},
    {"two equal records far apart in a state of 60,000",
     [](CT_UncompiledFSA* p) {
       // The labels run from 0x1000 to 0xFA5F, all different, and the last record repeats the
       // first. Comparing neighbours as they were added would miss the pair, and comparing each
       // record with all others would take far too long.
       for (uint32_t u = 0x1000; u < 0x1000 + 60000; ++u)
         p->pco_GetState(2)->v_AppendTransition({u, 3, EPS});
       p->pco_GetState(2)->v_AppendTransition({0x1000, 3, EPS});
     }},
    {"a counting start whose end names another start",
     [](CT_UncompiledFSA* p) { static_cast<CT_FSACountingEndState*>(p->pco_GetState(5))->v_SetStartState(1); }},
    {"a counting mark on a plain state",
     [](CT_UncompiledFSA* p) { p->pco_GetState(2)->v_SetProperty(CT_FSAState::ep_CountingEnd, 1); }},
  };
  for (const st_Damage& o_Damage : ao_Damages)
  {
    CT_UncompiledFSA o_Fsa;
    o_Sound(&o_Fsa);
    // Fetched before the damage, while the table still leads to it: one case clears that entry,
    // and the state would otherwise be lost without being deleted.
    CT_FSAState* pco_Third = o_Fsa.pco_GetState(3);
    o_Damage.pf_Damage(&o_Fsa);
    EXPECT_FALSE(o_Fsa.b_IsValid()) << o_Damage.qccz_What;
    if (!o_Fsa.pco_GetState(3))
      o_Fsa.pco_GetStateTable()->v_SetAt(3, pco_Third);  // handed back for deletion
  }
}

TEST(UncompiledFSA, FinalMarksAndValues)
{
  CT_UncompiledFSA o_Fsa;
  sv_Make(&o_Fsa, 4, {1}, {1}, {});
  o_Fsa.v_SetFinalStateUserValue(1, 42);
  o_Fsa.v_SetFinalStateUserValue(2, 7);  // not final: ignored
  EXPECT_EQ(o_Fsa.vn_GetFinalStateUserValue(1), 42u);
  EXPECT_EQ(o_Fsa.vn_GetFinalStateUserValue(2), 0u);
  const CT_BitSet o_Set = so_States(4, {2, 3});
  // The new final states take over the value of state 1, so 2 and 3 answer 42.
  o_Fsa.v_MakeFinal(&o_Set, 1, 1);
  EXPECT_EQ(o_Fsa.vn_GetFinalStateUserValue(2), 42u);
  EXPECT_EQ(o_Fsa.vn_GetFinalStateUserValue(3), 42u);
  EXPECT_EQ(o_Fsa.vn_NumberOfFinalStates(), 3u);
  o_Fsa.v_SetFinalStatesUserValue(5);
  EXPECT_EQ(o_Fsa.vn_GetFinalStateUserValue(3), 5u);
  // Setting the value for all final states passes over state 4, which is not final.
  EXPECT_EQ(o_Fsa.vn_GetFinalStateUserValue(4), 0u);
  // Taking the final mark away takes the value with it: state 3 goes from 5 to 0.
  o_Fsa.v_MakeFinal(3, 0);
  EXPECT_EQ(o_Fsa.vn_GetFinalStateUserValue(3), 0u);
}

TEST(UncompiledFSA, CharSetsAreSharedAndReplacedByMembers)
{
  CT_UncompiledFSA o_Fsa;
  sv_Make(&o_Fsa, 2, {1}, {2}, {});
  CT_UncompiledCharSet o_Vowels;
  const CT_UString o_Aeiou(u"aeiou");
  o_Vowels.v_Add(&o_Aeiou);
  const CT_UncompiledCharSet* pcco_Vowels = &o_Vowels;  // the const form copies
  const uint32_t n_Label = o_Fsa.n_AddCharSet(pcco_Vowels);
  EXPECT_EQ(n_Label, CT_FSA::es_CharSetBase + 1);
  // The non-const form takes over the new set. An equal set is already there, so its label is
  // returned and no second one is stored.
  EXPECT_EQ(o_Fsa.n_AddCharSet(new CT_UncompiledCharSet(&o_Vowels)), n_Label);
  EXPECT_EQ(o_Fsa.n_NumberOfCharSets(), 1u);
  o_Fsa.b_AddTransition(1, n_Label, 2, EPS);
  o_Fsa.b_AddTransition(1, u'e', 2, EPS);
  // The letter 'e' now has two ways out of state 1, its own record and the set.
  EXPECT_FALSE(o_Fsa.vb_IsDeterministic());

  // Each member becomes a record of its own and the sets are dropped. For 'e' an equal record
  // already exists, so five records remain and not six.
  o_Fsa.b_DeleteCharSetLabels();
  EXPECT_EQ(o_Fsa.n_NumberOfCharSets(), 0u);
  EXPECT_EQ(o_Fsa.vn_NumberOfTransitions(1), 5u);  // 'e' once
  EXPECT_TRUE(o_Fsa.vb_IsDeterministic());
  EXPECT_TRUE(sb_Run(o_Fsa, u"o", 0));

  // A negated set turns into every other code unit.
  CT_UncompiledFSA o_Not;
  sv_Make(&o_Not, 2, {1}, {2}, {});
  CT_UncompiledCharSet* pco_NotA = new CT_UncompiledCharSet;
  pco_NotA->v_Add(u'a');
  pco_NotA->v_SetNegated(1);
  o_Not.b_AddTransition(1, o_Not.n_AddCharSet(pco_NotA), 2, EPS);
  o_Not.b_DeleteCharSetLabels();
  // All 65,536 code units but 'a'. The runs below try the one left out and the very last one,
  // 0xFFFF.
  EXPECT_EQ(o_Not.vn_NumberOfTransitions(1), 65535u);
  EXPECT_FALSE(sb_Run(o_Not, u"a", 0));
  EXPECT_TRUE(sb_Run(o_Not, u"\xFFFF", 0));
}

TEST(UncompiledFSA, PropertiesAndReachability)
{
  CT_UncompiledFSA o_Fsa;
  // 1 -a-> 2 -b-> 3 (final); 4 -a-> 5 (unreachable); 2 -c-> 6 (dead end)
  sv_Make(&o_Fsa, 6, {1}, {3}, {{1, u'a', 2}, {2, u'b', 3}, {4, u'a', 5}, {2, u'c', 6}, {5, u'x', 3}});
  CT_BitSet o_States;
  o_Fsa.v_InitialReachableStates(&o_States);
  // State 6 is reached although it leads nowhere; 4 and 5 are not, since no path from the start
  // enters them.
  EXPECT_EQ(san_States(o_States), (V{1, 2, 3, 6}));
  o_Fsa.v_ProductiveStates(&o_States);
  // Productive states are found from the final state backwards: 5 leads to 3 and 4 to 5, so both
  // count although the start cannot reach them.
  EXPECT_EQ(san_States(o_States), (V{1, 2, 3, 4, 5}));
  EXPECT_TRUE(o_Fsa.b_StateReachable(6));
  EXPECT_FALSE(o_Fsa.b_StateProductive(6));
  // Asking about a state that does not exist is allowed and gives no.
  EXPECT_FALSE(o_Fsa.b_StateReachable(9));

  EXPECT_TRUE(o_Fsa.vb_IsDeterministic());
  EXPECT_FALSE(o_Fsa.vb_IsCyclic());
  EXPECT_FALSE(o_Fsa.vb_HasEpsTransitions());
  // The empty transition closes the loop 1, 2, 3, 1. The answers given just before no longer hold,
  // so adding a record must discard them.
  o_Fsa.b_AddTransition(3, EPS, 1, EPS);
  EXPECT_TRUE(o_Fsa.vb_HasEpsTransitions());
  EXPECT_TRUE(o_Fsa.vb_IsCyclic());
  EXPECT_FALSE(o_Fsa.vb_IsDeterministic());
  EXPECT_FALSE(o_Fsa.vb_IsMinimal());
  o_Fsa.vv_SetCaseIndependent(1);
  EXPECT_TRUE(o_Fsa.vb_GetCaseIndependent());
  o_Fsa.b_AddTransition(1, u'q', 2, EPS);  // a change keeps the case flag
  EXPECT_TRUE(o_Fsa.vb_IsCyclic());
  EXPECT_TRUE(o_Fsa.vb_GetCaseIndependent());
  // No label occurs twice in one state, so the grade is 1 even though the epsilon makes the
  // automaton nondeterministic.
  EXPECT_EQ(o_Fsa.vn_DeterminismGrade(), 1u);
}
