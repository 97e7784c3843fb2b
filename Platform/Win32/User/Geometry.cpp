// Where windows are and whether they show: rectangles, coordinates, moving,
// showing, minimising and maximising, activation and enabling.
#include "Platform/Win32/User/WindowTable.h"

#include "Platform/Win32/Menu/MenuInt.h"

#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/SystemTables.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace qlx_win32
{
namespace
{
// Keeps the rectangle, frame, visibility and activation of each window and passes changes on to
// its Qt widget and its window procedure. The stored rectangle is in screen coordinates for a
// top-level window and in the parent's client coordinates for a child; the client area is worked
// out from it by taking off the insets. Moves and sizes go through v_ApplyRect to v_AfterGeometry,
// showing and hiding through v_SetVisible, and activation through v_Activate. Messages sent on the
// way can run handlers that destroy the window, which is why handles are looked up again with
// pso_Peek after them.
bool b_ManagedFrame(const st_Window& o_Window)
{
  return !o_Window.b_IsChild() && !o_Window.b_Desktop && (o_Window.n_Style & WS_CAPTION) == WS_CAPTION;
}

// Tested from the sizing frame down, since the bits overlap: WS_CAPTION holds both WS_DLGFRAME and
// WS_BORDER, so a captioned window without a sizing frame must get the dialog frame's width, not
// the border's.
int i_FrameWidth(const st_Window& o_Window)
{
  if ((o_Window.n_Style & WS_THICKFRAME) != 0)
    return GetSystemMetrics(SM_CXFRAME);
  if ((o_Window.n_Style & WS_DLGFRAME) != 0)
    return GetSystemMetrics(SM_CXDLGFRAME);
  if ((o_Window.n_Style & WS_BORDER) != 0)
    return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

st_Insets so_Add(st_Insets o_A, const st_Insets& o_B)
{
  o_A.i_Left += o_B.i_Left;
  o_A.i_Top += o_B.i_Top;
  o_A.i_Right += o_B.i_Right;
  o_A.i_Bottom += o_B.i_Bottom;
  return o_A;
}

// The two parts do not overlap: b_ManagedFrame decides whether the frame's width is counted as
// drawn in the widget or as the window manager's.
st_Insets so_AllInsets(const st_Window& o_Window)
{
  return so_Add(so_DrawnInsets(o_Window), so_ManagerInsets(o_Window));
}

// The client area as the window last knew it: its surface follows every
// change, so a style changed behind the layer's back does not hide it.
RECT so_LastClient(const st_Window& o_Window)
{
  // Without a surface the old size counts as empty, so a client area that has any size is then
  // reported as a change.
  if (o_Window.pco_Surface == nullptr)
    return RECT{0, 0, 0, 0};
  return RECT{0, 0, o_Window.pco_Surface->width(), o_Window.pco_Surface->height()};
}

bool b_SameRect(const RECT& a, const RECT& b)
{
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
}  // namespace

// The rectangle must start at 0, 0, so that right and bottom are the width and height. 800 by 600
// gives 0x02580320: height in the high word, width in the low one.
LPARAM l_SizeParam(const RECT& so_Client)
{
  return MAKELPARAM(static_cast<WORD>(so_Client.right), static_cast<WORD>(so_Client.bottom));
}

// The client area's corner, on the screen for a top-level window and within the parent's client
// area for a child. Each word holds 16 bits, so -8 travels as 0xFFF8 and has to be read back as a
// signed short.
LPARAM l_MoveParam(HWND h_Window)
{
  POINT so_Origin = so_ClientOrigin(h_Window);
  st_Window* pso_Window = pso_Peek(h_Window);
  if (pso_Window != nullptr && pso_Window->b_IsChild())
  {
    const POINT so_ParentOrigin = so_ClientOrigin(pso_Window->h_Parent);
    so_Origin.x -= so_ParentOrigin.x;
    so_Origin.y -= so_ParentOrigin.y;
  }
  return MAKELPARAM(static_cast<WORD>(so_Origin.x), static_cast<WORD>(so_Origin.y));
}

// False on the two Qt platforms that have no desktop behind them; there the stacking of top-level
// windows is left alone and activation needs extra care.
bool b_RealDesktop()
{
  const QString o_Platform = QGuiApplication::platformName();
  return o_Platform != QLatin1String("offscreen") && o_Platform != QLatin1String("minimal");
}

// The space between the widget's edge and the client area. Positions that Qt gives relative to the
// widget need these insets taken off to become client coordinates.
st_Insets so_DrawnInsets(const st_Window& o_Window)
{
  st_Insets o_Insets = so_FrameInsets(o_Window);
  if (o_Window.b_Desktop)
    return o_Insets;
  // The bars stand beside the client area, inside the frame.
  if ((o_Window.n_Style & WS_VSCROLL) != 0)
    o_Insets.i_Right += GetSystemMetrics(SM_CXVSCROLL);
  if ((o_Window.n_Style & WS_HSCROLL) != 0)
    o_Insets.i_Bottom += GetSystemMetrics(SM_CYHSCROLL);
  // A menu bar stands above the client area, inside the frame.
  if (!o_Window.b_IsChild())
    o_Insets.i_Top += i_MenuBarHeight(o_Window.h_Self);
  return o_Insets;
}

st_Insets so_FrameInsets(const st_Window& o_Window)
{
  st_Insets o_Insets;
  if (o_Window.b_Desktop)
    return o_Insets;
  // A managed frame lies outside the widget and is counted by so_ManagerInsets; adding it here too
  // would take it off the client area twice. The client edge below is drawn in the widget in both
  // cases.
  if (!b_ManagedFrame(o_Window))
  {
    const int i_Frame = i_FrameWidth(o_Window);
    o_Insets = st_Insets{i_Frame, i_Frame, i_Frame, i_Frame};
  }
  if ((o_Window.n_ExStyle & WS_EX_CLIENTEDGE) != 0)
  {
    const int i_Edge = GetSystemMetrics(SM_CXEDGE);
    o_Insets = so_Add(o_Insets, st_Insets{i_Edge, i_Edge, i_Edge, i_Edge});
  }
  return o_Insets;
}

st_Insets so_ManagerInsets(const st_Window& o_Window)
{
  if (!b_ManagedFrame(o_Window))
    return st_Insets{};
  const int i_Frame = i_FrameWidth(o_Window);
  // With a frame of 4 and a caption of 20 this is 4 left, 24 top, 4 right and 4 bottom.
  return st_Insets{i_Frame, i_Frame + GetSystemMetrics(SM_CYCAPTION), i_Frame, i_Frame};
}

RECT so_ClientRect(const st_Window& o_Window)
{
  // A minimised window has no client area, whatever size its parked rectangle has.
  if (o_Window.b_Minimized)
    return RECT{0, 0, 0, 0};
  const st_Insets o_Insets = so_AllInsets(o_Window);
  const LONG i_Width = o_Window.so_Window.right - o_Window.so_Window.left - o_Insets.i_Left - o_Insets.i_Right;
  const LONG i_Height = o_Window.so_Window.bottom - o_Window.so_Window.top - o_Insets.i_Top - o_Insets.i_Bottom;
  // A window smaller than its own frame would give a negative size, so it is held at 0. For
  // example, a width of 400 with insets of 4 left and 20 right leaves 376, while a width of 10
  // leaves 0.
  return RECT{0, 0, std::max<LONG>(i_Width, 0), std::max<LONG>(i_Height, 0)};
}

// Climbs from child to parent, adding each one's position and insets. A top-level window at (100,
// 100) with insets 4 and 24 has its origin at (104, 124); a frameless child at (10, 10) in it has
// (114, 134). A handle without a window gives (0, 0), which lets a null handle stand for the
// screen.
POINT so_ClientOrigin(HWND h_Window)
{
  st_Window* pso_Window = pso_Peek(h_Window);
  if (pso_Window == nullptr || pso_Window->b_Desktop)
    return POINT{0, 0};
  const st_Insets o_Insets = so_AllInsets(*pso_Window);
  POINT so_Origin{pso_Window->so_Window.left + o_Insets.i_Left, pso_Window->so_Window.top + o_Insets.i_Top};
  if (pso_Window->b_IsChild())
  {
    const POINT so_Parent = so_ClientOrigin(pso_Window->h_Parent);
    so_Origin.x += so_Parent.x;
    so_Origin.y += so_Parent.y;
  }
  return so_Origin;
}

// Each window from here up to the first one that is not a child must have WS_VISIBLE. A child
// whose chain of parents breaks off before that counts as not showing.
bool b_IsShowing(HWND h_Window)
{
  for (st_Window* pso_Window = pso_Peek(h_Window); pso_Window != nullptr; pso_Window = pso_Peek(pso_Window->h_Parent))
  {
    if ((pso_Window->n_Style & WS_VISIBLE) == 0)
      return false;
    if (!pso_Window->b_IsChild())
      return true;
  }
  return false;
}

bool b_MatchesFilter(HWND h_Window, HWND h_Filter)
{
  if (h_Filter == nullptr)
    return true;
  // The filter value -1 picks only what belongs to no window at all; any other handle also takes
  // in the windows inside it.
  if (h_Filter == reinterpret_cast<HWND>(-1))
    return h_Window == nullptr;
  return h_Window == h_Filter || IsChild(h_Filter, h_Window);
}

namespace
{
// What follows a change of the window's rectangle or frame: the surface,
// the update region, the widget, WM_MOVE and WM_SIZE.
void v_AfterGeometry(HWND h_Window, const RECT& so_OldClient, const POINT& so_OldOrigin, WPARAM n_SizeKind)
{
  // Both callers have checked that the window exists and have already changed it, so the old
  // client area and origin must come in as arguments: they can no longer be worked out here.
  st_Window* pso_Window = pso_Peek(h_Window);
  // Minimising and maximising are reported with WM_SIZE even when the client size stays the same.
  const bool b_KindChanged = n_SizeKind != SIZE_RESTORED;
  const RECT so_NewClient = so_ClientRect(*pso_Window);
  const bool b_Sized = so_NewClient.right != so_OldClient.right || so_NewClient.bottom != so_OldClient.bottom;
  const POINT so_NewOrigin = so_ClientOrigin(h_Window);
  // Compared at the client area's corner, not the window's, because that is the position WM_MOVE
  // carries.
  const bool b_Moved = so_NewOrigin.x != so_OldOrigin.x || so_NewOrigin.y != so_OldOrigin.y;
  if (b_Sized)
  {
    // Done before invalidating and before the messages, so that a handler that draws finds a
    // surface of the new size.
    v_ResizeSurface(*pso_Window);
    const UINT n_ClassStyle = pso_Window->pso_Class ? pso_Window->pso_Class->n_Style : 0;
    const bool b_Redraw = ((n_ClassStyle & CS_HREDRAW) != 0 && so_NewClient.right != so_OldClient.right) ||
                          ((n_ClassStyle & CS_VREDRAW) != 0 && so_NewClient.bottom != so_OldClient.bottom);
    // The whole client area for a class that redraws on resizing, else only
    // what was not there before.
    QRegion o_New(0, 0, so_NewClient.right, so_NewClient.bottom);
    // Growing from 100 by 50 to 120 by 50 leaves only the strip from 100 to 120 to repaint;
    // shrinking leaves nothing. A class with CS_HREDRAW repaints all 120 by 50.
    if (!b_Redraw)
      o_New -= QRegion(0, 0, so_OldClient.right, so_OldClient.bottom);
    v_Invalidate(*pso_Window, o_New, true);
  }
  v_SyncWidgetGeometry(*pso_Window);
  // A top-level window moved while a window inside it holds the mouse
  // capture takes the capture back, as the desktop's move of a window does
  // on the system the program was written for: a dropped list or a drag in
  // progress does not stay behind where the window was.
  if (const HWND h_Capture = GetCapture();
      b_Moved && !pso_Window->b_IsChild() && h_Capture != nullptr && IsChild(h_Window, h_Capture))
    ReleaseCapture();
  if (b_Moved)
    SendMessageW(h_Window, WM_MOVE, 0, l_MoveParam(h_Window));
  // The WM_MOVE handler may have destroyed the window, so it is looked up once more before
  // WM_SIZE.
  if ((b_Sized || b_KindChanged) && pso_Peek(h_Window) != nullptr)
    SendMessageW(h_Window, WM_SIZE, n_SizeKind, l_SizeParam(so_NewClient));
}
}  // namespace

// Moves and sizes a window, keeps its surface and update region in step,
// and sends WM_MOVE and WM_SIZE for what changed.
void v_ApplyRect(HWND h_Window, const RECT& so_New, WPARAM n_SizeKind)
{
  st_Window* pso_Window = pso_Peek(h_Window);
  if (pso_Window == nullptr)
    return;
  // Both are computed from the stored rectangle and must be read before it is overwritten.
  const RECT so_OldClient = so_ClientRect(*pso_Window);
  const POINT so_OldOrigin = so_ClientOrigin(h_Window);
  // An unchanged rectangle needs no work, but the other size kinds go on, since their WM_SIZE is
  // still due.
  if (b_SameRect(pso_Window->so_Window, so_New) && n_SizeKind == SIZE_RESTORED)
    return;
  pso_Window->so_Window = so_New;
  // Keeps the stored rectangle from turning inside out: left 50 with right 30 is stored with right
  // 50, a width of 0.
  pso_Window->so_Window.right = std::max(so_New.right, so_New.left);
  pso_Window->so_Window.bottom = std::max(so_New.bottom, so_New.top);
  v_AfterGeometry(h_Window, so_OldClient, so_OldOrigin, n_SizeKind);
}

// The caller hands in the old client area because the styles have changed by now, and
// so_ClientRect would already answer for the new frame.
void v_FrameChanged(HWND h_Window, const RECT& so_OldClient, const POINT& so_OldOrigin)
{
  st_Window* pso_Window = pso_Peek(h_Window);
  if (pso_Window == nullptr)
    return;
  // The frame is drawn anew with the client area, and the children stand
  // where the new frame puts the client area.
  if (pso_Window->pco_Widget != nullptr)
    pso_Window->pco_Widget->update();
  // The children's stored rectangles are relative to the client area and stay as they are; only
  // their widgets have to move with it.
  for (HWND h_Child : pso_Window->ah_Children)
    if (st_Window* pso_Child = pso_Peek(h_Child))
      v_SyncWidgetGeometry(*pso_Child);
  v_AfterGeometry(h_Window, so_OldClient, so_OldOrigin, SIZE_RESTORED);
}

// Picks who becomes active when a window leaves: its owner if that can take it, else the window
// activated most recently. Windows that are hidden, minimised or being destroyed are passed over.
// Null means there is no heir, and v_Activate then leaves no window active.
HWND h_ActivationHeir(HWND h_Leaving)
{
  st_State& o_State = so_State();
  const auto b_Takes = [h_Leaving](HWND h) {
    const st_Window* pso = h != nullptr && h != h_Leaving ? pso_Peek(h) : nullptr;
    return pso != nullptr && !pso->b_Destroying && !pso->b_Minimized && (pso->n_Style & WS_VISIBLE) != 0;
  };
  const st_Window* pso_Leaving = pso_Peek(h_Leaving);
  if (pso_Leaving != nullptr && b_Takes(pso_Leaving->h_Owner))
    return pso_Leaving->h_Owner;
  for (auto it = o_State.ah_Activated.rbegin(); it != o_State.ah_Activated.rend(); ++it)
    if (b_Takes(*it))
      return *it;
  return nullptr;
}

// Makes a window active and tells the old one first, then the new one. With b_FromQt the toolkit
// has already activated the widget, so it is not asked again. A null or unknown handle only
// deactivates the present window.
void v_Activate(HWND h_Window, bool b_FromQt, WORD n_How)
{
  st_State& o_State = so_State();
  if (pso_Peek(h_Window) == nullptr)
    h_Window = nullptr;
  // The remembered handle may belong to a window destroyed since; it then counts as none, and no
  // message goes to it.
  const HWND h_Old = pso_Peek(o_State.h_Active) != nullptr ? o_State.h_Active : nullptr;
  if (h_Old == h_Window)
  {
    // Active for us, but the desktop may have given the keyboard to a
    // window of the toolkit's own meanwhile (a message box): asked again.
    st_Window* pso_Window = h_Window != nullptr ? pso_Peek(h_Window) : nullptr;
    if (!b_FromQt && pso_Window != nullptr && pso_Window->pco_Widget != nullptr &&
        !pso_Window->pco_Widget->isActiveWindow())
    {
      o_State.h_ActivationAsked = h_Window;
      pso_Window->pco_Widget->activateWindow();
    }
    return;
  }
  // Set before any message goes out, so a WM_ACTIVATE handler that calls GetActiveWindow sees the
  // new state.
  o_State.h_Active = h_Window;
  if (h_Window != nullptr)
  {
    // Taking the handle out first keeps it in the list once, with the latest at the end, where
    // h_ActivationHeir starts its search.
    std::erase(o_State.ah_Activated, h_Window);
    o_State.ah_Activated.push_back(h_Window);
  }
  if (h_Old != nullptr)
  {
    const bool b_Minimized = pso_Peek(h_Old)->b_Minimized;
    SendMessageW(h_Old, WM_ACTIVATE, MAKELPARAM(WA_INACTIVE, b_Minimized ? 1 : 0), reinterpret_cast<LPARAM>(h_Window));
    v_FocusLeaves(h_Old, h_Window);
  }
  // The old window's handlers may have destroyed the new window or activated another one. In that
  // case this call stops, so it does not announce an activation that no longer holds.
  if (h_Window != nullptr && pso_Peek(h_Window) != nullptr && o_State.h_Active == h_Window)
  {
    SendMessageW(h_Window, WM_ACTIVATE, n_How, reinterpret_cast<LPARAM>(h_Old));
    st_Window* pso_Window = pso_Peek(h_Window);
    if (!b_FromQt && pso_Window != nullptr && pso_Window->pco_Widget != nullptr)
    {
      // Also needed under a display without a window manager, where nothing
      // else gives the window the keyboard.
      if (b_RealDesktop())
        pso_Window->pco_Widget->raise();
      o_State.h_ActivationAsked = h_Window;
      pso_Window->pco_Widget->activateWindow();
    }
  }
}
}  // namespace qlx_win32

using namespace qlx_win32;

BOOL GetClientRect(HWND h_Window, RECT* pso_Rect)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr || pso_Rect == nullptr)
    return FALSE;
  *pso_Rect = so_ClientRect(*pso_Window);
  return TRUE;
}

