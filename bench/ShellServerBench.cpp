// The command server's Open on a paragraph of about 200 words, beside the
// engine's lookup of the sentence at the cursor alone.
//
// ShellServerOpen/<load>, one request per iteration over the load's first
// queries: the paragraph is the query (the sentence at the cursor)
// followed by further queries up to about 200 words; the clipboard holds it
// with the cursor marker in the first sentence. Each iteration times, on
// the same sentence (the two taking turns at going first):
//   lookup  the engine alone (tm_bench::sb_LookUp);
//   open    CT_LumivarServer::i_Open(put): the paragraph read from the
//           clipboard, the unit cut, looked up, the target put in and the
//           paragraph written back to the clipboard.
// Counters: median and 99th percentile in microseconds of both, and ratio:
// median open / median lookup.
// Loads (bench/TMBenchLoads.h): the tm-bench TMs of 10000 units and the
// whole corpus, or the committed pairs.
#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/LumivarServer.h"
#include "Foundation/Text/RTF/Contexts/TextContextClipboard.h"
#include "Platform/Basis/Services/Clipboard.h"
#include "bench/BenchSupport.h"
#include "bench/ShellBenchLoads.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace tm_bench;

CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;
// RTF text: the characters the writer escapes, and others as \uN.
std::string so_Rtf(const std::string& o_Utf8)
{
  std::string o;
  for (char16_t u : CT_WinFile::so_FromUtf8(o_Utf8))
  {
    if (u == u'\\' || u == u'{' || u == u'}')
      o += {'\\', static_cast<char>(u)};
    else if (u < 0x80)
      o += static_cast<char>(u);
    else
      o += "\\u" + std::to_string(static_cast<int16_t>(u)) + "?";
  }
  return o;
}

size_t sn_Words(const std::string& o)
{
  return static_cast<size_t>(std::count(o.begin(), o.end(), ' ')) + 1;
}

void v_Open(benchmark::State& o_State, st_Load* pso)
{
  CT_TMSet o_Set;
  CT_TranslationMemory* pco_TM = spco_OpenMainTM(o_State, pso, &o_Set);
  if (pco_TM == nullptr)
    return;
  CT_LV_Settings o_Settings(CT_LV_Settings::es_ReadOnly);
  o_Settings.n_MinMatch = 70;
  o_Settings.n_MaxHits = 5;
  o_Settings.n_MaxFuzzySearchLength = 255;
  CT_LV_Error o_Error(static_cast<CT_LV_StatusLine*>(nullptr));
  CT_LumivarServer o_Server(&o_Error, &o_Settings, &o_Set, nullptr);
  o_Server.v_SetTMSet(&o_Set);
  // No version check: it would write the user's LocalizedWordBasic. The
  // paragraphs hold no fields and no lists, so the clipboard serves.

  CT_MatrixHits o_Hits(CT_LumivarMatch::sn_MaxHits);
  std::vector<double> ad_Lookup, ad_Open;
  const size_t n_Queries = pso->ao_Queries.size();
  size_t n_Query = 0;
  for (auto _ : o_State)
  {
    const std::string& o_Query = pso->ao_Queries[n_Query % n_Queries];
    std::string o_Paragraph = so_Rtf(o_Query);
    for (size_t n = 1; sn_Words(o_Paragraph) < 200 && n < n_Queries; ++n)
    {
      o_Paragraph += ' ';
      o_Paragraph += so_Rtf(pso->ao_Queries[(n_Query + n) % n_Queries]);
      o_Paragraph += '.';
    }
    ++n_Query;
    const std::string o_Rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard \\_\\{\\}\\_" + o_Paragraph + "\\par}";
    const CT_Buffer o_Bytes(o_Rtf.data(), static_cast<unsigned>(o_Rtf.size()));
    const auto v_LookUp = [&] {
      const auto o_Start = t_Clock::now();
      sb_LookUp(pco_TM, o_Query, &o_Hits);
      ad_Lookup.push_back(sd_Us(o_Start));
    };
    if (n_Query % 2 == 0)
      v_LookUp();
    CT_Clipboard::sv_Set(&o_Bytes, CT_ClipboardContext::sacc_Format);
    const auto o_Start = t_Clock::now();
    const int i_Reply = o_Server.i_Open(true, nullptr);
    ad_Open.push_back(sd_Us(o_Start));
    if (n_Query % 2 != 0)
      v_LookUp();
    if (i_Reply == 0 || so_Errors.b_IsPending())
    {
      o_State.SkipWithError("an Open failed");
      so_Errors.v_ClearError();
      break;
    }
    o_Server.pco_GetMatch()->v_Reset();
  }
  sv_SetFigures(o_State, "lookup", &ad_Lookup);
  sv_SetFigures(o_State, "open", &ad_Open);
  if (o_State.counters.count("lookup_median_us") != 0)
    o_State.counters["ratio"] = o_State.counters["open_median_us"] / o_State.counters["lookup_median_us"];
  o_State.counters["units"] = static_cast<double>(pso->ao_Pairs.size());
  o_Set.v_SetMainTM(nullptr);
  so_Errors.v_ClearError();
}

constexpr int64_t sn_Requests = 500;

struct st_Register
{
  st_Loads o_Loads{{"10000", "all"}};
  st_Register()
  {
    for (auto& po : o_Loads.ao)
      benchmark::RegisterBenchmark(("ShellServerOpen/" + po->o_Name).c_str(), v_Open, po.get())
        ->Iterations(sn_BenchSize(sn_Requests, 20))
        ->Unit(benchmark::kMicrosecond);
  }
};
const st_Register so_Register;
}  // namespace
