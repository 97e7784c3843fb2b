// Multi-font layouts: the formatting half, measured with the fake font so
// that figures show the layout's own cost and not a font library's.
//
// FormatParagraphs/<width> formats a TM pane's worth of text (forty
// paragraphs of proposals with a difference run and a term in other fonts,
// about 12,000 characters) at an output width; lines per second are the
// figure. Narrow widths break more lines and measure more words; at 4000 px
// most text fields fit whole and take the no-measure fast path.
//
// FindPoints/<paragraphs> and FindLinesByY/<paragraphs> ask a formatted
// layout for the lines and x of points and the line at a y, as hit tests and
// caret moves do.
#include "Foundation/Interface/MultiFont/LayoutModel.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

namespace
{
void v_Fill(CT_MultiFontLayout* pco_Layout, int n_Paragraphs)
{
  const CT_UString o_Source(u"The translation memory proposes this sentence with a few words changed, ");
  const CT_UString o_Difference(u"replaced words");
  const CT_UString o_Term(u"terminology");
  const CT_UString o_Tail(u" and the rest of the sentence\r\nafter a line end, as a concordance hit shows it.");
  for (int n = 0; n < n_Paragraphs; ++n)
  {
    pco_Layout->pv_AddParagraph(nullptr, 2, 2, 4, 4, n % 3 == 0 ? 12 : 0, 6, 1, nullptr,
                                n % 5 == 0 ? CT_MFL_Field::es_Centred : CT_MFL_Field::es_Left,
                                static_cast<COLORREF>(-1), static_cast<COLORREF>(-1));
    pco_Layout->v_SetBold(false);
    pco_Layout->pv_AddText(nullptr, &o_Source, nullptr, nullptr, static_cast<COLORREF>(-1), static_cast<COLORREF>(-1),
                           false);
    pco_Layout->v_SetBold(true);
    pco_Layout->pv_AddText(nullptr, &o_Difference, nullptr, nullptr, 0xff, static_cast<COLORREF>(-1), true);
    pco_Layout->v_SetBold(false);
    pco_Layout->pv_AddText(nullptr, &o_Term, nullptr, nullptr, static_cast<COLORREF>(-1), 0xffff00, true);
    pco_Layout->pv_AddText(nullptr, &o_Tail, nullptr, nullptr, static_cast<COLORREF>(-1), static_cast<COLORREF>(-1),
                           false);
    pco_Layout->pv_AddGraphic(nullptr, nullptr, 16, 16, nullptr, nullptr, CT_MFL_Field::es_OnBaseline,
                              static_cast<COLORREF>(-1), true);
  }
}

void BM_FormatParagraphs(benchmark::State& o_State)
{
  CT_FakeFontBackend o_Backend;
  CT_FontBackend* pco_Previous = CT_FontBackend::spco_SetBackend(&o_Backend);
  {
    CT_MultiFontLayout o_Layout;
    o_Layout.v_SetPoints(10);
    v_Fill(&o_Layout, static_cast<int>(sn_BenchSize(40, 4)));
    o_Layout.v_Size(static_cast<unsigned>(o_State.range(0)), 400);
    int64_t n_Lines = 0;
    for (auto _ : o_State)
    {
      o_Layout.v_Size(static_cast<unsigned>(o_State.range(0)), 400);  // sets the to-format flag
      o_Layout.v_Format(nullptr);
      n_Lines += o_Layout.n_GetLineCount();
    }
    o_State.counters["lines/s"] = benchmark::Counter(static_cast<double>(n_Lines), benchmark::Counter::kIsRate);
  }
  CT_FontManager::sv_FreeUnused();
  CT_FontBackend::spco_SetBackend(pco_Previous);
}
BENCHMARK(BM_FormatParagraphs)->Arg(150)->Arg(400)->Arg(1000)->Arg(4000);

// FindPoints/<paragraphs>: what a hit test or a caret move asks of a
// formatted layout, for the start and end of every field on every line: the
// line of the point and the output x of the end. Points per second.
void BM_FindPoints(benchmark::State& o_State)
{
  CT_FakeFontBackend o_Backend;
  CT_FontBackend* pco_Previous = CT_FontBackend::spco_SetBackend(&o_Backend);
  {
    CT_MultiFontLayout o_Layout;
    o_Layout.v_SetPoints(10);
    v_Fill(&o_Layout, static_cast<int>(sn_BenchSize(o_State.range(0), 4)));
    o_Layout.v_Size(400, 400);
    o_Layout.v_Format(nullptr);
    int64_t n_Points = 0;
    for (auto _ : o_State)
      for (const CT_MFL_Line* pcco = o_Layout.pcco_GetFirstLine(); pcco; pcco = o_Layout.pcco_GetNextLine(pcco))
        for (unsigned k = pcco->n_FromField; k <= pcco->n_IntoField; ++k)
          if (const CT_MFL_DataField* pcco_Field =
                pco_AsDataField(static_cast<const CT_MFL_Field*>(o_Layout.pv_GetField(k))))
          {
            benchmark::DoNotOptimize(o_Layout.pcco_FindLine(k, o_Layout.n_GetFieldFromOffset(pcco, pcco_Field)));
            const unsigned n_Upto = o_Layout.n_GetFieldUptoOffset(pcco, pcco_Field);
            benchmark::DoNotOptimize(o_Layout.pcco_FindLine(k, n_Upto));
            benchmark::DoNotOptimize(o_Layout.n_GetCharacterXOffset(nullptr, pcco, pcco_Field, n_Upto));
            n_Points += 2;
          }
    o_State.counters["points/s"] = benchmark::Counter(static_cast<double>(n_Points), benchmark::Counter::kIsRate);
  }
  CT_FontManager::sv_FreeUnused();
  CT_FontBackend::spco_SetBackend(pco_Previous);
}
BENCHMARK(BM_FindPoints)->Arg(40)->Arg(400);

// FindLinesByY/<paragraphs>: the line under the mouse, for every third
// pixel row of the formatted text. Rows per second.
void BM_FindLinesByY(benchmark::State& o_State)
{
  CT_FakeFontBackend o_Backend;
  CT_FontBackend* pco_Previous = CT_FontBackend::spco_SetBackend(&o_Backend);
  {
    CT_MultiFontLayout o_Layout;
    o_Layout.v_SetPoints(10);
    v_Fill(&o_Layout, static_cast<int>(sn_BenchSize(o_State.range(0), 4)));
    o_Layout.v_Size(400, 400);
    o_Layout.v_Format(nullptr);
    int64_t n_Rows = 0;
    for (auto _ : o_State)
      for (unsigned n_Y = 0; n_Y < o_Layout.n_GetYTotal(); n_Y += 3, ++n_Rows)
        benchmark::DoNotOptimize(o_Layout.pcco_FindLine(static_cast<int>(n_Y)));
    o_State.counters["rows/s"] = benchmark::Counter(static_cast<double>(n_Rows), benchmark::Counter::kIsRate);
  }
  CT_FontManager::sv_FreeUnused();
  CT_FontBackend::spco_SetBackend(pco_Previous);
}
BENCHMARK(BM_FindLinesByY)->Arg(40)->Arg(400);
}  // namespace
