#include "Foundation/Memory/MemoryPool.h"
#include "Foundation/Memory/PoolLayoutInt.h"
#include "Foundation/Memory/PoolWalk.h"

#include "Foundation/Memory/tests/MemoryTestSupport.h"

#include <sys/mman.h>

#include <set>

using namespace MemoryLayout;

namespace
{
using PoolWalk = MemoryTestWith<eo_OwnPool>;  // tests plant damage in it
}  // namespace

TEST_F(PoolWalk, NewPoolWithOneSmallBlock)
{
  void* pv = CT_MemPool::spv_AllocFromPool(pso_Own, 10, 0);
  st_PoolWalk so;
  ASSERT_EQ(CT_PoolWalk::si_WalkPool(pso_Own, &so), 1);
  EXPECT_EQ(so.pv_Entry, pv);
  EXPECT_EQ(so.n_InUse, 1u);
  EXPECT_EQ(so.n_Size, 15u);
  EXPECT_EQ(so.n_Type, 4u);
  ASSERT_EQ(CT_PoolWalk::si_WalkPool(pso_Own, &so), 1);
  EXPECT_EQ(so.pv_Entry, static_cast<uint8_t*>(pv) + 16) << "the carving tail";
  EXPECT_EQ(so.n_InUse, 0u);
  EXPECT_EQ(so.n_Size, 65536u - 1024u - 48u) << "up to the live map at the end of the page";
  EXPECT_EQ(CT_PoolWalk::si_WalkPool(pso_Own, &so), 0);
}

TEST_F(PoolWalk, ReportsEveryBlockOfEveryKind)
{
  std::set<void*> o_Live;
  std::set<void*> o_Freed;
  st_MemPool* pso_Fixed = CT_MemPool::spso_CreateMemPool(40, 0, 0);
  for (size_t n : {8u, 100u, 300u, 2000u, 9000u, 50u, 700u})
    o_Live.insert(CT_MemPool::spv_AllocFromPool(pso_Own, n, 0));
  void* pv_Fixed = CT_MemPool::spv_AllocFromPool(pso_Fixed, 8, 0);  // small in the fixed pool
  (void)pv_Fixed;
  void* pv_SmallFreed = CT_MemPool::spv_AllocFromPool(pso_Own, 20, 0);
  void* pv_Keep = CT_MemPool::spv_AllocFromPool(pso_Own, 20, 0);
  o_Live.insert(pv_Keep);
  CT_MemPool::sb_FreeBlock(pv_SmallFreed);
  o_Freed.insert(pv_SmallFreed);

  st_PoolWalk so;
  std::set<void*> o_SeenLive;
  int i;
  while ((i = CT_PoolWalk::si_WalkPool(pso_Own, &so)) == 1)
  {
    if (so.n_InUse)
      o_SeenLive.insert(so.pv_Entry);
    else if (o_Freed.count(so.pv_Entry))
      o_Freed.erase(so.pv_Entry);
  }
  EXPECT_EQ(i, 0);
  EXPECT_EQ(o_SeenLive, o_Live);
  EXPECT_TRUE(o_Freed.empty()) << "the freed small block is reported free";

  // Fixed-size blocks are type 1.
  void* apv[3];
  for (void*& pv : apv)
    pv = CT_MemPool::spv_AllocFromMemPool(pso_Fixed);
  CT_MemPool::sb_FreeToMemPool(apv[1]);
  st_PoolWalk so_Fixed;
  int i_InUse = 0, i_Free = 0;
  while (CT_PoolWalk::si_WalkPool(pso_Fixed, &so_Fixed) == 1)
    if (so_Fixed.n_Type == 1)
      (so_Fixed.n_InUse ? i_InUse : i_Free)++;
  EXPECT_EQ(i_InUse, 2);
  EXPECT_EQ(i_Free, (16384 - 32) / 40 - 2);
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso_Fixed));
  CT_MemPool::sb_DestroyPool(pso_Fixed);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(PoolWalk, CheckPointerTellsLiveFreeAndForeign)
{
  uint8_t* pn_Medium = static_cast<uint8_t*>(CT_MemPool::spv_AllocFromPool(pso_Own, 600, 0));
  uint8_t* pn_Keep = static_cast<uint8_t*>(CT_MemPool::spv_AllocFromPool(pso_Own, 600, 0));
  uint8_t* pn_Small = static_cast<uint8_t*>(CT_MemPool::spv_AllocFromPool(pso_Own, 30, 0));
  uint8_t* pn_Large = static_cast<uint8_t*>(CT_MemPool::spv_AllocFromPool(pso_Own, 30000, 0));
  EXPECT_EQ(CT_PoolWalk::si_CheckPointer(pso_Own, pn_Medium), 1);
  EXPECT_EQ(CT_PoolWalk::si_CheckPointer(nullptr, pn_Small), 1);
  EXPECT_EQ(CT_PoolWalk::si_CheckPointer(pso_Own, pn_Large), 1);
  CT_MemPool::sb_FreeBlock(pn_Medium);
  CT_MemPool::sb_FreeBlock(pn_Small);
  EXPECT_EQ(CT_PoolWalk::si_CheckPointer(pso_Own, pn_Medium), -1);
  EXPECT_EQ(CT_PoolWalk::si_CheckPointer(pso_Own, pn_Small), -1);
  EXPECT_TRUE(Codes().empty());

  st_MemPool* pso_Other = CT_MemPool::spso_CreatePool(0);
  int i_Stack = 0;
  const void* apv_No[] = {&i_Stack, pn_Keep + 8, pn_Small + 16 + 8, pn_Large + 8};
  for (const void* pv : apv_No)
    EXPECT_EQ(CT_PoolWalk::si_CheckPointer(pso_Own, pv), 0);
  EXPECT_EQ(CT_PoolWalk::si_CheckPointer(pso_Other, pn_Keep), 0) << "not of that pool";
  EXPECT_EQ(Codes(), std::vector<uint32_t>(5, 14));

  st_PoolInfo so;
  ClearCodes();
  EXPECT_FALSE(CT_PoolWalk::sb_GetPoolInfo(pso_Other, pn_Keep, &so));
  EXPECT_TRUE(CT_PoolWalk::sb_GetPoolInfo(nullptr, pn_Keep, &so));
  EXPECT_EQ(so.pso_Pool, pso_Own);
  EXPECT_EQ(so.n_Kinds, 4u);
  EXPECT_EQ(Codes(), std::vector<uint32_t>{14});
  CT_MemPool::sb_DestroyPool(pso_Other);
}

