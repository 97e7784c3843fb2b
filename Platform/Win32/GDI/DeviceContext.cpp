// Memory device contexts and the state every DC keeps: selected objects,
// colours, modes, brush origin, current position and clip.
#include "Platform/Win32/GDI/DrawLog.h"
#include "Platform/Win32/GDI/GdiInt.h"
#include "Platform/Win32/Surface.h"

namespace
{
CT_GdiDc* spco_Dc(HDC h_Dc)
{
  return spo_Find<CT_GdiDc>(h_Dc);
}

// The region kind of a clip.
int si_RegionKind(const QRegion& ro)
{
  return ro.isEmpty() ? NULLREGION : ro.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The DC's drawable area before a clip change: its clip, or its whole surface.
QRegion so_CurrentClip(CT_GdiDc& ro_Dc)
{
  if (ro_Dc.m_so_State.b_Clipped)
    return ro_Dc.m_so_State.o_Clip;
  bool b_Mono = false;
  QImage* pco = ro_Dc.pco_GetSurface(&b_Mono);
  return pco ? QRegion(pco->rect()) : QRegion();
}

// b_Clipped is kept apart from the region because an empty clip (nothing may be drawn) differs
// from no clip at all (the whole surface).
int si_SetClip(CT_GdiDc& ro_Dc, QRegion o_Clip)
{
  ro_Dc.m_so_State.b_Clipped = true;
  ro_Dc.m_so_State.o_Clip = std::move(o_Clip);
  return si_RegionKind(ro_Dc.m_so_State.o_Clip);
}
}  // namespace

// Finds the surface afresh on each call: the window's for a window DC, the selected bitmap's image
// for a memory DC. Null means there is no window or bitmap, and the flag is then false, so callers
// may read it without testing the pointer.
QImage* CT_GdiDc::pco_GetSurface(bool* pb_Monochrome)
{
  *pb_Monochrome = false;
  if (!m_b_Memory)
    return m_h_Window ? QLX_GetWindowSurface(m_h_Window) : nullptr;
  CT_GdiBitmap* pco = spo_Find<CT_GdiBitmap>(m_so_State.h_Bitmap);
  if (pco == nullptr)
    return nullptr;
  *pb_Monochrome = pco->m_i_BitsPixel == 1;
  return &pco->ro_Image();
}

void CT_GdiDc::v_SurfaceChanged(const QRect& ro_Changed)
{
  if (ro_Changed.isEmpty())
    return;
  if (!m_b_Memory)
  {
    if (m_h_Window)
      QLX_SurfaceChanged(m_h_Window,
                         RECT{ro_Changed.left(), ro_Changed.top(), ro_Changed.right() + 1, ro_Changed.bottom() + 1});
  }
  else if (CT_GdiBitmap* pco = spo_Find<CT_GdiBitmap>(m_so_State.h_Bitmap))
    pco->v_Changed();
}

// The reference DC is ignored. The default state goes through sv_AdoptState, as the changes made
// by SelectObject and RestoreDC do, instead of being assigned directly.
HDC CreateCompatibleDC(HDC)
{
  auto pco = std::make_unique<CT_GdiDc>();
  CT_GdiDc& ro = *pco;
  sv_AdoptState(ro, st_DcState());
  return sh_AddDc(std::move(pco));
}

BOOL DeleteDC(HDC h_Dc)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  if (pco == nullptr)
    return FALSE;
  // A window's DC goes back with ReleaseDC (or EndPaint), never here.
  if (!pco->m_b_Memory)
  {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  sv_ReleaseSelections(*pco);
  // The owned bitmap's handle is read before the DC is removed, because pco must not be used after
  // that. The bitmap is deleted last, once the DC's selections have been released.
  HBITMAP h_Owned = pco->m_h_OwnedBitmap;
  sv_RemoveObject(h_Dc);
  if (h_Owned)
    DeleteObject(h_Owned);
  return TRUE;
}

int SaveDC(HDC h_Dc)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  if (pco == nullptr)
    return 0;
  // Pushes a copy of the state and answers the new depth. Levels therefore count from 1, which
  // leaves 0 free to mean failure.
  pco->m_aso_Saved.push_back(pco->m_so_State);
  return static_cast<int>(pco->m_aso_Saved.size());
}

