// For dialogs without a message strip of their own: a pending error is
// shown at once in the main window's status line (through the error
// reporter, when the program has one) and cleared, so that it neither
// waits unreported nor hides the next error behind it.
#pragma once

#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "Platform/Basis/Core/ErrorManager.h"

inline void sv_ReportAndClearError()
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  if (!pco_Errors->b_IsPending())
    return;
  if (CT_LV_Error* pco_Reporter = CT_LV_Globals::spco_GetGlobals()->pco_GetError(); pco_Reporter != nullptr)
    pco_Reporter->v_ShowError();
  pco_Errors->v_ClearError();
}
