/*
 * Appends formatted trace lines to a file: both sv_Print forms test the level first, then hand
 * their arguments to one helper that opens, writes and closes the file.
 */
#include "Foundation/Lingua/Tokenizer/TokenizerDebug.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

unsigned CT_TokenizerDebug::sn_Log = 0;
char CT_TokenizerDebug::sac_LogFileName[sn_FileNameSize] = "/tmp/TokenizerDebug.log";

namespace
{
void sv_Write(const char* qccz_File, const char* qccz_Format, va_list o_Args)
{
  if (!qccz_File[0])
    return;
  std::FILE* po_File = std::fopen(qccz_File, "a");
  if (!po_File)
    return;
  std::vfprintf(po_File, qccz_Format, o_Args);
  std::fclose(po_File);
}
}  // namespace

void CT_TokenizerDebug::sv_SetFile(const char* qccz_Name)
{
  if (!qccz_Name)
  {
    sac_LogFileName[0] = '\0';
    return;
  }
  const size_t n_Length = std::strlen(qccz_Name);
  // The terminator needs a byte too: 1023 characters fit, 1024 are refused, so copying n_Length +
  // 1 bytes stays inside the buffer.
  if (n_Length >= sn_FileNameSize)
    return;
  std::memcpy(sac_LogFileName, qccz_Name, n_Length + 1);
}

void CT_TokenizerDebug::sv_Print(const char* qccz_Format, ...)
{
  if (sn_Log == 0)
    return;
  va_list o_Args;
  va_start(o_Args, qccz_Format);
  sv_Write(sac_LogFileName, qccz_Format, o_Args);
  va_end(o_Args);
}

void CT_TokenizerDebug::sv_Print(unsigned n_Level, const char* qccz_Format, ...)
{
  // At level 2 a line of level 2 is written and one of level 3 is not; level 0 silences even a
  // line of level 0.
  if (sn_Log == 0 || sn_Log < n_Level)
    return;
  va_list o_Args;
  va_start(o_Args, qccz_Format);
  sv_Write(sac_LogFileName, qccz_Format, o_Args);
  va_end(o_Args);
}
