// The program's start and end: the roads of each start-up step, with the
// automation layer's steps scripted and the frame's components logged.
#include "GUI/App/LVApplication.h"
#include "GUI/Frame/tests/FrameTestSupport.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Panes/SplashWindow.h"
#include "OLE/OLEApplication.h"

#include "Platform/Basis/IPC/LinkClipboard.h"
#include "Platform/Basis/Services/Clipboard.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace
{
// The automation layer's steps: each logged, each can fail.
class CT_ScriptedServices : public CT_LV_StartupServices
{
public:
  // The log is borrowed, not owned: it has to outlive this object, which writes to it until
  // vv_Release.
  explicit CT_ScriptedServices(std::vector<std::string>* pao_Log) : m_pao_Log(pao_Log) {}
  // Does not call the base, so no CoInitialize runs and no shared link clipboard is made; the last
  // test uses the real services for that.
  bool vb_InitializeOLE() override
  {
    m_pao_Log->emplace_back("ole");
    return !b_FailOLE;
  }
  void vv_RegisterTermServer() override
  {
    m_pao_Log->emplace_back("term server");
    // The method returns nothing, so the failure is told as the real step tells it: by an error
    // left pending for the application to find.
    if (b_FailTermServer)
      CT_ErrorManager::spco_ErrorManager->v_SetError(5, u"Access is denied.");
  }
  bool vb_RegisterClassFactories() override
  {
    m_pao_Log->emplace_back("class factories");
    return true;
  }
  void vv_UpdateRegistry() override { m_pao_Log->emplace_back("registry"); }
  void vv_CreateApplicationObject(CT_LV_MainFrame*) override { m_pao_Log->emplace_back("active object"); }
  void vv_Release() override { m_pao_Log->emplace_back("release"); }

  bool b_FailOLE = false;
  bool b_FailTermServer = false;

private:
  std::vector<std::string>* m_pao_Log;
};
}  // namespace

