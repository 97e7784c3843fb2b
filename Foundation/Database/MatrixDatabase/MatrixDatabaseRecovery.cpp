// CT_MatrixDatabase: what any opener does about a writer that was killed
// (the contract is in MatrixDatabase.h): the identity index's journal is
// rolled back, the add left unfinished is taken back, and the records a
// killed import left past the fuzzy index get their rows.
#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/IndexFile/IndexFile.h"
#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Database/Matrix/Encoders/WordListDB.h"
#include "Foundation/Database/Matrix/KVTMatrix.h"
#include "Foundation/Database/Matrix/SentenceMatrix.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <cstring>
#include <vector>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

// A record the fuzzy index has no row for yet: a partial add (row 0, or a
// row past the index's count) whose rebuild did not run.
// The caches of a fuzzy index opened only to be rolled back.
constexpr uint32_t sn_RecoveryCache = 0x10000;

bool sb_IsPastRows(unsigned n_Row, unsigned n_Rows)
{
  return n_Row == 0 || n_Row > n_Rows;
}

}  // namespace

void CT_MatrixDatabase::v_RollBackDeadWriter()
{
  if (!m_pco_DataFile || m_pco_DataFile->vb_IsOpen() || o_Errors.b_IsPending())
    return;
  // A journal without the mark is a writer's between operations (a live
  // one keeps it; a dead one's is stray): an open for writing removes it.
  const CT_WinFile* pcco_Index = m_pco_IdentityMap ? m_pco_IdentityMap->pcco_GetFile() : nullptr;
  const bool b_Index =
    pcco_Index && (CT_IndexFile::sb_IsMarked(pcco_Index) || CT_UndoJournal::sb_ExistsFor(pcco_Index->o_GetPath()));
  const CT_WinFile* pcco_Pair = m_pco_Matrix ? m_pco_Matrix->pcco_GetDataFile() : nullptr;
  const std::u16string o_Pair = pcco_Pair ? std::u16string(pcco_Pair->o_GetPath().o_GetText()) : std::u16string();
  const bool b_Pair =
    pcco_Pair && (CT_KVTMatrix::sb_IsMarked(o_Pair) || CT_UndoJournal::sb_ExistsFor(pcco_Pair->o_GetPath()));
  // The word list beside the pair: a read open wears one that a dead
  // resident writer left marked (or one that is damaged: the write open
  // below then changes nothing).
  CT_WinFile o_Words;
  bool b_Words = false;
  if (pcco_Pair)
  {
    o_Words = *pcco_Pair;
    o_Words.v_SetExtension(CT_UString(u"mwf"));
    if (CT_FileSystem::sb_IsExistent(o_Words.o_GetPath()))
    {
      CT_WordListDB o_List(&o_Words);
      o_List.v_Open(CT_DatabaseFile::et_LockRead);
      b_Words = o_Errors.b_IsPending() || o_List.b_IsWorn();
      o_Errors.v_ClearError();
      o_List.v_Close();
      o_Errors.v_ClearError();
    }
  }
  if (!b_Index && !b_Pair && !b_Words)
    return;
  // Every writer holds the data file's write lock through a whole record
  // operation (an exclusive one through its whole session): holding it, a
  // mark is a dead writer's. One try only; a reader that cannot have it
  // reads around the index's mark, and the next writer mends the rest.
  if (!m_pco_DataFile->vb_Lock(CT_DatabaseFile::et_LockWrite, 1, 0))
    return o_Errors.v_ClearError();
  if (b_Index)
  {
    // An open for writing puts the journal back; a damaged index stays
    // for the open itself to report.
    m_pco_IdentityMap->v_Open(CT_DatabaseFile::et_LockWrite);
    o_Errors.v_ClearError();
    m_pco_IdentityMap->v_Close();
  }
  if (b_Pair)
  {
    // The same for the fuzzy index; a pair its journal cannot mend stays
    // refused as damaged. Once it is unmarked, a journal left is nobody's.
    try
    {
      const std::u16string o_Table(m_pco_Matrix->pcco_GetTableFile()->o_GetPath().o_GetText());
      CT_KVTMatrix o_Engine = CT_KVTMatrix::sco_FileOpen(o_Pair, o_Table, false, sn_RecoveryCache, sn_RecoveryCache);
      o_Engine.v_Close();
      CT_UndoJournal::sb_RemoveFor(pcco_Pair->o_GetPath());
    }
    catch (const CT_ExcBase&)
    {
    }
  }
  if (b_Words)
  {
    // A write open takes over a dead writer's mark and enters its words.
    CT_WordListDB o_List(&o_Words);
    o_List.v_Open(CT_DatabaseFile::et_LockWrite);
    o_Errors.v_ClearError();
    o_List.v_Close();
  }
  o_Errors.v_ClearError();
  m_pco_DataFile->vv_Unlock();
  o_Errors.v_ClearError();
}

