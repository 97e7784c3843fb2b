// The one window-layer application the shell's window tests share: the
// tests of every file run in one process, and the layer allows one
// application.
#pragma once

#include "Platform/Win32/Testing/TestApp.h"

// Made at first use and kept for the process's life.
inline CT_Win32TestApp& ro_ShellWindowTestApp()
{
  static CT_Win32TestApp* spco = new CT_Win32TestApp;
  return *spco;
}
