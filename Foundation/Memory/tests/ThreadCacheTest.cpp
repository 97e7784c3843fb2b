// The per-thread caches of the serialised pools: a second free of a cached
// block is still refused, diagnostics see cached blocks as free even while
// their thread lives, a thread's exit gives its caches back, and a pool's
// destruction leaves no cache pointing into it. Run under ThreadSanitizer
// as well.
#include "Foundation/Memory/ClassPool.h"
#include "Foundation/Memory/Heap.h"
#include "Foundation/Memory/MemoryPool.h"
#include "Foundation/Memory/PoolWalk.h"

#include "Foundation/Memory/tests/MemoryTestSupport.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{
class CT_CachedPooled
{
  QLX_CLASS_POOL
public:
  uint64_t an_Data[5] = {};
};
QLX_DEFINE_CLASS_POOL(CT_CachedPooled, 64)

// The caches serve only once the process has had a second thread.
class ThreadCache : public MemoryTestWith<0>
{
protected:
  void SetUp() override
  {
    MemoryTestWith<0>::SetUp();
    CT_Heap::sv_TestingOnlyForceOneProcessor(false);
    std::thread([] {}).join();
  }
};

// A thread that runs the steps it is given, one at a time, and lives until
// the object goes: its caches stay while the test looks at the pools.
class CT_Helper
{
public:
  CT_Helper() : o_Thread([this] { v_Run(); }) {}
  ~CT_Helper()
  {
    v_Do(nullptr);
    o_Thread.join();
  }
  // Runs f on the helper thread and waits for it; null ends the thread.
  void v_Do(std::function<void()> f)
  {
    std::unique_lock<std::mutex> o_Hold(o_Lock);
    b_Quit = !f;
    o_Step = std::move(f);
    b_Pending = true;
    o_Changed.notify_all();
    o_Changed.wait(o_Hold, [this] { return !b_Pending || b_Quit; });
  }

private:
  void v_Run()
  {
    std::unique_lock<std::mutex> o_Hold(o_Lock);
    for (;;)
    {
      o_Changed.wait(o_Hold, [this] { return b_Pending; });
      if (b_Quit)
        return;
      o_Step();
      b_Pending = false;
      o_Changed.notify_all();
    }
  }
  std::mutex o_Lock;
  std::condition_variable o_Changed;
  std::function<void()> o_Step;
  bool b_Pending = false;
  bool b_Quit = false;
  std::thread o_Thread;
};

struct st_Kind
{
  const char* qcz_Name;
  void* (*pf_Alloc)(st_MemPool*);
  bool (*pf_Free)(void*);
};

st_MemPool* spso_SerialisedPool()
{
  return CT_MemPool::spso_CreateMemPool(40, 0, CT_MemPool::sn_Serialise);
}

const st_Kind sao_Kinds[] = {
  {"small block of a serialised pool", [](st_MemPool* pso) { return CT_MemPool::spv_AllocFromPool(pso, 40, 0); },
   CT_MemPool::sb_FreeBlock},
  {"fixed-size block of a serialised pool", [](st_MemPool* pso) { return CT_MemPool::spv_AllocFromMemPool(pso); },
   CT_MemPool::sb_FreeToMemPool},
  {"medium block of a serialised pool", [](st_MemPool* pso) { return CT_MemPool::spv_AllocFromPool(pso, 1000, 0); },
   CT_MemPool::sb_FreeBlock},
  {"small block of the default heap", [](st_MemPool*) { return CT_Heap::spv_Malloc(40); }, CT_MemPool::sb_FreeBlock},
  {"medium block of the default heap", [](st_MemPool*) { return CT_Heap::spv_Malloc(3000); }, CT_MemPool::sb_FreeBlock},
};
}  // namespace

