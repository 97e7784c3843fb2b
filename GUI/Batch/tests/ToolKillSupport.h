// Shared by the tests that kill the command-line batch tool at random
// points of a run and then check what it left behind.
//
// si_StartTool(arguments) starts the program named first with the rest as
// its arguments, standard error thrown away; the child's pid (the child
// ends with 127 when the program cannot start). si_WaitFor(pid) waits for
// it and gives its wait status.
//
// sv_KillAtRandom(start, run time, rounds, check) runs the rounds: each
// starts a process through f_Start, kills it with SIGKILL after a random
// wait between 0 and the run time (microseconds; a whole run's time, so
// the kills fall within a run), waits for it and calls f_Check(round). The
// seed is traced, so a failing round can be told from the log.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

inline pid_t si_StartTool(const std::vector<std::string>& ao_Args)
{
  std::vector<char*> apc;
  for (const std::string& o : ao_Args)
    apc.push_back(const_cast<char*>(o.c_str()));
  apc.push_back(nullptr);
  const pid_t i_Child = ::fork();
  if (i_Child == 0)
  {
    if (::freopen("/dev/null", "w", stderr) == nullptr)
      ::_exit(126);
    ::execv(apc[0], apc.data());
    ::_exit(127);
  }
  return i_Child;
}

inline int si_WaitFor(pid_t i_Child)
{
  int i_Status = 0;
  ::waitpid(i_Child, &i_Status, 0);
  return i_Status;
}

// Runs one whole process to its end; its wait status in *pi_Status and how
// long it took, in microseconds.
inline long sn_TimedRun(const std::function<pid_t()>& f_Start, int* pi_Status)
{
  const auto o_Start = std::chrono::steady_clock::now();
  *pi_Status = si_WaitFor(f_Start());
  return static_cast<long>(
    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - o_Start).count());
}

inline void sv_KillAtRandom(const std::function<pid_t()>& f_Start, long n_RunMicros, unsigned n_Rounds,
                            const std::function<void(unsigned n_Round)>& f_Check)
{
  const unsigned n_Seed = std::random_device()();
  std::mt19937 o_Random(n_Seed);
  SCOPED_TRACE("seed " + std::to_string(n_Seed));
  for (unsigned n_Round = 0; n_Round < n_Rounds; ++n_Round)
  {
    const pid_t i_Child = f_Start();
    ASSERT_GT(i_Child, 0);
    ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<long>(0, n_RunMicros)(o_Random)));
    ::kill(i_Child, SIGKILL);
    si_WaitFor(i_Child);
    f_Check(n_Round);
  }
}
