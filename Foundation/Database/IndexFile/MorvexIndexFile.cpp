/*
 * Adapts one CT_IndexFile to the locking interface of the database files. Key operations go
 * through o_Locked, which holds a lock while a lambda calls the index. vb_Lock hands b_OpenAt to
 * the base class as the opening step and vv_Unlock hands over the close, so holding a lock means
 * holding the file open. Failures travel as the error manager's pending error, so steps that build
 * on one another check it in between. Renaming and deleting also take the undo journal along with
 * the file.
 */
#include "Foundation/Database/IndexFile/MorvexIndexFile.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Database/UndoJournal.h"
#include "Platform/Basis/Core/ErrorManager.h"

QLX_DEFINE_TYPE_ROOT(CT_MorvexIndexFile)

namespace
{
// Bound while the module's statics are set up, so spco_ErrorManager must already point at the
// manager by then.
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

CT_WinFile so_IndexName(const CT_MorvexDatabase* pcco_Database, const CT_String* pcco_Extension)
{
  CT_WinFile o_Name(*pcco_Database->pcco_GetFile());
  o_Name.v_SetExtension(*pcco_Extension);
  return o_Name;
}
}  // namespace

// CT_DatabaseFile is a virtual base, so this constructor has to initialise it itself; what
// CT_DatabaseIndexFile passes on is ignored.
CT_MorvexIndexFile::CT_MorvexIndexFile(CT_MorvexDatabase* pco_Database, const CT_String* pcco_Extension, pf_Compare pf)
  : CT_DatabaseFile(pco_Database), CT_DatabaseIndexFile(pco_Database, pf)
{
  const CT_WinFile o_Name = so_IndexName(pco_Database, pcco_Extension);
  m_pco_Index = std::make_unique<CT_IndexFile>(&o_Name);
}

CT_MorvexIndexFile::CT_MorvexIndexFile(CT_Type* pco_Type)
  : CT_DatabaseFile(nullptr), CT_DatabaseIndexFile(nullptr, nullptr)
{
  const CT_WinFile o_Name;
  // Even the prototype gets an index, under an empty name, because the inline methods use
  // m_pco_Index without a null check.
  m_pco_Index = std::make_unique<CT_IndexFile>(&o_Name);
  pco_Type->v_SetPrototype(this);
}

CT_MorvexIndexFile::~CT_MorvexIndexFile() = default;

bool CT_MorvexIndexFile::b_OpenAt(et_Lock eo_Level)
{
  switch (eo_Level)
  {
  case et_LockRead:
    m_pco_Index->v_Open(CT_IndexFile::et_ModeRead, pf_GetCompare(), 1);
    break;
  case et_LockWrite:
  case et_LockExclusive:
    m_pco_Index->v_Open(CT_IndexFile::et_ModeWrite, pf_GetCompare(), 0);
    break;
  default:
    return true;
  }
  // Reads the shared pending error, so one left from before this call would make a good open count
  // as failed.
  return !o_Errors.b_IsPending();
}

bool CT_MorvexIndexFile::vb_Lock(et_Lock eo_Level, unsigned n_Tries, unsigned n_Milliseconds)
{
  return b_TakeLock(eo_Level, n_Tries, n_Milliseconds, [this](et_Lock eo) { return b_OpenAt(eo); });
}

void CT_MorvexIndexFile::vv_Unlock()
{
  v_ReleaseLock([this] { m_pco_Index->v_Close(0); });
}

void CT_MorvexIndexFile::vv_Create(et_KeyType eo_Type, unsigned n_Locale, int i_Duplicates)
{
  // The cast needs both et_KeyType enums to keep the same numbers.
  m_pco_Index->v_Create(static_cast<CT_IndexFile::et_KeyType>(eo_Type), n_Locale, i_Duplicates);
  QLX_RETURN_IF_ERROR();
  // The index is open already, so the lock is only recorded; a failed create returns above and
  // records none.
  v_SetLock(et_LockExclusive, 1);
}

void CT_MorvexIndexFile::vv_Create(unsigned n_KeySize, int i_Duplicates)
{
  m_pco_Index->v_Create(n_KeySize, pf_GetCompare(), i_Duplicates);
  QLX_RETURN_IF_ERROR();
  v_SetLock(et_LockExclusive, 1);
}

void CT_MorvexIndexFile::vv_Open(et_Lock eo_Level)
{
  vb_Lock(eo_Level, sn_LockTries, sn_LockWaitMs);
}

