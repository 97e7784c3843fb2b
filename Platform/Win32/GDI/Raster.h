// Writing pixels of a DC's surface: the one path every drawing call takes,
// so that clipping, monochrome targets, DIB sections and the counting DC
// are handled in one place.
//
// A CT_Raster is made for one call: it finds the surface and the clip
// (surface ∩ the DC's clip region ∩ a window DC's update area). v_Apply
// visits every pixel of a rectangle inside the clip with its current colour
// and writes the colour the visitor answers (CLR_INVALID: leave it). When
// the raster goes, the changed area is reported to the DC (a DIB section
// stores its bits, a window is told).
#pragma once

#include "Platform/Win32/GDI/DrawLog.h"
#include "Platform/Win32/GDI/GdiInt.h"

class CT_Raster
{
public:
  explicit CT_Raster(CT_GdiDc& ro_Dc);
  ~CT_Raster();
  CT_Raster(const CT_Raster&) = delete;
  CT_Raster& operator=(const CT_Raster&) = delete;

  // False when the DC has nothing to draw into (its window is gone).
  bool b_Ok() const { return m_pco_Image != nullptr; }
  const st_DcState& ro_State() const { return m_ro_Dc.m_so_State; }
  // The pixel's colour, CLR_INVALID outside the surface (the clip does not matter).
  COLORREF n_Get(int x, int y) const;

  template <class F>
  void v_Apply(const QRect& ro_Area, F f)
  {
    if (!b_Ok())
      return;
    for (const QRect& ro : m_o_Clip.intersected(ro_Area))
    {
      for (int y = ro.top(); y <= ro.bottom(); ++y)
      {
        auto* pn_Row = reinterpret_cast<QRgb*>(m_pco_Image->scanLine(y));
        for (int x = ro.left(); x <= ro.right(); ++x)
        {
          COLORREF n = f(x, y, sn_ToColorRef(pn_Row[x]));
          if (n == CLR_INVALID)
            continue;
          pn_Row[x] = sn_ToRgb(m_b_Monochrome ? sn_ToMonochrome(n) : n);
          if (m_pco_Log)
            m_pco_Log->v_CountWrite(x, y);
        }
      }
      m_o_Changed |= ro;
    }
  }

private:
  CT_GdiDc& m_ro_Dc;
  QImage* m_pco_Image = nullptr;
  bool m_b_Monochrome = false;
  QRegion m_o_Clip;
  QRect m_o_Changed;
  CT_DrawLog* m_pco_Log;
};

// The brush's colour at a pixel, CLR_INVALID where it paints nothing.
COLORREF sn_BrushPixel(const CT_GdiBrush& ro_Brush, const st_DcState& ro_State, int x, int y);
// A ternary raster operation of pattern, source and destination colours.
COLORREF sn_Rop3(DWORD n_Rop, COLORREF n_Pattern, COLORREF n_Source, COLORREF n_Dest);
