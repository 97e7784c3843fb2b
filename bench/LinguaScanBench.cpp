// Longest-match scanning, the tokenizer's inner loop, and whole-token
// classification against PCRE2 (its interpreter and its JIT) in one run, on
// real catalog text: the English messages of the committed gettext extract
// joined by line ends.
//
// Scanning: at every position the pattern's longest match starting there is
// sought; a match moves the scan past it, no match by one unit. PCRE2 is
// asked for an anchored match at the position. Classification: every word
// of the text (a run between blanks) is matched whole; PCRE2 anchors both
// ends. The label counts the matches found, which agree for these patterns.
//
// Our runners, on a compiled deterministic automaton as the tokenizer builds
// it: Interpreter, CT_FSAInterpreter without the trace (b_LongestMatch for
// scanning, CT_FSAMatcher::sb_Match for classification): the step table
// where the automaton has one, else the general step; Cache, the same runs
// through a CT_StepCache (on the uncompiled form of patterns that have a
// step table, so that cache and table are compared on one automaton);
// Steps, one interpreter call per unit, as callers that look at every step.
//
// Patterns: 0 word, 1 number, 2 printf placeholder, 3 mail address (step
// table); 4 number ending at a word end (an end anchor, as the locale number
// recognisers); 5 a few words with the case-independent flag; 6 the English
// number recogniser itself (a transducer with end anchors; PCRE2 has no
// counterpart). Word ends: the bench's terminators are the units that are
// not ASCII letters or digits, which PCRE2 writes as (?![A-Za-z0-9]).
#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/FSA/FSAInterpreter.h"
#include "Foundation/Lingua/FSA/FSAMatcher.h"
#include "Foundation/Lingua/FSA/StepCacheInt.h"
#include "Foundation/Lingua/FSA/WordTerminators.h"
#include "Foundation/Lingua/Regex/RX2NFA.h"
#include "Foundation/Lingua/Tokenizer/TokenizerLocale.h"
#include "Foundation/Lingua/tests/GettextCorpus.h"
#include "bench/BenchSupport.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct st_Pattern
{
  const char16_t* qcuz_Ours;
  const char16_t* qcuz_Pcre;  // null: no counterpart
  bool b_CaseIndependent;
};

const st_Pattern saso_Patterns[] = {
  {u"[a-zA-Z]+", u"[a-zA-Z]+", false},
  {u"[0-9]+([.,][0-9]+)?", u"[0-9]+([.,][0-9]+)?", false},
  {u"%[-+ #0]*[0-9]*(\\.[0-9]+)?[diouxXeEfFgGcs]", u"%[-+ #0]*[0-9]*(\\.[0-9]+)?[diouxXeEfFgGcs]", false},
  {u"[a-z0-9._]+@[a-z0-9]+(\\.[a-z]+)+", u"[a-z0-9._]+@[a-z0-9]+(\\.[a-z]+)+", false},
  {u"[0-9]+([.,][0-9]+)?#>", u"[0-9]+([.,][0-9]+)?(?![A-Za-z0-9])", false},
  {u"dead|keys|sign|standard|eliminate", u"dead|keys|sign|standard|eliminate", true},
  {nullptr, nullptr, false},
};
constexpr int sn_EnglishNumber = 6;

