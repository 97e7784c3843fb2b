// The interpreter and the matcher: whole-text matching, anchors with and
// without a language's word terminators, transducer output through the
// trace, and user values. Pattern cases run on all four forms of the
// pattern's automaton.
#include "Foundation/Lingua/tests/FSATestSupport.h"

#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/FSA/FSAInterpreter.h"
#include "Foundation/Lingua/FSA/FSAMatcher.h"
#include "Foundation/Lingua/FSA/FSAOps.h"
#include "Foundation/Lingua/Regex/RX.h"
#include "Foundation/Lingua/Regex/RX2NFA.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace lingua_test;

namespace
{
// A pattern as an NFA with epsilon records, the same without them, its DFA
// and the DFA's compiled buffer.
struct st_Forms
{
  CT_UncompiledFSA o_Nfa;
  CT_UncompiledFSA o_EpsFree;
  std::unique_ptr<CT_UncompiledFSA> po_Dfa;
  CT_CompiledFSA o_Compiled;

  st_Forms(const char16_t* qcuz_Pattern, int b_Transducer)
  {
    CT_RX o_RX;
    const CT_UString o_Text(qcuz_Pattern);
    EXPECT_EQ(o_RX.eo_Set(&o_Text, nullptr, b_Transducer), CT_RX::es_OK);
    CT_RX2NFA::sb_CompileNFA(&o_RX, &o_Nfa);
    CT_RX2NFA::sb_CompileNFA(&o_RX, &o_EpsFree);
    CT_FSAOps::sb_EliminateEpsTransitions(&o_EpsFree);
    po_Dfa.reset(CT_RX2NFA::spco_CompileDFA(&o_RX, 0));
    EXPECT_TRUE(po_Dfa && o_Compiled.b_Compile(po_Dfa.get()));
  }
  std::vector<const CT_FSA*> apcco() const { return {&o_Nfa, &o_EpsFree, po_Dfa.get(), &o_Compiled}; }
};

const char* const sqccz_Forms[] = {"NFA", "epsilon-free NFA", "DFA", "compiled DFA"};

// Word terminators of a made-up language: blank and comma end words.
class CT_BlankCommaTerminators : public CT_WordTerminators
{
public:
  bool vb_IsWordTerminator(char16_t u) const override { return u == u' ' || u == u','; }
};

CT_BlankCommaTerminators so_Terminators;
int si_Hired = 0;

const CT_WordTerminators* spcco_Hire(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub)
{
  if (eo_Primary != CT_Language::eo_English)
    return nullptr;
  ++si_Hired;
  return &so_Terminators;
}
void sv_Fire(const CT_WordTerminators*)
{
  --si_Hired;
}

// Installs the provider for one test and puts back the one installed before
// (the library's own, when the tools manager has run in this process).
struct st_WithTools
{
  st_WithTools()
  {
    if (const CT_WordTerminators::st_Provider* pcso = CT_WordTerminators::spcso_GetProvider())
      o_Saved = *pcso;
    const CT_WordTerminators::st_Provider so{&spcco_Hire, &sv_Fire};
    CT_WordTerminators::sv_SetProvider(&so);
  }
  ~st_WithTools() { CT_WordTerminators::sv_SetProvider(o_Saved ? &*o_Saved : nullptr); }
  st_WithTools(const st_WithTools&) = delete;
  st_WithTools& operator=(const st_WithTools&) = delete;

  std::optional<CT_WordTerminators::st_Provider> o_Saved;
};
}  // namespace

