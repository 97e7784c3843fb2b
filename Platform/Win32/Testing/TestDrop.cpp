/*
 * Plays a file drop on a window synchronously, as an enter event and then a drop to one widget,
 * and reports whether both were accepted.
 */
#include "Platform/Win32/Testing/TestDrop.h"

#include "Platform/Win32/User/WindowTable.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

using namespace qlx_win32;

bool CT_TestDrop::sb_Drop(HWND h_Window, int x, int y, const QList<QUrl>& ao_Urls)
{
  const st_Window* pso_Window = pso_Peek(h_Window);
  if (pso_Window == nullptr || pso_Window->pco_Widget == nullptr)
    return false;
  const st_Insets so_Insets = so_DrawnInsets(*pso_Window);
  QWidget* pco_Top = pso_Window->pco_Widget;
  const QPoint o_Local(x + so_Insets.i_Left, y + so_Insets.i_Top);
  QWidget* pco_Target = pco_Top->childAt(o_Local);
  if (pco_Target == nullptr)
    pco_Target = pco_Top;
  // The climb stops at a window, so a drop never passes to the owner of a dialog.
  while (!pco_Target->acceptDrops() && !pco_Target->isWindow() && pco_Target->parentWidget() != nullptr)
    pco_Target = pco_Target->parentWidget();
  if (!pco_Target->acceptDrops())
    return false;
  // Event positions are the target's own: a child at 10, 20 gets point 15, 25 as 5, 5.
  const QPointF o_At = pco_Target->mapFromGlobal(pco_Top->mapToGlobal(QPointF(o_Local)));
  QMimeData o_Data;
  o_Data.setUrls(ao_Urls);
  const Qt::DropActions n_Actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  QDragEnterEvent o_Enter(o_At.toPoint(), n_Actions, &o_Data, Qt::LeftButton, Qt::NoModifier);
  // Ignored beforehand, so that an accepted event shows the widget's own answer.
  o_Enter.ignore();
  QCoreApplication::sendEvent(pco_Target, &o_Enter);
  if (!o_Enter.isAccepted())
    return false;
  QDropEvent o_Drop(o_At, n_Actions, &o_Data, Qt::LeftButton, Qt::NoModifier);
  o_Drop.ignore();
  QCoreApplication::sendEvent(pco_Target, &o_Drop);
  return o_Drop.isAccepted();
}