BOOL GetWindowRect(HWND h_Window, RECT* pso_Rect)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr || pso_Rect == nullptr)
    return FALSE;
  RECT so_Rect = pso_Window->so_Window;
  if (pso_Window->b_IsChild())
  {
    // A child at (10, 10, 60, 30) whose parent's client area starts at (104, 124) is answered as
    // (114, 134, 164, 154).
    const POINT so_Parent = so_ClientOrigin(pso_Window->h_Parent);
    so_Rect = RECT{so_Rect.left + so_Parent.x, so_Rect.top + so_Parent.y, so_Rect.right + so_Parent.x,
                   so_Rect.bottom + so_Parent.y};
  }
  *pso_Rect = so_Rect;
  return TRUE;
}

BOOL ScreenToClient(HWND h_Window, POINT* pso_Point)
{
  if (pso_Find(h_Window) == nullptr || pso_Point == nullptr)
    return FALSE;
  const POINT so_Origin = so_ClientOrigin(h_Window);
  pso_Point->x -= so_Origin.x;
  pso_Point->y -= so_Origin.y;
  return TRUE;
}

BOOL ClientToScreen(HWND h_Window, POINT* pso_Point)
{
  if (pso_Find(h_Window) == nullptr || pso_Point == nullptr)
    return FALSE;
  const POINT so_Origin = so_ClientOrigin(h_Window);
  pso_Point->x += so_Origin.x;
  pso_Point->y += so_Origin.y;
  return TRUE;
}

