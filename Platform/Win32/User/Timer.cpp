// Timers: a list on the process clock, read by the queue when nothing else
// is waiting.
#include "Platform/Win32/User/Timer.h"

#include "Platform/Basis/Time/Clock.h"
#include "Platform/Win32/User/WindowTable.h"

#include <algorithm>
#include <vector>

namespace qlx_win32
{
namespace
{
// A window timer is known by its window and id together; a thread timer has a null window and is
// known by its id alone.
struct st_Timer
{
  HWND h_Window;
  UINT_PTR n_Id;
  UINT n_Period;
  TIMERPROC pf_Proc;
  uint64_t n_Due;  // ticks of the process clock
};

std::vector<st_Timer>& ao_Timers()
{
  static std::vector<st_Timer> sao_The;
  return sao_The;
}

// Thread timers get ids the window timers of null windows never use.
UINT_PTR sn_NextThreadTimer = 0x7FFF0001;
}  // namespace

void v_KillWindowTimers(HWND h_Window)
{
  // A null handle would match every thread timer; v_Remove passes only a window that is still in
  // the table.
  std::erase_if(ao_Timers(), [&](const st_Timer& o_Timer) { return o_Timer.h_Window == h_Window; });
}

bool b_TakeTimer(MSG* pso_Msg, HWND h_Filter, bool b_Remove)
{
  // The list is searched in its own order, not by due time, and the first due timer that passes
  // the filter is taken.
  const uint64_t n_Now = CT_Clock::sn_GetTicks();
  for (st_Timer& o_Timer : ao_Timers())
  {
    if (o_Timer.n_Due > n_Now || !b_MatchesFilter(o_Timer.h_Window, h_Filter))
      continue;
    *pso_Msg = MSG{o_Timer.h_Window,          WM_TIMER,   o_Timer.n_Id, reinterpret_cast<LPARAM>(o_Timer.pf_Proc),
                   static_cast<DWORD>(n_Now), POINT{0, 0}};
    // When only peeked at, the timer stays due and is found again by the next call.
    if (b_Remove)
    {
      // Counted from now, not from the old due time, so missed periods are dropped: period 100,
      // due at 1000 and taken at 1350 gives 1450. The rotation then turns A, B, C into C, A, B
      // when B was taken. It also moves other records under o_Timer, so the reference must not be
      // used afterwards.
      o_Timer.n_Due = n_Now + o_Timer.n_Period;
      // Others due at the same time come first next time.
      std::rotate(ao_Timers().begin(), ao_Timers().begin() + (&o_Timer - ao_Timers().data()) + 1, ao_Timers().end());
    }
    return true;
  }
  return false;
}

// Gives -1 without timers, 0 when one is already due, else the ticks left: due at 1450 and asked
// at 1400 gives 50.
int64_t i_NextTimerDelay()
{
  if (ao_Timers().empty())
    return -1;
  const uint64_t n_Now = CT_Clock::sn_GetTicks();
  uint64_t n_First = UINT64_MAX;
  for (const st_Timer& o_Timer : ao_Timers())
    n_First = std::min(n_First, o_Timer.n_Due);
  return n_First <= n_Now ? 0 : static_cast<int64_t>(n_First - n_Now);
}
}  // namespace qlx_win32

using namespace qlx_win32;

UINT_PTR SetTimer(HWND h_Window, UINT_PTR n_Id, UINT n_Period, TIMERPROC pf_Proc)
{
  if (h_Window != nullptr && pso_Find(h_Window) == nullptr)
    return 0;
  n_Period = std::clamp<UINT>(n_Period, 1, 0x7FFFFFFF);
  const uint64_t n_Due = CT_Clock::sn_GetTicks() + n_Period;
  if (h_Window != nullptr)
  {
    for (st_Timer& o_Timer : ao_Timers())
      if (o_Timer.h_Window == h_Window && o_Timer.n_Id == n_Id)
      {
        o_Timer = st_Timer{h_Window, n_Id, n_Period, pf_Proc, n_Due};
        return n_Id;
      }
    ao_Timers().push_back(st_Timer{h_Window, n_Id, n_Period, pf_Proc, n_Due});
    v_WakeGuiThread();
    return n_Id;
  }
  // A thread timer: an id given before names it again.
  for (st_Timer& o_Timer : ao_Timers())
    if (o_Timer.h_Window == nullptr && o_Timer.n_Id == n_Id && n_Id != 0)
    {
      o_Timer = st_Timer{nullptr, n_Id, n_Period, pf_Proc, n_Due};
      return n_Id;
    }
  // An unknown id is not kept: the caller must use the answer to kill the timer.
  const UINT_PTR n_New = sn_NextThreadTimer++;
  ao_Timers().push_back(st_Timer{nullptr, n_New, n_Period, pf_Proc, n_Due});
  v_WakeGuiThread();
  return n_New;
}

BOOL KillTimer(HWND h_Window, UINT_PTR n_Id)
{
  if (h_Window != nullptr && pso_Find(h_Window) == nullptr)
    return FALSE;
  const size_t n_Removed = std::erase_if(
    ao_Timers(), [&](const st_Timer& o_Timer) { return o_Timer.h_Window == h_Window && o_Timer.n_Id == n_Id; });
  return n_Removed != 0 ? TRUE : FALSE;
}
