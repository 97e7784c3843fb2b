// Timers on the process clock (Platform/Basis/Time/Clock.h), so a test
// that advances a fake clock and pumps sees them fire.
//
// A timer is due once its period has passed since it was set or last taken;
// the queue then gives one WM_TIMER for it (never several piled up) after
// posted messages, input and paints. A WM_TIMER carrying a TIMERPROC in its
// lParam is dispatched to that procedure instead of the window's.
//
// GUI thread only. A timer of a window goes with the window.
#pragma once

#include "Platform/Win32/User/Messages.h"

// With a window: (h_Window, n_Id) names the timer, setting it again
// replaces it; the answer is n_Id (0 for a stale window, with
// ERROR_INVALID_WINDOW_HANDLE). Without a window: a new thread timer whose id
// is the answer. A period of 0 counts as 1 ms (as does one past 0x7FFFFFFF:
// the largest period).
QLX_WIN32_API UINT_PTR SetTimer(HWND h_Window, UINT_PTR n_Id, UINT n_Period, TIMERPROC pf_Proc);
// FALSE for an unknown timer.
QLX_WIN32_API BOOL KillTimer(HWND h_Window, UINT_PTR n_Id);
