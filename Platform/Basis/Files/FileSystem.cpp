/*
 * Offers file operations by name (remove, rename, copy, size, read-only test, temporary names)
 * with Windows error codes on top of POSIX calls. A name is first turned into a system path by
 * CT_WinFile, then the system call runs, and a failing errno goes through b_Fail and
 * sv_SetFileError, which picks the Windows code and hands code, text and path to the error
 * manager. Removing, renaming and replacing first take a delete mark from CT_ShareLock and hold it
 * until the call is done, so an open elsewhere that does not share deletion stops them. The
 * existence and read-only tests only answer and set no error themselves.
 */
#include "Platform/Basis/Files/FileSystem.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/ShareLock.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Settings/SettingsFileInt.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Bound while the statics of the program are initialised, so the manager pointer must already be
// set by then.
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

struct st_Message
{
  uint32_t n_Code;
  const char16_t* qcuz_Text;
};

// Searched by code in sv_SetWindowsError. A code without an entry still gets reported, but its
// text is then only the path in brackets.
constexpr st_Message aso_Messages[] = {
  {CT_FileSystem::sn_FileNotFound, u"The system cannot find the file specified."},
  {CT_FileSystem::sn_PathNotFound, u"The system cannot find the path specified."},
  {CT_FileSystem::sn_TooManyOpenFiles, u"The system cannot open the file."},
  {CT_FileSystem::sn_AccessDenied, u"Access is denied."},
  {CT_FileSystem::sn_InvalidHandle, u"The handle is invalid."},
  {CT_FileSystem::sn_NotSameDevice, u"The system cannot move the file to a different disk drive."},
  {CT_FileSystem::sn_SharingViolation,
   u"The process cannot access the file because it is being used by another process."},
  {CT_FileSystem::sn_LockViolation,
   u"The process cannot access the file because another process has locked a portion of the file."},
  {CT_FileSystem::sn_FileExists, u"The file exists."},
  {CT_FileSystem::sn_InvalidParameter, u"The parameter is incorrect."},
  {CT_FileSystem::sn_DiskFull, u"There is not enough space on the disk."},
  {CT_FileSystem::sn_NegativeSeek, u"An attempt was made to move the file pointer before the beginning of the file."},
  {CT_FileSystem::sn_NameTooLong, u"The filename or extension is too long."},
};

// Gives the folder that holds the path's last component; it need not exist. An empty path or a
// bare name gives ".".
std::string o_ParentFolder(const std::string& o_Path)
{
  // The search starts one character before the end so that a final slash is not taken for the
  // separator: "/a/b/" gives "/a", and "/a" gives "/".
  const size_t n_Slash = o_Path.find_last_of('/', o_Path.size() > 1 ? o_Path.size() - 2 : 0);
  if (n_Slash == std::string::npos)
    return ".";
  return n_Slash == 0 ? "/" : o_Path.substr(0, n_Slash);
}

// The constant false lets a caller set the error and return in one expression. errno comes in as a
// value, so it must be read before another system call can change it.
bool b_Fail(int i_Errno, const std::string& o_Path)
{
  CT_FileSystem::sv_SetFileError(i_Errno, o_Path);
  return false;
}

// Closes the descriptor of a delete mark, keeping errno.
void v_Release(int h_Mark)
{
  if (h_Mark < 0)
    return;
  // Callers release the mark between the system call and their look at errno, as sb_Remove does
  // after unlink; a close that fails would otherwise replace the reason.
  const int i_Errno = errno;
  ::close(h_Mark);
  errno = i_Errno;
}

