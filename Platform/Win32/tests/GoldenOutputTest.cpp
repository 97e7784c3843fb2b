// Picture tests leave what they drew in the build tree's test output
// folder, whatever folder the program was started in, and compare by one
// rule.
#include "Platform/Win32/Testing/GoldenImage.h"
#include "Platform/Win32/Testing/GoldenOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <stdlib.h>
#include <unistd.h>

TEST(GoldenOutput, PicturesGoToTheBuildTreeWhateverTheWorkingFolder)
{
  namespace fs = std::filesystem;
  const fs::path o_Caller = fs::current_path();
  std::string o_Template = ::testing::TempDir() + "caller-XXXXXX";
  ASSERT_NE(::mkdtemp(o_Template.data()), nullptr);
  fs::current_path(o_Template);
  const fs::path o_Path = so_TestOutputPath("probe.actual.png");
  fs::current_path(o_Caller);
  fs::remove_all(o_Template);

  EXPECT_TRUE(o_Path.is_absolute()) << o_Path;
  EXPECT_EQ(o_Path.filename(), "probe.actual.png");
  EXPECT_EQ(o_Path.parent_path().filename(), "test-output");
  EXPECT_TRUE(fs::is_directory(o_Path.parent_path())) << o_Path;
  // The build tree: the folder that holds the test program and the cache.
  const fs::path o_Build = o_Path.parent_path().parent_path();
  EXPECT_TRUE(fs::exists(o_Build / "CMakeCache.txt")) << o_Build;
  const std::string o_Program = fs::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(o_Program.rfind(o_Build.string() + "/", 0), 0u) << o_Program;
}

// The one rule of picture tests: a pixel differs beyond 48 in a channel,
// and a picture matches with at most 0.5% of its pixels differing.
TEST(GoldenImage, MatchesWithinTheOneTolerance)
{
  const struct
  {
    const char* qccz_Name;
    int i_Pixels;  // pixels changed, row by row
    int i_Offset;  // added to the green channel
    QSize o_Size;  // of the picture
    bool b_Matches;
  } ao_Cases[] = {
    {"same", 0, 0, {20, 10}, true},
    {"every pixel off by 48", 200, 48, {20, 10}, true},
    {"one pixel in 200 off by 49", 1, 49, {20, 10}, true},
    {"two pixels in 200 off by 49", 2, 49, {20, 10}, false},
    {"another size", 0, 0, {20, 11}, false},
  };
  QImage o_Golden(20, 10, QImage::Format_RGB32);
  o_Golden.fill(qRgb(90, 100, 110));
  for (const auto& so : ao_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    QImage o_Picture(so.o_Size, QImage::Format_RGB32);
    o_Picture.fill(qRgb(90, 100, 110));
    for (int n = 0; n < so.i_Pixels; ++n)
      o_Picture.setPixel(n % 20, n / 20, qRgb(90, 100 + so.i_Offset, 110));
    const std::string o_Map = so_TestOutputPath("golden-rule.diff.png");
    std::filesystem::remove(o_Map);
    EXPECT_EQ(so_CompareWithGolden(o_Picture, o_Golden, o_Map).b_Matches(), so.b_Matches);
    // The map of differing pixels is left only for a picture that does not
    // match and has the golden image's size.
    EXPECT_EQ(std::filesystem::exists(o_Map), !so.b_Matches && so.o_Size == o_Golden.size());
  }
}
