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
// are seen. A pair left marked as changed by a writer that died is refused
// with 32002 by the factories and by every lock.
//
// Each call checks, in this order: state (32005), read-only (32006), lock
// level (32009), then its arguments. Rows count from 1; row 0 is refused
// like a row above the row count (32003). A refusal changes nothing. An add
// or delete that fails part-way on a write leaves no live row: the postings
// already appended are cleared again, the row record is written as deleted,
// and the first failure is thrown.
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

  CT_KVTMatrix() = default;
  CT_KVTMatrix(const CT_KVTMatrix&) = default;
  CT_KVTMatrix& operator=(const CT_KVTMatrix&) = default;
  ~CT_KVTMatrix() = default;

  // ---- Factories: an open matrix at lock level 0. File names: data, table.
  static CT_KVTMatrix sco_FileCreate(const std::u16string& o_Data, const std::u16string& o_Table, unsigned n_Columns,
                                     uint32_t n_DataCacheBytes, uint32_t n_TableCacheBytes,
                                     unsigned n_UserRecordSize);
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

  // ---- The 2048-byte user block of the data file
  void v_WriteUserBlock(const CT_Buffer* pco_Buffer);
  void v_ReadUserBlock(CT_Buffer* pco_Buffer) const;

  // ---- Life
  void v_Lock(unsigned n_Level, unsigned n_Tries);
  void v_BreakLock() {}
  void v_Flush();
  void v_Close();
  bool b_Verify();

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
    et_NeedRead,   // lock 1
    et_NeedWrite,  // writable, lock 2
    et_NeedFind,   // lock 1 unless read-only
    et_NeedVerify  // lock 3
  };
  // The matrix, 32005 for an empty handle.
  CT_MatrixImp& o_Held() const;
  CT_MatrixImp& o_Check(et_Need eo_Need) const;
  void v_CheckRow(const CT_MatrixImp& o_Imp, uint32_t n_Row) const;
  // 22 unless the features are 1 or more, distinct and below the column count.
  void v_CheckFeatures(const CT_MatrixImp& o_Imp, const uint32_t* pn_Features, unsigned n_Count) const;
  void v_DeleteRecord(uint32_t n_Row);

  CT_MatrixImp* m_pco_Imp = nullptr;
};
