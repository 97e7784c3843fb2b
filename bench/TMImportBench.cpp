// A large TMX import: the installed German message catalogs' pairs
// (/usr/share/locale/de/LC_MESSAGES/*.mo, read directly) written as one
// TMX file and imported into a new TM (mode 2, large: identity keys while
// reading, one rebuild of the fuzzy index at the end). Figures: TUs per
// second and the time per TU at 10 k units, at all pairs (about 60 k) and
// at 150 k units (the pairs repeated), which should stay within 15 % of
// each other (the import is linear). Beside it,
// translate-toolkit loading the same file (python3, translate.storage.tmx),
// when installed.
#include "BenchSupport.h"
#include "TMBenchLoads.h"

#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Basis/Text/CodePage.h"
#include "Platform/Markup/TMXOutput.h"
#include "TranslationMemory/Exchange/ExchangeFormats.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using t_Pair = std::pair<std::string, std::string>;

uint32_t sn_U32(const std::string& o, size_t n_At, bool b_Swap)
{
  uint32_t n = 0;
  if (n_At + 4 <= o.size())
    std::memcpy(&n, o.data() + n_At, 4);
  return b_Swap ? __builtin_bswap32(n) : n;
}

// The singular pairs of a .mo file; the header, plural forms and texts
// with control characters are left out.
void sv_ReadCatalog(const std::filesystem::path& o_File, std::vector<t_Pair>* pao_Pairs)
{
  std::ifstream o_In(o_File, std::ios::binary);
  const std::string o((std::istreambuf_iterator<char>(o_In)), {});
  const uint32_t n_Magic = sn_U32(o, 0, false);
  if (n_Magic != 0x950412de && n_Magic != 0xde120495)
    return;
  const bool b_Swap = n_Magic == 0xde120495;
  const uint32_t n_Count = sn_U32(o, 8, b_Swap), n_Originals = sn_U32(o, 12, b_Swap),
                 n_Translations = sn_U32(o, 16, b_Swap);
  const auto o_Text = [&](uint32_t n_Table, uint32_t n) -> std::string {
    const uint32_t n_Length = sn_U32(o, n_Table + 8 * n, b_Swap), n_At = sn_U32(o, n_Table + 8 * n + 4, b_Swap);
    return n_At + uint64_t{n_Length} <= o.size() ? o.substr(n_At, n_Length) : std::string();
  };
  for (uint32_t n = 0; n < n_Count; ++n)
  {
    std::string o_Source = o_Text(n_Originals, n), o_Target = o_Text(n_Translations, n);
    const auto b_Plain = [](const std::string& s) {
      return !s.empty() &&
             std::none_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    };
    if (b_Plain(o_Source) && b_Plain(o_Target))
      pao_Pairs->emplace_back(std::move(o_Source), std::move(o_Target));
  }
}

const std::vector<t_Pair>& sao_Pairs()
{
  static const std::vector<t_Pair> sao = [] {
    std::vector<t_Pair> ao;
    std::vector<std::filesystem::path> ao_Files;
    std::error_code o_Error;
    for (const auto& o : std::filesystem::directory_iterator("/usr/share/locale/de/LC_MESSAGES", o_Error))
      if (o.path().extension() == ".mo")
        ao_Files.push_back(o.path());
    std::sort(ao_Files.begin(), ao_Files.end());
    for (const auto& o : ao_Files)
      sv_ReadCatalog(o, &ao);
    return ao;
  }();
  return sao;
}

std::u16string so_Utf16(const std::string& o)
{
  std::u16string o_Out;
  CT_CodePage::sb_ToUnicode(CT_CodePage::sn_Utf8, o.data(), o.size(), o_Out);
  return o_Out;
}

// n pairs as a TMX file in the folder; its path. They are taken evenly
// over all pairs, so that every size has the same mix of texts: the
// catalogs differ much in the length of their messages (those first in
// name order are half as long again as the average), and the time of a TU
// grows with its text. More units than pairs take each pair again, its
// copies told apart by a number after both texts (" (2)", " (3)" ...), so
// that every unit is a new TU.
std::string so_WriteTMX(const std::filesystem::path& o_Folder, size_t n_Units)
{
  const std::string o_Path = (o_Folder / ("spread-" + std::to_string(n_Units) + ".tmx")).string();
  if (std::filesystem::exists(o_Path))
    return o_Path;
  CT_FileOutput o_Output(o_Path);
  o_Output.vb_Open();
  CT_TMXOutput o_Writer(&o_Output);
  CT_TMXHeader o_Header;
  o_Header.o_CreationTool = u"bench";
  o_Header.o_SrcLanguage = u"en";
  o_Writer.v_EmitTMXOpen();
  o_Writer.v_EmitHeader(&o_Header);
  size_t n_Last = SIZE_MAX, n_Copy = 0;
  for (size_t n = 0; n < n_Units; ++n)
  {
    CT_TMXTU o_Unit;
    CT_TMXTUV o_Source, o_Target;
    o_Source.o_Language = u"en";
    const size_t n_Pair = static_cast<size_t>(uint64_t{n} * sao_Pairs().size() / n_Units);
    n_Copy = n_Pair == n_Last ? n_Copy + 1 : 0;
    n_Last = n_Pair;
    const t_Pair& o_Pair = sao_Pairs()[n_Pair];
    const std::string o_Mark = n_Copy == 0 ? std::string() : " (" + std::to_string(n_Copy + 1) + ")";
    o_Source.v_AddText(so_Utf16(o_Pair.first + o_Mark));
    o_Target.o_Language = u"de";
    o_Target.v_AddText(so_Utf16(o_Pair.second + o_Mark));
    o_Unit.v_AddVariant(&o_Source);
    o_Unit.v_AddVariant(&o_Target);
    o_Writer.v_EmitTU(&o_Unit);
  }
  o_Writer.v_EmitTMXClose();
  o_Output.vv_Close();
  return o_Path;
}