BOOL RestoreDC(HDC h_Dc, int i_SavedDc)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  if (pco == nullptr)
    return FALSE;
  int i_Depth = static_cast<int>(pco->m_aso_Saved.size());
  // Negative values count back from the newest level: with three saved, -1 is level 3 and -3 is
  // level 1. Positive values name the level itself.
  int i_Target = i_SavedDc < 0 ? i_Depth + i_SavedDc + 1 : i_SavedDc;
  if (i_SavedDc == 0 || i_Target < 1 || i_Target > i_Depth)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Copied out first, since the resize destroys this entry along with all newer ones. Restoring
  // level 2 of 3 leaves one saved state.
  st_DcState so_State = pco->m_aso_Saved[static_cast<size_t>(i_Target - 1)];
  pco->m_aso_Saved.resize(static_cast<size_t>(i_Target - 1));
  sv_AdoptState(*pco, std::move(so_State));
  return TRUE;
}

// Changes a copy of the state and adopts it only at the end, so a refused object leaves the DC as
// it was. Answers the handle replaced, which callers select again to undo the change.
HGDIOBJ SelectObject(HDC h_Dc, HGDIOBJ h_Object)
{
  CT_GdiDc* pco_Dc = spco_Dc(h_Dc);
  CT_GdiObject* pco = pco_Dc ? spco_FindAny(h_Object) : nullptr;
  if (pco == nullptr)
    return nullptr;
  st_DcState so_New = pco_Dc->m_so_State;
  HGDIOBJ h_Old = nullptr;
  switch (pco->m_eo_Kind)
  {
  case et_GdiKind::et_Pen:
    h_Old = so_New.h_Pen, so_New.h_Pen = static_cast<HPEN>(h_Object);
    break;
  case et_GdiKind::et_Brush:
    h_Old = so_New.h_Brush, so_New.h_Brush = static_cast<HBRUSH>(h_Object);
    break;
  case et_GdiKind::et_Font:
    h_Old = so_New.h_Font, so_New.h_Font = static_cast<HFONT>(h_Object);
    break;
  case et_GdiKind::et_Palette:
    h_Old = so_New.h_Palette, so_New.h_Palette = static_cast<HPALETTE>(h_Object);
    break;
  case et_GdiKind::et_Bitmap:
  {
    auto* pco_Bitmap = static_cast<CT_GdiBitmap*>(pco);
    // Bitmaps go into memory DCs only, and into one DC at a time; selecting a bitmap again into
    // the DC that already holds it is allowed.
    if (!pco_Dc->m_b_Memory || (pco_Bitmap->m_h_SelectedInto && pco_Bitmap->m_h_SelectedInto != h_Dc))
    {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    h_Old = so_New.h_Bitmap;
    so_New.h_Bitmap = static_cast<HBITMAP>(h_Object);
    break;
  }
  case et_GdiKind::et_Region:
    // The result is a region kind cast to a handle, not an old object. It returns at once because
    // SelectClipRgn has already changed the DC's state, and adopting so_New, copied earlier, would
    // bring back the old clip.
    return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(h_Dc, static_cast<HRGN>(h_Object))));
  default:
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  sv_AdoptState(*pco_Dc, std::move(so_New));
  return h_Old;
}

HGDIOBJ GetCurrentObject(HDC h_Dc, UINT n_Type)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  if (pco == nullptr)
    return nullptr;
  const st_DcState& ro = pco->m_so_State;
  switch (n_Type)
  {
  case OBJ_PEN:
    return ro.h_Pen;
  case OBJ_BRUSH:
    return ro.h_Brush;
  case OBJ_FONT:
    return ro.h_Font;
  case OBJ_BITMAP:
    return ro.h_Bitmap;
  case OBJ_PAL:
    return ro.h_Palette;
  default:
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
}

// Only the low 24 bits are kept, so 0x02123456 is stored as 0x123456. A colour stored here thus
// never equals CLR_INVALID, the failure answer.
COLORREF SetTextColor(HDC h_Dc, COLORREF n_Colour)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  if (pco == nullptr)
    return CLR_INVALID;
  sv_Record(*pco, "SetTextColor %06X", n_Colour & 0xFFFFFF);
  return std::exchange(pco->m_so_State.n_TextColour, n_Colour & 0xFFFFFF);
}

