#include "Foundation/Database/Database/HolderNote.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Database/MorvexDataFile.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Time/Clock.h"

#include "Platform/Basis/tests/FileTestFolder.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace
{
using HolderNote = FileTestFolder;

// A note is read back while its writer holds it, names the set whatever
// the spelling of the file, and is gone (or means nothing) once let go.
TEST_F(HolderNote, IsReadWhileHeldAndGoneAfter)
{
  const std::string o_Set = o_Path("Manuals.TMQ");
  EXPECT_EQ(CT_HolderNote::so_NotePath(o_Set), o_Path("manuals.holder"));
  EXPECT_EQ(CT_HolderNote::so_ReadHolder(o_Set), "");
  const std::string o_Process =
    " in " + std::string(program_invocation_short_name) + ", process " + std::to_string(::getpid());
  {
    CT_HolderNote o_Note;
    ASSERT_TRUE(o_Note.b_Write(o_Set, "ANNA", 5));
    std::string o_Bytes;
    std::getline(std::ifstream(o_Path("manuals.holder")), o_Bytes, '\0');
    EXPECT_EQ(o_Bytes, "Quelix holder 1\tANNA\t5\t" + std::string(program_invocation_short_name) + "\t" +
                         std::to_string(::getpid()) + "\n");
    EXPECT_EQ(CT_HolderNote::so_ReadHolder(o_Path("manuals.mdf")),
              "ANNA at level 5 (superuser, exclusive)" + o_Process);
    // Written again (a reopen): the newer note alone.
    ASSERT_TRUE(o_Note.b_Write(o_Set, "ANNA", 4));
    EXPECT_EQ(CT_HolderNote::so_ReadHolder(o_Set), "ANNA at level 4 (exclusive)" + o_Process);
  }
  EXPECT_FALSE(std::filesystem::exists(o_Path("manuals.holder")));
  EXPECT_EQ(CT_HolderNote::so_ReadHolder(o_Set), "");

  // A note a killed holder left: nobody locks it, so it names nobody.
  std::ofstream(o_Path("manuals.holder")) << "Quelix holder 1\tBORIS\t4\tquelix\t12\n";
  EXPECT_EQ(CT_HolderNote::so_ReadHolder(o_Set), "");
  // The next open removes it; a live holder's note (this process's own
  // too) stays.
  CT_HolderNote::sv_RemoveLeft(o_Set);
  EXPECT_FALSE(std::filesystem::exists(o_Path("manuals.holder")));
  CT_HolderNote o_Note;
  ASSERT_TRUE(o_Note.b_Write(o_Set, "CARL", 4));
  CT_HolderNote::sv_RemoveLeft(o_Set);
  EXPECT_EQ(CT_HolderNote::so_ReadHolder(o_Set), "CARL at level 4 (exclusive)" + o_Process);

  // No note where none can be written.
  EXPECT_FALSE(o_Note.b_Write(o_Path("missing/folder/T.tmq"), "CARL", 4));
}

// The clause of a note's bytes: foreign text is cut and cleaned; anything
// else than one whole line of five fields is no note.
TEST(HolderNoteDescribe, TakesOnlyWholeNotesAndCleansTheirText)
{
  const struct
  {
    std::string o_Bytes;
    std::string o_Clause;
  } aso_Cases[] = {
    {"Quelix holder 1\tANNA\t4\tquelix\t4711\n", "ANNA at level 4 (exclusive) in quelix, process 4711"},
    {"Quelix holder 1\tJ\xC3\x96RG\t2\tqlx-tm\t1\nrest", "J\xC3\x96RG at level 2 (read-only) in qlx-tm, process 1"},
    {"Quelix holder 1\t\t3\t\t9\n", "a user without a name at level 3 (read-write), process 9"},
    {"Quelix holder 1\tA\x1B[2J\xFF\t5\tq\x7Fx\t7\n", "A?[2J? at level 5 (superuser, exclusive) in q?x, process 7"},
    {"Quelix holder 1\t" + std::string(60, 'N') + "\t1\tquelix\t5\n",
     std::string(40, 'N') + " at level 1 (read-only file) in quelix, process 5"},
    {"Quelix holder 1\t" + std::string(39, 'N') + "\xC3\x96\t1\tquelix\t5\n",
     std::string(39, 'N') + " at level 1 (read-only file) in quelix, process 5"},
    {"Quelix holder 1\tANNA\t4\tquelix\t4711", ""},
    {"Quelix holder 2\tANNA\t4\tquelix\t4711\n", ""},
    {"Quelix holder 1\tANNA\t6\tquelix\t4711\n", ""},
    {"Quelix holder 1\tANNA\t45\tquelix\t4711\n", ""},
    {"Quelix holder 1\tANNA\t4\tquelix\t-1\n", ""},
    {"Quelix holder 1\tANNA\t4\tquelix\t12345678901\n", ""},
    {"Quelix holder 1\tANNA\t4\tquelix\t1\textra\n", ""},
    {"Quelix holder 1\tANNA\t4\n", ""},
    {"", ""},
  };
  for (const auto& ro : aso_Cases)
    EXPECT_EQ(CT_HolderNote::so_Describe(ro.o_Bytes), ro.o_Clause) << ro.o_Bytes;
}

// A lock that fails on a set held alone says who holds it.
TEST_F(HolderNote, TheLockFailureNamesTheHolder)
{
  const CT_WinFile o_Name(o_Path("memory.tmq").c_str());
  CT_MorvexDatabase o_Database(&o_Name, 2, 1);
  const CT_UString o_Extension(u"tmq");
  CT_MorvexDataFile o_Holder(&o_Database, &o_Extension), o_Waiter(&o_Database, &o_Extension);
  o_Holder.vv_Create(56, 512, 512);
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  CT_FakeClock o_Clock;
  CT_ScopedClock o_Scope(&o_Clock);
  CT_ErrorManager& ro_Errors = *CT_ErrorManager::spco_ErrorManager;
  const auto o_Failure = [&] {
    EXPECT_FALSE(o_Waiter.vb_Lock(CT_DatabaseFile::et_LockRead, 1, 0));
    EXPECT_EQ(ro_Errors.n_GetErrorCode(), CT_DatabaseError::sn_LockFailed);
    const std::u16string o_Text(ro_Errors.qcuz_GetErrorMessage());
    ro_Errors.v_ClearError();
    return o_Text;
  };
  EXPECT_EQ(o_Failure().find(u"held by"), std::u16string::npos);
  CT_HolderNote o_Note;
  ASSERT_TRUE(o_Note.b_Write(o_Path("memory.tmq"), "ANNA", 5));
  EXPECT_NE(o_Failure().find(u" It is held by ANNA at level 5 (superuser, exclusive) in "), std::u16string::npos);
  o_Holder.vv_Close(0);
}
}  // namespace
