#include "Foundation/Database/Database/MorvexDataFile.h"

#include "Foundation/Database/Database/LockWake.h"
#include "Foundation/Database/Database/SetGate.h"
#include "Platform/Basis/Files/ShareLock.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <cerrno>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

QLX_DEFINE_TYPE(CT_MorvexDataFile, CT_DatabaseDataFile)

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

}  // namespace

CT_MorvexDatabase::CT_MorvexDatabase(const CT_WinFile* pcco_Name, unsigned n_Value, int i_Value)
  : CT_Database(pcco_Name, n_Value, i_Value)
{
}

CT_MorvexDatabase::~CT_MorvexDatabase() = default;

CT_MorvexDataFile::CT_MorvexDataFile(CT_MorvexDatabase* pco_Database, const CT_String* pcco_Extension)
  : CT_DatabaseFile(pco_Database), CT_DatabaseDataFile(pco_Database), m_pco_Records(new CT_RecordManager())
{
  m_pco_Records->vv_Set(pco_Database->pcco_GetFile());
  m_pco_Records->v_SetExtension(*pcco_Extension);
  m_pco_Records->v_SetReadCache(sn_ReadCacheBytes);
}

CT_MorvexDataFile::CT_MorvexDataFile(CT_Type* pco_Type)
  : CT_DatabaseFile(nullptr), CT_DatabaseDataFile(static_cast<CT_Database*>(nullptr)),
    m_pco_Records(new CT_RecordManager())
{
  pco_Type->v_SetPrototype(this);
}

CT_MorvexDataFile::~CT_MorvexDataFile() = default;

bool CT_MorvexDataFile::b_OpenAt(et_Lock eo_Level)
{
  if (eo_Level == et_LockNone)
    return true;
  // While another process replaces the set's files the gate is shut: the
  // open fails as a sharing violation and the lock waits as for any holder.
  const CT_SetGate::CT_Pass o_Pass(CT_WinFile::so_GetSystemPath(m_pco_Records->o_GetPath()));
  if (!o_Pass.b_IsOpen())
    return false;
  switch (eo_Level)
  {
  case et_LockRead:
    m_pco_Records->v_Open(CT_RecordManager::et_ModeRead, 1);
    break;
  case et_LockWrite:
    m_pco_Records->v_Open(CT_RecordManager::et_ModeWrite, 0);
    break;
  case et_LockExclusive:
    m_pco_Records->v_Open(CT_RecordManager::et_ModeWrite, 1);
    break;
  default:
    return true;
  }
  return !o_Errors.b_IsPending();
}

bool CT_MorvexDataFile::vb_Lock(et_Lock eo_Level, unsigned n_Tries, unsigned n_Milliseconds)
{
  // A lock at or below the level held only counts up: every record read or
  // written takes one, so that path asks nothing of the file system.
  if (eo_GetLock() >= eo_Level)
    return b_TakeLock(eo_Level, n_Tries, n_Milliseconds, [](et_Lock) { return true; });
  const std::string o_Path = CT_WinFile::so_GetSystemPath(m_pco_Records->o_GetPath());
  // A fresh lock waits its turn behind the locks that began to wait before
  // it; a holder raising its level, a process that holds the file through
  // another object, or the process that has shut the set's gate, goes
  // first (waiters queue behind them, not they behind).
  const bool b_Queues =
    eo_GetLock() == et_LockNone && !CT_SetGate::sb_IsShutHere(o_Path) && !CT_LockQueue::sb_IsHeldHere(o_Path);
  CT_LockQueue o_Queue(o_Path, eo_Level == et_LockRead);
  // Made at the first wait: a lock that is had at once pays nothing for it.
  std::optional<CT_LockWake> oo_Wake;
  const auto b_Wait = [&](unsigned n_Ms) {
    // A queuing lock without a ticket (no queue file could be made) sleeps:
    // such waiters would wake each other with their tries.
    if (b_Queues && !o_Queue.b_HasTicket())
    {
      sv_Sleep(n_Ms);
      return false;
    }
    if (!oo_Wake)
      oo_Wake.emplace(o_Path, CT_ShareLock::sn_Read | (eo_Level == et_LockRead ? 0 : CT_ShareLock::sn_Write),
                      eo_Level == et_LockRead ? CT_ShareLock::sn_Read : 0);
    return oo_Wake->b_Wait(n_Ms, b_Queues ? &o_Queue : nullptr);
  };
  const bool b_Locked = b_TakeLock(
    eo_Level, n_Tries, n_Milliseconds,
    [&](et_Lock eo) {
      if (b_Queues && !o_Queue.b_MayTry())
      {
        o_Queue.b_Take();
        CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_SharingViolation, o_Path);
        return false;
      }
      if (b_OpenAt(eo))
        return true;
      const st_Error* pso = o_Errors.pso_GetError();
      if (b_Queues && pso && pso->n_Code == CT_FileSystem::sn_SharingViolation)
        o_Queue.b_Take();
      return false;
    },
    b_Wait);
  v_CountHeld();
  return b_Locked;
}

