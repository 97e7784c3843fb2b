// The record manager's read cache: records read once are served from memory
// afterwards, within the budget, and never once the file holds something
// else for them (written here or by another object, made anew, a group
// dropped).
#include "Platform/Basis/Records/RecordCache.h"
#include "Platform/Basis/Records/RecordManager.h"

#include "Platform/Basis/tests/FileTestFolder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using RecordCache = FileTestFolder;

const unsigned char* pcb(const std::string& o)
{
  return reinterpret_cast<const unsigned char*>(o.data());
}

TEST(RecordCacheAlone, KeepsWithinItsBudget)
{
  CT_RecordCache o_Cache;
  const std::string o_Payload(100, 'p');
  uint32_t n_Length = 0;
  o_Cache.v_Put(1, 64, pcb(o_Payload), 100);
  EXPECT_EQ(o_Cache.pcb_Find(1, 64, &n_Length), nullptr) << "no budget, nothing kept";

  const size_t n_Budget = 8 * 1024;
  o_Cache.v_SetBudget(n_Budget);
  const size_t n_Cost = o_Payload.size() + CT_RecordCache::sn_EntryCost;
  for (uint32_t n_Id = 1; n_Id <= 200; ++n_Id)
  {
    o_Cache.v_Put(n_Id, n_Id * 512u, pcb(o_Payload), 100);
    EXPECT_LE(o_Cache.n_GetBytes(), n_Budget) << n_Id;
  }
  // Full at the 50th entry: emptied, then filled again from the 50th on.
  const uint32_t n_FirstKept = 1 + 200 / (n_Budget / n_Cost) * (n_Budget / n_Cost);
  for (uint32_t n_Id : {1u, n_FirstKept - 1})
    EXPECT_EQ(o_Cache.pcb_Find(n_Id, n_Id * 512u, &n_Length), nullptr) << n_Id;
  for (uint32_t n_Id : {n_FirstKept, 200u})
  {
    const unsigned char* pcb_Kept = o_Cache.pcb_Find(n_Id, n_Id * 512u, &n_Length);
    ASSERT_NE(pcb_Kept, nullptr) << n_Id;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pcb_Kept), n_Length), o_Payload);
  }
  EXPECT_EQ(o_Cache.pcb_Find(200, 512, &n_Length), nullptr) << "kept at another offset";

  // A payload over an eighth of the budget is not kept, nor does it empty
  // the cache.
  const std::string o_Big(n_Budget / 8, 'b');
  o_Cache.v_Put(500, 4096, pcb(o_Big), static_cast<uint32_t>(o_Big.size()));
  EXPECT_EQ(o_Cache.pcb_Find(500, 4096, &n_Length), nullptr);
  EXPECT_NE(o_Cache.pcb_Find(200, 200 * 512u, &n_Length), nullptr);
}

std::string o_Str(const CT_Buffer& o)
{
  return std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize());
}

// Record n_Id as a lone read and as the second id of a batch give it: its
// bytes, or "#" and the error code; the two must agree.
std::string o_Read(CT_RecordManager& o_File, unsigned n_Id)
{
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  const unsigned an_Ids[] = {1, n_Id};
  CT_Buffer ao[2];
  CT_Buffer* apco[] = {&ao[0], &ao[1]};
  std::unique_ptr<st_Error> apo_Errors[2];
  o_File.v_GetRecords(an_Ids, 2, apco, apo_Errors);
  const std::string o_Batch = apo_Errors[1] ? "#" + std::to_string(apo_Errors[1]->n_Code) : o_Str(ao[1]);
  CT_Buffer o;
  o_File.v_GetRecord(n_Id, &o);
  const std::string o_Alone = o_Errors.b_IsPending() ? "#" + std::to_string(o_Errors.pso_GetError()->n_Code) : o_Str(o);
  o_Errors.v_ClearError();
  EXPECT_EQ(o_Batch, o_Alone) << "record " << n_Id;
  return o_Alone;
}

void v_Make(const std::string& o_Name, const std::vector<std::string>& ao_Records)
{
  CT_RecordManager o_File(o_Name.c_str());
  o_File.v_Create(4, 64, 4);
  for (const std::string& o : ao_Records)
  {
    const CT_Buffer o_Record(o.data(), static_cast<unsigned>(o.size()));
    o_File.n_AddRecord(&o_Record);
  }
  o_File.v_Close();
}

void v_Update(CT_RecordManager& o_File, unsigned n_Id, const std::string& o)
{
  const CT_Buffer o_Record(o.data(), static_cast<unsigned>(o.size()));
  o_File.v_UpdateRecord(n_Id, &o_Record);
}

