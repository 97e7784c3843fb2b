// CT_WorkerCrew: a few threads that run the items of batches, for work a
// caller cuts into independent items (each item touches only its own data)
// and then takes back in order on its own thread.
//
//   crew.n_Start(n, f)   queues a batch: f(i, m) is to run once for every i
//                        in [0, n), on any thread of the crew or on a caller
//                        that waits, in any order, m naming the thread: 0
//                        the caller, 1 .. n_GetThreads() the crew's (so an
//                        item may use an object of that thread's own);
//                        returns the batch's ticket at once;
//   crew.v_Wait(ticket)  returns when every item of the batch has run; the
//                        caller runs items itself (of any queued batch, the
//                        oldest first) while it waits, so a crew of no
//                        threads runs each batch inside v_Wait;
//   crew.v_SetPump(f, t) gives the waits a pump (null: none, the default):
//                        while v_Wait waits it calls f on its own thread,
//                        the one that drives the crew, never on the crew's,
//                        whenever t has passed since it started waiting or
//                        last called f: between the items it runs (it then
//                        claims one at a time) and on waking from its sleep
//                        at the latest after t. So a caller that serves its
//                        windows through f leaves them unserved for about t,
//                        or one item when an item takes longer.
// Tickets count from 1; each must be waited for once, and batches are
// waited for in the order they were started. What an item wrote is seen by
// the caller after v_Wait returns (the crew's lock orders it).
//
// Items take no error of the caller's thread with them: the sticky error is
// per thread (ErrorManager.h), so an item that can fail must keep what it
// needs of its error in its own data.
//
// Costs: a lock per claim of up to sn_Claim items; each thread's stack is
// sn_StackBytes of address space (items are short pieces of work that need
// little stack; the system's default, 8 MiB a thread, made a crew of one
// thread per processor reserve more than a cap on the address space of a
// small process allows on a machine of many processors). A thread the
// system cannot start is done without: n_GetThreads counts those started,
// and the waiting caller runs what they would have. The destructor waits for
// the batches still queued (without the pump) and stops the threads.
// sn_AvailableCores is the number of processors this process may run on
// (its affinity), at least 1. A crew is driven by one thread.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class QLX_BASIS_API CT_WorkerCrew
{
public:
  static constexpr unsigned sn_Claim = 4;
  static constexpr size_t sn_StackBytes = size_t{1} << 20;

  explicit CT_WorkerCrew(unsigned n_Threads);
  ~CT_WorkerCrew();
  CT_WorkerCrew(const CT_WorkerCrew&) = delete;
  CT_WorkerCrew& operator=(const CT_WorkerCrew&) = delete;

  uint64_t n_Start(unsigned n_Items, std::function<void(unsigned, unsigned)> f_Item);
  void v_Wait(uint64_t n_Ticket);
  void v_SetPump(std::function<void()> f_Pump, std::chrono::steady_clock::duration o_Every);
  unsigned n_GetThreads() const { return static_cast<unsigned>(m_an_Threads.size()); }

  static unsigned sn_AvailableCores();

private:
  struct st_Batch
  {
    uint64_t n_Ticket;
    unsigned n_Items;
    unsigned n_Next = 0;  // the first item not claimed
    unsigned n_Done = 0;
    std::function<void(unsigned, unsigned)> f_Item;
  };
  // Claims up to n_Claim items of the oldest batch with any left and runs
  // them; false when no batch has any (the lock is held on entry and on
  // return).
  bool b_RunSome(std::unique_lock<std::mutex>& ro_Lock, unsigned n_Member, unsigned n_Claim);
  void v_Work(unsigned n_Member);
  static void* spv_Start(void* pv_Start);

  std::mutex m_o_Lock;
  std::condition_variable m_o_Queued;  // a batch was queued, or the crew stops
  std::condition_variable m_o_Done;    // items finished
  std::deque<st_Batch> m_ao_Batches;   // started and not yet waited for
  uint64_t m_n_LastTicket = 0;
  bool m_b_Stop = false;
  std::vector<pthread_t> m_an_Threads;
  // The waits' pump and its period; the driving thread's alone.
  std::function<void()> m_f_Pump;
  std::chrono::steady_clock::duration m_o_PumpEvery{};
};
