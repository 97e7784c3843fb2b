// DrawTextW laid out with the fake backend's fixed metrics: a 10-pixel em
// gives lines 10 pixels apart, ascent 8, and 5 pixels per character, so a
// 100-pixel rectangle holds 20 characters.
#include "Platform/Basis/Locale/FontBackend.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/GDI/TestDC.h"
#include "Platform/Win32/tests/GdiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Fixture that swaps in the fake font backend for the length of one test and supplies a 10-pixel
// font created under it. Tests select m_h_Font into their own DC and must select another font
// before they end, because TearDown deletes it. The fake is a member, so it outlives the period in
// which it is installed.
class GdiDrawTextTest : public testing::Test
{
protected:
  void SetUp() override
  {
    // The backend is replaced before the font is created, so that the font is made under the fake
    // metrics.
    m_pco_Previous = CT_FontBackend::spco_SetBackend(&m_o_Fake);
    // A negative height asks for the em size, here 10 pixels, rather than the cell height.
    m_h_Font = CreateFontW(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
  }
  void TearDown() override
  {
    // The reverse of SetUp: the font goes while the fake is still installed, then the earlier
    // backend returns.
    DeleteObject(m_h_Font);
    CT_FontBackend::spco_SetBackend(m_pco_Previous);
  }

  CT_FakeFontBackend m_o_Fake;
  CT_FontBackend* m_pco_Previous = nullptr;
  HFONT m_h_Font = nullptr;
};
}  // namespace

TEST_F(GdiDrawTextTest, LinesAndEllipses)
{
  // With 20 characters to a line, "The quick brown fox" (19) fits and " jumps" would make 25. An
  // ellipsis counts as three characters: 17 letters and "..." fill the line, and the path keeps
  // "C:\Pro" (6) and "\Memory.tmq" (11) around it. "abc" is 15 wide, so centring puts it at (100 -
  // 15) / 2 = 42 and (100 - 10) / 2 = 45, and right and bottom alignment at 85 and 90.
  const struct
  {
    const char16_t* qcuz_Text;
    UINT n_Format;
    std::vector<std::string> ao_Lines;  // the recorded lines after the DrawText call itself
  } aso_Cases[] = {
    {u"The quick brown fox jumps over the lazy dog",
     DT_WORDBREAK | DT_END_ELLIPSIS,
     {"0,0 \"The quick brown fox\"", "0,10 \"jumps over the lazy\"", "0,20 \"dog\""}},
    // A word wider than the line stands alone, cut with an ellipsis.
    {u"Supercalifragilisticexpialidocious is long",
     DT_WORDBREAK | DT_END_ELLIPSIS,
     {"0,0 \"Supercalifragilis...\"", "0,10 \"is long\""}},
    {u"Supercalifragilisticexpialidocious", DT_WORDBREAK, {"0,0 \"Supercalifragilisticexpialidocious\""}},
    {u"A rather long single line of text", DT_SINGLELINE | DT_END_ELLIPSIS, {"0,0 \"A rather long sin...\""}},
    {u"C:\\Program Files\\Quelix\\Data\\Memory.tmq",
     DT_SINGLELINE | DT_PATH_ELLIPSIS,
     {"0,0 \"C:\\Pro...\\Memory.tmq\""}},
    {u"one\r\ntwo\nthree", DT_LEFT, {"0,0 \"one\"", "0,10 \"two\"", "0,20 \"three\""}},
    {u"abc", DT_SINGLELINE | DT_CENTER | DT_VCENTER, {"42,45 \"abc\""}},
    {u"abc", DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, {"85,90 \"abc\""}},
    {u"&File && &Edit", DT_SINGLELINE, {"0,0 \"File & Edit\""}},
    {u"&File", DT_SINGLELINE | DT_NOPREFIX, {"0,0 \"&File\""}},
  };
  for (const auto& so : aso_Cases)
  {
    // A new DC for each case, so the record starts empty and holds one DrawText call.
    HDC h_Dc = QLX_CreateRecordingDC(100, 100);
    SelectObject(h_Dc, m_h_Font);
    RECT so_Rect{0, 0, 100, 100};
    int i_Height = DrawTextW(h_Dc, so.qcuz_Text, -1, &so_Rect, so.n_Format);
    // Ten pixels per line, also when the text is centred or set at the bottom.
    EXPECT_EQ(i_Height, 10 * static_cast<int>(so.ao_Lines.size()));
    std::vector<std::string> ao_Calls = QLX_GetRecordedCalls(h_Dc);
    std::vector<std::string> ao_Lines;
    // Entry 0 is the DrawText call itself. The prefix "DrawText line " is 14 characters long,
    // which is what substr drops to leave the position and quoted text.
    for (size_t i = 1; i < ao_Calls.size(); ++i)
      if (ao_Calls[i].starts_with("DrawText line "))
        ao_Lines.push_back(ao_Calls[i].substr(14));
    EXPECT_EQ(ao_Lines, so.ao_Lines) << ao_Calls[0];
    SelectObject(h_Dc, GetStockObject(SYSTEM_FONT));
    DeleteDC(h_Dc);
  }
}