TEST(FSAMatcher, WholeTextsOnEveryForm)
{
  struct st_Case
  {
    const char16_t* qcuz_Pattern;
    const char16_t* qcuz_Text;
    bool b_Match;
  };
  const st_Case aso_Cases[] = {
    {u"ab", u"ab", true},
    {u"ab", u"a", false},    // no final state
    {u"ab", u"abc", false},  // nothing active after c
    {u"ab", u"", false},
    {u"a*", u"", true},  // the start is closed over epsilon records
    {u"(a|b)*c", u"ababc", true},
    {u"a{2,3}", u"a", false},
    {u"a{2,3}", u"aa", true},
    {u"a{2,3}", u"aaa", true},
    {u"a{2,3}", u"aaaa", false},
    {u"^ab", u"ab", true},   // begin anchors are followed at the start
    {u"a^b", u"ab", false},  // and only there (without tools)
    {u"ab$", u"ab", true},
    {u"a$b", u"ab", false},
    {u"^$", u"", true},
    {u"(^a|b)+", u"ab", true},
    {u"(^a|b)+", u"ba", false},
    {u"a#>", u"a", true},  // the end of the text ends a word
    {u"#<a#>", u"a", true},
    {u"a#>b", u"ab", false},
    {u"[^a]b", u"xb", true},
    {u"[^a]b", u"ab", false},
    {u".[[:digit:]]", u"x7", true},
  };
  for (const st_Case& so : aso_Cases)
  {
    const st_Forms o(so.qcuz_Pattern, 0);
    const auto apcco = o.apcco();
    for (size_t n = 0; n < apcco.size(); ++n)
      EXPECT_EQ(CT_FSAMatcher::sb_Match(apcco[n], so.qcuz_Text, nullptr, nullptr, 0, nullptr), so.b_Match)
        << CT_CString(CT_UString(so.qcuz_Pattern)).qccz_GetString() << " on "
        << CT_CString(CT_UString(so.qcuz_Text)).qccz_GetString() << " as " << sqccz_Forms[n];
  }
}

TEST(FSAMatcher, CaseFlagAndReusedInterpreter)
{
  const st_Forms o(u"ab", 0);
  CT_FSAInterpreter o_Interpreter;
  for (const CT_FSA* pcco : o.apcco())
  {
    const CT_UString o_Upper(u"AB");
    EXPECT_TRUE(CT_FSAMatcher::sb_Match(pcco, &o_Upper, nullptr, &o_Interpreter, 1, nullptr));
    EXPECT_FALSE(CT_FSAMatcher::sb_Match(pcco, &o_Upper, nullptr, &o_Interpreter, 0, nullptr));
    EXPECT_EQ(o_Interpreter.pcco_GetAutomaton(), pcco);
  }
  EXPECT_FALSE(CT_FSAMatcher::sb_Match(nullptr, u"", nullptr, nullptr, 0, nullptr));
}

TEST(FSAMatcher, UserValueIsKept)
{
  CT_UncompiledFSA o_Fsa;
  sv_Make(&o_Fsa, 3, {1}, {2, 3}, {{1, u'a', 2}, {1, u'a', 3}});
  o_Fsa.v_SetFinalStateUserValue(2, 7);
  o_Fsa.v_SetFinalStateUserValue(3, 9);
  uint32_t n_Value = 0;
  EXPECT_TRUE(CT_FSAMatcher::sb_Match(&o_Fsa, u"a", &n_Value, nullptr, 0, nullptr));
  EXPECT_EQ(n_Value, 7u);  // the lowest final active state
  n_Value = 5;
  EXPECT_FALSE(CT_FSAMatcher::sb_Match(&o_Fsa, u"b", &n_Value, nullptr, 0, nullptr));
  EXPECT_EQ(n_Value, 5u);  // not written without a match
}

TEST(FSAMatcher, TransducerOutputs)
{
  struct st_Case
  {
    const char16_t* qcuz_Pattern;
    const char16_t* qcuz_Text;
    const char16_t* qcuz_Output;
  };
  const st_Case aso_Cases[] = {
    {u"<a:x><b:>", u"ab", u"x"},      {u"ab", u"ab", u"ab"},  // characters write themselves
    {u"<a:x>b|<a:y>c", u"ac", u"yc"}, {u"(<a:x>)*<b:y>", u"aab", u"xxy"},
    {u"[0-9]+<.:>", u"12x", u"12"},   {u"<[a-c]:X>+", u"abc", u"XXX"},
    {u"^<a:b>$", u"a", u"b"},         {u"<a:1>|<b:2>", u"b", u"2"},
  };
  for (const st_Case& so : aso_Cases)
  {
    const st_Forms o(so.qcuz_Pattern, 1);
    const auto apcco = o.apcco();
    for (size_t n = 0; n < apcco.size(); ++n)
    {
      CT_UString o_Output(u"stale");
      EXPECT_TRUE(CT_FSAMatcher::sb_Match(apcco[n], so.qcuz_Text, nullptr, nullptr, 0, &o_Output)) << sqccz_Forms[n];
      EXPECT_EQ(o_Output, so.qcuz_Output)
        << CT_CString(CT_UString(so.qcuz_Pattern)).qccz_GetString() << " as " << sqccz_Forms[n];
    }
  }
  // No match: the output is emptied.
  const st_Forms o(u"<a:x>", 1);
  CT_UString o_Output(u"stale");
  EXPECT_FALSE(CT_FSAMatcher::sb_Match(&o.o_Nfa, u"b", nullptr, nullptr, 0, &o_Output));
  EXPECT_EQ(o_Output, u"");
}

