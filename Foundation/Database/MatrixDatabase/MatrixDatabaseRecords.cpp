// CT_MatrixDatabase: adding, deleting, updating and reading records, and
// the fuzzy find (the contract is in MatrixDatabase.h).
#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Database/Matrix/KVTMatrix.h"
#include "Foundation/Database/Matrix/MatrixImp.h"
#include "Foundation/Database/Matrix/SentenceMatrix.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

// The identity index's "key not there": what a delete meets when the
// entry is gone already.
constexpr uint32_t sn_KeyMissing = 31105;

bool sb_PendingIs(uint32_t n_Code)
{
  const st_Error* pso = o_Errors.pso_GetError();
  return pso != nullptr && pso->n_Code == n_Code;
}

// A record the fuzzy index has no row for yet (row 0, or past its rows).
bool sb_IsPastRows(unsigned n_Row, unsigned n_Rows)
{
  return n_Row == 0 || n_Row > n_Rows;
}

// A pending delete's head: the old record's id and the new record's (0 for
// none), little-endian, before the old record's bytes.
constexpr unsigned sn_PendingDeleteHead = 8;

uint32_t sn_ReadU32(const unsigned char* pcb)
{
  return uint32_t{pcb[0]} | uint32_t{pcb[1]} << 8 | uint32_t{pcb[2]} << 16 | uint32_t{pcb[3]} << 24;
}
}  // namespace

uint32_t CT_MatrixDatabase::n_AddRow(const CT_MatrixRecord* pcco_Record, unsigned n_Reference)
{
  if (const CT_TokenArray* pcco_Tokens = pcco_Record->vpcco_GetMatrixTokens())
    return m_pco_Matrix->vn_Add(pcco_Tokens, n_Reference);
  return m_pco_Matrix->vn_Add(pcco_Record->vpcco_GetMatrixString(), n_Reference);
}

void CT_MatrixDatabase::v_DeleteRow(const CT_MatrixRecord* pcco_Record, unsigned n_Row)
{
  if (const CT_TokenArray* pcco_Tokens = pcco_Record->vpcco_GetMatrixTokens())
    m_pco_Matrix->vv_Delete(pcco_Tokens, n_Row);
  else
    m_pco_Matrix->vv_Delete(pcco_Record->vpcco_GetMatrixString(), n_Row);
}

template <class F>
bool CT_MatrixDatabase::b_UnderMatrixLock(et_Lock eo_Level, F&& f)
{
  et_Lock eo_Previous;
  if (!b_LockMatrix(eo_Level, &eo_Previous))
    return false;
  f();
  v_UnlockMatrix(eo_Previous);
  if (!o_Errors.b_IsPending())
    return true;
  QLX_ADD_LOCATION();
  return false;
}

unsigned CT_MatrixDatabase::n_FindDamagedRowRecord()
{
  if (b_RefuseForIndexDamage() || !m_pco_Matrix || !m_pco_Matrix->b_IsOpen())
    return 0;
  unsigned n_Row = 0;
  if (!b_UnderMatrixLock(CT_DatabaseFile::et_LockRead, [&] { n_Row = m_pco_Matrix->n_FindBadRowRecord(); }))
    QLX_ADD_LOCATION();
  return n_Row;
}

bool CT_MatrixDatabase::b_HasRowChecks() const
{
  return m_pco_Matrix && m_pco_Matrix->b_IsOpen() && m_pco_Matrix->b_HasRowChecks();
}

bool CT_MatrixDatabase::b_TakeBackUnfinishedAdd(bool b_RowPartials)
{
  // A replace's new record, stored without its key, is no unfinished add:
  // the pending delete files it first.
  if (!b_FinishPendingDelete(b_RowPartials))
    return false;
  // A scratch set was never another writer's, and its own failed adds were
  // undone on the spot.
  if (!m_pco_IdentityMap || !m_pco_Matrix || (m_b_Scratch && !m_b_StoreGroup))
    return true;
  const std::unique_ptr<CT_MatrixRecord> po = vpo_NewRecord();
  if (!po)
    return true;
  // A take-back may bare a large import's partial adds: a second look.
  for (unsigned n_Look = 0; n_Look < 2; ++n_Look)
  {
    const unsigned n_Last = m_pco_DataFile->vn_GetLastRecordId();
    if (n_Last == 0)
      return true;
    unsigned n_Rows = 0;
    if (!b_UnderMatrixLock(CT_DatabaseFile::et_LockRead, [&] { n_Rows = m_pco_Matrix->n_GetRows(); }))
      return false;
    po->vv_Get(n_Last);
    if (o_Errors.b_IsPending())
      return false;
    // A record with an earlier row has adds after it, each of which looked.
    // Row 0 is a partial add that no row was asked for yet.
    const unsigned n_Row = po->vn_GetMatrixRow();
    const bool b_Unrowed = n_Row == 0;
    if (!b_Unrowed && n_Row < n_Rows)
      return true;
    if (b_IsFiled(po->vpcco_GetIdentityKey(), n_Last))
      return !o_Errors.b_IsPending() &&
             ((!b_Unrowed && n_Row == n_Rows) || !b_RowPartials || b_RowPartialAdds(po.get()));
    // Row first: a kill between the two leaves a record whose row is gone,
    // which the next add takes back in turn.
    bool b_RowThere = false;
    if (!b_Unrowed &&
        !b_UnderMatrixLock(CT_DatabaseFile::et_LockRead, [&] { b_RowThere = m_pco_Matrix->b_RowExists(n_Row); }))
      return false;
    if (b_RowThere && !b_UnderMatrixLock(CT_DatabaseFile::et_LockWrite, [&] { v_DeleteRow(po.get(), n_Row); }))
      return false;
    po->vv_Delete();
    if (o_Errors.b_IsPending())
      return false;
  }
  return true;
}

