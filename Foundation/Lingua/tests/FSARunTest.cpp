// The run-time steps shared by both automaton forms: each case runs on the
// uncompiled automaton and on its compiled buffer.
#include "Foundation/Lingua/tests/FSATestSupport.h"

#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/FSA/FSAAnchors.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace lingua_test;
using V = std::vector<unsigned>;

namespace
{
constexpr uint32_t EPS = CT_FSA::es_Epsilon;

// The uncompiled automaton and its compiled form, for cases that must hold for both.
struct st_Both
{
  // Fill o_Source completely before v_Compile; records added later would be missing from the
  // compiled form.
  CT_UncompiledFSA o_Source;
  CT_CompiledFSA o_Compiled;
  std::vector<const CT_FSA*> apcco() { return {&o_Source, &o_Compiled}; }
  // ASSERT_TRUE returns without a value, so this helper has to be void.
  void v_Compile() { ASSERT_TRUE(o_Compiled.b_Compile(&o_Source)); }
};

// Copies the outputs into a vector with indexes from 0; the source list counts from 1.
std::vector<CT_FSA::st_Output> sao_Outputs(const CT_FSA::CT_Outputs& ao)
{
  std::vector<CT_FSA::st_Output> aso;
  for (unsigned n = 1; n <= ao.n_GetCount(); ++n)
    aso.push_back(ao.o_GetAt(n));
  return aso;
}
}  // namespace

TEST(FSARun, EpsilonClosure)
{
  st_Both o;
  sv_Make(&o.o_Source, 3, {1}, {3}, {{1, EPS, 2}, {2, EPS, 3}});
  o.v_Compile();
  for (const CT_FSA* pcco : o.apcco())
  {
    CT_BitSet o_Work(3);
    CT_BitSet o_Empty(3);
    // The closure of no states is no states, even with epsilon records around.
    pcco->vv_Closure(&o_Empty, &o_Work, 1, 1, 0);
    EXPECT_TRUE(o_Empty.b_IsEmpty());
    CT_BitSet o_Keep = so_States(3, {1});
    // The fourth argument decides whether the starting states stay in the result. With 1, {1}
    // grows to {1, 2, 3}, through two epsilon records in a row; with 0 below, state 1 drops out
    // because no record leads back to it.
    pcco->vv_Closure(&o_Keep, &o_Work, 1, 1, 0);
    EXPECT_EQ(san_States(o_Keep), (V{1, 2, 3})) << pcco->veo_GetType();
    CT_BitSet o_Drop = so_States(3, {1});
    pcco->vv_Closure(&o_Drop, &o_Work, 1, 0, 0);
    EXPECT_EQ(san_States(o_Drop), (V{2, 3})) << pcco->veo_GetType();
  }
}

TEST(FSARun, ClosureStopsAtCountingStatesAndFollowsAnchorsOnRequest)
{
  CT_UncompiledFSA o_Fsa;
  o_Fsa.n_AddState();
  o_Fsa.n_AddState(CT_FSAState::ep_CountingStart);
  o_Fsa.n_AddState();
  o_Fsa.n_AddState();
  // State 2 is a counting start: the epsilon closure may enter it but not pass through, so 3 stays
  // out of the first two results.
  o_Fsa.b_AddTransition(1, EPS, 2, EPS);
  o_Fsa.b_AddTransition(2, EPS, 3, EPS);
  o_Fsa.b_AddTransition(1, CT_FSA::es_EndOfWord, 4, EPS);
  CT_BitSet o_Work(4);
  CT_BitSet o_States = so_States(4, {1});
  o_Fsa.vv_Closure(&o_States, &o_Work, 1, 1, 0);
  EXPECT_EQ(san_States(o_States), (V{1, 2}));
  o_States = so_States(4, {1});
  // The last argument lets the closure follow anchor labels as well, which adds state 4 by the
  // end-of-word record.
  o_Fsa.vv_Closure(&o_States, &o_Work, 1, 1, 1);
  EXPECT_EQ(san_States(o_States), (V{1, 2, 4}));
  o_States = so_States(4, {1});
  // A third argument of 0 lifts the limit to epsilon: 1 leads to 2 and 4, and 2 on to 3. State 1
  // is missing as the starting states are not kept.
  o_Fsa.vv_Closure(&o_States, &o_Work, 0, 0, 0);  // every label, counting states too
  EXPECT_EQ(san_States(o_States), (V{2, 3, 4}));
}

TEST(FSARun, InputStepCaseAndOutputs)
{
  st_Both o;
  sv_Make(&o.o_Source, 4, {1}, {2},
          {{1, u'a', 2, u'x'}, {1, u'a', 3, CT_FSA::es_Identity}, {1, u'b', 4, EPS}, {3, u'q', 4, EPS}});
  o.v_Compile();
  for (const CT_FSA* pcco : o.apcco())
  {
    CT_BitSet o_States = so_States(4, {1}), o_Work(4);
    CT_FSA::CT_Outputs ao_Outputs;
    // With the case flag at 0, 'A' does not match the label 'a' and the state set ends up empty.
    pcco->v_MakeTransition(&o_States, &o_Work, u'A', 0, &ao_Outputs, nullptr);
    EXPECT_TRUE(o_States.b_IsEmpty());
    // The step replaced the contents of o_States, so each further step needs its start set again.
    o_States = so_States(4, {1});
    pcco->v_MakeTransition(&o_States, &o_Work, u'A', 1, &ao_Outputs, nullptr);
    EXPECT_EQ(san_States(o_States), (V{2, 3}));
    const std::vector<CT_FSA::st_Output> aso = sao_Outputs(ao_Outputs);
    ASSERT_EQ(aso.size(), 2u);
    // Both matching records are taken; the identity output writes the input.
    const bool b_TwoFirst = aso[0].n_Target == 2;
    const CT_FSA::st_Output& so_Two = b_TwoFirst ? aso[0] : aso[1];
    const CT_FSA::st_Output& so_Three = b_TwoFirst ? aso[1] : aso[0];
    EXPECT_EQ(so_Two.n_Output, u'x');
    // The identity output gives the character read, 'A', and not the label 'a' it matched with
    // case ignored.
    EXPECT_EQ(so_Three.n_Output, u'A');
    EXPECT_EQ(so_Three.n_Source, 1u);
  }
  // Uncompiled: records are taken from the last to the first.
  CT_BitSet o_States = so_States(4, {1}), o_Work(4);
  CT_FSA::CT_Outputs ao_Outputs;
  o.o_Source.v_MakeTransition(&o_States, &o_Work, u'a', 0, &ao_Outputs, nullptr);
  // The record to 3 was added after the one to 2 and therefore comes out first.
  EXPECT_EQ(ao_Outputs.o_GetAt(1).n_Target, 3u);
}

