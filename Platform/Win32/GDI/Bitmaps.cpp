// Bitmaps: device-dependent ones (1 or 32 bits), DIB sections and the
// device-independent formats (1, 4, 8, 24, 32 bits with colour tables)
// they are read from and written to.
#include "Platform/Win32/GDI/GdiInt.h"
#include "Platform/Win32/GDI/Raster.h"

#include <cstring>

namespace
{
// The parsed view of a DIB header that the reading and writing helpers share. Its two pointers
// lead into the BITMAPINFO that sb_DibFormat was given, so a value of this type must not outlive
// that memory; ro_Image and v_Changed therefore parse anew on each call.
struct st_DibFormat
{
  const BITMAPINFOHEADER* pcso_Header;
  const RGBQUAD* pcso_Colours;
  int i_Colours;
  int i_Width;
  int i_Height;  // rows, always positive
  bool b_TopDown;
  size_t n_Stride;
};

// The format of a DIB header, or false for one this layer does not read.
bool sb_DibFormat(const BITMAPINFO* pso_Info, st_DibFormat* pso_Format)
{
  if (pso_Info == nullptr)
    return false;
  const BITMAPINFOHEADER& ro = pso_Info->bmiHeader;
  int i_Bits = ro.biBitCount;
  // The header sizes of the three versions; any other would put the colour table anywhere.
  if ((ro.biSize != 40 && ro.biSize != 108 && ro.biSize != 124) || ro.biCompression != BI_RGB || ro.biWidth <= 0 ||
      ro.biHeight == 0 || ro.biWidth > 0x8000 || ro.biHeight > 0x8000 || ro.biHeight < -0x8000 ||
      (i_Bits != 1 && i_Bits != 4 && i_Bits != 8 && i_Bits != 24 && i_Bits != 32))
    return false;
  pso_Format->pcso_Header = &ro;
  pso_Format->pcso_Colours = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(pso_Info) + ro.biSize);
  // Up to 8 bits a biClrUsed of 0 means a full table: 4 bits give 16 entries, while 8 bits with
  // biClrUsed 16 give 16 instead of 256.
  pso_Format->i_Colours = i_Bits > 8 ? 0 : ro.biClrUsed ? static_cast<int>(ro.biClrUsed) : 1 << i_Bits;
  // Refuses a table longer than the pixels can index, such as 17 entries at 4 bits. The std::min
  // keeps the shift within an int for the 24 and 32 bit formats.
  if (pso_Format->i_Colours > (1 << std::min(i_Bits, 8)))
    return false;
  pso_Format->i_Width = ro.biWidth;
  pso_Format->b_TopDown = ro.biHeight < 0;
  pso_Format->i_Height = ro.biHeight < 0 ? -ro.biHeight : ro.biHeight;
  // Scan lines are padded to 32 bits: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
  // so 16 bytes.
  pso_Format->n_Stride = (static_cast<size_t>(ro.biWidth) * static_cast<size_t>(i_Bits) + 31) / 32 * 4;
  return true;
}

size_t sn_InfoSize(const st_DibFormat& ro)
{
  return ro.pcso_Header->biSize + static_cast<size_t>(ro.i_Colours) * sizeof(RGBQUAD);
}

// The image row of DIB scan line n (scan 0 is the bottom row of a bottom-up DIB).
int si_RowOfScan(const st_DibFormat& ro, int n_Scan)
{
  // With 10 rows, scan 0 of a bottom-up DIB is image row 9 and scan 9 is row 0.
  return ro.b_TopDown ? n_Scan : ro.i_Height - 1 - n_Scan;
}

