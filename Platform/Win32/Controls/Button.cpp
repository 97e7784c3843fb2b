// "BUTTON": push buttons, check boxes, radio buttons and group boxes.
//
// A click is a press and a release inside the button (the mouse, or Space
// down and up while it has the focus) or BM_CLICK. An automatic check box
// toggles (a three-state one goes unchecked, checked, indeterminate), an
// automatic radio button checks itself and unchecks the others of its group
// (the siblings from the WS_GROUP one before it to the next WS_GROUP one),
// and then the parent hears BN_CLICKED. BM_SETCHECK never notifies.
//
// A double click is a click and then BN_DBLCLK for a radio button or a
// BS_NOTIFY button (the second press is not a click), two clicks for the
// others. BS_NOTIFY buttons also tell BN_SETFOCUS and BN_KILLFOCUS.
//
// In a dialog, the default-button frame follows the focus among push
// buttons: the focused push button shows it, and when the focus goes to a
// control that is not a push button, the dialog's default (DM_GETDEFID)
// shows it again. The dialog's default id itself does not change.
#include "Platform/Win32/Controls/ControlInt.h"

#include "Platform/Win32/Dialog/DialogInt.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/SystemTables.h"

#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <vector>

namespace qlx_win32
{
namespace
{
BOOL CALLBACK sb_CollectChild(HWND h_Window, LPARAM l)
{
  auto& ro_Found = *reinterpret_cast<std::pair<HWND, std::vector<HWND>>*>(l);
  if (GetParent(h_Window) == ro_Found.first)
    ro_Found.second.push_back(h_Window);
  return TRUE;
}

bool b_PushButton(HWND h_Window)
{
  return h_Window != nullptr &&
         (SendMessageW(h_Window, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Gives the default-button frame to h_Framed among the push buttons that
// are h_Parent's children (none for null), only when the parent is a
// dialog: another window may use the dialog manager's message numbers for
// its own messages.
void v_FrameDefault(HWND h_Parent, HWND h_Framed)
{
  if (pso_DialogState(h_Parent) == nullptr)
    return;
  std::pair<HWND, std::vector<HWND>> o_Found{h_Parent, {}};
  EnumChildWindows(h_Parent, sb_CollectChild, reinterpret_cast<LPARAM>(&o_Found));
  for (HWND h : o_Found.second)
  {
    const LRESULT i_Code = SendMessageW(h, WM_GETDLGCODE, 0, 0);
    const bool b_Framed = (i_Code & DLGC_DEFPUSHBUTTON) != 0;
    if ((i_Code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0 && b_Framed != (h == h_Framed))
      SendMessageW(h, BM_SETSTYLE, h == h_Framed ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

// A group box: an etched frame with the title set into its top edge. It
// fills nothing, so the controls inside and the box share the one
// background the dialog paints.
class CT_GroupFrame final : public QWidget
{
public:
  void v_SetTitle(const QString& o_Title)
  {
    m_o_Title = o_Title;
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter o_Painter(this);
    const QFontMetrics o_Metrics(font());
    const int i_Top = o_Metrics.height() / 2;
    constexpr int ki_TitleLeft = 8;
    const int i_TitleWidth = m_o_Title.isEmpty() ? 0 : o_Metrics.size(Qt::TextShowMnemonic, m_o_Title).width() + 4;
    const QRect o_Frame(0, i_Top, width() - 1, height() - i_Top - 1);
    // The etch: a dark line with a light one one pixel right and below,
    // both broken where the title stands.
    for (const auto& [o_Colour, i_Shift] :
         {std::pair{palette().color(QPalette::Mid), 0}, std::pair{palette().color(QPalette::Light), 1}})
    {
      o_Painter.setPen(o_Colour);
      const QRect o = o_Frame.adjusted(i_Shift, i_Shift, i_Shift - 1, i_Shift - 1);
      o_Painter.drawLine(o.left(), o.top(), o.left(), o.bottom());
      o_Painter.drawLine(o.left(), o.bottom(), o.right(), o.bottom());
      o_Painter.drawLine(o.right(), o.top(), o.right(), o.bottom());
      if (i_TitleWidth == 0)
        o_Painter.drawLine(o.left(), o.top(), o.right(), o.top());
      else
      {
        o_Painter.drawLine(o.left(), o.top(), std::min(ki_TitleLeft - 2, o.right()), o.top());
        o_Painter.drawLine(std::min(ki_TitleLeft + i_TitleWidth, o.right()), o.top(), o.right(), o.top());
      }
    }
    if (i_TitleWidth > 0)
    {
      o_Painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
      o_Painter.drawText(QRect(ki_TitleLeft, 0, i_TitleWidth, o_Metrics.height()),
                         Qt::AlignCenter | Qt::TextShowMnemonic, m_o_Title);
    }
  }

private:
  QString m_o_Title;
};

class CT_Button final : public CT_Control
{
public:
  CT_Button(HWND h_Window) : CT_Control(h_Window) {}

  LRESULT i_Handle(UINT n_Message, WPARAM w, LPARAM l) override;
  // Push buttons ask with WM_CTLCOLORBTN, the others as labels do.
  UINT n_CtlColorMessage() const override
  {
    return n_Kind() == BS_PUSHBUTTON || n_Kind() == BS_DEFPUSHBUTTON ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
  }
  int i_DefaultBackground() const override { return COLOR_BTNFACE; }

private:
  DWORD n_Kind() const { return n_Style() & BS_TYPEMASK; }
  bool b_IsRadio() const { return n_Kind() == BS_RADIOBUTTON || n_Kind() == BS_AUTORADIOBUTTON; }
  bool b_IsPush() const { return n_Kind() == BS_PUSHBUTTON || n_Kind() == BS_DEFPUSHBUTTON; }
  void v_NotifyOptional(WORD n_Code) const
  {
    if ((n_Style() & BS_NOTIFY) != 0)
      v_Notify(n_Code);
  }
  void v_MakeWidget();
  void v_Show();
  void v_Click();
  void v_UncheckGroup();

  WPARAM m_n_Check = BST_UNCHECKED;
  bool m_b_Pushed = false;
  bool m_b_Focus = false;
  bool m_b_Tracking = false;
  DWORD m_n_WidgetKind = ~DWORD{0};
};

void CT_Button::v_MakeWidget()
{
  const DWORD n_Kind = this->n_Kind();
  const DWORD n_WidgetKind = n_Kind == BS_DEFPUSHBUTTON ? BS_PUSHBUTTON : n_Kind;
  if (n_WidgetKind == m_n_WidgetKind && pco_Widget() != nullptr)
    return;
  delete pco_Widget();
  m_n_WidgetKind = n_WidgetKind;
  QWidget* pco_New = nullptr;
  switch (n_Kind)
  {
  case BS_CHECKBOX:
  case BS_AUTOCHECKBOX:
  case BS_3STATE:
  case BS_AUTO3STATE:
  {
    auto* pco_Box = new QCheckBox;
    pco_Box->setTristate(n_Kind == BS_3STATE || n_Kind == BS_AUTO3STATE);
    pco_New = pco_Box;
    break;
  }
  case BS_RADIOBUTTON:
  case BS_AUTORADIOBUTTON:
  {
    auto* pco_Radio = new QRadioButton;
    // The group's rule is ours, not Qt's sibling exclusivity.
    pco_Radio->setAutoExclusive(false);
    pco_New = pco_Radio;
    break;
  }
  case BS_GROUPBOX:
    pco_New = new CT_GroupFrame;
    break;
  default:
    pco_New = new QPushButton;
    break;
  }
  v_Adopt(pco_New);
  v_Show();
}

// Pushes our state into the widget.
void CT_Button::v_Show()
{
  const QString o_Text = o_ToQt(o_WindowText());
  if (n_Kind() == BS_GROUPBOX)
  {
    if (auto* pco_Group = dynamic_cast<CT_GroupFrame*>(pco_Widget()))
      pco_Group->v_SetTitle(o_Text);
    return;
  }
  auto* pco_Button = qobject_cast<QAbstractButton*>(pco_Widget());
  if (pco_Button == nullptr)
    return;
  pco_Button->setText(o_Text);
  // The dialog manager handles mnemonics; Qt must not take the key.
  pco_Button->setShortcut(QKeySequence());
  if (auto* pco_Box = qobject_cast<QCheckBox*>(pco_Button))
    pco_Box->setCheckState(m_n_Check == BST_CHECKED         ? Qt::Checked
                           : m_n_Check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                            : Qt::Unchecked);
  else if (auto* pco_Radio = qobject_cast<QRadioButton*>(pco_Button))
    pco_Radio->setChecked(m_n_Check == BST_CHECKED);
  else if (auto* pco_Push = qobject_cast<QPushButton*>(pco_Button))
    pco_Push->setDefault(n_Kind() == BS_DEFPUSHBUTTON);
  pco_Button->setDown(m_b_Pushed);
}

void CT_Button::v_UncheckGroup()
{
  std::pair<HWND, std::vector<HWND>> o_Found{GetParent(m_h_Window), {}};
  EnumChildWindows(o_Found.first, sb_CollectChild, reinterpret_cast<LPARAM>(&o_Found));
  const std::vector<HWND>& ah_Siblings = o_Found.second;
  const auto it_Self = std::find(ah_Siblings.begin(), ah_Siblings.end(), m_h_Window);
  if (it_Self == ah_Siblings.end())
    return;
  auto b_Starts = [](HWND h) { return (GetWindowLongPtrW(h, GWL_STYLE) & WS_GROUP) != 0; };
  auto it_First = it_Self;
  while (it_First != ah_Siblings.begin() && !b_Starts(*it_First))
    --it_First;
  auto it_End = it_Self + 1;
  while (it_End != ah_Siblings.end() && !b_Starts(*it_End))
    ++it_End;
  for (auto it = it_First; it != it_End; ++it)
  {
    const DWORD n_Kind = static_cast<DWORD>(GetWindowLongPtrW(*it, GWL_STYLE)) & BS_TYPEMASK;
    if (*it != m_h_Window && (n_Kind == BS_AUTORADIOBUTTON || n_Kind == BS_RADIOBUTTON))
      SendMessageW(*it, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void CT_Button::v_Click()
{
  switch (n_Kind())
  {
  case BS_AUTOCHECKBOX:
    m_n_Check = m_n_Check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    break;
  case BS_AUTO3STATE:
    m_n_Check = (m_n_Check + 1) % 3;
    break;
  case BS_AUTORADIOBUTTON:
    m_n_Check = BST_CHECKED;
    v_UncheckGroup();
    break;
  default:
    break;
  }
  v_Show();
  v_Notify(BN_CLICKED);
}

LRESULT CT_Button::i_Handle(UINT n_Message, WPARAM w, LPARAM l)
{
  switch (n_Message)
  {
  case WM_CREATE:
    v_MakeWidget();
    break;
  case WM_SETTEXT:
  {
    const LRESULT i_Result = CT_Control::i_Handle(n_Message, w, l);
    v_Show();
    return i_Result;
  }
  case WM_GETDLGCODE:
    switch (n_Kind())
    {
    case BS_PUSHBUTTON:
      return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON:
      return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
      return DLGC_STATIC;
    default:
      return DLGC_BUTTON;
    }
  case BM_GETCHECK:
    return static_cast<LRESULT>(m_n_Check);
  case BM_SETCHECK:
    m_n_Check = w == BST_INDETERMINATE && n_Kind() != BS_3STATE && n_Kind() != BS_AUTO3STATE ? BST_CHECKED
                : w > BST_INDETERMINATE                                                      ? BST_UNCHECKED
                                                                                             : w;
    v_Show();
    return 0;
  case BM_GETSTATE:
    return static_cast<LRESULT>(m_n_Check) | (m_b_Pushed ? BST_PUSHED : 0) | (m_b_Focus ? BST_FOCUS : 0);
  case BM_SETSTATE:
    m_b_Pushed = w != 0;
    v_Show();
    return 0;
  case BM_SETSTYLE:
    v_SetStyle((n_Style() & ~BS_TYPEMASK) | (static_cast<DWORD>(w) & BS_TYPEMASK));
    v_MakeWidget();
    v_Show();
    return 0;
  case BM_CLICK:
    if (IsWindowEnabled(m_h_Window))
      v_Click();
    return 0;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
    if (n_Kind() == BS_GROUPBOX)
      return 0;
    if (n_Message == WM_LBUTTONDBLCLK && (b_IsRadio() || (n_Style() & BS_NOTIFY) != 0))
    {
      v_Notify(BN_DBLCLK);
      return 0;
    }
    SetFocus(m_h_Window);
    SetCapture(m_h_Window);
    m_b_Tracking = true;
    m_b_Pushed = true;
    v_Show();
    return 0;
  case WM_LBUTTONUP:
  {
    if (!m_b_Tracking)
      return 0;
    m_b_Tracking = false;
    const bool b_Was = m_b_Pushed;
    m_b_Pushed = false;
    ReleaseCapture();
    RECT so_Client{};
    GetClientRect(m_h_Window, &so_Client);
    const int x = static_cast<short>(LOWORD(static_cast<uintptr_t>(l)));
    const int y = static_cast<short>(HIWORD(static_cast<uintptr_t>(l)));
    if (b_Was && x >= 0 && y >= 0 && x < so_Client.right && y < so_Client.bottom)
      v_Click();
    else
      v_Show();
    return 0;
  }
  case WM_CAPTURECHANGED:
    m_b_Tracking = false;
    m_b_Pushed = false;
    v_Show();
    return 0;
  case WM_KEYDOWN:
    if (w == VK_SPACE && n_Kind() != BS_GROUPBOX && !m_b_Pushed)
    {
      m_b_Pushed = true;
      v_Show();
    }
    return 0;
  case WM_KEYUP:
    if (w == VK_SPACE && m_b_Pushed && !m_b_Tracking)
    {
      m_b_Pushed = false;
      v_Click();
    }
    return 0;
  case WM_SETFOCUS:
    m_b_Focus = true;
    if (b_IsPush())
      v_FrameDefault(GetParent(m_h_Window), m_h_Window);
    v_NotifyOptional(BN_SETFOCUS);
    return 0;
  case WM_KILLFOCUS:
  {
    m_b_Focus = false;
    if (m_b_Pushed && !m_b_Tracking)
    {
      m_b_Pushed = false;
      v_Show();
    }
    // The frame goes back to the dialog's default unless another push
    // button of the dialog takes the focus (it takes the frame then).
    const HWND h_Parent = GetParent(m_h_Window);
    const HWND h_Next = reinterpret_cast<HWND>(w);
    const bool b_ToPush = b_PushButton(h_Next) && GetParent(h_Next) == h_Parent;
    if (b_IsPush() && !b_ToPush && pso_DialogState(h_Parent) != nullptr)
    {
      const LRESULT i_Def = SendMessageW(h_Parent, DM_GETDEFID, 0, 0);
      v_FrameDefault(h_Parent, HIWORD(i_Def) == DC_HASDEFID ? GetDlgItem(h_Parent, LOWORD(i_Def)) : nullptr);
    }
    v_NotifyOptional(BN_KILLFOCUS);
    return 0;
  }
  default:
    break;
  }
  return CT_Control::i_Handle(n_Message, w, l);
}
}  // namespace

CT_Control* pco_NewButton(HWND h_Window, const CREATESTRUCTW&)
{
  return new CT_Button(h_Window);
}
}  // namespace qlx_win32
