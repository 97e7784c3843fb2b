// Reorganisation of a translation memory on real sentences: the English
// sources of a TM are imported into a matrix database (English, identity
// map), then the set is reorganised: every record copied into a new set,
// the fuzzy index learnt anew in one combined build, the new set synced and
// switched in place of the old one.
//
// Reorganize/<load>, one reorganisation per case (the import before it is
// not timed). Counters: TUs, TUs per second, microseconds per TU, and the
// peak resident memory of the process in MB (the imports of every load run
// so far included).
//
// Loads: with TM_BENCH_DATA set (see the tm-bench harness), the TMs
// $TM_BENCH_DATA/q-de/tm-10000.tsv, tm-100000.tsv and tm-all.tsv ("id TAB
// source TAB target"). Without them (as in CI) the program says so and runs
// on bench/data/coreutils-de-pairs.tsv.
#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"
#include "Foundation/Database/tests/SentenceRecord.h"
#include "Foundation/Database/tests/SequentialFile.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/resource.h>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

// The second column of a tab-separated file (the first with b_First).
std::vector<std::u16string> sao_Sources(const std::filesystem::path& o_Path, bool b_First)
{
  std::vector<std::u16string> ao;
  std::ifstream o_In(o_Path);
  std::string o_Line;
  while (std::getline(o_In, o_Line))
  {
    const size_t n_Tab = o_Line.find('\t');
    const size_t n_Start = b_First ? 0 : (n_Tab == std::string::npos ? std::string::npos : n_Tab + 1);
    if (n_Start == std::string::npos)
      continue;
    const std::string o_Field = o_Line.substr(n_Start, o_Line.find('\t', n_Start) - n_Start);
    if (!o_Field.empty())
      ao.emplace_back(CT_UString(std::string_view(o_Field), 65001).o_GetText());
  }
  return ao;
}

struct st_Load
{
  std::string o_Name;
  std::filesystem::path o_File;
  bool b_First;
};

std::vector<st_Load> sao_Loads()
{
  std::vector<st_Load> ao;
  if (const char* qccz = std::getenv("TM_BENCH_DATA"); qccz && *qccz)
  {
    for (const char* qccz_Size : {"10000", "100000", "all"})
    {
      const auto o_File = std::filesystem::path(qccz) / "q-de" / (std::string("tm-") + qccz_Size + ".tsv");
      if (std::filesystem::exists(o_File))
        ao.push_back({std::string("tm-") + qccz_Size, o_File, false});
    }
    if (ao.empty())
      std::cerr << "no TMs under " << qccz << "/q-de; running on the committed pairs\n";
  }
  else
    std::cerr << "TM_BENCH_DATA is not set; running on the committed pairs\n";
  if (ao.empty())
    ao.push_back({"coreutils-de", so_SourcePath("bench/data/coreutils-de-pairs.tsv"), true});
  return ao;
}

double sd_PeakMB()
{
  rusage so;
  ::getrusage(RUSAGE_SELF, &so);
  return double(so.ru_maxrss) / 1024.0;
}

void v_Fail(benchmark::State& o_State, const char* qccz_What)
{
  o_State.SkipWithError((std::string(qccz_What) + ": error " + std::to_string(o_Errors.n_GetErrorCode())).c_str());
  o_Errors.v_ClearError();
}

void v_Reorganize(benchmark::State& o_State, const st_Load& so_Load)
{
  std::string o_Template = (std::filesystem::temp_directory_path() / "qlx-reorganize-XXXXXX").string();
  const std::filesystem::path o_Folder = ::mkdtemp(o_Template.data());
  const std::vector<std::u16string> ao_Sources = sao_Sources(so_Load.o_File, so_Load.b_First);
  if (ao_Sources.empty())
  {
    o_State.SkipWithError(("no sentences in " + so_Load.o_File.string()).c_str());
    std::filesystem::remove_all(o_Folder);
    return;
  }
  {
    // The exchange file, then the TM filled from it.
    const CT_WinFile o_InName((o_Folder / "in.flat").string().c_str());
    CT_FlatFileDatabase o_InDatabase(&o_InName, 1, 0);
    CT_SequentialFile o_In(&o_InDatabase);
    o_In.vv_Create(0, 0, 0);
    CT_SentenceRecord o_Record(&o_In);
    for (const std::u16string& o : ao_Sources)
    {
      o_Record.v_SetText(o);
      o_In.vn_AddRecord(o_Record.pcco_GetRecord());
    }
    o_In.vv_Close(0);
    const CT_WinFile o_Name((o_Folder / "tm.tmq").string().c_str());
    CT_MatrixDatabase o_TM(&o_Name, 1, CT_Database::et_RecordDatabase, CT_DatabaseMatrix::et_SentenceMatrix);
    o_TM.vv_Create(CT_Language::eo_English, CT_Language::eo_SubDefault, CT_Matrix::et_SourceMapped, 0, 4, 64, 16);
    if (!o_Errors.b_IsPending())
      o_TM.vv_Import(&o_Record);
    if (o_Errors.b_IsPending())
      return v_Fail(o_State, "import");
    const unsigned n_Records = o_TM.pcco_GetDataFile()->vn_GetRecordCount();

    for (auto _ : o_State)
    {
      CT_UString o_TargetName((o_Folder / "tm.tmq").u16string());
      CT_FileSystem::sv_MakeTemporaryName(&o_TargetName, u"~QLX", u"tmq", 0);
      const CT_WinFile o_Target(o_TargetName);
      CT_MatrixDatabase o_TargetTM(&o_Target, &o_TM);
      CT_SentenceRecord o_Walk(nullptr);
      const auto o_Start = std::chrono::steady_clock::now();
      o_TM.vv_ReOrganize(&o_TargetTM, &o_Walk);
      const double d_Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - o_Start).count();
      if (o_Errors.b_IsPending())
        return v_Fail(o_State, "reorganise");
      o_State.SetIterationTime(d_Seconds);
      o_State.counters["TUs"] = n_Records;
      o_State.counters["TUs_per_s"] = n_Records / d_Seconds;
      o_State.counters["us_per_TU"] = d_Seconds * 1e6 / n_Records;
      o_State.counters["peak_MB"] = sd_PeakMB();
    }
  }
  std::filesystem::remove_all(o_Folder);
}

const bool sb_Registered = [] {
  for (const st_Load& so : sao_Loads())
    benchmark::RegisterBenchmark(("Reorganize/" + so.o_Name).c_str(),
                                 [so](benchmark::State& o_State) { v_Reorganize(o_State, so); })
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  return true;
}();
}  // namespace
