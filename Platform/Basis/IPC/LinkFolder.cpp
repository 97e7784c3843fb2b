/*
 * Finds the user's link folder and reads and writes files in it. sb_GetSubfolder and
 * sb_GetTransferFile build on sb_GetFolder, which has sb_MakePrivate create and check the folder
 * on each call. sb_ReadFile and sb_WriteReplace both open through si_OpenFile, which refuses
 * symbolic links and files of other users. Failures return false or -1 and leave an error in the
 * error manager.
 */
#include "Platform/Basis/IPC/LinkFolder.h"

#include "Platform/Basis/Core/ErrorManager.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
void v_Refuse(const std::string& o_Path, const char* qccz_Why)
{
  CT_ErrorManager::spco_ErrorManager->v_SetError(CT_LinkFolder::sn_ErrorNotPrivate,
                                                 u"The link folder \"%S\" is refused: %S.", o_Path.c_str(), qccz_Why);
}

// Reports errno, so it must run before any call that may change it. The fixed false lets callers
// return it directly.
bool b_SystemError()
{
  CT_ErrorManager::spco_ErrorManager->v_SetSystemError();
  return false;
}

const char* qccz_Env(const char* qccz_Name)
{
  const char* qccz = std::getenv(qccz_Name);
  // An empty variable counts as unset; otherwise the folder would become "/quelix" in the root.
  return qccz != nullptr && qccz[0] != 0 ? qccz : nullptr;
}
}  // namespace

bool CT_LinkFolder::sb_MakePrivate(const std::string& o_Path)
{
  // An entry that exists already is judged by what the checks below find: mode 0750 masked with
  // 077 leaves 050 and is refused, 0700 leaves 0.
  if (mkdir(o_Path.c_str(), 0700) != 0 && errno != EEXIST)
    return b_SystemError();
  struct stat so_Stat
  {
  };
  // lstat looks at the entry itself; stat would follow a link and hide it.
  if (lstat(o_Path.c_str(), &so_Stat) != 0)
    return b_SystemError();
  if (S_ISLNK(so_Stat.st_mode))
    v_Refuse(o_Path, "it is a symbolic link");
  else if (!S_ISDIR(so_Stat.st_mode))
    v_Refuse(o_Path, "it is not a folder");
  else if (so_Stat.st_uid != geteuid())
    v_Refuse(o_Path, "it belongs to another user");
  else if ((so_Stat.st_mode & 077) != 0)
    v_Refuse(o_Path, "other users may open it (its mode must be 0700)");
  else
    return true;
  return false;
}

bool CT_LinkFolder::sb_GetFolder(std::string* po_Path)
{
  // The fallback lies in a folder that users may share, so the user id goes into the name, as in
  // "/tmp/quelix-1000".
  if (const char* qccz_Runtime = qccz_Env("XDG_RUNTIME_DIR"))
    *po_Path = std::string(qccz_Runtime) + "/quelix";
  else
  {
    const char* qccz_Temp = qccz_Env("TMPDIR");
    *po_Path = std::string(qccz_Temp != nullptr ? qccz_Temp : "/tmp") + "/quelix-" + std::to_string(geteuid());
  }
  return sb_MakePrivate(*po_Path);
}

bool CT_LinkFolder::sb_GetSubfolder(const char* qccz_Name, std::string* po_Path)
{
  if (!sb_GetFolder(po_Path))
    return false;
  *po_Path += '/';
  *po_Path += qccz_Name;
  return sb_MakePrivate(*po_Path);
}

bool CT_LinkFolder::sb_GetTransferFile(std::string* po_Path)
{
  if (!sb_GetFolder(po_Path))
    return false;
  *po_Path += "/$xfer.rtf";
  return true;
}

int CT_LinkFolder::si_OpenFile(const std::string& o_Path, int i_Flags)
{
  // O_NOFOLLOW makes a link at the end of the path fail with ELOOP, and O_CLOEXEC keeps the
  // descriptor out of programs we start.
  const int i_Fd = open(o_Path.c_str(), i_Flags | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (i_Fd < 0)
  {
    if (errno == ELOOP)
      CT_ErrorManager::spco_ErrorManager->v_SetError(sn_ErrorNotPrivate,
                                                     u"\"%S\" is a symbolic link; it is not followed.", o_Path.c_str());
    else
      b_SystemError();
    return -1;
  }
  struct stat so_Stat
  {
  };
  // Asked of the open descriptor, so the answer holds for the file in hand even if the path is
  // replaced meanwhile.
  if (fstat(i_Fd, &so_Stat) != 0 || !S_ISREG(so_Stat.st_mode) || so_Stat.st_uid != geteuid())
  {
    close(i_Fd);
    CT_ErrorManager::spco_ErrorManager->v_SetError(
      sn_ErrorNotPrivate, u"\"%S\" is not a file of this user; it is not used.", o_Path.c_str());
    return -1;
  }
  return i_Fd;
}

bool CT_LinkFolder::sb_WriteReplace(const std::string& o_Path, const void* pv_Bytes, size_t n_Size)
{
  // A name of this writer's own: several processes may write at once.
  static std::atomic<unsigned> sn_Serial{0};
  // Lies beside the target because rename cannot cross file systems. The link clipboard finds
  // leftovers of dead writers by the ".tmp-" in the name.
  const std::string o_Temp = o_Path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(sn_Serial.fetch_add(1));
  const int i_Fd = si_OpenFile(o_Temp, O_WRONLY | O_CREAT | O_EXCL);
  if (i_Fd < 0)
    return false;
  const char* pcc = static_cast<const char*>(pv_Bytes);
  size_t n_Left = n_Size;
  bool b_Ok = true;
  while (b_Ok && n_Left > 0)
  {
    // A short write goes round again: 60 of 100 bytes written leaves 40.
    const ssize_t i_Written = write(i_Fd, pcc, n_Left);
    if (i_Written < 0 && errno == EINTR)
      continue;
    b_Ok = i_Written > 0;
    if (b_Ok)
    {
      pcc += i_Written;
      n_Left -= static_cast<size_t>(i_Written);
    }
  }
  if (!b_Ok)
    b_SystemError();
  close(i_Fd);
  // Readers see the old file or the complete new one, since the name changes over in one step.
  if (b_Ok && rename(o_Temp.c_str(), o_Path.c_str()) != 0)
    b_Ok = b_SystemError();
  if (!b_Ok)
    unlink(o_Temp.c_str());
  return b_Ok;
}

bool CT_LinkFolder::sb_ReadFile(const std::string& o_Path, std::string* po_Bytes)
{
  const int i_Fd = si_OpenFile(o_Path, O_RDONLY);
  if (i_Fd < 0)
    return false;
  po_Bytes->clear();
  char ac[65536];
  for (;;)
  {
    const ssize_t i_Read = read(i_Fd, ac, sizeof ac);
    if (i_Read < 0 && errno == EINTR)
      continue;
    if (i_Read <= 0)
    {
      // Zero is the end of the file. An error is reported before close, which may change errno;
      // po_Bytes then keeps what was read so far.
      const bool b_Ok = i_Read == 0 || b_SystemError();
      close(i_Fd);
      return b_Ok;
    }
    po_Bytes->append(ac, static_cast<size_t>(i_Read));
  }
}
