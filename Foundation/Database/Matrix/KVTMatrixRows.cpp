// The engine's row operations: add, read, change and delete.
//
// A row is live while its user record holds a byte other than 0xFF. An add
// or delete that fails on a write part-way does not leave a half row behind
// that a find could meet: the add clears the postings it appended and writes
// its row record as deleted; each step of clearing a posting is tried
// twice, the delete goes on with the other features and writes the record
// as deleted all the same. The first failure is thrown afterwards.
#include "Foundation/Database/Matrix/KVTMatrix.h"

#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Database/Matrix/MatrixImp.h"
#include "Platform/Basis/Core/Assert.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

using namespace MatrixFormat;

namespace
{
// Runs f; a failure of the engine is kept in o_First (unless one is already
// there) instead of leaving. True when f ran through.
template <class F>
bool sb_Attempt(std::exception_ptr& o_First, F&& f)
{
  try
  {
    f();
    return true;
  }
  catch (const CT_ExcBase&)
  {
    if (!o_First)
      o_First = std::current_exception();
    return false;
  }
}

// sb_Attempt, and once more when it failed.
template <class F>
bool sb_Twice(std::exception_ptr& o_First, F&& f)
{
  return sb_Attempt(o_First, f) || sb_Attempt(o_First, f);
}

// Removes a posting the list is known to hold, each step tried twice: the
// value bits are cleared from the position found before the first try (a
// value cut by a block end may have been half cleared), then the count is
// lowered. Failures go to o_First.
void sv_RemoveKnownPosting(CT_MatrixImp& o_Imp, uint32_t n_Column, uint32_t n_Row, std::exception_ptr& o_First)
{
  uint32_t n_First = 0;
  st_ColumnCursor so_At;
  if (!sb_Attempt(o_First, [&] {
        n_First = o_Imp.n_GetListStart(n_Column);
        o_Imp.n_OpenCursor(so_At, n_First, 0, n_Row);
      }))
    return;
  if (!sb_Twice(o_First, [&] {
        st_ColumnCursor so_Cursor = so_At;
        o_Imp.v_ClearPosting(so_Cursor);
      }))
    return;
  sb_Twice(o_First, [&] {
    st_ColumnCursor so_Cursor;
    o_Imp.n_OpenCursor(so_Cursor, n_First, 2, 0);
    --so_Cursor.n_Count;
    o_Imp.v_StoreCursor(so_Cursor, n_Column);
  });
}

// A user record of 0xFF bytes only: the row is added as a deleted one.
bool sb_IsDeletedRecord(const CT_MatrixImp& o_Imp, const void* pv_UserRecord)
{
  const auto* pcb = static_cast<const uint8_t*>(pv_UserRecord);
  return o_Imp.n_GetUserRecordSize() != 0 &&
         std::all_of(pcb, pcb + o_Imp.n_GetUserRecordSize(), [](uint8_t b) { return b == 0xFF; });
}

void sv_WriteDeletedRecord(CT_MatrixImp& o_Imp, uint32_t n_Row, uint32_t n_WeightSum)
{
  const std::vector<uint8_t> ab_Deleted(o_Imp.n_GetUserRecordSize(), 0xFF);
  o_Imp.v_WriteRowRecord(n_Row, n_WeightSum, ab_Deleted.data());
}
}  // namespace

uint32_t CT_KVTMatrix::n4_Add(const uint32_t* pn_Features, unsigned n_Count, const void* pv_UserRecord)
{
  CT_MatrixImp& o_Imp = o_Check(et_NeedWrite);
  v_CheckFeatures(o_Imp, pn_Features, n_Count);
  const CT_MatrixImp::st_RowChange o_Change(o_Imp);
  // Room for one more page per list, so that a mapping or an image does not
  // have to grow in the middle of the row.
  // The row record's room is made first too: a record that could not be
  // written would read as zeros, a live row.
  const uint32_t n_End = o_Imp.n_GetSlot(sn_EndSlot);
  o_Imp.o_GetDataCache().v_Reserve(
    n_End, static_cast<uint32_t>(std::min<uint64_t>(uint64_t(n_Count) * sn_PageSize, sn_OffsetLimit - n_End)));
  const uint32_t n_RecordSize = o_Imp.n_GetRowRecordSize();
  const uint64_t n_Record = (uint64_t(o_Imp.n_GetRows()) + 1) * n_RecordSize;
  if (n_Record + n_RecordSize <= sn_OffsetLimit)
    o_Imp.o_GetTableCache().v_Reserve(static_cast<uint32_t>(n_Record), n_RecordSize);
  const uint32_t n_Row = o_Imp.n_TakeRow();

  std::exception_ptr o_First;
  unsigned n_Done = 0;
  uint32_t n_WeightSum = 0;
  while (n_Done < n_Count &&
         sb_Attempt(o_First, [&] { n_WeightSum += o_Imp.n_IndexRow(pn_Features + n_Done, 1, n_Row); }))
    ++n_Done;
  if (!o_First && sb_Attempt(o_First, [&] { o_Imp.v_WriteHeader(); }) &&
      sb_Attempt(o_First, [&] { o_Imp.v_WriteRowRecord(n_Row, n_WeightSum, pv_UserRecord); }))
  {
    QLX_ASSERT_EXPENSIVE(sb_IsDeletedRecord(o_Imp, pv_UserRecord) ||
                         o_Imp.b_IsValidRow(n_Row, pn_Features, n_Count, true));
    return n_Row;
  }

  for (unsigned n = 0; n < n_Done; ++n)
    sv_RemoveKnownPosting(o_Imp, pn_Features[n], n_Row, o_First);
  sb_Twice(o_First, [&] { o_Imp.v_WriteHeader(); });
  sb_Twice(o_First, [&] { sv_WriteDeletedRecord(o_Imp, n_Row, n_WeightSum); });
  std::rethrow_exception(o_First);
}

