#include "Platform/Basis/Time/Clock.h"
#include "Platform/Basis/Time/Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace
{
// The retry loop the lock callers run: n tries, a sleep between them.
unsigned n_RetryLoop(unsigned n_Tries, unsigned n_WaitMs)
{
  unsigned n_Attempts = 0;
  for (unsigned i = 0; i < n_Tries; ++i)
  {
    ++n_Attempts;  // the lock attempt that fails
    CT_Clock::sv_Sleep(n_WaitMs);
  }
  return n_Attempts;
}

TEST(ClockTest, FakeClockRunsARetryLoopInstantlyAndCountsItsTime)
{
  CT_FakeClock o_Fake(1'700'000'000'000);
  CT_ScopedClock o_Scope(&o_Fake);
  const uint64_t n_RealStart = CT_SystemClock::spco_GetInstance()->vn_GetTicks();
  const uint64_t n_Start = CT_Clock::sn_GetTicks();

  EXPECT_EQ(n_RetryLoop(5, 100), 5u);

  EXPECT_EQ(CT_Clock::sn_GetTicks() - n_Start, 500u);
  EXPECT_EQ(o_Fake.n_GetSleptMilliseconds(), 500u);
  EXPECT_EQ(o_Fake.vi_GetUniversalMilliseconds(), 1'700'000'000'500);
  // Nothing really slept: far less than the 500 ms the loop asked for.
  EXPECT_LT(CT_SystemClock::spco_GetInstance()->vn_GetTicks() - n_RealStart, 250u);
}

TEST(ClockTest, FakeTimeStandsStillUntilAdvancedOrSet)
{
  CT_FakeClock o_Fake(5000);
  EXPECT_EQ(o_Fake.vn_GetTicks(), 0u);
  EXPECT_EQ(o_Fake.vi_GetUniversalMilliseconds(), 5000);
  EXPECT_EQ(o_Fake.vi_GetUniversalMilliseconds(), 5000);
  o_Fake.v_Advance(250);
  EXPECT_EQ(o_Fake.vn_GetTicks(), 250u);
  o_Fake.v_SetUniversalMilliseconds(-1500);  // before 1970: seconds round down
  EXPECT_EQ(o_Fake.vn_GetTicks(), 250u);
  CT_ScopedClock o_Scope(&o_Fake);
  EXPECT_EQ(CT_Clock::si_GetUniversalSeconds(), -2);
}

TEST(ClockTest, ScopedClockRestoresThePreviousClock)
{
  CT_Clock* pco_Before = CT_Clock::spco_GetClock();
  EXPECT_EQ(pco_Before, CT_SystemClock::spco_GetInstance());
  {
    CT_FakeClock o_Outer, o_Inner;
    CT_ScopedClock o_A(&o_Outer);
    {
      CT_ScopedClock o_B(&o_Inner);
      EXPECT_EQ(CT_Clock::spco_GetClock(), &o_Inner);
    }
    EXPECT_EQ(CT_Clock::spco_GetClock(), &o_Outer);
  }
  EXPECT_EQ(CT_Clock::spco_GetClock(), pco_Before);
}

TEST(ClockTest, WaitUntilPollsOnTheProcessClock)
{
  CT_FakeClock o_Fake;
  CT_ScopedClock o_Scope(&o_Fake);
  struct st_Case
  {
    unsigned n_ReadyAfterPolls;  // 0: never
    unsigned n_Timeout, n_Interval;
    bool b_Result;
    uint64_t n_Elapsed;
  };
  const st_Case ao_Cases[] = {
    {1, 5000, 500, true, 0},        // ready at once: no sleep
    {3, 5000, 500, true, 1000},     // server start-up: third poll succeeds
    {0, 10000, 500, false, 10000},  // never ready: the whole time-out, then one last poll
    {0, 1200, 500, false, 1200},    // the last sleep is cut to the time left
  };
  for (const st_Case& o : ao_Cases)
  {
    unsigned n_Polls = 0;
    const uint64_t n_Start = o_Fake.vn_GetTicks();
    const bool b = CT_Clock::sb_WaitUntil([&] { return ++n_Polls == o.n_ReadyAfterPolls; }, o.n_Timeout, o.n_Interval);
    EXPECT_EQ(b, o.b_Result) << o.n_ReadyAfterPolls << " " << o.n_Timeout;
    EXPECT_EQ(o_Fake.vn_GetTicks() - n_Start, o.n_Elapsed) << o.n_ReadyAfterPolls << " " << o.n_Timeout;
  }
}

// A retry pace sleeps short pauses first, doubling up to its longest, and
// exactly its total in all; a cap shortens a pause without losing the rest.
TEST(ClockTest, RetryPaceSleepsShortFirstAndItsTotalInAll)
{
  struct st_Case
  {
    const char* qccz_Name;
    uint64_t n_Total;
    unsigned n_MaxPause;
    unsigned n_AtMost;
    std::vector<unsigned> an_Pauses;
  };
  const st_Case aso_Cases[] = {
    {"doubling up to the longest", 40, 10, ~0u, {1, 2, 4, 8, 10, 10, 5}},
    {"a total below the first pauses", 5, 500, ~0u, {1, 2, 2}},
    {"capped pauses", 6, 100, 3, {1, 2, 3}},
    {"nothing to sleep", 0, 100, ~0u, {}},
    {"a longest pause of 0 counts as 1", 2, 0, ~0u, {1, 1}},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    CT_FakeClock o_Fake;
    CT_ScopedClock o_Scope(&o_Fake);
    CT_RetryPace o_Pace(so.n_Total, so.n_MaxPause);
    std::vector<unsigned> an_Pauses;
    for (unsigned n; (n = o_Pace.n_Sleep(so.n_AtMost)) != 0;)
      an_Pauses.push_back(n);
    EXPECT_EQ(an_Pauses, so.an_Pauses);
    EXPECT_EQ(o_Fake.n_GetSleptMilliseconds(), so.n_Total);
    EXPECT_EQ(o_Pace.n_Sleep(), 0u);
    EXPECT_EQ(o_Pace.n_Sleep(0), 0u);
  }
}

TEST(ClockTest, FastClockShortensWaitsByItsFactor)
{
  CT_FastClock o_Fast(200);
  CT_ScopedClock o_Scope(&o_Fast);
  const uint64_t n_RealStart = CT_SystemClock::spco_GetInstance()->vn_GetTicks();
  const uint64_t n_Start = CT_Clock::sn_GetTicks();
  n_RetryLoop(10, 100);  // 1000 ms on the fast clock, 5 ms real
  EXPECT_GE(CT_Clock::sn_GetTicks() - n_Start, 1000u);
  EXPECT_LT(CT_SystemClock::spco_GetInstance()->vn_GetTicks() - n_RealStart, 500u);
}

TEST(ClockTest, SystemClockSleepsAndTicksForward)
{
  CT_SystemClock* pco = CT_SystemClock::spco_GetInstance();
  const uint64_t n_Start = pco->vn_GetTicks();
  pco->vv_Sleep(20);
  EXPECT_GE(pco->vn_GetTicks() - n_Start, 20u);
  const int64_t i_Wall = pco->vi_GetUniversalMilliseconds() / 1000;
  EXPECT_LE(std::abs(i_Wall - static_cast<int64_t>(std::time(nullptr))), 2);
}

// The local time of "now" follows the fake clock and the time zone.
TEST(ClockTest, CurrentLocalTimeComesFromTheProcessClock)
{
  const char* qccz_Old = std::getenv("TZ");
  const std::string o_Old = qccz_Old != nullptr ? qccz_Old : "";
  struct st_Case
  {
    const char* qccz_Zone;
    int64_t i_Universal;  // seconds
    unsigned n_Local;
  };
  const st_Case ao_Cases[] = {
    {"Europe/Berlin", 1720008000, 1720015200},     // 2024-07-03 12:00 UTC is 14:00 summer time
    {"America/New_York", 1704283200, 1704265200},  // 2024-01-03 12:00 UTC is 07:00
    // Spring forward in Berlin: one real second takes the clock from 01:59:59 to 03:00:00.
    {"Europe/Berlin", 1711846799, 1711850399},
    {"Europe/Berlin", 1711846800, 1711854000},
  };
  for (const st_Case& o : ao_Cases)
  {
    setenv("TZ", o.qccz_Zone, 1);
    tzset();
    CT_FakeClock o_Fake(o.i_Universal * 1000);
    CT_ScopedClock o_Scope(&o_Fake);
    EXPECT_EQ(CT_Time::sn_GetTime(), o.n_Local) << o.qccz_Zone << " " << o.i_Universal;
    EXPECT_EQ(CT_Time().n_GetTime(), o.n_Local);
  }
  if (qccz_Old != nullptr)
    setenv("TZ", o_Old.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}
}  // namespace
