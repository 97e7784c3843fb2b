// The automation term object against the term pane of the main window's
// layout, filled from the glossary stand-in's DDE service served in this
// process: the recognised term, the entry as shown, the current target and
// stepping through the targets.
#include "OLETestSupport.h"

#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Shell/LVPanes.h"
#include "GUI/Panes/LVUI.h"
#include "GUI/Panes/LVWindow.h"
#include "GUI/Shell/tests/TermServerFake.h"
#include "StandIns/Glossary/GlossaryService.h"

namespace
{
// Passed as the call kind to read a property. so_Call's default also allows a method call, whereas
// this restricts the lookup to the property get.
constexpr uint16_t G = DISPATCH_PROPERTYGET;

// Plain source and TM panes; the term pane is the real one.
class CT_TermPaneMaker final : public CT_LV_PaneMaker
{
public:
  std::unique_ptr<CT_LV_Window> po_MakeSourcePane(HWND h_Parent) override { return po_Plain(h_Parent); }
  std::unique_ptr<CT_LV_Window> po_MakeTMPane(HWND h_Parent, CT_MessageWindow*, bool) override
  {
    return po_Plain(h_Parent);
  }
  std::unique_ptr<CT_LV_Window> po_MakeTermPane(HWND h_Parent, CT_MessageWindow*) override
  {
    auto po = std::make_unique<CT_LV_TermWindow>(static_cast<CT_LV_StatusLine*>(nullptr));
    po->v_Create(h_Parent);
    return po;
  }
  void vv_SelectPlaceable(CT_LV_Window*, unsigned) override {}
  void vv_SelectTermMark(CT_LV_Window*, unsigned) override {}
  void vv_SelectTerm(CT_LV_Window*, unsigned) override {}

private:
  static std::unique_ptr<CT_LV_Window> po_Plain(HWND h_Parent)
  {
    auto po = std::make_unique<CT_LV_Window>();
    po->v_Create(h_Parent, true, true, WS_BORDER, static_cast<COLORREF>(-1));
    return po;
  }
};

// printer: one entry with two targets.
constexpr const char* sqccz_Glossary =
  "1\tprinter\tDrucker\t1\t1\t\tT\tArial\tTarget\tDrucker\tT\tArial\tTarget\tPrinter\n";
}  // namespace

