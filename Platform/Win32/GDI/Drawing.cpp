// Fills, frames, lines, edges, inversions and pixels.
#include "Platform/Win32/GDI/Raster.h"
#include "Platform/Win32/User/SystemTables.h"

#include <string>

namespace
{

// The drawing calls here share one path: find the device context by handle, write a text record of
// the call, then wrap the context in a CT_Raster and hand v_Apply a callback that picks each
// pixel's colour. The callback gets the position and the old colour, and CLR_INVALID as its answer
// leaves the pixel alone. Brush fills, borders and lines are built on that callback by the helpers
// in this namespace. The record comes before the drawing, so it also appears when nothing ends up
// painted; GetPixel, which only reads, records nothing.
std::string so_Describe(const CT_GdiBrush& ro, const st_DcState& ro_State)
{
  char ac[64];
  switch (ro.m_eo_Style)
  {
  case CT_GdiBrush::et_Solid:
    std::snprintf(ac, sizeof ac, "solid:%06X", ro.m_n_Colour);
    break;
  case CT_GdiBrush::et_Null:
    std::snprintf(ac, sizeof ac, "null");
    break;
  case CT_GdiBrush::et_Hatch:
    std::snprintf(ac, sizeof ac, "hatch:%06X", ro.m_n_Colour);
    break;
  case CT_GdiBrush::et_Pattern:
    // A monochrome pattern has no colours of its own, so its text names the DC's text and
    // background colours. Both pattern forms add the brush origin, since it shifts the tiles.
    if (ro.m_b_Monochrome)
      std::snprintf(ac, sizeof ac, "pattern:%06X/%06X@%d,%d", ro_State.n_TextColour, ro_State.n_BkColour,
                    ro_State.so_BrushOrigin.x, ro_State.so_BrushOrigin.y);
    else
      std::snprintf(ac, sizeof ac, "pattern:colour@%d,%d", ro_State.so_BrushOrigin.x, ro_State.so_BrushOrigin.y);
    break;
  }
  return ac;
}

// The colour is worked out per pixel from its position and the DC's state, so hatches and patterns
// line up across separate calls. That lets FrameRect paint its border in pieces without a seam.
void sv_FillWithBrush(CT_Raster& ro_Raster, const QRect& ro_Area, const CT_GdiBrush& ro_Brush)
{
  const st_DcState& ro_State = ro_Raster.ro_State();
  ro_Raster.v_Apply(ro_Area, [&](int x, int y, COLORREF) { return sn_BrushPixel(ro_Brush, ro_State, x, y); });
}

void sv_FillColour(CT_Raster& ro_Raster, const QRect& ro_Area, COLORREF n_Colour)
{
  ro_Raster.v_Apply(ro_Area, [&](int, int, COLORREF) { return n_Colour; });
}

// A line from (x0, y0) to (x1, y1) without its end point, in the pen: a
// pen wider than 1 pixel puts a square of its width on every point; dots
// and dashes leave gaps, filled with the background colour in OPAQUE mode.
void sv_Line(CT_Raster& ro_Raster, const CT_GdiPen& ro_Pen, int x0, int y0, int x1, int y1)
{
  if (ro_Pen.m_i_Style == PS_NULL)
    return;
  const st_DcState& ro_State = ro_Raster.ro_State();
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // Bresenham's algorithm with dy kept negative, which serves all directions. From (0,0) to (3,1):
  // dx=3, dy=-1 and the error starts at 2; the points painted are (0,0), (1,0) and (2,1), and the
  // loop ends on reaching (3,1).
  int i_Error = dx + dy;
  // An odd width is centred on the point: 3 gives a half of 1 and covers x-1 to x+1. An even width
  // has its extra pixel to the right and below: 2 gives a half of 0 and covers x and x+1.
  int i_Half = (ro_Pen.m_i_Width - 1) / 2;
  // The test comes before the painting, so the end point stays out and a line of no length paints
  // nothing. The counter starts at 0 in each call, so dots and dashes begin afresh on every
  // segment of a Polyline or side of a Rectangle.
  for (int n = 0; x0 != x1 || y0 != y1; ++n)
  {
    // Dots alternate one step on and one off; dashes run six steps on and two off.
    bool b_On = ro_Pen.m_i_Style == PS_DOT ? n % 2 == 0 : ro_Pen.m_i_Style == PS_DASH ? n % 8 < 6 : true;
    COLORREF n_Colour = b_On ? ro_Pen.m_n_Colour : ro_State.i_BkMode == OPAQUE ? ro_State.n_BkColour : CLR_INVALID;
    if (n_Colour != CLR_INVALID)
      sv_FillColour(ro_Raster, QRect(x0 - i_Half, y0 - i_Half, ro_Pen.m_i_Width, ro_Pen.m_i_Width), n_Colour);
    // Both tests below must use the error as it was before either step. Doubling it once here lets
    // x and y both move in one pass, which makes a diagonal step.
    int i_Twice = 2 * i_Error;
    if (i_Twice >= dy)
      i_Error += dy, x0 += sx;
    if (i_Twice <= dx)
      i_Error += dx, y0 += sy;
  }
}

// The brush of a FillRect argument.
const CT_GdiBrush* spcco_Brush(HBRUSH h_Brush)
{
  return spo_Find<CT_GdiBrush>(h_Brush);
}

// Draws a border of a rectangle: left and top in one colour, right and
// bottom in another (those take the top-right and bottom-left corners).
void sv_Border(CT_Raster& ro_Raster, const RECT& r, UINT n_Flags, COLORREF n_TopLeft, COLORREF n_BottomRight)
{
  if (n_Flags & BF_LEFT)
    sv_FillColour(ro_Raster, QRect(r.left, r.top, 1, r.bottom - r.top - 1), n_TopLeft);
  if (n_Flags & BF_TOP)
    sv_FillColour(ro_Raster, QRect(r.left, r.top, r.right - r.left - 1, 1), n_TopLeft);
  if (n_Flags & BF_RIGHT)
    sv_FillColour(ro_Raster, QRect(r.right - 1, r.top, 1, r.bottom - r.top), n_BottomRight);
  if (n_Flags & BF_BOTTOM)
    sv_FillColour(ro_Raster, QRect(r.left, r.bottom - 1, r.right - r.left, 1), n_BottomRight);
}

// Moves in only the sides that have a border flag, so the next ring or the middle fill reaches the
// rectangle's edge where no border was drawn.
void sv_Deflate(RECT& r, UINT n_Flags)
{
  r.left += (n_Flags & BF_LEFT) ? 1 : 0;
  r.top += (n_Flags & BF_TOP) ? 1 : 0;
  r.right -= (n_Flags & BF_RIGHT) ? 1 : 0;
  r.bottom -= (n_Flags & BF_BOTTOM) ? 1 : 0;
}
}  // namespace

