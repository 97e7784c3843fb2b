// The TM pane: the found TU shown with or without its target, and the
// delete and edit requests its list forwards, carried out on the command
// server's hit list.
#include "GUI/Panes/MemoryWindow.h"
#include "GUI/Panes/OriginalWindow.h"
#include "GUI/Panes/TUList.h"
#include "GUI/Panes/tests/PaneTestSupport.h"

#include "Foundation/Interface/BitmapManager.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/tests/EnglishTM.h"

namespace
{
// A TM whose deletes can report the fuzzy-index row as already gone (the
// TU itself is deleted).
class CT_RowGoneTM final : public CT_TranslationMemory
{
public:
  using CT_TranslationMemory::CT_TranslationMemory;
  // The real delete runs first, so the TU is gone from the TM even when the row error is then
  // raised. An error the delete itself left pending is kept and not overwritten, so a test can
  // tell a genuine refusal from the simulated one.
  void vv_DeleteRecord(CT_MatrixRecord* pco_Record) override
  {
    CT_TranslationMemory::vv_DeleteRecord(pco_Record);
    if (b_RowGone && !CT_ErrorManager::spco_ErrorManager->b_IsPending())
      CT_ErrorManager::spco_ErrorManager->v_SetError(CT_LV_MemoryWindow::sn_RowGone, u"row already deleted");
  }
  bool b_RowGone = false;
};

// The edit dialog stand-in: gives the TU the text of the segment and saves it.
const char* sqccz_EditedSource = nullptr;
// Reads sqccz_EditedSource, so a test sets that before it installs this editor. The result is true
// only if the update left no error pending.
bool sb_Edit(HWND, CT_TURecord* pco_Record)
{
  pco_Record->v_SetSourceSegment(sqccz_EditedSource);
  pco_Record->pco_GetTM()->vv_UpdateRecord(pco_Record);
  return !CT_ErrorManager::spco_ErrorManager->b_IsPending();
}

// A search runs on the server's match controller, which hands its match to the pane through
// m_o_Display. Delete and edit requests enter at the pane and are checked on the controller's hit
// list, so both ends have to be wired up before a test searches.
class TMPaneTest : public PaneFixture
{
protected:
  void SetUp() override
  {
    PaneFixture::SetUp();
    const CT_WinFile o_Name(o_Path("main").c_str());
    const CT_UString o_User(u"anna");
    // No test deletes this pointer: it is handed to m_o_Set below, and the base TearDown empties
    // the set after the server is gone.
    m_pco_Main = new CT_RowGoneTM(&o_Name, &o_User);
    tm_test::sv_CreateEnglishTM(m_pco_Main);
    m_o_Set.v_SetMainTM(m_pco_Main);
    // The three sources differ only in their last word, so one search for "the red house is very
    // big" finds all of them, with "big" as the first hit.
    for (const auto& [qccz_Source, qccz_Target] : {std::pair{"the red house is big", "das rote Haus ist gross"},
                                                   std::pair{"the red house is small", "das rote Haus ist klein"},
                                                   std::pair{"the red house is old", "das rote Haus ist alt"}})
    {
      CT_TURecord o(m_pco_Main);
      o.v_SetSourceSegment(qccz_Source);
      o.v_SetTargetSegment(qccz_Target);
      m_pco_Main->vv_AddRecord(&o);
    }
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    m_po_Server->v_SetTMSet(&m_o_Set);
    m_o_Source.v_Create(m_h_Top);
    m_o_Pane.v_Create(m_h_Top, nullptr, 1);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    m_o_Pane.v_SetNeighbours(&m_o_Display, &m_o_Source);
    m_o_Display.pco_TMPane = &m_o_Pane;
  }
  // The editor is static and would otherwise carry over into the next test. The display lets go of
  // the pane, and the pane of its match, while the server whose controller supplied that match
  // still exists.
  void TearDown() override
  {
    CT_TUList::spf_SetEditor(nullptr);
    m_o_Display.pco_TMPane = nullptr;
    m_o_Pane.vv_Clear();
    PaneFixture::TearDown();
  }
  CT_LumivarMatch* pco_Controller() { return m_po_Server->pco_GetMatch(); }
  void v_Search(const char* qccz_Segment)
  {
    const CT_CString o(qccz_Segment);
    pco_Controller()->v_SetSegment(&o, nullptr, nullptr, nullptr);
    pco_Controller()->v_Search(nullptr, 50);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    // Drops the calls made by the search itself, so that a test sees only those its own requests
    // cause.
    m_o_Display.ao_Calls.clear();
  }
  // What the list forwards when the user asks to delete or edit entry 1.
  void v_Request(unsigned n_Code)
  {
    // Looked up anew for each request, because a delete puts another TU in first place and an edit
    // can change the record's data.
    const CT_TUList::st_Entry* pcso = m_o_Pane.pco_GetTUList()->pcso_GetEntry(1);
    ASSERT_NE(pcso, nullptr);
    // Calls the pane's listener directly with the list as sender; the arguments are the record and
    // then the row, both unsigned.
    m_o_Pane.vv_Listen(m_o_Pane.pco_GetTUList(), n_Code, CT_ArgPack<unsigned, unsigned>(pcso->n_Record, pcso->n_Row));
  }
  // Fields count from 1. Graphic fields such as labels are skipped and the texts joined with "|",
  // giving for example "the red house is big|das rote Haus ist gross".
  std::string o_Shown()
  {
    const CT_MultiFontControl& ro = *m_o_Pane.pco_GetControl();
    std::string o;
    for (unsigned n = 1; n <= ro.n_GetFieldsUsed(); ++n)
      if (const CT_MFL_TextField* pcco = pco_AsTextField(static_cast<const CT_MFL_Field*>(ro.pv_GetField(n))))
        o += (o.empty() ? "" : "|") + so_Narrow(pcco->pcco_GetText()->o_GetText());
    return o;
  }
  const CT_MatrixHits& ro_Hits() { return *pco_Controller()->pcco_GetHits(); }

