#include "Foundation/Memory/ClassPool.h"
#include "Foundation/Memory/Heap.h"
#include "Foundation/Memory/PoolLayoutInt.h"
#include "Foundation/Memory/PoolWalk.h"

#include "Foundation/Memory/tests/MemoryTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

using namespace MemoryLayout;

namespace
{
using Heap = MemoryTest;

class CT_Pooled
{
  QLX_CLASS_POOL
public:
  virtual ~CT_Pooled() = default;
  uint64_t an_Data[5] = {1, 2, 3, 4, 5};
};
QLX_DEFINE_CLASS_POOL(CT_Pooled, 32)

// Larger than its base and without a pool of its own.
class CT_Bigger : public CT_Pooled
{
public:
  char ac_More[500] = {};
};

st_MemPool* spso_PoolOf(const void* pv)
{
  return spso_PageOf(pv)->pso_Pool;
}

// Lowers the default pool's ceiling to its size so that the next large
// request fails; the returned value restores it.
uint32_t sn_CapDefaultPool()
{
  st_MemPool* pso = CT_Heap::spso_GetDefaultPool();
  CT_MemPool::sn_SetPoolFloor(pso, 0);
  return CT_MemPool::sn_SetPoolCeiling(pso, CT_MemPool::sn_GetPoolSize(pso));
}
void sv_UncapDefaultPool()
{
  CT_MemPool::sn_SetPoolCeiling(CT_Heap::spso_GetDefaultPool(), 0xFFFFFFFE);
}

int si_NewHandlerCalls = 0;
void sv_UncappingNewHandler()
{
  ++si_NewHandlerCalls;
  sv_UncapDefaultPool();
}
}  // namespace

TEST_F(Heap, MallocFamilyContracts)
{
  void* pv_Zero = CT_Heap::spv_Malloc(0);
  ASSERT_NE(pv_Zero, nullptr);
  EXPECT_EQ(CT_Heap::sn_MSize(pv_Zero), 4u);
  EXPECT_EQ(CT_Heap::sn_MSize(CT_Heap::spv_Malloc(10)), 12u) << "usable 15, rounded down to 4";

  uint8_t* pn_Calloc = static_cast<uint8_t*>(CT_Heap::spv_Calloc(0, 100));
  ASSERT_NE(pn_Calloc, nullptr);
  EXPECT_EQ(CT_Heap::sn_MSize(pn_Calloc), 4u);
  uint8_t* pn_Array = static_cast<uint8_t*>(CT_Heap::spv_Calloc(300, 10));
  for (int i = 0; i < 3000; ++i)
    ASSERT_EQ(pn_Array[i], 0);
  EXPECT_EQ(CT_Heap::spv_Calloc(SIZE_MAX / 2, 3), nullptr) << "count * size overflows";
  EXPECT_EQ(CT_Heap::spv_Calloc(0x100000000ull, 0x100000000ull), nullptr);

  uint8_t* pn = static_cast<uint8_t*>(CT_Heap::spv_Realloc(nullptr, 50));
  ASSERT_NE(pn, nullptr);
  std::memset(pn, 0x3C, 50);
  pn = static_cast<uint8_t*>(CT_Heap::spv_Realloc(pn, 5000));
  ASSERT_NE(pn, nullptr);
  EXPECT_EQ(pn[49], 0x3C);
  st_MemPool* pso = spso_PoolOf(pn);
  uint32_t n_Count = CT_MemPool::sn_GetPoolCount(pso);
  EXPECT_EQ(CT_Heap::spv_Realloc(pn, 0), nullptr);
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(pso), n_Count - 1) << "realloc to 0 frees";

  void* pv_Small = CT_Heap::spv_Malloc(20);
  EXPECT_EQ(CT_Heap::spv_Expand(pv_Small, 16), pv_Small);
  EXPECT_EQ(CT_Heap::spv_Expand(pv_Small, 400), nullptr);
  EXPECT_EQ(Codes(), std::vector<uint32_t>{5});
  CT_Heap::sv_Free(nullptr);
  CT_Heap::sv_Free(pv_Small);
  CT_Heap::sv_Free(pv_Zero);
  CT_Heap::sv_Free(pn_Calloc);
  CT_Heap::sv_Free(pn_Array);
}

