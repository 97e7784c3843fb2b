/*
 * Tests pools from creation to destruction: default sizes, the setters and their limits, how pages
 * are added and given back, the refusal of bad pool pointers, lock holds, and destruction while a
 * pool is being created. Most expected sizes are sums of a 4096-byte header page and pages of
 * 16384 bytes. Tests usually hold their pool in st_PoolGuard, and a refusal is checked twice, by
 * the return value and by the codes the fixture's handler recorded. The last two tests manage
 * their pools by hand, since destruction is what they test.
 */
#include "Foundation/Memory/MemoryPool.h"
#include "Foundation/Memory/PoolLayoutInt.h"
#include "Foundation/Memory/PoolWalk.h"

#include "Foundation/Memory/tests/MemoryTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using Pool = MemoryTest;

// Destroys the pool when the test body is left, also when a failed ASSERT returns early. This
// happens before the fixture's TearDown, while the recording handler is still installed.
struct st_PoolGuard
{
  st_MemPool* pso;
  explicit st_PoolGuard(st_MemPool* pso_Pool) : pso(pso_Pool) {}
  ~st_PoolGuard()
  {
    // Destroying a null pool would itself report error 10, so a failed creation is skipped.
    if (pso)
      CT_MemPool::sb_DestroyPool(pso);
  }
};
}  // namespace

TEST_F(Pool, NewPoolHasTheDefaults)
{
  st_PoolGuard o(CT_MemPool::spso_CreatePool(0));
  ASSERT_NE(o.pso, nullptr);
  // The header page alone; block pages come with the first allocations.
  EXPECT_EQ(CT_MemPool::sn_GetPoolSize(o.pso), 4096u);
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(o.pso), 0u);
  st_PoolInfo so;
  ASSERT_TRUE(CT_PoolWalk::sb_GetPoolInfo(o.pso, nullptr, &so));
  EXPECT_EQ(so.n_Floor, 0x40000u);
  EXPECT_EQ(so.n_Ceiling, 0xFFFFFFFEu);
  EXPECT_EQ(so.n_PageSize, 16384u);
  EXPECT_EQ(so.n_SmallBlockSize, 256u);
  EXPECT_EQ(so.n_FixedBlockSize, 24u);
  // A quarter of the page size: 16384 / 4.
  EXPECT_EQ(o.pso->n_LargeBlockSize, 4096u);
  EXPECT_EQ(so.n_Kinds, 0u);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(Pool, PageSizeRounding)
{
  // Requests round up to 4 KB and stop at 0xFFFF, and the large block limit is a quarter of the
  // result: 5000 gives 8192 and 2048, while 32769 already gives 0xFFFF and 0x3FFF.
  struct
  {
    uint32_t n_Request, n_Stored, n_Large;
  } ao_Cases[] = {
    {5000, 8192, 2048},   {0x4000, 0x4000, 0x1000}, {1, 4096, 1024},
    {32768, 32768, 8192}, {32769, 0xFFFF, 0x3FFF},  {0x100000, 0xFFFF, 0x3FFF},
  };
  for (const auto& o_Case : ao_Cases)
  {
    st_PoolGuard o(CT_MemPool::spso_CreatePool(0));
    // The setter returns the previous size, here the default, not the one it stored.
    EXPECT_EQ(CT_MemPool::sn_SetPoolPageSize(o.pso, o_Case.n_Request), 16384u) << o_Case.n_Request;
    EXPECT_EQ(o.pso->n_PageSize, o_Case.n_Stored) << o_Case.n_Request;
    EXPECT_EQ(o.pso->n_LargeBlockSize, o_Case.n_Large) << o_Case.n_Request;
  }
  // Below the fixed block size + 32: refused, nothing changes.
  st_PoolGuard o(CT_MemPool::spso_CreateMemPool(12000, 0, 0));
  // 5000 would round to 8192, less than the 12032 that a block of 12000 needs.
  EXPECT_EQ(CT_MemPool::sn_SetPoolPageSize(o.pso, 5000), 0u);
  EXPECT_EQ(o.pso->n_PageSize, 16384u);
}

