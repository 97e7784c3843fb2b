/*
 * Works out which pixels a drawing call may touch and which colours go there. Building a CT_Raster
 * fetches the surface and narrows the clip, v_Apply writes inside that clip, and the destructor
 * reports what changed. sn_BrushPixel and sn_Rop3 only compute colours and touch no surface
 * themselves.
 */
#include "Platform/Win32/GDI/Raster.h"

CT_Raster::CT_Raster(CT_GdiDc& ro_Dc) : m_ro_Dc(ro_Dc), m_pco_Log(ro_Dc.m_pco_Log.get())
{
  m_pco_Image = ro_Dc.pco_GetSurface(&m_b_Monochrome);
  if (m_pco_Image == nullptr)
    return;
  m_o_Clip = QRegion(m_pco_Image->rect());
  if (ro_Dc.m_so_State.b_Clipped)
    m_o_Clip &= ro_Dc.m_so_State.o_Clip;
  // An empty window clip means no limit, so code that wants nothing drawn must set a region
  // outside the surface instead.
  if (!ro_Dc.m_o_WindowClip.isEmpty())
    m_o_Clip &= ro_Dc.m_o_WindowClip;
}

CT_Raster::~CT_Raster()
{
  m_ro_Dc.v_SurfaceChanged(m_o_Changed);
}

COLORREF CT_Raster::n_Get(int x, int y) const
{
  if (m_pco_Image == nullptr || !m_pco_Image->rect().contains(x, y))
    return CLR_INVALID;
  return sn_ToColorRef(reinterpret_cast<const QRgb*>(m_pco_Image->constScanLine(y))[x]);
}

COLORREF sn_BrushPixel(const CT_GdiBrush& ro_Brush, const st_DcState& ro_State, int x, int y)
{
  switch (ro_Brush.m_eo_Style)
  {
  case CT_GdiBrush::et_Solid:
    return ro_Brush.m_n_Colour;
  case CT_GdiBrush::et_Null:
    return CLR_INVALID;
  case CT_GdiBrush::et_Pattern:
  case CT_GdiBrush::et_Hatch:
  {
    const QImage& ro = ro_Brush.m_o_Pattern;
    int i_Column = (x - ro_State.so_BrushOrigin.x) % ro.width();
    int i_Row = (y - ro_State.so_BrushOrigin.y) % ro.height();
    // The remainder takes the sign of the offset, so a negative one is moved up by one pattern
    // size: with width 8, offset -3 gives column 5.
    QRgb n = ro.pixel(i_Column < 0 ? i_Column + ro.width() : i_Column, i_Row < 0 ? i_Row + ro.height() : i_Row);
    bool b_Set = (n & 0xFFFFFF) != 0xFFFFFF;  // a monochrome pattern's 0 bit is black
    if (ro_Brush.m_eo_Style == CT_GdiBrush::et_Hatch)
      return b_Set ? ro_Brush.m_n_Colour : ro_State.i_BkMode == OPAQUE ? ro_State.n_BkColour : CLR_INVALID;
    if (ro_Brush.m_b_Monochrome)
      return b_Set ? ro_State.n_TextColour : ro_State.n_BkColour;
    return sn_ToColorRef(n);
  }
  }
  return CLR_INVALID;
}

COLORREF sn_Rop3(DWORD n_Rop, COLORREF n_Pattern, COLORREF n_Source, COLORREF n_Dest)
{
  // Bit i of the operation's code is the result for pattern bit i & 4,
  // source bit i & 2 and destination bit i & 1; applied to all 24 bits at once.
  unsigned n_Code = (n_Rop >> 16) & 0xFF;
  // SRCCOPY has code 0xCC, bits 2, 3, 6 and 7: the cases with a set source bit, so the result is
  // the source.
  uint32_t n_Result = 0;
  for (unsigned i = 0; i < 8; ++i)
    if ((n_Code >> i) & 1)
      n_Result |= ((i & 4) ? n_Pattern : ~n_Pattern) & ((i & 2) ? n_Source : ~n_Source) & ((i & 1) ? n_Dest : ~n_Dest);
  // The complements set the top byte; clearing it also keeps the result from equalling
  // CLR_INVALID.
  return n_Result & 0xFFFFFF;
}