bool CT_MatrixDatabase::b_RowPartialAdds(CT_MatrixRecord* pco)
{
  // The fuzzy index stays write-locked across the rows: a lock, flush and
  // unlock per row would cost many times the rows themselves.
  et_Lock eo_Previous;
  if (!b_LockMatrix(CT_DatabaseFile::et_LockWrite, &eo_Previous))
    return false;
  const bool b_Done = b_RowPartialAddsLocked(pco);
  v_UnlockMatrix(eo_Previous);
  return b_Done && !o_Errors.b_IsPending();
}

bool CT_MatrixDatabase::b_RowPartialAddsLocked(CT_MatrixRecord* pco)
{
  unsigned n_Rows = 0;
  if (!b_UnderMatrixLock(CT_DatabaseFile::et_LockRead, [&] { n_Rows = m_pco_Matrix->n_GetRows(); }))
    return false;
  std::vector<unsigned> an_Ids;
  CT_Buffer o_Bytes;
  for (unsigned n_Id = m_pco_DataFile->vn_GetNextRecord(0, &o_Bytes, 0); n_Id != 0;
       n_Id = m_pco_DataFile->vn_GetNextRecord(n_Id, &o_Bytes, 0))
  {
    pco->vv_SetRecord(&o_Bytes);
    if (o_Errors.b_IsPending())
      return false;
    if (pco->vn_GetMatrixRow() > n_Rows || pco->vn_GetMatrixRow() == 0)
      an_Ids.push_back(n_Id);
  }
  if (o_Errors.b_IsPending())
    return false;
  // Each record carries the row it is about to get before it gets it: a
  // kill between the two leaves it past the rows, to be given one again.
  // The records of a batch take their rows in one group of the data file
  // (one commit, synced once: a kill leaves all of them carrying their
  // rows or none), then get them in turn; a record whose row moved since
  // (one before it had no features) takes the right one alone.
  for (size_t n_First = 0; n_First < an_Ids.size(); n_First += sn_CatchUpBatch)
  {
    const size_t n_End = std::min(an_Ids.size(), n_First + sn_CatchUpBatch);
    m_pco_DataFile->vv_BeginGroup();
    for (size_t k = n_First; k < n_End && !o_Errors.b_IsPending(); ++k)
    {
      pco->vv_Get(an_Ids[k]);
      const auto n_Row = static_cast<unsigned>(n_Rows + 1 + (k - n_First));
      if (!o_Errors.b_IsPending() && pco->vn_GetMatrixRow() != n_Row)
      {
        pco->vv_SetMatrixRow(n_Row);
        pco->vv_Update();
      }
    }
    if (o_Errors.b_IsPending())
    {
      // The group's end commits nothing once a write failed; the error
      // that stopped it stays the one reported.
      const CT_SavedError o_Saved;
      m_pco_DataFile->vv_EndGroup();
      o_Saved.v_Restore();
      return false;
    }
    m_pco_DataFile->vv_EndGroup();
    // The words the batch's rows add reach the word list once, at the
    // batch's end, as its rows' numbers did (each row's are secured before
    // the row is stored).
    if (!m_pco_Matrix->vb_HoldFeatures(true))
      return false;
    bool b_Given = true;
    for (size_t k = n_First; k < n_End && b_Given; ++k)
      b_Given = b_GiveRow(pco, an_Ids[k], &n_Rows);
    if (!b_Given)
    {
      const CT_SavedError o_Saved;
      m_pco_Matrix->vb_HoldFeatures(false);
      o_Saved.v_Restore();
      return false;
    }
    if (!m_pco_Matrix->vb_HoldFeatures(false))
      return false;
  }
  return true;
}

bool CT_MatrixDatabase::b_GiveRow(CT_MatrixRecord* pco, unsigned n_Id, unsigned* pn_Rows)
{
  pco->vv_Get(n_Id);
  if (o_Errors.b_IsPending())
    return false;
  if (pco->vn_GetMatrixRow() != *pn_Rows + 1)
  {
    pco->vv_SetMatrixRow(*pn_Rows + 1);
    pco->vv_Update();
    if (o_Errors.b_IsPending())
      return false;
  }
  if (b_UnderMatrixLock(CT_DatabaseFile::et_LockWrite, [&] { n_AddRow(pco, n_Id); }))
  {
    ++*pn_Rows;
    return true;
  }
  // A unit without features has no row: it goes, as a rebuild drops it.
  if (!sb_PendingIs(CT_SentenceMatrix::sn_ErrorNoFeatures))
    return false;
  o_Errors.v_ClearError();
  m_pco_IdentityMap->v_DeleteReference(pco->vpcco_GetIdentityKey(), n_Id);
  if (!o_Errors.b_IsPending())
    pco->vv_Delete();
  return !o_Errors.b_IsPending();
}