TEST_F(GdiDrawTextTest, CalculatedRectangle)
{
  CT_TestCanvas o_Canvas(100, 100);
  SelectObject(o_Canvas.h_Dc(), m_h_Font);
  // The top is 5, not 0, so that the returned height (30) and the new bottom (5 + 30 = 35) can be
  // told apart.
  RECT so{0, 5, 100, 100};
  EXPECT_EQ(
    DrawTextW(o_Canvas.h_Dc(), u"The quick brown fox jumps over the lazy dog", -1, &so, DT_WORDBREAK | DT_CALCRECT),
    30);
  // The width shrinks to the longest line: 19 characters at 5 pixels.
  EXPECT_EQ(so.right, 95);
  EXPECT_EQ(so.bottom, 35);
  SelectObject(o_Canvas.h_Dc(), GetStockObject(SYSTEM_FONT));
}

TEST_F(GdiDrawTextTest, MnemonicUnderlinesItsCharacterUnlessNoPrefix)
{
  // Glyphs are not drawn by the fake backend; the underline is, one pixel below the baseline.
  for (UINT n_Format : {0u, static_cast<UINT>(DT_NOPREFIX)})
  {
    CT_TestCanvas o_Canvas(30, 12);
    SelectObject(o_Canvas.h_Dc(), m_h_Font);
    SetTextColor(o_Canvas.h_Dc(), sn_Red);
    SetBkMode(o_Canvas.h_Dc(), TRANSPARENT);
    RECT so{0, 0, 30, 12};
    DrawTextW(o_Canvas.h_Dc(), u"&File", -1, &so, DT_SINGLELINE | n_Format);
    // The baseline is at y = 8, so the one-row rectangle picks out y = 9. The underline is as wide
    // as the F, 5 pixels; with DT_NOPREFIX the ampersand is plain text and the row stays white.
    EXPECT_EQ(o_Canvas.ao_Rows(so_Legend, {0, 9, 30, 10})[0],
              n_Format ? ".............................." : "RRRRR.........................");
    SelectObject(o_Canvas.h_Dc(), GetStockObject(SYSTEM_FONT));
  }
}

TEST_F(GdiDrawTextTest, TextAlignmentPlacesTheCell)
{
  // "abcd" is 20 pixels wide and 10 high, with the baseline 8 below the top.
  const struct
  {
    // Centring moves the cell left by 10 and right alignment by 20. TA_BASELINE raises it by 8 (40
    // - 8 = 32) and TA_BOTTOM by 10. With TA_UPDATECP the position moves on to 70, or back to 30
    // when right-aligned; otherwise it stays at 50.
    UINT n_Align;
    const char* qccz_Cell;  // left,top of the text cell for TextOutW at (50, 40)
    LONG x_After;           // the current position afterwards (starting at 50, 40)
  } aso_Cases[] = {
    {TA_LEFT | TA_TOP, "50,40", 50},    {TA_CENTER | TA_TOP, "40,40", 50},    {TA_RIGHT | TA_BASELINE, "30,32", 50},
    {TA_LEFT | TA_BOTTOM, "50,30", 50}, {TA_LEFT | TA_UPDATECP, "50,40", 70}, {TA_RIGHT | TA_UPDATECP, "30,40", 30},
  };
  for (const auto& so : aso_Cases)
  {
    HDC h_Dc = QLX_CreateRecordingDC(100, 100);
    SelectObject(h_Dc, m_h_Font);
    SetTextAlign(h_Dc, so.n_Align);
    MoveToEx(h_Dc, 50, 40, nullptr);
    // With TA_UPDATECP the text starts from the current position and the coordinates are ignored.
    // Passing 0, 0 makes the case fail if they are used after all.
    TextOutW(h_Dc, (so.n_Align & TA_UPDATECP) ? 0 : 50, (so.n_Align & TA_UPDATECP) ? 0 : 40, u"abcd", 4);
    std::vector<std::string> ao_Calls = QLX_GetRecordedCalls(h_Dc);
    // Selecting a font, setting the alignment and moving the position leave no entries, so the
    // text call stands alone.
    ASSERT_EQ(ao_Calls.size(), 1u);
    EXPECT_TRUE(ao_Calls[0].starts_with(std::string("TextOut ") + so.qccz_Cell + " ")) << ao_Calls[0];
    POINT so_Position;
    GetCurrentPositionEx(h_Dc, &so_Position);
    EXPECT_EQ(so_Position.x, so.x_After) << so.n_Align;
    SelectObject(h_Dc, GetStockObject(SYSTEM_FONT));
    DeleteDC(h_Dc);
  }
}
