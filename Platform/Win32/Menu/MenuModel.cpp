// The menu model: the table of menus and the calls that make, load, change
// and ask them.
#include "Platform/Win32/Menu/MenuInt.h"

#include "Platform/Basis/Services/ResourceFormat.h"
#include "Platform/Win32/Resource.h"
#include "Platform/Win32/User/WindowTable.h"

#include <algorithm>
#include <map>
#include <memory>

namespace qlx_win32
{
namespace
{
// Holds every menu of the layer in one static table and implements the calls that build, search,
// change and destroy them. A handle is looked up anew by pso_PeekMenu or pso_FindMenu on each
// call, and items link to sub-menus by handle, not by pointer. Most item calls go through
// pso_FindItem, which resolves a position or a command to an item, its holder and its index;
// b_MakeItem prepares new items before the model is touched. Record pointers last until that menu
// is destroyed, item pointers only until the holder's item list changes.
struct st_MenuTable
{
  std::map<uintptr_t, std::unique_ptr<st_Menu>> o_Menus;
  // Handle values count down from the top of a range no window handle
  // reaches, so a window handle passed as a menu is refused.
  uintptr_t n_Next = 0x7F000000;
};

st_MenuTable& so_Table()
{
  static st_MenuTable so;
  return so;
}

HMENU h_New(bool b_Popup)
{
  st_MenuTable& o_Table = so_Table();
  auto pco = std::make_unique<st_Menu>();
  pco->h_Self = reinterpret_cast<HMENU>(o_Table.n_Next--);
  pco->b_Popup = b_Popup;
  // Read before the move below empties pco.
  const HMENU h = pco->h_Self;
  o_Table.o_Menus.emplace(reinterpret_cast<uintptr_t>(h), std::move(pco));
  return h;
}

// By command: this menu first, then each sub-menu in turn.
st_MenuItem* pso_ByCommand(st_Menu& o_Menu, UINT n_Id, st_Menu** ppso_Holder, size_t* pn_Position, int i_Depth)
{
  // The table keeps sub-menus apart; a menu put into itself must not loop.
  if (i_Depth > 64)
    return nullptr;
  // All commands of this menu are tried before any sub-menu, so with a duplicate id the one
  // nearest the top wins. Separators are skipped because their id is 0 and would answer a search
  // for command 0.
  for (size_t n = 0; n < o_Menu.ao_Items.size(); ++n)
  {
    st_MenuItem& o_Item = o_Menu.ao_Items[n];
    if (o_Item.h_Sub == nullptr && (o_Item.n_Flags & MF_SEPARATOR) == 0 && o_Item.n_Id == n_Id)
    {
      *ppso_Holder = &o_Menu;
      *pn_Position = n;
      return &o_Item;
    }
  }
  for (size_t n = 0; n < o_Menu.ao_Items.size(); ++n)
  {
    st_MenuItem& o_Item = o_Menu.ao_Items[n];
    if (o_Item.h_Sub == nullptr)
      continue;
    // A pop-up answers to its sub-menu's handle as its id; v_Run in the accelerator code relies on
    // this to find a pop-up's position.
    if (reinterpret_cast<UINT_PTR>(o_Item.h_Sub) == n_Id)
    {
      *ppso_Holder = &o_Menu;
      *pn_Position = n;
      return &o_Item;
    }
    // A sub-menu destroyed on its own leaves its handle in the parent's item; the peek passes over
    // it without setting an error.
    if (st_Menu* pso_Sub = pso_PeekMenu(o_Item.h_Sub))
      if (st_MenuItem* pso = pso_ByCommand(*pso_Sub, n_Id, ppso_Holder, pn_Position, i_Depth + 1))
        return pso;
  }
  return nullptr;
}

// The item as the flags give it: text, separator or pop-up.
bool b_MakeItem(UINT n_Flags, UINT_PTR n_Id, const WCHAR* qcuz_Text, st_MenuItem* pso_Out)
{
  // Built locally, so *pso_Out stays as it was when the item is refused. A command id is cut to 16
  // bits (0x12345 is kept as 0x2345), and a separator keeps id 0.
  st_MenuItem o_Item;
  // Lookup bits such as MF_BYPOSITION are not stored: 0x0408 (by position, checked) leaves 0x0008.
  o_Item.n_Flags = n_Flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_DEFAULT | MF_HILITE);
  if ((n_Flags & MF_POPUP) != 0)
  {
    o_Item.h_Sub = reinterpret_cast<HMENU>(n_Id);
    // pso_FindMenu has set the error for a dead sub-menu handle.
    if (pso_FindMenu(o_Item.h_Sub) == nullptr)
      return false;
    o_Item.n_Id = n_Id;
  }
  else if ((n_Flags & MF_SEPARATOR) == 0)
    o_Item.n_Id = static_cast<WORD>(n_Id);
  if ((n_Flags & MF_SEPARATOR) == 0 && qcuz_Text != nullptr)
    o_Item.o_Text = qcuz_Text;
  *pso_Out = std::move(o_Item);
  return true;
}

void v_Destroy(HMENU h_Menu, int i_Depth)
{
  st_MenuTable& o_Table = so_Table();
  const auto it = o_Table.o_Menus.find(reinterpret_cast<uintptr_t>(h_Menu));
  if (it == o_Table.o_Menus.end() || i_Depth > 64)
    return;
  // The record leaves the table before its children are visited, so a menu that contains itself is
  // not found a second time. A handle already gone is ignored without an error.
  std::unique_ptr<st_Menu> pco_Gone = std::move(it->second);
  o_Table.o_Menus.erase(it);
  for (const st_MenuItem& o_Item : pco_Gone->ao_Items)
    if (o_Item.h_Sub != nullptr)
      v_Destroy(o_Item.h_Sub, i_Depth + 1);
}

std::u16string o_Wide(const char* qccz)
{
  return qccz != nullptr ? o_FromAnsi(qccz) : std::u16string();
}

// Builds the menu and, by recursion, its sub-menus, each as a table record of its own that its
// parent's item names by handle.
HMENU h_FromResource(const std::vector<st_ResourceMenuItem>& ao_Items, bool b_Popup)
{
  const HMENU h = h_New(b_Popup);
  for (const st_ResourceMenuItem& o_Res : ao_Items)
  {
    st_MenuItem o_Item;
    o_Item.n_Flags =
      (o_Res.n_Flags & sn_MenuGrayed ? MF_GRAYED : 0) | (o_Res.n_Flags & sn_MenuChecked ? MF_CHECKED : 0);
    // The separator flag is tested first, so an item with both flags becomes a separator and its
    // children are not built.
    if ((o_Res.n_Flags & sn_MenuSeparator) != 0)
      o_Item.n_Flags |= MF_SEPARATOR;
    else if ((o_Res.n_Flags & sn_MenuPopup) != 0)
    {
      o_Item.n_Flags |= MF_POPUP;
      o_Item.h_Sub = h_FromResource(o_Res.ao_Items, true);
      o_Item.n_Id = reinterpret_cast<UINT_PTR>(o_Item.h_Sub);
    }
    else
      o_Item.n_Id = o_Res.n_Id;
    o_Item.o_Text = o_Res.o_Text;
    pso_PeekMenu(h)->ao_Items.push_back(std::move(o_Item));
  }
  return h;
}
}  // namespace