void CT_MatrixDatabase::vv_AddRecord(CT_MatrixRecord* pco_Record)
{
  if (b_RefuseForIdentityDamage() || !b_Lock(CT_DatabaseFile::et_LockWrite))
    return QLX_ADD_LOCATION();
  if (m_b_StoreGroup)
    return v_AddToStoreGroup(pco_Record);
  if (!b_TakeBackUnfinishedAdd(true))
  {
    QLX_ADD_LOCATION();
    return v_UnlockDataFile();
  }
  // Rows are never reused: the new row is the count + 1, and the record
  // carries it from its first write on. Every writer holds the data-file
  // lock, so the count stays until the row is added; the fuzzy index is
  // write-locked only while its row is added, and a writer killed at any
  // other point leaves it sound.
  unsigned n_Row = 0;
  if (m_pco_Matrix && !b_UnderMatrixLock(CT_DatabaseFile::et_LockRead, [&] { n_Row = m_pco_Matrix->n_GetRows() + 1; }))
  {
    QLX_ADD_LOCATION();
    return v_UnlockDataFile();
  }
  const unsigned n_Reference = pco_Record->vn_Add(n_Row);
  if (o_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    return v_UnlockDataFile();
  }
  // Undo, last step first: what was done goes again, and the caller sees
  // the failure that started it.
  const auto v_Undo = [&](bool b_RowAdded) {
    QLX_ADD_LOCATION();
    const CT_SavedError o_Saved;
    if (b_RowAdded)
      b_UnderMatrixLock(CT_DatabaseFile::et_LockWrite, [&] { v_DeleteRow(pco_Record, n_Row); });
    pco_Record->vv_Delete();
    o_Saved.v_Restore(true);
    QLX_ADD_LOCATION();
    v_UnlockDataFile();
  };
  if (m_pco_Matrix && !b_UnderMatrixLock(CT_DatabaseFile::et_LockWrite, [&] { n_AddRow(pco_Record, n_Reference); }))
    return v_Undo(false);
  if (m_pco_IdentityMap)
  {
    m_pco_IdentityMap->v_AddReference(pco_Record->vpcco_GetIdentityKey(), n_Reference);
    if (o_Errors.b_IsPending())
      return v_Undo(m_pco_Matrix != nullptr);
  }
  v_UnlockDataFile();
}

bool CT_MatrixDatabase::b_HasKey(const CT_MatrixRecord* pcco_Record)
{
  if (const CT_TokenArray* pcco_Tokens = pcco_Record->vpcco_GetMatrixTokens())
    return m_pco_Matrix->vb_HasKey(pcco_Tokens);
  return m_pco_Matrix->vb_HasKey(pcco_Record->vpcco_GetMatrixString());
}

void CT_MatrixDatabase::v_AddToStoreGroup(CT_MatrixRecord* pco_Record)
{
  // Its row comes at the group's end: a record without features, which
  // would get none there, is refused now (32013), as an add outside a
  // group refuses it, never taken as stored and dropped at the end.
  if (m_pco_Matrix && !b_UnderMatrixLock(CT_DatabaseFile::et_LockWrite, [&] { b_HasKey(pco_Record); }))
    return v_UnlockDataFile();
  const unsigned n_Reference = pco_Record->vn_Add(m_n_StoreNextRow);
  if (!o_Errors.b_IsPending() && m_pco_IdentityMap)
  {
    m_pco_IdentityMap->v_AddReference(pco_Record->vpcco_GetIdentityKey(), n_Reference);
    if (o_Errors.b_IsPending())
    {
      const CT_SavedError o_Saved;
      pco_Record->vv_Delete();
      o_Saved.v_Restore(true);
    }
  }
  if (o_Errors.b_IsPending())
    QLX_ADD_LOCATION();
  else
  {
    m_an_StoreIds.push_back(n_Reference);
    ++m_n_StoreNextRow;
  }
  v_UnlockDataFile();
}

void CT_MatrixDatabase::v_BeginStoreGroup()
{
  QLX_RETURN_IF_ERROR();
  const bool b_Matrix = m_pco_Matrix != nullptr;
  vv_Lock(CT_DatabaseFile::et_LockWrite, b_Matrix ? 1 : 0, 1);
  QLX_RETURN_IF_ERROR();
  unsigned n_Rows = 0;
  // The words the group's records bring are numbered as each is added (it
  // is refused without features) and reach the word list once, at the
  // end, as an import's do: nobody reads the list without the fuzzy index,
  // which the group holds for writing, and each row's numbers are secured
  // before the row is stored, so a kill loses none that a row holds.
  if (b_TakeBackUnfinishedAdd(true) &&
      (!b_Matrix || (b_UnderMatrixLock(CT_DatabaseFile::et_LockRead, [&] { n_Rows = m_pco_Matrix->n_GetRows(); }) &&
                     m_pco_Matrix->vb_HoldFeatures(true))))
  {
    v_BeginAddGroup();
    m_b_StoreGroup = true;
    m_an_StoreIds.clear();
    m_n_StoreNextRow = b_Matrix ? n_Rows + 1 : 0;
    return;
  }
  QLX_ADD_LOCATION();
  const CT_SavedError o_Saved;
  vv_Unlock(b_Matrix ? 1 : 0, 1);
  o_Saved.v_Restore();
}

