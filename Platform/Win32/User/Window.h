// Windows: classes, creation and destruction, procedures and subclassing,
// the data of a window, geometry and showing.
//
// A window is a record in the layer's window table; HWND is its opaque key.
// Every call looks the handle up first: a null, stale, destroyed or foreign
// handle (one of another kind, or never given out) is refused with
// ERROR_INVALID_WINDOW_HANDLE, never dereferenced. Handles are not reused
// while the process runs. Only the GUI thread calls these (IsWindow and
// PostMessage may be called from any thread).
//
// Creation sends WM_NCCREATE (FALSE fails it), WM_CREATE (-1 fails it and
// destroys the window), WM_SIZE and WM_MOVE, and for a window made visible
// WM_SHOWWINDOW, in that order; a failed creation answers null.
// DestroyWindow destroys the owned windows first, sends WM_DESTROY to the
// window and then to its children, then WM_NCDESTROY to the children and
// last to the window; after that the handle is stale and every message
// still posted for it is dropped. A procedure may delete the object behind
// the window at WM_NCDESTROY: the layer touches nothing of it afterwards.
//
// Geometry: a child's window rectangle is in its parent's client
// coordinates, a top-level one's in screen coordinates; the client area is
// the window less its frame (WS_BORDER 1, WS_EX_CLIENTEDGE 2, a thick frame
// SM_CXFRAME, a caption SM_CYCAPTION) and its shown scroll bars
// (ScrollBar.h). A frame style changed with SetWindowLongPtr takes effect
// with SetWindowPos(SWP_FRAMECHANGED).
#pragma once

#include "Platform/Win32/LastError.h"
#include "Platform/Win32/Types.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/Win32Export.h"

// Error codes of the window calls (GetLastError).
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_GLOBALCLASS = 0x4000;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

// Extended window styles.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
// A top-level window that a click never activates (WM_MOUSEACTIVATE answers
// MA_NOACTIVATE). Without a caption it is also one the desktop's window
// manager leaves alone: shown where it is put, above the other windows,
// even past the edges of its owner (a combo box's dropped list).
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

// A default position or size for a top-level window.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// GetWindowLongPtr indexes (0 and up: the window's extra bytes).
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
// GetClassLongPtr indexes (0 and up: the class's extra bytes).
constexpr int GCLP_HBRBACKGROUND = -10;
constexpr int GCLP_HCURSOR = -12;
constexpr int GCL_STYLE = -26;
constexpr int GCLP_WNDPROC = -24;
constexpr int GCL_CBWNDEXTRA = -18;
constexpr int GCL_CBCLSEXTRA = -20;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// SetWindowPos flags and insert-after values.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

// A class brush may be a system colour index + 1 instead of a brush.
struct WNDCLASSEXW
{
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;  // bytes, rounded up to pointer-sized words
  int cbWndExtra;  // bytes, rounded up to pointer-sized words
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const WCHAR* lpszMenuName;
  const WCHAR* lpszClassName;
  HICON hIconSm;
};
struct WNDCLASSEXA
{
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
  HICON hIconSm;
};
struct WNDCLASSW
{
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const WCHAR* lpszMenuName;
  const WCHAR* lpszClassName;
};
struct WNDCLASSA
{
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  const char* lpszMenuName;
  const char* lpszClassName;
};

// WM_NCCREATE's and WM_CREATE's lParam.
struct CREATESTRUCTW
{
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  const WCHAR* lpszName;
  const WCHAR* lpszClass;
  DWORD dwExStyle;
};

struct WINDOWPLACEMENT
{
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};

using ATOM = WORD;
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

// Classes, per instance (a CS_GLOBALCLASS class serves every instance).
// The answer is the class's atom, or 0: ERROR_CLASS_ALREADY_EXISTS for a
// name the instance (or a global class) already has, ERROR_INVALID_PARAMETER
// for no procedure, no name or negative extra bytes.
QLX_WIN32_API ATOM RegisterClassExW(const WNDCLASSEXW* pso_Class);
QLX_WIN32_API ATOM RegisterClassExA(const WNDCLASSEXA* pso_Class);
QLX_WIN32_API ATOM RegisterClassW(const WNDCLASSW* pso_Class);
QLX_WIN32_API ATOM RegisterClassA(const WNDCLASSA* pso_Class);
// FALSE (ERROR_CLASS_DOES_NOT_EXIST) for an unknown class, FALSE with
// ERROR_CLASS_HAS_WINDOWS while windows of it exist.
QLX_WIN32_API BOOL UnregisterClassW(const WCHAR* qcuz_Class, HINSTANCE h_Instance);
QLX_WIN32_API BOOL GetClassInfoExW(HINSTANCE h_Instance, const WCHAR* qcuz_Class, WNDCLASSEXW* pso_Class);
QLX_WIN32_API ULONG_PTR GetClassLongPtrW(HWND h_Window, int i_Index);
QLX_WIN32_API ULONG_PTR SetClassLongPtrW(HWND h_Window, int i_Index, LONG_PTR i_Value);
QLX_WIN32_API int GetClassNameW(HWND h_Window, WCHAR* qu_Name, int i_Max);

