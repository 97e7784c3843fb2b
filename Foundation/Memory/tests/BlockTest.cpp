/*
 * Exercises the pool allocator block by block: the page kind and usable size a request gets,
 * merging of freed neighbours, refusal of pointers that are no live block, resizing in place or by
 * a move, and reuse of a page's tail. Most tests allocate through the fixture's Alloc, change
 * something, then compare the page kind, the block size and a walk of the pool with worked-out
 * values. Reported errors gather in one list that Codes returns, so a test expects the whole list
 * since the last ClearCodes, in order.
 */
#include "Foundation/Memory/MemoryPool.h"
#include "Foundation/Memory/PoolLayoutInt.h"
#include "Foundation/Memory/PoolWalk.h"

#include "Foundation/Memory/tests/MemoryTestSupport.h"

#include <cstdlib>
#include <cstring>

using namespace MemoryLayout;

namespace
{
using Block = MemoryTestWith<eo_OwnPool | eo_SoundAtEnd>;

// The kind belongs to the page, not to the block, so pv has to lie in a page that a pool still
// holds.
uint32_t KindOf(const void* pv)
{
  return sn_KindOf(spso_PageOf(pv));
}
}  // namespace

TEST_F(Block, RequestToUsableSize)
{
  // The expected sizes follow three patterns. Small: request plus 1, rounded up to 8, less 1, so
  // 16 gives 24 - 1 = 23. Medium: request plus 2, rounded up to 8, less 2, so 257 gives 264 - 2 =
  // 262. Large: whole 4 KB steps less 32, so 8160 just fits 8192 and 8161 needs 12288 - 32 =
  // 12256.
  struct
  {
    size_t n_Request;
    uint32_t n_Kind, n_Usable;
  } ao_Cases[] = {
    {0, eo_Small, 7},        {1, eo_Small, 7},       {3, eo_Small, 7},        {7, eo_Small, 7},
    {8, eo_Small, 15},       {15, eo_Small, 15},     {16, eo_Small, 23},      {255, eo_Small, 255},
    {256, eo_Small, 263},    {257, eo_Medium, 262},  {1000, eo_Medium, 1006}, {4094, eo_Medium, 4094},
    {4096, eo_Medium, 4102}, {4097, eo_Large, 8160}, {8160, eo_Large, 8160},  {8161, eo_Large, 12256},
  };
  for (const auto& o_Case : ao_Cases)
  {
    uint8_t* pn = Alloc(o_Case.n_Request);
    ASSERT_NE(pn, nullptr) << o_Case.n_Request;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pn) % 8, 0u);
    EXPECT_EQ(KindOf(pn), o_Case.n_Kind) << o_Case.n_Request;
    EXPECT_EQ(CT_MemPool::sn_GetBlockSize(pn), o_Case.n_Usable) << o_Case.n_Request;
    std::memset(pn, 0x5A, o_Case.n_Usable);  // every usable byte belongs to the block
  }
  // A medium request of 4096 bytes is a 4104-byte block.
  uint8_t* pn = Alloc(4096);
  // The 16-bit word right before a medium block holds its size, and the mask keeps only the size
  // bits. 4104 less these 2 bytes is the 4102 of the table.
  EXPECT_EQ(sn_Load16(pn - 2) & sn_SizeMask, 4104u);
  EXPECT_TRUE(Codes().empty());
}

TEST_F(Block, ZeroFillAndFixedBlocks)
{
  // 5 and 200 bytes are small, 3000 medium and 9000 large. Each block is dirtied and freed first,
  // because memory fresh from the system reads as zero anyway and would prove nothing.
  for (size_t n : {5u, 200u, 3000u, 9000u})
  {
    uint8_t* pn = Alloc(n);
    std::memset(pn, 0xFF, n);
    CT_MemPool::sb_FreeBlock(pn);
    uint8_t* pn_Zero = Alloc(n, CT_MemPool::sn_ZeroFill);
    for (size_t i = 0; i < n; ++i)
      ASSERT_EQ(pn_Zero[i], 0) << n << " at " << i;
  }
  st_MemPool* pso_Fixed = CT_MemPool::spso_CreateMemPool(380, 0, 0);
  uint8_t* pn_First = static_cast<uint8_t*>(CT_MemPool::spv_AllocFromMemPool(pso_Fixed));
  // Starts at 1 for pn_First. 42 * 384 is 16128, and a 43rd block would pass 16384, so 60
  // allocations are enough to spill into another page.
  int i_SamePage = 1;
  for (int i = 1; i < 60; ++i)
    if (spso_PageOf(CT_MemPool::spv_AllocFromMemPool(pso_Fixed)) == spso_PageOf(pn_First))
      ++i_SamePage;
  EXPECT_EQ(i_SamePage, 42) << "380 bytes are 384 with their rounding: 42 blocks fit a 16 KB page";
  EXPECT_EQ(CT_MemPool::sn_GetBlockSize(pn_First), 384u);
  EXPECT_TRUE(CT_MemPool::sb_FreeToMemPool(pn_First));
  EXPECT_FALSE(CT_MemPool::sb_FreeToMemPool(Alloc(10))) << "not a fixed-size block";
  EXPECT_EQ(Codes(), std::vector<uint32_t>{14});
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso_Fixed));
  CT_MemPool::sb_DestroyPool(pso_Fixed);

  // A block size of 0 makes a pool that has no fixed-size blocks to give, so the allocation
  // returns null and adds code 4 after the earlier 14.
  st_MemPool* pso_NoFixed = CT_MemPool::spso_CreateMemPool(0, 0, 0);
  EXPECT_EQ(CT_MemPool::spv_AllocFromMemPool(pso_NoFixed), nullptr);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{14, 4}));
  CT_MemPool::sb_DestroyPool(pso_NoFixed);
}

