// The match controller's search and store of one segment, beside the
// engine's lookup alone in the same run.
//
// ShellMatch/<load>, one query per iteration, each of the load's first 500
// queries once, on the load's TM opened for its one user (level 4). Each
// iteration times, on the same query and the same state of the TM (the
// lookup and the search taking turns at going first):
//   lookup   the engine alone, as the lookup benchmark times it
//            (tm_bench::sb_LookUp);
//   search   the controller: v_SetSegment and v_Search with a null display;
//   store    the controller's v_StoreTranslation of the query's text as its
//            translation (a new TU, or the use of the TU stored by an
//            earlier cycle).
// Counters: median and 99th percentile in microseconds of lookup, search
// and search + store; share: (median search - median lookup) / median
// lookup, the controller's own part of a search (slot handling, the
// description and the calls it skips without a display).
// Loads (bench/TMBenchLoads.h): the tm-bench TMs of 10000 units and the
// whole corpus, or the committed pairs.
#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/LumivarMatch.h"
#include "TranslationMemory/TUMatch.h"
#include "bench/BenchSupport.h"
#include "bench/ShellBenchLoads.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace tm_bench;

CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

void v_Match(benchmark::State& o_State, st_Load* pso)
{
  CT_TMSet o_Set;
  CT_TranslationMemory* pco_TM = spco_OpenMainTM(o_State, pso, &o_Set);
  if (pco_TM == nullptr)
    return;
  // The user's stored settings are read, never written; the lookup's
  // limits are the benchmark's.
  CT_LV_Settings o_Settings(CT_LV_Settings::es_ReadOnly);
  o_Settings.n_MinMatch = 70;
  o_Settings.n_MaxHits = 5;
  o_Settings.n_MaxFuzzySearchLength = 255;
  o_Settings.v_SetUserID(CT_UString(u"bench"));
  CT_LV_Error o_Error(static_cast<CT_LV_StatusLine*>(nullptr));
  CT_LumivarMatch o_Match(&o_Error, &o_Set, &o_Settings, nullptr);
  o_Match.v_SetTMSet(&o_Set);

  CT_MatrixHits o_Hits(CT_LumivarMatch::sn_MaxHits);
  std::vector<double> ad_Lookup, ad_Search, ad_Total;
  size_t n_Query = 0;
  for (auto _ : o_State)
  {
    const std::string& o_Query = pso->ao_Queries[n_Query++ % pso->ao_Queries.size()];
    CT_CString o_Stored;
    const st_TMLanguage& rso_Source = pco_TM->pcso_GetSetup()->so_Source;
    CT_TranslationMemory::sv_PlainToStored(CT_WinFile::so_FromUtf8(o_Query),
                                           CT_Language::sn_MakeLanguageID(rso_Source.n_Primary, rso_Source.n_Sub),
                                           &o_Stored);

    // Whichever runs second finds the query's pages warm: the two take
    // turns at going first.
    const auto v_LookUp = [&] {
      const auto o_Start = t_Clock::now();
      sb_LookUp(pco_TM, o_Query, &o_Hits);
      ad_Lookup.push_back(sd_Us(o_Start));
    };
    if (n_Query % 2 == 0)
      v_LookUp();
    auto o_Start = t_Clock::now();
    o_Match.v_SetSegment(&o_Stored, nullptr, nullptr, nullptr);
    o_Match.v_Search(nullptr, 0);
    const double d_Search = sd_Us(o_Start);
    ad_Search.push_back(d_Search);
    if (n_Query % 2 != 0)
      v_LookUp();
    o_Start = t_Clock::now();
    o_Match.v_StoreTranslation(&o_Stored, false);
    ad_Total.push_back(d_Search + sd_Us(o_Start));
    if (so_Errors.b_IsPending())
    {
      o_State.SkipWithError("a search or store failed");
      so_Errors.v_ClearError();
      break;
    }
  }
  sv_SetFigures(o_State, "lookup", &ad_Lookup);
  sv_SetFigures(o_State, "search", &ad_Search);
  sv_SetFigures(o_State, "search_store", &ad_Total);
  if (o_State.counters.count("lookup_median_us") != 0)
  {
    const double d_Lookup = o_State.counters["lookup_median_us"];
    o_State.counters["share"] = (o_State.counters["search_median_us"] - d_Lookup) / d_Lookup;
  }
  o_State.counters["units"] = static_cast<double>(pso->ao_Pairs.size());
  o_Set.v_SetMainTM(nullptr);
  so_Errors.v_ClearError();
}

// Each query is searched and stored once: a second round would find every
// query stored by the first.
constexpr int64_t sn_Queries = 500;

// Loads and their TMs live as long as the program; their folders go at exit.
struct st_Register
{
  st_Loads o_Loads{{"10000", "all"}};
  st_Register()
  {
    for (auto& po : o_Loads.ao)
      benchmark::RegisterBenchmark(("ShellMatch/" + po->o_Name).c_str(), v_Match, po.get())
        ->Iterations(sn_BenchSize(sn_Queries, 20))
        ->Unit(benchmark::kMicrosecond);
  }
};
const st_Register so_Register;
}  // namespace