void CT_MatrixDatabase::v_EndStoreGroup()
{
  if (!m_b_StoreGroup)
    return;
  m_b_StoreGroup = false;
  const bool b_Matrix = m_pco_Matrix != nullptr;
  v_EndAddGroup();
  const std::unique_ptr<CT_MatrixRecord> po = b_Matrix ? vpo_NewRecord() : nullptr;
  if (!o_Errors.b_IsPending() && po)
  {
    // Each record carries its row already, and was keyed when added. The
    // group's rows are one row change of the fuzzy index: its journal takes
    // them back together should the process die in them (the records, past
    // the rows, get theirs at the next open), and the index's files are
    // handed to the system once, not after every row.
    unsigned n_Rows = m_n_StoreNextRow - static_cast<unsigned>(m_an_StoreIds.size()) - 1;
    CT_MatrixImp* pco_Imp = m_pco_Matrix->pcco_GetKVTMatrix()->pcco_GetMatrixImp();
    std::optional<CT_MatrixImp::st_RowChange> o_Rows;
    if (pco_Imp != nullptr)
      o_Rows.emplace(*pco_Imp);
    bool b_Given = true;
    for (auto it = m_an_StoreIds.begin(); b_Given && it != m_an_StoreIds.end(); ++it)
      b_Given = b_GiveRow(po.get(), *it, &n_Rows);
  }
  if (b_Matrix)
  {
    // The word list is written whatever came before; an earlier error
    // stays the one told.
    const CT_SavedError o_Saved;
    m_pco_Matrix->vb_HoldFeatures(false);
    o_Saved.v_Restore();
  }
  m_an_StoreIds.clear();
  if (o_Errors.b_IsPending())
    QLX_ADD_LOCATION();
  const CT_SavedError o_Saved;
  vv_Unlock(b_Matrix ? 1 : 0, 1);
  o_Saved.v_Restore();
}

void CT_MatrixDatabase::vv_DeleteRecord(CT_MatrixRecord* pco_Record)
{
  if (b_RefuseForIdentityDamage() || !b_Lock(CT_DatabaseFile::et_LockWrite))
    return QLX_ADD_LOCATION();
  const unsigned n_Row = pco_Record->vn_GetMatrixRow();
  const unsigned n_Reference = pco_Record->n_GetReference();
  const auto v_Stop = [&] {
    QLX_ADD_LOCATION();
    v_UnlockDataFile();
  };
  if (!b_FinishPendingDelete(true))
    return v_Stop();
  // A record whose row is gone (a delete that stopped after the row, or a
  // damaged index) still loses the rest, so it is found no more.
  bool b_RowGone = false;
  if (m_pco_Matrix &&
      !b_UnderMatrixLock(CT_DatabaseFile::et_LockRead, [&] { b_RowGone = !m_pco_Matrix->b_RowExists(n_Row); }))
    return v_Stop();
  // The delete is written down first: a kill from here on leaves it to the
  // next writer (or open) to finish, never a record without its key.
  if (!b_WritePendingDelete(pco_Record, 0))
    return v_Stop();
  // A failure before the record goes puts back what went: the delete is
  // then as if not begun.
  const auto v_Undo = [&] {
    QLX_ADD_LOCATION();
    const CT_SavedError o_Saved;
    m_pco_DataFile->vv_DeleteResource(sn_PendingDeleteResource);
    o_Saved.v_Restore();
    v_UnlockDataFile();
  };
  if (m_pco_IdentityMap)
  {
    m_pco_IdentityMap->v_DeleteReference(pco_Record->vpcco_GetIdentityKey(), n_Reference);
    if (b_RowGone && sb_PendingIs(sn_KeyMissing))
      o_Errors.v_ClearError();
    if (o_Errors.b_IsPending())
      return v_Undo();
  }
  if (m_pco_Matrix && !b_RowGone &&
      !b_UnderMatrixLock(CT_DatabaseFile::et_LockWrite, [&] { v_DeleteRow(pco_Record, n_Row); }))
  {
    // The row stays: so does the identity entry.
    if (m_pco_IdentityMap)
    {
      const CT_SavedError o_Saved;
      m_pco_IdentityMap->v_AddReference(pco_Record->vpcco_GetIdentityKey(), n_Reference);
      o_Saved.v_Restore();
    }
    return v_Undo();
  }
  // The record goes with the pending delete, in one commit (one already
  // gone is no error).
  if (!b_FinishPendingDelete(true, pco_Record))
    return v_Stop();
  pco_Record->v_SetReference(0);
  if (b_RowGone)
  {
    o_Errors.v_SetErrorText(sn_RowDeleted, u"Matrix row has been already deleted");
    QLX_ADD_LOCATION();
  }
  v_UnlockDataFile();
}

