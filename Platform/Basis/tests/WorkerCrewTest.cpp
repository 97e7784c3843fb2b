#include "Platform/Basis/Core/WorkerCrew.h"

#include <gtest/gtest.h>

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