TEST_F(ThreadCache, ASecondFreeOfACachedBlockIsRefused)
{
  st_MemPool* pso_Pool = spso_SerialisedPool();
  ASSERT_NE(pso_Pool, nullptr);
  for (const st_Kind& o : sao_Kinds)
  {
    SCOPED_TRACE(o.qcz_Name);
    ClearCodes();
    void* pv = o.pf_Alloc(pso_Pool);
    void* pv_Kept = o.pf_Alloc(pso_Pool);
    ASSERT_NE(pv, nullptr);
    EXPECT_TRUE(o.pf_Free(pv));
    EXPECT_TRUE(Codes().empty());
    EXPECT_FALSE(o.pf_Free(pv));
    EXPECT_EQ(Codes(), std::vector<uint32_t>{14});
    // The block went back once: two allocations give two blocks.
    void* pv_First = o.pf_Alloc(pso_Pool);
    void* pv_Second = o.pf_Alloc(pso_Pool);
    EXPECT_NE(pv_First, pv_Second);
    EXPECT_NE(pv_First, pv_Kept);
    EXPECT_NE(pv_Second, pv_Kept);
    for (void* pv_Done : {pv_First, pv_Second, pv_Kept})
      EXPECT_TRUE(o.pf_Free(pv_Done));
    EXPECT_EQ(Codes(), std::vector<uint32_t>{14});
  }
  // A pooled object deleted twice.
  ClearCodes();
  CT_CachedPooled* po = new CT_CachedPooled;
  delete po;
  CT_ClassPool::sv_Delete(po);
  EXPECT_EQ(Codes(), std::vector<uint32_t>{14});
  CT_CachedPooled* po_A = new CT_CachedPooled;
  CT_CachedPooled* po_B = new CT_CachedPooled;
  EXPECT_NE(po_A, po_B);
  delete po_A;
  delete po_B;
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso_Pool));
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(CT_CachedPooled::spso_Pool));
  CT_MemPool::sb_DestroyPool(pso_Pool);
}

// Another thread's cached blocks: the count, the pointer check, the walk and
// the size query all see them free while that thread still lives, and the
// thread goes on using its cache afterwards.
TEST_F(ThreadCache, DiagnosticsSeeAnotherThreadsCachedBlocksFree)
{
  st_MemPool* pso_Pool = spso_SerialisedPool();
  ASSERT_NE(pso_Pool, nullptr);
  CT_Helper o_Helper;
  std::vector<void*> apv;
  o_Helper.v_Do([&] {
    for (int i = 0; i < 20; ++i)
    {
      apv.push_back(CT_MemPool::spv_AllocFromPool(pso_Pool, 24 + i % 3 * 40, 0));
      apv.push_back(CT_MemPool::spv_AllocFromPool(pso_Pool, 300 + i % 4 * 900, 0));
      apv.push_back(CT_MemPool::spv_AllocFromMemPool(pso_Pool));
    }
    for (void* pv : apv)
      CT_MemPool::sb_FreeBlock(pv);
  });
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(pso_Pool), 0u);
  std::set<void*> ao_Free;
  st_PoolWalk so_Walk;
  while (CT_PoolWalk::si_WalkPool(pso_Pool, &so_Walk) == 1)
  {
    EXPECT_EQ(so_Walk.n_InUse, 0u) << so_Walk.pv_Entry;
    ao_Free.insert(so_Walk.pv_Entry);
  }
  // Freed medium blocks merge with their free neighbours: only the small and
  // fixed-size ones keep their own entries.
  for (size_t i = 0; i < apv.size(); i += 3)
    for (void* pv : {apv[i], apv[i + 2]})
    {
      EXPECT_EQ(ao_Free.count(pv), 1u) << pv;
      EXPECT_EQ(CT_PoolWalk::si_CheckPointer(pso_Pool, pv), -1) << pv;
    }
  ClearCodes();
  EXPECT_EQ(CT_MemPool::sn_GetBlockSize(apv[0]), cn_MemFailure);
  EXPECT_EQ(Codes(), std::vector<uint32_t>{14});
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso_Pool));

  // The helper's cache was taken from it; it allocates and frees on.
  std::vector<void*> apv_Again;
  o_Helper.v_Do([&] {
    for (int i = 0; i < 40; ++i)
      apv_Again.push_back(CT_MemPool::spv_AllocFromMemPool(pso_Pool));
  });
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(pso_Pool), 40u);
  EXPECT_EQ(std::set<void*>(apv_Again.begin(), apv_Again.end()).size(), 40u);
  o_Helper.v_Do([&] {
    for (void* pv : apv_Again)
      CT_MemPool::sb_FreeBlock(pv);
  });
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(pso_Pool), 0u);
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso_Pool));
  CT_MemPool::sb_DestroyPool(pso_Pool);
}

// A thread that ends gives its cached blocks back to their pool: the next
// allocation on another thread gets the block it freed last, from the pool.
TEST_F(ThreadCache, AThreadsExitGivesItsCacheBack)
{
  st_MemPool* pso_Pool = spso_SerialisedPool();
  ASSERT_NE(pso_Pool, nullptr);
  void* pv_Last = nullptr;
  std::thread([&] {
    std::vector<void*> apv;
    for (int i = 0; i < 10; ++i)
      apv.push_back(CT_MemPool::spv_AllocFromMemPool(pso_Pool));
    for (void* pv : apv)
      CT_MemPool::sb_FreeToMemPool(pv);
    pv_Last = apv.back();
  }).join();
  EXPECT_EQ(CT_MemPool::spv_AllocFromMemPool(pso_Pool), pv_Last);
  CT_MemPool::sb_DestroyPool(pso_Pool);
}

