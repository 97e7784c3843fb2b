// CT_KVTMatrix: the fuzzy-index engine's public face.
//
// A small value handle on one CT_MatrixImp. Static factories create or open
// a file pair over one of the three cache kinds; copies of a handle share
// the matrix; the owner ends it with v_Close (the destructor only forgets
// the pointer). Every failure is thrown as CT_ExcBase or CT_ExcCache
// (ExcBase.h); the engine's one client catches them at its border.
//
// Locks: v_Lock moves between 0 (none), 1 (read) and 2 or 3 (write; 3 alone
// allows b_Verify), always through 0. A file cache opens its files for each
// lock and closes them at unlock; the mapping and the heap image hold them
// for their whole life. Every write lock raises a 64-bit update stamp in the
// header; a lock that finds a stamp other than the one it last saw drops
// the cached pages and reads the header again, so another process's changes
// are seen. A pair left marked as changed by a writer that died is taken
// back from its undo journal by a writer's lock and by a factory that may
// write; a read-only factory and a read lock of a file cache read it as the
// journal would take it back, in memory only (CT_MatrixImp::
// b_ViewRolledBack). A marked pair whose journal does not speak for it is
// refused with 32002 by the factories and by every lock.
//
// Each call checks, in this order: state (32005), read-only (32006), lock
// level (32009), then its arguments. Rows count from 1; row 0 is refused
// like a row above the row count (32003). A refusal changes nothing. An add
// or delete that fails part-way on a write leaves no live row: the postings
// already appended are cleared again, the row record is written as deleted,
// and the first failure is thrown.
//
// Statistics and learning (KVTMatrixLearn.cpp) rebuild the whole matrix in
// two passes over the same rows: state 1 (open) -> v_StartStatistics -> 2 ->
// v_StartLearn -> 3 -> dt_EndLearn -> 1. v_AbandonPasses returns to state 1
// from either pass. The fast find (KVTMatrixFind.cpp) and the general find
// (KVTMatrixGeneralFind.cpp) read the lists the passes and the adds wrote.
//
// Thread-safety: one thread per matrix.
#pragma once

#include "Foundation/Database/DatabaseDLLMain.h"

#include <cstdint>
#include <memory>
#include <string>

class CT_Buffer;
class CT_Cache;
class CT_MatrixImp;

class QLX_DATABASE_API CT_KVTMatrix
{
public:
  enum et_Lock : unsigned
  {
    et_LockNone = 0,
    et_LockRead = 1,
    et_LockWrite = 2,
    et_LockExclusive = 3,  // a write lock that also allows b_Verify
  };
  // Tries of the factories' own locks.
  static constexpr unsigned sn_FactoryTries = 10;
  static constexpr uint32_t sn_WholeRecord = 0xFFFFFFFF;

  // How the fast find scores a row. S: the summed weights (code width x
  // 10000) of the query features the row has; D: the query weight (the
  // widths of the query's lists, 5 for a feature without a list); Rw: the
  // row's weight sum. Scores run from 0 to 10000.
  enum et_ScoringMode : unsigned
  {
    et_ScoreQuery = 0,  // S / D: the share of the query found in the row
    et_ScoreRow = 1,    // S / Rw: the share of the row found in the query
    et_ScoreMean = 2,   // (S / Rw + S / D) >> 1
    et_ScoreDice = 3,   // 2 S / (D + Rw)
  };
  static constexpr uint32_t sn_FullScore = 10000;

  // What one find did, for measurements; a find given none counts nothing.
  struct st_FindStatistics
  {
    uint64_t n_Postings = 0;        // rows taken from the decoded lists
    uint64_t n_HeapOperations = 0;  // pushes and pops of the find's heaps (the fast find keeps a top-N heap only)
    uint64_t n_Candidates = 0;      // rows scored or weighed
    uint64_t n_RowWeightReads = 0;  // row records read for Rw
  };
  // The general find's score hook: may change the score of a candidate.
  using pf_FindCallback = void (*)(int32_t& i_Score, int32_t i_RowWeight, const uint32_t* pn_Features, unsigned n_Count,
                                   const void* pv_UserRecord, int i_Dice, int i_Normalise);

  CT_KVTMatrix() = default;
  CT_KVTMatrix(const CT_KVTMatrix&) = default;
  CT_KVTMatrix& operator=(const CT_KVTMatrix&) = default;
  ~CT_KVTMatrix() = default;

