// The maintenance dialog: paging over the fuzzy index's rows through the
// filter, Stop from inside the page search's pump, the size limits, and
// Change and Change All with a prepared global change.
#include "Dialogs/Maintenance.h"
#include "Dialogs/tests/EditTUTestSupport.h"
#include "Dialogs/tests/GoldenSupport.h"

#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "GUI/Shell/BusyFlag.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/TMSet.h"
#include "GUI/Panes/TUList.h"
#include "Platform/Win32/Controls/Controls.h"
#include "TranslationMemory/TUFilter.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using D = CT_DialogMaintenance;

// The dialog with its two sub-dialogs answered by the test, and a hook on
// every message it shows.
class CT_TestMaintenance : public CT_DialogMaintenance
{
public:
  using CT_DialogMaintenance::CT_DialogMaintenance;
  // Fills the dialog's change record in place of the user. While it is empty, vb_EditChanges
  // answers false and leaves the record alone.
  std::function<void(CT_TURecord*)> m_f_Changes;
  std::function<void(unsigned)> m_f_OnMessage;
  void vv_MessageVA(unsigned n_StringID, unsigned n_Mode, unsigned n_Duration, CT_ArgList o_Args) override
  {
    // The base handles the message first, so the hook runs after that but still inside the
    // operation that sent the message. The Stop and busy flag tests depend on this timing.
    CT_DialogMaintenance::vv_MessageVA(n_StringID, n_Mode, n_Duration, o_Args);
    if (m_f_OnMessage)
      m_f_OnMessage(n_StringID);
  }

protected:
  bool vb_EditChanges() override
  {
    if (!m_f_Changes)
      return false;
    // The function writes straight into the dialog's own change record, so nothing has to be
    // copied back before Change or Change All uses it.
    m_f_Changes(pco_GetChangeRecord());
    return true;
  }
};
using CT_Maintenance = CT_Scripted<CT_TestMaintenance>;

// Fixture with a fresh TM and, once i_Run or v_MakeSet has made it, a set around that TM. From
// then on the set owns the TM, although m_po_TM still points to it.
class MaintenanceTest : public DialogsTMTest
{
protected:
  void SetUp() override
  {
    DialogsTMTest::SetUp();
    v_MakeTM();
  }
  void TearDown() override
  {
    // Destroying the set deletes the TM, so m_po_TM must let go of its pointer or the TM would be
    // deleted twice. This comes before the base TearDown, which would otherwise find a dangling
    // pointer. Without a set, m_po_TM is still the owner and is left as it is.
    if (m_po_Set)
    {
      m_po_Set.reset();
      m_po_TM.release();  // the set deleted it
    }
    DialogsTMTest::TearDown();
  }
  // TUs "<prefix> n." -> "Die Datei n." for n in [from, to).
  void v_AddTUs(const char* qccz_Prefix, int i_From, int i_To)
  {
    // The blank before the number and the dot after it matter: sai_Listed gets the number back
    // from exactly this form.
    for (int n = i_From; n < i_To; ++n)
      n_Add((std::string(qccz_Prefix) + " " + std::to_string(n) + ".").c_str(),
            ("Die Datei " + std::to_string(n) + ".").c_str());
  }
  // Runs f as the script inside the modal dialog and returns the dialog's result. f_Setup runs
  // before the dialog opens, which is the place to install m_f_Changes and m_f_OnMessage.
  int i_Run(const std::function<void(CT_Maintenance&)>& f, const std::function<void(CT_Maintenance&)>& f_Setup = {})
  {
    // A set made earlier by v_MakeSet is kept, and with it the filter a test has put there.
    if (!m_po_Set)
    {
      m_po_Set = std::make_unique<CT_TMSet>();
      m_po_Set->v_SetMainTM(m_po_TM.get());
    }
    CT_Maintenance o_Dialog([&](CT_Maintenance& ro) { f(ro); }, nullptr, nullptr, m_po_Set.get());
    if (f_Setup)
      f_Setup(o_Dialog);
    return static_cast<int>(o_Dialog.b_Dialog());
  }
  // Needs the set, so v_MakeSet must have run before. The condition is handed to the filter and
  // not deleted here.
  void v_Filter(const char16_t* qcuz_SourcePattern)
  {
    auto* pso = new st_FilterCondition;
    pso->i_Field = st_FilterCondition::es_SourceText;
    pso->i_Number = 0x0409;
    pso->o_Pattern = CT_UString(qcuz_SourcePattern);
    m_po_Set->pco_GetMaintenanceFilter()->v_Take(pso);
  }
  // For tests that must reach the filter before i_Run. Call it at most once in a test: replacing
  // the set would delete the TM that the new set is about to be given.
  void v_MakeSet()
  {
    m_po_Set = std::make_unique<CT_TMSet>();
    m_po_Set->v_SetMainTM(m_po_TM.get());
  }
  // The sources listed, by number.
  static std::vector<int> sai_Listed(CT_Maintenance& ro)
  {
    std::vector<int> ai;
    CT_TUList* pco = ro.pco_GetTUList();
    // List entries count from 1. The numbers come back in list order, so comparing the vectors
    // checks the order of the TUs as well.
    for (unsigned n = 1; n <= pco->n_GetEntries(); ++n)
    {
      CT_TURecord o(pco->pco_GetTM());
      o.vv_Get(pco->pcso_GetEntry(n)->n_Record);
      const std::string o_Source(o.pc_GetSourceSegment());
      // For "Unit 12." the last blank leaves "12.", and stoi stops at the dot and gives 12.
      const size_t n_Blank = o_Source.rfind(' ');
      ai.push_back(std::stoi(o_Source.substr(n_Blank + 1)));
    }
    return ai;
  }
  std::unique_ptr<CT_TMSet> m_po_Set;
};

