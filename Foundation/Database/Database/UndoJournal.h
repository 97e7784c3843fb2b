// CT_UndoJournal: the undo file of a store whose changes are made in place
// ("<file>.jnl", format in docs/formats/undo-journal.md). The fuzzy index
// (both files of its pair) and the key index keep one.
//
// A change saves the bytes of every place it overwrites before it
// overwrites them; once the change is handed to the operating system the
// saved bytes are dropped. A writer keeps the file open from change to
// change, emptied down to its header in between (nothing to take back), and
// removes it when it closes the store: a file created and removed per
// change cost more than the change itself. A writer killed in the middle of a change leaves
// the store's change mark set and the journal holding what the change had
// overwritten: the next writer puts those bytes back (last saved first) and
// the store is as after its last whole change.
//
// The journal speaks for the store only within one boot of the machine:
// what a killed process handed to the operating system is in the files,
// what a machine lost in a crash may not be. A journal of another boot, of
// another stamp (the store's own number for its state), or cut short in
// its header is not used, and the store stays refused as damaged. An entry
// cut short at the end of the file was being written when the writer died:
// the bytes it describes were not touched yet.
//
// Errors: file failures throw CT_ExcCache with the journal's name (the
// fuzzy index's exception, which the key index catches). One thread per
// object; the writer holds the store for writing while it writes.
#pragma once

#include "Foundation/Database/DatabaseDLLMain.h"

#include <cstdint>
#include <string>
#include <vector>

class CT_String;

class QLX_DATABASE_API CT_UndoJournal
{
public:
  // The files of a store, as entries name them (the key index has one).
  enum et_File : uint32_t
  {
    et_Data = 0,
    et_Table = 1,
  };
  static constexpr char sac_Magic[4] = {'Q', 'M', 'J', 'L'};
  static constexpr uint32_t sn_Version = 1;
  static constexpr uint32_t sn_HeaderSize = 64;
  static constexpr uint32_t sn_BootIdSize = 36;
  static constexpr uint32_t sn_EntryHeaderSize = 12;
  // Longest range one entry saves: a page of the key index.
  static constexpr uint32_t sn_MaxEntry = 0x4000;

  // One saved range: the bytes at n_Offset of the file before the change.
  struct st_Entry
  {
    uint32_t n_File;
    uint32_t n_Offset;
    std::vector<uint8_t> ab_Bytes;
  };

  // The journal of the store whose (first) file is o_File; nothing is
  // opened yet.
  explicit CT_UndoJournal(const std::u16string& o_File);
  ~CT_UndoJournal();
  CT_UndoJournal(const CT_UndoJournal&) = delete;
  CT_UndoJournal& operator=(const CT_UndoJournal&) = delete;

  // This boot's id; empty when the system gives none (then no journal is
  // kept: a kill in a row change leaves the pair refused, as without one).
  static const std::string& so_BootId();

  // Creates (or empties) the file with a header for the stamp and this
  // boot, and no entries.
  void v_Start(uint64_t n_Stamp);
  // Readies the journal for a change: keeps the open file when it is still
  // the one at the journal's path, started for this stamp and holding only
  // its header; starts it afresh otherwise (another opener of the store may
  // have taken the journal back and removed or replaced the file, and a
  // kept handle would then write to a file nobody reads).
  void v_Begin(uint64_t n_Stamp);
  // Appends an entry; the bytes are in the file when this returns.
  void v_Save(et_File eo_File, uint32_t n_Offset, const void* pv_Bytes, uint32_t n_Length);
  // Drops the entries, keeping the header.
  void v_Clear();
  // Closes and removes the file (a missing file is no error). Never throws.
  void v_Remove() noexcept;
  bool b_IsStarted() const { return m_b_Started; }

  // The journal left beside a store's (first) file goes with the file: it
  // is removed with it, or renamed to the journal of the new name, so a
  // store a kill stopped in a change keeps the bytes that mend it. No
  // journal is no error; a failure leaves the file layer's error pending
  // and returns false.
  static bool sb_RemoveFor(const CT_String& o_File);
  // Whether a journal is there beside the store's (first) file.
  static bool sb_ExistsFor(const CT_String& o_File);
  static bool sb_RenameFor(const CT_String& o_File, const CT_String& o_NewFile);

  // Reads the journal left for the store: true with the entries, in the
  // order they were saved, when it speaks for a store of this stamp in this
  // boot; false when there is none or it does not. Damaged entries (a file
  // other than 0 and 1, a range past 2^32 or longer than sn_MaxEntry) give
  // false. On false the list is empty.
  bool b_Read(uint64_t n_Stamp, std::vector<st_Entry>* pao_Entries);

private:
  [[noreturn]] void v_ThrowErrno(int i_Errno) const;
  void v_Write(uint64_t n_Offset, const void* pv_Bytes, size_t n_Length);
  void v_Close() noexcept;
  // The open file is the one at the path and holds only its header.
  bool b_IsBareAtPath() const;

  std::u16string m_o_Name;
  std::string m_o_Path;  // the system path
  int m_h_File = -1;
  uint64_t m_n_End = 0;  // where the next entry goes
  uint64_t m_n_Stamp = 0;
  bool m_b_Started = false;
};
