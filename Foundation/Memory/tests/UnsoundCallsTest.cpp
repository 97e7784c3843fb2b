// Calls that hand the memory manager what it does not own, or hand it a
// block twice: each is refused with error 14 (or answered soundly), and no
// byte the manager does not own is written.
#include "Foundation/Memory/ClassPool.h"
#include "Foundation/Memory/Heap.h"
#include "Foundation/Memory/PoolLayoutInt.h"
#include "Foundation/Memory/PoolWalk.h"

#include "Foundation/Memory/tests/MemoryTestSupport.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using namespace MemoryLayout;

namespace
{
class CT_Pooled48
{
  QLX_CLASS_POOL
public:
  char ac_Data[48] = {};
};
QLX_DEFINE_CLASS_POOL(CT_Pooled48, 32)

using UnsoundCalls = MemoryTest;

struct st_Case
{
  const char* qccz_Name;
  std::function<void()> pf_Run;  // asserts as it goes
};

// Fills a block with a pattern that the checks below look for.
void sv_Fill(void* pv, size_t n)
{
  std::memset(pv, 0x5A, n);
}
bool sb_Intact(const void* pv, size_t n)
{
  const uint8_t* pn = static_cast<const uint8_t*>(pv);
  for (size_t i = 0; i < n; ++i)
    if (pn[i] != 0x5A)
      return false;
  return true;
}

// A pool that gives empty pages back at once.
st_MemPool* spso_FloorlessPool(unsigned n_BlockSize = 24)
{
  st_MemPool* pso = CT_MemPool::spso_CreateMemPool(n_BlockSize, 0, CT_MemPool::sn_Serialise);
  CT_MemPool::sn_SetPoolFloor(pso, 0);
  return pso;
}

// Set by the preallocation case: what the error handler frees.
void* spv_FreeInHandler = nullptr;
void sv_FreeFromHandler()
{
  CT_MemPool::sb_FreeBlock(spv_FreeInHandler);
  spv_FreeInHandler = nullptr;
}
}  // namespace

