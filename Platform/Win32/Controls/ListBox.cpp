// "LISTBOX": a list of strings with item data, in one of three selection
// kinds: single (one current item), LBS_MULTIPLESEL (a click or Space
// toggles the item under the caret) and LBS_EXTENDEDSEL (a click selects one
// item, Ctrl+click toggles, Shift+click selects from the anchor).
//
// Every change made by a message is silent. A selection the user changes
// sends LBN_SELCHANGE, and a double click LBN_DBLCLK, both only with
// LBS_NOTIFY. A typed character moves to the next item after the caret
// that begins with it (case-blind, wrapping round), as a click on it would
// in a single or extended list; in a multiple list it moves the caret only.
// A keyboard move, LB_SETCURSEL, LB_SELECTSTRING, LB_SETCARETINDEX and
// LB_SETSEL selecting one item scroll the caret into view. LBS_SORT keeps the items in
// case-blind order. LB_FINDSTRING
// is a case-blind prefix search that starts after the given index and
// wraps round (-1 starts at the top); LB_FINDSTRINGEXACT matches whole
// text the same way. Indexes out of range answer LB_ERR.
//
// With LBS_USETABSTOPS a tab in an item's text moves on to the next tab
// stop: every 32 dialog units, or as LB_SETTABSTOPS sets them (none: the
// default; one: every so many units; more: at each, in dialog units of the
// dialog the list box is in, else of the default font). LB_SETHORIZONTALEXTENT
// sets the width in pixels the items may be scrolled across (with
// WS_HSCROLL, when it is wider than the list).
//
// The scroll bars are the window's own (WS_VSCROLL, WS_HSCROLL), kept in
// step with the items: made with WS_VSCROLL, the vertical bar shows only
// while the items overflow the list (with LBS_DISABLENOSCROLL it stays,
// disabled); made with WS_HSCROLL, the horizontal bar shows only while the
// extent is wider than the list. A list made without a bar never shows it.
// WM_VSCROLL scrolls by items, WM_HSCROLL by pixels (a line is a character).
#include "Platform/Win32/Controls/ControlInt.h"

#include "Platform/Win32/Dialog/DialogInt.h"

#include "Platform/Win32/User/SystemTables.h"

#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/ScrollBar.h"

#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextOption>

#include <algorithm>
#include <vector>

namespace qlx_win32
{
namespace
{
// Draws the items with their tabs at the list's tab stops, scrolled across
// as the horizontal bar says.
class CT_TabDelegate final : public QStyledItemDelegate
{
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* pco_Painter, const QStyleOptionViewItem& ro_Option, const QModelIndex& o_Index) const override
  {
    // The items start m_i_Left pixels left of the view when scrolled across.
    QStyleOptionViewItem o_Shifted = ro_Option;
    o_Shifted.rect.setLeft(ro_Option.rect.left() - m_i_Left);
    QStyleOptionViewItem o_Option = o_Shifted;
    initStyleOption(&o_Option, o_Index);
    const QWidget* pco_View = o_Option.widget;
    if (m_ai_Stops.empty() || !o_Option.text.contains(QLatin1Char('\t')) || pco_View == nullptr)
    {
      QStyledItemDelegate::paint(pco_Painter, o_Shifted, o_Index);
      return;
    }
    // The style draws the item without its text, then the text goes where
    // the style would put it, stretched to the item's right edge.
    QStyle* pco_Style = pco_View->style();
    QRect o_TextRect = pco_Style->subElementRect(QStyle::SE_ItemViewItemText, &o_Option, pco_View);
    o_TextRect.setRight(std::max(o_TextRect.right(), o_Option.rect.right()));
    const QString o_Text = o_Option.text;
    o_Option.text.clear();
    pco_Style->drawControl(QStyle::CE_ItemViewItem, &o_Option, pco_Painter, pco_View);
    QTextOption o_Tabs(Qt::AlignLeft | Qt::AlignVCenter);
    o_Tabs.setWrapMode(QTextOption::NoWrap);
    if (m_ai_Stops.size() == 1)
      o_Tabs.setTabStopDistance(m_ai_Stops.front());
    else
    {
      QList<qreal> ad_Stops;
      for (int i_Stop : m_ai_Stops)
        ad_Stops.push_back(i_Stop);
      o_Tabs.setTabArray(ad_Stops);
    }
    pco_Painter->save();
    pco_Painter->setFont(o_Option.font);
    pco_Painter->setPen(o_Option.palette.color(
      (o_Option.state & QStyle::State_Selected) != 0 ? QPalette::HighlightedText : QPalette::Text));
    pco_Painter->drawText(QRectF(o_TextRect), o_Text, o_Tabs);
    pco_Painter->restore();
  }

