// "SysTabControl32": a row of tabs, one of them current. The tabs (text and
// item data) and the current one are ours; a QTabBar shows them.
// TCM_SETCURSEL is silent. A click on another tab (or Left and Right while
// the control has the focus) asks the parent first with WM_NOTIFY
// TCN_SELCHANGING, which refuses the change by answering TRUE, and then
// tells it TCN_SELCHANGE.
#include "Platform/Win32/Controls/ControlInt.h"

#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/SystemTables.h"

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
  auto* pco_Bar = qobject_cast<QTabBar*>(pco_Widget());
  if (pco_Bar == nullptr)
    return;
  while (pco_Bar->count() > static_cast<int>(m_ao_Tabs.size()))
    pco_Bar->removeTab(pco_Bar->count() - 1);
  while (pco_Bar->count() < static_cast<int>(m_ao_Tabs.size()))
    pco_Bar->addTab(QString());
  for (size_t i = 0; i < m_ao_Tabs.size(); ++i)
    pco_Bar->setTabText(static_cast<int>(i), o_ToQt(m_ao_Tabs[i].o_Text));
  pco_Bar->setCurrentIndex(static_cast<int>(m_i_Current));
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
  {
    auto* pco_Bar = new QTabBar;
    pco_Bar->setExpanding(false);
    pco_Bar->setDrawBase(true);
    v_Adopt(pco_Bar);
    break;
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
      m_i_Current = m_ao_Tabs.empty() ? -1 : std::min<intptr_t>(m_i_Current, static_cast<intptr_t>(m_ao_Tabs.size()) - 1);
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
    auto* pco_Bar = qobject_cast<QTabBar*>(pco_Widget());
    if (!b_Valid(i) || pco_Bar == nullptr || l == 0)
      return FALSE;
    const QRect o_Tab = pco_Bar->tabRect(static_cast<int>(i));
    *reinterpret_cast<RECT*>(l) = RECT{o_Tab.left(), o_Tab.top(), o_Tab.right() + 1, o_Tab.bottom() + 1};
    return TRUE;
  }
  case WM_LBUTTONDOWN:
  {
    SetFocus(m_h_Window);
    if (auto* pco_Bar = qobject_cast<QTabBar*>(pco_Widget()))
      v_UserSelect(pco_Bar->tabAt(QPoint(static_cast<short>(LOWORD(static_cast<uintptr_t>(l))),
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

CT_Control* pco_NewTabControl(HWND h_Window, const CREATESTRUCTW&) { return new CT_TabControl(h_Window); }
}  // namespace qlx_win32
