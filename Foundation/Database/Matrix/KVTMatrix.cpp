// The engine's handle: factories, the lock protocol with the update stamp,
// the checks every call makes, queries and the user block.
#include "Foundation/Database/Matrix/KVTMatrix.h"

#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Database/Matrix/FileIO.h"
#include "Foundation/Database/Matrix/MatrixImp.h"
#include "Foundation/Database/Matrix/MemIO.h"
#include "Foundation/Database/Matrix/RAMIO.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Strings/String.h"

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace MatrixFormat;

// Each factory pairs a data cache with a table cache of one kind and passes both to sco_Build,
// which creates or reads the header and returns a handle at state 1 without a lock level. From
// there v_Lock sets the level that o_Check compares with the need of a call, so callers lock first
// and then read or change. Queries that go through o_Held need only a handle that is not empty.
// Copied handles point to one CT_MatrixImp and so share its state, level and stamp: a lock taken
// through one counts for the others too.
CT_KVTMatrix CT_KVTMatrix::sco_Build(std::unique_ptr<CT_Cache> pco_Data, std::unique_ptr<CT_Cache> pco_Table,
                                     bool b_ReadOnly, const unsigned* pn_Columns, const unsigned* pn_UserRecordSize,
                                     bool b_LockFiles)
{
  auto pco_Imp = std::make_unique<CT_MatrixImp>(std::move(pco_Data), std::move(pco_Table));
  pco_Imp->b_ReadOnly = b_ReadOnly;
  // The column pointer alone selects creation, so whoever passes it must pass the record size
  // pointer too; both are dereferenced below.
  const bool b_Create = pn_Columns != nullptr;
  if (b_LockFiles)
  {
    if (b_Create)
      pco_Imp->v_LockFilesWrite(sn_FactoryTries);
    else
      pco_Imp->v_LockFilesRead(sn_FactoryTries);
  }
  if (b_Create)
    pco_Imp->v_InitHeader(*pn_Columns, *pn_UserRecordSize);
  else
  {
    // A writer that died in a row change: its journal takes it back, or
    // shows a reader the pair as it takes it back.
    if (!b_ReadOnly && pco_Imp->b_IsMarkedElsewhere())
    {
      pco_Imp->v_LockFilesWrite(sn_FactoryTries);
      pco_Imp->b_RollBack();
    }
    else if (b_ReadOnly)
      pco_Imp->b_ViewRolledBack();
    // Read only after the journal has been dealt with, so the header comes from the pair as taken
    // back and not from a half-made change.
    pco_Imp->v_ReadHeader();
  }
  // Needed even when b_LockFiles is false, because the roll-back branch may have taken the write
  // lock itself.
  pco_Imp->v_UnlockFiles();
  pco_Imp->n_State = 1;
  // Until here the unique_ptr frees the matrix if a step throws. From here only the raw pointer in
  // the handle holds it, and v_Close has to free it.
  return CT_KVTMatrix(pco_Imp.release());
}

CT_KVTMatrix CT_KVTMatrix::sco_FileCreate(const std::u16string& o_Data, const std::u16string& o_Table,
                                          unsigned n_Columns, uint32_t n_DataCacheBytes, uint32_t n_TableCacheBytes,
                                          unsigned n_UserRecordSize)
{
  auto pco_Data = std::make_unique<CT_FileIO>(o_Data, CT_Cache::et_Create, n_DataCacheBytes, true);
  auto pco_Table = std::make_unique<CT_FileIO>(o_Table, CT_Cache::et_Create, n_TableCacheBytes, false);
  return sco_Build(std::move(pco_Data), std::move(pco_Table), false, &n_Columns, &n_UserRecordSize, false);
}

bool CT_KVTMatrix::sb_IsMarked(const std::u16string& o_Data)
{
  const int h = ::open(CT_WinFile::so_GetSystemPath(CT_UString(o_Data)).c_str(), O_RDONLY | O_CLOEXEC);
  if (h < 0)
    return false;
  uint32_t n_Mark = 0;
  const bool b_Read = ::pread(h, &n_Mark, sizeof n_Mark, sn_ChangeMarkOffset) == static_cast<ssize_t>(sizeof n_Mark);
  ::close(h);
  // Any nonzero value counts as marked, so the byte order of the four bytes does not matter.
  return b_Read && n_Mark != 0;
}

