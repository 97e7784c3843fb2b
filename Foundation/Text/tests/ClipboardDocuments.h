// Test helpers for the clipboard contexts' committed documents
// (documents/clipboard) and the LibreOffice step that redoes their
// LibreOffice files where soffice is installed.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace clipboard_test
{
inline const std::filesystem::path so_DocumentFolder = QUELIX_TEXT_TEST_DATA "/documents/clipboard";

inline std::string o_ReadFile(const std::filesystem::path& o_Path)
{
  std::ifstream o_In(o_Path, std::ios::binary);
  std::ostringstream o;
  o << o_In.rdbuf();
  return o.str();
}

inline bool b_HasSoffice()
{
  return std::system("command -v soffice > /dev/null 2>&1") == 0;
}

// A working folder for one test in the temporary folder, named after the
// prefix and the process, with an empty "out" folder in it.
inline std::filesystem::path o_MakeWorkFolder(const std::string& o_Prefix)
{
  const std::filesystem::path o_Work =
    std::filesystem::temp_directory_path() / (o_Prefix + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(o_Work / "out");
  return o_Work;
}

// LibreOffice converts the files (each path after a space) to the format
// into the work folder's "out", with a profile of its own in the work
// folder; true when it succeeded.
inline bool b_Convert(const std::filesystem::path& o_Work, const std::string& o_Format, const std::string& o_Files)
{
  const std::string o_Command = "soffice -env:UserInstallation=file://" + (o_Work / "profile").string() +
                                " --headless --convert-to " + o_Format + " --outdir " + (o_Work / "out").string() +
                                o_Files + " > /dev/null 2>&1";
  return std::system(o_Command.c_str()) == 0;
}
}  // namespace clipboard_test
