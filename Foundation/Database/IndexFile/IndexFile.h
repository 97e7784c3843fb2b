// CT_IndexFile: a sorted index of keys with a 32-bit reference each, kept in
// a memory-mapped file of 16 KB pages (the TM's exact-match index "iix",
// and temporary string indexes). docs/formats/key-index-file.md gives the
// bytes.
//
// Keys (in CT_Buffers):
//   1 narrow string  bytes up to a terminating 0 that the buffer must hold;
//                    compared as UTF-16 converted from the index's code page
//                    (the locale's ANSI page) under the locale's collator;
//                    the reference must fit in 24 bits (31101).
//   2 wide string    UTF-16 units up to a terminating 0 unit that the buffer
//                    must hold; compared under the locale's collator.
//   3 binary         exactly the key size bytes (a longer buffer: its first
//                    key-size bytes); compared by the caller's function, or
//                    as unsigned bytes when there is none.
// The collator (Platform/Basis/Locale/Collator.h) ignores hyphens and
// apostrophes, so "co-op" and "coop" are one key: without duplicates the
// second is refused with 31104. A key takes at most 1024 bytes, terminator
// included; a key buffer that breaks these rules gives 31102 before any
// search.
//
// Structure: a list of pages in key order (no tree). A binary search over
// the pages' first keys picks the page and one over the page's entries the
// key, so a lookup costs O(log pages + log entries) comparisons; an insert
// or delete moves at most one page's bytes (two on a split or merge). Keys
// appended in ascending order fill pages completely. Equal keys (with
// duplicates) keep the order in which they were added. At most 4000 pages:
// an add that would need a 4001st is refused with 31103 before anything
// changes.
//
// Cursor: a page number from 1 and a byte position on the page; page 0 is
// "before the first entry", where every open and create and every delete
// leave it. n_GetKey puts it on the key found, an add on the new entry,
// n_GetFirstKey and n_GetLastKey on the first and last entry. Next and
// previous step from it; past either end they return 0 and leave it there.
//
// Crashes: every key operation leaves the file whole on disk when it
// returns (header and page table are written at its end). While one runs,
// the header carries a change mark, and the undo journal ("<file>.jnl",
// UndoJournal.h) holds the header, the page-table range and the bytes of
// every page the operation changes as they were before it. A writer keeps
// the journal open and emptied between operations and removes it at close. A process killed inside one
// leaves the mark and the journal: the next open for writing puts the saved
// bytes back and the file is as before the operation; an open for reading
// puts them back in a private copy of its view and reads that state, so
// readers are never shut out by a dead writer. A mark without a
// journal that speaks for the file (another boot, no journal) makes every
// open refuse the file with 31005 rather than answer from half-moved pages.
//
// Groups: key operations between v_BeginGroup and v_EndGroup are one change
// (a bulk load files thousands of keys this way): the mark is set once,
// the journal saves each page the group touches once, whole, and page
// table and header are written once, at the outermost end. A kill inside
// the group leaves the file as before it; a group that ends with an error
// pending, or one of whose operations failed, is taken back, the file and
// the object as before it (without a
// journal to take it back the file is closed marked, refused until
// rebuilt). Inside a group the object reads its own changes; another
// process reads the file as before the group. Calls nest; v_Close ends an
// open group as its end would.
//
// Checks: open checks the whole header, every page-table entry and (for
// writing) the free-page list; every page's used count and every entry are
// checked when read. Damage gives 31005 and the call returns 0 or nothing;
// a wrong magic gives 31100 and the file is closed. b_IsValid checks
// everything (a test and dump aid).
//
// Errors: the sticky error with the path in the text; 6 for a call on a
// closed index, 5 for a change of one opened for reading; 31102 bad key, 31101
// narrow reference past 24 bits, 31103 full, 31104 duplicate, 31105 not
// there, 31106 locale not in the locale tables, 87 a bad create parameter;
// the file layer's own errors otherwise. Thread-safety: one object, one
// thread. Processes share a file through its open modes: mode 1 reads
// shared with readers, mode 2 reads and writes shared with no one.
#pragma once

#include "Foundation/Database/Database/UndoJournal.h"
#include "Foundation/Database/DatabaseDLLMain.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Files/WinFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CT_Collator;

