// The fuzzy find of a translation memory on real sentences: the English
// sources of a TM stored in a sentence matrix (English tools, word n-gram
// encoder), queried as the TM engine queries it: Dice scores, threshold 56,
// 10 hits.
//
// SentenceFind/<load>/<matrix>/<finder>, one find per iteration, cycling
// through the load's queries:
//   matrix  Learned: the matrix as a rebuild leaves it (combined statistics
//           and learning walk); Grown: the same sentences added one by one.
//   finder  Fast: the engine's find on the encoder's features of the query
//           (made beforehand); Literal: the reference algorithm on the same
//           features (the two must give the same hits for every query, else
//           the case fails); Whole: CT_SentenceMatrix::vn_Find on the text
//           (tokenize, encode, find).
// Counters: median and 99th percentile in microseconds; per query the
// postings decoded, heap operations, candidates and row-weight reads (the
// engine finders); rows, features per row and the peak resident memory of
// the process in MB (the matrices of every load built so far included).
// The matrix is held write-locked for the whole run, so no lock is taken
// per find.
//
// Loads: with TM_BENCH_DATA set (see the tm-bench harness), the TMs
// $TM_BENCH_DATA/q-de/tm-10000.tsv, tm-100000.tsv and tm-all.tsv
// ("id TAB source TAB target") with the queries of queries-500.tsv (the
// third column; all ten kinds). Without them (as in CI) the program says so
// and runs on bench/data/coreutils-de-pairs.tsv, each source queried with
// its last word dropped.
#include "Foundation/Database/Matrix/SentenceMatrix.h"
#include "Foundation/Database/Matrix/Encoders/MatrixEncoder.h"
#include "Foundation/Database/tests/MatrixFindReference.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/resource.h>

namespace
{
constexpr unsigned sn_MaxHits = 10;
constexpr unsigned sn_Threshold = 56;
constexpr auto eo_Mode = CT_KVTMatrix::et_ScoreDice;

// A TM's sources and its queries, read when a case first needs them.
struct st_Load
{
  st_Load(std::string o, std::function<void(st_Load*)> f) : o_Name(std::move(o)), f_Read(std::move(f)) {}
  std::string o_Name;
  std::function<void(st_Load*)> f_Read;
  std::vector<std::u16string> ao_Sources;
  std::vector<std::u16string> ao_Queries;
  bool b_Read = false;
  void v_Read()
  {
    if (!b_Read)
      f_Read(this);
    b_Read = true;
  }
};

std::u16string so_Utf16(const std::string& o)
{
  return std::u16string(CT_UString(std::string_view(o), 65001).o_GetText());
}

// The given column (0-based) of every line of a tab-separated file; lines
// without it are skipped, and so is the first when b_Header.
std::vector<std::u16string> sao_Column(const std::filesystem::path& o_Path, size_t n_Column, bool b_Header)
{
  std::vector<std::u16string> ao;
  std::ifstream o_In(o_Path);
  std::string o_Line;
  for (bool b_First = true; std::getline(o_In, o_Line); b_First = false)
  {
    if (b_First && b_Header)
      continue;
    size_t n_Start = 0;
    for (size_t n = 0; n < n_Column && n_Start != std::string::npos; ++n)
      n_Start = o_Line.find('\t', n_Start) == std::string::npos ? std::string::npos : o_Line.find('\t', n_Start) + 1;
    if (n_Start == std::string::npos)
      continue;
    const std::string o_Field = o_Line.substr(n_Start, o_Line.find('\t', n_Start) - n_Start);
    if (!o_Field.empty())
      ao.push_back(so_Utf16(o_Field));
  }
  return ao;
}

// The loads there are (only file names are looked at here: this runs
// before main).
std::vector<st_Load> sao_Loads()
{
  std::vector<st_Load> ao;
  if (const char* qccz = std::getenv("TM_BENCH_DATA"); qccz && *qccz)
  {
    const std::filesystem::path o_Folder = std::filesystem::path(qccz) / "q-de";
    const std::filesystem::path o_Queries = o_Folder / "queries-500.tsv";
    for (const char* qccz_Size : {"10000", "100000", "all"})
    {
      const std::filesystem::path o_Tm = o_Folder / (std::string("tm-") + qccz_Size + ".tsv");
      if (!std::filesystem::exists(o_Tm) || !std::filesystem::exists(o_Queries))
        continue;
      ao.emplace_back(std::string("tm-") + qccz_Size, [o_Tm, o_Queries](st_Load* pso) {
                      pso->ao_Sources = sao_Column(o_Tm, 1, false);
                      pso->ao_Queries = sao_Column(o_Queries, 2, true);
                    });
    }
    if (ao.empty())
      std::cerr << "no TMs with queries under " << o_Folder << "; running on the committed pairs\n";
  }
  else
    std::cerr << "TM_BENCH_DATA is not set; running on the committed pairs\n";
  if (ao.empty())
    ao.emplace_back("coreutils-de", [](st_Load* pso) {
                    pso->ao_Sources = sao_Column(so_SourcePath("bench/data/coreutils-de-pairs.tsv"), 0, false);
                    for (const std::u16string& o : pso->ao_Sources)
                      pso->ao_Queries.push_back(o.substr(0, std::max<size_t>(o.rfind(u' '), 1)));
                  });
  return ao;
}

// A sentence matrix of a load, built on first use, in a folder removed at exit.
struct st_Matrix
{
  std::filesystem::path o_Folder;
  std::unique_ptr<CT_WinFile> po_Name;
  std::unique_ptr<CT_SentenceMatrix> po;
  std::vector<std::vector<uint32_t>> aan_Queries;  // the encoder's features of each query
  double d_FeaturesPerRow = 0;

