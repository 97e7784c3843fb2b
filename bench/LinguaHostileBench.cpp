// Hostile patterns: the time from pattern text to a compiled automaton, or
// to the error of the stage that gives up, under the default budget. Each
// row should finish well within a second. A smoke run (BenchSupport.h) gives
// every stage a budget 64 times smaller, so each row reaches its stage's
// refusal sooner.
#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/FSA/FSABudget.h"
#include "Foundation/Lingua/FSA/FSAOps.h"
#include "Foundation/Lingua/Regex/RX.h"
#include "Foundation/Lingua/Regex/RX2NFA.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
struct st_Row
{
  const char16_t* qcuz_Pattern;
  bool b_Deterministic;  // else the epsilon-free NFA
};

const st_Row aso_Rows[] = {
  {u"(a|b){32768}", true},     {u"(a|b){32768}", false},   {u"(a|b){4096}", true}, {u"(a|b){4096}", false},
  {u"(a|b)*a(a|b){20}", true}, {u"(a|b)*a(a|b){8}", true}, {u"[^a]{1024}", true},  {u"[^a]{4}", true},
  {u"(a?){1024}", true},       {u"(a?){4096}", false},     {u"(a?){64}", true},
};

// The limits of every stage: the defaults, or a 64th of them in a smoke run.
const CT_FSABudget::st_Limits* pcso_Limits()
{
  static const CT_FSABudget::st_Limits sso_Smoke = [] {
    CT_FSABudget::st_Limits so = CT_FSABudget::so_Default;
    so.n_MaxStates /= 64;
    so.n_MaxRecords /= 64;
    so.n_MaxBytes /= 64;
    so.n_MaxWork /= 64;
    return so;
  }();
  return sb_IsSmokeRun() ? &sso_Smoke : nullptr;
}

// The sticky error's code after the build, 0 when it compiled.
unsigned sn_Build(const st_Row& so)
{
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  const CT_UString o_Pattern(so.qcuz_Pattern);
  CT_RX o_RX;
  if (o_RX.eo_Set(&o_Pattern, nullptr, 0) != CT_RX::es_OK)
    return 1;
  std::unique_ptr<CT_UncompiledFSA> po_Fsa;
  if (so.b_Deterministic)
    po_Fsa.reset(CT_RX2NFA::spco_CompileDFA(&o_RX, 0, pcso_Limits()));
  else
  {
    po_Fsa = std::make_unique<CT_UncompiledFSA>();
    if (!CT_RX2NFA::sb_CompileNFA(&o_RX, po_Fsa.get(), pcso_Limits()) ||
        !CT_FSAOps::sb_EliminateEpsTransitions(po_Fsa.get(), pcso_Limits()))
      po_Fsa.reset();
  }
  CT_CompiledFSA o_Compiled;
  if (po_Fsa && o_Compiled.b_Compile(po_Fsa.get(), pcso_Limits()))
    return 0;
  return CT_ErrorManager::spco_ErrorManager->n_GetErrorCode();
}

void BM_HostilePattern(benchmark::State& o_State)
{
  const st_Row& so = aso_Rows[o_State.range(0)];
  unsigned n_Code = 0;
  for (auto _ : o_State)
    n_Code = sn_Build(so);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  o_State.SetLabel(CT_CString(CT_UString(so.qcuz_Pattern)).o_GetText().data() +
                   std::string(so.b_Deterministic ? " dfa: " : " nfa: ") +
                   (n_Code == 0 ? std::string("built") : "error " + std::to_string(n_Code)));
}
}  // namespace

BENCHMARK(BM_HostilePattern)->DenseRange(0, 10)->Iterations(1)->Unit(benchmark::kMillisecond);
