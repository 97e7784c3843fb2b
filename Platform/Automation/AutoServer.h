// CT_AutoServer: serves this program's automation objects to other
// processes over the link transport (docs/formats/automation-wire.md).
//
// Two kinds of endpoint:
// - the start endpoint "auto/<name>", <name> taken from the environment
//   variable QUELIX_AUTOMATION_ENDPOINT that the creating process set
//   (Creation.h). Its class factory is single-use: the first "create" makes
//   one object through this process's factory for the class
//   (CoRegisterClassObject); a later one answers CO_E_SERVER_EXEC_FAILURE,
//   so every created object has a process of its own.
// - an active endpoint "auto/active/{CLSID}" per RegisterActiveObject,
//   answering "getactive" with the registered object; unlinked by
//   RevokeActiveObject, which also ends the connections made through it.
//
// Each connection holds references of its own: every object handed to it
// counts one reference per handing, given back by "release" or, all at
// once, when the connection closes (the client exited or was killed).
//
// Lifetime: a program started for automation (sb_StartedForAutomation),
// or one that asked for it (v_QuitOnLastRelease), asks to quit once it has handed out an object and neither references
// held by connections nor app locks (AfxOleLockApp) remain. Asking to quit
// runs the quit handler (the GUI program posts WM_QUIT; the default only
// sets b_QuitRequested, for a program that runs the poll loop). While an
// app lock is held a client holds the program: AfxOleCanExitApp answers
// false, and the main window refuses to close.
//
// While a call runs, the server holds a reference of its own on the object
// called, so a member that disconnects or releases its own object (Quit)
// finishes and is answered before the object may go.
//
// Calls are served from the process reactor (LinkReactor.h): in the GUI
// program that is the window message loop, so they run on the GUI thread
// between user commands; a handler that pumps lets other connections be
// served meanwhile. One thread.
#pragma once

#include "Platform/Automation/ClassRegistry.h"

#include <functional>
#include <memory>

inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = static_cast<HRESULT>(0x80080005u);

// The environment variable that names a started server's endpoint.
inline constexpr const char* sccz_AutomationEndpointVariable = "QUELIX_AUTOMATION_ENDPOINT";

class QLX_AUTOMATION_API CT_AutoServer
{
public:
  static CT_AutoServer& so_Get();

  // True when the arguments hold "/Automation" or "/Embedding" (case-blind,
  // "-" accepted for "/").
  static bool sb_StartedForAutomation(int i_Argc, const char* const* qcapcz_Argv);

  // Opens the start endpoint named in the environment and turns on quitting
  // after the last release. False, with the sticky error set, when the
  // variable is missing or the endpoint cannot be opened.
  bool b_ServeStartEndpoint();

  // Serves pco_Object (the caller keeps it alive until v_CloseActive) at
  // "auto/active/{clsid}"; an endpoint left by a dead process is taken over.
  // False with the sticky error set when it cannot be opened.
  bool b_OpenActive(uint32_t n_Cookie, const CLSID& qco_Clsid, CT_AutoObject* pco_Object);
  // Closes the endpoint of that registration; nothing when there is none.
  void v_CloseActive(uint32_t n_Cookie);

  // Turns on quitting after the last release for a program that serves
  // only an active object: once it has handed one out and every client
  // gave its references back (or ended, killed or not), it asks to quit.
  void v_QuitOnLastRelease();

  void v_SetQuitHandler(std::function<void()> pf_Quit);
  bool b_QuitRequested() const;

  void v_LockApp();
  void v_UnlockApp();
  // The app locks held now (AfxOleLockApp less AfxOleUnlockApp).
  uint32_t n_GetAppLocks() const;

  // Gives back every reference that connections hold on the object (the
  // server's part of CoDisconnectObject).
  void v_Disconnect(CT_AutoObject* pco_Object);

  // Ends every endpoint and releases every reference connections hold
  // (for a program's exit and for tests).
  void v_Shutdown();

private:
  CT_AutoServer();
  ~CT_AutoServer();
  struct st_State;
  std::unique_ptr<st_State> m_pso_State;
};

// The app lock: while locked, a program started for automation keeps
// running after the last reference went. Counted: each lock is undone by
// one unlock; an unlock without a lock does nothing.
QLX_AUTOMATION_API void AfxOleLockApp();
QLX_AUTOMATION_API void AfxOleUnlockApp();
// False while an app lock is held: a client holds the program, which must
// not close under it.
QLX_AUTOMATION_API bool AfxOleCanExitApp();

// Every later call on the object, from this process or any other, answers
// RPC_E_DISCONNECTED. The references that other processes hold on it
// through this program's connections are given back at once (their later
// releases answer RPC_E_DISCONNECTED), so an object that only clients kept
// goes now; references held in this process stay counted, for their
// holders to release.
QLX_AUTOMATION_API HRESULT CoDisconnectObject(CT_AutoObject* pco_Object, uint32_t n_Reserved);
