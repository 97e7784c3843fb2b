// CT_ReorganizeMarker: the marker's bytes, its durable writes, and the
// switch and clean-up that a rebuild and every open run from it.
#include "Foundation/Database/MatrixDatabase/ReorganizeMarker.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Platform/Basis/Core/Crc32.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/LittleEndian.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Time/Clock.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const CT_ReorganizeMarker::sapcc_Extensions[sn_FileKinds] = {"tmq", "iix", "mdf", "mtf", "mwf"};

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

CT_ReorganizeMarker::pf_StepHook spf_Hook = nullptr;

// ---- Layout (docs/formats/reorganize-marker.md)
constexpr unsigned char sab_Magic[8] = {'Q', 'L', 'X', 'R', 'E', 'O', 'R', 'G'};
constexpr uint16_t sn_Version = 1;
constexpr size_t sn_AtVersion = 8;
constexpr size_t sn_AtState = 10;
constexpr size_t sn_AtFiles = 11;
constexpr size_t sn_AtNameLength = 12;
constexpr size_t sn_AtName = 14;
constexpr size_t sn_MaxName = 255;
constexpr size_t sn_FixedSize = sn_AtName + 4;  // the header and the CRC
constexpr uint8_t sn_AllFiles = (1u << CT_ReorganizeMarker::sn_FileKinds) - 1;
constexpr uint8_t sn_DataFile = 1;  // bit of "tmq"

// A set's folder (with its "/") and base name, from a name of the set.
struct st_Base
{
  std::string o_Folder;
  std::string o_Name;
  std::string o_Path() const { return o_Folder + o_Name; }
};

st_Base so_Base(const CT_String& o_Name)
{
  const std::string o_Path = CT_WinFile::so_GetSystemPath(o_Name);
  const size_t n_Slash = o_Path.find_last_of('/');
  st_Base so;
  so.o_Folder = n_Slash == std::string::npos ? std::string() : o_Path.substr(0, n_Slash + 1);
  so.o_Name = n_Slash == std::string::npos ? o_Path : o_Path.substr(n_Slash + 1);
  const size_t n_Dot = so.o_Name.find_last_of('.');
  if (n_Dot != std::string::npos && n_Dot > 0)
    so.o_Name.resize(n_Dot);
  return so;
}

// The file "<base>.<extension>": an existing one found case-blind, else
// the name with the extension as given.
std::string so_Resolve(const st_Base& so_Base, const char* qccz_Extension)
{
  return CT_WinFile::so_Resolve(so_Base.o_Path() + "." + qccz_Extension);
}

bool sb_Exists(const std::string& o_Path)
{
  struct stat so_Stat;
  return ::lstat(o_Path.c_str(), &so_Stat) == 0;
}

bool sb_Fail(const std::string& o_Path)
{
  CT_FileSystem::sv_SetFileError(errno, o_Path);
  QLX_ADD_LOCATION();
  return false;
}

