// Files dropped from the file manager: a window that called DragAcceptFiles
// gets WM_DROPFILES (posted, wParam the HDROP) when local files are
// dropped on it or on a child that does not take drops itself. Only
// file:// URLs of this machine count: a drop holding none (a web link, a
// text) is refused at the edge, and no message comes. A window that never
// called DragAcceptFiles (or called it with FALSE) is never offered drops.
//
// The HDROP holds the paths (POSIX, any length) and the point of the drop
// in the client coordinates of the window that gets it. The receiver reads
// it with DragQueryFile and DragQueryPoint and frees it with DragFinish; a
// freed or never-given handle is refused (0 or FALSE).
//
// DragQueryFile(h, 0xFFFFFFFF, ...) answers the number of paths; with a
// null buffer the length of path i in characters (W) or bytes (A, the
// system ANSI code page), terminator not counted; else it copies at most
// n_Max - 1 of them and a terminator and answers the number copied.
//
// GUI thread only.
#pragma once

#include "Platform/Win32/Types.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/Win32Export.h"

struct HDROP__;
using HDROP = HDROP__*;

constexpr UINT WM_DROPFILES = 0x0233;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;

QLX_WIN32_API void DragAcceptFiles(HWND h_Window, BOOL b_Accept);
QLX_WIN32_API UINT DragQueryFileW(HDROP h_Drop, UINT n_File, WCHAR* qu_Path, UINT n_Max);
QLX_WIN32_API UINT DragQueryFileA(HDROP h_Drop, UINT n_File, char* qc_Path, UINT n_Max);
// The point of the drop; TRUE when it is in the client area.
QLX_WIN32_API BOOL DragQueryPoint(HDROP h_Drop, POINT* pso_Point);
QLX_WIN32_API void DragFinish(HDROP h_Drop);