// Leaves the last error alone, for callers to whom a missing menu is an ordinary answer.
st_Menu* pso_PeekMenu(HMENU h_Menu)
{
  st_MenuTable& o_Table = so_Table();
  const auto it = o_Table.o_Menus.find(reinterpret_cast<uintptr_t>(h_Menu));
  return it != o_Table.o_Menus.end() ? it->second.get() : nullptr;
}

st_Menu* pso_FindMenu(HMENU h_Menu)
{
  st_Menu* pso = pso_PeekMenu(h_Menu);
  if (pso == nullptr)
    SetLastError(ERROR_INVALID_MENU_HANDLE);
  return pso;
}

st_MenuItem* pso_FindItem(HMENU h_Menu, UINT n_Item, UINT n_Flags, st_Menu** ppso_Holder, size_t* pn_Position)
{
  st_Menu* pso_Menu = pso_FindMenu(h_Menu);
  if (pso_Menu == nullptr)
    return nullptr;
  // Local results give the search valid places to write even when the caller passed null, and
  // leave the caller's variables untouched on failure.
  st_Menu* pso_Holder = nullptr;
  size_t n_Position = 0;
  st_MenuItem* pso_Item = nullptr;
  if ((n_Flags & MF_BYPOSITION) != 0)
  {
    // n_Item is unsigned, so a position of -1 arrives as 0xFFFFFFFF and is refused here.
    if (n_Item < pso_Menu->ao_Items.size())
    {
      pso_Holder = pso_Menu;
      n_Position = n_Item;
      pso_Item = &pso_Menu->ao_Items[n_Item];
    }
  }
  else
    pso_Item = pso_ByCommand(*pso_Menu, n_Item, &pso_Holder, &n_Position, 0);
  if (pso_Item == nullptr)
  {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return nullptr;
  }
  if (ppso_Holder != nullptr)
    *ppso_Holder = pso_Holder;
  if (pn_Position != nullptr)
    *pn_Position = n_Position;
  return pso_Item;
}
}  // namespace qlx_win32

