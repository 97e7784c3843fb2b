// The lookup of the translation-memory engine on real sentences, as the
// match controller makes it: the document TU is built from the query (plain
// text made stored segment text, parsed, tokenized), looked up exactly and
// then, when nothing was found, fuzzily (minimum 70, at most 5 hits, search
// length 255), and the best hit is read and evaluated (its adapted target).
//
// TMLookup/<load>, one query per iteration, cycling through the load's
// queries. Each load's TM is built once, on first use, in a temporary
// folder removed at exit, as a large import builds it (partial adds, then a
// reorganisation); every run of a case opens it for its one user (level 4:
// no lock per lookup) and closes it again. TMLookup/<load>/shared does the
// same on the same TM opened shared (level 2), where every lookup takes
// and releases its locks: the difference of the two is what the locks
// cost a lookup.
// Counters: median and 99th percentile of the lookups in microseconds; the
// TM's units; the peak resident memory of the process in MB (peak_mb, the
// build's included: a lower bound of what the lookup needs is base_mb +
// what the TM's files take mapped).
// Loads (bench/TMBenchLoads.h): the tm-bench TMs of 10000 and 100000
// units and the whole corpus, or the committed pairs.
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"
#include "bench/BenchSupport.h"
#include "bench/TMBenchLoads.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

namespace
{
using namespace tm_bench;

CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

void v_Lookup(benchmark::State& o_State, st_Load* pso, int i_Level)
{
  if (!sb_Build(pso))
  {
    o_State.SkipWithError("the TM could not be built");
    return;
  }
  const double d_Base = sd_StatusMb("VmRSS:");
  std::unique_ptr<CT_TranslationMemory> po_TM = spo_TM(pso);
  CT_TranslationMemory* pco_TM = po_TM.get();
  const CT_UString o_NoPassword;
  pco_TM->v_Open(i_Level, &o_NoPassword);
  if (so_Errors.b_IsPending())
  {
    o_State.SkipWithError("the TM could not be opened");
    so_Errors.v_ClearError();
    return;
  }
  CT_MatrixHits o_Hits(35);
  std::vector<double> ad_Us;
  size_t n_Query = 0, n_Hits = 0;
  for (auto _ : o_State)
  {
    const std::string& o_Query = pso->ao_Queries[n_Query++ % pso->ao_Queries.size()];
    const auto o_Start = std::chrono::steady_clock::now();
    if (sb_LookUp(pco_TM, o_Query, &o_Hits))
      ++n_Hits;
    ad_Us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - o_Start).count());
    if (so_Errors.b_IsPending())
    {
      o_State.SkipWithError("a lookup failed");
      so_Errors.v_ClearError();
      break;
    }
  }
  std::sort(ad_Us.begin(), ad_Us.end());
  if (!ad_Us.empty())
  {
    o_State.counters["median_us"] = ad_Us[ad_Us.size() / 2];
    o_State.counters["p99_us"] = ad_Us[std::min(ad_Us.size() - 1, ad_Us.size() * 99 / 100)];
    o_State.counters["hit_share"] = static_cast<double>(n_Hits) / static_cast<double>(ad_Us.size());
  }
  o_State.counters["units"] = static_cast<double>(pso->ao_Pairs.size());
  o_State.counters["base_mb"] = d_Base;
  o_State.counters["peak_mb"] = sd_StatusMb("VmHWM:");
  pco_TM->vv_Close();
  so_Errors.v_ClearError();
}

// Loads and their TMs live as long as the program; their folders go at exit.
struct st_Register
{
  st_Loads o_Loads{{"10000", "100000", "all"}};
  st_Register()
  {
    for (auto& po : o_Loads.ao)
    {
      benchmark::RegisterBenchmark(("TMLookup/" + po->o_Name).c_str(), v_Lookup, po.get(),
                                   CT_TranslationMemory::si_LevelExclusive)
        ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("TMLookup/" + po->o_Name + "/shared").c_str(), v_Lookup, po.get(),
                                   CT_TranslationMemory::si_LevelReadOnly)
        ->Unit(benchmark::kMicrosecond);
    }
  }
};
const st_Register so_Register;
}  // namespace
