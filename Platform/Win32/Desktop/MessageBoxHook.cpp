#include "Platform/Win32/Desktop/MessageBoxHook.h"

#include "Platform/Win32/User/Window.h"
#include "Platform/Win32/User/WindowTable.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <functional>
#include <vector>

namespace
{
struct st_Button
{
  int i_Answer;
  QMessageBox::StandardButton n_Button;
};

// The buttons of a type, in the order the box shows them.
std::vector<st_Button> ao_Buttons(uint32_t n_Type)
{
  switch (n_Type & MB_TYPEMASK)
  {
  case MB_OKCANCEL:
    return {{IDOK, QMessageBox::Ok}, {IDCANCEL, QMessageBox::Cancel}};
  case MB_ABORTRETRYIGNORE:
    return {{IDABORT, QMessageBox::Abort}, {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}};
  case MB_YESNOCANCEL:
    return {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}, {IDCANCEL, QMessageBox::Cancel}};
  case MB_YESNO:
    return {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}};
  case MB_RETRYCANCEL:
    return {{IDRETRY, QMessageBox::Retry}, {IDCANCEL, QMessageBox::Cancel}};
  case MB_CANCELTRYCONTINUE:
    return {{IDCANCEL, QMessageBox::Cancel}, {IDTRYAGAIN, QMessageBox::Retry}, {IDCONTINUE, QMessageBox::Ignore}};
  default:
    return {{IDOK, QMessageBox::Ok}};
  }
}

// A box that gives the activation back to its owner before it hides: the
// owner takes the keyboard while the box still has it, so that without a
// window manager the keyboard never falls back to the root window between
// the two (a later request would carry an older time than that fall-back
// and be ignored). A button is heard as it is clicked (the box then hides
// without done); Esc and the close box end through done.
class CT_Box final : public QMessageBox
{
public:
  CT_Box(Icon n_Icon, const QString& o_Caption, const QString& o_Text, QWidget* pco_Parent)
    : QMessageBox(n_Icon, o_Caption, o_Text, QMessageBox::NoButton, pco_Parent)
  {
    QObject::connect(this, &QMessageBox::buttonClicked, this, [this] { v_BeforeHide(); });
  }
  std::function<void()> f_BeforeHide;

  void done(int i_Result) override
  {
    v_BeforeHide();
    QMessageBox::done(i_Result);
  }

private:
  void v_BeforeHide() const
  {
    if (f_BeforeHide)
      f_BeforeHide();
  }
};

QMessageBox::Icon n_Icon(uint32_t n_Type)
{
  switch (n_Type & MB_ICONMASK)
  {
  case MB_ICONSTOP:
    return QMessageBox::Critical;
  case MB_ICONQUESTION:
    return QMessageBox::Question;
  case MB_ICONEXCLAMATION:
    return QMessageBox::Warning;
  case MB_ICONINFORMATION:
    return QMessageBox::Information;
  default:
    return QMessageBox::NoIcon;
  }
}
}  // namespace

int CT_QtMessageBoxHook::vi_Show(const void* pv_Owner, const std::u16string& o_Text, const std::u16string& o_Caption,
                                 uint32_t n_Type)
{
  if (QApplication::instance() == nullptr || QThread::currentThread() != QApplication::instance()->thread())
    return 0;
  const HWND h_Owner = static_cast<HWND>(const_cast<void*>(pv_Owner));
  qlx_win32::st_Window* pso_Owner = IsWindow(h_Owner) ? qlx_win32::pso_Peek(h_Owner) : nullptr;
  CT_Box o_Box(n_Icon(n_Type), o_Caption.empty() ? QStringLiteral("Error") : QString::fromStdU16String(o_Caption),
               QString::fromStdU16String(o_Text), pso_Owner != nullptr ? pso_Owner->pco_Widget : nullptr);
  const std::vector<st_Button> ao_Shown = ao_Buttons(n_Type);
  for (const st_Button& o_Button : ao_Shown)
    o_Box.addButton(o_Button.n_Button);
  const size_t n_Default = (n_Type & MB_DEFMASK) >> 8;
  o_Box.setDefaultButton(ao_Shown[n_Default < ao_Shown.size() ? n_Default : 0].n_Button);
  if ((n_Type & (MB_TOPMOST | MB_SYSTEMMODAL)) != 0)
    o_Box.setWindowFlag(Qt::WindowStaysOnTopHint);
  o_Box.setWindowModality(Qt::ApplicationModal);

  // The GUI loop keeps serving while the box is open.
  const bool b_OwnerWasEnabled = h_Owner != nullptr && IsWindowEnabled(h_Owner);
  if (b_OwnerWasEnabled)
    EnableWindow(h_Owner, FALSE);
  bool b_Done = false;
  // An answer by key or click is a Qt event, met while the loop below waits
  // for a message of its own: a posted WM_NULL wakes it, so the caller goes
  // on at once and the next input is not dispatched inside the box's loop.
  QObject::connect(&o_Box, &QMessageBox::finished, [&b_Done] {
    b_Done = true;
    PostMessageW(nullptr, WM_NULL, 0, 0);
  });
  bool b_Enabled = !b_OwnerWasEnabled;
  o_Box.f_BeforeHide = [&b_Enabled, h_Owner] {
    if (!b_Enabled && IsWindow(h_Owner))
      EnableWindow(h_Owner, TRUE);
    b_Enabled = true;
    if (IsWindow(h_Owner))
      SetForegroundWindow(h_Owner);
  };
  o_Box.open();
  // The box takes the keyboard, also when no window of ours is active yet
  // (a box at start-up) and no window manager gives the focus on showing:
  // Enter and Esc must answer it wherever the pointer is.
  o_Box.raise();
  o_Box.activateWindow();
  QLX_RunModalLoop([&b_Done] { return !b_Done; });
  o_Box.f_BeforeHide = nullptr;
  if (!b_Enabled && IsWindow(h_Owner))
    EnableWindow(h_Owner, TRUE);
  // The owner is the active window again, as it was before the box took
  // the activation; else, once the owner is a dialog that ends, its own
  // owner is not activated and the keyboard reaches no window.
  if (IsWindow(h_Owner))
    SetForegroundWindow(h_Owner);

  QAbstractButton* pco_Clicked = o_Box.clickedButton();
  for (const st_Button& o_Button : ao_Shown)
    if (pco_Clicked != nullptr && o_Box.standardButton(pco_Clicked) == o_Button.n_Button)
      return o_Button.i_Answer;
  // Closed without a button (or ended by WM_QUIT): cancel where there is one.
  for (const st_Button& o_Button : ao_Shown)
    if (o_Button.i_Answer == IDCANCEL)
      return IDCANCEL;
  return ao_Shown.size() == 1 ? ao_Shown[0].i_Answer : 0;
}

void CT_QtMessageBoxHook::vv_Beep(uint32_t)
{
  if (QApplication::instance() != nullptr)
    QApplication::beep();
}