bool CT_MatrixDatabase::b_WritePendingDelete(const CT_MatrixRecord* pcco_Old, unsigned n_New)
{
  CT_Buffer o_Pending;
  unsigned char ab_Head[sn_PendingDeleteHead];
  const unsigned n_Old = pcco_Old->n_GetReference();
  for (unsigned n = 0; n < 4; ++n)
  {
    ab_Head[n] = static_cast<unsigned char>(n_Old >> 8 * n);
    ab_Head[4 + n] = static_cast<unsigned char>(n_New >> 8 * n);
  }
  o_Pending.v_Append(ab_Head, sizeof ab_Head);
  o_Pending.v_Append(pcco_Old->pcco_GetRecord()->pcv_GetData(), pcco_Old->n_GetLength());
  m_pco_DataFile->vv_AddResource(sn_PendingDeleteResource, &o_Pending);
  return !o_Errors.b_IsPending();
}

void CT_MatrixDatabase::vv_ReplaceRecord(CT_MatrixRecord* pco_Old, CT_MatrixRecord* pco_New)
{
  if (m_b_StoreGroup)
  {
    CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_InvalidParameter, std::string());
    return QLX_ADD_LOCATION();
  }
  if (b_RefuseForIdentityDamage() || !b_Lock(CT_DatabaseFile::et_LockWrite))
    return QLX_ADD_LOCATION();
  const auto v_Stop = [&] {
    QLX_ADD_LOCATION();
    v_UnlockDataFile();
  };
  // What an earlier writer left comes first: the new record's row must be
  // the last one.
  if (!b_TakeBackUnfinishedAdd(true))
    return v_Stop();
  // The new record gets its row only after the commit: one without
  // features, which could get none, is refused before anything changes.
  unsigned n_Row = 0;
  if (m_pco_Matrix && !b_UnderMatrixLock(CT_DatabaseFile::et_LockWrite, [&] {
        if (b_HasKey(pco_New))
          n_Row = m_pco_Matrix->n_GetRows() + 1;
      }))
    return v_Stop();
  // One commit: the new record in, the old one out, and what the indexes
  // still owe for them.
  const unsigned n_OldReference = pco_Old->n_GetReference();
  m_pco_DataFile->vv_BeginGroup();
  const unsigned n_NewReference = pco_New->vn_Add(n_Row);
  if (!o_Errors.b_IsPending())
    pco_Old->vv_Delete();
  if (!o_Errors.b_IsPending())
  {
    pco_Old->v_SetReference(n_OldReference);
    b_WritePendingDelete(pco_Old, n_NewReference);
  }
  // A group that ends with an error pending is dropped whole.
  m_pco_DataFile->vv_EndGroup();
  if (o_Errors.b_IsPending())
  {
    pco_Old->v_SetReference(n_OldReference);
    pco_New->v_SetReference(0);
    return v_Stop();
  }
  pco_Old->v_SetReference(n_OldReference);
  if (!b_FinishPendingDelete(true, pco_Old, pco_New))
    return v_Stop();
  pco_Old->v_SetReference(0);
  v_UnlockDataFile();
}

bool CT_MatrixDatabase::b_ReadPendingDelete(unsigned* pn_Old, unsigned* pn_New, CT_Buffer* pco_Bytes)
{
  *pn_Old = *pn_New = 0;
  if (!m_pco_DataFile || !m_pco_DataFile->vb_HasResource(sn_PendingDeleteResource))
    return false;
  CT_Buffer o_Pending;
  m_pco_DataFile->vv_GetResource(sn_PendingDeleteResource, &o_Pending);
  if (o_Errors.b_IsPending())
    return false;
  const auto* pcb = static_cast<const unsigned char*>(o_Pending.pcv_GetData());
  if (o_Pending.n_GetSize() < sn_PendingDeleteHead)
  {
    o_Errors.v_SetErrorText(CT_DatabaseError::sn_Damaged,
                            CT_DatabaseError::so_Format(CT_DatabaseError::sn_Damaged,
                                                        m_pco_DataFile->vpcco_GetFile()->o_GetPath().o_GetText()));
    QLX_ADD_LOCATION();
    return false;
  }
  *pn_Old = sn_ReadU32(pcb);
  *pn_New = sn_ReadU32(pcb + 4);
  if (pco_Bytes)
    pco_Bytes->v_Set(pcb + sn_PendingDeleteHead, o_Pending.n_GetSize() - sn_PendingDeleteHead,
                     pco_Bytes->n_GetGrowth());
  return true;
}

