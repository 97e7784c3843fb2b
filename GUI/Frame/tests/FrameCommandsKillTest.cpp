// Reorganise killed at random points: a second process reorganises the TM
// through the command in a loop and is killed with SIGKILL; the TM it
// leaves opens and holds every TU.
//
// The reorganising process is this test program started afresh on the one
// test that reorganises (a forked copy of a process whose window toolkit has
// started its threads would wait for ever on them when it paints).
#include "GUI/Frame/tests/FrameCommandsTestSupport.h"
#include "Platform/Win32/Testing/SpawnSelf.h"

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using C = CT_LV_FrameCommands;
using TM = CT_TranslationMemory;

constexpr unsigned sn_TUs = 300;

// Writes one byte to the pipe when a reorganisation starts speaking.
class CT_StartReporter final : public CT_Forum
{
public:
  explicit CT_StartReporter(int h_Pipe) : m_h_Pipe(h_Pipe) {}
  void vv_Listen(CT_Forum*, unsigned, CT_ArgList) override
  {
    if (b_Told)
      return;
    b_Told = true;
    const char c = 'S';
    EXPECT_EQ(write(m_h_Pipe, &c, 1), 1);
  }
  bool b_Told = false;

private:
  int m_h_Pipe;
};

using FrameCommandsKillReorganiser = FrameCommandsTest;

// The reorganiser: started by the test below with the TM's path and the
// report pipe in its environment; never run otherwise.
TEST_F(FrameCommandsKillReorganiser, DISABLED_ReorganisesUntilKilled)
{
  const char* qccz_TM = std::getenv("QLX_KILL_TM");
  const char* qccz_Fd = std::getenv("QLX_KILL_FD");
  ASSERT_TRUE(qccz_TM && qccz_Fd);
  m_po_Settings->n_AccessMode = 5;
  ASSERT_TRUE(b_Open(qccz_TM));
  CT_StartReporter o_Reporter(std::atoi(qccz_Fd));
  pco_Main()->vv_AddListener(&o_Reporter);
  for (;;)
  {
    o_Reporter.b_Told = false;
    ASSERT_TRUE(b_Run(C::sn_Reorganise));
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsHoldError());
  }
}

class FrameCommandsKillTest : public FrameCommandsTest
{
protected:
  // Starts the reorganiser on the TM; its pid, and the read end of its
  // report pipe in *ph_Reports.
  pid_t i_Start(int* ph_Reports) const
  {
    setenv("QLX_KILL_TM", o_Path("tm.tmq").c_str(), 1);
    return si_SpawnSelfTest("FrameCommandsKillReorganiser.DISABLED_ReorganisesUntilKilled", ph_Reports);
  }
};

TEST_F(FrameCommandsKillTest, AKilledReorganisationLeavesTheTMWithEveryTU)
{
  std::mt19937 o_Points(58);
  for (int i_Try = 0; i_Try < 6; ++i_Try)
  {
    const unsigned n_Starts = 1 + o_Points() % 3;
    const unsigned n_DelayMicroseconds = o_Points() % 400000;
    SCOPED_TRACE("kill " + std::to_string(n_DelayMicroseconds) + " us after start " + std::to_string(n_Starts));
    for (const auto& ro : std::filesystem::directory_iterator(m_o_Folder))
      if (ro.path().filename() != "config")
        std::filesystem::remove_all(ro.path());
    v_MakeTM(sao_Sources(sn_TUs));

    int h_Reports = -1;
    const pid_t i_Pid = i_Start(&h_Reports);
    ASSERT_GT(i_Pid, 0);
    char c = 0;
    unsigned n_Seen = 0;
    while (n_Seen < n_Starts && read(h_Reports, &c, 1) == 1)
      ++n_Seen;
    ASSERT_EQ(n_Seen, n_Starts) << "the reorganiser stopped by itself";
    std::this_thread::sleep_for(std::chrono::microseconds(n_DelayMicroseconds));
    kill(i_Pid, SIGKILL);
    close(h_Reports);
    int i_Status = 0;
    ASSERT_EQ(waitpid(i_Pid, &i_Status, 0), i_Pid);
    ASSERT_TRUE(WIFSIGNALED(i_Status) && WTERMSIG(i_Status) == SIGKILL) << "the reorganiser stopped by itself";

    // Opened through the command: every TU is there.
    m_po_Settings->n_AccessMode = 5;
    ASSERT_TRUE(b_Open(o_Path("tm.tmq")));
    EXPECT_EQ(pco_Main()->n_GetTUCount(), sn_TUs);
    m_po_Commands->v_CloseTM();
    EXPECT_FALSE(sb_Pending());
  }
}
}  // namespace
