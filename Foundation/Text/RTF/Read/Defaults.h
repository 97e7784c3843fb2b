// The built-in default colour table.
//
// Seventeen colours, 0 (the automatic colour) to 16, read at load from the
// RTF text sqccz_GetColorTable gives; the RTF display of the application
// maps \cfN through it. Built by sv_Init (a start-up hook of the library;
// running it again builds the same table) and only read afterwards; the
// table lives until the process ends.
//
// Errors: sv_Init adds its location to an error the control-word table or
// the reading left pending. Threads: built before any other thread runs;
// read-only after.
#pragma once

#include "Foundation/Text/TextExport.h"

class CT_RTF_ColorTable;

class QLX_TEXT_API CT_RTF_Defaults
{
public:
  CT_RTF_Defaults() = delete;

  // Reads the colour table's text into the table (the control-word table
  // first, when it is not ready).
  static void sv_Init();
  static const CT_RTF_ColorTable* spcco_GetColorTable();
  static const char* sqccz_GetColorTable();
};
