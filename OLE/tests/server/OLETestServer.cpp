// The automation objects served by a small process of their own, for the
// Python clients' member tests: the program's components as the main frame makes them (settings at
// their defaults, the error reporter, the set of open TMs, the DDE server
// with its command server), a hidden main window, and the class
// "Quelix.Application".
//
//   qlx-ole-server /Register     writes the class to the registry, served by
//                                this program with "/Automation"
//   qlx-ole-server /Automation   serves the object one client creates; ends
//                                after the client's last release
//   qlx-ole-server /Active       registers the object as active, prints
//                                "ready" and serves until its main window
//                                closes (Quit) or it is killed
// Open opens a TM read-write as the user the client names, with the
// password given; Close closes it. Headless: run with
// QT_QPA_PLATFORM=offscreen.
#include "OLE/OLEApplication.h"
#include "OLE/OLEStartup.h"

#include "GUI/Shell/LVDDEServer.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/LumivarServer.h"
#include "GUI/Shell/TMSet.h"

#include "Platform/Automation/ClassRegistry.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Win32/Desktop/Application.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TMOptions.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
std::u16string so_Self()
{
  return CT_WinFile::so_FromUtf8(std::filesystem::read_symlink("/proc/self/exe").string());
}

LRESULT i_MainWindow(HWND h, UINT n_Message, WPARAM w, LPARAM l)
{
  if (n_Message == WM_CLOSE)
  {
    DestroyWindow(h);
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(h, n_Message, w, l);
}

struct st_Components
{
  CT_LV_Settings o_Settings{CT_LV_Settings::es_Defaults};
  CT_LV_Error o_Error{static_cast<CT_LV_StatusLine*>(nullptr)};
  CT_TMSet o_Set;
  std::unique_ptr<CT_LV_DDEServer> po_DDE;

  bool b_Open(const CT_String* pcco_Path, const CT_String* pcco_Password)
  {
    const CT_WinFile o_Name(*pcco_Path);
    auto po = std::make_unique<CT_TranslationMemory>(&o_Name, &o_Settings.o_GetUserID());
    po->v_Open(3, pcco_Password);
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    {
      QLX_ADD_LOCATION();
      return false;
    }
    CT_TMOptions().pso_GetPenalties(po->pso_GetPenalties());
    o_Set.v_SetMainTM(po.release());
    po_DDE->pco_GetServer()->v_SetTMSet(&o_Set);
    po_DDE->pco_GetServer()->v_SetContextTM(o_Set.pco_GetMainTM());
    return true;
  }
  void v_Close()
  {
    po_DDE->pco_GetServer()->v_SetContextTM(nullptr);
    o_Set.v_SetMainTM(nullptr);
    po_DDE->pco_GetServer()->v_SetTMSet(&o_Set);
  }
};
}  // namespace

int main(int i_Argc, char** aqcz_Argv)
{
  const std::string o_Mode = i_Argc > 1 ? aqcz_Argv[1] : "";
  if (o_Mode == "/Register")
  {
    const HRESULT hr = CT_ClassRegistry::shr_RegisterLocalServer(
      CT_LV_OLEApplication::sqcuz_ProgID, CT_LV_OLEApplication::sco_Clsid, so_Self(), u"/Automation");
    return FAILED(hr) ? 1 : 0;
  }
  if (o_Mode != "/Automation" && o_Mode != "/Active")
  {
    std::fprintf(stderr, "usage: qlx-ole-server /Register | /Automation | /Active\n");
    return 2;
  }
  CT_Win32Application o_App(i_Argc, aqcz_Argv);
  CT_LV_Globals* pco_Globals = CT_LV_Globals::spco_GetGlobals();
  auto po = std::make_unique<st_Components>();
  po->o_Settings.v_SetUserID(CT_UString(u"server"));
  po->po_DDE = std::make_unique<CT_LV_DDEServer>(&po->o_Error, &po->o_Settings, &po->o_Set, nullptr, nullptr, nullptr);
  pco_Globals->v_Set(&po->o_Settings, po->po_DDE.get(), po->po_DDE->pco_GetServer(), nullptr, &po->o_Error, nullptr,
                     &po->o_Set, nullptr);
  pco_Globals->v_SetBusyFlag(po->po_DDE->pco_GetBusyFlag());

  WNDCLASSW so_Class{};
  so_Class.lpfnWndProc = i_MainWindow;
  so_Class.lpszClassName = u"Quelix2Class";
  RegisterClassW(&so_Class);
  HWND h_Main = CreateWindowExW(0, u"Quelix2Class", u"Quelix", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
  pco_Globals->v_SetMainWindow(h_Main);

  st_LV_OLEFrame& rso = CT_LV_OLEApplication::sro_GetFrame();
  rso.pf_OpenTM = [&po](const CT_String* pcco_Path, const CT_String* pcco_Password, const CT_String*) {
    return po->b_Open(pcco_Path, pcco_Password);
  };
  rso.pf_CloseTM = [&po] { po->v_Close(); };

  if (!b_LV_StartAutomation(o_Mode == "/Automation", so_Self()))
  {
    std::fprintf(stderr, "qlx-ole-server: %s\n",
                 CT_WinFile::so_ToUtf8(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage()).c_str());
    return 1;
  }
  if (o_Mode == "/Active")
  {
    std::printf("ready\n");
    std::fflush(stdout);
  }
  const int i_Exit = CT_Win32Application::si_Run();
  v_LV_EndAutomation();
  rso = st_LV_OLEFrame{};
  pco_Globals->v_Set(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  pco_Globals->v_SetBusyFlag(nullptr);
  pco_Globals->v_SetMainWindow(nullptr);
  po->po_DDE.reset();
  po.reset();
  return i_Exit;
}
