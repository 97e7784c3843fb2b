// Cutting one long paragraph into sentence pieces, as a document walk and
// the link's Open do before the first unit: the coarse segments, then the
// fine segments of the paragraph's virgin text.
//
// CutParagraph/<KB>: one paragraph of a repeated short sentence (30
// characters, so 32 KB hold about 1,100 sentences) in one string item, cut
// whole. Reported: the time of the cut and peak_MB, the growth of the
// process's peak resident memory over the paragraph itself during the cut
// (the peak is reset before each cut). A cut that copied the rest of the
// paragraph at every piece grows as the square of the length.
//
// RefuseParagraph/<KB>: the same paragraph measured against the paragraph
// bound (CT_TextContext::sb_CheckParagraphSize), as the contexts do before
// cutting; past the bound it is refused, the count stopping at the bound.
#include "Foundation/Text/RTF/Contexts/TextContext.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Foundation/Text/RTF/Segment/BuildCoarse.h"
#include "Foundation/Text/RTF/Segment/BuildFine.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

namespace
{
// A paragraph marker and one string item of about n_Bytes characters.
std::unique_ptr<CT_RTF_Text> po_LongParagraph(size_t n_Bytes)
{
  static constexpr std::u16string_view so_Sentence = u"The cat sat on the mat today. ";
  std::u16string o;
  o.reserve(n_Bytes + so_Sentence.size());
  while (o.size() < n_Bytes)
    o += so_Sentence;
  auto po = std::make_unique<CT_RTF_Text>();
  po->v_InTakeItem(0, new CT_RTF_Paragraph);
  auto* pco_String = new CT_RTF_StringItem;
  pco_String->pco_GetString()->v_Set(o.c_str(), o.size());
  po->v_InTakeItem(0, pco_String);
  return po;
}

// Starts a new peak of resident memory at the current size.
void sv_ResetPeak()
{
  std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_CutParagraph(benchmark::State& o_State)
{
  const size_t n_Bytes = static_cast<size_t>(sn_BenchSize(o_State.range(0), 32)) * 1024;
  const CT_UString o_Stops(u".\t:?!\n");
  double d_Peak = 0;
  for (auto _ : o_State)
  {
    o_State.PauseTiming();
    std::unique_ptr<CT_RTF_Text> po = po_LongParagraph(n_Bytes);
    sv_ResetPeak();
    const double d_Before = sd_StatusMb("VmRSS:");
    o_State.ResumeTiming();
    CT_RTF_BuildCoarseSegments(nullptr, po.get(), CT_RTF_CoarseSegment::es_None, 1, 0);
    auto* pco_Virgin = static_cast<CT_RTF_CoarseSegment*>(po->pco_OfGetMark(1, nullptr));
    CT_RTF_BuildFineSegments o_Build;
    o_Build.v_SetStopCharacters(&o_Stops);
    benchmark::DoNotOptimize(o_Build.pco_Build(po.get(), po->pco_AtGetItem(2), pco_Virgin));
    o_State.PauseTiming();
    d_Peak = sd_StatusMb("VmHWM:") - d_Before;
    po.reset();
    o_State.ResumeTiming();
  }
  o_State.counters["peak_MB"] = d_Peak;
  o_State.SetBytesProcessed(o_State.iterations() * static_cast<int64_t>(n_Bytes));
}
BENCHMARK(BM_CutParagraph)->Arg(32)->Arg(128)->Arg(1024)->Arg(8192)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RefuseParagraph(benchmark::State& o_State)
{
  const size_t n_Bytes = static_cast<size_t>(sn_BenchSize(o_State.range(0), 32)) * 1024;
  const std::unique_ptr<CT_RTF_Text> po = po_LongParagraph(n_Bytes);
  const CT_UString o_Stops(u".\t:?!\n");
  bool b_Within = true;
  for (auto _ : o_State)
  {
    b_Within = CT_TextContext::sb_CheckParagraphSize(po.get(), 1, po->n_GetItems() + 1, &o_Stops);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
  o_State.counters["refused"] = b_Within ? 0 : 1;
}
BENCHMARK(BM_RefuseParagraph)->Arg(32)->Arg(128)->Arg(1024)->Arg(8192)->Unit(benchmark::kMillisecond);
}  // namespace
