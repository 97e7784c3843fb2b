#include "Platform/Win32/Desktop/LinkReactor.h"

#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/SocketWatch.h"

#include <QCoreApplication>
#include <QThread>

bool CT_QtLinkReactor::vb_Watch(int i_Fd, pf_Ready pf_Callback)
{
  return QLX_WatchSocket(i_Fd, QLX_SOCKET_READ, [pf_Callback](int, unsigned) { pf_Callback(); });
}

void CT_QtLinkReactor::vv_Unwatch(int i_Fd)
{
  QLX_UnwatchSocket(i_Fd);
}

void CT_QtLinkReactor::vv_ServePending()
{
  QLX_PumpPending();
}

bool CT_QtLinkReactor::vb_ServesThisThread() const
{
  const QCoreApplication* pcco_App = QCoreApplication::instance();
  return pcco_App != nullptr && QThread::currentThread() == pcco_App->thread();
}
