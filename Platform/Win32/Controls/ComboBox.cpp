// "COMBOBOX": a list of items with one chosen, shown in a closed box
// (CBS_DROPDOWNLIST) or in a field the user may also type into
// (CBS_DROPDOWN).
//
// The items, the chosen one, the field's text and selection, the limit and
// whether the list is dropped are ours; a QComboBox shows the closed box
// (its own popup never opens). The dropped list is a list the window shows
// below the box: while dropped the window grows to the height it was made
// with, shown above its siblings (their tab order unchanged), and holds the
// mouse capture. A click on an item chooses it and closes the list, a click
// on the box closes it, a click elsewhere leaves it; the keys move the
// choice and the wheel scrolls. The window's scroll-bar styles belong to the dropped list (which scrolls
// as its items need): the closed box shows no bar beside it.
//
// Changes by message are silent. The user's actions notify: dropping the
// list CBN_DROPDOWN; each move of the choice CBN_SELCHANGE; closing it
// CBN_SELENDOK (Enter, a click, F4, Alt+Up or Alt+Down) or CBN_SELENDCANCEL
// (Esc, a click elsewhere, or the focus leaving), then CBN_CLOSEUP; typing in the field
// CBN_EDITUPDATE then CBN_EDITCHANGE per change (CB_LIMITTEXT limits
// typing only). CB_FINDSTRING and CB_SELECTSTRING search as a list box does.
#include "Platform/Win32/Controls/ControlInt.h"

#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/QtBridge.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/WindowTable.h"

#include "Platform/Win32/User/ScrollBar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>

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
  // The window is as high as the closed box (or, dropped, the box and the
  // list); the height it was made with is the dropped one.
  void v_FitHeight();
  // Lays the box and, dropped, the list over the window's client area.
  void v_Layout();
  // Shows or hides the dropped list and sizes the window to match.
  void v_ShowList(bool b_Show);
  // The item of the dropped list under a point of the client area, or -1.
  intptr_t i_ListItemAt(LPARAM l) const;
  void v_Click(LPARAM l);

  std::vector<st_Item> m_ao_Items;
  intptr_t m_i_Chosen = -1;
  std::u16string m_o_Text;
  size_t m_n_SelStart = 0;
  size_t m_n_SelEnd = 0;
  size_t m_n_Limit = 0x7FFFFFFE;
  bool m_b_Dropped = false;
  QPointer<QComboBox> m_pco_Combo;
  QPointer<QListWidget> m_pco_List;
  int m_i_ClosedHeight = 0;
  int m_i_MadeHeight = 0;
};

void CT_ComboBox::v_Show()
{
  QComboBox* pco_Combo = m_pco_Combo;
  if (pco_Combo == nullptr)
    return;
  if (m_pco_List != nullptr)
  {
    if (m_pco_List->count() != static_cast<int>(m_ao_Items.size()))
    {
      m_pco_List->clear();
      for (size_t i = 0; i < m_ao_Items.size(); ++i)
        m_pco_List->addItem(QString());
    }
    for (size_t i = 0; i < m_ao_Items.size(); ++i)
      m_pco_List->item(static_cast<int>(i))->setText(o_ToQt(m_ao_Items[i].o_Text));
    m_pco_List->setCurrentRow(static_cast<int>(m_i_Chosen));
    if (b_Valid(m_i_Chosen))
      m_pco_List->scrollToItem(m_pco_List->item(static_cast<int>(m_i_Chosen)));
  }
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
    pco_Field->setSelection(static_cast<int>(m_n_SelStart), static_cast<int>(m_n_SelEnd - m_n_SelStart));
  }
}

