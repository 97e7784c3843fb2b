/*
 * Matches a folder's entries against a wildcard and hands them out one by one from a sorted
 * snapshot. b_FindFirst splits the pattern at its last slash, fills m_o_Folder and m_aso_Matches,
 * and on success ends in b_FindNext, which moves m_n_Current onto the first match. The getters
 * read entry m_n_Current - 1 and give an empty or false result before a search and after the last
 * match.
 */
#include "Platform/Basis/Files/FindFile.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Text/CharMappings.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>

namespace
{
std::u16string o_Lower(std::u16string_view o_Text)
{
  std::u16string o_Out(o_Text);
  CT_CharMappings::sv_ToLower(o_Out.data(), o_Out.size());
  return o_Out;
}
}  // namespace

bool CT_FindFile::sb_Match(std::u16string_view o_Name, std::u16string_view o_Pattern)
{
  if (o_Pattern == u"*.*")
    o_Pattern = u"*";
  const std::u16string o_N = o_Lower(o_Name);
  const std::u16string o_P = o_Lower(o_Pattern);
  // Greedy walk remembering the last "*": linear for patterns with one star,
  // O(n * m) at worst.
  size_t n = 0, p = 0, n_StarP = std::u16string::npos, n_StarN = 0;
  while (n < o_N.size())
  {
    if (p < o_P.size() && (o_P[p] == u'?' || o_P[p] == o_N[n]))
    {
      ++n;
      ++p;
    }
    else if (p < o_P.size() && o_P[p] == u'*')
    {
      n_StarP = p++;
      n_StarN = n;
    }
    else if (n_StarP != std::u16string::npos)
    {
      // On a mismatch the last star takes one more character and matching resumes behind it. For
      // "abcbd" and "a*bd" the star first takes nothing, "b" fits but "c" is not "d"; the star
      // grows to "b", then "bc", and "bd" fits the rest.
      p = n_StarP + 1;
      n = ++n_StarN;
    }
    else
      return false;
  }
  while (p < o_P.size() && o_P[p] == u'*')
    ++p;
  return p == o_P.size();
}

bool CT_FindFile::b_FindFirst(const CT_String& o_Pattern)
{
  m_aso_Matches.clear();
  m_n_Current = 0;
  const std::u16string o_Path = CT_WinFile::so_ToSystemPath(CT_WinFile::so_GetText(o_Pattern));
  const size_t n_Slash = o_Path.find_last_of(u'/');
  const std::u16string o_NamePattern = n_Slash == std::u16string::npos ? o_Path : o_Path.substr(n_Slash + 1);
  m_o_Folder.clear();
  if (n_Slash != std::u16string::npos)
    m_o_Folder = CT_WinFile::so_FromUtf8(CT_WinFile::so_Resolve(CT_WinFile::so_ToUtf8(o_Path.substr(0, n_Slash + 1))));
  const std::string o_Folder = m_o_Folder.empty() ? "." : CT_WinFile::so_ToUtf8(m_o_Folder);

  DIR* po_Dir = ::opendir(o_Folder.c_str());
  if (po_Dir == nullptr)
  {
    // ENOENT would be reported as 2 when the parent folder exists; ENOTDIR gives 3 in either case.
    CT_FileSystem::sv_SetFileError(errno == ENOENT ? ENOTDIR : errno, o_Folder);
    QLX_ADD_LOCATION();
    return false;
  }
  while (const dirent* pso_Entry = ::readdir(po_Dir))
  {
    const std::string_view o_Entry = pso_Entry->d_name;
    if (o_Entry == "." || o_Entry == "..")
      continue;
    std::u16string o_Name = CT_WinFile::so_FromUtf8(o_Entry);
    if (!sb_Match(o_Name, o_NamePattern))
      continue;
    bool b_Folder = pso_Entry->d_type == DT_DIR;
    // Some file systems leave the type unknown, and a link has its own type; stat follows the
    // link, so a link to a folder counts as a folder and a dangling one does not.
    if (pso_Entry->d_type == DT_UNKNOWN || pso_Entry->d_type == DT_LNK)
    {
      struct stat so_Stat;
      const std::string o_Full = o_Folder + "/" + std::string(o_Entry);
      b_Folder = ::stat(o_Full.c_str(), &so_Stat) == 0 && S_ISDIR(so_Stat.st_mode);
    }
    // Braced initialisers run left to right, so the key is built before the name is moved away;
    // the order of the fields matters.
    m_aso_Matches.push_back({o_Lower(o_Name), std::move(o_Name), b_Folder});
  }
  ::closedir(po_Dir);
  std::sort(m_aso_Matches.begin(), m_aso_Matches.end(), [](const st_Match& a, const st_Match& b) {
    return a.o_Key != b.o_Key ? a.o_Key < b.o_Key : a.o_Name < b.o_Name;
  });
  return b_FindNext();
}

bool CT_FindFile::b_FindNext()
{
  if (m_n_Current >= m_aso_Matches.size())
  {
    // One past the last entry means "no current match": after 3 matches the position stays at 4
    // however often this is called.
    m_n_Current = m_aso_Matches.size() + 1;
    return false;
  }
  ++m_n_Current;
  return true;
}

void CT_FindFile::v_GetName(CT_String* pco_Out) const
{
  if (m_n_Current == 0 || m_n_Current > m_aso_Matches.size())
  {
    pco_Out->vv_Clear();
    return;
  }
  const std::u16string& o_Name = m_aso_Matches[m_n_Current - 1].o_Name;
  pco_Out->v_Set(o_Name.data(), o_Name.size());
}

void CT_FindFile::v_GetPath(CT_String* pco_Out) const
{
  if (m_n_Current == 0 || m_n_Current > m_aso_Matches.size())
  {
    pco_Out->vv_Clear();
    return;
  }
  const std::u16string o_Path = m_o_Folder + m_aso_Matches[m_n_Current - 1].o_Name;
  pco_Out->v_Set(o_Path.data(), o_Path.size());
}

bool CT_FindFile::b_IsFolder() const
{
  return m_n_Current != 0 && m_n_Current <= m_aso_Matches.size() && m_aso_Matches[m_n_Current - 1].b_Folder;
}
