// The record manager: adding, reading by id (alone and in batches), walking,
// and opening a file of many records, with a table kept from an earlier
// open and without one.
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/BatchRead.h"
#include "Platform/Basis/Records/RecordManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <stdlib.h>

namespace
{
const std::string& so_Folder()
{
  static const std::string so = [] {
    std::string o_Template = (std::filesystem::temp_directory_path() / "qlx-record-bench-XXXXXX").string();
    if (!mkdtemp(o_Template.data()))
      std::abort();
    static const std::string so_Kept = o_Template;
    std::atexit([] { std::filesystem::remove_all(so_Kept); });
    return o_Template;
  }();
  return so;
}

// A file of n records of 200 bytes (a TU's size) with a 56-byte header.
std::string o_MakeFile(unsigned n_Records)
{
  const std::string o_Path = so_Folder() + "/tm" + std::to_string(n_Records) + ".tmq";
  if (std::filesystem::exists(o_Path))
    return o_Path;
  CT_RecordManager o_File(o_Path.c_str());
  o_File.v_Create(56, 512, 512);
  const std::string o_Bytes(200, 'r');
  const CT_Buffer o(o_Bytes.data(), 200);
  for (unsigned n = 0; n < n_Records; ++n)
    o_File.n_AddRecord(&o);
  o_File.v_Close(1);
  return o_Path;
}

void BM_AddRecord(benchmark::State& o_State)
{
  const std::string o_Path = so_Folder() + "/add.tmq";
  CT_RecordManager o_File(o_Path.c_str());
  o_File.v_Create(56, 512, 512);
  o_File.v_Close();
  o_File.v_Open(CT_RecordManager::et_ModeWrite, 1);
  const std::string o_Bytes(200, 'a');
  const CT_Buffer o(o_Bytes.data(), 200);
  for (auto _ : o_State)
    benchmark::DoNotOptimize(o_File.n_AddRecord(&o));
  o_File.v_Close(1);
}
BENCHMARK(BM_AddRecord);

void BM_GetRecord(benchmark::State& o_State)
{
  CT_RecordManager o_File(o_MakeFile(20000).c_str());
  o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
  std::mt19937 o_Random(5);
  CT_Buffer o;
  for (auto _ : o_State)
    o_File.v_GetRecord(1 + o_Random() % 20000, &o);
}
BENCHMARK(BM_GetRecord);

// The read-ahead of a weak lookup: 270 records at random. Arg 0: one
// v_GetRecord after another; 1: one batch read by preads; 2: one batch
// through the ring.
void BM_GetRecords(benchmark::State& o_State)
{
  constexpr unsigned n_Count = 270;
  CT_RecordManager o_File(o_MakeFile(20000).c_str());
  o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
  CT_BatchRead::sv_TESTING_ONLY_AllowRing(o_State.range(0) == 2);
  std::mt19937 o_Random(5);
  std::vector<unsigned> an_Ids(n_Count);
  std::vector<CT_Buffer> ao(n_Count);
  std::vector<CT_Buffer*> apco;
  for (CT_Buffer& o : ao)
    apco.push_back(&o);
  std::vector<std::unique_ptr<st_Error>> apo_Errors(n_Count);
  for (auto _ : o_State)
  {
    for (unsigned& n_Id : an_Ids)
      n_Id = 1 + o_Random() % 20000;
    if (o_State.range(0) == 0)
      for (unsigned i = 0; i < n_Count; ++i)
        o_File.v_GetRecord(an_Ids[i], apco[i]);
    else
      o_File.v_GetRecords(an_Ids.data(), n_Count, apco.data(), apo_Errors.data());
  }
  CT_BatchRead::sv_TESTING_ONLY_AllowRing(true);
  o_State.SetItemsProcessed(o_State.iterations() * n_Count);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    o_State.SkipWithError("read failed");
}
BENCHMARK(BM_GetRecords)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_WalkRecords(benchmark::State& o_State)
{
  CT_RecordManager o_File(o_MakeFile(20000).c_str());
  o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
  CT_Buffer o;
  for (auto _ : o_State)
    for (unsigned n_Id = o_File.n_GetNextRecord(0, &o); n_Id != 0; n_Id = o_File.n_GetNextRecord(n_Id, &o))
      benchmark::DoNotOptimize(n_Id);
  o_State.SetItemsProcessed(o_State.iterations() * 20000);
}
BENCHMARK(BM_WalkRecords)->Unit(benchmark::kMillisecond);

// Arg 1: the object keeps its table between opens (a shared TM reopened
// for each operation); 0: every open reads the table from the file.
void BM_OpenFile(benchmark::State& o_State)
{
  CT_RecordManager o_File(o_MakeFile(20000).c_str());
  const int i_Forget = o_State.range(0) ? 0 : 1;
  for (auto _ : o_State)
  {
    o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
    o_File.v_Close(i_Forget);
  }
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    o_State.SkipWithError("open failed");
}
BENCHMARK(BM_OpenFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
}  // namespace
