/*
 * Formats printf-style text and sends it to two process-wide sinks that share no state. CT_RTF_Out
 * holds a single target, so each sv_Init first runs sv_Exit, and text goes from sv_Output through
 * v_WriteAll to a stream or a file descriptor. CT_Debug keeps a current output plus a stack of
 * earlier ones, so every open is paired with one sv_Close, and sv_Print can copy a text to several
 * of them.
 */
#include "Foundation/Text/RTF/Model/Trace.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Basis/Files/WinFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// At most one of pso_Out and h_File is set. qcz_Buffer doubles as the open flag that sv_Output
// tests.
struct st_TraceChannel
{
  FILE* pso_Out = nullptr;
  int h_File = -1;
  char acz_Path[CT_RTF_Out::sn_MaxPath] = {};
  std::unique_ptr<char[]> qcz_Buffer;
};
// Made on first use and never destroyed: the library's exit hooks close
// the channel, and they may run after this file's statics are gone.
st_TraceChannel& so_TraceChannel()
{
  static st_TraceChannel& so = *new st_TraceChannel;
  return so;
}

// The temporary folder, ending in "/".
std::string so_TemporaryFolder()
{
  CT_CString o_Folder;
  CT_FileSystem::sv_GetTemporaryFolder(&o_Folder);
  return std::string(o_Folder.o_GetText());
}

void v_ShowMessage(const char* qccz_Format, ...) __attribute__((format(printf, 1, 2)));
void v_ShowMessage(const char* qccz_Format, ...)
{
  // The extra 64 bytes leave room for the words around a path; vsnprintf cuts anything longer.
  char acz_Text[CT_RTF_Out::sn_MaxPath + 64];
  va_list o_Args;
  va_start(o_Args, qccz_Format);
  vsnprintf(acz_Text, sizeof acz_Text, qccz_Format, o_Args);
  va_end(o_Args);
  MessageBoxA(nullptr, acz_Text, nullptr, MB_OK);
}

void v_WriteAll(const char* qcc_Text, size_t n_Length)
{
  if (so_TraceChannel().pso_Out)
  {
    fwrite(qcc_Text, 1, n_Length, so_TraceChannel().pso_Out);
    return;
  }
  // Without a file the count is -1, which matches no length, so the message appears for every
  // output.
  const ssize_t i_Written = so_TraceChannel().h_File >= 0 ? ::write(so_TraceChannel().h_File, qcc_Text, n_Length) : -1;
  if (i_Written != static_cast<ssize_t>(n_Length))
    v_ShowMessage("%i %i", static_cast<int>(n_Length), static_cast<int>(i_Written));
}
}  // namespace

void CT_RTF_Out::sv_Init(FILE* pso_Stream)
{
  // The stream passed in must not be the one already held, because this call closes that one.
  sv_Exit();
  so_TraceChannel().pso_Out = pso_Stream;
  so_TraceChannel().qcz_Buffer.reset(new char[sn_BufferSize]);
}

