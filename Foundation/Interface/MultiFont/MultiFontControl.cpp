// The multi-font control: its window classes and procedure, the double-click
// judgement, and the handlers that drive the view and speak notifications.
#include "Foundation/Interface/MultiFont/MultiFontControl.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/OS.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/Paint.h"
#include "Platform/Win32/User/ScrollBar.h"
#include "Platform/Win32/User/Window.h"

#include <cstdint>
#include <vector>

QLX_DEFINE_CLASS_POOL(CT_MultiFontControl, 32)
QLX_DEFINE_TYPE(CT_MultiFontControl, CT_Forum)

HINSTANCE CT_MultiFontControl::sh_Instance = nullptr;
// Shared by all controls. sv_Init fills each cursor only while it is null, so calling it again
// keeps the ones already made.
HCURSOR CT_MultiFontControl::sh_HandUp = nullptr;
HCURSOR CT_MultiFontControl::sh_HandDown = nullptr;
bool CT_MultiFontControl::sb_WINNT = true;
// Raised in v_Create before the window is made, lowered again if that fails or when WM_NCDESTROY
// arrives. It decides who gets an own DC on an old system.
unsigned CT_MultiFontControl::sn_Instance = 0;
// Time and control of the last single press. Both are reset once a double click has been
// recognised.
DWORD CT_MultiFontControl::sn_LastLButtonDown = 0;
const CT_MultiFontControl* CT_MultiFontControl::spcco_LastLButtonControl = nullptr;
// Set only while CreateWindowExW runs, so that sl_WindowProc can tie the new window to its object.
CT_MultiFontControl* CT_MultiFontControl::spco_CreatedObject = nullptr;

namespace
{
// The two classes share one window procedure and differ in CS_OWNDC, which only the first has.
const WCHAR sqcz_ClassName[] = u"MORVEX_MultiFontControl1";
const WCHAR sqcz_ClassName2[] = u"MORVEX_MultiFontControl2";
// Controls counted up to here keep their own DC on an old system.
constexpr unsigned sn_OwnDCLimit = 10;
// The WM_GETDLGCODE answer that makes a dialog leave keys such as Tab and Enter to the control.
constexpr LRESULT sn_WantAllKeys = 0x0004;

// A hand pointing up with its index finger ('#' outline, '.' fill); the
// hotspot is the fingertip. The pressed hand has the finger bent down.
constexpr int sn_HandSize = 16;
constexpr const char* saqcz_HandUp[sn_HandSize] = {
  "     ##         ", "    #..#        ", "    #..#        ", "    #..#        ",
  "    #..###      ", "    #..#..###   ", "    #..#..#..## ", " ## #..#..#..#.#",
  "#..##........#.#", "#...#..........#", " #.............#", "  #............#",
  "  #...........# ", "   #..........# ", "    #........#  ", "    ##########  ",
};
// The fingertip is in row 3 here, against row 0 above, which is why sv_Init passes 3 and 0 as the
// hotspot rows.
constexpr const char* saqcz_HandDown[sn_HandSize] = {
  "                ", "                ", "                ", "     ##         ",
  "    #..###      ", "    #..#..###   ", "    #..#..#..## ", " ## #..#..#..#.#",
  "#..##........#.#", "#...#..........#", " #.............#", "  #............#",
  "  #...........# ", "   #..........# ", "    #........#  ", "    ##########  ",
};

HCURSOR sh_DrawHand(const char* const* paqcz_Rows, DWORD n_HotspotY)
{
  // Every pixel starts transparent: a white mask with black colour leaves the screen as it is. A
  // drawn pixel gets mask 0, and its colour then shows as white for '.' and black for '#'.
  std::vector<uint32_t> an_Mask(sn_HandSize * sn_HandSize, 0xFFFFFF), an_Colour(sn_HandSize * sn_HandSize, 0);
  for (int y = 0; y < sn_HandSize; ++y)
    for (int x = 0; x < sn_HandSize; ++x)
    {
      const char c = paqcz_Rows[y][x];
      if (c == ' ')
        continue;
      an_Mask[y * sn_HandSize + x] = 0;
      an_Colour[y * sn_HandSize + x] = c == '.' ? 0xFFFFFF : 0;
    }
  HBITMAP h_Mask = CreateBitmap(sn_HandSize, sn_HandSize, 1, 32, an_Mask.data());
  HBITMAP h_Colour = CreateBitmap(sn_HandSize, sn_HandSize, 1, 32, an_Colour.data());
  // FALSE asks for a cursor, for which the hotspot counts; an icon would ignore it. Column 5 is
  // the left edge of the fingertip in both drawings.
  const ICONINFO so_Info{FALSE, 5, n_HotspotY, h_Mask, h_Colour};
  HICON h_Icon = h_Mask && h_Colour ? CreateIconIndirect(&so_Info) : nullptr;
  // CreateIconIndirect copies the bitmaps, so both are deleted here whether or not it succeeded.
  // If either bitmap could not be made, the result is null.
  if (h_Mask)
    DeleteObject(h_Mask);
  if (h_Colour)
    DeleteObject(h_Colour);
  return reinterpret_cast<HCURSOR>(h_Icon);
}

// The library's own cursor, else the drawn one.
HCURSOR sh_LoadHand(HINSTANCE h_Instance, const WCHAR* qcuz_Name, const char* const* paqcz_Rows, DWORD n_HotspotY)
{
  // A null instance must not reach LoadCursorW, which would then look among the system's
  // predefined cursors.
  if (HCURSOR h = h_Instance ? LoadCursorW(h_Instance, qcuz_Name) : nullptr)
    return h;
  return sh_DrawHand(paqcz_Rows, n_HotspotY);
}

// Mouse coordinates turn negative left of or above the client area, as happens during a captured
// drag. The low word 0xFFFB must become -5, not 65531.
int i_SignedLow(LPARAM l)
{
  return static_cast<short>(LOWORD(l));
}
int i_SignedHigh(LPARAM l)
{
  return static_cast<short>(HIWORD(l));
}
}  // namespace