CT_KVTMatrix CT_KVTMatrix::sco_FileOpen(const std::u16string& o_Data, const std::u16string& o_Table, bool b_ReadOnly,
                                        uint32_t n_DataCacheBytes, uint32_t n_TableCacheBytes)
{
  // A writer's open reads the pair under the shared open too: it writes
  // only under a write lock (taking back a dead writer's change locks for
  // writing), and opens for writing, each unshared, would exclude each
  // other when processes open the TM at once.
  auto pco_Data = std::make_unique<CT_FileIO>(o_Data, CT_Cache::et_Read, n_DataCacheBytes, true);
  auto pco_Table = std::make_unique<CT_FileIO>(o_Table, CT_Cache::et_Read, n_TableCacheBytes, false);
  if (!b_ReadOnly)
  {
    // Has to happen before the caches are moved into sco_Build, which may already need the write
    // lock for a roll-back.
    pco_Data->v_WriteAtLocks();
    pco_Table->v_WriteAtLocks();
  }
  return sco_Build(std::move(pco_Data), std::move(pco_Table), b_ReadOnly, nullptr, nullptr, false);
}

CT_KVTMatrix CT_KVTMatrix::sco_MemCreate(const std::u16string& o_Data, const std::u16string& o_Table,
                                         unsigned n_Columns, unsigned n_UserRecordSize)
{
  auto pco_Data = std::make_unique<CT_MemIO>(o_Data, CT_Cache::et_Create);
  auto pco_Table = std::make_unique<CT_MemIO>(o_Table, CT_Cache::et_Create);
  return sco_Build(std::move(pco_Data), std::move(pco_Table), false, &n_Columns, &n_UserRecordSize, true);
}

CT_KVTMatrix CT_KVTMatrix::sco_RAMCreate(const std::u16string& o_Data, const std::u16string& o_Table,
                                         unsigned n_Columns, unsigned n_UserRecordSize)
{
  auto pco_Data = std::make_unique<CT_RAMIO>(o_Data, CT_Cache::et_Create);
  auto pco_Table = std::make_unique<CT_RAMIO>(o_Table, CT_Cache::et_Create);
  return sco_Build(std::move(pco_Data), std::move(pco_Table), false, &n_Columns, &n_UserRecordSize, true);
}

CT_KVTMatrix CT_KVTMatrix::sco_MemOpen(const std::u16string& o_Data, const std::u16string& o_Table, bool b_ReadOnly)
{
  // b_ReadOnly acts twice: here it sets the mode of both caches, and through sco_Build it sets the
  // flag that o_Check and v_Lock test.
  const unsigned n_Mode = b_ReadOnly ? CT_Cache::et_Read : CT_Cache::et_ReadWrite;
  auto pco_Data = std::make_unique<CT_MemIO>(o_Data, n_Mode);
  auto pco_Table = std::make_unique<CT_MemIO>(o_Table, n_Mode);
  return sco_Build(std::move(pco_Data), std::move(pco_Table), b_ReadOnly, nullptr, nullptr, true);
}

CT_KVTMatrix CT_KVTMatrix::sco_RAMOpen(const std::u16string& o_Data, const std::u16string& o_Table, bool b_ReadOnly)
{
  const unsigned n_Mode = b_ReadOnly ? CT_Cache::et_Read : CT_Cache::et_ReadWrite;
  auto pco_Data = std::make_unique<CT_RAMIO>(o_Data, n_Mode);
  auto pco_Table = std::make_unique<CT_RAMIO>(o_Table, n_Mode);
  return sco_Build(std::move(pco_Data), std::move(pco_Table), b_ReadOnly, nullptr, nullptr, true);
}

// ---- Checks

