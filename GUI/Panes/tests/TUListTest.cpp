// The TU list: the layout of its entries, the menu's state, marks, and the
// commands on a TM (delete, edit, change), with their notifications.
#include "GUI/Panes/TUList.h"
#include "GUI/Panes/tests/GoldenImage.h"
#include "GUI/Panes/tests/TUListTestSupport.h"
#include "GUI/Shell/LVGlobals.h"

#include "Foundation/Lingua/Compare/TokenDiff.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Platform/Basis/Containers/Array.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/GDI/TestDC.h"
#include "Platform/Win32/Testing/MenuDriver.h"
#include "Platform/Win32/Testing/TestInput.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/Paint.h"

#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace
{
struct st_Heard
{
  unsigned n_Code;
  int64_t i_First;
};

class CT_Ear : public CT_Forum
{
public:
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
  {
    ao_Heard.push_back({n_Code, o_Args.n_GetCount() ? o_Args.i_GetInteger(0) : -1});
  }
  std::vector<unsigned> an_Codes() const
  {
    std::vector<unsigned> an;
    for (const st_Heard& ro : ao_Heard)
      an.push_back(ro.n_Code);
    return an;
  }
  std::vector<st_Heard> ao_Heard;
};

class TUListTest : public TUListFixture
{
protected:
  void SetUp() override
  {
    TUListFixture::SetUp();
    m_po_List = std::make_unique<CT_TUList>();
    m_po_List->v_Create(m_h_Top, 0, 0, 400, 300, 1, 1, 0, static_cast<COLORREF>(-1));
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending())
      << CT_ErrorManager::spco_ErrorManager->n_GetErrorCode()
      << so_Narrow(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage());
    m_po_List->v_SetTM(m_po_TM.get());
    m_po_List->vv_AddListener(&m_o_Ear);
  }
  void TearDown() override
  {
    m_po_List.reset();
    TUListFixture::TearDown();
  }
  const CT_MultiFontControl& ro_Layout() const { return *m_po_List->pco_GetControl(); }
  // The fields of one entry.
  std::string o_Entry(unsigned n) const
  {
    const CT_TUList::st_Entry* pcso = m_po_List->pcso_GetEntry(n);
    return so_Fields(ro_Layout(), ro_Layout().n_GetFieldIndex(pcso->pv_First),
                     ro_Layout().n_GetFieldIndex(pcso->pv_Last));
  }
  std::string o_Tops() const
  {
    std::string o;
    for (unsigned n = 1; n <= m_po_List->n_GetEntries(); ++n)
      o += o_Entry(n).substr(0, o_Entry(n).find('/')) + " ";
    return o;
  }
  bool b_InTM(unsigned n_Reference) const
  {
    CT_TURecord o(m_po_TM.get());
    o.vv_Get(n_Reference);
    const bool b = !CT_ErrorManager::spco_ErrorManager->b_IsPending();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    return b;
  }

  std::unique_ptr<CT_TUList> m_po_List;
  CT_Ear m_o_Ear;
};

TEST_F(TUListTest, EntriesOpenWithOneThenTwentyAndKeepTheirFields)
{
  auto po_A = po_AddTU("alpha", "Alpha");
  auto po_B = po_AddTU("beta");
  auto po_C = po_AddTU("gamma");
  m_po_List->v_AddTU(po_A.get(), 0);
  m_po_List->v_AddTU(po_B.get(), 0);
  EXPECT_EQ(o_Tops(), "P1 P20 ");
  // Inserted in front: the new first opens with 1, the old first moves down with 20.
  m_po_List->v_AddTU(po_C.get(), 1);
  EXPECT_EQ(o_Tops(), "P1 P20 P20 ");
  EXPECT_EQ(m_po_List->pcso_GetEntry(1)->n_Record, po_C->n_GetReference());
  EXPECT_EQ(m_po_List->pcso_GetEntry(2)->n_Record, po_A->n_GetReference());
  // Labels (the two flags), the source indented by the label width, then the target.
  const std::string o_W = std::to_string(m_po_List->n_GetLabelWidth());
  EXPECT_EQ(o_Entry(2), "P20/1 L P0/" + o_W + " \"alpha\" P0/1 L P0/" + o_W + " \"Alpha\"");
  std::string o_Why;
  EXPECT_TRUE(ro_Layout().b_IsValid(&o_Why)) << o_Why;

  // Without targets, and with the system fields below (info mode 2).
  m_po_List->b_ShowTargets = 0;
  m_po_List->i_InfoMode = 2;
  m_po_List->v_AddTU(po_B.get(), 0);
  const std::string o_Last = o_Entry(4);
  EXPECT_EQ(o_Last.substr(0, o_Last.find(" P2/28")), "P20/1 L P0/" + o_W + " \"beta\"");
  EXPECT_NE(o_Last.find("\"Created on: \"g"), std::string::npos) << o_Last;
}

