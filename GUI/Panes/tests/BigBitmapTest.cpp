// The bitmap window: its picture reader against ImageMagick's own decode of
// every format it reads, the pictures it refuses, the three placements, the
// 16-colour choice and a missing or unreadable picture.
#include "GUI/Panes/BigBitmap.h"
#include "GUI/Panes/BigBitmapDib.h"
#include "GUI/Panes/tests/ShellWindowTestApp.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/User/Paint.h"
#include "Platform/Win32/User/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

// The test data root comes from the environment; without the variable, the path starts at the
// current directory.
std::string so_Picture(const std::string& o_Name)
{
  const char* qccz_Source = std::getenv("QUELIX_TEST_DATA");
  return std::string(qccz_Source != nullptr ? qccz_Source : ".") + "/GUI/Panes/tests/bmp/" + o_Name;
}

Bytes so_Read(const std::string& o_Name)
{
  std::ifstream o_In(so_Picture(o_Name), std::ios::binary);
  // A failed expectation does not leave the function, so a missing fixture is reported here and
  // the caller gets an empty vector.
  EXPECT_TRUE(o_In.is_open()) << "the fixture " << so_Picture(o_Name) << " cannot be read";
  return Bytes((std::istreambuf_iterator<char>(o_In)), std::istreambuf_iterator<char>());
}

// Overwrites four bytes, lowest first, as BMP headers store their numbers: 64 becomes 40 00 00 00
// in hex. The index is not checked, so n_At + 4 must lie within the data.
void sv_Put32(Bytes& acb, size_t n_At, uint32_t n)
{
  for (int i = 0; i < 4; ++i)
    acb[n_At + i] = static_cast<unsigned char>(n >> (8 * i));
}

// The pixels a DC shows in a rectangle, row by row.
std::vector<COLORREF> so_Pixels(HDC h_Dc, int x, int y, int i_Width, int i_Height)
{
  std::vector<COLORREF> an;
  for (int j = 0; j < i_Height; ++j)
    for (int i = 0; i < i_Width; ++i)
      an.push_back(GetPixel(h_Dc, x + i, y + j));
  return an;
}

// What the reader's result draws through the window layer.
std::vector<COLORREF> so_Drawn(const CT_DibReader& ro)
{
  const HDC h_Dc = CreateCompatibleDC(nullptr);
  const HBITMAP h_Bitmap = CreateCompatibleBitmap(nullptr, ro.i_GetWidth(), ro.i_GetHeight());
  SelectObject(h_Dc, h_Bitmap);
  // The call returns the number of rows it set, so anything but the full height means that the
  // reader's header and bits do not fit together.
  EXPECT_EQ(SetDIBitsToDevice(h_Dc, 0, 0, static_cast<DWORD>(ro.i_GetWidth()), static_cast<DWORD>(ro.i_GetHeight()), 0,
                              0, 0, static_cast<UINT>(ro.i_GetHeight()), ro.pcv_GetBits(), ro.pcso_GetInfo(),
                              DIB_RGB_COLORS),
            ro.i_GetHeight());
  std::vector<COLORREF> an = so_Pixels(h_Dc, 0, 0, ro.i_GetWidth(), ro.i_GetHeight());
  // The DC goes first, because a bitmap cannot be deleted while it is selected into one.
  DeleteDC(h_Dc);
  DeleteObject(h_Bitmap);
  return an;
}

// ImageMagick's decode of the same picture, kept as a PNG beside it.
std::vector<COLORREF> so_Reference(const std::string& o_Name, int* pi_Width, int* pi_Height)
{
  const Bytes acb = so_Read(o_Name);
  const HBITMAP h_Bitmap = QLX_CreateBitmapFromBytes(acb.data(), acb.size());
  EXPECT_NE(h_Bitmap, nullptr) << o_Name;
  // Zeroed, so a picture that failed to load gives a size of 0 by 0 and no pixels instead of stray
  // values.
  BITMAP so{};
  GetObjectW(h_Bitmap, sizeof so, &so);
  *pi_Width = so.bmWidth;
  *pi_Height = so.bmHeight;
  const HDC h_Dc = CreateCompatibleDC(nullptr);
  SelectObject(h_Dc, h_Bitmap);
  std::vector<COLORREF> an = so_Pixels(h_Dc, 0, 0, so.bmWidth, so.bmHeight);
  DeleteDC(h_Dc);
  DeleteObject(h_Bitmap);
  return an;
}