// Copies from the current position of h_From to its end. On false, errno tells the reason, whether
// the read or the write failed.
bool b_CopyBytes(int h_From, int h_To)
{
  char ac_Block[65536];
  for (;;)
  {
    const ssize_t i_Read = ::read(h_From, ac_Block, sizeof ac_Block);
    if (i_Read < 0 && errno == EINTR)
      continue;
    if (i_Read <= 0)
      return i_Read == 0;
    // A write may take fewer bytes than asked, so the rest of the block is offered again until all
    // of it is out.
    for (ssize_t i_Done = 0; i_Done < i_Read;)
    {
      const ssize_t i_Written = ::write(h_To, ac_Block + i_Done, static_cast<size_t>(i_Read - i_Done));
      if (i_Written < 0 && errno == EINTR)
        continue;
      if (i_Written <= 0)
      {
        // A write that returns 0 sets no errno, so the full-disk code is put there for the caller
        // to report.
        if (i_Written == 0)
          errno = ENOSPC;
        return false;
      }
      i_Done += i_Written;
    }
  }
}

// A fresh name "<prefix><8 hex digits>[.<extension>]".
std::u16string o_TemporaryLeaf(std::u16string_view o_Prefix, std::u16string_view o_Extension)
{
  // One generator per thread, so no lock is needed. The random seed fills the low 32 bits and the
  // process id is mixed into the high ones, so two processes differ even with the same random
  // seed.
  thread_local std::mt19937_64 o_Random{std::random_device{}() ^ (static_cast<uint64_t>(::getpid()) << 32)};
  char acz_Digits[9];
  std::snprintf(acz_Digits, sizeof acz_Digits, "%08X", static_cast<unsigned>(o_Random() & 0xFFFFFFFF));
  std::u16string o_Leaf(o_Prefix);
  for (const char* pc = acz_Digits; *pc != '\0'; ++pc)
    o_Leaf.push_back(static_cast<char16_t>(*pc));
  if (!o_Extension.empty())
  {
    o_Leaf.push_back(u'.');
    o_Leaf.append(o_Extension);
  }
  return o_Leaf;
}

// Both kinds count because sv_MakeDisplayString cuts the text without converting it to system form
// first.
bool b_IsSeparator(char16_t u)
{
  return u == u'/' || u == u'\\';
}
}  // namespace

void CT_FileSystem::sv_SetWindowsError(uint32_t n_Code, const std::string& o_Path)
{
  std::u16string o_Text;
  for (const st_Message& so_Message : aso_Messages)
    if (so_Message.n_Code == n_Code)
      o_Text = so_Message.qcuz_Text;
  if (!o_Path.empty())
  {
    o_Text.append(u" (");
    o_Text.append(CT_WinFile::so_FromUtf8(o_Path));
    o_Text.push_back(u')');
  }
  o_Errors.v_SetErrorText(n_Code, std::move(o_Text));
}

// Several errno values share one Windows code, so the original reason cannot be read back from the
// code.
void CT_FileSystem::sv_SetFileError(int i_Errno, const std::string& o_Path)
{
  uint32_t n_Code = 0;
  struct stat so_Stat;
  switch (i_Errno)
  {
  case ENOENT:
    // ENOENT does not say which component is missing, so the parent folder is tested: for
    // "/a/b/c.txt" the file is reported missing when "/a/b" can be reached, otherwise the path.
    // With no path to test, the file is assumed.
    n_Code =
      o_Path.empty() || ::stat(o_ParentFolder(o_Path).c_str(), &so_Stat) == 0 ? sn_FileNotFound : sn_PathNotFound;
    break;
  case ENOTDIR:
  case ELOOP:
    n_Code = sn_PathNotFound;
    break;
  case EACCES:
  case EPERM:
  case EROFS:
  case EISDIR:
  case ETXTBSY:
    n_Code = sn_AccessDenied;
    break;
  case EBADF:
    n_Code = sn_InvalidHandle;
    break;
  case EXDEV:
    n_Code = sn_NotSameDevice;
    break;
  case EAGAIN:
    n_Code = sn_LockViolation;
    break;
  case EEXIST:
  case ENOTEMPTY:
    n_Code = sn_FileExists;
    break;
  case EINVAL:
    n_Code = sn_InvalidParameter;
    break;
  case ENOSPC:
  case EDQUOT:
    n_Code = sn_DiskFull;
    break;
  case EMFILE:
  case ENFILE:
    n_Code = sn_TooManyOpenFiles;
    break;
  case ENAMETOOLONG:
    n_Code = sn_NameTooLong;
    break;
  default:
    // v_SetSystemError takes no code, so the value is put back into errno for it.
    errno = i_Errno;
    o_Errors.v_SetSystemError();
    return;
  }
  sv_SetWindowsError(n_Code, o_Path);
}

