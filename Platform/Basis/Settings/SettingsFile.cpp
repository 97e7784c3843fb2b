/*
 * Finds the settings folder and does the whole-file reads and replacements that settings storage
 * is built on. Reads copy a regular file into a string and can also return its identity (device,
 * inode, time, size), which can be compared with a later so_GetIdentity() to notice a change.
 * Writes go through sb_WriteReplacing(), which fills a temporary file and renames it into place.
 * Neither path takes the folder lock itself: a caller changing a file must hold a CT_FolderLock
 * from the read until the replacement is done.
 */
#include "Platform/Basis/Settings/SettingsFileInt.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Guards so_FolderOverride, which any thread may read or replace.
std::mutex so_FolderMutex;
std::string so_FolderOverride;

// Folds seconds and nanoseconds into one count, so 2 s and 5 ns become 2000000005. A file replaced
// by rename normally shows up through its new inode, even when size and time agree.
st_FileIdentity so_IdentityOf(const struct stat& o_Stat)
{
  st_FileIdentity o;
  o.n_Device = o_Stat.st_dev;
  o.n_Inode = o_Stat.st_ino;
  o.n_ModifiedNs = static_cast<int64_t>(o_Stat.st_mtim.tv_sec) * 1000000000 + o_Stat.st_mtim.tv_nsec;
  o.n_Size = o_Stat.st_size;
  return o;
}

