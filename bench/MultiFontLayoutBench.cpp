// A multi-font layout shaped like a long list of translation units, formatted,
// drawn, searched and hit-tested as a concordance window does.
//
// The text: 10,000 paragraphs (40 in a smoke run), each about 25 words in
// three faces and two sizes with a colour change, a background mark over a
// differing word, a bracket mark around the paragraph, and a break. Output
// 600 x 400 pixels at zoom 10. Every case runs with the pinned fonts
// through the window layer (/1) and with the fake font (/0), which tells
// the cost of measuring glyphs from the layout's own.
//
//   Format        full format; lines per second
//   DrawPages     every 400-pixel page, top to bottom, into an image DC; pages per second
//   Reformat      one field's text changed, then formatted again
//   PageScroll    one page down (wrapping at the end) and the page drawn
//   Find          a word of the last paragraph, searched from the first field
//   HitTest       10,000 random points of random pages located; points per second
// Format also reports the process's peak resident memory and the bytes a
// field costs (resident growth while the layout was built / fields).
#include "BenchSupport.h"
#include "Foundation/Interface/MultiFont/LayoutModel.h"
#include "Platform/Win32/GDI/Gdi.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace
{
constexpr unsigned sn_Width = 600, sn_Height = 400;
constexpr COLORREF sn_Unset = static_cast<COLORREF>(-1);

struct st_Fixture
{
  CT_FontBackend* pco_Backend = nullptr;
  std::unique_ptr<CT_MultiFontLayout> pco_Layout;
  void* pv_ChangeField = nullptr;
  double d_BytesPerField = 0;
};

// The backend the window layer installed at start-up, taken before any case swaps it.
CT_FontBackend* const spco_WindowBackend = CT_FontBackend::spco_GetBackend();
CT_FakeFontBackend so_FakeBackend;

void v_AddText(CT_MultiFontLayout* pco, const char16_t* qcuz_Face, unsigned n_Points, bool b_Bold,
               const char16_t* qcuz_Text, COLORREF n_Color, void** ppv_Field)
{
  const CT_UString o_Face(qcuz_Face), o_Text(qcuz_Text);
  pco->v_SetTypeface(&o_Face);
  pco->v_SetPoints(n_Points);
  pco->v_SetBold(b_Bold);
  *ppv_Field = pco->pv_AddText(nullptr, &o_Text, nullptr, nullptr, n_Color, sn_Unset, false);
}

st_Fixture& sro_Fixture(bool b_Window)
{
  static st_Fixture saso[2];
  st_Fixture& ro = saso[b_Window];
  ro.pco_Backend = b_Window ? spco_WindowBackend : &so_FakeBackend;
  CT_FontBackend::spco_SetBackend(ro.pco_Backend);
  if (ro.pco_Layout)
    return ro;
  const double d_Before = sd_StatusMb("VmRSS:");
  ro.pco_Layout = std::make_unique<CT_MultiFontLayout>();
  CT_MultiFontLayout* pco = ro.pco_Layout.get();
  pco->v_SetBracketDimensions(4, 1, 3, 3);
  const int64_t n_Paragraphs = sn_BenchSize(10000, 40);
  for (int64_t n = 0; n < n_Paragraphs; ++n)
  {
    pco->pv_AddParagraph(nullptr, 2, 2, 4, 4, 0, 6, 1, nullptr, CT_MFL_Field::es_Left, sn_Unset, sn_Unset);
    void *pv_First, *pv_Differ, *pv_Field, *pv_Last;
    v_AddText(pco, u"Liberation Sans", 10, false,
              u"The source segment of this unit holds a sentence that the memory found with ", sn_Unset, &pv_First);
    v_AddText(pco, u"Liberation Sans", 10, true, u"differing", 0x0000C0, &pv_Differ);
    v_AddText(pco, u"Liberation Serif", 12, false, u" words in another face and a larger size, ", sn_Unset, &pv_Field);
    v_AddText(pco, u"Liberation Mono", 10, false, u"code 42", 0x804000, &pv_Field);
    v_AddText(pco, u"Liberation Sans", 10, false,
              n + 1 == n_Paragraphs ? u" and the closing word zanzibar." : u" and a few words to end it.", sn_Unset,
              &pv_Last);
    pco->pv_AddBreak(nullptr, nullptr);
    pco->v_SetMark(nullptr, pco->pv_AddBackgroundMark(nullptr, 0xC0FFFF), pv_Differ, 0, pv_Differ,
                   static_cast<unsigned>(-1));
    pco->v_SetMark(nullptr, pco->pv_AddBracketMark(nullptr, 0x808080, CT_MFL_Mark::es_Top), pv_First, 0, pv_Last,
                   static_cast<unsigned>(-1));
    if (n == n_Paragraphs / 2)
      ro.pv_ChangeField = pv_Field;
  }
  pco->v_Size(sn_Width, sn_Height);
  pco->v_Format(nullptr);
  ro.d_BytesPerField = (sd_StatusMb("VmRSS:") - d_Before) * 1024 * 1024 / pco->n_GetFieldsUsed();
  return ro;
}

// An image DC of one page, deleted with the case.
struct st_PageDC
{
  st_PageDC() : h_DC(CreateCompatibleDC(nullptr)), h_Bitmap(CreateCompatibleBitmap(nullptr, sn_Width, sn_Height))
  {
    h_Old = SelectObject(h_DC, h_Bitmap);
  }
  ~st_PageDC()
  {
    SelectObject(h_DC, h_Old);
    DeleteObject(h_Bitmap);
    DeleteDC(h_DC);
  }
  HDC h_DC;
  HBITMAP h_Bitmap;
  HGDIOBJ h_Old;
};

const RECT so_Page{0, 0, static_cast<LONG>(sn_Width), static_cast<LONG>(sn_Height)};

void BM_Format(benchmark::State& o_State)
{
  st_Fixture& ro = sro_Fixture(o_State.range(0) != 0);
  int64_t n_Lines = 0;
  for (auto _ : o_State)
  {
    ro.pco_Layout->v_Size(sn_Width, sn_Height);
    ro.pco_Layout->v_Format(nullptr);
    n_Lines += ro.pco_Layout->n_GetLineCount();
  }
  o_State.counters["lines/s"] = benchmark::Counter(static_cast<double>(n_Lines), benchmark::Counter::kIsRate);
  o_State.counters["bytes/field"] = ro.d_BytesPerField;
  o_State.counters["peakMB"] = sd_StatusMb("VmHWM:");
}
BENCHMARK(BM_Format)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DrawPages(benchmark::State& o_State)
{
  st_Fixture& ro = sro_Fixture(o_State.range(0) != 0);
  st_PageDC o_DC;
  int64_t n_Pages = 0;
  for (auto _ : o_State)
    for (unsigned n_Y = 0; n_Y < ro.pco_Layout->n_GetYTotal(); n_Y += sn_Height, ++n_Pages)
    {
      ro.pco_Layout->v_SetYOffset(n_Y);
      ro.pco_Layout->v_Draw(o_DC.h_DC, &so_Page);
    }
  o_State.counters["pages/s"] = benchmark::Counter(static_cast<double>(n_Pages), benchmark::Counter::kIsRate);
  o_State.counters["ms/page"] =
    benchmark::Counter(static_cast<double>(n_Pages) / 1000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawPages)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Reformat(benchmark::State& o_State)
{
  st_Fixture& ro = sro_Fixture(o_State.range(0) != 0);
  const CT_UString ao_Texts[2] = {CT_UString(u" words in another face, changed, "),
                                  CT_UString(u" words in another face and a larger size, ")};
  int n = 0;
  for (auto _ : o_State)
  {
    ro.pco_Layout->v_ChangeText(nullptr, ro.pv_ChangeField, &ao_Texts[n ^= 1], sn_Unset, sn_Unset, false);
    ro.pco_Layout->v_Format(nullptr);
  }
}
BENCHMARK(BM_Reformat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PageScroll(benchmark::State& o_State)
{
  st_Fixture& ro = sro_Fixture(o_State.range(0) != 0);
  st_PageDC o_DC;
  unsigned n_Y = 0;
  for (auto _ : o_State)
  {
    n_Y = n_Y + sn_Height < ro.pco_Layout->n_GetYTotal() ? n_Y + sn_Height : 0;
    ro.pco_Layout->v_SetYOffset(n_Y);
    ro.pco_Layout->v_Draw(o_DC.h_DC, &so_Page);
  }
}
BENCHMARK(BM_PageScroll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Find(benchmark::State& o_State)
{
  st_Fixture& ro = sro_Fixture(o_State.range(0) != 0);
  const CT_UString o_What(u"zanzibar");
  for (auto _ : o_State)
  {
    void *pv_Hit = nullptr, *pv_End = nullptr;
    unsigned n_Hit = 0, n_End = 0;
    if (!ro.pco_Layout->b_Find(&o_What, true, 1, 0, static_cast<unsigned>(-1), &pv_Hit, &n_Hit, &pv_End, &n_End))
      o_State.SkipWithError("the word was not found");
  }
}
BENCHMARK(BM_Find)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_HitTest(benchmark::State& o_State)
{
  st_Fixture& ro = sro_Fixture(o_State.range(0) != 0);
  CT_MultiFontLayout* pco = ro.pco_Layout.get();
  std::mt19937 o_Random(7);
  const unsigned n_Pages = std::max(pco->n_GetYTotal() / sn_Height, 1u);
  int64_t n_Points = 0;
  for (auto _ : o_State)
    for (int n = 0; n < 10000; ++n, ++n_Points)
    {
      if (n % 100 == 0)
      {
        pco->v_SetYOffset(static_cast<unsigned>(o_Random() % n_Pages) * sn_Height);
        pco->v_SetBoundings();
      }
      POINT so_Point{static_cast<LONG>(o_Random() % sn_Width), static_cast<LONG>(o_Random() % sn_Height)};
      void *pv_Line = nullptr, *pv_Field = nullptr, *pv_Bracket = nullptr;
      unsigned n_Offset = 0;
      benchmark::DoNotOptimize(
        pco->b_LocatePoint(nullptr, true, &so_Point, &pv_Line, &pv_Field, &n_Offset, &pv_Bracket));
    }
  o_State.counters["points/s"] = benchmark::Counter(static_cast<double>(n_Points), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HitTest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}  // namespace