TEST_F(PoolWalk, CheckFindsPlantedDamage)
{
  void* pv_A = CT_MemPool::spv_AllocFromPool(pso_Own, 20, 0);
  void* pv_B = CT_MemPool::spv_AllocFromPool(pso_Own, 20, 0);
  CT_MemPool::sb_FreeBlock(pv_A);
  CT_MemPool::sb_FreeBlock(pv_B);
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso_Own));
  // A cycle in the free list of index 2: A links back to B.
  sv_StoreLink(pv_A, static_cast<uint8_t*>(pv_B));
  EXPECT_FALSE(CT_PoolWalk::sb_CheckPool(pso_Own));
  EXPECT_EQ(Codes(), std::vector<uint32_t>{12});
  sv_StoreLink(pv_A, nullptr);  // repaired
  ClearCodes();

  // A medium header overwritten: the walk meets a damaged block.
  uint8_t* pn = static_cast<uint8_t*>(CT_MemPool::spv_AllocFromPool(pso_Own, 1000, 0));
  uint16_t n_Header = sn_Load16(pn - 2);
  sv_Store16(pn - 2, 0x0009);  // size 8: below any block
  EXPECT_FALSE(CT_PoolWalk::sb_CheckPool(pso_Own));
  EXPECT_EQ(Codes(), std::vector<uint32_t>{11});
  sv_Store16(pn - 2, n_Header);
  ClearCodes();

  // A free-list link that leaves the page.
  void* pv_C = CT_MemPool::spv_AllocFromPool(pso_Own, 20, 0);
  void* pv_D = CT_MemPool::spv_AllocFromPool(pso_Own, 20, 0);
  CT_MemPool::sb_FreeBlock(pv_C);
  int i_Outside = 0;
  sv_StoreLink(pv_C, reinterpret_cast<uint8_t*>(&i_Outside));
  EXPECT_FALSE(CT_PoolWalk::sb_CheckPool(pso_Own));
  EXPECT_EQ(Codes(), std::vector<uint32_t>{12});
  sv_StoreLink(pv_C, nullptr);
  ClearCodes();
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso_Own));
  CT_MemPool::sb_FreeBlock(pv_D);
  CT_MemPool::sb_FreeBlock(pn);
}

