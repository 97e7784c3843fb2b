// CT_LV_FileProcessing::b_MayWrite: a job's own outputs never land on the
// TM it works with, on another TM or on one of its documents (contract in
// FileProcessing.h).
#include "GUI/Batch/FileProcessing.h"

#include "Foundation/Database/MatrixDatabase/ReorganizeMarker.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"
#include "TranslationMemory/TranslationMemory.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace
{
// Identifies a file by device and inode rather than by its path, so that two spellings of a path,
// or a link and its target, are seen as one file.
struct st_FileId
{
  dev_t n_Device = 0;
  ino_t n_Inode = 0;
  bool b_Exists = false;
};

// stat follows symbolic links, so a link gives the identity of the file it leads to. If stat
// fails, the result keeps b_Exists false.
st_FileId so_FileId(const CT_String& o_Path)
{
  st_FileId so;
  struct stat so_Stat
  {
  };
  if (::stat(CT_WinFile::so_GetSystemPath(o_Path).c_str(), &so_Stat) == 0)
    so = {so_Stat.st_dev, so_Stat.st_ino, true};
  return so;
}

// Both must exist: two missing files both carry device 0 and inode 0 and would otherwise count as
// the same file.
bool sb_Same(const st_FileId& so_Left, const st_FileId& so_Right)
{
  return so_Left.b_Exists && so_Right.b_Exists && so_Left.n_Device == so_Right.n_Device &&
         so_Left.n_Inode == so_Right.n_Inode;
}

// The files of the TM set that the name gives (the extension, if any, is
// the set's own choice: each file takes its own).
std::vector<CT_UString> sao_SetFiles(const CT_String& o_Name)
{
  std::vector<CT_UString> ao;
  for (const char* qccz_Extension : CT_ReorganizeMarker::sapcc_Extensions)
  {
    CT_WinFile o_File(o_Name);
    o_File.v_SetExtension(CT_UString(CT_WinFile::so_FromUtf8(qccz_Extension)));
    ao.emplace_back(o_File.o_GetPath());
  }
  return ao;
}

// Whether the path's extension is one a TM's file has (any letter case).
bool sb_HasTMExtension(const CT_UString& o_Path)
{
  // Searching for the last dot or slash keeps a dot in a folder name from counting: in "out.d/log"
  // the slash is found, so there is no extension.
  std::string o = CT_WinFile::so_ToUtf8(o_Path.o_GetText());
  const size_t n_Dot = o.find_last_of("./");
  if (n_Dot == std::string::npos || o[n_Dot] != '.')
    return false;
  o = o.substr(n_Dot + 1);
  // The parameter is unsigned char because std::tolower is undefined for negative values, which
  // bytes of non-ASCII UTF-8 text can have as plain char.
  std::transform(o.begin(), o.end(), o.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::any_of(std::begin(CT_ReorganizeMarker::sapcc_Extensions), std::end(CT_ReorganizeMarker::sapcc_Extensions),
                     [&](const char* qccz) { return o == qccz; });
}

// Leaves the reason pending in the error manager and always answers false, so a caller can return
// its result directly.
bool sb_Refuse(unsigned n_Code, const char16_t* qcuz_Format, const CT_UString& o_Path)
{
  CT_ErrorManager::spco_ErrorManager->v_SetError(n_Code, qcuz_Format, o_Path.qcuz_GetString());
  QLX_ADD_LOCATION();
  return false;
}
}  // namespace

// Checks in order: the job's TM, its documents, any TM's file, an existing TM. The first that
// applies refuses with its error. m_b_ReplaceTM lifts just the last check, so even a job allowed
// to replace a TM cannot replace the one it works with.
bool CT_LV_FileProcessing::b_MayWrite(const CT_String& o_Output, et_Output eo_Kind) const
{
  const CT_UString o_Path(CT_WinFile(o_Output).o_GetPath());
  const bool b_TM = eo_Kind != es_OutputFile;
  // Writing a TM touches its whole set of files, so each of them is compared, not just the one
  // named.
  const std::vector<CT_UString> ao_Written = b_TM ? sao_SetFiles(o_Path) : std::vector<CT_UString>{o_Path};
  std::vector<st_FileId> aso_Written;
  for (const CT_UString& o : ao_Written)
    aso_Written.push_back(so_FileId(o));
  const auto b_Meets = [&](const CT_String& o_Other) {
    const st_FileId so_Other = so_FileId(o_Other);
    return std::any_of(aso_Written.begin(), aso_Written.end(),
                       [&](const st_FileId& so) { return sb_Same(so, so_Other); });
  };
  if (m_pco_TM != nullptr && m_pco_TM->pcco_GetFile() != nullptr)
    for (const CT_UString& o : sao_SetFiles(m_pco_TM->pcco_GetFile()->o_GetPath()))
      if (b_Meets(o))
        return sb_Refuse(CT_FileSystem::sn_AccessDenied, u"%s is the TM of the job: the job does not write over it",
                         o_Path);
  // The file list counts from 1, hence the bound with <=.
  for (unsigned n = 1; n <= m_o_FileList.n_GetCount(); ++n)
    if (b_Meets(*m_o_FileList.pcco_Get(n)))
      return sb_Refuse(CT_FileSystem::sn_AccessDenied, u"%s is a document of the job: the job does not write over it",
                       o_Path);
  // A plain output has exactly one entry in aso_Written. A file that does not exist yet passes,
  // whatever its extension.
  if (!b_TM && aso_Written[0].b_Exists && sb_HasTMExtension(o_Path))
    return sb_Refuse(CT_FileSystem::sn_AccessDenied, u"%s is a file of a TM: the job does not write over it", o_Path);
  // One file of the set is enough for the TM to count as existing.
  const bool b_Exists =
    std::any_of(aso_Written.begin(), aso_Written.end(), [](const st_FileId& so) { return so.b_Exists; });
  if (eo_Kind == es_OutputNewTM && b_Exists && !m_b_ReplaceTM)
    return sb_Refuse(CT_FileSystem::sn_FileExists,
                     u"A TM exists at %s: it is replaced only when replacing it was asked for", o_Path);
  return true;
}

// An empty text log path answers true without a look at the CSV path. Otherwise a refused text log
// ends the check, and its error is the one left pending.
bool CT_LV_FileProcessing::b_MayWriteLogs() const
{
  return m_o_TextLog.o_GetPath().vb_IsEmpty() ||
         (b_MayWrite(m_o_TextLog.o_GetPath(), es_OutputFile) && b_MayWrite(m_o_CSVLog.o_GetPath(), es_OutputFile));
}