void CT_MultiFontControl::sv_Init(HINSTANCE h_Instance)
{
  sh_Instance = h_Instance;
  if (!sh_HandUp)
    sh_HandUp = sh_LoadHand(h_Instance, u"HANDUP", saqcz_HandUp, 0);
  if (!sh_HandDown)
    sh_HandDown = sh_LoadHand(h_Instance, u"HANDDOWN", saqcz_HandDown, 3);
  sb_WINNT = CT_OS::sb_GetIsWindowsNT();
}

CT_MultiFontControl::CT_MultiFontControl(HINSTANCE h_Instance) : m_h_Instance(h_Instance) {}

CT_MultiFontControl::~CT_MultiFontControl()
{
  // Otherwise a later control at the same address could have its first click taken for the second
  // half of a double click.
  if (spcco_LastLButtonControl == this)
    spcco_LastLButtonControl = nullptr;
  // DestroyWindow sends WM_NCDESTROY before it returns, so sl_WindowProc still runs on this object
  // and reaches vv_OnDestroy, when any derived part is already gone. If the window went earlier,
  // that message has cleared m_h_Window and nothing is done here.
  if (m_h_Window)
    DestroyWindow(m_h_Window);
}

bool CT_MultiFontControl::sb_RegisterClasses()
{
  WNDCLASSEXW so_Existing{};
  so_Existing.cbSize = sizeof(so_Existing);
  const struct
  {
    const WCHAR* qcuz_Name;
    UINT n_Style;
  } ao_Classes[] = {{sqcz_ClassName, CS_OWNDC | CS_DBLCLKS}, {sqcz_ClassName2, CS_DBLCLKS}};
  for (const auto& ro : ao_Classes)
  {
    // A class already registered is left alone, so every v_Create can call this.
    if (GetClassInfoExW(sh_Instance, ro.qcuz_Name, &so_Existing))
      continue;
    WNDCLASSW so_Class{};
    so_Class.style = ro.n_Style;
    so_Class.lpfnWndProc = &sl_WindowProc;
    // Room for the object pointer, which sl_WindowProc stores at offset 0 on WM_CREATE and reads
    // back for later messages.
    so_Class.cbWndExtra = sizeof(LONG_PTR);
    so_Class.hInstance = sh_Instance;
    so_Class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    so_Class.lpszClassName = ro.qcuz_Name;
    if (!RegisterClassW(&so_Class))
    {
      // v_Create ignores the return value and stops on this error through QLX_RETURN_IF_ERROR.
      CT_ErrorManager::spco_ErrorManager->v_SetErrorText(GetLastError(),
                                                         u"The text control's window class cannot be registered");
      return false;
    }
  }
  return true;
}

