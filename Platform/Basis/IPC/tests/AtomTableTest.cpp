/*
 * Checks the atom table through its static calls: reference counting and case-blind lookup,
 * refused input, and a table filled to its end. The table is shared by the whole process, so each
 * test deletes the atoms it added and uses texts of its own. Errors are sticky; n_TakeError reads
 * and clears them, so that one step's failure is not counted against the next.
 */
#include "Platform/Basis/IPC/AtomTable.h"

#include "Platform/Basis/Core/ErrorManager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Gives 0 when no error is pending, so a step that should succeed can be compared with 0.
uint32_t n_TakeError()
{
  const uint32_t n =
    CT_ErrorManager::spco_ErrorManager->b_IsPending() ? CT_ErrorManager::spco_ErrorManager->n_GetErrorCode() : 0;
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  return n;
}
}  // namespace

// One script of operations on the process's table; each step names what it
// checks. Texts are unique to this test so other tests' atoms do not count.
TEST(AtomTable, AddFindNameAndDeleteFollowTheGlobalRules)
{
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  const uint16_t n_A = CT_AtomTable::sn_Add("AtomTest#Word9#English");
  ASSERT_GE(n_A, CT_AtomTable::sn_First);
  EXPECT_EQ(CT_AtomTable::sn_Add("atomtest#WORD9#english"), n_A) << "case-blind add counts up";
  EXPECT_EQ(CT_AtomTable::sn_GetCount(n_A), 2u);
  EXPECT_EQ(CT_AtomTable::sn_Find("ATOMTEST#word9#ENGLISH"), n_A) << "case-blind find";
  std::string o_Name;
  ASSERT_TRUE(CT_AtomTable::sb_GetName(n_A, &o_Name));
  EXPECT_EQ(o_Name, "AtomTest#Word9#English") << "the first spelling is kept";

  // The two adds above left a count of 2, so this delete leaves 1 and the atom can still be found.
  // sn_Delete answers 0 on success and the number itself when it refuses.
  EXPECT_EQ(CT_AtomTable::sn_Delete(n_A), 0) << "first delete counts down";
  EXPECT_EQ(CT_AtomTable::sn_Find("AtomTest#Word9#English"), n_A);
  EXPECT_EQ(CT_AtomTable::sn_Delete(n_A), 0) << "second delete frees it";
  EXPECT_EQ(CT_AtomTable::sn_Find("AtomTest#Word9#English"), 0);
  EXPECT_EQ(n_TakeError(), 0u);
  EXPECT_EQ(CT_AtomTable::sn_Delete(n_A), n_A) << "a deleted atom's number is refused";
  EXPECT_EQ(n_TakeError(), 6u);
  EXPECT_FALSE(CT_AtomTable::sb_GetName(n_A, &o_Name));
  EXPECT_EQ(n_TakeError(), 6u);

  const uint16_t n_B = CT_AtomTable::sn_Add("AtomTest other");
  EXPECT_NE(n_B, n_A) << "a freed number is not handed out again at once";
  EXPECT_EQ(CT_AtomTable::sn_Delete(n_B), 0);
}

TEST(AtomTable, TextsAndNumbersOutsideTheRulesAreRefused)
{
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  const std::string o_255(255, 'k');
  const uint16_t n_Long = CT_AtomTable::sn_Add(o_255.c_str());
  ASSERT_NE(n_Long, 0) << "255 characters fit";
  std::string o_Name;
  ASSERT_TRUE(CT_AtomTable::sb_GetName(n_Long, &o_Name));
  EXPECT_EQ(o_Name, o_255);
  EXPECT_EQ(CT_AtomTable::sn_Delete(n_Long), 0);

  struct st_Case
  {
    const char* qccz_What;
    std::string o_Text;
    bool b_Null;
  } aso_Cases[] = {
    {"256 characters", std::string(256, 'k'), false},
    {"empty", "", false},
    {"null", "", true},
  };
  for (const st_Case& so : aso_Cases)
  {
    EXPECT_EQ(CT_AtomTable::sn_Add(so.b_Null ? nullptr : so.o_Text.c_str()), 0) << so.qccz_What;
    EXPECT_EQ(n_TakeError(), 87u) << so.qccz_What;
  }
  // 0xBFFF lies one below 0xC000, the lowest number an atom gets.
  for (uint16_t n_Outside : {uint16_t{0}, uint16_t{1}, uint16_t{0xBFFF}})
  {
    EXPECT_EQ(CT_AtomTable::sn_Delete(n_Outside), n_Outside);
    EXPECT_EQ(n_TakeError(), 6u);
  }
}

TEST(AtomTable, EveryNumberOfTheRangeCanBeHeldAndThenNoMore)
{
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  std::vector<uint16_t> an_Held;
  // The loop has no bound of its own: it ends when an add answers 0, and the size check stops it
  // past 0x4000 atoms, the count of numbers from 0xC000 to 0xFFFF.
  for (unsigned i = 0;; ++i)
  {
    const uint16_t n = CT_AtomTable::sn_Add(("AtomFill " + std::to_string(i)).c_str());
    if (n == 0)
      break;
    ASSERT_GE(n, 0xC000);
    an_Held.push_back(n);
    ASSERT_LE(an_Held.size(), 0x4000u);
  }
  EXPECT_EQ(n_TakeError(), 8u);
  // More than 0x3F00 of 0x4000 leaves room for up to 255 atoms held elsewhere in the process.
  EXPECT_GT(an_Held.size(), 0x3F00u) << "other tests may hold a few";
  for (uint16_t n : an_Held)
    CT_AtomTable::sn_Delete(n);
  // Succeeds only if the deletes above made room again.
  EXPECT_NE(CT_AtomTable::sn_Add("AtomFill again"), 0);
  CT_AtomTable::sn_Delete(CT_AtomTable::sn_Find("AtomFill again"));
}
