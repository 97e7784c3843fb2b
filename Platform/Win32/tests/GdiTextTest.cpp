// Fonts and text on the pinned families: resolution, metrics, extents and
// the pixels of ExtTextOut.
#include "Platform/Basis/Locale/FontBackend.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Basis/Text/CodePage.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/tests/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Checks fonts from request to pixels: a face name and height become a font, the font is selected
// into a canvas, and its metrics, widths and drawn rows are compared with fixed numbers or with a
// second way of getting the same result. The numbers hold only for the pinned font families. A
// negative height asks for that em size, a positive one for that cell height. Each font made here
// is deselected before it is deleted, mostly by selecting the former or the system font.
HFONT sh_Font(const char16_t* qcuz_Face, int i_Height, int i_Charset = ANSI_CHARSET, int i_Weight = FW_NORMAL)
{
  return CreateFontW(i_Height, 0, 0, 0, i_Weight, 0, 0, 0, static_cast<DWORD>(i_Charset), 0, 0, 0, 0, qcuz_Face);
}

std::u16string so_Face(HDC h_Dc)
{
  WCHAR au[64];
  // The count is used as the string's length, so the comparisons with family names rely on it
  // leaving out the terminating zero.
  int n = GetTextFaceW(h_Dc, 64, au);
  return std::u16string(au, static_cast<size_t>(n));
}
}  // namespace

// Measured once on the pinned DejaVu Sans with the fixed rendering set-up.
TEST(GdiTextTest, MetricsOfThePinnedFont)
{
  CT_TestCanvas o_Canvas(4, 4);
  HFONT h_Font = sh_Font(u"DejaVu Sans", -13);
  HGDIOBJ h_Old = SelectObject(o_Canvas.h_Dc(), h_Font);
  TEXTMETRICW so;
  ASSERT_TRUE(GetTextMetricsW(o_Canvas.h_Dc(), &so));
  // The numbers depend on each other: ascent 12 and descent 3 make the height 15, and 15 less the
  // requested em of 13 is the internal leading of 2.
  EXPECT_EQ(so.tmHeight, 15);
  EXPECT_EQ(so.tmAscent, 12);
  EXPECT_EQ(so.tmDescent, 3);
  EXPECT_EQ(so.tmInternalLeading, 2);
  EXPECT_EQ(so.tmExternalLeading, 0);
  EXPECT_EQ(so.tmAveCharWidth, 7);
  EXPECT_EQ(so.tmMaxCharWidth, 24);
  EXPECT_EQ(so.tmWeight, FW_NORMAL);
  EXPECT_EQ(so.tmCharSet, ANSI_CHARSET);
  // "漢" is not in DejaVu Sans: it comes from the pinned IPAGothic, an em wide.
  const std::pair<UINT, int> aso_Advances[] = {{u'W', 13}, {u'i', 4}, {u'漢', 13}};
  for (auto [c, i_Advance] : aso_Advances)
  {
    int i_Width = 0;
    // First and last character are the same, so exactly one width is written and a single int is
    // room enough.
    EXPECT_TRUE(GetCharWidth32W(o_Canvas.h_Dc(), c, c, &i_Width));
    EXPECT_EQ(i_Width, i_Advance) << c;
  }

  // The extent of a string is the sum of its characters' advances.
  std::u16string_view o_Text = u"Hello world";
  int i_Sum = 0;
  for (char16_t c : o_Text)
  {
    int i_Width = 0;
    GetCharWidth32W(o_Canvas.h_Dc(), c, c, &i_Width);
    i_Sum += i_Width;
  }
  SIZE so_Size;
  ASSERT_TRUE(GetTextExtentPoint32W(o_Canvas.h_Dc(), o_Text.data(), static_cast<int>(o_Text.size()), &so_Size));
  EXPECT_EQ(so_Size.cx, i_Sum);
  EXPECT_EQ(so_Size.cy, 15);
  // The text has 11 characters, one slot each. ai_Dx holds running totals, so its last entry is
  // the width of the whole string.
  int i_Fit = 0, ai_Dx[11];
  GetTextExtentExPointW(o_Canvas.h_Dc(), o_Text.data(), 11, 20, &i_Fit, ai_Dx, &so_Size);
  EXPECT_EQ(ai_Dx[10], i_Sum);
  // i_Fit is the number of characters that fit in 20 pixels: the last fitting one ends at or
  // before 20 and the next one beyond it. Both reads need i_Fit to lie between 1 and 10.
  EXPECT_LE(ai_Dx[i_Fit - 1], 20);
  EXPECT_GT(ai_Dx[i_Fit], 20);
  SelectObject(o_Canvas.h_Dc(), h_Old);
  DeleteObject(h_Font);
}