void CT_MorvexDataFile::vv_Unlock()
{
  v_ReleaseLock([this] { m_pco_Records->v_Close(0); });
  v_CountHeld();
}

void CT_MorvexDataFile::v_CountHeld()
{
  if (eo_GetLock() == et_LockNone)
    m_po_Held.reset();
  else if (!m_po_Held)
    m_po_Held = std::make_unique<CT_LockQueue::CT_Held>(CT_WinFile::so_GetSystemPath(m_pco_Records->o_GetPath()));
}

void CT_MorvexDataFile::vv_Open(et_Lock eo_Level, int)
{
  vb_Lock(eo_Level, sn_LockTries, sn_LockWaitMs);
}

void CT_MorvexDataFile::vv_Create(unsigned n_RecordHeaderSize, unsigned n_BlockSize, unsigned n_ResourceMaxCount)
{
  m_pco_Records->v_Create(n_RecordHeaderSize, n_BlockSize, n_ResourceMaxCount);
  QLX_RETURN_IF_ERROR();
  v_SetLock(et_LockExclusive, 1);
  v_CountHeld();
}

void CT_MorvexDataFile::vv_Close(int i_Value)
{
  if (m_pco_Records->b_IsOpen())
    m_pco_Records->v_Close(i_Value);
  v_SetLock(et_LockNone, 0);
  v_CountHeld();
}

void CT_MorvexDataFile::vv_Flush()
{
  if (m_pco_Records->b_IsOpen())
    m_pco_Records->v_Flush();
}

void CT_MorvexDataFile::vv_Delete()
{
  m_pco_Records->vv_Remove();
}

void CT_MorvexDataFile::vv_Rename(const CT_String* pcco_Name)
{
  CT_WinFile o_Target(*pcco_Name);
  CT_UString o_Extension;
  m_pco_Records->v_GetExtension(&o_Extension);
  o_Target.v_SetExtension(o_Extension);
  m_pco_Records->vv_Rename(&o_Target.o_GetPath());
}

uint64_t CT_MorvexDataFile::vn_GetSize()
{
  if (!m_pco_Records->b_IsOpen())
    return 0;
  return m_pco_Records->n_GetSize();
}

unsigned CT_MorvexDataFile::vn_AddRecord(const CT_Buffer* pcco_Record)
{
  return o_Locked(et_LockWrite, [&] { return m_pco_Records->n_AddRecord(pcco_Record); });
}

void CT_MorvexDataFile::vv_GetRecord(unsigned n_Id, CT_Buffer* pco_Out)
{
  o_Locked(et_LockRead, [&] { m_pco_Records->v_GetRecord(n_Id, pco_Out); });
}