CT_MatrixImp& CT_KVTMatrix::o_Check(et_Need eo_Need) const
{
  // Only state 1 passes, so ordinary calls are also refused while a statistics or learning pass
  // (state 2 or 3) is running.
  if (m_pco_Imp == nullptr || m_pco_Imp->n_State != 1)
    sv_ThrowMatrix(CT_ExcBase::sn_WrongState);
  CT_MatrixImp& o_Imp = *m_pco_Imp;
  unsigned n_Needed = 1;
  switch (eo_Need)
  {
  case et_NeedRead:
    break;
  case et_NeedWrite:
    // Tested before the level, so a write on a read-only matrix reports sn_ReadOnly even when no
    // lock is held.
    if (o_Imp.b_ReadOnly)
      sv_ThrowMatrix(CT_ExcBase::sn_ReadOnly);
    n_Needed = et_LockWrite;
    break;
  case et_NeedFind:
    // With a need of 0 the comparison below cannot fail, which lets a read-only matrix be searched
    // at any level.
    n_Needed = o_Imp.b_ReadOnly ? 0 : 1;
    break;
  case et_NeedVerify:
    // There is no read-only test here, but v_Lock refuses level 3 to a read-only matrix, so such a
    // call ends in sn_LockTooLow.
    n_Needed = et_LockExclusive;
    break;
  case et_NeedRebuild:
    if (o_Imp.b_ReadOnly)
      sv_ThrowMatrix(CT_ExcBase::sn_ReadOnly);
    n_Needed = et_LockExclusive;
    break;
  }
  // The levels are ordered numbers: level 3 also satisfies a write, which needs 2, while a rebuild
  // at level 2 is refused.
  if (o_Imp.n_Lock < n_Needed)
    sv_ThrowMatrix(CT_ExcBase::sn_LockTooLow);
  return o_Imp;
}

// Asks for exactly the given pass and tests the state alone, not the lock level.
CT_MatrixImp& CT_KVTMatrix::o_InPass(unsigned n_State) const
{
  if (m_pco_Imp == nullptr || m_pco_Imp->n_State != n_State)
    sv_ThrowMatrix(CT_ExcBase::sn_WrongState);
  return *m_pco_Imp;
}

void CT_KVTMatrix::v_CheckRow(const CT_MatrixImp& o_Imp, uint32_t n_Row) const
{
  // With no rows the valid range is empty, so every row number is refused.
  if (n_Row == 0 || n_Row > o_Imp.n_GetRows())
    sv_ThrowMatrix(CT_ExcBase::sn_ListEnds);
}

void CT_KVTMatrix::v_CheckFeatures(const CT_MatrixImp& o_Imp, const uint32_t* pn_Features, unsigned n_Count) const
{
  // More features than columns cannot be distinct. Refusing zero here also guarantees that back()
  // below has an element.
  if (n_Count == 0 || n_Count > o_Imp.n_GetColumns())
    sv_ThrowMatrix(CT_ExcBase::sn_BadArgument);
  // A copy is sorted, which leaves the caller's array in its order. With 4 columns, {2, 0, 2}
  // becomes {0, 2, 2} and fails on the equal neighbours; {1, 4} fails because its largest value,
  // 4, is not below 4.
  std::vector<uint32_t> an_Sorted(pn_Features, pn_Features + n_Count);
  std::sort(an_Sorted.begin(), an_Sorted.end());
  if (an_Sorted.back() >= o_Imp.n_GetColumns() ||
      std::adjacent_find(an_Sorted.begin(), an_Sorted.end()) != an_Sorted.end())
    sv_ThrowMatrix(CT_ExcBase::sn_BadArgument);
}

// ---- Queries

CT_MatrixImp& CT_KVTMatrix::o_Held() const
{
  if (m_pco_Imp == nullptr)
    sv_ThrowMatrix(CT_ExcBase::sn_WrongState);
  return *m_pco_Imp;
}

uint32_t CT_KVTMatrix::n4_QueryRows() const
{
  return o_Held().n_GetRows();
}

uint32_t CT_KVTMatrix::dt_QueryColumns() const
{
  return o_Held().n_GetColumns();
}

uint32_t CT_KVTMatrix::n_GetUserRecordSize() const
{
  return o_Held().n_GetUserRecordSize();
}

