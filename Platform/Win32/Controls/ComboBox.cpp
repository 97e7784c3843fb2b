// "COMBOBOX": a list of items with one chosen, shown in a closed box
// (CBS_DROPDOWNLIST) or in a field the user may also type into
// (CBS_DROPDOWN).
//
// The items, the chosen one, the field's text and selection, the limit and
// whether the list is dropped are ours; a QComboBox shows the closed box
// (its own popup never opens) and the window is as high as the box.
//
// The dropped list is a window of its own: a pop-up list box (made at the
// first drop, owned by the dialog, destroyed with the combo box) that is
// never activated and shows above every window, so it may reach past the
// edges of the dialog. It drops below the box, as wide as the box and as
// high as the combo box was made less the box (never higher than its items
// need, never lower than one item); where the screen has no room for it
// below, it shows above the box, and where neither side has room, on the
// roomier side, cut to it. A click drops it: anywhere on a closed box, on
// the arrow of a box with a field, where a click in the field only puts the
// caret (typing never drops it). While it is dropped the combo box holds the
// mouse capture: a click on an item chooses it and closes the list, a click
// on the box closes it, a click elsewhere leaves it, a click or a drag on
// the list's bar scrolls it; the pointer marks the item under it; the keys
// move the choice and the wheel scrolls. The combo box's scroll-bar styles
// belong to the dropped list, whose bar shows while its items overflow: the
// closed box shows no bar beside it.
//
// Changes by message are silent. The user's actions notify: dropping the
// list CBN_DROPDOWN; each move of the choice CBN_SELCHANGE; closing it
// CBN_SELENDOK (Enter, a click, F4, Alt+Up or Alt+Down) or CBN_SELENDCANCEL
// (Esc, a click elsewhere, the focus leaving, or the dialog moving, which
// takes the capture), then CBN_CLOSEUP; typing in the field CBN_EDITUPDATE
// then CBN_EDITCHANGE per change (CB_LIMITTEXT limits typing only); in the
// field Left, Right, Home and End move the caret, with Shift selecting, and
// Delete deletes. CB_FINDSTRING and CB_SELECTSTRING search as a list box does.
#include "Platform/Win32/Controls/ControlInt.h"

#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/InputInt.h"
#include "Platform/Win32/User/QtBridge.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/WindowTable.h"

#include "Platform/Win32/User/ScrollBar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include <algorithm>

namespace qlx_win32
{
namespace
{
class CT_ComboBox final : public CT_Control
{
public:
  CT_ComboBox(HWND h_Window) : CT_Control(h_Window) {}

  LRESULT i_Handle(UINT n_Message, WPARAM w, LPARAM l) override;
  UINT n_CtlColorMessage() const override { return b_HasField() ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC; }
  int i_DefaultBackground() const override { return COLOR_WINDOW; }

private:
  bool b_HasField() const { return (n_Style() & CBS_DROPDOWNLIST) == CBS_DROPDOWN; }
  bool b_Valid(intptr_t i) const { return i >= 0 && static_cast<size_t>(i) < m_ao_Items.size(); }
  LRESULT i_Count() const { return static_cast<LRESULT>(m_ao_Items.size()); }
  void v_Show();
  // Chooses item i (-1: none); the field takes its text.
  void v_Choose(intptr_t i);
  void v_UserChoose(intptr_t i);
  void v_Drop();
  void v_Close(bool b_Ok);
  void v_Char(char16_t c);
  // Puts o_Insert in place of the field's selection, the caret after it.
  void v_Replace(const std::u16string& o_Insert);
  // Moves the field's caret to n_To; the selection's other end stays where
  // it was when b_Extend, else the selection goes.
  void v_MoveCaret(size_t n_To, bool b_Extend);
  // The field's own keys: Left, Right, Home and End move the caret (with
  // Shift they extend the selection), Delete takes the selection or the
  // letter after the caret.
  void v_FieldKey(WPARAM n_Key);
  // The window is as high as the closed box; the height it was made with
  // is the budget of the box and the dropped list together.
  void v_FitHeight();
  // Shows or hides the dropped list.
  void v_ShowList(bool b_Show);
  // The dropped list's window, made at the first call; null when it cannot
  // be made.
  HWND h_List();
  // The view that draws the dropped list; null without one.
  QListWidget* pco_ListView() const;
  // Puts the items, the font and the choice on the dropped list.
  void v_FillList();
  // Sizes the dropped list and puts it below the box, or above it.
  void v_PlaceList();
  // A point of the client area (a message's lParam) on the screen.
  POINT so_ScreenPoint(LPARAM l) const;
  // The item of the dropped list at a screen point, or -1.
  intptr_t i_ListItemAt(POINT so_Screen) const;
  void v_Click(LPARAM l);

