#include "GUI/Batch/FileConversion.h"
#include "Convert/Files/DocumentFile.h"

#include "GUI/Shell/LVSettings.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/IPC/DDEClient.h"
#include "Platform/Basis/IPC/DDEServices.h"
#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/Settings/IniFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace
{
bool sb_OnPath(std::string_view o_Program)
{
  const char* qccz_Path = std::getenv("PATH");
  const std::string o_Path = qccz_Path ? qccz_Path : "/usr/bin:/bin";
  for (size_t n_Start = 0; n_Start <= o_Path.size();)
  {
    size_t n_End = o_Path.find(':', n_Start);
    if (n_End == std::string::npos)
      n_End = o_Path.size();
    const std::string o_Candidate = o_Path.substr(n_Start, n_End - n_Start) + "/" + std::string(o_Program);
    if (n_End > n_Start && access(o_Candidate.c_str(), X_OK) == 0)
      return true;
    n_Start = n_End + 1;
  }
  return false;
}

// An exclusive lock on a file for the lifetime of the object (none when the
// file cannot be opened).
struct st_RequestLock
{
  explicit st_RequestLock(const std::string& o_Path) : h(::open(o_Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
  {
    if (h >= 0)
      while (::flock(h, LOCK_EX) != 0 && errno == EINTR)
      {
      }
  }
  ~st_RequestLock()
  {
    if (h >= 0)
      ::close(h);
  }
  st_RequestLock(const st_RequestLock&) = delete;
  st_RequestLock& operator=(const st_RequestLock&) = delete;
  const int h;
};

// The path as the file system names it, made absolute from the current
// folder (a relative one means nothing to another process).
std::u16string so_Absolute(const CT_UString& o_Path)
{
  std::error_code o_Error;
  const std::filesystem::path o_Absolute = std::filesystem::absolute(CT_WinFile::so_GetSystemPath(o_Path), o_Error);
  return o_Error ? std::u16string(o_Path.o_GetText()) : CT_WinFile::so_FromUtf8(o_Absolute.lexically_normal().string());
}
}  // namespace

unsigned CT_LV_FileConversion::n_GetFileType(const CT_String& o_File, uint64_t* pn_Size)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  // A FIFO would hold the open until someone writes to it, and a device
  // may never end: only a regular file is a document.
  if (!sb_Convert_CheckDocumentFile(CT_WinFile::so_GetSystemPath(o_File)))
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  CT_WinFile o_Input(o_File);
  o_Input.vv_Open(1, CT_File::et_OpenExisting, CT_File::et_ShareRead | CT_File::et_ShareWrite);
  QLX_RETURN_IF_ERROR(0);
  const uint64_t n_Size = o_Input.n_GetSize();
  std::vector<unsigned char> ab_Head(size_t(std::min<uint64_t>(n_Size, QuelixBatch::sn_HeadBytes)));
  const unsigned n_Read = ab_Head.empty() ? 0 : o_Input.vn_Read(ab_Head.data(), unsigned(ab_Head.size()));
  if (pco_Errors->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  o_Input.vv_Close();
  if (pco_Errors->b_IsPending())
    pco_Errors->v_ClearError();
  CT_UString o_Extension;
  o_Input.v_GetExtension(&o_Extension);
  if (pn_Size)
    *pn_Size = n_Size;
  return QuelixBatch::sn_DocumentType(o_Extension.o_GetText(), ab_Head.data(), n_Read);
}

bool CT_LV_FileConversion::sb_IsSupported(unsigned n_Type)
{
  if (n_Type != QuelixBatch::et_TypeWordPerfect)
    return true;
  CT_ErrorManager::spco_ErrorManager->v_SetError(1, u"WordPerfect not yet supported");
  return false;
}

void CT_LV_FileConversion::v_ConvertWithWord(const CT_UString& o_Input, const CT_UString& o_Output)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  CT_DDEClient o_Client;
  // The converter serves one conversion at a time: while it converts
  // another job's document it answers no one, for as long as a conversion
  // may take.
  CT_DDEConversation* h_Conversation = o_Client.h_DDEInitiate(sqccz_WordService, sqccz_WordTopic, sn_ConvertTimeoutMs);
  if (h_Conversation == nullptr)
  {
    pco_Errors->v_ClearError();
    pco_Errors->v_SetError(50200, u"WinWord not loaded");
    QLX_ADD_LOCATION();
    return;
  }
  // Jobs of several processes share the converter and its request file:
  // each holds the request's lock from writing it until the converter has
  // answered, so that no request is replaced before it was read. (The lock
  // goes with a killed job; without a lock file the request goes alone.)
  const std::string o_Lock = so_GetProfilePath(sqcuz_RequestFile) + ".lock";
  const st_RequestLock so_Lock(o_Lock);
  // The converter finds its work in the profile file; the paths are the
  // file system's own names, kept whole whatever their script, and
  // absolute: the converter runs in a folder of its own, not ours.
  const std::u16string o_In(so_Absolute(o_Input)), o_Out(so_Absolute(o_Output));
  if (!WriteUnicodeProfileString(sqcuz_RequestSection, u"Input", o_In.c_str(), sqcuz_RequestFile) ||
      !WriteUnicodeProfileString(sqcuz_RequestSection, u"Output", o_Out.c_str(), sqcuz_RequestFile))
  {
    o_Client.v_DDETerminate(h_Conversation);
    pco_Errors->v_SetError(5, u"Could not write the conversion request to %s", sqcuz_RequestFile);
    QLX_ADD_LOCATION();
    return;
  }
  vv_Speak(nullptr, sn_NotifyConversionStart);
  const char* qccz_Command = CT_LV_Settings::sb_GetLocalizedWordBasic() != 0
                               ? "[quelixRTFConvert]"
                               : "[ToolsMacro .Name=\"quelixRTFConvert\", .Run]";
  bool b_Done = o_Client.b_DDEExecute(h_Conversation, qccz_Command, sn_ConvertTimeoutMs);
  o_Client.v_DDETerminate(h_Conversation);
  vv_Speak(nullptr, sn_NotifyConversionEnd);
  // A converter that says it is done but wrote nothing has not converted
  // (the caller may have made the output file empty to hold its name).
  uint64_t n_Written = 0;
  b_Done = b_Done && !pco_Errors->b_IsPending() && CT_FileSystem::sb_GetSize(o_Output, &n_Written) && n_Written > 0;
  if (!b_Done)
  {
    pco_Errors->v_ClearError();
    pco_Errors->v_SetError(50201, u"WinWord didn't perform RTF conversion. Check Quelix.dot!");
    QLX_ADD_LOCATION();
  }
}

void CT_LV_FileConversion::sv_RegisterWordProcessor(const std::string& o_Folder)
{
  std::string o_Program = o_Folder;
  if (!o_Program.empty() && o_Program.back() != '/')
    o_Program += '/';
  o_Program += "WinWord";
  HKEY h_Key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, qlx_link::sqccz_ServicesKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h_Key,
                      nullptr) != 0)
    return;
  // The services' command lines are words without quoting.
  if (!sb_OnPath("soffice"))
    RegDeleteValueA(h_Key, sqccz_WordService);
  else if (access(o_Program.c_str(), X_OK) == 0 && o_Program.find_first_of(" \t") == std::string::npos)
  {
    // Started on demand, it ends itself a while after the last job, taking
    // its LibreOffice with it.
    const std::string o_Command = o_Program + " --idle-exit 120";
    RegSetValueExA(h_Key, sqccz_WordService, 0, REG_SZ, reinterpret_cast<const uint8_t*>(o_Command.c_str()),
                   static_cast<uint32_t>(o_Command.size() + 1));
  }
  RegCloseKey(h_Key);
}
