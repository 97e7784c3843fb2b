// Whole-file access for settings files (the registry store, profile files).
//
// Internal to QuelixBasis. A settings file is read whole and replaced whole:
// the new contents go to a temporary file in the same folder, are flushed,
// and are renamed over the old file, so a reader in any process sees either
// the old or the new file, never a part. Writers serialise their
// read-modify-write through an exclusive lock on the folder (flock on the
// folder itself), so two processes never lose each other's changes and no
// lock file is left beside the user's files.
//
// Failure: the functions return false and set nothing (sb_WriteReplacing
// hands back the errno); the APIs above them report failures in their own
// way. Thread-safe: no state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct st_FileIdentity
{
  uint64_t n_Device = 0;
  uint64_t n_Inode = 0;
  int64_t n_ModifiedNs = 0;
  int64_t n_Size = -1;  // -1: no file

  bool operator==(const st_FileIdentity&) const = default;
};

class CT_SettingsFile
{
public:
  // $XDG_CONFIG_HOME/MORVEX/Quelix (XDG_CONFIG_HOME must be absolute, else
  // ~/.config), or the folder set with sv_SetConfigFolder. No trailing '/'.
  static std::string so_GetConfigFolder();
  // Replaces the folder the environment gives (for tests); empty restores it.
  static void sv_SetConfigFolder(const std::string& o_Folder);

  // The folder part of a path ("." for a bare name).
  static std::string so_GetFolder(const std::string& o_Path);
  // Creates the folder and its parents; true when it exists afterwards.
  static bool sb_MakeFolders(const std::string& o_Folder);

  // Reads the whole file. A missing file gives true with *pb_Missing set
  // (when given) and empty bytes.
  static bool sb_Read(const std::string& o_Path, std::string& o_Bytes, bool* pb_Missing = nullptr,
                      st_FileIdentity* pso_Identity = nullptr);
  // The identity of the file now (n_Size -1 when missing).
  static st_FileIdentity so_GetIdentity(const std::string& o_Path);
  // Writes the bytes to a temporary file beside o_Path and renames it into
  // place. The file keeps the mode bits of the file it replaces.
  static bool sb_Replace(const std::string& o_Path, const std::string& o_Bytes);
  // The one way the library puts a rewritten file into place: pf_Write fills
  // a new file (created beside o_Path, mode bits n_Mode) through its
  // descriptor; the file is flushed to disk and renamed over o_Path, so
  // o_Path names either the old file or the whole new one, even after a
  // crash. With b_NoReplace an existing o_Path fails the rename (EEXIST).
  // On failure the new file is removed, o_Path is untouched and *pi_Errno
  // (when given) tells why.
  static bool sb_WriteReplacing(const std::string& o_Path, unsigned n_Mode, bool b_NoReplace,
                                const std::function<bool(int h_File)>& pf_Write, int* pi_Errno = nullptr);
};

// An exclusive lock on a folder for one read-modify-write of a file in it.
// Blocks until the lock is had; b_IsLocked() is false when the folder cannot
// be opened (then the writer goes on unlocked and relies on the atomic rename).
class CT_FolderLock
{
public:
  explicit CT_FolderLock(const std::string& o_Folder);
  ~CT_FolderLock();
  CT_FolderLock(const CT_FolderLock&) = delete;
  CT_FolderLock& operator=(const CT_FolderLock&) = delete;

  bool b_IsLocked() const { return m_i_Fd >= 0; }

private:
  int m_i_Fd = -1;
};