// Shifts points from one client area to another; a null handle means the screen. From an origin at
// (104, 124) to one at (114, 134) the shift is -10, -10, so (15, 15) becomes (5, 5). The shift is
// also the result, x in the low word and y in the high one.
int MapWindowPoints(HWND h_From, HWND h_To, POINT* pso_Points, UINT n_Count)
{
  if ((h_From != nullptr && pso_Find(h_From) == nullptr) || (h_To != nullptr && pso_Find(h_To) == nullptr))
    return 0;
  // A result of 0 is also right when the two origins coincide, so the error is cleared to keep an
  // old one from making that look like a failure.
  SetLastError(ERROR_SUCCESS);
  const POINT so_From = so_ClientOrigin(h_From);
  const POINT so_To = so_ClientOrigin(h_To);
  const LONG i_Dx = so_From.x - so_To.x;
  const LONG i_Dy = so_From.y - so_To.y;
  for (UINT n = 0; pso_Points != nullptr && n < n_Count; ++n)
  {
    pso_Points[n].x += i_Dx;
    pso_Points[n].y += i_Dy;
  }
  return static_cast<int>(MAKELPARAM(static_cast<WORD>(i_Dx), static_cast<WORD>(i_Dy)));
}

BOOL MoveWindow(HWND h_Window, int x, int y, int cx, int cy, BOOL b_Repaint)
{
  // SWP_NOZORDER matters here: the null handle equals HWND_TOP and would otherwise bring the
  // window to the front.
  return SetWindowPos(h_Window, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (b_Repaint ? 0 : SWP_NOREDRAW));
}