// A walk continues from the entry it last reported; between steps that
// entry may be freed and its memory reused. The next step ends the walk: it
// never follows stale bytes out of the page, nor calls a changed page damaged
// (another thread's frees must not raise memory errors).
TEST_F(PoolWalk, AStepAfterTheLastEntryChangedStaysInThePage)
{
  // Two medium blocks cut from the top of a fresh page: B below A.
  void* pv_A = CT_MemPool::spv_AllocFromPool(pso_Own, 1000, 0);
  uint8_t* pn_B = static_cast<uint8_t*>(CT_MemPool::spv_AllocFromPool(pso_Own, 1000, 0));
  st_PoolWalk so;
  ASSERT_EQ(CT_PoolWalk::si_WalkPool(pso_Own, &so), 1);  // the free block below B
  ASSERT_EQ(CT_PoolWalk::si_WalkPool(pso_Own, &so), 1);
  ASSERT_EQ(so.pv_Entry, pn_B);
  // B is freed and a larger block covers its old header, which now holds a
  // size that points far beyond the page's committed part.
  CT_MemPool::sb_FreeBlock(pn_B);
  uint8_t* pn_C = static_cast<uint8_t*>(CT_MemPool::spv_AllocFromPool(pso_Own, 2000, 0));
  ASSERT_TRUE(pn_C < pn_B - 2 && pn_B < pn_C + 2000);
  sv_Store16(pn_B - 2, 0x8000);
  st_PoolWalk so_Stale = so;
  EXPECT_EQ(CT_PoolWalk::si_WalkPool(pso_Own, &so_Stale), 0);
  EXPECT_TRUE(Codes().empty());
  // From an entry that is still one, a bad header after it is damage.
  uint8_t* pn_AfterC = pn_C - 2 + (sn_Load16(pn_C - 2) & sn_SizeMask);
  uint16_t n_Saved = sn_Load16(pn_AfterC);
  sv_Store16(pn_AfterC, 0x8000);
  so.pv_Entry = pn_C;
  EXPECT_EQ(CT_PoolWalk::si_WalkPool(pso_Own, &so), -2);
  EXPECT_EQ(Codes(), std::vector<uint32_t>{11});
  sv_Store16(pn_AfterC, n_Saved);
  CT_MemPool::sb_FreeBlock(pn_C);
  CT_MemPool::sb_FreeBlock(pv_A);
  ClearCodes();

  // The page of the last entry is given back and its descriptor taken by a
  // page elsewhere: the walk is over, without reading the old page.
  void* pv_Large = CT_MemPool::spv_AllocFromPool(pso_Own, 70000, 0);  // lets pages go below the floor
  ASSERT_NE(CT_MemPool::sn_SetPoolFloor(pso_Own, 0), cn_MemFailure);
  uint8_t* pn_M = static_cast<uint8_t*>(CT_MemPool::spv_AllocFromPool(pso_Own, 1000, 0));
  st_PageHeader* pso_Old = spso_PageOf(pn_M);
  so = st_PoolWalk{};
  do
  {
    ASSERT_EQ(CT_PoolWalk::si_WalkPool(pso_Own, &so), 1);
  } while (so.pv_Entry != pn_M);
  uint32_t n_SizeBefore = CT_MemPool::sn_GetPoolSize(pso_Own);
  CT_MemPool::sb_FreeBlock(pn_M);
  CT_MemPool::sn_ShrinkPool(pso_Own);  // a few empty medium pages stay after a free
  ASSERT_LT(CT_MemPool::sn_GetPoolSize(pso_Own), n_SizeBefore) << "the page went back";
  void* pv_New = CT_MemPool::spv_AllocFromPool(pso_Own, 1000, 0);
  ASSERT_NE(spso_PageOf(pv_New), pso_Old);
  EXPECT_EQ(CT_PoolWalk::si_WalkPool(pso_Own, &so), 0);
  EXPECT_TRUE(Codes().empty());
  CT_MemPool::sb_FreeBlock(pv_New);
  CT_MemPool::sb_FreeBlock(pv_Large);
}

TEST_F(PoolWalk, PoolEnumeration)
{
  st_MemPool* pso_Second = CT_MemPool::spso_CreateMemPool(64, 0, CT_MemPool::sn_Serialise);
  std::set<st_MemPool*> o_Seen;
  st_PoolInfo so;
  int i = CT_PoolWalk::si_FirstPoolInfo(&so);
  while (i == 1)
  {
    o_Seen.insert(so.pso_Pool);
    if (so.pso_Pool == pso_Second)
    {
      EXPECT_EQ(so.n_FixedBlockSize, 64u);
      EXPECT_EQ(so.n_Flags & 0x8002u, 0x8002u);
    }
    i = CT_PoolWalk::si_NextPoolInfo(&so);
  }
  EXPECT_EQ(i, 0);
  EXPECT_TRUE(o_Seen.count(pso_Own));
  EXPECT_TRUE(o_Seen.count(pso_Second));
  EXPECT_EQ(CT_PoolWalk::si_FirstPoolInfo(nullptr), -1);
  CT_MemPool::sb_DestroyPool(pso_Second);
}
