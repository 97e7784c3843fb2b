// The TU list on a TM shared with another process: a TU the other process
// deleted gives the list's own message, a change run stops at the first
// such TU, and neither leaves a lock that keeps the other process from
// writing.
#include "GUI/Panes/TUList.h"
#include "GUI/Panes/tests/TUListTestSupport.h"

#include "Platform/Basis/tests/KillHarness.h"

#include <string>
#include <vector>

namespace
{
class TUListProcessTest : public TUListFixture
{
protected:
  void SetUp() override
  {
    TUListFixture::SetUp();
    // Shared from now on: closed, and opened again read-write.
    m_po_TM.reset();
    m_po_TM = po_Open(u"anna");
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    m_po_List = std::make_unique<CT_TUList>();
    m_po_List->v_Create(m_h_Top, 0, 0, 400, 300, 1, 1, 0, static_cast<COLORREF>(-1));
    m_po_List->v_SetTM(m_po_TM.get());
  }
  void TearDown() override
  {
    m_po_List.reset();
    TUListFixture::TearDown();
  }

  std::unique_ptr<CT_TranslationMemory> po_Open(const std::u16string& o_User) const
  {
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_UserName(o_User), o_NoPassword;
    auto po = std::make_unique<CT_TranslationMemory>(&o_Name, &o_UserName);
    po->v_Open(CT_TranslationMemory::si_LevelReadWrite, &o_NoPassword);
    return po;
  }

  // Another process opens the TM and runs f on it; the child's exit code is
  // the low byte of the error it ends with (0: none).
  template <class F>
  void v_Elsewhere(F f) const
  {
    kill_test::CT_KillChild o_Child([&]() -> int {
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
      auto po = po_Open(u"bob");
      if (!CT_ErrorManager::spco_ErrorManager->b_IsPending())
        f(po.get());
      const unsigned n_Code =
        CT_ErrorManager::spco_ErrorManager->b_IsPending() ? CT_ErrorManager::spco_ErrorManager->n_GetErrorCode() : 0;
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
      po->vv_Close();
      return n_Code ? static_cast<int>(n_Code % 200) + 1 : 0;
    });
    EXPECT_TRUE(o_Child.so_Wait().b_ExitedWith(0));
  }
  void v_DeleteElsewhere(unsigned n_Reference) const
  {
    v_Elsewhere([n_Reference](CT_TranslationMemory* po) {
      CT_TURecord o(po);
      o.vv_Get(n_Reference);
      if (!CT_ErrorManager::spco_ErrorManager->b_IsPending())
        po->vv_DeleteRecord(&o);
    });
  }
  // The other process can still write: nothing of ours stays locked.
  void v_ExpectOthersCanWrite(const char* qccz_Source) const
  {
    v_Elsewhere([qccz_Source](CT_TranslationMemory* po) {
      CT_TURecord o(po);
      o.v_SetSourceSegment(qccz_Source);
      po->vv_AddRecord(&o);
    });
  }

  std::unique_ptr<CT_TUList> m_po_List;
};

TEST_F(TUListProcessTest, ATUDeletedByAnotherProcessGivesTheListsMessageAndLeavesNoLock)
{
  auto po = po_AddTU("gone soon");
  m_po_List->v_AddTU(po.get(), 0);
  v_DeleteElsewhere(po->n_GetReference());
  CT_MessageBox::sv_ClearRecords();
  CT_MessageBox::sv_QueueAnswers({IDYES});
  m_po_List->v_Delete(1);
  const auto ao_Boxes = CT_MessageBox::sao_GetRecords();
  ASSERT_EQ(ao_Boxes.size(), 2u);
  EXPECT_EQ(ao_Boxes[1].o_Text, u"Couldn't process TU. Probably deleted or changed in the meantime.");
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  EXPECT_EQ(m_po_List->n_GetEntries(), 1u);
  v_ExpectOthersCanWrite("written after the failed delete");
}

TEST_F(TUListProcessTest, AChangeRunStopsAtATUDeletedByAnotherProcessAndLeavesNoLock)
{
  std::vector<std::unique_ptr<CT_TURecord>> apo;
  for (int k = 0; k < 20; ++k)
  {
    apo.push_back(po_AddTU(("unit " + std::to_string(k)).c_str(), k % 2 ? "ein Hund" : "eine Katze"));
    m_po_List->v_AddTU(apo.back().get(), 0);
  }
  v_DeleteElsewhere(apo[5]->n_GetReference());
  CT_TURecord o_Change(m_po_TM.get());
  o_Change.v_SetTargetSegment("Katze\nMaus");
  m_po_List->pco_ChangeRecord = &o_Change;
  EXPECT_EQ(m_po_List->n_ApplyChanges(), 3u);  // entries 1, 3 and 5, then the gone one
  EXPECT_TRUE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  v_ExpectOthersCanWrite("written after the stopped run");

  // The changes that were made are in the TM for the other process too.
  v_Elsewhere([&](CT_TranslationMemory* po) {
    CT_TURecord o(po);
    o.vv_Get(apo[0]->n_GetReference());
    const char* pc = o.pc_GetTargetSegment();
    if (!pc || std::string(pc).find("Maus") == std::string::npos)
      CT_ErrorManager::spco_ErrorManager->v_SetError(1, u"the change is not there");
  });
}
}  // namespace