bool CT_MatrixDatabase::b_FinishPendingDelete(bool b_Rows, const CT_MatrixRecord* pcco_Old, CT_MatrixRecord* pco_New)
{
  unsigned n_Old = 0, n_New = 0;
  CT_Buffer o_Bytes;
  if (!b_ReadPendingDelete(&n_Old, &n_New, &o_Bytes))
    return !o_Errors.b_IsPending();
  // The old record as stored, while it is there: a plain delete's until it
  // goes at the end. A replace deletes it in the commit that stores the
  // note, so one still there is not the record the note names: only the
  // new record is finished then.
  CT_Buffer o_Stored;
  bool b_OldThere = false;
  if (n_Old != 0)
  {
    m_pco_DataFile->vv_GetRecord(n_Old, &o_Stored);
    b_OldThere = !o_Errors.b_IsPending();
    if (sb_PendingIs(CT_DatabaseError::sn_NoRecord))
      o_Errors.v_ClearError();
    if (o_Errors.b_IsPending())
      return false;
  }
  const bool b_DropOld = n_New == 0 || !b_OldThere;
  // The records: the caller's, else made from the data file (or the note).
  std::unique_ptr<CT_MatrixRecord> po_Old, po_New;
  if (pcco_Old == nullptr)
  {
    if (!(po_Old = vpo_NewRecord()))
      return true;
    po_Old->vv_SetRecord(b_OldThere ? &o_Stored : &o_Bytes);
    po_Old->v_SetReference(n_Old);
    pcco_Old = po_Old.get();
  }
  if (pco_New == nullptr && n_New != 0)
  {
    if (!(po_New = vpo_NewRecord()))
      return true;
    po_New->vv_Get(n_New);
    pco_New = po_New.get();
    // Gone since (a damaged file read past): nothing to file for it.
    if (sb_PendingIs(CT_DatabaseError::sn_NoRecord))
    {
      o_Errors.v_ClearError();
      n_New = 0;
    }
  }
  if (o_Errors.b_IsPending())
    return false;
  // The keys, in one group: the old one out, the new one in (each only
  // when needed: a group one of whose operations fails is taken back).
  // Without the rows a plain delete cannot be finished: its record, still
  // there, keeps (or gets back) its key, and the delete waits for a writer.
  if (m_pco_IdentityMap && !b_IsIdentityDamaged())
  {
    const bool b_Keep = !b_Rows && b_OldThere && n_New == 0;
    const bool b_OldFiled = (b_DropOld || b_Keep) && b_IsFiled(pcco_Old->vpcco_GetIdentityKey(), n_Old);
    const bool b_NewFiled = n_New == 0 || b_IsFiled(pco_New->vpcco_GetIdentityKey(), n_New);
    if (o_Errors.b_IsPending())
      return false;
    if (b_Keep && !b_OldFiled)
    {
      m_pco_IdentityMap->v_AddReference(pcco_Old->vpcco_GetIdentityKey(), n_Old);
      return !o_Errors.b_IsPending();
    }
    if (!b_Keep && ((b_DropOld && b_OldFiled) || !b_NewFiled))
    {
      m_pco_IdentityMap->v_Lock(CT_DatabaseFile::et_LockWrite);
      if (o_Errors.b_IsPending())
        return false;
      m_pco_IdentityMap->v_BeginGroup();
      if (b_DropOld && b_OldFiled)
        m_pco_IdentityMap->v_DeleteReference(pcco_Old->vpcco_GetIdentityKey(), n_Old);
      if (!b_NewFiled && !o_Errors.b_IsPending())
        m_pco_IdentityMap->v_AddReference(pco_New->vpcco_GetIdentityKey(), n_New);
      m_pco_IdentityMap->v_EndGroup();
      m_pco_IdentityMap->v_Unlock();
      if (o_Errors.b_IsPending())
        return false;
    }
  }
  // The rows: the old one out while it still names the old record (a
  // rebuild since renumbers rows), then the new record's.
  if (!b_Rows)
    return true;
  if (m_pco_Matrix)
  {
    const unsigned n_OldRow = pcco_Old->vn_GetMatrixRow();
    unsigned n_Rows = 0;
    const bool b_Done = b_UnderMatrixLock(CT_DatabaseFile::et_LockWrite, [&] {
      n_Rows = m_pco_Matrix->n_GetRows();
      if (!b_DropOld || n_OldRow == 0 || n_OldRow > n_Rows || !m_pco_Matrix->b_RowExists(n_OldRow))
        return;
      unsigned char ab_Stored[4] = {};
      unsigned char ab_Made[CT_SentenceMatrix::sn_UserRecordSize];
      m_pco_Matrix->v_Read(n_OldRow, ab_Stored, sizeof ab_Stored);
      CT_SentenceMatrix::sv_MakeUserRecord(ab_Made, n_Old, 0);
      if (!o_Errors.b_IsPending() && std::memcmp(ab_Stored, ab_Made, sizeof ab_Stored) == 0)
        v_DeleteRow(pcco_Old, n_OldRow);
    });
    if (!b_Done)
      return false;
    if (n_New != 0 && sb_IsPastRows(pco_New->vn_GetMatrixRow(), n_Rows) && !b_GiveRow(pco_New, n_New, &n_Rows))
      return false;
  }
  // A plain delete's record, when it is still there, goes with the
  // resource in one commit.
  m_pco_DataFile->vv_BeginGroup();
  if (b_OldThere && n_New == 0)
    m_pco_DataFile->vv_DeleteRecord(n_Old);
  if (!o_Errors.b_IsPending())
    m_pco_DataFile->vv_DeleteResource(sn_PendingDeleteResource);
  m_pco_DataFile->vv_EndGroup();
  return !o_Errors.b_IsPending();
}