  std::vector<st_Item> m_ao_Items;
  intptr_t m_i_Chosen = -1;
  std::u16string m_o_Text;
  size_t m_n_SelStart = 0;
  size_t m_n_SelEnd = 0;
  bool m_b_CaretFirst = false;  // the caret is at the selection's start
  size_t m_n_Limit = 0x7FFFFFFE;
  bool m_b_Dropped = false;
  QPointer<QComboBox> m_pco_Combo;
  HWND m_h_List = nullptr;
  bool m_b_ListStale = true;  // the items changed since the list was filled
  DWORD m_n_ListBars = 0;     // WS_VSCROLL when the combo box was made with it
  int m_i_ClosedHeight = 0;
  int m_i_MadeHeight = 0;
};

void CT_ComboBox::v_Show()
{
  QComboBox* pco_Combo = m_pco_Combo;
  if (pco_Combo == nullptr)
    return;
  if (m_b_Dropped)
    v_FillList();
  if (pco_Combo->count() != static_cast<int>(m_ao_Items.size()))
  {
    pco_Combo->clear();
    for (size_t i = 0; i < m_ao_Items.size(); ++i)
      pco_Combo->addItem(QString());
  }
  for (size_t i = 0; i < m_ao_Items.size(); ++i)
    pco_Combo->setItemText(static_cast<int>(i), o_ToQt(m_ao_Items[i].o_Text));
  pco_Combo->setCurrentIndex(static_cast<int>(m_i_Chosen));
  if (QLineEdit* pco_Field = pco_Combo->lineEdit())
  {
    pco_Field->setText(o_ToQt(m_o_Text));
    // As in an edit field, the selection shows only while the combo box has
    // the focus; it is kept all the same.
    if (m_n_SelEnd > m_n_SelStart && GetFocus() == m_h_Window)
      pco_Field->setSelection(static_cast<int>(m_n_SelStart), static_cast<int>(m_n_SelEnd - m_n_SelStart));
    else
      pco_Field->setCursorPosition(static_cast<int>(m_n_SelEnd));
  }
}

void CT_ComboBox::v_FitHeight()
{
  RECT so_Window{};
  if (m_pco_Combo == nullptr || !GetWindowRect(m_h_Window, &so_Window))
    return;
  m_i_ClosedHeight = m_pco_Combo->sizeHint().height();
  SetWindowPos(m_h_Window, nullptr, 0, 0, so_Window.right - so_Window.left, m_i_ClosedHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND CT_ComboBox::h_List()
{
  if (m_h_List != nullptr && IsWindow(m_h_List))
    return m_h_List;
  m_h_List = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, WC_LISTBOX, nullptr,
                             WS_POPUP | m_n_ListBars, 0, 0, 1, 1, m_h_Window, nullptr, nullptr, nullptr);
  m_b_ListStale = true;
  return m_h_List;
}

QListWidget* CT_ComboBox::pco_ListView() const
{
  QWidget* pco_Host = m_h_List != nullptr && IsWindow(m_h_List) ? QLX_GetWindowWidget(m_h_List) : nullptr;
  return pco_Host != nullptr ? pco_Host->findChild<QListWidget*>() : nullptr;
}

void CT_ComboBox::v_FillList()
{
  const HWND h = h_List();
  if (h == nullptr)
    return;
  SendMessageW(h, WM_SETFONT, static_cast<WPARAM>(SendMessageW(m_h_Window, WM_GETFONT, 0, 0)), FALSE);
  if (m_b_ListStale)
  {
    SendMessageW(h, LB_RESETCONTENT, 0, 0);
    for (const st_Item& o_Item : m_ao_Items)
      SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o_Item.o_Text.c_str()));
    m_b_ListStale = false;
  }
  // The choice is marked and scrolled into view.
  SendMessageW(h, LB_SETCURSEL, static_cast<WPARAM>(m_i_Chosen), 0);
}

void CT_ComboBox::v_PlaceList()
{
  QListWidget* pco_View = pco_ListView();
  RECT so_Box{};
  if (pco_View == nullptr || !GetWindowRect(m_h_Window, &so_Box))
    return;
  // As high as the combo box was made less the box, but never higher than
  // the items need nor lower than one item.
  const int i_Row = pco_View->count() > 0 ? pco_View->sizeHintForRow(0) : pco_View->fontMetrics().height();
  const int i_Frame = 2 * pco_View->frameWidth();
  const int i_Need = i_Row * std::max(pco_View->count(), 1) + i_Frame;
  int i_Height = std::max(std::min(m_i_MadeHeight - m_i_ClosedHeight, i_Need), i_Row + i_Frame);
  const int i_Width = so_Box.right - so_Box.left;
  RECT so_Screen{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &so_Screen, 0);
  const int i_Below = so_Screen.bottom - so_Box.bottom;
  const int i_Above = so_Box.top - so_Screen.top;
  bool b_Below = true;
  if (i_Height > i_Below)
  {
    b_Below = i_Height <= i_Above ? false : i_Below >= i_Above;
    i_Height = std::min(i_Height, std::max(b_Below ? i_Below : i_Above, i_Row + i_Frame));
  }
  const int y = b_Below ? so_Box.bottom : so_Box.top - i_Height;
  const int x = std::max<int>(std::min<int>(so_Box.left, so_Screen.right - i_Width), so_Screen.left);
  SetWindowPos(m_h_List, HWND_TOP, x, y, i_Width, i_Height, SWP_NOACTIVATE);
}

void CT_ComboBox::v_ShowList(bool b_Show)
{
  m_b_Dropped = b_Show;
  v_Show();
  if (b_Show && h_List() != nullptr)
  {
    v_PlaceList();
    SetWindowPos(m_h_List, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Placing it may have scrolled it: the choice shows again.
    SendMessageW(m_h_List, LB_SETCURSEL, static_cast<WPARAM>(m_i_Chosen), 0);
  }
  else if (m_h_List != nullptr && IsWindow(m_h_List))
    SetWindowPos(m_h_List, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  if (b_Show)
    SetCapture(m_h_Window);
  else if (GetCapture() == m_h_Window)
    ReleaseCapture();
}

POINT CT_ComboBox::so_ScreenPoint(LPARAM l) const
{
  POINT so_Point{static_cast<short>(LOWORD(static_cast<uintptr_t>(l))),
                 static_cast<short>(HIWORD(static_cast<uintptr_t>(l)))};
  ClientToScreen(m_h_Window, &so_Point);
  return so_Point;
}

intptr_t CT_ComboBox::i_ListItemAt(POINT so_Screen) const
{
  QListWidget* pco_View = m_b_Dropped ? pco_ListView() : nullptr;
  if (pco_View == nullptr || !IsWindowVisible(m_h_List))
    return -1;
  POINT so_InList = so_Screen;
  ScreenToClient(m_h_List, &so_InList);
  RECT so_Client{};
  GetClientRect(m_h_List, &so_Client);
  if (so_InList.x < 0 || so_InList.y < 0 || so_InList.x >= so_Client.right || so_InList.y >= so_Client.bottom)
    return -1;
  const QModelIndex o_Index =
    pco_View->indexAt(pco_View->viewport()->mapFrom(pco_View, QPoint(so_InList.x, so_InList.y)));
  return o_Index.isValid() ? o_Index.row() : -1;
}

void CT_ComboBox::v_Click(LPARAM l)
{
  if (!m_b_Dropped)
  {
    SetFocus(m_h_Window);
    // A click in the field puts the caret there, as in an edit field; the
    // list drops by a click on the arrow (or anywhere on a closed box).
    const QPoint o_At(static_cast<short>(LOWORD(static_cast<uintptr_t>(l))),
                      static_cast<short>(HIWORD(static_cast<uintptr_t>(l))));
    if (QLineEdit* pco_Field = m_pco_Combo != nullptr ? m_pco_Combo->lineEdit() : nullptr;
        pco_Field != nullptr && pco_Field->geometry().contains(o_At))
    {
      m_b_CaretFirst = false;
      m_n_SelStart = m_n_SelEnd =
        std::min(static_cast<size_t>(std::max(pco_Field->cursorPositionAt(pco_Field->mapFrom(m_pco_Combo, o_At)), 0)),
                 m_o_Text.size());
      v_Show();
      return;
    }
    v_Drop();
    return;
  }
  const POINT so_Screen = so_ScreenPoint(l);
  const intptr_t i_Item = i_ListItemAt(so_Screen);
  if (i_Item >= 0)
  {
    v_UserChoose(i_Item);
    v_Close(true);
    return;
  }
  // A click on the list's frame keeps it open; one on its bar works the bar
  // as it would without the capture: an arrow or the track scrolls, the
  // thumb follows the pointer until the button goes up.
  RECT so_List{};
  if (IsWindowVisible(m_h_List) && GetWindowRect(m_h_List, &so_List) && so_Screen.x >= so_List.left &&
      so_Screen.x < so_List.right && so_Screen.y >= so_List.top && so_Screen.y < so_List.bottom)
  {
    POINT so_InList = so_Screen;
    ScreenToClient(m_h_List, &so_InList);
    int i_Bar = 0;
    int i_Part = e_PartNone;
    if (const st_Window* pso_List = pso_Peek(m_h_List);
        pso_List != nullptr && b_BarHit(*pso_List, so_InList, &i_Bar, &i_Part))
      v_BarPress(m_h_List, i_Bar, i_Part, so_InList);
    return;
  }
  RECT so_Box{};
  GetWindowRect(m_h_Window, &so_Box);
  v_Close(so_Screen.x >= so_Box.left && so_Screen.x < so_Box.right && so_Screen.y >= so_Box.top &&
          so_Screen.y < so_Box.bottom);
}

void CT_ComboBox::v_Choose(intptr_t i)
{
  m_i_Chosen = b_Valid(i) ? i : -1;
  m_o_Text = m_i_Chosen >= 0 ? m_ao_Items[static_cast<size_t>(m_i_Chosen)].o_Text : std::u16string();
  m_n_SelStart = 0;
  m_n_SelEnd = m_o_Text.size();
  m_b_CaretFirst = false;
  v_Show();
}

void CT_ComboBox::v_UserChoose(intptr_t i)
{
  if (!b_Valid(i) || i == m_i_Chosen)
    return;
  v_Choose(i);
  v_Notify(CBN_SELCHANGE);
}

void CT_ComboBox::v_Drop()
{
  if (m_b_Dropped)
    return;
  v_Notify(CBN_DROPDOWN);
  v_ShowList(true);
}

void CT_ComboBox::v_Close(bool b_Ok)
{
  if (!m_b_Dropped)
    return;
  v_ShowList(false);
  v_Notify(b_Ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  v_Notify(CBN_CLOSEUP);
}

void CT_ComboBox::v_Char(char16_t c)
{
  if (!b_HasField())
  {
    // A letter chooses the next item it begins.
    const std::u16string o_Letter(1, c);
    v_UserChoose(i_FindItem(m_ao_Items, m_i_Chosen, o_Letter.c_str(), false));
    return;
  }
  std::u16string o_Insert;
  if (c != u'\b')
  {
    if (c < 0x20)
      return;
    o_Insert.assign(1, c);
    if (m_o_Text.size() - (m_n_SelEnd - m_n_SelStart) + 1 > m_n_Limit)
      return;
  }
  else if (m_n_SelStart == m_n_SelEnd)
  {
    if (m_n_SelStart == 0)
      return;
    --m_n_SelStart;
  }
  v_Replace(o_Insert);
}

void CT_ComboBox::v_Replace(const std::u16string& o_Insert)
{
  // Built anew rather than with replace(): GCC 12 at -O2 misreads replace() on
  // these indices as an overlapping copy (-Wrestrict).
  m_o_Text = m_o_Text.substr(0, m_n_SelStart) + o_Insert + m_o_Text.substr(m_n_SelEnd);
  m_n_SelStart = m_n_SelEnd = m_n_SelStart + o_Insert.size();
  m_b_CaretFirst = false;
  v_Show();
  v_Notify(CBN_EDITUPDATE);
  v_Notify(CBN_EDITCHANGE);
}

void CT_ComboBox::v_MoveCaret(size_t n_To, bool b_Extend)
{
  n_To = std::min(n_To, m_o_Text.size());
  const size_t n_From = b_Extend ? (m_b_CaretFirst ? m_n_SelEnd : m_n_SelStart) : n_To;
  m_n_SelStart = std::min(n_From, n_To);
  m_n_SelEnd = std::max(n_From, n_To);
  m_b_CaretFirst = n_To < n_From;
  v_Show();
}

void CT_ComboBox::v_FieldKey(WPARAM n_Key)
{
  const size_t n_Caret = m_b_CaretFirst ? m_n_SelStart : m_n_SelEnd;
  const bool b_Shift = GetKeyState(VK_SHIFT) < 0;
  switch (n_Key)
  {
  case VK_LEFT:
    v_MoveCaret(n_Caret > 0 ? n_Caret - 1 : 0, b_Shift);
    break;
  case VK_RIGHT:
    v_MoveCaret(n_Caret + 1, b_Shift);
    break;
  case VK_HOME:
    v_MoveCaret(0, b_Shift);
    break;
  case VK_END:
    v_MoveCaret(m_o_Text.size(), b_Shift);
    break;
  case VK_DELETE:
    if (m_n_SelStart == m_n_SelEnd)
    {
      if (m_n_SelEnd == m_o_Text.size())
        return;
      ++m_n_SelEnd;
    }
    v_Replace(std::u16string());
    break;
  default:
    break;
  }
}

LRESULT CT_ComboBox::i_Handle(UINT n_Message, WPARAM w, LPARAM l)
{
  const auto i = static_cast<intptr_t>(w);
  switch (n_Message)
  {
  case WM_CREATE:
  {
    // The bars are the dropped list's, never the box's.
    m_n_ListBars = n_Style() & WS_VSCROLL;
    ShowScrollBar(m_h_Window, SB_BOTH, FALSE);
    RECT so_Window{};
    GetWindowRect(m_h_Window, &so_Window);
    m_i_MadeHeight = so_Window.bottom - so_Window.top;
    m_pco_Combo = new QComboBox;
    m_pco_Combo->setEditable(b_HasField());
    v_Adopt(m_pco_Combo);
    v_FitHeight();
    break;
  }
  case WM_DESTROY:
    if (m_h_List != nullptr && IsWindow(m_h_List))
      DestroyWindow(m_h_List);
    m_h_List = nullptr;
    break;
  case WM_SETFONT:
  {
    const LRESULT i_Result = CT_Control::i_Handle(n_Message, w, l);
    v_FitHeight();
    return i_Result;
  }
  case WM_GETDLGCODE:
    // While the list is dropped, Enter and Esc close it rather than the dialog.
    return DLGC_WANTARROWS | DLGC_WANTCHARS | (b_HasField() ? DLGC_HASSETSEL : 0) |
           (m_b_Dropped ? DLGC_WANTALLKEYS : 0);
  case WM_SETTEXT:
    if (!b_HasField())
      return CB_ERR;
    m_o_Text = l != 0 ? std::u16string(reinterpret_cast<const WCHAR*>(l)) : std::u16string();
    m_n_SelStart = m_n_SelEnd = 0;
    m_b_CaretFirst = false;
    v_Show();
    return TRUE;
  case WM_GETTEXT:
    return i_CopyText(m_o_Text, reinterpret_cast<WCHAR*>(l), static_cast<int>(std::min<WPARAM>(w, 0x7FFFFFFF)));
  case WM_GETTEXTLENGTH:
    return static_cast<LRESULT>(m_o_Text.size());
  case CB_ADDSTRING:
  case CB_INSERTSTRING:
  {
    const auto* qcuz_Text = reinterpret_cast<const WCHAR*>(l);
    intptr_t i_At = static_cast<intptr_t>(m_ao_Items.size());
    if (n_Message == CB_ADDSTRING && (n_Style() & CBS_SORT) != 0)
      i_At = static_cast<intptr_t>(n_SortedSlot(m_ao_Items, qcuz_Text));
    else if (n_Message == CB_INSERTSTRING && i >= 0)
    {
      if (i > i_Count())
        return CB_ERR;
      i_At = i;
    }
    m_ao_Items.insert(m_ao_Items.begin() + i_At, st_Item{qcuz_Text != nullptr ? qcuz_Text : u"", 0, false});
    if (m_i_Chosen >= i_At)
      ++m_i_Chosen;
    m_b_ListStale = true;
    v_Show();
    return i_At;
  }
  case CB_DELETESTRING:
    if (!b_Valid(i))
      return CB_ERR;
    m_ao_Items.erase(m_ao_Items.begin() + i);
    m_i_Chosen = m_i_Chosen == i ? -1 : (m_i_Chosen > i ? m_i_Chosen - 1 : m_i_Chosen);
    m_b_ListStale = true;
    v_Show();
    return i_Count();
  case CB_RESETCONTENT:
    m_ao_Items.clear();
    m_b_ListStale = true;
    v_Choose(-1);
    return 0;
  case CB_GETCOUNT:
    return i_Count();
  case CB_GETCURSEL:
    return m_i_Chosen;
  case CB_SETCURSEL:
    v_Choose(i);
    return b_Valid(i) ? i : CB_ERR;
  case CB_SELECTSTRING:
  {
    const intptr_t i_Found = i_FindItem(m_ao_Items, i, reinterpret_cast<const WCHAR*>(l), false);
    if (i_Found >= 0)
      v_Choose(i_Found);
    return i_Found;
  }
  case CB_FINDSTRING:
  case CB_FINDSTRINGEXACT:
    return i_FindItem(m_ao_Items, i, reinterpret_cast<const WCHAR*>(l), n_Message == CB_FINDSTRINGEXACT);
  case CB_GETLBTEXTLEN:
    return b_Valid(i) ? static_cast<LRESULT>(m_ao_Items[w].o_Text.size()) : CB_ERR;
  case CB_GETLBTEXT:
  {
    if (!b_Valid(i) || l == 0)
      return CB_ERR;
    const std::u16string& o_Text = m_ao_Items[w].o_Text;
    std::copy(o_Text.begin(), o_Text.end(), reinterpret_cast<WCHAR*>(l));
    reinterpret_cast<WCHAR*>(l)[o_Text.size()] = 0;
    return static_cast<LRESULT>(o_Text.size());
  }
  case CB_GETITEMDATA:
    return b_Valid(i) ? m_ao_Items[w].i_Data : CB_ERR;
  case CB_SETITEMDATA:
    if (!b_Valid(i))
      return CB_ERR;
    m_ao_Items[w].i_Data = l;
    return TRUE;
  case CB_LIMITTEXT:
    m_n_Limit = w == 0 ? 0x7FFFFFFE : static_cast<size_t>(w);
    return TRUE;
  case CB_GETEDITSEL:
    if (w != 0)
      *reinterpret_cast<DWORD*>(w) = static_cast<DWORD>(m_n_SelStart);
    if (l != 0)
      *reinterpret_cast<DWORD*>(l) = static_cast<DWORD>(m_n_SelEnd);
    return MAKELPARAM(static_cast<WORD>(m_n_SelStart), static_cast<WORD>(m_n_SelEnd));
  case CB_SETEDITSEL:
  {
    if (!b_HasField())
      return CB_ERR;
    // -1 for the start takes the selection away; -1 for the end is the end.
    const auto i_Start = static_cast<short>(LOWORD(static_cast<uintptr_t>(l)));
    const auto i_End = static_cast<short>(HIWORD(static_cast<uintptr_t>(l)));
    const size_t n_Size = m_o_Text.size();
    m_n_SelStart = i_Start < 0 ? n_Size : std::min<size_t>(static_cast<size_t>(i_Start), n_Size);
    m_n_SelEnd = i_Start < 0 ? n_Size : (i_End < 0 ? n_Size : std::min<size_t>(static_cast<size_t>(i_End), n_Size));
    m_n_SelEnd = std::max(m_n_SelEnd, m_n_SelStart);
    m_b_CaretFirst = false;
    v_Show();
    return TRUE;
  }
  case CB_SHOWDROPDOWN:
    if ((w != 0) != m_b_Dropped)
      v_ShowList(w != 0);
    return TRUE;
  case CB_GETDROPPEDSTATE:
    return m_b_Dropped ? TRUE : FALSE;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:  // a quick second click is a click too
    v_Click(l);
    return 0;
  case WM_MOUSEMOVE:
    // The item under the pointer is marked; a click chooses it.
    if (const intptr_t i_Item = i_ListItemAt(so_ScreenPoint(l));
        i_Item >= 0 && SendMessageW(m_h_List, LB_GETCURSEL, 0, 0) != i_Item)
      SendMessageW(m_h_List, LB_SETCURSEL, static_cast<WPARAM>(i_Item), 0);
    return 0;
  case WM_MOUSEWHEEL:
    // Three items a notch, with a bar on the list or without.
    if (m_b_Dropped && m_h_List != nullptr && IsWindow(m_h_List))
    {
      const LRESULT i_Top = SendMessageW(m_h_List, LB_GETTOPINDEX, 0, 0) - 3 * GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA;
      SendMessageW(m_h_List, LB_SETTOPINDEX,
                   static_cast<WPARAM>(std::clamp<LRESULT>(i_Top, 0, std::max<LRESULT>(i_Count() - 1, 0))), 0);
      return 0;
    }
    break;
  case WM_CAPTURECHANGED:
    // Another window took the mouse: the list goes as Esc would close it.
    if (reinterpret_cast<HWND>(l) != m_h_Window)
      v_Close(false);
    return 0;
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
  {
    const bool b_Alt = GetKeyState(VK_MENU) < 0;
    if (w == VK_F4 || (b_Alt && (w == VK_DOWN || w == VK_UP)))
    {
      if (m_b_Dropped)
        v_Close(true);
      else
        v_Drop();
      return 0;
    }
    if (n_Message == WM_SYSKEYDOWN)
      break;
    switch (w)
    {
    case VK_DOWN:
      v_UserChoose(m_i_Chosen + 1);
      return 0;
    case VK_UP:
      v_UserChoose(m_i_Chosen > 0 ? m_i_Chosen - 1 : 0);
      return 0;
    case VK_RETURN:
    case VK_ESCAPE:
      v_Close(w == VK_RETURN);
      return 0;
    default:
      if (b_HasField())
        v_FieldKey(w);
      return 0;
    }
  }
  case WM_CHAR:
    if (w != u'\r' && w != 0x1B)
      v_Char(static_cast<char16_t>(w));
    return 0;
  case WM_SETFOCUS:
    v_Show();
    v_Notify(CBN_SETFOCUS);
    return 0;
  case WM_KILLFOCUS:
    v_Close(false);
    v_Show();
    v_Notify(CBN_KILLFOCUS);
    return 0;
  default:
    break;
  }
  return CT_Control::i_Handle(n_Message, w, l);
}
}  // namespace

CT_Control* pco_NewComboBox(HWND h_Window, const CREATESTRUCTW&)
{
  return new CT_ComboBox(h_Window);
}
}  // namespace qlx_win32
