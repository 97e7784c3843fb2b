/*
 * Tests file operations that follow Windows rules on a POSIX file system: names are found without
 * regard to case, backslashes separate folders, and share modes and read-only files block copies
 * and removes. Most tests build real files in the fixture's folder, call the function and compare
 * both the error code and what is left on disk. The pending error is cleared between failures so
 * that the next check sees its own code. Shortening paths for display works on text alone and
 * needs no folder.
 */
#include "Platform/Basis/Files/FileSystem.h"

#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Text/CodePage.h"

#include "Platform/Basis/tests/FileTestFolder.h"

#include <filesystem>
#include <set>

#include <stdlib.h>
#include <sys/stat.h>

namespace
{
using FileSystem = FileTestFolder;

// Sets or unsets an environment variable for one scope.
class EnvironmentVariable
{
public:
  // The old value is copied because changing the environment may invalidate the pointer from
  // getenv. A null value unsets the variable, while "" sets it to empty. The name is kept as a
  // pointer, so it must outlive the object.
  EnvironmentVariable(const char* qccz_Name, const char* qccz_Value) : m_qccz_Name(qccz_Name)
  {
    if (const char* qccz_Old = ::getenv(qccz_Name))
    {
      m_o_Old = qccz_Old;
      m_b_Had = true;
    }
    if (qccz_Value != nullptr)
      ::setenv(qccz_Name, qccz_Value, 1);
    else
      ::unsetenv(qccz_Name);
  }
  // Restores an old value even if it was empty, and unsets the variable if there was none. The
  // environment belongs to the whole process, so later tests would see a leftover.
  ~EnvironmentVariable()
  {
    if (m_b_Had)
      ::setenv(m_qccz_Name, m_o_Old.c_str(), 1);
    else
      ::unsetenv(m_qccz_Name);
  }

private:
  const char* m_qccz_Name;
  std::string m_o_Old;
  // Tells a variable that was unset from one that was set to an empty value.
  bool m_b_Had = false;
};

TEST_F(FileSystem, TemporaryNamesAreNewFilesInTheRightFolder)
{
  std::filesystem::create_directory(m_o_Folder / "temp");
  std::filesystem::create_directory(m_o_Folder / "Docs");
  EnvironmentVariable o_Temp("TMPDIR", o_Path("temp").c_str());

  std::set<std::u16string> ao_Names;
  for (int n = 0; n < 200; ++n)
  {
    CT_UString o_Name(u"ignored.tmq");
    // With flag 1 the name passed in is replaced without being used, and the new file goes to the
    // temporary folder.
    CT_FileSystem::sv_MakeTemporaryName(&o_Name, u"$QLX", u"TMQ", 1);
    ASSERT_FALSE(sb_Pending());
    ao_Names.insert(std::u16string(o_Name.o_GetText()));
    const std::u16string o_Leaf(o_Name.o_GetText().substr(o_Path16("temp/").size()));
    EXPECT_EQ(o_Name.o_GetText().substr(0, o_Path16("temp/").size()), o_Path16("temp/"));
    // Four units of prefix, eight that vary and four for ".TMQ" make 16, so the extension starts
    // at index 12.
    EXPECT_EQ(o_Leaf.size(), 4u + 8 + 4) << std::string(o_Leaf.begin(), o_Leaf.end());
    EXPECT_EQ(o_Leaf.substr(0, 4), u"$QLX");
    EXPECT_EQ(o_Leaf.substr(12), u".TMQ");
  }
  EXPECT_EQ(ao_Names.size(), 200u);
  // Each call also creates its file, which keeps the name from being handed out again; hence 200
  // files for 200 names.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_o_Folder / "temp"), {}), 200);

  // Flag 0: beside the given name, whose folder is found case-blind.
  CT_CString o_Beside(CT_WinFile::so_ToUtf8(o_Path16("DOCS\\out.rtf")), CT_CodePage::sn_Utf8);
  CT_FileSystem::sv_MakeTemporaryName(&o_Beside, u"$QLX", u"$", 0);
  ASSERT_FALSE(sb_Pending());
  // The result carries the folder's spelling on disk and a forward slash, not the "DOCS\" that was
  // passed in.
  EXPECT_EQ(o_Beside.o_GetText().substr(0, o_Path("Docs/$QLX").size()), o_Path("Docs/$QLX"));
  EXPECT_TRUE(std::filesystem::is_regular_file(o_Beside.o_GetText()));

  CT_UString o_Missing(o_Path16("nodir/x.rtf"));
  CT_FileSystem::sv_MakeTemporaryName(&o_Missing, u"$QLX", u"", 0);
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_PathNotFound);
  // On failure the caller's string stays as it was.
  EXPECT_EQ(o_Missing, o_Path16("nodir/x.rtf"));
}

