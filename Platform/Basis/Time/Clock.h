// The one clock and sleeper of the process.
//
// Every wait of the system (lock retries, server start-up polls, DDE
// time-outs, status countdowns) and every reading of "now" goes through the
// process-wide clock, CT_Clock::spco_GetClock(). Programs use the system
// clock; tests install a fake one (time stands still, sleeping advances it)
// or a fast one (real time, but every wait is shortened by a factor), so a
// loop of ten retries at 100 ms runs in no real time and still sees its
// 1000 ms pass.
//
// Three readings:
//   - universal time: milliseconds since 1970-01-01 00:00 UTC, the wall
//     clock; it may jump when the machine's clock is set;
//   - ticks: milliseconds of a monotonic counter with an arbitrary start;
//     durations are differences of ticks;
//   - sleep: blocks the calling thread for the given milliseconds (a fake
//     clock advances both readings instead and returns at once).
// Local time (seconds since 1970 counted in local time) is CT_Time's, built
// on the universal time of this clock.
//
// Cost: a reading is one virtual call on top of clock_gettime (system) or an
// atomic load (fake). Threads: every member of every clock here may be
// called from any thread. Replacing the clock (spco_SetClock, CT_ScopedClock)
// is meant for test set-up, while no other thread is reading; the process
// keeps no ownership of an installed clock, which must outlive its use.
// Failure: none; the readings cannot fail.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <atomic>
#include <cstdint>
#include <functional>

class QLX_BASIS_API CT_Clock
{
public:
  virtual ~CT_Clock();

  // Milliseconds since 1970-01-01 00:00:00 UTC.
  virtual int64_t vi_GetUniversalMilliseconds() = 0;
  // Milliseconds of a monotonic counter; only differences mean anything.
  virtual uint64_t vn_GetTicks() = 0;
  // Blocks the calling thread for n_Milliseconds (0: gives up the processor).
  virtual void vv_Sleep(unsigned n_Milliseconds) = 0;

  // The process-wide clock: the system clock unless one was installed.
  static CT_Clock* spco_GetClock();
  // Installs pco_Clock (null: the system clock again) and returns the one
  // it replaces (never null).
  static CT_Clock* spco_SetClock(CT_Clock* pco_Clock);

  // Shorthands for the process-wide clock.
  static int64_t si_GetUniversalSeconds();
  static uint64_t sn_GetTicks() { return spco_GetClock()->vn_GetTicks(); }
  static void sv_Sleep(unsigned n_Milliseconds) { spco_GetClock()->vv_Sleep(n_Milliseconds); }

  // Polls pf_Ready every n_IntervalMs until it answers true or n_TimeoutMs
  // have passed on the process clock; the answer of the last poll. pf_Ready
  // is asked at least once, and once more at the end of the time-out.
  static bool sb_WaitUntil(const std::function<bool()>& pf_Ready, unsigned n_TimeoutMs, unsigned n_IntervalMs);

protected:
  CT_Clock() = default;
  CT_Clock(const CT_Clock&) = delete;
  CT_Clock& operator=(const CT_Clock&) = delete;
};

// The machine's clocks: CLOCK_REALTIME, CLOCK_MONOTONIC and nanosleep.
class QLX_BASIS_API CT_SystemClock : public CT_Clock
{
public:
  int64_t vi_GetUniversalMilliseconds() override;
  uint64_t vn_GetTicks() override;
  void vv_Sleep(unsigned n_Milliseconds) override;
  // The one instance the process clock falls back to.
  static CT_SystemClock* spco_GetInstance();
};

// A clock for tests: time stands still until someone sleeps or advances it.
// Sleeping returns at once and moves universal time and ticks forward by
// the time slept; every thread sees the same time.
class QLX_BASIS_API CT_FakeClock : public CT_Clock
{
public:
  // Starts at the given universal time with ticks at 0.
  explicit CT_FakeClock(int64_t i_UniversalMilliseconds = 0);

  int64_t vi_GetUniversalMilliseconds() override;
  uint64_t vn_GetTicks() override;
  void vv_Sleep(unsigned n_Milliseconds) override;

  void v_Advance(uint64_t n_Milliseconds);
  // Sets the wall clock (ticks keep running from where they are).
  void v_SetUniversalMilliseconds(int64_t i_Milliseconds);
  // The total of all sleeps so far.
  uint64_t n_GetSleptMilliseconds() const { return m_n_Slept.load(); }

private:
  std::atomic<uint64_t> m_n_Ticks{0};
  std::atomic<int64_t> m_i_Offset;  // universal time minus ticks
  std::atomic<uint64_t> m_n_Slept{0};
};

// Real time run faster by a factor: ticks and universal time advance
// n_Factor times as fast as the machine's clock from the moment of
// construction, and a sleep of n ms sleeps n / n_Factor real ms.
class QLX_BASIS_API CT_FastClock : public CT_Clock
{
public:
  explicit CT_FastClock(unsigned n_Factor);

  int64_t vi_GetUniversalMilliseconds() override;
  uint64_t vn_GetTicks() override;
  void vv_Sleep(unsigned n_Milliseconds) override;

private:
  unsigned m_n_Factor;
  uint64_t m_n_StartTicks;
  int64_t m_i_StartUniversal;
};

// The pauses between the tries of an open that another holder refuses:
// short at first (most holders let go within a millisecond or two, as an
// open that only reads a header does), each twice the one before up to
// n_MaxPauseMs, and together exactly n_TotalMs of sleep on the process
// clock. A wait so paced gives up after as much sleep as one that sleeps
// n_MaxPauseMs between its tries; it only tries more often meanwhile, so a
// waiter behind a short hold does not sleep out a whole interval.
// Cost: one sleep per b_Sleep. Threads: an object belongs to one wait.
class QLX_BASIS_API CT_RetryPace
{
public:
  CT_RetryPace(uint64_t n_TotalMs, unsigned n_MaxPauseMs);
  // Sleeps the next pause, but at most n_AtMostMs, and returns it; 0,
  // without sleeping, once the total is slept (or n_AtMostMs is 0).
  unsigned n_Sleep(unsigned n_AtMostMs = ~0u);

private:
  uint64_t m_n_Left;
  unsigned m_n_MaxPause;
  unsigned m_n_Next = 1;
};

// Installs a clock for the lifetime of a scope and restores the previous one.
class QLX_BASIS_API CT_ScopedClock
{
public:
  explicit CT_ScopedClock(CT_Clock* pco_Clock) : m_pco_Previous(CT_Clock::spco_SetClock(pco_Clock)) {}
  ~CT_ScopedClock() { CT_Clock::spco_SetClock(m_pco_Previous); }
  CT_ScopedClock(const CT_ScopedClock&) = delete;
  CT_ScopedClock& operator=(const CT_ScopedClock&) = delete;

private:
  CT_Clock* m_pco_Previous;
};