// Creation. For a child (WS_CHILD) h_Menu is its id; for a top-level window
// h_Parent is its owner. Null on failure: ERROR_CLASS_DOES_NOT_EXIST,
// ERROR_INVALID_WINDOW_HANDLE for a stale parent, ERROR_TLW_WITH_WSCHILD for
// a child without a parent, or a creation the procedure refused.
QLX_WIN32_API HWND CreateWindowExW(DWORD n_ExStyle, const WCHAR* qcuz_Class, const WCHAR* qcuz_Name, DWORD n_Style,
                                   int x, int y, int cx, int cy, HWND h_Parent, HMENU h_Menu, HINSTANCE h_Instance,
                                   void* pv_Param);
QLX_WIN32_API HWND CreateWindowExA(DWORD n_ExStyle, const char* qccz_Class, const char* qccz_Name, DWORD n_Style, int x,
                                   int y, int cx, int cy, HWND h_Parent, HMENU h_Menu, HINSTANCE h_Instance,
                                   void* pv_Param);
QLX_WIN32_API BOOL DestroyWindow(HWND h_Window);
// TRUE for a live window; any thread.
QLX_WIN32_API BOOL IsWindow(HWND h_Window);

// Procedures.
QLX_WIN32_API LRESULT DefWindowProcW(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l);
inline LRESULT DefWindowProc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  return DefWindowProcW(h_Window, n_Message, w, l);
}
QLX_WIN32_API LRESULT CallWindowProcW(WNDPROC pf_Proc, HWND h_Window, UINT n_Message, WPARAM w, LPARAM l);
inline LRESULT CallWindowProc(WNDPROC pf_Proc, HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  return CallWindowProcW(pf_Proc, h_Window, n_Message, w, l);
}

// The window's data: GWLP_* or a byte offset of an extra word (a multiple of
// the pointer size below cbWndExtra). 0 with ERROR_INVALID_INDEX for an
// index out of range. Setting answers the previous value (the previous
// procedure for GWLP_WNDPROC, which a subclass calls on with CallWindowProc).
QLX_WIN32_API LONG_PTR GetWindowLongPtrW(HWND h_Window, int i_Index);
QLX_WIN32_API LONG_PTR SetWindowLongPtrW(HWND h_Window, int i_Index, LONG_PTR i_Value);
inline LONG_PTR GetWindowLongPtr(HWND h_Window, int i_Index)
{
  return GetWindowLongPtrW(h_Window, i_Index);
}
inline LONG_PTR SetWindowLongPtr(HWND h_Window, int i_Index, LONG_PTR i_Value)
{
  return SetWindowLongPtrW(h_Window, i_Index, i_Value);
}
// Properties by name (compared exactly); a window keeps them until destroyed.
QLX_WIN32_API BOOL SetPropW(HWND h_Window, const WCHAR* qcuz_Name, HANDLE h_Data);
QLX_WIN32_API HANDLE GetPropW(HWND h_Window, const WCHAR* qcuz_Name);
QLX_WIN32_API HANDLE RemovePropW(HWND h_Window, const WCHAR* qcuz_Name);

// Text (WM_SETTEXT and WM_GETTEXT to the window).
QLX_WIN32_API BOOL SetWindowTextW(HWND h_Window, const WCHAR* qcuz_Text);
QLX_WIN32_API BOOL SetWindowTextA(HWND h_Window, const char* qccz_Text);
QLX_WIN32_API int GetWindowTextW(HWND h_Window, WCHAR* qu_Text, int i_Max);
QLX_WIN32_API int GetWindowTextLengthW(HWND h_Window);

// Relations. GetParent answers a child's parent or a top-level window's
// owner (null for neither).
QLX_WIN32_API HWND GetParent(HWND h_Window);
QLX_WIN32_API HWND GetDlgItem(HWND h_Parent, int i_Id);
QLX_WIN32_API int GetDlgCtrlID(HWND h_Window);
QLX_WIN32_API LRESULT SendDlgItemMessageW(HWND h_Parent, int i_Id, UINT n_Message, WPARAM w, LPARAM l);
// Calls pf_Enum for every descendant, depth first, top of the z-order
// first, until it answers FALSE. Windows made or destroyed meanwhile are
// seen or skipped soundly.
QLX_WIN32_API BOOL EnumChildWindows(HWND h_Parent, WNDENUMPROC pf_Enum, LPARAM l);
QLX_WIN32_API BOOL IsChild(HWND h_Parent, HWND h_Window);
// The desktop: the primary screen; it has no procedure and is never destroyed.
QLX_WIN32_API HWND GetDesktopWindow();