TEST_F(FileSystem, TemporaryFolderComesFromTmpdirElseTmp)
{
  CT_UString o_Folder;
  {
    EnvironmentVariable o_Temp("TMPDIR", "/var/tmp");
    CT_FileSystem::sv_GetTemporaryFolder(&o_Folder);
    EXPECT_EQ(o_Folder, u"/var/tmp/");
  }
  // Unset and empty both fall back to /tmp, and the result ends in a slash so that a leaf can be
  // appended directly.
  for (const char* qccz_Value : {static_cast<const char*>(nullptr), ""})
  {
    EnvironmentVariable o_Temp("TMPDIR", qccz_Value);
    CT_FileSystem::sv_GetTemporaryFolder(&o_Folder);
    EXPECT_EQ(o_Folder, u"/tmp/");
  }
}

TEST(FileSystemDisplay, CutsPathsAtSeparators)
{
  struct st_Case
  {
    std::u16string_view o_Path;
    unsigned n_Length;
    std::u16string_view o_Shown;
  };
  // Whole folders go first, from the one nearest the file name. The 40-unit path with limit 35
  // loses "translation" and becomes 32 units. With limit 30, keeping "projects" would take 32, so
  // it goes too, leaving 23. When even the name doesn't fit, its end is kept after "...", and with
  // limit 2 there is no room for dots.
  static const st_Case aso_Cases[] = {
    {u"/home/user/projects/tm/name.tmq", 100, u"/home/user/projects/tm/name.tmq"},
    {u"/home/user/projects/tm/name.tmq", 31, u"/home/user/projects/tm/name.tmq"},
    {u"/home/user/projects/translation/name.tmq", 35, u"/home/user/projects/.../name.tmq"},
    {u"/home/user/projects/tm/name.tmq", 30, u"/home/user/.../name.tmq"},
    {u"/home/user/projects/tm/name.tmq", 24, u"/home/user/.../name.tmq"},
    {u"/home/user/projects/tm/name.tmq", 13, u"/.../name.tmq"},
    {u"/home/user/projects/tm/name.tmq", 12, u".../name.tmq"},
    {u"C:\\dir\\sub\\name.ext", 16, u"C:\\...\\name.ext"},
    {u"rel/dir/x.txt", 12, u"...dir/x.txt"},
    {u"averylongname.txt", 10, u"...ame.txt"},
    {u"abcdef", 2, u"ef"},
  };
  for (const st_Case& so_Case : aso_Cases)
  {
    CT_UString o_Shown;
    CT_FileSystem::sv_MakeDisplayString(&o_Shown, CT_UString(so_Case.o_Path), so_Case.n_Length);
    EXPECT_EQ(o_Shown, so_Case.o_Shown) << so_Case.n_Length;
    EXPECT_LE(o_Shown.vn_GetLength(), so_Case.n_Length);
  }
}

TEST_F(FileSystem, RenameRefusesAnExistingTargetReplacingRenameDoesNot)
{
  sv_WriteFile(o_Path("new.tmq"), "new");
  sv_WriteFile(o_Path("old.tmq"), "old");
  // The target is spelled in another case than the file on disk, so the refusal below also proves
  // that the lookup ignores case.
  const CT_UString o_New(o_Path16("new.tmq")), o_Old(o_Path16("OLD.TMQ"));

  EXPECT_FALSE(CT_FileSystem::sb_Rename(o_New, o_Old));
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_FileExists);
  EXPECT_EQ(so_ReadFile(o_Path("old.tmq")), "old");
  sv_Clear();

  EXPECT_TRUE(CT_FileSystem::sb_RenameReplacing(o_New, o_Old));
  // The replaced file keeps its spelling on disk, old.tmq, though the target was given as OLD.TMQ.
  EXPECT_EQ(so_ReadFile(o_Path("old.tmq")), "new");
  EXPECT_FALSE(CT_FileSystem::sb_IsExistent(o_New));

  // A change of case only renames the file itself.
  EXPECT_TRUE(CT_FileSystem::sb_Rename(CT_UString(o_Path16("old.tmq")), o_Old));
  EXPECT_TRUE(std::filesystem::exists(m_o_Folder / "OLD.TMQ"));
  EXPECT_FALSE(std::filesystem::exists(m_o_Folder / "old.tmq"));

  // The source was renamed away above, so it is the file that is missing; in the next call it is
  // the target's folder, which has its own code.
  EXPECT_FALSE(CT_FileSystem::sb_Rename(o_New, CT_UString(o_Path16("x.tmq"))));
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_FileNotFound);
  sv_Clear();
  EXPECT_FALSE(CT_FileSystem::sb_Rename(o_Old, CT_UString(o_Path16("nodir/x.tmq"))));
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_PathNotFound);
}

