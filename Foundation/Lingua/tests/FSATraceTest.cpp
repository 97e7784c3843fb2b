// The compact trace of the interpreter: on random layered traces it reads
// the same output as the whole-automaton output operation reads from the
// same paths held as an uncompiled automaton.
#include "Foundation/Lingua/FSA/FSAOps.h"
#include "Foundation/Lingua/FSA/FSATrace.h"
#include "Foundation/Lingua/FSA/UncompiledFSA.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{
unsigned sn_Pick(std::mt19937& o_Random, unsigned n_Low, unsigned n_High)
{
  return std::uniform_int_distribution<unsigned>(n_Low, n_High)(o_Random);
}
}  // namespace

TEST(FSATrace, ReadsTheOutputOperationsChoiceOnRandomTraces)
{
  std::mt19937 o_Random(18);
  for (int i_Case = 0; i_Case < 3000; ++i_Case)
  {
    CT_FSATrace o_Trace;
    CT_UncompiledFSA o_Fsa;
    // Layers of states; records only from one layer to the next, as a run
    // makes them. Some states of earlier layers are final too: a final
    // state without records ends a path, one with records does not.
    std::vector<std::vector<uint32_t>> aan_Layers(sn_Pick(o_Random, 1, 6));
    for (size_t n_Layer = 0; n_Layer < aan_Layers.size(); ++n_Layer)
      for (unsigned n = sn_Pick(o_Random, n_Layer == 0 ? 0 : 1, 4); n > 0; --n)
      {
        const bool b_Final = sn_Pick(o_Random, 0, n_Layer + 1 == aan_Layers.size() ? 1 : 5) == 0;
        const uint32_t n_State = o_Trace.n_AddState(n_Layer == 0, b_Final);
        ASSERT_EQ(o_Fsa.n_AddState(), n_State);
        o_Fsa.v_MakeInitial(n_State, n_Layer == 0);
        o_Fsa.v_MakeFinal(n_State, b_Final);
        aan_Layers[n_Layer].push_back(n_State);
      }
    for (size_t n_Layer = 1; n_Layer < aan_Layers.size(); ++n_Layer)
    {
      const auto& an_From = aan_Layers[n_Layer - 1];
      const auto& an_To = aan_Layers[n_Layer];
      if (an_From.empty())
        break;
      std::set<std::tuple<uint32_t, uint32_t, uint32_t>> o_Seen;  // a run takes a record once
      for (unsigned n = sn_Pick(o_Random, 0, 8); n > 0; --n)
      {
        const uint32_t n_Source = an_From[sn_Pick(o_Random, 0, an_From.size() - 1)];
        const uint32_t n_Target = an_To[sn_Pick(o_Random, 0, an_To.size() - 1)];
        const uint32_t n_Unit = sn_Pick(o_Random, 0, 1) ? 0 : u'a' + sn_Pick(o_Random, 0, 2);
        if (!o_Seen.insert({n_Source, n_Unit, n_Target}).second)
          continue;
        o_Trace.v_AddRecord(n_Source, n_Unit, n_Target);
        o_Fsa.b_AddTransition(n_Source, n_Unit, n_Target, CT_FSA::es_Identity);
      }
    }
    CT_UString o_Expected(u"stale"), o_Read(u"stale");
    const bool b_Expected = CT_FSAOps::sb_GenerateOutput(&o_Fsa, &o_Expected);
    ASSERT_EQ(o_Trace.b_Generate(&o_Read), b_Expected) << "case " << i_Case;
    ASSERT_EQ(o_Read, o_Expected) << "case " << i_Case;
  }
}

TEST(FSATrace, ClearedOrWithoutStartReadsNothing)
{
  CT_FSATrace o_Trace;
  CT_UString o_Text(u"stale");
  EXPECT_FALSE(o_Trace.b_Generate(&o_Text));
  EXPECT_TRUE(o_Text.vb_IsEmpty());
  // A state made before it is not initial: nothing starts a path.
  const uint32_t n_First = o_Trace.n_AddState(false, false);
  const uint32_t n_Second = o_Trace.n_AddState(true, true);
  o_Trace.v_AddRecord(n_First, u'a', n_Second);
  EXPECT_FALSE(o_Trace.b_Generate(&o_Text));
  o_Trace.v_Clear();
  const uint32_t n_Start = o_Trace.n_AddState(true, false);
  o_Trace.v_AddRecord(n_Start, u'a', o_Trace.n_AddState(false, true));
  EXPECT_TRUE(o_Trace.b_Generate(&o_Text));
  EXPECT_EQ(o_Text, u"a");
  o_Trace.v_Clear();
  EXPECT_EQ(o_Trace.n_GetStates(), 0u);
  EXPECT_FALSE(o_Trace.b_Generate(&o_Text));
}
