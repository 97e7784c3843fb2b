// Where picture tests leave what they drew when it differs from the golden
// image (the picture, a map of the differing pixels), so that a run never
// writes into the source tree or the caller's working folder, wherever it
// is started from.
//
// The folder is "test-output" in the build tree the test program belongs
// to: the nearest folder above the program that holds CMakeCache.txt. A
// program outside a build tree uses "quelix-test-output" in the system's
// temporary folder. The folder is made when missing; the path answered is
// absolute, for the failure message to name. Test code only; any thread.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

// The full path of a file named o_Name in the test output folder.
inline std::string so_TestOutputPath(const std::string& o_Name)
{
  namespace fs = std::filesystem;
  std::error_code o_Error;
  fs::path o_Folder;
  const fs::path o_Program = fs::read_symlink("/proc/self/exe", o_Error);
  for (fs::path o_Up = o_Program.parent_path(); !o_Error && !o_Up.empty(); o_Up = o_Up.parent_path())
  {
    if (fs::exists(o_Up / "CMakeCache.txt", o_Error))
    {
      o_Folder = o_Up / "test-output";
      break;
    }
    if (o_Up == o_Up.root_path())
      break;
  }
  if (o_Folder.empty())
  {
    o_Error.clear();
    const fs::path o_Temp = fs::temp_directory_path(o_Error);
    o_Folder = (o_Error ? fs::path("/tmp") : o_Temp) / "quelix-test-output";
  }
  fs::create_directories(o_Folder, o_Error);
  return (o_Folder / o_Name).string();
}