// Adds a glossary service, a term link and a pane layout to the base fixture, then publishes them
// through CT_LV_Globals so that the automation objects can reach them.
class OLETerm : public OLEFixture
{
protected:
  void SetUp() override
  {
    OLEFixture::SetUp();
    ASSERT_TRUE(m_o_Glossary.b_Read(sqccz_Glossary, nullptr));
    m_po_Service = std::make_unique<CT_GlossaryService>(&m_o_Glossary);
    m_po_Link = std::make_unique<CT_GlossariaInterface>(nullptr, m_h_Main, 0x401, 70, 20, &m_o_Connector);
    m_po_UI = std::make_unique<CT_LV_UI>();
    m_po_UI->v_Initialize(m_h_Main, nullptr, m_po_Settings.get(), &m_o_Panes);
    ASSERT_EQ(sn_OLEPendingError(), 0u);
    // The cast proves that the layout took its term pane from m_o_Panes; any other window type
    // ends the set-up here.
    m_pco_Pane = dynamic_cast<CT_LV_TermWindow*>(m_po_UI->pco_GetTermPane());
    ASSERT_NE(m_pco_Pane, nullptr);
    m_pco_Pane->v_SetGlossaria(m_po_Link.get());
    m_pco_Pane->v_SetTM(pco_TM());
    // The lambda holds the bare pane pointer, so TearDown has to clear it before the layout goes.
    m_o_Display.pf_Term = [pco_Pane = m_pco_Pane](int i_Step, CT_String* pco_Text) {
      return pco_Pane->n_GetTerm(i_Step, pco_Text);
    };
    // Replaces the globals set by the base SetUp, which passed null for the layout and the term
    // link.
    CT_LV_Globals::spco_GetGlobals()->v_Set(m_po_Settings.get(), m_po_DDE.get(), pco_Server(), m_po_UI.get(),
                                            m_po_Error.get(), nullptr, &m_o_Set, m_po_Link.get());
    m_pco_App = new CT_LV_OLEApplication(false);
  }
  void TearDown() override
  {
    // The application object goes first, while the globals still point to live components. The
    // globals are cleared next, then the pane callback, and only then are the layout, the link and
    // the service destroyed. The base TearDown comes last because it destroys the parent window
    // and the TM set.
    m_pco_App->n_Release();
    CT_LV_Globals::spco_GetGlobals()->v_Set(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    m_o_Display.pf_Term = nullptr;
    m_po_UI.reset();
    m_po_Link.reset();
    m_po_Service.reset();
    OLEFixture::TearDown();
  }

  // The link recognised "printer" in the segment, and the pane shows its
  // entry.
  void v_RecognizePrinter()
  {
    const CT_UString o_Segment(u"The printer is out of paper.");
    m_po_Link->v_RecognizeTermsAsync(&o_Segment);
    st_TermResult so;
    // Read after the asynchronous request has started, so that the result made by hand carries the
    // number of that request.
    so.n_Request = static_cast<uint32_t>(m_po_Link->i_GetRequestNumber());
    st_TermResultTerm so_Term;
    so_Term.o_Text = "printer";
    // Start and length in the segment: "The " takes up 4 characters and "printer" has 7.
    so_Term.an_Occurrences = {4, 7};
    // Entry number 1 matches the first field of the glossary line.
    so_Term.aso_Entries.push_back({1, "printer"});
    so.aso_Terms.push_back(so_Term);
    m_o_Connector.pco_Server->v_SetResult(so);
    ASSERT_TRUE(m_po_Link->b_FetchResults());
    const CT_UString o_Entry(u"printer");
    // The pane is filled directly here; fetching the link's results and showing the entry are
    // separate steps in this helper.
    m_pco_Pane->v_AddTerm(&o_Entry, 1, 1, 1);
    m_pco_Pane->v_SelectTerm(1, 1);
    ASSERT_EQ(sn_OLEPendingError(), 0u);
  }

  // Declaration order matters: members are destroyed in reverse, so the connector and the pane
  // maker outlive the link and the layout that were given their addresses.
  CT_Glossary m_o_Glossary;
  std::unique_ptr<CT_GlossaryService> m_po_Service;
  CT_FakeConnector m_o_Connector;
  std::unique_ptr<CT_GlossariaInterface> m_po_Link;
  CT_TermPaneMaker m_o_Panes;
  std::unique_ptr<CT_LV_UI> m_po_UI;
  CT_LV_TermWindow* m_pco_Pane = nullptr;
  CT_AutoObject* m_pco_App = nullptr;
};

TEST_F(OLETerm, SourceTargetFoundAndStepsThroughTheTargets)
{
  CT_Ref o_TM(so_Call(m_pco_App, u"TranslationMemory"));
  CT_Ref o_TU(so_Call(o_TM.get(), u"TranslationUnit"));
  // Taken once, before any term is recognised. The later checks use this same object, so it has to
  // reflect the pane's current state rather than a copy made now.
  CT_Ref o_Term(so_Call(o_TU.get(), u"Term"));
  EXPECT_EQ(so_Call(o_Term.get(), u"Source", {}, G).o_Text(), "") << "no entry yet";
  EXPECT_EQ(so_Call(o_Term.get(), u"Found", {}, G).o_Text(), "");

  v_RecognizePrinter();
  EXPECT_EQ(so_Call(o_TU.get(), u"TermCount", {}, G).o_Result, CT_Variant::so_I4(1));
  EXPECT_EQ(so_Call(o_Term.get(), u"Source", {}, G).o_Text(), "printer");
  // Found is searched for the term rather than compared whole, as it gives the entry as displayed.
  EXPECT_NE(so_Call(o_Term.get(), u"Found", {}, G).o_Text().find("printer"), std::string::npos);
  EXPECT_EQ(so_Call(o_Term.get(), u"Target", {}, G).o_Text(), "Drucker");
  EXPECT_EQ(so_Call(o_Term.get(), u"Target", {}, G).o_Text(), "Drucker") << "reading does not move";
  EXPECT_EQ(so_Call(o_Term.get(), u"Next").o_Raised(), "ok");
  EXPECT_EQ(so_Call(o_Term.get(), u"Target", {}, G).o_Text(), "Printer");
  // Going back from the second target has to give the first again, which shows that the position
  // moves both ways.
  EXPECT_EQ(so_Call(o_Term.get(), u"Previous").o_Raised(), "ok");
  EXPECT_EQ(so_Call(o_Term.get(), u"Target", {}, G).o_Text(), "Drucker");
}

// The interaction flag follows every put; the menu bar toggles only when
// the flag differs from what the bar shows, so FALSE twice hides it once.
TEST_F(OLETerm, EnableInteractionHidesTheMenuBarOnce)
{
  // The bar has to be visible at the start, or the first FALSE would not be a change.
  ASSERT_TRUE(m_po_UI->b_IsMenuShown());
  for (bool b_Enable : {false, false, true, true})
  {
    EXPECT_EQ(so_Put(m_pco_App, u"EnableInteraction", CT_Variant::so_Bool(b_Enable)).o_Raised(), "ok");
    EXPECT_EQ(m_po_UI->b_IsMenuShown(), b_Enable);
    EXPECT_EQ(m_po_Settings->i_InteractionEnabled, b_Enable ? 1 : 0);
  }
  EXPECT_EQ(sn_OLEPendingError(), 0u);
}
