// Scroll bars: their values, showing and hiding them, and what the mouse
// and the wheel do with them, driven with real Qt events.
#include "Harness.h"

#include "Platform/Win32/Testing/TestInput.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/ScrollBar.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/Window.h"

#include <gmock/gmock.h>

#include <algorithm>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace
{
// What a scroll message carried, and the 32-bit track position the window
// read while it handled it.
struct st_Scroll
{
  UINT n_Message;
  WORD n_Code;
  // The message has room for only the low 16 bits of the position; i_TrackPos holds the whole
  // value.
  WORD n_Pos;
  int i_TrackPos;
  bool operator==(const st_Scroll&) const = default;
};

// Points to the running test's list and is null between tests, when the handler records nothing.
std::vector<st_Scroll>* spao_Scrolls = nullptr;

// Records scroll messages and returns false, leaving the normal handling to go on. It never sets a
// new position, so the bars stay where the test put them.
bool b_Handle(HWND h_Window, UINT n_Message, WPARAM w, LPARAM, LRESULT*, void*)
{
  if ((n_Message == WM_VSCROLL || n_Message == WM_HSCROLL) && spao_Scrolls != nullptr)
  {
    // The track position has to be read now, while the message is being handled, because it
    // describes the drag in progress. The first member must hold the size of the structure.
    SCROLLINFO so_Info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(h_Window, n_Message == WM_VSCROLL ? SB_VERT : SB_HORZ, &so_Info);
    spao_Scrolls->push_back(st_Scroll{n_Message, LOWORD(w), HIWORD(w), so_Info.nTrackPos});
  }
  return false;
}

// A focused child window of 200 x 150 with a vertical bar, in a visible
// top-level window.
class ScrollBars : public Win32Test
{
protected:
  void SetUp() override
  {
    Win32Test::SetUp();
    // The list and the handler are in place before the windows exist, so messages sent during
    // creation already find them.
    spao_Scrolls = &m_ao_Scrolls;
    m_o_Log.v_SetHandler(b_Handle, nullptr);
    m_h_Top = CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 50, 50, 500, 400, nullptr,
                              nullptr, nullptr, nullptr);
    // For a child window the menu argument is its id, here 1. It has no border, so only scroll
    // bars can make the client area smaller than 200 x 150.
    m_h_Pane = CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 200,
                               150, m_h_Top, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    SetFocus(m_h_Pane);
    v_Pump();
    m_o_Log.v_Clear();
  }
  void TearDown() override
  {
    // Reset first, so that messages sent while the windows go away are not recorded. Destroying
    // the top window takes the pane with it.
    spao_Scrolls = nullptr;
    DestroyWindow(m_h_Top);
    Win32Test::TearDown();
  }
  static void v_Pump() { CT_Win32TestApp::sv_PumpUntilIdle(); }
  void v_SetBar(int i_Bar, int i_Min, int i_Max, UINT n_Page, int i_Pos, UINT n_Extra = 0)
  {
    // Range, page and position go in one call, so the position is limited by the new range and not
    // by the old one.
    SCROLLINFO so_Info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | n_Extra, i_Min, i_Max, n_Page, i_Pos, 0};
    SetScrollInfo(m_h_Pane, i_Bar, &so_Info, TRUE);
  }
  // The lParams of the pane's WM_SIZE messages since the log was last cleared, with the width in
  // the low word and the height in the high word.
  std::vector<LPARAM> ai_Sizes() const
  {
    std::vector<LPARAM> ai_Out;
    for (const st_LoggedMessage& o_Message : m_o_Log.ao_Get())
      if (o_Message.h_Window == m_h_Pane && o_Message.n_Message == WM_SIZE)
        ai_Out.push_back(o_Message.l);
    return ai_Out;
  }
  LONG i_ClientWidth() const
  {
    RECT so_Client{};
    GetClientRect(m_h_Pane, &so_Client);
    // A client rectangle starts at 0, so its right edge is the width.
    return so_Client.right;
  }
  // The middle of the vertical bar's thumb, in the pane's client coordinates.
  POINT so_ThumbMiddle() const
  {
    // The bar's rectangle is in screen coordinates, while the thumb's top and bottom count from
    // the start of the bar. The middle of the thumb is therefore added to the bar's top before the
    // point is converted. The resulting x lies to the right of the client area.
    SCROLLBARINFO so_Info{sizeof(SCROLLBARINFO), RECT{}, 0, 0, 0, 0, {}};
    GetScrollBarInfo(m_h_Pane, OBJID_VSCROLL, &so_Info);
    POINT so_Point{(so_Info.rcScrollBar.left + so_Info.rcScrollBar.right) / 2,
                   so_Info.rcScrollBar.top + (so_Info.xyThumbTop + so_Info.xyThumbBottom) / 2};
    ScreenToClient(m_h_Pane, &so_Point);
    return so_Point;
  }

  std::vector<st_Scroll> m_ao_Scrolls;
  CT_MessageLog m_o_Log;
  HWND m_h_Top = nullptr;
  HWND m_h_Pane = nullptr;
};
}  // namespace

