/*
 * Turns Windows-style names into paths the system can open, and splits paths into their parts.
 * so_GetSystemPath runs the whole chain: text to UTF-16, so_ToSystemPath for drive and separators,
 * UTF-8, then so_Resolve to find the real spelling on disk. so_ToSystemPath and sv_SplitPath work
 * on the text alone; so_Resolve reads the disk, so its result holds for the moment of the call.
 * The constructors pass the name to CT_File::vv_Set as given, without converting it to a system
 * path.
 */
#include "Platform/Basis/Files/WinFile.h"

#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CodePage.h"

#include <dirent.h>
#include <sys/stat.h>

QLX_DEFINE_TYPE(CT_WinFile, CT_File)

namespace
{
bool b_IsSeparator(char16_t u)
{
  return u == u'/' || u == u'\\';
}

bool b_HasDriveLetter(std::u16string_view o_Path)
{
  return o_Path.size() >= 2 && o_Path[1] == u':' &&
         ((o_Path[0] >= u'A' && o_Path[0] <= u'Z') || (o_Path[0] >= u'a' && o_Path[0] <= u'z'));
}

// A component without its trailing dots and blanks; "." and ".." stay.
std::u16string_view o_TrimComponent(std::u16string_view o_Component)
{
  if (o_Component == u"." || o_Component == u"..")
    return o_Component;
  // A component of dots or blanks alone, such as "...", ends up empty, and so_ToSystemPath then
  // drops it.
  while (!o_Component.empty() && (o_Component.back() == u'.' || o_Component.back() == u' '))
    o_Component.remove_suffix(1);
  return o_Component;
}

// Length of a UNC drive ("\\server\share") at the start, 0 when there is none.
size_t n_UncDriveLength(std::u16string_view o_Path)
{
  if (o_Path.size() < 3 || !b_IsSeparator(o_Path[0]) || !b_IsSeparator(o_Path[1]) || b_IsSeparator(o_Path[2]))
    return 0;
  // For "\\srv\data\x" the first round stops at 5 and steps to 6, the second stops at 10, so the
  // drive is "\\srv\data".
  size_t n = 2;
  for (int i_Part = 0; i_Part < 2; ++i_Part)
  {
    while (n < o_Path.size() && !b_IsSeparator(o_Path[n]))
      ++n;
    if (i_Part == 0 && n < o_Path.size())
      ++n;  // the separator between server and share
  }
  return n;
}

std::u16string o_Lower(std::u16string o_Text)
{
  CT_CharMappings::sv_ToLower(o_Text.data(), o_Text.size());
  return o_Text;
}

std::string o_Join(const std::string& o_Folder, std::string_view o_Component)
{
  // An empty folder stands for the current one; adding a slash here would turn a relative path
  // into an absolute one.
  if (o_Folder.empty())
    return std::string(o_Component);
  std::string o_Path = o_Folder;
  if (o_Path.back() != '/')
    o_Path.push_back('/');
  o_Path.append(o_Component);
  return o_Path;
}

// The entry of o_Folder equal to o_Component under su_ToLower; the first in
// byte order when several are. Empty when there is none.
std::string o_FindCaseBlind(const std::string& o_Folder, std::string_view o_Component)
{
  DIR* po_Dir = ::opendir(o_Folder.empty() ? "." : o_Folder.c_str());
  if (po_Dir == nullptr)
    return {};
  const std::u16string o_Wanted = o_Lower(CT_WinFile::so_FromUtf8(o_Component));
  std::string o_Best;
  while (const dirent* pso_Entry = ::readdir(po_Dir))
  {
    const std::string_view o_Name = pso_Entry->d_name;
    if (o_Name == "." || o_Name == "..")
      continue;
    // readdir promises no order, so the smallest name is kept to make the choice repeatable: for
    // "readme", "README" wins over "Readme".
    if (o_Lower(CT_WinFile::so_FromUtf8(o_Name)) == o_Wanted && (o_Best.empty() || o_Name < o_Best))
      o_Best = o_Name;
  }
  ::closedir(po_Dir);
  return o_Best;
}
}  // namespace

CT_WinFile::CT_WinFile(const CT_String& o_Name, unsigned n_BufferSize)
{
  CT_File::vv_Set(&o_Name, n_BufferSize);
}

CT_WinFile::CT_WinFile(std::u16string_view o_Name, unsigned n_BufferSize)
{
  const CT_UString o_Text(o_Name);
  CT_File::vv_Set(&o_Text, n_BufferSize);
}

CT_WinFile::CT_WinFile(const char* qccz_Name, unsigned n_BufferSize)
{
  const CT_UString o_Text(so_FromUtf8(qccz_Name != nullptr ? qccz_Name : ""));
  CT_File::vv_Set(&o_Text, n_BufferSize);
}

CT_WinFile::~CT_WinFile()
{
  v_Unmap();
}

