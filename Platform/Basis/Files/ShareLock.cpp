/*
 * Emulates share modes and byte-range locks with fcntl locks that belong to the open file
 * description. sb_Acquire sets an open's marks and then lets b_Conflicts probe for opposing ones,
 * dropping its own if that finds a conflict or fails. sb_HoldForDelete builds on it, while
 * sb_WouldConflict and sb_IsOpenElsewhere probe without marking. The marks live in the kernel, so
 * whoever holds the descriptor controls how long they last.
 */
#include "Platform/Basis/Files/ShareLock.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr unsigned sn_MarkCount = 6;
constexpr uint64_t sn_DenyOffset = 3;  // the "refuses" marks follow the "has" marks

struct flock so_Range(short i_Type, uint64_t n_Offset, uint64_t n_Length)
{
  struct flock so_Lock = {};
  so_Lock.l_type = i_Type;
  so_Lock.l_whence = SEEK_SET;
  so_Lock.l_start = static_cast<off_t>(n_Offset);
  so_Lock.l_len = static_cast<off_t>(n_Length);
  so_Lock.l_pid = 0;  // required for open-file-description locks
  return so_Lock;
}

bool b_SetLock(int h_File, short i_Type, uint64_t n_Offset, uint64_t n_Length)
{
  struct flock so_Lock = so_Range(i_Type, n_Offset, n_Length);
  while (::fcntl(h_File, F_OFD_SETLK, &so_Lock) != 0)
    if (errno != EINTR)
      return false;
  return true;
}

// True when another open description holds a mark on the byte.
bool b_IsMarkedElsewhere(int h_File, uint64_t n_Offset, bool* pb_Failed)
{
  // Probing as a writer reveals shared locks too, which a reader's probe would miss. F_OFD_GETLK
  // places no lock and does not report those of h_File's own description.
  struct flock so_Lock = so_Range(F_WRLCK, n_Offset, 1);
  if (::fcntl(h_File, F_OFD_GETLK, &so_Lock) != 0)
  {
    *pb_Failed = true;
    return false;
  }
  return so_Lock.l_type != F_UNLCK;
}

// Whether another open description holds a mark that an open with these
// bits would conflict with: one of its accesses that another open refuses,
// or an access of another open that it refuses.
bool b_Conflicts(int h_File, unsigned n_Access, unsigned n_Share, bool* pb_Failed)
{
  static constexpr unsigned an_Bits[] = {CT_ShareLock::sn_Read, CT_ShareLock::sn_Write, CT_ShareLock::sn_Delete};
  for (unsigned n = 0; n < 3 && !*pb_Failed; ++n)
  {
    // With access read and write (3) and sharing read (1), the loop probes offset 3 for reading, 4
    // and 1 for writing, and 2 because deleting is not shared.
    if (((n_Access & an_Bits[n]) != 0 &&
         b_IsMarkedElsewhere(h_File, CT_ShareLock::sn_MarkBase + sn_DenyOffset + n, pb_Failed)) ||
        ((n_Share & an_Bits[n]) == 0 && b_IsMarkedElsewhere(h_File, CT_ShareLock::sn_MarkBase + n, pb_Failed)))
      return true;
  }
  return false;
}

void v_DropMarks(int h_File)
{
  // The unlock may overwrite errno, which sb_Acquire still needs for its report.
  const int i_Errno = errno;
  b_SetLock(h_File, F_UNLCK, CT_ShareLock::sn_MarkBase, sn_MarkCount);
  errno = i_Errno;
}
}  // namespace

bool CT_ShareLock::sb_Acquire(int h_File, unsigned n_Access, unsigned n_Share, const std::string& o_Path)
{
  static constexpr unsigned an_Bits[] = {sn_Read, sn_Write, sn_Delete};
  for (unsigned n = 0; n < 3; ++n)
  {
    const bool b_Ok = ((n_Access & an_Bits[n]) == 0 || b_SetLock(h_File, F_RDLCK, sn_MarkBase + n, 1)) &&
                      ((n_Share & an_Bits[n]) != 0 || b_SetLock(h_File, F_RDLCK, sn_MarkBase + sn_DenyOffset + n, 1));
    if (!b_Ok)
    {
      // Clears all six bytes, including marks set in earlier rounds and any the description held
      // before the call.
      v_DropMarks(h_File);
      CT_FileSystem::sv_SetFileError(errno, o_Path);
      QLX_ADD_LOCATION();
      return false;
    }
  }
  bool b_Failed = false;
  const bool b_Conflict = b_Conflicts(h_File, n_Access, n_Share, &b_Failed);
  if (!b_Conflict && !b_Failed)
    return true;
  v_DropMarks(h_File);
  if (b_Failed)
    CT_FileSystem::sv_SetFileError(errno, o_Path);
  else
    CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_SharingViolation, o_Path);
  QLX_ADD_LOCATION();
  return false;
}

