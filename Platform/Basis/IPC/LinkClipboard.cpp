#include "Platform/Basis/IPC/LinkClipboard.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/IPC/LinkFolder.h"
#include "Platform/Basis/Time/Clock.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
// Runs a piece of clipboard work and keeps the caller's sticky error as it
// was: the clipboard reports trouble by its status alone.
class CT_QuietErrors
{
public:
  CT_QuietErrors() : m_pco_Saved(CT_ErrorManager::spco_ErrorManager->po_TakeError()) {}
  ~CT_QuietErrors() { CT_ErrorManager::spco_ErrorManager->v_PutError(std::move(m_pco_Saved)); }
  CT_QuietErrors(const CT_QuietErrors&) = delete;
  CT_QuietErrors& operator=(const CT_QuietErrors&) = delete;

private:
  std::unique_ptr<st_Error> m_pco_Saved;
};

struct st_Current
{
  uint64_t n_Generation = 0;  // 0: never set
  int64_t i_SetTime = -1;
};

// Reads a whole file; *pb_Missing tells a file that is not there from one
// that cannot be read. Leaves no error behind.
bool b_Read(const std::string& o_Path, std::string* po_Bytes, bool* pb_Missing)
{
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  o_Errors.v_ClearError();
  const bool b_Ok = CT_LinkFolder::sb_ReadFile(o_Path, po_Bytes);
  *pb_Missing = !b_Ok && o_Errors.n_GetErrorCode() == ENOENT;
  o_Errors.v_ClearError();
  return b_Ok;
}

bool b_ReadCurrent(const std::string& o_Folder, st_Current* pso_Current)
{
  *pso_Current = st_Current();
  std::string o_Text;
  bool b_Missing = false;
  if (!b_Read(o_Folder + "/current", &o_Text, &b_Missing))
    return b_Missing;
  char* pc_End = nullptr;
  const unsigned long long n_Generation = std::strtoull(o_Text.c_str(), &pc_End, 10);
  if (pc_End == o_Text.c_str() || *pc_End != '\n')
    return false;
  const long long i_Time = std::strtoll(pc_End + 1, &pc_End, 10);
  if (*pc_End != '\n')
    return false;
  pso_Current->n_Generation = n_Generation;
  pso_Current->i_SetTime = i_Time;
  return true;
}

std::string o_FileOf(const std::string& o_Folder, uint64_t n_Generation, const std::string& o_Key)
{
  return o_Folder + "/" + std::to_string(n_Generation) + "." + o_Key;
}

// Removes what a set leaves behind: older generations and the temporary
// files of writers that died (no writer is at work: the lock is held).
void v_RemoveStale(const std::string& o_Folder, uint64_t n_Keep)
{
  DIR* pso_Dir = opendir(o_Folder.c_str());
  if (pso_Dir == nullptr)
    return;
  const std::string o_KeepPrefix = std::to_string(n_Keep) + ".";
  while (const dirent* pso_Entry = readdir(pso_Dir))
  {
    const std::string o_Name = pso_Entry->d_name;
    const bool b_Generation = !o_Name.empty() && o_Name[0] >= '0' && o_Name[0] <= '9';
    const bool b_Temporary = o_Name.find(".tmp-") != std::string::npos;
    if (b_Temporary || (b_Generation && o_Name.compare(0, o_KeepPrefix.size(), o_KeepPrefix) != 0))
      unlinkat(dirfd(pso_Dir), o_Name.c_str(), 0);
  }
  closedir(pso_Dir);
}
}  // namespace

std::string CT_LinkClipboard::so_FormatKey(uint32_t n_Format)
{
  if (n_Format < 0xC000)
    return "cf" + std::to_string(n_Format);
  const char* qccz_Name = CT_Clipboard::sqccz_GetFormatName(n_Format);
  if (qccz_Name == nullptr)
    return std::string();
  static const char sac_Hex[] = "0123456789abcdef";
  std::string o_Key = "name-";
  for (const char* pcc = qccz_Name; *pcc != 0; ++pcc)
  {
    auto n = static_cast<unsigned char>(*pcc);
    if (n >= 'A' && n <= 'Z')
      n = static_cast<unsigned char>(n - 'A' + 'a');
    o_Key += sac_Hex[n >> 4];
    o_Key += sac_Hex[n & 15];
  }
  return o_Key;
}