void CT_KVTMatrix::v_Read(uint32_t n_Row, void* pv_Buffer, uint32_t n_Length) const
{
  CT_MatrixImp& o_Imp = o_Check(et_NeedRead);
  v_CheckRow(o_Imp, n_Row);
  const uint32_t n_UserRecordSize = o_Imp.n_GetUserRecordSize();
  n_Length = std::min(n_Length, n_UserRecordSize);
  if (n_Length == 0)
    return;
  o_Imp.v_ReadUserRecord(n_Row, pv_Buffer, n_Length);
}

void CT_KVTMatrix::v_Change(uint32_t n_Row, const void* pv_UserRecord)
{
  CT_MatrixImp& o_Imp = o_Check(et_NeedWrite);
  v_CheckRow(o_Imp, n_Row);
  if (o_Imp.n_GetUserRecordSize() == 0)
    return;
  const CT_MatrixImp::st_RowChange o_Change(o_Imp);
  o_Imp.v_ChangeUserRecord(n_Row, pv_UserRecord);
}

void CT_KVTMatrix::v_DeleteRecord(uint32_t n_Row)
{
  CT_MatrixImp& o_Imp = o_Check(et_NeedWrite);
  const std::vector<uint8_t> ab_Deleted(o_Imp.n_GetUserRecordSize(), 0xFF);
  v_Change(n_Row, ab_Deleted.data());
}

void CT_KVTMatrix::v_Delete(const uint32_t* pn_Features, unsigned n_Count, uint32_t n_Row)
{
  if (n_Count == 0)
    sv_ThrowMatrix(CT_ExcBase::sn_BadArgument);
  CT_MatrixImp& o_Imp = o_Check(et_NeedWrite);
  v_CheckRow(o_Imp, n_Row);
  v_CheckFeatures(o_Imp, pn_Features, n_Count);
  const CT_MatrixImp::st_RowChange o_Change(o_Imp);
  // Every feature is checked before anything changes: a delete that would
  // stop at a later feature must not have cleared the earlier ones.
  for (unsigned n = 0; n < n_Count; ++n)
  {
    const uint32_t n_First = o_Imp.n_GetListStart(pn_Features[n]);
    if (n_First == 0)
      sv_ThrowMatrix(CT_ExcBase::sn_BadArgument);
    st_ColumnCursor so_Cursor;
    o_Imp.n_OpenCursor(so_Cursor, n_First, 0, n_Row);
  }

  std::exception_ptr o_First;
  for (unsigned n = 0; n < n_Count; ++n)
    sv_RemoveKnownPosting(o_Imp, pn_Features[n], n_Row, o_First);
  sb_Twice(o_First, [&] { o_Imp.v_WriteHeader(); });
  sb_Twice(o_First, [&] { v_DeleteRecord(n_Row); });
  if (o_First)
    std::rethrow_exception(o_First);
  QLX_ASSERT_EXPENSIVE(o_Imp.b_IsValidRow(n_Row, pn_Features, n_Count, false));
}

bool CT_KVTMatrix::b_RowExists(uint32_t n_Row) const
{
  CT_MatrixImp& o_Imp = o_Check(et_NeedRead);
  const uint32_t n_UserRecordSize = o_Imp.n_GetUserRecordSize();
  if (n_Row == 0 || n_Row > o_Imp.n_GetRows() || n_UserRecordSize == 0)
    return false;
  std::vector<uint8_t> ab_Record(n_UserRecordSize);
  o_Imp.v_ReadUserRecord(n_Row, ab_Record.data(), n_UserRecordSize);
  return std::any_of(ab_Record.begin(), ab_Record.end(), [](uint8_t b) { return b != 0xFF; });
}