TEST_F(Block, NeighbouringMediumBlocksMergeInEitherOrder)
{
  for (bool b_LowFirst : {true, false})
  {
    uint8_t* pn_Guard = Alloc(500);  // keeps the page alive
    uint8_t* pn_A = Alloc(1000);
    uint8_t* pn_B = Alloc(2000);
    // Medium blocks are cut downwards, so this one separates B from the free space below. Without
    // it the freed pair could merge with that space too, and the size expected below would be
    // wrong.
    uint8_t* pn_After = Alloc(300);
    uint32_t n_A = sn_Load16(pn_A - 2) & sn_SizeMask;
    uint32_t n_B = sn_Load16(pn_B - 2) & sn_SizeMask;
    // The merged block starts where the lower of the two did, whichever was freed first.
    uint8_t* pn_Low = pn_A < pn_B ? pn_A : pn_B;
    // The two passes swap the order, so that the second free finds its free neighbour once above
    // and once below.
    EXPECT_TRUE(CT_MemPool::sb_FreeBlock(b_LowFirst ? pn_A : pn_B));
    EXPECT_TRUE(CT_MemPool::sb_FreeBlock(b_LowFirst ? pn_B : pn_A));
    st_PoolWalk so;
    bool b_Found = false;
    while (CT_PoolWalk::si_WalkPool(pso_Own, &so) == 1)
      if (so.pv_Entry == pn_Low)
      {
        b_Found = true;
        EXPECT_EQ(so.n_InUse, 0u);
        // One header disappears in the merge and one remains: blocks of 1008 and 2008 bytes become
        // one of 3016 with 3014 usable.
        EXPECT_EQ(so.n_Size, n_A + n_B - 2);
      }
    EXPECT_TRUE(b_Found);
    EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso_Own));
    CT_MemPool::sb_FreeBlock(pn_After);
    CT_MemPool::sb_FreeBlock(pn_Guard);
  }
}

TEST_F(Block, ForeignInteriorAndTwiceFreedPointersAreRefused)
{
  void* pv_Glibc = malloc(32);
  int i_Stack = 0;
  uint8_t* pn_Medium = Alloc(600);
  uint8_t* pn_Small = Alloc(40);
  uint8_t* pn_Large = Alloc(10000);
  uint8_t* pn_Fixed = static_cast<uint8_t*>(CT_MemPool::spv_AllocFromMemPool(pso_Own));
  // Foreign heap, stack, inside a medium, small, large and fixed block, and an address near zero.
  void* apv_Bad[] = {
    pv_Glibc, &i_Stack, pn_Medium + 8, pn_Small + 3, pn_Large + 64, pn_Fixed + 8, reinterpret_cast<void*>(0x20)};
  for (void* pv : apv_Bad)
  {
    ClearCodes();
    EXPECT_FALSE(CT_MemPool::sb_FreeBlock(pv));
    EXPECT_EQ(CT_MemPool::sn_GetBlockSize(pv), cn_MemFailure);
    EXPECT_EQ(CT_MemPool::spv_ResizeBlock(pv, 100, 0), nullptr);
    // One report from each of the three calls. The real blocks behind the interior pointers must
    // come through unharmed, as they are freed normally further down.
    EXPECT_EQ(Codes(), (std::vector<uint32_t>{14, 14, 14}));
  }
  free(pv_Glibc);

  // With its page still there, the second free of pn_Medium has to be caught from the block's own
  // state. The large block below covers the other case, where the page has gone.
  uint8_t* pn_Keep = Alloc(600);  // the page stays
  ClearCodes();
  EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pn_Medium));
  EXPECT_FALSE(CT_MemPool::sb_FreeBlock(pn_Medium)) << "second free of a medium block";
  EXPECT_EQ(Codes(), std::vector<uint32_t>{14});
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso_Own));
  EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pn_Large));
  EXPECT_FALSE(CT_MemPool::sb_FreeBlock(pn_Large)) << "its page is gone";
  CT_MemPool::sb_FreeBlock(pn_Keep);
  CT_MemPool::sb_FreeBlock(pn_Small);
  CT_MemPool::sb_FreeBlock(pn_Fixed);
}

