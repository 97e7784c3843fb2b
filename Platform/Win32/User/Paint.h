// Painting: the update region of a window and WM_PAINT.
//
// Each window keeps an update region (client coordinates) and an erase
// flag. InvalidateRect adds to it, ValidateRect takes from it; while it is
// not empty and the window is showing, the queue produces one WM_PAINT for
// the window once nothing else is waiting (Messages.h). BeginPaint gives the
// region's bounding rectangle, erases first when asked (WM_ERASEBKGND, which
// DefWindowProc answers by filling with the class brush) and validates the
// whole region; EndPaint puts the painted surface on the screen. A window
// procedure that answers a dispatched WM_PAINT without touching the region
// (no BeginPaint, no ValidateRect, no new invalidation) has it validated
// for it, so it is not asked again and again. The device
// context in PAINTSTRUCT::hdc comes from the drawing layer's hook
// (Surface.h); it is null while none is installed.
//
// GUI thread only. A stale handle is refused (FALSE or null,
// ERROR_INVALID_WINDOW_HANDLE).
#pragma once

#include "Platform/Win32/Types.h"
#include "Platform/Win32/Win32Export.h"

struct PAINTSTRUCT
{
  HDC hdc;
  BOOL fErase;   // the background still has to be erased
  RECT rcPaint;  // bounding rectangle of what was invalid
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

// Null rectangle: the whole client area.
QLX_WIN32_API BOOL InvalidateRect(HWND h_Window, const RECT* pso_Rect, BOOL b_Erase);
QLX_WIN32_API BOOL ValidateRect(HWND h_Window, const RECT* pso_Rect);
// Sends WM_PAINT now when the update region is not empty.
QLX_WIN32_API BOOL UpdateWindow(HWND h_Window);
// The bounding rectangle of the update region (may be null); TRUE when it is
// not empty. b_Erase erases a pending background first.
QLX_WIN32_API BOOL GetUpdateRect(HWND h_Window, RECT* pso_Rect, BOOL b_Erase);
QLX_WIN32_API HDC BeginPaint(HWND h_Window, PAINTSTRUCT* pso_Paint);
QLX_WIN32_API BOOL EndPaint(HWND h_Window, const PAINTSTRUCT* pso_Paint);
