// Menus: the menu model behind HMENU, window menu bars, pop-up menus and
// the system menu.
//
// An HMENU is a key into the layer's menu table (a stale or foreign handle
// is refused with ERROR_INVALID_MENU_HANDLE, never dereferenced). A menu is
// a list of items: a command (id, text, state), a separator, or a pop-up
// (its sub-menu's handle stands in its id). Texts keep "&" before the
// mnemonic and "\t" before the shortcut text shown at the right.
//
// By command (MF_BYCOMMAND, the default) an item is looked for in the menu
// and then in its sub-menus, depth first; by position (MF_BYPOSITION) only
// in the menu itself. Calls that answer a state answer (UINT)-1 for an item
// not found.
//
// Shown: a window's menu (SetMenu, or the menu given to CreateWindowEx for
// a top-level window) is a Qt menu bar drawn above the client area, which
// it narrows by SM_CYMENU; a pop-up is a Qt menu. While one is open, the
// owner window is sent, in Win32's order:
//   - WM_INITMENU (wParam the menu bar, or the tracked pop-up) once, when
//     the menu opens;
//   - WM_INITMENUPOPUP (wParam the pop-up, LOWORD(lParam) its position,
//     HIWORD(lParam) TRUE for the system menu) before each pop-up shows;
//     what the procedure changes in the model there is what shows;
//   - WM_MENUSELECT on hover: MAKEWPARAM(id, flags) with the item's MF_
//     flags (a pop-up's position and MF_POPUP), lParam the menu holding it;
//     MAKEWPARAM(0, 0xFFFF) with lParam 0 when the menu closes;
//   - WM_COMMAND (MAKEWPARAM(id, 0), posted) for a chosen item; a system
//     menu's choice posts WM_SYSCOMMAND with the item's id.
// WM_ENTERMENULOOP and WM_EXITMENULOOP (wParam TRUE for a tracked pop-up)
// frame the whole.
//
// Keys: F10 and Alt pressed alone open the bar's first pop-up, Alt+letter
// the pop-up whose mnemonic it is (DefWindowProc turns them into
// WM_SYSCOMMAND SC_KEYMENU, and DefWindowProc of SC_KEYMENU opens the
// menu); Alt+Space opens the system menu (GetSystemMenu). Inside an open
// menu Qt's menu keys work (arrows, Enter, Esc, mnemonics).
//
// TrackPopupMenu(Ex) runs a nested message loop until the pop-up closes:
// messages are dispatched meanwhile, the owner is sent WM_ENTERIDLE
// (MSGF_MENU, lParam 0: the menu has no window of its own) each time the
// queue runs empty, and the menu closes on Esc, on a choice, on WM_QUIT
// (posted again for the loop outside), when the owner is sent WM_CANCELMODE
// (DefWindowProc ends the menu), and on a WM_KEYDOWN VK_ESCAPE posted to the
// owner (taken by the menu's loop, not dispatched). With TPM_RETURNCMD it
// answers the chosen id (0 for none) and posts nothing; else TRUE after a
// choice (the WM_COMMAND is posted) and FALSE after none.
//
// GetSystemMenu answers a menu of the layer's own per window (Restore,
// Move, Size, Minimize, Maximize, Close with their SC_ ids), which the
// program may change; the desktop's window manager menu is never touched.
//
// Destroying a window destroys its menu bar and its system menu. GUI thread
// only.
#pragma once

#include "Platform/Win32/Controls/Controls.h"  // MAKEWPARAM
#include "Platform/Win32/LastError.h"
#include "Platform/Win32/Types.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/Win32Export.h"

constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
constexpr DWORD ERROR_POPUP_ALREADY_ACTIVE = 1446;
constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;

constexpr UINT WM_CANCELMODE = 0x001F;

// Item flags (AppendMenu, InsertMenu, ModifyMenu, GetMenuState).
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MF_SYSMENU = 0x2000;
constexpr UINT MF_MOUSESELECT = 0x8000;

// TrackPopupMenu flags.
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// WM_ENTERIDLE's wParam.
constexpr WPARAM MSGF_DIALOGBOX = 0;
constexpr WPARAM MSGF_MENU = 2;

// TrackPopupMenuEx's extra: a rectangle (screen) the menu should not cover.
struct TPMPARAMS
{
  UINT cbSize;
  RECT rcExclude;
};

// Making, loading and destroying. LoadMenu reads a MENU resource of the
// module (null: the program); null with the resource error on failure.
QLX_WIN32_API HMENU CreateMenu();
QLX_WIN32_API HMENU CreatePopupMenu();
QLX_WIN32_API HMENU LoadMenuW(HINSTANCE h_Instance, const WCHAR* qcuz_Name);
QLX_WIN32_API HMENU LoadMenuA(HINSTANCE h_Instance, const char* qccz_Name);
// Destroys the menu and its sub-menus.
QLX_WIN32_API BOOL DestroyMenu(HMENU h_Menu);
QLX_WIN32_API BOOL IsMenu(HMENU h_Menu);

