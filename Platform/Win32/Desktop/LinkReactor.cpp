/*
 * Hands link sockets to the GUI loop's socket watch and keeps each callback by descriptor, so a
 * change of interest can register it anew.
 */
#include "Platform/Win32/Desktop/LinkReactor.h"

#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/SocketWatch.h"

#include <QCoreApplication>
#include <QThread>

bool CT_QtLinkReactor::vb_Watch(int i_Fd, pf_Ready pf_Callback)
{
  if (!pf_Callback || !QLX_WatchSocket(i_Fd, QLX_SOCKET_READ, [pf_Callback](int, unsigned) { pf_Callback(); }))
    return false;
  // The lambda above holds its own copy, so the callback can be moved. A refused watch leaves no
  // entry.
  m_apf_Watches[i_Fd] = std::move(pf_Callback);
  return true;
}

void CT_QtLinkReactor::vv_Unwatch(int i_Fd)
{
  m_apf_Watches.erase(i_Fd);
  QLX_UnwatchSocket(i_Fd);
}

void CT_QtLinkReactor::vv_SetInterest(int i_Fd, bool b_Readable, bool b_Writable)
{
  const auto it = m_apf_Watches.find(i_Fd);
  if (it == m_apf_Watches.end())
    return;
  const unsigned n_Events = (b_Readable ? QLX_SOCKET_READ : 0) | (b_Writable ? QLX_SOCKET_WRITE : 0);
  // The map entry stays when both flags are false, so a later call can resume the watch.
  if (n_Events == 0)
    QLX_UnwatchSocket(i_Fd);
  else
    QLX_WatchSocket(i_Fd, n_Events, [pf_Callback = it->second](int, unsigned) { pf_Callback(); });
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
