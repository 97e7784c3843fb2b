// Pattern brushes, block transfers with raster operations, device-independent
// bitmaps, and the recording and counting DCs.
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/GDI/TestDC.h"
#include "Platform/Win32/tests/GdiTestSupport.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// An 8 x 8 monochrome bitmap from its rows (rows padded to 16 bits).
HBITMAP sh_Pattern(const uint8_t (&ac_Rows)[8])
{
  // Zero-filled because only the even bytes are written: each row's pattern goes in the first byte
  // of its 16-bit row and the second stays padding.
  uint8_t ac_Bits[16] = {};
  for (int i = 0; i < 8; ++i)
    ac_Bits[2 * i] = ac_Rows[i];
  return CreateBitmap(8, 8, 1, 1, ac_Bits);
}
}  // namespace

TEST(GdiBrushTest, DottedPatternTilesFromTheBrushOrigin)
{
  // Bit 7 is the leftmost pixel. 0x77 (01110111) has zeros in columns 0 and 4 and so gives
  // "R...R...", 0x88 gives ".RRR.RRR", and 0x00 is a full red row.
  const uint8_t ac_Dotted[8] = {0x77, 0x00, 0x88, 0x00, 0x77, 0x00, 0x88, 0x00};
  // Zero bits in the text colour (red), one bits in the background colour (white).
  const struct
  {
    // Canvas pixel (x, y) takes tile pixel ((x - origin.x) mod 8, (y - origin.y) mod 8). With
    // origin (0, 7), canvas row 0 shows tile row 1 (0x00, all red) and row 3 shows tile row 4
    // (0x77). With (5, 2), row 0 shows tile row 6 (0x88), whose one bits land on x = 1, 5, 9 and
    // so on.
    POINT so_Origin;
    std::vector<std::string> ao_Rows;
  } aso_Cases[] = {
    {{0, 7}, {"RRRRRRRRRRRRRRRRRRRR", ".RRR.RRR.RRR.RRR.RRR", "RRRRRRRRRRRRRRRRRRRR", "R...R...R...R...R..."}},
    {{3, 7}, {"RRRRRRRRRRRRRRRRRRRR", "RRR.RRR.RRR.RRR.RRR.", "RRRRRRRRRRRRRRRRRRRR", "...R...R...R...R...R"}},
    {{5, 2}, {"R.RRR.RRR.RRR.RRR.RR", "RRRRRRRRRRRRRRRRRRRR", ".R...R...R...R...R..", "RRRRRRRRRRRRRRRRRRRR"}},
  };
  HBITMAP h_Bitmap = sh_Pattern(ac_Dotted);
  // One brush serves all the cases, so both the colours and the tile position have to come from
  // the DC at the time of the fill.
  HBRUSH h_Brush = CreatePatternBrush(h_Bitmap);
  for (const auto& so : aso_Cases)
  {
    CT_TestCanvas o_Canvas(20, 4);
    SetTextColor(o_Canvas.h_Dc(), sn_Red);
    SetBkColor(o_Canvas.h_Dc(), sn_White);
    SetBrushOrgEx(o_Canvas.h_Dc(), so.so_Origin.x, so.so_Origin.y, nullptr);
    UnrealizeObject(h_Brush);
    RECT so_Rect{0, 0, 20, 4};
    FillRect(o_Canvas.h_Dc(), &so_Rect, h_Brush);
    EXPECT_EQ(o_Canvas.ao_Rows(so_Legend), so.ao_Rows) << so.so_Origin.x << "," << so.so_Origin.y;
  }
  // Brush and bitmap are separate objects, so each needs its own DeleteObject.
  DeleteObject(h_Brush);
  DeleteObject(h_Bitmap);
}

