// The multi-font window in a real window of the layer (offscreen): the
// scroll bar following the text, scroll codes, keys, word marking, drags
// and copying.
#include "Foundation/Interface/MultiFont/LayoutDemo.h"
#include "Foundation/Interface/MultiFont/LayoutDump.h"
#include "Foundation/Interface/MultiFont/MultiFontWindow.h"
#include "Foundation/Interface/tests/WindowTestApp.h"

#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Services/Clipboard.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/GDI/TestDC.h"
#include "Platform/Win32/Testing/GoldenTest.h"
#include "Platform/Win32/Testing/TestApp.h"
#include "Platform/Win32/Testing/TestInput.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/ScrollBar.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/Window.h"

#include <gtest/gtest.h>

namespace
{
// A 200 x 100 client with a vertical bar; keys and sizes go to the multi-font window.
class MultiFontWindowTest : public ::testing::Test
{
protected:
  // The handler is set before the windows exist, so it is called during creation too. m_h_DC stays
  // null until the pane is ready, and sb_Handle ignores messages until then.
  void SetUp() override
  {
    ro_WindowTestApp();
    m_pco_Previous = CT_FontBackend::spco_SetBackend(&m_o_Backend);
    m_o_Log.v_SetHandler(&sb_Handle, this);
    m_h_Top = CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
    m_h_Pane = CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 200,
                               100, m_h_Top, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    // The pane is created with the bar's style but starts with the bar hidden, so the text first
    // has the full 200 pixels of width.
    ShowScrollBar(m_h_Pane, SB_VERT, FALSE);
    SetFocus(m_h_Pane);
    CT_Win32TestApp::sv_PumpUntilIdle();
    // One DC serves the whole test: it is passed to each call of the window and released in
    // TearDown.
    m_h_DC = GetDC(m_h_Pane);
    m_o_Window.v_InitWindow(m_h_Pane, true, true);
  }
  void TearDown() override
  {
    // Empties the text while the DC is still valid. The fonts it used can then be freed below,
    // before the fake backend is taken away.
    m_o_Window.v_Set(m_h_DC, true);
    ReleaseDC(m_h_Pane, m_h_DC);
    DestroyWindow(m_h_Top);
    CT_Win32TestApp::sv_PumpUntilIdle();
    CT_FontManager::sv_FreeUnused();
    CT_FontBackend::spco_SetBackend(m_pco_Previous);
  }
  // Passes the pane's keys and sizes to the window under test, as an owner would. pv is the
  // fixture given to v_SetHandler.
  static bool sb_Handle(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l, LRESULT*, void* pv)
  {
    auto* pco = static_cast<MultiFontWindowTest*>(pv);
    if (h_Window != pco->m_h_Pane || !pco->m_h_DC)
      return false;
    // When the bar appears or goes, the client width changes. The size message this causes returns
    // here and lays the text out for the new width.
    if (n_Message == WM_KEYDOWN)
      pco->m_o_Window.v_ProcessKey(pco->m_h_DC, static_cast<unsigned>(w));
    else if (n_Message == WM_SIZE)
      pco->m_o_Window.v_Size(pco->m_h_DC, LOWORD(l), HIWORD(l));
    return false;
  }
  // Fills the window from a layout description (10-pixel characters) and paints it.
  void v_Fill(const char* qccz_Description)
  {
    // Drops the old text first, so that a test may call v_Fill again to replace it.
    m_o_Window.v_Set(m_h_DC, true);
    std::string o_Error;
    ASSERT_TRUE(CT_LayoutDescription::sb_Build(qccz_Description, &m_o_Window, &o_Error)) << o_Error;
    RECT so;
    GetClientRect(m_h_Pane, &so);
    m_o_Window.v_Size(m_h_DC, static_cast<unsigned>(so.right), static_cast<unsigned>(so.bottom));
    CT_Win32TestApp::sv_PumpUntilIdle();
  }
  // Puts the caret at a client point, as a click does.
  void v_Click(int x, int y)
  {
    // The click reports a field or bracket it hit through these two. The tests here need only the
    // caret, so the answers are dropped.
    void *pv_Field = nullptr, *pv_Bracket = nullptr;
    m_o_Window.v_MouseClick(m_h_DC, x, y, &pv_Field, &pv_Bracket);
  }
  std::u16string o_Selection() const
  {
    CT_UString o;
    m_o_Window.v_GetSelection(&o);
    return std::u16string(o.qcuz_GetString(), o.vn_GetLength());
  }
  static std::u16string so_ClipboardText()
  {
    CT_Buffer o;
    CT_Clipboard::sv_Get(&o, CF_UNICODETEXT);
    // The size is in bytes, two for each UTF-16 unit. The data carries its terminator, so the text
    // is cut at the first zero, or kept whole if there is none.
    std::u16string o_Text(reinterpret_cast<const char16_t*>(o.pcv_GetData()), o.n_GetSize() / 2);
    return o_Text.substr(0, o_Text.find(u'\0'));
  }