// Twelve TUs that pass at five a page: forward page by page to the end,
// then back.
TEST_F(MaintenanceTest, PagesGoForwardAndBackThroughThePassingTUs)
{
  v_AddTUs("Unit", 0, 12);
  i_Run([](CT_Maintenance& ro) {
    struct st_Step
    {
      unsigned n_Button;
      std::vector<int> ai_Listed;
      bool b_Previous, b_Next;
    };
    // Twelve TUs make pages of 5, 5 and 2. Previous is off on the first page and Next is off on
    // the short last one; going back must list the same TUs again.
    const std::vector<st_Step> aso_Steps = {{D::sn_Search, {0, 1, 2, 3, 4}, false, true},
                                            {D::sn_Next, {5, 6, 7, 8, 9}, true, true},
                                            {D::sn_Next, {10, 11}, true, false},
                                            {D::sn_Previous, {5, 6, 7, 8, 9}, true, true},
                                            {D::sn_Previous, {0, 1, 2, 3, 4}, false, true}};
    for (const st_Step& rs : aso_Steps)
    {
      ro.b_Press(rs.n_Button);
      EXPECT_EQ(sai_Listed(ro), rs.ai_Listed) << rs.n_Button;
      EXPECT_EQ(ro.i_GetState(), D::es_Reset);
      EXPECT_EQ(ro.b_Enabled(D::sn_Previous), rs.b_Previous) << rs.ai_Listed.front();
      EXPECT_EQ(ro.b_Enabled(D::sn_Next), rs.b_Next) << rs.ai_Listed.front();
      EXPECT_EQ(ro.o_Text(D::sn_Search), u"&Reset Search");
    }
    // The same button has two roles: in es_Reset a press clears the list and returns to es_Begin
    // instead of searching.
    ro.b_Press(D::sn_Search);
    EXPECT_EQ(ro.i_GetState(), D::es_Begin);
    EXPECT_EQ(ro.o_Text(D::sn_Search), u"&Begin Search");
    EXPECT_EQ(ro.pco_GetTUList()->n_GetEntries(), 0u);
    EXPECT_FALSE(ro.b_Enabled(D::sn_Next));
  });
}