void CT_MatrixDatabase::vv_UpdateRecord(CT_MatrixRecord* pco_Record)
{
  if (b_RefuseForIdentityDamage() || !b_Lock(CT_DatabaseFile::et_LockWrite))
    return QLX_ADD_LOCATION();
  pco_Record->vv_Update();
  if (o_Errors.b_IsPending())
    QLX_ADD_LOCATION();
  v_UnlockDataFile();
}

void CT_MatrixDatabase::vv_UpdateRecord(CT_MatrixRecord* pco_Record, unsigned n_Reference, unsigned n_Row)
{
  if (b_RefuseForIdentityDamage() || !b_Lock(CT_DatabaseFile::et_LockWrite))
    return QLX_ADD_LOCATION();
  pco_Record->v_SetReference(n_Reference);
  pco_Record->vv_SetMatrixRow(n_Row);
  pco_Record->vv_Update();
  if (o_Errors.b_IsPending())
    QLX_ADD_LOCATION();
  v_UnlockDataFile();
}

void CT_MatrixDatabase::vv_PartialAddRecord(CT_MatrixRecord* pco_Record, unsigned n_Row)
{
  if (b_RefuseForIndexDamage() || b_RefuseForIdentityDamage())
    return;
  const unsigned n_Reference = pco_Record->vn_Add(n_Row);
  QLX_RETURN_IF_ERROR();
  if (m_pco_IdentityMap)
    m_pco_IdentityMap->v_AddReference(pco_Record->vpcco_GetIdentityKey(), n_Reference);
  QLX_RETURN_IF_ERROR();
}

void CT_MatrixDatabase::v_BeginAddGroup()
{
  m_pco_DataFile->vv_BeginGroup();
  if (m_pco_IdentityMap)
    m_pco_IdentityMap->v_BeginGroup();
}

void CT_MatrixDatabase::v_EndAddGroup()
{
  // Records before keys: a kill between the two leaves records without
  // keys, which the recovery keys, never keys without their records. A
  // data-file group that fails leaves its error pending, and the keys'
  // group is then taken back too.
  m_pco_DataFile->vv_EndGroup();
  if (m_pco_IdentityMap)
    m_pco_IdentityMap->v_EndGroup();
  if (o_Errors.b_IsPending())
    QLX_ADD_LOCATION();
}

uint64_t CT_MatrixDatabase::n_GetRecordGeneration() const
{
  return m_pco_DataFile ? m_pco_DataFile->vn_GetRenewals() + 1 : 1;
}

void CT_MatrixDatabase::vv_GetRecordAt(CT_MatrixRecord* pco_Record, const CT_MatrixHits* pcco_Hits, unsigned n_Position)
{
  if (!b_Lock(CT_DatabaseFile::et_LockRead))
    return QLX_ADD_LOCATION();
  // Since the find another program replaced the files (this lock or one
  // between followed it): the hit's id may name another unit now.
  if (pcco_Hits->n_GetGeneration() != 0 && pcco_Hits->n_GetGeneration() != n_GetRecordGeneration())
  {
    o_Errors.v_SetErrorText(CT_DatabaseError::sn_HitsStale,
                            CT_DatabaseError::so_Format(CT_DatabaseError::sn_HitsStale,
                                                        m_pco_DataFile->vpcco_GetFile()->o_GetPath().o_GetText()));
    QLX_ADD_LOCATION();
    v_UnlockDataFile();
    return;
  }
  pco_Record->vv_Get(pcco_Hits->n_GetReferenceAt(n_Position));
  v_CheckRowHit(pcco_Hits, n_Position, pco_Record);
  if (o_Errors.b_IsPending())
    QLX_ADD_LOCATION();
  v_UnlockDataFile();
}

void CT_MatrixDatabase::v_CheckRowHit(const CT_MatrixHits* pcco_Hits, unsigned n_Position,
                                      const CT_MatrixRecord* pcco_Record)
{
  const unsigned n_Row = pcco_Hits->n_GetRowAt(n_Position);
  if (n_Row == 0 || !m_pco_Matrix)
    return;
  const bool b_Missing = sb_PendingIs(CT_DatabaseError::sn_NoRecord);
  // A damaged record costs itself: its own error stays.
  if (o_Errors.b_IsPending() && !b_Missing)
    return;
  if (!b_Missing && pcco_Record != nullptr && pcco_Record->vn_GetMatrixRow() == n_Row)
    return;
  if (b_Missing)
  {
    // A unit deleted since the find (by this process or another) took its
    // row with it: the hit is stale, not the index damaged, and the unit's
    // own error stays.
    std::unique_ptr<st_Error> po_Missing = o_Errors.po_TakeError();
    bool b_RowThere = true;
    if (!b_UnderMatrixLock(CT_DatabaseFile::et_LockRead, [&] { b_RowThere = m_pco_Matrix->b_RowExists(n_Row); }))
      return;
    if (!b_RowThere)
      return o_Errors.v_PutError(std::move(po_Missing));
  }
  // The row's user record names a unit that is gone or keeps another row:
  // the fuzzy index's table file is damaged.
  o_Errors.v_ClearError();
  m_pco_Matrix->v_SetError(CT_ExcBase::sn_Corrupt, u"hit without its unit");
}

