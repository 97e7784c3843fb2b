// Pictures compared with committed reference images (golden/<name>.png).
//
// Glyph edges may differ slightly between font-library builds, so a pixel
// counts as different only when a colour channel is off by more than 48,
// and up to 0.5% of the pixels may differ. QUELIX_UPDATE_GOLDEN=1 writes
// the reference instead (look at it before committing it) and skips the
// test; a failure leaves <name>.actual.png in the test output folder
// (Platform/Win32/Testing/GoldenOutput.h), which the message names.
// QUELIX_TEST_DATA names the source tree.
#pragma once

#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/GDI/TestDC.h"
#include "Platform/Win32/Testing/GoldenOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

// Compares the first i_Width x i_Height pixels of the memory DC with the
// reference; true when the reference was written instead.
inline bool sb_MatchesGolden(HDC h_DC, int i_Width, int i_Height, const std::string& o_Name)
{
  const char* qccz_Source = std::getenv("QUELIX_TEST_DATA");
  EXPECT_NE(qccz_Source, nullptr) << "QUELIX_TEST_DATA names the source tree";
  if (!qccz_Source)
    return false;
  const std::string o_Golden = std::string(qccz_Source) + "/GUI/Panes/tests/golden/" + o_Name + ".png";
  const char* qccz_Update = std::getenv("QUELIX_UPDATE_GOLDEN");
  const bool b_Update = qccz_Update && std::string(qccz_Update) == "1";
  const std::string o_Actual = so_TestOutputPath(o_Name + ".actual.png");
  sv_SaveDC(h_DC, b_Update ? o_Golden.c_str() : o_Actual.c_str());
  if (b_Update)
    return true;
  std::ifstream o_File(o_Golden, std::ios::binary);
  const std::string o_Bytes((std::istreambuf_iterator<char>(o_File)), std::istreambuf_iterator<char>());
  HBITMAP h_Golden = QLX_CreateBitmapFromBytes(o_Bytes.data(), o_Bytes.size());
  EXPECT_NE(h_Golden, nullptr) << o_Golden;
  if (!h_Golden)
    return false;
  HDC h_GoldenDC = CreateCompatibleDC(nullptr);
  SelectObject(h_GoldenDC, h_Golden);
  int n_Differing = 0;
  for (int y = 0; y < i_Height; ++y)
    for (int x = 0; x < i_Width; ++x)
    {
      const COLORREF a = GetPixel(h_DC, x, y), b = GetPixel(h_GoldenDC, x, y);
      for (int k = 0; k < 24; k += 8)
        if (std::abs(static_cast<int>((a >> k) & 0xFF) - static_cast<int>((b >> k) & 0xFF)) > 48)
        {
          ++n_Differing;
          break;
        }
    }
  EXPECT_LE(n_Differing, i_Width * i_Height / 200) << "pixels differ; see " << o_Actual;
  DeleteDC(h_GoldenDC);
  DeleteObject(h_Golden);
  return false;
}
