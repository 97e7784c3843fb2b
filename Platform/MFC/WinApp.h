// CWinApp: the application object (one per process, usually a static
// object of the program), its message loop, command line, profile, help and
// wait cursor; and the process-wide framework calls (AfxGetApp, the
// resource handle).
//
// AfxWinMain(argc, argv) makes the window layer's application, calls
// InitInstance and, when it answers TRUE, Run: the loop dispatches until
// WM_QUIT, giving each message to PreTranslateMessage first (the main
// window's: a frame's accelerators), and calls OnIdle whenever the queue runs
// empty; the answer is ExitInstance's. A FALSE InitInstance ends at once with
// ExitInstance's answer.
//
// The profile calls read and write the application's settings in the
// registry store under the key HKEY_CURRENT_USER\Software\<key>\<profile
// name>\<section> once SetRegistryKey named the key (CT_AppProfile); the
// profile name is the application's name.
//
// The resource handle (AfxGetResourceHandle) is where templates, menus and
// accelerators are looked for: the program (null) until a dialog-language
// module is set with AfxSetResourceHandle.
//
// What the automation layer adds at start-up (registering class factories,
// the embedding start) comes through the virtual hooks named so. GUI thread
// only.
#pragma once

#include "Platform/Basis/Strings/String.h"
#include "Platform/MFC/CmdTarget.h"
#include "Platform/MFC/Wnd.h"
#include "Platform/Win32/Menu/Help.h"

#include <string>
#include <vector>

// Ends the program (closes the main window).
constexpr UINT ID_APP_EXIT = 0xE141;
// Help commands and their context base.
constexpr UINT ID_HELP_INDEX = 0xE142;
constexpr UINT ID_HELP_FINDER = 0xE143;
constexpr UINT ID_HELP_USING = 0xE144;
constexpr UINT ID_CONTEXT_HELP = 0xE145;
constexpr UINT ID_HELP = 0xE146;
constexpr UINT ID_DEFAULT_HELP = 0xE147;
constexpr DWORD HID_BASE_COMMAND = 0x00010000;
constexpr UINT HELP_HELPONHELP = 0x0004;

// The start the command line asks for.
class QLX_MFC_API CCommandLineInfo
{
public:
  enum
  {
    FileNew,
    FileOpen,
  };
  virtual ~CCommandLineInfo() = default;
  // One argument: bFlag when it started with "/" or "-" (then without it).
  // "Embedding" and "Automation" (without case) say how the program was
  // started; the first argument that is not a flag names the file to open.
  virtual void ParseParam(const char16_t* pszParam, BOOL bFlag, BOOL bLast);

  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  int m_nShellCommand = FileNew;
  std::u16string m_strFileName;
};

class QLX_MFC_API CWinApp : public CCmdTarget
{
public:
  // The application's name (null: "Quelix"), also the profile's name.
  explicit CWinApp(const char* lpszAppName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return m_i_ExitCode; }
  virtual int Run();
  // Called when the queue runs empty; TRUE asks to be called again before
  // the next wait. The first call (lCount 0) updates the main window's
  // command user interface and frees temporary window objects.
  virtual BOOL OnIdle(long lCount);
  virtual BOOL PreTranslateMessage(MSG* pMsg);

  // The command line given to AfxWinMain (or SetCommandLine), parsed.
  void SetCommandLine(const std::vector<std::u16string>& ao_Args) { m_ao_Args = ao_Args; }
  void ParseCommandLine(CCommandLineInfo& rCmdInfo);

  // Automation hooks, called by the program's InitInstance and
  // ExitInstance; the automation layer's application answers them (OLE
  // start-up, registering and revoking the class factories).
  virtual BOOL InitAutomation() { return TRUE; }
  virtual BOOL RegisterClassFactories() { return TRUE; }
  virtual void RevokeClassFactories() {}

  void SetRegistryKey(const char* lpszRegistryKey);
  // Reads the recent-file list ("Recent File List", "File1".."FileN").
  void LoadStdProfileSettings(UINT nMaxMRU = 4);
  UINT GetProfileInt(const char* lpszSection, const char* lpszEntry, int nDefault);
  BOOL WriteProfileInt(const char* lpszSection, const char* lpszEntry, int nValue);
  CT_UString GetProfileString(const char* lpszSection, const char* lpszEntry, const char16_t* lpszDefault = nullptr);
  // A null value deletes the entry, a null entry the section.
  BOOL WriteProfileString(const char* lpszSection, const char* lpszEntry, const char16_t* lpszValue);

  // Help: the help path's pages (QLX_ShowHelp of the window layer: a
  // missing page or viewer is told to the user).
  virtual void WinHelp(ULONG_PTR dwData, UINT nCmd = HELP_CONTEXT);
  void OnAppExit();
  void OnHelp();
  void OnHelpFinder();
  void OnHelpIndex();
  void OnHelpUsing();
  void OnContextHelp();

  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();
  // Nothing: the controls of the window layer always look three-dimensional.
  BOOL Enable3dControls() { return TRUE; }

  const char* m_pszAppName;
  const char* m_pszProfileName;
  const char16_t* m_pszHelpFilePath = nullptr;
  CWnd* m_pMainWnd = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  std::vector<std::u16string> m_ao_RecentFiles;

protected:
  DECLARE_MESSAGE_MAP()

private:
  std::vector<std::u16string> m_ao_Args;
  int m_i_ExitCode = 0;
  int m_i_WaitCount = 0;
  HCURSOR m_h_SavedCursor = nullptr;
};

// Shows the wait cursor while it lives.
class QLX_MFC_API CWaitCursor
{
public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  void Restore();
};

QLX_MFC_API CWinApp* AfxGetApp();
// The program's module (null names it in the resource calls).
QLX_MFC_API HINSTANCE AfxGetInstanceHandle();
QLX_MFC_API HINSTANCE AfxGetResourceHandle();
QLX_MFC_API void AfxSetResourceHandle(HINSTANCE hInstResource);
// The program's entry: see above.
QLX_MFC_API int AfxWinMain(int argc, char** argv);