// malloc rounds a request up to 4 before it picks a size class, operator new
// does not. A freed block serves the next request of its class, and calloc
// clears the whole of it, whatever it held.
TEST_F(Heap, FreedSmallBlocksServeTheirOwnSizeClass)
{
  struct st_Case
  {
    bool b_New;
    size_t n_Bytes;
    uint32_t n_Usable;
  };
  const st_Case ao_Cases[] = {
    {false, 0, 7},     {false, 4, 7}, {false, 5, 15}, {false, 12, 15}, {false, 13, 23},
    {false, 256, 263}, {true, 5, 7},  {true, 15, 15}, {true, 16, 23},  {true, 256, 263},
  };
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(testing::Message() << (o.b_New ? "new " : "malloc ") << o.n_Bytes);
    auto pv_Alloc = [&] { return o.b_New ? CT_Heap::spv_New(o.n_Bytes) : CT_Heap::spv_Malloc(o.n_Bytes); };
    void* pv = pv_Alloc();
    ASSERT_NE(pv, nullptr);
    EXPECT_EQ(CT_MemPool::sn_GetBlockSize(pv), o.n_Usable);
    std::memset(pv, 0xA5, o.n_Usable);
    CT_Heap::sv_Free(pv);
    EXPECT_EQ(pv_Alloc(), pv);
    EXPECT_EQ(CT_MemPool::sn_GetBlockSize(pv), o.n_Usable);
    std::memset(pv, 0xA5, o.n_Usable);
    CT_Heap::sv_Free(pv);
    if (!o.b_New)
    {
      uint8_t* pn = static_cast<uint8_t*>(CT_Heap::spv_Calloc(1, o.n_Bytes));
      ASSERT_EQ(pn, pv);
      for (uint32_t i = 0; i < o.n_Usable; ++i)
        ASSERT_EQ(pn[i], 0) << i;
      CT_Heap::sv_Free(pn);
    }
  }
  EXPECT_TRUE(Codes().empty());
}

// The small-block threshold of the default pool is the rounded request's for
// malloc and the request's own for operator new.
TEST_F(Heap, TheDefaultPoolsSmallThresholdDecidesThePageKind)
{
  st_MemPool* pso = CT_Heap::spso_GetDefaultPool();
  ASSERT_TRUE(CT_MemPool::sb_SetPoolSmallBlockSize(pso, 250));
  struct st_Case
  {
    bool b_New;
    size_t n_Bytes;
    bool b_Small;
  };
  const st_Case ao_Cases[] = {{false, 248, true}, {false, 249, false}, {true, 250, true}, {true, 251, false}};
  for (const st_Case& o : ao_Cases)
    for (int i_Round = 0; i_Round < 2; ++i_Round)  // carved first, then from the free list
    {
      void* pv = o.b_New ? CT_Heap::spv_New(o.n_Bytes) : CT_Heap::spv_Malloc(o.n_Bytes);
      ASSERT_NE(pv, nullptr);
      EXPECT_EQ(sn_KindOf(spso_PageOf(pv)) == eo_Small, o.b_Small) << o.n_Bytes << (o.b_New ? " new" : " malloc");
      CT_Heap::sv_Free(pv);
    }
  CT_MemPool::sb_SetPoolSmallBlockSize(pso, 256);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(Heap, NewTakesZeroAsOneAndDeleteIgnoresNull)
{
  void* pv_A = CT_Heap::spv_New(0);
  void* pv_B = CT_Heap::spv_New(0);
  ASSERT_NE(pv_A, nullptr);
  EXPECT_NE(pv_A, pv_B);
  EXPECT_GE(CT_Heap::sn_MSize(pv_A), 1u);
  CT_Heap::sv_Delete(nullptr);
  CT_Heap::sv_Delete(pv_A);
  CT_Heap::sv_Delete(pv_B);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(Heap, OutOfMemoryAsksTheNewHandlerThenThrows)
{
  ASSERT_NE(sn_CapDefaultPool(), cn_MemFailure);
  EXPECT_THROW(CT_Heap::spv_New(100000), std::bad_alloc);
  EXPECT_EQ(CT_Heap::spv_NewNoThrow(100000), nullptr);
  EXPECT_EQ(CT_Heap::spv_Malloc(100000), nullptr);

  si_NewHandlerCalls = 0;
  std::new_handler pf_Old = std::set_new_handler(&sv_UncappingNewHandler);
  EXPECT_EQ(CT_Heap::spv_Malloc(100000), nullptr) << "new mode off: malloc does not ask";
  EXPECT_EQ(si_NewHandlerCalls, 0);
  void* pv = CT_Heap::spv_New(100000);
  EXPECT_NE(pv, nullptr);
  EXPECT_EQ(si_NewHandlerCalls, 1);
  CT_Heap::sv_Delete(pv);

  sn_CapDefaultPool();
  EXPECT_FALSE(CT_Heap::sb_SetNewMode(true));
  pv = CT_Heap::spv_Malloc(100000);
  EXPECT_NE(pv, nullptr);
  EXPECT_EQ(si_NewHandlerCalls, 2);
  CT_Heap::sb_SetNewMode(false);
  std::set_new_handler(pf_Old);
  CT_Heap::sv_Free(pv);
  sv_UncapDefaultPool();
  for (uint32_t n_Code : Codes())
    EXPECT_EQ(n_Code, 7u) << "the pool reports each refused page";
}

TEST_F(Heap, FreeingTheCLibrarysMemoryIsRefusedWithError14)
{
  void* pv = malloc(64);
  CT_Heap::sv_Free(pv);
  EXPECT_EQ(CT_Heap::spv_Realloc(pv, 128), nullptr);
  EXPECT_EQ(CT_Heap::sn_MSize(pv), SIZE_MAX);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{14, 14, 14}));
  EXPECT_EQ(st_ErrorLog::sapv_Subjects[0], pv);
  free(pv);  // still the C library's, untouched
}

