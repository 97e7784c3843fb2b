// The holder note of a file set: who holds a TM alone, so that a program
// that waits for it (or gives up) can say who and at which level.
//
// A program that holds a TM exclusively keeps its data file locked for as
// long as it has the TM open: nobody else can read the TM's own user
// records then. The holder therefore writes one line into the note
// "<folder>/<base>.holder" beside the TM (base in ASCII lower case, as the
// set's gate and queue) and keeps a write lock on the note's first byte
// (OFD, so it vanishes with the process); the note is removed when the
// holder lets go. A note nobody locks was left by a killed holder and means
// nothing (docs/formats/holder-note.md).
//
// Errors: none of its own: a note that cannot be written (a read-only
// folder) or read is no note, and the waiter says less. Cost: a note is
// written at an exclusive open and read only by a lock that waits or gives
// up. Thread-safety: a CT_HolderNote belongs to one thread; the static
// members keep no state.
#pragma once

#include "Foundation/Database/DatabaseDLLMain.h"

#include <string>
#include <string_view>

class QLX_DATABASE_API CT_HolderNote
{
public:
  // The note's first field; the format's version is its last word.
  static constexpr std::string_view so_Magic = "Quelix holder 1";
  // The most of a note that is read.
  static constexpr size_t sn_MaxBytes = 256;

  // The note's path for a file of the set (any extension, UTF-8).
  static std::string so_NotePath(const std::string& o_SetFile);

  CT_HolderNote() = default;
  ~CT_HolderNote() { v_Remove(); }
  CT_HolderNote(const CT_HolderNote&) = delete;
  CT_HolderNote& operator=(const CT_HolderNote&) = delete;

  // Writes the note of the set of o_SetFile for this process: the user, the
  // access level it holds the TM at, the program's name and process id
  // (an earlier note of this object is removed first). False when no note
  // could be written.
  bool b_Write(const std::string& o_SetFile, std::string_view o_User, int i_Level);
  // Removes the note (none: nothing happens).
  void v_Remove();
  // Removes the note of the set of o_SetFile when a killed holder left it
  // (nobody locks it), so that the TM's folder keeps no file that means
  // nothing; a live holder's note stays, this process's own included.
  static void sv_RemoveLeft(const std::string& o_SetFile);

  // Who holds the set of o_SetFile, as a clause for a message ("ANNA at
  // level 5 (exclusive) in qlx-tm, process 4711"); empty when no live note
  // is there.
  static std::string so_ReadHolder(const std::string& o_SetFile);
  // The clause of a note's bytes; empty when they are no note. Fields of
  // foreign text are cut and cleaned of control characters.
  static std::string so_Describe(std::string_view o_Bytes);

private:
  std::string m_o_Path;
  int m_h_Note = -1;
};
