// Longest-match scanning, the tokenizer's inner loop, against PCRE2 (its
// interpreter and its JIT) in one run, on real catalog text: the English
// messages of the committed gettext extract joined by line ends. At every
// position the pattern's longest match starting there is sought; a match
// moves the scan past it, no match by one unit. The automaton runs as the
// tokenizer runs it (a compiled deterministic automaton, an interpreter
// without the trace, one step per unit until no state is left); PCRE2 is
// asked for an anchored match at the position. BM_ScanSteps runs the same
// automaton one interpreter step per unit, as callers that look at every
// step do. The label counts the matches
// found, which agree for these patterns.
#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/FSA/FSAInterpreter.h"
#include "Foundation/Lingua/Regex/RX2NFA.h"
#include "Foundation/Lingua/tests/GettextCorpus.h"
#include "bench/BenchSupport.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
// Words, numbers, printf placeholders, e-mail addresses: shapes of the
// tokenizer's recognisers.
const char16_t* const saqcuz_Patterns[] = {
  u"[a-zA-Z]+",
  u"[0-9]+([.,][0-9]+)?",
  u"%[-+ #0]*[0-9]*(\\.[0-9]+)?[diouxXeEfFgGcs]",
  u"[a-z0-9._]+@[a-z0-9]+(\\.[a-z]+)+",
};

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

void BM_ScanAutomaton(benchmark::State& o_State)
{
  const CT_UString o_Pattern(saqcuz_Patterns[o_State.range(0)]);
  const std::unique_ptr<CT_UncompiledFSA> po_Dfa(CT_RX2NFA::spco_CompileDFA(&o_Pattern, 0, 0));
  CT_CompiledFSA o_Compiled;
  if (!po_Dfa || !o_Compiled.b_Compile(po_Dfa.get()))
  {
    o_State.SkipWithError("pattern does not compile");
    return;
  }
  const std::u16string& o_Text = so_Text();
  CT_FSAInterpreter o_Run(&o_Compiled);
  o_Run.v_SetTrace(false);
  int64_t n_Matches = 0;
  for (auto _ : o_State)
  {
    n_Matches = 0;
    for (size_t n_Pos = 0; n_Pos < o_Text.size();)
    {
      size_t n_Best = 0;
      o_Run.b_LongestMatch(std::u16string_view(o_Text).substr(n_Pos), &n_Best);
      n_Matches += n_Best > 0;
      n_Pos += n_Best > 0 ? n_Best : 1;
    }
  }
  o_State.SetBytesProcessed(o_State.iterations() * static_cast<int64_t>(o_Text.size()) * 2);
  o_State.SetLabel(std::to_string(n_Matches) + " matches");
}

void BM_ScanSteps(benchmark::State& o_State)
{
  const CT_UString o_Pattern(saqcuz_Patterns[o_State.range(0)]);
  const std::unique_ptr<CT_UncompiledFSA> po_Dfa(CT_RX2NFA::spco_CompileDFA(&o_Pattern, 0, 0));
  CT_CompiledFSA o_Compiled;
  if (!po_Dfa || !o_Compiled.b_Compile(po_Dfa.get()))
  {
    o_State.SkipWithError("pattern does not compile");
    return;
  }
  const std::u16string& o_Text = so_Text();
  CT_FSAInterpreter o_Run(&o_Compiled);
  o_Run.v_SetTrace(false);
  int64_t n_Matches = 0;
  for (auto _ : o_State)
  {
    n_Matches = 0;
    for (size_t n_Pos = 0; n_Pos < o_Text.size();)
    {
      size_t n_Best = 0;
      o_Run.vv_Start();
      for (size_t n = n_Pos; n < o_Text.size(); ++n)
      {
        if (o_Run.vb_MakeTransition(o_Text[n], n + 1 < o_Text.size() ? o_Text[n + 1] : 0) == 0)
          break;
        if (o_Run.b_IsInFinalState(nullptr))
          n_Best = n + 1 - n_Pos;
      }
      n_Matches += n_Best > 0;
      n_Pos += n_Best > 0 ? n_Best : 1;
    }
  }
  o_State.SetBytesProcessed(o_State.iterations() * static_cast<int64_t>(o_Text.size()) * 2);
  o_State.SetLabel(std::to_string(n_Matches) + " matches");
}

void sv_ScanPcre(benchmark::State& o_State, bool b_Jit)
{
  const std::u16string o_Pattern(saqcuz_Patterns[o_State.range(0)]);
  int i_Error = 0;
  PCRE2_SIZE n_Offset = 0;
  pcre2_code_16* pso_Code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(o_Pattern.c_str()), o_Pattern.size(),
                                             PCRE2_ANCHORED, &i_Error, &n_Offset, nullptr);
  if (!pso_Code || (b_Jit && pcre2_jit_compile_16(pso_Code, PCRE2_JIT_COMPLETE) != 0))
  {
    pcre2_code_free_16(pso_Code);
    o_State.SkipWithError("PCRE2 cannot compile the pattern");
    return;
  }
  pcre2_match_data_16* pso_Data = pcre2_match_data_create_from_pattern_16(pso_Code, nullptr);
  const std::u16string& o_Text = so_Text();
  const PCRE2_SPTR16 qcu = reinterpret_cast<PCRE2_SPTR16>(o_Text.c_str());
  int64_t n_Matches = 0;
  for (auto _ : o_State)
  {
    n_Matches = 0;
    for (size_t n_Pos = 0; n_Pos < o_Text.size();)
    {
      const int i = b_Jit ? pcre2_jit_match_16(pso_Code, qcu, o_Text.size(), n_Pos, 0, pso_Data, nullptr)
                          : pcre2_match_16(pso_Code, qcu, o_Text.size(), n_Pos, 0, pso_Data, nullptr);
      size_t n_Length = 0;
      if (i >= 0)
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

void BM_ScanPcreInterpreted(benchmark::State& o_State) { sv_ScanPcre(o_State, false); }
void BM_ScanPcreJit(benchmark::State& o_State) { sv_ScanPcre(o_State, true); }
}  // namespace

// Argument: 0 word, 1 number, 2 printf placeholder, 3 mail address.
BENCHMARK(BM_ScanAutomaton)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanSteps)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanPcreInterpreted)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanPcreJit)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
