/*
 * Checks Windows-style share modes and byte-range locks, first between several opens in one
 * process and then against a forked child. A refused call leaves an error that the tests read with
 * sn_Code and remove with sv_Clear, so that the next check starts without it. The cross-process
 * tests let ForkedHolder take a file or lock in a child, try the conflicting call in the parent,
 * release the child and try again.
 */
#include "Platform/Basis/Files/ShareLock.h"

#include "Platform/Basis/Files/File.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"

#include "Platform/Basis/tests/FileTestFolder.h"

#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
using ShareLock = FileTestFolder;

// Two opens of one file and whether the second succeeds. Both directions have to agree: the first
// must share what the second wants to do, and the second must share what the first is already
// doing. With a writer sharing reading, a reader that shares reading and writing gets in, but one
// that shares reading alone does not.
struct st_ShareCase
{
  unsigned n_FirstAccess, n_FirstShare, n_SecondAccess, n_SecondShare;
  bool b_SecondOpens;
};

TEST_F(ShareLock, SecondOpenFollowsWindowsSharingRules)
{
  constexpr unsigned R = CT_File::et_Read, W = CT_File::et_Write, RW = CT_File::et_ReadWrite;
  constexpr unsigned SR = CT_File::et_ShareRead, SW = CT_File::et_ShareWrite, SD = CT_File::et_ShareDelete;
  const st_ShareCase aso_Cases[] = {
    {R, SR, R, SR, true},       // readers sharing reading
    {R, SR, W, SR, false},      // the first does not share writing
    {R, 0, R, SR | SW, false},  // the first shares nothing
    {W, SR, R, SR | SW, true},  // a reader that lets the writer write
    {W, SR, R, SR, false},      // a reader that refuses the existing writer
    {R, SR | SW, W, SR, true}, {RW, SR | SW | SD, RW, SR | SW, true}, {RW, SR | SW, RW, 0, false},
  };
  sv_WriteFile(o_Path("tm.tmq"), "data");
  for (const st_ShareCase& so_Case : aso_Cases)
  {
    SCOPED_TRACE(testing::Message() << so_Case.n_FirstAccess << "/" << so_Case.n_FirstShare << " then "
                                    << so_Case.n_SecondAccess << "/" << so_Case.n_SecondShare);
    sv_Clear();
    CT_WinFile o_First(o_Path16("tm.tmq"));
    // The name differs in case from the file on disk, so both opens have to arrive at the same
    // file for the sharing rules to apply.
    CT_WinFile o_Second(o_Path16("TM.TMQ"));
    o_First.vv_Open(so_Case.n_FirstAccess, CT_File::et_OpenExisting, so_Case.n_FirstShare);
    ASSERT_TRUE(o_First.b_IsOpen());
    o_Second.vv_Open(so_Case.n_SecondAccess, CT_File::et_OpenExisting, so_Case.n_SecondShare);
    EXPECT_EQ(o_Second.b_IsOpen(), so_Case.b_SecondOpens);
    EXPECT_EQ(sn_Code(), so_Case.b_SecondOpens ? 0 : CT_FileSystem::sn_SharingViolation);
    // Once the first is closed, the second open always succeeds.
    o_First.vv_Close();
    sv_Clear();
    // Where the second open succeeded before, this opens the same object again. Its own earlier
    // hold must not count: a writer that shares only reading would otherwise be refused by itself.
    o_Second.vv_Open(so_Case.n_SecondAccess, CT_File::et_OpenExisting, so_Case.n_SecondShare);
    EXPECT_TRUE(o_Second.b_IsOpen());
  }
}

TEST_F(ShareLock, RefusedOpenNeverTruncates)
{
  sv_WriteFile(o_Path("db.tmq"), "precious");
  CT_WinFile o_Holder(o_Path16("db.tmq"));
  o_Holder.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareRead);

  CT_WinFile o_Writer(o_Path16("db.tmq"));
  // Creating anew would empty the file, so the sharing check has to come before any truncation;
  // the content is compared at the end.
  o_Writer.vv_Open(CT_File::et_Write, CT_File::et_CreateAlways, CT_File::et_ShareNone);
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_SharingViolation);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix and
  // lets the message go on after it.
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->pso_GetError()->o_Text.rfind(
              u"The process cannot access the file because it is being used by another process.", 0),
            0u);
  EXPECT_EQ(so_ReadFile(o_Path("db.tmq")), "precious");
}

