// The subset construction: structure of the result, case expansion, outputs
// and the values of final states.
#include "Foundation/Lingua/tests/FSATestSupport.h"

#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/FSA/FSADeterminize.h"
#include "Foundation/Lingua/FSA/FSAMatcher.h"
#include "Foundation/Lingua/FSA/FSAOps.h"
#include "Foundation/Lingua/Regex/RX.h"
#include "Foundation/Lingua/Regex/RX2NFA.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <tuple>

using namespace lingua_test;

namespace
{
constexpr uint32_t EPS = CT_FSA::es_Epsilon;

using CT_Records = std::set<std::tuple<unsigned, uint32_t, unsigned, uint32_t>>;

CT_Records so_Records(const CT_UncompiledFSA& o_Fsa)
{
  CT_Records o;
  for (unsigned n = 1; n <= o_Fsa.vn_NumberOfStates(); ++n)
    if (const CT_FSAState* pcco = o_Fsa.pco_GetState(n))
      for (unsigned k = 1; k <= pcco->n_NumberOfTransitions(); ++k)
      {
        const CT_FSATransition t = pcco->o_GetTransition(k);
        o.emplace(n, t.n_GetLabel(), t.n_GetTargetState(), t.n_GetOutput());
      }
  return o;
}

std::unique_ptr<CT_UncompiledFSA> spo_Determinize(CT_UncompiledFSA* pco_Source)
{
  CT_FSADeterminize o;
  return std::unique_ptr<CT_UncompiledFSA>(o.pco_Determinize(pco_Source));
}

void sv_Pattern(const char16_t* qcuz_Pattern, uint32_t n_Value, CT_UncompiledFSA* pco_Fsa)
{
  CT_RX o_RX;
  const CT_UString o_Text(qcuz_Pattern);
  ASSERT_EQ(o_RX.eo_Set(&o_Text, nullptr, 0), CT_RX::es_OK);
  CT_RX2NFA::sb_CompileNFA(&o_RX, pco_Fsa);
  pco_Fsa->v_SetFinalStatesUserValue(n_Value);
}
}  // namespace

TEST(FSADeterminize, SubsetsOfTheSource)
{
  // 1 -a-> 2, 1 -a-> 3, 2 -b-> 4, 3 -c-> 4: {1}, {2,3}, {4}.
  CT_UncompiledFSA o_Source;
  sv_Make(&o_Source, 4, {1}, {4}, {{1, u'a', 2}, {1, u'a', 3}, {2, u'b', 4}, {3, u'c', 4}});
  auto po = spo_Determinize(&o_Source);
  ASSERT_TRUE(po);
  EXPECT_EQ(po->vn_NumberOfStates(), 3u);
  EXPECT_EQ(so_Records(*po), (CT_Records{{1, u'a', 2, EPS}, {2, u'b', 3, EPS}, {2, u'c', 3, EPS}}));
  EXPECT_TRUE(po->vb_IsInitialState(1u));
  EXPECT_EQ(san_States([&] {
              CT_BitSet o;
              po->vv_GetFinalStates(&o);
              return o;
            }()),
            (std::vector<unsigned>{3}));

  // A deterministic source keeps its shape, renumbered in discovery order;
  // an unreachable state disappears.
  CT_UncompiledFSA o_Chain;
  sv_Make(&o_Chain, 4, {3}, {1}, {{3, u'x', 2}, {2, u'y', 1}, {4, u'z', 1}});
  po = spo_Determinize(&o_Chain);
  ASSERT_TRUE(po);
  EXPECT_EQ(po->vn_NumberOfStates(), 3u);
  EXPECT_EQ(so_Records(*po), (CT_Records{{1, u'x', 2, EPS}, {2, u'y', 3, EPS}}));

  // Epsilon records are closed over: the subsets take their closures.
  CT_UncompiledFSA o_Eps;
  sv_Make(&o_Eps, 4, {1}, {4}, {{1, EPS, 2}, {2, u'a', 3}, {3, EPS, 4}, {1, u'a', 4}});
  po = spo_Determinize(&o_Eps);
  ASSERT_TRUE(po);
  EXPECT_EQ(so_Records(*po), (CT_Records{{1, u'a', 2, EPS}}));
  EXPECT_TRUE(po->vb_IsFinalState(2u));
}