TEST_F(Heap, ClassPoolsServeTheirClassAndHandLargerObjectsToTheHeap)
{
  ASSERT_NE(CT_Pooled::spso_GetMemPool(), nullptr) << "made while the program loaded";
  EXPECT_EQ(CT_Pooled::spso_GetMemPool()->n_FixedBlockSize, 48u);
  CT_Pooled* po = new CT_Pooled;
  ASSERT_NE(po, nullptr);
  EXPECT_EQ(spso_PoolOf(po), CT_Pooled::spso_Pool);
  EXPECT_EQ(sn_KindOf(spso_PageOf(po)), uint32_t{eo_Fixed});
  EXPECT_EQ(po->an_Data[4], 5u);

  CT_Pooled* po_Bigger = new CT_Bigger;
  ASSERT_NE(po_Bigger, nullptr);
  EXPECT_NE(spso_PoolOf(po_Bigger), CT_Pooled::spso_Pool) << "does not overflow a 48-byte block";
  std::memset(static_cast<CT_Bigger*>(po_Bigger)->ac_More, 0x77, 500);
  st_MemPool* pso_Heap = spso_PoolOf(po_Bigger);
  uint32_t n_Count = CT_MemPool::sn_GetPoolCount(pso_Heap);
  delete po_Bigger;
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(pso_Heap), n_Count - 1);
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(CT_Pooled::spso_Pool), 1u);
  delete po;
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(CT_Pooled::spso_Pool), 0u);
  EXPECT_TRUE(Codes().empty());
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(CT_Pooled::spso_Pool));
}

TEST_F(Heap, ClassDeleteRefusesWhatIsNoBlockOfItsPool)
{
  CT_Pooled* po = new CT_Pooled;
  ASSERT_NE(po, nullptr);
  uint8_t* pn = reinterpret_cast<uint8_t*>(po);
  void* pv_Glibc = malloc(48);
  uint32_t n_Count = CT_MemPool::sn_GetPoolCount(CT_Pooled::spso_Pool);
  void* apv_Bad[] = {pv_Glibc, pn + 8, pn + 4, spso_PageOf(pn)};  // foreign, interior, unaligned, page header
  for (void* pv : apv_Bad)
  {
    ClearCodes();
    CT_ClassPool::sv_Delete(pv);
    EXPECT_EQ(Codes(), std::vector<uint32_t>{14});
    EXPECT_EQ(CT_MemPool::sn_GetPoolCount(CT_Pooled::spso_Pool), n_Count);
  }
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(CT_Pooled::spso_Pool));
  free(pv_Glibc);
  delete po;
}