using namespace qlx_win32;

HMENU CreateMenu()
{
  return h_New(false);
}

HMENU CreatePopupMenu()
{
  return h_New(true);
}

HMENU LoadMenuW(HINSTANCE h_Instance, const WCHAR* qcuz_Name)
{
  const HRSRC h_Resource = FindResourceW(h_Instance, qcuz_Name, RT_MENU);
  if (h_Resource == nullptr)
    return nullptr;
  const auto* qcb = static_cast<const unsigned char*>(LockResource(LoadResource(h_Instance, h_Resource)));
  std::vector<st_ResourceMenuItem> ao_Items;
  // The whole resource is parsed before the first menu is made, so a malformed one leaves nothing
  // in the table.
  if (const uint32_t n_Error = n_ReadResourceMenu(qcb, SizeofResource(h_Instance, h_Resource), &ao_Items); n_Error != 0)
  {
    SetLastError(n_Error);
    return nullptr;
  }
  return h_FromResource(ao_Items, false);
}

HMENU LoadMenuA(HINSTANCE h_Instance, const char* qccz_Name)
{
  // An integer id is passed through as it is, since converting it would read it as a string
  // address.
  if (IS_INTRESOURCE(qccz_Name))
    return LoadMenuW(h_Instance, reinterpret_cast<const WCHAR*>(qccz_Name));
  return LoadMenuW(h_Instance, o_Wide(qccz_Name).c_str());
}

BOOL DestroyMenu(HMENU h_Menu)
{
  st_Menu* pso_Menu = pso_FindMenu(h_Menu);
  if (pso_Menu == nullptr)
    return FALSE;
  const HWND h_Window = pso_Menu->h_Window;
  // A system menu also carries its window, so the menu must be the window's current bar as well
  // before the bar is taken away.
  const bool b_Bar = h_Window != nullptr && !pso_Menu->b_System && h_BarOf(h_Window) == h_Menu;
  // The window loses its bar first, so it hears of the larger client area.
  if (b_Bar)
    SetMenu(h_Window, nullptr);
  // Goes by handle and not by pso_Menu: SetMenu can run the window procedure, which may already
  // have destroyed the menu.
  v_Destroy(h_Menu, 0);
  return TRUE;
}

BOOL IsMenu(HMENU h_Menu)
{
  return pso_PeekMenu(h_Menu) != nullptr ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU h_Menu, UINT n_Flags, UINT_PTR n_Id, const WCHAR* qcuz_Text)
{
  // Position 0xFFFFFFFF is clamped by InsertMenuW to the item count, which is the end of the list.
  return InsertMenuW(h_Menu, static_cast<UINT>(-1), n_Flags | MF_BYPOSITION, n_Id, qcuz_Text);
}

