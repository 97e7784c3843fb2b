// Every call refuses a handle that is not a live window: one destroyed, one
// never given out, one of another kind. None is ever dereferenced (ASan).
#include "Harness.h"

#include "Platform/Win32/Surface.h"
#include "Platform/Win32/User/Paint.h"
#include "Platform/Win32/User/Timer.h"
#include "Platform/Win32/User/Window.h"

#include <functional>
#include <string>

namespace
{
// Runs a table of window calls against handles that name no live window and checks that each call
// refuses them. An st_Call pairs a name for the failure trace with a lambda that turns the call's
// own way of refusing (0, nullptr, FALSE or -1) into true. The test takes each bad handle through
// the whole table, clearing the last error before a call and expecting ERROR_INVALID_WINDOW_HANDLE
// after it. The queue is then pumped once per handle, to show that nothing was left behind for it.
struct st_Call
{
  const char* qccz_Name;
  std::function<bool(HWND)> pf_Refused;  // true when the call answered its refusal
};

// Handed to EnumChildWindows, and reached only if that call enumerates something for a stale
// handle. FALSE then stops it after the first failure.
BOOL CALLBACK b_Never(HWND, LPARAM)
{
  ADD_FAILURE() << "enumerated a stale window";
  return FALSE;
}
}  // namespace

using StaleHandle = Win32Test;

TEST_F(StaleHandle, EveryCallRefusesIt)
{
  CT_MessageLog o_Log;
  const HWND h_Destroyed =
    CreateWindowExW(0, o_Log.qcuz_GetClass(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(h_Destroyed);
  int i_Other = 0;
  // The first handle was valid until the line above. The last is the address of a real int, so
  // memory that can be read does not make it a window; a read beyond the int is one ASan reports.
  const HWND ah_Bad[] = {h_Destroyed, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x12345678)),
                         reinterpret_cast<HWND>(&i_Other)};

  // The lambdas that capture by reference share these variables. The rectangle and the point hold
  // ordinary values, which leaves the handle as the reason for a refusal.
  RECT so_Rect{0, 0, 5, 5};
  POINT so_Point{1, 1};
  MSG so_Msg;
  PAINTSTRUCT so_Paint;
  WINDOWPLACEMENT so_Placement{};
  // Starts uninitialised: GetWindowText must write the terminator even when it refuses, as its
  // entry checks au_Text[0].
  WCHAR au_Text[8];
  // Several of these answers are also ordinary ones: SetWindowLongPtrW gives 0 when the old value
  // was 0, and PeekMessageW gives FALSE for an empty queue. The return value alone therefore
  // proves little, and the loop below checks the last error too. GetMessageW must give -1, because
  // 0 would mean WM_QUIT.
  const st_Call ao_Calls[] = {
    {"SendMessage", [](HWND h) { return SendMessageW(h, WM_USER, 0, 0) == 0; }},
    {"PostMessage", [](HWND h) { return !PostMessageW(h, WM_USER, 0, 0); }},
    {"DestroyWindow", [](HWND h) { return !DestroyWindow(h); }},
    {"DefWindowProc", [](HWND h) { return DefWindowProcW(h, WM_GETTEXTLENGTH, 0, 0) == 0; }},
    {"GetWindowLongPtr", [](HWND h) { return GetWindowLongPtrW(h, GWLP_WNDPROC) == 0; }},
    {"SetWindowLongPtr", [](HWND h) { return SetWindowLongPtrW(h, GWLP_USERDATA, 1) == 0; }},
    {"GetClassLongPtr", [](HWND h) { return GetClassLongPtrW(h, GCL_STYLE) == 0; }},
    {"SetProp", [](HWND h) { return !SetPropW(h, u"x", nullptr); }},
    {"GetProp", [](HWND h) { return GetPropW(h, u"x") == nullptr; }},
    {"SetWindowText", [](HWND h) { return !SetWindowTextW(h, u"x"); }},
    {"GetWindowText", [&](HWND h) { return GetWindowTextW(h, au_Text, 8) == 0 && au_Text[0] == 0; }},
    {"GetParent", [](HWND h) { return GetParent(h) == nullptr; }},
    {"GetDlgItem", [](HWND h) { return GetDlgItem(h, 1) == nullptr; }},
    {"EnumChildWindows", [](HWND h) { return !EnumChildWindows(h, b_Never, 0); }},
    {"GetClientRect", [&](HWND h) { return !GetClientRect(h, &so_Rect); }},
    {"GetWindowRect", [&](HWND h) { return !GetWindowRect(h, &so_Rect); }},
    {"ClientToScreen", [&](HWND h) { return !ClientToScreen(h, &so_Point); }},
    {"MapWindowPoints", [&](HWND h) { return MapWindowPoints(h, nullptr, &so_Point, 1) == 0; }},
    {"MoveWindow", [](HWND h) { return !MoveWindow(h, 0, 0, 5, 5, TRUE); }},
    {"SetWindowPos", [](HWND h) { return !SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE); }},
    {"ShowWindow", [](HWND h) { return !ShowWindow(h, SW_SHOW); }},
    {"IsWindowVisible", [](HWND h) { return !IsWindowVisible(h); }},
    {"IsIconic", [](HWND h) { return !IsIconic(h); }},
    {"EnableWindow", [](HWND h) { return !EnableWindow(h, FALSE); }},
    {"SetForegroundWindow", [](HWND h) { return !SetForegroundWindow(h); }},
    {"GetWindowPlacement", [&](HWND h) { return !GetWindowPlacement(h, &so_Placement); }},
    {"SetWindowPlacement", [&](HWND h) { return !SetWindowPlacement(h, &so_Placement); }},
    {"InvalidateRect", [](HWND h) { return !InvalidateRect(h, nullptr, TRUE); }},
    {"ValidateRect", [](HWND h) { return !ValidateRect(h, nullptr); }},
    {"UpdateWindow", [](HWND h) { return !UpdateWindow(h); }},
    {"GetUpdateRect", [&](HWND h) { return !GetUpdateRect(h, &so_Rect, TRUE); }},
    {"BeginPaint", [&](HWND h) { return BeginPaint(h, &so_Paint) == nullptr; }},
    {"EndPaint", [&](HWND h) { return !EndPaint(h, &so_Paint); }},
    {"SetTimer", [](HWND h) { return SetTimer(h, 1, 10, nullptr) == 0; }},
    {"KillTimer", [](HWND h) { return !KillTimer(h, 1); }},
    {"GetMessage filter", [&](HWND h) { return GetMessageW(&so_Msg, h, 0, 0) == -1; }},
    {"PeekMessage filter", [&](HWND h) { return !PeekMessageW(&so_Msg, h, 0, 0, PM_REMOVE); }},
    {"Window surface", [](HWND h) { return QLX_GetWindowSurface(h) == nullptr; }},
  };
  for (HWND h_Bad : ah_Bad)
  {
    EXPECT_FALSE(IsWindow(h_Bad));
    for (const st_Call& o_Call : ao_Calls)
    {
      // A failure names the call but not the handle it was given.
      SCOPED_TRACE(o_Call.qccz_Name);
      // Without the reset, the error left by the call before would satisfy the check for a call
      // that sets none.
      SetLastError(0);
      // Nothing that could change the last error may come between this call and the check after
      // it.
      EXPECT_TRUE(o_Call.pf_Refused(h_Bad));
      EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    }
    // Nothing of it reaches a loop either.
    CT_Win32TestApp::sv_PumpUntilIdle();
  }
}
