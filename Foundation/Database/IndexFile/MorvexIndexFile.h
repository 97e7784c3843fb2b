// CT_MorvexIndexFile: a TM's key index file (extension "iix"), a CT_IndexFile
// (IndexFile/IndexFile.h) under the lock contract of Database.h, so that
// several processes share one index.
//
//   level        index opened with
//   1 read       v_Open(1): read-only, shared with readers
//   2 write      v_Open(2): read and write, shared with no one
//   3 exclusive  v_Open(2): as write
//
// (any other level opens nothing and counts as opened). vv_AddKey and
// vv_DeleteKey take a write lock, the lookups and vn_GetKeyCount a read lock,
// each with 10 tries at 100 ms, released after the call; a lock held at that
// level or above only counts. A lock that cannot be had: the call does
// nothing and returns 0 with the error pending (31001 when others kept the
// file). Every open places the index's cursor before the first key, so a
// walk (vn_GetKey, then vn_GetNextKey ...) needs a lock held around it.
// vv_Create leaves the file open at level 3 with count 1.
//
// Ownership: the file owns its index object; closing is the owner's duty
// (the destructor closes nothing but the index object itself). One thread
// at a time.
#pragma once

#include "Foundation/Database/Database/MorvexDataFile.h"
#include "Foundation/Database/IndexFile/IndexFile.h"

#include <memory>

class QLX_DATABASE_API CT_MorvexIndexFile : public CT_DatabaseIndexFile
{
  QLX_TYPE_ROOT(CT_MorvexIndexFile)
public:
  // The database's name with `extension` in place of its own; nothing opens.
  CT_MorvexIndexFile(CT_MorvexDatabase* pco_Database, const CT_String* pcco_Extension, pf_Compare pf);
  // The type's prototype, made once by sv_Init (the module's start-up).
  explicit CT_MorvexIndexFile(CT_Type* pco_Type);
  static void sv_Init();
  ~CT_MorvexIndexFile() override;

  CT_IndexFile* pco_GetIndex() const { return m_pco_Index.get(); }

  // ---- CT_DatabaseFile
  bool vb_IsOpen() const override { return m_pco_Index->b_IsOpen(); }
  void vv_Close(int i_ClearCaches) override;
  void vv_Flush() override;
  bool vb_Lock(et_Lock eo_Level, unsigned n_Tries, unsigned n_Milliseconds) override;
  void vv_Unlock() override;
  void vv_Delete() override;
  // Renames the file to `name` with this file's extension.
  void vv_Rename(const CT_String* pcco_Name) override;
  const CT_WinFile* vpcco_GetFile() const override { return m_pco_Index->pcco_GetFile(); }
  uint64_t vn_GetSize() override;

  // ---- CT_DatabaseIndexFile
  void vv_Create(et_KeyType eo_Type, unsigned n_Locale, int i_Duplicates) override;
  void vv_Create(unsigned n_KeySize, int i_Duplicates) override;
  void vv_Open(et_Lock eo_Level) override;
  void vv_AddKey(const CT_Buffer* pcco_Key, unsigned n_Reference) override;
  void vv_DeleteKey(const CT_Buffer* pcco_Key, unsigned n_Reference) override;
  unsigned vn_GetKey(CT_Buffer* pco_Key) override;
  unsigned vn_GetNextKey(CT_Buffer* pco_Key) override;
  unsigned vn_GetPreviousKey(CT_Buffer* pco_Key) override;
  unsigned vn_GetLastKey(CT_Buffer* pco_Key) override;
  unsigned vn_GetFirstKey(CT_Buffer* pco_Key) override;
  unsigned vn_GetKeyCount() override;
  void vv_BeginGroup() override { m_pco_Index->v_BeginGroup(); }
  void vv_EndGroup() override { m_pco_Index->v_EndGroup(); }

private:
  bool b_OpenAt(et_Lock eo_Level);

  std::unique_ptr<CT_IndexFile> m_pco_Index;
};
