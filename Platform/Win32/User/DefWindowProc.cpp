// The default window procedure: what a window does with a message its own
// procedure passes on.
#include "Platform/Win32/User/WindowTable.h"

#include "Platform/Win32/User/Paint.h"

#include <algorithm>

using namespace qlx_win32;

LRESULT DefWindowProcW(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return 0;
  switch (n_Message)
  {
  case WM_NCCREATE:
  {
    // The creation's name becomes the window's text.
    const auto* pso_Create = reinterpret_cast<const CREATESTRUCTW*>(l);
    if (pso_Create != nullptr && pso_Create->lpszName != nullptr)
      pso_Window->o_Text = pso_Create->lpszName;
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
    pso_Window->o_Text = l != 0 ? std::u16string(reinterpret_cast<const WCHAR*>(l)) : std::u16string();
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
      // A window without a menu bar has nothing to open.
      return 0;
    default:
      return 0;
    }
  case WM_NCHITTEST:
    return 1;  // HTCLIENT
  default:
    return 0;
  }
}
