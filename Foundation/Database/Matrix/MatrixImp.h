// CT_MatrixImp: the fuzzy index's file pair as the engine sees it.
//
// It owns the caches of the data file (mdf) and the table file (mtf), keeps
// the data file's header in memory and works on the format of
// MatrixFormat.h: header, row records, the block allocator and the
// bit-packed posting lists with their cursors.
//
// Reading is checked: every row record of a version-2 pair is tested
// against its row check (MatrixFormat::sn_RowCheck) as it is read (a find's
// weight reads test a row once while the table cache shows the bytes the
// test saw: CT_Cache::n_GetLoads), every header field, directory entry, list header,
// append position and block link is tested against the format before it is
// used, and damage throws CT_ExcBase 32002 (32000 a wrong magic, 32001 a
// newer version). Nothing stored can make the engine touch bytes outside a
// page, mapping or buffer, or walk a chain of blocks without end: a chain is
// never followed for more blocks than the block space holds.
//
// Writing is guarded by the change mark: before the first change after the
// pair was last whole, the mark is set on the disk (CT_Cache::v_WriteThrough);
// v_FlushFiles writes the table file, then the data file, back and clears it.
// A pair found marked by v_ReadHeader was left in the middle of a change and
// is refused with 32002, unless the change was made of row changes that the
// journal can take back (b_RollBack).
//
// Row changes (st_RowChange around adding, changing or deleting a row and
// writing the user block) keep the pair whole across a kill of the writer:
// before a row change overwrites a byte that the pair as it stands refers
// to (the header, a directory entry, a list header, a block link, a posting
// cleared in place, a row record changed in place), those bytes go to the
// journal (UndoJournal.h); bytes past the end of a list or of the rows
// are nobody's until the header says so and are not saved. When the
// outermost row change ends, both caches hand their changes to the
// operating system and the journal is emptied. The journal speaks for the
// pair only while every change since the mark was set was a row change: any
// other change (a rebuild, a new header) removes it first. A row change
// that finds no room for its journal (a full disk, 112) is refused before
// it writes anything; one whose journal cannot be made for another reason
// goes on without it (a kill inside it then leaves the pair refused).
//
// Pointers from the caches are never kept across a call on a cache: every
// call that may allocate (and so remap, move or replace a page) is followed
// by a fresh pv_Read / pv_Write.
//
// Costs: an append is amortised constant (the cursor is restored from the
// list header); reading is one bit test per code bit. Thread-safety: one
// thread at a time. Failures throw CT_ExcBase or CT_ExcCache (ExcBase.h);
// after a failure a cursor is undefined.
#pragma once

#include "Foundation/Database/Matrix/Cache.h"
#include "Foundation/Database/Matrix/MatrixFormat.h"
#include "Foundation/Database/Database/UndoJournal.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

namespace KVTMatrix
{
struct st_FindScratch;
}

// A position in one column's posting list.
struct st_ColumnCursor
{
  uint32_t n_Block = 0;        // offset of the block the position is in
  uint32_t n_Base = 0;         // base of the code stream at the position
  uint32_t n_Count = 0;        // live postings, from and for the list header
  uint16_t n_BitPosition = 0;  // 152..B in a first block, 32..B in others; B when full
  uint8_t n_Width = 0;         // code width w
  uint8_t n_BlockCode = 0;     // log2 of the block size in bits
  uint32_t n_Blocks = 0;       // blocks entered through links; bounded by the block space
};

// One column while a rebuild runs.
struct st_ColumnStatistic
{
  uint32_t n_Rows = 0;     // df: rows counted with the feature
  uint32_t n_Cursor = 0;   // 1 + index of its learning cursor, 0 for none
  uint32_t n_LastRow = 0;  // the last row learnt into the list
};

// How the learning pass lays out a column's list.
struct st_ListLayout
{
  unsigned n_Width;      // code width, 2 to 16
  uint64_t n_Estimate;   // E: bytes the list is expected to take
  unsigned n_BlockCode;  // log2 of the block size in bits, 8 to 14
  uint64_t n_Blocks;     // blocks reserved, the first included
};