class ApplicationTest : public FileTestFolder
{
protected:
  // Also called by hand inside tests, after TearDown, to get a fresh application for the next
  // round.
  void SetUp() override
  {
    FileTestFolder::SetUp();
    ro_FrameTestApp();
    v_FrameTestUseConfigFolder(o_Path("config").c_str());
    // An unset variable is kept as the empty string, which TearDown turns back into an unset one.
    m_o_OldRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    setenv("XDG_RUNTIME_DIR", m_o_Folder.c_str(), 1);
    CT_MessageBox::sv_ClearRecords();
    m_ao_Steps.clear();
    m_o_Parts.ao_Log.clear();
    m_po_App = std::make_unique<CT_LV_Application>();
    auto po_Services = std::make_unique<CT_ScriptedServices>(&m_ao_Steps);
    // The application takes ownership in the next line; this pointer stays valid as long as
    // m_po_App keeps these services.
    m_pco_Services = po_Services.get();
    m_po_App->v_SetServices(std::move(po_Services));
    m_po_App->v_SetFrameParts(&m_o_Parts);
  }
  void TearDown() override
  {
    if (m_po_App)
    {
      // A test may end with its window still standing, so the frame is destroyed here, before the
      // application object goes.
      if (CT_LV_MainFrame* pco = m_po_App->pco_GetFrame())
      {
        // Cleared first, so that the application does not point at a window that is being
        // destroyed.
        m_po_App->m_pMainWnd = nullptr;
        pco->DestroyWindow();
      }
      m_po_App.reset();
    }
    // Messages still queued are handled now, so that none reaches the application of the next
    // round.
    CT_Win32TestApp::sv_PumpUntilIdle();
    // The pending error is process-wide and would otherwise be met by the next start.
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    if (m_o_OldRuntime.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", m_o_OldRuntime.c_str(), 1);
    v_FrameTestUseConfigFolder("");
    FileTestFolder::TearDown();
  }
  // Runs the start with the given arguments and handles what it posted; the answer is
  // InitInstance's own, FALSE when a step ended the start early.
  BOOL b_Start(std::vector<std::u16string> ao_Args)
  {
    m_po_App->SetCommandLine(ao_Args);
    const BOOL b = m_po_App->InitInstance();
    CT_Win32TestApp::sv_PumpUntilIdle();
    return b;
  }
  // The message boxes since SetUp cleared the records, oldest first, without the records that are
  // mere beeps. The result is a copy and does not grow with later boxes.
  std::vector<st_MessageBoxRecord> ao_Boxes() const
  {
    std::vector<st_MessageBoxRecord> ao;
    for (const st_MessageBoxRecord& ro : CT_MessageBox::sao_GetRecords())
      if (!ro.b_Beep)
        ao.push_back(ro);
    return ao;
  }

  std::string m_o_OldRuntime;
  // Declared before m_po_App and so destroyed after it: the services the application owns hold a
  // pointer to this log.
  std::vector<std::string> m_ao_Steps;
  CT_ScriptedServices* m_pco_Services = nullptr;
  CT_LoggingParts m_o_Parts;
  std::unique_ptr<CT_LV_Application> m_po_App;
};

TEST_F(ApplicationTest, AnAutomationStartShowsNoSplashOpensNoTMAndOffersTheFactories)
{
  // Both switch characters and different letter cases; each switch gets an application of its own.
  for (const char16_t* qcuz_Switch : {u"/Automation", u"-embedding", u"/EMBEDDING"})
  {
    SCOPED_TRACE(so_Narrow8(qcuz_Switch));
    m_ao_Steps.clear();
    ASSERT_TRUE(b_Start({qcuz_Switch}));
    EXPECT_TRUE(m_po_App->b_StartedForAutomation());
    EXPECT_EQ(m_po_App->pco_GetSplash(), nullptr);
    // Neither "registry" nor "active object" may appear: those steps belong to a person's start.
    EXPECT_THAT(m_ao_Steps, ElementsAre("ole", "term server", "class factories"));
    ASSERT_NE(m_po_App->pco_GetFrame(), nullptr);
    EXPECT_FALSE(m_po_App->pco_GetFrame()->rso_GetState().b_TMOpen);
    EXPECT_EQ(m_po_App->ExitInstance(), 0);
    // The last round ends with SetUp too, so the framework's own TearDown finds a complete
    // fixture.
    TearDown();
    SetUp();
  }
}

TEST_F(ApplicationTest, APersonsStartShowsTheSplashUntilTheTimerOrTheEnd)
{
  ASSERT_TRUE(b_Start({}));
  EXPECT_FALSE(m_po_App->b_StartedForAutomation());
  EXPECT_THAT(m_ao_Steps, ElementsAre("ole", "term server", "registry", "active object"));
  CT_LV_MainFrame* pco_Frame = m_po_App->pco_GetFrame();
  ASSERT_NE(pco_Frame, nullptr);
  // An empty history and no path: the window comes up without a TM.
  EXPECT_FALSE(pco_Frame->rso_GetState().b_TMOpen);
  EXPECT_EQ(pco_Frame->GetWindowText(), u" MORVEX Lumivar");
  EXPECT_TRUE(IsWindowVisible(pco_Frame->m_hWnd));
  ASSERT_NE(m_po_App->pco_GetSplash(), nullptr);
  // The handle is kept because the splash object is gone once the timer has fired, while IsWindow
  // can still be asked about the handle.
  const HWND h_Splash = m_po_App->pco_GetSplash()->m_hWnd;
  EXPECT_TRUE(IsWindowVisible(h_Splash));
  // 3 s later the timer closes it.
  ro_FrameTestApp().o_GetClock().v_Advance(CT_LV_Application::sn_SplashMilliseconds - 10);
  // The test clock stands at 2990 of 3000 ms, so the timer is not yet due.
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_NE(m_po_App->pco_GetSplash(), nullptr);
  // 2990 + 20 = 3010 ms: the timer is now due and fires while the messages are pumped.
  ro_FrameTestApp().o_GetClock().v_Advance(20);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(m_po_App->pco_GetSplash(), nullptr);
  EXPECT_FALSE(IsWindow(h_Splash));

  // Closing within 3 s removes the splash with the program.
  TearDown();
  SetUp();
  ASSERT_TRUE(b_Start({}));
  ASSERT_NE(m_po_App->pco_GetSplash(), nullptr);
  const HWND h_Second = m_po_App->pco_GetSplash()->m_hWnd;
  // The clock is not advanced in this round, so it is the program's end and not the 3000 ms timer
  // that must remove the splash.
  m_po_App->pco_GetFrame()->SendMessage(WM_CLOSE);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(m_po_App->ExitInstance(), 0);
  EXPECT_EQ(m_po_App->pco_GetSplash(), nullptr);
  EXPECT_FALSE(IsWindow(h_Second));
  EXPECT_EQ(m_ao_Steps.back(), "release");
}

TEST_F(ApplicationTest, EachFailedStepTakesItsRoad)
{
  // One row per failing step. ao_Steps shows how far the start came: the DDE failure comes from
  // the frame's parts, after both service steps, and keeps "registry" and "active object" from
  // being reached.
  const struct
  {
    const char* qccz_Case;
    bool b_FailOLE, b_FailTermServer, b_FailDDE;
    std::u16string o_Caption;
    std::u16string o_TextStart;
    uint32_t n_Icon;
    std::vector<std::string> ao_Steps;
  } aso_Cases[] = {
    {"OLE", true, false, false, u"Quelix", u"OLE initialisation failed.  Make sure", MB_ICONEXCLAMATION, {"ole"}},
    {"term server",
     false,
     true,
     false,
     u" MORVEX Lumivar",
     u"Could not load Term Recognition Server.\n",
     MB_ICONSTOP,
     {"ole", "term server"}},
    {"DDE server",
     false,
     false,
     true,
     u"Initialization Error",
     u"The service cannot be registered.",
     MB_ICONSTOP,
     {"ole", "term server"}},
  };
  for (const auto& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.qccz_Case);
    // All three flags are set in every round. SetUp makes new services, but m_o_Parts lives
    // through the whole test and would keep the b_FailDDE of an earlier row.
    m_pco_Services->b_FailOLE = rso.b_FailOLE;
    m_pco_Services->b_FailTermServer = rso.b_FailTermServer;
    m_o_Parts.b_FailDDE = rso.b_FailDDE;
    EXPECT_FALSE(b_Start({}));
    const std::vector<st_MessageBoxRecord> ao = ao_Boxes();
    // Exactly one box: a failed step is reported once and no later step adds its own.
    ASSERT_EQ(ao.size(), 1u);
    EXPECT_EQ(ao[0].o_Caption, rso.o_Caption);
    // Just the beginning is compared, since a text may go on with details of the failure.
    EXPECT_EQ(ao[0].o_Text.substr(0, rso.o_TextStart.size()), rso.o_TextStart);
    EXPECT_EQ(ao[0].n_Type & MB_ICONMASK, rso.n_Icon);
    if (rso.b_FailTermServer)
    {
      // No main window exists at this point that could own the box.
      EXPECT_EQ(ao[0].pv_Owner, GetDesktopWindow());
    }
    EXPECT_THAT(m_ao_Steps, ::testing::ElementsAreArray(rso.ao_Steps));
    EXPECT_EQ(m_po_App->pco_GetFrame(), nullptr);
    EXPECT_EQ(m_po_App->ExitInstance(), CT_LV_Application::si_ExitStartFailed);
    EXPECT_EQ(m_po_App->pco_GetSplash(), nullptr);
    // The error that ended the start must have been used up by its report, not left pending.
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    TearDown();
    SetUp();
  }
}

