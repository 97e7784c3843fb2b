// st_LV_Frame: the main window's long-lived components and flags, the
// members that the main frame and its commands share.
//
// The main frame (CT_LV_MainFrame) owns the record and the components it
// points to: it creates them in order at start-up, fills the component
// registry (CT_LV_Globals) with the same pointers, and deletes them at its
// cleanup, setting each pointer to null after its object is gone. The
// commands (CT_LV_FrameCommands) read and change the components through
// the record and set the two flags. Every pointer is null before the
// start-up made its component and after the cleanup; users test for null
// where a late call can arrive. GUI thread only.
#pragma once

#include "Platform/Win32/Types.h"

class CFrameWnd;
class CT_GlossariaInterface;
class CT_LV_DDEServer;
class CT_LV_Error;
class CT_LV_Forum;
class CT_LV_Settings;
class CT_LV_UI;
class CT_LumivarServer;
class CT_TMSet;

struct st_LV_Frame
{
  HINSTANCE h_Instance = nullptr;         // the program's module
  HINSTANCE h_DialogResources = nullptr;  // where the frame's dialogs are loaded from
  CFrameWnd* pco_Window = nullptr;        // the main window (parent of every dialog)
  CT_LV_UI* pco_UI = nullptr;             // the layout, a member of the frame
  CT_LV_DDEServer* pco_DDEServer = nullptr;
  CT_LumivarServer* pco_Server = nullptr;  // the DDE server's command server, not owned
  CT_LV_Error* pco_Error = nullptr;
  CT_LV_Forum* pco_Forum = nullptr;
  CT_LV_Settings* pco_Settings = nullptr;
  CT_TMSet* pco_TMSet = nullptr;
  CT_GlossariaInterface* pco_Glossaria = nullptr;
  bool b_TMOpen = false;                    // a main TM is open
  bool b_TermRecognitionAvailable = false;  // the terminology link started without error
};