// A pool destroyed while another thread has a cache of it: that thread's
// cache forgets the pool's blocks, and serves the next pool that takes the
// same place.
TEST_F(ThreadCache, ADestroyedPoolLeavesNoCachedBlocks)
{
  CT_Helper o_Helper;
  for (int i_Round = 0; i_Round < 3; ++i_Round)
  {
    st_MemPool* pso_Pool = spso_SerialisedPool();
    ASSERT_NE(pso_Pool, nullptr);
    std::vector<void*> apv;
    o_Helper.v_Do([&] {
      for (int i = 0; i < 30; ++i)
        apv.push_back(i % 2 ? CT_MemPool::spv_AllocFromMemPool(pso_Pool)
                            : CT_MemPool::spv_AllocFromPool(pso_Pool, 100, 0));
      for (void* pv : apv)
        EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pv));
    });
    EXPECT_TRUE(CT_MemPool::sb_DestroyPool(pso_Pool));
  }
  st_MemPool* pso_Pool = spso_SerialisedPool();
  o_Helper.v_Do([&] {
    void* pv = CT_MemPool::spv_AllocFromMemPool(pso_Pool);
    EXPECT_NE(pv, nullptr);
    std::memset(pv, 0x5A, 40);
    EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pv));
  });
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(pso_Pool), 0u);
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso_Pool));
  EXPECT_TRUE(Codes().empty());
  CT_MemPool::sb_DestroyPool(pso_Pool);
}

// Threads allocate and free each other's blocks of one pool through their
// caches while another thread keeps taking the caches back for the check,
// the count and the walk: every block has one owner at a time.
TEST_F(ThreadCache, ThreadsShareAPoolWhileDiagnosticsTakeTheirCaches)
{
  st_MemPool* pso_Pool = spso_SerialisedPool();
  ASSERT_NE(pso_Pool, nullptr);
  constexpr int si_Threads = 4;
  constexpr int si_Rounds = 20000;
  std::mutex o_Lock;
  std::vector<uint64_t*> apn_Shared;
  std::atomic<int> i_Bad{0};
  std::atomic<bool> b_Done{false};
  auto v_Worker = [&](int i_Thread) {
    uint32_t n_Seed = static_cast<uint32_t>(i_Thread) + 1;
    for (int i = 0; i < si_Rounds; ++i)
    {
      n_Seed = n_Seed * 1103515245u + 12345u;
      size_t n_Bytes = n_Seed & 0x200 ? 8 + (n_Seed >> 20) % 200 : 257 + (n_Seed >> 20) % 3800;
      uint64_t* pn = static_cast<uint64_t*>(n_Seed & 0x100 ? CT_MemPool::spv_AllocFromMemPool(pso_Pool)
                                                           : CT_MemPool::spv_AllocFromPool(pso_Pool, n_Bytes, 0));
      if (!pn)
      {
        ++i_Bad;
        continue;
      }
      pn[0] = reinterpret_cast<uintptr_t>(pn);
      uint64_t* pn_Other = nullptr;
      {
        std::lock_guard<std::mutex> o_Hold(o_Lock);
        apn_Shared.push_back(pn);
        if (apn_Shared.size() > 300)
        {
          size_t n_At = (n_Seed >> 8) % apn_Shared.size();
          pn_Other = apn_Shared[n_At];
          apn_Shared[n_At] = apn_Shared.back();
          apn_Shared.pop_back();
        }
      }
      if (pn_Other)
      {
        i_Bad += pn_Other[0] != reinterpret_cast<uintptr_t>(pn_Other);
        i_Bad += CT_MemPool::sb_FreeBlock(pn_Other) ? 0 : 1;
      }
    }
  };
  std::thread o_Checker([&] {
    while (!b_Done.load())
    {
      i_Bad += CT_PoolWalk::sb_CheckPool(pso_Pool) ? 0 : 1;
      i_Bad += CT_MemPool::sn_GetPoolCount(pso_Pool) == cn_MemFailure;
      st_PoolWalk so{};
      for (int i = 0; i < 50 && CT_PoolWalk::si_WalkPool(pso_Pool, &so) == 1; ++i)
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
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(pso_Pool), apn_Shared.size());
  for (uint64_t* pn : apn_Shared)
    EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pn));
  EXPECT_EQ(i_Bad.load(), 0);
  EXPECT_TRUE(Codes().empty());
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(pso_Pool), 0u);
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso_Pool));
  CT_MemPool::sb_DestroyPool(pso_Pool);
}
