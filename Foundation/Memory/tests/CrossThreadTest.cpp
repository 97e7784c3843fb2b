// Eight threads allocate from their default pools and free each other's
// blocks, in the one-processor mode so that busy pools are passed over and
// frees into busy pools are deferred. Run under ThreadSanitizer as well.
#include "Foundation/Memory/ClassPool.h"
#include "Foundation/Memory/Heap.h"
#include "Foundation/Memory/MemoryPool.h"
#include "Foundation/Memory/PoolWalk.h"

#include "Foundation/Memory/tests/MemoryTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace
{
using CrossThread = MemoryTestWith<eo_OneProcessor>;

class CT_CrossThreadPooled
{
  QLX_CLASS_POOL
public:
  uint64_t an_Data[6] = {};
};
QLX_DEFINE_CLASS_POOL(CT_CrossThreadPooled, 64)

struct st_Handed
{
  uint8_t* pn;
  size_t n_Bytes;
  uint8_t n_Fill;
};
}  // namespace

TEST_F(CrossThread, EightThreadsFreeEachOthersBlocks)
{
  constexpr int si_Threads = 8;
  constexpr int si_Rounds = 6000;
  std::mutex o_Lock;
  std::vector<st_Handed> ao_Shared;
  std::atomic<int> i_Bad{0};

  auto v_Worker = [&](int i_Thread) {
    std::mt19937 o_Random(i_Thread + 1);
    for (int i = 0; i < si_Rounds; ++i)
    {
      uint32_t n = o_Random() % 100;
      size_t n_Bytes = n < 70 ? o_Random() % 200 : n < 97 ? 300 + o_Random() % 3000 : 5000 + o_Random() % 20000;
      uint8_t n_Fill = static_cast<uint8_t>(o_Random());
      uint8_t* pn = static_cast<uint8_t*>(i % 2 ? CT_Heap::spv_Malloc(n_Bytes) : CT_Heap::spv_New(n_Bytes));
      std::memset(pn, n_Fill, n_Bytes);
      st_Handed so_Other{nullptr, 0, 0};
      {
        std::lock_guard<std::mutex> o_Guard(o_Lock);
        ao_Shared.push_back({pn, n_Bytes, n_Fill});
        if (ao_Shared.size() > 64)
        {
          size_t n_At = o_Random() % ao_Shared.size();
          so_Other = ao_Shared[n_At];
          ao_Shared[n_At] = ao_Shared.back();
          ao_Shared.pop_back();
        }
      }
      if (so_Other.pn)
      {
        for (size_t k = 0; k < so_Other.n_Bytes; ++k)
          if (so_Other.pn[k] != so_Other.n_Fill)
          {
            ++i_Bad;
            break;
          }
        CT_Heap::sv_Free(so_Other.pn);
      }
    }
  };
  std::vector<std::thread> ao_Threads;
  for (int i = 0; i < si_Threads; ++i)
    ao_Threads.emplace_back(v_Worker, i);
  for (std::thread& o : ao_Threads)
    o.join();
  for (const st_Handed& so : ao_Shared)
    CT_Heap::sv_Free(so.pn);

  EXPECT_EQ(i_Bad.load(), 0) << "a block was handed to two owners";
  EXPECT_TRUE(Codes().empty());
  EXPECT_EQ(CT_Heap::si_HeapCheck(), -2);
  // What stays in use is at most the newest deferred block of each pool.
  int i_Pools = 0;
  uint32_t n_InUse = 0;
  st_PoolInfo so;
  for (int i = CT_PoolWalk::si_FirstPoolInfo(&so); i == 1; i = CT_PoolWalk::si_NextPoolInfo(&so))
  {
    ++i_Pools;
    n_InUse += CT_MemPool::sn_GetPoolCount(so.pso_Pool);
  }
  EXPECT_LE(n_InUse, static_cast<uint32_t>(i_Pools));
}

