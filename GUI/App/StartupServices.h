// CT_LV_StartupServices: the steps of the program's start and end that
// belong to the automation layer and to the term recognition server:
// starting OLE, registering the term recognition server, the class
// factories, the registry entries and type library of the automation
// classes, the automation application object as the active object, and
// the question whether an automation client still holds the program.
//
// The application (CT_LV_Application) calls these in its start and end
// order; each step can fail on its own, and the application then takes
// its road (box 100 and the end for OLE, box 6099 and the end for the term
// server). This default starts OLE together with the clipboard the
// program shares with the word-processor macros (a macro in another
// process puts the paragraph there and reads the answer back), registers
// the term recognition server beside the program, registers "Quelix.Application" as a local server of
// the program, and starts the automation objects (OLE/OLEStartup.h): the
// class factory and the start endpoint for a client, the active object
// for a person; at the end they are revoked, the frame's hooks emptied and
// the clipboard given back to the desktop alone.
// Tests give their own services (CT_LV_Application::v_SetServices). GUI
// thread only.
#pragma once

#include <memory>

class CT_LinkClipboardShare;
class CT_LV_MainFrame;

class CT_LV_StartupServices
{
public:
  CT_LV_StartupServices();
  CT_LV_StartupServices(const CT_LV_StartupServices&) = delete;
  CT_LV_StartupServices& operator=(const CT_LV_StartupServices&) = delete;
  virtual ~CT_LV_StartupServices();

  // OLE and the shared clipboard; false when OLE cannot start.
  virtual bool vb_InitializeOLE();
  // Registers the term recognition server and its type library; a
  // failure leaves the sticky error pending.
  virtual void vv_RegisterTermServer();
  // Once the main window exists: the automation objects reach its
  // commands (open, close, open the last TM) and its cleanup.
  virtual void vv_ConnectFrame(CT_LV_MainFrame* pco_Frame);
  // Started for automation: the class factories, so that the client can
  // make its objects. False when they cannot be offered.
  virtual bool vb_RegisterClassFactories();
  // Started by a person: the class factories' registry entries and the
  // type library "Quelix.tlb".
  virtual void vv_UpdateRegistry();
  // Started by a person: the automation application object, registered as
  // the active object of its class, for the frame.
  virtual void vv_CreateApplicationObject(CT_LV_MainFrame* pco_Frame);
  // At the end: the application object released, the factories revoked,
  // OLE ended, the clipboard the desktop's alone.
  virtual void vv_Release();
  // True while an automation client holds the program: an app lock is
  // held (the application object of a program a client started holds one
  // until its last release). Closing is then refused.
  virtual bool vb_ClientHoldsApplication();

private:
  bool m_b_OLEStarted = false;
  std::unique_ptr<CT_LinkClipboardShare> m_po_Clipboard;
};
