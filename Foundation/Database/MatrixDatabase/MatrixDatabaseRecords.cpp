// CT_MatrixDatabase: adding, deleting, updating and reading records, and
// the fuzzy find (the contract is in MatrixDatabase.h).
#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Database/Matrix/KVTMatrix.h"
#include "Foundation/Database/Matrix/MatrixImp.h"
#include "Foundation/Database/Matrix/SentenceMatrix.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <algorithm>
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
  // A record whose row is gone (a delete that stopped after the row, or a
  // damaged index) still loses the rest, so it is found no more.
  bool b_RowGone = false;
  if (m_pco_Matrix &&
      !b_UnderMatrixLock(CT_DatabaseFile::et_LockRead, [&] { b_RowGone = !m_pco_Matrix->b_RowExists(n_Row); }))
    return v_Stop();
  if (m_pco_IdentityMap)
  {
    m_pco_IdentityMap->v_DeleteReference(pco_Record->vpcco_GetIdentityKey(), n_Reference);
    if (b_RowGone && sb_PendingIs(sn_KeyMissing))
      o_Errors.v_ClearError();
    if (o_Errors.b_IsPending())
      return v_Stop();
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
    return v_Stop();
  }
  pco_Record->vv_Delete();
  if (b_RowGone && sb_PendingIs(CT_DatabaseError::sn_NoRecord))
    o_Errors.v_ClearError();
  if (b_RowGone && !o_Errors.b_IsPending())
    o_Errors.v_SetErrorText(sn_RowDeleted, u"Matrix row has been already deleted");
  if (o_Errors.b_IsPending())
    QLX_ADD_LOCATION();
  v_UnlockDataFile();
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