void CT_MultiFontControl::v_Create(HWND h_Parent, int x, int y, unsigned n_Width, unsigned n_Height, bool b_ScrollBar,
                                   bool b_Interactive, DWORD n_ExtraStyles, COLORREF n_Background)
{
  m_b_Interactive = b_Interactive;
  m_n_Width = n_Width;
  m_n_Height = n_Height;
  if (!sh_Instance)
    sh_Instance = m_h_Instance;
  sb_RegisterClasses();
  QLX_RETURN_IF_ERROR();

  ++sn_Instance;
  // The count already includes this control: on an old system the tenth still gets its own DC,
  // while the eleventh borrows one for each use.
  m_b_OwnDC = sb_WINNT || sn_Instance <= sn_OwnDCLimit;
  const DWORD n_Style = n_ExtraStyles | WS_CHILD | WS_VISIBLE | (b_ScrollBar ? WS_VSCROLL : 0);
  spco_CreatedObject = this;
  HWND h_Window =
    CreateWindowExW(0, m_b_OwnDC ? sqcz_ClassName : sqcz_ClassName2, nullptr, n_Style, x, y, static_cast<int>(n_Width),
                    static_cast<int>(n_Height), h_Parent, nullptr, sh_Instance, nullptr);
  // Cleared before anything else, because while it is set sl_WindowProc sends every message to the
  // default procedure.
  spco_CreatedObject = nullptr;
  if (!h_Window)
  {
    // The count is taken back by hand: a WM_NCDESTROY sent during a failed creation goes to the
    // default procedure and does not lower it.
    --sn_Instance;
    CT_ErrorManager::spco_ErrorManager->v_SetErrorText(GetLastError(), u"The text control's window cannot be made");
    QLX_ADD_LOCATION();
    return;
  }
  // The handle must be stored before h_GetDC below, which needs it to borrow a DC.
  m_h_Window = h_Window;
  m_b_HasFocus = m_b_MouseActivated = m_b_Dragging = false;
  v_SetDefaultBackgroundColor(n_Background);
  if (m_b_OwnDC)
    m_h_DC = GetDC(h_Window);
  HDC h_DC = h_GetDC();
  v_InitWindow(h_Window, b_ScrollBar, b_Interactive);
  // An own DC keeps these settings for the window's whole life, so once is enough. Borrowed DCs
  // get them in h_GetDC each time.
  SetMapMode(h_DC, MM_TEXT);
  SetTextAlign(h_DC, TA_BASELINE);
  // The WM_SIZE sent during creation went to the default procedure, so the view learns its first
  // size here.
  v_Size(h_DC, n_Width, n_Height);
  v_ReleaseDC(h_DC);
  v_ResetCursor();
  // SW_SHOWNA shows the window without activating it.
  ShowWindow(h_Window, SW_SHOWNA);
  ShowScrollBar(h_Window, SB_VERT, FALSE);
}

// Each call is paired with v_ReleaseDC, which knows from m_b_OwnDC whether there is anything to
// give back. After WM_NCDESTROY the result is null, since both handles have been cleared.
HDC CT_MultiFontControl::h_GetDC() const
{
  if (m_b_OwnDC || !m_h_Window)
    return m_h_DC;
  HDC h_DC = GetDCEx(m_h_Window, nullptr, DCX_CACHE);
  if (h_DC)
  {
    // A DC from the cache comes with default settings, so mapping mode and baseline alignment are
    // set on each loan.
    SetMapMode(h_DC, MM_TEXT);
    SetTextAlign(h_DC, TA_BASELINE);
  }
  return h_DC;
}

void CT_MultiFontControl::v_ReleaseDC(HDC h_DC) const
{
  // The own DC is kept until the window goes; only a borrowed one is returned.
  if (!m_b_OwnDC && h_DC)
    ReleaseDC(m_h_Window, h_DC);
}

void CT_MultiFontControl::v_Set(bool b_ResetFormatting)
{
  HDC h_DC = h_GetDC();
  v_Set(h_DC, b_ResetFormatting);
  v_ReleaseDC(h_DC);
}

void CT_MultiFontControl::v_Refresh()
{
  HDC h_DC = h_GetDC();
  v_Refresh(h_DC);
  v_ReleaseDC(h_DC);
}

void CT_MultiFontControl::v_ResetCursor() const
{
  SetCursor(LoadCursorW(nullptr, m_b_Interactive ? IDC_IBEAM : IDC_ARROW));
}

