#include "Foundation/Database/Database/MorvexDataFile.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Platform/Basis/Time/Clock.h"

#include "Platform/Basis/tests/FileTestFolder.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A buffer for calls that take a const CT_Buffer*, alive for the full expression.
struct st_Bytes
{
  st_Bytes() = default;
  st_Bytes(const char* qcc, unsigned n) : o(qcc, n) {}
  const CT_Buffer* pco() const { return &o; }
  CT_Buffer o;
};
using Lock = CT_DatabaseFile::et_Lock;

class MorvexDataFile : public FileTestFolder
{
public:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    m_o_Name = CT_WinFile(o_Path("memory.tmq").c_str());
    m_po_Database = std::make_unique<CT_MorvexDatabase>(&m_o_Name, 2, 1);
    m_po_File = o_MakeFile();
    m_po_File->vv_Create(56, 512, 512);
    m_n_Id = m_po_File->vn_AddRecord(st_Bytes("first", 5).pco());
    m_po_File->vv_Close(0);
    ASSERT_FALSE(sb_Pending());
  }
  void TearDown() override
  {
    m_po_File->vv_Close(0);
    FileTestFolder::TearDown();
  }
  std::unique_ptr<CT_MorvexDataFile> o_MakeFile()
  {
    const CT_UString o_Extension(u"tmq");
    return std::make_unique<CT_MorvexDataFile>(m_po_Database.get(), &o_Extension);
  }

  CT_WinFile m_o_Name;
  std::unique_ptr<CT_MorvexDatabase> m_po_Database;
  std::unique_ptr<CT_MorvexDataFile> m_po_File;
  unsigned m_n_Id = 0;
};

// A lock at or below the level held only counts; a stronger one reopens the
// file (the record manager's position, moved before the call, is lost) and
// restarts the count at 1.
TEST_F(MorvexDataFile, LockContract)
{
  struct st_Case
  {
    Lock eo_Held;
    Lock eo_Asked;
    bool b_Reopened;
    Lock eo_Level;
    int i_Count;
  };
  const st_Case aso_Cases[] = {
    {Lock::et_LockRead, Lock::et_LockRead, false, Lock::et_LockRead, 2},
    {Lock::et_LockWrite, Lock::et_LockRead, false, Lock::et_LockWrite, 2},
    {Lock::et_LockExclusive, Lock::et_LockWrite, false, Lock::et_LockExclusive, 2},
    {Lock::et_LockRead, Lock::et_LockWrite, true, Lock::et_LockWrite, 1},
    {Lock::et_LockRead, Lock::et_LockExclusive, true, Lock::et_LockExclusive, 1},
    {Lock::et_LockWrite, Lock::et_LockExclusive, true, Lock::et_LockExclusive, 1},
  };
  CT_RecordManager* pco_Records = m_po_File->pcco_GetRecordManager();
  for (const st_Case& so : aso_Cases)
  {
    const std::string o_What = std::to_string(so.eo_Held) + " then " + std::to_string(so.eo_Asked);
    ASSERT_TRUE(m_po_File->vb_Lock(so.eo_Held, 1, 0)) << o_What;
    pco_Records->vn_Seek(3);
    ASSERT_TRUE(m_po_File->vb_Lock(so.eo_Asked, 1, 0)) << o_What;
    EXPECT_EQ(pco_Records->n_GetPosition() != 3, so.b_Reopened) << o_What;
    EXPECT_EQ(m_po_File->eo_GetLock(), so.eo_Level) << o_What;
    EXPECT_EQ(m_po_File->i_GetLockCount(), so.i_Count) << o_What;
    EXPECT_EQ(pco_Records->b_IsWritable(), so.eo_Level != Lock::et_LockRead) << o_What;
    for (int n = 1; n <= so.i_Count; ++n)
    {
      EXPECT_TRUE(m_po_File->vb_IsOpen()) << o_What;
      m_po_File->vv_Unlock();
    }
    EXPECT_FALSE(m_po_File->vb_IsOpen()) << o_What;
    EXPECT_EQ(m_po_File->eo_GetLock(), Lock::et_LockNone) << o_What;
  }
  // Three nested read locks need three unlocks.
  for (int n = 0; n < 3; ++n)
    m_po_File->vb_Lock(Lock::et_LockRead, 1, 0);
  for (int n = 0; n < 3; ++n)
  {
    EXPECT_TRUE(m_po_File->vb_IsOpen());
    m_po_File->vv_Unlock();
  }
  EXPECT_FALSE(m_po_File->vb_IsOpen());
  EXPECT_FALSE(sb_Pending());
}

