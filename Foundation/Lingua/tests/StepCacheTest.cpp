// The step cache against the interpreter it remembers: random automata with
// every kind of label (anchors, epsilon records, sets, counting states, the
// case flag), uncompiled and compiled, run from every position of random
// texts, with a language whose blank and full stop end words.
#include "Foundation/Lingua/tests/FSATestSupport.h"

#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/FSA/FSACompilerInt.h"
#include "Foundation/Lingua/FSA/FSAInterpreter.h"
#include "Foundation/Lingua/FSA/FSAMatcher.h"
#include "Foundation/Lingua/FSA/StepCacheInt.h"
#include "Foundation/Lingua/FSA/WordTerminators.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>

using namespace lingua_test;

namespace
{
class CT_BlankDotTerminators : public CT_WordTerminators
{
public:
  bool vb_IsWordTerminator(char16_t u) const override { return u == u' ' || u == u'.'; }
};

CT_BlankDotTerminators so_StepCacheTerminators;

const CT_WordTerminators* spcco_HireBlankDot(CT_Language::et_Primary, CT_Language::et_Sub)
{
  return &so_StepCacheTerminators;
}
void sv_FireBlankDot(const CT_WordTerminators*) {}

// Installs the provider for the test and puts back the one before.
struct st_BlankDotTools
{
  st_BlankDotTools()
  {
    if (const CT_WordTerminators::st_Provider* pcso = CT_WordTerminators::spcso_GetProvider())
      o_Saved = *pcso;
    const CT_WordTerminators::st_Provider so{&spcco_HireBlankDot, &sv_FireBlankDot};
    CT_WordTerminators::sv_SetProvider(&so);
  }
  ~st_BlankDotTools() { CT_WordTerminators::sv_SetProvider(o_Saved ? &*o_Saved : nullptr); }
  st_BlankDotTools(const st_BlankDotTools&) = delete;
  st_BlankDotTools& operator=(const st_BlankDotTools&) = delete;
  std::optional<CT_WordTerminators::st_Provider> o_Saved;
};

std::vector<unsigned> san_Final(const CT_FSAInterpreter& o_Run)
{
  CT_BitSet o;
  o_Run.v_GetFinalStates(&o);
  return san_States(o);
}

// Every run from every start of the text, with the automaton's own case
// flag or the other one: after the start and after each step, the cache and
// the interpreter agree on whether anything is active and on the final
// states; whole runs agree on the longest accepted prefix and on matching
// the rest of the text, with its user value.
void sv_Compare(const CT_FSA* pcco_Fsa, const std::u16string& o_Text, bool b_OtherCase, unsigned* pn_Compared)
{
  CT_FSAInterpreter o_Reference;
  CT_FSAInterpreter o_Cached;
  for (CT_FSAInterpreter* pco : {&o_Reference, &o_Cached})
  {
    pco->v_SetLanguage(CT_Language::eo_English, CT_Language::eo_EnglishUS);
    pco->v_Set(pcco_Fsa);
    if (b_OtherCase)
      pco->v_SetCaseIndependent(!pcco_Fsa->vb_GetCaseIndependent());
  }
  const int b_Case = o_Reference.b_GetCaseIndependent() ? 1 : 0;
  CT_StepCache o_Cache;
  if (!o_Cache.b_Bind(&o_Cached))
    return;
  ++*pn_Compared;
  // Twice over the text: the second pass answers from what the first kept.
  for (int i_Pass = 0; i_Pass < 2; ++i_Pass)
    for (size_t n_Start = 0; n_Start < o_Text.size(); ++n_Start)
    {
      o_Reference.v_SetTrace(false);
      o_Reference.vv_Start();
      o_Reference.v_AnchorStart(o_Text[n_Start]);
      unsigned n_Set = o_Cache.n_Start(o_Text[n_Start]);
      ASSERT_EQ(n_Set == 0, o_Reference.n_ActiveStates() == 0);
      for (size_t n = n_Start; n < o_Text.size() && n_Set != 0; ++n)
      {
        const char16_t u_Next = n + 1 < o_Text.size() ? o_Text[n + 1] : 0;
        const unsigned n_Active = o_Reference.vb_MakeTransition(o_Text[n], u_Next);
        n_Set = o_Cache.n_Step(n_Set, o_Text[n], u_Next);
        const std::string o_Where = "text \"" + std::string(o_Text.begin(), o_Text.end()) + "\" from " +
                                    std::to_string(n_Start) + " at " + std::to_string(n);
        ASSERT_EQ(n_Set == 0, n_Active == 0) << o_Where;
        ASSERT_EQ(n_Set != 0 && o_Cache.b_IsFinal(n_Set), o_Reference.b_IsInFinalState(nullptr)) << o_Where;
        if (n_Set != 0)
        {
          ASSERT_EQ(san_States(*o_Cache.pcco_GetFinalStates(n_Set)), san_Final(o_Reference)) << o_Where;
        }
      }
      const std::u16string_view o_Rest = std::u16string_view(o_Text).substr(n_Start);
      const std::string o_Where = "rest \"" + std::string(o_Rest.begin(), o_Rest.end()) + "\"";
      size_t n_Length = 0;
      size_t n_Expected = 0;
      ASSERT_EQ(o_Cache.b_LongestMatch(o_Rest, &n_Length), o_Reference.b_LongestMatch(o_Rest, &n_Expected)) << o_Where;
      ASSERT_EQ(n_Length, n_Expected) << o_Where;
      uint32_t n_Value = 7;
      uint32_t n_ExpectedValue = 7;
      const std::u16string o_Whole(o_Rest);
      ASSERT_EQ(o_Cache.b_Match(o_Rest, &n_Value),
                CT_FSAMatcher::sb_Match(pcco_Fsa, o_Whole.c_str(), &n_ExpectedValue, &o_Reference, b_Case, nullptr))
        << o_Where;
      ASSERT_EQ(n_Value, n_ExpectedValue) << o_Where;
    }
  size_t n_Length = 0;
  size_t n_Expected = 0;
  ASSERT_EQ(o_Cache.b_LongestMatch(u"", &n_Length), o_Reference.b_LongestMatch(u"", &n_Expected));
  ASSERT_EQ(o_Cache.b_Match(u"", nullptr),
            CT_FSAMatcher::sb_Match(pcco_Fsa, u"", nullptr, &o_Reference, b_Case, nullptr));
}
}  // namespace

