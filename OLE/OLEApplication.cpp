/*
 * Answers the automation calls made on the application object. The member table ties each name to
 * a static handler, which receives the object and the call record, takes arguments from v_Args and
 * leaves a value in o_Result. Handlers reach the settings, main window, menu and command server
 * through CT_LV_Globals, and the frame's procedures through one st_LV_OLEFrame shared by the
 * process. These may be absent, so they are tested before use and the call still returns S_OK. A
 * successful b_RegisterActive needs v_RevokeActive before the owner's last release, since the
 * table's own reference would otherwise keep the object alive.
 */
#include "OLE/OLEApplication.h"

#include "OLE/OLETranslationMemory.h"

#include "GUI/Frame/FrameCommands.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Panes/LVUI.h"
#include "GUI/Shell/LumivarServer.h"

#include "Platform/Automation/AutoServer.h"
#include "Platform/Automation/Creation.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/AppError.h"

#include <utility>

namespace
{
// The unchecked cast holds because sao_Members is private and is passed on only by this class's
// constructor, so its handlers are called with objects of this class.
CT_LV_OLEApplication& ro_App(CT_AutoObject& o_Self)
{
  return static_cast<CT_LV_OLEApplication&>(o_Self);
}

CT_LV_Settings* pco_Settings()
{
  return CT_LV_Globals::spco_GetGlobals()->pco_GetSettings();
}

// A BOOL property kept in a settings field: get reads it, put writes it.
HRESULT hr_SettingFlag(st_AutoCall& o_Call, int CT_LV_Settings::*pi_Field)
{
  // Without settings a put is dropped and a read gives FALSE; neither is reported as an error.
  CT_LV_Settings* pco = pco_Settings();
  if (o_Call.n_Kind == DISPATCH_PROPERTYPUT)
  {
    if (pco != nullptr)
      pco->*pi_Field = o_Call.v_Args[0].b_Bool() ? 1 : 0;
  }
  else
    o_Call.o_Result = CT_Variant::so_Bool(pco != nullptr && pco->*pi_Field != 0);
  return S_OK;
}

constexpr VARTYPE san_I4[] = {VT_I4};
}  // namespace

// A row's position, counted from 1, is its dispatch id. Inserting or moving a row renumbers the
// members for existing clients and also breaks shr_Version, which tests for ids 9 and 12; new
// members belong at the end.
const CT_AutoObject::st_Member CT_LV_OLEApplication::sao_Members[] = {
  {"PinOnTop", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, {}, VT_BOOL, shr_PinOnTop},
  {"TranslationMemory", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, {}, VT_DISPATCH, shr_TranslationMemory},
  {"EnableInteraction", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, {}, VT_BOOL, shr_EnableInteraction},
  {"CopySource", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, {}, VT_BOOL, shr_CopySource},
  {"Quit", DISPATCH_METHOD, {}, VT_EMPTY, shr_Quit},
  {"Clear", DISPATCH_METHOD, {}, VT_EMPTY, shr_Clear},
  {"RegisterClient", DISPATCH_METHOD, san_I4, VT_EMPTY, shr_RegisterClient},
  {"OpenLastTM", DISPATCH_METHOD, {}, VT_EMPTY, shr_OpenLastTM},
  {"Build", DISPATCH_PROPERTYGET, {}, VT_I4, shr_Version},
  {"Version", DISPATCH_PROPERTYGET, {}, VT_BSTR, shr_Version},
  {"VersionEx", DISPATCH_PROPERTYGET, {}, VT_BSTR, shr_Version},
  {"VersionStatus", DISPATCH_PROPERTYGET, {}, VT_BOOL, shr_Version},
};

CT_LV_OLEApplication::CT_LV_OLEApplication(bool b_StartedForAutomation)
  : CT_AutoObject(sao_Members), m_b_Locked(b_StartedForAutomation)
{
  // The flag also tells the destructor whether to unlock, so lock and unlock stay paired.
  if (m_b_Locked)
    AfxOleLockApp();
}

