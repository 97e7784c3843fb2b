/*
 * Writes the class to the registry first in both modes, so a failure there returns before any
 * factory, endpoint or object exists. What must be undone later is kept in one function-static
 * record: a factory cookie for the automated start, an object pointer for the interactive one.
 * v_LV_EndAutomation empties that record as it goes.
 */
#include "OLE/OLEStartup.h"

#include "OLE/OLEApplication.h"

#include "Platform/Automation/AutoServer.h"
#include "Platform/Automation/Creation.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/User/Messages.h"

#include <utility>

namespace
{
struct st_Started
{
  uint32_t n_FactoryCookie = 0;
  CT_LV_OLEApplication* pco_Interactive = nullptr;
};

st_Started& rso_Started()
{
  static st_Started so;
  return so;
}
}  // namespace

bool b_LV_StartAutomation(bool b_StartedForAutomation, std::u16string_view o_ProgramPath)
{
  st_Started& rso = rso_Started();
  const HRESULT hr = CT_ClassRegistry::shr_RegisterLocalServer(
    CT_LV_OLEApplication::sqcuz_ProgID, CT_LV_OLEApplication::sco_Clsid, o_ProgramPath, u"/Automation");
  if (FAILED(hr))
  {
    // The error code keeps the low 16 bits, the text the whole value: 0x80070005 is stored as code
    // 5.
    CT_ErrorManager::spco_ErrorManager->v_SetError(static_cast<uint32_t>(hr) & 0xFFFF,
                                                   u"The automation class could not be registered (0x%08X)",
                                                   static_cast<uint32_t>(hr));
    QLX_ADD_LOCATION();
    return false;
  }
  if (!b_StartedForAutomation)
  {
    rso.pco_Interactive = new CT_LV_OLEApplication(false);
    rso.pco_Interactive->b_RegisterActive();
    return true;
  }
  CoRegisterClassObject(
    CT_LV_OLEApplication::sco_Clsid,
    [](CT_AutoObject** ppco_Object) {
      *ppco_Object = new CT_LV_OLEApplication(true);
      return S_OK;
    },
    &rso.n_FactoryCookie);
  CT_AutoServer& ro_Server = CT_AutoServer::so_Get();
  ro_Server.v_SetQuitHandler([] { PostQuitMessage(0); });
  if (!ro_Server.b_ServeStartEndpoint())
  {
    // The factory is already registered here; its cookie stays in the record for
    // v_LV_EndAutomation.
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

void v_LV_EndAutomation()
{
  st_Started& rso = rso_Started();
  if (rso.n_FactoryCookie != 0)
    CoRevokeClassObject(std::exchange(rso.n_FactoryCookie, 0));
  // The field is null before the object is touched, so spco_LV_GetAutomationApplication no longer
  // hands it out during the release.
  if (CT_LV_OLEApplication* pco_App = std::exchange(rso.pco_Interactive, nullptr))
  {
    pco_App->v_RevokeActive();
    pco_App->n_Release();
  }
}

CT_LV_OLEApplication* spco_LV_GetAutomationApplication()
{
  return rso_Started().pco_Interactive;
}
