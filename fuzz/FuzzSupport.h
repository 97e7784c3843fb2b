// Shared by every fuzz target: the check that stops a run, and the private
// folder of a target that reads its input from files.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

// Stops the run (a finding) when the condition does not hold, naming the
// check that failed.
inline void sv_Check(bool b_Condition, const char* qccz_File = __builtin_FILE(), int i_Line = __builtin_LINE())
{
  if (!b_Condition)
  {
    std::fprintf(stderr, "check failed: %s:%d\n", qccz_File, i_Line);
    std::abort();
  }
}

// A folder of this process's own, so that parallel fuzz jobs do not share
// files: made on the first call as <temp>/<name>-XXXXXX, and removed with
// everything in it when the process exits. b_InMemory puts it under
// /dev/shm where the system has one, for targets whose every input syncs a
// file to disk. The arguments of later calls are ignored.
inline const std::string& so_FuzzFolder(const char* qccz_Name, bool b_InMemory = false)
{
  static const std::string so_Folder = [&] {
    const std::filesystem::path o_Base = b_InMemory && std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string o_Template = (o_Base / (std::string(qccz_Name) + "-XXXXXX")).string();
    sv_Check(::mkdtemp(o_Template.data()) != nullptr);
    return o_Template;
  }();
  // Registered once the folder's name is complete, so that it runs before
  // that name is destroyed at exit.
  [[maybe_unused]] static const bool sb_RemovedAtExit = std::atexit([] {
                                                          std::error_code o_Ignored;
                                                          std::filesystem::remove_all(so_Folder, o_Ignored);
                                                        }) == 0;
  return so_Folder;
}