void CT_MorvexDataFile::vv_GetRecords(const unsigned* an_Ids, unsigned n_Count, CT_Buffer* const* apco_Out,
                                      const std::function<bool(unsigned)>& f_After)
{
  if (n_Count == 0)
    return;
  if (!vb_Lock(et_LockRead, sn_LockTries, sn_LockWaitMs))
  {
    // As reads one after another: the first meets the failure, and when
    // the caller goes on the next ones try the lock anew.
    QLX_ADD_LOCATION();
    apco_Out[0]->v_Clear();
    if (!f_After(0))
      return;
    return CT_DatabaseDataFile::vv_GetRecords(an_Ids + 1, n_Count - 1, apco_Out + 1,
                                              [&](unsigned i) { return f_After(i + 1); });
  }
  std::vector<std::unique_ptr<st_Error>> apo_Errors(n_Count);
  m_pco_Records->v_GetRecords(an_Ids, n_Count, apco_Out, apo_Errors.data());
  vv_Unlock();
  // Letting go of the file failed: no record is handed out.
  QLX_RETURN_IF_ERROR();
  for (unsigned i = 0; i < n_Count; ++i)
  {
    if (apo_Errors[i])
      o_Errors.v_PutError(std::move(apo_Errors[i]));
    if (!f_After(i))
      return;
  }
}

void CT_MorvexDataFile::vv_UpdateRecord(unsigned n_Id, const CT_Buffer* pcco_Record)
{
  o_Locked(et_LockWrite, [&] { m_pco_Records->v_UpdateRecord(n_Id, pcco_Record); });
}

void CT_MorvexDataFile::vv_UpdateRecordHeader(unsigned n_Id, const CT_Buffer* pcco_Header)
{
  o_Locked(et_LockWrite, [&] { m_pco_Records->v_UpdateRecordHeader(n_Id, pcco_Header); });
}

void CT_MorvexDataFile::vv_DeleteRecord(unsigned n_Id)
{
  o_Locked(et_LockWrite, [&] { m_pco_Records->v_DeleteRecord(n_Id); });
}

void CT_MorvexDataFile::vv_AddResource(unsigned n_Number, const CT_Buffer* pcco_Resource)
{
  o_Locked(et_LockWrite, [&] { m_pco_Records->v_AddResource(n_Number, pcco_Resource); });
}

void CT_MorvexDataFile::vv_GetResource(unsigned n_Number, CT_Buffer* pco_Out)
{
  o_Locked(et_LockRead, [&] { m_pco_Records->v_GetResource(n_Number, pco_Out); });
}

void CT_MorvexDataFile::vv_UpdateResource(unsigned n_Number, const CT_Buffer* pcco_Resource)
{
  o_Locked(et_LockWrite, [&] { m_pco_Records->v_UpdateResource(n_Number, pcco_Resource); });
}

void CT_MorvexDataFile::v_RewriteResource(unsigned n_Number, const CT_Buffer* pcco_Resource, bool b_Durable)
{
  o_Locked(et_LockWrite, [&] { m_pco_Records->v_RewriteResource(n_Number, pcco_Resource, b_Durable); });
  m_b_Unforced = m_b_Unforced || !b_Durable;
}

void CT_MorvexDataFile::v_ForceRewrites()
{
  if (!m_b_Unforced)
    return;
  m_b_Unforced = false;
  const std::string o_Path = CT_WinFile::so_GetSystemPath(m_pco_Records->o_GetPath());
  int h;
  do
    h = ::open(o_Path.c_str(), O_RDONLY | O_CLOEXEC);
  while (h < 0 && errno == EINTR);
  if (h < 0 || ::fdatasync(h) != 0)
  {
    CT_FileSystem::sv_SetFileError(errno, o_Path);
    QLX_ADD_LOCATION();
  }
  if (h >= 0)
    ::close(h);
}

void CT_MorvexDataFile::vv_DeleteResource(unsigned n_Number)
{
  o_Locked(et_LockWrite, [&] { m_pco_Records->v_DeleteResource(n_Number); });
}

unsigned CT_MorvexDataFile::vn_GetNextRecord(unsigned n_Id, CT_Buffer* pco_Out, int i_Robust)
{
  return o_Locked(et_LockRead, [&] {
    return i_Robust != 0 ? m_pco_Records->n_GetNextRecordRobust(n_Id, pco_Out)
                         : m_pco_Records->n_GetNextRecord(n_Id, pco_Out);
  });
}

void CT_MorvexDataFile::sv_Init()
{
  static CT_MorvexDataFile so_Prototype(&sco_Type);
}
