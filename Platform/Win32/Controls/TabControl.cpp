// "SysTabControl32": rows of tabs over a framed page area, one tab current.
// The tabs (text and item data) and the current one are ours; CT_TabRows
// shows them. Tabs that do not fit one row wrap into more rows, every tab
// whole and in reach; with more than one row each row is stretched to the
// full width and the current tab's row lies next to the page area, as a
// property sheet's tabs do. TCM_ADJUSTRECT gives the page area under the
// rows (or, with wParam TRUE, the control for a page area). TCM_SETCURSEL
// is silent. A click on another tab (or Left and Right while the control
// has the focus) asks the parent first with WM_NOTIFY TCN_SELCHANGING,
// which refuses the change by answering TRUE, and then tells it
// TCN_SELCHANGE.
#include "Platform/Win32/Controls/ControlInt.h"

#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/SystemTables.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

#include <algorithm>

namespace qlx_win32
{
namespace
{
struct st_Tab
{
  std::u16string o_Text;
  LPARAM i_Data = 0;
};

// The widget: the tabs in rows and the frame of the page area under them.
class CT_TabRows final : public QWidget
{
public:
  // Blank room beside a tab's text, and above and below it.
  static constexpr int si_PadX = 6, si_PadY = 3;

  void v_Set(std::vector<QString> ao_Texts, int i_Current)
  {
    m_ao_Texts = std::move(ao_Texts);
    m_i_Current = i_Current;
    v_Layout();
    update();
  }
  // The tab's place, or an empty rectangle.
  QRect o_TabRect(int i) const
  {
    return i >= 0 && static_cast<size_t>(i) < m_ao_Rects.size() ? m_ao_Rects[static_cast<size_t>(i)] : QRect();
  }
  int i_TabAt(const QPoint& o_At) const
  {
    for (size_t i = 0; i < m_ao_Rects.size(); ++i)
      if (m_ao_Rects[i].contains(o_At))
        return static_cast<int>(i);
    return -1;
  }
  int i_RowsHeight() const { return m_i_RowsHeight; }
  int i_RowCount() const { return m_i_Rows; }

protected:
  void resizeEvent(QResizeEvent*) override { v_Layout(); }
  void paintEvent(QPaintEvent*) override
  {
    QPainter o_Painter(this);
    QStyleOptionTabWidgetFrame o_Frame;
    o_Frame.initFrom(this);
    o_Frame.rect = QRect(0, m_i_RowsHeight - 1, width(), height() - m_i_RowsHeight + 1);
    o_Frame.shape = QTabBar::RoundedNorth;
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &o_Frame, &o_Painter, this);
    for (size_t i = 0; i < m_ao_Rects.size(); ++i)
    {
      QStyleOptionTab o_Tab;
      o_Tab.initFrom(this);
      o_Tab.shape = QTabBar::RoundedNorth;
      o_Tab.rect = m_ao_Rects[i];
      o_Tab.text = m_ao_Texts[i];
      o_Tab.position = QStyleOptionTab::Middle;
      if (static_cast<int>(i) == m_i_Current)
        o_Tab.state |= QStyle::State_Selected;
      style()->drawControl(QStyle::CE_TabBarTab, &o_Tab, &o_Painter, this);
    }
  }

private:
  // Rows filled in order, each as many tabs as fit (at least one); with
  // more than one row, each stretched to the width and the current tab's
  // row moved next to the page area.
  void v_Layout()
  {
    const QFontMetrics o_Metrics(font());
    int i_Height = o_Metrics.height() + 2 * si_PadY;
    const int i_Width = std::max(1, width());
    std::vector<std::vector<size_t>> aan_Rows(1);
    int i_Used = 0;
    std::vector<int> ai_Widths;
    for (size_t i = 0; i < m_ao_Texts.size(); ++i)
    {
      // As large as the style draws the tab, with its own margins.
      QStyleOptionTab o_Tab;
      o_Tab.initFrom(this);
      o_Tab.shape = QTabBar::RoundedNorth;
      o_Tab.text = m_ao_Texts[i];
      const QSize o_Text(o_Metrics.size(Qt::TextShowMnemonic, m_ao_Texts[i]).width() +
                           style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &o_Tab, this),
                         o_Metrics.height() + style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &o_Tab, this));
      const QSize o_Size = style()->sizeFromContents(QStyle::CT_TabBarTab, &o_Tab, o_Text, this);
      const int i_Tab = std::max(o_Size.width(), o_Text.width() + 2 * si_PadX);
      i_Height = std::max(i_Height, o_Size.height());
      ai_Widths.push_back(i_Tab);
      if (!aan_Rows.back().empty() && i_Used + i_Tab > i_Width)
      {
        aan_Rows.emplace_back();
        i_Used = 0;
      }
      aan_Rows.back().push_back(i);
      i_Used += i_Tab;
    }
    for (size_t n = 0; n < aan_Rows.size(); ++n)
      if (std::find(aan_Rows[n].begin(), aan_Rows[n].end(), static_cast<size_t>(m_i_Current)) != aan_Rows[n].end())
      {
        std::rotate(aan_Rows.begin(), aan_Rows.begin() + static_cast<std::ptrdiff_t>(n) + 1, aan_Rows.end());
        break;
      }
    const bool b_Stretch = aan_Rows.size() > 1;
    m_ao_Rects.assign(m_ao_Texts.size(), QRect());
    for (size_t n = 0; n < aan_Rows.size(); ++n)
    {
      int i_Sum = 0;
      for (const size_t i : aan_Rows[n])
        i_Sum += ai_Widths[i];
      int x = 0;
      for (size_t k = 0; k < aan_Rows[n].size(); ++k)
      {
        const size_t i = aan_Rows[n][k];
        int i_Tab = ai_Widths[i];
        if (b_Stretch && i_Sum > 0)
          i_Tab = k + 1 == aan_Rows[n].size() ? i_Width - x : ai_Widths[i] * i_Width / i_Sum;
        m_ao_Rects[i] = QRect(x, static_cast<int>(n) * i_Height, i_Tab, i_Height);
        x += i_Tab;
      }
    }
    m_i_Rows = static_cast<int>(aan_Rows.size());
    m_i_RowsHeight = m_i_Rows * i_Height;
  }

  std::vector<QString> m_ao_Texts;
  std::vector<QRect> m_ao_Rects;
  int m_i_Current = -1;
  int m_i_Rows = 1;
  int m_i_RowsHeight = 0;
};

