/*
 * Keeps the process-wide reactor pointer and implements the poll loop that stands in while that
 * pointer is null. Watches sit in a map keyed by descriptor; each round turns the map into a poll
 * array, then looks every ready descriptor up again before calling it, because callbacks may
 * change the map. The first watch claims the serving thread and removing the last one releases it.
 */
#include "Platform/Basis/IPC/LinkReactor.h"

#include "Platform/Basis/Time/Clock.h"

#include <algorithm>
#include <vector>

#include <poll.h>

namespace
{
std::atomic<CT_LinkReactor*>& pco_Installed()
{
  static std::atomic<CT_LinkReactor*> spco{nullptr};
  return spco;
}
}  // namespace

CT_LinkReactor::~CT_LinkReactor() = default;

CT_LinkReactor* CT_LinkReactor::spco_Get()
{
  CT_LinkReactor* pco = pco_Installed();
  return pco != nullptr ? pco : CT_PollLoop::spco_GetInstance();
}

CT_LinkReactor* CT_LinkReactor::spco_Set(CT_LinkReactor* pco_Reactor)
{
  // The exchange is one atomic step, so concurrent installers each get back the reactor they
  // actually displaced.
  CT_LinkReactor* pco_Previous = pco_Installed().exchange(pco_Reactor);
  return pco_Previous != nullptr ? pco_Previous : CT_PollLoop::spco_GetInstance();
}

CT_PollLoop* CT_PollLoop::spco_GetInstance()
{
  static CT_PollLoop so_Loop;
  return &so_Loop;
}

bool CT_PollLoop::vb_Watch(int i_Fd, pf_Ready pf_Callback)
{
  if (i_Fd < 0 || !pf_Callback)
    return false;
  if (m_ao_Watches.empty())
    m_o_Owner = std::this_thread::get_id();
  // Watching a descriptor again replaces its callback and resets its interest to readable.
  m_ao_Watches[i_Fd] = st_Watch{std::make_shared<pf_Ready>(std::move(pf_Callback)), POLLIN};
  return true;
}

void CT_PollLoop::vv_SetInterest(int i_Fd, bool b_Readable, bool b_Writable)
{
  const auto it = m_ao_Watches.find(i_Fd);
  if (it != m_ao_Watches.end())
    it->second.n_Events = static_cast<short>((b_Readable ? POLLIN : 0) | (b_Writable ? POLLOUT : 0));
}

void CT_PollLoop::vv_Unwatch(int i_Fd)
{
  m_ao_Watches.erase(i_Fd);
  if (m_ao_Watches.empty())
    m_o_Owner = std::thread::id();
}

bool CT_PollLoop::b_RunOnce(int i_TimeoutMs)
{
  // With no watches this returns at once, even for a time-out of -1.
  if (m_ao_Watches.empty())
    return false;
  // Idle watches are left out; when every one is, the wait still waits.
  std::vector<pollfd> ao_Fds;
  ao_Fds.reserve(m_ao_Watches.size());
  for (const auto& [i_Fd, so_Watch] : m_ao_Watches)
    if (so_Watch.n_Events != 0)
      ao_Fds.push_back(pollfd{i_Fd, so_Watch.n_Events, 0});
  if (poll(ao_Fds.data(), ao_Fds.size(), i_TimeoutMs) <= 0)
    return false;
  bool b_Served = false;
  for (const pollfd& so_Fd : ao_Fds)
  {
    // poll reports a hang-up or error unasked, so any non-zero revents runs the callback.
    if (so_Fd.revents == 0)
      continue;
    // An earlier callback of this round may have unwatched this one.
    const auto it = m_ao_Watches.find(so_Fd.fd);
    if (it == m_ao_Watches.end())
      continue;
    // This copy keeps the function alive if the callback erases its watch; the iterator is not
    // used afterwards.
    const std::shared_ptr<pf_Ready> pco_Callback = it->second.pco_Callback;
    (*pco_Callback)();
    b_Served = true;
  }
  return b_Served;
}

bool CT_PollLoop::b_RunUntil(const std::function<bool()>& pf_Done, unsigned n_TimeoutMs)
{
  CT_Clock* pco_Clock = CT_Clock::spco_GetClock();
  const uint64_t n_Start = pco_Clock->vn_GetTicks();
  for (;;)
  {
    if (pf_Done())
      return true;
    const uint64_t n_Elapsed = pco_Clock->vn_GetTicks() - n_Start;
    // With a time-out of 12 and nothing ready, the sleeps ask for 5, 5 and 2 ms.
    if (n_Elapsed >= n_TimeoutMs)
      return pf_Done();
    // Serve at once what is there; otherwise let the clock pass a moment,
    // so a fake clock runs the whole time-out without real waiting.
    if (!b_RunOnce(0))
      pco_Clock->vv_Sleep(static_cast<unsigned>(std::min<uint64_t>(n_TimeoutMs - n_Elapsed, 5)));
  }
}