int FillRect(HDC h_Dc, const RECT* pso_Rect, HBRUSH h_Brush)
{
  CT_GdiDc* pco_Dc = spo_Find<CT_GdiDc>(h_Dc);
  // The brush is looked up only once the DC is known, so a bad DC handle ends the call before the
  // brush handle is examined.
  const CT_GdiBrush* pcco_Brush = pco_Dc ? spcco_Brush(h_Brush) : nullptr;
  if (pcco_Brush == nullptr || pso_Rect == nullptr)
    return 0;
  sv_Record(*pco_Dc, "FillRect %d,%d,%d,%d %s", pso_Rect->left, pso_Rect->top, pso_Rect->right, pso_Rect->bottom,
            so_Describe(*pcco_Brush, pco_Dc->m_so_State).c_str());
  CT_Raster o_Raster(*pco_Dc);
  sv_FillWithBrush(o_Raster, so_ToQRect(*pso_Rect), *pcco_Brush);
  return 1;
}

int FrameRect(HDC h_Dc, const RECT* pso_Rect, HBRUSH h_Brush)
{
  CT_GdiDc* pco_Dc = spo_Find<CT_GdiDc>(h_Dc);
  const CT_GdiBrush* pcco_Brush = pco_Dc ? spcco_Brush(h_Brush) : nullptr;
  if (pcco_Brush == nullptr || pso_Rect == nullptr)
    return 0;
  const RECT& r = *pso_Rect;
  sv_Record(*pco_Dc, "FrameRect %d,%d,%d,%d %s", r.left, r.top, r.right, r.bottom,
            so_Describe(*pcco_Brush, pco_Dc->m_so_State).c_str());
  // An empty or inverted rectangle is recorded and counts as success, but paints nothing.
  if (r.right <= r.left || r.bottom <= r.top)
    return 1;
  CT_Raster o_Raster(*pco_Dc);
  // The rectangle minus its inside leaves a ring one pixel wide, split into rectangles that do not
  // overlap. For 0,0,4,3 the inside is 1,1,3,2, so 10 of the 12 pixels are painted.
  QRegion o_Frame = QRegion(so_ToQRect(r)).subtracted(so_ToQRectOf(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1));
  for (const QRect& ro : o_Frame)
    sv_FillWithBrush(o_Raster, ro, *pcco_Brush);
  return 1;
}

