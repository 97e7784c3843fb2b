// Device contexts of windows: cache DCs, own DCs of CS_OWNDC classes and
// the paint DC of BeginPaint, drawing into the window's surface.
#include "Harness.h"

#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Win32/Surface.h"
#include "Platform/Win32/User/Paint.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/Window.h"

#include <QImage>

namespace
{
// Paints the whole client area blue through BeginPaint's DC.
LRESULT si_PaintBlue(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  // Everything but painting takes the default handling.
  if (n_Message != WM_PAINT)
    return DefWindowProcW(h_Window, n_Message, w, l);
  PAINTSTRUCT so;
  HDC h_Dc = BeginPaint(h_Window, &so);
  HBRUSH h_Brush = CreateSolidBrush(RGB(0, 0, 255));
  // Larger than any window made here; the clip of the paint DC cuts the fill down to the part that
  // needs painting.
  RECT so_All{0, 0, 1000, 1000};
  FillRect(h_Dc, &so_All, h_Brush);
  // FillRect takes the brush as an argument and leaves it unselected, so it can go while the DC is
  // still in use.
  DeleteObject(h_Brush);
  EndPaint(h_Window, &so);
  return 0;
}

// Gives the tests a 200 by 100 window that paints itself blue, and a look at its surface that does
// not pass through a DC. A test can thus tell what really reached the window from what a DC would
// report.
class GdiWindowDCTest : public Win32Test
{
protected:
  // The style belongs to the registered class, not to the window, so a test that wants another
  // style has to pass another class name.
  HWND h_Make(const char16_t* qcuz_Class, UINT n_Style)
  {
    WNDCLASSEXW so{};
    so.cbSize = sizeof so;
    so.style = n_Style;
    so.lpfnWndProc = &si_PaintBlue;
    // A system colour number plus one stands in for a brush handle; the same form is given to
    // FillRect below.
    so.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1));
    so.lpszClassName = qcuz_Class;
    RegisterClassExW(&so);
    return CreateWindowExW(0, qcuz_Class, u"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  }
  static COLORREF sn_SurfacePixel(HWND h_Window, int x, int y)
  {
    QRgb n = QLX_GetWindowSurface(h_Window)->pixel(x, y);
    return RGB(static_cast<BYTE>(qRed(n)), static_cast<BYTE>(qGreen(n)), static_cast<BYTE>(qBlue(n)));
  }
};
}  // namespace

