// The context menu with its hidden owner window (PopupMenu.h).
#include "Foundation/Interface/PopupMenu.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/Menu/Menu.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/Window.h"

namespace
{
// Shows a context menu owned by a hidden window and turns the user's choice into a return value.
// v_Initialize must have loaded the menu and made the window before n_GetSelection can show
// anything. The window procedure finds its object through a pointer in the window's extra bytes,
// and spco_CreatedObject carries that pointer in while the window is being made. While the menu is
// open the procedure notes the highlight in the object and speaks the notifications;
// n_GetSelection reads the noted choice after the menu has closed.
const WCHAR sqcz_Class[] = u"PopupMenuWindowClass";

// Reads GetLastError at once, so it has to follow the failing call directly: another system call
// in between could replace the code.
void sv_SystemError(const char16_t* qcuz_What)
{
  CT_ErrorManager::spco_ErrorManager->v_SetErrorText(GetLastError(), qcuz_What);
}
}  // namespace

CT_PopupMenu* CT_PopupMenu::spco_CreatedObject = nullptr;

CT_PopupMenu::CT_PopupMenu(HINSTANCE h_WindowInstance, HINSTANCE h_MenuInstance)
  : m_h_WindowInstance(h_WindowInstance), m_h_MenuInstance(h_MenuInstance)
{
}

CT_PopupMenu::~CT_PopupMenu()
{
  if (m_h_Menu)
    DestroyMenu(m_h_Menu);
  if (m_h_Window)
  {
    HWND h = m_h_Window;
    // Cleared before DestroyWindow, so the messages of the destruction fail the handle test in the
    // window procedure and get default handling instead of reaching an object that is going away.
    m_h_Window = nullptr;
    DestroyWindow(h);
  }
}

void CT_PopupMenu::v_Initialize(const CT_String* pcco_MenuName, int b_F1Closes)
{
  m_b_F1Closes = b_F1Closes;
  // With a window in place a later call changes only the F1 flag. After a failure there is none,
  // so the next call tries again and keeps a menu that did load.
  if (m_h_Window)
    return;
  CT_UString o_Name;
  o_Name.v_Set(pcco_MenuName);
  if (!m_h_Menu)
  {
    m_h_Menu = LoadMenuW(m_h_MenuInstance, reinterpret_cast<const WCHAR*>(o_Name.qcuz_GetString()));
    if (!m_h_Menu)
    {
      sv_SystemError(u"The context menu cannot be loaded");
      QLX_ADD_LOCATION();
      return;
    }
  }
  WNDCLASSEXW so_Existing{};
  so_Existing.cbSize = sizeof(so_Existing);
  if (!GetClassInfoExW(m_h_WindowInstance, sqcz_Class, &so_Existing))
  {
    WNDCLASSW so_Class{};
    so_Class.lpfnWndProc = &sl_PopupMenuWindowProc;
    so_Class.cbWndExtra = sizeof(LONG_PTR);
    so_Class.hInstance = m_h_WindowInstance;
    so_Class.lpszClassName = sqcz_Class;
    if (!RegisterClassW(&so_Class))
    {
      sv_SystemError(u"The context menu's window class cannot be registered");
      QLX_ADD_LOCATION();
      return;
    }
  }
  spco_CreatedObject = this;
  m_h_Window = CreateWindowExW(0, sqcz_Class, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, m_h_WindowInstance, nullptr);
  spco_CreatedObject = nullptr;
  if (!m_h_Window)
  {
    sv_SystemError(u"The context menu's window cannot be made");
    QLX_ADD_LOCATION();
  }
}

void CT_PopupMenu::v_EnableMenuItem(unsigned n_Command, int b_Enable)
{
  if (m_h_Menu)
    EnableMenuItem(m_h_Menu, n_Command, MF_BYCOMMAND | (b_Enable ? MF_ENABLED : MF_GRAYED));
}

void CT_PopupMenu::v_DeleteMenuItem(unsigned n_Command)
{
  if (m_h_Menu)
    DeleteMenu(m_h_Menu, n_Command, MF_BYCOMMAND);
}

unsigned CT_PopupMenu::n_GetSelection(unsigned x, unsigned y)
{
  // Zeroed first, so a dismissed menu answers 0 and not the choice of the call before.
  m_n_Chosen = 0;
  if (!m_h_Menu || !m_h_Window)
    return 0;
  TrackPopupMenu(GetSubMenu(m_h_Menu, 0), TPM_RIGHTBUTTON, static_cast<int>(x) + 1, static_cast<int>(y), 0, m_h_Window,
                 nullptr);
  // The chosen item's WM_COMMAND was posted to the hidden window.
  MSG so_Msg;
  while (PeekMessageW(&so_Msg, nullptr, 0, 0, PM_REMOVE))
  {
    TranslateMessage(&so_Msg);
    DispatchMessageW(&so_Msg);
  }
  m_n_Highlighted = 0;
  return m_n_Chosen;
}

LRESULT CALLBACK CT_PopupMenu::sl_PopupMenuWindowProc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  if (spco_CreatedObject)
  {
    if (n_Message == WM_CREATE)
      SetWindowLongPtrW(h_Window, 0, reinterpret_cast<LONG_PTR>(spco_CreatedObject));
    return DefWindowProcW(h_Window, n_Message, w, l);
  }
  auto* pco = reinterpret_cast<CT_PopupMenu*>(GetWindowLongPtrW(h_Window, 0));
  if (!pco || pco->m_h_Window != h_Window)
    return DefWindowProcW(h_Window, n_Message, w, l);
  switch (n_Message)
  {
  case WM_COMMAND:
    pco->m_n_Chosen = LOWORD(w);
    return 0;
  case WM_MENUSELECT:
    // An item that opens a sub-pop-up carries its position, not a command:
    // it counts as no item (so does the close, 0 with flags 0xFFFF).
    if (LOWORD(w) != 0 && (HIWORD(w) & MF_POPUP) == 0)
    {
      pco->m_n_Highlighted = LOWORD(w);
      // A grey item 40 is spoken as 2000 with 40 and 0, an enabled one as 2000 with 40 and 1.
      pco->vv_Speak(nullptr, sn_NotifySelect, pco->m_n_Highlighted, (HIWORD(w) & MF_GRAYED) != 0 ? 0u : 1u);
    }
    else
    {
      pco->m_n_Highlighted = 0;
      pco->vv_Speak(nullptr, sn_NotifyLeave);
    }
    return 0;
  case WM_ENTERIDLE:
    if (GetKeyState(VK_F1) < 0)
    {
      // Posted, not sent: the menu's own loop takes the Escape from the queue later, so the help
      // notification below still goes out with the item highlighted.
      if (pco->m_b_F1Closes)
        PostMessageW(h_Window, WM_KEYDOWN, static_cast<WPARAM>(VK_ESCAPE), 0);
      pco->vv_Speak(nullptr, sn_NotifyHelp, pco->m_n_Highlighted);
    }
    return 0;
  default:
    return DefWindowProcW(h_Window, n_Message, w, l);
  }
}