TEST_F(Pool, SettersRefuseWhatDoesNotFit)
{
  st_PoolGuard o(CT_MemPool::spso_CreatePool(0));
  EXPECT_TRUE(CT_MemPool::sb_SetPoolBlockSize(o.pso, 20));
  EXPECT_EQ(o.pso->n_FixedBlockSize, 24u);
  // 16353 + 32 is 16385, one byte more than a page holds.
  EXPECT_FALSE(CT_MemPool::sb_SetPoolBlockSize(o.pso, 16384 - 31));
  EXPECT_EQ(Codes(), std::vector<uint32_t>{3});
  ClearCodes();

  ASSERT_NE(CT_MemPool::spv_AllocFromMemPool(o.pso), nullptr);
  EXPECT_FALSE(CT_MemPool::sb_SetPoolBlockSize(o.pso, 32)) << "fixed once a fixed-size page exists";
  // This refusal shows only in the return value; no code is reported.
  EXPECT_TRUE(Codes().empty());

  EXPECT_TRUE(CT_MemPool::sb_SetPoolSmallBlockSize(o.pso, 1000));
  EXPECT_FALSE(CT_MemPool::sb_SetPoolSmallBlockSize(o.pso, 1001));
  EXPECT_EQ(Codes(), std::vector<uint32_t>{3});

  EXPECT_EQ(CT_MemPool::sn_SetPoolFloor(o.pso, 0x10000), 0x40000u);
  // 0xFFFFFFFF doubles as the failure value, so it is refused as a floor, while as a ceiling it is
  // cut to 0xFFFFFFFE.
  EXPECT_EQ(CT_MemPool::sn_SetPoolFloor(o.pso, 0xFFFFFFFF), cn_MemFailure);
  // The floor was lowered to 0x10000 just above, and 0x8000 is still less.
  EXPECT_EQ(CT_MemPool::sn_SetPoolCeiling(o.pso, 0x8000), cn_MemFailure) << "below the floor";
  uint32_t n_Size = CT_MemPool::sn_GetPoolSize(o.pso);
  EXPECT_EQ(CT_MemPool::sn_SetPoolCeiling(o.pso, n_Size - 1), cn_MemFailure) << "below the size";
  EXPECT_EQ(CT_MemPool::sn_SetPoolCeiling(o.pso, 0xFFFFFFFF), 0xFFFFFFFEu);
  EXPECT_EQ(o.pso->n_Ceiling, 0xFFFFFFFEu);
}

TEST_F(Pool, CeilingStopsNewPagesWithError7)
{
  st_PoolGuard o(CT_MemPool::spso_CreatePool(0));
  ASSERT_NE(CT_MemPool::spv_AllocFromPool(o.pso, 1000, 0), nullptr);
  uint32_t n_Size = CT_MemPool::sn_GetPoolSize(o.pso);
  // The floor must come down first: a ceiling below it is refused, and the default floor of 256 KB
  // is far above this pool's size.
  CT_MemPool::sn_SetPoolFloor(o.pso, 0);
  ASSERT_NE(CT_MemPool::sn_SetPoolCeiling(o.pso, n_Size), cn_MemFailure);
  // Above the large block limit of 4096, so it needs a page of its own, which the ceiling forbids.
  EXPECT_EQ(CT_MemPool::spv_AllocFromPool(o.pso, 10000, 0), nullptr);
  ASSERT_FALSE(Codes().empty());
  EXPECT_EQ(Codes()[0], 7u);
  EXPECT_EQ(CT_MemPool::sn_GetPoolSize(o.pso), n_Size);
  EXPECT_NE(CT_MemPool::spv_AllocFromPool(o.pso, 1000, 0), nullptr) << "room left in the medium page";
}

TEST_F(Pool, EmptyPagesStayWhileThePoolIsBelowItsFloor)
{
  st_PoolGuard o(CT_MemPool::spso_CreatePool(0));
  void* apv[30];
  // Five blocks of 3000 fit in a page of 16384, so 30 blocks fill six pages. With the header page
  // the pool is 102400 bytes, well under its floor of 262144.
  for (void*& pv : apv)
    pv = CT_MemPool::spv_AllocFromPool(o.pso, 3000, 0);  // six medium pages
  uint32_t n_Size = CT_MemPool::sn_GetPoolSize(o.pso);
  for (void* pv : apv)
    EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pv));
  EXPECT_EQ(CT_MemPool::sn_GetPoolSize(o.pso), n_Size) << "below 256 KB nothing goes back";
  EXPECT_EQ(CT_MemPool::sn_ShrinkPool(o.pso), 0u);

  // Pages go back while the pool stays 64 KB above its floor.
  CT_MemPool::sn_SetPoolFloor(o.pso, 0);
  uint32_t n_Freed = CT_MemPool::sn_ShrinkPool(o.pso);
  // From 102400 the size falls to 86016, 69632 and 53248. The last is below 64 KB, so the other
  // three empty pages stay.
  EXPECT_EQ(n_Freed, 3u * 16384u);
  EXPECT_EQ(CT_MemPool::sn_GetPoolSize(o.pso), n_Size - n_Freed);
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(o.pso));
}

