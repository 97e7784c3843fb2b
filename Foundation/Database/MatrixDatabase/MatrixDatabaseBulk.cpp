// CT_MatrixDatabase's bulk operations: import, export and reorganisation,
// with their notifications and the message pump after each record.
//
// Reorganisation writes the rebuilt set beside the TM and puts it in place
// through CT_ReorganizeMarker (ReorganizeMarker.h), which is also the
// recovery step at the start of every open: the TM is never removed before
// the rebuilt set has replaced it, and a stop at any point leaves the old
// set or the new one.
#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Database/LockQueue.h"
#include "Foundation/Database/Database/SetGate.h"
#include "Foundation/Database/IndexFile/MorvexIndexFile.h"
#include "Foundation/Database/Matrix/SentenceMatrix.h"
#include "Foundation/Database/Matrix/Matrix.h"
#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"
#include "Foundation/Database/MatrixDatabase/ReorganizeMarker.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Records/RecordManager.h"
#include "Platform/Basis/Strings/String.h"

#include <string>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

void v_Pump()
{
  CT_Matrix::sv_PumpMessages();
}

// The engine's pump as this thread's record-file pump for a scope
// (RecordManager.h), the one before it restored at its end.
class CT_ThreadPump
{
public:
  CT_ThreadPump() : m_pf_Before(CT_RecordManager::spf_GetThreadPump()) { CT_RecordManager::sv_SetThreadPump(&v_Pump); }
  ~CT_ThreadPump() { CT_RecordManager::sv_SetThreadPump(m_pf_Before); }
  CT_ThreadPump(const CT_ThreadPump&) = delete;
  CT_ThreadPump& operator=(const CT_ThreadPump&) = delete;

private:
  const CT_RecordManager::pf_Pump m_pf_Before;
};

// The path of a data file's file, empty when it has none.
std::u16string so_PathOf(const CT_DatabaseFile* pcco_File)
{
  const CT_WinFile* pcco_Name = pcco_File ? pcco_File->vpcco_GetFile() : nullptr;
  return pcco_Name ? std::u16string(pcco_Name->o_GetPath().o_GetText()) : std::u16string();
}

// Refuses a bulk operation on this set (22, the data file's path).
void v_Refuse(const CT_DatabaseFile* pcco_File)
{
  o_Errors.v_SetErrorText(CT_ReorganizeMarker::sn_ErrorTarget,
                          CT_DatabaseError::so_Format(CT_ReorganizeMarker::sn_ErrorTarget, so_PathOf(pcco_File)));
  QLX_ADD_LOCATION();
}

bool sb_IsEmpty(const CT_String* pcco_Text)
{
  return pcco_Text == nullptr || CT_WinFile::so_GetText(*pcco_Text).empty();
}
}  // namespace

bool CT_MatrixDatabase::b_Recover()
{
  const CT_WinFile* pcco_Name = pcco_GetFile();
  if (pcco_Name == nullptr)
    return true;
  if (CT_ReorganizeMarker::sb_Recover(CT_UString(std::u16string(pcco_Name->o_GetPath().o_GetText()))))
  {
    // A lock queue whose only waiter was killed stays until the next
    // contention otherwise.
    CT_LockQueue::sb_RemoveIdle(CT_WinFile::so_GetSystemPath(pcco_Name->o_GetPath()));
    v_RollBackDeadWriter();
    return true;
  }
  QLX_ADD_LOCATION();
  return false;
}

void CT_MatrixDatabase::sv_SetMessagePump(pf_MessagePump pf_Pump)
{
  CT_Matrix::sv_SetMessagePump(pf_Pump);
}

void CT_MatrixDatabase::sv_PumpMessages()
{
  v_Pump();
}

bool CT_MatrixDatabase::sb_IsNoFeatures()
{
  return o_Errors.b_IsPending() && o_Errors.n_GetErrorCode() == CT_SentenceMatrix::sn_ErrorNoFeatures;
}

