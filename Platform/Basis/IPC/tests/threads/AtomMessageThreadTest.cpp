// A link client waiting on a thread other than the one that serves the
// process's endpoints: it waits on its own socket and leaves serving (and
// the handlers) to the serving thread.
#include "Platform/Basis/IPC/AtomMessage.h"
#include "Platform/Basis/IPC/LinkReactor.h"
#include "Platform/Basis/Time/Clock.h"

#include "Platform/Basis/IPC/tests/LinkTestSupport.h"

#include <atomic>
#include <thread>

using link_test::CT_LinkFolderFixture;

class AtomMessageThreads : public CT_LinkFolderFixture
{
};

// A macro waiting on another thread of the process does not serve the
// process's endpoints itself (their handlers belong to the thread that
// serves them): it waits, its pauses passing on the clock, until the
// serving thread serves, and the handler runs there.
TEST_F(AtomMessageThreads, ASenderOnAnotherThreadLeavesServingToTheServingThread)
{
  CT_FakeClock o_Clock;
  CT_ScopedClock o_Use(&o_Clock);
  const std::thread::id o_Serving = std::this_thread::get_id();
  std::thread::id o_Handled;
  CT_AtomMessageServer o_Server("Quelix2Class", [&](uint32_t, uint16_t) -> int32_t {
    o_Handled = std::this_thread::get_id();
    return 7;
  });
  ASSERT_TRUE(o_Server.b_IsRegistered());
  ASSERT_TRUE(CT_LinkReactor::spco_Get()->vb_ServesThisThread());
  constexpr unsigned sn_Day = 86'400'000;
  std::atomic<bool> b_Done{false};
  bool b_Sent = false;
  st_AtomAnswer so_Answer;
  std::thread o_Macro([&] {
    EXPECT_FALSE(CT_LinkReactor::spco_Get()->vb_ServesThisThread());
    b_Sent = CT_AtomMessageServer::sb_Send("Quelix2Class", 0x402, "IsBusy", sn_Day, &so_Answer);
    b_Done = true;
  });
  while (o_Clock.n_GetSleptMilliseconds() < 100 && !b_Done)
    std::this_thread::yield();
  EXPECT_FALSE(b_Done) << "answered before this thread served";
  CT_PollLoop::spco_GetInstance()->b_RunUntil([&] { return b_Done.load(); }, sn_Day);
  o_Macro.join();
  EXPECT_TRUE(b_Sent);
  EXPECT_EQ(so_Answer.i_Result, 7);
  EXPECT_EQ(o_Handled, o_Serving);
}