namespace
{
void v_SetTopmost(st_Window& o_Window, bool b_Topmost)
{
  if (b_Topmost)
    o_Window.n_ExStyle |= WS_EX_TOPMOST;
  else
    o_Window.n_ExStyle &= ~WS_EX_TOPMOST;
  if (o_Window.pco_Widget != nullptr && !o_Window.b_IsChild())
  {
    // Read before the flag changes, because afterwards the widget is hidden in either case; a
    // window that was hidden must not appear.
    const bool b_Visible = o_Window.pco_Widget->isVisible();
    o_Window.pco_Widget->setWindowFlag(Qt::WindowStaysOnTopHint, b_Topmost);
    if (b_Visible)
      o_Window.pco_Widget->show();  // changing the flags hides a window
  }
}

// Changes the order of a child in its parent's list as well as the stacking of the widgets. The
// two topmost values set or clear the state and then go on as HWND_TOP.
void v_Restack(st_Window& o_Window, HWND h_After)
{
  if (h_After == HWND_TOPMOST || h_After == HWND_NOTOPMOST)
  {
    v_SetTopmost(o_Window, h_After == HWND_TOPMOST);
    h_After = HWND_TOP;
  }
  QWidget* pco_Widget = o_Window.pco_Widget;
  st_Window* pso_Parent = o_Window.b_IsChild() ? pso_Peek(o_Window.h_Parent) : nullptr;
  if (pso_Parent != nullptr)
  {
    // The list runs from front to back. With A, B, C, placing C after A gives A, C, B. The window
    // is taken out first so that it does not stand there twice.
    std::vector<HWND>& ah_Siblings = pso_Parent->ah_Children;
    std::erase(ah_Siblings, o_Window.h_Self);
    auto it = ah_Siblings.begin();
    if (h_After == HWND_BOTTOM)
      it = ah_Siblings.end();
    else if (h_After != HWND_TOP)
    {
      it = std::find(ah_Siblings.begin(), ah_Siblings.end(), h_After);
      // A handle that is not a sibling puts the window at the front.
      it = it == ah_Siblings.end() ? ah_Siblings.begin() : it + 1;
    }
    ah_Siblings.insert(it, o_Window.h_Self);
  }
  if (pco_Widget == nullptr || (!o_Window.b_IsChild() && !b_RealDesktop()))
    return;
  if (h_After == HWND_BOTTOM)
    pco_Widget->lower();
  else if (h_After == HWND_TOP)
    pco_Widget->raise();
  else if (st_Window* pso_After = pso_Peek(h_After); pso_After != nullptr && pso_After->pco_Widget != nullptr)
    pco_Widget->stackUnder(pso_After->pco_Widget);
}

// b_Activating: whether the showing activates the window (a window shown
// without it must not take the activation from Qt either).
void v_SetVisible(HWND h_Window, bool b_Visible, bool b_Activating = true)
{
  st_Window* pso_Window = pso_Peek(h_Window);
  // Nothing happens when the window already is as asked, so showing it twice does not repaint it
  // twice.
  if (pso_Window == nullptr || ((pso_Window->n_Style & WS_VISIBLE) != 0) == b_Visible)
    return;
  if (b_Visible)
  {
    pso_Window->n_Style |= WS_VISIBLE;
    // Nothing was kept of a hidden window's pixels on the system the
    // program was written for, so showing repaints it.
    v_Invalidate(*pso_Window, QRegion(0, 0, 1 << 24, 1 << 24), true);
  }
  else
  {
    // Cleared before the focus and the activation move on, so that neither finds this window still
    // marked as visible.
    pso_Window->n_Style &= ~WS_VISIBLE;
    v_FocusOnHide(h_Window);
    // Giving up the focus can run handlers that destroy the window.
    pso_Window = pso_Peek(h_Window);
    if (pso_Window == nullptr)
      return;
  }
  if (pso_Window->pco_Widget != nullptr)
  {
    const bool b_TopLevel = !pso_Window->b_IsChild();
    // Qt reads this attribute while showing, so it has to be set before setVisible.
    if (b_Visible && b_TopLevel)
      pso_Window->pco_Widget->setAttribute(Qt::WA_ShowWithoutActivating, !b_Activating);
    // Noted before the showing changes it, and held in a QPointer, which turns null if that widget
    // is deleted meanwhile.
    const QPointer<QWidget> pco_QtActive = QApplication::activeWindow();
    pso_Window->pco_Widget->setVisible(b_Visible);
    // Without a desktop Qt activates every window it shows, asked or not:
    // the window it had active takes the activation back.
    if (b_Visible && b_TopLevel && !b_Activating && !b_RealDesktop() && pco_QtActive != nullptr &&
        pco_QtActive != pso_Window->pco_Widget)
      pco_QtActive->activateWindow();
  }
  if (!b_Visible && so_State().h_Active == h_Window)
    v_Activate(h_ActivationHeir(h_Window), false);
}
}  // namespace

