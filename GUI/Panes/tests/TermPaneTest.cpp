// The term pane against the glossary stand-in: stepping through targets,
// the messages of entries that cannot be loaded, the field walk, and the
// clicks on an entry's label.
#include "GUI/Panes/TermWindow.h"
#include "GUI/Panes/tests/PaneTestSupport.h"

#include "Foundation/Interface/BitmapManager.h"

#include <cstring>

namespace
{
// Drives one term pane through its public calls and through notifications passed straight to its
// listener, then compares the layout, the marks, the status messages and what the listener heard.
// Entries are added with v_Add and sit closed, showing their headword alone, until v_SelectTerm or
// a click on the label loads them from the glossary. The listener and the status object keep their
// logs across calls, so a test that expects an exact list empties them first or reads them through
// an_Spoken.
class TermPaneTest : public PaneFixture
{
protected:
  // The base comes first because it supplies the top window, the glossary link and the TM. The ear
  // is attached last, so nothing spoken while the pane is being set up reaches a test's log.
  void SetUp() override
  {
    PaneFixture::SetUp();
    m_o_Pane.v_Create(m_h_Top);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    m_o_Pane.v_SetGlossaria(m_po_Link.get());
    m_o_Pane.v_SetTM(m_po_TM.get());
    m_o_Pane.vv_AddListener(&m_o_Ear);
  }
  // The pane is a member and outlives this call, while the ear, declared after it, is destroyed
  // before it. Removing the listener here keeps the pane from holding a pointer to a dead ear.
  void TearDown() override
  {
    m_o_Pane.vv_RemoveListener(&m_o_Ear);
    PaneFixture::TearDown();
  }
  // n_Index picks one of several glossary entries with the same headword: "bank" 1 gives "Bank"
  // and "bank" 3 gives "Sitzbank". Entries with the same n_Term are shown and hidden together;
  // b_Filter 0 makes the entry a filtered-out one.
  void v_Add(const char16_t* qcuz_Text, unsigned n_Index, int b_Filter, unsigned n_Term)
  {
    const CT_UString o(qcuz_Text);
    m_o_Pane.v_AddTerm(&o, n_Index, b_Filter, n_Term);
  }
  // GetTerm's text, or "-" for a result of 0.
  std::string o_Step(int i_Step)
  {
    CT_UString o;
    return m_o_Pane.n_GetTerm(i_Step, &o) ? so_Narrow(o.o_GetText()) : "-";
  }
  const CT_MultiFontControl& ro_Layout() { return *m_o_Pane.pco_GetControl(); }
  // The texts of the visible text fields.
  std::string o_Visible()
  {
    std::string o;
    for (unsigned n = 1; n <= ro_Layout().n_GetFieldsUsed(); ++n)
    {
      const auto* pcco = static_cast<const CT_MFL_Field*>(ro_Layout().pv_GetField(n));
      if (const CT_MFL_TextField* pcco_Text = pco_AsTextField(pcco); pcco_Text && !pcco->b_GetHidden())
        o += (o.empty() ? "" : " ") + so_Narrow(pcco_Text->pcco_GetText()->o_GetText());
    }
    return o;
  }
  // Empties the whole log, not just the term marks, so each call returns what was spoken since the
  // previous one.
  std::vector<int64_t> an_Spoken()
  {
    std::vector<int64_t> an;
    for (const auto& [n_Code, i_First] : m_o_Ear.ao_Heard)
      if (n_Code == CT_LV_TermWindow::sn_NotifyTermMark)
        an.push_back(i_First);
    m_o_Ear.ao_Heard.clear();
    return an;
  }

