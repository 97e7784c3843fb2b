// The fuzzy find through a TM's file set against the sentence matrix's own
// find, on the same queries: the English sources of bench/data's pairs
// stored as records of a set, each queried with its last word dropped
// (Dice scores, threshold 56, 10 hits, as the TM engine asks).
//
// SetFind/<case>, one find per iteration, cycling through the queries:
//   MatrixOwn          CT_SentenceMatrix::vn_Find on the open set's matrix,
//                      mapped and held (no lock per find);
//   Exclusive          CT_MatrixDatabase::vn_Find on the set opened at
//                      level 3 (the same mapping; the locks only count);
//   SharedWarm         the set opened at level 0: the fuzzy index through
//                      its page cache, a read lock taken and released per
//                      find;
//   SharedAfterWrite   as SharedWarm, with another open of the pair taking
//                      and releasing a write lock before each find (outside
//                      the timing), so each find reloads the header and
//                      drops its cached pages.
// Counters: median and 99th percentile in microseconds.
#include "Foundation/Database/Matrix/SentenceMatrix.h"
#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

namespace
{
constexpr unsigned sn_MaxHits = 10;
constexpr unsigned sn_Threshold = 56;
constexpr auto eo_Mode = CT_KVTMatrix::et_ScoreDice;
using et_Lock = CT_DatabaseFile::et_Lock;

// A record of one sentence: u32 row, then the text in UTF-16.
class CT_BenchRecord : public CT_MatrixRecord
{
public:
  CT_BenchRecord(CT_DatabaseDataFile* pco, const std::u16string& o_Text) : CT_MatrixRecord(pco, pco), m_o_Text(o_Text)
  {
    std::string o_Bytes(4, '\0');
    o_Bytes.append(reinterpret_cast<const char*>(o_Text.data()), o_Text.size() * 2);
    CT_Buffer o;
    o.v_Set(o_Bytes.data(), static_cast<unsigned>(o_Bytes.size()), 32);
    vv_SetRecord(&o);
  }
  const CT_String* vpcco_GetMatrixString() const override { return &m_o_Text; }
  const CT_TokenArray* vpcco_GetMatrixTokens() const override { return nullptr; }
  const CT_String* vpcco_GetIdentityKey() const override { return &m_o_Text; }
  unsigned vn_GetMatrixRow() const override
  {
    uint32_t n = 0;
    std::memcpy(&n, pcco_GetRecord()->pcv_GetData(), 4);
    return n;
  }
  void vv_SetMatrixRow(unsigned n_Row) override { std::memcpy(pco_GetRecordBytes()->pv_GetData(), &n_Row, 4); }

private:
  CT_UString m_o_Text;
};

// The set of the pairs' sources in a folder removed at exit, and the queries.
struct st_Set
{
  std::filesystem::path o_Folder;
  std::unique_ptr<CT_WinFile> po_Name;
  std::vector<CT_UString> ao_Queries;