class QLX_DATABASE_API CT_MatrixImp
{
public:
  // Takes both caches. Nothing is read yet: v_InitHeader or v_ReadHeader next.
  CT_MatrixImp(std::unique_ptr<CT_Cache> pco_Data, std::unique_ptr<CT_Cache> pco_Table);
  ~CT_MatrixImp();
  CT_MatrixImp(const CT_MatrixImp&) = delete;
  CT_MatrixImp& operator=(const CT_MatrixImp&) = delete;

  CT_Cache& o_GetDataCache() { return *m_pco_Data; }
  CT_Cache& o_GetTableCache() { return *m_pco_Table; }
  // The fast find's working memory (FindScratch.h), made at the first
  // find and kept until the pair is closed.
  KVTMatrix::st_FindScratch& o_GetFindScratch();

  // ---- Header
  // A new, empty pair: columns and U as given (22 when the directory or a
  // row record could not be addressed), R from U, no rows, block space empty,
  // user block and directory zero; written and flushed.
  void v_InitHeader(uint32_t n_Columns, uint32_t n_UserRecordSize);
  // Writes the header (and the stamp) at offset 0; clears header-changed.
  void v_WriteHeader();
  // Reads and checks the header; on failure nothing is taken over.
  void v_ReadHeader();

  uint32_t n_GetColumns() const { return m_n_Columns; }
  uint32_t n_GetRowRecordSize() const { return m_n_RowRecordSize; }
  uint32_t n_GetVersion() const { return m_n_Version; }
  // The row records carry checks (version 2 on); older pairs get them at
  // their next rebuild or emptying.
  bool b_HasRowChecks() const { return m_n_Version >= MatrixFormat::sn_FirstCheckedVersion; }
  uint32_t n_GetUserRecordSize() const { return m_n_UserRecordSize; }
  uint32_t n_GetRows() const { return m_n_Rows; }
  uint32_t n_GetSlot(unsigned n_Slot) const { return m_an_Slots[n_Slot]; }
  uint32_t n_GetBlockSpaceStart() const { return m_n_BlockSpaceStart; }
  uint64_t n_GetStamp() const { return m_n_Stamp; }
  void v_SetStamp(uint64_t n_Stamp) { m_n_Stamp = n_Stamp; }
  bool b_IsHeaderChanged() const { return m_b_HeaderChanged; }

  // ---- Pair
  // Sets the change mark on the disk unless it is set: every change of
  // either file passes here first (this class's own changes do; a caller
  // writing through a cache itself, as the user block is written, calls it).
  void v_BeginChange()
  {
    if (!m_b_Marked || (m_b_Journaled && m_n_RowChanges == 0))
      v_SetMark();
  }
  // The bracket of a row change; row changes nest, the outermost counts.
  struct st_RowChange
  {
    explicit st_RowChange(CT_MatrixImp& o) : o_Imp(o) { ++o_Imp.m_n_RowChanges; }
    ~st_RowChange() { o_Imp.v_EndRowChange(); }
    st_RowChange(const st_RowChange&) = delete;
    st_RowChange& operator=(const st_RowChange&) = delete;
    CT_MatrixImp& o_Imp;
  };
  // Inside a row change, saves the n_Length bytes at n_Offset of the data
  // (table) file in the journal before they are overwritten.
  void v_KeepData(uint32_t n_Offset, uint32_t n_Length) { v_Keep(CT_UndoJournal::et_Data, n_Offset, n_Length); }
  void v_KeepTable(uint32_t n_Offset, uint32_t n_Length) { v_Keep(CT_UndoJournal::et_Table, n_Offset, n_Length); }
  // With both files held for writing: when the data file is marked by a
  // writer that died in row changes and its journal speaks for the pair,
  // puts the saved bytes back (last saved first), writes both files back,
  // clears the mark, removes the journal and reads the header; true then.
  // False, with nothing changed, when the pair is not marked by somebody
  // else or the journal does not speak for it (the pair stays refused).
  bool b_RollBack();
  // Off: row changes keep no undo journal (a kill inside one leaves the
  // pair refused) and are not written back one by one. For a pair a kill
  // throws away anyway. On by default; holds until changed.
  void v_SetJournaling(bool b_Journaling) { m_b_Journaling = b_Journaling; }
  // Off: both files' flushes force nothing to the device
  // (CT_Cache::v_SetDurable). On by default.
  void v_SetDurable(bool b_Durable)
  {
    m_pco_Data->v_SetDurable(b_Durable);
    m_pco_Table->v_SetDurable(b_Durable);
  }
  // The data file's change mark as stored is set by somebody else.
  bool b_IsMarkedElsewhere();
  // With both files held for reading, for a reader that cannot put bytes
  // back: when the data file is marked by a writer that died in row changes
  // and its journal speaks for the pair, both caches show the pair as
  // b_RollBack would leave it (the saved bytes back, the mark clear), in
  // memory only, until v_DropView; true then. False, with nothing changed,
  // otherwise (also for caches that keep no views: the pair stays refused).
  bool b_ViewRolledBack();
  // Ends such a view (the caches read the files as they are); whether
  // there was one.
  bool b_DropView();
  // Writes back the table file, then the data file, and clears the change
  // mark. Nothing but the caches' own flushes when nothing changed.
  void v_FlushFiles();
  // v_FlushFiles, then both caches unlock (the file caches close their files).
  void v_UnlockFiles();
  // Writes the header when it changed, flushes the pair and closes both
  // caches; the first failure is thrown after everything is closed.
  void v_Close();

