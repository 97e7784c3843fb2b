// The record database of a translation memory and its data file.
//
// CT_MorvexDatabase holds the base name of a TM's file set; its files are
// deleted and renamed one by one by their owner, so its own vv_Delete and
// vv_Rename do nothing.
//
// CT_MorvexDataFile is the TM data file (extension "tmq"): a CT_RecordManager
// under the lock contract of Database.h, so that several processes share one
// TM. A file is opened by taking a lock and closed when the last lock is
// released:
//
//   level        record manager opened with
//   1 read       v_Open(1, 1): read-only, shared with readers
//   2 write      v_Open(2, 0): read and write, shared with no one; every
//                committed write reaches the device before it returns
//   3 exclusive  v_Open(2, 1): as write, the device flushed at close
//
// (any other level opens nothing and counts as opened). Every record and
// resource operation takes the lock it needs (read for reading, write for
// changing) with 10 tries at 100 ms and releases it afterwards; a lock held
// already at that level or above only counts. When the lock cannot be had
// the operation does nothing and returns 0 with the error pending (31001
// when the file stayed in use by others). Errors of the record manager stay
// as it set them; the lock is released all the same.
//
// Waiters are served in arrival order: a lock taken afresh waits its turn
// behind the locks of other objects and processes that began waiting
// before it (CT_LockQueue, docs/formats/lock-queue.md); its deferred tries
// count as sharing violations. A waiting lock is woken when a holder lets
// go or the ticket ahead leaves (CT_LockWake), within the same tries and
// time. A holder raising its level, a process that
// already holds the data file through another object (the same file by
// device and inode), and the process holding the set's gate shut, do not
// queue.
//
// The records read by vv_GetRecord and vv_GetRecords (a lookup's candidates
// and hits) are kept in memory for the next lookups, up to
// sn_ReadCacheBytes per data file (CT_RecordManager::v_SetReadCache).
//
// Ownership: the data file owns its record manager; closing is the owner's
// duty (the destructor deletes without closing). One thread at a time.
#pragma once

#include "Foundation/Database/Database/Database.h"
#include "Foundation/Database/Database/LockQueue.h"
#include "Platform/Basis/Records/RecordManager.h"

#include <memory>

class QLX_DATABASE_API CT_MorvexDatabase : public CT_Database
{
public:
  CT_MorvexDatabase(const CT_WinFile* pcco_Name, unsigned n_Value, int i_Value);
  ~CT_MorvexDatabase() override;
  void vv_Delete() override {}
  void vv_Rename(const CT_String*) override {}
};

class QLX_DATABASE_API CT_MorvexDataFile : public CT_DatabaseDataFile
{
  QLX_TYPE(CT_MorvexDataFile)
public:
  static constexpr size_t sn_ReadCacheBytes = 16u << 20;

  // The database's name with `extension` in place of its own; nothing opens.
  CT_MorvexDataFile(CT_MorvexDatabase* pco_Database, const CT_String* pcco_Extension);
  // The type's prototype, made once by sv_Init (the module's start-up).
  explicit CT_MorvexDataFile(CT_Type* pco_Type);
  static void sv_Init();
  ~CT_MorvexDataFile() override;

  CT_RecordManager* pcco_GetRecordManager() const { return m_pco_Records.get(); }

  // ---- CT_DatabaseFile
  bool vb_IsOpen() const override { return m_pco_Records->b_IsOpen(); }
  void vv_Close(int i_Value) override;
  void vv_Flush() override;
  bool vb_Lock(et_Lock eo_Level, unsigned n_Tries, unsigned n_Milliseconds) override;
  void vv_Unlock() override;
  void vv_Delete() override;
  // Renames the file to `name` with this file's extension.
  void vv_Rename(const CT_String* pcco_Name) override;
  const CT_WinFile* vpcco_GetFile() const override { return m_pco_Records.get(); }
  uint64_t vn_GetSize() override;