  st_Matrix(const st_Load& so_Load, bool b_Learned)
  {
    std::string o_Template = (std::filesystem::temp_directory_path() / "qlx-sentence-find-XXXXXX").string();
    o_Folder = ::mkdtemp(o_Template.data());
    po_Name = std::make_unique<CT_WinFile>((o_Folder / "tm.tmq").string().c_str());
    po = std::make_unique<CT_SentenceMatrix>(po_Name.get());
    po->vv_Create(1, CT_Language::eo_English, CT_Language::eo_SubDefault, CT_Matrix::et_SourceRAM, 0);
    CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
    if (b_Learned)
      po->vv_StartCombined();
    uint32_t n_Reference = 0;
    for (const std::u16string& o : so_Load.ao_Sources)
    {
      const CT_UString o_Text(o);
      ++n_Reference;
      if (b_Learned)
        po->vn_AddCombined(&o_Text, n_Reference);
      else
        po->vn_Add(&o_Text, n_Reference);
      o_Errors.v_ClearError();  // sentences without features are left out
    }
    if (b_Learned)
      po->vn_EndCombined();
    // Features per row, and the query keys, through the same encoder.
    CT_MatrixEncoder* pco_Encoder = po->pco_GetEncoder();
    unsigned an[CT_SentenceMatrix::sn_MaxFeatures];
    uint64_t n_Features = 0;
    for (const std::u16string& o : so_Load.ao_Sources)
    {
      const CT_UString o_Text(o);
      const std::unique_ptr<CT_TokenArray> po_Tokens(po->pco_MakeTokenArray(&o_Text));
      n_Features += pco_Encoder->vn_ComputeKey(po_Tokens.get(), an, CT_SentenceMatrix::sn_MaxFeatures,
                                                CT_MatrixEncoder::sn_NoLimit, 1);
    }
    d_FeaturesPerRow = double(n_Features) / std::max<size_t>(so_Load.ao_Sources.size(), 1);
    pco_Encoder->v_SetNewFeaturesAllowed(0);
    for (const std::u16string& o : so_Load.ao_Queries)
    {
      const CT_UString o_Text(o);
      const std::unique_ptr<CT_TokenArray> po_Tokens(po->pco_MakeTokenArray(&o_Text));
      unsigned n = pco_Encoder->vn_ComputeKey(po_Tokens.get(), an, CT_SentenceMatrix::sn_MaxFeatures,
                                              CT_MatrixEncoder::sn_NoLimit, 1);
      n = po->n_CheckFeatureSpace(an, n);
      if (n > 0)
        aan_Queries.emplace_back(an, an + n);
    }
    pco_Encoder->v_SetNewFeaturesAllowed(1);
    o_Errors.v_ClearError();
  }
  ~st_Matrix()
  {
    po.reset();
    std::filesystem::remove_all(o_Folder);
  }
};

struct st_Hits
{
  uint32_t n_Hits = 0;
  uint32_t an_Rows[sn_MaxHits];
  uint32_t an_Scores[sn_MaxHits];
  bool operator==(const st_Hits& o) const
  {
    return n_Hits == o.n_Hits && std::equal(an_Rows, an_Rows + n_Hits, o.an_Rows) &&
           std::equal(an_Scores, an_Scores + n_Hits, o.an_Scores);
  }
};

st_Hits so_EngineFind(const CT_KVTMatrix& o_Engine, bool b_Literal, const std::vector<uint32_t>& an,
                      CT_KVTMatrix::st_FindStatistics* pso_Statistics)
{
  st_Hits so;
  const uint32_t n_Threshold = sn_Threshold * 100;
  if (b_Literal)
    so.n_Hits = sn_LiteralFind(*o_Engine.pcco_GetMatrixImp(), an.data(), nullptr, unsigned(an.size()), eo_Mode,
                               n_Threshold, so.an_Rows, so.an_Scores, nullptr, sn_MaxHits, pso_Statistics);
  else
    so.n_Hits = o_Engine.dt_FastFind(an.data(), nullptr, unsigned(an.size()), eo_Mode, n_Threshold, so.an_Rows,
                                     so.an_Scores, nullptr, sn_MaxHits, pso_Statistics);
  return so;
}

enum class et_Finder
{
  Fast,
  Literal,
  Whole,
};

struct st_Case
{
  st_Load* pso_Load;
  bool b_Learned;
  std::map<std::pair<const st_Load*, bool>, std::unique_ptr<st_Matrix>>* pao_Built;
  st_Matrix& so_Matrix()
  {
    auto& po = (*pao_Built)[{pso_Load, b_Learned}];
    if (!po)
    {
      pso_Load->v_Read();
      po = std::make_unique<st_Matrix>(*pso_Load, b_Learned);
    }
    return *po;
  }
};

void v_Find(benchmark::State& o_State, st_Case so_Case, et_Finder eo_Finder)
{
  st_Matrix& so = so_Case.so_Matrix();
  const CT_KVTMatrix& o_Engine = *so.po->pcco_GetKVTMatrix();
  if (so.aan_Queries.empty())
  {
    o_State.SkipWithError("no query gives features");
    return;
  }
  for (const auto& an : so.aan_Queries)
    if (!(so_EngineFind(o_Engine, true, an, nullptr) == so_EngineFind(o_Engine, false, an, nullptr)))
    {
      o_State.SkipWithError("the literal and the fast find differ");
      return;
    }
  std::vector<CT_UString> ao_Texts;
  for (const std::u16string& o : so_Case.pso_Load->ao_Queries)
    ao_Texts.emplace_back(o);
  std::vector<double> ad_Micros;
  CT_KVTMatrix::st_FindStatistics so_Statistics;
  CT_DatabaseMatrix::st_MatrixHit aso_Hits[sn_MaxHits];
  size_t n_Query = 0;
  for (auto _ : o_State)
  {
    const auto o_Start = std::chrono::steady_clock::now();
    if (eo_Finder == et_Finder::Whole)
    {
      benchmark::DoNotOptimize(so.po->vn_Find(&ao_Texts[n_Query++ % ao_Texts.size()], aso_Hits, sn_MaxHits,
                                              sn_Threshold, eo_Mode, 0));
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
    }
    else
      benchmark::DoNotOptimize(so_EngineFind(o_Engine, eo_Finder == et_Finder::Literal,
                                             so.aan_Queries[n_Query++ % so.aan_Queries.size()], &so_Statistics));
    ad_Micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - o_Start).count());
  }
  std::sort(ad_Micros.begin(), ad_Micros.end());
  const double d_Finds = double(ad_Micros.size());
  o_State.counters["median_us"] = ad_Micros[ad_Micros.size() / 2];
  o_State.counters["p99_us"] = ad_Micros[std::min(ad_Micros.size() - 1, size_t(d_Finds * 0.99))];
  if (eo_Finder != et_Finder::Whole)
  {
    o_State.counters["postings"] = double(so_Statistics.n_Postings) / d_Finds;
    o_State.counters["heap_ops"] = double(so_Statistics.n_HeapOperations) / d_Finds;
    o_State.counters["candidates"] = double(so_Statistics.n_Candidates) / d_Finds;
    o_State.counters["rw_reads"] = double(so_Statistics.n_RowWeightReads) / d_Finds;
  }
  o_State.counters["rows"] = double(so.po->n_GetRows());
  o_State.counters["features_per_row"] = so.d_FeaturesPerRow;
  rusage so_Usage{};
  ::getrusage(RUSAGE_SELF, &so_Usage);
  o_State.counters["peak_rss_mb"] = double(so_Usage.ru_maxrss) / 1024;
}