TEST(GdiBrushTest, AllZeroPatternFillsInTheTextColourAlone)
{
  const uint8_t ac_Solid[8] = {};
  HBITMAP h_Bitmap = sh_Pattern(ac_Solid);
  HBRUSH h_Brush = CreatePatternBrush(h_Bitmap);
  DeleteObject(h_Bitmap);  // the brush keeps its own copy
  CT_TestCanvas o_Canvas(11, 3);
  SetTextColor(o_Canvas.h_Dc(), sn_Blue);
  // Red must not show up in the result: the pattern has no one bits, so nothing asks for the
  // background colour. The same red is what fills the hatch gaps further down.
  SetBkColor(o_Canvas.h_Dc(), sn_Red);
  SetBrushOrgEx(o_Canvas.h_Dc(), 5, 1, nullptr);
  // Right and bottom are exclusive, so the fill covers x = 1 to 9 and y = 0 to 1. Columns 0 and 10
  // stay white, and so does row 2, which the hatch checks below use as a clean row.
  RECT so{1, 0, 10, 2};
  FillRect(o_Canvas.h_Dc(), &so, h_Brush);
  EXPECT_EQ(o_Canvas.ao_Rows(so_Legend), (std::vector<std::string>{".BBBBBBBBB.", ".BBBBBBBBB.", "..........."}));
  DeleteObject(h_Brush);

  // A hatch leaves its gaps alone in TRANSPARENT mode and fills them in OPAQUE mode.
  HBRUSH h_Hatch = CreateHatchBrush(HS_VERTICAL, sn_Black);
  // PatBlt paints with the brush selected into the DC, unlike FillRect, which is handed one.
  SelectObject(o_Canvas.h_Dc(), h_Hatch);
  SetBkMode(o_Canvas.h_Dc(), TRANSPARENT);
  PatBlt(o_Canvas.h_Dc(), 0, 2, 11, 1, PATCOPY);
  // The origin is still (5, 1): the vertical line (column 4 of the tile) falls on x = 1 and 9.
  EXPECT_EQ(o_Canvas.ao_Rows(so_Legend)[2], ".#.......#.");
  SetBkMode(o_Canvas.h_Dc(), OPAQUE);
  PatBlt(o_Canvas.h_Dc(), 0, 2, 11, 1, PATCOPY);
  EXPECT_EQ(o_Canvas.ao_Rows(so_Legend)[2], "R#RRRRRRR#R");
  // A brush must be out of the DC before it is deleted, so a stock brush takes its place.
  SelectObject(o_Canvas.h_Dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(h_Hatch);
}

TEST(GdiBlitTest, StretchedInvertedCopyOfTwoByTwo)
{
  // In row order: index i is pixel (i % 2, i / 2), which is also how the expected values are
  // looked up below.
  const COLORREF an_Source[4] = {sn_Red, sn_Blue, sn_Black, RGB(10, 200, 30)};
  CT_TestCanvas o_Source(2, 2), o_Dest(4, 4);
  for (int i = 0; i < 4; ++i)
    SetPixel(o_Source.h_Dc(), i % 2, i / 2, an_Source[i]);
  ASSERT_TRUE(StretchBlt(o_Dest.h_Dc(), 0, 0, 4, 4, o_Source.h_Dc(), 0, 0, 2, 2, NOTSRCCOPY));
  // Each source pixel becomes a 2 x 2 block. At (2, 3) the index is 3 / 2 * 2 + 2 / 2 = 3, so
  // RGB(10, 200, 30) must arrive as RGB(245, 55, 225). The mask clears the top byte that ~ sets,
  // since a COLORREF keeps it zero.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(GetPixel(o_Dest.h_Dc(), x, y), ~an_Source[y / 2 * 2 + x / 2] & 0xFFFFFF) << x << "," << y;
  // A negative width mirrors.
  StretchBlt(o_Dest.h_Dc(), 0, 0, 4, 1, o_Source.h_Dc(), 2, 0, -2, 1, SRCCOPY);
  // Starting at x = 2 with width -2, the source is read from pixel 1 back to pixel 0, so blue
  // fills the left half and red the right.
  EXPECT_EQ(GetPixel(o_Dest.h_Dc(), 0, 0), sn_Blue);
  EXPECT_EQ(GetPixel(o_Dest.h_Dc(), 3, 0), sn_Red);
}

TEST(GdiBlitTest, MonochromeSourceTakesTheDestinationsColours)
{
  // Row 0: bits 1 0 1 0 (white black white black).
  const uint8_t ac_Bits[4] = {0xA0, 0, 0x50, 0};
  HBITMAP h_Mono = CreateBitmap(4, 2, 1, 1, ac_Bits);
  HDC h_MonoDc = CreateCompatibleDC(nullptr);
  // The bitmap that was selected before is kept so that it can be put back, which frees h_Mono for
  // deletion.
  HGDIOBJ h_Old = SelectObject(h_MonoDc, h_Mono);
  CT_TestCanvas o_Dest(4, 2);
  SetTextColor(o_Dest.h_Dc(), sn_Red);
  SetBkColor(o_Dest.h_Dc(), sn_Blue);
  // One bits take the destination's background colour and zero bits its text colour: 1 0 1 0
  // becomes blue, red, blue, red.
  BitBlt(o_Dest.h_Dc(), 0, 0, 4, 2, h_MonoDc, 0, 0, SRCCOPY);
  EXPECT_EQ(o_Dest.ao_Rows(so_Legend), (std::vector<std::string>{"BRBR", "RBRB"}));

  // Colour into monochrome: the source's background colour becomes white.
  SetBkColor(o_Dest.h_Dc(), sn_Red);
  // Row 0 of the canvas is blue, red, blue, red. With red as the background colour, the red pixels
  // turn white and the blue ones black, so the bits come back as 0 1 0 1, the reverse of what was
  // sent.
  BitBlt(h_MonoDc, 0, 0, 4, 2, o_Dest.h_Dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(h_MonoDc, 1, 0), sn_White);
  EXPECT_EQ(GetPixel(h_MonoDc, 0, 0), sn_Black);
  SelectObject(h_MonoDc, h_Old);
  DeleteDC(h_MonoDc);
  DeleteObject(h_Mono);
}

TEST(GdiBlitTest, RasterOperations)
{
  // The three colours differ in every channel, so an operation that mixes up its operands gives
  // another result. SRCAND, for example, gives F0 & AA = A0, 0F & 55 = 05 and 33 & 0F = 03.
  const COLORREF n_Source = RGB(0xF0, 0x0F, 0x33), n_Dest = RGB(0xAA, 0x55, 0x0F), n_Brush = RGB(0x12, 0x34, 0x56);
  const struct
  {
    DWORD n_Rop;
    COLORREF n_Expected;
  } aso_Cases[] = {
    {SRCCOPY, n_Source},           {NOTSRCCOPY, ~n_Source & 0xFFFFFF}, {SRCAND, n_Source & n_Dest},
    {SRCPAINT, n_Source | n_Dest}, {SRCINVERT, n_Source ^ n_Dest},     {PATCOPY, n_Brush},
    {PATINVERT, n_Brush ^ n_Dest}, {DSTINVERT, ~n_Dest & 0xFFFFFF},    {BLACKNESS, 0},
    {WHITENESS, 0xFFFFFF},
  };
  CT_TestCanvas o_Source(1, 1), o_Dest(1, 1);
  SetPixel(o_Source.h_Dc(), 0, 0, n_Source);
  HBRUSH h_Brush = CreateSolidBrush(n_Brush);
  // The pattern operand of PATCOPY and PATINVERT is the brush selected into the destination DC,
  // not an argument of BitBlt.
  SelectObject(o_Dest.h_Dc(), h_Brush);
  for (const auto& so : aso_Cases)
  {
    // The pixel is put back for each case, because operations such as SRCINVERT and DSTINVERT read
    // the destination and would otherwise work on the previous case's result.
    SetPixel(o_Dest.h_Dc(), 0, 0, n_Dest);
    EXPECT_TRUE(BitBlt(o_Dest.h_Dc(), 0, 0, 1, 1, o_Source.h_Dc(), 0, 0, so.n_Rop));
    EXPECT_EQ(GetPixel(o_Dest.h_Dc(), 0, 0), so.n_Expected) << std::hex << so.n_Rop;
  }
  SelectObject(o_Dest.h_Dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(h_Brush);
}

TEST(GdiBitmapTest, DeviceIndependentBitmapsOfEveryDepth)
{
  // A 3 x 2 bottom-up DIB: the bottom row holds colour table entries 1, 0, 1
  // (24 and 32 bits: the colours themselves), the top row 0, 1, 0.
  for (WORD n_Bits : {1, 4, 8, 24, 32})
  {
    // Room for the header and a table of two colours. At 24 and 32 bits the table part stays zero
    // and the pixels carry their own colours.
    std::vector<uint8_t> ac_Info(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
    // A positive height means bottom-up. The image size may stay 0 because the format is BI_RGB.
    BITMAPINFOHEADER so{sizeof so, 3, 2, 1, n_Bits, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(ac_Info.data(), &so, sizeof so);
    if (n_Bits <= 8)
    {
      // Zero here would mean a full table of 2^n entries, 256 at 8 bits, while the buffer holds
      // two. The header was already copied into the buffer, so it has to be copied again after
      // this change.
      so.biClrUsed = 2;
      std::memcpy(ac_Info.data(), &so, sizeof so);
      // An RGBQUAD is ordered blue, green, red, so {0, 0, 255, 0} is red.
      const RGBQUAD aso_Table[2] = {{0, 0, 255, 0}, {255, 0, 0, 0}};  // red, blue
      std::memcpy(ac_Info.data() + sizeof so, aso_Table, sizeof aso_Table);
    }
    // Stores pixel x of one row in the current depth. The 1-bit and 4-bit cases OR their bits in,
    // so the row must start out as zeros.
    auto sv_Put = [&](uint8_t* pc_Row, int x, int i_Index) {
      COLORREF n = i_Index ? sn_Blue : sn_Red;
      switch (n_Bits)
      {
      case 1:
        // The leftmost pixel is the highest bit: indices 1, 0, 1 give 0xA0.
        pc_Row[0] |= static_cast<uint8_t>(i_Index << (7 - x));
        break;
      case 4:
        // Even pixels use the high half of the byte and odd ones the low half: indices 1, 0, 1
        // give 0x10, 0x10.
        pc_Row[x / 2] |= static_cast<uint8_t>(i_Index << (x % 2 ? 0 : 4));
        break;
      case 8:
        pc_Row[x] = static_cast<uint8_t>(i_Index);
        break;
      default:
        // Bytes go blue, green, red. Pixel 2 starts at byte 6 at 24 bits and at byte 8 at 32 bits,
        // where the fourth byte stays zero.
        pc_Row[x * n_Bits / 8] = GetBValue(n);
        pc_Row[x * n_Bits / 8 + 1] = GetGValue(n);
        pc_Row[x * n_Bits / 8 + 2] = GetRValue(n);
      }
    };
    // Twelve bytes are the longest row here: three pixels at 32 bits, or nine bytes padded to
    // twelve at 24 bits.
    uint8_t ac_Bits[2][12] = {};
    for (int x = 0; x < 3; ++x)
    {
      sv_Put(ac_Bits[0], x, x % 2 ? 0 : 1);
      sv_Put(ac_Bits[1], x, x % 2 ? 1 : 0);
    }
    const auto* pso_Info = reinterpret_cast<const BITMAPINFO*>(ac_Info.data());
    // Rows are padded to whole 32-bit units. Three pixels take 4 bytes at 1, 4 and 8 bits; at 24
    // bits (72 + 31) / 32 = 3 units make 12 bytes.
    size_t n_Stride = (3 * n_Bits + 31) / 32 * 4;
    std::vector<uint8_t> ac_Packed(2 * n_Stride);
    // The bottom row goes first, as the positive height demands.
    std::memcpy(ac_Packed.data(), ac_Bits[0], n_Stride);
    std::memcpy(ac_Packed.data() + n_Stride, ac_Bits[1], n_Stride);

    CT_TestCanvas o_Canvas(4, 2);
    // The return value is the number of scan lines set. Drawing at x = 1 leaves column 0 white,
    // which shows that the offset is honoured.
    EXPECT_EQ(SetDIBitsToDevice(o_Canvas.h_Dc(), 1, 0, 3, 2, 0, 0, 0, 2, ac_Packed.data(), pso_Info, DIB_RGB_COLORS),
              2);
    EXPECT_EQ(o_Canvas.ao_Rows(so_Legend), (std::vector<std::string>{".RBR", ".BRB"})) << n_Bits;

    // A DIB section: bits written by the caller are drawn; drawing is seen in the bits.
    void* pv_Bits = nullptr;
    // The pixel memory belongs to the section: pv_Bits is valid until h_Section is deleted and
    // must not be freed separately.
    HBITMAP h_Section = CreateDIBSection(o_Canvas.h_Dc(), pso_Info, DIB_RGB_COLORS, &pv_Bits, nullptr, 0);
    ASSERT_NE(h_Section, nullptr);
    std::memcpy(pv_Bits, ac_Packed.data(), ac_Packed.size());
    HDC h_Dc = CreateCompatibleDC(nullptr);
    HGDIOBJ h_Old = SelectObject(h_Dc, h_Section);
    // DC rows count from the top, so y = 1 is the bottom row, the first one in memory. Its left
    // pixel has index 1, blue.
    EXPECT_EQ(GetPixel(h_Dc, 0, 1), sn_Blue) << n_Bits;
    SetPixel(h_Dc, 0, 1, sn_Red);
    uint8_t ac_Expected[12] = {};  // the bottom row, now red, red, blue
    sv_Put(ac_Expected, 0, 0);
    sv_Put(ac_Expected, 1, 0);
    sv_Put(ac_Expected, 2, 1);
    // Comparing the whole stride covers the padding too, so drawing one pixel must leave those
    // bytes zero. At 1 bit the row changes from 0xA0 to 0x20.
    EXPECT_EQ(std::memcmp(pv_Bits, ac_Expected, n_Stride), 0) << n_Bits;
    SelectObject(h_Dc, h_Old);
    DeleteDC(h_Dc);
    DeleteObject(h_Section);
  }
}

TEST(GdiBitmapTest, ReadBackAndDecodeFromBytes)
{
  CT_TestCanvas o_Canvas(3, 2);
  SetPixel(o_Canvas.h_Dc(), 0, 0, sn_Red);
  SetPixel(o_Canvas.h_Dc(), 2, 1, sn_Blue);
  BITMAPINFO so_Info{};
  // With the bit count left at 0 and no buffer, GetDIBits fills in the header instead of copying
  // pixels.
  so_Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  HDC h_Screen = CreateCompatibleDC(nullptr);
  // Selected into another DC, the bitmap cannot be read.
  EXPECT_EQ(GetDIBits(h_Screen, o_Canvas.h_Bitmap(), 0, 2, nullptr, &so_Info, DIB_RGB_COLORS), 0);
  EXPECT_EQ(GetDIBits(o_Canvas.h_Dc(), o_Canvas.h_Bitmap(), 0, 2, nullptr, &so_Info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(so_Info.bmiHeader.biBitCount, 32);
  // Two rows of three 4-byte pixels.
  EXPECT_EQ(so_Info.bmiHeader.biSizeImage, 24u);
  uint32_t an_Bits[6] = {};
  // The header filled by the earlier query now serves as the requested format, so the query has to
  // come first.
  EXPECT_EQ(GetDIBits(o_Canvas.h_Dc(), o_Canvas.h_Bitmap(), 0, 2, an_Bits, &so_Info, DIB_RGB_COLORS), 2);
  // Bottom-up: the first scan line is the bottom row.
  EXPECT_EQ(an_Bits[2], 0x0000FFu);
  // Index 3 opens the second stored row, the top one, where pixel (0, 0) is red. These values are
  // 0xRRGGBB, the reverse of a COLORREF, so red is 0xFF0000.
  EXPECT_EQ(an_Bits[3], 0xFF0000u);
  DeleteDC(h_Screen);

  QImage o_Image(2, 1, QImage::Format_RGB32);
  o_Image.setPixel(0, 0, qRgb(255, 0, 0));
  o_Image.setPixel(1, 0, qRgb(0, 128, 0));
  // PNG and BMP must decode to the same pixels, so the image is encoded in memory and no test
  // files are needed.
  for (const char* qccz_Format : {"PNG", "BMP"})
  {
    QByteArray o_Bytes;
    QBuffer o_Buffer(&o_Bytes);
    o_Buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(o_Image.save(&o_Buffer, qccz_Format));
    HBITMAP h_Bitmap = QLX_CreateBitmapFromBytes(o_Bytes.constData(), static_cast<size_t>(o_Bytes.size()));
    ASSERT_NE(h_Bitmap, nullptr) << qccz_Format;
    HDC h_Dc = CreateCompatibleDC(nullptr);
    HGDIOBJ h_Old = SelectObject(h_Dc, h_Bitmap);
    EXPECT_EQ(GetPixel(h_Dc, 0, 0), sn_Red) << qccz_Format;
    EXPECT_EQ(GetPixel(h_Dc, 1, 0), sn_Green) << qccz_Format;
    SelectObject(h_Dc, h_Old);
    DeleteDC(h_Dc);
    DeleteObject(h_Bitmap);
  }
  // Bytes that start like a GIF but hold no image must give a null handle.
  EXPECT_EQ(QLX_CreateBitmapFromBytes("GIF89a..", 8), nullptr);
}

TEST(GdiTestDcTest, CountingDcCountsOverlapsTwice)
{
  HDC h_Dc = QLX_CreateCountingDC(10, 10);
  // A covers 0 to 5 and B covers 4 to 9 in both directions, so they share the 2 x 2 square from
  // (4, 4) to (5, 5), where the count is 2.
  RECT so_A{0, 0, 6, 6}, so_B{4, 4, 10, 10};
  FillRect(h_Dc, &so_A, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  FillRect(h_Dc, &so_B, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  const struct
  {
    // A pixel nobody wrote counts 0, while one outside the surface, such as x = 10, gives -1.
    int x, y, i_Count;
  } aso_Cases[] = {{0, 0, 1}, {4, 4, 2}, {5, 5, 2}, {6, 5, 1}, {9, 9, 1}, {0, 9, 0}, {10, 0, -1}};
  for (const auto& so : aso_Cases)
    EXPECT_EQ(QLX_GetWriteCount(h_Dc, so.x, so.y), so.i_Count) << so.x << "," << so.y;
  DeleteDC(h_Dc);
}

TEST(GdiTestDcTest, RecordingDcKeepsCallsInOrderWithColours)
{
  // Taken before the DC and brush exist. Both are deleted before the count is read again, so any
  // difference is a leaked object.
  size_t n_Before = QLX_GetGdiObjectCount();
  HDC h_Dc = QLX_CreateRecordingDC(10, 10);
  HBRUSH h_Brush = CreateSolidBrush(RGB(1, 2, 3));
  RECT so{0, 0, 5, 5};
  FillRect(h_Dc, &so, h_Brush);
  SetTextColor(h_Dc, sn_Red);
  InvertRect(h_Dc, &so);
  // Colours are recorded as COLORREF hex, blue first: RGB(1, 2, 3) reads 030201 and red reads
  // 0000FF.
  EXPECT_EQ(QLX_GetRecordedCalls(h_Dc),
            (std::vector<std::string>{"FillRect 0,0,5,5 solid:030201", "SetTextColor 0000FF", "InvertRect 0,0,5,5"}));
  // The calls are carried out as well as recorded: (1, 2, 3) inverted is (254, 253, 252).
  EXPECT_EQ(GetPixel(h_Dc, 0, 0), RGB(254, 253, 252));
  DeleteObject(h_Brush);
  DeleteDC(h_Dc);
  EXPECT_EQ(QLX_GetGdiObjectCount(), n_Before);
}