  CT_LV_TermWindow m_o_Pane{&m_o_Status};
  CT_PaneEar m_o_Ear;
};

TEST_F(TermPaneTest, StepsWrapInBothDirectionsWithTheYellowMarkOnTheTarget)
{
  v_Add(u"printer", 1, 1, 1);
  v_Add(u"bank", 1, 1, 2);
  v_Add(u"bank", 3, 1, 2);
  m_o_Pane.v_SelectTerm(1, 1);
  EXPECT_EQ(o_Visible(), "printer printing device Drucker Printer");
  struct st_Step
  {
    int i_Step;
    const char* qccz_Text;
    unsigned n_Entry;
  };
  // The targets form one ring over all entries in the order they were added: Drucker, Printer,
  // Bank, Sitzbank. A step of 0 stays on the first target; 1 from Sitzbank wraps to Drucker and -1
  // from Drucker wraps back to Sitzbank.
  const st_Step aso_Steps[] = {
    {0, "Drucker", 1}, {1, "Printer", 1},   {1, "Bank", 2},  {1, "Sitzbank", 3},
    {1, "Drucker", 1}, {-1, "Sitzbank", 3}, {-1, "Bank", 2}, {-1, "Printer", 1},
  };
  for (const st_Step& ro : aso_Steps)
  {
    SCOPED_TRACE(ro.qccz_Text);
    EXPECT_EQ(o_Step(ro.i_Step), ro.qccz_Text);
    EXPECT_EQ(m_o_Pane.n_GetCurrentEntry(), ro.n_Entry);
    // Comparing the whole string also proves that the previous target's mark is gone. The colour
    // is a COLORREF, blue in the high byte, so 00FFFF is yellow.
    EXPECT_EQ(so_Marks(ro_Layout()), std::string("B00FFFF[") + ro.qccz_Text + "]");
    // The notification carries the term number, not the entry's position: entry 3 speaks 2. On the
    // first row the list covers v_SelectTerm as well, so selecting and the step of 0 together
    // speak once.
    EXPECT_EQ(an_Spoken(), std::vector<int64_t>{m_o_Pane.pcso_GetEntry(ro.n_Entry)->n_Term});
  }
  // Selecting term 2 hid term 1's lines.
  EXPECT_EQ(o_Visible(), "printer printing device Drucker Printer");
  // From Printer this moves on to Bank, in term 2. Both "bank" entries open although only entry 2
  // is current.
  o_Step(1);
  EXPECT_EQ(o_Visible(), "bank Bank bank Sitzbank");
  EXPECT_TRUE(m_o_Status.ao_Calls.empty());
}

TEST_F(TermPaneTest, TheFieldWalkAddsAttributesAndTargetsSkipsNotesAndEndsAtI)
{
  v_Add(u"printer", 1, 1, 1);
  m_o_Pane.v_SelectTerm(1, 1);
  EXPECT_EQ(so_Fields(ro_Layout()),
            "P0/0 L P0/25 \"printer\" P0/25 \"printing device\" P1/25 \"Drucker\" P1/25 \"Printer\" P2/1");
  const CT_LV_TermWindow::st_Entry* pcso = m_o_Pane.pcso_GetEntry(1);
  // Only Drucker and Printer count as targets; "printing device" is a line of the entry but no
  // stop for GetTerm.
  ASSERT_EQ(pcso->apv_Targets.size(), 2u);
  EXPECT_TRUE(pcso->b_Loaded);
  // Field 6 in the string above: paragraph, label, paragraph, "printer", paragraph, then "printing
  // device".
  const auto* pcco_Attribute = pco_AsTextField(static_cast<const CT_MFL_Field*>(ro_Layout().pv_GetField(6)));
  ASSERT_NE(pcco_Attribute, nullptr);
  EXPECT_EQ(pcco_Attribute->n_GetTextColor(), CT_LV_TermWindow::sn_AttributeColour);
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
}

TEST_F(TermPaneTest, EntriesThatCannotBeLoaded)
{
  struct st_Case
  {
    const char16_t* qcuz_Entry;
    const char* qccz_Message;  // field 1, empty: none
    int i_Result;              // GetTerm with a text
  };
  const st_Case aso_Cases[] = {
    {u"Leer", "1:No target term available in Glossaria entry.", 0},
    {u"Zebra", "1:Source term not found! Changed or deleted since Create Fuzzy Index.", 0},
    {u"Geheim", "1:No read access to target term.", 0},
  };
  for (const st_Case& ro : aso_Cases)
  {
    SCOPED_TRACE(so_Narrow(ro.qcuz_Entry));
    // Clearing restarts the numbering, so each case's entry is again entry 1 of term 1.
    m_o_Pane.vv_Clear();
    m_o_Status.ao_Calls.clear();
    v_Add(ro.qcuz_Entry, 1, 1, 1);
    m_o_Pane.v_SelectTerm(1, 1);
    CT_UString o;
    EXPECT_EQ(m_o_Pane.n_GetTerm(0, &o), ro.i_Result);
    ASSERT_FALSE(m_o_Status.ao_Calls.empty());
    EXPECT_EQ(m_o_Status.ao_Calls.front(), ro.qccz_Message);
    // The pane still tells which term is current.
    EXPECT_EQ(an_Spoken(), std::vector<int64_t>{1});
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  }
  // Not found: the entry stays unloaded (and is asked again next time).
  EXPECT_FALSE(m_o_Pane.pcso_GetEntry(1)->b_Loaded);
  // No target: 6005 is the GetTerm message, the load itself shows nothing.
  m_o_Pane.vv_Clear();
  m_o_Status.ao_Calls.clear();
  v_Add(u"Leer", 1, 1, 1);
  m_o_Pane.v_SelectTerm(1, 1);
  EXPECT_TRUE(m_o_Status.ao_Calls.empty());
  // Asked without a place for the text, the same entry gives 1, where the "Leer" row above gave 0.
  EXPECT_EQ(m_o_Pane.n_GetTerm(0, nullptr), 1);
}

TEST_F(TermPaneTest, FilteredOutEntriesAreGreyWithTheFunnel)
{
  v_Add(u"cable", 1, 0, 1);
  v_Add(u"printer", 1, 1, 2);
  // The P2/1 that closes the first entry is also the paragraph in which the second entry's label
  // stands, so only the first entry has a P0/0.
  EXPECT_EQ(so_Fields(ro_Layout()), "P0/0 L P0/25 \"cable\"g P2/1 L P0/25 \"printer\" P2/1");
  CT_BitmapManager* pco_Bitmaps = CT_BitmapManager::spco_GetBitmapManager();
  // Hired by name only to compare handles with those in the labels; each hire is paired with a
  // v_Fire below.
  CT_Bitmap* pco_Funnel = pco_Bitmaps->pco_Hire("GLFILTER");
  CT_Bitmap* pco_Book = pco_Bitmaps->pco_Hire("GLBOOK");
  const auto* pcco_First = pco_AsGraphicField(static_cast<const CT_MFL_Field*>(m_o_Pane.pcso_GetEntry(1)->pv_Label));
  const auto* pcco_Second = pco_AsGraphicField(static_cast<const CT_MFL_Field*>(m_o_Pane.pcso_GetEntry(2)->pv_Label));
  ASSERT_TRUE(pcco_First && pcco_Second);
  EXPECT_EQ(pcco_First->h_GetBitmapHandle(), pco_Funnel->h_Get());
  EXPECT_EQ(pcco_Second->h_GetBitmapHandle(), pco_Book->h_Get());
  pco_Bitmaps->v_Fire(pco_Funnel);
  pco_Bitmaps->v_Fire(pco_Book);
}

TEST_F(TermPaneTest, AClickOnTheLabelTogglesTheEntryADoubleClickShowsItInTheTerminologyProgram)
{
  v_Add(u"printer", 1, 1, 1);
  // Taken before the entry is loaded and used for every click: loading, opening and closing leave
  // the label field in place.
  void* pv_Label = m_o_Pane.pcso_GetEntry(1)->pv_Label;
  CT_MultiFontControl* pco_Control = m_o_Pane.pco_GetControl();
  // Plays the control's part: the pane gets the notification code with the label as its argument,
  // with no mouse input or hit test involved.
  auto f_Say = [&](unsigned n_Code) { m_o_Pane.vv_Listen(pco_Control, n_Code, CT_ArgPack<const void*>(pv_Label)); };
  // Not loaded: the click loads and opens it.
  f_Say(CT_MultiFontControl::sn_NotifyClickField);
  EXPECT_EQ(o_Visible(), "printer printing device Drucker Printer");
  f_Say(CT_MultiFontControl::sn_NotifyClickField);
  EXPECT_EQ(o_Visible(), "printer");
  f_Say(CT_MultiFontControl::sn_NotifyClickField);
  EXPECT_EQ(o_Visible(), "printer printing device Drucker Printer");
  // A double click opens it and shows the entry in the terminology program.
  f_Say(CT_MultiFontControl::sn_NotifyDoubleClickField);
  EXPECT_TRUE(m_po_Service->b_IsShown());
  EXPECT_EQ(so_Narrow(m_po_Service->o_GetShownEntry()), "printer");
  // While it shows the entry, a click hides that window and keeps the lines.
  f_Say(CT_MultiFontControl::sn_NotifyClickField);
  EXPECT_FALSE(m_po_Service->b_IsShown());
  EXPECT_EQ(o_Visible(), "printer printing device Drucker Printer");
  // Everything heard is spoken again.
  unsigned n_Clicks = 0;
  for (const auto& [n_Code, i_First] : m_o_Ear.ao_Heard)
    n_Clicks += n_Code == CT_MultiFontControl::sn_NotifyClickField;
  // Three clicks that toggled and one that hid the window; the double click has a code of its own
  // and is not counted.
  EXPECT_EQ(n_Clicks, 4u);
}

// A terminology program that never ends an entry's fields.
class CT_EndlessService : public CT_GlossaryService
{
public:
  using CT_GlossaryService::CT_GlossaryService;
  // Answers the two requests of the field walk itself, always with one more field, and leaves the
  // others to the base, so the entry is still found in the normal way.
  bool vb_Request(uint32_t n_Conversation, const char* qccz_Item, uint32_t n_Format) override
  {
    const bool b_Info = std::strcmp(qccz_Item, "gl_field_info") == 0;
    if (!b_Info && std::strcmp(qccz_Item, "gl_next_field") != 0)
      return CT_GlossaryService::vb_Request(n_Conversation, qccz_Item, n_Format);
    ++n_FieldRequests;
    const char* qccz = b_Info ? "A Arial:More" : "more";
    // The length includes the terminating zero.
    v_SendData(n_Conversation, qccz_Item, qccz, static_cast<unsigned>(std::strlen(qccz) + 1));
    return true;
  }
  unsigned n_FieldRequests = 0;
};

TEST_F(TermPaneTest, TheFieldWalkStopsAfterAThousandFields)
{
  // The fixture's service goes before the endless one is made, so that only the latter answers the
  // pane.
  m_po_Service.reset();
  CT_EndlessService o_Endless(&m_o_Glossary);
  v_Add(u"printer", 1, 1, 1);
  m_o_Pane.v_SelectTerm(1, 1);
  EXPECT_TRUE(m_o_Pane.pcso_GetEntry(1)->b_Loaded);
  // Each field costs two requests, one for its info and one for its content, and both are counted.
  EXPECT_EQ(o_Endless.n_FieldRequests, 2 * CT_LV_TermWindow::sn_MaxFields);
  // Each field also leaves two layout fields, a paragraph and its text. The entry keeps the lines
  // read up to the limit and counts as loaded, while the link is disconnected.
  EXPECT_EQ(m_o_Pane.pcso_GetEntry(1)->apv_Lines.size(), 2 * CT_LV_TermWindow::sn_MaxFields);
  EXPECT_FALSE(m_po_Link->b_IsConnected());
}
}  // namespace