// The steps run in a fixed order: stacking, frame, rectangle, showing or hiding, activation. Each
// flag that starts with SWP_NO leaves its step out, and a window destroyed on the way still gives
// TRUE.
BOOL SetWindowPos(HWND h_Window, HWND h_InsertAfter, int x, int y, int cx, int cy, UINT n_Flags)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return FALSE;
  if (pso_Window->b_Desktop)
  {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if ((n_Flags & SWP_NOZORDER) == 0)
    v_Restack(*pso_Window, h_InsertAfter);
  RECT so_New = pso_Window->so_Window;
  // Moves the corner and keeps the size: (10, 10, 110, 60) moved to 20, 30 becomes (20, 30, 120,
  // 80). The size step below then works from the new corner.
  if ((n_Flags & SWP_NOMOVE) == 0)
    so_New = RECT{x, y, x + (so_New.right - so_New.left), y + (so_New.bottom - so_New.top)};
  if ((n_Flags & SWP_NOSIZE) == 0)
  {
    so_New.right = so_New.left + std::max(cx, 0);
    so_New.bottom = so_New.top + std::max(cy, 0);
  }
  if ((n_Flags & SWP_FRAMECHANGED) != 0)
  {
    // The caller changed the styles of the frame: the client area follows.
    const RECT so_OldClient = so_LastClient(*pso_Window);
    // The present origin is passed as the old one, so this step reports a changed client size but
    // no move.
    v_FrameChanged(h_Window, so_OldClient, so_ClientOrigin(h_Window));
    if ((pso_Window = pso_Peek(h_Window)) == nullptr)
      return TRUE;
  }
  // With both flags set the rectangle is not touched, and a mere change of stacking leaves a
  // maximised window maximised.
  if ((n_Flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
  {
    // A window moved by hand is no longer minimised or maximised.
    pso_Window->b_Minimized = pso_Window->b_Maximized = false;
    v_ApplyRect(h_Window, so_New, SIZE_RESTORED);
  }
  if ((n_Flags & SWP_SHOWWINDOW) != 0)
    v_SetVisible(h_Window, true, (n_Flags & SWP_NOACTIVATE) == 0);
  if ((n_Flags & SWP_HIDEWINDOW) != 0)
    v_SetVisible(h_Window, false);
  pso_Window = pso_Peek(h_Window);
  if (pso_Window != nullptr && (n_Flags & SWP_NOACTIVATE) == 0 && !pso_Window->b_IsChild() &&
      (pso_Window->n_Style & WS_VISIBLE) != 0)
    v_Activate(h_Window, false);
  return TRUE;
}

// Answers whether the window was visible before the call, not whether the call worked.
BOOL ShowWindow(HWND h_Window, int i_Command)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return FALSE;
  const bool b_WasVisible = (pso_Window->n_Style & WS_VISIBLE) != 0;
  if (pso_Window->b_Desktop)
    return b_WasVisible;
  if (i_Command == SW_HIDE)
  {
    if (b_WasVisible)
    {
      SendMessageW(h_Window, WM_SHOWWINDOW, FALSE, 0);
      v_SetVisible(h_Window, false);
    }
    return b_WasVisible;
  }
  // Decides whether Qt may activate the window as it appears. The separate b_Activate below
  // decides whether v_Activate is called at the end, which also happens for windows already
  // visible.
  const bool b_Activating = i_Command != SW_SHOWNOACTIVATE && i_Command != SW_SHOWNA &&
                            i_Command != SW_SHOWMINNOACTIVE && i_Command != SW_MINIMIZE &&
                            i_Command != SW_SHOWMINIMIZED;
  if (!b_WasVisible)
  {
    SendMessageW(h_Window, WM_SHOWWINDOW, TRUE, 0);
    v_SetVisible(h_Window, true, b_Activating);
  }
  pso_Window = pso_Peek(h_Window);
  if (pso_Window == nullptr)
    return b_WasVisible;
  bool b_Activate = !pso_Window->b_IsChild();
  switch (i_Command)
  {
  case SW_MINIMIZE:
  case SW_SHOWMINIMIZED:
  case SW_SHOWMINNOACTIVE:
    if (!pso_Window->b_Minimized)
    {
      // Only an ordinary window's rectangle is worth keeping. One going from maximised to
      // minimised keeps the rectangle from before it was maximised, and restoring returns to that.
      if (!pso_Window->b_Maximized)
        pso_Window->so_Normal = pso_Window->so_Window;
      pso_Window->b_Minimized = true;
      pso_Window->b_Maximized = false;
      const int i_Width = GetSystemMetrics(SM_CXMIN);
      const int i_Height = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
      if (pso_Window->pco_Widget != nullptr && !pso_Window->b_IsChild())
        pso_Window->pco_Widget->showMinimized();
      // b_Minimized is already set, so the old and the new client area both come out empty and the
      // surface keeps its size. WM_SIZE still goes out, with a size of 0, because the kind is not
      // SIZE_RESTORED.
      v_ApplyRect(h_Window, RECT{-32000, -32000, -32000 + i_Width, -32000 + i_Height}, SIZE_MINIMIZED);
    }
    // A minimised window gives the activation away.
    b_Activate = false;
    // Of the three minimising commands only SW_MINIMIZE passes the activation to another window.
    if (i_Command == SW_MINIMIZE && pso_Peek(h_Window) != nullptr && so_State().h_Active == h_Window)
      v_Activate(h_ActivationHeir(h_Window), false);
    break;
  case SW_SHOWMAXIMIZED:
    if (!pso_Window->b_Maximized)
    {
      if (!pso_Window->b_Minimized)
        pso_Window->so_Normal = pso_Window->so_Window;
      pso_Window->b_Maximized = true;
      pso_Window->b_Minimized = false;
      // The frame lies outside the work area (or the parent's client area).
      RECT so_Area{};
      if (pso_Window->b_IsChild())
        GetClientRect(pso_Window->h_Parent, &so_Area);
      else
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &so_Area, 0);
      // The left inset pushes all four sides outwards. With a work area of 1920 by 1040 and an
      // inset of 4 the window spans (-4, -4) to (1924, 1044), so its client area begins at the
      // left edge of the screen.
      const int i_Frame = so_AllInsets(*pso_Window).i_Left;
      if (pso_Window->pco_Widget != nullptr && !pso_Window->b_IsChild())
        pso_Window->pco_Widget->setWindowState(Qt::WindowNoState);
      v_ApplyRect(
        h_Window,
        RECT{so_Area.left - i_Frame, so_Area.top - i_Frame, so_Area.right + i_Frame, so_Area.bottom + i_Frame},
        SIZE_MAXIMIZED);
    }
    break;
  case SW_SHOWNORMAL:
  case SW_RESTORE:
  case SW_SHOWDEFAULT:
    if (pso_Window->b_Minimized || pso_Window->b_Maximized)
    {
      // Cleared before the rectangle is applied; with b_Minimized still set so_ClientRect would
      // answer an empty client area for the restored window.
      pso_Window->b_Minimized = pso_Window->b_Maximized = false;
      if (pso_Window->pco_Widget != nullptr && !pso_Window->b_IsChild())
        pso_Window->pco_Widget->setWindowState(Qt::WindowNoState);
      v_ApplyRect(h_Window, pso_Window->so_Normal, SIZE_RESTORED);
      // Sent even when the restored size equals the old one.
      if (st_Window* pso_Live = pso_Peek(h_Window))
        SendMessageW(h_Window, WM_SIZE, SIZE_RESTORED, l_SizeParam(so_ClientRect(*pso_Live)));
    }
    break;
  case SW_SHOWNOACTIVATE:
  case SW_SHOWNA:
    b_Activate = false;
    break;
  default:
    break;
  }
  if (b_Activate && pso_Peek(h_Window) != nullptr)
    v_Activate(h_Window, false);
  return b_WasVisible;
}