TEST_F(Pool, PreallocationAddsPagesAndKeepsTheSearchStart)
{
  st_PoolGuard o(CT_MemPool::spso_CreateMemPool(380, 0, 0));
  // 40000 bytes take three pages of 16384, and the answer is the amount really added.
  EXPECT_EQ(CT_MemPool::sn_PreallocatePool(o.pso, 40000, CT_MemPool::sn_FixedPages), 49152u);
  EXPECT_EQ(CT_MemPool::sn_PreallocatePool(o.pso, 1, CT_MemPool::sn_VariablePages), 16384u);
  // 3 is not accepted as a kind of page. This refusal and the one for a pool without a fixed block
  // size report a single code 4 between them.
  EXPECT_EQ(CT_MemPool::sn_PreallocatePool(o.pso, 1, 3), cn_MemFailure);
  st_PoolGuard o_NoFixed(CT_MemPool::spso_CreateMemPool(0, 0, 0));
  EXPECT_EQ(CT_MemPool::sn_PreallocatePool(o_NoFixed.pso, 1, CT_MemPool::sn_FixedPages), cn_MemFailure);
  EXPECT_EQ(Codes(), std::vector<uint32_t>{4});
  // A fixed-size pool with a count preallocates count * size bytes.
  st_PoolGuard o_Counted(CT_MemPool::spso_CreateMemPool(100, 200, 0));
  // 200 blocks of 100 bytes are 20000 bytes, hence two pages beside the header page.
  EXPECT_EQ(CT_MemPool::sn_GetPoolSize(o_Counted.pso), 4096u + 2 * 16384u);
}

TEST_F(Pool, ManyPagesGrowTheDescriptorStore)
{
  st_PoolGuard o(CT_MemPool::spso_CreatePool(0));
  std::vector<void*> apv;
  for (int i = 0; i < 600; ++i)  // one large page each: descriptors beyond the header page
    apv.push_back(CT_MemPool::spv_AllocFromPool(o.pso, 5000, 0));
  for (void* pv : apv)
    ASSERT_NE(pv, nullptr);
  // A block of 5000 gets a page of 8192. What remains after taking off 600 of these is the header
  // page and the added descriptor memory.
  uint32_t n_Grown = CT_MemPool::sn_GetPoolSize(o.pso) - 600u * 8192u;
  EXPECT_GT(n_Grown, 4096u) << "descriptor memory counts in the size";
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(o.pso));
  for (void* pv : apv)
    EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pv));
  // All 600 large pages went back, but the memory for descriptors is kept.
  EXPECT_EQ(CT_MemPool::sn_GetPoolSize(o.pso), n_Grown);
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(o.pso), 0u);
}

TEST_F(Pool, BadPoolPointersGiveError10WithoutBeingRead)
{
  int i_NotAPool = 0;
  // Three kinds of bad pointer: null, readable memory that is no pool, and a low address that was
  // never handed out as one.
  st_MemPool* apso_Bad[] = {nullptr, reinterpret_cast<st_MemPool*>(&i_NotAPool),
                            reinterpret_cast<st_MemPool*>(0x10000)};
  for (st_MemPool* pso : apso_Bad)
  {
    ClearCodes();
    EXPECT_FALSE(CT_MemPool::sb_DestroyPool(pso));
    EXPECT_EQ(CT_MemPool::spv_AllocFromPool(pso, 10, 0), nullptr);
    EXPECT_EQ(CT_MemPool::spv_AllocFromMemPool(pso), nullptr);
    EXPECT_EQ(CT_MemPool::sn_GetPoolSize(pso), cn_MemFailure);
    // One code 10 from each of the four calls above, in order.
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{10, 10, 10, 10}));
  }
  st_MemPool* pso_Dead = CT_MemPool::spso_CreatePool(0);
  ASSERT_TRUE(CT_MemPool::sb_DestroyPool(pso_Dead));
  ClearCodes();
  // The address was a pool until a moment ago; a destroyed pool must be refused like any other bad
  // pointer.
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(pso_Dead), cn_MemFailure);
  EXPECT_EQ(Codes(), std::vector<uint32_t>{10});
}

