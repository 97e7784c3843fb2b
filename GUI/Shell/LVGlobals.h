// CT_LV_Globals: the program's one registry of its main components, and of
// what belongs to the running application (the program module, the module
// of the chosen dialog language, the main window, help).
//
// Every part of the program reaches the word-processor DDE server, the
// command server inside it, the main window layout, the error reporter, the
// notification hub, the set of open TMs, the terminology link and the user
// settings through this object instead of passing pointers around. It owns
// none of them: the main frame creates them, fills the registry once with
// v_Set, and deletes them at its cleanup. Until v_Set every entry is null;
// the readers return the entry as stored, without a test, and are cheap
// enough to call on every use.
//
// The registry is also the translation-memory engine's CT_TMShellServices:
// spco_GetGlobals() installs it when it makes the one object, so the engine
// reads the user's options from the settings entry (the engine's defaults
// while it is null) and loads its texts from h_GetResourceHandle().
//
// spco_GetGlobals() is never null and valid for the whole run. One thread
// (the GUI thread); nothing fails.
#pragma once

#include "TranslationMemory/ShellServices.h"

#include "Platform/Basis/Services/LoadString.h"

#include <string>

// The window handle as the window layer declares it (Platform/Win32/Types.h),
// without that header: the shell links no window code.
struct HWND__;
using HWND = HWND__*;

class CT_LV_DDEServer;
class CT_LumivarServer;
class CT_LV_UI;
class CT_LV_Error;
class CT_LV_Forum;
class CT_TMSet;
class CT_GlossariaInterface;
class CT_LV_Settings;
class CT_LV_BusyFlag;

class CT_LV_Globals final : public CT_TMShellServices
{
public:
  static CT_LV_Globals* spco_GetGlobals();

  // Stores all eight entries at once (the settings first, although they are
  // the last entry). The main frame calls it once every component exists.
  void v_Set(CT_LV_Settings* pco_Settings, CT_LV_DDEServer* pco_DDEServer, CT_LumivarServer* pco_Server,
             CT_LV_UI* pco_UI, CT_LV_Error* pco_Error, CT_LV_Forum* pco_Forum, CT_TMSet* pco_TMSet,
             CT_GlossariaInterface* pco_Glossaria);

  CT_LV_DDEServer* pco_GetDDEServer() const { return m_pco_DDEServer; }
  CT_LumivarServer* pco_GetServer() const { return m_pco_Server; }
  CT_LV_UI* pco_GetUI() const { return m_pco_UI; }
  CT_LV_Error* pco_GetError() const { return m_pco_Error; }
  CT_LV_Forum* pco_GetForum() const { return m_pco_Forum; }
  CT_TMSet* pco_GetTMSet() const { return m_pco_TMSet; }
  CT_GlossariaInterface* pco_GetGlossaria() const { return m_pco_Glossaria; }
  CT_LV_Settings* pco_GetSettings() const { return m_pco_Settings; }

  // The engine's view of the settings: the settings entry, or the engine's
  // defaults while it is null.
  const CT_TMOptions* pcco_GetSettings() const override;

  // The program's own module.
  HINSTANCE h_GetInstanceHandle() const { return CT_LoadString::sh_GetProgramModule(); }
  // The module string-table texts load from: the dialog-language module once
  // one is chosen, else the program.
  HINSTANCE h_GetResourceHandle() const override;
  // Null goes back to the program's own texts.
  void v_SetResourceHandle(HINSTANCE h_Module) { m_h_Resources = h_Module; }

  // The word-processor link's busy flag (BusyFlag.h), which the DDE server
  // keeps and the batch tool dialogs hold while they exist; null until the
  // main frame registers it (the dialogs then hold nothing).
  CT_LV_BusyFlag* pco_GetBusyFlag() const { return m_pco_BusyFlag; }
  void v_SetBusyFlag(CT_LV_BusyFlag* pco_Flag) { m_pco_BusyFlag = pco_Flag; }

  // The main window, once the main frame has made it (null before).
  HWND h_GetMainWindow() const { return m_h_MainWindow; }
  void v_SetMainWindow(HWND h_Window) { m_h_MainWindow = h_Window; }

  // Help: the application's help file and its topic viewer. v_ShowHelp
  // hands the context id to the viewer the application installed; without
  // one it does nothing.
  using pf_ShowHelp = void (*)(unsigned n_ContextID);
  void v_SetHelp(const char* qccz_HelpFilePath, pf_ShowHelp pf_Show);
  const char* qccz_GetHelpFilePath() const { return m_o_HelpFilePath.c_str(); }
  // The help file of another dialog language; the viewer stays.
  void v_SetHelpFilePath(const char* qccz_HelpFilePath) { m_o_HelpFilePath = qccz_HelpFilePath; }
  void v_ShowHelp(unsigned n_ContextID) const;

private:
  CT_LV_Globals() = default;
  ~CT_LV_Globals() override;

  CT_LV_DDEServer* m_pco_DDEServer = nullptr;
  CT_LumivarServer* m_pco_Server = nullptr;
  CT_LV_UI* m_pco_UI = nullptr;
  CT_LV_Error* m_pco_Error = nullptr;
  CT_LV_Forum* m_pco_Forum = nullptr;
  CT_TMSet* m_pco_TMSet = nullptr;
  CT_GlossariaInterface* m_pco_Glossaria = nullptr;
  CT_LV_Settings* m_pco_Settings = nullptr;
  CT_LV_BusyFlag* m_pco_BusyFlag = nullptr;

  HINSTANCE m_h_Resources = nullptr;
  HWND m_h_MainWindow = nullptr;
  std::string m_o_HelpFilePath;
  pf_ShowHelp m_pf_ShowHelp = nullptr;
};
