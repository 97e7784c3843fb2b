// Golden pictures of the dialogs: a dialog drawn headless at 96 dpi with the
// pinned fonts, frame included, against the committed picture. Anti-aliased
// glyph edges may differ slightly between font-library builds, so a pixel
// counts as different only when a colour channel is off by more than 48,
// and up to 0.5% of the pixels may differ. QUELIX_UPDATE_GOLDEN=1 writes
// the picture instead (look at it before committing it); a failure leaves
// NAME.actual.png in the working folder.
#pragma once

#include "Platform/Win32/Testing/SampleDialog.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <string>

inline void sv_CompareWithGolden(HWND h_Dialog, const std::string& o_Name)
{
  const std::string o_Golden = std::string(QUELIX_SOURCE_DIR) + "/Dialogs/tests/golden/" + o_Name + ".png";
  const QImage o_Picture = CT_SampleDialog::so_Grab(h_Dialog).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(o_Picture.isNull());
  const char* qccz_Update = std::getenv("QUELIX_UPDATE_GOLDEN");
  if (qccz_Update != nullptr && std::strcmp(qccz_Update, "1") == 0)
  {
    ASSERT_TRUE(o_Picture.save(QString::fromStdString(o_Golden), "PNG")) << o_Golden;
    return;
  }
  const QImage o_Expected = QImage(QString::fromStdString(o_Golden)).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(o_Expected.isNull()) << o_Golden;
  ASSERT_EQ(o_Picture.size(), o_Expected.size()) << o_Name;
  long n_Differing = 0;
  for (int y = 0; y < o_Picture.height(); ++y)
    for (int x = 0; x < o_Picture.width(); ++x)
    {
      const QRgb n_A = o_Picture.pixel(x, y), n_B = o_Expected.pixel(x, y);
      if (std::abs(qRed(n_A) - qRed(n_B)) > 48 || std::abs(qGreen(n_A) - qGreen(n_B)) > 48 ||
          std::abs(qBlue(n_A) - qBlue(n_B)) > 48)
        ++n_Differing;
    }
  const long n_Allowed = static_cast<long>(o_Picture.width()) * o_Picture.height() / 200;
  if (n_Differing > n_Allowed)
    o_Picture.save(QString::fromStdString(o_Name + ".actual.png"), "PNG");
  EXPECT_LE(n_Differing, n_Allowed) << o_Name << ": " << n_Differing << " pixels differ";
}
