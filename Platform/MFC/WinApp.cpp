// The application object, its loop, command line, profile and help.
#include "Platform/MFC/WinApp.h"

#include "Platform/MFC/FrameWnd.h"
#include "Platform/MFC/ProfileStore.h"
#include "Platform/Win32/Desktop/Application.h"
#include "Platform/Win32/Menu/Accelerator.h"
#include "Platform/Win32/User/Input.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace
{
// Holds the current application object and runs the program around it. AfxWinMain needs a CWinApp
// constructed beforehand, such as a global; it sets up the desktop, passes on the arguments and
// calls InitInstance, then Run. Run alternates idle work with messages, offering each message to
// the main window before dispatch, until WM_QUIT. Profile calls go to the qlx_mfc functions, and
// the help commands meet in WinHelp.
CWinApp* spco_App = nullptr;
// Null until AfxSetResourceHandle is called. Resource loads read it each time, so a change affects
// later loads only.
HINSTANCE sh_Resources = nullptr;

bool b_SameWithoutCase(std::u16string_view a, std::u16string_view b)
{
  return QString::fromStdU16String(std::u16string(a))
           .compare(QString::fromStdU16String(std::u16string(b)), Qt::CaseInsensitive) == 0;
}
}  // namespace

CWinApp* AfxGetApp()
{
  return spco_App;
}
HINSTANCE AfxGetInstanceHandle()
{
  return nullptr;
}
HINSTANCE AfxGetResourceHandle()
{
  return sh_Resources;
}
void AfxSetResourceHandle(HINSTANCE hInstResource)
{
  sh_Resources = hInstResource;
}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* lpszAppName)
  : m_pszAppName(lpszAppName != nullptr ? lpszAppName : "Quelix"), m_pszProfileName(m_pszAppName)
{
  spco_App = this;
}

CWinApp::~CWinApp()
{
  // A CWinApp constructed later has replaced this one and must stay registered.
  if (spco_App == this)
    spco_App = nullptr;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
  return m_pMainWnd != nullptr && m_pMainWnd->m_hWnd != nullptr && m_pMainWnd->PreTranslateMessage(pMsg);
}