class QLX_DATABASE_API CT_IndexFile
{
public:
  using pf_Compare = int (*)(const void*, const void*);
  enum et_KeyType : int
  {
    et_KeyNarrow = 1,
    et_KeyWide = 2,
    et_KeyBinary = 3,
  };
  enum et_OpenMode : int
  {
    et_ModeRead = 1,
    et_ModeWrite = 2,
  };
  static constexpr uint32_t sn_ErrorNotIndex = 31100;
  static constexpr uint32_t sn_ErrorReference = 31101;
  static constexpr uint32_t sn_ErrorBadKey = 31102;
  static constexpr uint32_t sn_ErrorFull = 31103;
  static constexpr uint32_t sn_ErrorDuplicate = 31104;
  static constexpr uint32_t sn_ErrorNotThere = 31105;
  static constexpr uint32_t sn_ErrorLocale = 31106;
  static constexpr uint32_t sn_ErrorDamaged = 31005;

  explicit CT_IndexFile(const CT_WinFile* pcco_Name);
  // Closes the file when it is open.
  ~CT_IndexFile();
  CT_IndexFile(const CT_IndexFile&) = delete;
  CT_IndexFile& operator=(const CT_IndexFile&) = delete;

  const CT_WinFile* pcco_GetFile() const { return &m_o_File; }
  bool b_IsOpen() const { return m_o_File.b_IsOpen(); }

  // Creates the file anew (an existing one is emptied) and leaves it open
  // for writing. String keys: a locale id the locale tables do not hold
  // gives 31106 (0 and the default ids stand for the user's locale, which
  // the file records). Binary keys: a size of 0 or above 1024 gives 87.
  void v_Create(et_KeyType eo_Type, unsigned n_Locale, int i_Duplicates);
  void v_Create(unsigned n_KeySize, pf_Compare pf, int i_Duplicates);
  // Opens the existing file (an open one is closed first); the compare
  // function replaces the kept one. The integer is not used.
  void v_Open(et_OpenMode eo_Mode, pf_Compare pf, int);
  // Closes the file (a file open for writing is cut at the end of its
  // pages). The argument is accepted for the callers' sake: nothing is
  // cached across a close.
  void v_Close(int i_ClearCaches = 0);
  // Whether the file on disk carries the change mark of a key operation
  // that did not finish (a writer died in it, or one is at work now); false
  // for a missing or short file. Reads 4 bytes; no lock.
  static bool sb_IsMarked(const CT_WinFile* pcco_Name);
  // Writes the mapped pages to the device.
  void v_Flush();

  // A group of key operations (see above).
  void v_BeginGroup();
  void v_EndGroup();

  void v_AddKey(const CT_Buffer* pcco_Key, unsigned n_Reference);
  void v_DeleteKey(const CT_Buffer* pcco_Key, unsigned n_Reference);
  // The first key not below the given one (lower bound) into the buffer;
  // its reference, 0 when there is none. Callers compare the key returned
  // with theirs to test equality.
  unsigned n_GetKey(CT_Buffer* pco_Key);
  unsigned n_GetNextKey(CT_Buffer* pco_Key);
  unsigned n_GetPreviousKey(CT_Buffer* pco_Key);
  unsigned n_GetFirstKey(CT_Buffer* pco_Key);
  unsigned n_GetLastKey(CT_Buffer* pco_Key);
  unsigned n_GetKeyCount() const { return m_so_Header.n_Keys; }
  // The end of the page area: the size of the file in use.
  uint64_t n_GetSize() const { return m_so_Header.n_End; }

  // Whole-file check: header, page table and free list covering the page
  // area exactly, every page's used count and entries, keys in order
  // within and across pages (no equal keys without duplicates), the key
  // count. Sets no error.
  bool b_IsValid() const;
  // The pages n_First..n_Last (from 1; clipped to the pages there are) as
  // b_IsValid checks them, keys in order across them too: used counts,
  // entries exactly as their keys make them. Sets no error.
  bool b_AreValidPages(unsigned n_First, unsigned n_Last) const;
  bool b_IsValidPage(unsigned n_Page) const { return b_AreValidPages(n_Page, n_Page); }