// Ten of twelve rows pass; a deleted TU is passed over.
TEST_F(MaintenanceTest, TheLastPageEndsWithNoMoreAndDeletedRowsArePassedOver)
{
  v_AddTUs("Pass", 0, 4);
  // Lies between Pass 3 and Pass 4, so it would turn up on the first page as 99 if deleted rows
  // were listed.
  const unsigned n_Deleted = n_Add("Pass 99.", "Weg.");
  v_AddTUs("Pass", 4, 10);
  // These two do not match the filter and lie behind the last match. The second page is full with
  // TU 9, Next stays enabled, and only the press after it finds nothing.
  v_AddTUs("Skip", 10, 12);
  {
    CT_TURecord o(m_po_TM.get());
    o.vv_Get(n_Deleted);
    m_po_TM->vv_DeleteRecord(&o);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  }
  v_MakeSet();
  v_Filter(u"Pass*");
  i_Run([](CT_Maintenance& ro) {
    ro.b_Press(D::sn_Search);
    EXPECT_EQ(sai_Listed(ro), (std::vector<int>{0, 1, 2, 3, 4}));
    ro.b_Press(D::sn_Next);
    EXPECT_EQ(sai_Listed(ro), (std::vector<int>{5, 6, 7, 8, 9}));
    EXPECT_TRUE(ro.b_Enabled(D::sn_Next));
    // Drops the messages of the first two pages, so that what is checked next comes from the last
    // press.
    ro.m_an_Messages.clear();
    ro.b_Press(D::sn_Next);
    EXPECT_TRUE(ro.b_Shown(D::sn_NoMore));
    EXPECT_EQ(ro.i_GetState(), D::es_Reset);
    EXPECT_EQ(ro.pco_GetTUList()->n_GetEntries(), 0u);
    EXPECT_FALSE(ro.b_Enabled(D::sn_Next));
  });
}

// A first search without a hit stays in es_Begin, whereas running out of TUs after earlier pages,
// as in the test above, leaves es_Reset.
TEST_F(MaintenanceTest, AnEmptyTMFindsNothingAndStaysAtBegin)
{
  i_Run([](CT_Maintenance& ro) {
    for (const unsigned n_Id : {D::sn_Previous, D::sn_Next, D::sn_Change, D::sn_ChangeAll})
      EXPECT_FALSE(ro.b_Enabled(n_Id));
    ro.b_Press(D::sn_Search);
    EXPECT_TRUE(ro.b_Shown(D::sn_NoneFound));
    EXPECT_EQ(ro.i_GetState(), D::es_Begin);
    EXPECT_EQ(ro.o_Text(D::sn_Search), u"&Begin Search");
  });
}

// A click on Stop posted while a page search runs is taken by the
// search's pump: the search ends with the TUs found so far.
TEST_F(MaintenanceTest, StopPostedDuringAPageSearchEndsItWithTheTUsFound)
{
  v_AddTUs("Unit", 0, 60);
  i_Run(
    [](CT_Maintenance& ro) {
      // A page of 99 cannot be filled by 60 TUs, so without Stop the search would list all 60.
      SetWindowTextW(ro.h(D::sn_PageSize), u"99");
      ro.b_Press(D::sn_Search);
      EXPECT_TRUE(ro.b_Shown(D::sn_Progress));
      // Shown after 50 TUs; the click is taken before the 52nd.
      EXPECT_EQ(ro.pco_GetTUList()->n_GetEntries(), 51u);
      EXPECT_EQ(ro.i_GetState(), D::es_Reset);
      EXPECT_TRUE(ro.b_Enabled(D::sn_Next));
    },
    [](CT_Maintenance& ro) {
      ro.m_f_OnMessage = [&ro](unsigned n_Id) {
        if (n_Id == D::sn_Progress)
          PostMessageW(ro.h(D::sn_Search), BM_CLICK, 0, 0);
      };
    });
}

