// The loads of the translation-memory benchmarks: a TM built from pairs and
// the queries asked of it.
//
// With TM_BENCH_DATA set (see the tm-bench harness), the TMs
// $TM_BENCH_DATA/q-de/tm-<size>.tsv of the sizes asked for, with the
// queries of queries-500.tsv; without them (as in CI) the committed pairs
// bench/data/coreutils-de-pairs.tsv, each source queried with its last word
// dropped. A load's TM (English (US) -> German) is built once, on first use,
// in a temporary folder, as a large import builds it (partial adds, then a
// reorganisation), and left closed; the caller removes the folder. A smoke
// run builds it from the first 200 pairs.
#pragma once

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"
#include "TranslationMemory/tests/EnglishTM.h"
#include "bench/BenchSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

namespace tm_bench
{
struct st_Load
{
  std::string o_Name;
  std::function<void(st_Load*)> pf_Read;
  std::vector<std::pair<std::string, std::string>> ao_Pairs;
  std::vector<std::string> ao_Queries;
  std::filesystem::path o_Folder;  // of the built TM; empty before the build
};

inline void sv_SetPlain(CT_TURecord* pco, const std::string& o_Utf8, const st_TMLanguage& rso)
{
  CT_CString o_Stored;
  CT_TranslationMemory::sv_PlainToStored(CT_WinFile::so_FromUtf8(o_Utf8),
                                         CT_Language::sn_MakeLanguageID(rso.n_Primary, rso.n_Sub), &o_Stored);
  pco->v_SetSegment(o_Stored.qccz_GetString(), rso.n_Primary, rso.n_Sub, true);
}

inline std::unique_ptr<CT_TranslationMemory> spo_TM(const st_Load* pso)
{
  const CT_WinFile o_Name((pso->o_Folder / "tm").string().c_str());
  const CT_UString o_User(u"bench");
  return std::make_unique<CT_TranslationMemory>(&o_Name, &o_User);
}

// Builds the load's TM on first use and closes it; false with the reason on standard error.
inline bool sb_Build(st_Load* pso)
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
    if (o_Source.empty() || o_Target.empty() || CT_ErrorManager::spco_ErrorManager->b_IsPending())
      continue;
    o_Record.v_Clear();
    sv_SetPlain(&o_Record, o_Source, pco_TM->pcso_GetSetup()->so_Source);
    sv_SetPlain(&o_Record, o_Target, *pco_TM->pcso_GetCurrentTarget());
    pco_TM->v_PartialAdd(&o_Record);
  }
  pco_TM->v_FinishPartialAdds();
  pco_TM->vv_Close();
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    std::cerr << "building " << pso->o_Name << " failed: " << CT_ErrorManager::spco_ErrorManager->n_GetErrorCode()
              << "\n";
    return false;
  }
  return true;
}

inline std::vector<std::unique_ptr<st_Load>> sao_Loads(const std::vector<const char*>& aqccz_Sizes)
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
    for (const char* qccz_Size : aqccz_Sizes)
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

// The loads of the sizes, whose folders go when the object goes.
struct st_Loads
{
  explicit st_Loads(const std::vector<const char*>& aqccz_Sizes) : ao(sao_Loads(aqccz_Sizes)) {}
  ~st_Loads()
  {
    for (auto& po : ao)
    {
      if (!po->o_Folder.empty())
        std::filesystem::remove_all(po->o_Folder);
    }
  }
  st_Loads(const st_Loads&) = delete;
  st_Loads& operator=(const st_Loads&) = delete;
  std::vector<std::unique_ptr<st_Load>> ao;
};

// The engine's lookup of a query as the match controller makes it: the
// document TU built from the plain text, exact then fuzzy lookup (minimum
// 70, at most 5 hits, search length 255), and the best hit read and
// evaluated (its adapted target). True when there was a hit; an error stays
// pending.
inline bool sb_LookUp(CT_TranslationMemory* pco_TM, const std::string& o_Query, CT_MatrixHits* pco_Hits)
{
  auto* pco_Document = new CT_TURecord(pco_TM);
  sv_SetPlain(pco_Document, o_Query, pco_TM->pcso_GetSetup()->so_Source);
  CT_TUMatch o_Match(pco_Document, new CT_TURecord(pco_TM));
  unsigned n = pco_TM->n_FindExact(&o_Match, pco_Hits, 70, 5);
  if (n == 0)
    n = pco_TM->n_FindFuzzy(&o_Match, pco_Hits, 70, 5, 255);
  if (n == 0)
    return false;
  pco_TM->vv_GetRecordAt(o_Match.pco_GetFound(), pco_Hits, 1);
  pco_Document->n_EvaluateMatch(nullptr, 0, 0, &o_Match);
  return true;
}
}  // namespace tm_bench