// The application object a client's create makes holds the app lock: the
// window refuses to close until the client's last release.
TEST_F(ApplicationTest, WhileAClientHoldsTheProgramItDoesNotClose)
{
  ASSERT_TRUE(b_Start({}));
  CT_LV_MainFrame* pco_Frame = m_po_App->pco_GetFrame();
  const HWND h_Frame = pco_Frame->m_hWnd;
  // The scripted services do not override this question, so the real app lock is asked.
  EXPECT_FALSE(m_pco_Services->vb_ClientHoldsApplication());
  // Stands for the object a client creates. It is counted by references, so the test gives it up
  // with n_Release and not with delete.
  auto* pco_Client = new CT_LV_OLEApplication(true);
  EXPECT_TRUE(m_pco_Services->vb_ClientHoldsApplication());
  pco_Frame->SendMessage(WM_CLOSE);
  EXPECT_TRUE(IsWindow(h_Frame));
  ASSERT_FALSE(ao_Boxes().empty());
  EXPECT_EQ(ao_Boxes().back().o_Text, u"Cannot exit application when launched by OLE client.");
  EXPECT_EQ(ao_Boxes().back().o_Caption, u"Error");

  // Taken before the second close, which must succeed without adding a box to the refusal already
  // recorded.
  const size_t n_Boxes = ao_Boxes().size();
  pco_Client->n_Release();
  EXPECT_FALSE(m_pco_Services->vb_ClientHoldsApplication());
  SendMessageW(h_Frame, WM_CLOSE, 0, 0);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_FALSE(IsWindow(h_Frame));
  EXPECT_EQ(ao_Boxes().size(), n_Boxes);
}