bool CT_MatrixDatabase::b_ReadLastRecord(CT_MatrixRecord* pco, unsigned* pn_Row, bool* pb_Filed, unsigned* pn_Id)
{
  const unsigned n_Last = m_pco_DataFile->vn_GetLastRecordId();
  if (pn_Id)
    *pn_Id = n_Last;
  if (n_Last == 0 || o_Errors.b_IsPending())
    return false;
  pco->vv_Get(n_Last);
  if (o_Errors.b_IsPending())
    return false;
  *pn_Row = pco->vn_GetMatrixRow();
  *pb_Filed = b_IsFiled(pco->vpcco_GetIdentityKey(), n_Last);
  return !o_Errors.b_IsPending();
}

void CT_MatrixDatabase::v_SettleAfterKill(bool b_Write)
{
  if (!m_pco_DataFile || !m_pco_IdentityMap || !m_pco_Matrix || b_IsIndexDamaged() || b_IsIdentityDamaged())
    return;
  const std::unique_ptr<CT_MatrixRecord> po = vpo_NewRecord();
  if (!po)
    return;
  // A look under a read lock first: the common case, nothing to do, never
  // waits for the write lock.
  if (!b_Lock(CT_DatabaseFile::et_LockRead))
    return QLX_ADD_LOCATION();
  unsigned n_Row = 0;
  bool b_Filed = true;
  const bool b_Last = b_ReadLastRecord(po.get(), &n_Row, &b_Filed);
  const bool b_Pending = m_pco_DataFile->vb_HasResource(sn_PendingDeleteResource);
  v_UnlockDataFile();
  if (o_Errors.b_IsPending())
    return QLX_ADD_LOCATION();
  // Nothing to do: no pending delete, and no record, one with an earlier
  // row (adds after it each looked), or a filed one that has its row (or a
  // reader, who leaves the rows to a writer). An unfiled record with the
  // last row lost its key.
  const unsigned n_Rows = n_GetRows();
  const bool b_Past = sb_IsPastRows(n_Row, n_Rows);
  if (!b_Pending && (!b_Last || (!b_Past && n_Row < n_Rows) || (b_Filed && (!b_Past || !b_Write))))
    return;
  if (b_Write)
  {
    if (!b_Lock(CT_DatabaseFile::et_LockWrite))
      return QLX_ADD_LOCATION();
  }
  else if (!m_pco_DataFile->vb_Lock(CT_DatabaseFile::et_LockWrite, 1, 0))
  {
    // Busy or read-only: the next writer takes it back.
    o_Errors.v_ClearError();
    return;
  }
  // Under the lock, the last record again: whole records (the data file
  // writes each in one commit) whose keys are missing are keyed, so that
  // nothing that reached the data file is lost; a writer then gives rows
  // to what lacks them.
  // A pending delete first: its new record is filed, not taken for an
  // unfinished add; a reader leaves the rows (but for a set held alone).
  unsigned n_Last = 0;
  if (b_FinishPendingDelete(b_Write || m_b_Exclusive) && b_ReadLastRecord(po.get(), &n_Row, &b_Filed, &n_Last) &&
      !b_Filed)
    b_KeyUnfiledTail(po.get(), n_Last);
  if (!o_Errors.b_IsPending() && b_Write && !b_TakeBackUnfinishedAdd(true))
    QLX_ADD_LOCATION();
  v_UnlockDataFile();
}

bool CT_MatrixDatabase::b_KeyUnfiledTail(CT_MatrixRecord* pco, unsigned n_Last)
{
  // An add group commits its records before their keys: a kill between the
  // two leaves every record of the group unfiled, after the last filed
  // one. Ids a delete freed are stepped over.
  std::vector<unsigned> an_Ids;
  for (unsigned n_Id = n_Last; n_Id != 0; --n_Id)
  {
    pco->vv_Get(n_Id);
    if (o_Errors.b_IsPending() && o_Errors.n_GetErrorCode() == CT_DatabaseError::sn_NoRecord)
    {
      o_Errors.v_ClearError();
      continue;
    }
    if (o_Errors.b_IsPending() || b_IsFiled(pco->vpcco_GetIdentityKey(), n_Id))
      break;
    an_Ids.push_back(n_Id);
  }
  if (o_Errors.b_IsPending())
    return false;
  m_pco_IdentityMap->v_BeginGroup();
  for (auto it = an_Ids.rbegin(); it != an_Ids.rend() && !o_Errors.b_IsPending(); ++it)
  {
    pco->vv_Get(*it);
    if (!o_Errors.b_IsPending())
      m_pco_IdentityMap->v_AddReference(pco->vpcco_GetIdentityKey(), *it);
  }
  m_pco_IdentityMap->v_EndGroup();
  return !o_Errors.b_IsPending();
}