COLORREF GetTextColor(HDC h_Dc)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  return pco ? pco->m_so_State.n_TextColour : CLR_INVALID;
}

// Beyond text, this colour steers sb_Transfer: white bits of a monochrome source take the
// destination DC's value, and a colour source drawn to monochrome turns white where it matches the
// source DC's value.
COLORREF SetBkColor(HDC h_Dc, COLORREF n_Colour)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  if (pco == nullptr)
    return CLR_INVALID;
  sv_Record(*pco, "SetBkColor %06X", n_Colour & 0xFFFFFF);
  return std::exchange(pco->m_so_State.n_BkColour, n_Colour & 0xFFFFFF);
}

COLORREF GetBkColor(HDC h_Dc)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  return pco ? pco->m_so_State.n_BkColour : CLR_INVALID;
}

int SetBkMode(HDC h_Dc, int i_Mode)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  if (pco == nullptr)
    return 0;
  if (i_Mode != OPAQUE && i_Mode != TRANSPARENT)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Both accepted modes are nonzero, so 0 can signal failure.
  return std::exchange(pco->m_so_State.i_BkMode, i_Mode);
}

int GetBkMode(HDC h_Dc)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  return pco ? pco->m_so_State.i_BkMode : 0;
}

UINT SetTextAlign(HDC h_Dc, UINT n_Align)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  if (pco == nullptr)
    return GDI_ERROR;
  return std::exchange(pco->m_so_State.n_TextAlign, n_Align);
}

UINT GetTextAlign(HDC h_Dc)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  return pco ? pco->m_so_State.n_TextAlign : GDI_ERROR;
}

BOOL SetBrushOrgEx(HDC h_Dc, int x, int y, POINT* pso_Old)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  if (pco == nullptr)
    return FALSE;
  // The old origin is optional here, whereas GetBrushOrgEx fails without a pointer to fill.
  if (pso_Old)
    *pso_Old = pco->m_so_State.so_BrushOrigin;
  pco->m_so_State.so_BrushOrigin = {x, y};
  return TRUE;
}

BOOL GetBrushOrgEx(HDC h_Dc, POINT* pso_Origin)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  if (pco == nullptr || pso_Origin == nullptr)
    return FALSE;
  *pso_Origin = pco->m_so_State.so_BrushOrigin;
  return TRUE;
}

// MM_TEXT is the only mode accepted, so the previous mode is MM_TEXT too and nothing needs
// storing.
int SetMapMode(HDC h_Dc, int i_Mode)
{
  if (spco_Dc(h_Dc) == nullptr)
    return 0;
  if (i_Mode != MM_TEXT)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return MM_TEXT;
}

int GetMapMode(HDC h_Dc)
{
  return spco_Dc(h_Dc) ? MM_TEXT : 0;
}

// Only zero spacing is accepted. Failure is 0x80000000 because 0 is the valid previous value.
int SetTextCharacterExtra(HDC h_Dc, int i_Extra)
{
  if (spco_Dc(h_Dc) == nullptr || i_Extra != 0)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return static_cast<int>(0x80000000u);
  }
  return 0;
}

int GetTextCharacterExtra(HDC h_Dc)
{
  return spco_Dc(h_Dc) ? 0 : static_cast<int>(0x80000000u);
}

BOOL MoveToEx(HDC h_Dc, int x, int y, POINT* pso_Old)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  if (pco == nullptr)
    return FALSE;
  if (pso_Old)
    *pso_Old = pco->m_so_State.so_Position;
  pco->m_so_State.so_Position = {x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC h_Dc, POINT* pso_Position)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  if (pco == nullptr || pso_Position == nullptr)
    return FALSE;
  *pso_Position = pco->m_so_State.so_Position;
  return TRUE;
}

namespace
{
int si_NumColors = 0;  // 0: a true-colour device (NUMCOLORS -1)
}  // namespace

// The setting is shared by all DCs, not kept per DC; 0 brings back the -1 answer.
void QLX_TESTING_ONLY_SetNumColors(int i_Colours)
{
  si_NumColors = i_Colours;
}