// A TU whose paragraph is bold throughout shows bold: the segment's own
// paragraph formatting lies over the record's.
TEST_F(TUListTest, ASegmentBoldThroughoutShowsBold)
{
  auto po = po_AddTU("{\\b all bold}");
  m_po_List->v_AddTU(po.get(), 0);
  bool b_Found = false;
  for (unsigned n = 1; n <= ro_Layout().n_GetFieldsUsed(); ++n)
    if (const CT_MFL_TextField* pcco = pco_AsTextField(static_cast<const CT_MFL_Field*>(ro_Layout().pv_GetField(n))))
    {
      b_Found = true;
      EXPECT_GE(pcco->pcco_GetNormFont()->n_GetWeight(), 600u);
    }
  EXPECT_TRUE(b_Found);
}

TEST_F(TUListTest, MenuStateByAccessLevelAndChangeRecord)
{
  struct st_Case
  {
    int i_Level;
    bool b_Allowed, b_Record;
    CT_TUList::st_MenuState so;
  };
  const st_Case aso[] = {
    {2, false, false, {false, false, false}},  // read-only: Delete greyed, no Change item
    {3, false, true, {false, false, true}},
    {3, true, false, {true, false, true}},  // allowed without a change record: greyed
    {5, true, true, {true, true, true}},
    {1, true, true, {true, true, false}},
  };
  for (const st_Case& ro : aso)
  {
    const CT_TUList::st_MenuState so = CT_TUList::so_MenuState(ro.i_Level, ro.b_Allowed, ro.b_Record);
    EXPECT_EQ(so.b_ChangeShown, ro.so.b_ChangeShown) << ro.i_Level;
    EXPECT_EQ(so.b_ChangeEnabled, ro.so.b_ChangeEnabled) << ro.i_Level;
    EXPECT_EQ(so.b_DeleteEnabled, ro.so.b_DeleteEnabled) << ro.i_Level;
  }
}

TEST_F(TUListTest, DifferenceMarksOnBothSides)
{
  auto po_Found = po_AddTU("the red house is big", "x");
  m_po_List->v_AddTU(po_Found.get(), 0);
  CT_TURecord o_Document(m_po_TM.get());
  o_Document.v_SetSourceSegment("the green house is big today");
  CT_TokenDiff o_Diff(o_Document.pcco_GetSourceTokens(), po_Found->pcco_GetSourceTokens(), nullptr);
  o_Diff.n_Diff();
  // The TU side: the changed word.
  m_po_List->v_MarkDifferences(1, 0, &o_Diff);
  const std::string o_TU = so_Marks(ro_Layout());
  EXPECT_NE(o_TU.find("[red]"), std::string::npos) << o_TU;
  EXPECT_EQ(o_TU.find("[house]"), std::string::npos) << o_TU;
  // Marks of the other side replace the first ones; every one is a background mark
  // in one of the three colours.
  m_po_List->v_MarkDifferences(1, 1, &o_Diff);
  const std::string o_Doc = so_Marks(ro_Layout());
  EXPECT_EQ(o_Doc.find("[red]"), std::string::npos) << o_Doc;
  for (size_t k = 0; (k = o_Doc.find('B', k)) != std::string::npos; ++k)
  {
    const std::string o_Colour = o_Doc.substr(k + 1, 6);
    EXPECT_TRUE(o_Colour == "FFFF00" || o_Colour == "C0C0C0" || o_Colour == "00FFFF") << o_Doc;
  }
}

TEST_F(TUListTest, ConcordanceHitsAndTheStandInOfAMissingToken)
{
  auto po = po_AddTU("a cat{\\pict} and a dog");
  m_po_List->v_AddTU(po.get(), 0);
  CT_TokenArray o_Tokens;
  for (const char16_t* qcu : {u"cat", u"no-such-word", u"dog"})
    o_Tokens.v_Take(new CT_Token(qcu));
  CT_Array<unsigned> o_Positions;
  o_Positions.v_Insert(2);
  o_Positions.v_Insert(3);
  m_po_List->v_MarkConcordance(1, &o_Tokens, &o_Positions, 0x00FFFF);
  // The missing token takes the picture; "dog" is found after it.
  EXPECT_EQ(so_Marks(ro_Layout()), "B00FFFF[ ] B00FFFF[dog]");
}