class CT_AsciiWordTerminators : public CT_WordTerminators
{
public:
  bool vb_IsWordTerminator(char16_t u) const override
  {
    return !((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'));
  }
};
CT_AsciiWordTerminators so_ScanTerminators;
const CT_WordTerminators* spcco_HireScan(CT_Language::et_Primary, CT_Language::et_Sub)
{
  return &so_ScanTerminators;
}
void sv_FireScan(const CT_WordTerminators*) {}

// The interpreter holds the bench's terminators (the provider installed
// before is put back at once: the interpreter keeps what it hired).
void sv_HireTerminators(CT_FSAInterpreter* pco_Run)
{
  const CT_WordTerminators::st_Provider* pcso_Saved = CT_WordTerminators::spcso_GetProvider();
  const CT_WordTerminators::st_Provider so_Saved = pcso_Saved ? *pcso_Saved : CT_WordTerminators::st_Provider{};
  const CT_WordTerminators::st_Provider so{&spcco_HireScan, &sv_FireScan};
  CT_WordTerminators::sv_SetProvider(&so);
  pco_Run->v_SetLanguage(CT_Language::eo_English, CT_Language::eo_EnglishUS);
  CT_WordTerminators::sv_SetProvider(pcso_Saved ? &so_Saved : nullptr);
}

const std::u16string& so_Text()
{
  static const std::u16string so = [] {
    const std::filesystem::path o_Path = so_SourcePath("Foundation/Lingua/tests/data/gettext-corpus.txt");
    std::u16string o;
    for (const std::u16string& o_Message : sao_ReadGettextExtract(o_Path.string(), "en"))
      o += o_Message + u"\n";
    return o;
  }();
  return so;
}

const std::vector<std::u16string>& sao_Words()
{
  static const std::vector<std::u16string> sao = [] {
    std::vector<std::u16string> ao;
    std::u16string o_Word;
    for (char16_t u : so_Text())
      if (u == u' ' || u == u'\n' || u == u'\t')
      {
        if (!o_Word.empty())
          ao.push_back(o_Word);
        o_Word.clear();
      }
      else
        o_Word += u;
    return ao;
  }();
  return sao;
}

int64_t sn_WordUnits()
{
  int64_t n = 0;
  for (const std::u16string& o : sao_Words())
    n += static_cast<int64_t>(o.size());
  return n;
}

// The automaton of pattern n, deterministic, uncompiled and compiled.
struct st_Automaton
{
  std::unique_ptr<CT_UncompiledFSA> po_Dfa;
  CT_CompiledFSA o_Compiled;
};

bool sb_Build(int n_Pattern, st_Automaton* pso)
{
  CT_UString o_Pattern;
  int b_Transducer = 0;
  if (n_Pattern == sn_EnglishNumber)
  {
    if (!CT_TokenizerLocale::sb_GetPattern(CT_Token::es_Num, 0x0409, &o_Pattern))
      return false;
    b_Transducer = 1;
  }
  else
    o_Pattern = CT_UString(saso_Patterns[n_Pattern].qcuz_Ours);
  pso->po_Dfa.reset(CT_RX2NFA::spco_CompileDFA(&o_Pattern, 0, b_Transducer));
  if (!pso->po_Dfa)
    return false;
  pso->po_Dfa->vv_SetCaseIndependent(saso_Patterns[n_Pattern].b_CaseIndependent);
  return pso->o_Compiled.b_Compile(pso->po_Dfa.get());
}

enum et_Runner
{
  er_Interpreter,
  er_Cache,
  er_Steps,
};

// The pattern's automaton with an interpreter on its compiled form
// (terminators hired, no trace) and, for the cache runner, a cache bound to
// it.
struct st_Runner
{
  st_Automaton so;
  CT_FSAInterpreter o_Run;
  CT_StepCache o_Cache;
};

// Builds the runner of the pattern in range(0); false with the benchmark
// skipped.
bool sb_Prepare(benchmark::State& o_State, et_Runner eo_Runner, st_Runner* pso)
{
  if (!sb_Build(static_cast<int>(o_State.range(0)), &pso->so))
  {
    o_State.SkipWithError("pattern does not compile");
    return false;
  }
  pso->o_Run.v_Set(&pso->so.o_Compiled);
  sv_HireTerminators(&pso->o_Run);
  pso->o_Run.v_SetTrace(false);
  // The cache runs the uncompiled form when the compiled one has a table.
  if (eo_Runner == er_Cache && !pso->o_Cache.b_Bind(&pso->o_Run))
  {
    pso->o_Run.v_Set(pso->so.po_Dfa.get());
    if (!pso->o_Cache.b_Bind(&pso->o_Run))
    {
      o_State.SkipWithError("no cache");
      return false;
    }
  }
  return true;
}

void sv_Scan(benchmark::State& o_State, et_Runner eo_Runner)
{
  st_Runner so_Runner;
  if (!sb_Prepare(o_State, eo_Runner, &so_Runner))
    return;
  CT_FSAInterpreter& o_Run = so_Runner.o_Run;
  CT_StepCache& o_Cache = so_Runner.o_Cache;
  const std::u16string& o_Text = so_Text();
  int64_t n_Matches = 0;
  for (auto _ : o_State)
  {
    n_Matches = 0;
    for (size_t n_Pos = 0; n_Pos < o_Text.size();)
    {
      size_t n_Best = 0;
      const std::u16string_view o_Rest = std::u16string_view(o_Text).substr(n_Pos);
      if (eo_Runner == er_Interpreter)
        o_Run.b_LongestMatch(o_Rest, &n_Best);
      else if (eo_Runner == er_Cache)
        o_Cache.b_LongestMatch(o_Rest, &n_Best);
      else
      {
        o_Run.vv_Start();
        for (size_t n = 0; n < o_Rest.size(); ++n)
        {
          if (o_Run.vb_MakeTransition(o_Rest[n], n + 1 < o_Rest.size() ? o_Rest[n + 1] : 0) == 0)
            break;
          if (o_Run.b_IsInFinalState(nullptr))
            n_Best = n + 1;
        }
      }
      n_Matches += n_Best > 0;
      n_Pos += n_Best > 0 ? n_Best : 1;
    }
  }
  o_State.SetBytesProcessed(o_State.iterations() * static_cast<int64_t>(o_Text.size()) * 2);
  o_State.SetLabel(std::to_string(n_Matches) + " matches");
}

void sv_Classify(benchmark::State& o_State, et_Runner eo_Runner)
{
  st_Runner so_Runner;
  if (!sb_Prepare(o_State, eo_Runner, &so_Runner))
    return;
  const st_Automaton& so = so_Runner.so;
  CT_FSAInterpreter& o_Run = so_Runner.o_Run;
  CT_StepCache& o_Cache = so_Runner.o_Cache;
  const int b_Case = saso_Patterns[o_State.range(0)].b_CaseIndependent ? 1 : 0;
  int64_t n_Matches = 0;
  for (auto _ : o_State)
  {
    n_Matches = 0;
    for (const std::u16string& o : sao_Words())
      n_Matches += eo_Runner == er_Cache
                     ? o_Cache.b_Match(o, nullptr)
                     : CT_FSAMatcher::sb_Match(&so.o_Compiled, o.c_str(), nullptr, &o_Run, b_Case, nullptr);
  }
  o_State.SetItemsProcessed(o_State.iterations() * static_cast<int64_t>(sao_Words().size()));
  o_State.SetBytesProcessed(o_State.iterations() * sn_WordUnits() * 2);
  o_State.SetLabel(std::to_string(n_Matches) + " matches");
}

// PCRE2 compiled for pattern n; null (the state skipped) without a counterpart.
pcre2_code_16* spso_Pcre(benchmark::State& o_State, bool b_Jit, uint32_t n_Options)
{
  const st_Pattern& so = saso_Patterns[o_State.range(0)];
  if (!so.qcuz_Pcre)
  {
    o_State.SkipWithError("no PCRE2 counterpart");
    return nullptr;
  }
  const std::u16string o_Pattern(so.qcuz_Pcre);
  int i_Error = 0;
  PCRE2_SIZE n_Offset = 0;
  pcre2_code_16* pso_Code =
    pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(o_Pattern.c_str()), o_Pattern.size(),
                     n_Options | (so.b_CaseIndependent ? PCRE2_CASELESS : 0u), &i_Error, &n_Offset, nullptr);
  if (!pso_Code || (b_Jit && pcre2_jit_compile_16(pso_Code, PCRE2_JIT_COMPLETE) != 0))
  {
    pcre2_code_free_16(pso_Code);
    o_State.SkipWithError("PCRE2 cannot compile the pattern");
    return nullptr;
  }
  return pso_Code;
}

int si_PcreMatch(pcre2_code_16* pso_Code, bool b_Jit, std::u16string_view o_Text, size_t n_Pos,
                 pcre2_match_data_16* pso_Data)
{
  const PCRE2_SPTR16 qcu = reinterpret_cast<PCRE2_SPTR16>(o_Text.data());
  return b_Jit ? pcre2_jit_match_16(pso_Code, qcu, o_Text.size(), n_Pos, 0, pso_Data, nullptr)
               : pcre2_match_16(pso_Code, qcu, o_Text.size(), n_Pos, 0, pso_Data, nullptr);
}

void sv_ScanPcre(benchmark::State& o_State, bool b_Jit)
{
  pcre2_code_16* pso_Code = spso_Pcre(o_State, b_Jit, PCRE2_ANCHORED);
  if (!pso_Code)
    return;
  pcre2_match_data_16* pso_Data = pcre2_match_data_create_from_pattern_16(pso_Code, nullptr);
  const std::u16string& o_Text = so_Text();
  int64_t n_Matches = 0;
  for (auto _ : o_State)
  {
    n_Matches = 0;
    for (size_t n_Pos = 0; n_Pos < o_Text.size();)
    {
      size_t n_Length = 0;
      if (si_PcreMatch(pso_Code, b_Jit, o_Text, n_Pos, pso_Data) >= 0)
      {
        const PCRE2_SIZE* pn = pcre2_get_ovector_pointer_16(pso_Data);
        n_Length = pn[1] - pn[0];
      }
      n_Matches += n_Length > 0;
      n_Pos += n_Length > 0 ? n_Length : 1;
    }
  }
  o_State.SetBytesProcessed(o_State.iterations() * static_cast<int64_t>(o_Text.size()) * 2);
  o_State.SetLabel(std::to_string(n_Matches) + " matches");
  pcre2_match_data_free_16(pso_Data);
  pcre2_code_free_16(pso_Code);
}

void sv_ClassifyPcre(benchmark::State& o_State, bool b_Jit)
{
  pcre2_code_16* pso_Code = spso_Pcre(o_State, b_Jit, PCRE2_ANCHORED | PCRE2_ENDANCHORED);
  if (!pso_Code)
    return;
  pcre2_match_data_16* pso_Data = pcre2_match_data_create_from_pattern_16(pso_Code, nullptr);
  int64_t n_Matches = 0;
  for (auto _ : o_State)
  {
    n_Matches = 0;
    for (const std::u16string& o : sao_Words())
      n_Matches += si_PcreMatch(pso_Code, b_Jit, o, 0, pso_Data) >= 0;
  }
  o_State.SetItemsProcessed(o_State.iterations() * static_cast<int64_t>(sao_Words().size()));
  o_State.SetBytesProcessed(o_State.iterations() * sn_WordUnits() * 2);
  o_State.SetLabel(std::to_string(n_Matches) + " matches");
  pcre2_match_data_free_16(pso_Data);
  pcre2_code_free_16(pso_Code);
}

// A transducer's output read after a whole run: the English number
// recogniser over a number of 100,000 digits (its runs take one path, with
// anchors: no step table), the output asked for as the tokenizer asks for
// the match it keeps.
void BM_OutputLongNumber(benchmark::State& o_State)
{
  st_Automaton so;
  if (!sb_Build(sn_EnglishNumber, &so))
  {
    o_State.SkipWithError("pattern does not compile");
    return;
  }
  const std::u16string o_Text(static_cast<size_t>(sn_BenchSize(100000, 1000)), u'7');
  CT_FSAInterpreter o_Run(&so.o_Compiled);
  sv_HireTerminators(&o_Run);
  CT_UString o_Output;
  for (auto _ : o_State)
    if (!CT_FSAMatcher::sb_Match(&so.o_Compiled, o_Text.c_str(), nullptr, &o_Run, 0, &o_Output))
      o_State.SkipWithError("not recognised");
  o_State.SetBytesProcessed(o_State.iterations() * static_cast<int64_t>(o_Text.size()) * 2);
  o_State.SetLabel(std::to_string(o_Output.vn_GetLength()) + " units written");
}

void BM_ScanAutomaton(benchmark::State& o_State)
{
  sv_Scan(o_State, er_Interpreter);
}
void BM_ScanCache(benchmark::State& o_State)
{
  sv_Scan(o_State, er_Cache);
}
void BM_ScanSteps(benchmark::State& o_State)
{
  sv_Scan(o_State, er_Steps);
}
void BM_ScanPcreInterpreted(benchmark::State& o_State)
{
  sv_ScanPcre(o_State, false);
}
void BM_ScanPcreJit(benchmark::State& o_State)
{
  sv_ScanPcre(o_State, true);
}
void BM_ClassifyAutomaton(benchmark::State& o_State)
{
  sv_Classify(o_State, er_Interpreter);
}
void BM_ClassifyCache(benchmark::State& o_State)
{
  sv_Classify(o_State, er_Cache);
}
void BM_ClassifyPcreInterpreted(benchmark::State& o_State)
{
  sv_ClassifyPcre(o_State, false);
}
void BM_ClassifyPcreJit(benchmark::State& o_State)
{
  sv_ClassifyPcre(o_State, true);
}
}  // namespace

// Argument: the pattern (see the top of the file).
BENCHMARK(BM_ScanAutomaton)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanCache)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanSteps)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanPcreInterpreted)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanPcreJit)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyAutomaton)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyCache)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyPcreInterpreted)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifyPcreJit)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutputLongNumber)->Unit(benchmark::kMillisecond);
