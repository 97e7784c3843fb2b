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
// Loads: with TM_BENCH_DATA set (see the tm-bench harness), the TMs
// $TM_BENCH_DATA/q-de/tm-10000.tsv, tm-100000.tsv and tm-all.tsv with the
// queries of queries-500.tsv; without them (as in CI) the committed pairs
// bench/data/coreutils-de-pairs.tsv, each source queried with its last
// word dropped.
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"
#include "bench/BenchSupport.h"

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
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

struct st_Load
{
  std::string o_Name;
  std::function<void(st_Load*)> pf_Read;
  std::vector<std::pair<std::string, std::string>> ao_Pairs;
  std::vector<std::string> ao_Queries;
  std::filesystem::path o_Folder;  // of the built TM; empty before the build
};

void sv_SetPlain(CT_TURecord* pco, const std::string& o_Utf8, const st_TMLanguage& rso)
{
  CT_CString o_Stored;
  CT_TranslationMemory::sv_PlainToStored(CT_WinFile::so_FromUtf8(o_Utf8),
                                         CT_Language::sn_MakeLanguageID(rso.n_Primary, rso.n_Sub), &o_Stored);
  pco->v_SetSegment(o_Stored.qccz_GetString(), rso.n_Primary, rso.n_Sub, true);
}

std::unique_ptr<CT_TranslationMemory> spo_TM(const st_Load* pso)
{
  const CT_WinFile o_Name((pso->o_Folder / "tm").string().c_str());
  const CT_UString o_User(u"bench");
  return std::make_unique<CT_TranslationMemory>(&o_Name, &o_User);
}

// Builds the load's TM on first use and closes it; false with the reason on standard error.
bool sb_Build(st_Load* pso)
{
  if (!pso->o_Folder.empty())
    return true;
  pso->pf_Read(pso);
  if (sb_IsSmokeRun() && pso->ao_Pairs.size() > 200)
    pso->ao_Pairs.resize(200);
  char ac_Folder[] = "/tmp/qlx-tm-bench-XXXXXX";
  if (mkdtemp(ac_Folder) == nullptr)
    return false;
  pso->o_Folder = ac_Folder;
  std::unique_ptr<CT_TranslationMemory> po_TM = spo_TM(pso);
  CT_TranslationMemory* pco_TM = po_TM.get();
  pco_TM->b_SetSourceLanguage(CT_Language::eo_English, CT_Language::eo_EnglishUS, nullptr);
  pco_TM->b_AddTargetLanguage(CT_Language::eo_German, CT_Language::eo_GermanGermany, nullptr, 1);
  pco_TM->v_Create(CT_Language::eo_English, CT_Language::eo_EnglishUS);
  CT_TURecord o_Record(pco_TM);
  for (const auto& [o_Source, o_Target] : pso->ao_Pairs)
  {
    if (o_Source.empty() || o_Target.empty() || so_Errors.b_IsPending())
      continue;
    o_Record.v_Clear();
    sv_SetPlain(&o_Record, o_Source, pco_TM->pcso_GetSetup()->so_Source);
    sv_SetPlain(&o_Record, o_Target, *pco_TM->pcso_GetCurrentTarget());
    pco_TM->v_PartialAdd(&o_Record);
  }
  pco_TM->v_FinishPartialAdds();
  pco_TM->vv_Close();
  if (so_Errors.b_IsPending())
  {
    std::cerr << "building " << pso->o_Name << " failed: " << so_Errors.n_GetErrorCode() << "\n";
    return false;
  }
  return true;
}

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
    auto* pco_Document = new CT_TURecord(pco_TM);
    sv_SetPlain(pco_Document, o_Query, pco_TM->pcso_GetSetup()->so_Source);
    CT_TUMatch o_Match(pco_Document, new CT_TURecord(pco_TM));
    unsigned n = pco_TM->n_FindExact(&o_Match, &o_Hits, 70, 5);
    if (n == 0)
      n = pco_TM->n_FindFuzzy(&o_Match, &o_Hits, 70, 5, 255);
    if (n != 0)
    {
      pco_TM->vv_GetRecordAt(o_Match.pco_GetFound(), &o_Hits, 1);
      pco_Document->n_EvaluateMatch(nullptr, 0, 0, &o_Match);
      ++n_Hits;
    }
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

std::vector<std::unique_ptr<st_Load>> sao_Loads()
{
  std::vector<std::unique_ptr<st_Load>> ao;
  const auto o_Pairs = [](const std::filesystem::path& o_Path, size_t n_First, st_Load* pso) {
    const auto ao_S = sao_TsvColumn(o_Path, n_First, false), ao_T = sao_TsvColumn(o_Path, n_First + 1, false);
    for (size_t n = 0; n < ao_S.size(); ++n)
      pso->ao_Pairs.emplace_back(ao_S[n], ao_T[n]);
  };
  if (const char* qccz = std::getenv("TM_BENCH_DATA"); qccz && *qccz)
  {
    const std::filesystem::path o_Folder = std::filesystem::path(qccz) / "q-de";
    const std::filesystem::path o_Queries = o_Folder / "queries-500.tsv";
    for (const char* qccz_Size : {"10000", "100000", "all"})
    {
      const std::filesystem::path o_Tm = o_Folder / (std::string("tm-") + qccz_Size + ".tsv");
      if (!std::filesystem::exists(o_Tm) || !std::filesystem::exists(o_Queries))
        continue;
      ao.push_back(std::make_unique<st_Load>());
      ao.back()->o_Name = std::string("tm-") + qccz_Size;
      ao.back()->pf_Read = [o_Tm, o_Queries, o_Pairs](st_Load* pso) {
        o_Pairs(o_Tm, 1, pso);
        pso->ao_Queries = sao_TsvColumn(o_Queries, 2, true);
      };
    }
  }
  if (ao.empty())
  {
    std::cerr << "TM_BENCH_DATA is not set or holds no TMs; running on the committed pairs\n";
    ao.push_back(std::make_unique<st_Load>());
    ao.back()->o_Name = "coreutils-de";
    ao.back()->pf_Read = [o_Pairs](st_Load* pso) {
      o_Pairs(so_SourcePath("bench/data/coreutils-de-pairs.tsv"), 0, pso);
      for (const auto& o : pso->ao_Pairs)
        pso->ao_Queries.push_back(o.first.substr(0, std::max<size_t>(o.first.rfind(' '), 1)));
    };
  }
  return ao;
}

// Loads and their TMs live as long as the program; their folders go at exit.
struct st_Register
{
  std::vector<std::unique_ptr<st_Load>> ao_Loads = sao_Loads();
  st_Register()
  {
    for (auto& po : ao_Loads)
    {
      benchmark::RegisterBenchmark(("TMLookup/" + po->o_Name).c_str(), v_Lookup, po.get(),
                                   CT_TranslationMemory::si_LevelExclusive)
        ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("TMLookup/" + po->o_Name + "/shared").c_str(), v_Lookup, po.get(),
                                   CT_TranslationMemory::si_LevelReadOnly)
        ->Unit(benchmark::kMicrosecond);
    }
  }
  ~st_Register()
  {
    for (auto& po : ao_Loads)
    {
      if (!po->o_Folder.empty())
        std::filesystem::remove_all(po->o_Folder);
    }
  }
};
const st_Register so_Register;
}  // namespace