TEST(FSADeterminize, CaseExpansionAndOutputs)
{
  CT_UncompiledFSA o_Source;
  sv_Make(&o_Source, 2, {1}, {2}, {{1, u'a', 2}});
  o_Source.vv_SetCaseIndependent(1);
  auto po = spo_Determinize(&o_Source);
  ASSERT_TRUE(po);
  EXPECT_EQ(so_Records(*po), (CT_Records{{1, u'a', 2, EPS}, {1, u'A', 2, EPS}}));
  EXPECT_TRUE(po->vb_HasProperty(CT_FSA::ep_CaseExpanded));
  EXPECT_FALSE(po->vb_HasProperty(CT_FSA::ep_CaseIndependent));

  // Two outputs for one label stay two records; the result is marked
  // deterministic all the same.
  CT_UncompiledFSA o_Outputs;
  sv_Make(&o_Outputs, 3, {1}, {2, 3}, {{1, u'a', 2, u'x'}, {1, u'a', 3, u'y'}});
  po = spo_Determinize(&o_Outputs);
  ASSERT_TRUE(po);
  EXPECT_EQ(so_Records(*po), (CT_Records{{1, u'a', 2, u'x'}, {1, u'a', 3, u'y'}}));
  EXPECT_TRUE(po->vb_IsDeterministic());
  EXPECT_FALSE(po->vb_IsDeterministicOnInput());
}

TEST(FSADeterminize, UnitedValuedPatternsKeepTheirValues)
{
  CT_UncompiledFSA o_Words;
  sv_Pattern(u"[a-z]+", 1, &o_Words);
  CT_UncompiledFSA o_Numbers;
  sv_Pattern(u"[0-9]+", 2, &o_Numbers);
  CT_UncompiledFSA o_Hex;
  sv_Pattern(u"[0-9a-f]+h", 3, &o_Hex);
  CT_FSAOps::sv_Union(&o_Words, &o_Numbers);
  CT_FSAOps::sv_Union(&o_Words, &o_Hex);
  CT_FSAOps::sb_EliminateEpsTransitions(&o_Words);
  auto po = spo_Determinize(&o_Words);
  ASSERT_TRUE(po);
  CT_CompiledFSA o_Compiled;
  ASSERT_TRUE(o_Compiled.b_Compile(po.get()));
  const std::pair<const char16_t*, uint32_t> ao_Cases[] = {
    {u"word", 1}, {u"42", 2}, {u"7fh", 3}, {u"beh", 3},  // also a word: the highest value wins
  };
  for (const CT_FSA* pcco : {static_cast<const CT_FSA*>(po.get()), static_cast<const CT_FSA*>(&o_Compiled)})
    for (const auto& [qcuz, n_Expected] : ao_Cases)
    {
      uint32_t n_Value = 0;
      EXPECT_TRUE(CT_FSAMatcher::sb_Match(pcco, qcuz, &n_Value, nullptr, 0, nullptr));
      EXPECT_EQ(n_Value, n_Expected);
    }
}

TEST(FSADeterminize, AcceptsWhatTheSourceAccepts)
{
  std::mt19937 o_Random(7);
  for (int n_Round = 0; n_Round < 300; ++n_Round)
  {
    const st_RefFsa o_Ref = so_RandomRef(o_Random, 6);
    CT_UncompiledFSA o_Source;
    o_Ref.v_Build(&o_Source);
    auto po = spo_Determinize(&o_Source);
    ASSERT_TRUE(po);
    for (unsigned k = 1; k <= po->vn_NumberOfStates(); ++k)
      ASSERT_EQ(po->pco_GetState(k)->n_NumberOfEpsTransitions(), 0u);
    for (int n_Text = 0; n_Text < 20; ++n_Text)
    {
      const std::u16string o_Text = so_RandomText(o_Random, 6);
      EXPECT_EQ(CT_FSAMatcher::sb_Match(po.get(), o_Text.c_str(), nullptr, nullptr, 0, nullptr),
                o_Ref.b_Accepts(o_Text))
        << n_Round;
    }
  }
}

