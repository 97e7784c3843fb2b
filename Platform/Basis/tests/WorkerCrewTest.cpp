#include "Platform/Basis/Core/WorkerCrew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Every item of every batch runs once, on a member the crew has, and what
// it wrote is seen after the batch is waited for; a crew of no threads runs
// the items in the wait.
TEST(WorkerCrew, EveryItemRunsOnceAndIsSeenAfterTheWait)
{
  for (const unsigned n_Threads : {0u, 1u, 3u})
  {
    SCOPED_TRACE(n_Threads);
    CT_WorkerCrew o_Crew(n_Threads);
    EXPECT_EQ(o_Crew.n_GetThreads(), n_Threads);
    constexpr unsigned sn_Items = 1000;
    std::vector<std::vector<unsigned>> aan_Runs(3, std::vector<unsigned>(sn_Items, 0));
    std::vector<std::vector<unsigned>> aan_Members(3, std::vector<unsigned>(sn_Items, 0));
    std::vector<uint64_t> an_Tickets;
    for (unsigned b = 0; b < 3; ++b)
      an_Tickets.push_back(o_Crew.n_Start(sn_Items, [&, b](unsigned n, unsigned n_Member) {
        ++aan_Runs[b][n];
        aan_Members[b][n] = n_Member;
      }));
    for (unsigned b = 0; b < 3; ++b)
    {
      o_Crew.v_Wait(an_Tickets[b]);
      for (unsigned n = 0; n < sn_Items; ++n)
      {
        ASSERT_EQ(aan_Runs[b][n], 1u) << "batch " << b << ", item " << n;
        ASSERT_LE(aan_Members[b][n], n_Threads);
      }
    }
  }
}

// A crew that goes with batches still queued finishes them first.
TEST(WorkerCrew, TheEndWaitsForQueuedBatches)
{
  std::vector<unsigned> an_Runs(500, 0);
  {
    CT_WorkerCrew o_Crew(2);
    o_Crew.n_Start(static_cast<unsigned>(an_Runs.size()), [&](unsigned n, unsigned) { ++an_Runs[n]; });
  }
  for (const unsigned n : an_Runs)
    ASSERT_EQ(n, 1u);
}

// A crew given a pump calls it on the waiting thread, never on the crew's,
// while the wait lasts: while it sleeps on items the crew's threads run
// (here an item that needs the pump's calls to end, which a wait that
// never woke to pump would leave hanging), and between the items it runs
// itself (here each takes twice the pump's period, so a pump falls between
// any two).
TEST(WorkerCrew, TheWaitPumpsOnItsOwnThread)
{
  using namespace std::chrono_literals;
  const std::thread::id o_Caller = std::this_thread::get_id();
  std::mutex o_Lock;
  std::condition_variable o_Pumped;
  unsigned n_Pumps = 0;
  bool b_ElsewherePumped = false;
  const auto f_Pump = [&] {
    const std::lock_guard<std::mutex> o_Guard(o_Lock);
    ++n_Pumps;
    b_ElsewherePumped |= std::this_thread::get_id() != o_Caller;
    o_Pumped.notify_all();
  };
  {
    SCOPED_TRACE("an item of the crew's thread");
    CT_WorkerCrew o_Crew(1);
    o_Crew.v_SetPump(f_Pump, 5ms);
    std::atomic<bool> b_Started{false};
    bool b_SawPumps = false;
    const uint64_t n_Ticket = o_Crew.n_Start(1, [&](unsigned, unsigned) {
      b_Started = true;
      std::unique_lock<std::mutex> o_Guard(o_Lock);
      b_SawPumps = o_Pumped.wait_for(o_Guard, 60s, [&] { return n_Pumps >= 3; });
    });
    // The crew's thread has the item before the caller waits.
    while (!b_Started)
      std::this_thread::yield();
    o_Crew.v_Wait(n_Ticket);
    EXPECT_TRUE(b_SawPumps);
  }
  {
    SCOPED_TRACE("items of the waiting thread");
    CT_WorkerCrew o_Crew(0);
    o_Crew.v_SetPump(f_Pump, 5ms);
    constexpr unsigned sn_Items = 6;
    std::vector<unsigned> an_PumpsBefore(sn_Items);
    const uint64_t n_Ticket = o_Crew.n_Start(sn_Items, [&](unsigned n, unsigned) {
      {
        const std::lock_guard<std::mutex> o_Guard(o_Lock);
        an_PumpsBefore[n] = n_Pumps;
      }
      std::this_thread::sleep_for(10ms);
    });
    o_Crew.v_Wait(n_Ticket);
    for (unsigned n = 1; n < sn_Items; ++n)
      EXPECT_GT(an_PumpsBefore[n], an_PumpsBefore[n - 1]) << "item " << n;
  }
  EXPECT_FALSE(b_ElsewherePumped);
}