TEST_F(Block, ResizeCases)
{
  enum et_Move
  {
    eo_Same,
    eo_Moves,
    eo_Fails,
  };
  // 20 and 23 bytes share a 24-byte small block, while 24 needs the next size. A large block keeps
  // its address up to 60000 bytes but moves for 70000, which exceeds 64 KB. Shrinking a large
  // block to 100 bytes moves it to a small page unless sn_InPlace is set.
  struct
  {
    const char* qccz_Name;
    size_t n_From, n_To;
    unsigned n_Flags;
    et_Move eo;
    uint32_t n_KindAfter;
    // May exceed n_From: a move from 20 to 24 bytes must carry over all 23 usable bytes of the old
    // block.
    size_t n_Kept;  // leading bytes that must survive
    uint32_t n_Error;
    bool b_FreeAbove = false;  // the medium block above it is freed first
  } ao_Cases[] = {
    {"small, same index", 20, 23, 0, eo_Same, eo_Small, 20, 0},
    {"small, next index", 20, 24, 0, eo_Moves, eo_Small, 23, 0},
    {"small, next index in place", 20, 24, CT_MemPool::sn_InPlace, eo_Fails, eo_Small, 20, 5},
    {"small, in place within usable", 20, 16, CT_MemPool::sn_InPlace, eo_Same, eo_Small, 16, 0},
    {"small to medium", 100, 2000, 0, eo_Moves, eo_Medium, 100, 0},
    {"medium grows into free space", 1000, 1500, 0, eo_Same, eo_Medium, 1000, 0, true},
    {"medium cannot grow past a used block", 1000, 1500, 0, eo_Moves, eo_Medium, 1000, 0},
    {"medium shrinks", 3000, 600, 0, eo_Same, eo_Medium, 600, 0},
    {"medium to large", 1000, 9000, 0, eo_Moves, eo_Large, 1000, 0},
    {"medium to large in place", 1000, 9000, CT_MemPool::sn_InPlace, eo_Fails, eo_Medium, 1000, 5},
    {"large grows in its reservation", 8000, 60000, 0, eo_Same, eo_Large, 8000, 0},
    {"large shrinks in place", 60000, 9000, 0, eo_Same, eo_Large, 9000, 0},
    {"large moves beyond 64 KB", 8000, 70000, 0, eo_Moves, eo_Large, 8000, 0},
    {"large down to small", 10000, 100, 0, eo_Moves, eo_Small, 100, 0},
    {"large down, in place", 10000, 100, CT_MemPool::sn_InPlace, eo_Same, eo_Large, 100, 0},
    {"to zero bytes", 100, 0, 0, eo_Fails, eo_Small, 100, 4},
  };
  for (const auto& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    ClearCodes();
    // Medium blocks are cut from the top of the free space: the block made
    // before this one lies right above it.
    uint8_t* pn_Above = Alloc(1000);
    uint8_t* pn = Alloc(o_Case.n_From);
    uint8_t* pn_Next = Alloc(50);
    // The freed 1008 bytes above join the block's own 1008, and 2016 covers the 1504 that a
    // request of 1500 needs.
    if (o_Case.b_FreeAbove)
    {
      CT_MemPool::sb_FreeBlock(pn_Above);
      pn_Above = nullptr;
    }
    // Fills the whole usable size, since some cases check bytes past n_From. The pattern repeats
    // only after 256 bytes, so data copied to a slightly wrong offset shows up.
    for (size_t i = 0; i < CT_MemPool::sn_GetBlockSize(pn); ++i)
      pn[i] = static_cast<uint8_t>(i * 7);
    uint8_t* pn_New = static_cast<uint8_t*>(CT_MemPool::spv_ResizeBlock(pn, o_Case.n_To, o_Case.n_Flags));
    // A failed resize leaves the old block with the caller, so that one is checked and freed
    // instead.
    uint8_t* pn_Check = pn_New ? pn_New : pn;
    if (o_Case.eo == eo_Fails)
      EXPECT_EQ(pn_New, nullptr);
    else if (o_Case.eo == eo_Same)
      EXPECT_EQ(pn_New, pn);
    else
      EXPECT_NE(pn_New, pn);
    ASSERT_NE(pn_Check, nullptr);
    EXPECT_EQ(KindOf(pn_Check), o_Case.n_KindAfter);
    EXPECT_GE(CT_MemPool::sn_GetBlockSize(pn_Check), o_Case.eo == eo_Fails ? o_Case.n_From : o_Case.n_To);
    for (size_t i = 0; i < o_Case.n_Kept; ++i)
      ASSERT_EQ(pn_Check[i], static_cast<uint8_t>(i * 7)) << i;
    EXPECT_EQ(Codes(), o_Case.n_Error ? std::vector<uint32_t>{o_Case.n_Error} : std::vector<uint32_t>{});
    EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso_Own));
    CT_MemPool::sb_FreeBlock(pn_Check);
    CT_MemPool::sb_FreeBlock(pn_Next);
    if (pn_Above)
      CT_MemPool::sb_FreeBlock(pn_Above);
  }
}

