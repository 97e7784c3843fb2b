/*
 * Creates the main frame's long-lived components with new and destroys them with delete, one pair
 * of methods for each. The includes supply the full types, without which delete could not run the
 * destructors. No pointer is kept here: the frame holds what it receives and brings it back.
 */
#include "GUI/Frame/FrameParts.h"

#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Shell/LVDDEServer.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Panes/LVForum.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/TMSet.h"

CT_LV_Settings* CT_LV_FrameParts::vpco_MakeSettings()
{
  // Opened for writing as well, because the frame saves the window placement and the switches
  // through this object.
  return new CT_LV_Settings(CT_LV_Settings::es_ReadWrite);
}

CT_LV_Error* CT_LV_FrameParts::vpco_MakeError(CT_LV_StatusLine* pco_StatusLine)
{
  return new CT_LV_Error(pco_StatusLine);
}

CT_TMSet* CT_LV_FrameParts::vpco_MakeTMSet()
{
  return new CT_TMSet;
}

CT_GlossariaInterface* CT_LV_FrameParts::vpco_MakeGlossaria(HINSTANCE h_Instance, HWND h_Window, uint16_t n_Message,
                                                            uint32_t n_MinimumMatch, uint32_t n_SearchDepth,
                                                            CT_TermServerConnector* pco_Connector)
{
  return new CT_GlossariaInterface(h_Instance, h_Window, n_Message, n_MinimumMatch, n_SearchDepth, pco_Connector);
}

CT_LV_DDEServer* CT_LV_FrameParts::vpco_MakeDDEServer(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings,
                                                      CT_TMSet* pco_TMSet, CT_LV_ServerDisplay* pco_Display,
                                                      CT_GlossariaInterface* pco_Terms, CT_LV_LinkHost* pco_Host)
{
  // The server is given the error reporter, the settings, the TM set and the link, so those are
  // made before it, and the frame deletes the server ahead of them all.
  return new CT_LV_DDEServer(pco_Error, pco_Settings, pco_TMSet, pco_Display, pco_Terms, pco_Host);
}

CT_LV_Forum* CT_LV_FrameParts::vpco_MakeForum(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_LV_UI* pco_UI)
{
  // The forum likewise receives the error reporter and the settings, and is deleted before either.
  return new CT_LV_Forum(pco_Error, pco_Settings, pco_UI);
}

void CT_LV_FrameParts::vv_DeleteSettings(CT_LV_Settings* pco)
{
  delete pco;
}
void CT_LV_FrameParts::vv_DeleteError(CT_LV_Error* pco)
{
  delete pco;
}
void CT_LV_FrameParts::vv_DeleteTMSet(CT_TMSet* pco)
{
  delete pco;
}
void CT_LV_FrameParts::vv_DeleteGlossaria(CT_GlossariaInterface* pco)
{
  delete pco;
}
void CT_LV_FrameParts::vv_DeleteDDEServer(CT_LV_DDEServer* pco)
{
  delete pco;
}
void CT_LV_FrameParts::vv_DeleteForum(CT_LV_Forum* pco)
{
  delete pco;
}
