// Update regions, WM_PAINT and the surface behind each window.
#include "Platform/Win32/User/Paint.h"

#include "Platform/Win32/Surface.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/WindowTable.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace qlx_win32
{
namespace
{
// Tracks what each window still has to repaint and owns the drawing into the image behind it.
// Invalidation grows a window's update region, h_NextToPaint picks a showing window whose region
// is not empty, and BeginPaint hands out the region's bounds, has the background erased and then
// empties the region. EndPaint passes the painted rectangle on to the widget. Device contexts, and
// brush colours the system table lacks, come from two hooks that may be null. Messages sent on the
// way can destroy the window, so BeginPaint looks it up again before touching it.
QLX_PaintDCHook spf_PaintDCHook = nullptr;
QLX_BrushColourHook spf_BrushColourHook = nullptr;

QRegion o_ClientRegion(const st_Window& o_Window)
{
  const RECT so_Client = so_ClientRect(o_Window);
  return QRegion(0, 0, so_Client.right, so_Client.bottom);
}

QRect o_ToQRect(const RECT& so_Rect)
{
  return QRect(so_Rect.left, so_Rect.top, so_Rect.right - so_Rect.left, so_Rect.bottom - so_Rect.top);
}

RECT so_ToRect(const QRect& o_Rect)
{
  if (o_Rect.isEmpty())
    return RECT{0, 0, 0, 0};
  // A RECT excludes its right and bottom edges, while QRect::right() is left + width - 1: left 10
  // and width 5 must give 15, not 14.
  return RECT{o_Rect.left(), o_Rect.top(), o_Rect.left() + o_Rect.width(), o_Rect.top() + o_Rect.height()};
}

// The region a call names: the rectangle, or the whole client area for null.
QRegion o_Named(const st_Window& o_Window, const RECT* pso_Rect)
{
  return pso_Rect != nullptr ? QRegion(o_ToQRect(*pso_Rect)) : o_ClientRegion(o_Window);
}

// Sends WM_ERASEBKGND when the update region asks for it; true when the
// window erased.
bool b_Erase(HWND h_Window, HDC h_Dc)
{
  st_Window* pso_Window = pso_Peek(h_Window);
  if (pso_Window == nullptr || !pso_Window->b_Erase)
    return true;
  // Cleared before sending, so that a handler calling BeginPaint or GetUpdateRect does not set off
  // a second erase, and because the window may be gone afterwards.
  pso_Window->b_Erase = false;
  return SendMessageW(h_Window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(h_Dc), 0) != 0;
}
}  // namespace

void v_ResizeSurface(st_Window& o_Window)
{
  const RECT so_Client = so_ClientRect(o_Window);
  if (so_Client.right <= 0 || so_Client.bottom <= 0)
  {
    o_Window.pco_Surface.reset();
    return;
  }
  auto pco_New = std::make_unique<QImage>(so_Client.right, so_Client.bottom, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels; white covers whatever the old picture does not reach.
  // Growing from 100 to 120 wide leaves 20 white columns on the right.
  pco_New->fill(Qt::white);
  if (o_Window.pco_Surface != nullptr)
  {
    QPainter o_Painter(pco_New.get());
    o_Painter.setCompositionMode(QPainter::CompositionMode_Source);
    o_Painter.drawImage(0, 0, *o_Window.pco_Surface);
  }
  // Frees the old image, so a pointer from QLX_GetWindowSurface must not be kept across a resize.
  o_Window.pco_Surface = std::move(pco_New);
}

void v_Invalidate(st_Window& o_Window, const QRegion& o_Region, bool b_EraseToo)
{
  const QRegion o_Clipped = o_Region.intersected(o_ClientRegion(o_Window));
  if (o_Clipped.isEmpty())
    return;
  o_Window.o_Update += o_Clipped;
  // A pending erase is sticky: a later invalidation without one does not cancel it.
  o_Window.b_Erase = o_Window.b_Erase || b_EraseToo;
}

bool b_EraseWithClassBrush(st_Window& o_Window)
{
  const HBRUSH h_Brush = o_Window.pso_Class ? o_Window.pso_Class->h_Background : nullptr;
  COLORREF n_Colour = 0;
  if (h_Brush == nullptr || !(QLX_GetSystemBrushColour(h_Brush, &n_Colour) ||
                              (spf_BrushColourHook != nullptr && spf_BrushColourHook(h_Brush, &n_Colour))))
    return false;
  QImage* pco_Surface = QLX_GetWindowSurface(o_Window.h_Self);
  if (pco_Surface == nullptr)
    return true;
  QPainter o_Painter(pco_Surface);
  // The clip needs the update region intact, which is why BeginPaint empties it only after the
  // erase.
  o_Painter.setClipRegion(o_Window.o_Update);
  o_Painter.fillRect(pco_Surface->rect(), QColor(GetRValue(n_Colour), GetGValue(n_Colour), GetBValue(n_Colour)));
  v_UpdateWidget(o_Window, o_Window.o_Update.boundingRect());
  return true;
}

// The window to paint next among those passing the filter: one with an
// update region that is showing, parents before their children.
HWND h_NextToPaint(HWND h_Filter)
{
  // Only looks: the window stays a candidate until its region is emptied.
  for (const auto& [n_Key, pco_Window] : so_State().o_Windows)
    if (!pco_Window->o_Update.isEmpty() && b_MatchesFilter(pco_Window->h_Self, h_Filter) &&
        b_IsShowing(pco_Window->h_Self))
      return pco_Window->h_Self;
  return nullptr;
}
}  // namespace qlx_win32

using namespace qlx_win32;

QImage* QLX_GetWindowSurface(HWND h_Window)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return nullptr;
  if (pso_Window->pco_Surface == nullptr)
    v_ResizeSurface(*pso_Window);
  return pso_Window->pco_Surface.get();
}