unsigned CT_MatrixDatabase::n_GetRowsBehind()
{
  if (b_RefuseForIndexDamage())
    return 0;
  if (!m_pco_DataFile || !m_pco_IdentityMap || !m_pco_Matrix)
    return 0;
  const std::unique_ptr<CT_MatrixRecord> po = vpo_NewRecord();
  if (!po)
    return 0;
  if (!b_Lock(CT_DatabaseFile::et_LockRead))
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  // Rows are given in the order records are added: only when the last
  // record lacks its row can others lack theirs, and then they are counted.
  const unsigned n_Rows = n_GetRows();
  unsigned n_Row = 0;
  bool b_Filed = true;
  unsigned n_Behind = 0;
  if (b_ReadLastRecord(po.get(), &n_Row, &b_Filed) && sb_IsPastRows(n_Row, n_Rows))
  {
    CT_Buffer o_Bytes;
    for (unsigned n_Id = m_pco_DataFile->vn_GetNextRecord(0, &o_Bytes, 0); n_Id != 0 && !o_Errors.b_IsPending();
         n_Id = m_pco_DataFile->vn_GetNextRecord(n_Id, &o_Bytes, 0))
    {
      po->vv_SetRecord(&o_Bytes);
      if (!o_Errors.b_IsPending() && sb_IsPastRows(po->vn_GetMatrixRow(), n_Rows))
        ++n_Behind;
    }
  }
  v_UnlockDataFile();
  if (o_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  return n_Behind;
}

unsigned CT_MatrixDatabase::n_CountStrayRows()
{
  if (b_RefuseForIndexDamage())
    return 0;
  if (!m_pco_DataFile || !m_pco_Matrix)
    return 0;
  const std::unique_ptr<CT_MatrixRecord> po = vpo_NewRecord();
  if (!po)
    return 0;
  if (!b_Lock(CT_DatabaseFile::et_LockRead))
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  et_Lock eo_Matrix;
  if (!b_LockMatrix(CT_DatabaseFile::et_LockRead, &eo_Matrix))
  {
    QLX_ADD_LOCATION();
    v_UnlockDataFile();
    return 0;
  }
  const unsigned n_Rows = n_GetRows();
  // Per row: 0 no record keeps it, 1 one record keeps it and agrees, 2 a
  // record keeps it that disagrees (or a second record).
  std::vector<uint8_t> ab_Kept(size_t{n_Rows} + 1);
  CT_Buffer o_Bytes;
  // Each readable record against the row it keeps.
  for (unsigned n_Id = m_pco_DataFile->vn_GetNextRecord(0, &o_Bytes, 1); n_Id != 0 && !o_Errors.b_IsPending();
       n_Id = m_pco_DataFile->vn_GetNextRecord(n_Id, &o_Bytes, 1))
  {
    po->vv_SetRecord(&o_Bytes);
    if (o_Errors.b_IsPending())
    {
      // A damaged record costs itself here; the data file's own check counts it.
      o_Errors.v_ClearError();
      continue;
    }
    const unsigned n_Row = po->vn_GetMatrixRow();
    if (sb_IsPastRows(n_Row, n_Rows))
      continue;
    // The row's user record as the add made it: the reference, and the
    // token count when the record gives its tokens.
    unsigned char ab_Stored[CT_SentenceMatrix::sn_UserRecordSize] = {};
    unsigned char ab_Made[CT_SentenceMatrix::sn_UserRecordSize];
    m_pco_Matrix->v_Read(n_Row, ab_Stored, sizeof ab_Stored);
    unsigned n_Tokens = 0;
    const bool b_Tokens = po->vb_CountMatrixTokens(&n_Tokens);
    if (o_Errors.b_IsPending())
      break;
    CT_SentenceMatrix::sv_MakeUserRecord(ab_Made, n_Id, b_Tokens ? n_Tokens : 0);
    const size_t n_Compared = b_Tokens ? sizeof ab_Made : 4;
    ab_Kept[n_Row] = std::memcmp(ab_Stored, ab_Made, n_Compared) == 0 && ab_Kept[n_Row] == 0 ? 1 : 2;
  }
  // A live row that no record keeps names a unit it is not the row of.
  unsigned n_Stray = 0;
  for (unsigned n_Row = 1; n_Row <= n_Rows && !o_Errors.b_IsPending(); ++n_Row)
    if (ab_Kept[n_Row] == 2 || (ab_Kept[n_Row] == 0 && m_pco_Matrix->b_RowExists(n_Row)))
      ++n_Stray;
  v_UnlockMatrix(eo_Matrix);
  v_UnlockDataFile();
  if (o_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  return n_Stray;
}