  // ---- CT_DatabaseDataFile
  void vv_Open(et_Lock eo_Level, int) override;
  // Creates the file anew; it stays open at level 3 with count 1.
  void vv_Create(unsigned n_RecordHeaderSize, unsigned n_BlockSize, unsigned n_ResourceMaxCount) override;
  unsigned vn_AddRecord(const CT_Buffer* pcco_Record) override;
  void vv_GetRecord(unsigned n_Id, CT_Buffer* pco_Out) override;
  // Reads every record at once under one read lock
  // (CT_RecordManager::v_GetRecords), then hands them out in list order.
  void vv_GetRecords(const unsigned* an_Ids, unsigned n_Count, CT_Buffer* const* apco_Out,
                     const std::function<bool(unsigned)>& f_After) override;
  void vv_UpdateRecord(unsigned n_Id, const CT_Buffer* pcco_Record) override;
  void vv_UpdateRecordHeader(unsigned n_Id, const CT_Buffer* pcco_Header) override;
  void vv_DeleteRecord(unsigned n_Id) override;
  void vv_AddResource(unsigned n_Number, const CT_Buffer* pcco_Resource) override;
  void vv_GetResource(unsigned n_Number, CT_Buffer* pco_Out) override;
  void vv_UpdateResource(unsigned n_Number, const CT_Buffer* pcco_Resource) override;
  // As vv_UpdateResource for a resource rewritten often with bytes of one
  // length: in place where it can (CT_RecordManager::v_RewriteResource,
  // which b_Durable passes on). A rewrite that is not b_Durable reaches the
  // device at the next v_ForceRewrites (or whenever the system writes it).
  void v_RewriteResource(unsigned n_Number, const CT_Buffer* pcco_Resource, bool b_Durable = true);
  // Forces the rewrites made without b_Durable since the last call to the
  // device; nothing when there were none. It takes no lock: the file is
  // opened for it alone, with no share marks (as a lock's wait opens it to
  // look), so it waits for no one and keeps no one out, and a writer may
  // let go of the lock before its bytes reach the disk and still return
  // only once they have. A failure stays pending.
  void v_ForceRewrites();
  void vv_DeleteResource(unsigned n_Number) override;
  bool vb_HasResource(unsigned n_Number) override { return m_pco_Records->b_HasResource(n_Number); }
  unsigned vn_GetNextRecord(unsigned n_Id, CT_Buffer* pco_Out, int i_Robust) override;
  // The file's sizes; a file whose header does not read (one read past its
  // damage for a repair) gives those every TM data file is made with, so
  // that a rebuild can make the new file.
  static constexpr unsigned sn_TMRecordHeaderSize = 56;
  static constexpr unsigned sn_TMBlockSize = 64;
  static constexpr unsigned sn_TMResourceCount = 512;
  unsigned vn_GetRecordHeaderSize() override
  {
    return sn_Or(m_pco_Records->n_GetRecordHeaderSize(), sn_TMRecordHeaderSize);
  }
  unsigned vn_GetBlockSize() override { return sn_Or(m_pco_Records->n_GetBlockSize(), sn_TMBlockSize); }
  unsigned vn_GetResourceMaxCount() override
  {
    return sn_Or(m_pco_Records->n_GetResourceMaxCount(), sn_TMResourceCount);
  }
  unsigned vn_GetRecordCount() override { return m_pco_Records->n_GetRecordCount(); }
  unsigned vn_GetResourceCount() override { return m_pco_Records->n_GetResourceCount(); }
  unsigned vn_GetLastRecordId() override { return m_pco_Records->n_GetLastRecordId(); }
  void vv_BeginGroup() override { m_pco_Records->v_BeginGroup(); }
  void vv_EndGroup() override { m_pco_Records->v_EndGroup(); }
  uint64_t vn_GetRenewals() const override { return m_pco_Records->n_GetRenewals(); }

private:
  bool b_OpenAt(et_Lock eo_Level);
  // Counts this object's lock in the process-wide count of held data files
  // while it holds one, and not otherwise.
  void v_CountHeld();

  static unsigned sn_Or(unsigned n, unsigned n_Else) { return n != 0 ? n : n_Else; }
  std::unique_ptr<CT_RecordManager> m_pco_Records;
  std::unique_ptr<CT_LockQueue::CT_Held> m_po_Held;
  bool m_b_Unforced = false;  // a rewrite without b_Durable since v_ForceRewrites
};
