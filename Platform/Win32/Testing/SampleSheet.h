// A sample property sheet for window tests and pictures: "Options" with
// three pages, General (a name and a check box), Files (a list) and
// Advanced (a radio group), in 8-point DejaVu Sans, with Apply and Help.
#pragma once

#include "Platform/Win32/Types.h"
#include "Platform/Win32/Win32Export.h"

class QLX_WIN32_API CT_SampleSheet
{
public:
  // The sheet, modeless and shown; the caller destroys it.
  static HWND sh_Open();
};