unsigned CT_MatrixDatabase::sn_ExtraFeatures(unsigned n_Suggested, unsigned n_Records,
                                             CT_Language::et_Primary eo_Primary)
{
  const bool b_Large = n_Records > sn_LargeRecords || (n_Records > sn_LargeGermanRecords && eo_Primary == 7);
  return n_Suggested == CT_SentenceMatrix::sn_FeatureStep && b_Large ? 2 * CT_SentenceMatrix::sn_FeatureStep
                                                                     : n_Suggested;
}

void CT_MatrixDatabase::vv_CopySetup(const CT_MatrixDatabase* pcco_Source)
{
  (void)pcco_Source;
}

void CT_MatrixDatabase::vv_MarkRebuilt(unsigned n_Rows)
{
  (void)n_Rows;
}

// ---- Import

void CT_MatrixDatabase::vv_Import(CT_MatrixRecord* pco_Record)
{
  if (b_RefuseForIndexDamage())
    return;
  CT_DatabaseDataFile* pco_Input = pco_Record->pco_GetInputDataFile();
  // The combined build replaces the whole fuzzy index: rows of records
  // already here would be numbered over. So only an empty TM held
  // exclusively takes an import.
  if (!m_b_Exclusive || pco_Input == nullptr || m_pco_DataFile->vn_GetRecordCount() != 0 ||
      m_pco_Matrix->n_GetRows() != 0)
  {
    return v_Refuse(m_pco_DataFile.get());
  }
  pco_Record->v_SetOutputDataFile(m_pco_DataFile.get());
  pco_Input->vv_Open(CT_DatabaseFile::et_LockRead, 1);
  QLX_RETURN_IF_ERROR();
  const std::u16string o_Path = so_PathOf(pco_Input);
  vv_Speak(nullptr, sn_NotifyAnalyseStart, o_Path.c_str());
  m_pco_Matrix->vv_StartCombined();
  if (o_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    pco_Input->vv_Close(0);
    return;
  }
  unsigned n_Row = 1;
  unsigned n_Invalid = 0;
  for (;;)
  {
    pco_Record->vv_Get(n_Row);
    if (o_Errors.b_IsPending())
      break;
    if (pco_Record->n_GetLength() == 0)
    {
      vv_Speak(nullptr, sn_NotifyLoadStart, o_Path.c_str());
      m_pco_Matrix->vn_EndCombined();
      pco_Input->vv_Close(0);
      QLX_RETURN_IF_ERROR();
      const unsigned n_Added = n_Row - 1;
      vv_Speak(nullptr, sn_NotifyImportDone, n_Added + n_Invalid, 0u, n_Added, n_Invalid);
      return;
    }
    // Once per record read, whatever becomes of it.
    v_Pump();
    if (sb_IsEmpty(pco_Record->vpcco_GetMatrixString()))
    {
      ++n_Invalid;
      continue;
    }
    const unsigned n_Reference = pco_Record->vn_Add(n_Row);
    if (o_Errors.b_IsPending())
      break;
    m_pco_Matrix->vn_AddCombined(pco_Record->vpcco_GetMatrixString(), n_Reference);
    if (sb_IsNoFeatures())
    {
      o_Errors.v_ClearError();
      ++n_Invalid;
      pco_Record->vv_Delete();
      if (o_Errors.b_IsPending())
        break;
      continue;
    }
    if (o_Errors.b_IsPending())
      break;
    if (m_pco_IdentityMap)
    {
      m_pco_IdentityMap->v_AddReference(pco_Record->vpcco_GetIdentityKey(), n_Reference);
      if (o_Errors.b_IsPending())
        break;
    }
    if (n_Row % sn_NotifyEvery == 0)
      vv_Speak(nullptr, sn_NotifyAnalyseProgress, n_Row);
    ++n_Row;
  }
  QLX_ADD_LOCATION();
  // A second start stops a build that is still running (its spill file goes).
  if (m_pco_Matrix->b_IsCombining())
    m_pco_Matrix->vv_StartCombined();
  pco_Input->vv_Close(0);
}

