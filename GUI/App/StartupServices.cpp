#include "GUI/App/StartupServices.h"

#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Shell/LVSettings.h"

#include "Platform/Automation/AutoServer.h"
#include "Platform/Automation/ClassRegistry.h"
#include "Platform/Automation/Creation.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/User/Messages.h"

namespace
{
// The application class of the automation objects.
constexpr const char16_t* squz_ProgID = u"Quelix.Application";
constexpr const char16_t* squz_ClassID = u"{2E8F67D1-72EF-11D1-8F6F-00A0C9101CA1}";
}  // namespace

bool CT_LV_StartupServices::vb_InitializeOLE()
{
  m_b_OLEStarted = CoInitialize(nullptr) >= 0;
  return m_b_OLEStarted;
}

void CT_LV_StartupServices::vv_RegisterTermServer() { CT_GlossariaInterface::sv_RegisterServer(); }

bool CT_LV_StartupServices::vb_RegisterClassFactories()
{
  // The program ends once its client has let go of everything.
  CT_AutoServer::so_Get().v_SetQuitHandler([] { PostQuitMessage(0); });
  return CT_AutoServer::so_Get().b_ServeStartEndpoint();
}

void CT_LV_StartupServices::vv_UpdateRegistry()
{
  CLSID so_Class{};
  if (CLSIDFromString(squz_ClassID, &so_Class) < 0)
    return;
  const std::u16string o_Program = CT_LV_Settings::so_GetProgramFolder() + u"quelix";
  // Not registered: clients cannot start the program, but this run goes on.
  static_cast<void>(CT_ClassRegistry::shr_RegisterLocalServer(squz_ProgID, so_Class, o_Program, u"/Automation"));
}

void CT_LV_StartupServices::vv_CreateApplicationObject(CT_LV_MainFrame*) {}

void CT_LV_StartupServices::vv_Release()
{
  if (m_b_OLEStarted)
    CoUninitialize();
  m_b_OLEStarted = false;
}

bool CT_LV_StartupServices::vb_ClientHoldsApplication() { return false; }