// Asks more than the window's own WS_VISIBLE bit: a child inside a hidden parent is not visible.
BOOL IsWindowVisible(HWND h_Window)
{
  return pso_Find(h_Window) != nullptr && b_IsShowing(h_Window);
}

BOOL IsIconic(HWND h_Window)
{
  st_Window* pso_Window = pso_Find(h_Window);
  return pso_Window != nullptr && pso_Window->b_Minimized;
}

BOOL IsZoomed(HWND h_Window)
{
  st_Window* pso_Window = pso_Find(h_Window);
  return pso_Window != nullptr && pso_Window->b_Maximized;
}

// Answers whether the window was disabled before the call, so FALSE is the usual result for an
// enabled window and no sign of failure.
BOOL EnableWindow(HWND h_Window, BOOL b_Enable)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return FALSE;
  const bool b_WasDisabled = (pso_Window->n_Style & WS_DISABLED) != 0;
  // WM_ENABLE is sent for a real change only.
  if (b_WasDisabled == (b_Enable == FALSE))
    return b_WasDisabled;
  if (b_Enable)
    pso_Window->n_Style &= ~WS_DISABLED;
  else
  {
    pso_Window->n_Style |= WS_DISABLED;
    // A disabled window takes no keys: it gives up the focus.
    if (GetFocus() == h_Window)
      SetFocus(nullptr);
    // Handlers run by the loss of the focus may have destroyed the window, and WM_ENABLE must not
    // go to it then.
    pso_Window = pso_Peek(h_Window);
    if (pso_Window == nullptr)
      return b_WasDisabled;
  }
  SendMessageW(h_Window, WM_ENABLE, b_Enable ? TRUE : FALSE, 0);
  return b_WasDisabled;
}