TEST_F(ScrollBars, ShowingABarNarrowsTheClientAndSendsASize)
{
  const int i_Bar = GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_EQ(i_ClientWidth(), 200 - i_Bar);

  // The cases build on one another: each starts with the bar as the one before left it.
  struct st_Case
  {
    const char* qccz_Name;
    void (*pf_Act)(HWND);
    bool b_Shown;
  };
  const st_Case ao_Cases[] = {
    {"hidden by call", [](HWND h) { ShowScrollBar(h, SB_VERT, FALSE); }, false},
    {"shown by call", [](HWND h) { ShowScrollBar(h, SB_VERT, TRUE); }, true},
    {"a range that fits hides it",
     [](HWND h) {
       // 0 to 99 is 100 values and the page shows 100, so there is nothing to scroll.
       SCROLLINFO so{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 99, 100, 0, 0};
       SetScrollInfo(h, SB_VERT, &so, TRUE);
     },
     false},
    {"a longer range shows it",
     [](HWND h) {
       // One value more, 101 against a page of 100, is enough to bring the bar back.
       SCROLLINFO so{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 100, 100, 0, 0};
       SetScrollInfo(h, SB_VERT, &so, TRUE);
     },
     true},
    {"disabled instead of hidden",
     [](HWND h) {
       // Nothing can be scrolled here either, but SIF_DISABLENOSCROLL keeps the bar in view and
       // greys it.
       SCROLLINFO so{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
       SetScrollInfo(h, SB_VERT, &so, TRUE);
     },
     true},
  };
  // Whether the bar was showing before the current case; SetUp creates it shown.
  bool b_Shown = true;
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    m_o_Log.v_Clear();
    o_Case.pf_Act(m_h_Pane);
    const LONG i_Width = o_Case.b_Shown ? 200 - i_Bar : 200;
    EXPECT_EQ(i_ClientWidth(), i_Width);
    EXPECT_EQ((GetWindowLongPtrW(m_h_Pane, GWL_STYLE) & WS_VSCROLL) != 0, o_Case.b_Shown);
    // A WM_SIZE is due only when the client area really changes. The last case goes from shown to
    // shown and must send none.
    if (o_Case.b_Shown != b_Shown)
      EXPECT_THAT(ai_Sizes(), ElementsAre(MAKELPARAM(static_cast<WORD>(i_Width), 150)));
    else
      EXPECT_THAT(ai_Sizes(), IsEmpty());
    b_Shown = o_Case.b_Shown;
  }
  SCROLLBARINFO so_Info{sizeof(SCROLLBARINFO), RECT{}, 0, 0, 0, 0, {}};
  ASSERT_TRUE(GetScrollBarInfo(m_h_Pane, OBJID_VSCROLL, &so_Info));
  // Element 0 is the state of the bar as a whole; the others belong to its parts.
  EXPECT_EQ(so_Info.rgstate[0], STATE_SYSTEM_UNAVAILABLE);

  // Both bars leave the client area both ways narrower.
  ShowScrollBar(m_h_Pane, SB_BOTH, TRUE);
  RECT so_Client;
  GetClientRect(m_h_Pane, &so_Client);
  // The horizontal bar takes its height from the bottom just as the vertical one takes its width
  // from the right.
  EXPECT_EQ(so_Client, (RECT{0, 0, 200 - i_Bar, 150 - GetSystemMetrics(SM_CYHSCROLL)}));
}

