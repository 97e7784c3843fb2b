// The private folder of the link: endpoints, the link clipboard and the
// transfer file live in it, so no other user can read or replace them.
//
// The folder is $XDG_RUNTIME_DIR/quelix, or, when that is unset or empty,
// quelix-<uid> in the system's temporary folder ($TMPDIR, else /tmp). It is
// made with mode 0700 when missing. A folder that exists is taken only
// when it is a real folder (not a symbolic link), owned by the effective
// user and closed to group and others; anything else is refused and nothing
// is made or written in it. Subfolders follow the same rule.
//
// Files in these folders are opened with O_NOFOLLOW and made with mode
// 0600, so a symbolic link planted at a file's name is never followed.
//
// Failures set the sticky error and answer false (or -1): 5 for a folder or
// file that is not private (the message names it and says why), errno codes
// (v_SetSystemError) for the system's own failures. Thread-safe: nothing
// is cached, every call looks at the folder again.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstdint>
#include <string>

class QLX_BASIS_API CT_LinkFolder
{
public:
  static constexpr uint32_t sn_ErrorNotPrivate = 5;

  // The link folder, checked (and made when missing).
  static bool sb_GetFolder(std::string* po_Path);
  // A subfolder of the link folder ("dde", "wnd", "clipboard"), checked
  // and made likewise.
  static bool sb_GetSubfolder(const char* qccz_Name, std::string* po_Path);
  // The transfer file of the word-processor link ("$xfer.rtf" in the link
  // folder); the file itself is not touched.
  static bool sb_GetTransferFile(std::string* po_Path);

  // Checks one folder by the rule above, making it with mode 0700 when
  // missing (its parent must exist).
  static bool sb_MakePrivate(const std::string& o_Path);

  // Opens a file in a private folder without following a symbolic link;
  // O_CREAT makes it with mode 0600. A file that exists but is not a
  // regular file owned by the user is refused with 5. The descriptor is
  // close-on-exec and the caller's to close; -1 on failure.
  static int si_OpenFile(const std::string& o_Path, int i_Flags);
  // Writes a whole file under a temporary name beside it and renames it
  // into place, so a reader sees the old or the new contents, never a part.
  static bool sb_WriteReplace(const std::string& o_Path, const void* pv_Bytes, size_t n_Size);
  // Reads a whole file (not following a symbolic link) into *po_Bytes.
  static bool sb_ReadFile(const std::string& o_Path, std::string* po_Bytes);
};