  // ---- Factories: an open matrix at lock level 0. File names: data, table.
  static CT_KVTMatrix sco_FileCreate(const std::u16string& o_Data, const std::u16string& o_Table, unsigned n_Columns,
                                     uint32_t n_DataCacheBytes, uint32_t n_TableCacheBytes, unsigned n_UserRecordSize);
  // Whether the data file on disk carries the change mark (a writer died
  // in a change, or one is at work now); false for a missing or short
  // file. Reads 4 bytes; no lock.
  static bool sb_IsMarked(const std::u16string& o_Data);
  static CT_KVTMatrix sco_FileOpen(const std::u16string& o_Data, const std::u16string& o_Table, bool b_ReadOnly,
                                   uint32_t n_DataCacheBytes, uint32_t n_TableCacheBytes);
  static CT_KVTMatrix sco_MemCreate(const std::u16string& o_Data, const std::u16string& o_Table, unsigned n_Columns,
                                    unsigned n_UserRecordSize);
  static CT_KVTMatrix sco_RAMCreate(const std::u16string& o_Data, const std::u16string& o_Table, unsigned n_Columns,
                                    unsigned n_UserRecordSize);
  static CT_KVTMatrix sco_MemOpen(const std::u16string& o_Data, const std::u16string& o_Table, bool b_ReadOnly);
  static CT_KVTMatrix sco_RAMOpen(const std::u16string& o_Data, const std::u16string& o_Table, bool b_ReadOnly);

  bool b_IsEmpty() const { return m_pco_Imp == nullptr; }

  // ---- Queries without checks (an empty handle gives 32005)
  uint32_t n4_QueryRows() const;
  uint32_t dt_QueryColumns() const;
  uint32_t n_GetUserRecordSize() const;
  uint64_t n_GetDataFileSize() const;
  uint64_t n_GetTableFileSize() const;
  void v_QueryStamp(uint32_t& n_Low, uint32_t& n_High) const;
  et_Lock eo_GetLock() const;
  CT_MatrixImp* pcco_GetMatrixImp() const { return m_pco_Imp; }

  // ---- Checked queries (lock 1; n_GetWeight any level when read-only)
  uint32_t n_GetUsedColumns() const;
  // The code width of the column's list; 0xFFFFFFFF when it has none; 22 for
  // a column at or above the column count.
  uint32_t n_GetWeight(uint32_t n_Column) const;
  bool b_RowExists(uint32_t n_Row) const;

  // ---- Rows (changes need lock 2 and a writable matrix)
  // Features: distinct and below the column count (else 22), at least one.
  uint32_t n4_Add(const uint32_t* pn_Features, unsigned n_Count, const void* pv_UserRecord);
  // Copies min(length, U) bytes of the row's user record (U for 0xFFFFFFFF).
  void v_Read(uint32_t n_Row, void* pv_Buffer, uint32_t n_Length) const;
  void v_Change(uint32_t n_Row, const void* pv_UserRecord);
  // The features must be the ones the row was added with: every one is
  // checked (a list exists, the row is in it) before any posting is cleared.
  void v_Delete(const uint32_t* pn_Features, unsigned n_Count, uint32_t n_Row);

  // ---- Finds (lock 1, any level on a read-only matrix)
  // The best rows sharing weighted features with the query, best first:
  // rows with a score of at least n_Threshold (0 to 10000) that have every
  // feature marked 1 in pi_Required (may be null), at most n_MaxHits, equal
  // scores by ascending row. Fills pn_Rows, pn_Scores and, when not null,
  // one user record after another into pv_UserRecords; returns the number
  // of hits (0 for max hits 0 or a query without lists, the outputs then
  // untouched). Features: distinct, below the column count (else 22). A
  // mode above 3 is refused with 22. Rows above the row count, and rows
  // whose weight sum is below the weight they share with the query (which
  // only a damaged table file holds), are never hits. A list found giving
  // its rows out of order (damage) gives 32002; damage the find does not
  // meet on its way may give wrong hits, never a read outside the pair.
  // Cost: the lists of the query are decoded once; rows that cannot reach
  // the threshold are never scored (see KVTMatrixFind.cpp).
  // pn_QueryShares (may be null) receives each hit's share of the query's
  // weight, S x 10000 / D (the mode-0 score), whatever the mode: with the
  // score it tells a row that holds more of the query from one that is
  // merely shorter.
  uint32_t dt_FastFind(const uint32_t* pn_Features, const int* pi_Required, unsigned n_Count, et_ScoringMode eo_Mode,
                       uint32_t n_Threshold, uint32_t* pn_Rows, uint32_t* pn_Scores, void* pv_UserRecords,
                       unsigned n_MaxHits, st_FindStatistics* pso_Statistics = nullptr,
                       uint32_t* pn_QueryShares = nullptr) const;
  // One scoring of a find that asks several: dt_FastFind's mode,
  // threshold, count and outputs in (pv_UserRecords and pn_QueryShares may
  // be null), its number of hits out (n_Found).
  struct st_FastAsk
  {
    et_ScoringMode eo_Mode;
    uint32_t n_Threshold;
    unsigned n_MaxHits;
    uint32_t* pn_Rows;
    uint32_t* pn_Scores;
    void* pv_UserRecords;
    uint32_t* pn_QueryShares;
    uint32_t n_Found;
  };
  // Each ask gets what dt_FastFind with its mode, threshold, count and
  // outputs gives it, from one pass over the query's lists: the lists are
  // split for the loosest ask, and every row taken is scored for each ask
  // it can still enter (the row weight read once). A mode above 3 in any
  // ask is refused with 22 before anything is read; after a throw the asks
  // have found nothing. Statistics count the pass once.
  void dt_FastFindEach(const uint32_t* pn_Features, const int* pi_Required, unsigned n_Count, st_FastAsk* paso_Asks,
                       unsigned n_Asks, st_FindStatistics* pso_Statistics = nullptr) const;
  // The general find: no pruning; every row sharing a feature is a
  // candidate. A feature's weight is its code width x 128, or width x v for
  // a given weight v (0 leaves the feature out; -1 makes it required with
  // width x 128). With i_Dice the score is 2 S - Rw (0 when negative), with
  // i_Normalise S x 10000 / (Rw x 128); a row lacking a required feature
  // scores 0; the callback may change the score last. Rows scoring above 0
  // are kept as by dt_FastFind.
  uint32_t dt_Find(const uint32_t* pn_Features, unsigned n_Count, uint32_t* pn_Rows, uint32_t* pn_Scores,
                   void* pv_UserRecords, unsigned n_MaxHits, int i_Normalise, int i_Dice, const int16_t* pi_Weights,
                   pf_FindCallback pf_Callback) const;