// Objects of a pooled class are made on one thread and deleted on another
// while a third walks and checks the class's pool (its lock keeps them apart).
TEST_F(CrossThread, ClassPoolObjectsChangeThreads)
{
  constexpr int si_Threads = 4;
  constexpr int si_Rounds = 20000;
  std::mutex o_Lock;
  std::vector<CT_CrossThreadPooled*> apo_Shared;
  std::atomic<int> i_Bad{0};
  std::atomic<bool> b_Done{false};

  auto v_Worker = [&](int i_Thread) {
    std::mt19937 o_Random(i_Thread + 1);
    for (int i = 0; i < si_Rounds; ++i)
    {
      CT_CrossThreadPooled* po = new CT_CrossThreadPooled;
      for (uint64_t& n : po->an_Data)
        n = reinterpret_cast<uintptr_t>(po);
      CT_CrossThreadPooled* po_Other = nullptr;
      {
        std::lock_guard<std::mutex> o_Guard(o_Lock);
        apo_Shared.push_back(po);
        if (apo_Shared.size() > 200)
        {
          size_t n_At = o_Random() % apo_Shared.size();
          po_Other = apo_Shared[n_At];
          apo_Shared[n_At] = apo_Shared.back();
          apo_Shared.pop_back();
        }
      }
      if (po_Other)
      {
        for (uint64_t n : po_Other->an_Data)
          i_Bad += n != reinterpret_cast<uintptr_t>(po_Other);
        delete po_Other;
      }
    }
  };
  std::thread o_Checker([&] {
    while (!b_Done.load())
    {
      i_Bad += CT_PoolWalk::sb_CheckPool(CT_CrossThreadPooled::spso_Pool) ? 0 : 1;
      st_PoolWalk so{};
      while (CT_PoolWalk::si_WalkPool(CT_CrossThreadPooled::spso_Pool, &so) == 1)
      {
      }
    }
  });
  std::vector<std::thread> ao_Threads;
  for (int i = 0; i < si_Threads; ++i)
    ao_Threads.emplace_back(v_Worker, i);
  for (std::thread& o : ao_Threads)
    o.join();
  b_Done = true;
  o_Checker.join();
  for (CT_CrossThreadPooled* po : apo_Shared)
    delete po;

  EXPECT_EQ(i_Bad.load(), 0);
  EXPECT_TRUE(Codes().empty());
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(CT_CrossThreadPooled::spso_Pool), 0u);
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(CT_CrossThreadPooled::spso_Pool));
}

// The diagnostics look pages and pools up while another thread gives them
// back: every answer is a sound one, and nothing is read that is gone.
TEST_F(CrossThread, DiagnosticsRunWhilePoolsAndLargeBlocksComeAndGo)
{
  std::atomic<void*> apv_Published[2] = {};
  std::atomic<bool> b_Done{false};
  std::thread o_Churn([&] {
    for (int i = 0; i < 10000; ++i)
    {
      st_MemPool* pso = CT_MemPool::spso_CreatePool(CT_MemPool::sn_Serialise);
      void* pv_Large = CT_MemPool::spv_AllocFromPool(pso, 20000 + (i % 3) * 70000, 0);
      void* pv_Small = CT_MemPool::spv_AllocFromPool(pso, 40, 0);
      apv_Published[0].store(pv_Large);
      apv_Published[1].store(pv_Small);
      CT_MemPool::sb_FreeBlock(pv_Large);
      if (i % 2)
        CT_MemPool::sb_FreeBlock(pv_Small);
      CT_MemPool::sb_DestroyPool(pso);
    }
    b_Done = true;
  });
  CT_MemError::spf_SetMemErrorHandler(nullptr);  // error 14 is an expected answer here
  size_t n_Rounds = 0;
  while (!b_Done)
  {
    for (std::atomic<void*>& apv : apv_Published)
    {
      int i = CT_PoolWalk::si_CheckPointer(nullptr, apv.load());
      EXPECT_TRUE(i == 1 || i == -1 || i == 0) << i;
      st_PoolInfo so;
      CT_PoolWalk::sb_GetPoolInfo(nullptr, apv.load(), &so);
    }
    st_PoolInfo so_Info;
    for (int i = CT_PoolWalk::si_FirstPoolInfo(&so_Info); i == 1; i = CT_PoolWalk::si_NextPoolInfo(&so_Info))
    {
    }
    ++n_Rounds;
    // Destructions take the gate that each diagnostic holds shared: leave
    // them room, as callers that are not a loop like this one do.
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  o_Churn.join();
  EXPECT_GT(n_Rounds, 0u);
}
