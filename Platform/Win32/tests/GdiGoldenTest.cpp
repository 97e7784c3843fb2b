// One picture drawn with every drawing call, compared with the golden
// image in golden/gdi-picture.png by the rule of picture tests
// (Platform/Win32/Testing/GoldenTest.h).
#include "Platform/Basis/Text/CodePage.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/GDI/TestDC.h"
#include "Platform/Win32/Testing/GoldenTest.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/tests/GdiTestSupport.h"

#include <QImage>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Size of the canvas and of the fills that cover it. The golden image has the same size, so a
// change here needs a new one.
constexpr int si_Width = 320, si_Height = 240;

// Names the few font properties the picture varies and leaves the others at 0. Callers pass
// negative heights, which are em sizes in pixels. The caller owns the font and must delete it.
HFONT sh_Font(const char16_t* qcuz_Face, int i_Height, int i_Weight, bool b_Italic, bool b_Underline, bool b_Strike,
              int i_Charset = ANSI_CHARSET)
{
  return CreateFontW(i_Height, 0, 0, 0, i_Weight, b_Italic, b_Underline, b_Strike, static_cast<DWORD>(i_Charset), 0, 0,
                     0, 0, qcuz_Face);
}

// Draws the picture into a DC of si_Width x si_Height.
void sv_DrawPicture(HDC h_Dc)
{
  RECT so_All{0, 0, si_Width, si_Height};
  // FillRect accepts a system colour index plus one in place of a brush handle; the one keeps
  // index 0 from looking like a null handle.
  FillRect(h_Dc, &so_All, reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1)));

  // Fills: solid, the dotted pattern in the text colour, a hatch, a frame.
  HBRUSH h_Solid = CreateSolidBrush(RGB(200, 40, 40));
  RECT so{4, 4, 44, 24};
  FillRect(h_Dc, &so, h_Solid);
  const uint8_t ac_Dotted[16] = {0x77, 0, 0x00, 0, 0x88, 0, 0x00, 0, 0x77, 0, 0x00, 0, 0x88, 0, 0x00, 0};
  HBITMAP h_Pattern = CreateBitmap(8, 8, 1, 1, ac_Dotted);
  HBRUSH h_Dotted = CreatePatternBrush(h_Pattern);
  // A monochrome pattern brush has no colours of its own, so the text colour, background colour
  // and origin must be set before the fill.
  SetTextColor(h_Dc, RGB(0, 0, 160));
  SetBkColor(h_Dc, RGB(255, 255, 255));
  SetBrushOrgEx(h_Dc, 3, 7, nullptr);
  so = {48, 4, 88, 24};
  FillRect(h_Dc, &so, h_Dotted);
  HBRUSH h_Hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 120, 0));
  so = {92, 4, 132, 24};
  FillRect(h_Dc, &so, h_Hatch);
  FrameRect(h_Dc, &so, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

  // Pens, rectangles and lines.
  HPEN h_Wide = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
  HPEN h_Dots = CreatePen(PS_DOT, 1, RGB(160, 0, 160));
  // The first pen and brush are kept and put back after this block, since the ones made here
  // cannot be deleted while selected.
  HGDIOBJ h_OldPen = SelectObject(h_Dc, h_Wide);
  HGDIOBJ h_OldBrush = SelectObject(h_Dc, h_Hatch);
  // The gaps of the hatch and of the dotted pen now show what lies beneath instead of the
  // background colour.
  SetBkMode(h_Dc, TRANSPARENT);
  Rectangle(h_Dc, 136, 4, 176, 24);
  SelectObject(h_Dc, h_Dots);
  MoveToEx(h_Dc, 180, 4, nullptr);
  // Starts from the position set by MoveToEx and leaves out the end point itself.
  LineTo(h_Dc, 220, 24);
  const POINT aso_Zigzag[] = {{224, 24}, {234, 4}, {244, 24}, {254, 4}, {264, 24}};
  Polyline(h_Dc, aso_Zigzag, 5);
  // Without a pen the next rectangle is pure brush, with no outline.
  SelectObject(h_Dc, GetStockObject(NULL_PEN));
  SelectObject(h_Dc, h_Solid);
  Rectangle(h_Dc, 270, 4, 310, 24);
  SelectObject(h_Dc, h_OldPen);
  SelectObject(h_Dc, h_OldBrush);

  // Edges of the status strip, a focus frame, an inversion.
  RECT so_Edge{4, 30, 104, 50};
  // BF_ADJUST shrinks so_Edge to the inside of the edge, so the rectangle is set afresh before the
  // next call.
  DrawEdge(h_Dc, &so_Edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  so_Edge = {108, 30, 208, 50};
  DrawEdge(h_Dc, &so_Edge, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  so = {212, 30, 260, 50};
  DrawFocusRect(h_Dc, &so);
  so = {264, 30, 310, 50};
  // Inverts what is already there, so the result depends on the background fill at the start.
  InvertRect(h_Dc, &so);

  // Blits: a stretched copy inverted, a monochrome bitmap in the DC's
  // colours, a DIB with a colour table, an icon.
  HDC h_Memory = CreateCompatibleDC(h_Dc);
  // Made compatible with h_Dc, not h_Memory: a new memory DC holds a monochrome bitmap, and a
  // bitmap made to match it would lose the colours.
  HBITMAP h_Small = CreateCompatibleBitmap(h_Dc, 2, 2);
  HGDIOBJ h_OldBitmap = SelectObject(h_Memory, h_Small);
  SetPixel(h_Memory, 0, 0, RGB(255, 0, 0));
  SetPixel(h_Memory, 1, 0, RGB(0, 255, 0));
  SetPixel(h_Memory, 0, 1, RGB(0, 0, 255));
  SetPixel(h_Memory, 1, 1, RGB(255, 255, 0));
  // Each of the four pixels becomes a 10 x 10 block.
  StretchBlt(h_Dc, 4, 56, 20, 20, h_Memory, 0, 0, 2, 2, SRCCOPY);
  StretchBlt(h_Dc, 28, 56, 20, 20, h_Memory, 0, 0, 2, 2, NOTSRCCOPY);
  BitBlt(h_Dc, 52, 56, 2, 2, h_Memory, 0, 0, SRCINVERT);
  // The bitmap behind the dotted brush now serves as a blit source. Its zero bits take h_Dc's text
  // colour and its one bits the background colour, which is why both are set before the copy.
  SelectObject(h_Memory, h_Pattern);
  SetTextColor(h_Dc, RGB(200, 0, 0));
  SetBkColor(h_Dc, RGB(255, 255, 200));
  StretchBlt(h_Dc, 60, 56, 16, 16, h_Memory, 0, 0, 8, 8, SRCCOPY);
  SelectObject(h_Dc, h_Solid);
  BitBlt(h_Dc, 80, 56, 16, 16, h_Memory, 0, 0, SRCAND);
  // Combines the selected brush with the pixels by XOR, so h_Solid has to be selected first.
  PatBlt(h_Dc, 100, 56, 16, 16, PATINVERT);
  SelectObject(h_Dc, h_OldBrush);
  SelectObject(h_Memory, h_OldBitmap);

  // Lays a four-entry colour table directly after the header, the layout a BITMAPINFO pointer
  // expects. The header's colour count of 4 matches it. Entries are blue first: black, red, green,
  // blue.
  struct
  {
    BITMAPINFOHEADER so_Header;
    RGBQUAD aso_Colours[4];
  } so_Dib{{sizeof(BITMAPINFOHEADER), 4, 4, 1, 8, BI_RGB, 0, 0, 0, 4, 0},
           {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}}};
  // Four one-byte pixels fill a 4-byte row, so no padding is needed. The first four values are the
  // bottom row: black, red, green, blue.
  const uint8_t ac_Pixels[16] = {0, 1, 2, 3, 1, 2, 3, 0, 2, 3, 0, 1, 3, 0, 1, 2};
  SetDIBitsToDevice(h_Dc, 120, 56, 4, 4, 0, 0, 0, 4, ac_Pixels, reinterpret_cast<const BITMAPINFO*>(&so_Dib),
                    DIB_RGB_COLORS);

  // Zero bits are the opaque body of the icon. 0xC3 leaves columns 2 to 5 zero and 0x81 columns 1
  // to 6, so the one bits are confined to the corners.
  const uint8_t ac_Mask[32] = {0xC3, 0, 0x81, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x81, 0, 0xC3, 0};
  HBITMAP h_Mask = CreateBitmap(8, 8, 1, 1, ac_Mask);
  HBITMAP h_Colour = CreateCompatibleBitmap(h_Dc, 8, 8);
  SelectObject(h_Memory, h_Colour);
  so = {0, 0, 8, 8};
  FillRect(h_Memory, &so, h_Solid);
  // Takes h_Colour out of the memory DC before the icon is built from it.
  SelectObject(h_Memory, h_OldBitmap);
  // TRUE makes an icon rather than a cursor. The icon gets copies of both bitmaps, so h_Mask and
  // h_Colour are still deleted at the end.
  ICONINFO so_Icon{TRUE, 0, 0, h_Mask, h_Colour};
  HICON h_Icon = CreateIconIndirect(&so_Icon);
  DrawIcon(h_Dc, 128, 56, h_Icon);
  DestroyIcon(h_Icon);

  // Text: fonts of every pinned family and style, opaque and clipped
  // ExtTextOut with advances, Shift-JIS bytes, DrawText.
  HFONT ah_Fonts[] = {
    sh_Font(u"Arial", -13, FW_BOLD, false, false, false),
    sh_Font(u"Times New Roman", -14, FW_NORMAL, true, false, false),
    sh_Font(u"Courier New", -12, FW_NORMAL, false, true, false),
    sh_Font(u"MS Sans Serif", -11, FW_NORMAL, false, false, true),
  };
  // Runs parallel to ah_Fonts: line i is drawn in font i, 16 pixels below the one before.
  const char16_t* aqcuz_Lines[] = {u"Arial bold 13 px", u"Times italic 14", u"Courier underlined",
                                   u"System struck out"};
  SetTextColor(h_Dc, RGB(0, 0, 0));
  SetBkMode(h_Dc, TRANSPARENT);
  HGDIOBJ h_OldFont = SelectObject(h_Dc, ah_Fonts[0]);
  for (int i = 0; i < 4; ++i)
  {
    SelectObject(h_Dc, ah_Fonts[i]);
    std::u16string_view o(aqcuz_Lines[i]);
    TextOutW(h_Dc, 160, 56 + 16 * i, o.data(), static_cast<int>(o.size()));
  }
  SelectObject(h_Dc, GetStockObject(DEFAULT_GUI_FONT));
  // From here y is the baseline: 136 lies inside the rectangles from 124 to 140.
  SetTextAlign(h_Dc, TA_BASELINE);
  SetTextColor(h_Dc, RGB(255, 255, 255));
  SetBkColor(h_Dc, RGB(10, 36, 106));
  RECT so_Run{4, 124, 150, 140};
  // ETO_OPAQUE fills the rectangle with the background colour even though the background mode is
  // TRANSPARENT.
  ExtTextOutW(h_Dc, 8, 136, ETO_OPAQUE, &so_Run, u"Selected run, opaque", 20, nullptr);
  const int ai_Dx[5] = {12, 12, 12, 12, 12};
  RECT so_Clip{154, 124, 190, 140};
  // Five advances of 12 run from x = 156 to 216, past the clip edge at 190: the fourth and fifth
  // characters start at 192 and 204 and are cut away.
  ExtTextOutW(h_Dc, 156, 136, ETO_OPAQUE | ETO_CLIPPED, &so_Clip, u"Wide!", 5, ai_Dx);
  // Back to the default alignment, which DrawText relies on and which makes (196, 126) below a top
  // left corner.
  SetTextAlign(h_Dc, TA_LEFT | TA_TOP);
  // The character set of the selected font decides how ExtTextOutA reads its bytes, so it must
  // agree with code page 932 used for the conversion.
  HFONT h_Japanese = sh_Font(u"DejaVu Sans", -12, FW_NORMAL, false, false, false, SHIFTJIS_CHARSET);
  SelectObject(h_Dc, h_Japanese);
  std::u16string o_Japanese = u"ｶﾀｶﾅ 漢字 abc";
  std::string o_Bytes;
  CT_CodePage::sb_FromUnicode(932, o_Japanese.data(), o_Japanese.size(), o_Bytes);
  SetBkMode(h_Dc, OPAQUE);
  SetTextColor(h_Dc, RGB(0, 0, 0));
  SetBkColor(h_Dc, RGB(255, 255, 225));
  // The length is in bytes, not characters; a kanji takes two.
  ExtTextOutA(h_Dc, 196, 126, 0, nullptr, o_Bytes.data(), static_cast<UINT>(o_Bytes.size()), nullptr);

  SelectObject(h_Dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(h_Dc, TRANSPARENT);
  RECT so_Text{4, 146, 104, 236};
  FrameRect(h_Dc, &so_Text, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  DrawTextW(h_Dc, u"The quick brown fox jumps over the lazy dog. Supercalifragilisticexpialidocious.", -1, &so_Text,
            DT_WORDBREAK | DT_END_ELLIPSIS);
  RECT so_Centre{110, 146, 310, 166};
  // "&F" gives an underlined F, and "&&" a single ampersand.
  DrawTextW(h_Dc, u"&File  &&  Centred", -1, &so_Centre, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  RECT so_Path{110, 170, 230, 186};
  DrawTextW(h_Dc, u"C:\\Program Files\\Quelix\\Data\\Memory.tmq", -1, &so_Path, DT_SINGLELINE | DT_PATH_ELLIPSIS);
  RECT so_Right{110, 190, 310, 206};
  DrawTextW(h_Dc, u"Right-aligned, cut with an ellipsis at the end of the line", -1, &so_Right,
            DT_SINGLELINE | DT_RIGHT | DT_END_ELLIPSIS);
  // A clip region keeps a fill out of a hole.
  SaveDC(h_Dc);
  // The two calls leave a ring: 5 pixels thick above and below, 40 at the sides.
  IntersectClipRect(h_Dc, 110, 210, 310, 236);
  ExcludeClipRect(h_Dc, 150, 215, 270, 231);
  so = {0, 0, si_Width, si_Height};
  // Aims at the whole surface, so any dot outside the ring shows a clipping error. The brush uses
  // the colours set for the Japanese text and the origin (3, 7).
  FillRect(h_Dc, &so, h_Dotted);
  // Undoes the latest SaveDC, which removes the clip region.
  RestoreDC(h_Dc, -1);

  SelectObject(h_Dc, h_OldFont);
  for (HFONT h : ah_Fonts)
    DeleteObject(h);
  // Everything here has been selected out of both DCs by now. A missed object would show up in the
  // test's object count.
  for (HGDIOBJ h : {static_cast<HGDIOBJ>(h_Japanese), static_cast<HGDIOBJ>(h_Wide), static_cast<HGDIOBJ>(h_Dots),
                    static_cast<HGDIOBJ>(h_Solid), static_cast<HGDIOBJ>(h_Dotted), static_cast<HGDIOBJ>(h_Hatch),
                    static_cast<HGDIOBJ>(h_Pattern), static_cast<HGDIOBJ>(h_Small), static_cast<HGDIOBJ>(h_Mask),
                    static_cast<HGDIOBJ>(h_Colour)})
    DeleteObject(h);
  DeleteDC(h_Memory);
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string.
std::string so_Bytes(const std::string& ro_Path)
{
  std::ifstream o_File(ro_Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(o_File), std::istreambuf_iterator<char>());
}

// Draws on a new canvas, saves it as a PNG and reads that file back, so the comparison also covers
// the saving. RGB32 gives the images one common format; if the file cannot be read, the result is
// a null image.
QImage so_Render(const std::string& ro_Path)
{
  CT_TestCanvas o_Canvas(si_Width, si_Height);
  sv_DrawPicture(o_Canvas.h_Dc());
  sv_SaveDC(o_Canvas.h_Dc(), ro_Path.c_str());
  return QImage(QString::fromStdString(ro_Path)).convertToFormat(QImage::Format_RGB32);
}
}  // namespace

TEST(GdiGoldenTest, PictureOfEveryCallMatchesTheGoldenImage)
{
  const char* qccz_Source = std::getenv("QUELIX_TEST_DATA");
  ASSERT_NE(qccz_Source, nullptr) << "QUELIX_TEST_DATA names the source tree";
  const std::string o_Golden = std::string(qccz_Source) + "/Platform/Win32/tests/golden/gdi-picture.png";
  size_t n_Objects = QLX_GetGdiObjectCount();
  const std::string o_Actual = so_TestOutputPath("gdi-picture.actual.png");
  QImage o_First = so_Render(o_Actual);
  // Writes to the same path as the first, so the file compared byte for byte below comes from the
  // second drawing.
  QImage o_Second = so_Render(o_Actual);
  EXPECT_EQ(QLX_GetGdiObjectCount(), n_Objects);
  // Checked before the comparison, because two null images would count as equal.
  ASSERT_FALSE(o_First.isNull());
  ASSERT_TRUE(o_First == o_Second) << "two drawings of one picture differ";

  // A true result means that the golden image has just been written, so there is nothing yet to
  // compare and the test is skipped.
  if (sb_ExpectMatchesGolden(o_First, o_Golden))
    GTEST_SKIP() << "golden image written: " << o_Golden;
  // The PNG written by sv_SaveDC is the golden file itself, byte for byte,
  // when the pixels are the same.
  if (o_First == QImage(QString::fromStdString(o_Golden)).convertToFormat(QImage::Format_RGB32))
  {
    // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message.
    EXPECT_TRUE(so_Bytes(o_Actual) == so_Bytes(o_Golden))
      << "same pixels, other PNG bytes: the PNG writer (Qt, libpng, zlib) is not the one the golden was made with";
  }
}
