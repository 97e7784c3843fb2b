// The splash window: sized to its picture and centred on the desktop, its
// caption with the version and build, and the whole window against the
// committed picture (the white frame, the picture, the caption).
#include "GUI/Panes/SplashWindow.h"
#include "GUI/Panes/tests/ShellWindowTestApp.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/Surface.h"
#include "Platform/Win32/Testing/GoldenTest.h"
#include "Platform/Win32/User/Window.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace
{
class SplashWindowTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ro_ShellWindowTestApp(); }
  void SetUp() override { CT_ErrorManager::spco_ErrorManager->v_ClearError(); }
  void TearDown() override
  {
    CT_Win32TestApp::sv_PumpUntilIdle();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
};

RECT so_WindowRect(HWND h)
{
  RECT so{};
  GetWindowRect(h, &so);
  return so;
}

TEST_F(SplashWindowTest, SizedToThePictureAndCentredWithItsCaption)
{
  CT_LV_SplashWindow o_Splash;
  ASSERT_TRUE(o_Splash.b_Create(CWnd::FromHandle(GetDesktopWindow())));
  const CT_BigBitmap* pcco_Picture = o_Splash.pco_GetPicture();
  ASSERT_NE(pcco_Picture, nullptr);
  // The drawn picture: 360 x 120.
  ASSERT_EQ(pcco_Picture->i_GetWidth(), 360);
  ASSERT_EQ(pcco_Picture->i_GetHeight(), 120);
  EXPECT_EQ(pcco_Picture->n_GetShownId(), 10301u);

  const HWND h_Caption = GetDlgItem(o_Splash.m_hWnd, CT_LV_SplashWindow::sn_CaptionId);
  const RECT so_Caption = so_WindowRect(h_Caption);
  const int i_CaptionHeight = so_Caption.bottom - so_Caption.top;
  const RECT so = so_WindowRect(o_Splash.m_hWnd);
  const int i_Width = 360 + 2 * 2 + 2, i_Height = 120 + i_CaptionHeight + 20;
  EXPECT_EQ(so.right - so.left, i_Width);
  EXPECT_EQ(so.bottom - so.top, i_Height);
  EXPECT_EQ(so.left, (1024 - i_Width) / 2);
  EXPECT_EQ(so.top, (768 - i_Height) / 2);

  // The picture at (2, 2) of the client area, the caption 7 pixels above its bottom.
  RECT so_Client{};
  GetClientRect(o_Splash.m_hWnd, &so_Client);
  POINT aso[2] = {{so_Caption.left, so_Caption.top}, {so_Caption.right, so_Caption.bottom}};
  ScreenToClient(o_Splash.m_hWnd, &aso[0]);
  ScreenToClient(o_Splash.m_hWnd, &aso[1]);
  EXPECT_EQ(aso[0].x, 10);
  EXPECT_EQ(aso[1].x, 360);
  EXPECT_EQ(aso[1].y, so_Client.bottom - 7);
  const RECT so_Picture = so_WindowRect(pcco_Picture->m_hWnd);
  POINT so_PictureAt = {so_Picture.left, so_Picture.top};
  ScreenToClient(o_Splash.m_hWnd, &so_PictureAt);
  EXPECT_EQ(so_PictureAt.x, 2);
  EXPECT_EQ(so_PictureAt.y, 2);

  WCHAR auz[128] = {};
  GetWindowTextW(h_Caption, auz, 128);
  EXPECT_EQ(std::u16string(auz), u"Quelix 2.2.4.78, build 78\nMade by MORVEX for translators everywhere.");
}

// The window as the screen shows it at 96 dpi with the pinned fonts,
// against its reference picture (Platform/Win32/Testing/GoldenTest.h).
TEST_F(SplashWindowTest, LooksAsTheReferencePicture)
{
  const char* qccz_Source = std::getenv("QUELIX_TEST_DATA");
  ASSERT_NE(qccz_Source, nullptr) << "QUELIX_TEST_DATA names the source tree";
  const std::string o_Golden = std::string(qccz_Source) + "/GUI/Panes/tests/golden/splash.png";
  CT_LV_SplashWindow o_Splash;
  ASSERT_TRUE(o_Splash.b_Create(CWnd::FromHandle(GetDesktopWindow())));
  o_Splash.ShowWindow(SW_SHOWNORMAL);
  CT_Win32TestApp::sv_PumpUntilIdle();
  const QImage o_Shot = QLX_GrabWindow(o_Splash.m_hWnd).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(o_Shot.isNull());
  if (sb_ExpectMatchesGolden(o_Shot, o_Golden))
    GTEST_SKIP() << "reference image written: " << o_Golden;
  // Client (0, 0) sits one pixel in, past the border: the frame is white
  // for two pixels on every side.
  for (int i : {1, 2})
  {
    EXPECT_EQ(o_Shot.pixel(i, o_Shot.height() / 2), qRgb(255, 255, 255));
    EXPECT_EQ(o_Shot.pixel(o_Shot.width() - 1 - i, o_Shot.height() / 2), qRgb(255, 255, 255));
    EXPECT_EQ(o_Shot.pixel(o_Shot.width() / 2, i), qRgb(255, 255, 255));
    EXPECT_EQ(o_Shot.pixel(o_Shot.width() / 2, o_Shot.height() - 1 - i), qRgb(255, 255, 255));
  }
}
}  // namespace