BOOL CWinApp::OnIdle(long lCount)
{
  // One round of idle work is enough, as the count restarts at 0 after each message.
  if (lCount != 0)
    return FALSE;
  if (auto* pco_Frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
    pco_Frame->OnIdleUpdateCmdUI();
  CWnd::DeleteTempMap();
  return FALSE;
}

int CWinApp::Run()
{
  MSG so_Msg{};
  for (;;)
  {
    // Idle rounds run only while the queue is empty. CWinApp::OnIdle returns FALSE, so GetMessageW
    // then blocks; an override returning TRUE is called again with 1, 2 and so on.
    for (long l_Count = 0; !PeekMessageW(&so_Msg, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(l_Count); ++l_Count)
    {
    }
    const BOOL i_Got = GetMessageW(&so_Msg, nullptr, 0, 0);
    if (i_Got == 0 || i_Got == -1)
      break;
    if (!PreTranslateMessage(&so_Msg))
    {
      TranslateMessage(&so_Msg);
      DispatchMessageW(&so_Msg);
    }
  }
  m_i_ExitCode = static_cast<int>(so_Msg.wParam);
  return ExitInstance();
}

void CCommandLineInfo::ParseParam(const char16_t* pszParam, BOOL bFlag, BOOL)
{
  if (bFlag)
  {
    if (b_SameWithoutCase(pszParam, u"Embedding"))
      m_bRunEmbedded = TRUE;
    else if (b_SameWithoutCase(pszParam, u"Automation"))
      m_bRunAutomated = TRUE;
    return;
  }
  // Only the first plain argument is taken; later ones are ignored, as unknown switches are above.
  if (m_strFileName.empty())
  {
    m_strFileName = pszParam;
    m_nShellCommand = FileOpen;
  }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
  for (size_t i = 0; i < m_ao_Args.size(); ++i)
  {
    const std::u16string& ro = m_ao_Args[i];
    // "/" also starts every absolute path: a slash starts a switch only when
    // letters alone follow it ("/Automation", not "/home/tm.tmq").
    const bool b_Slash = ro.size() > 1 && ro[0] == u'/' && std::all_of(ro.begin() + 1, ro.end(), [](char16_t u) {
                           return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
                         });
    // A dash starts a switch whatever follows it. "-embedding" reaches ParseParam as "embedding",
    // while "/home/tm.tmq" keeps its slash because not only letters follow.
    const bool b_Flag = b_Slash || (!ro.empty() && ro[0] == u'-');
    rCmdInfo.ParseParam(b_Flag ? ro.c_str() + 1 : ro.c_str(), b_Flag, i + 1 == m_ao_Args.size());
  }
}

void CWinApp::SetRegistryKey(const char* lpszRegistryKey)
{
  qlx_mfc::v_SetRegistryKey(lpszRegistryKey, m_pszProfileName);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
  m_ao_RecentFiles.clear();
  for (UINT i = 1; i <= nMaxMRU; ++i)
  {
    const std::string o_Entry = "File" + std::to_string(i);
    const CT_UString o = GetProfileString("Recent File List", o_Entry.c_str());
    // Empty entries leave no gap: with File1 and File3 set and File2 empty, the list holds two
    // files.
    if (!o.o_GetText().empty())
      m_ao_RecentFiles.emplace_back(o.o_GetText());
  }
}

UINT CWinApp::GetProfileInt(const char* lpszSection, const char* lpszEntry, int nDefault)
{
  // The cast wraps negative values: a default of -1 is passed as 4294967295.
  return qlx_mfc::n_GetProfileInt(lpszSection, lpszEntry, static_cast<uint32_t>(nDefault));
}

BOOL CWinApp::WriteProfileInt(const char* lpszSection, const char* lpszEntry, int nValue)
{
  return qlx_mfc::b_WriteProfileInt(lpszSection, lpszEntry, static_cast<uint32_t>(nValue));
}

CT_UString CWinApp::GetProfileString(const char* lpszSection, const char* lpszEntry, const char16_t* lpszDefault)
{
  CT_UString o;
  qlx_mfc::v_GetProfileString(&o, lpszSection, lpszEntry, lpszDefault);
  return o;
}

BOOL CWinApp::WriteProfileString(const char* lpszSection, const char* lpszEntry, const char16_t* lpszValue)
{
  return qlx_mfc::b_WriteProfileString(lpszSection, lpszEntry, lpszValue);
}

void CWinApp::WinHelp(ULONG_PTR dwData, UINT nCmd)
{
  const HWND h = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
  QLX_ShowHelp(h, m_pszHelpFilePath, nCmd, dwData);
}

void CWinApp::OnAppExit()
{
  // Sends WM_CLOSE rather than quitting, so the window's own handler can decline; when a main
  // frame is destroyed, its OnDestroy posts WM_QUIT.
  if (m_pMainWnd != nullptr)
    m_pMainWnd->SendMessage(WM_CLOSE);
}

// Help on the command last shown in the status prompt, else the contents.
void CWinApp::OnHelp()
{
  const auto* pco_Frame = dynamic_cast<const CFrameWnd*>(m_pMainWnd);
  if (pco_Frame != nullptr && pco_Frame->m_nIDLastHelp != 0)
    WinHelp(HID_BASE_COMMAND + pco_Frame->m_nIDLastHelp, HELP_CONTEXT);
  else
    WinHelp(0, HELP_FINDER);
}

void CWinApp::OnHelpFinder()
{
  WinHelp(0, HELP_FINDER);
}
void CWinApp::OnHelpIndex()
{
  WinHelp(0, HELP_INDEX);
}
void CWinApp::OnHelpUsing()
{
  WinHelp(0, HELP_HELPONHELP);
}
void CWinApp::OnContextHelp()
{
  OnHelp();
}

void CWinApp::BeginWaitCursor()
{
  // Calls nest: only the step from 0 to 1 saves the cursor, and only the step from 1 to 0 puts it
  // back. Saving again at 1 would store the wait cursor itself.
  if (m_i_WaitCount++ == 0)
    m_h_SavedCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

void CWinApp::EndWaitCursor()
{
  // The first test makes an unmatched call at 0 do nothing, so the count cannot go negative.
  if (m_i_WaitCount > 0 && --m_i_WaitCount == 0)
    SetCursor(m_h_SavedCursor);
}

void CWinApp::RestoreWaitCursor()
{
  // Shows the wait cursor again if something replaced it meanwhile; the count and the saved cursor
  // stay as they are.
  if (m_i_WaitCount > 0)
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

CWaitCursor::CWaitCursor()
{
  if (CWinApp* pco = AfxGetApp())
    pco->BeginWaitCursor();
}

CWaitCursor::~CWaitCursor()
{
  if (CWinApp* pco = AfxGetApp())
    pco->EndWaitCursor();
}

void CWaitCursor::Restore()
{
  if (CWinApp* pco = AfxGetApp())
    pco->RestoreWaitCursor();
}

int AfxWinMain(int argc, char** argv)
{
  CWinApp* pco_App = AfxGetApp();
  if (pco_App == nullptr)
  {
    std::fputs("no application object\n", stderr);
    return 1;
  }
  CT_Win32Application o_Desktop(argc, argv);
  std::vector<std::u16string> ao_Args;
  for (int i = 1; i < argc; ++i)
    ao_Args.push_back(QString::fromLocal8Bit(argv[i]).toStdU16String());
  pco_App->SetCommandLine(ao_Args);
  // A FALSE from InitInstance skips the loop, but ExitInstance still runs and gives the exit code.
  if (!pco_App->InitInstance())
    return pco_App->ExitInstance();
  return pco_App->Run();
}