// write() may take fewer bytes than asked, so the loop goes on from n_Done until all are out.
// Empty contents succeed without a call.
bool sb_WriteAll(int i_Fd, const std::string& o_Bytes)
{
  size_t n_Done = 0;
  while (n_Done < o_Bytes.size())
  {
    const ssize_t n = write(i_Fd, o_Bytes.data() + n_Done, o_Bytes.size() - n_Done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    n_Done += static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

std::string CT_SettingsFile::so_GetConfigFolder()
{
  {
    // The lock covers copying the string out; the environment is read after it is released.
    std::lock_guard<std::mutex> o_Lock(so_FolderMutex);
    if (!so_FolderOverride.empty())
      return so_FolderOverride;
  }
  std::string o_Base;
  const char* qccz_Xdg = getenv("XDG_CONFIG_HOME");
  // A relative or empty XDG_CONFIG_HOME is ignored, as the XDG base directory specification asks.
  if (qccz_Xdg != nullptr && qccz_Xdg[0] == '/')
    o_Base = qccz_Xdg;
  else
  {
    const char* qccz_Home = getenv("HOME");
    if (qccz_Home == nullptr || qccz_Home[0] == '\0')
    {
      const passwd* pso_User = getpwuid(getuid());
      qccz_Home = pso_User != nullptr ? pso_User->pw_dir : "/tmp";
    }
    o_Base = std::string(qccz_Home) + "/.config";
  }
  // Strips trailing slashes but keeps a lone "/", so "/home/u/cfg//" becomes "/home/u/cfg".
  while (o_Base.size() > 1 && o_Base.back() == '/')
    o_Base.pop_back();
  return o_Base + "/MORVEX/Quelix";
}

void CT_SettingsFile::sv_SetConfigFolder(const std::string& o_Folder)
{
  std::lock_guard<std::mutex> o_Lock(so_FolderMutex);
  so_FolderOverride = o_Folder;
}

std::string CT_SettingsFile::so_GetFolder(const std::string& o_Path)
{
  const size_t n_Slash = o_Path.rfind('/');
  if (n_Slash == std::string::npos)
    return ".";
  return n_Slash == 0 ? "/" : o_Path.substr(0, n_Slash);
}

bool CT_SettingsFile::sb_MakeFolders(const std::string& o_Folder)
{
  struct stat o_Stat
  {
  };
  if (stat(o_Folder.c_str(), &o_Stat) == 0)
    return S_ISDIR(o_Stat.st_mode);
  const size_t n_Slash = o_Folder.rfind('/');
  // Parents are made first, by recursion: for "/a/b/c" with only "/a" present, "/a/b" is created
  // and then "/a/b/c". The test for n_Slash > 0 ends the recursion below the root.
  if (n_Slash != std::string::npos && n_Slash > 0 && !sb_MakeFolders(o_Folder.substr(0, n_Slash)))
    return false;
  // Another process may create it between the test and here.
  return mkdir(o_Folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool CT_SettingsFile::sb_Read(const std::string& o_Path, std::string& o_Bytes, bool* pb_Missing,
                              st_FileIdentity* pso_Identity)
{
  o_Bytes.clear();
  if (pb_Missing != nullptr)
    *pb_Missing = false;
  if (pso_Identity != nullptr)
    *pso_Identity = st_FileIdentity{};
  const int i_Fd = open(o_Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (i_Fd < 0)
  {
    // Without pb_Missing a missing file counts as a failure, because the caller could not tell it
    // from an empty one.
    if (errno == ENOENT && pb_Missing != nullptr)
    {
      *pb_Missing = true;
      return true;
    }
    return false;
  }
  struct stat o_Stat
  {
  };
  // Taken from the open descriptor, not the path, so the identity belongs to the file being read
  // even if another is renamed over the path meanwhile.
  bool b_Ok = fstat(i_Fd, &o_Stat) == 0 && S_ISREG(o_Stat.st_mode);
  if (b_Ok && pso_Identity != nullptr)
    *pso_Identity = so_IdentityOf(o_Stat);
  // Room for the whole file at once: growing by appends would copy it over.
  if (b_Ok && o_Stat.st_size > 0)
    o_Bytes.reserve(static_cast<size_t>(o_Stat.st_size));
  char ac_Chunk[16384];
  while (b_Ok)
  {
    const ssize_t n = read(i_Fd, ac_Chunk, sizeof ac_Chunk);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      b_Ok = false;
    else if (n == 0)
      break;
    else
      o_Bytes.append(ac_Chunk, static_cast<size_t>(n));
  }
  close(i_Fd);
  return b_Ok;
}

st_FileIdentity CT_SettingsFile::so_GetIdentity(const std::string& o_Path)
{
  struct stat o_Stat
  {
  };
  if (stat(o_Path.c_str(), &o_Stat) != 0)
    return st_FileIdentity{};
  return so_IdentityOf(o_Stat);
}

bool CT_SettingsFile::sb_Replace(const std::string& o_Path, const std::string& o_Bytes)
{
  // A new file is private to the user; an existing one passes its mode bits on to its replacement.
  mode_t n_Mode = 0600;
  struct stat o_Stat
  {
  };
  if (stat(o_Path.c_str(), &o_Stat) == 0)
    n_Mode = o_Stat.st_mode & 07777;

  return sb_WriteReplacing(o_Path, n_Mode, false, [&](int h_File) { return sb_WriteAll(h_File, o_Bytes); });
}

bool CT_SettingsFile::sb_WriteReplacing(const std::string& o_Path, unsigned n_Mode, bool b_NoReplace,
                                        const std::function<bool(int h_File)>& pf_Write, int* pi_Errno)
{
  // The temporary file must be in the target's folder, since rename() cannot cross file systems.
  // mkstemp() overwrites the X's in o_Temp, which then holds the real name for the rename and the
  // unlink.
  std::string o_Temp = so_GetFolder(o_Path) + "/.qlx-new-XXXXXX";
  const int i_Fd = mkstemp(o_Temp.data());
  if (i_Fd < 0)
  {
    if (pi_Errno != nullptr)
      *pi_Errno = errno;
    return false;
  }
  // Stops at the first step that fails. The flush comes before the rename, so that o_Path is not
  // switched to contents still waiting to be written.
  bool b_Ok = fchmod(i_Fd, static_cast<mode_t>(n_Mode & 07777)) == 0 && pf_Write(i_Fd) && fdatasync(i_Fd) == 0;
  // Saved at once, because the close() and unlink() below may change errno. A failed close
  // replaces it only when all went well before.
  int i_Errno = errno;
  if (close(i_Fd) != 0 && b_Ok)
  {
    b_Ok = false;
    i_Errno = errno;
  }
  if (b_Ok)
  {
    b_Ok = renameat2(AT_FDCWD, o_Temp.c_str(), AT_FDCWD, o_Path.c_str(), b_NoReplace ? RENAME_NOREPLACE : 0) == 0;
    i_Errno = errno;
  }
  if (b_Ok)
    return true;
  unlink(o_Temp.c_str());
  if (pi_Errno != nullptr)
    *pi_Errno = i_Errno;
  return false;
}

CT_FolderLock::CT_FolderLock(const std::string& o_Folder)
{
  m_i_Fd = open(o_Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (m_i_Fd < 0)
    return;
  // flock() locks belong to the open descriptor, so two CT_FolderLock objects on one folder
  // exclude each other even within a process; nesting them in one thread would block forever.
  while (flock(m_i_Fd, LOCK_EX) != 0)
  {
    if (errno != EINTR)
    {
      close(m_i_Fd);
      m_i_Fd = -1;
      return;
    }
  }
}

CT_FolderLock::~CT_FolderLock()
{
  if (m_i_Fd >= 0)
    close(m_i_Fd);  // releases the lock
}