class CT_TabControl final : public CT_Control
{
public:
  CT_TabControl(HWND h_Window) : CT_Control(h_Window) {}

  LRESULT i_Handle(UINT n_Message, WPARAM w, LPARAM l) override;
  UINT n_CtlColorMessage() const override { return WM_CTLCOLORSTATIC; }
  int i_DefaultBackground() const override { return COLOR_BTNFACE; }

private:
  bool b_Valid(intptr_t i) const { return i >= 0 && static_cast<size_t>(i) < m_ao_Tabs.size(); }
  void v_Show();
  LRESULT i_Tell(UINT n_Code) const;
  void v_UserSelect(intptr_t i);

  std::vector<st_Tab> m_ao_Tabs;
  intptr_t m_i_Current = -1;
};

void CT_TabControl::v_Show()
{
  auto* pco_Rows = dynamic_cast<CT_TabRows*>(pco_Widget());
  if (pco_Rows == nullptr)
    return;
  std::vector<QString> ao_Texts;
  for (const st_Tab& ro : m_ao_Tabs)
    ao_Texts.push_back(o_ToQt(ro.o_Text));
  pco_Rows->v_Set(std::move(ao_Texts), static_cast<int>(m_i_Current));
}

LRESULT CT_TabControl::i_Tell(UINT n_Code) const
{
  NMHDR so_Header{m_h_Window, static_cast<UINT_PTR>(GetDlgCtrlID(m_h_Window)), n_Code};
  const HWND h_Parent = GetParent(m_h_Window);
  return h_Parent != nullptr ? SendMessageW(h_Parent, WM_NOTIFY, so_Header.idFrom, reinterpret_cast<LPARAM>(&so_Header))
                             : 0;
}

void CT_TabControl::v_UserSelect(intptr_t i)
{
  if (!b_Valid(i) || i == m_i_Current || i_Tell(TCN_SELCHANGING) != FALSE)
    return;
  m_i_Current = i;
  v_Show();
  i_Tell(TCN_SELCHANGE);
}

