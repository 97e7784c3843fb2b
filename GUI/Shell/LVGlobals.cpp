// The shell's component registry (LVGlobals.h).
#include "GUI/Shell/LVGlobals.h"

#include "GUI/Shell/LVSettings.h"

// Makes the program's one registry on the first call and installs it as the engine's shell
// services in the same step, so the two cannot get out of order. The settings and resource readers
// prefer what has been registered here and otherwise pass on the base class's answer.
CT_LV_Globals* CT_LV_Globals::spco_GetGlobals()
{
  static CT_LV_Globals* const spo_Globals = [] {
    static CT_LV_Globals so_Globals;
    CT_TMShellServices::sv_Install(&so_Globals);
    return &so_Globals;
  }();
  return spo_Globals;
}

CT_LV_Globals::~CT_LV_Globals()
{
  // The engine may still be asked for its options by other static objects'
  // destructors: it falls back to its defaults.
  CT_TMShellServices::sv_Install(nullptr);
  v_Set(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Old entries are overwritten, not deleted. The busy flag, main window, resource module and help
// have setters of their own and stay as they are.
void CT_LV_Globals::v_Set(CT_LV_Settings* pco_Settings, CT_LV_DDEServer* pco_DDEServer, CT_LumivarServer* pco_Server,
                          CT_LV_UI* pco_UI, CT_LV_Error* pco_Error, CT_LV_Forum* pco_Forum, CT_TMSet* pco_TMSet,
                          CT_GlossariaInterface* pco_Glossaria)
{
  m_pco_DDEServer = pco_DDEServer;
  m_pco_Server = pco_Server;
  m_pco_UI = pco_UI;
  m_pco_Error = pco_Error;
  m_pco_Forum = pco_Forum;
  m_pco_TMSet = pco_TMSet;
  m_pco_Glossaria = pco_Glossaria;
  m_pco_Settings = pco_Settings;
}

const CT_TMOptions* CT_LV_Globals::pcco_GetSettings() const
{
  return m_pco_Settings != nullptr ? m_pco_Settings : CT_TMShellServices::pcco_GetSettings();
}

HINSTANCE CT_LV_Globals::h_GetResourceHandle() const
{
  return m_h_Resources != nullptr ? m_h_Resources : CT_TMShellServices::h_GetResourceHandle();
}

void CT_LV_Globals::v_SetHelp(const char* qccz_HelpFilePath, pf_ShowHelp pf_Show)
{
  // A std::string cannot be assigned from a null pointer, so null is kept as an empty path.
  m_o_HelpFilePath = qccz_HelpFilePath != nullptr ? qccz_HelpFilePath : "";
  m_pf_ShowHelp = pf_Show;
}

void CT_LV_Globals::v_ShowHelp(unsigned n_ContextID) const
{
  if (m_pf_ShowHelp != nullptr)
    m_pf_ShowHelp(n_ContextID);
}