TEST(GdiTextTest, FacesResolveToThePinnedFamilies)
{
  // The rows cover a mapped name, one in lower case, one with a script suffix, and names with no
  // match, which fall back to DejaVu Sans. An installed family such as DejaVu Serif resolves to
  // itself.
  const struct
  {
    const char16_t* qcuz_Face;
    std::u16string_view o_Family;
  } aso_Cases[] = {
    {u"Arial", u"Liberation Sans"},       {u"helvetica", u"Liberation Sans"}, {u"Times New Roman", u"Liberation Serif"},
    {u"Courier New", u"Liberation Mono"}, {u"Arial CE", u"Liberation Sans"},  {u"MS Sans Serif", u"DejaVu Sans"},
    {u"System", u"DejaVu Sans"},          {u"No Such Face", u"DejaVu Sans"},  {u"", u"DejaVu Sans"},
    {u"DejaVu Serif", u"DejaVu Serif"},
  };
  CT_TestCanvas o_Canvas(4, 4);
  for (const auto& so : aso_Cases)
  {
    HFONT h_Font = sh_Font(so.qcuz_Face, -12);
    HGDIOBJ h_Old = SelectObject(o_Canvas.h_Dc(), h_Font);
    EXPECT_TRUE(so_Face(o_Canvas.h_Dc()) == so.o_Family) << so.o_Family.size();
    SelectObject(o_Canvas.h_Dc(), h_Old);
    DeleteObject(h_Font);
  }
  // The system font: DejaVu Sans with an 11-pixel em; a positive height is the cell height.
  LOGFONTW so_Font;
  GetObjectW(GetStockObject(SYSTEM_FONT), sizeof so_Font, &so_Font);
  EXPECT_EQ(so_Font.lfHeight, -11);
  // A cell height of 15 is what an em of 13 gave in the metrics test, here requested from the
  // other side.
  HFONT h_Cell = sh_Font(u"DejaVu Sans", 15);
  SelectObject(o_Canvas.h_Dc(), h_Cell);
  TEXTMETRICW so_Metrics;
  GetTextMetricsW(o_Canvas.h_Dc(), &so_Metrics);
  EXPECT_EQ(so_Metrics.tmHeight, 15);
  SelectObject(o_Canvas.h_Dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(h_Cell);
}

TEST(GdiTextTest, OpaqueRectangleAndTextOnTheBaseline)
{
  HFONT h_Font = sh_Font(u"DejaVu Sans", -13);
  // The same text is drawn twice with different alignments. The baseline canvas is given y = 17,
  // the top-aligned one 17 - 12 = 5, where 12 is the ascent of this font. Both must put the
  // letters on the same pixels.
  CT_TestCanvas o_Baseline(60, 24), o_Top(60, 24);
  RECT so_Rect{2, 1, 50, 22};
  for (HDC h_Dc : {o_Baseline.h_Dc(), o_Top.h_Dc()})
  {
    SelectObject(h_Dc, h_Font);
    SetTextColor(h_Dc, sn_Blue);
    SetBkColor(h_Dc, sn_Red);
  }
  SetTextAlign(o_Baseline.h_Dc(), TA_BASELINE);
  ASSERT_TRUE(ExtTextOutW(o_Baseline.h_Dc(), 4, 17, ETO_OPAQUE, &so_Rect, u"Hg", 2, nullptr));
  ExtTextOutW(o_Top.h_Dc(), 4, 17 - 12, ETO_OPAQUE, &so_Rect, u"Hg", 2, nullptr);
  std::vector<std::string> ao_Rows = o_Baseline.ao_Rows(so_Legend);
  EXPECT_EQ(ao_Rows, o_Top.ao_Rows(so_Legend));
  // Inside the rectangle only the two colours, no blend; outside it nothing.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 60; ++x)
    {
      // A blended edge pixel would be neither pure red nor pure blue and would read as '?', so
      // this also shows that the text has no smoothing.
      char c = ao_Rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
      // Right and bottom edges are excluded, as usual for a RECT: columns 2 to 49 and rows 1 to 21
      // are filled.
      bool b_Inside = x >= 2 && x < 50 && y >= 1 && y < 22;
      EXPECT_TRUE(b_Inside ? c == 'R' || c == 'B' : c == '.') << x << "," << y << " " << c;
    }
  // "H" stands on the baseline: its lowest row is the one above y = 17.
  EXPECT_NE(ao_Rows[16].find('B'), std::string::npos);
  // Only the first 12 columns are searched, where the "H" stands. The "g" further right reaches
  // below the baseline and would be found in this row.
  EXPECT_EQ(ao_Rows[17].substr(0, 12).find('B'), std::string::npos);
  // The font is selected in two DCs and has to leave both before it can be deleted.
  for (HDC h_Dc : {o_Baseline.h_Dc(), o_Top.h_Dc()})
    SelectObject(h_Dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(h_Font);
}

TEST(GdiTextTest, ShiftJisBytesDrawAsTheirDecodedText)
{
  std::u16string o_Text = u"日本語ｶﾀｶﾅ abc";
  std::string o_Bytes;
  // In code page 932 the three kanji take two bytes each and the other eight characters one each:
  // 14 bytes for 11 characters. The narrow calls below are therefore given a byte count, the wide
  // ones a character count.
  ASSERT_TRUE(CT_CodePage::sb_FromUnicode(932, o_Text.data(), o_Text.size(), o_Bytes));
  // The narrow calls have no code page argument; the character set of the selected font tells them
  // how to decode the bytes.
  HFONT h_Font = sh_Font(u"DejaVu Sans", -13, SHIFTJIS_CHARSET);
  CT_TestCanvas o_Wide(140, 20), o_Narrow(140, 20);
  for (HDC h_Dc : {o_Wide.h_Dc(), o_Narrow.h_Dc()})
    SelectObject(h_Dc, h_Font);
  RECT so{0, 0, 140, 20};
  ExtTextOutW(o_Wide.h_Dc(), 1, 1, ETO_OPAQUE, &so, o_Text.data(), static_cast<UINT>(o_Text.size()), nullptr);
  ExtTextOutA(o_Narrow.h_Dc(), 1, 1, ETO_OPAQUE, &so, o_Bytes.data(), static_cast<UINT>(o_Bytes.size()), nullptr);
  EXPECT_EQ(o_Narrow.ao_Rows(so_Legend), o_Wide.ao_Rows(so_Legend));
  SIZE so_Wide, so_Narrow;
  GetTextExtentPoint32W(o_Wide.h_Dc(), o_Text.data(), static_cast<int>(o_Text.size()), &so_Wide);
  GetTextExtentPoint32A(o_Narrow.h_Dc(), o_Bytes.data(), static_cast<int>(o_Bytes.size()), &so_Narrow);
  EXPECT_EQ(so_Narrow.cx, so_Wide.cx);
  for (HDC h_Dc : {o_Wide.h_Dc(), o_Narrow.h_Dc()})
    SelectObject(h_Dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(h_Font);

  // The cases sit mostly at the edges of the lead byte ranges. For 932, 0x9F is a lead byte and
  // 0xA0 is not, 0xFC is and 0xFD is not. Code page 1252 has single bytes only, so 0x81 leads
  // nothing there.
  const struct
  {
    UINT n_CodePage;
    BYTE c;
    bool b_Lead;
  } aso_Cases[] = {
    {932, 0x81, true},  {932, 0x9F, true}, {932, 0xA0, false}, {932, 0xB6, false},
    {932, 0xE0, true},  {932, 0xFC, true}, {932, 0xFD, false}, {932, 0x41, false},
    {936, 0x81, true},  {936, 0xFE, true}, {936, 0x80, false}, {949, 0xB0, true},
    {949, 0xFF, false}, {950, 0xA4, true}, {950, 0x7E, false}, {1252, 0x81, false},
  };
  for (const auto& so_Case : aso_Cases)
    EXPECT_EQ(IsDBCSLeadByteEx(so_Case.n_CodePage, so_Case.c) != 0, so_Case.b_Lead)
      << so_Case.n_CodePage << " " << std::hex << int{so_Case.c};
}

TEST(GdiTextTest, FontFamiliesAndTheFoundationsFonts)
{
  CT_TestCanvas o_Canvas(4, 4);
  // The lambda captures nothing, as it must to become a plain callback pointer; the vector to fill
  // travels through the LPARAM instead. Returning 1 keeps the enumeration going.
  auto pf_Collect = [](const LOGFONTW* pso, const TEXTMETRICW*, DWORD, LPARAM i_Param) {
    reinterpret_cast<std::vector<std::u16string>*>(i_Param)->push_back(pso->lfFaceName);
    return 1;
  };
  LOGFONTW so_All{};
  // DEFAULT_CHARSET puts no limit on the character set, so families are not left out for lacking
  // one.
  so_All.lfCharSet = DEFAULT_CHARSET;
  std::vector<std::u16string> ao_Installed;
  EnumFontFamiliesExW(o_Canvas.h_Dc(), &so_All, pf_Collect, reinterpret_cast<LPARAM>(&ao_Installed), 0);
  for (std::u16string_view o : {u"DejaVu Sans", u"Liberation Mono", u"Liberation Sans", u"Liberation Serif"})
    EXPECT_NE(std::find(ao_Installed.begin(), ao_Installed.end(), o), ao_Installed.end());

  // The foundation hires fonts measured here, and its handles select.
  CT_UString o_Face(u"Arial");
  CT_LogicalFont* pco = CT_FontManager::spco_Hire(&o_Face, 0, 10, false, false, false, false);
  EXPECT_EQ(pco->o_GetFamily(), u"Liberation Sans");
  HGDIOBJ h_Old = SelectObject(o_Canvas.h_Dc(), static_cast<HGDIOBJ>(pco->pv_GetHandle()));
  ASSERT_NE(h_Old, nullptr);
  TEXTMETRICW so_Metrics;
  GetTextMetricsW(o_Canvas.h_Dc(), &so_Metrics);
  // Height and width are measured twice, by the DC with the handle selected and by the font object
  // itself, and have to agree.
  EXPECT_EQ(static_cast<unsigned>(so_Metrics.tmHeight), pco->n_GetHeight());
  SIZE so_Size;
  GetTextExtentPoint32W(o_Canvas.h_Dc(), u"Quelix", 6, &so_Size);
  EXPECT_EQ(static_cast<unsigned>(so_Size.cx), pco->n_GetTextExtent(u"Quelix"));
  EXPECT_TRUE(pco->b_IsLocaleSupported(0x0419));
  // The handle leaves the DC before the font is fired and unused fonts are freed, so the canvas is
  // not left with a font that is gone.
  SelectObject(o_Canvas.h_Dc(), h_Old);
  CT_FontManager::sv_Fire(pco);
  CT_FontManager::sv_FreeUnused();

  // A fixed list of families through a backend of the test's own.
  CT_FakeFontBackend o_Fake;
  // The names are given in the wrong order on purpose of the check: the listing must come back
  // sorted, Alpha before Zeta.
  o_Fake.v_SetFamilies({u"Zeta", u"Alpha"});
  CT_FontBackend* pco_Previous = CT_FontBackend::spco_SetBackend(&o_Fake);
  std::vector<std::u16string> ao_Listed;
  EnumFontFamiliesExW(o_Canvas.h_Dc(), &so_All, pf_Collect, reinterpret_cast<LPARAM>(&ao_Listed), 0);
  EXPECT_EQ(ao_Listed, (std::vector<std::u16string>{u"Alpha", u"Zeta"}));
  // The backend is shared by the whole process and o_Fake is local, so the former one has to be
  // back before this scope ends.
  CT_FontBackend::spco_SetBackend(pco_Previous);
}
