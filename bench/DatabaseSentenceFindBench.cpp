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
// Each load's two matrices are built once, on first use, and closed; every
// case then opens its matrix as a TM opened for itself alone does (files
// mapped, write-locked for the whole run, so no lock is taken per find),
// so it queries what a reopened TM holds.
// Counters: median and 99th percentile in microseconds, of the wall clock
// and of the thread's processor time (cpu_); per query the
// postings decoded, heap operations, candidates and row-weight reads (the
// engine finders); rows, features per row, the size of the matrix files;
// the peak resident memory of the querying in MB (peak_mb: from just
// before the opening to the last find, the build's memory freed first; it
// includes base_mb, what the process held before the opening: program,
// libraries, language resources, query texts). The run's context names
// the processor and its caches.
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
#include <cpuid.h>
#include <malloc.h>
#include <time.h>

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

// The given column (0-based) of a tab-separated file as UTF-16 texts;
// lines without it or with it empty are skipped.
std::vector<std::u16string> sao_Column(const std::filesystem::path& o_Path, size_t n_Column, bool b_Header)
{
  std::vector<std::u16string> ao;
  for (const std::string& o_Field : sao_TsvColumn(o_Path, n_Column, b_Header))
    if (!o_Field.empty())
      ao.push_back(so_Utf16(o_Field));
  return ao;
}

// The committed pairs, under the source root compiled into the benchmarks.
std::filesystem::path so_CommittedPairs()
{
  return so_SourcePath("bench/data/coreutils-de-pairs.tsv");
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
      pso->ao_Sources = sao_Column(so_CommittedPairs(), 0, false);
      if (pso->ao_Sources.empty())
      {
        std::cerr << "cannot read " << so_CommittedPairs() << "\n";
        std::exit(1);
      }
      for (const std::u16string& o : pso->ao_Sources)
        pso->ao_Queries.push_back(o.substr(0, std::max<size_t>(o.rfind(u' '), 1)));
    });
  return ao;
}