QRgb sn_ReadPixel(const st_DibFormat& ro, const uint8_t* pc_Line, int x)
{
  auto sn_Colour = [&](int i) {
    // A table shortened by biClrUsed can be smaller than the indices the pixels hold; an index
    // past its end reads as black instead of memory behind the table.
    if (i >= ro.i_Colours)
      return qRgb(0, 0, 0);
    const RGBQUAD& rc = ro.pcso_Colours[i];
    return qRgb(rc.rgbRed, rc.rgbGreen, rc.rgbBlue);
  };
  switch (ro.pcso_Header->biBitCount)
  {
  case 1:
    // The leftmost pixel is the highest bit: x = 10 is byte 1, shifted right by 5.
    return sn_Colour((pc_Line[x / 8] >> (7 - x % 8)) & 1);
  case 4:
    return sn_Colour((pc_Line[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
  case 8:
    return sn_Colour(pc_Line[x]);
  case 24:
    return qRgb(pc_Line[3 * x + 2], pc_Line[3 * x + 1], pc_Line[3 * x]);
  default:
    return qRgb(pc_Line[4 * x + 2], pc_Line[4 * x + 1], pc_Line[4 * x]);
  }
}

// The colour table entry nearest to a colour.
int si_NearestIndex(const st_DibFormat& ro, QRgb n)
{
  // Squared distance over the three channels; at most 3 * 255 * 255 = 195075, so an int holds it.
  // The strict comparison below keeps the lowest index on a tie. Grey 128 against black and white
  // gives 49152 and 48387, so white wins.
  int i_Best = 0, i_BestDistance = INT32_MAX;
  for (int i = 0; i < ro.i_Colours; ++i)
  {
    const RGBQUAD& rc = ro.pcso_Colours[i];
    int r = rc.rgbRed - qRed(n), g = rc.rgbGreen - qGreen(n), b = rc.rgbBlue - qBlue(n);
    int i_Distance = r * r + g * g + b * b;
    if (i_Distance < i_BestDistance)
      i_Best = i, i_BestDistance = i_Distance;
  }
  return i_Best;
}

void sv_WritePixel(const st_DibFormat& ro, uint8_t* pc_Line, int x, QRgb n)
{
  switch (ro.pcso_Header->biBitCount)
  {
  case 1:
  {
    // Pixels share bytes below 8 bits, so a write changes its own bits and keeps the neighbours':
    // x = 10 touches mask 0x20 of byte 1.
    uint8_t c_Mask = static_cast<uint8_t>(0x80 >> (x % 8));
    pc_Line[x / 8] = static_cast<uint8_t>(si_NearestIndex(ro, n) ? pc_Line[x / 8] | c_Mask : pc_Line[x / 8] & ~c_Mask);
    break;
  }
  case 4:
  {
    int i = si_NearestIndex(ro, n);
    // An even x is the high half of the byte, an odd x the low half; the other half is kept.
    pc_Line[x / 2] = static_cast<uint8_t>(x % 2 ? (pc_Line[x / 2] & 0xF0) | i : (pc_Line[x / 2] & 0x0F) | (i << 4));
    break;
  }
  case 8:
    pc_Line[x] = static_cast<uint8_t>(si_NearestIndex(ro, n));
    break;
  case 24:
    pc_Line[3 * x] = static_cast<uint8_t>(qBlue(n));
    pc_Line[3 * x + 1] = static_cast<uint8_t>(qGreen(n));
    pc_Line[3 * x + 2] = static_cast<uint8_t>(qRed(n));
    break;
  default:
    pc_Line[4 * x] = static_cast<uint8_t>(qBlue(n));
    pc_Line[4 * x + 1] = static_cast<uint8_t>(qGreen(n));
    pc_Line[4 * x + 2] = static_cast<uint8_t>(qRed(n));
    pc_Line[4 * x + 3] = 0;
    break;
  }
}

// Decodes scan lines [n_Start, n_Start + n_Lines) into the image's rows.
void sv_DecodeScans(const st_DibFormat& ro, const uint8_t* pc_Bits, int n_Start, int n_Lines, QImage& ro_Image)
{
  for (int n = 0; n < n_Lines; ++n)
  {
    // pc_Bits starts at scan n_Start, not at scan 0, so the source is indexed by n alone while the
    // image row comes from n_Start + n. The image must be in a 32-bit format and at least as large
    // as the DIB.
    const uint8_t* pc_Line = pc_Bits + static_cast<size_t>(n) * ro.n_Stride;
    auto* pn_Row = reinterpret_cast<QRgb*>(ro_Image.scanLine(si_RowOfScan(ro, n_Start + n)));
    for (int x = 0; x < ro.i_Width; ++x)
      pn_Row[x] = sn_ReadPixel(ro, pc_Line, x);
  }
}

HBITMAP sh_AddBitmap(QImage o_Image, int i_BitsPixel)
{
  // m_ao_DibInfo is left empty, which tells ro_Image and v_Changed that the image is the sole
  // store of the pixels.
  auto pco = std::make_unique<CT_GdiBitmap>();
  pco->m_o_Image = std::move(o_Image);
  pco->m_i_BitsPixel = i_BitsPixel;
  return static_cast<HBITMAP>(sh_AddObject(std::move(pco)));
}

bool sb_ValidSize(int i_Width, int i_Height)
{
  if (i_Width > 0 && i_Height > 0 && i_Width <= 0x8000 && i_Height <= 0x8000)
    return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}
}  // namespace

QImage& CT_GdiBitmap::ro_Image()
{
  // The caller of CreateDIBSection can write to the bits at any time without a call, so the image
  // is decoded again from them on each access. Drawing into the image must be followed by
  // v_Changed, or the next access here overwrites it.
  st_DibFormat so;
  if (!m_ao_DibInfo.empty() && sb_DibFormat(reinterpret_cast<const BITMAPINFO*>(m_ao_DibInfo.data()), &so))
    sv_DecodeScans(so, m_ao_DibBits.data(), 0, so.i_Height, m_o_Image);
  return m_o_Image;
}

void CT_GdiBitmap::v_Changed()
{
  st_DibFormat so;
  if (m_ao_DibInfo.empty() || !sb_DibFormat(reinterpret_cast<const BITMAPINFO*>(m_ao_DibInfo.data()), &so))
    return;
  // Carries the image back into the bits the caller sees. For formats with a colour table each
  // pixel becomes its nearest entry, so the next ro_Image may return other colours than were
  // drawn.
  for (int n = 0; n < so.i_Height; ++n)
  {
    uint8_t* pc_Line = m_ao_DibBits.data() + static_cast<size_t>(n) * so.n_Stride;
    const auto* pcn_Row = reinterpret_cast<const QRgb*>(m_o_Image.constScanLine(si_RowOfScan(so, n)));
    for (int x = 0; x < so.i_Width; ++x)
      sv_WritePixel(so, pc_Line, x, pcn_Row[x]);
  }
}

HBITMAP CreateBitmap(int i_Width, int i_Height, UINT n_Planes, UINT n_BitsPerPixel, const void* pv_Bits)
{
  if (!sb_ValidSize(i_Width, i_Height))
    return nullptr;
  if (n_Planes != 1 || (n_BitsPerPixel != 1 && n_BitsPerPixel != 32))
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  QImage o_Image(i_Width, i_Height, QImage::Format_RGB32);
  // A new QImage holds undefined pixels; without bits from the caller the bitmap is black.
  o_Image.fill(Qt::black);
  if (const auto* pc = static_cast<const uint8_t*>(pv_Bits))
  {
    // Lines here are padded to 16 bits, not to 32 as in a DIB: 10 pixels of 1 bit take 2 bytes.
    // The rows run from the top down, so none are flipped.
    size_t n_Stride = (static_cast<size_t>(i_Width) * n_BitsPerPixel + 15) / 16 * 2;
    for (int y = 0; y < i_Height; ++y)
    {
      const uint8_t* pc_Line = pc + static_cast<size_t>(y) * n_Stride;
      auto* pn_Row = reinterpret_cast<QRgb*>(o_Image.scanLine(y));
      for (int x = 0; x < i_Width; ++x)
        pn_Row[x] = n_BitsPerPixel == 1 ? ((pc_Line[x / 8] >> (7 - x % 8)) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0))
                                        : qRgb(pc_Line[4 * x + 2], pc_Line[4 * x + 1], pc_Line[4 * x]);
    }
  }
  return sh_AddBitmap(std::move(o_Image), static_cast<int>(n_BitsPerPixel));
}

HBITMAP CreateCompatibleBitmap(HDC, int i_Width, int i_Height)
{
  if (!sb_ValidSize(i_Width, i_Height))
    return nullptr;
  QImage o_Image(i_Width, i_Height, QImage::Format_RGB32);
  o_Image.fill(Qt::black);
  return sh_AddBitmap(std::move(o_Image), 32);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pso_Info, UINT n_Usage, void** ppv_Bits, void* h_Section, DWORD)
{
  st_DibFormat so;
  if (n_Usage != DIB_RGB_COLORS || h_Section != nullptr || !sb_DibFormat(pso_Info, &so))
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pco = std::make_unique<CT_GdiBitmap>();
  const auto* pc_Info = reinterpret_cast<const uint8_t*>(pso_Info);
  // Header and colour table are copied, so the later decoding does not depend on the caller's
  // record.
  pco->m_ao_DibInfo.assign(pc_Info, pc_Info + sn_InfoSize(so));
  pco->m_ao_DibBits.assign(so.n_Stride * static_cast<size_t>(so.i_Height), 0);
  pco->m_o_Image = QImage(so.i_Width, so.i_Height, QImage::Format_RGB32);
  pco->m_i_BitsPixel = pso_Info->bmiHeader.biBitCount;
  // The caller keeps this pointer, so m_ao_DibBits must not be resized or reassigned while the
  // bitmap lives.
  if (ppv_Bits)
    *ppv_Bits = pco->m_ao_DibBits.data();
  return static_cast<HBITMAP>(sh_AddObject(std::move(pco)));
}

int SetDIBitsToDevice(HDC h_Dc, int x_Dest, int y_Dest, DWORD n_Width, DWORD n_Height, int x_Src, int y_Src,
                      UINT n_StartScan, UINT n_Lines, const void* pv_Bits, const BITMAPINFO* pso_Info, UINT n_Usage)
{
  CT_GdiDc* pco_Dc = spo_Find<CT_GdiDc>(h_Dc);
  if (pco_Dc == nullptr)
    return 0;
  st_DibFormat so;
  if (pv_Bits == nullptr || n_Usage != DIB_RGB_COLORS || !sb_DibFormat(pso_Info, &so) ||
      n_StartScan >= static_cast<UINT>(so.i_Height))
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Cuts the count to the scans left in the DIB: with 100 rows, start 90 and 20 lines, 10 are
  // read.
  int i_Lines = static_cast<int>(std::min<UINT>(n_Lines, static_cast<UINT>(so.i_Height) - n_StartScan));
  QImage o_Image(so.i_Width, so.i_Height, QImage::Format_RGB32);
  // Rows outside the given scan lines are not drawn.
  QRegion o_Given;
  sv_DecodeScans(so, static_cast<const uint8_t*>(pv_Bits), static_cast<int>(n_StartScan), i_Lines, o_Image);
  for (int n = 0; n < i_Lines; ++n)
    o_Given += QRect(0, si_RowOfScan(so, static_cast<int>(n_StartScan) + n), so.i_Width, 1);
  // The source rectangle's y counts from the bottom of a bottom-up DIB.
  int i_Width = static_cast<int>(n_Width), i_Height = static_cast<int>(n_Height);
  // Turns the source rectangle into image rows: 100 rows, y_Src 10 and height 30 give a top of 60,
  // so rows 60 to 89 are taken.
  int y_Top = so.b_TopDown ? y_Src : so.i_Height - y_Src - i_Height;
  sv_Record(*pco_Dc, "SetDIBitsToDevice %d,%d %dx%d from %d,%d", x_Dest, y_Dest, i_Width, i_Height, x_Src, y_Src);
  CT_Raster o_Raster(*pco_Dc);
  o_Raster.v_Apply(QRect(x_Dest, y_Dest, i_Width, i_Height), [&](int x, int y, COLORREF) {
    QPoint o_Source(x - x_Dest + x_Src, y - y_Dest + y_Top);
    // o_Given lies within the image, so this test also keeps pixel() from being asked for a point
    // outside it when the source rectangle is larger than the DIB.
    return o_Given.contains(o_Source) ? sn_ToColorRef(o_Image.pixel(o_Source)) : CLR_INVALID;
  });
  return i_Lines;
}

int GetDIBits(HDC h_Dc, HBITMAP h_Bitmap, UINT n_StartScan, UINT n_Lines, void* pv_Bits, BITMAPINFO* pso_Info,
              UINT n_Usage)
{
  CT_GdiBitmap* pco = spo_Find<CT_GdiBitmap>(h_Bitmap);
  if (pco == nullptr || spo_Find<CT_GdiDc>(h_Dc) == nullptr)
    return 0;
  // A bitmap selected into a device context can be read through that same context only.
  if (pso_Info == nullptr || n_Usage != DIB_RGB_COLORS ||
      (pco->m_h_SelectedInto != nullptr && pco->m_h_SelectedInto != h_Dc))
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const QImage& ro_Image = pco->ro_Image();
  BITMAPINFOHEADER& ro = pso_Info->bmiHeader;
  // A bit count of 0 is a query: the header is filled in here and then goes through the same
  // checks as one the caller filled. Null pv_Bits stops after biSizeImage is set and answers the
  // bitmap's height.
  if (ro.biBitCount == 0)
  {
    // Asked for the bitmap's own format.
    ro.biWidth = ro_Image.width();
    ro.biHeight = ro_Image.height();
    ro.biPlanes = 1;
    ro.biBitCount = static_cast<WORD>(pco->m_i_BitsPixel == 1 ? 1 : 32);
    ro.biCompression = BI_RGB;
    ro.biClrUsed = 0;
  }
  if (ro.biBitCount == 1)
  {
    // Monochrome: black and white.
    pso_Info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    // The table is found through biSize. It must be filled before pixels are written, because
    // sv_WritePixel picks each bit by the nearest entry.
    auto* pso_White = reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(pso_Info) + ro.biSize) + 1;
    *pso_White = RGBQUAD{255, 255, 255, 0};
    ro.biClrUsed = 2;
  }
  st_DibFormat so;
  // 4 and 8 bits are refused because no colour table is built for them here.
  if (!sb_DibFormat(pso_Info, &so) || (ro.biBitCount != 1 && ro.biBitCount < 24))
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ro.biSizeImage = static_cast<DWORD>(so.n_Stride * static_cast<size_t>(so.i_Height));
  if (pv_Bits == nullptr)
    return static_cast<int>(ro_Image.height());
  int i_Lines = 0;
  for (UINT n = n_StartScan; n < n_StartScan + n_Lines && n < static_cast<UINT>(so.i_Height); ++n, ++i_Lines)
  {
    auto* pc_Line = static_cast<uint8_t*>(pv_Bits) + static_cast<size_t>(i_Lines) * so.n_Stride;
    // Clears the padding at the line's end too, which the pixel writes do not reach.
    std::memset(pc_Line, 0, so.n_Stride);
    int y = si_RowOfScan(so, static_cast<int>(n));
    // The requested size may exceed the bitmap's; pixels beyond it come out black.
    for (int x = 0; x < so.i_Width; ++x)
      sv_WritePixel(so, pc_Line, x,
                    x < ro_Image.width() && y < ro_Image.height() ? ro_Image.pixel(x, y) : qRgb(0, 0, 0));
  }
  return i_Lines;
}