LRESULT CALLBACK CT_MultiFontControl::sl_WindowProc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  // During creation the object is not ready for its handlers: WM_CREATE stores the pointer, and
  // every message gets default treatment.
  if (spco_CreatedObject)
  {
    if (n_Message == WM_CREATE)
      SetWindowLongPtrW(h_Window, 0, reinterpret_cast<LONG_PTR>(spco_CreatedObject));
    return DefWindowProcW(h_Window, n_Message, w, l);
  }
  auto* pco = reinterpret_cast<CT_MultiFontControl*>(GetWindowLongPtrW(h_Window, 0));
  if (!pco)
    return DefWindowProcW(h_Window, n_Message, w, l);
  const auto n_Keys = static_cast<unsigned>(w);
  switch (n_Message)
  {
  case WM_SIZE:
    pco->vv_OnSize(static_cast<unsigned>(w), LOWORD(l), HIWORD(l));
    return 0;
  case WM_SETFOCUS:
    pco->vv_OnSetFocus();
    return 0;
  case WM_KILLFOCUS:
    pco->vv_OnKillFocus();
    return 0;
  case WM_PAINT:
  {
    PAINTSTRUCT so_Paint;
    // BeginPaint validates the update region; without it Windows would go on sending WM_PAINT. The
    // handler takes its DC from h_GetDC and gets only the rectangle to redraw.
    BeginPaint(h_Window, &so_Paint);
    pco->vv_OnPaint(&so_Paint.rcPaint);
    EndPaint(h_Window, &so_Paint);
    return 0;
  }
  case WM_ERASEBKGND:
    // Claims the background is already erased, so Windows does not fill it with the class's white
    // brush before each paint.
    return 1;
  case WM_MOUSEACTIVATE:
    // The high word names the mouse message that caused the activation, by which the handler tells
    // left presses from right ones.
    return static_cast<LRESULT>(pco->vn_OnMouseActivate(HIWORD(l)));
  case WM_NCDESTROY:
    // The own DC goes with the window: a later call must not draw through a
    // handle the layer may give to another DC.
    pco->m_h_Window = nullptr;
    pco->m_h_DC = nullptr;
    --sn_Instance;
    // Runs after the handles are cleared and the count lowered, and pco is not touched again
    // afterwards.
    pco->vv_OnDestroy();
    return DefWindowProcW(h_Window, n_Message, w, l);
  case WM_GETDLGCODE:
    return pco->m_b_HasFocus ? sn_WantAllKeys : DefWindowProcW(h_Window, n_Message, w, l);
  case WM_KEYDOWN:
    pco->vv_OnKeyDown(static_cast<unsigned>(w), l);
    return 0;
  case WM_CHAR:
    pco->vv_OnChar(static_cast<unsigned>(w), l);
    return 0;
  case WM_SYSKEYDOWN:
    // Keys the handler declines must reach the default procedure, which provides the system's Alt
    // and F10 handling.
    return pco->vb_OnSysKeyDown(static_cast<unsigned>(w), l) ? 0 : DefWindowProcW(h_Window, n_Message, w, l);
  case WM_VSCROLL:
    pco->vv_OnScroll(LOWORD(w), HIWORD(w));
    return 0;
  case WM_MOUSEMOVE:
    pco->vv_OnMouseMove(n_Keys, i_SignedLow(l), i_SignedHigh(l));
    return 0;
  case WM_LBUTTONDOWN:
    // The time the press was queued is used, not the time it is handled, so slow processing does
    // not stretch the gap between two clicks.
    pco->v_LeftPress(n_Keys, i_SignedLow(l), i_SignedHigh(l), static_cast<DWORD>(GetMessageTime()));
    return 0;
  case WM_LBUTTONUP:
    pco->vv_OnLButtonUp(n_Keys, i_SignedLow(l), i_SignedHigh(l));
    return 0;
  case WM_LBUTTONDBLCLK:
    // The window class delivers the second press itself: it ends the double
    // click as one judged here would.
    sn_LastLButtonDown = 0;
    spcco_LastLButtonControl = nullptr;
    pco->vv_OnLButtonDblClk(n_Keys, i_SignedLow(l), i_SignedHigh(l));
    return 0;
  case WM_RBUTTONDOWN:
    pco->vv_OnRButtonDown(n_Keys, i_SignedLow(l), i_SignedHigh(l));
    return 0;
  case WM_RBUTTONUP:
    pco->vv_OnRButtonUp(n_Keys, i_SignedLow(l), i_SignedHigh(l));
    return 0;
  default:
    return DefWindowProcW(h_Window, n_Message, w, l);
  }
}

