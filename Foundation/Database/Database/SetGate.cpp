// The gate of a file set (SetGate.h).
#include "Foundation/Database/Database/SetGate.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Time/Clock.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The gates this process holds shut, by path.
std::mutex so_ShutMutex;
std::set<std::string>& ro_ShutGates()
{
  static std::set<std::string> so;
  return so;
}

bool sb_IsShutPath(const std::string& o_Path)
{
  const std::lock_guard<std::mutex> o_Lock(so_ShutMutex);
  return ro_ShutGates().count(o_Path) != 0;
}

int sh_Open(const std::string& o_Path, int i_Flags)
{
  int h;
  do
    h = ::open(o_Path.c_str(), i_Flags | O_RDONLY | O_CLOEXEC, 0666);
  while (h < 0 && errno == EINTR);
  return h;
}

bool sb_Flock(int h, int i_Operation)
{
  int i;
  do
    i = ::flock(h, i_Operation);
  while (i != 0 && errno == EINTR);
  return i == 0;
}
}  // namespace

std::string CT_SetGate::so_GatePath(const std::string& o_SetFile)
{
  const size_t n_Slash = o_SetFile.rfind('/');
  const size_t n_Start = n_Slash == std::string::npos ? 0 : n_Slash + 1;
  const size_t n_Dot = o_SetFile.rfind('.');
  const size_t n_End = n_Dot == std::string::npos || n_Dot < n_Start ? o_SetFile.size() : n_Dot;
  std::string o_Path = o_SetFile.substr(0, n_End);
  for (size_t n = n_Start; n < o_Path.size(); ++n)
    if (o_Path[n] >= 'A' && o_Path[n] <= 'Z')
      o_Path[n] = static_cast<char>(o_Path[n] - 'A' + 'a');
  return o_Path + ".gate";
}

bool CT_SetGate::sb_IsShutHere(const std::string& o_SetFile)
{
  return sb_IsShutPath(so_GatePath(o_SetFile));
}

CT_SetGate::CT_Pass::CT_Pass(const std::string& o_DataFile)
{
  const std::string o_Path = so_GatePath(o_DataFile);
  if (sb_IsShutPath(o_Path))
    return;
  m_h_Gate = sh_Open(o_Path, 0);
  if (m_h_Gate < 0)
    return;
  if (sb_Flock(m_h_Gate, LOCK_SH | LOCK_NB))
  {
    // A gate nobody holds was left by a rebuild that died: the first pass
    // that can take it alone removes it (a rebuild checks that the gate it
    // shut is still the file of that name).
    if (sb_Flock(m_h_Gate, LOCK_EX | LOCK_NB))
    {
      ::unlink(o_Path.c_str());
      return;
    }
    // A failed conversion has dropped the shared lock too: take it again.
    if (sb_Flock(m_h_Gate, LOCK_SH | LOCK_NB))
      return;
  }
  ::close(m_h_Gate);
  m_h_Gate = -1;
  m_b_Open = false;
  CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_SharingViolation, o_DataFile);
  QLX_ADD_LOCATION();
}

CT_SetGate::CT_Pass::~CT_Pass()
{
  if (m_h_Gate >= 0)
    ::close(m_h_Gate);  // releases the pass
}

CT_SetGate::CT_Shut::CT_Shut(const std::string& o_SetFile) : m_o_Path(so_GatePath(o_SetFile))
{
  // Passes are held only while a data file opens: wait them out. The gate
  // shut must still be the file of its name (a pass removes a gate that
  // nobody holds, maybe just before this shut it): else shut the new one.
  int h = -1;
  const auto b_Shut = [&] {
    if (h < 0)
      h = sh_Open(m_o_Path, O_CREAT);
    if (h < 0 || !sb_Flock(h, LOCK_EX | LOCK_NB))
      return false;
    struct stat so_Held, so_Named;
    if (::fstat(h, &so_Held) == 0 && ::stat(m_o_Path.c_str(), &so_Named) == 0 && so_Held.st_dev == so_Named.st_dev &&
        so_Held.st_ino == so_Named.st_ino)
      return true;
    ::close(h);
    h = -1;
    return false;
  };
  if (!CT_Clock::sb_WaitUntil(b_Shut, sn_ShutWaitMs, sn_ShutStepMs))
  {
    if (h >= 0)
      ::close(h);
    return;
  }
  m_h_Gate = h;
  const std::lock_guard<std::mutex> o_Lock(so_ShutMutex);
  ro_ShutGates().insert(m_o_Path);
}

CT_SetGate::CT_Shut::~CT_Shut()
{
  if (m_h_Gate < 0)
    return;
  {
    const std::lock_guard<std::mutex> o_Lock(so_ShutMutex);
    ro_ShutGates().erase(m_o_Path);
  }
  // Removed while still shut: a pass that opened the file before meets the
  // lock, one after finds no gate and meets the set's own locks.
  ::unlink(m_o_Path.c_str());
  ::close(m_h_Gate);
}
