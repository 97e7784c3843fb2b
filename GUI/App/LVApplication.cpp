/*
 * Starts the program, shows its main window and shuts it down, with the outside steps (OLE, term
 * server, class factories, registry) going through a replaceable services object. InitInstance
 * runs the steps in a fixed order, and a step that fails ends the start, except the splash, which
 * is optional. After the main window stands, the path splits: an automation start registers class
 * factories, while a normal start opens a translation memory and creates the application object.
 * ExitInstance releases the services, takes down a splash still showing and settles the exit code.
 */
#include "GUI/App/LVApplication.h"

#include "GUI/Frame/MainFrame.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Panes/SplashWindow.h"
#include "GUI/Panes/Text2MFC.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/User/Paint.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/Timer.h"
#include "Platform/Win32/User/Window.h"

#include <string_view>

namespace
{
std::u16string so_Text(unsigned n_Id)
{
  // Returns an own copy, so callers can pass c_str() of the result straight into a call.
  CT_UString o;
  CT_LoadString::sv_LoadString(&o, CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(), n_Id);
  return std::u16string(o.o_GetText());
}

// Help topics: the application's help by context id.
void sv_ShowHelp(unsigned n_ContextID)
{
  if (CWinApp* pco = AfxGetApp())
    pco->WinHelp(n_ContextID, HELP_CONTEXT);
}
}  // namespace

CT_LV_Application::CT_LV_Application() : CWinApp("Quelix") {}

CT_LV_Application::~CT_LV_Application()
{
  if (m_h_Background != nullptr)
    DeleteObject(m_h_Background);
}

std::string CT_LV_Application::so_Usage()
{
  return "Usage: quelix [TM] [/Automation | /Embedding]\n"
         "  TM            the translation memory (.tmq) to open instead of the last one\n"
         "  /Automation   started by an automation client (also /Embedding, -Embedding)\n"
         "  --help        this text\n";
}

bool CT_LV_Application::sb_AsksForHelp(int i_Argc, const char* const* qcapcz_Argv)
{
  // Starts at 1 because argument 0 is the program; only an exact match counts, at whatever place
  // it stands.
  for (int i = 1; i < i_Argc; ++i)
    if (std::string_view(qcapcz_Argv[i]) == "--help")
      return true;
  return false;
}

CT_LV_MainFrame* CT_LV_Application::pco_GetFrame() const
{
  // Gives null while there is no main window or when it is of another type.
  return dynamic_cast<CT_LV_MainFrame*>(m_pMainWnd);
}

BOOL CT_LV_Application::InitInstance()
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  // Failure is assumed first, so each early return below leaves this code standing; only the two
  // successful ends set 0.
  m_i_ExitCode = si_ExitStartFailed;
  // A services object set beforehand is kept; the default one is made only when there is none.
  if (!m_po_Services)
    m_po_Services = std::make_unique<CT_LV_StartupServices>();

  // 1. OLE.
  if (!m_po_Services->vb_InitializeOLE())
  {
    MessageBoxW(nullptr, so_Text(sn_TextOLEFailed).c_str(), u"Quelix", MB_ICONEXCLAMATION);
    return FALSE;
  }
  // 2-3. Profile and command line.
  Enable3dControls();
  LoadStdProfileSettings(4);
  CCommandLineInfo o_Line;
  ParseCommandLine(o_Line);
  m_b_Automation = o_Line.m_bRunEmbedded || o_Line.m_bRunAutomated;
  const CT_UString o_TM(o_Line.m_strFileName);

  // Help for the dialogs and the hub: the pages beside the program.
  m_o_HelpPath = CT_LV_Settings::so_GetProgramFolder() + u"Quelix.hlp";
  // The pointer refers to the member's own buffer, so m_o_HelpPath must not change while it is in
  // use.
  m_pszHelpFilePath = m_o_HelpPath.c_str();
  std::string o_Help8(m_o_HelpPath.begin(), m_o_HelpPath.end());
  CT_LV_Globals::spco_GetGlobals()->v_SetHelp(o_Help8.c_str(), &sv_ShowHelp);

  // 4. The term recognition server.
  m_po_Services->vv_RegisterTermServer();
  // Registration returns nothing; its failure shows only as a pending error.
  if (pco_Errors->b_IsPending())
  {
    QLX_ADD_LOCATION();
    pco_Errors->v_Dump();
    v_ShowTermServerFailure();
    pco_Errors->v_ClearError();
    return FALSE;
  }

  // 5. The splash, unless a client started us.
  if (!m_b_Automation)
  {
    m_po_Splash = std::make_unique<CT_LV_SplashWindow>();
    if (m_po_Splash->b_Create(CWnd::FromHandle(GetDesktopWindow())))
    {
      const HWND h_Splash = m_po_Splash->m_hWnd;
      ShowWindow(h_Splash, SW_SHOW);
      UpdateWindow(h_Splash);
      SetWindowPos(h_Splash, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      // With no window given, the system picks the timer's ID, so the returned value must be kept
      // for KillTimer.
      m_n_SplashTimer = SetTimer(nullptr, 0, sn_SplashMilliseconds, &CT_LV_Application::sv_SplashTimer);
    }
    else
    {
      // A splash that cannot appear is no reason to stop.
      m_po_Splash.reset();
      // A leftover error would look like the failure of a later step.
      pco_Errors->v_ClearError();
    }
  }

  // 6. The main window.
  if (!b_CreateMainWindow())
    return FALSE;

  // 7-8. Automation or a person.
  if (m_b_Automation)
  {
    if (!m_po_Services->vb_RegisterClassFactories())
    {
      QLX_ADD_LOCATION();
      pco_Errors->v_Dump();
      pco_Errors->v_ClearError();
      return FALSE;
    }
    m_i_ExitCode = 0;
    return TRUE;
  }
  CT_LV_MainFrame* pco_Frame = pco_GetFrame();
  // Null stands for no file on the command line.
  pco_Frame->v_OpenStartTM(o_TM.o_GetText().empty() ? nullptr : &o_TM);
  m_po_Services->vv_UpdateRegistry();
  m_po_Services->vv_CreateApplicationObject(pco_Frame);
  m_i_ExitCode = 0;
  return TRUE;
}