TEST_F(ShareLock, RemoveAndRenameNeedDeleteSharing)
{
  sv_WriteFile(o_Path("a.tmq"), "a");
  const CT_UString o_Name(o_Path16("a.tmq"));
  const CT_UString o_NewName(o_Path16("b.tmq"));
  {
    // The inner scope ends this open before the file is opened again below with delete sharing.
    CT_WinFile o_Open(o_Name);
    o_Open.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareRead | CT_File::et_ShareWrite);
    EXPECT_FALSE(CT_FileSystem::sb_Remove(o_Name));
    EXPECT_EQ(sn_Code(), CT_FileSystem::sn_SharingViolation);
    sv_Clear();
    EXPECT_FALSE(CT_FileSystem::sb_Rename(o_Name, o_NewName));
    EXPECT_EQ(sn_Code(), CT_FileSystem::sn_SharingViolation);
    sv_Clear();
    sv_WriteFile(o_Path("c.tmq"), "c");
    // Here the held file is the target, not the source. Replacing it needs delete sharing too, and
    // its content has to survive the refusal.
    EXPECT_FALSE(CT_FileSystem::sb_RenameReplacing(CT_UString(o_Path16("c.tmq")), o_Name));
    EXPECT_EQ(sn_Code(), CT_FileSystem::sn_SharingViolation);
    EXPECT_EQ(so_ReadFile(o_Path("a.tmq")), "a");
    sv_Clear();
  }
  CT_WinFile o_Shared(o_Name);
  o_Shared.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareRead | CT_File::et_ShareDelete);
  // The file is still open at this point; delete sharing is what permits the rename.
  EXPECT_TRUE(CT_FileSystem::sb_Rename(o_Name, o_NewName));
  EXPECT_FALSE(sb_Pending());
}

// Plain POSIX record locks belong to the process and would not clash between two opens inside it,
// so this behaviour has to come from the locking layer.
TEST_F(ShareLock, RangesConflictBetweenOpensOfOneProcess)
{
  sv_WriteFile(o_Path("db"), "0123456789");
  CT_WinFile o_A(o_Path16("db")), o_B(o_Path16("db"));
  const unsigned n_Share = CT_File::et_ShareRead | CT_File::et_ShareWrite;
  o_A.vv_Open(CT_File::et_ReadWrite, CT_File::et_OpenExisting, n_Share);
  o_B.vv_Open(CT_File::et_ReadWrite, CT_File::et_OpenExisting, n_Share);
  ASSERT_FALSE(sb_Pending());

  // The arguments are offset, length and whether the lock is exclusive. A now holds bytes 0 to 3
  // and B bytes 2 to 5, so an exclusive lock on byte 3 fails on A's share until A unlocks.
  EXPECT_TRUE(o_A.b_LockRange(0, 4, false));
  EXPECT_TRUE(o_B.b_LockRange(2, 4, false));  // shared locks overlap
  EXPECT_FALSE(o_B.b_LockRange(3, 1, true));
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_LockViolation);
  sv_Clear();
  EXPECT_TRUE(o_A.b_UnlockRange(0, 4));
  EXPECT_TRUE(o_B.b_LockRange(3, 1, true));  // B's own shared lock does not stand in its way

  EXPECT_FALSE(o_A.b_LockRange(0, 0, false));
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_InvalidParameter);
  sv_Clear();
  // Two bytes from one below sn_MarkBase reach sn_MarkBase itself, so the end of a range is
  // checked and not just its start.
  EXPECT_FALSE(o_A.b_LockRange(CT_ShareLock::sn_MarkBase - 1, 2, false));
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_InvalidParameter);
  sv_Clear();

  CT_WinFile o_Reader(o_Path16("db"));
  o_Reader.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, n_Share);
  // Byte 100 is clear of the locks above, so the refusal comes from the missing write access.
  EXPECT_FALSE(o_Reader.b_LockRange(100, 1, true));
  EXPECT_EQ(sn_Code(), CT_FileSystem::sn_AccessDenied);
}

