// A key index that a writer died in the middle of changing: readers read the
// state before the change without touching the file, and the next writer
// puts it back on disk.
#include "Foundation/Database/IndexFile/IndexFile.h"

#include "Foundation/Database/Database/UndoJournal.h"
#include "Foundation/Database/IndexFile/IndexFormatInt.h"
#include "Foundation/Database/tests/IndexTestSupport.h"

#include <filesystem>

namespace
{
using namespace qlx_index;

class IndexFileRecoveryTest : public IndexTestFolder
{
protected:
  // An index of keys 1..n_Keys (4-byte), closed.
  void v_MakeIndex(unsigned n_Keys)
  {
    const CT_WinFile o_File = o_Name();
    CT_IndexFile o(&o_File);
    o.v_Create(4, nullptr, 0);
    for (unsigned n = 1; n <= n_Keys; ++n)
    {
      const CT_Buffer o_Key = o_NumberKey(n, 4);
      o.v_AddKey(&o_Key, n);
    }
    o.v_Close();
  }
  static unsigned sn_Keys(CT_IndexFile& o)
  {
    unsigned n = 0;
    CT_Buffer o_Key;
    for (unsigned n_Ref = o.n_GetFirstKey(&o_Key); n_Ref != 0; n_Ref = o.n_GetNextKey(&o_Key))
      ++n;
    return n;
  }
};

// The state a writer killed inside an add leaves: the file as after the
// add, still marked, and the journal holding the bytes from before it.
TEST_F(IndexFileRecoveryTest, ReadersReadAroundADeadWritersChangeAndTheWriterMendsIt)
{
  if (CT_UndoJournal::so_BootId().empty())
    GTEST_SKIP() << "the system gives no boot id: no journal is kept";
  v_MakeIndex(40);
  const std::string o_Before = so_ReadFile(o_Path("keys.iix"));
  {
    const CT_WinFile o_File = o_Name();
    CT_IndexFile o(&o_File);
    o.v_Open(CT_IndexFile::et_ModeWrite, nullptr, 0);
    const CT_Buffer o_Key = o_NumberKey(1000, 4);
    o.v_AddKey(&o_Key, 1000);
    o.v_Close();
  }
  std::string o_After = so_ReadFile(o_Path("keys.iix"));
  v_SetWord(o_After, sn_AtMark, 1);
  sv_WriteFile(o_Path("keys.iix"), o_After);
  {
    CT_UndoJournal o_Journal(std::u16string(o_Name().o_GetPath().o_GetText()));
    o_Journal.v_Start(0);
    for (size_t n = 0; n < o_Before.size(); n += CT_UndoJournal::sn_MaxEntry)
    {
      const size_t n_Length = std::min<size_t>(CT_UndoJournal::sn_MaxEntry, o_Before.size() - n);
      o_Journal.v_Save(CT_UndoJournal::et_Data, static_cast<uint32_t>(n), o_Before.data() + n,
                       static_cast<uint32_t>(n_Length));
    }
  }
  {
    const CT_WinFile o_File = o_Name();
    EXPECT_TRUE(CT_IndexFile::sb_IsMarked(&o_File));
  }

  // A reader: the 40 keys from before the add, the file's bytes untouched.
  {
    const CT_WinFile o_File = o_Name();
    CT_IndexFile o(&o_File);
    o.v_Open(CT_IndexFile::et_ModeRead, nullptr, 0);
    ASSERT_FALSE(sb_Pending()) << sn_Code();
    EXPECT_EQ(o.n_GetKeyCount(), 40u);
    EXPECT_EQ(sn_Keys(o), 40u);
    const CT_Buffer o_Key = o_NumberKey(1000, 4);
    CT_Buffer o_Found(o_Key);
    EXPECT_EQ(o.n_GetKey(&o_Found), 0u);
    o.v_Close();
  }
  EXPECT_EQ(so_ReadFile(o_Path("keys.iix")), o_After);
  EXPECT_TRUE(std::filesystem::exists(o_Path("keys.iix.jnl")));

  // A writer puts the bytes back on disk and removes the journal.
  {
    const CT_WinFile o_File = o_Name();
    CT_IndexFile o(&o_File);
    o.v_Open(CT_IndexFile::et_ModeWrite, nullptr, 0);
    ASSERT_FALSE(sb_Pending()) << sn_Code();
    EXPECT_EQ(sn_Keys(o), 40u);
    o.v_Close();
  }
  EXPECT_FALSE(std::filesystem::exists(o_Path("keys.iix.jnl")));
  const CT_WinFile o_File = o_Name();
  EXPECT_FALSE(CT_IndexFile::sb_IsMarked(&o_File));
}

// Groups of adds that split pages and add new ones, 5000 keys among the
// 3000 there were. What the file holds while a group runs (marked, its
// journal beside it) is what a kill leaves: a writer's open takes the whole
// group back. A group that ends with an error pending is taken back in the
// file and in the object, the error kept; otherwise its end commits every
// key.
TEST_F(IndexFileRecoveryTest, AGroupReachesTheFileWholeOrNotAtAll)
{
  if (CT_UndoJournal::so_BootId().empty())
    GTEST_SKIP() << "the system gives no boot id: no journal is kept";
  const auto v_AddGroup = [](CT_IndexFile& o) {
    for (unsigned n = 0; n < 5000; ++n)
    {
      const unsigned n_Key = 3001 + n * 7919 % 20000;
      const CT_Buffer o_Key = o_NumberKey(n_Key, 4);
      o.v_AddKey(&o_Key, n_Key);
    }
  };
  const auto v_ExpectKeys = [&](unsigned n_Keys, const char* qccz_Case) {
    const CT_WinFile o_File = o_Name();
    CT_IndexFile o(&o_File);
    o.v_Open(CT_IndexFile::et_ModeWrite, nullptr, 0);
    ASSERT_FALSE(sb_Pending()) << qccz_Case << " " << sn_Code();
    EXPECT_EQ(sn_Keys(o), n_Keys) << qccz_Case;
    EXPECT_TRUE(o.b_IsValid()) << qccz_Case;
    o.v_Close();
    EXPECT_FALSE(std::filesystem::exists(o_Path("keys.iix.jnl"))) << qccz_Case;
  };

  v_MakeIndex(3000);
  std::string o_Killed, o_KilledJournal;
  {
    const CT_WinFile o_File = o_Name();
    CT_IndexFile o(&o_File);
    o.v_Open(CT_IndexFile::et_ModeWrite, nullptr, 0);
    o.v_BeginGroup();
    v_AddGroup(o);
    ASSERT_FALSE(sb_Pending()) << sn_Code();
    EXPECT_EQ(sn_Keys(o), 8000u);  // the object reads its own group
    EXPECT_TRUE(CT_IndexFile::sb_IsMarked(&o_File));
    o_Killed = so_ReadFile(o_Path("keys.iix"));
    o_KilledJournal = so_ReadFile(o_Path("keys.iix.jnl"));
    o.v_EndGroup();
    ASSERT_FALSE(sb_Pending()) << sn_Code();
    EXPECT_FALSE(CT_IndexFile::sb_IsMarked(&o_File));
    o.v_Close();
  }
  v_ExpectKeys(8000, "committed");

  sv_WriteFile(o_Path("keys.iix"), o_Killed);
  sv_WriteFile(o_Path("keys.iix.jnl"), o_KilledJournal);
  v_ExpectKeys(3000, "killed inside the group");

  {
    const CT_WinFile o_File = o_Name();
    CT_IndexFile o(&o_File);
    o.v_Open(CT_IndexFile::et_ModeWrite, nullptr, 0);
    o.v_BeginGroup();
    v_AddGroup(o);
    const CT_Buffer o_Twice = o_NumberKey(7, 4);
    o.v_AddKey(&o_Twice, 7);
    EXPECT_EQ(sn_Code(), CT_IndexFile::sn_ErrorDuplicate);
    o.v_EndGroup();
    EXPECT_EQ(sn_Code(), CT_IndexFile::sn_ErrorDuplicate);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    EXPECT_FALSE(CT_IndexFile::sb_IsMarked(&o_File));
    EXPECT_EQ(o.n_GetKeyCount(), 3000u);
    EXPECT_EQ(sn_Keys(o), 3000u);
    const CT_Buffer o_Key = o_NumberKey(99999, 4);
    o.v_AddKey(&o_Key, 99999);
    EXPECT_FALSE(sb_Pending()) << sn_Code();
    o.v_Close();
  }
  v_ExpectKeys(3001, "taken back after an error");
}

// A mark without a journal that speaks for the file still refuses readers:
// they never answer from half-moved pages.
TEST_F(IndexFileRecoveryTest, AMarkWithoutItsJournalStillRefusesReaders)
{
  v_MakeIndex(5);
  std::string o_Bytes = so_ReadFile(o_Path("keys.iix"));
  v_SetWord(o_Bytes, sn_AtMark, 1);
  sv_WriteFile(o_Path("keys.iix"), o_Bytes);
  const CT_WinFile o_File = o_Name();
  CT_IndexFile o(&o_File);
  o.v_Open(CT_IndexFile::et_ModeRead, nullptr, 0);
  EXPECT_TRUE(sb_Pending());
  EXPECT_EQ(sn_Code(), CT_IndexFile::sn_ErrorDamaged);
  EXPECT_FALSE(o.b_IsOpen());
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
}
}  // namespace
