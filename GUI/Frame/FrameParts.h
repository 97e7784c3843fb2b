// CT_LV_FrameParts: how the main frame makes and deletes its long-lived
// components: the settings, the error reporter, the set of open TMs, the
// terminology link, the word-processor DDE server and the notification hub.
//
// The frame asks for each component in its start-up order and hands each
// back to the same object in its cleanup order (the creator deletes), so
// the default object below makes and deletes the real components, while a
// test's object logs the order or lets one step fail. A maker that fails
// leaves the sticky error pending (its object may still be returned; the
// frame then takes the failure road and hands it back). Deleting null does
// nothing. GUI thread only.
#pragma once

#include "Platform/Win32/Types.h"

#include <cstdint>

class CT_GlossariaInterface;
class CT_LV_DDEServer;
class CT_LV_Error;
class CT_LV_Forum;
class CT_LV_LinkHost;
class CT_LV_ServerDisplay;
class CT_LV_Settings;
class CT_LV_StatusLine;
class CT_LV_UI;
class CT_TMSet;
class CT_TermServerConnector;

class CT_LV_FrameParts
{
public:
  CT_LV_FrameParts() = default;
  CT_LV_FrameParts(const CT_LV_FrameParts&) = delete;
  CT_LV_FrameParts& operator=(const CT_LV_FrameParts&) = delete;
  virtual ~CT_LV_FrameParts() = default;

  // Reads the registry.
  virtual CT_LV_Settings* vpco_MakeSettings();
  virtual CT_LV_Error* vpco_MakeError(CT_LV_StatusLine* pco_StatusLine);
  virtual CT_TMSet* vpco_MakeTMSet();
  // The link posts its results as n_Message to the window; the connector
  // finds or starts the term recognition server (borrowed).
  virtual CT_GlossariaInterface* vpco_MakeGlossaria(HINSTANCE h_Instance, HWND h_Window, uint16_t n_Message,
                                                    uint32_t n_MinimumMatch, uint32_t n_SearchDepth,
                                                    CT_TermServerConnector* pco_Connector);
  // Registers the DDE service "Quelix"; a service that cannot be
  // registered leaves the error pending.
  virtual CT_LV_DDEServer* vpco_MakeDDEServer(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_TMSet* pco_TMSet,
                                              CT_LV_ServerDisplay* pco_Display, CT_GlossariaInterface* pco_Terms,
                                              CT_LV_LinkHost* pco_Host);
  virtual CT_LV_Forum* vpco_MakeForum(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_LV_UI* pco_UI);

  // Writes the settings: the destructor writes them too, when they go last.
  virtual void vv_DeleteSettings(CT_LV_Settings* pco);
  virtual void vv_DeleteError(CT_LV_Error* pco);
  // Closes every TM of the set.
  virtual void vv_DeleteTMSet(CT_TMSet* pco);
  virtual void vv_DeleteGlossaria(CT_GlossariaInterface* pco);
  virtual void vv_DeleteDDEServer(CT_LV_DDEServer* pco);
  virtual void vv_DeleteForum(CT_LV_Forum* pco);
};