TEST_F(UnsoundCalls, AreRefusedOrAnsweredSoundly)
{
  const st_Case ao_Cases[] = {
    {"an interior pointer of a live small block",
     [] {
       // Zero-filled: the byte before the interior pointer looks like a size byte.
       uint8_t* pn = static_cast<uint8_t*>(CT_Heap::spv_Calloc(1, 40));
       EXPECT_FALSE(CT_MemPool::sb_FreeBlock(pn + 8));
       EXPECT_EQ(CT_MemPool::sn_GetBlockSize(pn + 8), cn_MemFailure);
       void* pv_Next = CT_Heap::spv_Malloc(3);
       EXPECT_NE(pv_Next, pn + 8) << "never handed out inside a live block";
       for (int i = 0; i < 40; ++i)
         ASSERT_EQ(pn[i], 0) << "byte " << i;
       EXPECT_EQ(Codes(), (std::vector<uint32_t>{14, 14}));
       CT_Heap::sv_Free(pv_Next);
       CT_Heap::sv_Free(pn);
     }},
    {"an interior pointer of a live medium block whose bytes look like a block",
     [] {
       uint8_t* pn = static_cast<uint8_t*>(CT_Heap::spv_Malloc(1000));
       sv_Fill(pn, 1000);
       // A 64-byte block in use at pn + 200, and the header after it saying so.
       sv_Store16(pn + 198, 64 | sn_InUse | sn_PrevInUse);
       sv_Store16(pn + 262, 128 | sn_InUse | sn_PrevInUse);
       EXPECT_FALSE(CT_MemPool::sb_FreeBlock(pn + 200));
       EXPECT_EQ(CT_MemPool::sn_GetBlockSize(pn + 200), cn_MemFailure);
       EXPECT_EQ(Codes(), (std::vector<uint32_t>{14, 14}));
       EXPECT_EQ(sn_Load16(pn + 198), 64 | sn_InUse | sn_PrevInUse);
       EXPECT_TRUE(sb_Intact(pn + 200, 62));
       EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pn));
     }},
    {"a second free of a small block",
     [] {
       void* pv = CT_Heap::spv_Malloc(20);
       CT_Heap::sv_Free(pv);
       EXPECT_FALSE(CT_MemPool::sb_FreeBlock(pv));
       void* pv_A = CT_Heap::spv_Malloc(20);
       void* pv_B = CT_Heap::spv_Malloc(20);
       EXPECT_NE(pv_A, pv_B) << "one block, one owner";
       EXPECT_EQ(Codes(), std::vector<uint32_t>{14});
       CT_Heap::sv_Free(pv_A);
       CT_Heap::sv_Free(pv_B);
     }},
    {"a double delete of a pooled object",
     [] {
       CT_Pooled48* po = new CT_Pooled48;
       delete po;
       CT_Pooled48::operator delete(po);  // the second delete, as a stale pointer makes it
       CT_Pooled48* po_A = new CT_Pooled48;
       CT_Pooled48* po_B = new CT_Pooled48;
       EXPECT_NE(po_A, po_B) << "one block, one owner";
       EXPECT_EQ(Codes(), std::vector<uint32_t>{14});
       delete po_A;
       delete po_B;
     }},
    {"a double free of a fixed-size block above the pool's floor",
     [] {
       st_MemPool* pso = spso_FloorlessPool();
       void* pv_Keep = CT_MemPool::spv_AllocFromMemPool(pso);
       void* pv = CT_MemPool::spv_AllocFromMemPool(pso);
       ASSERT_EQ(spso_PageOf(pv), spso_PageOf(pv_Keep));
       sv_Fill(pv_Keep, 24);
       EXPECT_TRUE(CT_MemPool::sb_FreeToMemPool(pv));
       EXPECT_FALSE(CT_MemPool::sb_FreeToMemPool(pv)) << "the page still holds a live block";
       EXPECT_TRUE(sb_Intact(pv_Keep, 24));
       EXPECT_EQ(CT_MemPool::sn_GetPoolCount(pso), 1u);
       EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso));
       EXPECT_EQ(Codes(), std::vector<uint32_t>{14});
       CT_MemPool::sb_FreeToMemPool(pv_Keep);
       CT_MemPool::sb_DestroyPool(pso);
     }},
    {"a stale second free of a large block after its address could be reused",
     [] {
       st_MemPool* pso = CT_MemPool::spso_CreatePool(CT_MemPool::sn_Serialise);
       void* pv_Stale = CT_MemPool::spv_AllocFromPool(pso, 20000, 0);
       void* pv_Other = CT_MemPool::spv_AllocFromPool(pso, 200000, 0);
       EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pv_Stale));
       EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pv_Other));
       // New large blocks of the same sizes take addresses again.
       std::vector<void*> apv;
       for (int i = 0; i < 8; ++i)
       {
         apv.push_back(CT_MemPool::spv_AllocFromPool(pso, 20000, 0));
         apv.push_back(CT_MemPool::spv_AllocFromPool(pso, 200000, 0));
       }
       for (void* pv : apv)
         sv_Fill(pv, 20000);
       EXPECT_FALSE(CT_MemPool::sb_FreeBlock(pv_Stale));
       EXPECT_FALSE(CT_MemPool::sb_FreeBlock(pv_Other));
       for (void* pv : apv)
       {
         EXPECT_TRUE(sb_Intact(pv, 20000)) << "somebody else's block";
         EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pv));
       }
       EXPECT_EQ(Codes(), (std::vector<uint32_t>{14, 14}));
       CT_MemPool::sb_DestroyPool(pso);
     }},
    {"preallocation whose error handler gives the search start's page back",
     [] {
       st_MemPool* pso = CT_MemPool::spso_CreatePool(CT_MemPool::sn_Serialise);
       CT_MemPool::sn_SetPoolFloor(pso, 0);
       void* pv_Small = CT_MemPool::spv_AllocFromPool(pso, 8, 0);  // a 64 KB page: pages may go
       void* pv = CT_MemPool::spv_AllocFromPool(pso, 1000, 0);     // the only medium page
       CT_MemPool::sn_SetPoolCeiling(pso, CT_MemPool::sn_GetPoolSize(pso) + 16384);
       spv_FreeInHandler = pv;
       st_ErrorLog::si_Retries = 0;
       st_ErrorLog::spf_OnRetry = nullptr;
       // The handler runs for the ceiling (error 7) and frees the block,
       // which gives its page back; the ring's old start is then free.
       CT_MemError::spf_SetMemErrorHandler([](st_MemError* pso_Error) {
         st_ErrorLog::sao_Codes.push_back(pso_Error->n_Code);
         if (spv_FreeInHandler)
           sv_FreeFromHandler();
         return 0;
       });
       uint32_t n_Added = CT_MemPool::sn_PreallocatePool(pso, 100000, CT_MemPool::sn_VariablePages);
       CT_MemError::spf_SetMemErrorHandler(&st_ErrorLog::si_Handler);
       EXPECT_EQ(n_Added, 16384u) << "the bytes really added";
       EXPECT_EQ(Codes(), std::vector<uint32_t>{7});
       void* pv_Next = CT_MemPool::spv_AllocFromPool(pso, 1000, 0);
       EXPECT_NE(pv_Next, nullptr);
       EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso));
       CT_MemPool::sb_FreeBlock(pv_Next);
       CT_MemPool::sb_FreeBlock(pv_Small);
       CT_MemPool::sb_DestroyPool(pso);
     }},
    {"a deferred free of an interior pointer in the one-processor mode",
     [] {
       CT_Heap::sv_TestingOnlyForceOneProcessor(true);
       st_MemPool* pso = CT_Heap::spso_GetDefaultPool();
       CT_MemPool::sb_UnlockPool(pso);  // the lookup's try-lock hold
       uint8_t* pn = static_cast<uint8_t*>(CT_Heap::spv_Malloc(40));
       uint8_t* pn_Next = static_cast<uint8_t*>(CT_Heap::spv_Malloc(40));
       ASSERT_EQ(spso_PageOf(pn)->pso_Pool, pso);
       sv_Fill(pn, 40);
       sv_Fill(pn_Next, 40);
       ASSERT_TRUE(CT_MemPool::sb_LockPool(pso));
       bool b_Freed = true;
       std::thread o_Freer([&] { b_Freed = CT_MemPool::sb_FreeBlock(pn + 8); });
       std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the freer meets the busy pool
       EXPECT_TRUE(sb_Intact(pn, 40)) << "nothing written before the check";
       EXPECT_TRUE(CT_MemPool::sb_UnlockPool(pso));
       o_Freer.join();
       EXPECT_FALSE(b_Freed);
       EXPECT_TRUE(sb_Intact(pn, 40));
       EXPECT_TRUE(sb_Intact(pn_Next, 40)) << "the neighbour's size byte too";
       EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso));
       EXPECT_EQ(Codes(), std::vector<uint32_t>{14});
       CT_Heap::sv_Free(pn);
       CT_Heap::sv_Free(pn_Next);
       CT_Heap::sv_TestingOnlyForceOneProcessor(false);
     }},
  };
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(o.qccz_Name);
    ClearCodes();
    o.pf_Run();
  }
}
