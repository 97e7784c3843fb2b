// Picture tests leave what they drew in the build tree's test output
// folder, whatever folder the program was started in.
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