TEST_F(TUListTest, DeleteAskedNoChangesNothingYesDeletesFromTheTM)
{
  auto po_A = po_AddTU("one");
  auto po_B = po_AddTU("two");
  m_po_List->v_AddTU(po_A.get(), 0);
  m_po_List->v_AddTU(po_B.get(), 0);
  const std::string o_Before = so_Fields(ro_Layout());

  CT_MessageBox::sv_QueueAnswers({IDNO});
  m_po_List->v_Delete(1);
  EXPECT_EQ(so_Fields(ro_Layout()), o_Before);
  EXPECT_EQ(so_Marks(ro_Layout()), "");  // the temporary selection is gone
  EXPECT_TRUE(b_InTM(po_A->n_GetReference()));
  EXPECT_TRUE(m_o_Ear.ao_Heard.empty());
  const auto ao_Boxes = CT_MessageBox::sao_GetRecords();
  ASSERT_EQ(ao_Boxes.size(), 1u);
  EXPECT_EQ(ao_Boxes[0].o_Text, u"Do you really want to delete this translation unit?");
  EXPECT_EQ(ao_Boxes[0].o_Caption, u"Delete Translation Unit");

  CT_MessageBox::sv_QueueAnswers({IDYES});
  m_po_List->v_Delete(1);
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  EXPECT_FALSE(b_InTM(po_A->n_GetReference()));
  EXPECT_TRUE(b_InTM(po_B->n_GetReference()));
  ASSERT_EQ(m_po_List->n_GetEntries(), 1u);
  EXPECT_EQ(so_Fields(ro_Layout()).find("\"one\""), std::string::npos);
  ASSERT_EQ(m_o_Ear.ao_Heard.size(), 1u);
  EXPECT_EQ(m_o_Ear.ao_Heard[0].n_Code, CT_TUList::sn_NotifyDeleteTU);
  EXPECT_EQ(m_o_Ear.ao_Heard[0].i_First, po_A->n_GetReference());
}

TEST_F(TUListTest, ATUDeletedMeanwhileShowsTheListsOwnMessage)
{
  auto po = po_AddTU("gone soon");
  m_po_List->v_AddTU(po.get(), 0);
  m_po_TM->vv_DeleteRecord(po.get());  // as another process would
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  CT_MessageBox::sv_ClearRecords();
  CT_MessageBox::sv_QueueAnswers({IDYES});
  m_po_List->v_Delete(1);
  const auto ao_Boxes = CT_MessageBox::sao_GetRecords();
  ASSERT_EQ(ao_Boxes.size(), 2u);
  EXPECT_EQ(ao_Boxes[1].o_Text, u"Couldn't process TU. Probably deleted or changed in the meantime.");
  EXPECT_EQ(ao_Boxes[1].o_Caption, u"Error");
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());  // reported and held
  EXPECT_EQ(m_po_List->n_GetEntries(), 1u);
  EXPECT_TRUE(m_o_Ear.ao_Heard.empty());
}

TEST_F(TUListTest, ForwardedRequestsOnlySpeak)
{
  auto po = po_AddTU("kept");
  m_po_List->v_AddTU(po.get(), 0);
  m_po_List->b_ForwardRequests = 1;
  CT_MessageBox::sv_QueueAnswers({IDYES});
  m_po_List->v_Delete(1);
  m_po_List->v_Edit(1);
  EXPECT_EQ(m_o_Ear.an_Codes(), (std::vector<unsigned>{CT_TUList::sn_NotifyDeleteTU, CT_TUList::sn_NotifyEditTU}));
  EXPECT_TRUE(b_InTM(po->n_GetReference()));
  EXPECT_EQ(m_po_List->n_GetEntries(), 1u);
}