// ---- Export

void CT_MatrixDatabase::vv_Export(CT_MatrixRecord* pco_Record)
{
  CT_DatabaseDataFile* pco_Output = pco_Record->pco_GetOutputDataFile();
  if (pco_Output == nullptr)
  {
    return v_Refuse(m_pco_DataFile.get());
  }
  pco_Record->v_SetInputDataFile(m_pco_DataFile.get());
  pco_Output->vv_Create(64, 64, 0);
  QLX_RETURN_IF_ERROR();
  const std::u16string o_Path = so_PathOf(m_pco_DataFile.get());
  vv_Speak(nullptr, sn_NotifyExportStart, o_Path.c_str());
  unsigned n_Count = 0;
  CT_Buffer o_Bytes;
  for (unsigned n_Id = m_pco_DataFile->vn_GetNextRecord(0, &o_Bytes, 0); n_Id != 0;
       n_Id = m_pco_DataFile->vn_GetNextRecord(n_Id, &o_Bytes, 0))
  {
    pco_Record->vv_SetRecord(&o_Bytes);
    if (o_Errors.b_IsPending())
      break;
    pco_Record->vn_Add(0);
    if (o_Errors.b_IsPending())
      break;
    if (++n_Count % sn_NotifyEvery == 0)
      vv_Speak(nullptr, sn_NotifyExportProgress, n_Count);
    v_Pump();
  }
  if (o_Errors.b_IsPending())
    QLX_ADD_LOCATION();
  else
    vv_Speak(nullptr, sn_NotifyExportDone, n_Count);
  pco_Output->vv_Close(0);
}

// ---- Reorganisation

bool CT_MatrixDatabase::b_IsFiled(const CT_String* pcco_Key, unsigned n_Reference)
{
  // A damaged index cannot tell; the data file answers for it meanwhile.
  if (b_IsIdentityDamaged())
    return true;
  // The list grows until it holds every record under the key.
  for (unsigned n_Capacity = 64;; n_Capacity *= 4)
  {
    CT_MatrixHits o_Hits(n_Capacity);
    const unsigned n_Count = m_pco_IdentityMap->n_Search(&o_Hits, pcco_Key);
    if (o_Errors.b_IsPending())
      return true;
    for (unsigned n = 1; n <= std::min(n_Count, n_Capacity); ++n)
      if (o_Hits.n_GetReferenceAt(n) == n_Reference)
        return true;
    if (n_Count < n_Capacity || n_Capacity >= (1u << 20))
      return false;
  }
}

