/*
 * Tests the page layer below the pools: allocation, resizing and freeing of pages, the lookup of
 * an address, the probes for readable, writable and code memory, and the small heap calls. Address
 * space is reserved in granules of 64 KB while only the requested part, rounded up to 4 KB, is
 * committed, and most size checks follow from that. Pages are requested with a null pool, so no
 * pool takes part.
 */
#include "Foundation/Memory/PageMemoryInt.h"

#include "Foundation/Memory/tests/MemoryTestSupport.h"

#include <cstring>

namespace
{
using PageMemory = MemoryTest;

// A page that belongs to no pool; the caller frees it with v_FreePageMemory.
uint8_t* spn_Page(uint64_t n_Bytes)
{
  return static_cast<uint8_t*>(CT_PageMemory::spv_AllocPageMemory(nullptr, n_Bytes, 0, CT_PageMemory::eo_BlockPage));
}

// Writable static data: the probe must accept it for writing, and the code check must refuse it.
int si_Global = 0;
}  // namespace

TEST_F(PageMemory, ReservesWholeGranulesAndCommitsOnlyTheRequest)
{
  uint8_t* pn = spn_Page(16384);
  ASSERT_NE(pn, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pn) % 0x10000, 0u);
  EXPECT_EQ(CT_PageMemory::sn_GetPageMemorySize(pn), 16384u);
  // An address inside the page finds it too, not just its start.
  EXPECT_EQ(CT_PageMemory::seo_Lookup(pn + 100), CT_PageMemory::eo_BlockPage);
  std::memset(pn, 0xAB, 16384);

  // The last argument is the access wanted: 1 for reading, 2 for writing.
  EXPECT_TRUE(CT_PageMemory::sb_IsReadable(pn, 16384, 2));
  EXPECT_FALSE(CT_PageMemory::sb_IsReadable(pn + 16384, 1, 1));  // reserved, not committed
  // The range starts in committed memory but ends at 17000, past 16384; one unreadable part fails
  // the whole range.
  EXPECT_FALSE(CT_PageMemory::sb_IsReadable(pn + 16000, 1000, 1));

  CT_PageMemory::v_FreePageMemory(pn);
  EXPECT_EQ(CT_PageMemory::seo_Lookup(pn), CT_PageMemory::eo_Released) << "no page, its address still ours";
  EXPECT_FALSE(CT_PageMemory::sb_IsReadable(pn, 1, 1));
  EXPECT_EQ(CT_PageMemory::sn_GetPageMemorySize(pn), 0u);
}

TEST_F(PageMemory, GrowsInPlaceUpToItsReservationThenMoves)
{
  uint8_t* pn = spn_Page(8192);
  ASSERT_NE(pn, nullptr);
  // The last byte of the second 4 KB, which the shrink to 4096 below gives back.
  pn[8191] = 7;
  for (uint64_t n : {12288u, 40000u, 65536u, 4096u, 65536u})
  {
    ASSERT_TRUE(CT_PageMemory::sb_ResizePageMemoryInPlace(nullptr, pn, n, 0)) << n;
    // Sizes round up to 4 KB: 40000 becomes 40960.
    EXPECT_EQ(CT_PageMemory::sn_GetPageMemorySize(pn), (n + 4095) / 4096 * 4096);
  }
  EXPECT_EQ(pn[8191], 0) << "memory given back and committed again reads as zero";
  pn[100] = 42;
  // 70000 is more than the 65536 reserved, so the page cannot grow where it is.
  EXPECT_FALSE(CT_PageMemory::sb_ResizePageMemoryInPlace(nullptr, pn, 70000, 0));

  uint8_t* pn_Moved = static_cast<uint8_t*>(CT_PageMemory::spv_ResizePageMemory(nullptr, pn, 70000, 0));
  ASSERT_NE(pn_Moved, nullptr);
  EXPECT_NE(pn_Moved, pn);
  EXPECT_EQ(pn_Moved[100], 42);
  // 70000 rounded up to 18 units of 4096.
  EXPECT_EQ(CT_PageMemory::sn_GetPageMemorySize(pn_Moved), 73728u);
  EXPECT_EQ(CT_PageMemory::seo_Lookup(pn), CT_PageMemory::eo_Released);
  CT_PageMemory::v_FreePageMemory(pn_Moved);
  // A page larger than one granule leaves nothing behind, whereas the freed page of one granule
  // above is still known as released.
  EXPECT_EQ(CT_PageMemory::seo_Lookup(pn_Moved), CT_PageMemory::eo_None) << "a page of its own goes entirely";
}