bool CT_LV_Application::b_CreateMainWindow()
{
  if (m_h_Background == nullptr)
    m_h_Background = CreateSolidBrush(GetSysColor(COLOR_MENU));
  if (!CT_LV_MainFrame::sb_RegisterClass(m_h_Background))
  {
    CT_ErrorManager::spco_ErrorManager->v_Dump();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    return false;
  }
  auto* pco_Frame = new CT_LV_MainFrame(m_pco_Parts);
  if (!pco_Frame->b_Create())
    return false;
  m_pMainWnd = pco_Frame;
  SetClassLongPtrW(pco_Frame->m_hWnd, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(m_h_Background));
  SetRegistryKey(sqccz_RegistryKey);
  CT_LV_StartupServices* pco_Services = m_po_Services.get();
  // The lambda holds a bare pointer, so the services object must outlive the frame's use of it;
  // ExitInstance releases it but does not destroy it.
  pco_Frame->v_SetAutomationHold([pco_Services] { return pco_Services->vb_ClientHoldsApplication(); });
  pco_Services->vv_ConnectFrame(pco_Frame);
  if (!pco_Frame->b_Initialize())
  {
    // The frame has cleaned up; its window goes without ending a loop.
    m_pMainWnd = nullptr;
    pco_Frame->DestroyWindow();
    return false;
  }
  pco_Frame->ShowWindow(m_nCmdShow);
  UpdateWindow(pco_Frame->m_hWnd);
  return true;
}

void CT_LV_Application::v_ShowTermServerFailure() const
{
  MessageBoxW(GetDesktopWindow(), so_Text(CT_LV_MainFrame::sn_TextNoTermServer).c_str(),
              so_Text(CT_LV_MainFrame::sn_TextTitle).c_str(), MB_ICONSTOP);
}

void CT_LV_Application::sv_SplashTimer(HWND, UINT, UINT_PTR, DWORD)
{
  auto* pco_App = dynamic_cast<CT_LV_Application*>(AfxGetApp());
  if (pco_App == nullptr)
    return;
  // A Win32 timer repeats until killed, and closing the splash also kills it.
  pco_App->v_CloseSplash();
  if (pco_App->m_pMainWnd != nullptr)
    UpdateWindow(pco_App->m_pMainWnd->m_hWnd);
}

void CT_LV_Application::v_CloseSplash()
{
  // May run twice, from the timer and from ExitInstance: the zeroed ID and the reset pointer make
  // the second call do nothing.
  if (m_n_SplashTimer != 0)
    KillTimer(nullptr, m_n_SplashTimer);
  m_n_SplashTimer = 0;
  if (m_po_Splash)
  {
    m_po_Splash->DestroyWindow();
    m_po_Splash.reset();
  }
}

int CT_LV_Application::ExitInstance()
{
  if (m_po_Services)
    m_po_Services->vv_Release();
  v_CloseSplash();
  // The panes' stand-in pictures go while the window layer still stands.
  CT_RTF_Text2MFC::sv_Exit();
  const int i_Framework = CWinApp::ExitInstance();
  // A nonzero code from the start wins over the framework's; after a successful start, 0 lets the
  // framework's code through.
  return m_i_ExitCode != 0 ? m_i_ExitCode : i_Framework;
}
