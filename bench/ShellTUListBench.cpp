// The TU list as the concordance window and the TM pane use it, measured
// with the fake font so that figures show the list's and the layout's own
// cost.
//
// TUListFillAndScroll: 200 TUs of 20 words (a target each) from a TM are
// added to an empty list with their differences to a document sentence
// marked (every TU's diff is worked out beforehand, as the match
// controller hands it over), the list is formatted and drawn; then it is
// scrolled from top to bottom a page at a time, each page drawn. Counters:
// fill_ms and scroll_ms per iteration. A fill above 50 ms would be felt in
// the concordance window.
#include "GUI/Panes/TUList.h"
#include "BenchSupport.h"
#include "TMBenchLoads.h"

#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Foundation/Lingua/Compare/TokenDiff.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Locale/FontBackend.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Win32/Testing/TestApp.h"
#include "Platform/Win32/User/ScrollBar.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string so_Words(unsigned n_Seed, unsigned n_Words)
{
  static const char* const sapcc[] = {"the",     "memory", "proposes", "a",     "sentence", "with",
                                      "several", "words",  "changed",  "house", "river",    "bold",
                                      "table",   "quick",  "green",    "paper", "engine",   "light"};
  std::string o;
  for (unsigned n = 0; n < n_Words; ++n)
  {
    if (n)
      o += ' ';
    o += sapcc[(n * 7 + n_Seed * (n % 3 + 1)) % (sizeof sapcc / sizeof *sapcc)];
  }
  return o;
}

void BM_TUListFillAndScroll(benchmark::State& o_State)
{
  static CT_Win32TestApp* spco_App = new CT_Win32TestApp;
  (void)spco_App;
  CT_FakeFontBackend o_Backend;
  CT_FontBackend* pco_Previous = CT_FontBackend::spco_SetBackend(&o_Backend);
  const std::filesystem::path o_Folder = std::filesystem::temp_directory_path() / "qlx-tulist-bench";
  std::filesystem::remove_all(o_Folder);
  std::filesystem::create_directories(o_Folder);
  {
    const CT_WinFile o_Name((o_Folder / "tm").string().c_str());
    const CT_UString o_User(u"bench");
    CT_TranslationMemory o_TM(&o_Name, &o_User);
    tm_test::sv_CreateEnglishTM(&o_TM);

    const unsigned n_TUs = static_cast<unsigned>(sn_BenchSize(200, 20));
    std::vector<std::unique_ptr<CT_TURecord>> apo;
    for (unsigned n = 0; n < n_TUs; ++n)
    {
      apo.push_back(std::make_unique<CT_TURecord>(&o_TM));
      apo.back()->v_SetSourceSegment(so_Words(n, 20).c_str());
      apo.back()->v_SetTargetSegment(so_Words(n + 1, 20).c_str());
      o_TM.vv_AddRecord(apo.back().get());
    }
    CT_TURecord o_Document(&o_TM);
    o_Document.v_SetSourceSegment(so_Words(3, 20).c_str());
    std::vector<std::unique_ptr<CT_TokenDiff>> apo_Diffs;
    for (const auto& po : apo)
    {
      apo_Diffs.push_back(
        std::make_unique<CT_TokenDiff>(o_Document.pcco_GetSourceTokens(), po->pcco_GetSourceTokens(), nullptr));
      apo_Diffs.back()->n_Diff();
    }

    CT_MessageLog o_Log{u"QlxTUListBench"};
    HWND h_Top = CreateWindowExW(0, o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                                 nullptr, nullptr, nullptr);
    CT_TUList o_List;
    o_List.v_Create(h_Top, 0, 0, 600, 400, 1, 1, 0, static_cast<COLORREF>(-1));
    o_List.v_SetTM(&o_TM);
    CT_MultiFontControl* pco = o_List.pco_GetControl();
    double d_Fill = 0, d_Scroll = 0;
    int64_t n_Runs = 0, n_Pages = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : o_State)
    {
      const auto o_Start = Clock::now();
      o_List.v_Clear();
      for (unsigned n = 1; n <= n_TUs; ++n)
      {
        o_List.v_AddTU(apo[n - 1].get(), 0);
        o_List.v_MarkDifferences(n, 0, apo_Diffs[n - 1].get());
      }
      o_List.v_Refresh();
      const auto o_Filled = Clock::now();
      HDC h = pco->h_GetDC();
      // Page down until the view stops moving.
      for (unsigned n_Before = pco->n_GetYOffset(); pco->b_Scroll(h, SB_PAGEDOWN, 0) && pco->n_GetYOffset() != n_Before;
           n_Before = pco->n_GetYOffset())
      {
        RECT so{0, 0, 600, 400};
        pco->v_Update(h, &so);
        ++n_Pages;
      }
      pco->v_SetYOffset(0);
      pco->v_ReleaseDC(h);
      d_Fill += std::chrono::duration<double, std::milli>(o_Filled - o_Start).count();
      d_Scroll += std::chrono::duration<double, std::milli>(Clock::now() - o_Filled).count();
      ++n_Runs;
    }
    o_State.counters["fill_ms"] = d_Fill / static_cast<double>(n_Runs);
    o_State.counters["scroll_ms"] = d_Scroll / static_cast<double>(n_Runs);
    o_State.counters["pages"] = static_cast<double>(n_Pages) / static_cast<double>(n_Runs);
    DestroyWindow(h_Top);
    CT_Win32TestApp::sv_PumpUntilIdle();
  }
  std::filesystem::remove_all(o_Folder);
  CT_FontManager::sv_FreeUnused();
  CT_FontBackend::spco_SetBackend(pco_Previous);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
}
BENCHMARK(BM_TUListFillAndScroll)->Unit(benchmark::kMillisecond);
}  // namespace