uint64_t CT_KVTMatrix::n_GetDataFileSize() const
{
  return o_Held().o_GetDataCache().vn_GetSize();
}

uint64_t CT_KVTMatrix::n_GetTableFileSize() const
{
  return o_Held().o_GetTableCache().vn_GetSize();
}

void CT_KVTMatrix::v_QueryStamp(uint32_t& n_Low, uint32_t& n_High) const
{
  // Fetched once, so both halves belong to the same stamp: 0x100000002 gives low 2 and high 1.
  const uint64_t n_Stamp = o_Held().n_GetStamp();
  n_Low = static_cast<uint32_t>(n_Stamp);
  n_High = static_cast<uint32_t>(n_Stamp >> 32);
}

CT_KVTMatrix::et_Lock CT_KVTMatrix::eo_GetLock() const
{
  return static_cast<et_Lock>(o_Held().n_Lock);
}

uint32_t CT_KVTMatrix::n_GetUsedColumns() const
{
  CT_MatrixImp& o_Imp = o_Check(et_NeedRead);
  // A list start of 0 means the column has no list; each comparison adds 1 or 0.
  uint32_t n_Used = 0;
  for (uint32_t n_Column = 0; n_Column < o_Imp.n_GetColumns(); ++n_Column)
    n_Used += o_Imp.n_GetListStart(n_Column) != 0;
  return n_Used;
}

uint32_t CT_KVTMatrix::n_GetWeight(uint32_t n_Column) const
{
  CT_MatrixImp& o_Imp = o_Check(et_NeedFind);
  const uint32_t n_First = o_Imp.n_GetListStart(n_Column);
  if (n_First == 0)
    return 0xFFFFFFFF;
  // The width is stored with the list, so a cursor is opened at its first block just to obtain it.
  st_ColumnCursor so_Cursor;
  o_Imp.n_OpenCursor(so_Cursor, n_First, 1, 0);
  return so_Cursor.n_Width;
}

// ---- User block

void CT_KVTMatrix::v_WriteUserBlock(const CT_Buffer* pco_Buffer)
{
  CT_MatrixImp& o_Imp = o_Check(et_NeedWrite);
  const unsigned n_Size = pco_Buffer->n_GetSize();
  // Checked before the change begins, so a block that is too long leaves the matrix unmarked and
  // unchanged.
  if (n_Size > sn_UserBlockSize)
    sv_ThrowMatrix(CT_ExcBase::sn_UserBlockTooLong);
  // An empty buffer does not clear the block; the old content stays.
  if (n_Size == 0)
    return;
  // Declared before the change begins and alive until the function ends, so its destructor runs
  // after the write, also when the write throws.
  const CT_MatrixImp::st_RowChange o_Change(o_Imp);
  o_Imp.v_BeginChange();
  // The old bytes must be kept before the next line overwrites them. Only n_Size bytes are
  // replaced: writing 100 bytes leaves bytes 100 to 2047 of the block as they were.
  o_Imp.v_KeepData(sn_UserBlockOffset, n_Size);
  o_Imp.o_GetDataCache().v_WriteBytes(sn_UserBlockOffset, pco_Buffer->pcv_GetData(), n_Size);
}

void CT_KVTMatrix::v_ReadUserBlock(CT_Buffer* pco_Buffer) const
{
  CT_MatrixImp& o_Imp = o_Check(et_NeedRead);
  // The full block is read whatever length was last written, so the caller also receives what lies
  // behind a shorter write.
  uint8_t ab_Block[sn_UserBlockSize];
  o_Imp.o_GetDataCache().v_ReadBytes(sn_UserBlockOffset, ab_Block, sn_UserBlockSize);
  pco_Buffer->v_Set(ab_Block, sn_UserBlockSize, 32);
}

// ---- Life

