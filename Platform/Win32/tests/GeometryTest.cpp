// Where windows are, how they show, and which top-level window is active.
#include "Harness.h"

#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/QtBridge.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/Window.h"

#include <QApplication>
#include <QWidget>

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// Checks window geometry, showing, activation, capture and the Qt widgets behind top-level
// windows. Windows are made with the class of a message log, so a test can act, then compare both
// the resulting state and the messages sent, often with their order. The log gathers from all
// windows of the test and is cleared just before the step under study, or creation messages would
// be counted too. What comes from the desktop or from Qt takes effect only once the test
// application is pumped.
class Geometry : public Win32Test
{
protected:
  HWND h_Make(DWORD n_Style, DWORD n_ExStyle = 0, HWND h_Parent = nullptr, RECT so_Rect = RECT{10, 20, 110, 100})
  {
    // The rectangle holds edges while CreateWindowExW wants a position and a size. The default
    // gives a window of 100 by 80 at (10, 20), the starting point of the sums in the tests.
    return CreateWindowExW(n_ExStyle, m_o_Log.qcuz_GetClass(), nullptr, n_Style, so_Rect.left, so_Rect.top,
                           so_Rect.right - so_Rect.left, so_Rect.bottom - so_Rect.top, h_Parent, nullptr, nullptr,
                           nullptr);
  }
  // Picks one window's messages in the order they came and keeps the WPARAM, for tests where the
  // argument matters as well as the number.
  std::vector<std::pair<UINT, WPARAM>> ao_Logged(HWND h_Window) const
  {
    std::vector<std::pair<UINT, WPARAM>> ao_Out;
    for (const st_LoggedMessage& o_Message : m_o_Log.ao_Get())
      if (o_Message.h_Window == h_Window)
        ao_Out.emplace_back(o_Message.n_Message, o_Message.w);
    return ao_Out;
  }
  CT_MessageLog m_o_Log;
};

// Returning TRUE keeps the enumeration going; the vector arrives through the LPARAM.
BOOL CALLBACK b_Collect(HWND h_Window, LPARAM l)
{
  reinterpret_cast<std::vector<HWND>*>(l)->push_back(h_Window);
  return TRUE;
}
}  // namespace

TEST_F(Geometry, FramesTakeTheirWidthsFromTheClientArea)
{
  const HWND h_Parent = h_Make(WS_POPUP);
  struct st_Case
  {
    const char* qccz_Name;
    DWORD n_Style;
    DWORD n_ExStyle;
    bool b_Child;
    LONG i_Width;
    LONG i_Height;
  };
  // Each frame part is taken from the outer 100 by 80. A border costs 1 pixel a side, a client
  // edge 2, a thick frame 4, a scroll bar 16 along its edge and the caption 19. Border and edge
  // together leave 100 - 2 - 4 = 94 by 74; the overlapped window keeps 92 by 80 - 8 - 19 = 53.
  const st_Case ao_Cases[] = {
    {"plain child", WS_CHILD, 0, true, 100, 80},
    {"bordered child", WS_CHILD | WS_BORDER, 0, true, 98, 78},
    {"client edge", WS_CHILD, WS_EX_CLIENTEDGE, true, 96, 76},
    {"border and edge", WS_CHILD | WS_BORDER, WS_EX_CLIENTEDGE, true, 94, 74},
    {"border and vertical bar", WS_CHILD | WS_BORDER | WS_VSCROLL, 0, true, 98 - 16, 78},
    {"edge and both bars", WS_CHILD | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, true, 96 - 16, 76 - 16},
    {"thick frame popup", WS_POPUP | WS_THICKFRAME, 0, false, 92, 72},
    {"overlapped window", WS_OVERLAPPEDWINDOW, 0, false, 92, 80 - 8 - 19},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    const HWND h_Window = h_Make(o_Case.n_Style, o_Case.n_ExStyle, o_Case.b_Child ? h_Parent : nullptr);
    RECT so_Client;
    ASSERT_TRUE(GetClientRect(h_Window, &so_Client));
    EXPECT_EQ(so_Client, (RECT{0, 0, o_Case.i_Width, o_Case.i_Height}));
    DestroyWindow(h_Window);
  }
  DestroyWindow(h_Parent);
}

