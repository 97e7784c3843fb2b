// The program's automation start and end: what the application's start-up
// calls once its main window exists, and its end calls before the main
// frame is gone.
//
// b_LV_StartAutomation(started for automation, program path):
//   1. writes the class to the registry (ProgID "Quelix.Application", its
//      class id, and LocalServer32 "<program> /Automation"), so that a
//      client's Dispatch starts this program wherever it lies now;
//   2. started for automation ("/Automation" or "/Embedding"): registers
//      the class factory (single-use: the one create that the starting
//      client makes gives a CT_LV_OLEApplication that holds the app lock),
//      serves the start endpoint named in the environment, and lets the
//      program's message loop end (WM_QUIT) once the client's last
//      reference and the app lock are gone;
//   3. interactive: makes one application object and registers it as the
//      active object of the class, where GetActiveObject finds it. No app
//      lock: the user closes the program as usual.
//   Returns false with the sticky error pending (and this location added)
//   when the registry cannot be written or the start endpoint cannot be
//   opened; a failed active registration is not fatal (clients then cannot
//   attach, the program runs on).
//
// v_LV_EndAutomation(): revokes the class factory and releases the
// interactive object (its destructor revokes the active registration);
// nothing when there is none. Called twice, the second call does nothing.
//
// spco_LV_GetAutomationApplication(): the interactive object, or null.
//
// GUI thread only.
#pragma once

#include <string_view>

class CT_LV_OLEApplication;

bool b_LV_StartAutomation(bool b_StartedForAutomation, std::u16string_view o_ProgramPath);
void v_LV_EndAutomation();
CT_LV_OLEApplication* spco_LV_GetAutomationApplication();
