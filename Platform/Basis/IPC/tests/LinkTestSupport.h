// Shared by the link tests: a private link folder per test, the Python
// peers of the two-process tests, and the pending error taken.
#pragma once

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/IPC/tests/PrivateRuntime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace link_test
{
class CT_LinkFolderFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_pco_Runtime = std::make_unique<CT_PrivateRuntime>();
    m_o_Runtime = m_pco_Runtime->o_Path;
    ASSERT_FALSE(m_o_Runtime.empty());
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
  void TearDown() override
  {
    m_pco_Runtime.reset();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }

  std::string m_o_Runtime;

private:
  std::unique_ptr<CT_PrivateRuntime> m_pco_Runtime;
};

// A Python peer (by default IPC/tests/link_peer.py <role> <args...>) with
// the link module on its path and the test's link folder in its
// environment. Its standard output goes to a file the test reads when it
// has ended, its standard error to the same name with ".err".
class CT_PythonPeer
{
public:
  CT_PythonPeer(const std::vector<std::string>& ao_Args, const std::string& o_OutFile,
                const char* qccz_Script = QLX_LINK_TEST_DIR "/link_peer.py")
  {
    std::vector<std::string> ao_Argv = {"python3", qccz_Script};
    ao_Argv.insert(ao_Argv.end(), ao_Args.begin(), ao_Args.end());
    std::vector<char*> apc_Argv;
    for (std::string& o : ao_Argv)
      apc_Argv.push_back(o.data());
    apc_Argv.push_back(nullptr);
    setenv("PYTHONPATH", QLX_LINK_PYTHONPATH, 1);
    posix_spawn_file_actions_t so_Actions;
    posix_spawn_file_actions_init(&so_Actions);
    posix_spawn_file_actions_addopen(&so_Actions, 1, o_OutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string o_ErrFile = o_OutFile + ".err";
    posix_spawn_file_actions_addopen(&so_Actions, 2, o_ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    m_b_Started = posix_spawnp(&m_i_Pid, "python3", &so_Actions, nullptr, apc_Argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&so_Actions);
  }
  ~CT_PythonPeer()
  {
    if (m_b_Started && !m_b_Reaped)
    {
      kill(m_i_Pid, SIGKILL);
      b_Reap(true);
    }
  }
  CT_PythonPeer(const CT_PythonPeer&) = delete;
  CT_PythonPeer& operator=(const CT_PythonPeer&) = delete;

  bool b_Started() const { return m_b_Started; }
  pid_t i_Pid() const { return m_i_Pid; }
  // Reaps the peer when it has ended (or waits for it); true once reaped.
  bool b_Reap(bool b_Wait)
  {
    if (m_b_Reaped)
      return true;
    if (waitpid(m_i_Pid, &m_i_Status, b_Wait ? 0 : WNOHANG) == m_i_Pid)
      m_b_Reaped = true;
    return m_b_Reaped;
  }
  int i_ExitCode() const { return m_b_Reaped && WIFEXITED(m_i_Status) ? WEXITSTATUS(m_i_Status) : -1; }

private:
  pid_t m_i_Pid = -1;
  bool m_b_Started = false;
  bool m_b_Reaped = false;
  int m_i_Status = 0;
};

// The calling thread's pending error code (0 for none), cleared.
inline uint32_t n_TakeError()
{
  CT_ErrorManager& o = *CT_ErrorManager::spco_ErrorManager;
  const uint32_t n = o.b_IsPending() ? o.n_GetErrorCode() : 0;
  o.v_ClearError();
  return n;
}

inline std::string so_ReadAll(const std::string& o_Path)
{
  std::string o;
  if (FILE* pso = std::fopen(o_Path.c_str(), "rb"))
  {
    char ac[4096];
    size_t n;
    while ((n = std::fread(ac, 1, sizeof ac, pso)) > 0)
      o.append(ac, n);
    std::fclose(pso);
  }
  return o;
}
}  // namespace link_test