TEST_F(MorvexDataFile, OperationsLockAroundTheirCall)
{
  // A closed file opens for the read and closes again.
  CT_Buffer o;
  m_po_File->vv_GetRecord(m_n_Id, &o);
  EXPECT_EQ(std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize()), "first");
  EXPECT_FALSE(m_po_File->vb_IsOpen());
  EXPECT_EQ(m_po_File->eo_GetLock(), Lock::et_LockNone);

  // Held exclusive, a write only counts up and down; the file stays open.
  m_po_File->vv_Open(Lock::et_LockExclusive, 1);
  const unsigned n_Second = m_po_File->vn_AddRecord(st_Bytes("second", 6).pco());
  EXPECT_EQ(n_Second, m_n_Id + 1);
  EXPECT_TRUE(m_po_File->vb_IsOpen());
  EXPECT_EQ(m_po_File->i_GetLockCount(), 1);
  EXPECT_EQ(m_po_File->vn_GetRecordCount(), 2u);
  m_po_File->vv_Close(0);

  // A failure inside the record manager keeps its own error and releases the lock.
  m_po_File->vv_DeleteRecord(99);
  EXPECT_EQ(sn_Code(), CT_DatabaseError::sn_NoRecord);
  EXPECT_FALSE(m_po_File->vb_IsOpen());
  sv_Clear();

  // Renaming keeps the extension: only the name before it changes.
  const CT_UString o_New(CT_WinFile::so_FromUtf8(o_Path("other.mdf")));
  m_po_File->vv_Rename(&o_New);
  EXPECT_FALSE(sb_Pending());
  EXPECT_TRUE(std::filesystem::exists(o_Path("other.tmq")));
  EXPECT_FALSE(std::filesystem::exists(o_Path("memory.tmq")));
}

// Another process that holds the data file at a level until released.
struct st_Holder
{
  st_Holder(MorvexDataFile* pco_Test, Lock eo_Level)
  {
    if (::pipe(ai_Ready) != 0 || ::pipe(ai_Done) != 0)
      std::abort();
    n_Pid = ::fork();
    if (n_Pid == 0)
    {
      std::unique_ptr<CT_MorvexDataFile> po_Holder = pco_Test->o_MakeFile();
      char c = po_Holder->vb_Lock(eo_Level, 1, 0) ? 'y' : 'n';
      if (::write(ai_Ready[1], &c, 1) != 1 || ::read(ai_Done[0], &c, 1) != 1)
        ::_exit(2);
      po_Holder->vv_Unlock();
      ::_exit(0);
    }
    char c = 0;
    b_Holding = ::read(ai_Ready[0], &c, 1) == 1 && c == 'y';
  }
  ~st_Holder() { v_Release(); }
  void v_Release()
  {
    if (n_Pid <= 0)
      return;
    int i_Status = 0;
    EXPECT_EQ(::write(ai_Done[1], "x", 1), 1);
    ::waitpid(n_Pid, &i_Status, 0);
    EXPECT_EQ(WEXITSTATUS(i_Status), 0);
    n_Pid = 0;
    for (int i : {ai_Ready[0], ai_Ready[1], ai_Done[0], ai_Done[1]})
      ::close(i);
  }

  int ai_Ready[2] = {-1, -1}, ai_Done[2] = {-1, -1};
  pid_t n_Pid = 0;
  bool b_Holding = false;
};