BOOL Rectangle(HDC h_Dc, int i_Left, int i_Top, int i_Right, int i_Bottom)
{
  CT_GdiDc* pco_Dc = spo_Find<CT_GdiDc>(h_Dc);
  if (pco_Dc == nullptr)
    return FALSE;
  const st_DcState& ro_State = pco_Dc->m_so_State;
  const CT_GdiPen* pcco_Pen = spo_Find<CT_GdiPen>(ro_State.h_Pen);
  const CT_GdiBrush* pcco_Brush = spo_Find<CT_GdiBrush>(ro_State.h_Brush);
  // Corners may come in any order; they are sorted before the record is written, so the record and
  // the drawing use the same ordered values.
  if (i_Right < i_Left)
    std::swap(i_Left, i_Right);
  if (i_Bottom < i_Top)
    std::swap(i_Top, i_Bottom);
  sv_Record(*pco_Dc, "Rectangle %d,%d,%d,%d pen=%06X brush=%s", i_Left, i_Top, i_Right, i_Bottom,
            pcco_Pen->m_i_Style == PS_NULL ? 0xFFFFFFu : pcco_Pen->m_n_Colour,
            so_Describe(*pcco_Brush, ro_State).c_str());
  CT_Raster o_Raster(*pco_Dc);
  if (pcco_Pen->m_i_Style == PS_NULL)
  {
    // Without a border the inside is one pixel smaller than the rectangle.
    sv_FillWithBrush(o_Raster, so_ToQRectOf(i_Left, i_Top, i_Right - 1, i_Bottom - 1), *pcco_Brush);
    return TRUE;
  }
  // The inside goes first because a pen wider than one pixel reaches inwards over it.
  sv_FillWithBrush(o_Raster, so_ToQRectOf(i_Left + 1, i_Top + 1, i_Right - 1, i_Bottom - 1), *pcco_Brush);
  int r = i_Right - 1, b = i_Bottom - 1;
  // The four lines run round the border, each starting at the point the previous one left out.
  // With a solid one-pixel pen every corner is thus painted exactly once.
  sv_Line(o_Raster, *pcco_Pen, i_Left, i_Top, r, i_Top);
  sv_Line(o_Raster, *pcco_Pen, r, i_Top, r, b);
  sv_Line(o_Raster, *pcco_Pen, r, b, i_Left, b);
  sv_Line(o_Raster, *pcco_Pen, i_Left, b, i_Left, i_Top);
  return TRUE;
}

BOOL LineTo(HDC h_Dc, int x, int y)
{
  CT_GdiDc* pco_Dc = spo_Find<CT_GdiDc>(h_Dc);
  if (pco_Dc == nullptr)
    return FALSE;
  POINT& ro_Position = pco_Dc->m_so_State.so_Position;
  const CT_GdiPen* pcco_Pen = spo_Find<CT_GdiPen>(pco_Dc->m_so_State.h_Pen);
  sv_Record(*pco_Dc, "LineTo %d,%d-%d,%d pen=%06X", ro_Position.x, ro_Position.y, x, y, pcco_Pen->m_n_Colour);
  CT_Raster o_Raster(*pco_Dc);
  sv_Line(o_Raster, *pcco_Pen, ro_Position.x, ro_Position.y, x, y);
  // The position moves only after the record and the line have used the old one. The end point,
  // not painted by this call, becomes the first point of the next LineTo.
  ro_Position = {x, y};
  return TRUE;
}

// Works from its own points and neither reads nor moves the DC's current position. Each joint is
// painted as the start of the following segment, and the last point stays unpainted.
BOOL Polyline(HDC h_Dc, const POINT* pso_Points, int i_Count)
{
  CT_GdiDc* pco_Dc = spo_Find<CT_GdiDc>(h_Dc);
  if (pco_Dc == nullptr)
    return FALSE;
  if (pso_Points == nullptr || i_Count < 2)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const CT_GdiPen* pcco_Pen = spo_Find<CT_GdiPen>(pco_Dc->m_so_State.h_Pen);
  sv_Record(*pco_Dc, "Polyline %d points from %d,%d pen=%06X", i_Count, pso_Points[0].x, pso_Points[0].y,
            pcco_Pen->m_n_Colour);
  CT_Raster o_Raster(*pco_Dc);
  for (int i = 1; i < i_Count; ++i)
    sv_Line(o_Raster, *pcco_Pen, pso_Points[i - 1].x, pso_Points[i - 1].y, pso_Points[i].x, pso_Points[i].y);
  return TRUE;
}

