// The default window procedure: what a window does with a message its own
// procedure passes on.
#include "Platform/Win32/User/WindowTable.h"

#include "Platform/Win32/Menu/MenuInt.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/InputInt.h"
#include "Platform/Win32/User/Paint.h"
#include "Platform/Win32/User/ScrollBar.h"

#include <QString>
#include <QWidget>

#include <algorithm>
#include <string>
#include <utility>

using namespace qlx_win32;

namespace
{
// Lines one notch of the wheel scrolls.
constexpr int sn_WheelLines = 3;

// The wheel over a window: lines of its shown vertical bar, else the
// parent's turn. A window whose text fits has no bar and hears nothing.
LRESULT i_Wheel(HWND h_Window, WPARAM w, LPARAM l)
{
  st_Window* pso_Window = pso_Peek(h_Window);
  if ((pso_Window->n_Style & WS_VSCROLL) == 0 || pso_Window->ao_Bars[SB_VERT].b_Disabled)
  {
    if (pso_Window->b_IsChild() && pso_Peek(pso_Window->h_Parent) != nullptr)
      return SendMessageW(pso_Window->h_Parent, WM_MOUSEWHEEL, w, l);
    return 0;
  }
  // Deltas finer than a notch add up until they make a line.
  const int i_Delta = pso_Window->i_WheelRest + GET_WHEEL_DELTA_WPARAM(w) * sn_WheelLines;
  const int i_Lines = i_Delta / WHEEL_DELTA;
  pso_Window->i_WheelRest = i_Delta % WHEEL_DELTA;
  const WPARAM n_Code = i_Lines > 0 ? SB_LINEUP : SB_LINEDOWN;
  for (int n = 0; n < (i_Lines > 0 ? i_Lines : -i_Lines) && pso_Peek(h_Window) != nullptr; ++n)
    SendMessageW(h_Window, WM_VSCROLL, n_Code, 0);
  return 0;
}
// A top-level window's text is its title on the desktop too (what the
// window manager and tools such as xdotool read), from its creation on.
void v_SetText(st_Window& ro_Window, std::u16string o_Text)
{
  ro_Window.o_Text = std::move(o_Text);
  if (!ro_Window.b_IsChild() && ro_Window.pco_Widget != nullptr)
    ro_Window.pco_Widget->setWindowTitle(QString::fromStdU16String(ro_Window.o_Text));
}
}  // namespace