// A rewrite that is not durable is forced by v_ForceRewrites, which takes
// no lock: it neither waits for nor fails beside another process's write
// lock. Without such a rewrite it does nothing, not even open the file.
TEST_F(MorvexDataFile, ForcedRewritesTakeNoLock)
{
  m_po_File->vv_AddResource(1, st_Bytes("stamp 1111111111", 16).pco());
  m_po_File->v_RewriteResource(1, st_Bytes("stamp 2222222222", 16).pco(), false);
  ASSERT_FALSE(sb_Pending());
  {
    st_Holder o_Holder(this, Lock::et_LockWrite);
    ASSERT_TRUE(o_Holder.b_Holding);
    CT_FakeClock o_Clock;
    CT_ScopedClock o_Scope(&o_Clock);
    m_po_File->v_ForceRewrites();
    EXPECT_FALSE(sb_Pending());
    EXPECT_EQ(o_Clock.n_GetSleptMilliseconds(), 0u);
  }
  CT_Buffer o;
  m_po_File->vv_GetResource(1, &o);
  EXPECT_EQ(std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize()), "stamp 2222222222");

  // Forced once: the next call has nothing to force (the file gone does
  // not matter); a new rewrite is forced again (and meets the file gone).
  std::filesystem::rename(o_Path("memory.tmq"), o_Path("away.tmq"));
  m_po_File->v_ForceRewrites();
  EXPECT_FALSE(sb_Pending());
  std::filesystem::rename(o_Path("away.tmq"), o_Path("memory.tmq"));
  m_po_File->v_RewriteResource(1, st_Bytes("stamp 3333333333", 16).pco(), false);
  ASSERT_FALSE(sb_Pending());
  std::filesystem::rename(o_Path("memory.tmq"), o_Path("away.tmq"));
  m_po_File->v_ForceRewrites();
  EXPECT_TRUE(sb_Pending());
  sv_Clear();
  std::filesystem::rename(o_Path("away.tmq"), o_Path("memory.tmq"));
}

// Another process holds the file for writing: the lock is tried exactly
// `tries` times with a sleep after each, then fails with 31001 naming the
// file; a record operation tries 10 times at 100 ms and does nothing.
TEST_F(MorvexDataFile, AWriterElsewhereKeepsOthersOut)
{
  st_Holder o_Holder(this, Lock::et_LockWrite);
  ASSERT_TRUE(o_Holder.b_Holding);

  CT_FakeClock o_Clock;
  CT_ScopedClock o_Scope(&o_Clock);
  EXPECT_FALSE(m_po_File->vb_Lock(Lock::et_LockRead, 4, 250));
  EXPECT_EQ(sn_Code(), CT_DatabaseError::sn_LockFailed);
  EXPECT_EQ(o_Clock.n_GetSleptMilliseconds(), 1000u);
  const std::u16string o_Message = CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage();
  EXPECT_NE(o_Message.find(CT_WinFile::so_FromUtf8(o_Path("memory.tmq"))), std::u16string::npos);
  EXPECT_EQ(o_Message.substr(0, 10), u"Database: ");
  sv_Clear();

  const unsigned n_Added = m_po_File->vn_AddRecord(st_Bytes("lost", 4).pco());
  EXPECT_EQ(n_Added, 0u);
  EXPECT_EQ(sn_Code(), CT_DatabaseError::sn_LockFailed);
  EXPECT_EQ(o_Clock.n_GetSleptMilliseconds(), 2000u);
  EXPECT_EQ(m_po_File->eo_GetLock(), Lock::et_LockNone);
  sv_Clear();

  o_Holder.v_Release();
  EXPECT_EQ(m_po_File->vn_GetRecordCount(), 1u);  // closed: the table it last saw
  CT_Buffer o;
  EXPECT_EQ(m_po_File->vn_GetNextRecord(0, &o, 0), m_n_Id);
  EXPECT_EQ(m_po_File->vn_GetNextRecord(m_n_Id, &o, 0), 0u);
  EXPECT_FALSE(sb_Pending());
}
// A reader elsewhere keeps a write lock out; the read lock held before the
// failed attempt went with the reopening, so the file is closed and unlocked.
TEST_F(MorvexDataFile, AFailedUpgradeLeavesTheFileUnlocked)
{
  st_Holder o_Holder(this, Lock::et_LockRead);
  ASSERT_TRUE(o_Holder.b_Holding);
  CT_FakeClock o_Clock;
  CT_ScopedClock o_Scope(&o_Clock);
  ASSERT_TRUE(m_po_File->vb_Lock(Lock::et_LockRead, 1, 0));  // readers share
  EXPECT_FALSE(m_po_File->vb_Lock(Lock::et_LockWrite, 3, 100));
  EXPECT_EQ(sn_Code(), CT_DatabaseError::sn_LockFailed);
  EXPECT_EQ(o_Clock.n_GetSleptMilliseconds(), 300u);
  EXPECT_FALSE(m_po_File->vb_IsOpen());
  EXPECT_EQ(m_po_File->eo_GetLock(), Lock::et_LockNone);
  EXPECT_EQ(m_po_File->i_GetLockCount(), 0);
  sv_Clear();
  m_po_File->vv_Unlock();  // nothing left to release
  EXPECT_FALSE(sb_Pending());
}