// Runs pf_Child in a forked process that holds what it took until the parent
// lets it go: the child signals readiness on one pipe and waits on another.
class ForkedHolder
{
public:
  // Returns in the parent once the child has reported. The child runs f_Child, sends 'y' or 'n',
  // waits for a byte and leaves through _exit, which skips destructors and exit handlers inherited
  // from the test program.
  template <class F>
  explicit ForkedHolder(F f_Child)
  {
    if (::pipe(m_ah_Ready) != 0 || ::pipe(m_ah_Go) != 0)
      return;
    m_i_Pid = ::fork();
    if (m_i_Pid == 0)
    {
      const char c = f_Child() ? 'y' : 'n';
      (void)!::write(m_ah_Ready[1], &c, 1);
      char c_Go;
      (void)!::read(m_ah_Go[0], &c_Go, 1);
      ::_exit(0);
    }
    // Stays 'n' if nothing can be read, so a child that dies early counts as not ready.
    char c = 'n';
    m_b_Ready = ::read(m_ah_Ready[0], &c, 1) == 1 && c == 'y';
  }
  bool b_IsReady() const { return m_b_Ready; }
  // Lets the child exit and waits for it.
  void v_Release()
  {
    // Covers both a child that was never started (-1) and one already released (0), so the
    // destructor may call this again. The byte has to be written before waitpid, or parent and
    // child would wait for each other.
    if (m_i_Pid <= 0)
      return;
    (void)!::write(m_ah_Go[1], "g", 1);
    int i_Status = 0;
    ::waitpid(m_i_Pid, &i_Status, 0);
    m_i_Pid = 0;
  }
  ~ForkedHolder()
  {
    v_Release();
    for (int h : {m_ah_Ready[0], m_ah_Ready[1], m_ah_Go[0], m_ah_Go[1]})
      if (h >= 0)
        ::close(h);
  }

private:
  int m_ah_Ready[2] = {-1, -1};
  int m_ah_Go[2] = {-1, -1};
  pid_t m_i_Pid = -1;
  bool m_b_Ready = false;
};

TEST_F(ShareLock, LocksAndShareModesHoldAcrossProcesses)
{
  sv_WriteFile(o_Path("db"), "0123456789");
  const std::u16string o_Name = o_Path16("db");
  const unsigned n_Share = CT_File::et_ShareRead | CT_File::et_ShareWrite;
  {
    ForkedHolder o_Child([&] {
      // A plain local would close as f_Child returns, before the child starts waiting, and the
      // lock would be lost. The parent does not run this code, so its own copy is not constructed.
      static CT_WinFile so_File(o_Name);  // lives until the child exits
      so_File.vv_Open(CT_File::et_ReadWrite, CT_File::et_OpenExisting, n_Share);
      return so_File.b_LockRange(0, 10, true);
    });
    ASSERT_TRUE(o_Child.b_IsReady());
    CT_WinFile o_File(o_Name);
    o_File.vv_Open(CT_File::et_ReadWrite, CT_File::et_OpenExisting, n_Share);
    ASSERT_TRUE(o_File.b_IsOpen());
    EXPECT_FALSE(o_File.b_LockRange(5, 2, false));
    EXPECT_EQ(sn_Code(), CT_FileSystem::sn_LockViolation);
    sv_Clear();
    // Returns after the child has exited, so the retry cannot race with the child's lock on bytes
    // 0 to 9.
    o_Child.v_Release();
    EXPECT_TRUE(o_File.b_LockRange(5, 2, false));
  }
  {
    ForkedHolder o_Child([&] {
      static CT_WinFile so_File(o_Name);
      so_File.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareNone);
      return so_File.b_IsOpen();
    });
    ASSERT_TRUE(o_Child.b_IsReady());
    CT_WinFile o_File(o_Name);
    // The child shares nothing, so this open is refused and must leave the content whole; the same
    // call succeeds after the release.
    o_File.vv_Open(CT_File::et_Write, CT_File::et_CreateAlways, CT_File::et_ShareNone);
    EXPECT_EQ(sn_Code(), CT_FileSystem::sn_SharingViolation);
    EXPECT_EQ(so_ReadFile(o_Path("db")), "0123456789");
    sv_Clear();
    o_Child.v_Release();
    o_File.vv_Open(CT_File::et_Write, CT_File::et_CreateAlways, CT_File::et_ShareNone);
    EXPECT_TRUE(o_File.b_IsOpen());
  }
}
}  // namespace
