// Internal: page memory from the operating system, and the registry of the memory
// manager's own pages.
//
// A private page is a reservation of whole 64 KB granules, aligned to 64 KB,
// of which only the request rounded up to 4 KB is committed (counted as the
// page's size); it grows in place up to the end of its reservation. Pages of
// one granule are cut from large shared extents, so the process's mapping
// count does not grow with the number of pages; their uncommitted part is
// mapped but never touched. Larger pages are mappings of their own whose
// uncommitted rest is inaccessible. A released page's memory goes back to
// the system at once; its address is reused only after many other releases,
// so that a stale pointer into it finds no page.
//
// The registry records, for every granule that starts one of our pages, what
// the page is (a block page or a pool's own page) and how many bytes of it
// are committed. It answers "is this one of ours" with two loads and no lock,
// so a foreign pointer is recognised without being read.
//
// Threads: every operation is thread-safe; the registry's writers take a
// mutex, its readers none. Page contents are the caller's to guard.
//
// Region memory (flags 0x1, 0x10) is cut in 64 KB units from the range of a
// pool that lives in a range of its own (RegionPool.h, RegionLayoutInt.h); every granule of such
// a range is registered as a region unit while the pool is open in this
// process, and the pool's header says which units are pages.
//
// Failure: allocation answers null and release false; the caller reports
// error 2 when it needs to. Region memory asked for without a pool: error 17
// and null.
#pragma once

// QLX_ASAN: built with AddressSanitizer. gcc says so with
// __SANITIZE_ADDRESS__, clang (the fuzz build) only through __has_feature;
// without it the clang build neither poisoned freed blocks nor showed the
// block pages to the leak checker, which then took every heap object that
// only a pooled object points to for a leak.
#if defined(__SANITIZE_ADDRESS__)
#define QLX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QLX_ASAN 1
#endif
#endif

#include <atomic>
#include <cstddef>
#include <cstdint>

struct st_MemPool;

class CT_PageMemory
{
public:
  // Page-memory flags.
  static constexpr unsigned sn_Shared = 0x1;
  static constexpr unsigned sn_LockPages = 0x4;
  static constexpr unsigned sn_InRegion = 0x10;
  static constexpr unsigned sn_Zero = 0x100;
  static constexpr unsigned sn_Limit64K = 0x1000;  // limit the request to 0xFFFF bytes
  static constexpr unsigned sn_LargePage = 0x2000;

  // What a registered page is.
  enum et_PageUse : uint8_t
  {
    eo_None = 0,
    eo_BlockPage = 1,  // starts with a page header; blocks inside
    eo_PoolPage = 2,   // a pool header
    eo_DescriptorPage = 3,
    eo_RegionUnit = 4,  // a granule of a pool's own range
    eo_Released = 5,    // a granule of an extent whose page was given back
  };

  static void* spv_AllocPageMemory(st_MemPool* pso_Pool, uint64_t n_Bytes, unsigned n_Flags, et_PageUse eo_Use);
  // n_Bytes is the page's size; pages in a pool's own range need it.
  static void v_FreePageMemory(void* pv_Page, uint64_t n_Bytes = 0);
  // The page resized in place or moved (contents kept up to the smaller
  // size), or null with the page untouched.
  static void* spv_ResizePageMemory(st_MemPool* pso_Pool, void* pv_Page, uint64_t n_Bytes, unsigned n_Flags);
  // True when the page now has the new size (rounded up to 4 KB) at the same place.
  static bool sb_ResizePageMemoryInPlace(st_MemPool* pso_Pool, void* pv_Page, uint64_t n_Bytes, unsigned n_Flags);
  // Committed bytes of a registered page; 0 for anything else.
  static uint32_t sn_GetPageMemorySize(const void* pv_Page);

  // What the registry knows of the granule that holds pv (eo_None when it
  // starts none of our pages), and the page's committed bytes.
  static et_PageUse seo_Lookup(const void* pv, uint32_t* pn_Committed = nullptr)
  {
    uint64_t n_Entry = sn_Entry(reinterpret_cast<uintptr_t>(pv) & ~(uintptr_t{0xFFFF}));
    if (pn_Committed)
      *pn_Committed = static_cast<uint32_t>(n_Entry >> 32);
    return static_cast<et_PageUse>(n_Entry & 0xFF);
  }