TEST(FSARun, JumpTakesTheLastMatchingRecordWithoutCaseMapping)
{
  CT_UncompiledFSA o_Fsa;
  sv_Make(&o_Fsa, 3, {1}, {}, {{1, u'a', 2, EPS}, {1, u'a', 3, u'z'}, {1, CT_FSA::es_Epsilon, 2, EPS}});
  CT_FSA::CT_Outputs ao_Outputs;
  // Unlike v_MakeTransition, n_Jump follows a single record: the later of the two for 'a', with
  // its output alone. The epsilon record is last in the list but does not match a character.
  EXPECT_EQ(o_Fsa.n_Jump(1, u'a', &ao_Outputs, nullptr), 3u);
  ASSERT_EQ(ao_Outputs.n_GetCount(), 1u);
  EXPECT_EQ(ao_Outputs.o_GetAt(1).n_Output, u'z');
  // Returns 0 for no match; state numbers start at 1, so 0 can't be mistaken for a target.
  EXPECT_EQ(o_Fsa.n_Jump(1, u'A', nullptr, nullptr), 0u);
  EXPECT_EQ(o_Fsa.n_Jump(2, u'a', nullptr, nullptr), 0u);  // no records
  EXPECT_EQ(o_Fsa.n_Jump(9, u'a', nullptr, nullptr), 0u);  // no state
}

TEST(FSARun, EndAnchorIsFollowedInTheSameStep)
{
  st_Both o;
  sv_Make(&o.o_Source, 3, {1}, {3},
          {{1, u'a', 2, EPS}, {2, CT_FSA::es_EndOfLine, 3, EPS}, {2, CT_FSA::es_BeginOfLine, 1, EPS}});
  o.v_Compile();
  for (const CT_FSA* pcco : o.apcco())
  {
    CT_FSAAnchors o_Anchors;
    CT_BitSet o_States = so_States(3, {1}), o_Work(3);
    o_Anchors.v_SetContext(0, 0);  // 'a' is the last character
    pcco->v_MakeTransition(&o_States, &o_Work, u'a', 0, nullptr, &o_Anchors);
    // 'a' leads to 2, and since no character follows, the end-of-line record adds 3 in the same
    // step. The begin-of-line record does not hold after 'a', so state 1 stays out.
    EXPECT_EQ(san_States(o_States), (V{2, 3}));
    o_States = so_States(3, {1});
    // The second argument is the character after the current one; with 'b' there the line goes on
    // and 3 is not reached.
    o_Anchors.v_SetContext(0, u'b');
    pcco->v_MakeTransition(&o_States, &o_Work, u'a', 0, nullptr, &o_Anchors);
    EXPECT_EQ(san_States(o_States), (V{2}));
    o_States = so_States(3, {1});
    // Without an anchor object no anchor record is followed, not even one that would hold.
    pcco->v_MakeTransition(&o_States, &o_Work, u'a', 0, nullptr, nullptr);
    EXPECT_EQ(san_States(o_States), (V{2}));
    EXPECT_TRUE(sb_Run(*pcco, u"a", 0));
    EXPECT_FALSE(sb_Run(*pcco, u"ab", 0));
  }
}

TEST(FSARun, SetLabelsAndAnyInRuns)
{
  st_Both o;
  sv_Make(&o.o_Source, 3, {1}, {3}, {});
  CT_UncompiledCharSet* pco_Digits = new CT_UncompiledCharSet;
  pco_Digits->v_Add(CT_StandardCharClass::es_Digit);
  // The set goes in before compiling, so the compiled buffer has to carry its members too.
  const uint32_t n_Digits = o.o_Source.n_AddCharSet(pco_Digits);
  o.o_Source.b_AddTransition(1, n_Digits, 2, EPS);
  o.o_Source.b_AddTransition(2, CT_FSA::es_Any, 3, EPS);
  o.v_Compile();
  for (const CT_FSA* pcco : o.apcco())
  {
    EXPECT_TRUE(sb_Run(*pcco, u"7x", 0));
    // U+0663 is an Arabic-Indic digit: the digit class is not limited to 0 to 9.
    EXPECT_TRUE(sb_Run(*pcco, u"\u0663-", 0));
    EXPECT_FALSE(sb_Run(*pcco, u"x7", 0));
    // The any label needs a character of its own, so the run stops in state 2, which is not final.
    EXPECT_FALSE(sb_Run(*pcco, u"7", 0));
    // A single jump understands set labels too, not just plain characters.
    EXPECT_EQ(pcco->n_Jump(1, u'5', nullptr, nullptr), 2u);
  }
}