void CT_MorvexIndexFile::vv_Close(int i_ClearCaches)
{
  if (m_pco_Index->b_IsOpen())
    m_pco_Index->v_Close(i_ClearCaches);
  // Sets the count straight to 0 however many holds there were, even when the index was not open.
  v_SetLock(et_LockNone, 0);
}

void CT_MorvexIndexFile::vv_Flush()
{
  if (m_pco_Index->b_IsOpen())
    m_pco_Index->v_Flush();
}

void CT_MorvexIndexFile::vv_Delete()
{
  CT_WinFile o_File(*m_pco_Index->pcco_GetFile());
  o_File.vv_Remove();
  QLX_RETURN_IF_ERROR();
  if (!CT_UndoJournal::sb_RemoveFor(o_File.o_GetPath()))
    QLX_ADD_LOCATION();
}

void CT_MorvexIndexFile::vv_Rename(const CT_String* pcco_Name)
{
  CT_WinFile o_Target(*pcco_Name);
  CT_UString o_Extension;
  m_pco_Index->pcco_GetFile()->v_GetExtension(&o_Extension);
  // The extension stays with the index: old.iix renamed to new.abc becomes new.iix.
  o_Target.v_SetExtension(o_Extension);
  CT_WinFile o_File(*m_pco_Index->pcco_GetFile());
  // Copied before the rename, since o_File answers with the new path afterwards.
  const CT_UString o_OldName(o_File.o_GetPath());
  o_File.vv_Rename(&o_Target.o_GetPath());
  QLX_RETURN_IF_ERROR();
  // The journal of an index a kill stopped in a change goes with it.
  if (!CT_UndoJournal::sb_RenameFor(o_OldName, o_File.o_GetPath()))
  {
    // Renaming back may change the pending error, so the journal's failure is saved first and put
    // back for the caller.
    const CT_SavedError o_Saved;
    o_File.vv_Rename(&o_OldName);
    o_Saved.v_Restore();
    return QLX_ADD_LOCATION();
  }
  // Replaces the index object, so a pointer taken from pco_GetIndex before is dead; the new one
  // starts closed.
  m_pco_Index = std::make_unique<CT_IndexFile>(&o_File);
}

uint64_t CT_MorvexIndexFile::vn_GetSize()
{
  return m_pco_Index->b_IsOpen() ? m_pco_Index->n_GetSize() : 0;
}

void CT_MorvexIndexFile::vv_AddKey(const CT_Buffer* pcco_Key, unsigned n_Reference)
{
  o_Locked(et_LockWrite, [&] { m_pco_Index->v_AddKey(pcco_Key, n_Reference); });
}

void CT_MorvexIndexFile::vv_DeleteKey(const CT_Buffer* pcco_Key, unsigned n_Reference)
{
  o_Locked(et_LockWrite, [&] { m_pco_Index->v_DeleteKey(pcco_Key, n_Reference); });
}

unsigned CT_MorvexIndexFile::vn_GetKey(CT_Buffer* pco_Key)
{
  return o_Locked(et_LockRead, [&] { return m_pco_Index->n_GetKey(pco_Key); });
}

unsigned CT_MorvexIndexFile::vn_GetNextKey(CT_Buffer* pco_Key)
{
  return o_Locked(et_LockRead, [&] { return m_pco_Index->n_GetNextKey(pco_Key); });
}

unsigned CT_MorvexIndexFile::vn_GetPreviousKey(CT_Buffer* pco_Key)
{
  return o_Locked(et_LockRead, [&] { return m_pco_Index->n_GetPreviousKey(pco_Key); });
}

unsigned CT_MorvexIndexFile::vn_GetLastKey(CT_Buffer* pco_Key)
{
  return o_Locked(et_LockRead, [&] { return m_pco_Index->n_GetLastKey(pco_Key); });
}

unsigned CT_MorvexIndexFile::vn_GetFirstKey(CT_Buffer* pco_Key)
{
  return o_Locked(et_LockRead, [&] { return m_pco_Index->n_GetFirstKey(pco_Key); });
}

unsigned CT_MorvexIndexFile::vn_GetKeyCount()
{
  return o_Locked(et_LockRead, [&] { return m_pco_Index->n_GetKeyCount(); });
}

void CT_MorvexIndexFile::sv_Init()
{
  static CT_MorvexIndexFile so_Prototype(&sco_Type);
}