void CT_RTF_Out::sv_Init(const char* qccz_Name)
{
  sv_Exit();
  const std::string o_Path = so_TemporaryFolder() + (qccz_Name ? qccz_Name : "");
  // A longer path is refused rather than cut, so no other file is written.
  if (o_Path.size() < sn_MaxPath)
  {
    // A path of 255 characters plus its terminator exactly fills the 256 bytes.
    memcpy(so_TraceChannel().acz_Path, o_Path.c_str(), o_Path.size() + 1);
    so_TraceChannel().h_File = ::open(so_TraceChannel().acz_Path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }
  // Shows o_Path because acz_Path is still empty when the path was refused for its length.
  if (so_TraceChannel().h_File < 0)
    v_ShowMessage("Can't open file '%s'", o_Path.c_str());
  // Allocated even after a failed open, so that later outputs reach v_WriteAll and are reported.
  so_TraceChannel().qcz_Buffer.reset(new char[sn_BufferSize]);
}

void CT_RTF_Out::sv_Exit()
{
  if (so_TraceChannel().pso_Out)
    fclose(so_TraceChannel().pso_Out);
  if (so_TraceChannel().h_File >= 0)
    ::close(so_TraceChannel().h_File);
  // Resetting every field makes a second sv_Exit harmless.
  so_TraceChannel().pso_Out = nullptr;
  so_TraceChannel().h_File = -1;
  so_TraceChannel().acz_Path[0] = '\0';
  so_TraceChannel().qcz_Buffer.reset();
}

const char* CT_RTF_Out::sqccz_GetPath()
{
  // Points into the shared channel, so the text changes with the next sv_Init or sv_Exit.
  return so_TraceChannel().acz_Path;
}

void CT_RTF_Out::sv_Output(const char* qccz_Format, ...)
{
  if (!so_TraceChannel().qcz_Buffer)
    return;
  va_list o_Args;
  va_start(o_Args, qccz_Format);
  const int i_Length = vsnprintf(so_TraceChannel().qcz_Buffer.get(), sn_BufferSize, qccz_Format, o_Args);
  va_end(o_Args);
  if (i_Length < 0)
    return;
  // vsnprintf returns the length the whole text needed, not what it stored: for 10000 the minimum
  // gives 8191.
  v_WriteAll(so_TraceChannel().qcz_Buffer.get(), std::min<size_t>(static_cast<size_t>(i_Length), sn_BufferSize - 1));
}

void CT_RTF_Out::sv_PrintLevel(int i_Level)
{
  sv_Output("\n");
  const char* qccz_Mark = i_Level > 0 ? "+ " : "- ";
  // A level of -2 prints "- - " after the line break; 0 prints the break alone.
  for (int i = i_Level > 0 ? i_Level : -i_Level; i > 0; --i)
    sv_Output("%s", qccz_Mark);
}

// ---- CT_Debug ----

namespace
{
constexpr size_t cn_DebugBufferSize = 1024;

struct st_DebugLog
{
  std::vector<char> ac_Buffer = std::vector<char>(cn_DebugBufferSize);
  CT_WinFile* pco_Current = nullptr;    // owned; null is the debugger
  std::vector<CT_WinFile*> apco_Stack;  // owned; earlier current outputs
};
// Never destroyed, for the same reason as the trace channel.
st_DebugLog& so_Log()
{
  static st_DebugLog& so = *new st_DebugLog;
  return so;
}

void v_WriteTo(CT_WinFile* pco_File, const char* qcc_Text, size_t n_Length)
{
  if (pco_File)
    pco_File->vn_Write(qcc_Text, static_cast<unsigned>(n_Length));
  else
    fwrite(qcc_Text, 1, n_Length, stderr);
}

void v_Open(const char* qccz_Name, unsigned n_OpenMode)
{
  st_DebugLog& o = so_Log();
  // Pushed before the open is tried, so a failed open still needs its sv_Close.
  o.apco_Stack.push_back(o.pco_Current);
  std::string o_Path = qccz_Name ? qccz_Name : "";
  if (o_Path.find('/') == std::string::npos && o_Path.find('\\') == std::string::npos)
    o_Path = so_TemporaryFolder() + o_Path;
  auto* pco_File = new CT_WinFile(o_Path.c_str(), 0x4000);
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  const bool b_WasPending = pco_Errors->b_IsPending();
  pco_File->vv_Open(2, n_OpenMode, 0, 1, 0);
  if (!pco_File->b_IsOpen())
  {
    // An error that was pending before the open belongs to the caller and is kept.
    if (!b_WasPending)
      pco_Errors->v_ClearError();
    delete pco_File;
    pco_File = nullptr;
  }
  o.pco_Current = pco_File;
}
}  // namespace

void CT_Debug::sv_Buffer(unsigned n_Size)
{
  so_Log().ac_Buffer.assign(n_Size, '\0');
}

void CT_Debug::sv_OpenScreen()
{
  st_DebugLog& o = so_Log();
  o.apco_Stack.push_back(o.pco_Current);
  o.pco_Current = nullptr;
}

void CT_Debug::sv_OpenCreate(const char* qccz_Name)
{
  v_Open(qccz_Name, 2);
}

void CT_Debug::sv_OpenAppend(const char* qccz_Name)
{
  v_Open(qccz_Name, 3);
}

void CT_Debug::sv_Close()
{
  st_DebugLog& o = so_Log();
  if (o.pco_Current)
  {
    o.pco_Current->vv_Close();
    delete o.pco_Current;
  }
  o.pco_Current = nullptr;
  if (!o.apco_Stack.empty())
  {
    o.pco_Current = o.apco_Stack.back();
    o.apco_Stack.pop_back();
  }
}

void CT_Debug::sv_Print(unsigned n_Level, const char* qccz_Format, ...)
{
  st_DebugLog& o = so_Log();
  // After the exit hook freed it, the buffer comes back at its first size.
  if (o.ac_Buffer.empty())
    o.ac_Buffer.assign(cn_DebugBufferSize, '\0');
  va_list o_Args;
  va_start(o_Args, qccz_Format);
  const int i_Length = vsnprintf(o.ac_Buffer.data(), o.ac_Buffer.size(), qccz_Format, o_Args);
  va_end(o_Args);
  if (i_Length < 0)
    return;
  // The buffer is never empty here, so size() - 1 can't wrap around.
  const size_t n_Length = std::min<size_t>(static_cast<size_t>(i_Length), o.ac_Buffer.size() - 1);
  v_WriteTo(o.pco_Current, o.ac_Buffer.data(), n_Length);
  // With A opened, then B, the stack is debugger, A. Level 1 writes to B and A; level 5 adds the
  // debugger and stops at the bottom.
  for (size_t i = o.apco_Stack.size(); i > 0 && n_Level > 0; --i, --n_Level)
    v_WriteTo(o.apco_Stack[i - 1], o.ac_Buffer.data(), n_Length);
}

void CT_Debug::sv_Exit()
{
  st_DebugLog& o = so_Log();
  // Both tests are needed, since a null current output may still have files below it.
  while (o.pco_Current || !o.apco_Stack.empty())
    sv_Close();
  o.ac_Buffer.clear();
  o.ac_Buffer.shrink_to_fit();
}

std::string CT_RTF_Out::so_Narrow(std::u16string_view o_Text)
{
  std::string o;
  for (char16_t u : o_Text)
    o += u < 0x80 ? static_cast<char>(u) : '?';
  return o;
}