CT_LV_OLEApplication::~CT_LV_OLEApplication()
{
  v_RevokeActive();
  if (m_b_Locked)
    AfxOleUnlockApp();
}

bool CT_LV_OLEApplication::b_RegisterActive()
{
  return SUCCEEDED(RegisterActiveObject(this, sco_Clsid, &m_n_Registration));
}

void CT_LV_OLEApplication::v_RevokeActive()
{
  // The cookie is set to 0 before the revoke call runs. A second call, such as the one from the
  // destructor, therefore does nothing, even after a failed revoke, and the member is not touched
  // once the table has dropped its reference.
  if (m_n_Registration != 0 && FAILED(RevokeActiveObject(std::exchange(m_n_Registration, 0))))
    MessageBoxA(nullptr, "Error revoking active object", "Quelix", 0);
}

void CT_LV_OLEApplication::vv_OnFinalRelease()
{
  // The cleanup hook must run before the base class call, which deletes the object.
  if (const auto& pf_Cleanup = sro_GetFrame().pf_Cleanup)
    pf_Cleanup();
  CT_AutoObject::vv_OnFinalRelease();
}

st_LV_OLEFrame& CT_LV_OLEApplication::sro_GetFrame()
{
  static st_LV_OLEFrame so_Frame;
  return so_Frame;
}

void CT_LV_OLEApplication::sv_SetCommands(CT_LV_FrameCommands* pco_Commands)
{
  st_LV_OLEFrame& rso = sro_GetFrame();
  // Null clears just the two hooks that depend on the command object; the last-TM, cleanup and
  // tool hooks stay as they were set.
  if (pco_Commands == nullptr)
  {
    rso.pf_OpenTM = nullptr;
    rso.pf_CloseTM = nullptr;
    return;
  }
  // Both lambdas keep the raw pointer, so the command object must stay alive until sv_SetCommands
  // is called with null or with another object.
  rso.pf_OpenTM = [pco_Commands](const CT_String* pcco_Path, const CT_String* pcco_Password,
                                 const CT_String* pcco_Mode) {
    return pco_Commands->b_OpenTM(pcco_Path, pcco_Password, pcco_Mode);
  };
  rso.pf_CloseTM = [pco_Commands] { pco_Commands->v_CloseTM(); };
}

// ---- members

