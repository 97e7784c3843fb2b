// The hub's context menu against the terminology stand-in's DDE service,
// served in this process: its two glossary items follow whether the
// terminology program answers, and the fuzzy search sends "#" and the text.
#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Panes/LVForum.h"
#include "GUI/Shell/tests/TermServerFake.h"
#include "GUI/Panes/tests/LayoutTestSupport.h"
#include "StandIns/Glossary/Testing/RecordingGlossaryService.h"

#include "Foundation/Interface/PopupMenu.h"
#include "Platform/Basis/IPC/tests/PrivateRuntime.h"
#include "Platform/Win32/Testing/MenuDriver.h"
#include "Platform/Win32/Testing/TestInput.h"

#include <QTimer>

#include <functional>

namespace
{
// Runs the hub's real context menu while a glossary service in this process is absent or present.
// SetUp connects a CT_GlossariaInterface through the fake connector and puts it in the globals
// together with the hub; o_RunMenu then opens the menu, reads the state of the two glossary items
// and makes a choice. The service records the items it is sent, which the test reads afterwards.
class LVForumGlossaryTest : public LayoutFixture
{
protected:
  void SetUp() override
  {
    LayoutFixture::SetUp();
    v_MakeLayout();
    ASSERT_TRUE(m_o_Glossary.b_Read("1\tDrucker\tprinter\t1\t1\t\n", nullptr));
    m_po_Link = std::make_unique<CT_GlossariaInterface>(nullptr, nullptr, 0x401, 70, 20, &m_o_Connector);
    // An error left from setting up the link must not count against the test, which expects none
    // pending at its end.
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    m_po_Error = std::make_unique<CT_LV_Error>(static_cast<CT_LV_StatusLine*>(nullptr));
    m_po_Hub = std::make_unique<CT_LV_Forum>(m_po_Error.get(), m_po_Settings.get(), m_po_UI.get());
    CT_LV_Globals::spco_GetGlobals()->v_Set(m_po_Settings.get(), nullptr, nullptr, m_po_UI.get(), m_po_Error.get(),
                                            m_po_Hub.get(), nullptr, m_po_Link.get());
  }
  void TearDown() override
  {
    // The hub was given the error object's pointer, so it goes first; the link goes after the
    // layout.
    m_po_Hub.reset();
    m_po_Error.reset();
    LayoutFixture::TearDown();
    m_po_Link.reset();
  }

  // Opens the source pane's context menu over a selected word, notes which
  // glossary items are grey and chooses the item (null: Esc).
  std::string o_RunMenu(const char* qccz_Choose)
  {
    CT_LV_Window* pco_Source = m_po_UI->pco_GetSourcePane();
    pco_Source->vv_Clear();
    sv_SelectWord(pco_Source, u"Drucker und Papier");

    std::string o_Grey;
    // The call that opens the menu returns only when the menu has closed, so a timer has to drive
    // it from inside. While no popup is open yet, the driver tries again every 10 ms.
    std::function<void()> pf_Drive = [&] {
      if (!CT_MenuDriver::sb_PopupOpen())
      {
        QTimer::singleShot(10, pf_Drive);
        return;
      }
      HMENU h_Menu = m_po_Hub->pco_GetOpenMenu()->h_GetMenu();
      for (UINT n_Item : {3009u, 3010u})
        o_Grey += (GetMenuState(h_Menu, n_Item, MF_BYCOMMAND) & MF_GRAYED) != 0 ? 'g' : '-';
      // Every path must close the menu or the test would hang: Esc is typed when nothing is to be
      // chosen, when an item is grey or when the choice fails.
      if (qccz_Choose == nullptr || o_Grey != "--" || !CT_MenuDriver::sb_Choose(qccz_Choose))
        CT_TestInput::sv_Key(Qt::Key_Escape);
    };
    QTimer::singleShot(0, pf_Drive);
    pco_Source->pco_GetControl()->vv_Speak(nullptr, 1009u, 0u, 10, 10);
    return o_Grey;
  }

  // No other program's terminology service answers.
  link_test::CT_PrivateRuntime m_o_Runtime;
  CT_Glossary m_o_Glossary;
  // Declared before the link, which is given its address, so that it is destroyed after it.
  CT_FakeConnector m_o_Connector;
  std::unique_ptr<CT_GlossariaInterface> m_po_Link;
  std::unique_ptr<CT_LV_Error> m_po_Error;
  std::unique_ptr<CT_LV_Forum> m_po_Hub;
};

TEST_F(LVForumGlossaryTest, TheGlossaryItemsFollowWhetherTheTerminologyProgramAnswers)
{
  EXPECT_EQ(o_RunMenu(nullptr), "gg") << "nobody answers";

  // The link from SetUp is kept: the items must turn available for a service that starts later.
  CT_RecordingService o_Service(&m_o_Glossary);
  ASSERT_TRUE(o_Service.b_IsRegistered());
  EXPECT_EQ(o_RunMenu("Fuzzy Search in Glossaria..."), "--");
  ASSERT_FALSE(o_Service.ao_Items.empty());
  // The selected word includes the space after it, hence the space at the end.
  EXPECT_EQ(o_Service.ao_Items.front(), "#Drucker ") << "a fuzzy lookup of the selection";
  EXPECT_EQ(o_Service.ao_Items.back(), "gl_popup");
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
}
}  // namespace