TEST(FSAInterpreter, OneOutputPerCharacterOnEveryPath)
{
  // States 1 and 2 are both active: 1 -a:x-> 2 and 2 -a:y-> 3 are taken in
  // the same step, and only the second reaches the final state. The output
  // of "a" is "y", never "xy".
  CT_UncompiledFSA o_Fsa;
  sv_Make(&o_Fsa, 3, {1, 2}, {3}, {{1, u'a', 2, u'x'}, {2, u'a', 3, u'y'}});
  CT_UString o_Output;
  EXPECT_TRUE(CT_FSAMatcher::sb_Match(&o_Fsa, u"a", nullptr, nullptr, 0, &o_Output));
  EXPECT_EQ(o_Output, u"y");
  // A final state passed on the way is no end point: the output covers the
  // whole text.
  CT_UncompiledFSA o_Prefix;
  sv_Make(&o_Prefix, 4, {1}, {2, 4}, {{1, u'a', 2, u'p'}, {1, u'a', 3, u'q'}, {3, u'b', 4, CT_FSA::es_Epsilon}});
  EXPECT_TRUE(CT_FSAMatcher::sb_Match(&o_Prefix, u"ab", nullptr, nullptr, 0, &o_Output));
  EXPECT_EQ(o_Output, u"q");
}

TEST(FSAInterpreter, OutputOfAnAmbiguousTransducerOnALongText)
{
  // Every step leaves two active states, each joined to both of the next
  // step's: the trace holds 2^64 complete paths, and reading one output off
  // it must not walk them all.
  const st_Forms o(u"(<a:x>|<a:y>)*", 1);
  const std::u16string o_Text(64, u'a');
  const auto apcco = o.apcco();
  for (size_t n = 0; n < apcco.size(); ++n)
  {
    CT_UString o_Output;
    EXPECT_TRUE(CT_FSAMatcher::sb_Match(apcco[n], o_Text.c_str(), nullptr, nullptr, 0, &o_Output)) << sqccz_Forms[n];
    const std::u16string_view o_Written = o_Output.o_GetText();
    EXPECT_EQ(o_Written.size(), o_Text.size()) << sqccz_Forms[n];
    EXPECT_EQ(o_Written.find_first_not_of(u"xy"), std::u16string_view::npos) << sqccz_Forms[n];
  }
}

TEST(FSAInterpreter, OutputOfLongRunsOnEveryForm)
{
  // A trace of a state per step and a record per character: 100,000
  // characters stay well within memory and read back whole.
  struct st_Case
  {
    const char16_t* qcuz_Pattern;
    char16_t u_Text;
    char16_t u_Output;
  };
  const st_Case aso_Cases[] = {{u"<.:x>*", u'q', u'x'}, {u"[0-9]+(,[0-9]+)?", u'7', u'7'}};
  for (const st_Case& so : aso_Cases)
  {
    const st_Forms o(so.qcuz_Pattern, 1);
    const std::u16string o_Text(100000, so.u_Text);
    const auto apcco = o.apcco();
    for (size_t n = 0; n < apcco.size(); ++n)
    {
      CT_UString o_Output;
      EXPECT_TRUE(CT_FSAMatcher::sb_Match(apcco[n], o_Text.c_str(), nullptr, nullptr, 0, &o_Output)) << sqccz_Forms[n];
      EXPECT_EQ(o_Output.o_GetText(), std::u16string(o_Text.size(), so.u_Output)) << sqccz_Forms[n];
    }
  }
}

