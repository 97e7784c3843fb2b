/*
 * Checks CT_FindFile in two parts: the static pattern match on plain strings, and the walk through
 * a folder. A walk starts with b_FindFirst and goes on with b_FindNext; as long as they return
 * true, name, path and kind of the current entry can be asked for.
 */
#include "Platform/Basis/Files/FindFile.h"

#include "Platform/Basis/Files/FileSystem.h"

#include "Platform/Basis/tests/FileTestFolder.h"

#include <filesystem>
#include <vector>

namespace
{
using FindFile = FileTestFolder;

// A '?' stands for exactly one character, and "*.*" also takes names without a dot. In "abcabd"
// the '*' must give up its first try at "ab", since "ab?" has to end the name.
TEST(FindFileMatch, WildcardsAreCaseBlind)
{
  struct st_Case
  {
    std::u16string_view o_Name, o_Pattern;
    bool b_Match;
  };
  static const st_Case aso_Cases[] = {
    {u"Lexicon.TLX", u"*.tlx", true},
    {u"a.tlx.bak", u"*.tlx", false},
    {u"QuelixENU.lng", u"quelix???.LNG", true},
    {u"QuelixEN.lng", u"Quelix???.lng", false},
    {u"noext", u"*.*", true},
    {u"", u"*", true},
    {u"abcabd", u"*ab?", true},
    {u"\u00c9T\u00c9", u"\u00e9t*", true},
    {u"x", u"", false},
  };
  for (const st_Case& so_Case : aso_Cases)
    EXPECT_EQ(CT_FindFile::sb_Match(so_Case.o_Name, so_Case.o_Pattern), so_Case.b_Match)
      << std::string(so_Case.o_Name.begin(), so_Case.o_Name.end());
}

// Matches come sorted without regard to case, and folders are listed among the files.
TEST_F(FindFile, WalksTheMatchesOfAFolderInOrder)
{
  std::filesystem::create_directory(m_o_Folder / "Lex");
  std::filesystem::create_directory(m_o_Folder / "Lex" / "Sub.tlx");
  for (const char* qccz_Name : {"beta.tlx", "Alpha.TLX", "gamma.txt", "QuelixENU.lng", "QuelixDE.lng"})
    sv_WriteFile(o_Path(std::string("Lex/") + qccz_Name), "x");

  struct st_Case
  {
    const char* qccz_Pattern;
    std::vector<std::u16string> ao_Names;
  };
  const st_Case aso_Cases[] = {
    {"LEX\\*.TLX", {u"Alpha.TLX", u"beta.tlx", u"Sub.tlx"}},
    {"lex/Quelix???.lng", {u"QuelixENU.lng"}},
    {"Lex/*.*", {u"Alpha.TLX", u"beta.tlx", u"gamma.txt", u"QuelixDE.lng", u"QuelixENU.lng", u"Sub.tlx"}},
    {"Lex/nothing*", {}},
  };
  for (const st_Case& so_Case : aso_Cases)
  {
    SCOPED_TRACE(so_Case.qccz_Pattern);
    const std::string o_Pattern = o_Path(so_Case.qccz_Pattern);
    CT_FindFile o_Find;
    std::vector<std::u16string> ao_Found;
    for (bool b = o_Find.b_FindFirst(CT_CString(o_Pattern)); b; b = o_Find.b_FindNext())
    {
      CT_UString o_Name, o_Full;
      o_Find.v_GetName(&o_Name);
      o_Find.v_GetPath(&o_Full);
      // The path carries the folder's real spelling, "Lex/", even when the pattern said "LEX\\".
      EXPECT_EQ(o_Full, o_Path16("Lex/") + std::u16string(o_Name.o_GetText()));
      EXPECT_EQ(o_Find.b_IsFolder(), o_Name == u"Sub.tlx");
      ao_Found.emplace_back(o_Name.o_GetText());
    }
    EXPECT_EQ(ao_Found, so_Case.ao_Names);
    // Asking on after the end stays false. Finding nothing is no error, unlike the missing folder
    // below.
    EXPECT_FALSE(o_Find.b_FindNext());
    EXPECT_FALSE(sb_Pending());
  }

  CT_FindFile o_Find;
  EXPECT_FALSE(o_Find.b_FindFirst(CT_CString(o_Path("none/*.tlx"))));
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_PathNotFound);
}
}  // namespace
