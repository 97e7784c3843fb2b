// Shared by the tests that run the word-processor stand-in (WinWord) as a
// process of its own: starting it, stopping it, and the environment it
// reads (the settings and link endpoint folders) set for a test only.
//
// CT_WinWordProcess::v_Start(program, switches) starts the stand-in with
// "--ready --idle-exit 0" and the switches, and returns once it has said
// "ready" on its standard output (it then serves its link); a failure
// fails the test. si_Stop() ends it with SIGTERM and gives its wait
// status (-1 when none runs); the destructor stops a stand-in still
// running.
//
// sb_HaveOffice() tells whether LibreOffice (soffice) is installed: the
// stand-in converts through it, so tests of conversions skip without it.
//
// CT_EnvironmentGuard::v_Set(name, value) sets a variable and remembers
// its earlier value; v_Restore() (and the destructor) puts every variable
// back as it was, in reverse order.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

inline bool sb_HaveOffice()
{
  return std::system("command -v soffice > /dev/null 2>&1") == 0;
}

class CT_WinWordProcess
{
public:
  CT_WinWordProcess() = default;
  CT_WinWordProcess(const CT_WinWordProcess&) = delete;
  CT_WinWordProcess& operator=(const CT_WinWordProcess&) = delete;
  ~CT_WinWordProcess() { si_Stop(); }

  void v_Start(const std::string& o_Program, const std::vector<std::string>& ao_Switches = {})
  {
    std::vector<std::string> ao_Args{o_Program, "--ready", "--idle-exit", "0"};
    ao_Args.insert(ao_Args.end(), ao_Switches.begin(), ao_Switches.end());
    std::vector<char*> apc;
    for (std::string& o : ao_Args)
      apc.push_back(o.data());
    apc.push_back(nullptr);
    int ai_Pipe[2];
    ASSERT_EQ(pipe(ai_Pipe), 0);
    posix_spawn_file_actions_t so_Actions;
    posix_spawn_file_actions_init(&so_Actions);
    posix_spawn_file_actions_adddup2(&so_Actions, ai_Pipe[1], 1);
    posix_spawn_file_actions_addclose(&so_Actions, ai_Pipe[0]);
    const int i_Spawned = posix_spawn(&m_i_Pid, apc[0], &so_Actions, nullptr, apc.data(), environ);
    posix_spawn_file_actions_destroy(&so_Actions);
    close(ai_Pipe[1]);
    if (i_Spawned != 0)
    {
      close(ai_Pipe[0]);
      m_i_Pid = -1;
      FAIL() << "cannot start " << o_Program << ": error " << i_Spawned;
    }
    char ac[6] = {};
    EXPECT_EQ(read(ai_Pipe[0], ac, 5), 5);
    close(ai_Pipe[0]);
    EXPECT_STREQ(ac, "ready");
  }

  int si_Stop()
  {
    if (m_i_Pid <= 0)
      return -1;
    kill(m_i_Pid, SIGTERM);
    int i_Status = 0;
    waitpid(m_i_Pid, &i_Status, 0);
    m_i_Pid = -1;
    return i_Status;
  }

private:
  pid_t m_i_Pid = -1;
};

class CT_EnvironmentGuard
{
public:
  CT_EnvironmentGuard() = default;
  CT_EnvironmentGuard(const CT_EnvironmentGuard&) = delete;
  CT_EnvironmentGuard& operator=(const CT_EnvironmentGuard&) = delete;
  ~CT_EnvironmentGuard() { v_Restore(); }

  void v_Set(const std::string& o_Name, const std::string& o_Value)
  {
    const char* qccz = std::getenv(o_Name.c_str());
    m_ao_Old.emplace_back(o_Name, qccz != nullptr ? std::optional<std::string>(qccz) : std::nullopt);
    setenv(o_Name.c_str(), o_Value.c_str(), 1);
  }
  void v_Restore()
  {
    for (auto it = m_ao_Old.rbegin(); it != m_ao_Old.rend(); ++it)
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    m_ao_Old.clear();
  }

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> m_ao_Old;
};