  // The pool that took the private page holding pv (registry only, nothing
  // is read); null for anything else. Written before the page's entry, so a
  // reader that found the page by seo_Lookup finds its owner too.
  static st_MemPool* spso_OwnerOf(const void* pv)
  {
    uintptr_t n_Address = reinterpret_cast<uintptr_t>(pv);
    if (n_Address >> sn_AddressBits)
      return nullptr;
    uintptr_t n_Granule = n_Address >> 16;
    at_Chunk* pao_Chunk = saao_Chunks[n_Granule >> sn_ChunkBits].load(std::memory_order_acquire);
    if (!pao_Chunk)
      return nullptr;
    const std::atomic<uint64_t>* pn_Owners = *pao_Chunk + (size_t{1} << sn_ChunkBits);
    return reinterpret_cast<st_MemPool*>(
      pn_Owners[n_Granule & ((size_t{1} << sn_ChunkBits) - 1)].load(std::memory_order_acquire));
  }

  // Registers the granules of a pool's own range: n_Granules from the one that
  // holds the pool header, which lies n_HeaderOffset bytes (a multiple of
  // 4 KB) into it. False when the registry cannot be extended.
  static bool sb_RegisterRegion(void* pv_FirstGranule, uint64_t n_Granules, uint32_t n_HeaderOffset);
  static void sv_UnregisterRegion(void* pv_FirstGranule, uint64_t n_Granules);
  // The pool header of the range whose registered granule holds pv (nothing
  // is read), and the granule's index in the range; null when pv lies in no
  // registered range.
  static st_MemPool* spso_RegionPoolOf(const void* pv, uint64_t* pn_Index = nullptr)
  {
    uintptr_t n_Granule = reinterpret_cast<uintptr_t>(pv) & ~(uintptr_t{0xFFFF});
    uint64_t n_Entry = sn_Entry(n_Granule);
    if ((n_Entry & 0xFF) != eo_RegionUnit)
      return nullptr;
    uint64_t n_Index = n_Entry >> 32;
    if (pn_Index)
      *pn_Index = n_Index;
    return reinterpret_cast<st_MemPool*>(n_Granule - (n_Index << 16) + (((n_Entry >> 8) & 0xFF) << 12));
  }

  // Zero-filled bookkeeping bytes from the process heap.
  static void* spv_AllocHeapBytes(size_t n_Bytes);
  // Null behaves as allocation; size 0 frees and answers null.
  static void* spv_ReallocHeapBytes(void* pv_Bytes, size_t n_Bytes);
  static void v_FreeHeapBytes(void* pv_Bytes);

  // True when [pv, pv + n) may be used: never below 0x10000; our pages by the
  // registry (committed part only); other memory by the process's mappings.
  // Flags: 1 reading is asked, 2 writing as well; 0 counts as reading.
  static bool sb_IsReadable(const void* pv, size_t n_Bytes, unsigned n_Flags);
  // True when the address is above 0xFFFF and lies in executable memory.
  static bool sb_IsCodePointer(const void* pv);

  // For the tests of the out-of-memory paths: the next n_Count page
  // allocations fail as if the system had no memory left.
  static void sv_TestingOnlyFailAllocations(int n_Count);

  // The registry: a two-level table over the 47-bit user address space, one
  // entry per 64 KB granule: bits 0..7 the use, 16..31 the reserved granules,
  // 32..63 the committed bytes (for a region unit: bits 8..15 the pool
  // header's offset in 4 KB, 32..63 the granule's index). Second-level tables (4 GB of address space
  // each) are made on first use and kept; behind each lie the owners of its
  // granules' pages.
  static constexpr unsigned sn_AddressBits = 47;
  static constexpr unsigned sn_ChunkBits = 16;
  using at_Chunk = std::atomic<uint64_t>[size_t{1} << sn_ChunkBits];
  static std::atomic<at_Chunk*> saao_Chunks[size_t{1} << (sn_AddressBits - 16 - sn_ChunkBits)];

  static uint64_t sn_Entry(uintptr_t n_Address)
  {
    if (n_Address >> sn_AddressBits)
      return 0;
    uintptr_t n_Granule = n_Address >> 16;
    at_Chunk* pao_Chunk = saao_Chunks[n_Granule >> sn_ChunkBits].load(std::memory_order_acquire);
    return pao_Chunk ? (*pao_Chunk)[n_Granule & ((size_t{1} << sn_ChunkBits) - 1)].load(std::memory_order_acquire) : 0;
  }
};
