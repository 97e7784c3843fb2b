/*
 * Checks how file names are split, converted, edited and matched to the disk. Names may come in
 * Windows spelling, with drive letters, shares and backslashes, and the file object holds them
 * with forward slashes. The path and name tests work on text alone, while those built on the
 * folder fixture create real files.
 */
#include "Platform/Basis/Files/WinFile.h"

#include "Platform/Basis/tests/FileTestFolder.h"

#include <filesystem>

namespace
{
struct st_SplitCase
{
  // Views of string literals, which outlive the table.
  std::u16string_view o_Path, o_Drive, o_Folder, o_Name, o_Extension;
};

TEST(WinFilePath, SplitsWindowsAndPosixPaths)
{
  // The folder keeps its closing separator, while the extension loses its dot. The last dot
  // decides, so "file.tar.gz" gives "file.tar" and "gz", but a leading dot belongs to the name.
  // Trailing dots and spaces go before the split: "a.b.. " gives "a" and "b".
  static const st_SplitCase aso_Cases[] = {
    {u"C:\\dir\\name.ext", u"C:", u"\\dir\\", u"name", u"ext"},
    {u"C:name.txt", u"C:", u"", u"name", u"txt"},
    {u"\\\\server\\share\\x", u"\\\\server\\share", u"\\", u"x", u""},
    {u"\\\\server\\share", u"\\\\server\\share", u"", u"", u""},
    {u"dir\\sub/file.tar.gz", u"", u"dir\\sub/", u"file.tar", u"gz"},
    {u"name.", u"", u"", u"name", u""},
    {u"a.b.. ", u"", u"", u"a", u"b"},
    {u".profile", u"", u"", u".profile", u""},
    {u"..\\up", u"", u"..\\", u"up", u""},
    {u"dir\\..", u"", u"dir\\", u"..", u""},
    {u"/home/ann/memory.tmq", u"", u"/home/ann/", u"memory", u"tmq"},
    {u"folder\\", u"", u"folder\\", u"", u""},
  };
  for (const st_SplitCase& so_Case : aso_Cases)
  {
    CT_WinFile::st_PathParts so_Parts;
    CT_WinFile::sv_SplitPath(so_Case.o_Path, &so_Parts);
    // Narrowing one character at a time is enough here, as the paths in the table are plain ASCII.
    const std::string o_Label(so_Case.o_Path.begin(), so_Case.o_Path.end());
    EXPECT_EQ(so_Parts.o_Drive, so_Case.o_Drive) << o_Label;
    EXPECT_EQ(so_Parts.o_Folder, so_Case.o_Folder) << o_Label;
    EXPECT_EQ(so_Parts.o_Name, so_Case.o_Name) << o_Label;
    EXPECT_EQ(so_Parts.o_Extension, so_Case.o_Extension) << o_Label;
  }
}

TEST(WinFilePath, ConvertsToSystemForm)
{
  // A drive letter is dropped, so "C:a.tmq" becomes relative, while a share keeps its double
  // slash. Other repeated separators shrink to one. Trailing dots and spaces are cut from each
  // component, except that "." and ".." stay whole.
  static const std::u16string_view ao_Cases[][2] = {
    {u"C:\\TM\\a.tmq", u"/TM/a.tmq"},
    {u"c:\\", u"/"},
    {u"C:a.tmq", u"a.tmq"},
    {u"\\\\server\\share\\x", u"//server/share/x"},
    {u"dir\\\\sub\\", u"dir/sub/"},
    {u"a.\\b..\\c. ", u"a/b/c"},
    {u"..\\x\\.\\y", u"../x/./y"},
    {u"/abs//x", u"/abs/x"},
    {u"plain", u"plain"},
  };
  for (const auto& ao_Case : ao_Cases)
    EXPECT_EQ(CT_WinFile::so_ToSystemPath(ao_Case[0]), ao_Case[1]) << std::string(ao_Case[0].begin(), ao_Case[0].end());
}

TEST(WinFileName, PartsAreReadAndReplacedOneAtATime)
{
  // The constructor already converts the name, so the parts read below are in system form.
  CT_WinFile o_File(u"C:\\Data\\Mem.tmq");
  EXPECT_EQ(o_File.o_GetPath(), u"/Data/Mem.tmq");
  EXPECT_EQ(o_File.n_GetBufferSize(), CT_File::sn_DefaultBufferSize);

  CT_UString o_Part;
  o_File.v_GetFolder(&o_Part);
  EXPECT_EQ(o_Part, u"/Data/");
  o_File.v_GetName(&o_Part);
  EXPECT_EQ(o_Part, u"Mem");

  o_File.v_SetExtension(CT_UString(u"iix"));
  EXPECT_EQ(o_File.o_GetPath(), u"/Data/Mem.iix");
  o_File.v_SetName(CT_CString("MORVEX32"));
  EXPECT_EQ(o_File.o_GetPath(), u"/Data/MORVEX32.iix");
  // The directory is given without a closing separator; one is put before the name.
  o_File.v_SetDirectory(CT_UString(u"C:\\Other"));
  EXPECT_EQ(o_File.o_GetPath(), u"/Other/MORVEX32.iix");
  o_File.v_GetFileName(&o_Part);
  EXPECT_EQ(o_Part, u"MORVEX32.iix");

  o_File.v_SetExtension(CT_UString(u"rtf"));
  // Appending adds the text as it is, leaving two extensions, "rtf" and "bif".
  o_File.v_AppendToPath(CT_UString(u".bif"));
  EXPECT_EQ(o_File.o_GetPath(), u"/Other/MORVEX32.rtf.bif");
  // Takes off the last extension only, so ".rtf" remains and a second call is needed.
  o_File.v_RemoveExtension();
  EXPECT_TRUE(o_File.b_HasExtension());
  o_File.v_RemoveExtension();
  EXPECT_FALSE(o_File.b_HasExtension());
  EXPECT_EQ(o_File.o_GetPath(), u"/Other/MORVEX32");

  // For a share, server and share name together count as the drive, and the directory starts after
  // them.
  CT_WinFile o_Unc(u"\\\\srv\\tm\\x.mdf");
  o_Unc.v_GetDrive(&o_Part);
  EXPECT_EQ(o_Part, u"//srv/tm");
  o_Unc.v_GetDirectory(&o_Part);
  EXPECT_EQ(o_Part, u"/");
}

using WinFileCase = FileTestFolder;

TEST_F(WinFileCase, FindsNamesWhateverTheirCase)
{
  std::filesystem::create_directory(m_o_Folder / "Sub");
  sv_WriteFile(o_Path("Sub/Memory.TMQ"), "tm");

  EXPECT_EQ(CT_WinFile::so_Resolve(o_Path("sub/memory.tmq")), o_Path("Sub/Memory.TMQ"));
  // A new name in an existing folder keeps its own case, the folder is found.
  EXPECT_EQ(CT_WinFile::so_Resolve(o_Path("SUB/New.txt")), o_Path("Sub/New.txt"));
  // With no folder to match, the path comes back unchanged.
  EXPECT_EQ(CT_WinFile::so_Resolve(o_Path("none/x/y")), o_Path("none/x/y"));

  // Opening must find the file by itself, through both the backslash and the wrong case.
  CT_WinFile o_File(o_Path16("SUB\\MEMORY.tmq"));
  o_File.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareRead);
  ASSERT_FALSE(sb_Pending());
  char ac_Bytes[2];
  EXPECT_EQ(o_File.vn_Read(ac_Bytes, 2), 2u);
}

TEST_F(WinFileCase, CopiesTakeTheNameButNotTheOpenFile)
{
  CT_WinFile o_File(o_Path16("a.txt"), 512);
  o_File.vv_Open(CT_File::et_Write, CT_File::et_CreateAlways, CT_File::et_ShareNone);
  ASSERT_TRUE(o_File.b_IsOpen());
  // The copy takes the path and the buffer size of 512, but starts closed.
  CT_WinFile o_Copy(o_File);
  EXPECT_FALSE(o_Copy.b_IsOpen());
  EXPECT_EQ(o_Copy.o_GetPath(), o_File.o_GetPath());
  EXPECT_EQ(o_Copy.n_GetBufferSize(), 512u);

  CT_WinFile o_Other(o_Path16("b.txt"));
  // Taking the name from an open file must leave that file open.
  o_Other.vv_Set(&o_File);
  EXPECT_EQ(o_Other.o_GetPath(), o_File.o_GetPath());
  EXPECT_TRUE(o_File.b_IsOpen());
}
}  // namespace