LRESULT CT_TabControl::i_Handle(UINT n_Message, WPARAM w, LPARAM l)
{
  const auto i = static_cast<intptr_t>(w);
  switch (n_Message)
  {
  case WM_CREATE:
    v_Adopt(new CT_TabRows);
    break;
  case TCM_ADJUSTRECT:
  {
    auto* pco_Rows = dynamic_cast<CT_TabRows*>(pco_Widget());
    auto* pso_Rect = reinterpret_cast<RECT*>(l);
    if (pco_Rows == nullptr || pso_Rect == nullptr)
      return 0;
    // The page area lies inside the frame (2 pixels) under the rows.
    const int i_Top = pco_Rows->i_RowsHeight() + 2;
    if (w != 0)
    {
      pso_Rect->left -= 2;
      pso_Rect->right += 2;
      pso_Rect->top -= i_Top;
      pso_Rect->bottom += 2;
    }
    else
    {
      pso_Rect->left += 2;
      pso_Rect->right -= 2;
      pso_Rect->top += i_Top;
      pso_Rect->bottom -= 2;
    }
    return 0;
  }
  case TCM_GETROWCOUNT:
  {
    auto* pco_Rows = dynamic_cast<CT_TabRows*>(pco_Widget());
    return pco_Rows != nullptr ? pco_Rows->i_RowCount() : 1;
  }
  case WM_GETDLGCODE:
    return DLGC_WANTARROWS;
  case TCM_GETITEMCOUNT:
    return static_cast<LRESULT>(m_ao_Tabs.size());
  case TCM_INSERTITEMW:
  {
    const auto* pso_Item = reinterpret_cast<const TCITEMW*>(l);
    if (pso_Item == nullptr || i < 0)
      return -1;
    st_Tab o_Tab;
    if ((pso_Item->mask & TCIF_TEXT) != 0 && pso_Item->pszText != nullptr)
      o_Tab.o_Text = pso_Item->pszText;
    if ((pso_Item->mask & TCIF_PARAM) != 0)
      o_Tab.i_Data = pso_Item->lParam;
    const intptr_t i_At = std::min<intptr_t>(i, static_cast<intptr_t>(m_ao_Tabs.size()));
    m_ao_Tabs.insert(m_ao_Tabs.begin() + i_At, std::move(o_Tab));
    if (m_i_Current < 0)
      m_i_Current = 0;
    else if (m_i_Current >= i_At)
      ++m_i_Current;
    v_Show();
    return i_At;
  }
  case TCM_SETITEMW:
  case TCM_GETITEMW:
  {
    auto* pso_Item = reinterpret_cast<TCITEMW*>(l);
    if (!b_Valid(i) || pso_Item == nullptr)
      return FALSE;
    st_Tab& o_Tab = m_ao_Tabs[w];
    if (n_Message == TCM_SETITEMW)
    {
      if ((pso_Item->mask & TCIF_TEXT) != 0)
        o_Tab.o_Text = pso_Item->pszText != nullptr ? pso_Item->pszText : u"";
      if ((pso_Item->mask & TCIF_PARAM) != 0)
        o_Tab.i_Data = pso_Item->lParam;
      v_Show();
      return TRUE;
    }
    if ((pso_Item->mask & TCIF_TEXT) != 0 && pso_Item->pszText != nullptr && pso_Item->cchTextMax > 0)
    {
      const size_t n_Copy = std::min(o_Tab.o_Text.size(), static_cast<size_t>(pso_Item->cchTextMax - 1));
      std::copy_n(o_Tab.o_Text.begin(), n_Copy, pso_Item->pszText);
      pso_Item->pszText[n_Copy] = 0;
    }
    if ((pso_Item->mask & TCIF_PARAM) != 0)
      pso_Item->lParam = o_Tab.i_Data;
    return TRUE;
  }
  case TCM_DELETEITEM:
    if (!b_Valid(i))
      return FALSE;
    m_ao_Tabs.erase(m_ao_Tabs.begin() + i);
    if (m_i_Current >= static_cast<intptr_t>(m_ao_Tabs.size()) || m_i_Current == i)
      m_i_Current =
        m_ao_Tabs.empty() ? -1 : std::min<intptr_t>(m_i_Current, static_cast<intptr_t>(m_ao_Tabs.size()) - 1);
    else if (m_i_Current > i)
      --m_i_Current;
    v_Show();
    return TRUE;
  case TCM_DELETEALLITEMS:
    m_ao_Tabs.clear();
    m_i_Current = -1;
    v_Show();
    return TRUE;
  case TCM_GETCURSEL:
    return m_i_Current;
  case TCM_SETCURSEL:
  {
    if (!b_Valid(i))
      return -1;
    const intptr_t i_Old = m_i_Current;
    m_i_Current = i;
    v_Show();
    return i_Old;
  }
  case TCM_GETITEMRECT:
  {
    auto* pco_Rows = dynamic_cast<CT_TabRows*>(pco_Widget());
    if (!b_Valid(i) || pco_Rows == nullptr || l == 0)
      return FALSE;
    const QRect o_Tab = pco_Rows->o_TabRect(static_cast<int>(i));
    *reinterpret_cast<RECT*>(l) = RECT{o_Tab.left(), o_Tab.top(), o_Tab.right() + 1, o_Tab.bottom() + 1};
    return TRUE;
  }
  case WM_LBUTTONDOWN:
  {
    SetFocus(m_h_Window);
    if (auto* pco_Rows = dynamic_cast<CT_TabRows*>(pco_Widget()))
      v_UserSelect(pco_Rows->i_TabAt(QPoint(static_cast<short>(LOWORD(static_cast<uintptr_t>(l))),
                                            static_cast<short>(HIWORD(static_cast<uintptr_t>(l))))));
    return 0;
  }
  case WM_KEYDOWN:
    if (w == VK_LEFT)
      v_UserSelect(m_i_Current - 1);
    else if (w == VK_RIGHT)
      v_UserSelect(m_i_Current + 1);
    return 0;
  default:
    break;
  }
  return CT_Control::i_Handle(n_Message, w, l);
}
}  // namespace

CT_Control* pco_NewTabControl(HWND h_Window, const CREATESTRUCTW&)
{
  return new CT_TabControl(h_Window);
}
}  // namespace qlx_win32
