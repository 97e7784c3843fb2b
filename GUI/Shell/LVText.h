// The shell's window half loads its texts through this: a text of the
// dialog language, or the program's own when the language module lacks it
// (or none is set). Missing everywhere: empty.
#pragma once

#include "GUI/Shell/LVGlobals.h"

#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Basis/Strings/String.h"

inline HINSTANCE sh_LV_TextModule(unsigned n_Id)
{
  const HINSTANCE h_Language = CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle();
  return h_Language && CT_LoadString::sqcuz_FindString(h_Language, n_Id) ? h_Language
                                                                         : CT_LoadString::sh_GetProgramModule();
}

inline void sv_LV_LoadText(CT_String* pco_Out, unsigned n_Id)
{
  CT_LoadString::sv_LoadString(pco_Out, sh_LV_TextModule(n_Id), n_Id);
}