  // ---- Statistics and learning (a rebuild; the caller holds lock 3 throughout)
  // State 1 -> 2; a writable matrix (32006) at lock 3 (32009). Counts start at 0.
  void v_StartStatistics();
  // Counts one row: each feature's row count + 1 (a feature given twice
  // counts twice). Features below the column count (else 22).
  void v_AddStatistic(const uint32_t* pn_Features, unsigned n_Count);
  // The rows counted, and every column's count (pn_Counts has room for the
  // column count).
  void v_GetCounts(uint32_t& n_Rows, uint32_t* pn_Counts) const;
  // State 2 -> 3: the matrix is emptied and every counted column gets a
  // list whose code width fits its frequency, with its blocks reserved.
  void v_StartLearn();
  // Adds the next row (numbered from 1) to the lists of its features, which
  // must be distinct and counted by the statistics pass (else 22, and
  // nothing changes); returns the row.
  uint32_t n4_AddLearn(const uint32_t* pn_Features, unsigned n_Count, const void* pv_UserRecord);
  // State 3 -> 1: the list headers and the header are written; returns the
  // number of columns with a list.
  uint32_t dt_EndLearn();
  // Ends a pass that will not be finished: from state 2 the matrix is as
  // it was; from state 3, whose old content is gone, it becomes an empty
  // matrix with the same columns and user-record size. State 1 either way,
  // also when emptying fails (which is then thrown). Nothing in state 1.
  void v_AbandonPasses();

  // ---- The 2048-byte user block of the data file
  void v_WriteUserBlock(const CT_Buffer* pco_Buffer);
  void v_ReadUserBlock(CT_Buffer* pco_Buffer) const;

  // ---- Life
  void v_Lock(unsigned n_Level, unsigned n_Tries);
  void v_BreakLock() {}
  void v_Flush();
  void v_Close();
  // The block space (CT_MatrixImp::b_Verify) and every row record against
  // the lists (b_VerifyRows); lock 3.
  bool b_Verify();
  // The first row whose record in the table file fails its check, 0 when
  // none does (CT_MatrixImp::n_FindBadRowRecord); lock 1.
  uint32_t n_FindBadRowRecord() const;
  // The row records carry checks (a pair of version 2 or later).
  bool b_HasRowChecks() const;

protected:
  explicit CT_KVTMatrix(CT_MatrixImp* pco_Imp) : m_pco_Imp(pco_Imp) {}
  // The common end of every factory: builds the pair over the two caches,
  // then creates it (pn_Columns and pn_UserRecordSize given) or reads its
  // header, and returns it at state 1, lock 0. Caches of a file kind are
  // locked and unlocked around it; tests hand in caches of their own.
  static CT_KVTMatrix sco_Build(std::unique_ptr<CT_Cache> pco_Data, std::unique_ptr<CT_Cache> pco_Table,
                                bool b_ReadOnly, const unsigned* pn_Columns, const unsigned* pn_UserRecordSize,
                                bool b_LockFiles);

private:
  enum et_Need
  {
    et_NeedRead,    // lock 1
    et_NeedWrite,   // writable, lock 2
    et_NeedFind,    // lock 1 unless read-only
    et_NeedVerify,  // lock 3
    et_NeedRebuild  // writable, lock 3
  };
  // The matrix, 32005 for an empty handle.
  CT_MatrixImp& o_Held() const;
  CT_MatrixImp& o_Check(et_Need eo_Need) const;
  // The matrix in the statistics (2) or learning (3) pass, else 32005.
  CT_MatrixImp& o_InPass(unsigned n_State) const;
  void v_CheckRow(const CT_MatrixImp& o_Imp, uint32_t n_Row) const;
  // 22 unless the features are 1 or more, distinct and below the column count.
  void v_CheckFeatures(const CT_MatrixImp& o_Imp, const uint32_t* pn_Features, unsigned n_Count) const;
  void v_DeleteRecord(uint32_t n_Row);

  CT_MatrixImp* m_pco_Imp = nullptr;
};