TEST_F(FileSystem, RemoveCopySizeAndReadOnly)
{
  sv_WriteFile(o_Path("a.txt"), "abc");
  const CT_UString o_A(o_Path16("A.TXT")), o_B(o_Path16("b.txt"));

  uint64_t n_Size = 0;
  EXPECT_TRUE(CT_FileSystem::sb_GetSize(o_A, &n_Size));
  EXPECT_EQ(n_Size, 3u);
  // True refuses an existing target. The same call succeeds here and fails once b.txt exists.
  EXPECT_TRUE(CT_FileSystem::sb_Copy(o_A, o_B, true));
  EXPECT_EQ(so_ReadFile(o_Path("b.txt")), "abc");
  EXPECT_FALSE(CT_FileSystem::sb_Copy(o_A, o_B, true));
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_FileExists);
  sv_Clear();
  sv_WriteFile(o_Path("a.txt"), "abcd");
  EXPECT_TRUE(CT_FileSystem::sb_Copy(o_A, o_B, false));
  EXPECT_EQ(so_ReadFile(o_Path("b.txt")), "abcd");
  // Going through "A.TXT" must reach a.txt and not create a second file, so two entries remain.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_o_Folder), {}), 2);

  // Share modes of opens elsewhere hold for copies as for removes: a source
  // that refuses reading, or a target that refuses deleting, fails with 32
  // and leaves both files as they were.
  {
    // The open lasts until the end of the block; the destructor then lets go of the file, and the
    // copy after both blocks succeeds.
    CT_WinFile o_Held(o_Path("a.txt").c_str());
    o_Held.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareNone);
    EXPECT_FALSE(CT_FileSystem::sb_Copy(o_A, o_B, false));
    EXPECT_EQ(sn_Code(), CT_FileSystem::sn_SharingViolation);
    sv_Clear();
  }
  {
    CT_WinFile o_Held(o_Path("b.txt").c_str());
    // Shares reading and writing but not deleting. Replacing the target counts as a delete, so the
    // copy is refused.
    o_Held.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting,
                   static_cast<CT_File::et_Share>(CT_File::et_ShareRead | CT_File::et_ShareWrite));
    // New source content makes a copy that went through by mistake visible in b.txt.
    sv_WriteFile(o_Path("a.txt"), "new");
    EXPECT_FALSE(CT_FileSystem::sb_Copy(o_A, o_B, false));
    EXPECT_EQ(sn_Code(), CT_FileSystem::sn_SharingViolation);
    sv_Clear();
    EXPECT_EQ(so_ReadFile(o_Path("b.txt")), "abcd");
  }
  EXPECT_TRUE(CT_FileSystem::sb_Copy(o_A, o_B, false));
  EXPECT_EQ(so_ReadFile(o_Path("b.txt")), "new");

  // Read-only is judged from the mode bits, whoever runs the test.
  EXPECT_FALSE(CT_FileSystem::sb_IsReadOnly(o_B));
  ::chmod(o_Path("b.txt").c_str(), 0444);
  EXPECT_TRUE(CT_FileSystem::sb_IsReadOnly(o_B));
  // A missing file also counts as read-only, so true doesn't prove that the file exists.
  EXPECT_TRUE(CT_FileSystem::sb_IsReadOnly(CT_UString(o_Path16("missing"))));
  // POSIX would allow this, as unlinking depends on the folder's permissions; the refusal comes
  // from the file's own mode.
  EXPECT_FALSE(CT_FileSystem::sb_Remove(o_B));
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_AccessDenied);
  sv_Clear();
  // A copy replaces its target only as a remove would: not a read-only one.
  sv_WriteFile(o_Path("a.txt"), "other");
  EXPECT_FALSE(CT_FileSystem::sb_Copy(o_A, o_B, false));
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_AccessDenied);
  sv_Clear();
  EXPECT_EQ(so_ReadFile(o_Path("b.txt")), "new");
  ::chmod(o_Path("b.txt").c_str(), 0644);

  EXPECT_TRUE(CT_FileSystem::sb_Remove(o_B));
  EXPECT_FALSE(CT_FileSystem::sb_IsExistent(o_B));
  // An empty leaf gives the test folder itself, so folders count as existent too.
  EXPECT_TRUE(CT_FileSystem::sb_IsExistent(CT_UString(o_Path16(""))));
  EXPECT_FALSE(CT_FileSystem::sb_Remove(o_B));
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_FileNotFound);
  sv_Clear();
  // Here the folder "no" is missing, not just the file, which gives the path code.
  EXPECT_FALSE(CT_FileSystem::sb_GetSize(CT_UString(o_Path16("no/such")), &n_Size));
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_PathNotFound);
}
}  // namespace
