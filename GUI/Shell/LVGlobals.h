// CT_LV_Globals: the program's one registry of shared components, as far as
// it exists yet: the user's settings and the resource module of the chosen
// dialog language. It is what the translation-memory engine reads from the
// shell: the registry is the engine's CT_TMShellServices, installed by
// spco_GetGlobals() when it makes the one object.
//
// spco_GetGlobals() gives the one object, made (and installed) on first
// use and kept until the program ends; the program calls it at start-up.
// h_GetResourceHandle() is the module whose string table the engine's texts
// (match descriptions) are loaded from: the program itself until a
// dialog-language module is chosen (v_SetResourceHandle).
// One thread at a time; nothing fails.
#pragma once

#include "TranslationMemory/LVSettings.h"
#include "TranslationMemory/ShellServices.h"

class CT_LV_Globals final : public CT_TMShellServices
{
public:
  static CT_LV_Globals* spco_GetGlobals();

  CT_LV_Settings* pco_GetSettings() { return &m_o_Settings; }
  const CT_LV_Settings* pcco_GetSettings() const override { return &m_o_Settings; }
  HINSTANCE h_GetResourceHandle() const override;
  // Null goes back to the program's own texts.
  void v_SetResourceHandle(HINSTANCE h_Module) { m_h_Resources = h_Module; }

private:
  CT_LV_Globals() = default;

  CT_LV_Settings m_o_Settings;
  HINSTANCE m_h_Resources = nullptr;
};
