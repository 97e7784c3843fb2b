#include "Foundation/Database/IndexFile/MorvexIndexFile.h"

#include "Foundation/Database/tests/IndexTestSupport.h"
#include "Platform/Basis/tests/KillHarness.h"

#include <map>
#include <memory>
#include <random>
#include <set>

#include <sys/ioctl.h>

namespace
{
using Lock = CT_DatabaseFile::et_Lock;

class MorvexIndexFileTest : public IndexTestFolder
{
public:
  void SetUp() override
  {
    IndexTestFolder::SetUp();
    m_o_Name = CT_WinFile(o_Path("memory.tmq").c_str());
    m_po_Database = std::make_unique<CT_MorvexDatabase>(&m_o_Name, 2, 1);
  }
  std::unique_ptr<CT_MorvexIndexFile> po_MakeFile()
  {
    const CT_UString o_Extension(u"iix");
    return std::make_unique<CT_MorvexIndexFile>(m_po_Database.get(), &o_Extension, nullptr);
  }

  CT_WinFile m_o_Name;
  std::unique_ptr<CT_MorvexDatabase> m_po_Database;
};

TEST_F(MorvexIndexFileTest, EveryCallTakesItsLock)
{
  auto po = po_MakeFile();
  po->vv_Create(4, 1);
  ASSERT_FALSE(sb_Pending());
  EXPECT_EQ(po->eo_GetLock(), Lock::et_LockExclusive);
  EXPECT_EQ(so_ReadFile(o_Path("memory.iix")).size(), 16256u);
  // Held at level 3, a write only counts up and down.
  const CT_Buffer o_A = o_NumberKey(10, 4), o_B = o_NumberKey(20, 4);
  po->vv_AddKey(&o_A, 1);
  EXPECT_TRUE(po->vb_IsOpen());
  EXPECT_EQ(po->i_GetLockCount(), 1);
  po->vv_Close(1);
  EXPECT_FALSE(po->vb_IsOpen());

  // Closed: each call opens the file at its level and closes it again.
  po->vv_AddKey(&o_B, 2);
  po->vv_AddKey(&o_B, 3);
  EXPECT_FALSE(po->vb_IsOpen());
  EXPECT_EQ(po->vn_GetKeyCount(), 3u);
  CT_Buffer o_Key = o_B;
  EXPECT_EQ(po->vn_GetKey(&o_Key), 2u);
  // The next call opens the file anew, its cursor before the first key.
  EXPECT_EQ(po->vn_GetNextKey(&o_Key), 1u);
  // Under a lock held around the walk the cursor stays.
  ASSERT_TRUE(po->vb_Lock(Lock::et_LockRead, 10, 100));
  o_Key = o_B;
  EXPECT_EQ(po->vn_GetKey(&o_Key), 2u);
  EXPECT_EQ(po->vn_GetNextKey(&o_Key), 3u);
  EXPECT_EQ(po->vn_GetNextKey(&o_Key), 0u);
  EXPECT_EQ(po->vn_GetPreviousKey(&o_Key), 3u);
  EXPECT_EQ(po->i_GetLockCount(), 1);
  // Another handle cannot write while the read lock is held.
  auto po_Other = po_MakeFile();
  po_Other->vv_DeleteKey(&o_A, 1);
  EXPECT_EQ(sn_Code(), 31001u);
  sv_Clear();
  po->vv_Unlock();
  EXPECT_FALSE(po->vb_IsOpen());
  po_Other->vv_DeleteKey(&o_A, 1);
  EXPECT_FALSE(sb_Pending());
  EXPECT_EQ(po->vn_GetFirstKey(&o_Key), 2u);
  EXPECT_EQ(po->vn_GetLastKey(&o_Key), 3u);

  // Rename keeps the extension; delete removes the file.
  const CT_UString o_New(o_Path16("renamed.tmq"));
  po->vv_Rename(&o_New);
  ASSERT_FALSE(sb_Pending());
  EXPECT_EQ(so_ReadFile(o_Path("renamed.iix")).size(), 16256u + 16384u);
  EXPECT_EQ(po->vn_GetKeyCount(), 2u);
  po->vv_Delete();
  EXPECT_FALSE(std::filesystem::exists(o_Path("renamed.iix")));
}

// A child adds and deletes keys and reports each call that returned; it is
// killed at a random moment, once taking a lock per call and once holding
// the file at level 3. The next open for reading either refuses the file
// (the kill fell inside a change) or finds every reported add and no
// reported delete, the call in flight done or not; an open for writing
// takes an unfinished change back and finds the same. While the child
// holds the file, its journal is removed or replaced under it (as by an
// opener that took it back): the child's next change must journal at the
// path again. The change in flight at that moment still saves into the
// file it had open, which no one reads any more: a kill inside it leaves
// the file refused for good, and nothing could take it back. So the kill
// waits for changes begun after the removal.
TEST_F(MorvexIndexFileTest, KillAtAnyMomentNeverAnswersWrongly)
{
  constexpr unsigned sn_Kills = 16;
  std::mt19937 o_Random(2020);
  // Call n (from 1): every third deletes the key of call n - 2, the others
  // add a key of their own with reference n.
  const auto n_KeyOf = [](unsigned n) { return (n * 2654435761u) % 100003u; };
  unsigned n_Clean = 0;
  for (unsigned n_Kill = 0; n_Kill < sn_Kills; ++n_Kill)
  {
    const bool b_Held = n_Kill % 2 == 1;
    {
      auto po = po_MakeFile();
      po->vv_Create(4, 1);
      po->vv_Close(1);
    }
    kill_test::CT_KillChild o_Child([&](kill_test::CT_Reporter& o_Reports) {
      auto po = po_MakeFile();
      if (b_Held)
        po->vv_Open(Lock::et_LockExclusive);
      for (unsigned n = 1;; ++n)
      {
        if (n % 3 == 0)
        {
          const CT_Buffer o = o_NumberKey(n_KeyOf(n - 2), 4);
          po->vv_DeleteKey(&o, n - 2);
        }
        else
        {
          const CT_Buffer o = o_NumberKey(n_KeyOf(n), 4);
          po->vv_AddKey(&o, n);
        }
        if (CT_ErrorManager::spco_ErrorManager->b_IsPending() || !o_Reports.b_Send(n))
          return 3;
      }
    });
    unsigned n_Acked = 0, n_Seq = 0;
    const unsigned n_Wait = 20 + o_Random() % (b_Held ? 4000 : 800);
    while (n_Acked < n_Wait && o_Child.b_Receive(&n_Seq))
      n_Acked = n_Seq;
    if (b_Held)
    {
      if (n_Kill % 4 == 1)
        std::filesystem::remove(o_Path("memory.iix.jnl"));
      else
      {
        sv_WriteFile(o_Path("memory.iix.jnl.new"), "not this writer's journal");
        std::filesystem::rename(o_Path("memory.iix.jnl.new"), o_Path("memory.iix.jnl"));
      }
      // The reports still in the pipe may all be of changes made before the
      // removal (a loaded machine lets the child run hundreds of changes
      // ahead of this reader), and the change after the last of them may be
      // the one in flight. Three reports past those: that change is over and
      // the next ones began after the removal.
      int i_Queued = 0;
      EXPECT_EQ(::ioctl(o_Child.h_Reports(), FIONREAD, &i_Queued), 0);
      const unsigned n_Until = n_Acked + static_cast<unsigned>(i_Queued) / 4 + 3;
      while (n_Acked < n_Until && o_Child.b_Receive(&n_Seq))
        n_Acked = n_Seq;
    }
    o_Child.v_KillAfter(std::chrono::microseconds(o_Random() % 500));
    while (o_Child.b_Receive(&n_Seq))
      n_Acked = n_Seq;
    ASSERT_TRUE(o_Child.so_Wait().b_Killed) << "the child stopped on its own";

    std::set<unsigned> an_Expected;
    for (unsigned n = 1; n <= n_Acked; ++n)
      if (n % 3 == 0)
        an_Expected.erase(n - 2);
      else
        an_Expected.insert(n);
    const unsigned n_Flight = n_Acked + 1;

    const CT_WinFile o_File(o_Path("memory.iix").c_str());
    CT_IndexFile o(&o_File);
    o.v_Open(CT_IndexFile::et_ModeRead, nullptr, 0);
    if (sb_Pending())
    {
      EXPECT_EQ(sn_Code(), 31005u) << "kill " << n_Kill;
      sv_Clear();
      o.v_Open(CT_IndexFile::et_ModeWrite, nullptr, 0);
      ASSERT_FALSE(sb_Pending()) << "kill " << n_Kill << ": " << sn_Code();
      EXPECT_FALSE(std::filesystem::exists(o_Path("memory.iix.jnl")));
    }
    else
      ++n_Clean;
    ASSERT_TRUE(o.b_IsValid()) << "kill " << n_Kill;
    std::set<unsigned> an_Found;
    CT_Buffer o_Key;
    for (unsigned n = o.n_GetFirstKey(&o_Key); n != 0; n = o.n_GetNextKey(&o_Key))
    {
      EXPECT_EQ(o_Bytes(o_Key), o_Bytes(o_NumberKey(n_KeyOf(n), 4))) << "kill " << n_Kill;
      an_Found.insert(n);
    }
    // The call in flight may have finished.
    if (n_Flight % 3 == 0 && !an_Found.count(n_Flight - 2))
      an_Expected.erase(n_Flight - 2);
    if (n_Flight % 3 != 0 && an_Found.count(n_Flight))
      an_Expected.insert(n_Flight);
    EXPECT_EQ(an_Found, an_Expected) << "kill " << n_Kill << " after " << n_Acked;
  }
  // Most kills fall between changes.
  EXPECT_GE(n_Clean, sn_Kills / 2);
}
}  // namespace