HRESULT CT_LV_OLEApplication::shr_PinOnTop(CT_AutoObject& o_Self, st_AutoCall& o_Call)
{
  CT_LV_OLEApplication& ro = ro_App(o_Self);
  CT_LV_Settings* pco = pco_Settings();
  if (o_Call.n_Kind != DISPATCH_PROPERTYPUT)
  {
    // The setting is what the window shows, whether a client or the user
    // pinned it; before any put it is the stored setting.
    o_Call.o_Result = CT_Variant::so_Bool(pco != nullptr ? pco->i_PinOnTop != 0 : ro.m_b_PinOnTop);
    return S_OK;
  }
  // The member is updated even when settings exist, but a read uses it only when there are none.
  ro.m_b_PinOnTop = o_Call.v_Args[0].b_Bool();
  if (pco != nullptr)
    pco->i_PinOnTop = ro.m_b_PinOnTop ? 1 : 0;
  // SWP_NOMOVE and SWP_NOSIZE make the zero coordinates and sizes ignored, so only the topmost
  // state changes.
  if (HWND h_Main = CT_LV_Globals::spco_GetGlobals()->h_GetMainWindow())
    SetWindowPos(h_Main, ro.m_b_PinOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return S_OK;
}

HRESULT CT_LV_OLEApplication::shr_TranslationMemory(CT_AutoObject& o_Self, st_AutoCall& o_Call)
{
  if (o_Call.n_Kind == DISPATCH_PROPERTYPUT)
    return S_OK;
  // The client kind is copied in at construction, so a RegisterClient call made later does not
  // reach this TM object.
  auto* pco_TM = new CT_LV_OLETranslationMemory(ro_App(o_Self).m_i_ClientKind);
  o_Call.o_Result = CT_Variant::so_Dispatch(pco_TM);
  pco_TM->n_Release();  // the result holds the only reference
  return S_OK;
}

HRESULT CT_LV_OLEApplication::shr_EnableInteraction(CT_AutoObject&, st_AutoCall& o_Call)
{
  CT_LV_Settings* pco = pco_Settings();
  if (o_Call.n_Kind != DISPATCH_PROPERTYPUT)
    return hr_SettingFlag(o_Call, &CT_LV_Settings::i_InteractionEnabled);
  const bool b_Enable = o_Call.v_Args[0].b_Bool();
  if (pco != nullptr)
    pco->i_InteractionEnabled = b_Enable ? 1 : 0;
  CT_LV_UI* pco_UI = CT_LV_Globals::spco_GetGlobals()->pco_GetUI();
  // The menu can only be toggled, so its present state is compared first: a put of TRUE with the
  // menu already shown must leave it alone, or it would disappear.
  if (pco_UI != nullptr && pco_UI->b_IsMenuShown() != b_Enable)
    pco_UI->v_ToggleMenu();
  return S_OK;
}

HRESULT CT_LV_OLEApplication::shr_CopySource(CT_AutoObject&, st_AutoCall& o_Call)
{
  return hr_SettingFlag(o_Call, &CT_LV_Settings::i_CopySource);
}

HRESULT CT_LV_OLEApplication::shr_Quit(CT_AutoObject& o_Self, st_AutoCall&)
{
  // Clients first, so that none calls into a program that is closing; the
  // close runs later from the message loop and may still be refused.
  CoDisconnectObject(&o_Self, 0);
  // Posted, not sent, so this call returns to the client before the window handles the close.
  if (HWND h_Main = CT_LV_Globals::spco_GetGlobals()->h_GetMainWindow())
    PostMessage(h_Main, WM_CLOSE, 0, 0);
  return S_OK;
}

HRESULT CT_LV_OLEApplication::shr_Clear(CT_AutoObject&, st_AutoCall&)
{
  if (CT_LumivarServer* pco_Server = CT_LV_Globals::spco_GetGlobals()->pco_GetServer())
    pco_Server->i_Clear();
  return S_OK;
}

HRESULT CT_LV_OLEApplication::shr_RegisterClient(CT_AutoObject& o_Self, st_AutoCall& o_Call)
{
  // Code 57 sets kind 7 and 714205 sets kind 8. Any other code keeps the present kind and still
  // succeeds, so the client gets no sign that it was not recognised.
  const int32_t i_Code = o_Call.v_Args[0].n_I4();
  if (i_Code == si_CodeSylvaro)
    ro_App(o_Self).m_i_ClientKind = si_ClientSylvaro;
  else if (i_Code == si_CodePelmora)
    ro_App(o_Self).m_i_ClientKind = si_ClientPelmora;
  return S_OK;
}

HRESULT CT_LV_OLEApplication::shr_OpenLastTM(CT_AutoObject&, st_AutoCall&)
{
  if (const auto& pf_Open = sro_GetFrame().pf_OpenLastTM)
    pf_Open();
  return S_OK;
}

HRESULT CT_LV_OLEApplication::shr_Version(CT_AutoObject&, st_AutoCall& o_Call)
{
  // One handler serves four table rows and tells them apart by dispatch id: 9 is Build, 12 is
  // VersionStatus, and 10 and 11 both fall to the default and return the same text.
  switch (o_Call.n_Id)
  {
  case 9:
    o_Call.o_Result = CT_Variant::so_I4(si_Build);
    break;
  case 12:
    o_Call.o_Result = CT_Variant::so_Bool(true);
    break;
  default:
  {
    const std::string_view o_Version = sqccz_GetVersionString();
    // Each char is widened to one UTF-16 unit without conversion, which is correct as long as the
    // version string is plain ASCII.
    o_Call.o_Result = CT_Variant::so_Text(std::u16string(o_Version.begin(), o_Version.end()));
  }
  }
  return S_OK;
}
