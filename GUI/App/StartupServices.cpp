#include "GUI/App/StartupServices.h"

#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Shell/LVSettings.h"

#include "GUI/Frame/MainFrame.h"
#include "OLE/OLEApplication.h"
#include "OLE/OLEStartup.h"

#include "Platform/Automation/AutoServer.h"
#include "Platform/Automation/ClassRegistry.h"
#include "Platform/Automation/Creation.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/Desktop/LinkClipboardShare.h"

namespace
{
std::u16string so_Program()
{
  return CT_LV_Settings::so_GetProgramFolder() + u"quelix";
}
}  // namespace

CT_LV_StartupServices::CT_LV_StartupServices() = default;

CT_LV_StartupServices::~CT_LV_StartupServices() = default;

bool CT_LV_StartupServices::vb_InitializeOLE()
{
  m_b_OLEStarted = CoInitialize(nullptr) >= 0;
  // Without it the paragraph a macro puts on the link clipboard is never
  // read, and every request from the word processor fails.
  if (m_b_OLEStarted && !m_po_Clipboard)
    m_po_Clipboard = std::make_unique<CT_LinkClipboardShare>();
  return m_b_OLEStarted;
}

void CT_LV_StartupServices::vv_RegisterTermServer()
{
  CT_GlossariaInterface::sv_RegisterServer();
}

void CT_LV_StartupServices::vv_ConnectFrame(CT_LV_MainFrame* pco_Frame)
{
  CT_LV_OLEApplication::sv_SetCommands(&pco_Frame->ro_GetCommands());
  st_LV_OLEFrame& rso = CT_LV_OLEApplication::sro_GetFrame();
  rso.pf_OpenLastTM = [pco_Frame] { pco_Frame->v_OpenStartTM(nullptr); };
  rso.pf_Cleanup = [pco_Frame] { pco_Frame->v_Cleanup(); };
}

bool CT_LV_StartupServices::vb_RegisterClassFactories()
{
  return b_LV_StartAutomation(true, so_Program());
}

void CT_LV_StartupServices::vv_UpdateRegistry()
{
  // Not registered: clients cannot start the program, but this run goes on.
  static_cast<void>(CT_ClassRegistry::shr_RegisterLocalServer(
    CT_LV_OLEApplication::sqcuz_ProgID, CT_LV_OLEApplication::sco_Clsid, so_Program(), u"/Automation"));
}

void CT_LV_StartupServices::vv_CreateApplicationObject(CT_LV_MainFrame*)
{
  // Without the active object clients cannot attach; the program runs on.
  if (!b_LV_StartAutomation(false, so_Program()))
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
}

void CT_LV_StartupServices::vv_Release()
{
  // The frame is gone: the objects' last release must not reach it.
  CT_LV_OLEApplication::sro_GetFrame() = st_LV_OLEFrame();
  v_LV_EndAutomation();
  if (m_b_OLEStarted)
    CoUninitialize();
  m_b_OLEStarted = false;
  m_po_Clipboard.reset();
}

bool CT_LV_StartupServices::vb_ClientHoldsApplication()
{
  return !AfxOleCanExitApp();
}
