// The seam between the window layer and the drawing layer.
//
// Every window owns a backing image of its client area; the drawing layer
// draws into it (through the device context of BeginPaint or one it opens
// itself) and the window layer puts it on the screen. Only the GUI thread
// calls these. A stale handle is refused: the getter answers null.
#pragma once

#include "Platform/Win32/Types.h"
#include "Platform/Win32/Win32Export.h"

// The drawing surface of a window: the backing image its client area is drawn into.
class QImage;
// The backing image of h_Window's client area (32-bit ARGB premultiplied, client size), or null for a stale handle or a window of size 0. It lives until the window is resized or destroyed.
QLX_WIN32_API QImage* QLX_GetWindowSurface(HWND h_Window);
// Tells the window layer that r_Changed (client coordinates) of the surface was drawn outside WM_PAINT, so the screen is updated.
QLX_WIN32_API void QLX_SurfaceChanged(HWND h_Window, const RECT& r_Changed);

// The drawing layer's maker of paint device contexts. BeginPaint calls it
// with b_Open true and the update rectangle (client coordinates) and puts the
// answer in PAINTSTRUCT::hdc; EndPaint calls it again with b_Open false (the
// answer is ignored) so the drawing layer releases the context. With no hook
// installed BeginPaint's hdc is null.
using QLX_PaintDCHook = HDC (*)(HWND, const RECT& r_Update, bool b_Open);
// Installs pf_Hook (null: none) for every window of the process.
QLX_WIN32_API void QLX_SetPaintDCHook(QLX_PaintDCHook pf_Hook);
// The hook installed now (null: none).
QLX_WIN32_API QLX_PaintDCHook QLX_GetPaintDCHook();

// The drawing layer's reader of brush colours: the solid colour of h_Brush in
// *pn_Colour, or false for a stale handle or a brush without one colour.
// Erasing with a class brush uses it for brushes the window layer did not
// make (system colour brushes and the COLOR_* + 1 values it reads itself).
using QLX_BrushColourHook = bool (*)(HBRUSH h_Brush, COLORREF* pn_Colour);
// Installs pf_Hook (null: none) for the process.
QLX_WIN32_API void QLX_SetBrushColourHook(QLX_BrushColourHook pf_Hook);

// The window as the screen shows it (its frame, surface and children), for
// pictures and tests; a null image for a stale handle.
QLX_WIN32_API QImage QLX_GrabWindow(HWND h_Window);