LRESULT DefWindowProcW(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return 0;
  switch (n_Message)
  {
  case WM_NCCREATE:
  {
    // The creation's name becomes the window's text, and a top-level
    // window's title (its widget was made before this message).
    const auto* pso_Create = reinterpret_cast<const CREATESTRUCTW*>(l);
    if (pso_Create != nullptr && pso_Create->lpszName != nullptr)
      v_SetText(*pso_Window, pso_Create->lpszName);
    return TRUE;
  }
  case WM_CLOSE:
    DestroyWindow(h_Window);
    return 0;
  case WM_PAINT:
  {
    PAINTSTRUCT so_Paint;
    BeginPaint(h_Window, &so_Paint);
    EndPaint(h_Window, &so_Paint);
    return 0;
  }
  case WM_ERASEBKGND:
    return b_EraseWithClassBrush(*pso_Window) ? 1 : 0;
  case WM_SETTEXT:
    v_SetText(*pso_Window, l != 0 ? std::u16string(reinterpret_cast<const WCHAR*>(l)) : std::u16string());
    return TRUE;
  case WM_GETTEXT:
    return i_CopyText(pso_Window->o_Text, reinterpret_cast<WCHAR*>(l),
                      static_cast<int>(std::min<WPARAM>(w, 0x7FFFFFFF)));
  case WM_GETTEXTLENGTH:
    return static_cast<LRESULT>(pso_Window->o_Text.size());
  case WM_MOUSEACTIVATE:
    // A child asks its parent first; the first answer that is not 0 holds.
    if (pso_Window->b_IsChild() && pso_Peek(pso_Window->h_Parent) != nullptr)
      if (const LRESULT i_Answer = SendMessageW(pso_Window->h_Parent, WM_MOUSEACTIVATE, w, l); i_Answer != 0)
        return i_Answer;
    if (const st_Window* pso_Top = pso_Peek(h_TopLevelOf(h_Window));
        pso_Top != nullptr && (pso_Top->n_ExStyle & WS_EX_NOACTIVATE) != 0)
      return MA_NOACTIVATE;
    return MA_ACTIVATE;
  case WM_SYSCOMMAND:
    switch (w & 0xFFF0)
    {
    case SC_CLOSE:
      SendMessageW(h_Window, WM_CLOSE, 0, 0);
      return 0;
    case SC_MINIMIZE:
      ShowWindow(h_Window, SW_MINIMIZE);
      return 0;
    case SC_MAXIMIZE:
      ShowWindow(h_Window, SW_MAXIMIZE);
      return 0;
    case SC_RESTORE:
      ShowWindow(h_Window, SW_RESTORE);
      return 0;
    case SC_KEYMENU:
      // The bar's pop-up for the key (none: the first), or the system menu
      // for a space; a window without a bar has nothing to open.
      v_KeyMenu(h_TopLevelOf(h_Window), static_cast<WCHAR>(l));
      return 0;
    default:
      return 0;
    }
  case WM_CANCELMODE:
    // Modes end: an open menu closes.
    EndMenu();
    return 0;
  case WM_NCHITTEST:
    return HTCLIENT;
  case WM_ACTIVATE:
    // A window made active takes the focus (a minimised one keeps none).
    if (LOWORD(w) != WA_INACTIVE && HIWORD(w) == 0)
      SetFocus(h_Window);
    return 0;
  case WM_SETCURSOR:
  {
    // A child asks its parent first; TRUE from it ends the question.
    if (pso_Window->b_IsChild() && pso_Peek(pso_Window->h_Parent) != nullptr &&
        SendMessageW(pso_Window->h_Parent, WM_SETCURSOR, w, l) != 0)
      return TRUE;
    if (static_cast<short>(LOWORD(l)) != HTCLIENT)
    {
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return TRUE;
    }
    const HCURSOR h_Class = pso_Window->pso_Class ? pso_Window->pso_Class->h_Cursor : nullptr;
    if (h_Class == nullptr || reinterpret_cast<HWND>(w) != h_Window)
      return FALSE;
    SetCursor(h_Class);
    return TRUE;
  }
  case WM_MOUSEWHEEL:
    return i_Wheel(h_Window, w, l);
  case WM_SYSKEYDOWN:
    // Alt+F4 closes the top-level window.
    if (w == static_cast<WPARAM>(VK_F4) && (l & (1 << 29)) != 0)
      SendMessageW(h_TopLevelOf(h_Window), WM_SYSCOMMAND, SC_CLOSE, 0);
    if (w == static_cast<WPARAM>(VK_F10))
      so_Input().b_F10Unclaimed = true;
    return 0;
  case WM_SYSKEYUP:
  {
    // F10 whose press no accelerator took (Alt+F10 may be one), or Alt
    // pressed and released alone, opens the menu bar.
    const bool b_F10 = w == static_cast<WPARAM>(VK_F10) && so_Input().b_F10Unclaimed;
    if (w == static_cast<WPARAM>(VK_F10))
      so_Input().b_F10Unclaimed = false;
    if (b_F10 || (w == static_cast<WPARAM>(VK_MENU) && so_Input().b_AltAlone))
    {
      so_Input().b_AltAlone = false;
      SendMessageW(h_TopLevelOf(h_Window), WM_SYSCOMMAND, SC_KEYMENU, 0);
    }
    return 0;
  }
  case WM_SYSCHAR:
    // Alt+character: the menu whose mnemonic it is.
    if ((l & (1 << 29)) != 0)
      SendMessageW(h_TopLevelOf(h_Window), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(w));
    return 0;
  default:
    return 0;
  }
}
