// Pictures compared with golden images: the one rule every picture test
// and the demo tools use.
//
// Tolerance: a pixel differs when one of its colour channels is off by more
// than sn_GoldenChannelTolerance (48 of 255), and a picture matches its
// golden image when both have the same size and at most one pixel in
// sn_GoldenPixelsPerDifference (200, that is 0.5%) differs. The pictures
// are drawn headless at 96 dpi with the pinned fonts, so shapes, colours
// and layout come out the same on every machine; what moves between builds
// of the font library is the anti-aliasing of glyph edges, a few pixels by
// less than the channel tolerance. A control, a line or a colour in the
// wrong place changes far more pixels than the allowance.
//
// Test code and tools only; any thread; nothing here throws.
#pragma once

#include <QImage>
#include <QString>

#include <cstdlib>
#include <string>

constexpr int sn_GoldenChannelTolerance = 48;
constexpr long sn_GoldenPixelsPerDifference = 200;

struct st_GoldenComparison
{
  bool b_SameSize = false;
  long n_Differing = 0;  // pixels beyond the channel tolerance
  long n_Allowed = 0;    // the most that may differ

  bool b_Matches() const { return b_SameSize && n_Differing <= n_Allowed; }
};

// Compares a picture with its golden image by the rule above. When they do
// not match and a path is given, a map of the differing pixels (red on the
// golden image in grey) is written there as PNG.
inline st_GoldenComparison so_CompareWithGolden(const QImage& ro_Picture, const QImage& ro_Golden,
                                                const std::string& ro_MapPath = {})
{
  st_GoldenComparison so;
  const QImage o_Picture = ro_Picture.convertToFormat(QImage::Format_RGB32);
  const QImage o_Golden = ro_Golden.convertToFormat(QImage::Format_RGB32);
  so.b_SameSize = !o_Golden.isNull() && o_Picture.size() == o_Golden.size();
  if (!so.b_SameSize)
    return so;
  so.n_Allowed = static_cast<long>(o_Picture.width()) * o_Picture.height() / sn_GoldenPixelsPerDifference;
  QImage o_Map(o_Picture.size(), QImage::Format_RGB32);
  for (int y = 0; y < o_Picture.height(); ++y)
    for (int x = 0; x < o_Picture.width(); ++x)
    {
      const QRgb a = o_Picture.pixel(x, y), b = o_Golden.pixel(x, y);
      const bool b_Differs = std::abs(qRed(a) - qRed(b)) > sn_GoldenChannelTolerance ||
                             std::abs(qGreen(a) - qGreen(b)) > sn_GoldenChannelTolerance ||
                             std::abs(qBlue(a) - qBlue(b)) > sn_GoldenChannelTolerance;
      so.n_Differing += b_Differs ? 1 : 0;
      const int i_Grey = 128 + qGray(b) / 2;
      o_Map.setPixel(x, y, b_Differs ? qRgb(255, 0, 0) : qRgb(i_Grey, i_Grey, i_Grey));
    }
  if (!so.b_Matches() && !ro_MapPath.empty())
    o_Map.save(QString::fromStdString(ro_MapPath), "PNG");
  return so;
}
