// CT_LV_Application: the program's application object: its start brings
// the program up, its end releases what the start made. Everything else
// belongs to the main frame (CT_LV_MainFrame), which deletes its
// components when its window closes.
//
// Start (InitInstance), in order:
//   1. OLE (the services); on failure box 100 and the end.
//   2. The profile's recent-file list of 4 entries.
//   3. The command line: "/Embedding", "-Embedding", "/Automation" (any
//      case) say the program was started for automation; the first
//      argument that is no switch is the TM to open. ("--help" is the
//      program's main(): it prints so_Usage and ends before any window.)
//   4. The term recognition server registered; on failure box 6099 over
//      the desktop (caption 4000, stop icon) and the end.
//   5. Unless started for automation: the splash window over the desktop,
//      topmost, closed by a 3000 ms timer or by the end, whichever comes
//      first (a splash that cannot be made is no failure).
//   6. The main window (b_CreateMainWindow): the class "Quelix2Class", the
//      frame with menu 130, the registry key "MORVEX", the frame's start-up
//      (a failure ends the program), shown with the start's show command.
//   7. Started for automation: the class factories, and done.
//   8. Otherwise: the TM named on the command line (opened without the file
//      dialog) or the first of the TM history, the automation registry
//      entries and type library, the automation application object.
// A start that ends early answers FALSE; the exit code is then 1.
//
// End (ExitInstance): the services release the automation object and OLE;
// a splash that still stands is closed; then the framework's end.
//
// The steps of the automation layer go through CT_LV_StartupServices;
// tests give their own object and their own frame components. One object per
// process, on the GUI thread.
#pragma once

#include "GUI/App/StartupServices.h"

#include "Platform/MFC/WinApp.h"

#include <memory>
#include <string>

class CT_LV_FrameParts;
class CT_LV_MainFrame;
class CT_LV_SplashWindow;

class CT_LV_Application : public CWinApp
{
public:
  static constexpr unsigned sn_TextOLEFailed = 100;
  static constexpr unsigned sn_SplashMilliseconds = 3000;
  static constexpr const char* sqccz_RegistryKey = "MORVEX";
  static constexpr int si_ExitStartFailed = 1;

  CT_LV_Application();
  ~CT_LV_Application() override;

  // For tests: the services and the frame's component makers (borrowed)
  // to use instead of the defaults; set before InitInstance.
  void v_SetServices(std::unique_ptr<CT_LV_StartupServices> po_Services) { m_po_Services = std::move(po_Services); }
  void v_SetFrameParts(CT_LV_FrameParts* pco_Parts) { m_pco_Parts = pco_Parts; }

  BOOL InitInstance() override;
  int ExitInstance() override;
  bool b_CreateMainWindow();

  // The usage "--help" prints, and whether the arguments ask for it.
  static std::string so_Usage();
  static bool sb_AsksForHelp(int i_Argc, const char* const* qcapcz_Argv);

  bool b_StartedForAutomation() const { return m_b_Automation; }
  CT_LV_MainFrame* pco_GetFrame() const;
  CT_LV_SplashWindow* pco_GetSplash() const { return m_po_Splash.get(); }
  CT_LV_StartupServices* pco_GetServices() const { return m_po_Services.get(); }

private:
  static void CALLBACK sv_SplashTimer(HWND h_Window, UINT n_Message, UINT_PTR n_Id, DWORD n_Time);
  void v_CloseSplash();
  // Box 6099 over the desktop after a failed term-server registration.
  void v_ShowTermServerFailure() const;

  std::unique_ptr<CT_LV_StartupServices> m_po_Services;
  CT_LV_FrameParts* m_pco_Parts = nullptr;
  bool m_b_Automation = false;
  HBRUSH m_h_Background = nullptr;
  std::unique_ptr<CT_LV_SplashWindow> m_po_Splash;
  UINT_PTR m_n_SplashTimer = 0;
  int m_i_ExitCode = 0;
  std::u16string m_o_HelpPath;
};