bool CT_ShareLock::sb_HoldForDelete(const std::string& o_Path, int* ph_File)
{
  *ph_File = -1;
  // O_NOFOLLOW makes the open fail on a link, so its target is not marked. O_NONBLOCK keeps a pipe
  // without a writer from blocking the open. O_CLOEXEC stops a program started by exec from
  // inheriting the description and keeping the marks alive.
  const int h_File = ::open(o_Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (h_File < 0)
    return true;
  struct stat so_Stat;
  if (::fstat(h_File, &so_Stat) != 0 || !S_ISREG(so_Stat.st_mode))
  {
    ::close(h_File);
    return true;
  }
  if (!sb_Acquire(h_File, sn_Delete, sn_Read | sn_Write | sn_Delete, o_Path))
  {
    ::close(h_File);
    return false;
  }
  *ph_File = h_File;
  return true;
}

bool CT_ShareLock::sb_IsOpenElsewhere(const std::string& o_Path)
{
  const int h_File = ::open(o_Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (h_File < 0)
    return false;
  // This description holds no mark: any mark found is another open's.
  struct flock so_Lock = so_Range(F_WRLCK, sn_MarkBase, sn_MarkCount + 1);
  const bool b_Open = ::fcntl(h_File, F_OFD_GETLK, &so_Lock) == 0 && so_Lock.l_type != F_UNLCK;
  ::close(h_File);
  return b_Open;
}

bool CT_ShareLock::sb_WouldConflict(int h_File, unsigned n_Access, unsigned n_Share)
{
  bool b_Failed = false;
  // A failed probe counts as a conflict, so the caller does not take an unknown state for a free
  // file.
  return b_Conflicts(h_File, n_Access, n_Share, &b_Failed) || b_Failed;
}

int CT_ShareLock::sh_HoldInUse(const std::string& o_Path)
{
  const int h_File = ::open(o_Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  // Byte 6 lies outside the six that b_Conflicts probes, so it hinders no open; sb_IsOpenElsewhere
  // sees it because it probes seven bytes.
  if (h_File >= 0 && !b_SetLock(h_File, F_RDLCK, sn_MarkBase + sn_MarkCount, 1))
  {
    ::close(h_File);
    return -1;
  }
  return h_File;
}

bool CT_ShareLock::sb_LockRange(int h_File, uint64_t n_Offset, uint64_t n_Length, bool b_Exclusive)
{
  // Length 0 means "to the end" for fcntl and would cover the marks. Subtracting avoids overflow
  // in offset plus length: at offset 2^62 - 10 a length of 10 passes and 11 fails.
  if (n_Length == 0 || n_Offset > sn_MarkBase || n_Length > sn_MarkBase - n_Offset)
  {
    CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_InvalidParameter, "");
    QLX_ADD_LOCATION();
    return false;
  }
  if (b_SetLock(h_File, b_Exclusive ? F_WRLCK : F_RDLCK, n_Offset, n_Length))
    return true;
  // fcntl may report a conflict as EACCES or EAGAIN; both must give 33. EBADF here can mean a
  // descriptor not open for the wanted lock type, hence 5.
  CT_FileSystem::sv_SetFileError(errno == EACCES ? EAGAIN : errno == EBADF ? EACCES : errno, "");
  QLX_ADD_LOCATION();
  return false;
}

bool CT_ShareLock::sb_UnlockRange(int h_File, uint64_t n_Offset, uint64_t n_Length)
{
  // The same bounds as in sb_LockRange keep an unlock from releasing the description's own marks.
  if (n_Length == 0 || n_Offset > sn_MarkBase || n_Length > sn_MarkBase - n_Offset)
  {
    CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_InvalidParameter, "");
    QLX_ADD_LOCATION();
    return false;
  }
  if (b_SetLock(h_File, F_UNLCK, n_Offset, n_Length))
    return true;
  CT_FileSystem::sv_SetFileError(errno, "");
  QLX_ADD_LOCATION();
  return false;
}