// 32bit.bmp rewritten as a 40-byte header with BI_BITFIELDS: the three
// masks sit between the header and the pixels.
Bytes so_FortyByteBitfields()
{
  Bytes acb = so_Read("32bit.bmp");
  // Offset 30 is the compression field: 14 bytes of file header, then 16 into the info header.
  sv_Put32(acb, 14 + 16, BI_BITFIELDS);
  const unsigned char acb_Masks[12] = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
  acb.insert(acb.begin() + 14 + 40, std::begin(acb_Masks), std::end(acb_Masks));
  // The 12 inserted bytes push the pixels back, so the pixel offset in the file header becomes 66.
  // The picture itself is unchanged and must still match 32bit.ref.png.
  sv_Put32(acb, 10, 14 + 40 + 12);
  return acb;
}

class BigBitmapReadTest : public ::testing::Test
{
protected:
  void SetUp() override { ro_ShellWindowTestApp(); }
};

// Each case goes through the reader and is drawn; the result must equal the reference PNG pixel by
// pixel. Size and colour count are checked apart, so a failure shows which part went wrong.
TEST_F(BigBitmapReadTest, EveryFormatDrawsWhatImageMagickDecodes)
{
  struct st_Case
  {
    const char* qccz_Name;
    // Called inside the loop, so a fixture that cannot be read is reported under the name of its
    // case.
    std::function<Bytes()> fn_Bytes;
    const char* qccz_Reference;
    uint32_t n_Colours;
  };
  const st_Case aso_Cases[] = {
    {"1 bit", [] { return so_Read("1bit.bmp"); }, "1bit.ref.png", 2},
    {"4 bits", [] { return so_Read("4bit.bmp"); }, "4bit.ref.png", 16},
    // biClrUsed 256 with 60 colours used: the whole table is kept.
    {"8 bits", [] { return so_Read("8bit.bmp"); }, "8bit.ref.png", 256},
    // No table: a true-colour picture takes no 1 << 24 colours.
    {"24 bits", [] { return so_Read("24bit.bmp"); }, "24bit.ref.png", 0},
    {"32 bits", [] { return so_Read("32bit.bmp"); }, "32bit.ref.png", 0},
    // The pixels follow a 124-byte header, not 40 bytes in.
    {"V5 header, 24 bits", [] { return so_Read("v5-24bit.bmp"); }, "v5-24bit.ref.png", 0},
    {"V5 header, 5-6-5 masks", [] { return so_Read("v5-bitfields-16bit.bmp"); }, "v5-bitfields-16bit.ref.png", 0},
    {"V5 header, 8-8-8-8 masks", [] { return so_Read("v5-bitfields-32bit.bmp"); }, "v5-bitfields-32bit.ref.png", 0},
    {"40-byte header and three masks", so_FortyByteBitfields, "32bit.ref.png", 0},
    // A file header that does not say where the pixels are: they follow the table.
    {"no pixel offset",
     [] {
       Bytes acb = so_Read("24bit.bmp");
       sv_Put32(acb, 10, 0);
       return acb;
     },
     "24bit.ref.png", 0},
  };
  for (const st_Case& ro : aso_Cases)
  {
    SCOPED_TRACE(ro.qccz_Name);
    const Bytes acb = ro.fn_Bytes();
    CT_DibReader o_Reader;
    std::u16string o_Why;
    // Stops the test here, as size and pixels mean nothing without a picture. The reason is
    // narrowed character by character, which is enough for plain ASCII messages.
    ASSERT_TRUE(o_Reader.b_Read(acb.data(), acb.size(), &o_Why)) << std::string(o_Why.begin(), o_Why.end());
    int i_Width = 0, i_Height = 0;
    const std::vector<COLORREF> an_Expected = so_Reference(ro.qccz_Reference, &i_Width, &i_Height);
    EXPECT_EQ(o_Reader.i_GetWidth(), i_Width);
    EXPECT_EQ(o_Reader.i_GetHeight(), i_Height);
    EXPECT_EQ(o_Reader.n_GetColours(), ro.n_Colours);
    EXPECT_EQ(so_Drawn(o_Reader), an_Expected);
  }
}