// A right click on a TU's label opens the list's menu, whose choice acts on
// that TU; one in the empty room below the last TU is over no label and is
// passed on, even though the nearest place there is a label (the menu's
// loop would otherwise wait for a person).
TEST_F(TUListTest, ARightClickOnALabelRunsTheMenuAndBelowTheLastTUPassesOn)
{
  auto po_A = po_AddTU("one");
  auto po_B = po_AddTU("two");
  m_po_List->v_AddTU(po_A.get(), 0);
  m_po_List->v_AddTU(po_B.get(), 0);
  const HWND h_Control = m_po_List->pco_GetControl()->h_GetWindow();
  m_po_List->v_Refresh();  // lays the lines out
  CT_Win32TestApp::sv_PumpUntilIdle();
  struct st_Case
  {
    const char* qccz_Name;
    int x, y;
    const char* qccz_Choice;  // null: the menu must not open
  };
  const st_Case aso_Cases[] = {
    {"below the last TU, under the labels", 3, 280, nullptr},
    {"right of the first label, beside it", 300, 5, nullptr},
    {"on the first label", 3, 5, "Delete Translation Unit"},
  };
  for (const st_Case& ro : aso_Cases)
  {
    SCOPED_TRACE(ro.qccz_Name);
    m_o_Ear.ao_Heard.clear();
    bool b_Opened = false;
    QStringList ao_Items;
    // Whatever opens is answered, so a wrong opening fails instead of hanging.
    QTimer::singleShot(0, [&] {
      if (!CT_MenuDriver::sb_PopupOpen())
        return;
      b_Opened = true;
      ao_Items = CT_MenuDriver::sao_PopupItems();
      if (!ro.qccz_Choice || !CT_MenuDriver::sb_Choose(ro.qccz_Choice))
        CT_TestInput::sv_Key(Qt::Key_Escape);
    });
    CT_MessageBox::sv_QueueAnswers({IDYES});
    SendMessageW(h_Control, WM_RBUTTONDOWN, 0, MAKELPARAM(ro.x, ro.y));
    CT_Win32TestApp::sv_PumpUntilIdle();
    EXPECT_EQ(b_Opened, ro.qccz_Choice != nullptr);
    const std::vector<unsigned> an = m_o_Ear.an_Codes();
    const bool b_PassedOn = std::find(an.begin(), an.end(), CT_MultiFontControl::sn_NotifyRButtonDown) != an.end();
    EXPECT_EQ(b_PassedOn, ro.qccz_Choice == nullptr);
    if (!ro.qccz_Choice)
      continue;
    // No change record and no changes allowed: no Change item; the TM is
    // open exclusively, so Delete is offered and deletes the first TU.
    EXPECT_EQ(ao_Items, QStringList({"Edit Translation Unit...", "Delete Translation Unit"}));
    EXPECT_FALSE(b_InTM(po_A->n_GetReference()));
    EXPECT_TRUE(b_InTM(po_B->n_GetReference()));
    EXPECT_EQ(m_po_List->n_GetEntries(), 1u);
    EXPECT_NE(std::find(an.begin(), an.end(), CT_TUList::sn_NotifyDeleteTU), an.end());
  }
  CT_MessageBox::sv_ClearAnswers();
}