  // ---- Life of the engine's handle (CT_KVTMatrix keeps its state here)
  // 0 while a factory builds the pair, 1 open; the statistics and learning
  // passes add theirs.
  unsigned n_State = 0;
  bool b_ReadOnly = false;
  unsigned n_Lock = 0;  // 0 none, 1 read, 2 and 3 write

  // ---- Statistics and learning (KVTMatrixLearn.cpp)
  // For a column counted in n_Df of n_Rows rows (both above 0): the width
  // ceil(log2(rows / df)) - 1 clamped to 2..16 (df / rows = m x 2^e with
  // 0.5 <= m < 1 gives -e), the estimate E = (ceil(rows / (2^w - 1)) +
  // df (w + 1) + 7) / 8 + 16 bytes, blocks of about E / 4 bytes (32 when E
  // is at most 131, 2048 from 8192 on) and enough of them for E.
  static st_ListLayout sso_LayOutList(uint64_t n_Rows, uint64_t n_Df);
  // The tables of a running pass: a statistic per column, the rows counted
  // (N), and the learning cursors with their columns, in column order.
  std::vector<st_ColumnStatistic> aso_Statistics;
  uint32_t n_CountedRows = 0;
  std::vector<st_ColumnCursor> aso_Cursors;
  std::vector<uint32_t> an_CursorColumns;
  // Empties the pair and lays out a list for every counted column.
  void v_LayOutLists();
  // Appends the next row to the lists of its (checked) features and writes
  // its row record; returns the row.
  uint32_t n_LearnRow(const uint32_t* pn_Features, unsigned n_Count, const void* pv_UserRecord);
  // Stores every cursor and writes the header; returns the lists stored.
  uint32_t n_StoreLists();
  // Drops the pass's tables.
  void v_FreePasses();
  // Makes the pair an empty matrix of the same columns and user-record size.
  void v_Empty();

  // Both caches lock for reading (writing); when the table cache fails, the
  // data cache is unlocked again and the failure passed on.
  void v_LockFilesRead(unsigned n_Tries);
  void v_LockFilesWrite(unsigned n_Tries);
  // The stamp as stored in the data file's header. A pair marked as changed
  // by somebody else (a writer that died in a change) is refused with 32002.
  uint64_t n_ReadStamp();
  // Writes the stamp held in memory through to the header on the disk
  // (without the change mark: the field stands alone).
  void v_WriteStamp();

