/*
 * Turns calls such as a click or a key into Qt events and sends them synchronously to one widget.
 * Keys and text find it through the pop-up or focus, looked up anew for each event; mouse and
 * wheel events find it through the window handle, with the client point shifted into widget
 * coordinates. Larger gestures are made of smaller ones: a drag is a press, moves and a release.
 * When no widget is found, the event is dropped silently.
 */
#include "Platform/Win32/Testing/TestInput.h"

#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/WindowTable.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace
{
using namespace qlx_win32;

// Where a person's keys would go: an open pop-up menu, else the widget of
// the focus window, else of the active one, else Qt's focus widget.
QWidget* pco_KeyWidget()
{
  if (QWidget* pco_Popup = QApplication::activePopupWidget())
    return pco_Popup;
  // A focus window without a widget does not end the search; the active window is tried next.
  for (HWND h_Window : {GetFocus(), GetActiveWindow()})
    if (st_Window* pso_Window = pso_Peek(h_Window); pso_Window != nullptr && pso_Window->pco_Widget != nullptr)
      return pso_Window->pco_Widget;
  return QApplication::focusWidget();
}

QString o_DefaultText(int i_QtKey, Qt::KeyboardModifiers n_Modifiers)
{
  const bool b_Shift = (n_Modifiers & Qt::ShiftModifier) != 0;
  if (i_QtKey >= Qt::Key_A && i_QtKey <= Qt::Key_Z)
  {
    // Ctrl with a letter gives its control character, with or without Shift: Ctrl+C is 'C' - 'A' +
    // 1 = 3.
    if ((n_Modifiers & Qt::ControlModifier) != 0)
      return QString(QChar(i_QtKey - Qt::Key_A + 1));
    return QString(QChar(b_Shift ? i_QtKey : i_QtKey - Qt::Key_A + 'a'));
  }
  // Shift changes nothing here: Shift+1 still types "1", so a test that wants another character
  // passes the text itself.
  if (i_QtKey >= Qt::Key_0 && i_QtKey <= Qt::Key_9)
    return QString(QChar(i_QtKey));
  switch (i_QtKey)
  {
  case Qt::Key_Space:
    return QStringLiteral(" ");
  case Qt::Key_Tab:
  case Qt::Key_Backtab:
    return QStringLiteral("\t");
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return QStringLiteral("\r");
  case Qt::Key_Escape:
    return QString(QChar(0x1B));
  case Qt::Key_Backspace:
    return QString(QChar(0x08));
  default:
    return QString();
  }
}

void v_SendKey(QEvent::Type e_Type, int i_QtKey, Qt::KeyboardModifiers n_Modifiers, const QString& o_Text)
{
  QWidget* pco_Widget = pco_KeyWidget();
  if (pco_Widget == nullptr)
    return;
  // Only a null text asks for the default; an empty one that is not null means that the key types
  // nothing.
  const QString o_Typed = o_Text.isNull() ? o_DefaultText(i_QtKey, n_Modifiers) : o_Text;
  if (e_Type == QEvent::KeyPress)
  {
    // Qt asks first whether a shortcut may take the key.
    QKeyEvent o_Override(QEvent::ShortcutOverride, i_QtKey, n_Modifiers, o_Typed);
    QCoreApplication::sendEvent(pco_Widget, &o_Override);
  }
  QKeyEvent o_Event(e_Type, i_QtKey, n_Modifiers, o_Typed);
  QCoreApplication::sendEvent(pco_Widget, &o_Event);
}

// The widget of a window and the position in it of a client point.
QWidget* pco_MouseWidget(HWND h_Window, int x, int y, QPointF* po_Local)
{
  st_Window* pso_Window = pso_Peek(h_Window);
  if (pso_Window == nullptr || pso_Window->pco_Widget == nullptr)
    return nullptr;
  // The widget also holds the bars and frame: with insets of 4 left and 23 top, client point 10, 5
  // becomes 14, 28.
  const st_Insets o_Insets = so_DrawnInsets(*pso_Window);
  *po_Local = QPointF(x + o_Insets.i_Left, y + o_Insets.i_Top);
  return pso_Window->pco_Widget;
}

void v_SendMouse(QEvent::Type e_Type, HWND h_Window, int x, int y, Qt::MouseButton e_Button, Qt::MouseButtons n_Buttons,
                 Qt::KeyboardModifiers n_Modifiers)
{
  QPointF o_Local;
  QWidget* pco_Widget = pco_MouseWidget(h_Window, x, y, &o_Local);
  if (pco_Widget == nullptr)
    return;
  QMouseEvent o_Event(e_Type, o_Local, pco_Widget->mapToGlobal(o_Local), e_Button, n_Buttons, n_Modifiers);
  QCoreApplication::sendEvent(pco_Widget, &o_Event);
}
}  // namespace

void CT_TestInput::sv_Key(int i_QtKey, Qt::KeyboardModifiers n_Modifiers, const QString& o_Text)
{
  sv_KeyDown(i_QtKey, n_Modifiers, o_Text);
  // The release looks for its widget again, so it may reach another one if the press moved the
  // focus.
  sv_KeyUp(i_QtKey, n_Modifiers);
}

