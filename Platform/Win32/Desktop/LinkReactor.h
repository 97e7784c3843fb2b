// The link's descriptors served by the GUI loop.
//
// The application installs this reactor (LinkReactor.h of the basis) while
// it lives: a DDE service or window endpoint watches its sockets through
// the socket watch (SocketWatch.h), so requests are served on the GUI
// thread in order with posted messages, and nested while a command pumps
// (a modal dialog's loop, PeekMessage, QLX_PumpPending). A link client that
// waits for an answer on the GUI thread pumps the queue, as a DDE client's
// modal wait does; one waiting on another thread leaves the queue alone.
//
// GUI thread only, like the socket watch (vb_ServesThisThread: any thread).
#pragma once

#include "Platform/Basis/IPC/LinkReactor.h"
#include "Platform/Win32/Win32Export.h"

#include <map>

class QLX_WIN32_API CT_QtLinkReactor : public CT_LinkReactor
{
public:
  bool vb_Watch(int i_Fd, pf_Ready pf_Callback) override;
  void vv_Unwatch(int i_Fd) override;
  void vv_SetInterest(int i_Fd, bool b_Readable, bool b_Writable) override;
  void vv_ServePending() override;
  bool vb_ServesThisThread() const override;

private:
  // The callbacks of the watched descriptors, kept while a watch is idle.
  std::map<int, pf_Ready> m_apf_Watches;
};