// stat follows symbolic links, so a link whose target is gone counts as not existing, while a
// folder counts as existing.
bool CT_FileSystem::sb_IsExistent(const CT_String& o_Name)
{
  struct stat so_Stat;
  const std::string o_Path = CT_WinFile::so_GetSystemPath(o_Name);
  return !o_Path.empty() && ::stat(o_Path.c_str(), &so_Stat) == 0;
}

bool CT_FileSystem::sb_Remove(const CT_String& o_Name)
{
  const std::string o_Path = CT_WinFile::so_GetSystemPath(o_Name);
  struct stat so_Stat;
  // lstat looks at the name itself, so a symbolic link is removed as a link, even when its target
  // is missing, a folder or read-only.
  if (::lstat(o_Path.c_str(), &so_Stat) != 0)
    return b_Fail(errno, o_Path);
  // unlink asks for write permission on the folder, not on the file, so a read-only file would be
  // removed without this test.
  if (S_ISDIR(so_Stat.st_mode) || (S_ISREG(so_Stat.st_mode) && sb_IsReadOnly(o_Name)))
    return b_Fail(EACCES, o_Path);
  int h_Mark = -1;
  if (!CT_ShareLock::sb_HoldForDelete(o_Path, &h_Mark))
    return false;
  const bool b_Removed = ::unlink(o_Path.c_str()) == 0;
  v_Release(h_Mark);
  return b_Removed || b_Fail(errno, o_Path);
}

namespace
{
// Renames after taking delete marks on the source and an existing target.
bool b_Rename(const CT_String& o_From, const CT_String& o_To, bool b_Replace)
{
  const std::string o_Source = CT_WinFile::so_GetSystemPath(o_From);
  std::string o_Target = CT_WinFile::so_GetSystemPath(o_To);
  // The case-blind lookup finds the source itself under the new name. Renaming "/d/a.txt" to
  // "/d/A.txt" resolves both to "/d/a.txt"; the target is then rebuilt as "/d/" plus "A.txt". If
  // the two are still equal, there is nothing to rename.
  if (o_Target == o_Source)
  {
    // Only the case differs: keep the folder as found and the new name as written.
    const std::string o_Written = CT_WinFile::so_ToUtf8(CT_WinFile::so_ToSystemPath(CT_WinFile::so_GetText(o_To)));
    const size_t n_Slash = o_Written.find_last_of('/');
    const size_t n_SourceSlash = o_Source.find_last_of('/');
    o_Target = (n_SourceSlash == std::string::npos ? std::string() : o_Source.substr(0, n_SourceSlash + 1)) +
               (n_Slash == std::string::npos ? o_Written : o_Written.substr(n_Slash + 1));
    if (o_Target == o_Source)
      return true;
  }
  // A result takes the place of a file, never of a device, a pipe or a
  // socket: renamed over, /dev/null would become a regular file.
  struct stat so_Existing;
  if (b_Replace && ::lstat(o_Target.c_str(), &so_Existing) == 0 &&
      (S_ISCHR(so_Existing.st_mode) || S_ISBLK(so_Existing.st_mode) || S_ISFIFO(so_Existing.st_mode) ||
       S_ISSOCK(so_Existing.st_mode)))
  {
    CT_ErrorManager::spco_ErrorManager->v_SetError(
      CT_FileSystem::sn_AccessDenied, u"%S is not a regular file: nothing is put in its place", o_Target.c_str());
    return false;
  }
  int h_SourceMark = -1;
  int h_TargetMark = -1;
  if (!CT_ShareLock::sb_HoldForDelete(o_Source, &h_SourceMark))
    return false;
  // Without b_Replace the target mark stays -1, which v_Release ignores.
  if (b_Replace && !CT_ShareLock::sb_HoldForDelete(o_Target, &h_TargetMark))
  {
    v_Release(h_SourceMark);
    return false;
  }
  // With RENAME_NOREPLACE the kernel tests for an existing target and renames in one step, so a
  // file created in between is not overwritten; it fails with EEXIST instead.
  const bool b_Renamed =
    ::renameat2(AT_FDCWD, o_Source.c_str(), AT_FDCWD, o_Target.c_str(), b_Replace ? 0 : RENAME_NOREPLACE) == 0;
  const int i_Errno = errno;
  v_Release(h_SourceMark);
  v_Release(h_TargetMark);
  if (b_Renamed)
    return true;
  // ENOENT may concern either name; report the one that is missing.
  struct stat so_Stat;
  // When the source is still there, ENOENT must come from the target's folder, and sv_SetFileError
  // then tests that folder to choose the code.
  return b_Fail(i_Errno, i_Errno == ENOENT && ::lstat(o_Source.c_str(), &so_Stat) == 0 ? o_Target : o_Source);
}
}  // namespace