  CT_FakeFontBackend m_o_Backend;
  CT_FontBackend* m_pco_Previous = nullptr;
  CT_MessageLog m_o_Log{u"QlxMultiFontTest"};
  HWND m_h_Top = nullptr, m_h_Pane = nullptr;
  HDC m_h_DC = nullptr;
  // Declared last and so destroyed first, while the backend object still exists.
  CT_MultiFontWindow m_o_Window;
};

// Two lines give "text line\rline", with the break written as a backslash and r for the
// description to read. At 20 pixels a line, 12 lines make about 240 pixels and overflow the 100 of
// the pane, while 2 lines fit.
std::string so_Lines(int n_Lines)
{
  std::string o = "font points=15\nparagraph\ntext";
  for (int n = 0; n < n_Lines; ++n)
    o += n ? "\\rline" : " line";
  return o + "\n";
}

TEST_F(MultiFontWindowTest, ScrollBarShowsWhileTheTextIsTallerThanTheWindow)
{
  v_Fill(so_Lines(12).c_str());
  EXPECT_TRUE(m_o_Window.b_IsScrollBarShown());
  EXPECT_EQ(m_o_Window.n_GetOutputWidth(), static_cast<unsigned>(200 - GetSystemMetrics(SM_CXVSCROLL)));
  SCROLLINFO so{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(m_h_Pane, SB_VERT, &so));
  // The range of a scroll bar includes its last value, so a text of n pixels runs from 0 to n - 1.
  // With the client height as the page, the thumb stops where the last line meets the lower edge.
  EXPECT_EQ(so.nMax, static_cast<int>(m_o_Window.n_GetYTotal()) - 1);
  EXPECT_EQ(so.nPage, 100u);

  // Scrolls away from the top first, so that the return to offset 0 below has something to undo.
  ASSERT_TRUE(m_o_Window.b_Scroll(m_h_DC, SB_BOTTOM, 0));
  EXPECT_GT(m_o_Window.n_GetYOffset(), 0u);
  // The text shrinks to fit: the bar goes and the view returns to the top.
  v_Fill(so_Lines(2).c_str());
  EXPECT_FALSE(m_o_Window.b_IsScrollBarShown());
  EXPECT_EQ(m_o_Window.n_GetYOffset(), 0u);
  EXPECT_EQ(m_o_Window.n_GetOutputWidth(), 200u);
}

TEST_F(MultiFontWindowTest, ScrollCodes)
{
  v_Fill(so_Lines(12).c_str());
  // The positions are measured from the layout, so the table holds whatever the exact line height
  // is.
  const unsigned n_Height = m_o_Window.n_GetOutputHeight();
  const unsigned n_Total = m_o_Window.n_GetYTotal();
  const unsigned n_Line1 = m_o_Window.n_GetLineYOffset(m_o_Window.pcco_GetLine(1));
  const unsigned n_Line2 = m_o_Window.n_GetLineYOffset(m_o_Window.pcco_GetLine(2));
  // The position counts for the thumb codes alone. The page down row starts 10 pixels above the
  // lowest offset, where a whole page would run past the end, so it must stop at the total less
  // the height.
  struct
  {
    const char* qccz_Case;
    unsigned n_Start;
    unsigned short n_Code;
    unsigned n_Position;
    bool b_Handled;
    unsigned n_Expected;
  } aso[] = {
    {"line up with the top line partly hidden", n_Line2 + 5, SB_LINEUP, 0, true, n_Line2},
    {"line up from a whole top line", n_Line2, SB_LINEUP, 0, true, n_Line1},
    {"page down near the end goes to the bottom", n_Total - n_Height - 10, SB_PAGEDOWN, 0, true, n_Total - n_Height},
    {"bottom", 0, SB_BOTTOM, 0, true, n_Total - n_Height},
    {"top", 50, SB_TOP, 0, true, 0},
    {"thumb tracking is ignored", 30, SB_THUMBTRACK, 10, false, 30},
    {"thumb position", 0, SB_THUMBPOSITION, 40, true, 40},
    {"end of scrolling is ignored", 30, SB_ENDSCROLL, 0, false, 30},
  };
  for (const auto& so : aso)
  {
    SCOPED_TRACE(so.qccz_Case);
    // Sets the start directly, so no row depends on where the one before it ended.
    m_o_Window.v_SetYOffset(so.n_Start);
    EXPECT_EQ(m_o_Window.b_Scroll(m_h_DC, so.n_Code, so.n_Position), so.b_Handled);
    EXPECT_EQ(m_o_Window.n_GetYOffset(), so.n_Expected);
  }

  // A text that fits: a line down stays at the top.
  v_Fill(so_Lines(2).c_str());
  // The code counts as handled even though there is nowhere to scroll.
  EXPECT_TRUE(m_o_Window.b_Scroll(m_h_DC, SB_LINEDOWN, 0));
  EXPECT_EQ(m_o_Window.n_GetYOffset(), 0u);

  // Past 65,535 pixels the thumb's place comes from the bar, not the message's 16 bits.
  v_Fill(so_Lines(4000).c_str());
  ASSERT_GT(m_o_Window.n_GetYTotal(), 70000u);
  SetScrollPos(m_h_Pane, SB_VERT, 70000, TRUE);
  // 70000 & 0xFFFF is 4464, which is all that the message can carry. The result must be the 70000
  // set on the bar.
  EXPECT_TRUE(m_o_Window.b_Scroll(m_h_DC, SB_THUMBPOSITION, 70000 & 0xFFFF));
  EXPECT_EQ(m_o_Window.n_GetYOffset(), 70000u);
}

TEST_F(MultiFontWindowTest, ShiftRightSelectsAndRightClearsTheSelection)
{
  v_Fill("font points=15\nparagraph\ntext one two three\n");
  // x = 3 lies in the left half of the first 10-pixel character, so the caret lands before it, at
  // offset 0.
  v_Click(3, 5);
  ASSERT_EQ(m_o_Window.n_GetCurrentOffset(), 0u);
  CT_TestInput::sv_Key(Qt::Key_Right, Qt::ShiftModifier);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(o_Selection(), u"o");
  // The caret is the pointer: it stands at the caret's place.
  POINT so_Pointer;
  GetCursorPos(&so_Pointer);
  POINT so_Caret = m_o_Window.so_GetCursor();
  ClientToScreen(m_h_Pane, &so_Caret);
  EXPECT_EQ(so_Pointer.x, so_Caret.x);
  EXPECT_EQ(so_Pointer.y, so_Caret.y);
  CT_TestInput::sv_Key(Qt::Key_Right);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(o_Selection(), u"");
  // Right without Shift drops the selection and still moves on from the caret's place after "o",
  // from 1 to 2.
  EXPECT_EQ(m_o_Window.n_GetCurrentOffset(), 2u);
}

TEST_F(MultiFontWindowTest, LineKeysMoveTheCaretAndKeepItInView)
{
  v_Fill(so_Lines(12).c_str());
  v_Click(3, 5);
  // Finds the number of the line the caret is in, counted from 1, from its field and the offset
  // within that field.
  const auto n_CaretLine = [&] {
    return m_o_Window.n_GetLineIndex(m_o_Window.pcco_FindLine(
      m_o_Window.n_GetFieldIndex(m_o_Window.pv_GetCurrentField()), m_o_Window.n_GetCurrentOffset()));
  };
  // True if the caret's line lies wholly in view, its top and its bottom both inside the part now
  // shown.
  const auto b_CaretLineShows = [&] {
    const CT_MFL_Line* pcco = m_o_Window.pcco_GetLine(n_CaretLine());
    return m_o_Window.n_GetLineYOffset(pcco) >= m_o_Window.n_GetYOffset() &&
           m_o_Window.n_GetLineYOffset(pcco) + m_o_Window.n_GetLineHeight(pcco) <=
             m_o_Window.n_GetYOffset() + m_o_Window.n_GetOutputHeight();
  };
  ASSERT_EQ(n_CaretLine(), 1u);
  for (unsigned n = 2; n <= 7; ++n)
  {
    CT_TestInput::sv_Key(Qt::Key_Down);
    CT_Win32TestApp::sv_PumpUntilIdle();
    EXPECT_EQ(n_CaretLine(), n);
    EXPECT_TRUE(b_CaretLineShows()) << n;
  }
  EXPECT_GT(m_o_Window.n_GetYOffset(), 0u);
  CT_TestInput::sv_Key(Qt::Key_End, Qt::ControlModifier);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(n_CaretLine(), 12u);
  EXPECT_EQ(m_o_Window.n_GetYOffset(), m_o_Window.n_GetYTotal() - m_o_Window.n_GetOutputHeight());
  CT_TestInput::sv_Key(Qt::Key_Up);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(n_CaretLine(), 11u);
  CT_TestInput::sv_Key(Qt::Key_Home, Qt::ControlModifier);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(n_CaretLine(), 1u);
  EXPECT_EQ(m_o_Window.n_GetYOffset(), 0u);
  // The pointer follows the caret.
  POINT so_Pointer, so_Caret = m_o_Window.so_GetCursor();
  GetCursorPos(&so_Pointer);
  ClientToScreen(m_h_Pane, &so_Caret);
  EXPECT_EQ(so_Pointer.y, so_Caret.y);
}

TEST_F(MultiFontWindowTest, CopyPutsTheSelectionOnTheClipboard)
{
  v_Fill("font points=15\nparagraph\ntext one two three\n");
  const CT_UString o_Before(u"before");
  // 14 bytes are the six characters of "before" and the terminator, two bytes each.
  const CT_Buffer o_Marker(o_Before.qcuz_GetString(), 14);
  CT_Clipboard::sv_Set(&o_Marker, CF_UNICODETEXT);
  v_Click(3, 5);
  CT_TestInput::sv_Key(Qt::Key_C, Qt::ControlModifier);
  CT_Win32TestApp::sv_PumpUntilIdle();
  // The click selected nothing, so Ctrl+C must leave the earlier content of the clipboard alone.
  EXPECT_EQ(so_ClipboardText(), u"before");

  // In "one two three" the word "two" covers x 40 to 70, so 45 lies in its first character. The
  // blank after it is marked too.
  m_o_Window.v_MarkWord(m_h_DC, 45, 5);
  EXPECT_EQ(o_Selection(), u"two ");
  CT_TestInput::sv_Key(Qt::Key_C, Qt::ControlModifier);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(so_ClipboardText(), u"two ");
  CT_Buffer o_Text, o_Locale;
  CT_Clipboard::sv_Get(&o_Text, CF_TEXT);
  EXPECT_EQ(std::string(static_cast<const char*>(o_Text.pcv_GetData())), "two ");
  CT_Clipboard::sv_Get(&o_Locale, CF_LOCALE);
  // A locale identifier is four bytes long. Its value depends on the system, so the size alone is
  // checked.
  ASSERT_EQ(o_Locale.n_GetSize(), 4u);
}

TEST_F(MultiFontWindowTest, MarkingWordsAndDragging)
{
  v_Fill("font points=15\nparagraph\ntext one two\n");
  v_Click(3, 5);
  // A double click right of the line's end selects nothing.
  m_o_Window.v_MarkWord(m_h_DC, 150, 5);
  EXPECT_EQ(o_Selection(), u"");
  m_o_Window.v_MarkWord(m_h_DC, 45, 5);
  // Here the word ends the text, so there is no blank after it to take along.
  EXPECT_EQ(o_Selection(), u"two");

  // The layout drops the selection with the field it marks; the window forgets it.
  void* pv_Field = m_o_Window.pv_GetField(2);
  const CT_UString o_New(u"changed");
  m_o_Window.v_ChangeText(m_h_DC, pv_Field, &o_New, static_cast<COLORREF>(-1), static_cast<COLORREF>(-1), false);
  EXPECT_EQ(o_Selection(), u"");
  // With the marked field already changed, clearing and copying must cope with having no
  // selection. The calls are simply run, with no result to check.
  m_o_Window.v_ClearSelection(m_h_DC);
  m_o_Window.v_CopyToClipboard();

  // A drag above the window scrolls up a line.
  v_Fill(so_Lines(12).c_str());
  ASSERT_TRUE(m_o_Window.b_Scroll(m_h_DC, SB_BOTTOM, 0));
  m_o_Window.v_Refresh(m_h_DC);
  const unsigned n_Bottom = m_o_Window.n_GetYOffset();
  v_Click(3, 50);
  m_o_Window.v_MouseMark(m_h_DC, 30, -5);
  // The view was at its lowest offset, so any smaller one shows that the drag scrolled up.
  EXPECT_LT(m_o_Window.n_GetYOffset(), n_Bottom);
  // The drag's first move anchors the selection; the next extends it.
  m_o_Window.v_MouseMark(m_h_DC, 30, 60);
  EXPECT_NE(o_Selection(), u"");
}

// The demonstration layout drawn with the pinned fonts matches its golden
// image (Platform/Win32/Testing/GoldenTest.h).
TEST(MultiFontDemo, DrawingMatchesTheGoldenImage)
{
  ro_WindowTestApp();
  // The test reads its image from the source tree, which the environment must name. The check that
  // follows ends the test if it does not, since a string cannot be built from null.
  const char* qccz_Source = std::getenv("QUELIX_TEST_DATA");
  ASSERT_NE(qccz_Source, nullptr) << "QUELIX_TEST_DATA names the source tree";
  const std::string o_Golden = std::string(qccz_Source) + "/Foundation/Interface/tests/golden/mfl-demo.png";
  HBITMAP h_Graphic = CT_LayoutDemo::sh_MakeBitmap();
  HDC h_DC = nullptr;
  {
    // The inner block ends the layout's life before the bitmap it shows is deleted. The DC with
    // the finished picture lives on.
    CT_MultiFontLayout o_Layout;
    CT_LayoutDemo::sv_Fill(&o_Layout, h_Graphic);
    h_DC = CT_LayoutDemo::sh_Draw(&o_Layout);
  }
  // The picture's bitmap can be asked for only while the DC exists, and it cannot be deleted while
  // selected into it. So it is fetched now and deleted after the DC.
  HGDIOBJ h_Picture = GetCurrentObject(h_DC, OBJ_BITMAP);
  const bool b_Update =
    sb_ExpectMatchesGolden(so_PictureOfDC(h_DC, CT_LayoutDemo::si_Width, CT_LayoutDemo::si_Height), o_Golden);
  DeleteDC(h_DC);
  DeleteObject(h_Picture);
  DeleteObject(h_Graphic);
  // A run that has just written the image has compared nothing, so it is reported as skipped and
  // not as passed. The skip leaves the function, so it comes after the handles are deleted.
  if (b_Update)
    GTEST_SKIP() << "golden image written: " << o_Golden;
}
}  // namespace
