// Block transfers: PatBlt, BitBlt and StretchBlt with ternary raster
// operations, and icons.
#include "Platform/Win32/GDI/Raster.h"

namespace
{
// True when the operation's result depends on the pattern (the brush).
bool sb_UsesPattern(DWORD n_Rop)
{
  // The code byte is a truth table indexed by pattern (bit 2), source (bit 1) and destination (bit
  // 0). Its high nibble holds the results for pattern 1, its low nibble those for pattern 0. F0
  // (PATCOPY) gives F against 0, so the brush matters; CC (SRCCOPY) gives C twice, so it does not.
  unsigned n_Code = (n_Rop >> 16) & 0xFF;
  return (n_Code >> 4) != (n_Code & 0xF);
}

// Compares the table entries for source 1 (bits 2, 3, 6, 7, shifted down by two) with those for
// source 0 (bits 0, 1, 4, 5). CC gives 33 against 00, so the source counts; 5A (PATINVERT) gives
// 12 on both sides.
bool sb_UsesSource(DWORD n_Rop)
{
  unsigned n_Code = (n_Rop >> 16) & 0xFF;
  return ((n_Code >> 2) & 0x33) != (n_Code & 0x33);
}

// Normalises a signed extent: the start moves to the lower edge; answers whether it was mirrored.
bool sb_Normalise(int& ri_Start, int& ri_Extent)
{
  // Start 10 with extent -4 becomes start 6 with extent 4; a zero extent counts as not mirrored.
  if (ri_Extent >= 0)
    return false;
  ri_Start += ri_Extent;
  ri_Extent = -ri_Extent;
  return true;
}

BOOL sb_Transfer(HDC h_Dest, int x, int y, int i_Width, int i_Height, HDC h_Src, int x_Src, int y_Src, int i_SrcWidth,
                 int i_SrcHeight, DWORD n_Rop, const char* qccz_Name)
{
  CT_GdiDc* pco_Dest = spo_Find<CT_GdiDc>(h_Dest);
  if (pco_Dest == nullptr)
    return FALSE;
  bool b_Source = sb_UsesSource(n_Rop);
  // Looked up only when the operation reads a source, so BLACKNESS works with a null source
  // handle.
  CT_GdiDc* pco_Src = b_Source ? spo_Find<CT_GdiDc>(h_Src) : nullptr;
  if (b_Source && pco_Src == nullptr)
    return FALSE;
  sv_Record(*pco_Dest, "%s %d,%d %dx%d from %d,%d %dx%d rop=%06X", qccz_Name, x, y, i_Width, i_Height, x_Src, y_Src,
            i_SrcWidth, i_SrcHeight, static_cast<unsigned>(n_Rop));
  // Mirroring both rectangles cancels out, hence the comparison. Both calls must run, since they
  // rewrite the coordinates used below; an OR could skip the second. The log line above still
  // shows the caller's signed values.
  bool b_MirrorX = sb_Normalise(x, i_Width) != sb_Normalise(x_Src, i_SrcWidth);
  bool b_MirrorY = sb_Normalise(y, i_Height) != sb_Normalise(y_Src, i_SrcHeight);
  if (i_Width == 0 || i_Height == 0)
    return TRUE;

  // The source as colours of the destination: a copy (source and
  // destination may be one surface), monochrome bits mapped to the
  // destination's text (0) and background (1) colours; a colour source
  // into a monochrome destination gives white where it has the source
  // DC's background colour.
  QImage o_Source;
  QRect o_SourceArea(x_Src, y_Src, i_SrcWidth, i_SrcHeight);
  const st_DcState& ro_State = pco_Dest->m_so_State;
  bool b_DestMono = false;
  pco_Dest->pco_GetSurface(&b_DestMono);
  if (b_Source)
  {
    bool b_SrcMono = false;
    QImage* pco_Image = pco_Src->pco_GetSurface(&b_SrcMono);
    if (pco_Image == nullptr)
      return FALSE;
    o_Source = pco_Image->copy(o_SourceArea);
    if (b_SrcMono && !b_DestMono)
      for (int v = 0; v < o_Source.height(); ++v)
      {
        auto* pn = reinterpret_cast<QRgb*>(o_Source.scanLine(v));
        for (int u = 0; u < o_Source.width(); ++u)
          pn[u] = sn_ToRgb((pn[u] & 0xFFFFFF) == 0xFFFFFF ? ro_State.n_BkColour : ro_State.n_TextColour);
      }
    else if (!b_SrcMono && b_DestMono)
      for (int v = 0; v < o_Source.height(); ++v)
      {
        auto* pn = reinterpret_cast<QRgb*>(o_Source.scanLine(v));
        for (int u = 0; u < o_Source.width(); ++u)
          pn[u] = sn_ToColorRef(pn[u]) == pco_Src->m_so_State.n_BkColour ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
      }
  }
  // A brush handle that finds nothing leaves the pattern at 0, which is black.
  const CT_GdiBrush* pcco_Brush = sb_UsesPattern(n_Rop) ? spo_Find<CT_GdiBrush>(ro_State.h_Brush) : nullptr;
  CT_Raster o_Raster(*pco_Dest);
  o_Raster.v_Apply(QRect(x, y, i_Width, i_Height), [&](int i_X, int i_Y, COLORREF n_Dest) {
    COLORREF n_Source = 0, n_Pattern = 0;
    if (b_Source)
    {
      // Nearest-pixel scaling by truncating division: 2 source columns over 4 destination columns
      // give u = 0, 0, 1, 1, and mirrored 1, 1, 0, 0.
      int u = (i_X - x) * i_SrcWidth / i_Width, v = (i_Y - y) * i_SrcHeight / i_Height;
      if (b_MirrorX)
        u = i_SrcWidth - 1 - u;
      if (b_MirrorY)
        v = i_SrcHeight - 1 - v;
      // Outside the source surface: nothing to copy.
      if (!o_Source.rect().contains(u, v))
        return CLR_INVALID;
      n_Source = sn_ToColorRef(o_Source.pixel(u, v));
    }
    if (pcco_Brush)
    {
      n_Pattern = sn_BrushPixel(*pcco_Brush, ro_State, i_X, i_Y);
      if (n_Pattern == CLR_INVALID)
        return CLR_INVALID;
    }
    return sn_Rop3(n_Rop, n_Pattern, n_Source, n_Dest);
  });
  return TRUE;
}
}  // namespace