bool CT_FileSystem::sb_Rename(const CT_String& o_From, const CT_String& o_To)
{
  return b_Rename(o_From, o_To, false);
}

bool CT_FileSystem::sb_RenameReplacing(const CT_String& o_From, const CT_String& o_To)
{
  return b_Rename(o_From, o_To, true);
}

bool CT_FileSystem::sb_Copy(const CT_String& o_From, const CT_String& o_To, bool b_FailIfExists)
{
  const std::string o_Source = CT_WinFile::so_GetSystemPath(o_From);
  const std::string o_Target = CT_WinFile::so_GetSystemPath(o_To);
  struct stat so_Stat;
  // Tested before the source is opened, so an existing or read-only target fails without any bytes
  // being copied.
  if (::lstat(o_Target.c_str(), &so_Stat) == 0)
  {
    if (b_FailIfExists)
      return b_Fail(EEXIST, o_Target);
    // The target is replaced as a remove would replace it: not when read-only.
    if (S_ISREG(so_Stat.st_mode) && sb_IsReadOnlyMode(so_Stat.st_mode, so_Stat.st_uid, so_Stat.st_gid))
      return b_Fail(EACCES, o_Target);
  }
  const int h_From = ::open(o_Source.c_str(), O_RDONLY | O_CLOEXEC);
  if (h_From < 0)
    return b_Fail(errno, o_Source);
  const bool b_Stat = ::fstat(h_From, &so_Stat) == 0;
  // Opening a folder for reading succeeds on Linux, so it has to be turned away here; EISDIR
  // becomes access denied.
  if (!b_Stat || S_ISDIR(so_Stat.st_mode))
  {
    const int i_Errno = b_Stat ? EISDIR : errno;
    ::close(h_From);
    return b_Fail(i_Errno, o_Source);
  }
  // The copy reads the source as an open that shares everything, so a
  // source open elsewhere without read sharing fails with 32; it replaces
  // the target, so a target open elsewhere without delete sharing fails
  // with 32 too and keeps its bytes (its holder would otherwise go on
  // writing to a file no longer under the name).
  int h_TargetMark = -1;
  if (!CT_ShareLock::sb_Acquire(h_From, CT_ShareLock::sn_Read,
                                CT_ShareLock::sn_Read | CT_ShareLock::sn_Write | CT_ShareLock::sn_Delete, o_Source) ||
      (!b_FailIfExists && !CT_ShareLock::sb_HoldForDelete(o_Target, &h_TargetMark)))
  {
    ::close(h_From);
    return false;
  }
  // Written beside the target and renamed over it, so a failed copy leaves
  // no half file under the target's name.
  int i_Errno = 0;
  // The new file is given the source's mode bits. The reason of a failure comes back in i_Errno,
  // so the close and the release below cannot disturb it.
  const bool b_Ok = CT_SettingsFile::sb_WriteReplacing(
    o_Target, so_Stat.st_mode, b_FailIfExists, [&](int h_To) { return b_CopyBytes(h_From, h_To); }, &i_Errno);
  ::close(h_From);
  v_Release(h_TargetMark);
  return b_Ok || b_Fail(i_Errno, o_Target);
}