BOOL AppendMenuA(HMENU h_Menu, UINT n_Flags, UINT_PTR n_Id, const char* qccz_Text)
{
  const bool b_Text = (n_Flags & MF_SEPARATOR) == 0 && qccz_Text != nullptr;
  // The converted string is a temporary that lives until the call returns; the item keeps its own
  // copy.
  return AppendMenuW(h_Menu, n_Flags, n_Id, b_Text ? o_Wide(qccz_Text).c_str() : nullptr);
}

BOOL InsertMenuW(HMENU h_Menu, UINT n_Item, UINT n_Flags, UINT_PTR n_Id, const WCHAR* qcuz_Text)
{
  st_Menu* pso_Menu = pso_FindMenu(h_Menu);
  if (pso_Menu == nullptr)
    return FALSE;
  st_MenuItem o_Item;
  // Made before the place is looked up, so either failure leaves the menu unchanged.
  if (!b_MakeItem(n_Flags, n_Id, qcuz_Text, &o_Item))
    return FALSE;
  st_Menu* pso_Holder = pso_Menu;
  size_t n_Position = pso_Menu->ao_Items.size();
  // In a menu of 3 items, position 1 goes before the second and position 9 becomes 3, the end. By
  // command, the holder may be a sub-menu, and the new item goes in there beside the one named.
  if ((n_Flags & MF_BYPOSITION) != 0)
    n_Position = std::min<size_t>(n_Item, pso_Menu->ao_Items.size());
  else if (pso_FindItem(h_Menu, n_Item, n_Flags, &pso_Holder, &n_Position) == nullptr)
    return FALSE;
  pso_Holder->ao_Items.insert(pso_Holder->ao_Items.begin() + static_cast<ptrdiff_t>(n_Position), std::move(o_Item));
  return TRUE;
}

BOOL ModifyMenuW(HMENU h_Menu, UINT n_Item, UINT n_Flags, UINT_PTR n_Id, const WCHAR* qcuz_Text)
{
  st_Menu* pso_Holder = nullptr;
  st_MenuItem* pso_Item = pso_FindItem(h_Menu, n_Item, n_Flags, &pso_Holder);
  if (pso_Item == nullptr)
    return FALSE;
  // The new item replaces the old one whole, so state not given again is lost: MF_STRING alone on
  // a checked item unchecks it. Passing the same sub-menu handle keeps that sub-menu, which allows
  // a pop-up to be renamed.
  st_MenuItem o_Item;
  if (!b_MakeItem(n_Flags, n_Id, qcuz_Text, &o_Item))
    return FALSE;
  // A pop-up replaced by something else is destroyed, as DeleteMenu would.
  if (pso_Item->h_Sub != nullptr && pso_Item->h_Sub != o_Item.h_Sub)
    v_Destroy(pso_Item->h_Sub, 0);
  *pso_Item = std::move(o_Item);
  return TRUE;
}

BOOL RemoveMenu(HMENU h_Menu, UINT n_Item, UINT n_Flags)
{
  st_Menu* pso_Holder = nullptr;
  size_t n_Position = 0;
  if (pso_FindItem(h_Menu, n_Item, n_Flags, &pso_Holder, &n_Position) == nullptr)
    return FALSE;
  // Only the item goes. Its sub-menu stays in the table under its handle, and the caller must
  // destroy it or attach it again.
  pso_Holder->ao_Items.erase(pso_Holder->ao_Items.begin() + static_cast<ptrdiff_t>(n_Position));
  return TRUE;
}

BOOL DeleteMenu(HMENU h_Menu, UINT n_Item, UINT n_Flags)
{
  st_MenuItem* pso_Item = pso_FindItem(h_Menu, n_Item, n_Flags);
  if (pso_Item == nullptr)
    return FALSE;
  // Taken before RemoveMenu erases the item and makes pso_Item invalid.
  const HMENU h_Sub = pso_Item->h_Sub;
  RemoveMenu(h_Menu, n_Item, n_Flags);
  if (h_Sub != nullptr)
    v_Destroy(h_Sub, 0);
  return TRUE;
}