const std::filesystem::path& so_Folder()
{
  static const std::filesystem::path so = [] {
    std::string o = (std::filesystem::temp_directory_path() / "qlx-import-bench-XXXXXX").string();
    return std::filesystem::path(mkdtemp(o.data()) ? o : std::string("/tmp"));
  }();
  return so;
}

// The units of a benchmark's argument: 0 all pairs, n that many (more than
// the pairs repeats them, so_WriteTMX); none without pairs.
size_t sn_Units(int64_t n_Arg)
{
  const size_t n_All = sao_Pairs().size();
  if (n_All == 0)
    return 0;
  const size_t n = n_Arg == 0 ? n_All : static_cast<size_t>(n_Arg);
  return static_cast<size_t>(sn_BenchSize(static_cast<int64_t>(n), 200));
}

// A new English TM "tm" in the folder's subfolder qccz_Sub, made again empty.
std::unique_ptr<CT_TranslationMemory> po_NewTM(const char* qccz_Sub)
{
  const std::filesystem::path o_TMFolder = so_Folder() / qccz_Sub;
  std::filesystem::remove_all(o_TMFolder);
  std::filesystem::create_directory(o_TMFolder);
  const CT_WinFile o_Name((o_TMFolder / "tm").string().c_str());
  const CT_UString o_User(u"bench");
  auto po_TM = std::make_unique<CT_TranslationMemory>(&o_Name, &o_User);
  tm_test::sv_CreateEnglishTM(po_TM.get());
  return po_TM;
}

// The settings of a large TMX import of the file, overwriting (mode 2).
st_TMExchangeSettings so_LargeImport(const std::string& o_File)
{
  st_TMExchangeSettings o_Settings;
  o_Settings.i_Format = es_FormatTMX;
  o_Settings.i_ExistingTUMode = 2;
  o_Settings.i_LargeImport = 1;
  o_Settings.o_File = CT_WinFile(o_File.c_str());
  return o_Settings;
}