int GetDeviceCaps(HDC h_Dc, int i_Index)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  if (pco == nullptr)
    return 0;
  bool b_Mono = false;
  QImage* pco_Surface = pco->pco_GetSurface(&b_Mono);
  switch (i_Index)
  {
  case LOGPIXELSX:
  case LOGPIXELSY:
    return 96;
  case BITSPIXEL:
    // Depth follows the selected bitmap; a DC without a surface reports 32.
    return b_Mono ? 1 : 32;
  case PLANES:
    return 1;
  case NUMCOLORS:
    return si_NumColors != 0 ? si_NumColors : -1;
  case SIZEPALETTE:
    return 0;
  case RASTERCAPS:
    // RC_PALETTE is absent, in line with a SIZEPALETTE of 0, so callers see a device without a
    // palette.
    return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT;
  case HORZRES:
    // The size is that of the DC's own surface, so a memory DC reports its bitmap and not the
    // screen.
    return pco_Surface ? pco_Surface->width() : 0;
  case VERTRES:
    return pco_Surface ? pco_Surface->height() : 0;
  default:
    return 0;
  }
}

HRGN CreateRectRgn(int x1, int y1, int x2, int y2)
{
  auto pco = std::make_unique<CT_GdiRegion>();
  pco->m_o_Region = QRegion(so_ToQRectOf(x1, y1, x2, y2));
  return static_cast<HRGN>(sh_AddObject(std::move(pco)));
}

HRGN CreateRectRgnIndirect(const RECT* pso_Rect)
{
  if (pso_Rect == nullptr)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(pso_Rect->left, pso_Rect->top, pso_Rect->right, pso_Rect->bottom);
}

int SelectClipRgn(HDC h_Dc, HRGN h_Region)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  if (pco == nullptr)
    return ERROR;
  // A null region removes the clip, so it must be handled before the lookup, where a handle that
  // finds nothing is an error.
  if (h_Region == nullptr)
  {
    pco->m_so_State.b_Clipped = false;
    pco->m_so_State.o_Clip = QRegion();
    return SIMPLEREGION;
  }
  CT_GdiRegion* pco_Region = spo_Find<CT_GdiRegion>(h_Region);
  if (pco_Region == nullptr)
    return ERROR;
  // The region is passed by value: the DC keeps its own copy, and later changes to the caller's
  // region do not move the clip.
  return si_SetClip(*pco, pco_Region->m_o_Region);
}

int IntersectClipRect(HDC h_Dc, int x1, int y1, int x2, int y2)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  if (pco == nullptr)
    return ERROR;
  // On an unclipped DC this starts from the whole surface, and the result becomes an explicit clip
  // even if it is empty.
  return si_SetClip(*pco, so_CurrentClip(*pco).intersected(so_ToQRectOf(x1, y1, x2, y2)));
}

int ExcludeClipRect(HDC h_Dc, int x1, int y1, int x2, int y2)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  if (pco == nullptr)
    return ERROR;
  // Cutting a hole in the middle of a rectangle leaves several pieces and answers COMPLEXREGION;
  // cutting away everything answers NULLREGION.
  return si_SetClip(*pco, so_CurrentClip(*pco).subtracted(so_ToQRectOf(x1, y1, x2, y2)));
}

int GetClipBox(HDC h_Dc, RECT* pso_Rect)
{
  CT_GdiDc* pco = spco_Dc(h_Dc);
  if (pco == nullptr || pso_Rect == nullptr)
    return ERROR;
  QRegion o_Clip = so_CurrentClip(*pco);
  // An empty window clip means no restriction, so it must not be intersected. Only the local copy
  // is narrowed; the DC's own clip stays unchanged.
  if (!pco->m_o_WindowClip.isEmpty())
    o_Clip &= pco->m_o_WindowClip;
  QRect o = o_Clip.boundingRect();
  *pso_Rect = o.isEmpty() ? RECT{0, 0, 0, 0} : RECT{o.left(), o.top(), o.right() + 1, o.bottom() + 1};
  return si_RegionKind(o_Clip);
}

HPALETTE SelectPalette(HDC h_Dc, HPALETTE h_Palette, BOOL)
{
  return static_cast<HPALETTE>(SelectObject(h_Dc, h_Palette));
}

UINT RealizePalette(HDC h_Dc)
{
  // No palette entries are ever remapped, so success answers 0.
  return spco_Dc(h_Dc) ? 0 : GDI_ERROR;
}