BOOL DrawEdge(HDC h_Dc, RECT* pso_Rect, UINT n_Edge, UINT n_Flags)
{
  CT_GdiDc* pco_Dc = spo_Find<CT_GdiDc>(h_Dc);
  if (pco_Dc == nullptr || pso_Rect == nullptr)
    return FALSE;
  RECT r = *pso_Rect;
  sv_Record(*pco_Dc, "DrawEdge %d,%d,%d,%d edge=%u flags=%u", r.left, r.top, r.right, r.bottom, n_Edge, n_Flags);
  const COLORREF n_3DLight = GetSysColor(COLOR_3DLIGHT), n_3DHighlight = GetSysColor(COLOR_BTNHIGHLIGHT),
                 n_3DShadow = GetSysColor(COLOR_BTNSHADOW), n_3DDarkShadow = GetSysColor(COLOR_3DDKSHADOW);
  CT_Raster o_Raster(*pco_Dc);
  // The outer ring is drawn first, then the rectangle shrinks and the inner ring goes inside it.
  // EDGE_RAISED (5) sets both raised bits, so with BF_RECT the rectangle 0,0,20,10 ends as
  // 2,2,18,8. If a raised and a sunken bit of the same ring are both set, raised wins.
  if (n_Edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER))
  {
    bool b_Raised = n_Edge & BDR_RAISEDOUTER;
    sv_Border(o_Raster, r, n_Flags, b_Raised ? n_3DLight : n_3DShadow, b_Raised ? n_3DDarkShadow : n_3DHighlight);
    sv_Deflate(r, n_Flags);
  }
  if (n_Edge & (BDR_RAISEDINNER | BDR_SUNKENINNER))
  {
    bool b_Raised = n_Edge & BDR_RAISEDINNER;
    sv_Border(o_Raster, r, n_Flags, b_Raised ? n_3DHighlight : n_3DDarkShadow, b_Raised ? n_3DShadow : n_3DLight);
    sv_Deflate(r, n_Flags);
  }
  if (n_Flags & BF_MIDDLE)
    sv_FillColour(o_Raster, so_ToQRect(r), GetSysColor(COLOR_BTNFACE));
  // The caller's rectangle changes only on request, and then receives what is left inside the
  // rings that were drawn.
  if (n_Flags & BF_ADJUST)
    *pso_Rect = r;
  return TRUE;
}

BOOL DrawFocusRect(HDC h_Dc, const RECT* pso_Rect)
{
  CT_GdiDc* pco_Dc = spo_Find<CT_GdiDc>(h_Dc);
  if (pco_Dc == nullptr || pso_Rect == nullptr)
    return FALSE;
  const RECT& r = *pso_Rect;
  sv_Record(*pco_Dc, "DrawFocusRect %d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
  CT_Raster o_Raster(*pco_Dc);
  // The pieces must not overlap: a pixel visited twice would be inverted back to its old colour.
  QRegion o_Frame = QRegion(so_ToQRect(r)).subtracted(so_ToQRectOf(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1));
  // Which pixels are inverted depends on their coordinates, not on the rectangle's corner, so a
  // second call with the same rectangle hits the same ones and restores them.
  for (const QRect& ro : o_Frame)
    o_Raster.v_Apply(ro, [](int x, int y, COLORREF n) { return (x + y) % 2 == 0 ? n ^ 0xFFFFFF : CLR_INVALID; });
  return TRUE;
}

BOOL InvertRect(HDC h_Dc, const RECT* pso_Rect)
{
  CT_GdiDc* pco_Dc = spo_Find<CT_GdiDc>(h_Dc);
  if (pco_Dc == nullptr || pso_Rect == nullptr)
    return FALSE;
  const RECT& r = *pso_Rect;
  sv_Record(*pco_Dc, "InvertRect %d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
  CT_Raster o_Raster(*pco_Dc);
  o_Raster.v_Apply(so_ToQRect(r), [](int, int, COLORREF n) { return n ^ 0xFFFFFF; });
  return TRUE;
}

COLORREF GetPixel(HDC h_Dc, int x, int y)
{
  CT_GdiDc* pco_Dc = spo_Find<CT_GdiDc>(h_Dc);
  if (pco_Dc == nullptr)
    return CLR_INVALID;
  CT_Raster o_Raster(*pco_Dc);
  return o_Raster.n_Get(x, y);
}

COLORREF SetPixel(HDC h_Dc, int x, int y, COLORREF n_Colour)
{
  CT_GdiDc* pco_Dc = spo_Find<CT_GdiDc>(h_Dc);
  if (pco_Dc == nullptr)
    return CLR_INVALID;
  sv_Record(*pco_Dc, "SetPixel %d,%d %06X", x, y, n_Colour & 0xFFFFFF);
  CT_Raster o_Raster(*pco_Dc);
  // Keeps CLR_INVALID unless the callback runs, so the answer tells whether a pixel was reached.
  // Masking off the top byte ensures that a colour actually set can never look like CLR_INVALID.
  COLORREF n_Set = CLR_INVALID;
  o_Raster.v_Apply(QRect(x, y, 1, 1), [&](int, int, COLORREF) { return n_Set = n_Colour & 0xFFFFFF; });
  return n_Set;
}
