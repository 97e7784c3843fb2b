// The concordance search of a three-word phrase beside the engine's fuzzy
// lookup, on the same TM in the same run.
//
// ShellConcordance/<load>, one query per iteration, cycling through the
// load's queries, on the load's TM opened for its one user (level 4). Each
// iteration times:
//   lookup       the engine's lookup of the whole query, as the lookup
//                benchmark times it (tm_bench::sb_LookUp);
//   concordance  CT_ConcordanceSearch::n_Search of three words of the query
//                (its first three words of letters; queries with fewer are
//                skipped), minimum 70, at most 30 hits, as the settings'
//                defaults give them.
// The two take turns at going first, so that neither always finds the
// pages warm. Counters: median and 99th percentile of both in
// microseconds, the mean number of concordance hits, the TM's units.
// Loads (bench/TMBenchLoads.h): the whole tm-bench corpus, or the
// committed pairs.
#include "GUI/Shell/ConcordanceSearch.h"
#include "bench/BenchSupport.h"
#include "bench/ShellBenchLoads.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace tm_bench;

CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;
// The first three words made of letters only, joined by blanks; empty when
// the query has fewer.
std::string so_Phrase(const std::string& o_Query)
{
  std::istringstream o_In(o_Query);
  std::string o_Word, o_Phrase;
  unsigned n = 0;
  while (n < 3 && o_In >> o_Word)
  {
    if (!std::all_of(o_Word.begin(), o_Word.end(), [](unsigned char c) { return std::isalpha(c) != 0; }))
      continue;
    o_Phrase += (n++ ? " " : "") + o_Word;
  }
  return n == 3 ? o_Phrase : std::string();
}

void v_Concordance(benchmark::State& o_State, st_Load* pso)
{
  CT_TMSet o_Set;
  CT_TranslationMemory* pco_TM = spco_OpenMainTM(o_State, pso, &o_Set);
  if (pco_TM == nullptr)
    return;
  std::vector<std::pair<std::string, std::u16string>> ao_Queries;
  for (const std::string& o : pso->ao_Queries)
    if (std::string o_Phrase = so_Phrase(o); !o_Phrase.empty())
      ao_Queries.emplace_back(o, CT_WinFile::so_FromUtf8(o_Phrase));
  if (ao_Queries.empty())
  {
    o_State.SkipWithError("no query holds three words");
    return;
  }
  CT_ConcordanceSearch o_Search(&o_Set, 0);
  CT_MatrixHits o_Hits(35);
  std::vector<double> ad_Lookup, ad_Concordance;
  size_t n_Query = 0, n_Hits = 0;
  for (auto _ : o_State)
  {
    const auto& [o_Query, o_Phrase] = ao_Queries[n_Query++ % ao_Queries.size()];
    const auto v_LookUp = [&] {
      const auto o_Start = t_Clock::now();
      sb_LookUp(pco_TM, o_Query, &o_Hits);
      ad_Lookup.push_back(sd_Us(o_Start));
    };
    if (n_Query % 2 == 0)
      v_LookUp();
    const CT_UString o_Text(o_Phrase);
    const auto o_Start = t_Clock::now();
    n_Hits += o_Search.n_Search(&o_Text, 70, 30);
    ad_Concordance.push_back(sd_Us(o_Start));
    if (n_Query % 2 != 0)
      v_LookUp();
    if (so_Errors.b_IsPending())
    {
      o_State.SkipWithError("a search failed");
      so_Errors.v_ClearError();
      break;
    }
  }
  o_State.counters["hits_mean"] =
    ad_Concordance.empty() ? 0.0 : static_cast<double>(n_Hits) / static_cast<double>(ad_Concordance.size());
  sv_SetFigures(o_State, "lookup", &ad_Lookup);
  sv_SetFigures(o_State, "concordance", &ad_Concordance);
  o_State.counters["units"] = static_cast<double>(pso->ao_Pairs.size());
  o_Set.v_SetMainTM(nullptr);
  so_Errors.v_ClearError();
}

struct st_Register
{
  st_Loads o_Loads{{"all"}};
  st_Register()
  {
    for (auto& po : o_Loads.ao)
      benchmark::RegisterBenchmark(("ShellConcordance/" + po->o_Name).c_str(), v_Concordance, po.get())
        ->Iterations(sn_BenchSize(500, 20))
        ->Unit(benchmark::kMicrosecond);
  }
};
const st_Register so_Register;
}  // namespace
