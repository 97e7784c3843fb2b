// Where a window meets Qt, for the layers above that put a stock Qt widget
// inside a window or look at the widget that shows it.
//
// GUI thread only. Null for a stale handle (ERROR_INVALID_WINDOW_HANDLE)
// and for the desktop. The widget belongs to the window: it is deleted when
// the window is destroyed, and its geometry, visibility and stacking follow
// the window's (change those through the window calls, not the widget).
#pragma once

#include "Platform/Win32/Types.h"
#include "Platform/Win32/Win32Export.h"

class QWidget;

QLX_WIN32_API QWidget* QLX_GetWindowWidget(HWND h_Window);

// Whether a person works in this application now, as the desktop says:
// what WM_ACTIVATEAPP last told the top-level windows. FALSE before the
// application has been active and, without a desktop (offscreen, minimal),
// always: nobody can work in it there. GUI thread only.
QLX_WIN32_API BOOL QLX_IsApplicationActive();