// A macro in Writer puts the paragraph on the link clipboard from its own
// process; the program reads it there from the start of its services to
// their end, and the desktop's clipboard alone before and after.
TEST_F(ApplicationTest, TheProgramsServicesReadWhatAMacroPutOnTheLinkClipboard)
{
  static const char sacz_Paragraph[] = "{\\rtf1 Bananas grow.\\par}";
  // sizeof counts the closing zero, so the buffer holds 26 bytes for 25 characters; o_Sent below
  // is built with the same size, zero included.
  const CT_Buffer o_Paragraph(sacz_Paragraph, sizeof sacz_Paragraph);
  const st_ClipboardItem so_Item{CF_TEXT, &o_Paragraph};
  CT_LinkClipboard o_Macro;
  ASSERT_EQ(o_Macro.veo_Set(&so_Item, 1), CT_ClipboardBackend::et_Ok);
  // Reads the text through the program's clipboard and clears any error the read left, so that a
  // read that finds nothing does not disturb the next step.
  auto o_Read = [] {
    CT_Buffer o;
    CT_Clipboard::sv_Get(&o, CF_TEXT);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    return std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize());
  };
  const std::string o_Sent(static_cast<const char*>(o_Paragraph.pcv_GetData()), o_Paragraph.n_GetSize());
  ASSERT_NE(o_Read(), o_Sent);

  // The real services, not the scripted ones: their vb_InitializeOLE makes the shared clipboard
  // and their vv_Release drops it.
  CT_LV_StartupServices o_Services;
  ASSERT_TRUE(o_Services.vb_InitializeOLE());
  EXPECT_EQ(o_Read(), o_Sent);
  o_Services.vv_Release();
  EXPECT_NE(o_Read(), o_Sent);
}

TEST(ApplicationUsage, HelpIsAskedOnlyByTheLongSwitch)
{
  // The switch counts in any place after the program's name, here behind a TM path.
  const char* apcz_Help[] = {"quelix", "x.tmq", "--help"};
  const char* apcz_None[] = {"quelix", "-help", "/help"};
  EXPECT_TRUE(CT_LV_Application::sb_AsksForHelp(3, apcz_Help));
  EXPECT_FALSE(CT_LV_Application::sb_AsksForHelp(3, apcz_None));
  EXPECT_NE(CT_LV_Application::so_Usage().find("/Automation"), std::string::npos);
}