// Makes the file's or folder's contents and names durable.
bool sb_Sync(const std::string& o_Path, bool b_Folder)
{
  const int h = ::open(o_Path.empty() ? "." : o_Path.c_str(), (b_Folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
  if (h < 0)
    return sb_Fail(o_Path);
  const bool b_Ok = ::fsync(h) == 0;
  const int i_Errno = errno;
  ::close(h);
  errno = i_Errno;
  return b_Ok || sb_Fail(o_Path);
}

bool sb_SyncFolder(const st_Base& so_Base)
{
  return CT_ReorganizeMarker::sb_Step("sync folder") && sb_Sync(so_Base.o_Folder, true);
}

bool sb_WriteAll(int h, const std::vector<unsigned char>& ab)
{
  size_t n_Done = 0;
  while (n_Done < ab.size())
  {
    const ssize_t n = ::write(h, ab.data() + n_Done, ab.size() - n_Done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    n_Done += size_t(n);
  }
  return true;
}

// Writes the marker under its new name, syncs it, renames it over the
// marker and syncs the folder.
bool sb_WriteMarker(const st_Base& so_TM, const CT_ReorganizeMarker::st_Marker& so_Marker)
{
  const std::string o_New = so_Resolve(so_TM, CT_ReorganizeMarker::sqccz_NewExtension);
  const std::string o_Marker = so_Resolve(so_TM, CT_ReorganizeMarker::sqccz_Extension);
  if (!CT_ReorganizeMarker::sb_Step("write marker"))
    return false;
  const int h = ::open(o_New.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (h < 0)
    return sb_Fail(o_New);
  bool b_Ok = sb_WriteAll(h, CT_ReorganizeMarker::sab_Encode(so_Marker)) && ::fdatasync(h) == 0;
  const int i_Errno = errno;
  b_Ok = ::close(h) == 0 && b_Ok;
  if (!b_Ok)
  {
    errno = i_Errno;
    sb_Fail(o_New);
    ::unlink(o_New.c_str());
    return false;
  }
  if (!CT_ReorganizeMarker::sb_Step("rename marker"))
  {
    ::unlink(o_New.c_str());
    return false;
  }
  if (::rename(o_New.c_str(), o_Marker.c_str()) != 0)
  {
    sb_Fail(o_Marker);
    ::unlink(o_New.c_str());
    return false;
  }
  return sb_SyncFolder(so_TM);
}

// Removes a file of an abandoned rebuild. The builder is gone (the caller
// holds the TM), but the system may still be closing the files of a writer
// killed a moment ago, whose locks go with them: a sharing violation is
// waited out for a short while before it counts.
bool sb_RemoveTargetFile(const CT_UString& o_File)
{
  constexpr unsigned sn_CloseWaitMs = 2000, sn_CloseStepMs = 10;
  if (CT_FileSystem::sb_Remove(o_File))
    return true;
  if (o_Errors.n_GetErrorCode() != CT_FileSystem::sn_SharingViolation)
    return false;
  return CT_Clock::sb_WaitUntil(
    [&] {
      o_Errors.v_ClearError();
      return CT_FileSystem::sb_Remove(o_File);
    },
    sn_CloseWaitMs, sn_CloseStepMs);
}

// Removes the marker and makes that durable.
bool sb_RemoveMarker(const st_Base& so_TM)
{
  const std::string o_Marker = so_Resolve(so_TM, CT_ReorganizeMarker::sqccz_Extension);
  if (!CT_ReorganizeMarker::sb_Step("remove marker"))
    return false;
  if (::unlink(o_Marker.c_str()) != 0 && errno != ENOENT)
    return sb_Fail(o_Marker);
  return sb_SyncFolder(so_TM);
}

bool sb_SameName(std::string_view a, std::string_view b)
{
  if (a.size() != b.size())
    return false;
  for (size_t n = 0; n < a.size(); ++n)
    if (std::tolower(static_cast<unsigned char>(a[n])) != std::tolower(static_cast<unsigned char>(b[n])))
      return false;
  return true;
}

void v_SetDamaged(const std::string& o_Path)
{
  o_Errors.v_SetErrorText(CT_DatabaseError::sn_Damaged,
                          CT_DatabaseError::so_Format(CT_DatabaseError::sn_Damaged, CT_WinFile::so_FromUtf8(o_Path)));
  QLX_ADD_LOCATION();
}

st_Base so_TargetOf(const st_Base& so_TM, const CT_ReorganizeMarker::st_Marker& so_Marker)
{
  return {so_TM.o_Folder, so_Marker.o_Target};
}
}  // namespace

// ---- Guard

CT_ReorganizeMarker::CT_Guard::CT_Guard(const CT_String& o_TM, et_Hold eo_Hold)
{
  const std::string o_Folder = so_Base(o_TM).o_Folder;
  const int h = ::open(o_Folder.empty() ? "." : o_Folder.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
  if (h < 0)
    return;
  int i_Result;
  do
    i_Result = ::flock(h, (eo_Hold == es_Recovery ? LOCK_EX : LOCK_SH) | LOCK_NB);
  while (i_Result != 0 && errno == EINTR);
  if (i_Result == 0)
    m_h_Folder = h;
  else
    ::close(h);
}

CT_ReorganizeMarker::CT_Guard::~CT_Guard()
{
  if (m_h_Folder >= 0)
    ::close(m_h_Folder);  // releases the lock
}

// ---- Bytes

std::vector<unsigned char> CT_ReorganizeMarker::sab_Encode(const st_Marker& so_Marker)
{
  const size_t n_Name = std::min(so_Marker.o_Target.size(), sn_MaxName);
  std::vector<unsigned char> ab(sn_FixedSize + n_Name);
  std::memcpy(ab.data(), sab_Magic, sizeof sab_Magic);
  v_WriteU16(ab.data() + sn_AtVersion, sn_Version);
  ab[sn_AtState] = so_Marker.eo_State;
  ab[sn_AtFiles] = so_Marker.n_Files;
  v_WriteU16(ab.data() + sn_AtNameLength, static_cast<uint16_t>(n_Name));
  std::memcpy(ab.data() + sn_AtName, so_Marker.o_Target.data(), n_Name);
  v_WriteU32(ab.data() + sn_AtName + n_Name, sn_Crc32(0, ab.data(), sn_AtName + n_Name));
  return ab;
}

bool CT_ReorganizeMarker::sb_Decode(const unsigned char* pcb, size_t n_Size, st_Marker* pso_Marker)
{
  if (pcb == nullptr || n_Size < sn_FixedSize + 1 || std::memcmp(pcb, sab_Magic, sizeof sab_Magic) != 0 ||
      n_ReadU16(pcb + sn_AtVersion) != sn_Version)
    return false;
  const size_t n_Name = n_ReadU16(pcb + sn_AtNameLength);
  if (n_Name == 0 || n_Name > sn_MaxName || n_Size != sn_FixedSize + n_Name ||
      n_ReadU32(pcb + sn_AtName + n_Name) != sn_Crc32(0, pcb, sn_AtName + n_Name))
    return false;
  const uint8_t n_State = pcb[sn_AtState];
  const uint8_t n_Files = pcb[sn_AtFiles];
  // Building names no files yet; a finished set always has its data file.
  if (!(n_State == et_Building && n_Files == 0) &&
      !(n_State == et_Switching && (n_Files & ~sn_AllFiles) == 0 && (n_Files & sn_DataFile) != 0))
    return false;
  const std::string o_Name(reinterpret_cast<const char*>(pcb + sn_AtName), n_Name);
  if (o_Name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos || o_Name == "." || o_Name == "..")
    return false;
  pso_Marker->eo_State = static_cast<et_State>(n_State);
  pso_Marker->n_Files = n_Files;
  pso_Marker->o_Target = o_Name;
  return true;
}

// ---- Files

std::string CT_ReorganizeMarker::so_FilePath(const CT_String& o_Name, unsigned n_Kind)
{
  return so_Resolve(so_Base(o_Name), sapcc_Extensions[n_Kind]);
}

bool CT_ReorganizeMarker::sb_ReadMarker(const CT_String& o_TM, st_Marker* pso_Marker, bool* pb_Present)
{
  const std::string o_Marker = so_Resolve(so_Base(o_TM), sqccz_Extension);
  *pb_Present = false;
  // Only a regular file is ever written as the marker: a link (never
  // followed), a folder or a pipe planted under its name is damage.
  struct stat so_Stat;
  if (::lstat(o_Marker.c_str(), &so_Stat) != 0)
    return errno == ENOENT || sb_Fail(o_Marker);
  *pb_Present = true;
  if (!S_ISREG(so_Stat.st_mode))
  {
    v_SetDamaged(o_Marker);
    return false;
  }
  const int h = ::open(o_Marker.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (h < 0)
  {
    if (errno != ELOOP)
      return sb_Fail(o_Marker);
    v_SetDamaged(o_Marker);  // replaced by a link since the look
    return false;
  }
  // One byte more than the largest marker, so that a longer file shows.
  unsigned char ab[sn_FixedSize + sn_MaxName + 1];
  size_t n_Size = 0;
  for (;;)
  {
    const ssize_t n = ::read(h, ab + n_Size, sizeof ab - n_Size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
    {
      const int i_Errno = errno;
      ::close(h);
      errno = i_Errno;
      return sb_Fail(o_Marker);
    }
    n_Size += size_t(n);
    if (n == 0 || n_Size == sizeof ab)
      break;
  }
  ::close(h);
  // A marker naming the TM itself as its target would switch the TM onto itself.
  if (!sb_Decode(ab, n_Size, pso_Marker) || sb_SameName(pso_Marker->o_Target, so_Base(o_TM).o_Name))
  {
    v_SetDamaged(o_Marker);
    return false;
  }
  return true;
}

// ---- Steps

bool CT_ReorganizeMarker::sb_CheckTarget(const CT_String& o_TM, const CT_String& o_Target)
{
  const st_Base so_TM = so_Base(o_TM);
  const st_Base so_Target = so_Base(o_Target);
  const auto b_Stat = [](const std::string& o_Folder, struct stat* pso) {
    return ::stat(o_Folder.empty() ? "." : o_Folder.c_str(), pso) == 0;
  };
  struct stat so_TMFolder, so_TargetFolder;
  const bool b_SameFolder = b_Stat(so_TM.o_Folder, &so_TMFolder) && b_Stat(so_Target.o_Folder, &so_TargetFolder) &&
                            so_TMFolder.st_dev == so_TargetFolder.st_dev &&
                            so_TMFolder.st_ino == so_TargetFolder.st_ino;
  if (b_SameFolder && !so_Target.o_Name.empty() && so_Target.o_Name.size() <= sn_MaxName &&
      !sb_SameName(so_TM.o_Name, so_Target.o_Name))
    return true;
  o_Errors.v_SetErrorText(sn_ErrorTarget,
                          CT_DatabaseError::so_Format(sn_ErrorTarget, CT_WinFile::so_FromUtf8(so_Target.o_Path())));
  QLX_ADD_LOCATION();
  return false;
}

bool CT_ReorganizeMarker::sb_BeginBuild(const CT_String& o_TM, const CT_String& o_Target)
{
  if (!sb_CheckTarget(o_TM, o_Target))
    return false;
  st_Marker so_Marker;
  so_Marker.eo_State = et_Building;
  so_Marker.o_Target = so_Base(o_Target).o_Name;
  if (sb_WriteMarker(so_Base(o_TM), so_Marker))
    return true;
  QLX_ADD_LOCATION();
  // Nothing names the target yet: the empty file that reserves its name
  // goes now, or it would stay behind.
  for (unsigned k = 0; k < sn_FileKinds; ++k)
  {
    const std::string o_File = so_Resolve(so_Base(o_Target), sapcc_Extensions[k]);
    struct stat so_Stat;
    if (::lstat(o_File.c_str(), &so_Stat) == 0 && S_ISREG(so_Stat.st_mode) && so_Stat.st_size == 0)
      ::unlink(o_File.c_str());
  }
  return false;
}

bool CT_ReorganizeMarker::sb_Commit(const CT_String& o_TM, const CT_String& o_Target)
{
  const st_Base so_Target = so_Base(o_Target);
  st_Marker so_Marker;
  so_Marker.eo_State = et_Switching;
  so_Marker.o_Target = so_Target.o_Name;
  for (unsigned k = 0; k < sn_FileKinds; ++k)
  {
    const std::string o_File = so_Resolve(so_Target, sapcc_Extensions[k]);
    if (!sb_Exists(o_File))
    {
      // Without its data file the target is no TM; switching would lose it.
      if ((1u << k) == sn_DataFile)
      {
        CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_FileNotFound, o_File);
        QLX_ADD_LOCATION();
        return false;
      }
      continue;
    }
    so_Marker.n_Files |= uint8_t(1u << k);
    if (!sb_Step("sync file") || !sb_Sync(o_File, false))
      return false;
  }
  if (!sb_SyncFolder(so_Target) || !sb_WriteMarker(so_Base(o_TM), so_Marker))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

bool CT_ReorganizeMarker::sb_Switch(const CT_String& o_TM)
{
  st_Marker so_Marker;
  bool b_Present = false;
  if (!sb_ReadMarker(o_TM, &so_Marker, &b_Present))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  if (!b_Present || so_Marker.eo_State != et_Switching)
    return true;
  const st_Base so_TM = so_Base(o_TM);
  const st_Base so_Target = so_TargetOf(so_TM, so_Marker);
  for (unsigned k = 0; k < sn_FileKinds; ++k)
  {
    const std::string o_Old = so_Resolve(so_TM, sapcc_Extensions[k]);
    if (so_Marker.n_Files & (1u << k))
    {
      const std::string o_New = so_Resolve(so_Target, sapcc_Extensions[k]);
      if (!sb_Exists(o_New))
        continue;  // renamed already
      if (!sb_Step("rename file") || !CT_FileSystem::sb_RenameReplacing(CT_UString(CT_WinFile::so_FromUtf8(o_New)),
                                                                        CT_UString(CT_WinFile::so_FromUtf8(o_Old))))
      {
        QLX_ADD_LOCATION();
        return false;
      }
    }
    else if (sb_Exists(o_Old))
    {
      // The new set has no such file; the old one would not match it.
      if (!sb_Step("remove file") || !CT_FileSystem::sb_Remove(CT_UString(CT_WinFile::so_FromUtf8(o_Old))))
      {
        QLX_ADD_LOCATION();
        return false;
      }
    }
  }
  if (!sb_SyncFolder(so_TM) || !sb_RemoveMarker(so_TM))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

bool CT_ReorganizeMarker::sb_Abandon(const CT_String& o_TM)
{
  st_Marker so_Marker;
  bool b_Present = false;
  if (!sb_ReadMarker(o_TM, &so_Marker, &b_Present))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  if (!b_Present || so_Marker.eo_State != et_Building)
    return true;
  const st_Base so_TM = so_Base(o_TM);
  // Every file "<target>.<anything>" is the rebuild's: its set, and what its
  // create moved aside; the target's name is a fresh temporary one.
  std::vector<std::string> ao_Files;
  if (DIR* po_Folder = ::opendir(so_TM.o_Folder.empty() ? "." : so_TM.o_Folder.c_str()))
  {
    while (const dirent* pso_Entry = ::readdir(po_Folder))
    {
      const std::string_view o_Name(pso_Entry->d_name);
      if (o_Name.size() > so_Marker.o_Target.size() && o_Name[so_Marker.o_Target.size()] == '.' &&
          sb_SameName(o_Name.substr(0, so_Marker.o_Target.size()), so_Marker.o_Target))
        ao_Files.push_back(so_TM.o_Folder + std::string(o_Name));
    }
    ::closedir(po_Folder);
  }
  for (const std::string& o_File : ao_Files)
    if (!sb_Step("remove target file") || !sb_RemoveTargetFile(CT_UString(CT_WinFile::so_FromUtf8(o_File))))
    {
      QLX_ADD_LOCATION();
      return false;
    }
  // The removals are durable before the marker that names them goes.
  if (!sb_SyncFolder(so_TM) || !sb_RemoveMarker(so_TM))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

bool CT_ReorganizeMarker::sb_IsReservation(const std::string& o_Leaf)
{
  // "$QLX", 8 hex digits, ".TMQ" in any case.
  constexpr size_t n_Size = 4 + 8 + 4;
  if (o_Leaf.size() != n_Size || o_Leaf.compare(0, 4, "$QLX") != 0 || o_Leaf[12] != '.' ||
      ::strncasecmp(o_Leaf.c_str() + 13, "TMQ", 3) != 0)
    return false;
  for (size_t n = 4; n < 12; ++n)
    if (!std::isxdigit(static_cast<unsigned char>(o_Leaf[n])))
      return false;
  return true;
}

std::vector<std::string> CT_ReorganizeMarker::sao_FindReservations(const CT_String& o_TM)
{
  const st_Base so_TM = so_Base(o_TM);
  std::vector<std::string> ao;
  DIR* pso_Folder = ::opendir(so_TM.o_Folder.empty() ? "." : so_TM.o_Folder.c_str());
  if (pso_Folder == nullptr)
    return ao;
  while (const dirent* pcso = ::readdir(pso_Folder))
  {
    if (!sb_IsReservation(pcso->d_name))
      continue;
    const std::string o_Path = so_TM.o_Folder + pcso->d_name;
    struct stat so_Stat;
    if (::lstat(o_Path.c_str(), &so_Stat) == 0 && S_ISREG(so_Stat.st_mode) && so_Stat.st_size == 0)
      ao.push_back(o_Path);
  }
  ::closedir(pso_Folder);
  return ao;
}

bool CT_ReorganizeMarker::sb_Recover(const CT_String& o_TM)
{
  const st_Base so_TM = so_Base(o_TM);
  const std::string o_New = so_Resolve(so_TM, sqccz_NewExtension);
  // The common case, nothing to do, costs two look-ups, a look at the
  // folder's names and no lock.
  const std::vector<std::string> ao_Reserved = sao_FindReservations(o_TM);
  if (!sb_Exists(so_Resolve(so_TM, sqccz_Extension)) && !sb_Exists(o_New) && ao_Reserved.empty())
    return true;
  const CT_Guard o_Guard(o_TM, es_Recovery);
  if (!o_Guard.b_IsHeld())
    return true;  // a rebuild is under way in the folder
  // No rebuild runs in the folder: a reserved name is a killed one's.
  for (const std::string& o_Path : ao_Reserved)
    ::unlink(o_Path.c_str());
  st_Marker so_Marker;
  bool b_Present = false;
  if (!sb_ReadMarker(o_TM, &so_Marker, &b_Present))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  if (sb_Exists(o_New))
  {
    if (!sb_Step("remove new marker"))
      return false;
    if (::unlink(o_New.c_str()) != 0)
      return sb_Fail(o_New);
  }
  if (!b_Present)
    return true;
  const bool b_Ok = so_Marker.eo_State == et_Switching ? sb_Switch(o_TM) : sb_Abandon(o_TM);
  if (!b_Ok)
    QLX_ADD_LOCATION();
  return b_Ok;
}

bool CT_ReorganizeMarker::sb_SetAsideDamaged(const CT_String& o_TM, std::string* po_Aside)
{
  po_Aside->clear();
  st_Marker so_Marker;
  bool b_Present = false;
  if (sb_ReadMarker(o_TM, &so_Marker, &b_Present) || o_Errors.n_GetErrorCode() != CT_DatabaseError::sn_Damaged)
    return !o_Errors.b_IsPending();
  o_Errors.v_ClearError();
  // A rebuild under way in the folder writes only whole markers: the one
  // met may be gone by now, and is left to the open.
  const CT_Guard o_Guard(o_TM, es_Recovery);
  if (!o_Guard.b_IsHeld())
    return true;
  const st_Base so_TM = so_Base(o_TM);
  const std::string o_Marker = so_Resolve(so_TM, sqccz_Extension);
  const std::string o_Aside = so_Resolve(so_TM, sqccz_DamagedExtension);
  // The rename moves a link itself, never what it names.
  if (!sb_Step("set marker aside") || ::rename(o_Marker.c_str(), o_Aside.c_str()) != 0)
    return o_Errors.b_IsPending() ? false : sb_Fail(o_Marker);
  if (!sb_SyncFolder(so_TM))
    return false;
  *po_Aside = o_Aside;
  return true;
}

std::string CT_ReorganizeMarker::so_MarkerPath(const CT_String& o_TM)
{
  return so_Base(o_TM).o_Path() + "." + sqccz_Extension;
}

bool CT_ReorganizeMarker::sb_IsMarked(const std::string& o_MarkerPath)
{
  return sb_Exists(o_MarkerPath);
}

// ---- Test hook

void CT_ReorganizeMarker::TESTING_ONLY_sv_SetStepHook(pf_StepHook pf_Hook)
{
  spf_Hook = pf_Hook;
}

bool CT_ReorganizeMarker::sb_Step(const char* qccz_Step)
{
  if (spf_Hook == nullptr || spf_Hook(qccz_Step))
    return true;
  CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_DiskFull, qccz_Step);
  QLX_ADD_LOCATION();
  return false;
}