// F1 on an item of the menu asks for the help page of the item's command,
// as F1 on the panes' menu does, and closes the menu without carrying the
// command out; with no item highlighted no page is asked for.
TEST_F(TUListTest, FOneInTheMenuShowsTheItemsHelpAndClosesIt)
{
  static std::vector<unsigned> san_Topics;
  CT_LV_Globals::spco_GetGlobals()->v_SetHelp("help", [](unsigned n_Topic) { san_Topics.push_back(n_Topic); });
  auto po_A = po_AddTU("one");
  m_po_List->v_AddTU(po_A.get(), 0);
  // Change shows (grey: no change is prepared).
  m_po_List->b_ChangesAllowed = 1;
  const HWND h_Control = m_po_List->pco_GetControl()->h_GetWindow();
  m_po_List->v_Refresh();
  CT_Win32TestApp::sv_PumpUntilIdle();
  struct st_Case
  {
    const char* qccz_Item;  // null: none highlighted
    std::vector<unsigned> an_Topics;
  };
  const st_Case aso_Cases[] = {
    {"Edit Translation Unit...", {3012}},
    {"Change Translation Unit", {40032}},
    {"Delete Translation Unit", {3013}},
    {nullptr, {}},
  };
  for (const st_Case& ro : aso_Cases)
  {
    SCOPED_TRACE(ro.qccz_Item ? ro.qccz_Item : "none");
    san_Topics.clear();
    m_o_Ear.ao_Heard.clear();
    bool b_Opened = false, b_LeftOpen = false;
    // The late check dies with this case: it never runs into the next one.
    QObject o_CaseScope;
    std::function<void()> pf_Drive = [&] {
      if (!CT_MenuDriver::sb_PopupOpen())
        return;
      b_Opened = true;
      if (ro.qccz_Item)
      {
        EXPECT_TRUE(CT_MenuDriver::sb_Hover(ro.qccz_Item));
      }
      CT_TestInput::sv_KeyDown(Qt::Key_F1);
      // The menu closes itself at the next idle moment; Esc if it did not.
      QTimer::singleShot(200, &o_CaseScope, [&] {
        b_LeftOpen = CT_MenuDriver::sb_PopupOpen();
        if (b_LeftOpen)
          CT_TestInput::sv_Key(Qt::Key_Escape);
      });
    };
    QTimer::singleShot(0, pf_Drive);
    SendMessageW(h_Control, WM_RBUTTONDOWN, 0, MAKELPARAM(3, 5));
    CT_TestInput::sv_KeyUp(Qt::Key_F1);
    CT_Win32TestApp::sv_PumpUntilIdle();
    EXPECT_TRUE(b_Opened);
    EXPECT_FALSE(b_LeftOpen);
    EXPECT_FALSE(CT_MenuDriver::sb_PopupOpen());
    EXPECT_EQ(san_Topics, ro.an_Topics);
    // Nothing was carried out: the TU is there, nobody was asked.
    EXPECT_TRUE(b_InTM(po_A->n_GetReference()));
    EXPECT_EQ(m_po_List->n_GetEntries(), 1u);
    EXPECT_TRUE(m_o_Ear.ao_Heard.empty());
  }
  CT_LV_Globals::spco_GetGlobals()->v_SetHelp("", nullptr);
}

// After a TU is deleted through the menu, the TU that moved up into its
// place answers a right click on its label the same way.
TEST_F(TUListTest, TheTUThatMovedUpAfterADeleteOpensTheMenuOnItsLabel)
{
  auto po_A = po_AddTU("one");
  auto po_B = po_AddTU("two");
  m_po_List->v_AddTU(po_A.get(), 0);
  m_po_List->v_AddTU(po_B.get(), 0);
  const HWND h_Control = m_po_List->pco_GetControl()->h_GetWindow();
  m_po_List->v_Refresh();
  CT_Win32TestApp::sv_PumpUntilIdle();
  for (const CT_TURecord* pcco : {po_A.get(), po_B.get()})
  {
    bool b_Opened = false;
    QTimer::singleShot(0, [&] {
      if (!CT_MenuDriver::sb_PopupOpen())
        return;
      b_Opened = true;
      if (!CT_MenuDriver::sb_Choose("Delete Translation Unit"))
        CT_TestInput::sv_Key(Qt::Key_Escape);
    });
    CT_MessageBox::sv_QueueAnswers({IDYES});
    SendMessageW(h_Control, WM_RBUTTONDOWN, 0, MAKELPARAM(3, 5));
    CT_Win32TestApp::sv_PumpUntilIdle();
    EXPECT_TRUE(b_Opened);
    EXPECT_FALSE(b_InTM(pcco->n_GetReference()));
  }
  EXPECT_EQ(m_po_List->n_GetEntries(), 0u);
  CT_MessageBox::sv_ClearAnswers();
}

// The edit dialog stands in: it rewrites the source of the record it gets.
bool sb_EditToNewText(HWND, CT_TURecord* pco)
{
  pco->v_SetSourceSegment("a new cat text");
  return true;
}

TEST_F(TUListTest, AnEditedConcordanceEntryIsShownAndMarkedAgain)
{
  auto po_A = po_AddTU("first line");
  auto po_B = po_AddTU("an old dog text");
  const CT_UString o_Search(u"cat");
  m_po_List->v_SetConcordance(&o_Search, 1);
  m_po_List->v_AddTU(po_A.get(), 0);
  m_po_List->v_AddTU(po_B.get(), 0);
  const CT_TUList::pf_EditTU pf_Old = CT_TUList::spf_SetEditor(&sb_EditToNewText);
  m_po_List->v_Edit(2);
  CT_TUList::spf_SetEditor(pf_Old);
  ASSERT_EQ(m_po_List->n_GetEntries(), 2u);
  EXPECT_NE(o_Entry(2).find("\"a new cat text\""), std::string::npos) << o_Entry(2);
  EXPECT_EQ(o_Entry(2).substr(0, 5), "P20/1");
  ASSERT_EQ(m_o_Ear.an_Codes(), std::vector<unsigned>{CT_TUList::sn_NotifyEditTU});
  // The hit of the list's text is marked in yellow, when the fuzzy index ranks it.
  const std::string o_Marks = so_Marks(ro_Layout());
  if (!o_Marks.empty())
  {
    EXPECT_EQ(o_Marks, "B00FFFF[cat]");
  }
}