// Geometry.
QLX_WIN32_API BOOL GetClientRect(HWND h_Window, RECT* pso_Rect);
QLX_WIN32_API BOOL GetWindowRect(HWND h_Window, RECT* pso_Rect);
QLX_WIN32_API BOOL ScreenToClient(HWND h_Window, POINT* pso_Point);
QLX_WIN32_API BOOL ClientToScreen(HWND h_Window, POINT* pso_Point);
// Maps n_Count points from h_From's client coordinates to h_To's (null: the
// screen); answers the offset, x in the low word and y in the high word.
QLX_WIN32_API int MapWindowPoints(HWND h_From, HWND h_To, POINT* pso_Points, UINT n_Count);
QLX_WIN32_API BOOL MoveWindow(HWND h_Window, int x, int y, int cx, int cy, BOOL b_Repaint);
QLX_WIN32_API BOOL SetWindowPos(HWND h_Window, HWND h_InsertAfter, int x, int y, int cx, int cy, UINT n_Flags);
QLX_WIN32_API BOOL GetWindowPlacement(HWND h_Window, WINDOWPLACEMENT* pso_Placement);
QLX_WIN32_API BOOL SetWindowPlacement(HWND h_Window, const WINDOWPLACEMENT* pso_Placement);

// Showing and state. ShowWindow answers whether the window was visible.
QLX_WIN32_API BOOL ShowWindow(HWND h_Window, int i_Command);
QLX_WIN32_API BOOL IsWindowVisible(HWND h_Window);
QLX_WIN32_API BOOL IsIconic(HWND h_Window);
QLX_WIN32_API BOOL IsZoomed(HWND h_Window);
// Answers whether the window was disabled before.
QLX_WIN32_API BOOL EnableWindow(HWND h_Window, BOOL b_Enable);
QLX_WIN32_API BOOL IsWindowEnabled(HWND h_Window);
QLX_WIN32_API BOOL SetForegroundWindow(HWND h_Window);
QLX_WIN32_API HWND GetForegroundWindow();
QLX_WIN32_API HWND GetActiveWindow();

// The names without a character-set suffix are the wide calls.
inline ATOM RegisterClassEx(const WNDCLASSEXW* pso_Class)
{
  return RegisterClassExW(pso_Class);
}
inline ATOM RegisterClass(const WNDCLASSW* pso_Class)
{
  return RegisterClassW(pso_Class);
}
inline HWND CreateWindowEx(DWORD n_ExStyle, const WCHAR* qcuz_Class, const WCHAR* qcuz_Name, DWORD n_Style, int x,
                           int y, int cx, int cy, HWND h_Parent, HMENU h_Menu, HINSTANCE h_Instance, void* pv_Param)
{
  return CreateWindowExW(n_ExStyle, qcuz_Class, qcuz_Name, n_Style, x, y, cx, cy, h_Parent, h_Menu, h_Instance,
                         pv_Param);
}
inline BOOL SetWindowText(HWND h_Window, const WCHAR* qcuz_Text)
{
  return SetWindowTextW(h_Window, qcuz_Text);
}
inline int GetWindowText(HWND h_Window, WCHAR* qu_Text, int i_Max)
{
  return GetWindowTextW(h_Window, qu_Text, i_Max);
}
inline int GetWindowTextLength(HWND h_Window)
{
  return GetWindowTextLengthW(h_Window);
}
inline BOOL SetProp(HWND h_Window, const WCHAR* qcuz_Name, HANDLE h_Data)
{
  return SetPropW(h_Window, qcuz_Name, h_Data);
}
inline HANDLE GetProp(HWND h_Window, const WCHAR* qcuz_Name)
{
  return GetPropW(h_Window, qcuz_Name);
}
inline HANDLE RemoveProp(HWND h_Window, const WCHAR* qcuz_Name)
{
  return RemovePropW(h_Window, qcuz_Name);
}
inline LRESULT SendDlgItemMessage(HWND h_Parent, int i_Id, UINT n_Message, WPARAM w, LPARAM l)
{
  return SendDlgItemMessageW(h_Parent, i_Id, n_Message, w, l);
}
inline ULONG_PTR GetClassLongPtr(HWND h_Window, int i_Index)
{
  return GetClassLongPtrW(h_Window, i_Index);
}
inline ULONG_PTR SetClassLongPtr(HWND h_Window, int i_Index, LONG_PTR i_Value)
{
  return SetClassLongPtrW(h_Window, i_Index, i_Value);
}