template <class T>
unsigned CT_MatrixDatabase::n_FindIn(const T* pcco_Sentence, CT_MatrixHits* pco_Hits, unsigned n_MaxHits,
                                     unsigned n_Threshold, CT_KVTMatrix::et_ScoringMode eo_Mode)
{
  pco_Hits->v_Set();
  // A damaged fuzzy index is refused as the TM's own lookup refuses it,
  // never searched as if it had no match.
  if (!m_pco_Matrix || b_RefuseForIndexDamage())
    return 0;
  et_Lock eo_Matrix;
  if (!b_LockMatrix(CT_DatabaseFile::et_LockRead, &eo_Matrix))
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  // The find writes as many hits as it is allowed: never past the list.
  n_MaxHits = std::min(n_MaxHits, pco_Hits->n_GetMaxHits());
  const unsigned n_Hits =
    m_pco_Matrix->vn_Find(pcco_Sentence, pco_Hits->paso_GetHits(), n_MaxHits, n_Threshold, eo_Mode);
  if (o_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    if (sb_PendingIs(CT_SentenceMatrix::sn_ErrorNoFeatures))
      o_Errors.v_ClearError();
  }
  v_UnlockMatrix(eo_Matrix);
  pco_Hits->v_SetHits(o_Errors.b_IsPending() ? 0 : n_Hits);
  return pco_Hits->n_GetHits();
}

CT_MatrixDatabase::CT_QueryScope::CT_QueryScope(CT_MatrixDatabase* pco_Set, const CT_TokenArray* pcco_Tokens)
  : m_pco_Set(pco_Set)
{
  m_pco_Set->m_pcco_QueryTokens = pcco_Tokens;
  m_pco_Set->m_so_QueryKey.b_Made = false;
}

CT_MatrixDatabase::CT_QueryScope::~CT_QueryScope()
{
  m_pco_Set->m_pcco_QueryTokens = nullptr;
  m_pco_Set->m_so_QueryKey.b_Made = false;
}

unsigned CT_MatrixDatabase::vn_Find(const CT_TokenArray* pcco_Tokens, CT_MatrixHits* pco_Hits, unsigned n_MaxHits,
                                    unsigned n_Threshold, CT_KVTMatrix::et_ScoringMode eo_Mode)
{
  v_FindAll(pcco_Tokens, &pco_Hits, &n_MaxHits, &n_Threshold, &eo_Mode, 1);
  return pco_Hits->n_GetHits();
}

void CT_MatrixDatabase::vv_FindEach(const CT_TokenArray* pcco_Tokens, CT_MatrixHits* const* apco_Hits,
                                    const unsigned* an_MaxHits, const unsigned* an_Thresholds,
                                    const CT_KVTMatrix::et_ScoringMode* aeo_Modes, unsigned n_Finds)
{
  v_FindAll(pcco_Tokens, apco_Hits, an_MaxHits, an_Thresholds, aeo_Modes, n_Finds);
}

void CT_MatrixDatabase::v_FindAll(const CT_TokenArray* pcco_Tokens, CT_MatrixHits* const* apco_Hits,
                                  const unsigned* an_MaxHits, const unsigned* an_Thresholds,
                                  const CT_KVTMatrix::et_ScoringMode* aeo_Modes, unsigned n_Finds)
{
  for (unsigned k = 0; k < n_Finds; ++k)
    apco_Hits[k]->v_Set();
  if (!m_pco_Matrix || b_RefuseForIndexDamage())
    return;
  et_Lock eo_Matrix;
  if (!b_LockMatrix(CT_DatabaseFile::et_LockRead, &eo_Matrix))
  {
    QLX_ADD_LOCATION();
    return;
  }
  std::vector<CT_DatabaseMatrix::st_FindAsk> aso_Asks(n_Finds);
  for (unsigned k = 0; k < n_Finds; ++k)
    aso_Asks[k] = {apco_Hits[k]->paso_GetHits(), std::min(an_MaxHits[k], apco_Hits[k]->n_GetMaxHits()),
                   an_Thresholds[k], aeo_Modes[k], 0};
  const bool b_KeepKey = m_b_Exclusive && pcco_Tokens != nullptr && pcco_Tokens == m_pcco_QueryTokens;
  m_pco_Matrix->vv_FindEach(pcco_Tokens, aso_Asks.data(), n_Finds, b_KeepKey ? &m_so_QueryKey : nullptr);
  if (o_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    if (sb_PendingIs(CT_SentenceMatrix::sn_ErrorNoFeatures))
      o_Errors.v_ClearError();
  }
  v_UnlockMatrix(eo_Matrix);
  for (unsigned k = 0; k < n_Finds; ++k)
    apco_Hits[k]->v_SetHits(o_Errors.b_IsPending() ? 0 : aso_Asks[k].n_Found);
}

unsigned CT_MatrixDatabase::vn_Find(const CT_String* pcco_Text, CT_MatrixHits* pco_Hits, unsigned n_MaxHits,
                                    unsigned n_Threshold, CT_KVTMatrix::et_ScoringMode eo_Mode)
{
  return n_FindIn(pcco_Text, pco_Hits, n_MaxHits, n_Threshold, eo_Mode);
}
