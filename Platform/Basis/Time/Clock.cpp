/*
 * Serves the time of day, a tick counter and sleeping through one process-wide clock pointer, with
 * a system clock singleton behind it when nothing is installed. Waits and paced retries call
 * through the virtual methods, so the installed clock decides both what time is read and how a
 * sleep passes. The fake clock derives both readings from one tick counter and an offset, while
 * the fast clock scales the system clock's progress since its construction. Install a clock before
 * a wait begins, because sb_WaitUntil keeps the one it fetched at its start.
 */
#include "Platform/Basis/Time/Clock.h"

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

namespace
{
// Null stands for the system clock, so readings work before anything is installed.
std::atomic<CT_Clock*> spco_Installed{nullptr};

uint64_t sn_ReadMs(clockid_t n_Clock)
{
  timespec o_Now{};
  clock_gettime(n_Clock, &o_Now);
  return static_cast<uint64_t>(o_Now.tv_sec) * 1000u + static_cast<uint64_t>(o_Now.tv_nsec) / 1000000u;
}
}  // namespace

CT_Clock::~CT_Clock() = default;

CT_Clock* CT_Clock::spco_GetClock()
{
  CT_Clock* pco = spco_Installed.load(std::memory_order_acquire);
  return pco != nullptr ? pco : CT_SystemClock::spco_GetInstance();
}

CT_Clock* CT_Clock::spco_SetClock(CT_Clock* pco_Clock)
{
  CT_Clock* pco_Previous = spco_Installed.exchange(pco_Clock, std::memory_order_acq_rel);
  return pco_Previous != nullptr ? pco_Previous : CT_SystemClock::spco_GetInstance();
}

int64_t CT_Clock::si_GetUniversalSeconds()
{
  const int64_t i_Ms = spco_GetClock()->vi_GetUniversalMilliseconds();
  // Rounds down, also before 1970, where plain division would round towards zero: -1 ms gives -((1
  // + 999) / 1000) = -1, not 0.
  return i_Ms >= 0 ? i_Ms / 1000 : -((-i_Ms + 999) / 1000);
}

bool CT_Clock::sb_WaitUntil(const std::function<bool()>& pf_Ready, unsigned n_TimeoutMs, unsigned n_IntervalMs)
{
  CT_Clock* pco_Clock = spco_GetClock();
  const uint64_t n_Start = pco_Clock->vn_GetTicks();
  // With an interval of 0 every sleep would be 0 ms, and a fake clock would never reach the
  // time-out.
  if (n_IntervalMs == 0)
    n_IntervalMs = 1;
  for (;;)
  {
    if (pf_Ready())
      return true;
    const uint64_t n_Elapsed = pco_Clock->vn_GetTicks() - n_Start;
    if (n_Elapsed >= n_TimeoutMs)
      return false;
    // The last sleep is cut to what is left: a time-out of 250 with an interval of 100 polls at 0,
    // 100, 200 and 250 ms if the polls themselves take no time.
    const uint64_t n_Left = n_TimeoutMs - n_Elapsed;
    pco_Clock->vv_Sleep(static_cast<unsigned>(n_Left < n_IntervalMs ? n_Left : n_IntervalMs));
  }
}

CT_RetryPace::CT_RetryPace(uint64_t n_TotalMs, unsigned n_MaxPauseMs)
  : m_n_Left(n_TotalMs), m_n_MaxPause(n_MaxPauseMs == 0 ? 1 : n_MaxPauseMs)
{
}

unsigned CT_RetryPace::n_Sleep(unsigned n_AtMostMs)
{
  // The smallest limit wins: a total of 10 with a longest pause of 4 sleeps 1, 2, 4, 3 and then
  // returns 0.
  const auto n_Pause = static_cast<unsigned>(std::min<uint64_t>({m_n_Next, m_n_MaxPause, m_n_Left, n_AtMostMs}));
  if (n_Pause == 0)
    return 0;
  CT_Clock::sv_Sleep(n_Pause);
  m_n_Left -= n_Pause;
  m_n_Next = std::min(2 * m_n_Next, m_n_MaxPause);
  return n_Pause;
}

// ---- System clock

int64_t CT_SystemClock::vi_GetUniversalMilliseconds()
{
  timespec o_Now{};
  clock_gettime(CLOCK_REALTIME, &o_Now);
  return static_cast<int64_t>(o_Now.tv_sec) * 1000 + o_Now.tv_nsec / 1000000;
}

uint64_t CT_SystemClock::vn_GetTicks()
{
  return sn_ReadMs(CLOCK_MONOTONIC);
}

void CT_SystemClock::vv_Sleep(unsigned n_Milliseconds)
{
  if (n_Milliseconds == 0)
  {
    sched_yield();
    return;
  }
  timespec o_Left{static_cast<time_t>(n_Milliseconds / 1000), static_cast<long>(n_Milliseconds % 1000) * 1000000L};
  // A signal cuts nanosleep short; sleep the rest.
  while (nanosleep(&o_Left, &o_Left) != 0 && errno == EINTR)
  {
  }
}

CT_SystemClock* CT_SystemClock::spco_GetInstance()
{
  static CT_SystemClock so_Clock;
  return &so_Clock;
}

// ---- Fake clock

CT_FakeClock::CT_FakeClock(int64_t i_UniversalMilliseconds) : m_i_Offset(i_UniversalMilliseconds) {}

int64_t CT_FakeClock::vi_GetUniversalMilliseconds()
{
  return m_i_Offset.load() + static_cast<int64_t>(m_n_Ticks.load());
}

uint64_t CT_FakeClock::vn_GetTicks()
{
  return m_n_Ticks.load();
}

void CT_FakeClock::vv_Sleep(unsigned n_Milliseconds)
{
  m_n_Slept += n_Milliseconds;
  m_n_Ticks += n_Milliseconds;
}

void CT_FakeClock::v_Advance(uint64_t n_Milliseconds)
{
  m_n_Ticks += n_Milliseconds;
}

void CT_FakeClock::v_SetUniversalMilliseconds(int64_t i_Milliseconds)
{
  // Moves only the offset: at 500 ticks, setting 2000 stores 1500, and durations measured in ticks
  // are not disturbed.
  m_i_Offset = i_Milliseconds - static_cast<int64_t>(m_n_Ticks.load());
}

// ---- Fast clock

CT_FastClock::CT_FastClock(unsigned n_Factor)
  : m_n_Factor(n_Factor == 0 ? 1 : n_Factor), m_n_StartTicks(CT_SystemClock::spco_GetInstance()->vn_GetTicks()),
    m_i_StartUniversal(CT_SystemClock::spco_GetInstance()->vi_GetUniversalMilliseconds())
{
}

uint64_t CT_FastClock::vn_GetTicks()
{
  const uint64_t n_Real = CT_SystemClock::spco_GetInstance()->vn_GetTicks() - m_n_StartTicks;
  // With a factor of 10, 50 real ms since construction read as 500.
  return m_n_StartTicks + n_Real * m_n_Factor;
}

int64_t CT_FastClock::vi_GetUniversalMilliseconds()
{
  return m_i_StartUniversal + static_cast<int64_t>(vn_GetTicks() - m_n_StartTicks);
}

void CT_FastClock::vv_Sleep(unsigned n_Milliseconds)
{
  // Round up so that a sleep never ends before its time on this clock.
  CT_SystemClock::spco_GetInstance()->vv_Sleep((n_Milliseconds + m_n_Factor - 1) / m_n_Factor);
}