TEST_F(Pool, LockHoldsNestAndUnlockRefusesWhatIsNotHeld)
{
  st_PoolGuard o(CT_MemPool::spso_CreatePool(CT_MemPool::sn_Serialise));
  EXPECT_FALSE(CT_MemPool::sb_UnlockPool(o.pso));
  EXPECT_TRUE(CT_MemPool::sb_LockPool(o.pso));
  EXPECT_TRUE(CT_MemPool::sb_LockPool(o.pso));
  void* pv = CT_MemPool::spv_AllocFromPool(o.pso, 10, 0);  // nests inside the holds
  std::atomic<bool> b_Got{false};
  // Blocks until both holds are given back, so it can be joined only after the two unlocks.
  std::thread o_Other([&] {
    CT_MemPool::spv_AllocFromPool(o.pso, 10, 0);
    b_Got = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(b_Got) << "another thread waits while the holds last";
  EXPECT_TRUE(CT_MemPool::sb_UnlockPool(o.pso));
  EXPECT_TRUE(CT_MemPool::sb_UnlockPool(o.pso));
  o_Other.join();
  EXPECT_TRUE(b_Got);
  EXPECT_FALSE(CT_MemPool::sb_UnlockPool(o.pso));
  CT_MemPool::sb_FreeBlock(pv);

  st_PoolGuard o_Plain(CT_MemPool::spso_CreatePool(0));
  // A pool created without sn_Serialise accepts the lock call but keeps no hold, so the unlock
  // finds nothing to release.
  EXPECT_TRUE(CT_MemPool::sb_LockPool(o_Plain.pso));
  EXPECT_FALSE(CT_MemPool::sb_UnlockPool(o_Plain.pso));
}

TEST_F(Pool, DestructionWaitsForCreationsAtMostASecondThenIsQueued)
{
  // A short creation: the destruction waits for it and happens at once.
  st_MemPool* pso = CT_MemPool::spso_CreatePool(0);
  // Stands for a creation in progress on this thread. The destruction must run on another thread,
  // because from inside a creation it is queued at once instead of waiting, as the next test
  // shows.
  CT_PoolCore::sv_TestingOnlyEnterPoolCreation();
  std::atomic<bool> b_Done{false};
  std::thread o_Destroyer([&] {
    EXPECT_TRUE(CT_MemPool::sb_DestroyPool(pso));
    b_Done = true;
  });
  // Well short of the one second after which the destruction would give up waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(b_Done) << "waits for the creation";
  CT_PoolCore::sv_TestingOnlyLeavePoolCreation();
  o_Destroyer.join();
  EXPECT_FALSE(CT_PoolCore::sb_IsPool(pso));

  // A creation that outlasts the second: the destruction is queued, the call
  // answers true, and the pool goes when the creation ends.
  pso = CT_MemPool::spso_CreatePool(0);
  CT_PoolCore::sv_TestingOnlyEnterPoolCreation();
  auto o_Start = std::chrono::steady_clock::now();
  // The join returns while the creation is still open, so the call has ended by its time limit;
  // three seconds leave room for a slow machine.
  std::thread([&] { EXPECT_TRUE(CT_MemPool::sb_DestroyPool(pso)); }).join();
  EXPECT_LT(std::chrono::steady_clock::now() - o_Start, std::chrono::seconds(3)) << "no wait without limit";
  EXPECT_TRUE(CT_PoolCore::sb_IsPool(pso)) << "queued";
  CT_PoolCore::sv_TestingOnlyLeavePoolCreation();
  EXPECT_FALSE(CT_PoolCore::sb_IsPool(pso)) << "the last creator finished it";
}

TEST_F(Pool, DestructionFromInsideACreationIsQueuedUntilItEnds)
{
  st_MemPool* pso = CT_MemPool::spso_CreatePool(0);
  CT_PoolCore::sv_TestingOnlyEnterPoolCreation();
  // Waiting here would be waiting for this very thread to leave the creation, so the call answers
  // true without destroying anything yet.
  EXPECT_TRUE(CT_MemPool::sb_DestroyPool(pso)) << "queued";
  EXPECT_TRUE(CT_PoolCore::sb_IsPool(pso)) << "not destroyed yet";
  // The pool is still valid while queued, so a second request is no error and must not lead to a
  // second destruction.
  EXPECT_TRUE(CT_MemPool::sb_DestroyPool(pso)) << "queued once only";
  CT_PoolCore::sv_TestingOnlyLeavePoolCreation();
  EXPECT_FALSE(CT_PoolCore::sb_IsPool(pso)) << "the last creator finished it";
}