BOOL IsWindowEnabled(HWND h_Window)
{
  st_Window* pso_Window = pso_Find(h_Window);
  return pso_Window != nullptr && (pso_Window->n_Style & WS_DISABLED) == 0;
}

BOOL SetForegroundWindow(HWND h_Window)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return FALSE;
  // A child cannot be active itself, so the activation goes to the top-level window that holds it.
  while (pso_Window->b_IsChild() && pso_Peek(pso_Window->h_Parent) != nullptr)
    pso_Window = pso_Peek(pso_Window->h_Parent);
  if (pso_Window->b_Desktop)
    return FALSE;
  v_Activate(pso_Window->h_Self, false);
  return TRUE;
}

HWND GetForegroundWindow()
{
  return pso_Peek(so_State().h_Active) != nullptr ? so_State().h_Active : nullptr;
}

HWND GetActiveWindow()
{
  return GetForegroundWindow();
}

BOOL GetWindowPlacement(HWND h_Window, WINDOWPLACEMENT* pso_Placement)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr || pso_Placement == nullptr)
    return FALSE;
  const bool b_Aside = pso_Window->b_Minimized || pso_Window->b_Maximized;
  pso_Placement->flags = 0;
  pso_Placement->showCmd = pso_Window->b_Minimized   ? SW_SHOWMINIMIZED
                           : pso_Window->b_Maximized ? SW_SHOWMAXIMIZED
                                                     : SW_SHOWNORMAL;
  pso_Placement->ptMinPosition = POINT{-1, -1};
  pso_Placement->ptMaxPosition = POINT{-1, -1};
  // While minimised or maximised the window's own rectangle is the parked or enlarged one, so the
  // one kept for restoring is given.
  pso_Placement->rcNormalPosition = b_Aside ? pso_Window->so_Normal : pso_Window->so_Window;
  return TRUE;
}

BOOL SetWindowPlacement(HWND h_Window, const WINDOWPLACEMENT* pso_Placement)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return FALSE;
  if (pso_Placement == nullptr)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A minimised or maximised window does not move now: the new rectangle waits in so_Normal, and
  // ShowWindow below applies it if showCmd restores the window.
  if (pso_Window->b_Minimized || pso_Window->b_Maximized)
    pso_Window->so_Normal = pso_Placement->rcNormalPosition;
  else
    v_ApplyRect(h_Window, pso_Placement->rcNormalPosition, SIZE_RESTORED);
  // Applying the rectangle sends messages that may end the window. A showCmd of 0 is SW_HIDE, so a
  // structure filled with zeros hides it.
  if (pso_Peek(h_Window) != nullptr)
    ShowWindow(h_Window, static_cast<int>(pso_Placement->showCmd));
  return TRUE;
}