  // Read-only views for tests and dump tools.
  et_KeyType eo_GetKeyType() const { return static_cast<et_KeyType>(m_so_Header.n_KeyType); }
  // The code page narrow keys are text in.
  unsigned n_GetCodePage() const { return m_so_Header.n_CodePage; }
  unsigned n_GetPageCount() const { return static_cast<unsigned>(m_an_Pages.size()); }
  // The file offset of page n (from 1) and its used bytes.
  uint32_t n_GetPageOffset(unsigned n_Page) const { return m_an_Pages[n_Page - 1]; }
  unsigned n_GetPageUsed(unsigned n_Page) const;
  uint32_t n_GetFreeHead() const { return m_so_Header.n_FreeHead; }
  uint32_t n_GetChangeCounter() const { return m_so_Header.n_Changes; }

  struct st_Header
  {
    uint32_t n_KeySize = 0;
    uint32_t n_KeyType = 0;
    uint32_t n_Duplicates = 0;
    uint32_t n_Locale = 0;
    uint32_t n_CodePage = 0;
    uint32_t n_Pages = 0;
    uint32_t n_Changes = 0;
    uint32_t n_Keys = 0;
    uint32_t n_FreeHead = 0;
    uint32_t n_End = 0;
  };
  // A key or an entry's key: its bytes without terminator.
  struct st_Key
  {
    const unsigned char* pcb = nullptr;
    unsigned n_Bytes = 0;
  };
  // An entry read from a page.
  struct st_Entry
  {
    st_Key so_Key;
    unsigned n_Length = 0;
    uint32_t n_Reference = 0;
  };
  // A place in the index: page from 1 (0: before the first entry), byte position.
  struct st_Place
  {
    unsigned n_Page = 0;
    unsigned n_Pos = 0;
  };

  // Off: key operations keep no undo journal, and a kill inside one leaves
  // the file refused. For a file a kill throws away anyway (a rebuild's
  // target before it is put in place). On by default; holds until changed.
  void v_SetJournaled(bool b_Journaled) { m_b_Journaled = b_Journaled; }

private:
  // ---- IndexFile.cpp: file, header, checks
  void v_CreateFile(const st_Header& so_Header, pf_Compare pf);
  bool b_LoadHeader();
  bool b_CheckFreeList();
  bool b_OpenCollator();
  void v_SetError(uint32_t n_Code) const;
  bool b_Damaged() const;
  // Open for writing; else false with 6 (closed) or 5 (read only).
  bool b_CanChange() const;
  unsigned char* pb_Map() const { return static_cast<unsigned char*>(m_o_File.pv_GetMap()); }
  // Marks the file as being changed; v_Commit writes page table and header
  // and clears the mark (both once per group inside a group).
  void v_BeginChange();
  void v_Commit();
  void v_WriteCommit();
  // A group that ended with an error pending: the journal's bytes put back
  // and the header read again; without them the file is closed marked.
  void v_TakeBackGroup();
  // Inside a key operation: saves the bytes at n_Offset of the mapping in
  // the journal, unless a range saved earlier in the operation holds them.
  // Inside a group a range on a page saves the whole page, once.
  void v_Keep(uint32_t n_Offset, uint32_t n_Length);
  // At close: removes the journal unless an unfinished operation needs it.
  void v_DropJournal() noexcept;
  // An open for writing of a marked file: the journal's bytes put back and
  // the journal removed when it speaks for the file. Nothing otherwise.
  void v_RollBack();
  // An open for reading of a marked file: the same bytes put back in a
  // private copy of the view (the file is not changed). Nothing when the
  // journal does not speak for the file (the mark then refuses it).
  void v_ReadBack();
  // The entries of the journal that speaks for this marked file; false
  // when there is none or it does not fit the file.
  bool b_ReadJournal(std::vector<CT_UndoJournal::st_Entry>* paso_Entries);
  void v_PutBack(const std::vector<CT_UndoJournal::st_Entry>& aso_Entries);