UINT EnableMenuItem(HMENU h_Menu, UINT n_Item, UINT n_Enable)
{
  // n_Enable carries both the lookup mode (MF_BYPOSITION) and the new state.
  st_MenuItem* pso_Item = pso_FindItem(h_Menu, n_Item, n_Enable);
  if (pso_Item == nullptr)
    return static_cast<UINT>(-1);
  constexpr UINT kn_Mask = MF_GRAYED | MF_DISABLED;
  const UINT n_Old = pso_Item->n_Flags & kn_Mask;
  // Both bits are replaced together and the rest kept: 0x0009 (checked, grey) with MF_ENABLED
  // becomes 0x0008, and the answer is 1.
  pso_Item->n_Flags = (pso_Item->n_Flags & ~kn_Mask) | (n_Enable & kn_Mask);
  return n_Old;
}

DWORD CheckMenuItem(HMENU h_Menu, UINT n_Item, UINT n_Check)
{
  st_MenuItem* pso_Item = pso_FindItem(h_Menu, n_Item, n_Check);
  if (pso_Item == nullptr)
    return static_cast<DWORD>(-1);
  const DWORD n_Old = pso_Item->n_Flags & MF_CHECKED;
  // Without MF_CHECKED in n_Check the mark is cleared. Only the model changes here.
  pso_Item->n_Flags = (pso_Item->n_Flags & ~MF_CHECKED) | (n_Check & MF_CHECKED);
  return n_Old;
}

UINT GetMenuState(HMENU h_Menu, UINT n_Item, UINT n_Flags)
{
  const st_MenuItem* pso_Item = pso_FindItem(h_Menu, n_Item, n_Flags);
  if (pso_Item == nullptr)
    return static_cast<UINT>(-1);
  // A command or separator answers its stored flags in full.
  if (pso_Item->h_Sub == nullptr)
    return pso_Item->n_Flags;
  const st_Menu* pso_Sub = pso_PeekMenu(pso_Item->h_Sub);
  const UINT n_Count = pso_Sub != nullptr ? static_cast<UINT>(pso_Sub->ao_Items.size()) : 0;
  // The count fills the second byte and is capped at 255. A grey pop-up of 3 items answers 0x0311:
  // 3 << 8, MF_POPUP 0x10 and MF_GRAYED 0x01. Flags above the low byte, such as MF_DEFAULT, are
  // dropped because they would mix with the count.
  return (std::min<UINT>(n_Count, 0xFF) << 8) | (pso_Item->n_Flags & 0xFF);
}

int GetMenuItemCount(HMENU h_Menu)
{
  const st_Menu* pso_Menu = pso_FindMenu(h_Menu);
  return pso_Menu != nullptr ? static_cast<int>(pso_Menu->ao_Items.size()) : -1;
}

UINT GetMenuItemID(HMENU h_Menu, int i_Position)
{
  // A negative position skips the lookup, so -1 is answered without setting the last error.
  const st_MenuItem* pso_Item =
    i_Position < 0 ? nullptr : pso_FindItem(h_Menu, static_cast<UINT>(i_Position), MF_BYPOSITION);
  if (pso_Item == nullptr || pso_Item->h_Sub != nullptr)
    return static_cast<UINT>(-1);
  return static_cast<UINT>(pso_Item->n_Id);
}

HMENU GetSubMenu(HMENU h_Menu, int i_Position)
{
  const st_MenuItem* pso_Item =
    i_Position < 0 ? nullptr : pso_FindItem(h_Menu, static_cast<UINT>(i_Position), MF_BYPOSITION);
  // Null for a command or separator too; in that case no error is set.
  return pso_Item != nullptr ? pso_Item->h_Sub : nullptr;
}

int GetMenuStringW(HMENU h_Menu, UINT n_Item, WCHAR* qu_Text, int i_Max, UINT n_Flags)
{
  const st_MenuItem* pso_Item = pso_FindItem(h_Menu, n_Item, n_Flags);
  if (pso_Item == nullptr)
    return 0;
  // The length is in UTF-16 units without a terminator, so a caller sizing a buffer from it must
  // add one.
  if (qu_Text == nullptr || i_Max <= 0)
    return static_cast<int>(pso_Item->o_Text.size());
  return i_CopyText(pso_Item->o_Text, qu_Text, i_Max);
}