TEST_F(Block, ResizeWithZeroFillClearsTheGrownPart)
{
  uint8_t* pn = Alloc(1000);
  std::memset(pn, 0xEE, 1000);
  uint8_t* pn_Grown = static_cast<uint8_t*>(CT_MemPool::spv_ResizeBlock(pn, 2000, CT_MemPool::sn_ZeroFill));
  ASSERT_NE(pn_Grown, nullptr);
  for (size_t i = 0; i < 1000; ++i)
    ASSERT_EQ(pn_Grown[i], 0xEE);
  // Bytes 1000 to 1005 already belonged to the old block and were never set here, so they are left
  // out.
  for (size_t i = 1006; i < 2000; ++i)  // beyond the old usable size
    ASSERT_EQ(pn_Grown[i], 0) << i;
  CT_MemPool::sb_FreeBlock(pn_Grown);
}

TEST_F(Block, SmallPagesAreCarvedToTheEndAndTheirTailReused)
{
  // 63 KB of 1000-byte slots (the last 1 KB of the page is its live map)
  // leaves a tail that becomes a free block of its own index.
  st_MemPool* pso_Small = CT_MemPool::spso_CreatePool(0);
  // Without the raised limit, 1000 bytes would be a medium request.
  CT_MemPool::sb_SetPoolSmallBlockSize(pso_Small, 1000);
  std::vector<void*> apv;
  // A 1000-byte request takes a 1008-byte slot and 63 of them fit a page, so the 64th closes the
  // first page and opens a second.
  for (int i = 0; i < 70; ++i)
    apv.push_back(CT_MemPool::spv_AllocFromPool(pso_Small, 1000, 0));
  EXPECT_EQ(CT_MemPool::sn_GetPoolSize(pso_Small), 4096u + 2 * 65536u);
  // 64480 - 63 * 1008 = 976 bytes are left over. The request below is then 968, which with its
  // extra byte rounds up to exactly 976.
  uint32_t n_Tail = (65536 - 1024 - 32) % 1008;
  void* pv_Tail = CT_MemPool::spv_AllocFromPool(pso_Small, (n_Tail - 8) / 8 * 8, 0);
  EXPECT_EQ(spso_PageOf(pv_Tail), spso_PageOf(apv[0])) << "the closed page's tail serves its size";
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso_Small));
  CT_MemPool::sb_DestroyPool(pso_Small);
}

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>

TEST_F(Block, FreedBlocksArePoisonedForTheAddressSanitizer)
{
  st_MemPool* pso_Fixed = CT_MemPool::spso_CreateMemPool(40, 0, 0);
  uint8_t* apn[] = {Alloc(10), Alloc(700), static_cast<uint8_t*>(CT_MemPool::spv_AllocFromMemPool(pso_Fixed))};
  uint8_t* pn_Keep = Alloc(700);  // keeps the medium page
  for (uint8_t* pn : apn)
  {
    // Read while the block is live, because the checks after the free still need it.
    uint32_t n_Usable = CT_MemPool::sn_GetBlockSize(pn);
    // Null means that no byte in the range is poisoned.
    EXPECT_EQ(__asan_region_is_poisoned(pn, n_Usable), nullptr) << "the whole usable size is the caller's";
    EXPECT_TRUE(__asan_address_is_poisoned(pn + n_Usable)) << "the next block's header is not";
    CT_MemPool::sb_FreeBlock(pn);
    EXPECT_TRUE(__asan_address_is_poisoned(pn));
    EXPECT_TRUE(__asan_address_is_poisoned(pn + n_Usable - 1));
  }
  uint8_t* pn_Again = Alloc(10);
  EXPECT_EQ(pn_Again, apn[0]) << "reused from its free list";
  // Reuse has to open all 15 usable bytes again, not just the 10 requested.
  EXPECT_EQ(__asan_region_is_poisoned(pn_Again, 15), nullptr);
  CT_MemPool::sb_FreeBlock(pn_Again);
  CT_MemPool::sb_FreeBlock(pn_Keep);
  CT_MemPool::sb_DestroyPool(pso_Fixed);
}
#endif
