// CT_TokenizerDebug: the tokenizer's switchable trace.
//
// While the level is 0 (the default) nothing is written and the tokenizer
// does not even format its trace lines. A non-zero level appends every
// line handed to sv_Print to the trace file (printf formats; texts are
// passed as UTF-8), opened and closed per line so that a crash loses
// nothing. The file name is kept in a 1024-byte buffer.
//
// Static members only. The level and the file name are meant to be set
// before tokenizers run; printing from several threads may interleave lines.
// A file that cannot be opened is skipped silently: tracing never fails.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"

class QLX_LINGUA_API CT_TokenizerDebug
{
public:
  static constexpr unsigned sn_FileNameSize = 1024;

  static void sv_SetLog(unsigned n_Level) { sn_Log = n_Level; }
  static unsigned sn_GetLog() { return sn_Log; }
  // Copies the name (null empties it); a name that does not fit with its
  // terminator is refused and the old one stays.
  static void sv_SetFile(const char* qccz_Name);
  static const char* qccz_GetFile() { return sac_LogFileName; }

  static void sv_Print(const char* qccz_Format, ...) __attribute__((format(printf, 1, 2)));
  // The same when the level is at least n_Level.
  static void sv_Print(unsigned n_Level, const char* qccz_Format, ...) __attribute__((format(printf, 2, 3)));

private:
  static unsigned sn_Log;
  static char sac_LogFileName[sn_FileNameSize];
};