void CT_MultiFontControl::v_LeftPress(unsigned n_Keys, int x, int y, DWORD n_Time)
{
  // A double click needs the previous single click on this same control: a
  // quick click on one pane and then another is two single clicks.
  const bool b_Double = spcco_LastLButtonControl == this && n_Time - sn_LastLButtonDown <= GetDoubleClickTime();
  // The unsigned subtraction survives the wrap of the tick counter: a press at 5 after one at
  // 0xFFFFFFF0 counts as 21 milliseconds later.
  if (b_Double)
  {
    sn_LastLButtonDown = 0;
    // With no control remembered, a quick third press starts over as a single click.
    spcco_LastLButtonControl = nullptr;
    vv_OnLButtonDblClk(n_Keys, x, y);
  }
  else
  {
    sn_LastLButtonDown = n_Time;
    spcco_LastLButtonControl = this;
    vv_OnLButtonDown(n_Keys, x, y);
  }
}

void CT_MultiFontControl::vv_OnChar(unsigned n_Character, LPARAM)
{
  vv_Speak(nullptr, sn_NotifyChar, n_Character);
}

void CT_MultiFontControl::vv_OnKeyDown(unsigned n_VirtualKey, LPARAM)
{
  v_ResetCursor();
  void* pv_Field = pv_GetCurrentField();
  // Enter on a selectable field acts as a click on it. The key then goes neither to v_ProcessKey
  // nor out as sn_NotifyKey.
  if (n_VirtualKey == VK_RETURN && m_b_Interactive && pv_Field && b_IsSelectable(pv_Field))
  {
    vv_Speak(nullptr, sn_NotifyClickField, static_cast<const void*>(pv_Field));
    return;
  }
  HDC h_DC = h_GetDC();
  // The view handles the key before it is announced, so a listener finds the state the key has led
  // to.
  v_ProcessKey(h_DC, n_VirtualKey);
  v_ReleaseDC(h_DC);
  vv_Speak(nullptr, sn_NotifyKey, n_VirtualKey);
}

void CT_MultiFontControl::vv_OnSetFocus()
{
  // Set before the notification. WM_GETDLGCODE and vn_OnMouseActivate also go by this flag.
  m_b_HasFocus = true;
  vv_Speak(nullptr, sn_NotifyFocus, 1u);
}

void CT_MultiFontControl::vv_OnKillFocus()
{
  m_b_HasFocus = false;
  vv_Speak(nullptr, sn_NotifyFocus, 0u);
}

void CT_MultiFontControl::vv_OnLButtonDown(unsigned, int x, int y)
{
  // While the press that brought the focus waits for its release, further presses do nothing.
  if (m_b_MouseActivated)
    return;
  void *pv_Field = nullptr, *pv_Bracket = nullptr;
  HDC h_DC = h_GetDC();
  v_MouseClick(h_DC, x, y, &pv_Field, &pv_Bracket);
  v_ReleaseDC(h_DC);
  // A bracket takes precedence over a field when v_MouseClick reports both. Neither kind of click
  // starts a drag.
  if (m_b_Interactive && pv_Bracket)
    vv_Speak(nullptr, sn_NotifyClickBracket, static_cast<const void*>(pv_Bracket));
  else if (m_b_Interactive && pv_Field && b_IsSelectable(pv_Field))
    vv_Speak(nullptr, sn_NotifyClickField, static_cast<const void*>(pv_Field));
  else
  {
    // Capture keeps moves and the release coming to this window when the pointer leaves it;
    // without it a drag could miss its end.
    SetCapture(m_h_Window);
    m_b_Dragging = true;
  }
}

void CT_MultiFontControl::vv_OnLButtonUp(unsigned n_Keys, int x, int y)
{
  // The release after a click on a field or bracket ends here unannounced, because such a press
  // set neither flag.
  if (!m_b_Dragging && !m_b_MouseActivated)
    return;
  ReleaseCapture();
  // Both flags are cleared before the notification, so a listener already sees the drag as
  // finished.
  m_b_Dragging = m_b_MouseActivated = false;
  vv_Speak(nullptr, sn_NotifyLButtonUp, n_Keys, x, y);
}

void CT_MultiFontControl::vv_OnLButtonDblClk(unsigned, int x, int y)
{
  void *pv_Field = nullptr, *pv_Bracket = nullptr;
  HDC h_DC = h_GetDC();
  // A bracket without a field is not enough here: the word under the pointer is marked instead.
  if (b_CursorOnSelectable(h_DC, x, y, &pv_Field, &pv_Bracket) && pv_Field)
    vv_Speak(nullptr, sn_NotifyDoubleClickField, static_cast<const void*>(pv_Field));
  else
    v_MarkWord(h_DC, x, y);
  v_ReleaseDC(h_DC);
}

