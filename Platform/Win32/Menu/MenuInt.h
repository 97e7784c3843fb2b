// Internal: the menu table shared by the model calls, the Qt views and the
// keyboard and window code of the layer.
//
// The table owns every menu; an HMENU is only a key into it. Views (Qt
// menus) are built anew from the model each time a menu opens, so the model
// stays the one truth; a view never holds a pointer to a record across a
// window procedure call (the procedure may destroy the menu).
#pragma once

#include "Platform/Win32/Menu/Menu.h"

#include <string>
#include <vector>

namespace qlx_win32
{
struct st_MenuItem
{
  UINT n_Flags = 0;       // MF_ state and kind bits
  UINT_PTR n_Id = 0;      // command id (a pop-up: its sub-menu's handle)
  HMENU h_Sub = nullptr;  // a pop-up's menu
  std::u16string o_Text;
};

struct st_Menu
{
  HMENU h_Self = nullptr;
  bool b_Popup = false;
  bool b_System = false;
  HWND h_Window = nullptr;  // the window whose bar or system menu it is
  std::vector<st_MenuItem> ao_Items;
};

// The record of a live menu, or null (ERROR_INVALID_MENU_HANDLE set).
st_Menu* pso_FindMenu(HMENU h_Menu);
st_Menu* pso_PeekMenu(HMENU h_Menu);
// The item named by command (searched in sub-menus, depth first) or by
// position; the menu holding it and its position there.
st_MenuItem* pso_FindItem(HMENU h_Menu, UINT n_Item, UINT n_Flags, st_Menu** ppso_Holder = nullptr,
                          size_t* pn_Position = nullptr);

// The window's bar and system menu (null for none); kept by the menu code
// per window.
HMENU h_BarOf(HWND h_Window);
// The height the bar takes from the top of a window's client area.
int i_MenuBarHeight(HWND h_Window);
// A new top-level window takes the menu given at its creation, before it
// hears WM_NCCREATE (no WM_SIZE for it).
void v_AdoptMenu(HWND h_Window, HMENU h_Menu);
// A window goes: its bar and system menu go with it.
void v_ForgetMenuWindow(HWND h_Window);
// DefWindowProc's SC_KEYMENU: 0 opens the bar's first pop-up, ' ' the
// system menu, a letter the bar pop-up with that mnemonic.
void v_KeyMenu(HWND h_Window, WCHAR n_Key);
// Shows the bar again after its model changed (SetMenu, DrawMenuBar).
void v_ShowBar(HWND h_Window);
}  // namespace qlx_win32
