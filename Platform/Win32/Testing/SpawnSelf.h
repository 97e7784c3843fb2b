// Starting this test program again to run one of its own tests, for kill
// tests: a process that paints through Qt cannot be forked, so the worker
// to be killed is a new process running a DISABLED_ test of the same
// program, with standard output thrown away.
//
// si_SpawnSelfTest(test, &reports) opens a pipe, names its write end in
// the environment variable QLX_KILL_FD (the worker writes its progress
// there), starts "/proc/self/exe --gtest_filter=<test>
// --gtest_also_run_disabled_tests" with the caller's environment, and
// gives the read end in *ph_Reports; the worker's pid, or -1 (with the
// test failed) when it cannot start. The caller sets the worker's other
// variables before and closes *ph_Reports after.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

extern char** environ;

inline pid_t si_SpawnSelfTest(const std::string& o_Test, int* ph_Reports)
{
  int ah[2];
  EXPECT_EQ(pipe(ah), 0);
  fcntl(ah[0], F_SETFD, FD_CLOEXEC);
  setenv("QLX_KILL_FD", std::to_string(ah[1]).c_str(), 1);
  std::string o_Filter = "--gtest_filter=" + o_Test;
  std::string o_Disabled = "--gtest_also_run_disabled_tests";
  std::string o_Program = "/proc/self/exe";
  char* apc[] = {o_Program.data(), o_Filter.data(), o_Disabled.data(), nullptr};
  posix_spawn_file_actions_t so_Actions;
  posix_spawn_file_actions_init(&so_Actions);
  posix_spawn_file_actions_addopen(&so_Actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t i_Pid = -1;
  EXPECT_EQ(posix_spawn(&i_Pid, o_Program.c_str(), &so_Actions, nullptr, apc, environ), 0);
  posix_spawn_file_actions_destroy(&so_Actions);
  close(ah[1]);
  *ph_Reports = ah[0];
  return i_Pid;
}
