// The command-line conventions every program in tools/ keeps:
//   - "--help" (or "-h") alone prints the usage and what each argument and
//     option means on standard output, and the program ends with status 0;
//   - exit status 0 done; 1 refused or failed, with a message on standard
//     error; 2 a wrong command line, with the usage on standard error.
// sb_PrintHelp is the first: main calls it first and returns 0 when it
// answers true.
#pragma once

#include <cstdio>
#include <cstring>

namespace tool_help
{
constexpr int si_Done = 0;
constexpr int si_Failed = 1;
constexpr int si_Usage = 2;

inline bool sb_PrintHelp(int i_Count, char** aqccz_Arguments, const char* qccz_Help)
{
  if (i_Count != 2 || (std::strcmp(aqccz_Arguments[1], "--help") != 0 && std::strcmp(aqccz_Arguments[1], "-h") != 0))
    return false;
  std::fputs(qccz_Help, stdout);
  return true;
}
}  // namespace tool_help