// The processor's name for the run's context (the cache sizes are printed
// by the benchmark library itself).
std::string so_Processor()
{
  std::ifstream o_In("/proc/cpuinfo");
  for (std::string o_Line; std::getline(o_In, o_Line);)
    if (o_Line.rfind("model name", 0) == 0)
      return o_Line.substr(o_Line.find(':') + 2);
  return "unknown";
}

// Loads, matrices and cases live as long as the program.
struct st_Register
{
  std::vector<st_Load> ao_Loads = sao_Loads();
  std::map<std::pair<const st_Load*, bool>, std::unique_ptr<st_Matrix>> ao_Built;

  st_Register()
  {
    benchmark::AddCustomContext("processor", so_Processor());
    for (st_Load& so_Load : ao_Loads)
      for (bool b_Learned : {true, false})
        for (et_Finder eo : {et_Finder::Fast, et_Finder::Literal, et_Finder::Whole})
        {
          const std::string o_Name = "SentenceFind/" + so_Load.o_Name + (b_Learned ? "/Learned/" : "/Grown/") +
                                     (eo == et_Finder::Fast ? "Fast" : eo == et_Finder::Literal ? "Literal" : "Whole");
          benchmark::RegisterBenchmark(o_Name.c_str(), v_Find, st_Case{&so_Load, b_Learned, &ao_Built}, eo)
              ->Unit(benchmark::kMicrosecond);
        }
  }
  ~st_Register() { ao_Built.clear(); }
};
const st_Register so_Register;
}  // namespace