  // ---- Rows
  // Hands out the next row number (the row count grows by one); 112 when
  // its record would lie past 2^31.
  uint32_t n_TakeRow();
  // The row record: weight sum and the U bytes of the user record, with
  // the row check when the pair has them. Every read below throws 32002 for
  // a record whose check fails (a changed, zeroed, cut or misplaced one).
  void v_WriteRowRecord(uint32_t n_Row, uint32_t n_WeightSum, const void* pv_UserRecord);
  void v_ReadRowRecord(uint32_t n_Row, uint32_t* pn_WeightSum, void* pv_UserRecord);
  // The weight sum, for a find: a row tested once is not tested again
  // until the table cache may show other bytes (a page read from the file,
  // a lock of a mapping, a view, a reset), a header read or a put-back.
  uint32_t n_ReadWeightSum(uint32_t n_Row)
  {
    // A record of more than a page (a user record of over 2040 bytes) and a
    // row past the last go the whole way.
    if (m_n_RowRecordSize > CT_Cache::sn_PageSize || n_Row > m_n_Rows)
      return n_ReadWeightSumWhole(n_Row);
    // R is a power of two of at most a page: the record lies in one page.
    const uint8_t* pcb_Record = m_pco_Table->pv_ReadInline(n_Row * m_n_RowRecordSize);
    if (b_HasRowChecks())
    {
      if (m_pco_Table->n_GetLoads() != m_n_TestedLoads || n_Row >= m_ab_Tested.size())
        v_ReadyTested();
      if (!m_b_AllTested && m_ab_Tested[n_Row] != m_n_TestRound)
        v_TestRow(n_Row, pcb_Record);
    }
    uint32_t n_WeightSum;
    std::memcpy(&n_WeightSum, pcb_Record, 4);
    return n_WeightSum;
  }
  // A hint that n_ReadWeightSum(n_Row) comes soon (CT_Cache::v_Prefetch):
  // its record is brought near. Changes nothing.
  void v_PrefetchRow(uint32_t n_Row) { m_pco_Table->v_Prefetch(n_Row * m_n_RowRecordSize); }
  // The first n_Length (at most U) bytes of the user record.
  void v_ReadUserRecord(uint32_t n_Row, void* pv_UserRecord, uint32_t n_Length);
  // Replaces the user record of a row (checked first), keeping the record
  // in the journal; the weight sum stays.
  void v_ChangeUserRecord(uint32_t n_Row, const void* pv_UserRecord);
  // The first row whose record fails its check, 0 when every one passes or
  // the pair has no checks: one read of the table file. Never throws for
  // damage (a read that fails counts as the row it was reading).
  uint32_t n_FindBadRowRecord();
  // Appends n_Row to the lists of the columns (each below the column count,
  // else 22; distinct, which is the caller's duty), counting and storing each
  // list; returns the weight sum: the widths of the lists as they were when
  // the row went in.
  uint32_t n_IndexRow(const uint32_t* pn_Columns, unsigned n_Count, uint32_t n_Row);
  // Turns n_Row's posting in the column's list into a deleted one and
  // lowers the list's count: 22 when the column has no list, 32004 when
  // the list lacks the row.
  void v_RemovePosting(uint32_t n_Column, uint32_t n_Row);
  // The row against the features it was added with. A live row has a
  // user record not all 0xFF (when U > 0), a list for every feature holding
  // it, and the sum of those lists' widths as its weight sum; a deleted row
  // has a user record of 0xFF bytes and is in none of the lists. For the
  // last row live, the lists' append points must follow its posting (an
  // add's check, without a walk); other rows are looked up by walking the
  // lists. False for a row outside the rows, or damage met. Never throws.
  bool b_IsValidRow(uint32_t n_Row, const uint32_t* pn_Features, unsigned n_Count, bool b_Live) noexcept;

  // ---- Block allocator
  // Replaces n_Size by the smallest power of two 2^k >= it and returns k
  // (0 stays 0).
  static unsigned n_RoundUpPow2(uint32_t& n_Size);
  // A new block of the rounded size (32 to 2048 bytes from the engine; larger
  // sizes are taken whole at the end), its link set to 0.
  uint32_t n_AllocateBlock(uint32_t n_Size);
  // n_AllocateBlock in two steps, so that a block is taken only when what
  // refers to it has been written: the block is chosen, made addressable and
  // its link set to 0, with the allocator's slots as they will be after it
  // left in an_Slots; v_CommitSlots takes them over.
  uint32_t n_PlanBlock(uint32_t n_Size, uint32_t (&an_Slots)[MatrixFormat::sn_SlotCount]);
  void v_CommitSlots(const uint32_t (&an_Slots)[MatrixFormat::sn_SlotCount]);