BOOL PatBlt(HDC h_Dc, int x, int y, int i_Width, int i_Height, DWORD n_Rop)
{
  // There is no source DC to read from, so SRCCOPY is refused here while PATCOPY and DSTINVERT
  // pass.
  if (sb_UsesSource(n_Rop))
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return sb_Transfer(h_Dc, x, y, i_Width, i_Height, nullptr, 0, 0, i_Width, i_Height, n_Rop, "PatBlt");
}

BOOL BitBlt(HDC h_Dest, int x, int y, int i_Width, int i_Height, HDC h_Src, int x_Src, int y_Src, DWORD n_Rop)
{
  // The same extents serve both sides, so pixels map one to one and a negative width or height
  // mirrors neither.
  return sb_Transfer(h_Dest, x, y, i_Width, i_Height, h_Src, x_Src, y_Src, i_Width, i_Height, n_Rop, "BitBlt");
}

BOOL StretchBlt(HDC h_Dest, int x, int y, int i_Width, int i_Height, HDC h_Src, int x_Src, int y_Src, int i_SrcWidth,
                int i_SrcHeight, DWORD n_Rop)
{
  return sb_Transfer(h_Dest, x, y, i_Width, i_Height, h_Src, x_Src, y_Src, i_SrcWidth, i_SrcHeight, n_Rop,
                     "StretchBlt");
}

HICON CreateIconIndirect(const ICONINFO* pso_Info)
{
  CT_GdiBitmap* pco_Mask = pso_Info ? spo_Find<CT_GdiBitmap>(pso_Info->hbmMask) : nullptr;
  if (pco_Mask == nullptr)
    return nullptr;
  CT_GdiBitmap* pco_Colour = pso_Info->hbmColor ? spo_Find<CT_GdiBitmap>(pso_Info->hbmColor) : nullptr;
  if (pso_Info->hbmColor && pco_Colour == nullptr)
    return nullptr;
  auto pco = std::make_unique<CT_GdiIcon>();
  const QImage& ro_Mask = pco_Mask->ro_Image();
  if (pco_Colour)
  {
    // Deep copies keep the icon independent of the caller's bitmaps, which may be redrawn or
    // deleted afterwards.
    pco->m_o_Mask = ro_Mask.copy();
    pco->m_o_Colour = pco_Colour->ro_Image().copy();
  }
  else
  {
    // A monochrome icon: the mask's upper half masks, its lower half is XORed.
    int i_Half = ro_Mask.height() / 2;
    // A 32x64 mask gives a 32x32 icon; with an odd height the last row is dropped. Filling both
    // images here lets DrawIcon treat the two kinds of icon alike.
    pco->m_o_Mask = ro_Mask.copy(0, 0, ro_Mask.width(), i_Half);
    pco->m_o_Colour = ro_Mask.copy(0, i_Half, ro_Mask.width(), i_Half);
  }
  return reinterpret_cast<HICON>(sh_AddObject(std::move(pco)));
}

BOOL DestroyIcon(HICON h_Icon)
{
  if (spo_Find<CT_GdiIcon>(h_Icon) == nullptr)
    return FALSE;
  sv_RemoveObject(h_Icon);
  return TRUE;
}

BOOL DrawIcon(HDC h_Dc, int x, int y, HICON h_Icon)
{
  CT_GdiDc* pco_Dc = spo_Find<CT_GdiDc>(h_Dc);
  CT_GdiIcon* pco_Icon = pco_Dc ? spo_Find<CT_GdiIcon>(h_Icon) : nullptr;
  if (pco_Icon == nullptr)
    return FALSE;
  sv_Record(*pco_Dc, "DrawIcon %d,%d", x, y);
  const QImage& ro_Mask = pco_Icon->m_o_Mask;
  const QImage& ro_Colour = pco_Icon->m_o_Colour;
  CT_Raster o_Raster(*pco_Dc);
  o_Raster.v_Apply(QRect(x, y, ro_Colour.width(), ro_Colour.height()), [&](int i_X, int i_Y, COLORREF n_Dest) {
    QPoint o(i_X - x, i_Y - y);
    COLORREF n_Mask = ro_Mask.rect().contains(o) ? sn_ToColorRef(ro_Mask.pixel(o)) : 0xFFFFFF;
    // White mask pixels keep the destination and black ones clear it before the XOR. Mask white
    // with colour black leaves the pixel alone, mask black shows the icon's colour, and white with
    // white inverts. Pixels beyond a smaller mask count as white.
    return (n_Dest & n_Mask) ^ sn_ToColorRef(ro_Colour.pixel(o));
  });
  return TRUE;
}