TEST_F(MaintenanceTest, TheWindowSnapsBackToItsMinimumSize)
{
  i_Run([](CT_Maintenance& ro) {
    RECT so{};
    GetWindowRect(ro.h_GetWindow(), &so);
    const int i_Width = so.right - so.left;
    // Both sizes asked for are too small. The width must return to the one the dialog opened with,
    // the height to sn_MinimumHeight.
    SetWindowPos(ro.h_GetWindow(), nullptr, 0, 0, i_Width - 100, 200, SWP_NOZORDER | SWP_NOMOVE);
    CT_Win32TestApp::sv_PumpUntilIdle();
    GetWindowRect(ro.h_GetWindow(), &so);
    EXPECT_EQ(so.right - so.left, i_Width);
    EXPECT_EQ(so.bottom - so.top, static_cast<int>(D::sn_MinimumHeight));
    // Larger: the list grows with the window.
    SetWindowPos(ro.h_GetWindow(), nullptr, 0, 0, i_Width + 100, 700, SWP_NOZORDER | SWP_NOMOVE);
    CT_Win32TestApp::sv_PumpUntilIdle();
    RECT so_Client{}, so_List{};
    GetClientRect(ro.h_GetWindow(), &so_Client);
    GetWindowRect(ro.pco_GetTUList()->pco_GetControl()->h_GetWindow(), &so_List);
    EXPECT_EQ(so_List.right - so_List.left, so_Client.right - 24);
  });
}

// The prepared change: "Datei" -> "File" in the target, Status := Final,
// overwriting.
void sv_PrepareChange(CT_TURecord* pco)
{
  // One string carries both parts of the replacement: the text to find, a line break, then the new
  // text.
  pco->v_SetTargetSegment("Datei\nFile");
  pco->v_SetAttributeValue(2, 2, true);
  pco->n_SetSystemField(CT_TURecord::es_Field2048, CT_TURecord::sn_Replace);
}

// Fifteen TUs, three pages of five, so a test can tell the listed page from those before and after
// it.
class MaintenanceChangeTest : public MaintenanceTest
{
protected:
  void SetUp() override
  {
    MaintenanceTest::SetUp();
    for (int n = 0; n < 15; ++n)
      m_an_References.push_back(
        n_Add(("Unit " + std::to_string(n) + ".").c_str(), ("Die Datei " + std::to_string(n) + ".").c_str()));
  }
  // Which TUs carry the change.
  std::vector<bool> ab_Changed()
  {
    std::vector<bool> ab;
    for (const unsigned n : m_an_References)
    {
      const auto po = po_Read(n);
      const char* pcc = po->pc_GetTargetSegment();
      const bool b_Text = pcc != nullptr && std::strstr(pcc, "File") != nullptr;
      // Text and attribute must change together; a TU with only one of them fails here. A TU
      // without a target counts as unchanged.
      EXPECT_EQ(b_Text, po->b_HasAttributeValue(2, 2)) << n;
      ab.push_back(b_Text);
    }
    return ab;
  }
  // Record numbers in the order of adding: index n belongs to "Unit n.".
  std::vector<unsigned> m_an_References;
};