  // ---- Posting lists
  // The column's directory entry (checked), 0 when it has no list.
  uint32_t n_GetListStart(uint32_t n_Column);
  // The cursor at the end of the column's list; a new list when it has none.
  void v_OpenAppendCursor(st_ColumnCursor& so_Cursor, uint32_t n_Column);
  // A new list for a column without one: blocks of 2^(code - 3) bytes,
  // width w (22 outside 8..14 and 2..16, or when the column has a list),
  // entered with an empty list header.
  void v_StartList(st_ColumnCursor& so_Cursor, uint32_t n_Column, unsigned n_Width, unsigned n_BlockCode);
  // Mode 0: at the start (with a row: on that row's posting, 32004 when the
  // list lacks it; returns row / (2^w - 1)); mode 2: at the append
  // position (returns the base); other modes take the header fields only.
  uint32_t n_OpenCursor(st_ColumnCursor& so_Cursor, uint32_t n_FirstBlock, unsigned n_Mode, uint32_t n_Row);
  // Writes count and append position into the list header of the column.
  void v_StoreCursor(const st_ColumnCursor& so_Cursor, uint32_t n_Column);
  // The same into the list header in the block at n_First.
  void v_WriteListHeader(const st_ColumnCursor& so_Cursor, uint32_t n_First);
  // Appends a posting for n_Row (above every row the list holds).
  void v_AppendRow(st_ColumnCursor& so_Cursor, uint32_t n_Row);
  // The next live row after the cursor; where its code starts when asked.
  // 32003 when the chain ends first.
  uint32_t n_NextRow(st_ColumnCursor& so_Cursor, uint32_t* pn_Block = nullptr, uint16_t* pn_Bit = nullptr);
  // The cursor stands on a posting's 1 bit: its value bits are cleared.
  void v_ClearPosting(st_ColumnCursor& so_Cursor);

  // True when the block space is covered exactly, without gap or overlap,
  // by the free blocks of slots 0 to 10 and the blocks of every list, each at
  // a multiple of its size, up to slot 11. Never throws for damage.
  bool b_Verify();
  // True when every row record agrees with the lists (one walk of each):
  // a live row is in at least one list and its weight sum is the widths of
  // the lists it is in, a deleted row (user record all 0xFF) is in none,
  // and no list holds a row past the row count. This finds what a find
  // cannot tell from a sentence's own weight: a damaged, zeroed or missing
  // page of the table file. Costs a walk of every posting and 4 bytes per
  // row. Never throws for damage.
  bool b_VerifyRows() noexcept;

private:
  // Sets the change mark on the disk; inside a row change the journal is
  // started first, outside one it is removed. With the mark set, a change
  // outside a row change removes the journal.
  void v_SetMark();
  void v_Keep(CT_UndoJournal::et_File eo_File, uint32_t n_Offset, uint32_t n_Length);
  // Ends a row change: the outermost one hands both files' changes to the
  // operating system and empties the journal. When that fails, the change
  // is taken back in the caches from the journal, which stays (the pair
  // marked) until a flush writes the caches; without a readable journal it
  // is removed and the pair is refused after a kill. Never throws.
  void v_EndRowChange() noexcept;
  // Writes the saved bytes back into the caches, last saved first.
  void v_PutBack(const std::vector<CT_UndoJournal::st_Entry>& aso_Entries);
  // Saves the bytes that a w-bit value written at the cursor overwrites.
  void v_KeepValue(const st_ColumnCursor& so_Cursor);
  // Throws 32002 unless [n_Offset, n_Offset + n_Bytes) is a block of that
  // size inside the block space.
  void v_CheckBlock(uint32_t n_Offset, uint32_t n_Bytes) const;
  // Reads a list header into a cursor at the list's start (checked).
  void v_ReadListHeader(st_ColumnCursor& so_Cursor, uint32_t n_FirstBlock, uint32_t* pn_AppendBase,
                        uint32_t* pn_AppendAt, unsigned* pn_BitIndex);
  // Moves the cursor to the next block of the chain at bit 32: with
  // b_Extend a missing block is allocated and linked, otherwise 32003.
  void v_NextBlock(st_ColumnCursor& so_Cursor, bool b_Extend);
  // Writes the w-bit value at the cursor (moving on to the next block as
  // needed) and advances past it.
  void v_PutValue(st_ColumnCursor& so_Cursor, uint32_t n_Value, bool b_Extend);
  uint32_t n_GetValue(st_ColumnCursor& so_Cursor);
  // Reads row n_Row's R bytes into m_ab_Record and tests its check.
  void v_ReadRecord(uint32_t n_Row);
  // Forgets which rows were tested (m_ab_Tested).
  void v_ForgetTested();
  // n_ReadWeightSum's rarer steps, kept out of its way: a new round when
  // the table cache's loads moved on and room for every row's mark; the
  // test of a row's record (throws 32002 when it fails) and its mark.
  void v_ReadyTested();
  void v_TestRow(uint32_t n_Row, const uint8_t* pcb_Record);
  // Tests, in one pass over the table, every row not yet tested in this
  // round and marks those that pass; one that fails stays unmarked, so its
  // first read throws as it would have. m_b_AllTested when none failed.
  // Only for a table held whole in memory, whose reads move nothing: the
  // record of the read under way stays where it was.
  void v_TestEveryRow();
  // n_ReadWeightSum through v_ReadRecord: copied and tested at every read.
  uint32_t n_ReadWeightSumWhole(uint32_t n_Row);
  // MatrixFormat::sn_DataEnd of this pair's data file.
  uint64_t n_GetDataEnd() const;

