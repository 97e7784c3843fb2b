/*
 * Starts registered server programs and tells when a process has ended. b_StartAndWait looks up
 * the command line, hands it to b_SpawnDetached and probes the endpoint until it answers,
 * remembering per service whether that worked. The spawned program finds our process id in its
 * environment; there b_WatchStarter passes it to b_WatchProcess, which has the reactor wait on a
 * process descriptor.
 */
#include "Platform/Basis/IPC/DDEServices.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/IPC/LinkReactor.h"
#include "Platform/Basis/IPC/LinkSocket.h"
#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/Time/Clock.h"

#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qlx_link
{
namespace
{
// The registered command line, or empty.
std::string o_CommandOf(const char* qccz_Service)
{
  HKEY h_Key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, sqccz_ServicesKey, 0, 0, &h_Key) != ERROR_SUCCESS)
    return std::string();
  uint32_t n_Type = 0;
  uint8_t ab_Data[1024];
  uint32_t n_Size = sizeof ab_Data;
  const int32_t i_Result = RegQueryValueExA(h_Key, qccz_Service, nullptr, &n_Type, ab_Data, &n_Size);
  RegCloseKey(h_Key);
  if (i_Result != ERROR_SUCCESS || n_Type != REG_SZ || n_Size == 0)
    return std::string();
  // The size counts the terminator: "srv" comes back as 4 bytes, of which 3 are kept.
  return std::string(reinterpret_cast<const char*>(ab_Data), n_Size - 1);
}

}  // namespace

// Starts the command detached: a shell puts it in the background and ends
// at once, so the server belongs to init, not to us.
bool b_SpawnDetached(const std::string& o_Command)
{
  // The words become the shell's positional parameters and "$@" runs them as they are, so a ; or *
  // in them means nothing to the shell. The last "sh" only fills $0.
  std::vector<std::string> ao_Argv = {"sh", "-c", "\"$@\" </dev/null >/dev/null 2>&1 &", "sh"};
  std::istringstream o_Words(o_Command);
  for (std::string o; o_Words >> o;)
    ao_Argv.push_back(o);
  if (ao_Argv.size() == 4)
    return false;
  // Pointers are taken once the vector is complete, since growing it may move the strings.
  std::vector<char*> apc;
  for (std::string& o : ao_Argv)
    apc.push_back(o.data());
  apc.push_back(nullptr);
  const std::string o_Starter = std::string(sqccz_StarterVariable) + "=";
  std::vector<std::string> ao_Env;
  // An entry inherited from our own starter is left out, or the child would get two and might read
  // the wrong one.
  for (char** ppcz = environ; *ppcz != nullptr; ++ppcz)
    if (!std::string_view(*ppcz).starts_with(o_Starter))
      ao_Env.emplace_back(*ppcz);
  ao_Env.push_back(o_Starter + std::to_string(getpid()));
  std::vector<char*> apc_Env;
  for (std::string& o : ao_Env)
    apc_Env.push_back(o.data());
  apc_Env.push_back(nullptr);
  pid_t i_Pid = 0;
  if (posix_spawn(&i_Pid, "/bin/sh", nullptr, nullptr, apc.data(), apc_Env.data()) != 0)
    return false;
  int i_Status = 0;
  // Reaps the shell, not the server. The status is the shell's own; b_StartAndWait learns by
  // connecting whether the server came up.
  waitpid(i_Pid, &i_Status, 0);
  return WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0;
}

int i_GetStarter()
{
  const char* qccz = std::getenv(sqccz_StarterVariable);
  char* pc_End = nullptr;
  const long i_Pid = qccz != nullptr ? std::strtol(qccz, &pc_End, 10) : 0;
  // The range test comes first: with the variable unset pc_End is null and must not be read.
  // "12x", "1" and an empty value all give 0.
  return i_Pid <= 1 || i_Pid > INT_MAX || pc_End == qccz || *pc_End != 0 ? 0 : static_cast<int>(i_Pid);
}

bool b_WatchStarter(std::function<void()> pf_Gone)
{
  return b_WatchProcess(i_GetStarter(), std::move(pf_Gone));
}

bool b_WatchProcess(int i_Pid, std::function<void()> pf_Gone)
{
  if (i_Pid <= 1)
    return false;
  // A process descriptor turns readable when the process ends.
  const int i_Fd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(i_Pid), 0));
  if (i_Fd < 0)
  {
    if (errno != ESRCH)
      return false;
    pf_Gone();
    return true;
  }
  CT_LinkReactor* pco_Reactor = CT_LinkReactor::spco_Get();
  if (pco_Reactor->vb_Watch(i_Fd, [pco_Reactor, i_Fd, pf_Gone] {
        // Unwatched before it is closed, as a closed number may be given out again for another
        // file.
        pco_Reactor->vv_Unwatch(i_Fd);
        close(i_Fd);
        pf_Gone();
      }))
    return true;
  close(i_Fd);
  return false;
}

bool b_StartAndWait(const char* qccz_Service)
{
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  std::unique_ptr<st_Error> pco_Saved = o_Errors.po_TakeError();
  std::string o_Key(qccz_Service);
  for (char& c : o_Key)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  static std::mutex so_Lock;
  static std::map<std::string, bool> sao_Started;  // service: whether its program came up
  bool b_Up = false;
  const std::string o_Command = o_CommandOf(qccz_Service);
  bool b_Start = false;
  {
    std::lock_guard o_Guard(so_Lock);
    const auto it = sao_Started.find(o_Key);
    b_Start = !o_Command.empty() && (it == sao_Started.end() || it->second);
    // Counts as failed until the probe succeeds, so another thread does not start the program a
    // second time meanwhile.
    if (b_Start)
      sao_Started[o_Key] = false;
  }
  // so_Lock is not held during this wait, which may last sn_ServerStartMs, so calls for other
  // services are not held up.
  if (b_Start && b_SpawnDetached(o_Command))
    b_Up = CT_Clock::sb_WaitUntil(
      [&] {
        std::unique_ptr<CT_LinkConnection> pco_Probe(CT_LinkConnection::spco_Connect("dde", qccz_Service));
        o_Errors.v_ClearError();
        return pco_Probe != nullptr;
      },
      sn_ServerStartMs, 50);
  if (b_Up)
  {
    std::lock_guard o_Guard(so_Lock);
    sao_Started[o_Key] = true;
  }
  o_Errors.v_PutError(std::move(pco_Saved));
  return b_Up;
}
}  // namespace qlx_link
