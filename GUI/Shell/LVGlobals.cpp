// The shell's component registry (LVGlobals.h).
#include "GUI/Shell/LVGlobals.h"

CT_LV_Globals* CT_LV_Globals::spco_GetGlobals()
{
  static CT_LV_Globals* const spo_Globals = [] {
    static CT_LV_Globals so_Globals;
    CT_TMShellServices::sv_Install(&so_Globals);
    return &so_Globals;
  }();
  return spo_Globals;
}

HINSTANCE CT_LV_Globals::h_GetResourceHandle() const
{
  return m_h_Resources != nullptr ? m_h_Resources : CT_TMShellServices::h_GetResourceHandle();
}
