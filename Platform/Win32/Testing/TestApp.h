// The test harness of the window layer: the application every window test
// runs in, and what a test needs to drive windows without a person.
//
// CT_Win32TestApp makes the application on the offscreen platform (unless
// QT_QPA_PLATFORM names another one, as a run under Xvfb does) with one
// 1024 x 768 screen at 96 dpi, and installs a fake clock for its lifetime,
// so timers fire only when a test advances it. The run is headless whatever
// the display (no message box ever waits for a person). Make one per
// process, on the main thread, before any window.
//
// CT_MessageLog records the messages its windows receive, so a test compares
// what a window got with a table of what it should get.
#pragma once

#include "Platform/Basis/Time/Clock.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/Window.h"
#include "Platform/Win32/Win32Export.h"

#include <memory>
#include <string>
#include <vector>

class CT_Win32Application;

class QLX_WIN32_API CT_Win32TestApp
{
public:
  CT_Win32TestApp();
  ~CT_Win32TestApp();
  CT_Win32TestApp(const CT_Win32TestApp&) = delete;
  CT_Win32TestApp& operator=(const CT_Win32TestApp&) = delete;

  // The fake clock the process runs on while the harness lives.
  CT_FakeClock& o_GetClock() { return m_o_Clock; }
  // Lets Qt deliver what is ready and dispatches everything waiting until
  // nothing is left (a quit met is posted again and ends the pump).
  static void sv_PumpUntilIdle();
  // Tells the application that it became active or inactive, as the desktop
  // does when a person switches programs.
  static void sv_SetApplicationActive(bool b_Active);
  // The Qt window flags (as an int) the widget of a top-level window would
  // have on a real desktop (b_Desktop) or without one, which the tests run
  // on; 0 for a stale handle or a child window.
  static int si_TopLevelFlags(HWND h_Window, bool b_Desktop);

private:
  CT_FakeClock m_o_Clock;
  CT_ScopedClock m_o_ScopedClock{&m_o_Clock};
  int m_i_Argc = 1;
  std::vector<std::string> m_ao_Args;
  std::vector<char*> m_aqcz_Argv;
  std::unique_ptr<CT_Win32Application> m_pco_App;
};

// One message as a window received it.
struct st_LoggedMessage
{
  HWND h_Window;
  UINT n_Message;
  WPARAM w;
  LPARAM l;
};

// A window class whose procedure logs every message and passes it on to
// DefWindowProc (or to the handler a test installs, which may answer
// instead). Registered by the first log under the name given.
class QLX_WIN32_API CT_MessageLog
{
public:
  // A handler answers true and sets *pi_Result to answer a message itself.
  using pf_Handler = bool (*)(HWND, UINT, WPARAM, LPARAM, LRESULT* pi_Result, void* pv_Context);

  explicit CT_MessageLog(const char16_t* qcuz_Class = u"QlxTestLog");
  ~CT_MessageLog();
  CT_MessageLog(const CT_MessageLog&) = delete;
  CT_MessageLog& operator=(const CT_MessageLog&) = delete;

  const char16_t* qcuz_GetClass() const { return m_o_Class.c_str(); }
  void v_SetHandler(pf_Handler pf_Handle, void* pv_Context);
  const std::vector<st_LoggedMessage>& ao_Get() const { return m_ao_Messages; }
  // Only the message numbers, optionally of one window.
  std::vector<UINT> an_Numbers(HWND h_Window = nullptr) const;
  void v_Clear() { m_ao_Messages.clear(); }

private:
  static LRESULT CALLBACK si_Proc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l);

  std::u16string m_o_Class;
  std::vector<st_LoggedMessage> m_ao_Messages;
  pf_Handler m_pf_Handler = nullptr;
  void* m_pv_Context = nullptr;
};