TEST(FSAInterpreter, CaseFlagSetDuringARunKeepsTheOutputSoFar)
{
  // The compiled form starts on its step table, which keeps the units
  // written instead of a trace; setting the case flag turns them into the
  // trace that the general steps go on with.
  const st_Forms o(u"<a:x><b:y>c", 1);
  const auto apcco = o.apcco();
  for (size_t n = 0; n < apcco.size(); ++n)
  {
    CT_FSAInterpreter o_Interpreter(apcco[n]);
    o_Interpreter.vv_Start();
    EXPECT_EQ(o_Interpreter.vb_MakeTransition(u'a', u'B'), 1u) << sqccz_Forms[n];
    o_Interpreter.v_SetCaseIndependent(1);
    EXPECT_EQ(o_Interpreter.vb_MakeTransition(u'B', u'C'), 1u) << sqccz_Forms[n];
    EXPECT_EQ(o_Interpreter.vb_MakeTransition(u'C', 0), 1u) << sqccz_Forms[n];
    CT_UString o_Output;
    EXPECT_TRUE(o_Interpreter.b_ComputeOutputString(&o_Output)) << sqccz_Forms[n];
    EXPECT_EQ(o_Output, u"xyC") << sqccz_Forms[n];
  }
}

TEST(FSAInterpreter, LongestMatchOnEveryFormAndCase)
{
  struct st_Case
  {
    const char16_t* qcuz_Pattern;
    const char16_t* qcuz_Text;
    int b_Case;
    bool b_Found;
    size_t n_Length;
  };
  const st_Case aso_Cases[] = {
    {u"[a-z]+", u"abc def", 0, true, 3},
    {u"[a-z]+", u"ABC def", 0, false, 0},
    {u"[a-z]+", u"ABC def", 1, true, 3},         // the case flag: the general step
    {u"[0-9]+(,[0-9]+)?", u"12,x", 0, true, 2},  // the longest accepted prefix, not the longest run
    {u"[0-9]+(,[0-9]+)?", u"12,345", 0, true, 6},
    {u"a*", u"bbb", 0, true, 0},     // the empty prefix
    {u"ab#>", u"ab", 0, true, 2},    // an end anchor holds at the end of the view
    {u"ab#>", u"abc", 0, false, 0},  // and not before a letter
    {u"ab", u"", 0, false, 0},
  };
  CT_FSAInterpreter o_Interpreter;
  for (const st_Case& so : aso_Cases)
  {
    const st_Forms o(so.qcuz_Pattern, 0);
    const auto apcco = o.apcco();
    for (size_t n = 0; n < apcco.size(); ++n)
    {
      o_Interpreter.v_Set(apcco[n]);
      o_Interpreter.v_SetTrace(false);
      o_Interpreter.v_SetCaseIndependent(so.b_Case);
      size_t n_Length = 99;
      EXPECT_EQ(o_Interpreter.b_LongestMatch(so.qcuz_Text, &n_Length), so.b_Found)
        << CT_CString(CT_UString(so.qcuz_Pattern)).qccz_GetString() << " as " << sqccz_Forms[n];
      EXPECT_EQ(n_Length, so.n_Length) << CT_CString(CT_UString(so.qcuz_Pattern)).qccz_GetString() << " as "
                                       << sqccz_Forms[n];
      // The run is used up, and the next one starts afresh.
      o_Interpreter.vv_Start();
      EXPECT_GT(o_Interpreter.n_ActiveStates(), 0u);
    }
  }
}

TEST(FSAInterpreter, StepByStep)
{
  const st_Forms o(u"ab", 0);
  CT_FSAInterpreter o_Interpreter(&o.o_Compiled);
  o_Interpreter.vv_Start();
  EXPECT_EQ(o_Interpreter.n_ActiveStates(), 1u);
  EXPECT_FALSE(o_Interpreter.b_IsInFinalState(nullptr));
  EXPECT_EQ(o_Interpreter.vb_MakeTransition(u'a', u'b'), 1u);
  EXPECT_EQ(o_Interpreter.pcco_GetOutput()->n_GetCount(), 1u);
  EXPECT_EQ(o_Interpreter.vb_MakeTransition(u'b', 0), 1u);
  EXPECT_TRUE(o_Interpreter.b_IsInFinalState(nullptr));
  CT_BitSet o_Final;
  o_Interpreter.v_GetFinalStates(&o_Final);
  EXPECT_EQ(o_Final.n_Count(), 1u);
  EXPECT_EQ(o_Interpreter.vb_MakeTransition(u'c', 0), 0u);
  // Once nothing is active, a step empties the trace and answers 0.
  EXPECT_EQ(o_Interpreter.vb_MakeTransition(u'a', 0), 0u);
  CT_UString o_Output;
  EXPECT_FALSE(o_Interpreter.b_ComputeOutputString(&o_Output));

  o_Interpreter.v_Set();
  EXPECT_EQ(o_Interpreter.pcco_GetAutomaton(), nullptr);
  o_Interpreter.vv_Start();
  EXPECT_FALSE(o_Interpreter.b_IsInFinalState(nullptr));
  EXPECT_EQ(o_Interpreter.vb_MakeTransition(u'a', 0), 0u);
}

