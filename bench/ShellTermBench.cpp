// One term recognition round trip of the terminology link: the asynchronous
// request, the notify message, and the fetch with the DDE look-ups of every
// entry's filter flags, for a 30-word sentence holding five terms against a
// 20 000-entry glossary. The terminology service and the recognition server
// run in this process (the DDE conversation still goes through the link
// transport's sockets). It runs after the word processor has its answer, so
// it is reported, not held to a target. Counters: median and 99th
// percentile of a round trip in microseconds.
#include "StandIns/Glossary/GlossaryTerminology.h"

#include "BenchSupport.h"

#include "Platform/Basis/Core/ErrorManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace
{
void BM_TermRoundTrip(benchmark::State& o_State)
{
  const int64_t n_Entries = sn_BenchSize(20000, 2000);
  std::string o_Text;
  for (int64_t n = 0; n < n_Entries; ++n)
    o_Text += "1\tterm" + std::to_string(n) + "\ttarget" + std::to_string(n) + "\t1\t1\t\n";
  for (const char* qccz : {"Drucker", "Papierstau", "Tinte", "Toner", "Bank"})
    o_Text += std::string("1\t") + qccz + "\tx\t1\t1\t\n";
  CT_GlossaryTerminology o_Terms;
  if (!o_Terms.ro_GetGlossary().b_Read(o_Text, nullptr))
  {
    o_State.SkipWithError("glossary");
    return;
  }
  unsigned n_Posted = 0;
  o_Terms.v_Serve(true, [&n_Posted](int32_t, int16_t, int32_t) { ++n_Posted; });
  CT_GlossariaInterface& o_Link = *o_Terms.pco_MakeLink(0x401, 70, 20);
  const CT_UString o_Segment(
    u"Der Drucker meldet seit heute Morgen einen Papierstau, und obwohl die Tinte neu ist, druckt er blass; "
    u"der Toner liegt auf der Bank neben dem Fenster, bitte wechseln Sie ihn bald aus und melden sich dann.");
  std::vector<double> ad_Micros;
  for (auto _ : o_State)
  {
    const auto o_Start = std::chrono::steady_clock::now();
    const unsigned n_Before = n_Posted;
    o_Link.v_RecognizeTermsAsync(&o_Segment);
    if (n_Posted != n_Before + 1 || !o_Link.b_FetchResults() || o_Link.n_GetTermCount() != 5)
    {
      o_State.SkipWithError("round trip failed");
      break;
    }
    ad_Micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - o_Start).count());
  }
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  if (ad_Micros.empty())
    return;
  std::sort(ad_Micros.begin(), ad_Micros.end());
  o_State.counters["median_us"] = ad_Micros[ad_Micros.size() / 2];
  o_State.counters["p99_us"] = ad_Micros[std::min(ad_Micros.size() - 1, static_cast<size_t>(ad_Micros.size() * 0.99))];
}
BENCHMARK(BM_TermRoundTrip)->Unit(benchmark::kMicrosecond);
}  // namespace