TEST_F(Heap, DiagnosticsOverTheDefaultPool)
{
  void* pv = CT_Heap::spv_Malloc(100);
  EXPECT_EQ(CT_Heap::si_HeapCheck(), -2);
  EXPECT_EQ(CT_Heap::si_HeapSet(0xFE), -2);
  EXPECT_EQ(CT_Heap::si_HeapWalk(nullptr), -6);
  st_HeapInfo so{};
  bool b_Found = false;
  int i;
  while ((i = CT_Heap::si_HeapWalk(&so)) == -2)
    if (so.pv_Entry == pv)
    {
      b_Found = true;
      EXPECT_EQ(so.i_InUse, 1);
      EXPECT_EQ(so.n_Size, 103u);
    }
  EXPECT_EQ(i, -5);
  EXPECT_TRUE(b_Found);
  so.pv_Entry = reinterpret_cast<void*>(&so);
  EXPECT_EQ(CT_Heap::si_HeapWalk(&so), -6);

  size_t n_Used = 0, n_Committed = 0;
  size_t n = CT_Heap::sn_HeapUsed(&n_Used, &n_Committed);
  EXPECT_GT(n, 0u);
  EXPECT_EQ(n_Used, n);
  EXPECT_EQ(n_Committed, n);
  EXPECT_EQ(CT_Heap::si_HeapMin(), 0);
  EXPECT_EQ(CT_Heap::si_HeapAdd(nullptr, 0), -1);
  CT_Heap::sv_Free(pv);
}

// ---- the one-processor mode: per-thread default pools and deferred frees ----

namespace
{
using OneProcessor = MemoryTestWith<eo_OneProcessor>;

// The calling thread's default pool, without the try-lock hold that the
// lookup leaves.
st_MemPool* OwnPool()
{
  st_MemPool* pso = CT_Heap::spso_GetDefaultPool();
  CT_MemPool::sb_UnlockPool(pso);
  return pso;
}
}  // namespace

TEST_F(OneProcessor, ABusySlotFallsOverToAnotherDefaultPool)
{
  st_MemPool* pso_Main = OwnPool();
  unsigned n_MainSlot = CT_Heap::sn_DefaultPoolSlot();
  // Threads with other slots first, so that the ring has another pool.
  bool b_OtherPool = false;
  // Slots follow kernel thread ids, which other processes also take: with
  // 17 slots, 400 threads miss a given slot with odds below 1 in 10^10.
  for (int i = 0; i < 400 && !b_OtherPool; ++i)
    std::thread([&] {
      if (CT_Heap::sn_DefaultPoolSlot() != n_MainSlot)
        b_OtherPool = OwnPool() != pso_Main;
    }).join();
  ASSERT_TRUE(b_OtherPool);

  ASSERT_TRUE(CT_MemPool::sb_LockPool(pso_Main));
  bool b_Collided = false;
  st_MemPool* pso_Given = nullptr;
  for (int i = 0; i < 400 && !b_Collided; ++i)
    std::thread([&] {
      if (CT_Heap::sn_DefaultPoolSlot() == n_MainSlot)
      {
        b_Collided = true;
        pso_Given = OwnPool();
      }
    }).join();
  CT_MemPool::sb_UnlockPool(pso_Main);
  ASSERT_TRUE(b_Collided);
  EXPECT_NE(pso_Given, nullptr);
  EXPECT_NE(pso_Given, pso_Main) << "served by an idle pool instead of waiting";
}