TEST_F(ScrollBars, ValuesStayWithinTheRange)
{
  struct st_Case
  {
    const char* qccz_Name;
    int i_Min, i_Max;
    UINT n_Page;
    int i_Pos;
    UINT n_WantPage;
    int i_WantPos;
  };
  // The highest position is the maximum less the page plus 1: 100 - 10 + 1 = 91, so 95 becomes 91.
  // A page is cut to the number of values in the range: 0 to 9 holds 10, so 50 becomes 10 and only
  // position 0 is left. With a page of 0 the position is just kept between the two ends.
  const st_Case ao_Cases[] = {
    {"inside", 0, 100, 10, 50, 10, 50},
    {"past the last page", 0, 100, 10, 95, 10, 91},
    {"below the minimum", 10, 100, 0, 3, 0, 10},
    {"a page larger than the range", 0, 9, 50, 5, 10, 0},
    {"beyond 16 bits", 0, 1999999, 1000, 1500000, 1000, 1500000},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    v_SetBar(SB_VERT, o_Case.i_Min, o_Case.i_Max, o_Case.n_Page, o_Case.i_Pos);
    SCROLLINFO so_Info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(m_h_Pane, SB_VERT, &so_Info));
    EXPECT_EQ(so_Info.nMin, o_Case.i_Min);
    EXPECT_EQ(so_Info.nMax, o_Case.i_Max);
    EXPECT_EQ(so_Info.nPage, o_Case.n_WantPage);
    EXPECT_EQ(so_Info.nPos, o_Case.i_WantPos);
    // With no drag going on, the track position equals the ordinary one.
    EXPECT_EQ(so_Info.nTrackPos, o_Case.i_WantPos);
    EXPECT_EQ(GetScrollPos(m_h_Pane, SB_VERT), o_Case.i_WantPos);
  }
  // The call returns the position it replaces, which is the one from the last case above. Adding a
  // case after it changes this number.
  EXPECT_EQ(SetScrollPos(m_h_Pane, SB_VERT, 7, TRUE), 1500000);
  int i_Min = -1;
  int i_Max = -1;
  // The pane was created without a horizontal bar; giving it a range that can scroll adds the bar
  // and its style.
  EXPECT_TRUE(SetScrollRange(m_h_Pane, SB_HORZ, 0, 500, TRUE));
  EXPECT_TRUE(GetScrollRange(m_h_Pane, SB_HORZ, &i_Min, &i_Max));
  EXPECT_EQ(i_Max, 500);
  EXPECT_NE(GetWindowLongPtrW(m_h_Pane, GWL_STYLE) & WS_HSCROLL, 0);

  // Errors: a bar that is not there, a stale window.
  SCROLLINFO so_Info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  // 5 is none of the SB_ bar constants.
  EXPECT_FALSE(GetScrollInfo(m_h_Pane, 5, &so_Info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Created and destroyed at once to get a handle that was valid but no longer is.
  const HWND h_Gone =
    CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(h_Gone);
  EXPECT_FALSE(ShowScrollBar(h_Gone, SB_VERT, TRUE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(ScrollBars, AThumbDraggedBeyond16BitsReportsAll32)
{
  // The last position is 199999 - 1000 + 1 = 199000, well beyond the 65535 that fit in the
  // message.
  v_SetBar(SB_VERT, 0, 199999, 1000, 0);
  const POINT so_Thumb = so_ThumbMiddle();
  RECT so_Client;
  GetClientRect(m_h_Pane, &so_Client);
  // To the bottom of the bar, and past it: the thumb stops at the end.
  CT_TestInput::sv_Drag(m_h_Pane, so_Thumb, POINT{so_Thumb.x, so_Client.bottom + 40});
  v_Pump();
  // The drag must end with a last track message, the final position and the end of scrolling. The
  // size is checked first because the lines below count back from the end.
  ASSERT_GE(m_ao_Scrolls.size(), 3u);
  const st_Scroll& o_Track = m_ao_Scrolls[m_ao_Scrolls.size() - 3];
  EXPECT_EQ(o_Track.n_Code, SB_THUMBTRACK);
  EXPECT_EQ(o_Track.i_TrackPos, 199000);
  // 199000 less three times 65536 leaves 2392, which is all the message itself can carry.
  EXPECT_EQ(o_Track.n_Pos, static_cast<WORD>(199000 & 0xFFFF));
  // The last two messages are compared whole. By the time of SB_ENDSCROLL the track position is
  // back at 0, the bar's own position, because the window never took over the dragged one.
  EXPECT_THAT(std::vector<st_Scroll>(m_ao_Scrolls.end() - 2, m_ao_Scrolls.end()),
              ElementsAre(st_Scroll{WM_VSCROLL, SB_THUMBPOSITION, static_cast<WORD>(199000 & 0xFFFF), 199000},
                          st_Scroll{WM_VSCROLL, SB_ENDSCROLL, 0, 0}));
  // Every move reported a growing position, and the bar itself stays until
  // the window sets it.
  for (size_t n = 1; n + 2 < m_ao_Scrolls.size(); ++n)
    EXPECT_GT(m_ao_Scrolls[n].i_TrackPos, m_ao_Scrolls[n - 1].i_TrackPos);
  EXPECT_EQ(GetScrollPos(m_h_Pane, SB_VERT), 0);
}

TEST_F(ScrollBars, ArrowsPagesAndTheWheelGiveTheirCodes)
{
  // The length of an arrow button. Going 3 pixels further lands in the track beside it, and the
  // test uses the same length for the horizontal bar.
  const int i_Arrow = GetSystemMetrics(SM_CYVSCROLL);
  struct st_Case
  {
    const char* qccz_Name;
    int i_Pos;      // the bar's position first
    int i_Bar;      // the bar clicked
    int i_Along;    // where along it (negative: from its end)
    int i_Notches;  // else the wheel, over the client area
    std::vector<std::pair<UINT, WORD>> ao_Expected;
  };
  // Clicks give their code once and then SB_ENDSCROLL. The wheel gives three lines for a notch, so
  // two notches make six, and no end message. Position 900 is the last one, 999 - 100 + 1, which
  // puts the thumb at the bottom and leaves track above it.
  const st_Case ao_Cases[] = {
    {"up arrow", 0, SB_VERT, 2, 0, {{WM_VSCROLL, SB_LINEUP}, {WM_VSCROLL, SB_ENDSCROLL}}},
    {"down arrow", 0, SB_VERT, -2, 0, {{WM_VSCROLL, SB_LINEDOWN}, {WM_VSCROLL, SB_ENDSCROLL}}},
    {"below the thumb", 0, SB_VERT, -i_Arrow - 3, 0, {{WM_VSCROLL, SB_PAGEDOWN}, {WM_VSCROLL, SB_ENDSCROLL}}},
    {"above the thumb", 900, SB_VERT, i_Arrow + 3, 0, {{WM_VSCROLL, SB_PAGEUP}, {WM_VSCROLL, SB_ENDSCROLL}}},
    {"left arrow", 0, SB_HORZ, 2, 0, {{WM_HSCROLL, SB_LINELEFT}, {WM_HSCROLL, SB_ENDSCROLL}}},
    {"right of the thumb", 0, SB_HORZ, -i_Arrow - 3, 0, {{WM_HSCROLL, SB_PAGERIGHT}, {WM_HSCROLL, SB_ENDSCROLL}}},
    {"wheel down a notch",
     0,
     SB_VERT,
     0,
     -1,
     {{WM_VSCROLL, SB_LINEDOWN}, {WM_VSCROLL, SB_LINEDOWN}, {WM_VSCROLL, SB_LINEDOWN}}},
    {"wheel up two notches", 0, SB_VERT, 0, 2, std::vector<std::pair<UINT, WORD>>(6, {WM_VSCROLL, SB_LINEUP})},
  };
  // Set once for all cases, since nothing moves it. It is also set before the client area is
  // measured, because showing the bar makes that area lower.
  v_SetBar(SB_HORZ, 0, 999, 100, 0);
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    v_SetBar(SB_VERT, 0, 999, 100, o_Case.i_Pos);
    // Cleared after the bar is set up, so that only what the input causes is compared.
    m_ao_Scrolls.clear();
    RECT so_Client;
    GetClientRect(m_h_Pane, &so_Client);
    if (o_Case.i_Notches != 0)
      CT_TestInput::sv_Wheel(m_h_Pane, 20, 20, o_Case.i_Notches);
    else if (o_Case.i_Bar == SB_VERT)
    {
      // A negative offset counts back from the end: -2 is 2 pixels above the bottom, inside the
      // down arrow.
      const int y = o_Case.i_Along >= 0 ? o_Case.i_Along : so_Client.bottom + o_Case.i_Along;
      // 5 pixels beyond the client's right edge is inside the vertical bar; below, the same step
      // down reaches the horizontal one.
      CT_TestInput::sv_Click(m_h_Pane, so_Client.right + 5, y);
    }
    else
    {
      const int x = o_Case.i_Along >= 0 ? o_Case.i_Along : so_Client.right + o_Case.i_Along;
      CT_TestInput::sv_Click(m_h_Pane, x, so_Client.bottom + 5);
    }
    v_Pump();
    std::vector<std::pair<UINT, WORD>> ao_Got;
    for (const st_Scroll& o_Scroll : m_ao_Scrolls)
      ao_Got.emplace_back(o_Scroll.n_Message, o_Scroll.n_Code);
    EXPECT_EQ(ao_Got, o_Case.ao_Expected);
    // A click on a bar is no click in the client area.
    EXPECT_THAT(m_o_Log.an_Numbers(m_h_Pane), ::testing::Not(::testing::Contains(WM_LBUTTONDOWN)));
    // Puts a second of test time between one case's click and the next, so that they do not count
    // as one double click.
    o_TestApp().o_GetClock().v_Advance(1000);
  }
}

TEST_F(ScrollBars, AHeldArrowRepeatsAfterADelayUntilReleased)
{
  v_SetBar(SB_VERT, 0, 999, 100, 0);
  RECT so_Client;
  GetClientRect(m_h_Pane, &so_Client);
  // Inside the down arrow, 2 pixels from its end.
  const POINT so_Arrow{so_Client.right + 5, so_Client.bottom - 2};
  // Counts afresh at each call, since it refers to the list and keeps no number of its own.
  auto n_Lines = [&] {
    return std::count_if(m_ao_Scrolls.begin(), m_ao_Scrolls.end(),
                         [](const st_Scroll& o_Scroll) { return o_Scroll.n_Code == SB_LINEDOWN; });
  };
  CT_TestInput::sv_MouseDown(m_h_Pane, so_Arrow.x, so_Arrow.y);
  v_Pump();
  // The press itself scrolls one line, before any time has passed.
  EXPECT_EQ(n_Lines(), 1);
  struct st_Step
  {
    int i_Advance;
    long i_Lines;  // in all, after the step
  };
  // After 300 ms the first repeat is still held back; at 400 ms in all it has come, and from then
  // on 50 ms bring one line more.
  const st_Step ao_Steps[] = {{300, 1}, {100, 2}, {50, 3}, {50, 4}};
  for (const st_Step& o_Step : ao_Steps)
  {
    o_TestApp().o_GetClock().v_Advance(static_cast<uint64_t>(o_Step.i_Advance));
    v_Pump();
    EXPECT_EQ(n_Lines(), o_Step.i_Lines);
  }
  // Off the arrow it holds still; released, it stops.
  CT_TestInput::sv_MouseMove(m_h_Pane, 20, 20, Qt::LeftButton);
  // The button is still down and a whole repeat interval passes, but the pointer has left the
  // arrow, so the count stays at 4.
  o_TestApp().o_GetClock().v_Advance(50);
  v_Pump();
  EXPECT_EQ(n_Lines(), 4);
  CT_TestInput::sv_MouseUp(m_h_Pane, 20, 20);
  v_Pump();
  // The end is reported even though the button was released away from the bar.
  EXPECT_EQ(m_ao_Scrolls.back().n_Code, SB_ENDSCROLL);
  o_TestApp().o_GetClock().v_Advance(1000);
  v_Pump();
  EXPECT_EQ(n_Lines(), 4);
  // The repeats run on the test clock, yet the window must not see the timer behind them as a
  // message of its own.
  EXPECT_THAT(m_o_Log.an_Numbers(m_h_Pane), ::testing::Not(::testing::Contains(WM_TIMER)));
}

TEST_F(ScrollBars, TheWheelOverAHiddenBarScrollsNothing)
{
  // Styled for a bar, but the text fits: the bar is hidden.
  v_SetBar(SB_VERT, 0, 99, 150, 0);
  // The 100 values fit in a page of 150, so the style bit is gone as well. If it were still set,
  // the test would say nothing about a hidden bar.
  ASSERT_EQ(GetWindowLongPtrW(m_h_Pane, GWL_STYLE) & WS_VSCROLL, 0);
  // Hiding the bar has already sent messages; the log should hold only what the wheel causes.
  m_o_Log.v_Clear();
  CT_TestInput::sv_Wheel(m_h_Pane, 20, 20, -1);
  v_Pump();
  EXPECT_THAT(m_ao_Scrolls, IsEmpty());
  // The wheel message itself came, and went on to the parent, which has
  // no bar either.
  EXPECT_THAT(m_o_Log.an_Numbers(m_h_Pane), ::testing::Contains(WM_MOUSEWHEEL));
  EXPECT_THAT(m_o_Log.an_Numbers(m_h_Top), ::testing::Contains(WM_MOUSEWHEEL));
}