  st_Set()
  {
    std::string o_Template = (std::filesystem::temp_directory_path() / "qlx-set-find-XXXXXX").string();
    o_Folder = ::mkdtemp(o_Template.data());
    po_Name = std::make_unique<CT_WinFile>((o_Folder / "tm.tmq").string().c_str());
    CT_MatrixDatabase o_Set(po_Name.get(), 1, CT_Database::et_RecordDatabase, CT_DatabaseMatrix::et_SentenceMatrix);
    o_Set.vv_Create(CT_Language::eo_English, CT_Language::eo_SubDefault, CT_Matrix::et_SourceFile, 0, 4, 64, 16);
    const std::filesystem::path o_Pairs = so_SourcePath("bench/data/coreutils-de-pairs.tsv");
    std::ifstream o_In(o_Pairs);
    for (std::string o_Line; std::getline(o_In, o_Line);)
    {
      const std::string o_Source = o_Line.substr(0, o_Line.find('\t'));
      const std::u16string o_Text(CT_UString(std::string_view(o_Source), 65001).o_GetText());
      CT_BenchRecord o(o_Set.pcco_GetDataFile(), o_Text);
      o_Set.vv_AddRecord(&o);
      CT_ErrorManager::spco_ErrorManager->v_ClearError();  // a source without features is no record
      ao_Queries.emplace_back(o_Text.substr(0, std::max<size_t>(o_Text.rfind(u' '), 1)));
    }
    if (ao_Queries.empty())
    {
      std::cerr << "cannot read " << o_Pairs << "\n";
      std::exit(1);
    }
    o_Set.vv_Close();
  }
  ~st_Set() { std::filesystem::remove_all(o_Folder); }
};

enum class et_Case
{
  MatrixOwn,
  Exclusive,
  SharedWarm,
  SharedAfterWrite,
};

void v_Find(benchmark::State& o_State, et_Case eo_Case)
{
  static st_Set so_Set;
  CT_MatrixDatabase o_Set(so_Set.po_Name.get(), 1, CT_Database::et_RecordDatabase,
                          CT_DatabaseMatrix::et_SentenceMatrix);
  const bool b_Shared = eo_Case == et_Case::SharedWarm || eo_Case == et_Case::SharedAfterWrite;
  if (!b_Shared)
    o_Set.v_SetExclusive(true);
  o_Set.vv_Open(b_Shared ? CT_DatabaseFile::et_LockNone : CT_DatabaseFile::et_LockExclusive, CT_Language::eo_English,
                CT_Language::eo_SubDefault);
  // Another open of the pair, as another process's writer.
  CT_Matrix o_Other(so_Set.po_Name.get());
  if (eo_Case == et_Case::SharedAfterWrite)
    o_Other.vv_Open(CT_DatabaseFile::et_LockNone, CT_Matrix::et_SourceFile, 0x10000, 0x10000);
  if (so_Set.ao_Queries.empty() || CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    o_State.SkipWithError("no pairs, or the set does not open");
    return;
  }
  CT_MatrixHits o_Hits(sn_MaxHits);
  std::vector<double> ad_Micros;
  size_t n_Query = 0;
  for (auto _ : o_State)
  {
    const CT_UString& o_Query = so_Set.ao_Queries[n_Query++ % so_Set.ao_Queries.size()];
    if (eo_Case == et_Case::SharedAfterWrite)
    {
      o_State.PauseTiming();
      o_Other.v_Lock(CT_DatabaseFile::et_LockWrite, 10);
      o_Other.v_Lock(CT_DatabaseFile::et_LockNone, 10);
      o_State.ResumeTiming();
    }
    const auto o_Start = std::chrono::steady_clock::now();
    if (eo_Case == et_Case::MatrixOwn)
      benchmark::DoNotOptimize(
        o_Set.pcco_GetMatrix()->vn_Find(&o_Query, o_Hits.paso_GetHits(), sn_MaxHits, sn_Threshold, eo_Mode));
    else
      benchmark::DoNotOptimize(o_Set.vn_Find(&o_Query, &o_Hits, sn_MaxHits, sn_Threshold, eo_Mode));
    ad_Micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - o_Start).count());
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    {
      o_State.SkipWithError("a find failed");
      break;
    }
  }
  if (ad_Micros.empty())
    return;
  std::sort(ad_Micros.begin(), ad_Micros.end());
  o_State.counters["median_us"] = ad_Micros[ad_Micros.size() / 2];
  o_State.counters["p99_us"] = ad_Micros[std::min(ad_Micros.size() - 1, ad_Micros.size() * 99 / 100)];
}

BENCHMARK_CAPTURE(v_Find, MatrixOwn, et_Case::MatrixOwn)->Name("SetFind/MatrixOwn")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(v_Find, Exclusive, et_Case::Exclusive)->Name("SetFind/Exclusive")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(v_Find, SharedWarm, et_Case::SharedWarm)->Name("SetFind/SharedWarm")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(v_Find, SharedAfterWrite, et_Case::SharedAfterWrite)
  ->Name("SetFind/SharedAfterWrite")
  ->Unit(benchmark::kMicrosecond);
}  // namespace