  CT_RowGoneTM* m_pco_Main = nullptr;  // in the set
  CT_LV_OriginalWindow m_o_Source;
  CT_LV_MemoryWindow m_o_Pane;
};

TEST_F(TMPaneTest, DeletingHitsShowsTheNextAndAtLastNoMatch)
{
  v_Search("the red house is very big");
  ASSERT_EQ(ro_Hits().n_GetHits(), 3u);
  const std::string o_First = o_Shown();
  // Taken before the delete: afterwards the current index is still 1, and only the reference shows
  // that the second hit has moved up.
  const unsigned n_Second = ro_Hits().n_GetReferenceAt(2);
  EXPECT_NE(o_First.find("the red house is big"), std::string::npos) << o_First;
  // One of three: the next hit takes the place.
  v_Request(CT_TUList::sn_NotifyDeleteTU);
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  EXPECT_EQ(ro_Hits().n_GetHits(), 2u);
  EXPECT_EQ(ro_Hits().n_GetCurrent(), 1u);
  EXPECT_EQ(m_o_Pane.pco_GetMatch()->pco_GetFound()->n_GetReference(), n_Second);
  EXPECT_NE(o_Shown(), o_First);
  // A row the fuzzy index lost already: dropped without a message.
  m_pco_Main->b_RowGone = true;
  m_o_Status.ao_Calls.clear();
  v_Request(CT_TUList::sn_NotifyDeleteTU);
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  EXPECT_TRUE(m_o_Status.ao_Calls.empty());
  // The hit leaves the list although the delete raised an error, since the pane treats sn_RowGone
  // as done.
  EXPECT_EQ(ro_Hits().n_GetHits(), 1u);
  m_pco_Main->b_RowGone = false;
  // The only one: no match.
  m_o_Display.ao_Calls.clear();
  // Kept because the pane drops its pointer with the last hit; the match object itself lives on,
  // and its value must read 0.
  CT_TUMatch* pco_Match = m_o_Pane.pco_GetMatch();
  v_Request(CT_TUList::sn_NotifyDeleteTU);
  EXPECT_EQ(ro_Hits().n_GetHits(), 0u);
  EXPECT_EQ(pco_Match->i_GetValue(), 0);
  EXPECT_EQ(m_o_Pane.pco_GetMatch(), nullptr);
  EXPECT_EQ(m_o_Pane.pco_GetControl()->n_GetFieldsUsed(), 0u);
  // Compares the whole sequence, so an additional call or a different order fails as well.
  EXPECT_EQ(m_o_Display.ao_Calls, (std::vector<std::string>{"1:-", "3:No match!", "info:-", "buttons:0"}));
  // Also covers the second delete: its TU really left the TM despite the reported row error.
  EXPECT_EQ(m_pco_Main->n_GetTUCount(), 0u);
}

TEST_F(TMPaneTest, AnotherErrorStopsTheDeleteAndKeepsTheHit)
{
  v_Search("the red house is very big");
  // Read-only: the TM refuses the delete.
  m_pco_Main->v_Open(2, nullptr);
  // Makes sure that whatever the status line reports below comes from the delete and not from
  // reopening the TM.
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  v_Request(CT_TUList::sn_NotifyDeleteTU);
  EXPECT_EQ(ro_Hits().n_GetHits(), 3u);
  ASSERT_FALSE(m_o_Status.ao_Calls.empty());
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
}

TEST_F(TMPaneTest, HidingTranslationsSwapsTheLabels)
{
  v_Search("the red house is very big");
  const CT_MultiFontControl& ro = *m_o_Pane.pco_GetControl();
  EXPECT_TRUE(m_o_Pane.b_IsShowingTranslation());
  EXPECT_EQ(o_Shown(), "the red house is big|das rote Haus ist gross");
  const std::string o_With = so_Fields(ro);
  // Counts the label fields by their letter, which works only as long as the shown segments
  // contain no capital L.
  EXPECT_EQ(std::count(o_With.begin(), o_With.end(), 'L'), 2) << o_With;
  m_o_Pane.v_ShowTranslation(0);
  EXPECT_FALSE(m_o_Pane.b_IsShowingTranslation());
  const std::string o_Without = so_Fields(ro);
  EXPECT_EQ(std::count(o_Without.begin(), o_Without.end(), 'L'), 1) << o_Without;
  EXPECT_EQ(o_Shown().find("das"), std::string::npos);
  // The label is the "HDACTIVE" picture, not the flag.
  CT_BitmapManager* pco_Bitmaps = CT_BitmapManager::spco_GetBitmapManager();
  // Hired to compare handles, and given back with v_Fire once the comparison is done.
  CT_Bitmap* pco_Label = pco_Bitmaps->pco_Hire("HDACTIVE");
  // Each graphic field sets the flag again, so the last one decides; with the translation hidden
  // there is just one label.
  bool b_Found = false;
  for (unsigned n = 1; n <= ro.n_GetFieldsUsed(); ++n)
    if (const auto* pcco = pco_AsGraphicField(static_cast<const CT_MFL_Field*>(ro.pv_GetField(n))))
      b_Found = pcco->h_GetBitmapHandle() == pco_Label->h_Get();
  EXPECT_TRUE(b_Found);
  pco_Bitmaps->v_Fire(pco_Label);
  m_o_Pane.v_ShowTranslation(1);
  EXPECT_NE(o_Shown().find("das"), std::string::npos);
}

TEST_F(TMPaneTest, AnEditRewritesTheHitsRowAndScore)
{
  v_Search("the red house is very big");
  const unsigned n_Score = ro_Hits().n_GetScoreAt(1);
  // Leaves room for the score to rise: the edit makes the source equal to the searched segment.
  ASSERT_LT(n_Score, 100u);
  sqccz_EditedSource = "the red house is very big";
  CT_TUList::spf_SetEditor(&sb_Edit);
  v_Request(CT_TUList::sn_NotifyEditTU);
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  const CT_TURecord* pcco_Found = m_o_Pane.pco_GetMatch()->pco_GetFound();
  // The hit list keeps its own reference, row and score, so after the update all three must agree
  // with the found TU and the new match.
  EXPECT_EQ(ro_Hits().n_GetReferenceAt(1), pcco_Found->n_GetReference());
  EXPECT_EQ(ro_Hits().n_GetRowAt(1), pcco_Found->vn_GetMatrixRow());
  EXPECT_GT(ro_Hits().n_GetScoreAt(1), n_Score);
  EXPECT_EQ(ro_Hits().n_GetScoreAt(1), static_cast<unsigned>(m_o_Pane.pco_GetMatch()->n_GetScore()));
  EXPECT_NE(o_Shown().find("very"), std::string::npos) << o_Shown();
  // Cancelled: nothing changes.
  CT_TUList::spf_SetEditor(nullptr);
  v_Request(CT_TUList::sn_NotifyEditTU);
  EXPECT_NE(o_Shown().find("very"), std::string::npos);
}
}  // namespace
