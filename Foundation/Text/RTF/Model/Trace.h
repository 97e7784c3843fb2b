// Developer output of the text library: the trace channel CT_RTF_Out and the
// debug log CT_Debug. Nothing in the system opens either; they exist for
// developers (dump tools, debugging sessions) and are exported with the
// library.
//
// CT_RTF_Out: every item, table, text and token prints itself into it
// (vv_Print / v_Print). It is closed until sv_Init opens it on a stdio
// stream or on a file in the temporary folder ($TMPDIR, else /tmp). While it
// is closed sv_Output writes nothing. One output is formatted with printf
// rules into a buffer of 8192 bytes: a longer text is cut at 8191
// characters.
//
// CT_Debug: a stack of log outputs. The current one is a file or the
// debugger, which on this system is standard error. sv_Print writes to the
// current output and to as many outputs below it as asked.
//
// Failures: a trace file that cannot be created shows the message box
// "Can't open file '%s'" (through the message-box service, so headless runs
// never wait); the channel stays open without a file, and each later output
// shows "%i %i" (length, -1). A debug file that cannot be opened falls back
// to the debugger and clears the error. Nothing else is reported.
//
// Threads: none; both are process-wide and unguarded.
#pragma once

#include "Foundation/Text/TextExport.h"

#include <cstdio>
#include <string>
#include <string_view>

class QLX_TEXT_API CT_RTF_Out
{
public:
  static constexpr unsigned sn_BufferSize = 8192;
  static constexpr unsigned sn_MaxPath = 256;

  // Closes what was open, then writes to the stream (not owned, but closed
  // by sv_Exit).
  static void sv_Init(FILE* pso_Stream);
  // Closes what was open, then creates the file `name` in the temporary
  // folder. A path of 256 characters or more is not created.
  static void sv_Init(const char* qccz_Name);
  // Closes the stream and the file, frees the buffer.
  static void sv_Exit();

  // The path of the trace file (empty without one).
  static const char* sqccz_GetPath();

  static void sv_Output(const char* qccz_Format, ...) __attribute__((format(printf, 1, 2)));
  // A line break, then |level| times "+ " (positive) or "- " (negative).
  static void sv_PrintLevel(int i_Level);
  // A name for the trace: ASCII as is, every other character "?".
  static std::string so_Narrow(std::u16string_view o_Text);
};

class QLX_TEXT_API CT_Debug
{
public:
  // Replaces the formatting buffer (1024 bytes at start; a size of 0 means
  // the start size again).
  static void sv_Buffer(unsigned n_Size);
  // Pushes the current output; the debugger becomes current.
  static void sv_OpenScreen();
  // Push the current output; a file becomes current, created anew or
  // appended to. A bare name goes into the temporary folder.
  static void sv_OpenCreate(const char* qccz_Name);
  static void sv_OpenAppend(const char* qccz_Name);
  // Closes the current file, if any; the output pushed last becomes current.
  static void sv_Close();
  // Formats (cut to the buffer size less one) and writes to the current
  // output, then to n_Level more from the top of the stack down.
  static void sv_Print(unsigned n_Level, const char* qccz_Format, ...) __attribute__((format(printf, 2, 3)));
  // Closes every open output and frees the buffer (the library's exit).
  static void sv_Exit();
};
