// CT_PopupMenu: a context menu from a menu resource, shown at a screen
// point; n_GetSelection answers the chosen command as a plain number (0 when
// the menu was dismissed) instead of routing it through a window.
//
// A hidden owner window of its own (class "PopupMenuWindowClass") hears the
// menu, and the object speaks (empty origin) while it is open:
//   2000 an item is highlighted: command id, 1 when the item is not grey else 0
//   2001 the highlight leaves the items, rests on an item that opens a
//        sub-pop-up (it has no command), or the menu closes
//   2002 F1 is held (GetKeyState) while the menu idles: the highlighted id;
//        with the F1 flag the menu then closes (n_GetSelection answers 0).
//
// Failures of v_Initialize (the menu does not load, the class or the window
// cannot be made) leave the system error pending with the location; the
// object stays unusable (n_GetSelection answers 0). GUI thread only.
// n_GetSelection dispatches whatever else waits in the thread's queue too.
#pragma once

#include "Foundation/Interface/InterfaceDLLMain.h"

#include "Platform/Basis/Core/Forum.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Win32/Types.h"

class QLX_INTERFACE_API CT_PopupMenu : public virtual CT_Forum
{
public:
  enum : unsigned
  {
    sn_NotifySelect = 2000,
    sn_NotifyLeave = 2001,
    sn_NotifyHelp = 2002,
  };

  CT_PopupMenu(HINSTANCE h_WindowInstance, HINSTANCE h_MenuInstance);
  CT_PopupMenu(const CT_PopupMenu&) = delete;
  CT_PopupMenu& operator=(const CT_PopupMenu&) = delete;
  // Destroys the menu and the hidden window.
  ~CT_PopupMenu() override;

  // Keeps the F1 flag; the first call also loads the menu (its first
  // pop-up is what shows) and makes the hidden window.
  void v_Initialize(const CT_String* pcco_MenuName, int b_F1Closes);
  // Enables or greys the item by command; nothing without a menu.
  void v_EnableMenuItem(unsigned n_Command, int b_Enable);
  void v_DeleteMenuItem(unsigned n_Command);
  // Shows the menu at the screen point and waits until it closes.
  unsigned n_GetSelection(unsigned x, unsigned y);
  // The highlighted command while the menu is open, else 0.
  unsigned b_IsOpen() const { return m_n_Highlighted; }
  HMENU h_GetMenu() const { return m_h_Menu; }
  HWND h_GetWindow() const { return m_h_Window; }

private:
  static LRESULT CALLBACK sl_PopupMenuWindowProc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l);

  HINSTANCE m_h_WindowInstance;
  HINSTANCE m_h_MenuInstance;
  HMENU m_h_Menu = nullptr;
  HWND m_h_Window = nullptr;
  unsigned m_n_Chosen = 0;
  unsigned m_n_Highlighted = 0;
  int m_b_F1Closes = 0;

  static CT_PopupMenu* spco_CreatedObject;
};