// A batch read hands the records out in list order, each with its bytes or
// with the error its own read meets pending, read at once or one by one
// (a lock that cannot be had): the caller that stops at the first error
// meets the first in list order, and records after it are not handed out.
TEST_F(MorvexDataFile, BatchHandsOutRecordsInListOrder)
{
  m_po_File->vv_Open(Lock::et_LockWrite, 0);
  const unsigned n_Second = m_po_File->vn_AddRecord(st_Bytes("second", 6).pco());
  const unsigned n_Third = m_po_File->vn_AddRecord(st_Bytes("third", 5).pco());
  const unsigned n_Gone = m_po_File->vn_AddRecord(st_Bytes("gone", 4).pco());
  m_po_File->vv_DeleteRecord(n_Gone);
  m_po_File->vv_Close(0);  // the table is kept: the damage below is met by the read
  ASSERT_FALSE(sb_Pending());
  std::string o_Bytes = so_ReadFile(o_Path("memory.tmq"));
  const size_t n_At = o_Bytes.find("third");
  ASSERT_NE(n_At, std::string::npos);
  o_Bytes[n_At] = 'T';
  sv_WriteFile(o_Path("memory.tmq"), o_Bytes);

  const std::vector<unsigned> an_Ids = {m_n_Id, n_Gone, n_Third, n_Second};
  struct st_Case
  {
    const char* qccz_What;
    unsigned n_StopAt;  // the callback stops at this record's error (4: never)
    std::vector<std::pair<std::string, uint32_t>> ao_Seen;
    uint32_t n_Pending;  // after the call
  };
  const st_Case aso_Cases[] = {
    {"skipping errors",
     4,
     {{"first", 0}, {"", CT_DatabaseError::sn_NoRecord}, {"", CT_RecordManager::sn_ErrorDamaged}, {"second", 0}},
     0},
    {"stopping at the first", 1, {{"first", 0}, {"", CT_DatabaseError::sn_NoRecord}}, CT_DatabaseError::sn_NoRecord},
    {"stopping at the damage",
     2,
     {{"first", 0}, {"", CT_DatabaseError::sn_NoRecord}, {"", CT_RecordManager::sn_ErrorDamaged}},
     CT_RecordManager::sn_ErrorDamaged},
  };
  for (const st_Case& so : aso_Cases)
  {
    std::vector<CT_Buffer> ao(an_Ids.size());
    std::vector<CT_Buffer*> apco;
    for (CT_Buffer& o : ao)
      apco.push_back(&o);
    std::vector<std::pair<std::string, uint32_t>> ao_Seen;
    m_po_File->vv_GetRecords(an_Ids.data(), 4, apco.data(), [&](unsigned i) {
      EXPECT_EQ(i, ao_Seen.size());
      ao_Seen.emplace_back(std::string(static_cast<const char*>(ao[i].pcv_GetData()), ao[i].n_GetSize()),
                           sb_Pending() ? sn_Code() : 0);
      if (!sb_Pending())
        return true;
      if (i == so.n_StopAt)
        return false;
      sv_Clear();
      return true;
    });
    EXPECT_EQ(ao_Seen, so.ao_Seen) << so.qccz_What;
    EXPECT_EQ(sb_Pending() ? sn_Code() : 0, so.n_Pending) << so.qccz_What;
    EXPECT_EQ(m_po_File->eo_GetLock(), Lock::et_LockNone) << so.qccz_What;
    sv_Clear();
  }

  // Another process writing: each record in turn meets the lock's failure.
  st_Holder o_Holder(this, Lock::et_LockWrite);
  ASSERT_TRUE(o_Holder.b_Holding);
  CT_FakeClock o_Clock;
  CT_ScopedClock o_Scope(&o_Clock);
  std::vector<CT_Buffer> ao(2);
  CT_Buffer* apco[] = {&ao[0], &ao[1]};
  std::vector<uint32_t> an_Codes;
  m_po_File->vv_GetRecords(an_Ids.data(), 2, apco, [&](unsigned) {
    an_Codes.push_back(sn_Code());
    sv_Clear();
    return true;
  });
  EXPECT_EQ(an_Codes, (std::vector<uint32_t>{CT_DatabaseError::sn_LockFailed, CT_DatabaseError::sn_LockFailed}));
  EXPECT_EQ(o_Clock.n_GetSleptMilliseconds(), 2u * CT_DatabaseFile::sn_LockTries * CT_DatabaseFile::sn_LockWaitMs);
}
}  // namespace