void QLX_SurfaceChanged(HWND h_Window, const RECT& so_Changed)
{
  if (st_Window* pso_Window = pso_Find(h_Window))
    v_UpdateWidget(*pso_Window, o_ToQRect(so_Changed));
}

QImage QLX_GrabWindow(HWND h_Window)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr || pso_Window->pco_Widget == nullptr)
    return QImage();
  // The grab renders child widgets too, so it can show more than this window's own surface.
  return pso_Window->pco_Widget->grab().toImage();
}

void QLX_SetPaintDCHook(QLX_PaintDCHook pf_Hook)
{
  spf_PaintDCHook = pf_Hook;
}

QLX_PaintDCHook QLX_GetPaintDCHook()
{
  return spf_PaintDCHook;
}

void QLX_SetBrushColourHook(QLX_BrushColourHook pf_Hook)
{
  spf_BrushColourHook = pf_Hook;
}

BOOL InvalidateRect(HWND h_Window, const RECT* pso_Rect, BOOL b_EraseToo)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return FALSE;
  v_Invalidate(*pso_Window, o_Named(*pso_Window, pso_Rect), b_EraseToo != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND h_Window, const RECT* pso_Rect)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return FALSE;
  pso_Window->o_Update -= o_Named(*pso_Window, pso_Rect);
  // After a partial validation the rest keeps its pending erase.
  if (pso_Window->o_Update.isEmpty())
    pso_Window->b_Erase = false;
  return TRUE;
}

BOOL UpdateWindow(HWND h_Window)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return FALSE;
  // Goes straight to the procedure, past the queue. A hidden window keeps its region for later,
  // and the call still returns TRUE.
  if (!pso_Window->o_Update.isEmpty() && b_IsShowing(h_Window))
    SendMessageW(h_Window, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL GetUpdateRect(HWND h_Window, RECT* pso_Rect, BOOL b_EraseNow)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return FALSE;
  // Taken before the erase, whose handler may change the region; the result describes this earlier
  // state.
  const QRect o_Bounds = pso_Window->o_Update.boundingRect();
  if (pso_Rect != nullptr)
    *pso_Rect = so_ToRect(o_Bounds);
  if (b_EraseNow && !o_Bounds.isEmpty())
    b_Erase(h_Window, nullptr);
  return o_Bounds.isEmpty() ? FALSE : TRUE;
}

HDC BeginPaint(HWND h_Window, PAINTSTRUCT* pso_Paint)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr || pso_Paint == nullptr)
    return nullptr;
  *pso_Paint = PAINTSTRUCT{};
  pso_Paint->rcPaint = so_ToRect(pso_Window->o_Update.boundingRect());
  // Fetched before the erase, because WM_ERASEBKGND carries this device context.
  pso_Paint->hdc = spf_PaintDCHook != nullptr ? spf_PaintDCHook(h_Window, pso_Paint->rcPaint, true) : nullptr;
  pso_Paint->fErase = b_Erase(h_Window, pso_Paint->hdc) ? FALSE : TRUE;
  if ((pso_Window = pso_Peek(h_Window)) != nullptr)
  {
    // This also drops whatever the erase handler invalidated.
    pso_Window->o_Update = QRegion();
    pso_Window->b_Erase = false;
  }
  return pso_Paint->hdc;
}

BOOL EndPaint(HWND h_Window, const PAINTSTRUCT* pso_Paint)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr || pso_Paint == nullptr)
    return FALSE;
  if (spf_PaintDCHook != nullptr)
    spf_PaintDCHook(h_Window, pso_Paint->rcPaint, false);
  // The update region was emptied in BeginPaint, so rcPaint is what still tells which part to
  // show.
  if ((pso_Window = pso_Peek(h_Window)) != nullptr)
    v_UpdateWidget(*pso_Window, o_ToQRect(pso_Paint->rcPaint));
  return TRUE;
}
