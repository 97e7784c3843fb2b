// CT_ClientWatch: the processes a stand-in started on demand serves, so
// that it ends with the last of them rather than with its starter alone.
//
// v_Start follows the starter; v_Follow each process that opens a
// conversation (its peer's pid). Each is watched through the process
// reactor until it ends, however it ends (killed included); a process that
// cannot be watched has ended already. b_AllGone tells, once v_Start was
// called, that every process followed has ended: the stand-in may end
// when, besides, no conversation is open. Before v_Start nothing is
// followed and b_AllGone is false (a stand-in started by hand).
// Threads: the thread that runs the process reactor.
#pragma once

#include "Platform/Basis/IPC/DDEServices.h"

#include <set>

class CT_ClientWatch
{
public:
  CT_ClientWatch() = default;
  CT_ClientWatch(const CT_ClientWatch&) = delete;
  CT_ClientWatch& operator=(const CT_ClientWatch&) = delete;

  void v_Start(int i_Starter)
  {
    m_b_On = true;
    v_Follow(i_Starter);
  }
  // Nothing when the process is followed already or nothing is followed.
  void v_Follow(int i_Pid)
  {
    if (!m_b_On || i_Pid <= 1 || !m_ai_Alive.insert(i_Pid).second)
      return;
    if (!qlx_link::b_WatchProcess(i_Pid, [this, i_Pid] { m_ai_Alive.erase(i_Pid); }))
      m_ai_Alive.erase(i_Pid);
  }
  bool b_AllGone() const { return m_b_On && m_ai_Alive.empty(); }

private:
  bool m_b_On = false;
  std::set<int> m_ai_Alive;  // the processes followed that have not ended
};
