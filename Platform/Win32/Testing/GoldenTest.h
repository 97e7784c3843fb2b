// A picture test's check against its golden image (GoldenImage.h gives the
// rule). QUELIX_UPDATE_GOLDEN=1 writes the picture as the golden image
// instead (look at it before committing it). A picture that does not
// match leaves NAME.actual.png and a map of the differing pixels,
// NAME.diff.png, in the test output folder (GoldenOutput.h), and the
// failure names both. Test code only, on the test's thread.
#pragma once

#include "Platform/Win32/GDI/TestDC.h"
#include "Platform/Win32/Testing/GoldenImage.h"
#include "Platform/Win32/Testing/GoldenOutput.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

// True when the golden image was written instead of compared; the caller
// may then skip the rest of its test.
inline bool sb_ExpectMatchesGolden(const QImage& ro_Picture, const std::string& ro_Golden)
{
  EXPECT_FALSE(ro_Picture.isNull()) << "no picture for " << ro_Golden;
  const char* qccz_Update = std::getenv("QUELIX_UPDATE_GOLDEN");
  if (qccz_Update != nullptr && std::strcmp(qccz_Update, "1") == 0)
  {
    EXPECT_TRUE(ro_Picture.save(QString::fromStdString(ro_Golden), "PNG")) << ro_Golden;
    return true;
  }
  const QImage o_Golden(QString::fromStdString(ro_Golden));
  EXPECT_FALSE(o_Golden.isNull()) << "cannot read " << ro_Golden;
  const std::string o_Name = std::filesystem::path(ro_Golden).stem().string();
  const std::string o_Actual = so_TestOutputPath(o_Name + ".actual.png");
  const std::string o_Diff = so_TestOutputPath(o_Name + ".diff.png");
  const st_GoldenComparison so = so_CompareWithGolden(ro_Picture, o_Golden, o_Diff);
  if (!so.b_Matches())
    ro_Picture.save(QString::fromStdString(o_Actual), "PNG");
  EXPECT_TRUE(so.b_SameSize) << o_Name << ": " << ro_Picture.width() << "x" << ro_Picture.height()
                             << " against the golden " << o_Golden.width() << "x" << o_Golden.height() << "; see "
                             << o_Actual;
  EXPECT_LE(so.n_Differing, so.n_Allowed)
    << o_Name << ": " << so.n_Differing << " pixels differ; see " << o_Actual << " and " << o_Diff;
  return false;
}

// The top-left i_Width x i_Height pixels of a DC (a memory DC's bitmap, a
// window DC's surface), read back through a PNG in the test output folder.
inline QImage so_PictureOfDC(HDC h_DC, int i_Width, int i_Height)
{
  const std::string o_Path = so_TestOutputPath("dc-picture-" + std::to_string(getpid()) + ".png");
  sv_SaveDC(h_DC, o_Path.c_str());
  const QImage o_Picture = QImage(QString::fromStdString(o_Path)).copy(0, 0, i_Width, i_Height);
  std::filesystem::remove(o_Path);
  return o_Picture.convertToFormat(QImage::Format_RGB32);
}