// The size is zeroed before the lookup, so it is 0 after a failure too. For a symbolic link it is
// the size of the file the link leads to.
bool CT_FileSystem::sb_GetSize(const CT_String& o_Name, uint64_t* pn_Size)
{
  const std::string o_Path = CT_WinFile::so_GetSystemPath(o_Name);
  struct stat so_Stat;
  *pn_Size = 0;
  if (::stat(o_Path.c_str(), &so_Stat) != 0)
    return b_Fail(errno, o_Path);
  *pn_Size = static_cast<uint64_t>(so_Stat.st_size);
  return true;
}

bool CT_FileSystem::sb_IsReadOnly(const CT_String& o_Name)
{
  struct stat so_Stat;
  // A file that cannot be examined counts as read-only, so a caller does not go on to write to it.
  if (::stat(CT_WinFile::so_GetSystemPath(o_Name).c_str(), &so_Stat) != 0)
    return true;
  return sb_IsReadOnlyMode(so_Stat.st_mode, so_Stat.st_uid, so_Stat.st_gid);
}

// Only the first class that matches decides, as in the POSIX permission check: a file of the
// caller with mode 0464 is read-only although its group may write. The bits alone count, so a 0444
// file is read-only for root as well.
bool CT_FileSystem::sb_IsReadOnlyMode(unsigned n_Mode, unsigned n_Owner, unsigned n_Group)
{
  if (n_Owner == ::geteuid())
    return (n_Mode & S_IWUSR) == 0;
  if (n_Group == ::getegid())
    return (n_Mode & S_IWGRP) == 0;
  return (n_Mode & S_IWOTH) == 0;
}