TEST(FSAInterpreter, WordAnchorsWithALanguagesTerminators)
{
  struct st_Case
  {
    const char16_t* qcuz_Pattern;
    const char16_t* qcuz_Text;
    bool b_WithoutTools;
    bool b_WithTools;
  };
  const st_Case aso_Cases[] = {
    {u"a#>b", u"ab", false, false},  // b ends no word
    {u"a#> b", u"a b", false, true}, {u"a,#<b", u"a,b", false, true},
    {u"#<a", u"a", true, true},       // the start of the text begins a word
    {u"a ^b", u"a b", false, false},  // lines do not care for terminators
  };
  st_WithTools o_Tools;
  for (const st_Case& so : aso_Cases)
  {
    const st_Forms o(so.qcuz_Pattern, 0);
    for (const CT_FSA* pcco : o.apcco())
    {
      CT_FSAInterpreter o_Plain;
      CT_FSAInterpreter o_English;
      o_English.v_SetLanguage(CT_Language::eo_English, CT_Language::eo_EnglishUS);
      EXPECT_EQ(CT_FSAMatcher::sb_Match(pcco, so.qcuz_Text, nullptr, &o_Plain, 0, nullptr), so.b_WithoutTools);
      EXPECT_EQ(CT_FSAMatcher::sb_Match(pcco, so.qcuz_Text, nullptr, &o_English, 0, nullptr), so.b_WithTools)
        << CT_CString(CT_UString(so.qcuz_Pattern)).qccz_GetString();
    }
  }
  // Tools are hired once per language and given back on a change and at the end.
  {
    CT_FSAInterpreter o_Interpreter;
    o_Interpreter.v_SetLanguage(CT_Language::eo_English, CT_Language::eo_EnglishUS);
    o_Interpreter.v_SetLanguage(CT_Language::eo_English, CT_Language::eo_EnglishUS);
    EXPECT_EQ(si_Hired, 1);
    o_Interpreter.v_SetLanguage(CT_Language::eo_German, CT_Language::eo_GermanGermany);
    EXPECT_EQ(si_Hired, 0);
    o_Interpreter.v_SetLanguage(CT_Language::eo_English, CT_Language::eo_EnglishUK);
    EXPECT_EQ(si_Hired, 1);
  }
  EXPECT_EQ(si_Hired, 0);
}