TEST_F(Geometry, AChangedFrameTakesEffectWithFrameChanged)
{
  const HWND h_Parent = h_Make(WS_POPUP);
  const HWND h_Window = h_Make(WS_CHILD, 0, h_Parent);
  m_o_Log.v_Clear();
  // Changing the styles only stores them: no message is sent until SetWindowPos is told that the
  // frame changed.
  SetWindowLongPtrW(h_Window, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
  SetWindowLongPtrW(h_Window, GWL_STYLE, WS_CHILD | WS_BORDER);
  EXPECT_THAT(ao_Logged(h_Window), IsEmpty());
  // Position, size and order are all excluded by the flags, so the zeros mean nothing and only the
  // frame is worked out again.
  SetWindowPos(h_Window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  RECT so_Client;
  GetClientRect(h_Window, &so_Client);
  EXPECT_EQ(so_Client, (RECT{0, 0, 94, 74}));
  const std::vector<st_LoggedMessage>& ao_Got = m_o_Log.ao_Get();
  // Other messages may surround WM_SIZE, so it is searched for. Its LPARAM carries the new client
  // size, 94 by 74, although the outer size stayed the same.
  const auto it = std::find_if(ao_Got.begin(), ao_Got.end(), [&](const st_LoggedMessage& o_Message) {
    return o_Message.h_Window == h_Window && o_Message.n_Message == WM_SIZE;
  });
  ASSERT_NE(it, ao_Got.end());
  EXPECT_EQ(it->l, MAKELPARAM(94, 74));
  DestroyWindow(h_Parent);
}

TEST_F(Geometry, CoordinatesMapThroughParentsAndFrames)
{
  const HWND h_Parent = h_Make(WS_POPUP | WS_BORDER, 0, nullptr, RECT{100, 50, 400, 300});
  const HWND h_Child = h_Make(WS_CHILD, WS_EX_CLIENTEDGE, h_Parent, RECT{10, 20, 60, 70});
  POINT so_Point{0, 0};
  ClientToScreen(h_Child, &so_Point);
  // From the screen inwards: the parent's left edge, its border of 1, the child's offset in the
  // parent's client area, and the child's client edge of 2, which makes 113.
  EXPECT_EQ(so_Point.x, 100 + 1 + 10 + 2);
  EXPECT_EQ(so_Point.y, 50 + 1 + 20 + 2);
  ScreenToClient(h_Child, &so_Point);
  EXPECT_EQ(so_Point.x, 0);
  RECT so_Window;
  GetWindowRect(h_Child, &so_Window);
  // The outer rectangle stops before the child's own edge: 100 + 1 + 10 = 111 across and 50 + 1 +
  // 20 = 71 down, then 50 pixels each way.
  EXPECT_EQ(so_Window, (RECT{111, 71, 161, 121}));
  POINT ao_Points[2] = {{0, 0}, {5, 5}};
  // Between child and parent the parent's border does not count, as both ends are client areas: 10
  // + 2 = 12 and 20 + 2 = 22. The return value packs this same offset into one number.
  const int i_Offset = MapWindowPoints(h_Child, h_Parent, ao_Points, 2);
  EXPECT_EQ(ao_Points[1].x, 5 + 12);
  EXPECT_EQ(ao_Points[1].y, 5 + 22);
  EXPECT_EQ(i_Offset, MAKELPARAM(12, 22));
  DestroyWindow(h_Parent);
}

TEST_F(Geometry, MovingAndSizingSendOnlyWhatChanged)
{
  const HWND h_Window = h_Make(WS_POPUP);
  struct st_Case
  {
    const char* qccz_Name;
    RECT so_To;
    std::vector<UINT> an_Expected;
  };
  // The cases build on each other, each starting where the one before left the window. The last
  // repeats the rectangle of the third, so nothing changes and no message is expected.
  const st_Case ao_Cases[] = {
    {"move", RECT{30, 20, 130, 100}, {WM_MOVE}},
    {"size", RECT{30, 20, 200, 100}, {WM_SIZE}},
    {"both", RECT{0, 0, 50, 50}, {WM_MOVE, WM_SIZE}},
    {"neither", RECT{0, 0, 50, 50}, {}},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    m_o_Log.v_Clear();
    MoveWindow(h_Window, o_Case.so_To.left, o_Case.so_To.top, o_Case.so_To.right - o_Case.so_To.left,
               o_Case.so_To.bottom - o_Case.so_To.top, TRUE);
    EXPECT_EQ(m_o_Log.an_Numbers(h_Window), o_Case.an_Expected);
  }
  m_o_Log.v_Clear();
  // The odd values must be ignored because the flags exclude move and size.
  SetWindowPos(h_Window, nullptr, 99, 99, 99, 99, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_THAT(m_o_Log.an_Numbers(h_Window), IsEmpty());
  DestroyWindow(h_Window);
}

TEST_F(Geometry, ShowingMinimisingMaximisingAndRestoring)
{
  const HWND h_Window = h_Make(WS_OVERLAPPEDWINDOW);
  RECT so_Original;
  GetWindowRect(h_Window, &so_Original);
  m_o_Log.v_Clear();
  // ShowWindow returns whether the window was visible before, not whether it worked, so the first
  // showing gives FALSE and the hiding at the end TRUE.
  EXPECT_FALSE(ShowWindow(h_Window, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(h_Window));
  EXPECT_EQ(GetForegroundWindow(), h_Window);
  EXPECT_THAT(m_o_Log.an_Numbers(h_Window), ElementsAre(WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS));

  m_o_Log.v_Clear();
  ShowWindow(h_Window, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(h_Window));
  RECT so_Client;
  GetClientRect(h_Window, &so_Client);
  // A minimised window has an empty client area, while its placement still reports the rectangle
  // it will return to.
  EXPECT_EQ(so_Client, (RECT{0, 0, 0, 0}));
  const auto ao_Min = ao_Logged(h_Window);
  EXPECT_NE(std::find(ao_Min.begin(), ao_Min.end(), std::make_pair(WM_SIZE, SIZE_MINIMIZED)), ao_Min.end());
  WINDOWPLACEMENT so_Placement{};
  GetWindowPlacement(h_Window, &so_Placement);
  EXPECT_EQ(so_Placement.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
  EXPECT_EQ(so_Placement.rcNormalPosition, so_Original);

  ShowWindow(h_Window, SW_RESTORE);
  EXPECT_FALSE(IsIconic(h_Window));
  RECT so_Back;
  GetWindowRect(h_Window, &so_Back);
  EXPECT_EQ(so_Back, so_Original);

  ShowWindow(h_Window, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(h_Window));
  GetClientRect(h_Window, &so_Client);
  // The client area, not the outer rectangle, is as wide as the screen.
  EXPECT_EQ(so_Client.right, 1024);  // the frame lies outside the screen
  GetWindowPlacement(h_Window, &so_Placement);
  EXPECT_EQ(so_Placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));

  // A placement kept and given back restores where the window was.
  so_Placement.showCmd = SW_SHOWNORMAL;
  so_Placement.rcNormalPosition = RECT{5, 5, 205, 105};
  // One call both ends the maximised state and moves the window, as the placement carries the show
  // command and the normal rectangle together.
  SetWindowPlacement(h_Window, &so_Placement);
  EXPECT_FALSE(IsZoomed(h_Window));
  GetWindowRect(h_Window, &so_Back);
  EXPECT_EQ(so_Back, (RECT{5, 5, 205, 105}));

  m_o_Log.v_Clear();
  EXPECT_TRUE(ShowWindow(h_Window, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(h_Window));
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  // Hiding the active window announces the hiding first, then takes activation, then focus. The 0
  // with WM_KILLFOCUS says that no window receives the focus.
  EXPECT_THAT(ao_Logged(h_Window),
              ElementsAre(std::make_pair(WM_SHOWWINDOW, WPARAM{FALSE}),
                          std::make_pair(WM_ACTIVATE, WPARAM{WA_INACTIVE}), std::make_pair(WM_KILLFOCUS, WPARAM{0})));
  DestroyWindow(h_Window);
}

TEST_F(Geometry, ActivationMovesBetweenTopLevelWindows)
{
  const HWND h_A = h_Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  const HWND h_B = h_Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  const HWND h_Child = h_Make(WS_CHILD | WS_VISIBLE, 0, h_A);
  // Both were created visible, and the later one took the activation from the first.
  EXPECT_EQ(GetForegroundWindow(), h_B);
  m_o_Log.v_Clear();
  EXPECT_TRUE(SetForegroundWindow(h_Child));  // its top-level window is activated
  EXPECT_EQ(GetForegroundWindow(), h_A);
  // The focus leaves with the activation and comes with it.
  ASSERT_EQ(m_o_Log.ao_Get().size(), 4u);
  // The four messages form two pairs: the old window loses activation and then focus, after which
  // the new one gains both. Each activation message names the other window in its LPARAM, B being
  // told of A and A of B.
  EXPECT_EQ(m_o_Log.ao_Get()[0].h_Window, h_B);
  EXPECT_EQ(m_o_Log.ao_Get()[0].w, WPARAM{WA_INACTIVE});
  EXPECT_EQ(m_o_Log.ao_Get()[0].l, reinterpret_cast<LPARAM>(h_A));
  EXPECT_EQ(m_o_Log.ao_Get()[1].h_Window, h_B);
  EXPECT_EQ(m_o_Log.ao_Get()[1].n_Message, WM_KILLFOCUS);
  EXPECT_EQ(m_o_Log.ao_Get()[2].h_Window, h_A);
  EXPECT_EQ(m_o_Log.ao_Get()[2].l, reinterpret_cast<LPARAM>(h_B));
  EXPECT_EQ(m_o_Log.ao_Get()[3].h_Window, h_A);
  EXPECT_EQ(m_o_Log.ao_Get()[3].n_Message, WM_SETFOCUS);
  // Activation was requested through the child, yet the focus goes to the top-level window itself.
  EXPECT_EQ(GetFocus(), h_A);

  // A window shown without activation leaves it where it is.
  const HWND h_C = h_Make(WS_POPUP);
  ShowWindow(h_C, SW_SHOWNOACTIVATE);
  EXPECT_EQ(GetForegroundWindow(), h_A);

  // What the desktop reports of the layer's own requests changes nothing.
  for (int i = 0; i < 3; ++i)
    CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(GetForegroundWindow(), h_A);

  // The application's state reaches every top-level window.
  m_o_Log.v_Clear();
  CT_Win32TestApp::sv_SetApplicationActive(false);
  CT_Win32TestApp::sv_PumpUntilIdle();
  // Only WM_ACTIVATEAPP is expected here. The child logs nothing, because the message goes to
  // top-level windows alone.
  EXPECT_THAT(m_o_Log.an_Numbers(h_A), ElementsAre(WM_ACTIVATEAPP));
  EXPECT_THAT(ao_Logged(h_B), ElementsAre(std::make_pair(WM_ACTIVATEAPP, WPARAM{FALSE})));
  EXPECT_THAT(ao_Logged(h_Child), IsEmpty());
  // Put back before leaving, since the application is shared and later tests expect it to be
  // active.
  CT_Win32TestApp::sv_SetApplicationActive(true);
  CT_Win32TestApp::sv_PumpUntilIdle();
  for (HWND h_Window : {h_A, h_B, h_C})
    DestroyWindow(h_Window);
}

TEST_F(Geometry, TheWindowManagersCloseAsksTheWindow)
{
  const HWND h_Window = h_Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  QWidget* pco_Widget = QLX_GetWindowWidget(h_Window);
  ASSERT_NE(pco_Widget, nullptr);
  m_o_Log.v_Clear();
  // Closes the widget as a window manager would, without any call of the window layer.
  pco_Widget->close();
  EXPECT_TRUE(IsWindow(h_Window));  // nothing happens outside the loop
  CT_Win32TestApp::sv_PumpUntilIdle();
  const std::vector<UINT> an_Got = m_o_Log.an_Numbers(h_Window);
  // At least two, because destroying the window may log more. The first two show the path: the
  // request arrives as a system command, whose default handling sends WM_CLOSE, and that in turn
  // destroys the window.
  ASSERT_GE(an_Got.size(), 2u);
  EXPECT_EQ(an_Got[0], WM_SYSCOMMAND);
  EXPECT_EQ(an_Got[1], WM_CLOSE);
  EXPECT_FALSE(IsWindow(h_Window));
}

TEST_F(Geometry, EnablingStackingAndTopmost)
{
  const HWND h_Parent = h_Make(WS_POPUP);
  const HWND h_First = h_Make(WS_CHILD, 0, h_Parent);
  const HWND h_Second = h_Make(WS_CHILD, 0, h_Parent);
  m_o_Log.v_Clear();
  // The result tells whether the window was disabled before the call. Three calls therefore lead
  // to two WM_ENABLE messages, as the repeated one changes nothing.
  EXPECT_FALSE(EnableWindow(h_First, FALSE));  // was enabled
  EXPECT_TRUE(EnableWindow(h_First, FALSE));   // already disabled: no message
  EXPECT_FALSE(IsWindowEnabled(h_First));
  EXPECT_TRUE(EnableWindow(h_First, TRUE));
  EXPECT_THAT(ao_Logged(h_First),
              ElementsAre(std::make_pair(WM_ENABLE, WPARAM{FALSE}), std::make_pair(WM_ENABLE, WPARAM{TRUE})));

  std::vector<HWND> ah_Order;
  SetWindowPos(h_Second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EnumChildWindows(h_Parent, b_Collect, reinterpret_cast<LPARAM>(&ah_Order));
  // Children are listed from the top of the stack down, so the raised one comes first.
  EXPECT_THAT(ah_Order, ElementsAre(h_Second, h_First));

  SetWindowPos(h_Parent, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Being topmost shows in two places that must agree, the extended style and the flag of the Qt
  // widget.
  EXPECT_NE(GetWindowLongPtrW(h_Parent, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_TRUE(QLX_GetWindowWidget(h_Parent)->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  SetWindowPos(h_Parent, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetWindowLongPtrW(h_Parent, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  DestroyWindow(h_Parent);
}

// A top-level window that moves, by SetWindowPos or by the desktop, takes
// the mouse capture back from a window inside it (a drag or a dropped list
// does not stay behind); the capture of the moving window itself, of
// another top-level window, and any capture through a mere resize stay.
TEST_F(Geometry, AMovedWindowTakesTheCaptureFromTheWindowsInside)
{
  // Top, child and grandchild form one tree, so the capture can be held at each depth; h_Other
  // stands outside it.
  const HWND h_Top = h_Make(WS_POPUP | WS_VISIBLE, 0, nullptr, RECT{100, 100, 300, 300});
  const HWND h_Child = h_Make(WS_CHILD | WS_VISIBLE, 0, h_Top);
  const HWND h_Grandchild = h_Make(WS_CHILD | WS_VISIBLE, 0, h_Child, RECT{0, 0, 20, 20});
  const HWND h_Other = h_Make(WS_POPUP | WS_VISIBLE, 0, nullptr, RECT{500, 100, 600, 200});
  enum e_How
  {
    e_ByCall,
    e_ByDesktop,
    e_SizeOnly,
  };
  struct st_Case
  {
    const char* qccz_Name;
    HWND h_Holder;
    e_How e_Move;
    bool b_Released;
  };
  // The first two rows lose the capture, one through each way of moving and at a different depth.
  // The other three keep it, each for a reason of its own: no move, the holder is the moving
  // window, or the holder is not inside it.
  const st_Case ao_Cases[] = {
    {"a child, moved by a call", h_Child, e_ByCall, true},
    {"a grandchild, moved by the desktop", h_Grandchild, e_ByDesktop, true},
    {"a child, sized only", h_Child, e_SizeOnly, false},
    {"the window itself", h_Top, e_ByCall, false},
    {"another top-level window", h_Other, e_ByDesktop, false},
  };
  int i_Step = 0;
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    // The capture is set before the log is cleared, so messages caused by taking it are not
    // counted against the move.
    SetCapture(o_Case.h_Holder);
    m_o_Log.v_Clear();
    RECT so_Rect{};
    GetWindowRect(h_Top, &so_Rect);
    // The shift grows with each case: 10, 20, 30 and so on. For the sizing case it gives a width
    // of 230, which differs from the former 200, so there is a real change of size.
    const int i_Shift = 10 * ++i_Step;
    if (o_Case.e_Move == e_ByDesktop)
    {
      QWidget* pco_Widget = QLX_GetWindowWidget(h_Top);
      ASSERT_NE(pco_Widget, nullptr);
      // Moves the widget directly, past SetWindowPos, as a user dragging the window would. The
      // layer learns of it while the queue is pumped.
      pco_Widget->move(pco_Widget->pos() + QPoint(i_Shift, 0));
      CT_Win32TestApp::sv_PumpUntilIdle();
    }
    else if (o_Case.e_Move == e_ByCall)
      SetWindowPos(h_Top, nullptr, so_Rect.left + i_Shift, so_Rect.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    else
      SetWindowPos(h_Top, nullptr, 0, 0, 200 + i_Shift, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT so_After{};
    GetWindowRect(h_Top, &so_After);
    // Makes sure the step really moved the window, or left it in place when only sized; otherwise
    // a kept capture would prove nothing.
    EXPECT_EQ(so_After.left - so_Rect.left, o_Case.e_Move == e_SizeOnly ? 0 : i_Shift);
    EXPECT_EQ(GetCapture(), o_Case.b_Released ? nullptr : o_Case.h_Holder);
    const std::vector<UINT> an_Holder = m_o_Log.an_Numbers(o_Case.h_Holder);
    // Exactly one notice when the capture is lost: neither silence nor a repeat will do.
    EXPECT_EQ(std::count(an_Holder.begin(), an_Holder.end(), WM_CAPTURECHANGED), o_Case.b_Released ? 1 : 0);
    // Leaves no holder behind, so the next case begins without a capture.
    ReleaseCapture();
  }
  // The child and grandchild go with h_Top.
  for (HWND h_Window : {h_Top, h_Other})
    DestroyWindow(h_Window);
}

namespace
{
// What Qt warned of while v_KeepQtWarning was its message handler.
std::vector<std::string> sao_QtWarnings;
// Qt takes a plain function here, with no place for a context pointer, so the texts are gathered
// in a variable of the file.
void v_KeepQtWarning(QtMsgType, const QMessageLogContext&, const QString& o_Text)
{
  sao_QtWarnings.push_back(o_Text.toStdString());
}
}  // namespace

// The widget of a top-level window: on a desktop a window never activated
// and without a caption is left alone by the window manager (a tooltip to
// Qt), one with a caption keeps the manager's frame and takes no keyboard
// from it, a tool window is a tool window. Without a desktop every one is
// a plain window (Qt would raise a tool window or tooltip at each showing,
// which such a platform cannot do). A click into a window never activated
// does not activate it (its windows answer MA_NOACTIVATE), nor does showing
// it, for the layer and for Qt.
TEST_F(Geometry, TopLevelWidgetsFollowTheStylesAndThePlatform)
{
  struct st_Case
  {
    const char* qccz_Name;
    DWORD n_Style;
    DWORD n_ExStyle;
    Qt::WindowType e_OnDesktop;
    bool b_NoFocusOnDesktop;
  };
  // The third row has both the tool window and the no-activate style and is expected to be a
  // tooltip, so the missing caption together with no-activate outweighs the tool style. The fourth
  // differs by its caption and stays an ordinary window that refuses the focus.
  const st_Case ao_Cases[] = {
    {"plain", WS_OVERLAPPEDWINDOW, 0, Qt::Window, false},
    {"tool window", WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW, Qt::Tool, false},
    {"never activated", WS_POPUP | WS_BORDER, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, Qt::ToolTip, false},
    {"never activated, captioned", WS_OVERLAPPEDWINDOW, WS_EX_NOACTIVATE, Qt::Window, true},
  };
  const HWND h_Active = h_Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  CT_Win32TestApp::sv_PumpUntilIdle();
  // Without an active window at the start, the checks that showing another one does not take its
  // place would mean nothing.
  ASSERT_EQ(QApplication::activeWindow(), QLX_GetWindowWidget(h_Active));
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    const HWND h_Window = h_Make(o_Case.n_Style, o_Case.n_ExStyle);
    // The flags are asked for as if there were a desktop, which the tests themselves lack; this is
    // how both branches can be checked in one run.
    const Qt::WindowFlags n_Desktop(QFlag(CT_Win32TestApp::si_TopLevelFlags(h_Window, true)));
    // The window types of Qt share bits, Tool and ToolTip both including that of Window, so the
    // whole type field is compared instead of testing one flag.
    EXPECT_EQ(n_Desktop & Qt::WindowType_Mask, o_Case.e_OnDesktop);
    EXPECT_EQ(n_Desktop.testFlag(Qt::WindowDoesNotAcceptFocus), o_Case.b_NoFocusOnDesktop);
    // WS_CAPTION is made of two bits, one of which is WS_BORDER. The bordered popup has just that
    // one, so only a comparison with the full value tells it has no caption.
    EXPECT_EQ(n_Desktop.testFlag(Qt::FramelessWindowHint), (o_Case.n_Style & WS_CAPTION) != WS_CAPTION);
    const Qt::WindowFlags n_Offscreen(QFlag(CT_Win32TestApp::si_TopLevelFlags(h_Window, false)));
    EXPECT_EQ(n_Offscreen & Qt::WindowType_Mask, Qt::Window);
    EXPECT_EQ(QLX_GetWindowWidget(h_Window)->windowType(), Qt::Window);  // the tests have no desktop

    if ((o_Case.n_ExStyle & WS_EX_NOACTIVATE) != 0)
    {
      const HWND h_Child = h_Make(WS_CHILD | WS_VISIBLE, 0, h_Window, RECT{0, 0, 20, 20});
      // Asked of a child, as a click would be, with the top-level window in the WPARAM and the hit
      // area and mouse message in the LPARAM. The child has no such style itself; the answer has
      // to come from the window above it.
      EXPECT_EQ(SendMessageW(h_Child, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(h_Window),
                             MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
                MA_NOACTIVATE);
    }
    sao_QtWarnings.clear();
    const QtMessageHandler pf_Before = qInstallMessageHandler(v_KeepQtWarning);
    ShowWindow(h_Window, SW_SHOWNOACTIVATE);
    CT_Win32TestApp::sv_PumpUntilIdle();
    // The former handler returns before the checks, so that only warnings from showing the window
    // are gathered and later ones go their usual way.
    qInstallMessageHandler(pf_Before);
    EXPECT_THAT(sao_QtWarnings, IsEmpty());  // nothing asked that the platform cannot do
    // The layer and Qt each keep their own idea of the active window, so both are checked.
    EXPECT_EQ(GetForegroundWindow(), h_Active);
    EXPECT_EQ(QApplication::activeWindow(), QLX_GetWindowWidget(h_Active));
    DestroyWindow(h_Window);
  }
  DestroyWindow(h_Active);
}
