/*
 * Plays the mouse on Qt menus by sending events straight to the menu widget. Each action looks up
 * the innermost pop-up or the window's menu bar, finds the item by its plain text, and aims at the
 * centre of that item's rectangle. No state is kept between calls, so a submenu must already be
 * open before its items can be found.
 */
#include "Platform/Win32/Testing/MenuDriver.h"

#include "Platform/Win32/User/QtBridge.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

namespace
{
// The text as a person reads it: no "&" marks, no shortcut text.
QString o_Plain(QString o_Text)
{
  // Qt keeps the shortcut after a tab: "&Open\tCtrl+O" is cut to "&Open" here, and the loop makes
  // it "Open".
  o_Text = o_Text.section(QLatin1Char('\t'), 0, 0);
  QString o_Out;
  for (qsizetype n = 0; n < o_Text.size(); ++n)
  {
    // Skips the mark and copies the next character unexamined, so "R&&D" gives "R&D". A lone "&"
    // at the very end is kept.
    if (o_Text[n] == QLatin1Char('&') && n + 1 < o_Text.size())
      ++n;
    o_Out += o_Text[n];
  }
  return o_Out;
}

// The first match wins when two items read the same. Only the menu's text is stripped, so o_Item
// must come without marks.
QAction* pco_Find(const QWidget& o_Widget, const QString& o_Item)
{
  for (QAction* pco_Action : o_Widget.actions())
    if (!pco_Action->isSeparator() && o_Plain(pco_Action->text()).compare(o_Item, Qt::CaseInsensitive) == 0)
      return pco_Action;
  return nullptr;
}

QMenu* pco_Popup()
{
  // The active pop-up may be another kind of widget, such as a combo box's list; the cast then
  // gives null, which counts as no menu.
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// n_Held is the button state after the event: left for a press, none for a release. sendEvent
// delivers before it returns, so the event can live on the stack.
void v_Mouse(QWidget* pco_Widget, QEvent::Type e_Type, QPoint o_At, Qt::MouseButton e_Button, Qt::MouseButtons n_Held)
{
  const QPointF o_Local(o_At);
  QMouseEvent o_Event(e_Type, o_Local, pco_Widget->mapToGlobal(o_Local), e_Button, n_Held, Qt::NoModifier);
  QApplication::sendEvent(pco_Widget, &o_Event);
}

void v_Click(QWidget* pco_Widget, QPoint o_At)
{
  // The move comes first, as with a real pointer, so the menu sees the pointer on the item before
  // the button goes down.
  v_Mouse(pco_Widget, QEvent::MouseMove, o_At, Qt::NoButton, Qt::NoButton);
  v_Mouse(pco_Widget, QEvent::MouseButtonPress, o_At, Qt::LeftButton, Qt::LeftButton);
  v_Mouse(pco_Widget, QEvent::MouseButtonRelease, o_At, Qt::LeftButton, Qt::NoButton);
}
}  // namespace

bool CT_MenuDriver::sb_PopupOpen()
{
  return pco_Popup() != nullptr;
}

QStringList CT_MenuDriver::sao_PopupItems()
{
  QStringList ao_Items;
  if (QMenu* pco_Menu = pco_Popup())
    for (QAction* pco_Action : pco_Menu->actions())
      ao_Items << (pco_Action->isSeparator() ? QString() : o_Plain(pco_Action->text()));
  return ao_Items;
}

bool CT_MenuDriver::sb_Hover(const QString& o_Item)
{
  QMenu* pco_Menu = pco_Popup();
  QAction* pco_Action = pco_Menu != nullptr ? pco_Find(*pco_Menu, o_Item) : nullptr;
  if (pco_Action == nullptr)
    return false;
  v_Mouse(pco_Menu, QEvent::MouseMove, pco_Menu->actionGeometry(pco_Action).center(), Qt::NoButton, Qt::NoButton);
  return true;
}

bool CT_MenuDriver::sb_Choose(const QString& o_Item)
{
  QMenu* pco_Menu = pco_Popup();
  QAction* pco_Action = pco_Menu != nullptr ? pco_Find(*pco_Menu, o_Item) : nullptr;
  if (pco_Action == nullptr)
    return false;
  v_Click(pco_Menu, pco_Menu->actionGeometry(pco_Action).center());
  return true;
}

bool CT_MenuDriver::sb_ClickBar(HWND h_Window, const QString& o_Item)
{
  QWidget* pco_Window = QLX_GetWindowWidget(h_Window);
  QMenuBar* pco_Bar = pco_Window != nullptr ? pco_Window->findChild<QMenuBar*>() : nullptr;
  QAction* pco_Action = pco_Bar != nullptr ? pco_Find(*pco_Bar, o_Item) : nullptr;
  if (pco_Action == nullptr)
    return false;
  v_Click(pco_Bar, pco_Bar->actionGeometry(pco_Action).center());
  return true;
}
