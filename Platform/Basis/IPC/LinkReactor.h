// Who serves the link's descriptors: the reactor of the process.
//
// A link server (DDE service, window endpoint) watches its listening socket
// and every connection it accepted; when one is ready the reactor calls its
// callback, which reads what is there without blocking and serves it. A
// client waiting for an answer on the reactor's thread lets the reactor
// serve whatever is ready (vv_ServePending) between its looks at its own
// socket, so a server of the same process answers, and a request that
// arrives while a handler pumps is delivered nested, as a window message
// would be.
//
// Two reactors: CT_PollLoop here, for command-line tools and tests without
// a window system, and the window layer's, which hands the descriptors to
// the GUI loop. The process reactor is the poll loop until another is
// installed (spco_Set; not owned, must outlive its use).
//
// Threads: a reactor serves on one thread (the GUI thread for the window
// layer's; for the poll loop, the thread that watches with it): watch,
// unwatch, serve and run there. A link client may wait on any thread, but
// only a wait on the serving thread serves (vb_ServesThisThread); a wait
// elsewhere watches its own socket alone and leaves the servers of this
// process to their thread. spco_Get and spco_Set may be called from any
// thread. A callback may watch and unwatch (itself included) and may serve
// nested; after vv_Unwatch a callback is not called again.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

class QLX_BASIS_API CT_LinkReactor
{
public:
  using pf_Ready = std::function<void()>;

  virtual ~CT_LinkReactor();
  // Calls pf_Callback whenever i_Fd is readable (or closed). false for a
  // negative descriptor or when the reactor cannot watch it.
  virtual bool vb_Watch(int i_Fd, pf_Ready pf_Callback) = 0;
  virtual void vv_Unwatch(int i_Fd) = 0;
  // What a watched descriptor's callback is called for: readable (or
  // closed), writable (room to send), both, or neither (the watch stays,
  // idle). A new watch is for readable alone. Nothing for a descriptor that
  // is not watched.
  virtual void vv_SetInterest(int i_Fd, bool b_Readable, bool b_Writable) = 0;
  // Serves every watched descriptor that is ready now; never blocks. On the
  // serving thread only.
  virtual void vv_ServePending() = 0;
  // Whether the calling thread is the one this reactor serves on.
  virtual bool vb_ServesThisThread() const = 0;

  static CT_LinkReactor* spco_Get();
  // Installs a reactor (null: the poll loop) and returns the previous one.
  static CT_LinkReactor* spco_Set(CT_LinkReactor* pco_Reactor);
};

// poll(2) over the watched descriptors. It serves on the thread that made
// its first watch (while it has none, on no thread: there is nothing to
// serve).
class QLX_BASIS_API CT_PollLoop : public CT_LinkReactor
{
public:
  bool vb_Watch(int i_Fd, pf_Ready pf_Callback) override;
  void vv_Unwatch(int i_Fd) override;
  void vv_SetInterest(int i_Fd, bool b_Readable, bool b_Writable) override;
  void vv_ServePending() override { b_RunOnce(0); }
  bool vb_ServesThisThread() const override { return m_o_Owner.load() == std::this_thread::get_id(); }

  // Waits up to i_TimeoutMs real milliseconds (-1: no limit) for a ready
  // descriptor and serves every ready one; false when none was ready.
  bool b_RunOnce(int i_TimeoutMs);
  // Serves until pf_Done answers true (asked before each round) or
  // n_TimeoutMs have passed on the process clock; the last answer.
  bool b_RunUntil(const std::function<bool()>& pf_Done, unsigned n_TimeoutMs);

  // The poll loop that serves when no other reactor is installed.
  static CT_PollLoop* spco_GetInstance();

private:
  struct st_Watch
  {
    // Shared so that a callback that unwatches itself does not destroy the
    // function it runs in.
    std::shared_ptr<pf_Ready> pco_Callback;
    short n_Events = 0;  // poll(2) events
  };
  std::map<int, st_Watch> m_ao_Watches;
  // The thread of the watches; no thread while there are none.
  std::atomic<std::thread::id> m_o_Owner{};
};