CT_ClipboardBackend::et_Status CT_LinkClipboard::veo_Get(uint32_t n_Format, CT_Buffer* pco_Out)
{
  CT_QuietErrors o_Quiet;
  const std::string o_Key = so_FormatKey(n_Format);
  std::string o_Folder;
  if (o_Key.empty())
    return et_Missing;
  if (!CT_LinkFolder::sb_GetSubfolder("clipboard", &o_Folder))
    return et_Unavailable;
  // A set between reading "current" and opening its file removes that
  // generation: read "current" again and retry.
  for (int i_Try = 0; i_Try < 8; ++i_Try)
  {
    st_Current so_Current;
    if (!b_ReadCurrent(o_Folder, &so_Current))
      return et_Unavailable;
    if (so_Current.n_Generation == 0)
      return et_Missing;
    std::string o_Bytes;
    bool b_Missing = false;
    if (b_Read(o_FileOf(o_Folder, so_Current.n_Generation, o_Key), &o_Bytes, &b_Missing))
    {
      pco_Out->v_Set(o_Bytes.data(), static_cast<unsigned>(o_Bytes.size()), 32);
      return et_Ok;
    }
    if (!b_Missing)
      return et_Unavailable;
    st_Current so_Again;
    if (b_ReadCurrent(o_Folder, &so_Again) && so_Again.n_Generation == so_Current.n_Generation)
      return et_Missing;
  }
  return et_Unavailable;
}

CT_ClipboardBackend::et_Status CT_LinkClipboard::veo_Set(const st_ClipboardItem* pso_Items, size_t n_Count)
{
  CT_QuietErrors o_Quiet;
  std::string o_Folder;
  if (!CT_LinkFolder::sb_GetSubfolder("clipboard", &o_Folder))
    return et_Unavailable;
  const int i_Lock = CT_LinkFolder::si_OpenFile(o_Folder + "/lock", O_RDWR | O_CREAT);
  if (i_Lock < 0)
    return et_Unavailable;
  while (flock(i_Lock, LOCK_EX) != 0 && errno == EINTR)
  {
  }
  st_Current so_Current;
  bool b_Ok = b_ReadCurrent(o_Folder, &so_Current);
  const uint64_t n_New = so_Current.n_Generation + 1;
  for (size_t i = 0; b_Ok && i < n_Count; ++i)
  {
    const std::string o_Key = so_FormatKey(pso_Items[i].n_Format);
    const CT_Buffer* pcco_Data = pso_Items[i].pcco_Data;
    // A later item of the same format simply replaces the earlier file.
    b_Ok = !o_Key.empty() && CT_LinkFolder::sb_WriteReplace(o_FileOf(o_Folder, n_New, o_Key), pcco_Data->pcv_GetData(),
                                                            pcco_Data->n_GetSize());
  }
  if (b_Ok)
  {
    const std::string o_Text =
      std::to_string(n_New) + "\n" + std::to_string(CT_Clock::spco_GetClock()->vi_GetUniversalMilliseconds()) + "\n";
    b_Ok = CT_LinkFolder::sb_WriteReplace(o_Folder + "/current", o_Text.data(), o_Text.size());
  }
  v_RemoveStale(o_Folder, b_Ok ? n_New : so_Current.n_Generation);
  close(i_Lock);  // lets the lock go
  return b_Ok ? et_Ok : et_Unavailable;
}

int64_t CT_LinkClipboard::i_GetSetTime()
{
  CT_QuietErrors o_Quiet;
  std::string o_Folder;
  st_Current so_Current;
  if (!CT_LinkFolder::sb_GetSubfolder("clipboard", &o_Folder) || !b_ReadCurrent(o_Folder, &so_Current))
    return -1;
  return so_Current.i_SetTime;
}

CT_ClipboardPair::CT_ClipboardPair(CT_ClipboardBackend* pco_Desktop, CT_LinkClipboard* pco_Link,
                                   int64_t (*pf_DesktopSetTime)())
  : m_pco_Desktop(pco_Desktop), m_pco_Link(pco_Link), m_pf_DesktopSetTime(pf_DesktopSetTime)
{
}

CT_ClipboardBackend::et_Status CT_ClipboardPair::veo_Get(uint32_t n_Format, CT_Buffer* pco_Out)
{
  int64_t i_Desktop = m_pf_DesktopSetTime != nullptr ? m_pf_DesktopSetTime() : -1;
  if (i_Desktop < 0)
    i_Desktop = m_i_OwnSet;
  const bool b_Link = m_pco_Link->i_GetSetTime() > i_Desktop;
  return (b_Link ? static_cast<CT_ClipboardBackend*>(m_pco_Link) : m_pco_Desktop)->veo_Get(n_Format, pco_Out);
}

CT_ClipboardBackend::et_Status CT_ClipboardPair::veo_Set(const st_ClipboardItem* pso_Items, size_t n_Count)
{
  const int64_t i_Now = CT_Clock::spco_GetClock()->vi_GetUniversalMilliseconds();
  // A set the desktop refuses did not happen: the link clipboard keeps what
  // it held too, so the two do not disagree and a read still gives what
  // was there before the failed set.
  const et_Status e_Desktop = m_pco_Desktop->veo_Set(pso_Items, n_Count);
  if (e_Desktop != et_Ok)
    return e_Desktop;
  m_i_OwnSet = i_Now;
  // The link clipboard is stamped a moment later than m_i_OwnSet: both now
  // hold the same contents, and a tie would not matter.
  return m_pco_Link->veo_Set(pso_Items, n_Count);
}
