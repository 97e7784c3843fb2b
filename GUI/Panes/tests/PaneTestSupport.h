// Shared by the source, TM and term panes' tests: the TU list's fixture
// with a private settings store, a command server in the component
// registry (its client names the source pane's label), the glossary
// stand-in's DDE service served in this process over a small glossary, and
// a terminology link whose term recognition server is the in-process fake.
#pragma once

#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/LumivarServer.h"
#include "GUI/Panes/MemoryWindow.h"
#include "GUI/Shell/ServerDisplay.h"
#include "GUI/Shell/StatusLine.h"
#include "GUI/Shell/TMSet.h"
#include "GUI/Shell/tests/TermServerFake.h"
#include "GUI/Panes/tests/TUListTestSupport.h"
#include "StandIns/Glossary/GlossaryService.h"

#include "Foundation/Database/Matrix/MatrixHits.h"
#include "Platform/Basis/IPC/tests/PrivateRuntime.h"
#include "Platform/Basis/Time/Clock.h"

#include <optional>
#include <string>
#include <vector>

// The registry store's folder (PaneRegistry.cpp: the registry's header
// and the window layer's cannot meet in one unit); null goes back.
void sv_SetPaneRegistryFolder(const char* qccz_Folder);

// Status-line calls as "field:text" ("field:-" for a clearing one).
class CT_RecordingStatus final : public CT_LV_StatusLine
{
public:
  void vv_Message(unsigned n_Field, const CT_UString& o_Text, unsigned n_Mode, unsigned) override
  {
    ao_Calls.push_back(std::to_string(n_Field) + ":" +
                       ((n_Mode & es_ModeClear) ? std::string("-") : so_Narrow(o_Text.o_GetText())));
  }
  std::vector<std::string> ao_Calls;
};

// The main window as the match controller sees it: the TM pane shows the
// match when it is given one; the rest is recorded as the calls'
// names ("info:-", "buttons:N", "1:text", "3:text", "3:-").
class CT_PaneDisplay final : public CT_LV_ServerDisplay
{
public:
  void vv_Message(unsigned n_Field, const CT_UString& o_Text, unsigned n_Mode, unsigned) override
  {
    ao_Calls.push_back(std::to_string(n_Field) + ":" +
                       ((n_Mode & es_ModeClear) ? std::string("-") : so_Narrow(o_Text.o_GetText())));
  }
  void vv_ShowSource(CT_TUMatch*) override {}
  void vv_ShowDifferences(CT_TUMatch*) override {}
  void vv_ShowTM(CT_TUMatch* pco_Match) override
  {
    if (!pco_TMPane)
      return;
    pco_TMPane->v_SetMatch(pco_Match);
    pco_TMPane->v_ShowMatch(1);
  }
  void vv_ShowInfo(const CT_TURecord*, bool) override {}
  void vv_ClearInfo(unsigned) override { ao_Calls.emplace_back("info:-"); }
  void vv_ShowMatchValues(const CT_MatrixHits* pcco_Hits) override
  {
    ao_Calls.push_back("buttons:" + std::to_string(pcco_Hits->n_GetHits()));
  }
  void vv_ClearPanes(unsigned) override {}
  void vv_EnableMenuItem(unsigned, bool) override {}
  bool vb_IsActiveApplication() const override { return false; }

  CT_LV_MemoryWindow* pco_TMPane = nullptr;
  std::vector<std::string> ao_Calls;
};

// Counts what it hears, by code, with the first argument.
class CT_PaneEar : public CT_Forum
{
public:
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
  {
    ao_Heard.emplace_back(n_Code, o_Args.n_GetCount() ? o_Args.i_GetInteger(0) : -1);
  }
  std::vector<std::pair<unsigned, int64_t>> ao_Heard;
};

