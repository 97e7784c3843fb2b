// The progress indicator's pixels: the bar, the text over it split at the
// bar's end, and what an unchanged value leaves alone.
#include "Foundation/Interface/ProgressIndicator.h"
#include "Foundation/Interface/tests/WindowTestApp.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/User/Paint.h"
#include "Platform/Win32/User/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
const COLORREF sn_Bar = RGB(0, 0, 160);
const COLORREF sn_Back = RGB(255, 255, 255);

class ProgressIndicatorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ro_WindowTestApp();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    m_h_Top = CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 300, 80, nullptr,
                              nullptr, nullptr, nullptr);
    // The outer width of 202 leaves a client width of 200, which BarAndSplitText asserts, so one
    // percent is two pixels.
    m_o_Bar.v_Create(nullptr, m_h_Top, 10, 10, 202, 22, sn_Bar, sn_Back);
    ASSERT_NE(m_o_Bar.h_GetWindow(), nullptr);
    CT_Win32TestApp::sv_PumpUntilIdle();
    RECT so{};
    GetClientRect(m_o_Bar.h_GetWindow(), &so);
    w = so.right;
    h = so.bottom;
    // The text's place, measured as the indicator measures it.
    HDC h_DC = GetDC(m_o_Bar.h_GetWindow());
    // The old font is selected back before the DC is released.
    HGDIOBJ h_Old = SelectObject(h_DC, GetStockObject(SYSTEM_FONT));
    SIZE so_One{}, so_Percent{};
    GetTextExtentPoint32W(h_DC, u"1", 1, &so_One);
    GetTextExtentPoint32W(h_DC, u"%", 1, &so_Percent);
    SelectObject(h_DC, h_Old);
    ReleaseDC(m_o_Bar.h_GetWindow(), h_DC);
    // One digit's width serves for all ten, which holds only while the font's digits are equally
    // wide.
    m_i_Digit = so_One.cx;
    m_i_Percent = so_Percent.cx;
  }
  void TearDown() override
  {
    DestroyWindow(m_h_Top);
    CT_Win32TestApp::sv_PumpUntilIdle();
  }
  // Reads the pixel from the window itself. The tests call this right after v_SetPercent without
  // pumping messages, so they also require that the new value is drawn before that call returns.
  COLORREF n_Pixel(int x, int y) const
  {
    HDC h_DC = GetDC(m_o_Bar.h_GetWindow());
    const COLORREF n = GetPixel(h_DC, x, y);
    ReleaseDC(m_o_Bar.h_GetWindow(), h_DC);
    return n;
  }

  CT_MessageLog m_o_Log;
  HWND m_h_Top = nullptr;
  CT_ProgressIndicator m_o_Bar;
  int w = 0, h = 0, m_i_Digit = 0, m_i_Percent = 0;
};

TEST_F(ProgressIndicatorTest, BarAndSplitText)
{
  ASSERT_EQ(w, 200);
  // The values around 50 put the bar's end inside or close to the centred text: 47 ends at 94, 50
  // at 100 and 53 at 106. 120 has to look like a full bar while the text still has three digits.
  for (unsigned n_Percent : {0u, 5u, 47u, 50u, 53u, 100u, 120u})
  {
    SCOPED_TRACE(n_Percent);
    m_o_Bar.v_SetPercent(n_Percent);
    const int n_Digits = static_cast<int>(std::to_string(n_Percent).size());
    const int t = n_Digits * m_i_Digit + m_i_Percent;
    const int x = (w - t) / 2;
    // The bar's end is exclusive: at 5 percent b is 10, so pixel 9 has the bar's colour and pixel
    // 10 the background's. 120 percent would give 240 and is capped at 200.
    const int b = std::min(w, static_cast<int>(n_Percent) * w / 100);
    const auto n_At = [&](int i) { return i < b ? sn_Bar : sn_Back; };
    // Row 0 lies above the glyphs: there the text's opaque box shows its
    // background colour, which is the bar's left of the bar's end.
    const int ai_Samples[] = {1, x - 1, x + 1, x + t / 2 - 1, x + t / 2 + 1, x + t - 2, x + t + 1, w - 2};
    for (int i : ai_Samples)
      EXPECT_EQ(n_Pixel(i, 0), n_At(i)) << "x " << i << " (text " << x << ".." << x + t << ", bar end " << b << ")";
    // Some pixel of the glyphs is drawn in the other colour on each side.
    bool b_GlyphLeft = b <= x, b_GlyphRight = b >= x + t;
    // A side without any text starts out as true above: at 0 percent b is 0, so nothing lies left
    // of it, and at 100 percent b is 200, past the text's end.
    for (int i = x; i < x + t; ++i)
      for (int y = 1; y < h - 1; ++y)
      {
        const COLORREF n = n_Pixel(i, y);
        if (i < b && n == sn_Back)
          b_GlyphLeft = true;
        if (i >= b && n == sn_Bar)
          b_GlyphRight = true;
      }
    EXPECT_TRUE(b_GlyphLeft);
    EXPECT_TRUE(b_GlyphRight);
  }
}

TEST_F(ProgressIndicatorTest, NothingOutsideTheWindowPastOneHundred)
{
  HDC h_Top = GetDC(m_h_Top);
  // The sample at x 214 lies two pixels right of the bar window, which ends at 212, and at a
  // height the bar covers.
  const COLORREF n_Before = GetPixel(h_Top, 10 + 202 + 2, 20);
  // The value fits in 32 bits, but times the width of 200 it does not, so it has to be capped
  // before the bar's end is worked out.
  m_o_Bar.v_SetPercent(4000000000u);
  EXPECT_EQ(n_Pixel(w - 1, 0), sn_Bar);
  EXPECT_EQ(GetPixel(h_Top, 10 + 202 + 2, 20), n_Before);
  ReleaseDC(m_h_Top, h_Top);
}

TEST_F(ProgressIndicatorTest, AnEqualValueDrawsNothing)
{
  m_o_Bar.v_SetPercent(30);
  HDC h_DC = GetDC(m_o_Bar.h_GetWindow());
  // The green mark lies well inside the bar, which ends at 60 for 30 percent. It survives only if
  // the second call draws nothing, and 31 percent must paint over it although the end moves just
  // to 62.
  SetPixel(h_DC, 2, 0, RGB(0, 255, 0));
  ReleaseDC(m_o_Bar.h_GetWindow(), h_DC);
  m_o_Bar.v_SetPercent(30);
  EXPECT_EQ(n_Pixel(2, 0), RGB(0, 255, 0));
  m_o_Bar.v_SetPercent(31);
  EXPECT_EQ(n_Pixel(2, 0), sn_Bar);
  EXPECT_EQ(m_o_Bar.n_GetPercent(), 31u);
}

TEST_F(ProgressIndicatorTest, PaintDrawsTheCurrentValue)
{
  m_o_Bar.v_SetPercent(100);
  // The client area is erased and painted again from the message loop, so the paint must use the
  // value the indicator has stored.
  InvalidateRect(m_o_Bar.h_GetWindow(), nullptr, TRUE);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(n_Pixel(w / 4, 0), sn_Bar);
  DestroyWindow(m_h_Top);
  // A new top window takes the place of the destroyed one, so TearDown has a live window to
  // destroy.
  m_h_Top =
    CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(m_o_Bar.h_GetWindow(), nullptr);
  m_o_Bar.v_SetPercent(5);  // no window: nothing to draw
}
}  // namespace