// Each case damages a good picture in one spot and expects a particular refusal. The reason is
// checked as well, so a picture turned down for some other fault does not pass.
TEST_F(BigBitmapReadTest, DamagedPicturesAreRefusedWithTheReason)
{
  struct st_Case
  {
    const char* qccz_Name;
    std::function<Bytes()> fn_Bytes;
    const char16_t* qcuz_Why;
  };
  // Makes a case from a fixture and one change. The returned function captures by copy, because
  // both parameters are gone by the time the loop calls it.
  auto fn_Changed = [](const char* qccz_File, std::function<void(Bytes&)> fn) {
    return [=] {
      Bytes acb = so_Read(qccz_File);
      if (!acb.empty())  // a missing fixture is told by so_Read
        fn(acb);
      return acb;
    };
  };
  // Offsets in the patches count from the file start: 10 is the pixel offset, 14 the info header's
  // size, 14 + 4 the width, 14 + 8 the height, 14 + 16 the compression and 14 + 32 the number of
  // colours used. The cuts end inside the part they name: 14 + 40 + 500 leaves 500 of the 1024
  // bytes that a table of 256 colours takes.
  const st_Case aso_Cases[] = {
    {"empty", [] { return Bytes(); }, u"not a BMP"},
    {"a PNG", [] { return so_Read("plasma.png"); }, u"not a BMP"},
    {"header cut", fn_Changed("24bit.bmp", [](Bytes& acb) { acb.resize(14 + 30); }), u"info header runs past"},
    {"V5 header cut", fn_Changed("v5-24bit.bmp", [](Bytes& acb) { acb.resize(14 + 100); }), u"info header runs past"},
    {"header size huge", fn_Changed("24bit.bmp", [](Bytes& acb) { sv_Put32(acb, 14, 0x7FFFFFF0); }),
     u"size this program does not read"},
    {"header size 64", fn_Changed("24bit.bmp", [](Bytes& acb) { sv_Put32(acb, 14, 64); }),
     u"size this program does not read"},
    {"masks cut",
     [] {
       Bytes acb = so_FortyByteBitfields();
       // Keeps the 40-byte header and only 6 of the 12 mask bytes.
       acb.resize(14 + 46);
       return acb;
     },
     u"colour masks run past"},
    {"table cut", fn_Changed("8bit.bmp", [](Bytes& acb) { acb.resize(14 + 40 + 500); }), u"colour table runs past"},
    {"colour count above 256", fn_Changed("8bit.bmp", [](Bytes& acb) { sv_Put32(acb, 14 + 32, 0x40000000); }),
     u"colour count"},
    {"17 colours in 4 bits", fn_Changed("4bit.bmp", [](Bytes& acb) { sv_Put32(acb, 14 + 32, 17); }), u"colour count"},
    {"last pixel byte missing", fn_Changed("24bit.bmp", [](Bytes& acb) { acb.pop_back(); }), u"pixel rows run past"},
    {"pixel offset past the end", fn_Changed("24bit.bmp", [](Bytes& acb) { sv_Put32(acb, 10, 0xFFFFFFF0); }),
     u"pixel rows run past"},
    {"height huge", fn_Changed("24bit.bmp", [](Bytes& acb) { sv_Put32(acb, 14 + 8, 0x7FFFFFFF); }), u"out of range"},
    {"height most negative", fn_Changed("24bit.bmp", [](Bytes& acb) { sv_Put32(acb, 14 + 8, 0x80000000); }),
     u"out of range"},
    {"width 0", fn_Changed("24bit.bmp", [](Bytes& acb) { sv_Put32(acb, 14 + 4, 0); }), u"out of range"},
    {"run-length coded", fn_Changed("8bit.bmp", [](Bytes& acb) { sv_Put32(acb, 14 + 16, 1); }), u"compressed"},
    {"masks with 24 bits", fn_Changed("24bit.bmp", [](Bytes& acb) { sv_Put32(acb, 14 + 16, BI_BITFIELDS); }),
     u"colour masks are read only"},
  };
  for (const st_Case& ro : aso_Cases)
  {
    SCOPED_TRACE(ro.qccz_Name);
    const Bytes acb = ro.fn_Bytes();
    CT_DibReader o_Reader;
    std::u16string o_Why;
    EXPECT_FALSE(o_Reader.b_Read(acb.data(), acb.size(), &o_Why));
    // Looks for a part of the message, so the wording around it may change.
    EXPECT_NE(o_Why.find(ro.qcuz_Why), std::u16string::npos) << std::string(o_Why.begin(), o_Why.end());
    // A refused picture must not leave bits behind that a caller could draw.
    EXPECT_EQ(o_Reader.pcv_GetBits(), nullptr);
  }
}

class BigBitmapWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ro_ShellWindowTestApp();
    // The error manager is shared by the whole program, so an error left by an earlier test would
    // be taken for one of this test.
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    ASSERT_TRUE(m_o_Parent.CreateEx(0, nullptr, u"Parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  }
  void TearDown() override
  {
    // Undoes the colour count a test may have set, so that it does not reach the next one.
    QLX_TESTING_ONLY_SetNumColors(0);
    m_o_Parent.DestroyWindow();
    CT_Win32TestApp::sv_PumpUntilIdle();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }

  // The window's rectangle in its parent.
  RECT so_Placed(HWND h) const
  {
    RECT so{};
    GetWindowRect(h, &so);
    // GetWindowRect gives screen coordinates, so both corners are converted to the parent's client
    // area, where the expected rectangles are given.
    POINT aso[2] = {{so.left, so.top}, {so.right, so.bottom}};
    ScreenToClient(m_o_Parent.m_hWnd, &aso[0]);
    ScreenToClient(m_o_Parent.m_hWnd, &aso[1]);
    return {aso[0].x, aso[0].y, aso[1].x, aso[1].y};
  }

  CWnd m_o_Parent;
};

// RECT has no comparison of its own. The test uses it inside EXPECT_TRUE, so a mismatch is
// reported without the values.
bool operator==(const RECT& a, const RECT& b)
{
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(BigBitmapWindowTest, PlacedAndDrawnAsItsRectangleAndSourceSay)
{
  // 24bit.bmp is 13 x 6 pixels.
  struct st_Case
  {
    const char* qccz_Name;
    RECT so_Given;
    const RECT* pso_Source;
    RECT so_Expected;
    POINT so_FirstPixel;  // the picture pixel drawn at the window's (0, 0)
  };
  static const RECT so_Large = {0, 0, 50, 40}, so_Small = {1, 2, 6, 5};
  // With the 13 x 6 picture, the empty rectangle ends at 2 + 13 = 15 and 2 + 6 = 8. The large
  // source shrinks the window to the picture's size and holds the given bottom-right corner: 110 -
  // 13 = 97 and 220 - 6 = 214.
  const st_Case aso_Cases[] = {
    {"empty rectangle: at the position, the picture's size", {0, 0, 0, 0}, nullptr, {2, 2, 15, 8}, {0, 0}},
    {"source larger than the picture: keeps the bottom-right corner",
     {10, 20, 110, 220},
     &so_Large,
     {97, 214, 110, 220},
     {0, 0}},
    {"a smaller source: the rectangle as given", {10, 20, 60, 70}, &so_Small, {10, 20, 60, 70}, {1, 2}},
    {"no source: the rectangle as given", {5, 6, 9, 8}, nullptr, {5, 6, 9, 8}, {0, 0}},
  };
  int i_Width = 0, i_Height = 0;
  const std::vector<COLORREF> an_Picture = so_Reference("24bit.ref.png", &i_Width, &i_Height);
  for (const st_Case& ro : aso_Cases)
  {
    SCOPED_TRACE(ro.qccz_Name);
    // Made anew for each case, so no placement carries over to the next.
    CT_BigBitmap o_Window(nullptr, 61002, 61001, 2, ro.pso_Source);
    ASSERT_TRUE(o_Window.Create(CT_BigBitmap::sqcuz_GetClassName(), u"Bitmap", WS_CHILD | WS_VISIBLE, ro.so_Given,
                                &m_o_Parent, 111));
    EXPECT_EQ(GetDlgCtrlID(o_Window.m_hWnd), 111);
    EXPECT_EQ(o_Window.i_GetWidth(), 13);
    EXPECT_EQ(o_Window.i_GetHeight(), 6);
    EXPECT_TRUE(so_Placed(o_Window.m_hWnd) == ro.so_Expected);
    EXPECT_EQ(o_Window.n_GetShownId(), 61001u);
    // Forces the painting to happen now; otherwise the pixels could be read before the window has
    // drawn itself.
    InvalidateRect(o_Window.m_hWnd, nullptr, FALSE);
    UpdateWindow(o_Window.m_hWnd);
    const HDC h_Dc = GetDC(o_Window.m_hWnd);
    // The reference is one row after another, so pixel (1, 2) has index 2 * 13 + 1 = 27.
    const size_t n_First = static_cast<size_t>(ro.so_FirstPixel.y * i_Width + ro.so_FirstPixel.x);
    EXPECT_EQ(GetPixel(h_Dc, 0, 0), an_Picture[n_First]);
    // One right and one down is index 27 + 13 + 1 = 41 in the smaller-source case. Checking it too
    // shows that the picture is drawn unscaled and with its rows the right way up.
    EXPECT_EQ(GetPixel(h_Dc, 1, 1), an_Picture[n_First + static_cast<size_t>(i_Width) + 1]);
    ReleaseDC(o_Window.m_hWnd, h_Dc);
  }
}

TEST_F(BigBitmapWindowTest, SixteenColourDisplaysGetTheFirstPictureWithItsPalette)
{
  // Only exactly 16 picks the first picture: both 0 and 256 must give the second.
  for (int i_Colours : {16, 0, 256})
  {
    SCOPED_TRACE(i_Colours);
    QLX_TESTING_ONLY_SetNumColors(i_Colours);
    CT_BigBitmap o_Window(nullptr, 61002, 61001, 0, nullptr);
    ASSERT_TRUE(o_Window.Create(CT_BigBitmap::sqcuz_GetClassName(), u"Bitmap", WS_CHILD, RECT{}, &m_o_Parent, 1));
    EXPECT_EQ(o_Window.n_GetShownId(), i_Colours == 16 ? 61002u : 61001u);
    // The 4-bit picture has a table of 16 colours; the 24-bit one none.
    EXPECT_EQ(o_Window.h_GetPalette() != nullptr, i_Colours == 16);
  }
}

TEST_F(BigBitmapWindowTest, AMissingOrUnreadablePictureLeavesNoWindow)
{
  struct st_Case
  {
    // Passed as both picture numbers, so the outcome does not depend on the display's colours.
    UINT n_Id;
    uint32_t n_Error;
    const char16_t* qcuz_Text;
  };
  const st_Case aso_Cases[] = {
    {60999, 1814, u"The picture 60999 is not among the program's resources."},
    {61004, 1812, u"The picture 61004 cannot be shown: the bytes are not a BMP picture."},
  };
  for (const st_Case& ro : aso_Cases)
  {
    SCOPED_TRACE(ro.n_Id);
    CT_BigBitmap o_Window(nullptr, ro.n_Id, ro.n_Id, 2, nullptr);
    EXPECT_FALSE(
      o_Window.Create(CT_BigBitmap::sqcuz_GetClassName(), u"Bitmap", WS_CHILD | WS_VISIBLE, RECT{}, &m_o_Parent, 111));
    // Looked at from both sides: the object holds no handle, and the parent has no child with the
    // control number left over.
    EXPECT_EQ(o_Window.m_hWnd, nullptr);
    EXPECT_EQ(GetDlgItem(m_o_Parent.m_hWnd, 111), nullptr);
    CT_ErrorManager* pco = CT_ErrorManager::spco_ErrorManager;
    EXPECT_EQ(pco->n_GetErrorCode(), ro.n_Error);
    EXPECT_EQ(std::u16string(pco->qcuz_GetErrorMessage()), ro.qcuz_Text);
    // Cleared so that the next case cannot pass on this one's error.
    pco->v_ClearError();
  }
}
}  // namespace