TEST_F(OneProcessor, AFreeIntoABusyPoolIsDeferredUntilALaterUnlock)
{
  st_MemPool* pso = OwnPool();
  void* pv_Keep = CT_Heap::spv_Malloc(40);  // the page stays
  void* apv[3];
  for (void*& pv : apv)
  {
    pv = CT_Heap::spv_Malloc(40);
    ASSERT_EQ(spso_PoolOf(pv), pso);
  }
  uint32_t n_Count = CT_MemPool::sn_GetPoolCount(pso);
  // A block that another test's thread deferred into this pool may still
  // wait on the list (the newest deferred block always does); the first
  // drain below returns it.
  uint32_t n_Waiting = pso->n_DeferredHead.load() != 0 ? 1 : 0;

  ASSERT_TRUE(CT_MemPool::sb_LockPool(pso));
  std::thread([&] { EXPECT_TRUE(CT_MemPool::sb_FreeBlock(apv[0])); }).join();  // returns at once
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(pso), n_Count) << "deferred, still counted";
  EXPECT_TRUE(CT_MemPool::sb_UnlockPool(pso));
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(pso), n_Count - n_Waiting) << "a single deferred block stays";

  ASSERT_TRUE(CT_MemPool::sb_LockPool(pso));
  std::thread([&] {
    EXPECT_TRUE(CT_MemPool::sb_FreeBlock(apv[1]));
    EXPECT_TRUE(CT_MemPool::sb_FreeBlock(apv[2]));
  }).join();
  EXPECT_TRUE(CT_MemPool::sb_UnlockPool(pso));
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(pso), n_Count - n_Waiting - 2) << "all but the newest returned";
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso));
  EXPECT_TRUE(Codes().empty());
  CT_Heap::sv_Free(pv_Keep);
}

// A fixed-size block freed twice while its pool is busy: the first free is
// deferred, the second waits for the pool and is refused there, and the
// deferred list stays sound (the second free was deferred too before, which
// linked the block to itself).
TEST_F(OneProcessor, ASecondFreeOfADeferredFixedBlockIsRefused)
{
  st_MemPool* pso = OwnPool();
  void* pv_Keep = CT_MemPool::spv_AllocFromMemPool(pso);  // the page stays
  void* pv = CT_MemPool::spv_AllocFromMemPool(pso);
  ASSERT_NE(pv, nullptr);
  uint32_t n_Count = CT_MemPool::sn_GetPoolCount(pso);

  ASSERT_TRUE(CT_MemPool::sb_LockPool(pso));
  std::thread([&] { EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pv)); }).join();  // deferred
  std::atomic<bool> b_Second{true};
  std::thread o_Second([&] { b_Second = CT_MemPool::sb_FreeBlock(pv); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the second free meets the busy pool
  EXPECT_TRUE(CT_MemPool::sb_UnlockPool(pso));
  o_Second.join();

  EXPECT_FALSE(b_Second.load());
  EXPECT_EQ(Codes(), std::vector<uint32_t>{14});
  void* pv_A = CT_MemPool::spv_AllocFromMemPool(pso);
  void* pv_B = CT_MemPool::spv_AllocFromMemPool(pso);
  EXPECT_NE(pv_A, pv_B) << "one block, one owner";
  EXPECT_LE(CT_MemPool::sn_GetPoolCount(pso), n_Count + 2) << "the deferred block is counted once";
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso));
  for (void* pv_Done : {pv_A, pv_B, pv_Keep})
    EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pv_Done));
  EXPECT_EQ(Codes(), std::vector<uint32_t>{14});
}

// A deferred free writes its link into the block before any check; what is
// plainly no block (inside a block, in the page header) must wait for the
// pool and be refused there, with nothing written through it.
TEST_F(OneProcessor, AFreeOfNoBlockIntoABusyPoolIsRefusedNotDeferred)
{
  st_MemPool* pso = OwnPool();
  uint8_t* pn = static_cast<uint8_t*>(CT_Heap::spv_Malloc(40));
  ASSERT_EQ(spso_PoolOf(pn), pso);
  std::memset(pn, 0x5A, 40);
  st_PageHeader* pso_Page = spso_PageOf(pn);
  st_PageDescriptor* pso_Descriptor = pso_Page->pso_Descriptor;

  ASSERT_TRUE(CT_MemPool::sb_LockPool(pso));
  std::atomic<int> i_Refused{0};
  std::thread o_Freer([&] {
    for (uint8_t* pn_No : {pn + 4, reinterpret_cast<uint8_t*>(pso_Page) + 8})
      i_Refused += CT_MemPool::sb_FreeBlock(pn_No) ? 0 : 1;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the freer meets the busy pool
  EXPECT_TRUE(CT_MemPool::sb_UnlockPool(pso));
  o_Freer.join();

  EXPECT_EQ(i_Refused.load(), 2);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{14, 14}));
  for (int i = 0; i < 40; ++i)
    ASSERT_EQ(pn[i], 0x5A) << "byte " << i;
  EXPECT_EQ(pso_Page->pso_Descriptor, pso_Descriptor);
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso));
  CT_Heap::sv_Free(pn);
}
