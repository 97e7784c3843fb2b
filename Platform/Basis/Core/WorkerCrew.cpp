// CT_WorkerCrew (WorkerCrew.h).
#include "Platform/Basis/Core/WorkerCrew.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace
{
struct st_Start
{
  CT_WorkerCrew* pco_Crew;
  unsigned n_Member;
};
}  // namespace

CT_WorkerCrew::CT_WorkerCrew(unsigned n_Threads)
{
  m_an_Threads.reserve(n_Threads);
  pthread_attr_t so_Attributes;
  if (pthread_attr_init(&so_Attributes) != 0)
    return;
  pthread_attr_setstacksize(&so_Attributes, sn_StackBytes);
  for (unsigned n = 1; n <= n_Threads; ++n)
  {
    auto* pso = new st_Start{this, n};
    pthread_t n_Thread;
    if (pthread_create(&n_Thread, &so_Attributes, &spv_Start, pso) != 0)
    {
      delete pso;
      break;
    }
    m_an_Threads.push_back(n_Thread);
  }
  pthread_attr_destroy(&so_Attributes);
}

void* CT_WorkerCrew::spv_Start(void* pv_Start)
{
  const st_Start so = *static_cast<st_Start*>(pv_Start);
  delete static_cast<st_Start*>(pv_Start);
  so.pco_Crew->v_Work(so.n_Member);
  return nullptr;
}

CT_WorkerCrew::~CT_WorkerCrew()
{
  // An end before every batch was waited for is an error's: no windows are
  // served from it.
  m_f_Pump = nullptr;
  while (!m_ao_Batches.empty())
    v_Wait(m_ao_Batches.front().n_Ticket);
  {
    const std::lock_guard<std::mutex> o_Guard(m_o_Lock);
    m_b_Stop = true;
  }
  m_o_Queued.notify_all();
  for (const pthread_t n_Thread : m_an_Threads)
    pthread_join(n_Thread, nullptr);
}

uint64_t CT_WorkerCrew::n_Start(unsigned n_Items, std::function<void(unsigned, unsigned)> f_Item)
{
  uint64_t n_Ticket = 0;
  {
    const std::lock_guard<std::mutex> o_Guard(m_o_Lock);
    n_Ticket = ++m_n_LastTicket;
    m_ao_Batches.push_back(st_Batch{n_Ticket, n_Items, 0, 0, std::move(f_Item)});
  }
  m_o_Queued.notify_all();
  return n_Ticket;
}

bool CT_WorkerCrew::b_RunSome(std::unique_lock<std::mutex>& ro_Lock, unsigned n_Member, unsigned n_Claim)
{
  // Batches are few and deque elements never move while others are added
  // at the back, so the found batch stays put while the lock is let go.
  const auto it =
    std::find_if(m_ao_Batches.begin(), m_ao_Batches.end(), [](const st_Batch& ro) { return ro.n_Next < ro.n_Items; });
  if (it == m_ao_Batches.end())
    return false;
  st_Batch& ro = *it;
  const unsigned n_From = ro.n_Next;
  const unsigned n_To = std::min(ro.n_Items, n_From + n_Claim);
  ro.n_Next = n_To;
  ro_Lock.unlock();
  for (unsigned n = n_From; n < n_To; ++n)
    ro.f_Item(n, n_Member);
  ro_Lock.lock();
  ro.n_Done += n_To - n_From;
  if (ro.n_Done == ro.n_Items)
    m_o_Done.notify_all();
  return true;
}

void CT_WorkerCrew::v_Work(unsigned n_Member)
{
  std::unique_lock<std::mutex> o_Lock(m_o_Lock);
  for (;;)
  {
    if (b_RunSome(o_Lock, n_Member, sn_Claim))
      continue;
    if (m_b_Stop)
      return;
    m_o_Queued.wait(o_Lock);
  }
}

void CT_WorkerCrew::v_Wait(uint64_t n_Ticket)
{
  using t_Clock = std::chrono::steady_clock;
  // With a pump the caller claims one item at a time, so that it can pump
  // between any two.
  const unsigned n_Claim = m_f_Pump ? 1 : sn_Claim;
  t_Clock::time_point o_Pumped = t_Clock::now();
  std::unique_lock<std::mutex> o_Lock(m_o_Lock);
  for (;;)
  {
    const auto it = std::find_if(m_ao_Batches.begin(), m_ao_Batches.end(),
                                 [n_Ticket](const st_Batch& ro) { return ro.n_Ticket == n_Ticket; });
    if (it == m_ao_Batches.end())
      return;
    if (it->n_Done == it->n_Items)
    {
      // Only the front is ever waited for, so erasing it moves no batch
      // another thread is running.
      m_ao_Batches.erase(it);
      return;
    }
    if (m_f_Pump && t_Clock::now() - o_Pumped >= m_o_PumpEvery)
    {
      // Not under the lock: the crew goes on meanwhile.
      o_Lock.unlock();
      m_f_Pump();
      o_Pumped = t_Clock::now();
      o_Lock.lock();
      continue;
    }
    if (b_RunSome(o_Lock, 0, n_Claim))
      continue;
    if (m_f_Pump)
      m_o_Done.wait_until(o_Lock, o_Pumped + m_o_PumpEvery);
    else
      m_o_Done.wait(o_Lock);
  }
}

void CT_WorkerCrew::v_SetPump(std::function<void()> f_Pump, std::chrono::steady_clock::duration o_Every)
{
  m_f_Pump = std::move(f_Pump);
  m_o_PumpEvery = o_Every;
}

unsigned CT_WorkerCrew::sn_AvailableCores()
{
  cpu_set_t so_Set;
  CPU_ZERO(&so_Set);
  if (sched_getaffinity(0, sizeof so_Set, &so_Set) == 0)
    return std::max(CPU_COUNT(&so_Set), 1);
  return std::max(std::thread::hardware_concurrency(), 1u);
}