namespace
{
// The output of a run read the long way: the trace built as an automaton
// of its own (a state per active state per step, a record per record
// taken, only the last step's states final) and read by
// CT_FSAOps::sb_GenerateOutput. Only for automata without epsilon and
// anchor records, whose runs need no closures. Empty when the text is not
// accepted or no output is read.
std::optional<std::u16string> so_OutputThroughTraceAutomaton(const CT_FSA* pcco_Fsa, const std::u16string& o_Text,
                                                             int b_Case)
{
  const unsigned n_States = pcco_Fsa->vn_NumberOfStates();
  CT_UncompiledFSA o_Trace;
  std::vector<uint32_t> an_Old(n_States + 1, 0);
  CT_BitSet o_Active;
  CT_BitSet o_Work;
  pcco_Fsa->vv_GetInitialStates(&o_Active);
  o_Work.v_SetSize(n_States);
  for (unsigned n : san_States(o_Active))
  {
    an_Old[n] = o_Trace.n_AddState(CT_FSAState::et_Property{});
    o_Trace.v_MakeInitial(an_Old[n], 1);
    o_Trace.v_MakeFinal(an_Old[n], pcco_Fsa->vb_IsFinalState(n) ? 1 : 0);
  }
  CT_FSA::CT_Outputs ao_Records;
  for (char16_t u : o_Text)
  {
    if (o_Active.b_IsEmpty())
      return std::nullopt;
    pcco_Fsa->v_MakeTransition(&o_Active, &o_Work, u, b_Case, &ao_Records, nullptr);
    for (uint32_t n_Trace : an_Old)
      if (n_Trace != 0)
        o_Trace.v_MakeFinal(n_Trace, 0);
    std::vector<uint32_t> an_New(n_States + 1, 0);
    for (unsigned n = 1; n <= ao_Records.n_GetCount(); ++n)
    {
      const CT_FSA::st_Output so = ao_Records.o_GetAt(n);
      if (an_New[so.n_Target] == 0)
      {
        an_New[so.n_Target] = o_Trace.n_AddState(CT_FSAState::et_Property{});
        o_Trace.v_MakeFinal(an_New[so.n_Target], pcco_Fsa->vb_IsFinalState(so.n_Target) ? 1 : 0);
      }
      o_Trace.b_AddTransition(an_Old[so.n_Source], so.n_Output, an_New[so.n_Target], CT_FSA::es_Identity);
    }
    an_Old.swap(an_New);
  }
  if (!pcco_Fsa->vb_IsFinalState(&o_Active))
    return std::nullopt;
  CT_UString o_Output;
  if (!CT_FSAOps::sb_GenerateOutput(&o_Trace, &o_Output))
    return std::nullopt;
  return std::u16string(o_Output.qcuz_GetString());
}
}  // namespace

// Runs from one initial state keep a chain of units until a step branches;
// their output must be the one the whole trace gives. Random transducers
// (several initial states or one, ambiguous records with different
// outputs, sets, any), uncompiled and compiled, with either case flag.
TEST(FSAInterpreter, OutputOfChainsAndTracesAgreesWithTheTraceAutomaton)
{
  std::mt19937 o_Random(1818);
  unsigned n_Outputs = 0;
  for (unsigned n_Fsa = 0; n_Fsa < 400; ++n_Fsa)
  {
    CT_UncompiledFSA o_Source;
    sv_RandomFsa(o_Random, &o_Source, false);
    for (unsigned n_State = 1; n_State <= o_Source.vn_NumberOfStates(); ++n_State)
      for (unsigned n = o_Source.vn_GetNrStateTransitions(n_State); n-- > 0;)
      {
        const CT_FSATransition o = CT_FSATransition::so_Read(o_Source.vpcv_GetStateTransitions(n_State), n);
        if (o.n_GetLabel() == CT_FSA::es_Epsilon || CT_FSA::sb_IsAnchor(o.n_GetLabel()))
          o_Source.v_DeleteTransition(n_State, o.n_GetLabel(), o.n_GetTargetState(), o.n_GetOutput());
      }
    CT_CompiledFSA o_Compiled;
    ASSERT_TRUE(o_Compiled.b_Compile(&o_Source));
    for (unsigned n_Text = 0; n_Text < 6; ++n_Text)
    {
      const std::u16string o_Text = so_RandomText(o_Random, 14);
      for (const CT_FSA* pcco_Fsa : {static_cast<const CT_FSA*>(&o_Source), static_cast<const CT_FSA*>(&o_Compiled)})
        for (int b_Case = 0; b_Case < 2; ++b_Case)
        {
          const std::optional<std::u16string> o_Expected = so_OutputThroughTraceAutomaton(pcco_Fsa, o_Text, b_Case);
          CT_UString o_Output;
          const bool b_Match = CT_FSAMatcher::sb_Match(pcco_Fsa, o_Text.c_str(), nullptr, nullptr, b_Case, &o_Output);
          ASSERT_EQ(b_Match, o_Expected.has_value()) << std::string(o_Text.begin(), o_Text.end());
          if (o_Expected)
          {
            ASSERT_EQ(std::u16string(o_Output.qcuz_GetString()), *o_Expected)
              << std::string(o_Text.begin(), o_Text.end());
            ++n_Outputs;
          }
        }
    }
  }
  EXPECT_GT(n_Outputs, 500u);
}