// The name is reserved by creating an empty file under it, which stays on disk for the caller to
// use or remove. With i_InTempFolder 0, pco_Name is also input: "/x/y/doc.rtf" asks for a name in
// "/x/y/", and a name without a folder means the current one. On failure pco_Name keeps its text.
void CT_FileSystem::sv_MakeTemporaryName(CT_String* pco_Name, std::u16string_view o_Prefix,
                                         std::u16string_view o_Extension, int i_InTempFolder)
{
  std::u16string o_Folder;
  if (i_InTempFolder != 0)
  {
    CT_UString o_Temp;
    sv_GetTemporaryFolder(&o_Temp);
    o_Folder = o_Temp.o_GetText();
  }
  else
  {
    const std::u16string o_Given = CT_WinFile::so_ToSystemPath(CT_WinFile::so_GetText(*pco_Name));
    const size_t n_Slash = o_Given.find_last_of(u'/');
    if (n_Slash != std::u16string::npos)
      o_Folder = CT_WinFile::so_FromUtf8(CT_WinFile::so_Resolve(CT_WinFile::so_ToUtf8(o_Given.substr(0, n_Slash + 1))));
  }
  for (int i_Try = 0; i_Try < 100; ++i_Try)
  {
    const std::u16string o_Name = o_Folder + o_TemporaryLeaf(o_Prefix, o_Extension);
    const std::string o_Path = CT_WinFile::so_ToUtf8(o_Name);
    // O_EXCL makes the test for a free name and its creation one step, so two processes cannot get
    // the same name.
    const int h_File = ::open(o_Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (h_File >= 0)
    {
      ::close(h_File);
      pco_Name->v_Set(o_Name.data(), o_Name.size());
      return;
    }
    // Only a name already taken is worth another try; a missing folder or denied access would fail
    // the same way each time.
    if (errno != EEXIST)
    {
      sv_SetFileError(errno, o_Path);
      QLX_ADD_LOCATION();
      return;
    }
  }
  sv_SetFileError(EEXIST, CT_WinFile::so_ToUtf8(o_Folder));
  QLX_ADD_LOCATION();
}

// Shortens a path to at most n_Length characters, keeping the file name and as much of the leading
// folders as fits.
void CT_FileSystem::sv_MakeDisplayString(CT_String* pco_Out, const CT_String& o_Path, unsigned n_Length)
{
  const std::u16string o_Text = CT_WinFile::so_GetText(o_Path);
  if (o_Text.size() <= n_Length)
  {
    pco_Out->v_Set(o_Text.data(), o_Text.size());
    return;
  }
  std::u16string o_Out;
  size_t n_Last = o_Text.size();
  while (n_Last > 0 && !b_IsSeparator(o_Text[n_Last - 1]))
    --n_Last;
  // Head: the text before some separator that precedes the last one.
  for (size_t n_Head = n_Last >= 2 ? n_Last - 1 : 0; n_Head-- > 0;)
  {
    if (!b_IsSeparator(o_Text[n_Head]))
      continue;
    // Counts the head with its separator (n_Head + 1), three dots, and the tail from the last
    // separator on. For "/home/user/docs/report.txt" and length 20 the tail has 11 characters: the
    // head ending at index 10 needs 25, the one at index 5 needs exactly 20, giving
    // "/home/.../report.txt".
    if (n_Head + 4 + (o_Text.size() - (n_Last - 1)) <= n_Length)
    {
      o_Out = o_Text.substr(0, n_Head + 1) + u"..." + o_Text.substr(n_Last - 1);
      break;
    }
  }
  if (o_Out.empty())
  {
    // No head fits, so the end of the text is kept: length 10 turns the same path into
    // "...ort.txt". Up to length 3 there is no room for dots and text, so the last characters
    // stand alone.
    if (n_Length > 3)
      o_Out = u"..." + o_Text.substr(o_Text.size() - (n_Length - 3));
    else
      o_Out = o_Text.substr(o_Text.size() - n_Length);
  }
  pco_Out->v_Set(o_Out.data(), o_Out.size());
}

void CT_FileSystem::sv_GetCurrentPath(CT_String* pco_Out)
{
  // With a null buffer getcwd allocates the result itself, so it must be released with free once
  // converted.
  char* pcz_Folder = ::getcwd(nullptr, 0);
  if (pcz_Folder == nullptr)
  {
    sv_SetFileError(errno, ".");
    QLX_ADD_LOCATION();
    return;
  }
  const std::u16string o_Folder = CT_WinFile::so_FromUtf8(pcz_Folder);
  std::free(pcz_Folder);
  pco_Out->v_Set(o_Folder.data(), o_Folder.size());
}

// The result ends in "/", so that sv_MakeTemporaryName can append a leaf directly. Whether the
// folder exists is not tested here.
void CT_FileSystem::sv_GetTemporaryFolder(CT_String* pco_Out)
{
  const char* qccz_Folder = std::getenv("TMPDIR");
  std::u16string o_Folder =
    CT_WinFile::so_FromUtf8(qccz_Folder != nullptr && *qccz_Folder != '\0' ? qccz_Folder : "/tmp");
  if (o_Folder.back() != u'/')
    o_Folder.push_back(u'/');
  pco_Out->v_Set(o_Folder.data(), o_Folder.size());
}