void CT_KVTMatrix::v_Lock(unsigned n_Level, unsigned n_Tries)
{
  if (m_pco_Imp == nullptr || m_pco_Imp->n_State == 0)
    sv_ThrowMatrix(CT_ExcBase::sn_WrongState);
  CT_MatrixImp& o_Imp = *m_pco_Imp;
  // Refused before the present lock is released, so the caller keeps the level it had.
  if (o_Imp.b_ReadOnly && (n_Level == et_LockWrite || n_Level == et_LockExclusive))
    sv_ThrowMatrix(CT_ExcBase::sn_BadArgument);
  // Asking for the level already held does not look at the stamp again, and a level above 3 is
  // ignored without an error.
  if (n_Level == o_Imp.n_Lock || n_Level > et_LockExclusive)
    return;
  // Going from read to write passes through a moment without a lock in which another process may
  // change the pair; the stamp comparison below notices that. The level drops to 0 at once, so a
  // failed attempt leaves 0 and not the old level.
  if (o_Imp.n_Lock != et_LockNone)
  {
    o_Imp.v_UnlockFiles();
    o_Imp.n_Lock = et_LockNone;
  }
  // Every lock looks at the files as they are; what a view showed is read
  // anew.
  bool b_Reread = o_Imp.b_DropView();
  if (n_Level == et_LockNone)
    return;
  // Levels 2 and 3 take the same file lock; they differ only in what o_Check allows afterwards.
  if (n_Level == et_LockRead)
    o_Imp.v_LockFilesRead(n_Tries);
  else
    o_Imp.v_LockFilesWrite(n_Tries);
  // A pair that cannot be taken over is not kept locked: its files are let
  // go and the level stays 0.
  try
  {
    // A dead writer's row changes: a writer puts the journal's bytes back,
    // a reader (who may not write) reads the pair as if it had.
    if (n_Level != et_LockRead)
      o_Imp.b_RollBack();
    else if (o_Imp.b_ViewRolledBack())
      b_Reread = true;
    // Read after the roll-back, which may have changed the files.
    const uint64_t n_Stamp = o_Imp.n_ReadStamp();
    if (n_Stamp != o_Imp.n_GetStamp() || b_Reread)
    {
      // Both caches are emptied before the header is read, as it could otherwise come from a stale
      // page.
      o_Imp.o_GetDataCache().v_Invalidate();
      o_Imp.o_GetTableCache().v_Invalidate();
      o_Imp.v_ReadHeader();
    }
    if (n_Level != et_LockRead)
    {
      // The stamp rises with the lock itself, whether or not a change follows. If this matrix last
      // saw 7 and the file holds 9, the header is read again and 10 is written; a process that
      // remembers 9 then rereads at its next lock.
      o_Imp.v_SetStamp(o_Imp.n_GetStamp() + 1);
      o_Imp.v_WriteStamp();
    }
  }
  catch (...)
  {
    // A failure while unlocking is swallowed so that the throw below passes on the first error,
    // the one that explains why the lock failed.
    try
    {
      o_Imp.v_UnlockFiles();
    }
    catch (...)
    {
    }
    throw;
  }
  // Set last, so no call passes o_Check on a lock that was only partly taken over.
  o_Imp.n_Lock = n_Level;
}

void CT_KVTMatrix::v_Flush()
{
  if (m_pco_Imp != nullptr)
    m_pco_Imp->v_FlushFiles();
}

void CT_KVTMatrix::v_Close()
{
  if (m_pco_Imp == nullptr)
    return;
  // Ownership is taken and the handle emptied before closing, so the matrix is freed even if
  // closing throws, and a second call does nothing. Copies of the handle still hold the old
  // pointer and must not be used afterwards.
  std::unique_ptr<CT_MatrixImp> pco_Imp(m_pco_Imp);
  m_pco_Imp = nullptr;
  pco_Imp->v_Close();
}

uint32_t CT_KVTMatrix::n_FindBadRowRecord() const
{
  return o_Check(et_NeedRead).n_FindBadRowRecord();
}

bool CT_KVTMatrix::b_HasRowChecks() const
{
  return o_Held().b_HasRowChecks();
}

bool CT_KVTMatrix::b_Verify()
{
  CT_MatrixImp& o_Imp = o_Check(et_NeedVerify);
  // The row check is skipped when the block space already fails, so false does not tell which of
  // the two found the damage.
  return o_Imp.b_Verify() && o_Imp.b_VerifyRows();
}
