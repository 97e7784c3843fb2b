// What the shell's benchmarks share: a load's TM as the main TM of a TM set,
// opened exclusively, and the per-call timings reported as median and 99th
// percentile counters ("<name>_median_us", "<name>_p99_us").
#pragma once

#include "GUI/Shell/TMSet.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Strings/String.h"
#include "bench/TMBenchLoads.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace tm_bench
{
using t_Clock = std::chrono::steady_clock;

// Microseconds since o_Start.
inline double sd_Us(t_Clock::time_point o_Start)
{
  return std::chrono::duration<double, std::micro>(t_Clock::now() - o_Start).count();
}

// Sorts the timings and sets the two counters; nothing for no timings.
inline void sv_SetFigures(benchmark::State& o_State, const char* qccz_Name, std::vector<double>* pad_Us)
{
  if (pad_Us->empty())
    return;
  std::sort(pad_Us->begin(), pad_Us->end());
  o_State.counters[std::string(qccz_Name) + "_median_us"] = (*pad_Us)[pad_Us->size() / 2];
  o_State.counters[std::string(qccz_Name) + "_p99_us"] =
    (*pad_Us)[std::min(pad_Us->size() - 1, pad_Us->size() * 99 / 100)];
}

// Builds the load's TM (once), makes it the set's main TM and opens it
// exclusively. Null, with the benchmark skipped and the error cleared, when
// either step fails.
inline CT_TranslationMemory* spco_OpenMainTM(benchmark::State& o_State, st_Load* pso, CT_TMSet* pco_Set)
{
  if (!sb_Build(pso))
  {
    o_State.SkipWithError("the TM could not be built");
    return nullptr;
  }
  pco_Set->v_SetMainTM(spo_TM(pso).release());
  CT_TranslationMemory* pco_TM = pco_Set->pco_GetMainTM();
  const CT_UString o_NoPassword;
  pco_TM->v_Open(CT_TranslationMemory::si_LevelExclusive, &o_NoPassword);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    o_State.SkipWithError("the TM could not be opened");
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    return nullptr;
  }
  return pco_TM;
}
}  // namespace tm_bench
