// Windows share modes and byte-range locks, built on open-file-description
// locks (fcntl F_OFD_SETLK / F_OFD_GETLK).
//
// Every open of a file through the library (CT_File, and the Win32-shaped
// file calls) marks what it does and what it refuses to others on a reserved
// range of six bytes at sn_MarkBase = 2^62, far past any real data:
//
//   offset          held (shared lock) by every open that
//   sn_MarkBase+0   has read access
//   sn_MarkBase+1   has write access
//   sn_MarkBase+2   has delete access (a remove or rename in progress)
//   sn_MarkBase+3   does not share reading
//   sn_MarkBase+4   does not share writing
//   sn_MarkBase+5   does not share deleting
//   sn_MarkBase+6   is in use for a while (sh_HoldInUse), refusing nothing
//
// An open takes its marks first and then tests, with F_OFD_GETLK, for a
// mark of another open description that conflicts: one of its accesses that
// another open refuses, or an access of another open that it refuses. On a
// conflict it drops its marks and fails with error 32. Two opens racing may
// both fail, never both succeed; callers retry on 32. The marks live as
// long as the open file description, so they hold between processes and
// between two opens in one process alike, and vanish when the descriptor is
// closed (or the process dies).
//
// Marks are shared (read) locks, so the descriptor must be open for reading
// (CT_File opens write access as read-write for that reason).
//
// Byte-range locks for the database use offsets below sn_MarkBase: shared
// or exclusive, never waiting, error 33 on a conflict with another open
// description. Locks of one description do not nest (a second lock on a
// range replaces the first; one unlock frees it) and an exclusive lock needs
// a descriptor open for writing (else error 5).
//
// Cost: a few fcntl calls per open. Thread-safety: the functions keep no
// state; the kernel serialises the locks.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstdint>
#include <string>

class QLX_BASIS_API CT_ShareLock
{
public:
  // Access and sharing bits.
  static constexpr unsigned sn_Read = 1;
  static constexpr unsigned sn_Write = 2;
  static constexpr unsigned sn_Delete = 4;
  static constexpr uint64_t sn_MarkBase = uint64_t(1) << 62;

  // Takes the marks of an open with the access bits n_Access that lets
  // others have the access bits n_Share. False with error 32 on a conflict,
  // the system error on another failure (o_Path names the file in it).
  static bool sb_Acquire(int h_File, unsigned n_Access, unsigned n_Share, const std::string& o_Path);
  // Before a remove or rename of o_Path: opens it and takes delete access
  // sharing everything, so the operation fails (error 32, false) while the
  // file is open elsewhere without delete sharing, and a later open that
  // refuses deleting fails until *ph_File is closed. *ph_File is -1 when
  // there is nothing to mark (no such file, a folder, a file that cannot be
  // opened): the operation itself then reports what is wrong.
  static bool sb_HoldForDelete(const std::string& o_Path, int* ph_File);
  // Whether any open of o_Path through the library (in another process, or
  // another open in this one) is under way now, or a holder of the in-use
  // mark has it: any of its marks is held. False for a file that cannot be
  // opened or looked at. A look, no more: an open may begin right after it.
  static bool sb_IsOpenElsewhere(const std::string& o_Path);
  // Whether an open with these bits would meet a conflict now, tested
  // through h_File, which must hold no marks of its own (so that it can
  // watch a file without being one of its opens). A look, no more; true
  // when the test itself fails.
  static bool sb_WouldConflict(int h_File, unsigned n_Access, unsigned n_Share);
  // Marks o_Path as in use for as long as the returned descriptor stays
  // open (the caller closes it): for a user that keeps no file open between
  // its operations. The mark refuses nothing to any open; only
  // sb_IsOpenElsewhere sees it. -1 when the file cannot be opened or marked.
  static int sh_HoldInUse(const std::string& o_Path);

  // Locks n_Length bytes (at least 1) at n_Offset; the range must end at or
  // before sn_MarkBase (else error 87). Error 33 on a conflict.
  static bool sb_LockRange(int h_File, uint64_t n_Offset, uint64_t n_Length, bool b_Exclusive);
  // Unlocks a range; unlocking what is not locked is no error.
  static bool sb_UnlockRange(int h_File, uint64_t n_Offset, uint64_t n_Length);
};