TEST_F(MaintenanceChangeTest, ChangeAllFromTheMiddlePageChangesItAndTheFollowingOnes)
{
  // The globals keep a pointer to this local flag, so it must be taken out again before the test
  // returns.
  CT_LV_BusyFlag o_Busy;
  CT_LV_Globals::spco_GetGlobals()->v_SetBusyFlag(&o_Busy);
  bool b_BusyWhileChanging = false;
  i_Run(
    [&](CT_Maintenance& ro) {
      EXPECT_FALSE(ro.b_Enabled(D::sn_ChangeAll));
      ro.b_Press(D::sn_GlobalChanges);
      EXPECT_TRUE(ro.b_Enabled(D::sn_ChangeAll));
      EXPECT_FALSE(ro.b_Enabled(D::sn_Change)) << "nothing listed yet";
      ro.b_Press(D::sn_Search);
      // Now the second page is listed, TUs 5 to 9. Change All starts there, so 0 to 4 stay as they
      // were and 5 to 14 change.
      ro.b_Press(D::sn_Next);
      ro.m_an_Messages.clear();
      ro.b_Press(D::sn_ChangeAll);
      EXPECT_EQ(ro.m_an_Messages.back(), D::sn_Changed);
      EXPECT_EQ(ro.i_GetState(), D::es_Reset);
    },
    [&](CT_Maintenance& ro) {
      ro.m_f_Changes = sv_PrepareChange;
      ro.m_f_OnMessage = [&](unsigned n_Id) {
        if (n_Id == D::sn_Changed)
          b_BusyWhileChanging = o_Busy.b_IsBusy();
      };
    });
  CT_LV_Globals::spco_GetGlobals()->v_SetBusyFlag(nullptr);
  EXPECT_TRUE(b_BusyWhileChanging);
  EXPECT_FALSE(o_Busy.b_IsBusy());
  std::vector<bool> ab_Expected(15, true);
  std::fill(ab_Expected.begin(), ab_Expected.begin() + 5, false);
  EXPECT_EQ(ab_Changed(), ab_Expected);
}

// Search is never pressed, so Change All has to find its first page itself and then reaches all
// fifteen TUs.
TEST_F(MaintenanceChangeTest, ChangeAllWithNothingShownStartsWithTheFirstPage)
{
  i_Run(
    [&](CT_Maintenance& ro) {
      ro.b_Press(D::sn_GlobalChanges);
      ro.b_Press(D::sn_ChangeAll);
    },
    [&](CT_Maintenance& ro) { ro.m_f_Changes = sv_PrepareChange; });
  EXPECT_EQ(ab_Changed(), std::vector<bool>(15, true));
}

TEST_F(MaintenanceChangeTest, ChangeChangesTheListedPageOnly)
{
  i_Run(
    [&](CT_Maintenance& ro) {
      ro.b_Press(D::sn_Search);
      // Here the page is listed before the change is prepared, the other way round from the Change
      // All test; Change is enabled once both are there.
      ro.b_Press(D::sn_GlobalChanges);
      EXPECT_TRUE(ro.b_Enabled(D::sn_Change));
      ro.b_Press(D::sn_Change);
      EXPECT_TRUE(ro.b_Shown(D::sn_Changed));
    },
    [&](CT_Maintenance& ro) { ro.m_f_Changes = sv_PrepareChange; });
  std::vector<bool> ab_Expected(15, false);
  std::fill(ab_Expected.begin(), ab_Expected.begin() + 5, true);
  EXPECT_EQ(ab_Changed(), ab_Expected);
}

TEST_F(MaintenanceChangeTest, ChangeAllWithoutExclusiveAccessChangesNothing)
{
  // Reopens the TM at the read/write level, at which Change All must refuse with sn_NotExclusive
  // although a change is prepared.
  m_po_TM->vv_Close();
  const CT_CString o_Password("");
  m_po_TM->v_Open(CT_TranslationMemory::si_LevelReadWrite, &o_Password);
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  i_Run(
    [&](CT_Maintenance& ro) {
      ro.b_Press(D::sn_GlobalChanges);
      ro.b_Press(D::sn_ChangeAll);
      EXPECT_TRUE(ro.b_Shown(D::sn_NotExclusive));
    },
    [&](CT_Maintenance& ro) { ro.m_f_Changes = sv_PrepareChange; });
  EXPECT_EQ(ab_Changed(), std::vector<bool>(15, false));
}

TEST_F(MaintenanceTest, TheTemplateMatchesItsGoldenPictures)
{
  // Three TUs fit on one page, so the second picture shows the complete result of the search.
  v_AddTUs("Unit", 0, 3);
  i_Run([](CT_Maintenance& ro) {
    sv_CompareWithGolden(ro.h_GetWindow(), "maintenance");
    ro.b_Press(D::sn_Search);
    sv_CompareWithGolden(ro.h_GetWindow(), "maintenance-listed");
  });
}
}  // namespace
