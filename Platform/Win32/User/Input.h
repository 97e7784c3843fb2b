// Keyboard and mouse: the key table, focus, capture, double clicks and the
// mouse pointer and its cursors.
//
// Input arrives from Qt and waits in the queue in the order it came; it is
// routed when a loop reaches it, so the focus and capture of that moment
// decide where it goes, after every earlier message was handled. Keys go
// to the focus window (WM_KEYDOWN/UP, WM_SYSKEYDOWN/UP while Alt is
// held or for F10; with no focus window, the active window gets them as
// WM_SYSKEY*), typed text becomes WM_CHAR (or WM_SYSCHAR) when
// TranslateMessage meets the key, and text that comes without a key (an
// input method) comes as WM_CHAR directly, one per UTF-16 unit. Mouse
// messages go to the capture window, else to the window under the pointer
// (a disabled child passes them to its parent; inside a disabled top-level
// window they go nowhere); without capture WM_SETCURSOR is sent before
// each of them, and a button press in a window that lacks the focus sends
// WM_MOUSEACTIVATE first (an answer that eats drops the press; its release
// still comes; an answer that activates activates the top-level window).
// Alt+F4 closes the top-level window, F10 or Alt alone asks it for its
// menu (DefWindowProc). A second press of the same
// button in the same window of a CS_DBLCLKS class within GetDoubleClickTime
// and the SM_CXDOUBLECLK x SM_CYDOUBLECLK rectangle comes as
// WM_*BUTTONDBLCLK; a third press is a plain one again. Qt's own focus chain
// and shortcuts never see the keys: Tab and Alt come as messages.
//
// GetKeyState answers the table as it was when the message being handled
// arrived (each input message carries its copy); GetAsyncKeyState answers
// it as the latest input left it. Both: the high bit (the answer is
// negative) while the key is down, the low bit toggled by each press.
//
// GUI thread only. A stale handle is refused (null or FALSE,
// ERROR_INVALID_WINDOW_HANDLE).
#pragma once

#include "Platform/Win32/LastError.h"
#include "Platform/Win32/Types.h"
#include "Platform/Win32/Win32Export.h"

using SHORT = int16_t;

// Virtual keys. Letters and digits are their upper-case characters.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_APPS = 0x5D;
constexpr int VK_F1 = 0x70;
constexpr int VK_F4 = 0x73;
constexpr int VK_F10 = 0x79;
constexpr int VK_F12 = 0x7B;
constexpr int VK_F24 = 0x87;
constexpr int VK_OEM_1 = 0xBA;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;
constexpr int VK_OEM_3 = 0xC0;
constexpr int VK_OEM_4 = 0xDB;
constexpr int VK_OEM_5 = 0xDC;
constexpr int VK_OEM_6 = 0xDD;
constexpr int VK_OEM_7 = 0xDE;

// The key and button flags in a mouse message's wParam.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// One notch of the wheel; WM_MOUSEWHEEL carries the signed delta in the
// high word of wParam.
constexpr int WHEEL_DELTA = 120;
constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM w)
{
  return static_cast<short>(HIWORD(w));
}

// Hit-test codes (WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEACTIVATE).
constexpr int HTERROR = -2;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTHSCROLL = 6;
constexpr int HTVSCROLL = 7;
constexpr int HTBORDER = 18;

// The system's cursors (LoadCursor with a null instance).
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)

// The key table.
QLX_WIN32_API SHORT GetKeyState(int i_VirtualKey);
QLX_WIN32_API SHORT GetAsyncKeyState(int i_VirtualKey);

// The focus: WM_KILLFOCUS to the window that had it (wParam: the new one),
// then WM_SETFOCUS to the new one (wParam: the old one). A window in an
// inactive top-level window activates that first. Null takes the focus
// from every window. Answers the window that had the focus (null when none,
// or for a refused handle).
QLX_WIN32_API HWND SetFocus(HWND h_Window);
QLX_WIN32_API HWND GetFocus();

// Capture: every mouse message goes to the window until it is released,
// wherever the pointer is. The window losing it gets WM_CAPTURECHANGED
// (lParam: the window gaining it, or null). SetCapture answers the window
// that had it. A top-level window that moves (by the desktop or by
// SetWindowPos) while a window inside it holds the capture releases it.
QLX_WIN32_API HWND SetCapture(HWND h_Window);
QLX_WIN32_API BOOL ReleaseCapture();
QLX_WIN32_API HWND GetCapture();

// Milliseconds between the presses of a double click (500 at first).
QLX_WIN32_API UINT GetDoubleClickTime();
QLX_WIN32_API BOOL SetDoubleClickTime(UINT n_Milliseconds);

// Cursors. A null instance with an IDC_ number loads a system cursor; any
// other name loads the module's CURSOR resource (null: the program's), its
// picture with its hot spot; loading one resource again answers the same
// handle. Null with the resource error when there is none, or
// ERROR_RESOURCE_DATA_NOT_FOUND for a picture Qt cannot read. The handles
// belong to the layer and are never destroyed.
QLX_WIN32_API HCURSOR LoadCursorW(HINSTANCE h_Instance, const WCHAR* qcuz_Name);
inline HCURSOR LoadCursor(HINSTANCE h_Instance, const WCHAR* qcuz_Name)
{
  return LoadCursorW(h_Instance, qcuz_Name);
}
// Shows the cursor over the window under the pointer; answers the one
// shown before. Null hides it.
QLX_WIN32_API HCURSOR SetCursor(HCURSOR h_Cursor);
QLX_WIN32_API HCURSOR GetCursor();

// The pointer, in screen coordinates. Where no person moves a real pointer
// (the offscreen platform) the layer keeps a virtual one: input moves it,
// SetCursorPos puts it anywhere on the screen (and the window under it gets
// the move, as from the mouse) and GetCursorPos reads it back.
QLX_WIN32_API BOOL GetCursorPos(POINT* pso_Point);
QLX_WIN32_API BOOL SetCursorPos(int x, int y);
// The deepest visible, enabled window at a screen point (topmost windows,
// then the active one, then the newest first); null over none.
QLX_WIN32_API HWND WindowFromPoint(POINT so_Point);
// Where the pointer was when the input message last taken arrived (x in the low
// word, y in the high word).
QLX_WIN32_API DWORD GetMessagePos();
