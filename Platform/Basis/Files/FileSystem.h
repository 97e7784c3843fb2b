// File-system helpers: existence, remove, rename, copy, sizes, read-only
// test, temporary names, the temporary and current folders, display forms of
// paths, and the error codes every file service of the library reports.
//
// Names: every name argument may be a POSIX path or a Windows-style path; it
// is converted as CT_WinFile::so_ToSystemPath says and then found
// case-blind (CT_WinFile::so_Resolve), so "X.TMQ" names an existing
// "x.tmq". Nothing here keeps state beyond the random source of temporary
// names.
//
// Sharing: remove and rename honour the share modes of files opened through
// CT_File (ShareLock.h): a file that is open somewhere without delete
// sharing is neither removed nor renamed, and the call fails with error 32.
//
// Errors: a failure sets the sticky error through sv_SetFileError, adds its
// location and returns false. The codes are Windows codes where callers test
// them; the mapping from errno is in docs/files.md and in sv_SetFileError.
//
// Cost: each call is a few system calls, plus one directory scan per path
// component that is not found with its exact case. sb_Copy is linear in the
// file. Thread-safety: every member may be called from any thread.
#pragma once

#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>
#include <string>
#include <string_view>

class QLX_BASIS_API CT_FileSystem
{
public:
  // Windows codes the file services set.
  static constexpr uint32_t sn_FileNotFound = 2;
  static constexpr uint32_t sn_PathNotFound = 3;
  static constexpr uint32_t sn_TooManyOpenFiles = 4;
  static constexpr uint32_t sn_AccessDenied = 5;
  static constexpr uint32_t sn_InvalidHandle = 6;
  static constexpr uint32_t sn_NotSameDevice = 17;
  static constexpr uint32_t sn_SharingViolation = 32;
  static constexpr uint32_t sn_LockViolation = 33;
  static constexpr uint32_t sn_FileExists = 80;
  static constexpr uint32_t sn_InvalidParameter = 87;
  static constexpr uint32_t sn_DiskFull = 112;
  static constexpr uint32_t sn_NegativeSeek = 131;
  static constexpr uint32_t sn_NameTooLong = 206;

  // True when the name (a file or a folder) exists. Never sets an error.
  static bool sb_IsExistent(const CT_String& o_Name);
  // Removes a file. Fails with 2/3 when it does not exist, 5 when it is
  // read-only (CT_FileSystem::sb_IsReadOnly) or a folder, 32 when it is open
  // without delete sharing.
  static bool sb_Remove(const CT_String& o_Name);
  // Renames a file or folder; fails with 80 when the new name exists (a
  // change of case only is allowed), 32 when either file is open without
  // delete sharing. The move is atomic.
  static bool sb_Rename(const CT_String& o_From, const CT_String& o_To);
  // Renames a file over an existing one in one atomic step: readers see
  // either the old file or the new one under the name, never none. This is
  // how a rewrite is put into place. A device, a pipe or a socket under the
  // new name is refused (5), and stays what it is.
  static bool sb_RenameReplacing(const CT_String& o_From, const CT_String& o_To);
  // Copies a file's bytes and mode bits. With b_FailIfExists an existing
  // target fails with 80; otherwise it is replaced (atomically, through a
  // temporary file in its folder that is flushed to disk before the rename:
  // CT_SettingsFile::sb_WriteReplacing). A source open elsewhere without
  // read sharing, or a target to replace that is open without delete
  // sharing, fails with 32 and changes nothing; a target that is read-only
  // fails with 5, as a remove would.
  static bool sb_Copy(const CT_String& o_From, const CT_String& o_To, bool b_FailIfExists);
  // The size of a file in bytes.
  static bool sb_GetSize(const CT_String& o_Name, uint64_t* pn_Size);
  // True when the file is read-only: no write bit for the class (owner,
  // group, others) the process falls in, whatever its privileges. A file
  // whose mode cannot be read (missing, say) counts as read-only. Never sets
  // an error.
  static bool sb_IsReadOnly(const CT_String& o_Name);
  // The same test on a file's mode bits, owner and group.
  static bool sb_IsReadOnlyMode(unsigned n_Mode, unsigned n_Owner, unsigned n_Group);

  // Makes a new file name "<prefix><8 hex digits>.<extension>" (no dot
  // without an extension) and creates the file empty so no one else gets the
  // name. With i_InTempFolder 1 the file goes into the temporary folder,
  // with 0 into the folder of the name *pco_Name holds on entry (the current
  // folder when it has none). The name is written into *pco_Name. On failure
  // (error 3 for a missing folder) *pco_Name is unchanged. The file is the
  // caller's to remove.
  static void sv_MakeTemporaryName(CT_String* pco_Name, std::u16string_view o_Prefix, std::u16string_view o_Extension,
                                   int i_InTempFolder);
  // Shortens a path for display to at most n_Length characters: the path
  // itself when it fits, else its start up to a separator, "...", and its
  // last component ("/home/ann/.../memory.tmq"); when not even "/..." and
  // the last component fit, "..." and the path's last characters. Either
  // separator counts. Never sets an error.
  static void sv_MakeDisplayString(CT_String* pco_Out, const CT_String& o_Path, unsigned n_Length);
  // The current folder (no separator at the end but for "/").
  static void sv_GetCurrentPath(CT_String* pco_Out);
  // The temporary folder, ending in "/": $TMPDIR when set and not empty,
  // else /tmp.
  static void sv_GetTemporaryFolder(CT_String* pco_Out);

  // Sets the sticky error for a failed operation on o_Path (UTF-8) from
  // i_Errno: ENOENT 2 (3 when the folder is missing too), ENOTDIR/ELOOP 3,
  // EACCES/EPERM/EROFS/EISDIR/ETXTBSY 5, EBADF 6, EXDEV 17, EAGAIN 33,
  // EEXIST/ENOTEMPTY 80, EINVAL 87, ENOSPC/EDQUOT 112, EMFILE/ENFILE 4,
  // ENAMETOOLONG 206; any other errno becomes the system error (code =
  // errno). The text is the Windows message followed by the path.
  static void sv_SetFileError(int i_Errno, const std::string& o_Path);
  // Sets a Windows code with its message and the path.
  static void sv_SetWindowsError(uint32_t n_Code, const std::string& o_Path);
};
