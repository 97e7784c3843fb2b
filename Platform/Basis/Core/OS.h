// CT_OS: what the operating system says it is.
//
// The system was written for Windows and asks only which kind of Windows it
// runs on (NT with Unicode clipboard and wide calls, or the old 16-bit
// hosted one). On Linux the answers are those of a current Windows NT:
// NT yes, Win32s no, version 10.0, build 19045, platform 2 (NT). Tests may
// replace the answers to take the other roads; sv_Reset restores them.
//
// Thread-safe: the answers are atomic; set them before the code under test
// runs, as the callers note them once (at start-up or construction).
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstdint>

class QLX_BASIS_API CT_OS
{
public:
  struct st_Version
  {
    uint32_t n_Major = 10;
    uint32_t n_Minor = 0;
    uint32_t n_Build = 19045;
    uint32_t n_PlatformId = 2;  // VER_PLATFORM_WIN32_NT
  };

  static bool sb_GetIsWindowsNT();
  static bool sb_GetIsWindows32s();
  static st_Version so_GetVersion();

  // For tests.
  static void sv_SetIsWindowsNT(bool b_NT);
  static void sv_SetIsWindows32s(bool b_32s);
  static void sv_SetVersion(const st_Version& o_Version);
  static void sv_Reset();
};