TEST_F(PageMemory, ProbeRefusesLowAndUnmappedAddresses)
{
  int i_Local = 0;
  // Below the first 64 KB, where nothing is expected to be mapped.
  EXPECT_FALSE(CT_PageMemory::sb_IsReadable(reinterpret_cast<void*>(0x8000), 4, 1));
  EXPECT_FALSE(CT_PageMemory::sb_IsReadable(nullptr, 1, 1));
  EXPECT_TRUE(CT_PageMemory::sb_IsReadable(&i_Local, sizeof i_Local, 2));
  EXPECT_TRUE(CT_PageMemory::sb_IsReadable(&si_Global, sizeof si_Global, 2));
  // Code is readable but not writable.
  EXPECT_TRUE(CT_PageMemory::sb_IsReadable(reinterpret_cast<const void*>(&spn_Page), 1, 1));
  EXPECT_FALSE(CT_PageMemory::sb_IsReadable(reinterpret_cast<const void*>(&spn_Page), 1, 2));

  void* pv_Unmapped = CT_PageMemory::spv_AllocPageMemory(nullptr, 4096, 0, CT_PageMemory::eo_BlockPage);
  CT_PageMemory::v_FreePageMemory(pv_Unmapped);
  EXPECT_FALSE(CT_PageMemory::sb_IsReadable(pv_Unmapped, 1, 1));

  EXPECT_TRUE(CT_PageMemory::sb_IsCodePointer(reinterpret_cast<const void*>(&spn_Page)));
  EXPECT_FALSE(CT_PageMemory::sb_IsCodePointer(&si_Global));
  EXPECT_FALSE(CT_PageMemory::sb_IsCodePointer(reinterpret_cast<const void*>(0x1234)));
}

TEST_F(PageMemory, RegionMemoryWithoutItsPoolIsRefused)
{
  // A region flag with a null pool is an internal error: code 17 is reported and no memory is
  // returned.
  EXPECT_EQ(CT_PageMemory::spv_AllocPageMemory(nullptr, 4096, CT_PageMemory::sn_InRegion, CT_PageMemory::eo_BlockPage),
            nullptr);
  EXPECT_EQ(Codes(), std::vector<uint32_t>{17});
}

TEST_F(PageMemory, HeapBytesAreZeroFilledAndReallocFollowsItsContract)
{
  uint8_t* pn = static_cast<uint8_t*>(CT_PageMemory::spv_AllocHeapBytes(64));
  ASSERT_NE(pn, nullptr);
  for (int i = 0; i < 64; ++i)
    EXPECT_EQ(pn[i], 0);
  pn = static_cast<uint8_t*>(CT_PageMemory::spv_ReallocHeapBytes(pn, 128));
  ASSERT_NE(pn, nullptr);
  // A new size of 0 answers null and ends the block, so pn is not freed again; a null block, next,
  // is allocated afresh.
  EXPECT_EQ(CT_PageMemory::spv_ReallocHeapBytes(pn, 0), nullptr);
  void* pv = CT_PageMemory::spv_ReallocHeapBytes(nullptr, 16);
  ASSERT_NE(pv, nullptr);
  CT_PageMemory::v_FreeHeapBytes(pv);
}