void BM_ImportTMX(benchmark::State& state)
{
  const size_t n_Units = sn_Units(state.range(0));
  if (n_Units == 0)
    return state.SkipWithError("no German catalogs installed");
  const std::string o_File = so_WriteTMX(so_Folder(), n_Units);
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  for (auto _ : state)
  {
    state.PauseTiming();
    const std::unique_ptr<CT_TranslationMemory> po_TM = po_NewTM("tm");
    CT_TranslationMemory& o_TM = *po_TM;
    const st_TMExchangeSettings o_Settings = so_LargeImport(o_File);
    state.ResumeTiming();
    o_TM.v_Import(&o_Settings);
    state.PauseTiming();
    if (o_Errors.b_IsPending())
    {
      o_Errors.v_ClearError();
      state.SkipWithError("the import failed");
      break;
    }
    o_TM.vv_Close();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n_Units));
  state.counters["us_per_TU"] = benchmark::Counter(
    static_cast<double>(n_Units) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["units"] = static_cast<double>(n_Units);
}
BENCHMARK(BM_ImportTMX)->Arg(10000)->Arg(0)->Arg(150000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The longest stretch of a large TMX import without a call of the engine's
// message pump (the window repaints and takes keys only there): from the
// start of the import to its first call, between calls, and from the last
// call to the end. The pump is not limited in rate here, so the figure is
// the engine's own: a window should not go longer than 250 ms unpainted.
// Beside it the longest of the first stretches: the import's start and the
// first unit's read (the TMX parser's start).
std::chrono::steady_clock::time_point so_LastPump;
std::chrono::steady_clock::duration so_LongestGap;
std::chrono::steady_clock::duration so_LongestStartGap;
unsigned sn_Pumps = 0;
constexpr unsigned sn_StartPumps = 3;

void sv_NotePump()
{
  const auto o_Now = std::chrono::steady_clock::now();
  so_LongestGap = std::max(so_LongestGap, o_Now - so_LastPump);
  if (sn_Pumps++ < sn_StartPumps)
    so_LongestStartGap = std::max(so_LongestStartGap, o_Now - so_LastPump);
  so_LastPump = o_Now;
}

void BM_ImportPumpGap(benchmark::State& state)
{
  const size_t n_Units = sn_Units(state.range(0));
  if (n_Units == 0)
    return state.SkipWithError("no German catalogs installed");
  const std::string o_File = so_WriteTMX(so_Folder(), n_Units);
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  double d_LongestMs = 0, d_StartMs = 0;
  for (auto _ : state)
  {
    const std::unique_ptr<CT_TranslationMemory> po_TM = po_NewTM("gap");
    CT_TranslationMemory& o_TM = *po_TM;
    const st_TMExchangeSettings o_Settings = so_LargeImport(o_File);
    so_LongestGap = so_LongestStartGap = {};
    sn_Pumps = 0;
    CT_MatrixDatabase::sv_SetMessagePump(&sv_NotePump);
    so_LastPump = std::chrono::steady_clock::now();
    o_TM.v_Import(&o_Settings);
    sv_NotePump();
    CT_MatrixDatabase::sv_SetMessagePump(nullptr);
    d_LongestMs = std::max(d_LongestMs, std::chrono::duration<double, std::milli>(so_LongestGap).count());
    d_StartMs = std::max(d_StartMs, std::chrono::duration<double, std::milli>(so_LongestStartGap).count());
    if (o_Errors.b_IsPending())
    {
      o_Errors.v_ClearError();
      state.SkipWithError("the import failed");
      break;
    }
    o_TM.vv_Close();
  }
  state.counters["longest_gap_ms"] = d_LongestMs;
  state.counters["start_gap_ms"] = d_StartMs;
  state.counters["units"] = static_cast<double>(n_Units);
}
BENCHMARK(BM_ImportPumpGap)->Arg(0)->Arg(150000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A shared (level 3) open of a TM whose last units a killed import left
// without fuzzy-index rows: the open gives them their rows (the catch-up).
// The TM is made again, untimed, before every open.
void BM_CatchUpLaggingRows(benchmark::State& state)
{
  const unsigned n_Units = static_cast<unsigned>(sn_BenchSize(state.range(0), 50));
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  const std::filesystem::path o_TMFolder = so_Folder() / "lagging";
  const CT_WinFile o_Name((o_TMFolder / "tm").string().c_str());
  const CT_UString o_User(u"bench");
  for (auto _ : state)
  {
    state.PauseTiming();
    std::filesystem::remove_all(o_TMFolder);
    std::filesystem::create_directory(o_TMFolder);
    {
      CT_TranslationMemory o_TM(&o_Name, &o_User);
      tm_test::sv_CreateEnglishTM(&o_TM);
      for (unsigned n = 0; n < n_Units; ++n)
      {
        CT_TURecord o(&o_TM);
        const std::string o_Source =
          "Printer " + std::to_string(n) + " prints page " + std::to_string(n % 97) + " of the manual quickly.";
        o.v_SetSourceSegment(o_Source.c_str());
        o.v_SetTargetSegment("Ziel.");
        o_TM.v_PartialAdd(&o);
      }
      o_TM.vv_Close();
    }
    CT_TranslationMemory o_TM(&o_Name, &o_User);
    const CT_CString o_Password("");
    state.ResumeTiming();
    o_TM.v_Open(CT_TranslationMemory::si_LevelReadWrite, &o_Password);
    state.PauseTiming();
    const bool b_Failed = o_Errors.b_IsPending() || o_TM.n_GetRowsBehind() != 0 || o_TM.n_GetRows() != n_Units;
    o_Errors.v_ClearError();
    o_TM.vv_Close();
    state.ResumeTiming();
    if (b_Failed)
    {
      state.SkipWithError("the open did not give every unit its row");
      break;
    }
  }
  state.counters["units"] = static_cast<double>(n_Units);
}
BENCHMARK(BM_CatchUpLaggingRows)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// translate-toolkit parsing the same file in a python3 process (its start
// included; a run of an empty script is taken off).
void BM_TranslateToolkitLoad(benchmark::State& state)
{
  const size_t n_Units = sn_Units(state.range(0));
  const std::string o_File = so_WriteTMX(so_Folder(), n_Units);
  const std::string o_Load = "/usr/bin/python3 -c 'import sys; from translate.storage import tmx; "
                             "tmx.tmxfile.parsefile(sys.argv[1])' " +
                             o_File;
  const std::string o_Empty = "/usr/bin/python3 -c 'from translate.storage import tmx'";
  for (auto _ : state)
  {
    const auto o_T0 = std::chrono::steady_clock::now();
    if (std::system(o_Load.c_str()) != 0)
      return state.SkipWithError("python3 failed");
    const auto o_T1 = std::chrono::steady_clock::now();
    if (std::system(o_Empty.c_str()) != 0)
      return state.SkipWithError("python3 failed");
    const auto o_T2 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>((o_T1 - o_T0) - (o_T2 - o_T1)).count());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n_Units));
}

// Registered only where translate-toolkit is installed.
const bool sb_Registered = [] {
  if (!sb_IsSmokeRun() && std::system("/usr/bin/python3 -c 'import translate.storage.tmx' 2>/dev/null") == 0)
    benchmark::RegisterBenchmark("BM_TranslateToolkitLoad", BM_TranslateToolkitLoad)
      ->Arg(10000)
      ->Arg(0)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  return true;
}();
}  // namespace