void CT_MatrixDatabase::vv_ReOrganize(CT_MatrixDatabase* pco_Target, CT_MatrixRecord* pco_Record)
{
  // A rebuild of a damaged index opens the set for repair; one whose
  // damage was taken reads past nothing and writes nothing.
  if (b_RefuseForIndexDamage())
    return;
  // The record files' long walks (the first read of the walk reads the
  // whole data file; a close writes the table of its records) serve this
  // thread's windows too.
  const CT_ThreadPump o_ThreadPump;
  const CT_UString o_TM(std::u16string(pcco_GetFile()->o_GetPath().o_GetText()));
  const CT_UString o_Target(std::u16string(pco_Target->pcco_GetFile()->o_GetPath().o_GetText()));
  // Keeps other processes' recovery off this rebuild.
  const CT_ReorganizeMarker::CT_Guard o_Guard(o_TM, CT_ReorganizeMarker::es_Rebuild);
  if (!o_Guard.b_IsHeld())
  {
    CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_SharingViolation, CT_WinFile::so_ToUtf8(o_TM.o_GetText()));
    QLX_ADD_LOCATION();
    return;
  }
  // Removes what the target has written; the first error stays the one
  // reported (a failure of the clean-up leaves the marker to the next open).
  const auto v_Abandon = [&] {
    QLX_ADD_LOCATION();
    // A second start stops a build that is still running (its spill file goes).
    if (pco_Target->m_pco_Matrix->b_IsCombining())
      pco_Target->m_pco_Matrix->vv_StartCombined();
    pco_Target->vv_Close();
    CT_ReorganizeMarker::sb_Abandon(o_TM);
  };

  // A target elsewhere is refused before anything is touched.
  if (!CT_ReorganizeMarker::sb_CheckTarget(o_TM, o_Target))
  {
    QLX_ADD_LOCATION();
    return;
  }
  // Shut from here until this set is open again on the new files: no other
  // process opens the set between the close and the reopen of the switch
  // (SetGate.h), so a rebuild that switched is not then refused its own
  // set. A gate that cannot be shut leaves the rebuild as it was.
  const CT_SetGate::CT_Shut o_Gate(CT_WinFile::so_GetSystemPath(pcco_GetFile()->o_GetPath()));
  // The rebuild only reads this set: written back now, its files stay
  // whole on disk (no change mark set) whenever the process stops.
  vv_Flush();
  QLX_RETURN_IF_ERROR();
  // Each step below takes a while on a large set: a busy caller's windows
  // are served between them.
  v_Pump();

  // 1. Room for the words the word list will learn: large TMs get twice the
  // usual step. A fuzzy index that could not be opened (damaged) suggests
  // nothing.
  unsigned n_Extra = 0;
  const auto* pcco_Sentence = pco_IsA<CT_SentenceMatrix>(m_pco_Matrix.get());
  if (pcco_Sentence && pcco_Sentence->b_IsOpen())
    n_Extra =
      sn_ExtraFeatures(pcco_Sentence->n_SuggestAdditionalFeatures(), m_pco_DataFile->vn_GetRecordCount(), m_eo_Primary);

  // The marker names the target before it has a byte, so that a stop from
  // here on is undone by the next open.
  if (!CT_ReorganizeMarker::sb_BeginBuild(o_TM, o_Target))
  {
    QLX_ADD_LOCATION();
    return;
  }
  // 2. The target set, and 3. this TM's setup in it.
  if (CT_ReorganizeMarker::sb_Step("create"))
    pco_Target->vv_Create(m_eo_Primary, m_eo_Sub, CT_Matrix::et_SourceMapped, n_Extra,
                          m_pco_DataFile->vn_GetRecordHeaderSize(), m_pco_DataFile->vn_GetBlockSize(),
                          m_pco_DataFile->vn_GetResourceMaxCount());
  // A stop before the switch throws the target away whole, and a switched
  // target was closed after whole operations: its key index keeps no undo
  // journal.
  if (!o_Errors.b_IsPending() && pco_Target->m_pco_IdentityMap)
    if (auto* pco_Index = dynamic_cast<CT_MorvexIndexFile*>(pco_Target->m_pco_IdentityMap->pcco_GetIndexFile()))
      pco_Index->pco_GetIndex()->v_SetJournaled(false);
  v_Pump();
  if (!o_Errors.b_IsPending() && CT_ReorganizeMarker::sb_Step("copy setup"))
    pco_Target->vv_CopySetup(this);
  if (o_Errors.b_IsPending())
    return v_Abandon();
  v_Pump();

  // 4. The records go from this data file to the target's, and into the
  // target's combined build.
  pco_Record->v_SetInputDataFile(m_pco_DataFile.get());
  pco_Record->v_SetOutputDataFile(pco_Target->m_pco_DataFile.get());
  vv_Speak(nullptr, sn_NotifyAnalyseStart, u"");
  CT_DatabaseMatrix* pco_Matrix = pco_Target->m_pco_Matrix.get();
  if (CT_ReorganizeMarker::sb_Step("start build"))
    pco_Matrix->vv_StartCombined();
  if (o_Errors.b_IsPending())
    return v_Abandon();
  v_Pump();

  // 5. The walk. Rows are numbered 1, 2, ... in the order of the build; a
  // record without features is dropped, and so is a record past this
  // fuzzy index's rows that was never filed under its identity key.
  m_n_UnfinishedAdds = m_n_FeaturelessDrops = 0;
  const unsigned n_IndexedRows = m_pco_Matrix && m_pco_Matrix->b_IsOpen() && m_pco_IdentityMap ? n_GetRows() : ~0u;
  if (o_Errors.b_IsPending())
    return v_Abandon();
  // A damaged record costs itself: the walk steps over what the data file
  // cannot read, and the rebuilt set holds every readable record.
  // The target's records are committed once, at the walk's end: a stop
  // before the switch throws the target away whole anyway, and a commit
  // per record cost two writes each.
  unsigned n_Row = 1;
  pco_Target->m_pco_DataFile->vv_BeginGroup();
  v_RebuildWalk(pco_Target, pco_Record, n_IndexedRows, &n_Row);
  v_Pump();
  pco_Target->m_pco_DataFile->vv_EndGroup();
  v_Pump();
  if (o_Errors.b_IsPending())
    return v_Abandon();
  // What was derived from the last record (its tokens: for a long segment
  // many times its size) goes before the switch's reopen derives the last
  // record's key again; the walk's read buffers went with the walk.
  {
    const CT_Buffer o_None;
    pco_Record->vv_SetRecord(&o_None);
  }

  // 6. The build is learnt and the target closed.
  vv_Speak(nullptr, sn_NotifyLoadStart, u"");
  if (CT_ReorganizeMarker::sb_Step("end build"))
    pco_Matrix->vn_EndCombined();
  v_Pump();
  // Stamped into the target, not into this set after the switch: a switch
  // left to the next open (sn_SwitchPending below) or finished by another
  // process's open keeps the stamp too.
  if (!o_Errors.b_IsPending())
    pco_Target->vv_MarkRebuilt(n_Row - 1);
  if (!o_Errors.b_IsPending() && CT_ReorganizeMarker::sb_Step("close target"))
    pco_Target->vv_Close();
  if (o_Errors.b_IsPending())
    return v_Abandon();
  v_Pump();

  // 7. The switch: this set closes, the target's files and the folder are
  // synced, the marker turns to "switching", each target file is renamed
  // over this TM's, the marker goes, and this TM opens again exclusively,
  // all behind the shut gate.
  // A failure before the marker turned removes the target. From the turn
  // on the rebuild stands: a switch that fails (a disk error on a rename)
  // is tried once more, and then left to the next open's recovery, with the
  // set closed and sn_SwitchPending, not a failure of the rebuild.
  vv_Close();
  v_Pump();
  if (!CT_ReorganizeMarker::sb_Commit(o_TM, o_Target))
    return v_Abandon();
  v_Pump();
  if (!CT_ReorganizeMarker::sb_Switch(o_TM))
  {
    o_Errors.v_ClearError();
    if (!CT_ReorganizeMarker::sb_Switch(o_TM))
    {
      const std::u16string o_Cause(o_Errors.qcuz_GetErrorMessage());
      o_Errors.v_ClearError();
      o_Errors.v_SetErrorText(CT_DatabaseError::sn_SwitchPending,
                              CT_DatabaseError::so_Format(CT_DatabaseError::sn_SwitchPending, o_TM.o_GetText()) +
                                u" (" + std::u16string(CT_DatabaseError::so_DropTag(o_Cause)) + u")");
      QLX_ADD_LOCATION();
      return;
    }
  }
  v_Pump();
  vv_Open(CT_DatabaseFile::et_LockExclusive, m_eo_Primary, m_eo_Sub);
  QLX_RETURN_IF_ERROR();

  // 8.
  vv_Speak(nullptr, sn_NotifyReorganizeDone, n_Row - 1);
}
