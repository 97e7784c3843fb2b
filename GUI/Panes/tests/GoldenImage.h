// Pictures of the shell's windows compared with committed reference images
// (golden/<name>.png) by the one rule of picture tests
// (Platform/Win32/Testing/GoldenImage.h). QUELIX_UPDATE_GOLDEN=1 writes the
// reference instead (look at it before committing it) and skips the test;
// QUELIX_TEST_DATA names the source tree.
#pragma once

#include "Platform/Win32/Testing/GoldenTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Compares the first i_Width x i_Height pixels of the DC with the
// reference; true when the reference was written instead.
inline bool sb_MatchesGolden(HDC h_DC, int i_Width, int i_Height, const std::string& o_Name)
{
  const char* qccz_Source = std::getenv("QUELIX_TEST_DATA");
  EXPECT_NE(qccz_Source, nullptr) << "QUELIX_TEST_DATA names the source tree";
  if (!qccz_Source)
    return false;
  return sb_ExpectMatchesGolden(so_PictureOfDC(h_DC, i_Width, i_Height),
                                std::string(qccz_Source) + "/GUI/Panes/tests/golden/" + o_Name + ".png");
}