namespace
{
// True when the two deterministic automata are the same up to the numbering
// of their states: walked side by side from state 1, every state has the
// same (label, output) pairs leading to states paired the same way, and the
// same finality and value.
bool sb_SameUpToNumbering(const CT_UncompiledFSA& o_A, const CT_UncompiledFSA& o_B)
{
  if (o_A.vn_NumberOfStates() != o_B.vn_NumberOfStates())
    return false;
  using CT_Moves = std::map<std::pair<uint32_t, uint32_t>, unsigned>;
  const auto so_Moves = [](const CT_UncompiledFSA& o, unsigned n_State) {
    CT_Moves o_Moves;
    const CT_FSAState* pcco = o.pco_GetState(n_State);
    for (unsigned k = 1; k <= pcco->n_NumberOfTransitions(); ++k)
    {
      const CT_FSATransition t = pcco->o_GetTransition(k);
      if (!o_Moves.emplace(std::pair(t.n_GetLabel(), t.n_GetOutput()), t.n_GetTargetState()).second)
        return CT_Moves{};  // two records for one pair: not deterministic
    }
    return o_Moves;
  };
  std::vector<unsigned> an_Pair(o_A.vn_NumberOfStates() + 1, 0);
  std::vector<unsigned> an_Work{1};
  an_Pair[1] = 1;
  while (!an_Work.empty())
  {
    const unsigned n_A = an_Work.back();
    an_Work.pop_back();
    const unsigned n_B = an_Pair[n_A];
    if (o_A.vb_IsFinalState(n_A) != o_B.vb_IsFinalState(n_B) ||
        o_A.vn_GetFinalStateUserValue(n_A) != o_B.vn_GetFinalStateUserValue(n_B))
      return false;
    const CT_Moves o_MovesA = so_Moves(o_A, n_A);
    const CT_Moves o_MovesB = so_Moves(o_B, n_B);
    if (o_MovesA.size() != o_MovesB.size() || o_MovesA.size() != o_A.pco_GetState(n_A)->n_NumberOfTransitions())
      return false;
    for (const auto& [o_Key, n_TargetA] : o_MovesA)
    {
      const auto it = o_MovesB.find(o_Key);
      if (it == o_MovesB.end())
        return false;
      if (an_Pair[n_TargetA] == 0)
      {
        an_Pair[n_TargetA] = it->second;
        an_Work.push_back(n_TargetA);
      }
      else if (an_Pair[n_TargetA] != it->second)
        return false;
    }
  }
  return true;
}
}  // namespace

// Set labels are determinised over classes of units; the result must be the
// automaton that expanding every set into its members first gives (sets,
// negated sets and character classes, case-independent sources, outputs,
// es_Any and anchors beside them).
TEST(FSADeterminize, SetClassesGiveTheExpandedAutomaton)
{
  for (unsigned n_Seed = 1; n_Seed <= 60; ++n_Seed)
  {
    std::mt19937 o_RandomA(n_Seed);
    std::mt19937 o_RandomB(n_Seed);
    CT_UncompiledFSA o_WithSets;
    CT_UncompiledFSA o_Expanded;
    sv_RandomFsa(o_RandomA, &o_WithSets, false);
    sv_RandomFsa(o_RandomB, &o_Expanded, false);
    const bool b_HadSets = o_WithSets.n_NumberOfCharSets() > 0;
    ASSERT_TRUE(o_Expanded.b_DeleteCharSetLabels());
    auto po_FromSets = spo_Determinize(&o_WithSets);
    auto po_FromMembers = spo_Determinize(&o_Expanded);
    ASSERT_TRUE(po_FromSets && po_FromMembers) << n_Seed;
    EXPECT_EQ(o_WithSets.n_NumberOfCharSets() > 0, b_HadSets) << "the source keeps its sets";
    EXPECT_TRUE(sb_SameUpToNumbering(*po_FromSets, *po_FromMembers)) << n_Seed;
  }
}