void CT_TestInput::sv_KeyDown(int i_QtKey, Qt::KeyboardModifiers n_Modifiers, const QString& o_Text)
{
  v_SendKey(QEvent::KeyPress, i_QtKey, n_Modifiers, o_Text);
}

void CT_TestInput::sv_KeyUp(int i_QtKey, Qt::KeyboardModifiers n_Modifiers)
{
  // Empty but not null, so that v_SendKey does not fill in the default text for a release.
  v_SendKey(QEvent::KeyRelease, i_QtKey, n_Modifiers, QString(""));
}

void CT_TestInput::sv_Type(const QString& o_Text)
{
  QWidget* pco_Widget = pco_KeyWidget();
  if (pco_Widget == nullptr)
    return;
  QInputMethodEvent o_Event;
  o_Event.setCommitString(o_Text);
  QCoreApplication::sendEvent(pco_Widget, &o_Event);
}

void CT_TestInput::sv_MouseMove(HWND h_Window, int x, int y, Qt::MouseButtons n_Held, Qt::KeyboardModifiers n_Modifiers)
{
  v_SendMouse(QEvent::MouseMove, h_Window, x, y, Qt::NoButton, n_Held, n_Modifiers);
}

void CT_TestInput::sv_MouseDown(HWND h_Window, int x, int y, Qt::MouseButton e_Button,
                                Qt::KeyboardModifiers n_Modifiers)
{
  v_SendMouse(QEvent::MouseButtonPress, h_Window, x, y, e_Button, e_Button, n_Modifiers);
}

void CT_TestInput::sv_MouseUp(HWND h_Window, int x, int y, Qt::MouseButton e_Button, Qt::KeyboardModifiers n_Modifiers)
{
  // Qt's button state leaves out the button just released but includes one just pressed; hence
  // NoButton here and e_Button twice in sv_MouseDown.
  v_SendMouse(QEvent::MouseButtonRelease, h_Window, x, y, e_Button, Qt::NoButton, n_Modifiers);
}

void CT_TestInput::sv_Click(HWND h_Window, int x, int y, Qt::MouseButton e_Button, Qt::KeyboardModifiers n_Modifiers)
{
  sv_MouseDown(h_Window, x, y, e_Button, n_Modifiers);
  sv_MouseUp(h_Window, x, y, e_Button, n_Modifiers);
}

void CT_TestInput::sv_ClickControl(HWND h_Parent, int i_Id, Qt::MouseButton e_Button)
{
  const HWND h_Control = GetDlgItem(h_Parent, i_Id);
  RECT so_Client;
  if (h_Control == nullptr || !GetClientRect(h_Control, &so_Client))
    return;
  // The client rectangle starts at 0, 0, so half its right and bottom is the middle: 101 x 23
  // gives 50, 11.
  sv_Click(h_Control, so_Client.right / 2, so_Client.bottom / 2, e_Button);
}

void CT_TestInput::sv_DoubleClick(HWND h_Window, int x, int y)
{
  sv_Click(h_Window, x, y);
  v_SendMouse(QEvent::MouseButtonDblClick, h_Window, x, y, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  sv_MouseUp(h_Window, x, y);
}

void CT_TestInput::sv_Drag(HWND h_Window, POINT so_From, POINT so_To, int i_Steps, Qt::KeyboardModifiers n_Modifiers)
{
  sv_MouseDown(h_Window, so_From.x, so_From.y, Qt::LeftButton, n_Modifiers);
  // At least one move is made, which also keeps the divisor below from being 0.
  const int i_Count = i_Steps > 0 ? i_Steps : 1;
  // Multiplying before dividing lands the last move exactly on the target: from x 10 to 30 in 4
  // steps gives 15, 20, 25, 30.
  for (int n = 1; n <= i_Count; ++n)
    sv_MouseMove(h_Window, so_From.x + (so_To.x - so_From.x) * n / i_Count,
                 so_From.y + (so_To.y - so_From.y) * n / i_Count, Qt::LeftButton, n_Modifiers);
  sv_MouseUp(h_Window, so_To.x, so_To.y, Qt::LeftButton, n_Modifiers);
}

void CT_TestInput::sv_Wheel(HWND h_Window, int x, int y, int i_Notches, Qt::KeyboardModifiers n_Modifiers)
{
  QPointF o_Local;
  QWidget* pco_Widget = pco_MouseWidget(h_Window, x, y, &o_Local);
  if (pco_Widget == nullptr)
    return;
  // Qt counts a usual wheel notch as 120 in the angle delta, so -2 notches give -240; the pixel
  // delta stays null.
  QWheelEvent o_Event(o_Local, pco_Widget->mapToGlobal(o_Local), QPoint(), QPoint(0, i_Notches * 120), Qt::NoButton,
                      n_Modifiers, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(pco_Widget, &o_Event);
}