  // Tab stops in pixels from the item's text start; empty: tabs are not
  // expanded.
  std::vector<int> m_ai_Stops;
  int m_i_Left = 0;  // pixels scrolled across
};

class CT_ListBox final : public CT_Control
{
public:
  CT_ListBox(HWND h_Window) : CT_Control(h_Window) {}

  LRESULT i_Handle(UINT n_Message, WPARAM w, LPARAM l) override;
  UINT n_CtlColorMessage() const override { return WM_CTLCOLORLISTBOX; }
  int i_DefaultBackground() const override { return COLOR_WINDOW; }

private:
  bool b_Multi() const { return (n_Style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
  bool b_Valid(intptr_t i) const { return i >= 0 && static_cast<size_t>(i) < m_ao_Items.size(); }
  LRESULT i_Count() const { return static_cast<LRESULT>(m_ao_Items.size()); }
  LRESULT i_Insert(intptr_t i_At, const WCHAR* qcuz_Text);
  LRESULT i_Find(intptr_t i_After, const WCHAR* qcuz_Text, bool b_Exact) const;
  // Selects exactly item i (none for -1) in the way of the kind; answers
  // whether the selection changed.
  bool b_SelectOnly(intptr_t i);
  bool b_SelectRange(intptr_t i_From, intptr_t i_To);
  void v_Show();
  void v_UserSelect(intptr_t i, bool b_Ctrl, bool b_Shift);
  // The caret moved by a key to item i_To.
  void v_KeyMove(intptr_t i_To, bool b_Shift);
  void v_TypedChar(char16_t c);
  // Scrolls the list so the caret shows, and keeps the top that gives.
  void v_ScrollToCaret();
  intptr_t i_ItemAt(LPARAM l) const;
  void v_SelChanged() const;
  // Tab stops in dialog units to pixels; false when they do not rise.
  bool b_SetTabStops(WPARAM n_Count, const int* pi_Stops);
  CT_TabDelegate* pco_Delegate() const;
  // How many whole items the list shows at once (at least one).
  intptr_t i_PageItems() const;
  // The bars the window was made with, set to the items, the top and the
  // horizontal offset; the client area follows the bars shown.
  void v_UpdateBars();
  void v_Scroll(int i_Bar, WORD n_Code);

  std::vector<st_Item> m_ao_Items;
  intptr_t m_i_Caret = -1;
  intptr_t m_i_Anchor = -1;
  intptr_t m_i_Top = 0;
  LRESULT m_i_Extent = 0;
  int m_i_Left = 0;    // pixels scrolled across
  DWORD m_n_Bars = 0;  // WS_VSCROLL and WS_HSCROLL as made
  bool m_b_UpdatingBars = false;
};

CT_TabDelegate* CT_ListBox::pco_Delegate() const
{
  auto* pco_List = qobject_cast<QListWidget*>(pco_Widget());
  return pco_List != nullptr ? static_cast<CT_TabDelegate*>(pco_List->itemDelegate()) : nullptr;
}

bool CT_ListBox::b_SetTabStops(WPARAM n_Count, const int* pi_Stops)
{
  constexpr int ki_DefaultStop = 32;
  std::vector<int> ai_Units;
  if (n_Count == 0 || pi_Stops == nullptr)
    ai_Units.push_back(ki_DefaultStop);
  else
    ai_Units.assign(pi_Stops, pi_Stops + n_Count);
  for (size_t i = 0; i < ai_Units.size(); ++i)
    if (ai_Units[i] <= 0 || (i > 0 && ai_Units[i] <= ai_Units[i - 1]))
      return false;
  int i_BaseX = LOWORD(static_cast<uintptr_t>(GetDialogBaseUnits()));
  if (RECT so_Four{0, 0, 4, 0};
      pso_DialogState(GetParent(m_h_Window)) != nullptr && MapDialogRect(GetParent(m_h_Window), &so_Four))
    i_BaseX = so_Four.right;
  CT_TabDelegate* pco = pco_Delegate();
  if (pco == nullptr)
    return false;
  pco->m_ai_Stops.clear();
  for (int i_Units : ai_Units)
    pco->m_ai_Stops.push_back(i_Units * i_BaseX / 4);
  if (auto* pco_List = qobject_cast<QListWidget*>(pco_Widget()))
    pco_List->viewport()->update();
  return true;
}

void CT_ListBox::v_Show()
{
  auto* pco_List = qobject_cast<QListWidget*>(pco_Widget());
  if (pco_List == nullptr)
    return;
  if (pco_List->count() != static_cast<int>(m_ao_Items.size()))
  {
    pco_List->clear();
    for (size_t i = 0; i < m_ao_Items.size(); ++i)
      pco_List->addItem(QString());
  }
  for (size_t i = 0; i < m_ao_Items.size(); ++i)
  {
    QListWidgetItem* pco_Item = pco_List->item(static_cast<int>(i));
    pco_Item->setText(o_ToQt(m_ao_Items[i].o_Text));
    pco_Item->setSelected(m_ao_Items[i].b_Selected);
  }
  if (b_Valid(m_i_Top))
    pco_List->scrollToItem(pco_List->item(static_cast<int>(m_i_Top)), QAbstractItemView::PositionAtTop);
  v_UpdateBars();
}

intptr_t CT_ListBox::i_PageItems() const
{
  auto* pco_List = qobject_cast<QListWidget*>(pco_Widget());
  if (pco_List == nullptr)
    return 1;
  // From the window's client area, not the view's: a hidden view learns its
  // new size only when shown, and dialogs fill their lists before that.
  RECT so_Client{};
  GetClientRect(m_h_Window, &so_Client);
  const int i_Row = pco_List->count() > 0 ? pco_List->sizeHintForRow(0) : pco_List->fontMetrics().height();
  const int i_Height = so_Client.bottom - 2 * pco_List->frameWidth();
  return std::max<intptr_t>(1, i_Row > 0 ? i_Height / i_Row : 1);
}

void CT_ListBox::v_UpdateBars()
{
  auto* pco_List = qobject_cast<QListWidget*>(pco_Widget());
  // Showing a bar resizes the window, which comes back here.
  if (pco_List == nullptr || m_b_UpdatingBars)
    return;
  m_b_UpdatingBars = true;
  // A second pass: a horizontal bar shown takes rows from the vertical page.
  for (int i_Pass = 0; i_Pass < 2; ++i_Pass)
  {
    // The last page ends at the last item, with a bar or without.
    const intptr_t i_Page = i_PageItems();
    m_i_Top = std::clamp<intptr_t>(m_i_Top, 0, std::max<intptr_t>(i_Count() - i_Page, 0));
    if ((m_n_Bars & WS_VSCROLL) != 0)
    {
      SCROLLINFO so{sizeof so,
                    SIF_RANGE | SIF_PAGE | SIF_POS,
                    0,
                    static_cast<int>(std::max<intptr_t>(i_Count() - 1, 0)),
                    static_cast<UINT>(i_Page),
                    static_cast<int>(m_i_Top),
                    0};
      if ((n_Style() & LBS_DISABLENOSCROLL) != 0)
        so.fMask |= SIF_DISABLENOSCROLL;
      SetScrollInfo(m_h_Window, SB_VERT, &so, TRUE);
    }
    if ((m_n_Bars & WS_HSCROLL) != 0)
    {
      RECT so_Client{};
      GetClientRect(m_h_Window, &so_Client);
      const int i_Width = so_Client.right - 2 * pco_List->frameWidth();
      SCROLLINFO so{sizeof so,
                    SIF_RANGE | SIF_PAGE | SIF_POS,
                    0,
                    static_cast<int>(std::max<LRESULT>(std::min<LRESULT>(m_i_Extent, 0x7FFF) - 1, 0)),
                    static_cast<UINT>(std::max(i_Width, 0)),
                    m_i_Left,
                    0};
      if ((n_Style() & LBS_DISABLENOSCROLL) != 0)
        so.fMask |= SIF_DISABLENOSCROLL;
      m_i_Left = SetScrollInfo(m_h_Window, SB_HORZ, &so, TRUE);
      if (CT_TabDelegate* pco = pco_Delegate(); pco != nullptr && pco->m_i_Left != m_i_Left)
      {
        pco->m_i_Left = m_i_Left;
        pco_List->viewport()->update();
      }
    }
  }
  m_b_UpdatingBars = false;
}

void CT_ListBox::v_Scroll(int i_Bar, WORD n_Code)
{
  auto* pco_List = qobject_cast<QListWidget*>(pco_Widget());
  if (pco_List == nullptr || (m_n_Bars & (i_Bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) == 0)
    return;
  SCROLLINFO so{sizeof so, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(m_h_Window, i_Bar, &so);
  const int i_Line = i_Bar == SB_VERT ? 1 : std::max(pco_List->fontMetrics().averageCharWidth(), 1);
  const int i_Page = std::max(static_cast<int>(so.nPage), 1);
  int i_Pos = so.nPos;
  switch (n_Code)
  {
  case SB_LINEUP:
    i_Pos -= i_Line;
    break;
  case SB_LINEDOWN:
    i_Pos += i_Line;
    break;
  case SB_PAGEUP:
    i_Pos -= i_Page;
    break;
  case SB_PAGEDOWN:
    i_Pos += i_Page;
    break;
  case SB_THUMBTRACK:
  case SB_THUMBPOSITION:
    i_Pos = so.nTrackPos;
    break;
  case SB_TOP:
    i_Pos = so.nMin;
    break;
  case SB_BOTTOM:
    i_Pos = so.nMax;
    break;
  default:
    return;
  }
  i_Pos = std::clamp(i_Pos, so.nMin, std::max(so.nMax - i_Page + 1, so.nMin));
  if (i_Bar == SB_VERT)
  {
    m_i_Top = i_Pos;
    v_Show();
  }
  else
  {
    m_i_Left = i_Pos;
    v_UpdateBars();
  }
}

LRESULT CT_ListBox::i_Insert(intptr_t i_At, const WCHAR* qcuz_Text)
{
  st_Item o_Item;
  if (qcuz_Text != nullptr)
    o_Item.o_Text = qcuz_Text;
  if (i_At < 0 || static_cast<size_t>(i_At) > m_ao_Items.size())
    i_At = static_cast<intptr_t>(m_ao_Items.size());
  m_ao_Items.insert(m_ao_Items.begin() + i_At, std::move(o_Item));
  if (m_i_Caret >= i_At)
    ++m_i_Caret;
  if (m_i_Anchor >= i_At)
    ++m_i_Anchor;
  v_Show();
  return i_At;
}

LRESULT CT_ListBox::i_Find(intptr_t i_After, const WCHAR* qcuz_Text, bool b_Exact) const
{
  return i_FindItem(m_ao_Items, i_After, qcuz_Text, b_Exact);
}

bool CT_ListBox::b_SelectOnly(intptr_t i_Chosen)
{
  return b_SelectRange(i_Chosen, i_Chosen);
}

bool CT_ListBox::b_SelectRange(intptr_t i_From, intptr_t i_To)
{
  if (i_From > i_To)
    std::swap(i_From, i_To);
  bool b_Changed = false;
  for (intptr_t i = 0; i < i_Count(); ++i)
  {
    const bool b_In = i_From >= 0 && i >= i_From && i <= i_To;
    b_Changed |= m_ao_Items[static_cast<size_t>(i)].b_Selected != b_In;
    m_ao_Items[static_cast<size_t>(i)].b_Selected = b_In;
  }
  return b_Changed;
}

void CT_ListBox::v_SelChanged() const
{
  if ((n_Style() & LBS_NOTIFY) != 0)
    v_Notify(LBN_SELCHANGE);
}

// What a click or a move of the caret by a key does to the selection.
void CT_ListBox::v_UserSelect(intptr_t i, bool b_Ctrl, bool b_Shift)
{
  if (!b_Valid(i))
    return;
  m_i_Caret = i;
  bool b_Changed = false;
  const DWORD n_Style = this->n_Style();
  if ((n_Style & LBS_MULTIPLESEL) != 0)
  {
    m_ao_Items[static_cast<size_t>(i)].b_Selected = !m_ao_Items[static_cast<size_t>(i)].b_Selected;
    b_Changed = true;
  }
  else if ((n_Style & LBS_EXTENDEDSEL) != 0 && b_Ctrl)
  {
    m_ao_Items[static_cast<size_t>(i)].b_Selected = !m_ao_Items[static_cast<size_t>(i)].b_Selected;
    m_i_Anchor = i;
    b_Changed = true;
  }
  else if ((n_Style & LBS_EXTENDEDSEL) != 0 && b_Shift && b_Valid(m_i_Anchor))
    b_Changed = b_SelectRange(m_i_Anchor, i);
  else
  {
    m_i_Anchor = i;
    b_Changed = b_SelectOnly(i);
  }
  v_Show();
  if (b_Changed)
    v_SelChanged();
}

void CT_ListBox::v_KeyMove(intptr_t i_To, bool b_Shift)
{
  if (!b_Valid(i_To) || (i_To == m_i_Caret && m_ao_Items[static_cast<size_t>(i_To)].b_Selected))
    return;
  if ((n_Style() & LBS_MULTIPLESEL) != 0)
  {
    m_i_Caret = i_To;
    v_Show();
  }
  else
    v_UserSelect(i_To, false, b_Shift);
  v_ScrollToCaret();
}

void CT_ListBox::v_TypedChar(char16_t c)
{
  if (c < u' ')
    return;
  const char16_t auz_Letter[] = {c, u'\0'};
  v_KeyMove(i_FindItem(m_ao_Items, m_i_Caret, auz_Letter, false), false);
}

void CT_ListBox::v_ScrollToCaret()
{
  auto* pco_List = qobject_cast<QListWidget*>(pco_Widget());
  if (pco_List == nullptr || !b_Valid(m_i_Caret))
    return;
  pco_List->scrollToItem(pco_List->item(static_cast<int>(m_i_Caret)), QAbstractItemView::EnsureVisible);
  const QModelIndex o_Top = pco_List->indexAt(QPoint(0, 0));
  if (o_Top.isValid())
    m_i_Top = o_Top.row();
  v_UpdateBars();
}

intptr_t CT_ListBox::i_ItemAt(LPARAM l) const
{
  auto* pco_List = qobject_cast<QListWidget*>(pco_Widget());
  if (pco_List == nullptr)
    return -1;
  const QPoint o_Point(static_cast<short>(LOWORD(static_cast<uintptr_t>(l))),
                       static_cast<short>(HIWORD(static_cast<uintptr_t>(l))));
  const QModelIndex o_Index = pco_List->indexAt(pco_List->viewport()->mapFrom(pco_List, o_Point));
  return o_Index.isValid() ? o_Index.row() : -1;
}

LRESULT CT_ListBox::i_Handle(UINT n_Message, WPARAM w, LPARAM l)
{
  const auto i = static_cast<intptr_t>(w);
  switch (n_Message)
  {
  case WM_CREATE:
  {
    auto* pco_List = new QListWidget;
    pco_List->setSelectionMode(QAbstractItemView::MultiSelection);
    pco_List->setItemDelegate(new CT_TabDelegate(pco_List));
    // The window's own bars scroll the view.
    pco_List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pco_List->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_n_Bars = n_Style() & (WS_VSCROLL | WS_HSCROLL);
    v_Adopt(pco_List);
    if ((n_Style() & LBS_USETABSTOPS) != 0)
      b_SetTabStops(0, nullptr);
    v_UpdateBars();
    break;
  }
  case WM_SIZE:
  {
    const LRESULT i_Result = CT_Control::i_Handle(n_Message, w, l);
    v_UpdateBars();
    return i_Result;
  }
  case WM_VSCROLL:
  case WM_HSCROLL:
    v_Scroll(n_Message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(w));
    return 0;
  case WM_GETDLGCODE:
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
  case LB_ADDSTRING:
  {
    const auto* qcuz_Text = reinterpret_cast<const WCHAR*>(l);
    if ((n_Style() & LBS_SORT) == 0)
      return i_Insert(-1, qcuz_Text);
    return i_Insert(static_cast<intptr_t>(n_SortedSlot(m_ao_Items, qcuz_Text)), qcuz_Text);
  }
  case LB_INSERTSTRING:
    if (i >= 0 && !b_Valid(i) && i != i_Count())
      return LB_ERR;
    return i_Insert(i, reinterpret_cast<const WCHAR*>(l));
  case LB_DELETESTRING:
    if (!b_Valid(i))
      return LB_ERR;
    m_ao_Items.erase(m_ao_Items.begin() + i);
    for (intptr_t* pi : {&m_i_Caret, &m_i_Anchor})
      *pi = *pi == i ? -1 : (*pi > i ? *pi - 1 : *pi);
    v_Show();
    return i_Count();
  case LB_RESETCONTENT:
    m_ao_Items.clear();
    m_i_Caret = m_i_Anchor = -1;
    m_i_Top = 0;
    v_Show();
    return 0;
  case LB_GETCOUNT:
    return i_Count();
  case LB_SETTABSTOPS:
    return (n_Style() & LBS_USETABSTOPS) != 0 && b_SetTabStops(w, reinterpret_cast<const int*>(l)) ? TRUE : FALSE;
  case LB_SETHORIZONTALEXTENT:
    m_i_Extent = static_cast<LRESULT>(w);
    v_UpdateBars();
    return 0;
  case LB_GETHORIZONTALEXTENT:
    return m_i_Extent;
  case LB_GETTEXTLEN:
    return b_Valid(i) ? static_cast<LRESULT>(m_ao_Items[w].o_Text.size()) : LB_ERR;
  case LB_GETTEXT:
  {
    if (!b_Valid(i) || l == 0)
      return LB_ERR;
    const std::u16string& o_Text = m_ao_Items[w].o_Text;
    std::copy(o_Text.begin(), o_Text.end(), reinterpret_cast<WCHAR*>(l));
    reinterpret_cast<WCHAR*>(l)[o_Text.size()] = 0;
    return static_cast<LRESULT>(o_Text.size());
  }
  case LB_GETITEMDATA:
    return b_Valid(i) ? m_ao_Items[w].i_Data : LB_ERR;
  case LB_SETITEMDATA:
    if (!b_Valid(i))
      return LB_ERR;
    m_ao_Items[w].i_Data = l;
    return TRUE;
  case LB_SETCURSEL:
    if (b_Multi())
      return LB_ERR;
    b_SelectOnly(b_Valid(i) ? i : -1);
    m_i_Caret = m_i_Anchor = b_Valid(i) ? i : -1;
    v_Show();
    v_ScrollToCaret();
    return b_Valid(i) ? i : LB_ERR;
  case LB_GETCURSEL:
    if (b_Multi())
      return m_i_Caret;
    for (size_t k = 0; k < m_ao_Items.size(); ++k)
      if (m_ao_Items[k].b_Selected)
        return static_cast<LRESULT>(k);
    return LB_ERR;
  case LB_SETSEL:
  {
    // lParam the index, -1 for every item; wParam select or not.
    if (!b_Multi() || (l != -1 && !b_Valid(l)))
      return LB_ERR;
    for (size_t k = 0; k < m_ao_Items.size(); ++k)
      if (l == -1 || static_cast<LPARAM>(k) == l)
        m_ao_Items[k].b_Selected = w != 0;
    if (l != -1)
      m_i_Caret = l;
    v_Show();
    if (l != -1 && w != 0)
      v_ScrollToCaret();
    return 0;
  }
  case LB_GETSEL:
    return b_Valid(i) ? (m_ao_Items[w].b_Selected ? 1 : 0) : LB_ERR;
  case LB_GETSELCOUNT:
    if (!b_Multi())
      return LB_ERR;
    return std::count_if(m_ao_Items.begin(), m_ao_Items.end(), [](const st_Item& o) { return o.b_Selected; });
  case LB_GETSELITEMS:
  {
    if (!b_Multi())
      return LB_ERR;
    auto* pi_Out = reinterpret_cast<int*>(l);
    LRESULT n_Written = 0;
    for (size_t k = 0; k < m_ao_Items.size() && n_Written < i; ++k)
      if (m_ao_Items[k].b_Selected)
        pi_Out[n_Written++] = static_cast<int>(k);
    return n_Written;
  }
  case LB_SELECTSTRING:
  {
    if (b_Multi())
      return LB_ERR;
    const LRESULT i_Found = i_Find(i, reinterpret_cast<const WCHAR*>(l), false);
    if (i_Found != LB_ERR)
    {
      b_SelectOnly(i_Found);
      m_i_Caret = m_i_Anchor = i_Found;
      v_Show();
      v_ScrollToCaret();
    }
    return i_Found;
  }
  case LB_FINDSTRING:
  case LB_FINDSTRINGEXACT:
    return i_Find(i, reinterpret_cast<const WCHAR*>(l), n_Message == LB_FINDSTRINGEXACT);
  case LB_GETCARETINDEX:
    return m_i_Caret;
  case LB_SETCARETINDEX:
    if (!b_Valid(i))
      return LB_ERR;
    m_i_Caret = i;
    v_ScrollToCaret();
    return 0;
  case LB_GETTOPINDEX:
    return m_i_Top;
  case LB_SETTOPINDEX:
    if (!b_Valid(i))
      return LB_ERR;
    m_i_Top = i;
    v_Show();
    return 0;
  case LB_GETITEMRECT:
  {
    auto* pco_List = qobject_cast<QListWidget*>(pco_Widget());
    if (!b_Valid(i) || pco_List == nullptr || l == 0)
      return LB_ERR;
    // As the delegate draws it: its left edge scrolled across with the
    // items, its right edge the view's.
    const QRect o_Item = pco_List->visualItemRect(pco_List->item(static_cast<int>(i)))
                           .translated(pco_List->viewport()->mapTo(pco_List, QPoint(0, 0)));
    *reinterpret_cast<RECT*>(l) = RECT{o_Item.left() - m_i_Left, o_Item.top(), o_Item.right() + 1, o_Item.bottom() + 1};
    return TRUE;
  }
  case WM_LBUTTONDOWN:
    SetFocus(m_h_Window);
    v_UserSelect(i_ItemAt(l), (w & MK_CONTROL) != 0, (w & MK_SHIFT) != 0);
    return 0;
  case WM_LBUTTONDBLCLK:
    if (b_Valid(i_ItemAt(l)) && (n_Style() & LBS_NOTIFY) != 0)
      v_Notify(LBN_DBLCLK);
    return 0;
  case WM_KEYDOWN:
  {
    intptr_t i_To = m_i_Caret;
    switch (w)
    {
    case VK_UP:
      i_To = std::max<intptr_t>(m_i_Caret - 1, 0);
      break;
    case VK_DOWN:
      i_To = std::min<intptr_t>(m_i_Caret + 1, i_Count() - 1);
      break;
    case VK_HOME:
      i_To = 0;
      break;
    case VK_END:
      i_To = i_Count() - 1;
      break;
    case VK_SPACE:
      if ((n_Style() & LBS_MULTIPLESEL) != 0)
        v_UserSelect(m_i_Caret, false, false);
      return 0;
    default:
      return 0;
    }
    v_KeyMove(i_To, GetKeyState(VK_SHIFT) < 0);
    return 0;
  }
  case WM_CHAR:
    v_TypedChar(static_cast<char16_t>(w));
    return 0;
  default:
    break;
  }
  return CT_Control::i_Handle(n_Message, w, l);
}
}  // namespace

CT_Control* pco_NewListBox(HWND h_Window, const CREATESTRUCTW&)
{
  return new CT_ListBox(h_Window);
}
}  // namespace qlx_win32
