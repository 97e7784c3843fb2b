// CT_LV_Globals: the program's one registry of shared components, as far as
// the translation-memory engine reaches into the application shell: the
// user's settings and the resource module of the chosen dialog language.
//
// spco_GetGlobals() gives the one object, made on first use and kept until
// the program ends. h_GetResourceHandle() is the module whose string table
// the engine's texts (match descriptions) are loaded from: the program
// itself until a dialog-language module is chosen (v_SetResourceHandle).
// One thread at a time; nothing fails.
#pragma once

#include "GUI/Shell/LVSettings.h"
#include "Platform/Basis/Services/LoadString.h"

class CT_LV_Globals
{
public:
  static CT_LV_Globals* spco_GetGlobals();

  CT_LV_Settings* pco_GetSettings() { return &m_o_Settings; }
  HINSTANCE h_GetResourceHandle() const;
  // Null goes back to the program's own texts.
  void v_SetResourceHandle(HINSTANCE h_Module) { m_h_Resources = h_Module; }

private:
  CT_LV_Globals() = default;

  CT_LV_Settings m_o_Settings;
  HINSTANCE m_h_Resources = nullptr;
};
