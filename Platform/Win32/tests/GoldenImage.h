// Comparing a picture with a golden image, pixel by pixel and exactly: the
// fonts are pinned and Qt draws offscreen at 96 dpi, so any difference is
// a change in drawing. The differing pixels are saved as a map (red on the
// grey golden) at the path given (tests: in the test output folder,
// Platform/Win32/Testing/GoldenOutput.h).
#pragma once

#include <QImage>
#include <QString>

#include <string>

// The number of differing pixels; -1 when the sizes differ.
inline int i_DiffToGolden(const QImage& ro_Actual, const QImage& ro_Golden, const std::string& ro_DiffPath)
{
  const QImage o_Actual = ro_Actual.convertToFormat(QImage::Format_RGB32);
  const QImage o_Golden = ro_Golden.convertToFormat(QImage::Format_RGB32);
  if (o_Actual.size() != o_Golden.size())
    return -1;
  QImage o_Diff(o_Actual.size(), QImage::Format_RGB32);
  int i_Differing = 0;
  for (int y = 0; y < o_Actual.height(); ++y)
    for (int x = 0; x < o_Actual.width(); ++x)
    {
      const QRgb n = o_Golden.pixel(x, y);
      const bool b_Same = o_Actual.pixel(x, y) == n;
      i_Differing += b_Same ? 0 : 1;
      const int i_Grey = 128 + qGray(n) / 2;
      o_Diff.setPixel(x, y, b_Same ? qRgb(i_Grey, i_Grey, i_Grey) : qRgb(255, 0, 0));
    }
  if (i_Differing > 0)
    o_Diff.save(QString::fromStdString(ro_DiffPath), "PNG");
  return i_Differing;
}
