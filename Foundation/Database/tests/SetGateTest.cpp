// The gate of a file set: while another process holds it shut, a data
// file's lock fails as for any holder and succeeds once the gate is open
// again; the process that shut it passes; a gate file nobody holds keeps
// nobody out.
#include "Foundation/Database/Database/SetGate.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Database/MorvexDataFile.h"
#include "Platform/Basis/Files/FileSystem.h"

#include "Platform/Basis/tests/FileTestFolder.h"

#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

uint32_t sn_Error()
{
  return so_Errors.b_IsPending() ? so_Errors.n_GetErrorCode() : 0;
}

class SetGate : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    m_o_Name = CT_WinFile(o_Path("Memory.TMQ").c_str());
    m_po_Database = std::make_unique<CT_MorvexDatabase>(&m_o_Name, 2, 1);
    const CT_UString o_Extension(u"TMQ");
    m_po_File = std::make_unique<CT_MorvexDataFile>(m_po_Database.get(), &o_Extension);
    m_po_File->vv_Create(56, 512, 512);
    m_po_File->vv_Close(0);
    ASSERT_EQ(sn_Error(), 0u);
  }
  void TearDown() override
  {
    m_po_File->vv_Close(0);
    FileTestFolder::TearDown();
  }
  // One read lock of the data file with two tries, released again; the
  // error it left (cleared).
  uint32_t n_TryLock()
  {
    if (m_po_File->vb_Lock(CT_DatabaseFile::et_LockRead, 2, 1))
      m_po_File->vv_Unlock();
    const uint32_t n = sn_Error();
    so_Errors.v_ClearError();
    return n;
  }

  CT_WinFile m_o_Name;
  std::unique_ptr<CT_MorvexDatabase> m_po_Database;
  std::unique_ptr<CT_MorvexDataFile> m_po_File;
};
}  // namespace

TEST_F(SetGate, OneGateForEverySpellingOfTheSet)
{
  EXPECT_EQ(CT_SetGate::so_GatePath("/Srv/TM/Manuals.TMQ"), "/Srv/TM/manuals.gate");
  EXPECT_EQ(CT_SetGate::so_GatePath("/Srv/TM/manuals.iix"), "/Srv/TM/manuals.gate");
  EXPECT_EQ(CT_SetGate::so_GatePath("/a.b/MANUALS"), "/a.b/manuals.gate");
  EXPECT_EQ(CT_SetGate::so_GatePath("tm.tmq"), "tm.gate");
}

// Another process holds the gate shut: the lock fails (31001 after its
// tries met sharing violations) until the gate opens; then it succeeds and
// the gate file is gone.
TEST_F(SetGate, ShutGateKeepsOtherProcessesOut)
{
  int ah_Ready[2], ah_Go[2];
  ASSERT_EQ(::pipe(ah_Ready), 0);
  ASSERT_EQ(::pipe(ah_Go), 0);
  const pid_t i_Pid = ::fork();
  ASSERT_GE(i_Pid, 0);
  if (i_Pid == 0)
  {
    char c = 0;
    {
      const CT_SetGate::CT_Shut o_Shut(o_Path("memory.tmq"));
      c = o_Shut.b_IsShut() ? 's' : 'n';
      if (::write(ah_Ready[1], &c, 1) != 1 || ::read(ah_Go[0], &c, 1) != 1)
        ::_exit(2);
    }
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ah_Ready[0], &c, 1), 1);
  EXPECT_EQ(c, 's');
  EXPECT_TRUE(std::filesystem::exists(o_Path("memory.gate")));
  EXPECT_EQ(n_TryLock(), CT_DatabaseError::sn_LockFailed);
  {
    const CT_SetGate::CT_Pass o_Pass(o_Path("MEMORY.tmq"));
    EXPECT_FALSE(o_Pass.b_IsOpen());
    EXPECT_EQ(sn_Error(), CT_FileSystem::sn_SharingViolation);
    so_Errors.v_ClearError();
  }
  ASSERT_EQ(::write(ah_Go[1], "g", 1), 1);
  int i_Status = -1;
  ASSERT_EQ(::waitpid(i_Pid, &i_Status, 0), i_Pid);
  EXPECT_EQ(i_Status, 0);
  EXPECT_FALSE(std::filesystem::exists(o_Path("memory.gate")));
  EXPECT_EQ(n_TryLock(), 0u);
  for (const int h : {ah_Ready[0], ah_Ready[1], ah_Go[0], ah_Go[1]})
    ::close(h);
}

// The process that shut the gate passes it (its own reopen must); a gate
// file that nobody holds, such as one a killed rebuild left, keeps nobody
// out and is removed by the next lock.
TEST_F(SetGate, OwnProcessAndAbandonedGatePass)
{
  {
    const CT_SetGate::CT_Shut o_Shut(o_Path("memory.tmq"));
    ASSERT_TRUE(o_Shut.b_IsShut());
    EXPECT_EQ(n_TryLock(), 0u);
  }
  EXPECT_FALSE(std::filesystem::exists(o_Path("memory.gate")));
  // An abandoned gate goes with the next lock; a rebuild takes one over.
  sv_WriteFile(o_Path("memory.gate"), "");
  EXPECT_EQ(n_TryLock(), 0u);
  EXPECT_FALSE(std::filesystem::exists(o_Path("memory.gate")));
  sv_WriteFile(o_Path("memory.gate"), "");
  {
    const CT_SetGate::CT_Shut o_Shut(o_Path("memory.tmq"));
    EXPECT_TRUE(o_Shut.b_IsShut());
  }
  EXPECT_FALSE(std::filesystem::exists(o_Path("memory.gate")));
}