  // ---- IndexFileKeys.cpp: entries and comparison
  // Checks a key buffer and takes the key out of it; false with 31102.
  bool b_TakeKey(const CT_Buffer* pcco_Key, st_Key* pso_Key);
  // The entry at a position of a page; false with 31005 when damaged.
  bool b_ReadEntry(unsigned n_Page, unsigned n_Pos, st_Entry* pso_Entry) const;
  // The start of the entry that ends at n_Pos (n_Pos > 0).
  unsigned n_EntryBefore(unsigned n_Page, unsigned n_Pos) const;
  // The start of the entry that holds byte n_Byte of the page.
  unsigned n_EntryHolding(unsigned n_Page, unsigned n_Byte) const;
  void v_MakeEntry(const st_Key& so_Key, uint32_t n_Reference, std::vector<unsigned char>& ao_Entry) const;
  void v_PrepareKey(const st_Key& so_Key);
  // The prepared search key against an entry's key.
  int i_CompareToPrepared(const st_Key& so_Entry) const;
  int i_CompareKeys(const st_Key& so_First, const st_Key& so_Second) const;
  void v_PutKey(const st_Key& so_Key, CT_Buffer* pco_Out) const;
  unsigned n_Unit() const;

  // ---- IndexFilePages.cpp: search, insert, delete
  // A page's used bytes; false with 31005 when they are out of range.
  bool b_Used(unsigned n_Page, unsigned* pn_Used) const;
  // The place of the first entry not below (b_Upper: above) the prepared key,
  // kept on the page the search chose (possibly at its end).
  bool b_Bound(bool b_Upper, st_Place* pso_Place);
  bool b_BoundOnPage(unsigned n_Page, bool b_Upper, unsigned* pn_Pos) const;
  // Moves a place at the end of a page to the next page's start (when there is one).
  bool b_Normalize(st_Place* pso_Place) const;
  // The exact (key, reference) entry; false without error when absent.
  bool b_FindExact(uint32_t n_Reference, st_Place* pso_Place, bool* pb_Found);
  unsigned n_Deliver(const st_Place& so_Place, CT_Buffer* pco_Key);
  void v_Insert(st_Place so_Place, const std::vector<unsigned char>& ao_Entry);
  void v_AddPage(unsigned n_Index);
  void v_DeletePage(unsigned n_Index);
  void v_SetUsed(unsigned n_Page, unsigned n_Used);
  unsigned char* pb_Entries(unsigned n_Page) const { return pb_Map() + m_an_Pages[n_Page - 1] + 4; }
  void v_Remove(const st_Place& so_Place, unsigned n_Length);
  // Reads every entry of a page; false with 31005 when one is damaged.
  bool b_CheckPage(unsigned n_Page) const;
  // Page n whole, its first key not below the one before it (when given);
  // its last key out, its entries counted.
  bool b_IsValidPageAfter(unsigned n_Page, const st_Key* pso_Last, st_Key* pso_LastOut, uint64_t* pn_Entries) const;
  // What a key operation's check can afford: of the pages n_First..n_Last
  // (clipped to the pages there are), those from n_ReadFrom to n_ReadTo
  // read whole, and the keys in order where one page meets the next. Sets
  // no error.
  bool b_AreSoundPages(unsigned n_First, unsigned n_Last, unsigned n_ReadFrom, unsigned n_ReadTo) const;
  // The entry at the place in order with the one before it on its page
  // and, with b_WithNext, the one after it (true for a place past the
  // page's entries). Sets no error.
  bool b_IsInOrderOnPage(const st_Place& so_Place, bool b_WithNext) const;

  CT_WinFile m_o_File;
  struct st_Range
  {
    uint32_t n_Offset;
    uint32_t n_Length;
  };
  std::unique_ptr<CT_UndoJournal> m_po_Journal;  // kept open while the file is open for writing
  std::vector<st_Range> m_aso_Kept;              // what the operation under way saved
  bool m_b_Journaled = true;
  unsigned m_n_GroupDepth = 0;
  bool m_b_GroupChanged = false;  // the open group has begun its change (the mark is set)
  bool m_b_GroupBroken = false;   // a key operation of the open group stopped half-way
  st_Header m_so_Header;
  std::vector<uint32_t> m_an_Pages;  // page offsets in key order
  unsigned m_n_TableFrom = 0;        // first page-table entry changed since the last commit
  bool m_b_Writable = false;
  st_Place m_so_Cursor;
  pf_Compare m_pf_Compare = nullptr;
  std::unique_ptr<CT_Collator> m_pco_Collator;
  // The search key in its compared form: UTF-16 for string keys, bytes for binary.
  std::u16string m_o_Prepared16;
  std::vector<unsigned char> m_ab_Prepared;
  mutable std::u16string m_o_Scratch1, m_o_Scratch2;
  mutable std::vector<unsigned char> m_ab_Scratch;  // an entry made again by the checks
};