HBITMAP QLX_CreateBitmapFromBytes(const void* pv_Bytes, size_t n_Length)
{
  const auto* pc = static_cast<const uint8_t*>(pv_Bytes);
  // The four bytes are a little-endian biSize of 40. Data that starts so is tried as a packed DIB
  // alone, and a failure there goes straight to the error at the end.
  if (pc != nullptr && n_Length >= sizeof(BITMAPINFOHEADER) && pc[0] == 40 && pc[1] == 0 && pc[2] == 0 && pc[3] == 0)
  {
    // A packed DIB, as bitmap resources hold them: header, colour table, bits.
    st_DibFormat so;
    // The length is checked before any pixel or table entry is read: 16 x 16 at 4 bits needs 40 +
    // 64 bytes of header and table and 16 * 8 of bits, 232 in all.
    if (sb_DibFormat(reinterpret_cast<const BITMAPINFO*>(pc), &so) &&
        sn_InfoSize(so) + so.n_Stride * static_cast<size_t>(so.i_Height) <= n_Length)
    {
      QImage o_Image(so.i_Width, so.i_Height, QImage::Format_RGB32);
      sv_DecodeScans(so, pc + sn_InfoSize(so), 0, so.i_Height, o_Image);
      return sh_AddBitmap(std::move(o_Image), 32);
    }
  }
  else if (pc != nullptr && n_Length >= 8 && n_Length < INT32_MAX &&
           (std::memcmp(pc, "BM", 2) == 0 || std::memcmp(pc, "\x89PNG\r\n\x1A\n", 8) == 0))
  {
    // The INT32_MAX bound above lets the length fit the int passed here. The decoded size is known
    // only afterwards, hence the separate sb_ValidSize.
    QImage o_Image = QImage::fromData(pc, static_cast<int>(n_Length));
    if (!o_Image.isNull() && sb_ValidSize(o_Image.width(), o_Image.height()))
      return sh_AddBitmap(o_Image.convertToFormat(QImage::Format_RGB32), 32);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}