void CT_MultiFontControl::vv_OnRButtonDown(unsigned n_Keys, int x, int y)
{
  vv_Speak(nullptr, sn_NotifyRButtonDown, n_Keys, x, y);
}

void CT_MultiFontControl::vv_OnRButtonUp(unsigned n_Keys, int x, int y)
{
  vv_Speak(nullptr, sn_NotifyRButtonUp, n_Keys, x, y);
}

// MA_ACTIVATE lets the press through to its button handler, while MA_ACTIVATEANDEAT discards it. A
// left click that only brings the focus therefore neither follows a field nor starts a drag.
unsigned CT_MultiFontControl::vn_OnMouseActivate(unsigned n_MouseMessage)
{
  if (m_b_HasFocus)
    return MA_ACTIVATE;
  SetFocus(m_h_Window);
  // A right press is not eaten, so vv_OnRButtonDown still announces it after the focus has moved.
  if (n_MouseMessage == WM_RBUTTONDOWN)
    return MA_ACTIVATE;
  // Only an eaten left press has a release to wait for; marking any other
  // would swallow the next real left click.
  m_b_MouseActivated = n_MouseMessage == WM_LBUTTONDOWN;
  return MA_ACTIVATEANDEAT;
}

void CT_MultiFontControl::vv_OnMouseMove(unsigned n_Keys, int x, int y)
{
  HDC h_DC = h_GetDC();
  // Marking needs a drag begun by vv_OnLButtonDown. A button held down since before the pointer
  // came in, or since the focusing click, only updates the cursor.
  if ((n_Keys & MK_LBUTTON) && !m_b_MouseActivated && m_b_Dragging)
    v_MouseMark(h_DC, x, y);
  else
  {
    void *pv_Field = nullptr, *pv_Bracket = nullptr;
    if (b_CursorOnSelectable(h_DC, x, y, &pv_Field, &pv_Bracket))
    {
      SetCursor(sh_HandUp);
      // A field is preferred over a bracket here, the reverse of the order on a click. For a
      // bracket, the lowest attribute bit picks one of two notifications.
      if (pv_Field)
        vv_Speak(nullptr, sn_NotifyOverField, static_cast<const void*>(pv_Field));
      else
        vv_Speak(nullptr, (n_GetBracketAttributes(pv_Bracket) & 1) ? sn_NotifyOverBracket1 : sn_NotifyOverBracket0,
                 static_cast<const void*>(pv_Bracket));
    }
    else
      v_ResetCursor();
  }
  v_ReleaseDC(h_DC);
}

void CT_MultiFontControl::vv_OnDestroy() {}

void CT_MultiFontControl::vv_OnPaint(const RECT* pso_Update)
{
  HDC h_DC = h_GetDC();
  v_Update(h_DC, pso_Update);
  v_ReleaseDC(h_DC);
}

void CT_MultiFontControl::vv_OnSize(unsigned, unsigned n_Width, unsigned n_Height)
{
  m_n_Width = n_Width;
  m_n_Height = n_Height;
  HDC h_DC = h_GetDC();
  // The view is laid out for the new size before listeners are told, so they can query the result.
  v_Size(h_DC, n_Width, n_Height);
  v_ReleaseDC(h_DC);
  vv_Speak(nullptr, sn_NotifySize, n_Width, n_Height);
}

void CT_MultiFontControl::vv_OnScroll(unsigned short n_Code, unsigned n_Position)
{
  HDC h_DC = h_GetDC();
  // The view is redrawn only when b_Scroll returns true.
  if (b_Scroll(h_DC, n_Code, n_Position))
    v_Refresh(h_DC);
  v_ReleaseDC(h_DC);
}

bool CT_MultiFontControl::vb_OnSysKeyDown(unsigned n_VirtualKey, LPARAM)
{
  // Shift+F10 is the keyboard's right click. GetKeyState is negative while the key is down, so
  // zero or more means Shift is up.
  if (n_VirtualKey != VK_F10 || GetKeyState(VK_SHIFT) >= 0)
    return false;
  v_SetCursor();
  const POINT so = so_GetCursor();
  // Announced like a right press with no keys held, at the text cursor's position instead of the
  // mouse's. Returning true keeps the key from the default procedure, which would make a context
  // menu message of it.
  vv_Speak(nullptr, sn_NotifyRButtonDown, 0u, static_cast<int>(so.x), static_cast<int>(so.y));
  return true;
}