void CT_ComboBox::v_FitHeight()
{
  RECT so_Window{};
  if (m_pco_Combo == nullptr || !GetWindowRect(m_h_Window, &so_Window))
    return;
  m_i_ClosedHeight = m_pco_Combo->sizeHint().height();
  int i_Height = m_i_ClosedHeight;
  if (m_b_Dropped && m_pco_List != nullptr)
  {
    // The list is as high as the window was made, less the box, but never
    // higher than its items need nor lower than one item.
    const int i_Row = m_pco_List->count() > 0 ? m_pco_List->sizeHintForRow(0) : m_pco_Combo->fontMetrics().height();
    const int i_Frame = 2 * m_pco_List->frameWidth();
    const int i_Need = i_Row * std::max(m_pco_List->count(), 1) + i_Frame;
    i_Height += std::max(std::min(m_i_MadeHeight - m_i_ClosedHeight, i_Need), i_Row + i_Frame);
  }
  SetWindowPos(m_h_Window, nullptr, 0, 0, so_Window.right - so_Window.left, i_Height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  v_Layout();
}

void CT_ComboBox::v_Layout()
{
  QWidget* pco_Box = pco_Widget();
  if (pco_Box == nullptr || m_pco_Combo == nullptr || m_pco_List == nullptr)
    return;
  const int i_Width = pco_Box->width();
  m_pco_Combo->setGeometry(0, 0, i_Width, m_i_ClosedHeight);
  m_pco_List->setGeometry(0, m_i_ClosedHeight, i_Width, std::max(pco_Box->height() - m_i_ClosedHeight, 0));
}

void CT_ComboBox::v_ShowList(bool b_Show)
{
  m_b_Dropped = b_Show;
  if (m_pco_List != nullptr)
    m_pco_List->setVisible(b_Show);
  v_Show();
  v_FitHeight();
  // The list shows over the siblings below the box; their order among the
  // windows (the dialog's tab order) stays.
  if (QWidget* pco_Host = QLX_GetWindowWidget(m_h_Window); b_Show && pco_Host != nullptr)
    pco_Host->raise();
  if (b_Show)
    SetCapture(m_h_Window);
  else if (GetCapture() == m_h_Window)
    ReleaseCapture();
}

intptr_t CT_ComboBox::i_ListItemAt(LPARAM l) const
{
  const QPoint o_Point(static_cast<short>(LOWORD(static_cast<uintptr_t>(l))),
                       static_cast<short>(HIWORD(static_cast<uintptr_t>(l))));
  if (!m_b_Dropped || m_pco_List == nullptr || pco_Widget() == nullptr)
    return -1;
  const QPoint o_InList = m_pco_List->mapFrom(pco_Widget(), o_Point);
  if (!m_pco_List->rect().contains(o_InList))
    return -1;
  const QModelIndex o_Index = m_pco_List->indexAt(m_pco_List->viewport()->mapFrom(m_pco_List, o_InList));
  return o_Index.isValid() ? o_Index.row() : -1;
}

void CT_ComboBox::v_Click(LPARAM l)
{
  if (!m_b_Dropped)
  {
    SetFocus(m_h_Window);
    v_Drop();
    return;
  }
  const intptr_t i_Item = i_ListItemAt(l);
  if (i_Item >= 0)
  {
    v_UserChoose(i_Item);
    v_Close(true);
    return;
  }
  RECT so_Client{};
  GetClientRect(m_h_Window, &so_Client);
  const POINT so_Point{static_cast<short>(LOWORD(static_cast<uintptr_t>(l))),
                       static_cast<short>(HIWORD(static_cast<uintptr_t>(l)))};
  const bool b_OnBox = so_Point.x >= 0 && so_Point.x < so_Client.right && so_Point.y >= 0 &&
                       so_Point.y < m_i_ClosedHeight;
  const bool b_OnList = so_Point.x >= 0 && so_Point.x < so_Client.right && so_Point.y >= 0 &&
                        so_Point.y < so_Client.bottom;
  // A click on the list's frame or scroll area keeps it open.
  if (b_OnBox || !b_OnList)
    v_Close(b_OnBox);
}

void CT_ComboBox::v_Choose(intptr_t i)
{
  m_i_Chosen = b_Valid(i) ? i : -1;
  m_o_Text = m_i_Chosen >= 0 ? m_ao_Items[static_cast<size_t>(m_i_Chosen)].o_Text : std::u16string();
  m_n_SelStart = 0;
  m_n_SelEnd = m_o_Text.size();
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
  // Built anew rather than with replace(): GCC 12 at -O2 misreads replace() on
  // these indices as an overlapping copy (-Wrestrict).
  m_o_Text = m_o_Text.substr(0, m_n_SelStart) + o_Insert + m_o_Text.substr(m_n_SelEnd);
  m_n_SelStart = m_n_SelEnd = m_n_SelStart + o_Insert.size();
  v_Show();
  v_Notify(CBN_EDITUPDATE);
  v_Notify(CBN_EDITCHANGE);
}

LRESULT CT_ComboBox::i_Handle(UINT n_Message, WPARAM w, LPARAM l)
{
  const auto i = static_cast<intptr_t>(w);
  switch (n_Message)
  {
  case WM_CREATE:
  {
    // The bars are the dropped list's, never the box's.
    const bool b_ListBar = (n_Style() & WS_VSCROLL) != 0;
    ShowScrollBar(m_h_Window, SB_BOTH, FALSE);
    RECT so_Window{};
    GetWindowRect(m_h_Window, &so_Window);
    m_i_MadeHeight = so_Window.bottom - so_Window.top;
    auto* pco_Box = new QWidget;
    m_pco_Combo = new QComboBox(pco_Box);
    m_pco_Combo->setEditable(b_HasField());
    m_pco_Combo->setFocusPolicy(Qt::NoFocus);
    m_pco_List = new QListWidget(pco_Box);
    m_pco_List->setFocusPolicy(Qt::NoFocus);
    m_pco_List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pco_List->setVerticalScrollBarPolicy(b_ListBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_pco_List->hide();
    v_Adopt(pco_Box);
    v_FitHeight();
    break;
  }
  case WM_SIZE:
  {
    const LRESULT i_Result = CT_Control::i_Handle(n_Message, w, l);
    v_Layout();
    return i_Result;
  }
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
    v_Show();
    return i_At;
  }
  case CB_DELETESTRING:
    if (!b_Valid(i))
      return CB_ERR;
    m_ao_Items.erase(m_ao_Items.begin() + i);
    m_i_Chosen = m_i_Chosen == i ? -1 : (m_i_Chosen > i ? m_i_Chosen - 1 : m_i_Chosen);
    v_Show();
    return i_Count();
  case CB_RESETCONTENT:
    m_ao_Items.clear();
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
    if (const intptr_t i_Item = i_ListItemAt(l); i_Item >= 0)
      m_pco_List->setCurrentRow(static_cast<int>(i_Item));
    return 0;
  case WM_MOUSEWHEEL:
    if (m_b_Dropped && m_pco_List != nullptr)
    {
      QScrollBar* pco_Bar = m_pco_List->verticalScrollBar();
      pco_Bar->setValue(pco_Bar->value() - 3 * GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA);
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
      return 0;
    }
  }
  case WM_CHAR:
    if (w != u'\r' && w != 0x1B)
      v_Char(static_cast<char16_t>(w));
    return 0;
  case WM_SETFOCUS:
    v_Notify(CBN_SETFOCUS);
    return 0;
  case WM_KILLFOCUS:
    v_Close(false);
    v_Notify(CBN_KILLFOCUS);
    return 0;
  default:
    break;
  }
  return CT_Control::i_Handle(n_Message, w, l);
}
}  // namespace

CT_Control* pco_NewComboBox(HWND h_Window, const CREATESTRUCTW&) { return new CT_ComboBox(h_Window); }
}  // namespace qlx_win32
