// The kill harness of every kill test: a child process runs a piece of work
// and dies by SIGKILL at a random point; the parent reaps it, reopens what
// the child was writing and checks it.
//
// A point is reached one of two ways:
// - from outside: the child reports each finished step through the report
//   pipe (CT_Reporter::b_Send), the parent reads reports up to a random
//   count and kills after a random pause (CT_KillChild::v_KillAfter), then
//   drains the reports the child made before it died, so that it knows
//   every step that returned;
// - from inside: the child calls sv_DieHere() at a chosen step (a test hook
//   of the code under test), which ends it exactly there.
//
// The work is a callable taking CT_Reporter& or nothing; it returns the
// child's exit code (int) or nothing (exit code 0). A bool result is refused
// at compile time: true would read as exit code 1. An exception ending the
// work gives sn_ExitThrew. The child leaves by _exit, so nothing of the
// parent's (test framework, atexit handlers, open streams) runs twice.
//
// A CT_KillChild still running when it is destroyed (a failed assertion
// returned early) is killed and reaped, so no child outlives its test.
// Not thread-safe: one thread drives one child.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <type_traits>
#include <utility>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kill_test
{
// The exit code of a child whose work threw.
constexpr int sn_ExitThrew = 98;

// Ends the calling process at once, as a kill from outside would.
[[noreturn]] inline void sv_DieHere()
{
  ::raise(SIGKILL);
  ::_exit(97);  // not reached: SIGKILL cannot be caught
}

// How a child ended.
struct st_End
{
  bool b_Killed = false;  // by SIGKILL
  int i_Exit = -1;        // its exit code when it exited, else -1

  bool b_ExitedWith(int i) const { return !b_Killed && i_Exit == i; }
};

// The child's end of the report pipe.
class CT_Reporter
{
public:
  explicit CT_Reporter(int h) : m_h(h) {}
  // Writes one report (a trivially copyable value) whole; false when the
  // parent's end is gone.
  template <class T>
  bool b_Send(const T& o) const
  {
    static_assert(std::is_trivially_copyable_v<T>);
    return ::write(m_h, &o, sizeof o) == static_cast<ssize_t>(sizeof o);
  }

private:
  int m_h;
};

class CT_KillChild
{
public:
  template <class F>
  explicit CT_KillChild(F&& f)
  {
    int ah[2];
    if (::pipe(ah) != 0)
    {
      ADD_FAILURE() << "pipe";
      return;
    }
    m_i_Pid = ::fork();
    if (m_i_Pid == 0)
    {
      ::close(ah[0]);
      int i_Exit = sn_ExitThrew;
      try
      {
        i_Exit = si_Run(std::forward<F>(f), CT_Reporter(ah[1]));
      }
      catch (...)
      {
      }
      ::_exit(i_Exit);
    }
    ::close(ah[1]);
    m_h_Reports = ah[0];
    if (m_i_Pid < 0)
      ADD_FAILURE() << "fork";
  }
  ~CT_KillChild()
  {
    if (m_i_Pid > 0 && !m_b_Reaped)
    {
      ::kill(m_i_Pid, SIGKILL);
      ::waitpid(m_i_Pid, nullptr, 0);
    }
    if (m_h_Reports >= 0)
      ::close(m_h_Reports);
  }
  CT_KillChild(const CT_KillChild&) = delete;
  CT_KillChild& operator=(const CT_KillChild&) = delete;

  bool b_Started() const { return m_i_Pid > 0; }
  pid_t i_Pid() const { return m_i_Pid; }
  // The reading end of the report pipe (for a poll or a FIONREAD).
  int h_Reports() const { return m_h_Reports; }

  // The next report; false once the child is gone and every report it
  // made has been read.
  template <class T>
  bool b_Receive(T* po)
  {
    static_assert(std::is_trivially_copyable_v<T>);
    return ::read(m_h_Reports, po, sizeof *po) == static_cast<ssize_t>(sizeof *po);
  }

  void v_Kill() const { ::kill(m_i_Pid, SIGKILL); }
  template <class Rep, class Period>
  void v_KillAfter(std::chrono::duration<Rep, Period> o_Pause) const
  {
    std::this_thread::sleep_for(o_Pause);
    v_Kill();
  }

  // Waits for the child's end (once; later calls return the same end).
  st_End so_Wait()
  {
    if (!m_b_Reaped && m_i_Pid > 0)
    {
      int i_Status = 0;
      if (::waitpid(m_i_Pid, &i_Status, 0) == m_i_Pid)
      {
        m_so_End.b_Killed = WIFSIGNALED(i_Status) && WTERMSIG(i_Status) == SIGKILL;
        m_so_End.i_Exit = WIFEXITED(i_Status) ? WEXITSTATUS(i_Status) : -1;
      }
      m_b_Reaped = true;
    }
    return m_so_End;
  }

private:
  template <class F>
  static int si_Run(F&& f, CT_Reporter o_Reporter)
  {
    if constexpr (std::is_invocable_v<F, CT_Reporter&>)
      return si_Exit(std::forward<F>(f), o_Reporter);
    else
      return si_Exit(std::forward<F>(f));
  }
  template <class F, class... A>
  static int si_Exit(F&& f, A&... a)
  {
    using R = std::invoke_result_t<F, A&...>;
    static_assert(std::is_void_v<R> || std::is_same_v<R, int>, "the work returns its exit code (int) or nothing");
    if constexpr (std::is_void_v<R>)
    {
      std::forward<F>(f)(a...);
      return 0;
    }
    else
      return std::forward<F>(f)(a...);
  }

  pid_t m_i_Pid = -1;
  int m_h_Reports = -1;
  bool m_b_Reaped = false;
  st_End m_so_End;
};
}  // namespace kill_test