std::u16string CT_WinFile::so_ToSystemPath(std::u16string_view o_Path)
{
  std::u16string o_Out;
  size_t n_Start = 0;
  if (b_HasDriveLetter(o_Path))
  {
    // The drive is dropped and the rest keeps its kind: "C:\lex" becomes "/lex", while "C:lex"
    // becomes the relative "lex".
    n_Start = 2;
    if (n_Start < o_Path.size() && b_IsSeparator(o_Path[n_Start]))
      o_Out = u"/";
  }
  else if (n_UncDriveLength(o_Path) != 0)
    o_Out = u"//";
  else if (!o_Path.empty() && b_IsSeparator(o_Path[0]))
    o_Out = u"/";

  bool b_First = true;
  size_t n = n_Start;
  while (n < o_Path.size())
  {
    size_t n_End = n;
    while (n_End < o_Path.size() && !b_IsSeparator(o_Path[n_End]))
      ++n_End;
    const std::u16string_view o_Component = o_TrimComponent(o_Path.substr(n, n_End - n));
    if (!o_Component.empty())
    {
      // b_First tells whether a component has been written; o_Out cannot, as it may already hold
      // the root. Empty components are skipped, so "a\\b" gives "a/b" and the leading separators
      // of a UNC path add nothing to "//".
      if (!b_First)
        o_Out.push_back(u'/');
      o_Out.append(o_Component);
      b_First = false;
    }
    n = n_End + 1;
  }
  // Without a component the root already ends in a slash, and another would turn "/" into "//".
  if (!b_First && b_IsSeparator(o_Path.back()))
    o_Out.push_back(u'/');
  return o_Out;
}

void CT_WinFile::sv_SplitPath(std::u16string_view o_Path, st_PathParts* pso_Parts)
{
  *pso_Parts = st_PathParts();
  size_t n_Drive = b_HasDriveLetter(o_Path) ? 2 : n_UncDriveLength(o_Path);
  pso_Parts->o_Drive = o_Path.substr(0, n_Drive);
  o_Path.remove_prefix(n_Drive);

  size_t n_File = o_Path.size();
  while (n_File > 0 && !b_IsSeparator(o_Path[n_File - 1]))
    --n_File;
  pso_Parts->o_Folder = o_Path.substr(0, n_File);
  const std::u16string_view o_File = o_TrimComponent(o_Path.substr(n_File));
  const size_t n_Dot = o_File.rfind(u'.');
  // A leading dot starts a name, not an extension, so ".profile" stays whole. Otherwise the last
  // dot splits: "a.b.c" gives "a.b" and "c". Trailing dots are already trimmed, so "a." has no
  // extension.
  if (o_File == u"." || o_File == u".." || n_Dot == std::u16string_view::npos || n_Dot == 0)
  {
    pso_Parts->o_Name = o_File;
    return;
  }
  pso_Parts->o_Name = o_File.substr(0, n_Dot);
  pso_Parts->o_Extension = o_File.substr(n_Dot + 1);
}

std::string CT_WinFile::so_Resolve(const std::string& o_Path)
{
  struct stat so_Stat;
  // An exact hit needs no folder scan. lstat also accepts a link whose target is missing, since
  // the name itself exists.
  if (o_Path.empty() || ::lstat(o_Path.c_str(), &so_Stat) == 0)
    return o_Path;

  std::string o_Current = o_Path[0] == '/' ? "/" : "";
  bool b_Lost = false;
  size_t n = 0;
  while (n < o_Path.size())
  {
    size_t n_End = o_Path.find('/', n);
    if (n_End == std::string::npos)
      n_End = o_Path.size();
    const std::string_view o_Component = std::string_view(o_Path).substr(n, n_End - n);
    n = n_End + 1;
    if (o_Component.empty())
      continue;
    std::string o_Next = o_Join(o_Current, o_Component);
    // The exact spelling is tried before the scan. Once a component has no match, the rest is
    // appended as written, which lets a new file be named in an existing folder: with only "/data"
    // on disk, "/Data/New.txt" gives "/data/New.txt".
    if (!b_Lost && o_Component != "." && o_Component != ".." && ::lstat(o_Next.c_str(), &so_Stat) != 0)
    {
      const std::string o_Found = o_FindCaseBlind(o_Current, o_Component);
      if (o_Found.empty())
        b_Lost = true;
      else
        o_Next = o_Join(o_Current, o_Found);
    }
    o_Current = std::move(o_Next);
  }
  // The loop drops the final slash; CT_FindFile relies on getting it back, as it appends names
  // directly to the folder.
  if (o_Path.back() == '/' && o_Current.back() != '/')
    o_Current.push_back('/');
  return o_Current;
}

std::u16string CT_WinFile::so_GetText(const CT_String& o_Text)
{
  // Wide text is copied as it is; byte text is converted from the string's own code page, which
  // need not be UTF-8.
  const st_TextView o_View = o_Text.vo_GetView();
  if (o_View.b_Wide)
    return std::u16string(o_View.o_Wide());
  std::u16string o_Out;
  CT_CodePage::sb_ToUnicode(o_View.n_CodePage, o_View.o_Bytes().data(), o_View.n_Length, o_Out);
  return o_Out;
}

std::string CT_WinFile::so_ToUtf8(std::u16string_view o_Text)
{
  std::string o_Out;
  CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, o_Text.data(), o_Text.size(), o_Out);
  return o_Out;
}

std::u16string CT_WinFile::so_FromUtf8(std::string_view o_Text)
{
  std::u16string o_Out;
  CT_CodePage::sb_ToUnicode(CT_CodePage::sn_Utf8, o_Text.data(), o_Text.size(), o_Out);
  return o_Out;
}

std::string CT_WinFile::so_GetSystemPath(const CT_String& o_Name)
{
  // The order matters: so_Resolve splits at "/" alone, so backslashes must be converted before it
  // runs.
  return so_Resolve(so_ToUtf8(so_ToSystemPath(so_GetText(o_Name))));
}