TEST(StepCache, RunsLikeTheInterpreterOnRandomAutomata)
{
  const st_BlankDotTools o_Tools;
  std::mt19937 o_Random(1717);
  unsigned n_Compared = 0;
  for (unsigned n_Fsa = 0; n_Fsa < 300; ++n_Fsa)
  {
    CT_UncompiledFSA o_Source;
    sv_RandomFsa(o_Random, &o_Source, n_Fsa % 4 == 3);
    CT_Buffer o_Bytes;
    CT_FSACompiler o_Compiler;
    ASSERT_TRUE(o_Compiler.b_Compile(&o_Source, &o_Bytes));
    CT_CompiledFSA o_Compiled;
    ASSERT_TRUE(o_Compiled.b_SetBuffer(&o_Bytes));
    for (unsigned n_Text = 0; n_Text < 8; ++n_Text)
    {
      const std::u16string o_Text = so_RandomText(o_Random, 12);
      sv_Compare(&o_Source, o_Text, n_Text % 4 == 1, &n_Compared);
      sv_Compare(&o_Compiled, o_Text, n_Text % 4 == 1, &n_Compared);
      if (HasFatalFailure())
        return;
    }
  }
  // Most random automata have no step table, so the cache ran for them.
  EXPECT_GT(n_Compared, 2000u);
}

TEST(StepCache, AutomatonWithAStepTableNeedsNone)
{
  CT_UncompiledFSA o_Source;
  sv_Make(&o_Source, 2, {1}, {2}, {{1, u'a', 2}});
  CT_Buffer o_Bytes;
  CT_FSACompiler o_Compiler;
  ASSERT_TRUE(o_Compiler.b_Compile(&o_Source, &o_Bytes));
  CT_CompiledFSA o_Compiled;
  ASSERT_TRUE(o_Compiled.b_SetBuffer(&o_Bytes));
  CT_FSAInterpreter o_Run(&o_Compiled);
  CT_StepCache o_Cache;
  EXPECT_FALSE(o_Cache.b_Bind(&o_Run));
  EXPECT_FALSE(o_Cache.b_IsBound());
  EXPECT_FALSE(o_Cache.b_Bind(nullptr));
  // The uncompiled form steps by the general step: the cache serves it.
  CT_FSAInterpreter o_General(&o_Source);
  EXPECT_TRUE(o_Cache.b_Bind(&o_General));
  const unsigned n_Set = o_Cache.n_Step(o_Cache.n_Start(u'a'), u'a', 0);
  ASSERT_NE(n_Set, 0u);
  EXPECT_TRUE(o_Cache.b_IsFinal(n_Set));
  EXPECT_EQ(o_Cache.n_Step(n_Set, u'a', 0), 0u);
}