// Record 2 is read (and kept), then the file changes under it; the next
// reads give what the file holds now. Each case would be served the kept
// bytes if the cache outlived what it was filled from.
TEST_F(RecordCache, NeverServesWhatTheFileNoLongerHolds)
{
  const std::string o_Name = o_Path("tm.tmq");
  struct st_Case
  {
    const char* qccz_Name;
    std::function<void(CT_RecordManager&)> f_Change;
    std::string o_Expected;
    std::string o_Third = "three";  // record 3 afterwards
  };
  const st_Case aso_Cases[] = {
    {"updated here", [&](CT_RecordManager& o_File) { v_Update(o_File, 2, "TWO"); }, "TWO"},
    {"deleted here", [&](CT_RecordManager& o_File) { o_File.v_DeleteRecord(2); },
     "#" + std::to_string(CT_RecordManager::sn_ErrorNoRecord)},
    {"updated by another object",
     [&](CT_RecordManager& o_File) {
       o_File.v_Close();
       CT_RecordManager o_Other(o_Name.c_str());
       o_Other.v_Open(CT_RecordManager::et_ModeWrite, 1);
       v_Update(o_Other, 2, "zwo");
       o_Other.v_Close();
       o_File.v_Open(CT_RecordManager::et_ModeWrite, 1);
     },
     "zwo"},
    // The same ids at the same offsets, other bytes: only the file's new
    // identity tells them apart.
    {"made anew by another object",
     [&](CT_RecordManager& o_File) {
       o_File.v_Close();
       v_Make(o_Name, {"uno", "zwo", "drei!"});
       o_File.v_Open(CT_RecordManager::et_ModeWrite, 1);
     },
     "zwo", "drei!"},
    // A dropped group's update of record 2 is read (and kept); the next
    // update lands where the dropped one lay.
    {"a group dropped",
     [&](CT_RecordManager& o_File) {
       o_File.v_BeginGroup();
       v_Update(o_File, 2, "TWO");
       EXPECT_EQ(o_Read(o_File, 2), "TWO");
       CT_ErrorManager::spco_ErrorManager->v_SetError(87, u"the caller's own step failed");
       o_File.v_EndGroup();
       CT_ErrorManager::spco_ErrorManager->v_ClearError();
       ASSERT_FALSE(o_File.b_IsOpen());
       o_File.v_Open(CT_RecordManager::et_ModeWrite, 1);
       v_Update(o_File, 2, "ZWO");
     },
     "ZWO"},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    v_Make(o_Name, {"one", "two", "three"});
    CT_RecordManager o_File(o_Name.c_str());
    o_File.v_SetReadCache(1 << 20);
    o_File.v_Open(CT_RecordManager::et_ModeWrite, 1);
    ASSERT_EQ(o_Read(o_File, 2), "two");
    ASSERT_EQ(o_Read(o_File, 3), "three");
    so.f_Change(o_File);
    ASSERT_FALSE(sb_Pending());
    EXPECT_EQ(o_Read(o_File, 2), so.o_Expected);
    EXPECT_EQ(o_Read(o_File, 3), so.o_Third);
    o_File.v_Close(1);
  }
}

// Kept records are served from memory: bytes changed on the disk behind
// the open file are not read again (without the cache the read meets the
// damage); the cache stays within its budget.
TEST_F(RecordCache, ServesKeptRecordsFromMemory)
{
  const std::string o_Name = o_Path("tm.tmq");
  std::vector<std::string> ao_Records;
  for (unsigned n = 0; n < 200; ++n)
    ao_Records.push_back(std::string(100, static_cast<char>('a' + n % 26)));
  v_Make(o_Name, ao_Records);
  const std::string o_Bytes = so_ReadFile(o_Name);
  for (size_t n_Budget : {size_t(0), size_t(1) << 20})
  {
    SCOPED_TRACE(n_Budget);
    sv_WriteFile(o_Name, o_Bytes);
    CT_RecordManager o_File(o_Name.c_str());
    o_File.v_SetReadCache(n_Budget);
    o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
    for (unsigned n_Id = 1; n_Id <= 200; ++n_Id)
      ASSERT_EQ(o_Read(o_File, n_Id), ao_Records[n_Id - 1]);
    EXPECT_LE(o_File.n_GetReadCacheBytes(), n_Budget);
    // Record 2's payload changed on the disk (its checksum no longer fits).
    std::string o_Damaged = o_Bytes;
    const size_t n_At = o_Damaged.find(ao_Records[1]);
    ASSERT_NE(n_At, std::string::npos);
    o_Damaged[n_At] ^= 0x20;
    sv_WriteFile(o_Name, o_Damaged);
    EXPECT_EQ(o_Read(o_File, 2), n_Budget ? ao_Records[1] : "#" + std::to_string(CT_RecordManager::sn_ErrorDamaged));
    o_File.v_Close(1);
  }

  // A budget smaller than the records read keeps the last of them only.
  sv_WriteFile(o_Name, o_Bytes);
  CT_RecordManager o_File(o_Name.c_str());
  o_File.v_SetReadCache(4096);
  o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
  for (unsigned n_Id = 1; n_Id <= 200; ++n_Id)
  {
    ASSERT_EQ(o_Read(o_File, n_Id), ao_Records[n_Id - 1]);
    EXPECT_LE(o_File.n_GetReadCacheBytes(), 4096u);
  }
  o_File.v_Close(1);
}
}  // namespace