  std::unique_ptr<CT_Cache> m_pco_Data;
  std::unique_ptr<CT_Cache> m_pco_Table;
  uint32_t m_n_Columns = 0;
  uint32_t m_n_RowRecordSize = 0;
  uint32_t m_n_Version = MatrixFormat::sn_Version;
  std::vector<uint8_t> m_ab_Record;  // one row record, R bytes
  uint32_t m_n_UserRecordSize = 0;
  uint32_t m_n_Rows = 0;
  uint32_t m_an_Slots[MatrixFormat::sn_SlotCount] = {};
  uint32_t m_n_BlockSpaceStart = 0;  // S, from the column count
  uint64_t m_n_Stamp = 0;
  bool m_b_HeaderChanged = false;
  bool m_b_Marked = false;  // the change mark is set on the disk
  CT_UndoJournal m_o_Journal;
  bool m_b_Journaled = false;   // the journal speaks for every change since the mark
  bool m_b_Journaling = true;   // row changes are journaled (v_SetJournaling)
  unsigned m_n_RowChanges = 0;  // depth of st_RowChange
  // The ranges (file, offset, length) the journal holds since it was
  // started, for the outermost row change under way: one saved again
  // would add nothing the rollback uses (the first save holds the bytes
  // from before the change), and a batch of rows changes the header and
  // many list headers over and over.
  std::unordered_set<uint64_t> m_o_Kept;
  bool m_b_Viewing = false;  // the caches show b_ViewRolledBack's view
  std::unique_ptr<KVTMatrix::st_FindScratch> m_po_FindScratch;
  // Row n's record passed its test while the table cache showed what it
  // shows now when m_ab_Tested[n] is m_n_TestRound (never 0) and the
  // cache's load count is still m_n_TestedLoads. A byte a row, grown on
  // demand; a new round forgets every mark at once.
  std::vector<uint8_t> m_ab_Tested;
  uint8_t m_n_TestRound = 1;
  uint64_t m_n_TestedLoads = 0;
  // Rows tested one by one in this round. Once they pass an eighth of the
  // rows of a table held whole in memory (a long run of finds under one
  // load, a batch), the rest are tested in one pass (v_TestEveryRow), far
  // cheaper per row than at scattered reads, and while m_b_AllTested (every
  // row passed, none written or added since) a read tests nothing.
  uint32_t m_n_RoundTests = 0;
  bool m_b_AllTested = false;
};