TEST_F(GdiWindowDCTest, CacheDcsAreFreshAndGoWithReleaseDC)
{
  HWND h_Window = h_Make(u"GdiCacheClass", 0);
  HDC h_First = GetDC(h_Window);
  ASSERT_NE(h_First, nullptr);
  SetTextColor(h_First, RGB(1, 2, 3));
  RECT so{2, 3, 4, 5};
  FillRect(h_First, &so, reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNSHADOW + 1)));
  // The rectangle ends before column 4 and row 5, so (3, 4) is its last pixel.
  EXPECT_EQ(sn_SurfacePixel(h_Window, 3, 4), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(ReleaseDC(h_Window, h_First), 1);
  // The released handle is dead, so the call fails. The next GetDC starts from the defaults, with
  // black text instead of the colour set before.
  EXPECT_EQ(GetTextColor(h_First), CLR_INVALID);
  HDC h_Second = GetDC(h_Window);
  EXPECT_EQ(GetTextColor(h_Second), RGB(0, 0, 0));
  // The refusal leaves the DC in use, which is why the release with the right window still
  // succeeds.
  EXPECT_EQ(ReleaseDC(nullptr, h_Second), 0);  // not the window's
  EXPECT_EQ(ReleaseDC(h_Window, h_Second), 1);
  DestroyWindow(h_Window);
  SetLastError(0);
  EXPECT_EQ(GetDC(h_Window), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);

  // The screen's DC measures and draws nothing.
  HDC h_Screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(h_Screen, LOGPIXELSY), 96);
  EXPECT_TRUE(FillRect(h_Screen, &so, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  EXPECT_EQ(ReleaseDC(nullptr, h_Screen), 1);
}

TEST_F(GdiWindowDCTest, AnOwnDcKeepsItsStateUntilTheWindowGoes)
{
  HWND h_Window = h_Make(u"GdiOwnClass", CS_OWNDC);
  HDC h_Dc = GetDC(h_Window);
  SetTextColor(h_Dc, RGB(9, 8, 7));
  HFONT h_Font = CreateFontW(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  SelectObject(h_Dc, h_Font);
  // Releasing an own DC reports success but ends nothing: the same handle, colour and font are
  // found at the next GetDC.
  EXPECT_EQ(ReleaseDC(h_Window, h_Dc), 1);
  EXPECT_EQ(GetDC(h_Window), h_Dc);
  EXPECT_EQ(GetTextColor(h_Dc), RGB(9, 8, 7));
  EXPECT_FALSE(DeleteObject(h_Font));  // still selected into the own DC
  // DCX_CACHE asks for a fresh DC even here.
  HDC h_Cache = GetDCEx(h_Window, nullptr, DCX_CACHE);
  EXPECT_NE(h_Cache, h_Dc);
  EXPECT_FALSE(DeleteDC(h_Dc));  // a window's DC is given back, not deleted
  EXPECT_EQ(GetTextColor(h_Cache), RGB(0, 0, 0));
  ReleaseDC(h_Window, h_Cache);
  ReleaseDC(h_Window, h_Dc);

  DestroyWindow(h_Window);
  HDC h_Other = GetDC(nullptr);  // forgets the own DCs of destroyed windows
  ReleaseDC(nullptr, h_Other);
  // With the own DC gone its hold on the font ends too, and only now can the font be deleted.
  EXPECT_EQ(GetTextColor(h_Dc), CLR_INVALID);
  EXPECT_TRUE(DeleteObject(h_Font));
}

TEST_F(GdiWindowDCTest, PaintDcIsClippedToTheUpdateRectangle)
{
  // Run for both kinds, since an own DC outlives each paint and has to take on the clip of the new
  // one.
  for (UINT n_Style : {0u, static_cast<UINT>(CS_OWNDC)})
  {
    HWND h_Window = h_Make(n_Style ? u"GdiPaintOwnClass" : u"GdiPaintClass", n_Style);
    ShowWindow(h_Window, SW_SHOW);
    UpdateWindow(h_Window);
    RECT so_Client;
    GetClientRect(h_Window, &so_Client);
    // The last pixel of the client area, far from the small rectangle used below.
    const int x_Far = so_Client.right - 1, y_Far = so_Client.bottom - 1;
    EXPECT_EQ(sn_SurfacePixel(h_Window, x_Far, y_Far), RGB(0, 0, 255));
    // Whitened by hand, then a small rectangle invalidated: only it turns blue again.
    HDC h_Dc = GetDC(h_Window);
    RECT so_All{0, 0, 200, 100};
    FillRect(h_Dc, &so_All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(h_Window, h_Dc);
    RECT so_Small{10, 10, 20, 20};
    // FALSE asks for no background erase, so any change comes from the blue fill alone.
    InvalidateRect(h_Window, &so_Small, FALSE);
    UpdateWindow(h_Window);
    EXPECT_EQ(sn_SurfacePixel(h_Window, 15, 15), RGB(0, 0, 255)) << n_Style;
    // The rectangle covers columns 10 to 19; column 20 is the first one outside and stays white.
    EXPECT_EQ(sn_SurfacePixel(h_Window, 20, 15), RGB(255, 255, 255)) << n_Style;
    EXPECT_EQ(sn_SurfacePixel(h_Window, x_Far, y_Far), RGB(255, 255, 255)) << n_Style;
    DestroyWindow(h_Window);
  }
}