// The peak resident memory of the querying: the kernel's high-water mark is
// reset (clear_refs 5) after the build's memory has been freed and the C
// library's free memory given back, just before the matrix is opened, and
// read after the last find. It counts everything resident from then on: the
// program, its libraries and language resources, the query texts, and the
// pages of the mapped matrix files that the finds touched.
void sv_ResetPeak()
{
  ::malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// A load's sentence matrix on disk, built on first use and closed; its
// folder is removed at exit.
struct st_Built
{
  std::filesystem::path o_Folder;
  std::unique_ptr<CT_WinFile> po_Name;
  double d_FeaturesPerRow = 0;
  bool b_Checked = false;  // the literal and the fast find agreed on every query

  st_Built(const st_Load& so_Load, bool b_Learned)
  {
    std::string o_Template = (std::filesystem::temp_directory_path() / "qlx-sentence-find-XXXXXX").string();
    o_Folder = ::mkdtemp(o_Template.data());
    po_Name = std::make_unique<CT_WinFile>((o_Folder / "tm.tmq").string().c_str());
    CT_SentenceMatrix o_Matrix(po_Name.get());
    o_Matrix.vv_Create(1, CT_Language::eo_English, CT_Language::eo_SubDefault, CT_Matrix::et_SourceRAM, 0);
    CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
    if (b_Learned)
      o_Matrix.vv_StartCombined();
    uint32_t n_Reference = 0;
    for (const std::u16string& o : so_Load.ao_Sources)
    {
      const CT_UString o_Text(o);
      ++n_Reference;
      if (b_Learned)
        o_Matrix.vn_AddCombined(&o_Text, n_Reference);
      else
        o_Matrix.vn_Add(&o_Text, n_Reference);
      o_Errors.v_ClearError();  // sentences without features are left out
    }
    if (b_Learned)
      o_Matrix.vn_EndCombined();
    CT_MatrixEncoder* pco_Encoder = o_Matrix.pco_GetEncoder();
    unsigned an[CT_SentenceMatrix::sn_MaxFeatures];
    uint64_t n_Features = 0;
    for (const std::u16string& o : so_Load.ao_Sources)
    {
      const CT_UString o_Text(o);
      const std::unique_ptr<CT_TokenArray> po_Tokens(o_Matrix.pco_MakeTokenArray(&o_Text));
      n_Features += pco_Encoder->vn_ComputeKey(po_Tokens.get(), an, CT_SentenceMatrix::sn_MaxFeatures,
                                               CT_MatrixEncoder::sn_NoLimit, 1);
    }
    d_FeaturesPerRow = double(n_Features) / std::max<size_t>(so_Load.ao_Sources.size(), 1);
    o_Matrix.vv_Close();
    o_Errors.v_ClearError();
  }
  ~st_Built() { std::filesystem::remove_all(o_Folder); }
};

// A built matrix opened as a TM opened for itself alone opens it (mapped,
// write-locked for the whole run, so no lock is taken per find), with the
// encoder's features of each query.
struct st_Open
{
  CT_SentenceMatrix o;
  std::vector<std::vector<uint32_t>> aan_Queries;

  st_Open(const st_Built& so_Built, const st_Load& so_Load) : o(so_Built.po_Name.get())
  {
    o.vv_Open(CT_DatabaseFile::et_LockExclusive, CT_Language::eo_English, CT_Language::eo_SubDefault,
              CT_Matrix::et_SourceMapped);
    CT_MatrixEncoder* pco_Encoder = o.pco_GetEncoder();
    if (pco_Encoder == nullptr)
      return;
    unsigned an[CT_SentenceMatrix::sn_MaxFeatures];
    pco_Encoder->v_SetNewFeaturesAllowed(0);
    for (const std::u16string& o_Query : so_Load.ao_Queries)
    {
      const CT_UString o_Text(o_Query);
      const std::unique_ptr<CT_TokenArray> po_Tokens(o.pco_MakeTokenArray(&o_Text));
      unsigned n = pco_Encoder->vn_ComputeKey(po_Tokens.get(), an, CT_SentenceMatrix::sn_MaxFeatures,
                                              CT_MatrixEncoder::sn_NoLimit, 1);
      n = o.n_CheckFeatureSpace(an, n);
      if (n > 0)
        aan_Queries.emplace_back(an, an + n);
    }
    pco_Encoder->v_SetNewFeaturesAllowed(1);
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

using mt_Built = std::map<std::pair<const st_Load*, bool>, std::unique_ptr<st_Built>>;

struct st_Case
{
  st_Load* pso_Load;
  bool b_Learned;
  mt_Built* pao_Built;
  // Builds both matrices of the load when it is first needed, then drops
  // its sources: only the built files are queried.
  st_Built& so_Built()
  {
    if (!pao_Built->contains({pso_Load, b_Learned}))
    {
      pso_Load->v_Read();
      for (bool b : {true, false})
        (*pao_Built)[{pso_Load, b}] = std::make_unique<st_Built>(*pso_Load, b);
      std::vector<std::u16string>().swap(pso_Load->ao_Sources);
    }
    return *pao_Built->at({pso_Load, b_Learned});
  }
};

// The calling thread's processor time: on a loaded machine the wall clock
// of a find also counts the time other processes held its core.
double sd_ThreadCpuMicros()
{
  timespec so{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &so);
  return double(so.tv_sec) * 1e6 + double(so.tv_nsec) / 1e3;
}

// False when the literal and the fast find differ on a query.
bool sb_SameHits(const st_Open& so)
{
  const CT_KVTMatrix& o_Engine = *so.o.pcco_GetKVTMatrix();
  for (const auto& an : so.aan_Queries)
    if (!(so_EngineFind(o_Engine, true, an, nullptr) == so_EngineFind(o_Engine, false, an, nullptr)))
      return false;
  return true;
}

void v_Find(benchmark::State& o_State, st_Case so_Case, et_Finder eo_Finder)
{
  st_Built& so_Built = so_Case.so_Built();
  const st_Load& so_Load = *so_Case.pso_Load;
  // The check opens the matrix on its own, so that the pages it reads do
  // not count in the querying's peak.
  if (!so_Built.b_Checked)
  {
    if (!sb_SameHits(st_Open(so_Built, so_Load)))
    {
      o_State.SkipWithError("the literal and the fast find differ");
      return;
    }
    so_Built.b_Checked = true;
  }
  sv_ResetPeak();
  const double d_Base = sd_StatusMb("VmRSS:");
  st_Open so(so_Built, so_Load);
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  if (!so.o.b_IsOpen() || so.aan_Queries.empty())
  {
    o_State.SkipWithError(so.o.b_IsOpen() ? "no query gives features" : "the matrix does not open");
    o_Errors.v_ClearError();
    return;
  }
  const CT_KVTMatrix& o_Engine = *so.o.pcco_GetKVTMatrix();
  std::vector<CT_UString> ao_Texts;
  for (const std::u16string& o : so_Load.ao_Queries)
    ao_Texts.emplace_back(o);
  std::vector<double> ad_Micros;
  std::vector<double> ad_CpuMicros;
  CT_KVTMatrix::st_FindStatistics so_Statistics;
  CT_DatabaseMatrix::st_MatrixHit aso_Hits[sn_MaxHits];
  size_t n_Query = 0;
  for (auto _ : o_State)
  {
    const auto o_Start = std::chrono::steady_clock::now();
    const double d_CpuStart = sd_ThreadCpuMicros();
    if (eo_Finder == et_Finder::Whole)
    {
      benchmark::DoNotOptimize(
        so.o.vn_Find(&ao_Texts[n_Query++ % ao_Texts.size()], aso_Hits, sn_MaxHits, sn_Threshold, eo_Mode));
      o_Errors.v_ClearError();
    }
    else
      benchmark::DoNotOptimize(so_EngineFind(o_Engine, eo_Finder == et_Finder::Literal,
                                             so.aan_Queries[n_Query++ % so.aan_Queries.size()], &so_Statistics));
    ad_CpuMicros.push_back(sd_ThreadCpuMicros() - d_CpuStart);
    ad_Micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - o_Start).count());
  }
  const double d_Finds = double(ad_Micros.size());
  for (auto [qccz_Name, pad] : {std::pair{"", &ad_Micros}, std::pair{"cpu_", &ad_CpuMicros}})
  {
    std::sort(pad->begin(), pad->end());
    o_State.counters[std::string("median_") + qccz_Name + "us"] = (*pad)[pad->size() / 2];
    o_State.counters[std::string("p99_") + qccz_Name + "us"] =
      (*pad)[std::min(pad->size() - 1, size_t(d_Finds * 0.99))];
  }
  if (eo_Finder != et_Finder::Whole)
  {
    o_State.counters["postings"] = double(so_Statistics.n_Postings) / d_Finds;
    o_State.counters["heap_ops"] = double(so_Statistics.n_HeapOperations) / d_Finds;
    o_State.counters["candidates"] = double(so_Statistics.n_Candidates) / d_Finds;
    o_State.counters["rw_reads"] = double(so_Statistics.n_RowWeightReads) / d_Finds;
  }
  o_State.counters["rows"] = double(so.o.n_GetRows());
  o_State.counters["features_per_row"] = so_Built.d_FeaturesPerRow;
  o_State.counters["files_mb"] = double(so.o.n_GetDataFileSize() + so.o.n_GetTableFileSize()) / (1024 * 1024);
  o_State.counters["base_mb"] = d_Base;
  o_State.counters["peak_mb"] = sd_StatusMb("VmHWM:");
}

// The processor's name for the run's context.
std::string so_Processor()
{
  std::ifstream o_In("/proc/cpuinfo");
  for (std::string o_Line; std::getline(o_In, o_Line);)
    if (o_Line.rfind("model name", 0) == 0)
      return o_Line.substr(o_Line.find(':') + 2);
  return "unknown";
}

// The cache sizes as the processor reports them: the deterministic cache
// leaves (4 on Intel, 0x8000001D on AMD), else AMD's older 0x80000005/6.
// The benchmark library reads them from sysfs, which a container may lack.
std::string so_Caches()
{
  std::string o;
  unsigned a, b, c, d;
  for (unsigned n_Leaf : {4u, 0x8000001Du})
  {
    for (unsigned n = 0; o.size() < 200 && __get_cpuid_count(n_Leaf, n, &a, &b, &c, &d) && (a & 31) != 0; ++n)
    {
      const uint64_t n_Bytes = uint64_t((b >> 22) + 1) * (((b >> 12) & 1023) + 1) * ((b & 4095) + 1) * (c + 1);
      o += "L";
      o += std::to_string((a >> 5) & 7);
      o += (a & 31) == 1 ? "d " : (a & 31) == 2 ? "i " : " ";
      o += std::to_string(n_Bytes / 1024);
      o += " KB, ";
    }
    if (!o.empty())
      return o.substr(0, o.size() - 2);
  }
  if (__get_cpuid(0x80000005, &a, &b, &c, &d))
    o += "L1d " + std::to_string(c >> 24) + " KB, L1i " + std::to_string(d >> 24) + " KB";
  if (__get_cpuid(0x80000006, &a, &b, &c, &d))
    o += ", L2 " + std::to_string(c >> 16) + " KB, L3 " + std::to_string((d >> 18) * 512) + " KB";
  return o.empty() ? "unknown" : o;
}

// Loads, matrices and cases live as long as the program.
struct st_Register
{
  std::vector<st_Load> ao_Loads = sao_Loads();
  mt_Built ao_Built;

  st_Register()
  {
    benchmark::AddCustomContext("processor", so_Processor());
    benchmark::AddCustomContext("caches", so_Caches());
    for (st_Load& so_Load : ao_Loads)
      for (bool b_Learned : {true, false})
        for (et_Finder eo : {et_Finder::Fast, et_Finder::Literal, et_Finder::Whole})
        {
          const std::string o_Name = "SentenceFind/" + so_Load.o_Name + (b_Learned ? "/Learned/" : "/Grown/") +
                                     (eo == et_Finder::Fast      ? "Fast"
                                      : eo == et_Finder::Literal ? "Literal"
                                                                 : "Whole");
          benchmark::RegisterBenchmark(o_Name.c_str(), v_Find, st_Case{&so_Load, b_Learned, &ao_Built}, eo)
            ->Unit(benchmark::kMicrosecond);
        }
  }
  ~st_Register() { ao_Built.clear(); }
};
const st_Register so_Register;
}  // namespace
