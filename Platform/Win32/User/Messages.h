// Window messages and the message queue of the GUI thread.
//
// One queue serves the GUI thread (the thread that made the application).
// SendMessage calls the window procedure at once (re-entrant, nested to any
// depth). PostMessage appends to the queue; any thread may post, and a post
// from another thread wakes the GUI thread. GetMessage and PeekMessage take
// messages in the order of the system the program was written for:
//   1. posted messages and input, in the order they arrived (the ready
//      sockets watched through SocketWatch.h are served in the same order);
//   2. WM_QUIT, once nothing is posted;
//   3. WM_PAINT, for a window with a non-empty update region;
//   4. WM_TIMER, for a timer whose period has passed on the process clock.
// GetMessage waits in Qt's event loop, so a loop can nest inside a window
// procedure (a modal dialog, a popup menu, a wait that pumps); WM_QUIT ends
// the innermost loop, which posts it again for the loop outside it
// (QLX_RunModalLoop does that).
//
// Errors: a message for a stale or destroyed window is refused (0 or FALSE,
// GetLastError ERROR_INVALID_WINDOW_HANDLE); a posted message whose window
// is destroyed before it is taken is dropped.
#pragma once

#include "Platform/Win32/Types.h"
#include "Platform/Win32/Win32Export.h"

#include <functional>

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

struct MSG
{
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_DEADCHAR = 0x0103;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_KEYLAST = 0x0109;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_ENTERIDLE = 0x0121;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELAST = 0x020A;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// WM_ACTIVATE's low word.
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;

// WM_SIZE's wParam.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_SYSCOMMAND's wParam (the low four bits are the system's own).
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;

// WM_MOUSEACTIVATE's answers.
constexpr LRESULT MA_ACTIVATE = 1;
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// PeekMessage's flags.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// Sends a message: the window procedure runs now, on this thread, and its
// answer is returned (0 for a refused handle).
QLX_WIN32_API LRESULT SendMessageW(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l);
inline LRESULT SendMessage(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  return SendMessageW(h_Window, n_Message, w, l);
}
// Posts a message for the window (null: a thread message, taken with a null
// window). FALSE for a stale window. Any thread.
QLX_WIN32_API BOOL PostMessageW(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l);
inline BOOL PostMessage(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  return PostMessageW(h_Window, n_Message, w, l);
}
// Asks the loop to end: WM_QUIT with this exit code comes once nothing is
// posted.
QLX_WIN32_API void PostQuitMessage(int i_ExitCode);

// Takes the next message for h_Window (null: any window and thread
// messages) within [n_First, n_Last] (0, 0: all), waiting for one. Answers
// 0 for WM_QUIT, -1 for a stale filter window, else a positive value. When
// it served ready sockets and no message is waiting after them, it answers a
// thread WM_NULL (when the filters admit one), so a loop waiting for what a
// request changes looks again.
QLX_WIN32_API BOOL GetMessageW(MSG* pso_Msg, HWND h_Window, UINT n_First, UINT n_Last);
inline BOOL GetMessage(MSG* pso_Msg, HWND h_Window, UINT n_First, UINT n_Last)
{
  return GetMessageW(pso_Msg, h_Window, n_First, n_Last);
}
// As GetMessage without waiting: TRUE and the message when one is there.
// PM_REMOVE takes it from the queue and serves the ready sockets met on the
// way; PM_NOREMOVE leaves everything in place.
QLX_WIN32_API BOOL PeekMessageW(MSG* pso_Msg, HWND h_Window, UINT n_First, UINT n_Last, UINT n_Remove);
inline BOOL PeekMessage(MSG* pso_Msg, HWND h_Window, UINT n_First, UINT n_Last, UINT n_Remove)
{
  return PeekMessageW(pso_Msg, h_Window, n_First, n_Last, n_Remove);
}
// Waits until the queue holds something (a message, a paint, a due timer or
// a ready socket).
QLX_WIN32_API BOOL WaitMessage();
// For a WM_KEYDOWN of a key that types a character, posts the WM_CHAR;
// TRUE when it posted one.
QLX_WIN32_API BOOL TranslateMessage(const MSG* pso_Msg);
// Calls the window procedure of the message's window (or the TIMERPROC of a
// WM_TIMER that carries one) and returns its answer.
QLX_WIN32_API LRESULT DispatchMessageW(const MSG* pso_Msg);
inline LRESULT DispatchMessage(const MSG* pso_Msg)
{
  return DispatchMessageW(pso_Msg);
}
// The time of the message last taken (ticks of the process clock).
QLX_WIN32_API LONG GetMessageTime();
// Milliseconds of the process clock, 32 bits (wraps after 49.7 days).
QLX_WIN32_API DWORD GetTickCount();

// Our own helpers.
//
// Takes, translates and dispatches every message waiting (ready sockets
// included) until nothing is left; never waits. A WM_QUIT met is posted
// again and ends the pump; the answer is false then, else true.
QLX_WIN32_API bool QLX_PumpPending();
// QLX_PumpPending for a long operation that must not be re-entered: paints,
// timers, posted messages and ready sockets are served, but the user's
// keys and mouse input to the program's windows are dropped. System keys
// get only the default handling (a menu of the bar opens, Alt+F4 asks the
// top-level window to close), so the menus stay reachable and the owner's
// command rules decide what a chosen item may do.
QLX_WIN32_API bool QLX_PumpPendingWithoutInput();
// The same for a wait the user may end: *pb_Escape is set when Esc was
// pressed in one of the program's windows meanwhile (the key is dropped as
// all input; left as it is otherwise).
QLX_WIN32_API bool QLX_PumpPendingWithoutInput(bool* pb_Escape);
// A modal loop: takes and dispatches messages while pf_Continue answers
// true (asked before every message). On WM_QUIT the quit is posted again for
// the loop outside and the answer is false; else true.
QLX_WIN32_API bool QLX_RunModalLoop(const std::function<bool()>& pf_Continue);