// Items. For MF_POPUP, n_Id is the sub-menu's HMENU (cast to UINT_PTR); the
// sub-menu then belongs to the item (DeleteMenu destroys it, RemoveMenu
// hands it back). InsertMenu puts the new item before the item named
// (by position -1 or past the end: at the end).
QLX_WIN32_API BOOL AppendMenuW(HMENU h_Menu, UINT n_Flags, UINT_PTR n_Id, const WCHAR* qcuz_Text);
QLX_WIN32_API BOOL AppendMenuA(HMENU h_Menu, UINT n_Flags, UINT_PTR n_Id, const char* qccz_Text);
QLX_WIN32_API BOOL InsertMenuW(HMENU h_Menu, UINT n_Item, UINT n_Flags, UINT_PTR n_Id, const WCHAR* qcuz_Text);
QLX_WIN32_API BOOL ModifyMenuW(HMENU h_Menu, UINT n_Item, UINT n_Flags, UINT_PTR n_Id, const WCHAR* qcuz_Text);
QLX_WIN32_API BOOL DeleteMenu(HMENU h_Menu, UINT n_Item, UINT n_Flags);
QLX_WIN32_API BOOL RemoveMenu(HMENU h_Menu, UINT n_Item, UINT n_Flags);
// Answer the previous state: MF_ENABLED/MF_GRAYED/MF_DISABLED bits, or
// MF_CHECKED/MF_UNCHECKED; (UINT)-1 for no such item.
QLX_WIN32_API UINT EnableMenuItem(HMENU h_Menu, UINT n_Item, UINT n_Enable);
QLX_WIN32_API DWORD CheckMenuItem(HMENU h_Menu, UINT n_Item, UINT n_Check);
// The item's MF_ flags; for a pop-up also its item count in the high byte.
QLX_WIN32_API UINT GetMenuState(HMENU h_Menu, UINT n_Item, UINT n_Flags);
// -1 for a stale handle.
QLX_WIN32_API int GetMenuItemCount(HMENU h_Menu);
// The command id at a position; (UINT)-1 for a pop-up or a position past
// the end, 0 for a separator.
QLX_WIN32_API UINT GetMenuItemID(HMENU h_Menu, int i_Position);
QLX_WIN32_API HMENU GetSubMenu(HMENU h_Menu, int i_Position);
// Copies the text (with its "&" and "\t") as GetWindowText does; a null
// buffer or i_Max 0 answers the length. 0 for no such item.
QLX_WIN32_API int GetMenuStringW(HMENU h_Menu, UINT n_Item, WCHAR* qu_Text, int i_Max, UINT n_Flags);

// A window's menu bar (top-level windows only; a child's "menu" is its id).
// SetMenu does not destroy the menu it replaces; the window's client area
// changes (WM_SIZE) when a bar comes or goes.
QLX_WIN32_API BOOL SetMenu(HWND h_Window, HMENU h_Menu);
QLX_WIN32_API HMENU GetMenu(HWND h_Window);
// Shows the bar's model again after the program changed it.
QLX_WIN32_API BOOL DrawMenuBar(HWND h_Window);
// The window's system menu (made on first ask); b_Revert TRUE puts the
// stock items back and answers null.
QLX_WIN32_API HMENU GetSystemMenu(HWND h_Window, BOOL b_Revert);

// Pop-up menus at a screen point (see above).
QLX_WIN32_API BOOL TrackPopupMenu(HMENU h_Menu, UINT n_Flags, int x, int y, int i_Reserved, HWND h_Owner,
                                  const RECT* pso_Ignored);
QLX_WIN32_API BOOL TrackPopupMenuEx(HMENU h_Menu, UINT n_Flags, int x, int y, HWND h_Owner,
                                    const TPMPARAMS* pso_Params);
// Closes the menu open in this thread, if any (as WM_CANCELMODE does).
QLX_WIN32_API BOOL EndMenu();

inline HMENU LoadMenu(HINSTANCE h, const WCHAR* qcuz_Name)
{
  return LoadMenuW(h, qcuz_Name);
}
inline BOOL AppendMenu(HMENU h, UINT n_Flags, UINT_PTR n_Id, const WCHAR* qcuz_Text)
{
  return AppendMenuW(h, n_Flags, n_Id, qcuz_Text);
}
inline BOOL InsertMenu(HMENU h, UINT n_Item, UINT n_Flags, UINT_PTR n_Id, const WCHAR* qcuz_Text)
{
  return InsertMenuW(h, n_Item, n_Flags, n_Id, qcuz_Text);
}
inline BOOL ModifyMenu(HMENU h, UINT n_Item, UINT n_Flags, UINT_PTR n_Id, const WCHAR* qcuz_Text)
{
  return ModifyMenuW(h, n_Item, n_Flags, n_Id, qcuz_Text);
}
inline int GetMenuString(HMENU h, UINT n_Item, WCHAR* qu_Text, int i_Max, UINT n_Flags)
{
  return GetMenuStringW(h, n_Item, qu_Text, i_Max, n_Flags);
}