// Entries: printer (two targets, an attribute, a note), bank (three equal
// entries: the second filtered out), "Leer" without target, "Geheim" whose
// target is closed to the user.
constexpr const char* sqccz_PaneGlossary =
  "1\tprinter\tDrucker\t1\t1\tanna\tA\tArial\tDefinition\tprinting device\tD\tArial\tNote\tintern\tT\tArial\tTarget\tDrucker"
  "\tT\tArial\tTarget\tPrinter\tI\tArial\tEnd\t-\tT\tArial\tTarget\tnever\n"
  "1\tbank\tBank\t1\t1\t\tT\tArial\tTarget\tBank\n"
  "1\tbank\tUfer\t0\t1\t\tT\tArial\tTarget\tUfer\n"
  "1\tbank\tSitzbank\t1\t1\t\tT\tArial\tTarget\tSitzbank\n"
  "1\tcable\tKabel\t0\t1\t\tT\tArial\tTarget\tKabel\n"
  "1\tLeer\t\t1\t1\t\n"
  "1\tGeheim\tgeheim\t1\t0\t\n";

class PaneFixture : public TUListFixture
{
protected:
  void SetUp() override
  {
    TUListFixture::SetUp();
    sv_SetPaneRegistryFolder(o_Path("config").c_str());
    m_o_Runtime.emplace(m_o_Folder.string());
    ASSERT_TRUE(m_o_Glossary.b_Read(sqccz_PaneGlossary, nullptr));
    m_po_Service = std::make_unique<CT_GlossaryService>(&m_o_Glossary);
    m_po_Settings = std::make_unique<CT_LV_Settings>(CT_LV_Settings::es_Defaults);
    m_po_Error = std::make_unique<CT_LV_Error>(&m_o_Status);
    m_po_Server = std::make_unique<CT_LumivarServer>(m_po_Error.get(), m_po_Settings.get(), &m_o_Set, &m_o_Display);
    m_po_Link =
      std::make_unique<CT_GlossariaInterface>(nullptr, reinterpret_cast<HWND>(0x1234), 0x401, 70, 20, &m_o_Connector);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    CT_LV_Globals::spco_GetGlobals()->v_Set(m_po_Settings.get(), nullptr, m_po_Server.get(), nullptr, m_po_Error.get(),
                                            nullptr, &m_o_Set, m_po_Link.get());
  }
  void TearDown() override
  {
    CT_LV_Globals::spco_GetGlobals()->v_Set(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    m_po_Link.reset();
    m_po_Server.reset();
    m_o_Set.v_DeleteAll();
    m_po_Error.reset();
    m_po_Settings.reset();
    m_po_Service.reset();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    m_o_Runtime.reset();
    sv_SetPaneRegistryFolder(nullptr);
    TUListFixture::TearDown();
  }

  // The link's recognised terms for the segment: each term with its
  // occurrences (start, length) and its entries' texts.
  void v_Recognize(const std::u16string& o_Segment, const std::vector<st_TermResultTerm>& aso_Terms)
  {
    const CT_UString o(o_Segment);
    m_po_Link->v_RecognizeTermsAsync(&o);
    st_TermResult so;
    so.n_Request = static_cast<uint32_t>(m_po_Link->i_GetRequestNumber());
    so.aso_Terms = aso_Terms;
    m_o_Connector.pco_Server->v_SetResult(so);
    ASSERT_TRUE(m_po_Link->b_FetchResults());
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  }
  static st_TermResultTerm so_Term(std::string o_Text, std::vector<uint16_t> an_Occurrences,
                                   std::vector<std::string> ao_Entries)
  {
    st_TermResultTerm so;
    so.o_Text = std::move(o_Text);
    so.an_Occurrences = std::move(an_Occurrences);
    uint16_t n = 1;
    for (std::string& o : ao_Entries)
      so.aso_Entries.push_back({n++, std::move(o)});
    return so;
  }

  CT_FakeClock m_o_Clock;
  CT_ScopedClock m_o_UseClock{&m_o_Clock};
  std::optional<link_test::CT_PrivateRuntime> m_o_Runtime;
  CT_Glossary m_o_Glossary;
  std::unique_ptr<CT_GlossaryService> m_po_Service;
  CT_RecordingStatus m_o_Status;
  CT_PaneDisplay m_o_Display;
  CT_TMSet m_o_Set;
  std::unique_ptr<CT_LV_Settings> m_po_Settings;
  std::unique_ptr<CT_LV_Error> m_po_Error;
  std::unique_ptr<CT_LumivarServer> m_po_Server;
  CT_FakeConnector m_o_Connector;
  std::unique_ptr<CT_GlossariaInterface> m_po_Link;
};
