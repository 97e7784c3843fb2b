/*
 * Links the program's pending-error state to automation calls and holds the checks made before
 * work on the main TM. sb_Guard and sb_IsBusy only set an error and report by their result;
 * sb_RaisePending then turns a pending error into an exception on the call. Mind the opposite
 * senses: sb_Guard returns true when work may go on, sb_IsBusy when it may not.
 */
#include "OLE/OLEError.h"

#include "GUI/Shell/BusyFlag.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/TMSet.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Services/LoadString.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TranslationMemory.h"

namespace
{
CT_ErrorManager& ro_Errors()
{
  return *CT_ErrorManager::spco_ErrorManager;
}
}  // namespace

void v_RaiseAutomationError(st_AutoCall& o_Call)
{
  // The error is shown by the reporter or, without one, put on hold; code and text are read from
  // the error manager afterwards.
  if (CT_LV_Error* pco_Reporter = CT_LV_Globals::spco_GetGlobals()->pco_GetError())
    pco_Reporter->v_ShowError();
  else if (ro_Errors().b_IsPending())
    ro_Errors().v_HoldError();
  const uint32_t n_Code = ro_Errors().n_GetErrorCode();
  const char16_t* qcuz_Message = ro_Errors().qcuz_GetErrorMessage();
  // The help context is the error code plus a fixed base, so each code has its own; a missing text
  // becomes an empty one.
  o_Call.hr_Raise(static_cast<int32_t>(n_Code), qcuz_Message != nullptr ? qcuz_Message : u"",
                  n_Code + sn_LV_HelpContextBase);
}

bool sb_RaisePending(st_AutoCall& o_Call, const char* qccz_File, unsigned n_Line)
{
  if (!ro_Errors().b_IsPending())
    return false;
  // The caller's file and line are added before raising. On true the caller should return, as the
  // call already carries the exception.
  ro_Errors().v_AddLocation(qccz_File, n_Line);
  v_RaiseAutomationError(o_Call);
  return true;
}

void sv_ClearPending()
{
  if (ro_Errors().b_IsPending())
    ro_Errors().v_ClearError();
}

CT_TranslationMemory* spco_GetOpenMainTM()
{
  const CT_TMSet* pcco_Set = CT_LV_Globals::spco_GetGlobals()->pco_GetTMSet();
  // A TM object that exists but is not open counts as none, so callers need test only for null.
  return pcco_Set != nullptr && pcco_Set->b_IsMainTMOpen() ? pcco_Set->pco_GetMainTM() : nullptr;
}

CT_LumivarServer* spco_GetServer()
{
  return CT_LV_Globals::spco_GetGlobals()->pco_GetServer();
}

bool sb_Guard()
{
  if (spco_GetOpenMainTM() != nullptr)
    return true;
  sv_RaiseAppError(50251);
  QLX_ADD_LOCATION();
  return false;
}

bool sb_IsBusy()
{
  const CT_LV_Globals* pcco_Globals = CT_LV_Globals::spco_GetGlobals();
  const CT_LV_BusyFlag* pcco_Flag = pcco_Globals->pco_GetBusyFlag();
  if (pcco_Flag == nullptr || !pcco_Flag->b_IsBusy())
    return false;
  CT_UString o_Text;
  CT_LoadString::sv_LoadString(&o_Text, pcco_Globals->h_GetResourceHandle(), sn_LV_MessageBusy);
  // If the resource module gives no text, the load is tried again with a null module handle.
  if (o_Text.vb_IsEmpty())
    CT_LoadString::sv_LoadString(&o_Text, nullptr, sn_LV_MessageBusy);
  ro_Errors().v_SetErrorText(sn_LV_MessageBusy, std::u16string(o_Text.o_GetText()));
  QLX_ADD_LOCATION();
  return true;
}