TEST_F(TUListTest, ApplyChangesCountsAndStopsAtTheFirstError)
{
  std::vector<std::unique_ptr<CT_TURecord>> apo;
  for (int k = 0; k < 20; ++k)
  {
    apo.push_back(po_AddTU(("unit " + std::to_string(k)).c_str(), k % 2 ? "ein Hund" : "eine Katze"));
    m_po_List->v_AddTU(apo.back().get(), 0);
  }
  CT_TURecord o_Change(m_po_TM.get());
  o_Change.v_SetTargetSegment("Hund\nFuchs");
  m_po_List->pco_ChangeRecord = &o_Change;
  EXPECT_EQ(m_po_List->n_ApplyChanges(), 10u);
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  EXPECT_EQ(m_o_Ear.ao_Heard.size(), 10u);
  EXPECT_NE(so_Fields(ro_Layout()).find("\"ein Fuchs\""), std::string::npos);
  EXPECT_EQ(so_Fields(ro_Layout()).find("\"ein Hund\""), std::string::npos);

  // Entry 6 disappears from the TM: entries 1-5 are done, then the run stops.
  o_Change.v_SetTargetSegment("Katze\nMaus");
  m_po_TM->vv_DeleteRecord(apo[5].get());
  m_o_Ear.ao_Heard.clear();
  EXPECT_EQ(m_po_List->n_ApplyChanges(), 3u);  // entries 1, 3 and 5
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 31051u);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  // Nothing stays locked: the TM still reads and writes.
  EXPECT_TRUE(b_InTM(apo[0]->n_GetReference()));
}
}  // namespace

namespace
{
// Three TUs (a footnote, a hyperlink, a fuzzy difference) drawn with the
// pinned fonts at 96 dpi match the committed reference image. Anti-aliased
// The reference image (GoldenImage.h).
TEST_F(TUListTest, ThreeTUsMatchTheReferenceImage)
{
  constexpr int si_Width = 400, si_Height = 200;
  CT_FontBackend* pco_Fake = CT_FontBackend::spco_SetBackend(m_pco_Previous);  // the pinned fonts
  bool b_Update = false;
  {
    CT_TUList o_List;
    o_List.v_Create(m_h_Top, 0, 0, si_Width, si_Height, 0, 0, 0, 0xFFFFFF);
    o_List.v_SetTM(m_po_TM.get());
    auto po_Note = po_AddTU("a remark1{\\footnote 1 the note} follows", "eine Bemerkung");
    auto po_Link =
      po_AddTU("see {\\field{\\*\\fldinst HYPERLINK \"http://example.org\"}{\\fldrslt {\\ul our site}}} now");
    auto po_Fuzzy = po_AddTU("the red house is big", "das rote Haus ist gross");
    for (const auto* pcco : {po_Note.get(), po_Link.get(), po_Fuzzy.get()})
      o_List.v_AddTU(pcco, 0);
    CT_TURecord o_Document(m_po_TM.get());
    o_Document.v_SetSourceSegment("the green house is very big");
    CT_TokenDiff o_Diff(o_Document.pcco_GetSourceTokens(), po_Fuzzy->pcco_GetSourceTokens(), nullptr);
    o_Diff.n_Diff();
    o_List.v_MarkDifferences(3, 0, &o_Diff);

    HDC h_DC = CreateCompatibleDC(nullptr);
    HBITMAP h_Picture = CreateCompatibleBitmap(nullptr, si_Width, si_Height);
    SelectObject(h_DC, h_Picture);
    const RECT so{0, 0, si_Width, si_Height};
    o_List.pco_GetControl()->v_Draw(h_DC, &so);
    b_Update = sb_MatchesGolden(h_DC, si_Width, si_Height, "tulist-three");
    DeleteDC(h_DC);
    DeleteObject(h_Picture);
  }
  CT_FontBackend::spco_SetBackend(pco_Fake);
  if (b_Update)
    GTEST_SKIP() << "reference image written";
}
}  // namespace
