// Internal layout of pools, pages and blocks; shared by the memory manager's
// own sources only (callers use MemoryPool.h, Heap.h, PoolWalk.h).
//
// Pool header (st_MemPool) sits at the start of the pool's own 4 KB page; the
// rest of that page is carved into page descriptors. Every block page starts
// on a 64 KB boundary, so the page of a block is its address with the low 16
// bits cleared, and its first 32 bytes are the page header:
//
//   OFFSET SIZE  FIELD
//      0     8   owning pool
//      8     8   page descriptor
//     16     2   blocks in use
//     18     2   signature: 0xCAD0 + kind
//     20     4   fixed: free-chain head | small: carving cursor | medium: rover   (page offsets)
//     24     4   fixed: end of block area | small: end of carving area | medium: end marker
//     28     2   medium: minimum split remainder | large: flag byte (0 ordinary)
//     30     2   not part of the header's fields: the first medium block header
//                (30..31) or the first small slot's size byte (31)
//
// Links inside a page are 32-bit page offsets (0 = none). Links that cross
// pages (the small-block free lists, the deferred-free list) are addresses
// kept in the first 7 bytes of the block, because the smallest block has 7
// usable bytes: bytes 0..3 hold the low half (never 0 and never 0xFFFFFFFF for
// a block, which lies 8-aligned at least 32 bytes into a page), bytes 4..6
// bits 32..55. The end of a list is written as seven zero bytes; a reader of
// the small-block lists takes all seven, the deferred-free list's reader
// only the low half.
//
// Medium-layout page: blocks from byte 30 to the end marker block, then the
// page's live map (spn_MediumMapWord), which tells block starts from
// interior pointers without reading the blocks.
// Medium block: a 2-byte header before the user pointer holds the block size
// (multiple of 8, up to 65528) with bit 0 "in use" and bit 1 "the block before
// is in use". A free block keeps next and previous list offsets right after
// its header and a copy of its size in its last 2 bytes. Sizes use all 16 bits
// because no relocatable blocks are made: a 64 KB page's free area (65488
// bytes) would not fit the 15 bits that a relocatable flag would leave.
//
// Metadata inside blocks may lie in memory that is poisoned for
// AddressSanitizer (free blocks, the header of the next block); it is only
// touched through the raw accessors below, which are not instrumented.
#pragma once

#include "Foundation/Memory/MemoryPool.h"
#include "Foundation/Memory/PageMemoryInt.h"

#include <pthread.h>

#include <atomic>
#include <sys/single_threaded.h>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(QLX_ASAN)
#include <sanitizer/asan_interface.h>
#define QLX_MEM_RAW inline __attribute__((no_sanitize_address, noinline))
#define QLX_MEM_POISON(p, n) MemoryLayout::sv_PoisonBlocks((p), (n))
#define QLX_MEM_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define QLX_MEM_RAW inline __attribute__((always_inline))
#define QLX_MEM_POISON(p, n) ((void)(p), (void)(n))
#define QLX_MEM_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace MemoryLayout
{
constexpr uint16_t sn_PoolSignature = 0xBEAD;
constexpr uint16_t sn_PageSignature = 0xCAD0;
constexpr size_t sn_PageHeaderBytes = 32;
constexpr uintptr_t sn_GranuleBytes = 0x10000;
constexpr uint32_t sn_SmallLists = 126;
constexpr uint32_t sn_SmallPageBytes = 0x10000;

enum et_PageKind : uint32_t
{
  eo_Medium = 0,
  eo_Fixed = 1,
  eo_Relocatable = 2,  // medium layout; pages made only by preallocation
  eo_Large = 3,
  eo_Small = 4,
  eo_FreeDescriptor = 5,
  eo_Kinds = 5,
};

// Pool flags.
constexpr uint16_t sn_PoolShared = 0x1;
constexpr uint16_t sn_PoolSerialised = 0x2;
constexpr uint16_t sn_PoolLockPages = 0x4;
constexpr uint16_t sn_PoolInRegion = 0x10;
constexpr uint16_t sn_PoolSerialise = 0x8000;

// Medium header bits.
constexpr uint16_t sn_InUse = 0x1;
constexpr uint16_t sn_PrevInUse = 0x2;
constexpr uint16_t sn_SizeMask = 0xFFFC;

struct st_PageDescriptor
{
  uint16_t n_Hint;   // medium: largest free block known; fixed, small: non-zero while blocks can be had
  uint16_t n_Flags;  // bits 12..14 kind, bit 15 set when the page is added
  uint32_t n_Unused;
  uint8_t* pn_Page;  // null in a free descriptor
  st_PageDescriptor* pso_Next;
  st_PageDescriptor* pso_Prev;
};
static_assert(sizeof(st_PageDescriptor) == 32);

struct st_PageHeader
{
  st_MemPool* pso_Pool;
  st_PageDescriptor* pso_Descriptor;
  uint16_t n_InUse;
  uint16_t n_Signature;
  // Kind-dependent words: read and written through the accessors below only.
  uint32_t n_KindWord0;
  uint32_t n_KindWord1;
  uint16_t n_KindHalf;

  // Fixed-size pages: head of the free chain; end of the block area.
  uint32_t& n_FreeHead() { return n_KindWord0; }
  uint32_t& n_BlockEnd() { return n_KindWord1; }
  // Small-block pages: carving cursor (the next user pointer); end of the
  // carving area (where the live map begins).
  uint32_t& n_Cursor() { return n_KindWord0; }
  uint32_t& n_CarveEnd() { return n_KindWord1; }
  // Medium pages: search rover; end marker block; minimum split remainder.
  uint32_t& n_Rover() { return n_KindWord0; }
  uint32_t& n_Marker() { return n_KindWord1; }
  uint16_t& n_MinSplit() { return n_KindHalf; }
  // Large pages: flag byte (0 ordinary).
  uint16_t& n_LargeFlags() { return n_KindHalf; }
};
// Bytes 30 and 31 are padding of the struct; they belong to the first block,
// so the header is only ever written field by field.
static_assert(offsetof(st_PageHeader, n_KindHalf) == 28 && sizeof(st_PageHeader) == 32);

// A small-block page ends in its live map: one bit per 8 bytes of the page,
// set while a block starts there and is in use. A free is accepted only for
// an address whose bit is set, so an interior pointer or a second free is
// refused before anything of the block is read or written. The bits are
// changed under the pool's lock; only where a deferred free may clear one
// without it (default pools in the one-processor mode) with read-modify-write
// instructions, which cost as much again as the rest of a small allocation.
constexpr uint32_t sn_SmallMapBytes = sn_SmallPageBytes / 64;
constexpr uint32_t sn_SmallCarveEnd = sn_SmallPageBytes - sn_SmallMapBytes;

inline uint64_t* spn_SmallMapWord(st_PageHeader* pso_Page, uint32_t n_Offset)
{
  return reinterpret_cast<uint64_t*>(reinterpret_cast<uint8_t*>(pso_Page) + sn_SmallCarveEnd) + (n_Offset >> 9);
}
inline uint64_t sn_SmallMapBit(uint32_t n_Offset)
{
  return uint64_t{1} << ((n_Offset >> 3) & 63);
}
// True when deferred frees may change the map of the pool's pages.
inline bool sb_MapShared(const st_MemPool* pso_Pool);
inline void sv_MarkLive(st_PageHeader* pso_Page, uint32_t n_Offset)
{
  uint64_t* pn_Word = spn_SmallMapWord(pso_Page, n_Offset);
  if (__builtin_expect(sb_MapShared(pso_Page->pso_Pool), 0))
    __atomic_fetch_or(pn_Word, sn_SmallMapBit(n_Offset), __ATOMIC_RELAXED);
  else
    __atomic_store_n(pn_Word, __atomic_load_n(pn_Word, __ATOMIC_RELAXED) | sn_SmallMapBit(n_Offset), __ATOMIC_RELAXED);
}
inline bool sb_IsLive(st_PageHeader* pso_Page, uint32_t n_Offset)
{
  return (__atomic_load_n(spn_SmallMapWord(pso_Page, n_Offset), __ATOMIC_RELAXED) & sn_SmallMapBit(n_Offset)) != 0;
}
// Clears the bit; true when it was set (the block was live).
inline bool sb_ClearLive(st_PageHeader* pso_Page, uint32_t n_Offset)
{
  uint64_t n_Bit = sn_SmallMapBit(n_Offset);
  uint64_t* pn_Word = spn_SmallMapWord(pso_Page, n_Offset);
  if (__builtin_expect(sb_MapShared(pso_Page->pso_Pool), 0))
    return (__atomic_fetch_and(pn_Word, ~n_Bit, __ATOMIC_RELAXED) & n_Bit) != 0;
  uint64_t n_Word = __atomic_load_n(pn_Word, __ATOMIC_RELAXED);
  __atomic_store_n(pn_Word, n_Word & ~n_Bit, __ATOMIC_RELAXED);
  return (n_Word & n_Bit) != 0;
}

struct st_PoolCache;  // ThreadCacheInt.h

// A medium-layout page ends in a live map of the same kind: one bit per 8
// bytes of the page, set while a block's user pointer is there and the block
// is in use, right after the end marker block (its header and links). Its
// bits change under the pool's lock only.
inline uint64_t* spn_MediumMapWord(st_PageHeader* pso_Page, uint32_t n_Offset)
{
  uint32_t n_Map = (pso_Page->n_Marker() + 10 + 7) & ~7u;
  return reinterpret_cast<uint64_t*>(reinterpret_cast<uint8_t*>(pso_Page) + n_Map) + (n_Offset >> 9);
}
// Bytes of the map for a page of n_PageBytes.
inline uint32_t sn_MediumMapBytes(uint32_t n_PageBytes)
{
  return ((n_PageBytes + 511) / 512) * 8;
}
inline void sv_SetMediumLive(st_PageHeader* pso_Page, uint32_t n_Offset, bool b_Live)
{
  uint64_t* pn_Word = spn_MediumMapWord(pso_Page, n_Offset);
  uint64_t n_Word = __atomic_load_n(pn_Word, __ATOMIC_RELAXED);
  __atomic_store_n(pn_Word, b_Live ? n_Word | sn_SmallMapBit(n_Offset) : n_Word & ~sn_SmallMapBit(n_Offset),
                   __ATOMIC_RELAXED);
}
inline bool sb_IsMediumLive(st_PageHeader* pso_Page, uint32_t n_Offset)
{
  return (__atomic_load_n(spn_MediumMapWord(pso_Page, n_Offset), __ATOMIC_RELAXED) & sn_SmallMapBit(n_Offset)) != 0;
}

// The free mark in the second word of a free fixed-size block.
constexpr uint32_t sn_FixedFreeMark = 0xF3EEB10Cu;

// A recursive lock with a nesting depth and a try-lock hold. The holder is
// named by its thread pointer. n_State is 0 free, 1 held. Taking it is one
// compare-and-swap; giving it back is a plain store and, when threads sleep
// on it, a futex wake. A waiter that misses that wake (it counted itself
// just as the holder looked) sleeps at most one millisecond before it
// looks again, so the common release needs no read-modify-write.
struct st_PoolLock
{
  std::atomic<uint32_t> n_State{0};
  std::atomic<uint32_t> n_Waiters{0};
  std::atomic<uintptr_t> n_Owner{0};
  int32_t i_Depth = 0;        // holds of the owner
  int32_t i_TryLockHold = 0;  // 1 while one of those holds came from a try-lock
};

// A pool in an address range of its own (a caller's range, or a range shared
// between processes, RegionPool.h). The range is the header part (the pool
// header and its descriptor slots, up to the next 64 KB boundary) followed by
// whole 64 KB units. All of it lives in the range, so in a shared pool every
// attached process sees the same state; its pointers hold in all of them
// because they all map the range at one address.
struct st_RegionFields
{
  uint8_t* pn_Base;                   // start of the range: the pool header
  uint64_t n_Usable;                  // header part + whole units
  uint64_t n_CommittedTop;            // bytes taken from the base so far
  char ac_LockName[12];               // "ZVL" + up to 8 hex digits: names the pool's lock file
  st_PageDescriptor* pso_FreeRanges;  // ring of free ranges: n_Unused units from pn_Page
  pthread_mutex_t o_Mutex;            // shared pools: robust, process-shared, recursive
};

}  // namespace MemoryLayout

struct st_MemPool
{
  // The fields every allocation and free reads come first: one cache line.
  MemoryLayout::st_PageDescriptor* apso_Rings[MemoryLayout::eo_Kinds];  // current descriptor per kind
  std::atomic<st_MemPool*> pso_DefaultRingNext;                         // null unless the pool is a default pool
  uint16_t n_Signature;
  uint16_t n_Flags;
  uint16_t n_FixedBlockSize;
  uint16_t n_SmallBlockSize;
  uint16_t n_PageSize;
  uint16_t n_LargeBlockSize;
  uint32_t n_FixedReciprocal;  // 2^32 / fixed block size + 1: block offsets are checked without a division
  uint32_t n_Size;
  uint32_t n_Floor;
  uint32_t n_Ceiling;
  MemoryLayout::st_PageDescriptor* pso_FreeDescriptors;
  st_MemPool* pso_NextPool;
  st_MemPool* pso_PendingNext;  // on the list of destructions waiting for the gate
  MemoryLayout::st_PoolLock o_Lock;
  std::atomic<uintptr_t> n_DeferredHead;  // newest deferred block, 0 when none
  uint8_t* apn_SmallFree[MemoryLayout::sn_SmallLists];
  uint8_t* pn_DescriptorPages;  // newest descriptor page; its first word links the older ones
  uint32_t n_HeaderBytes;       // committed bytes of the header's own page
  uint32_t n_DescriptorPageBytes;
  bool b_SlotsCarved;
  uint16_t n_EmptyMedium;  // medium-layout pages without a block in use
  uint16_t n_CacheSlot;    // the pool's place in the threads' cache sets; 0 when it has no caches (ThreadCacheInt.h)
  MemoryLayout::st_PoolCache* pso_Caches;  // the threads' caches of this pool (ThreadCacheInt.h)
  MemoryLayout::st_RegionFields o_Region;  // pools in a range of their own only
};

namespace MemoryLayout
{
// ---- raw access to block memory (see the note on poisoning above) ----

#if defined(QLX_ASAN)
// Byte by byte: no call that the sanitizer could intercept and check.
QLX_MEM_RAW uint64_t sn_LoadBytes(const void* pv, unsigned n_Count)
{
  const uint8_t* pn = static_cast<const uint8_t*>(pv);
  uint64_t n = 0;
  for (unsigned i = 0; i < n_Count; ++i)
    n |= uint64_t{pn[i]} << (8 * i);
  return n;
}
QLX_MEM_RAW void sv_StoreBytes(void* pv, uint64_t n, unsigned n_Count)
{
  uint8_t* pn = static_cast<uint8_t*>(pv);
  for (unsigned i = 0; i < n_Count; ++i)
    pn[i] = static_cast<uint8_t>(n >> (8 * i));
}
#else
// Little-endian, unaligned; a constant count makes these single moves.
QLX_MEM_RAW uint64_t sn_LoadBytes(const void* pv, unsigned n_Count)
{
  uint64_t n = 0;
  std::memcpy(&n, pv, n_Count);
  return n;
}
QLX_MEM_RAW void sv_StoreBytes(void* pv, uint64_t n, unsigned n_Count)
{
  std::memcpy(pv, &n, n_Count);
}
#endif

// A medium block header (2-aligned). Without the address sanitizer it is an
// atomic 16-bit access: a thread's cache reads the header of its own block
// without the pool's lock while a neighbour's free changes that header's
// "block before in use" bit under it.
#if defined(QLX_ASAN)
inline uint16_t sn_LoadHeader(const void* pv)
{
  return static_cast<uint16_t>(sn_LoadBytes(pv, 2));
}
inline void sv_StoreHeader(void* pv, uint16_t n)
{
  sv_StoreBytes(pv, n, 2);
}
#else
inline uint16_t sn_LoadHeader(const void* pv)
{
  return __atomic_load_n(static_cast<const uint16_t*>(pv), __ATOMIC_RELAXED);
}
inline void sv_StoreHeader(void* pv, uint16_t n)
{
  __atomic_store_n(static_cast<uint16_t*>(pv), n, __ATOMIC_RELAXED);
}
#endif

inline uint8_t sn_Load8(const void* pv)
{
  return static_cast<uint8_t>(sn_LoadBytes(pv, 1));
}
inline void sv_Store8(void* pv, uint8_t n)
{
  sv_StoreBytes(pv, n, 1);
}
inline uint16_t sn_Load16(const void* pv)
{
  return static_cast<uint16_t>(sn_LoadBytes(pv, 2));
}
inline void sv_Store16(void* pv, uint16_t n)
{
  sv_StoreBytes(pv, n, 2);
}
inline uint32_t sn_Load32(const void* pv)
{
  return static_cast<uint32_t>(sn_LoadBytes(pv, 4));
}
inline void sv_Store32(void* pv, uint32_t n)
{
  sv_StoreBytes(pv, n, 4);
}

// A 7-byte block link (see above); null for the end of a list. One 8-byte
// load and a mask: a linked block is 8-aligned in its page, so byte 7 (the
// next slot's size byte) lies in the same page; it is dropped. Nothing else
// stands between one pop of a list and the next.
inline uint8_t* spn_LoadLink(const void* pv)
{
  return reinterpret_cast<uint8_t*>(sn_LoadBytes(pv, 8) & 0x00FFFFFFFFFFFFFFu);
}
// Bytes 0..3 and 3..6 as two stores: a 7-byte copy goes through the stack.
inline void sv_StoreLink(void* pv, const uint8_t* pn_Target)
{
  uint64_t n = reinterpret_cast<uintptr_t>(pn_Target);
  sv_StoreBytes(pv, n, 4);
  sv_StoreBytes(static_cast<uint8_t*>(pv) + 3, n >> 24, 4);
}

inline st_PageHeader* spso_PageOf(const void* pv)
{
  return reinterpret_cast<st_PageHeader*>(reinterpret_cast<uintptr_t>(pv) & ~(sn_GranuleBytes - 1));
}
inline uint8_t* spn_Base(st_PageHeader* pso_Page)
{
  return reinterpret_cast<uint8_t*>(pso_Page);
}
inline uint32_t sn_KindOf(const st_PageHeader* pso_Page)
{
  return pso_Page->n_Signature & 7u;
}
inline uint32_t sn_DescriptorKind(const st_PageDescriptor* pso)
{
  return (pso->n_Flags >> 12) & 7u;
}

inline uint32_t sn_RoundUp(uint32_t n, uint32_t n_Unit)
{
  return (n + n_Unit - 1) & ~(n_Unit - 1);
}
inline uint64_t sn_RoundUp64(uint64_t n, uint64_t n_Unit)
{
  return (n + n_Unit - 1) & ~(n_Unit - 1);
}

// The thread pointer names the calling thread for the locks.
inline uintptr_t sn_Self()
{
  return reinterpret_cast<uintptr_t>(__builtin_thread_pointer());
}
}  // namespace MemoryLayout

#if defined(QLX_ASAN)
namespace MemoryLayout
{
// Memory of a shared pool is never poisoned: every process has a shadow of
// its own, and a block that one process freed may be handed out by another.
inline void sv_PoisonBlocks(const void* pv, size_t n_Bytes)
{
  const st_MemPool* pso_Pool = CT_PageMemory::spso_RegionPoolOf(pv);
  if (!pso_Pool || !(pso_Pool->n_Flags & sn_PoolShared))
    ASAN_POISON_MEMORY_REGION(pv, n_Bytes);
}
}  // namespace MemoryLayout
#endif

// Operations shared between the sources of the memory manager. Every one
// expects a pool whose signature has been checked.
class CT_PoolCore
{
public:
  // A pool pointer that lies on a pool header page of this manager and
  // carries the pool signature. Never dereferences a foreign pointer.
  static bool sb_IsPool(const st_MemPool* pso_Pool)
  {
    return pso_Pool &&
           (((reinterpret_cast<uintptr_t>(pso_Pool) & (MemoryLayout::sn_GranuleBytes - 1)) == 0 &&
             CT_PageMemory::seo_Lookup(pso_Pool) == CT_PageMemory::eo_PoolPage) ||
            sb_IsRegionPoolAddress(pso_Pool)) &&
           pso_Pool->n_Signature == MemoryLayout::sn_PoolSignature;
  }
  // Accepts a pool argument: true for a live pool, otherwise error 10 (bad
  // pool) is reported and false answered. (CT_PoolWalk::sb_CheckPool is
  // another matter: the check of a whole pool's structure.)
  static bool sb_AcceptPool(st_MemPool* pso_Pool);
  // True when the address is where the registry places the header of a pool
  // in a range of its own (nothing is read).
  static bool sb_IsRegionPoolAddress(const st_MemPool* pso_Pool);
  // The block page that holds pv, or null when pv lies in no block page of
  // this manager (nothing is dereferenced then).
  // Every free and size query starts here, so the common case is the two
  // registry loads, one load of the page's signature and one branch each.
  static MemoryLayout::st_PageHeader* spso_FindPage(const void* pv)
  {
    const CT_PageMemory::et_PageUse eo_Use = CT_PageMemory::seo_Lookup(pv);
    if (__builtin_expect(eo_Use != CT_PageMemory::eo_BlockPage, 0))
      return eo_Use == CT_PageMemory::eo_RegionUnit ? spso_FindRegionPage(pv) : nullptr;
    MemoryLayout::st_PageHeader* pso_Page = MemoryLayout::spso_PageOf(pv);
    // Signatures 0xCAD0 + kind for the kinds 0 to 4: one unsigned compare.
    if (__builtin_expect(uint16_t(pso_Page->n_Signature - MemoryLayout::sn_PageSignature) >= MemoryLayout::eo_Kinds, 0))
      return nullptr;
    return pso_Page;
  }
  // The same for a page of one kind only: one compare of the signature.
  static MemoryLayout::st_PageHeader* spso_FindPage(const void* pv, MemoryLayout::et_PageKind eo_Kind)
  {
    if (__builtin_expect(CT_PageMemory::seo_Lookup(pv) != CT_PageMemory::eo_BlockPage, 0))
      return nullptr;
    MemoryLayout::st_PageHeader* pso_Page = MemoryLayout::spso_PageOf(pv);
    if (__builtin_expect(pso_Page->n_Signature != MemoryLayout::sn_PageSignature + eo_Kind, 0))
      return nullptr;
    return pso_Page;
  }

  // Pool lock (no-ops for pools that are not serialised). A private pool's
  // uncontended first hold and last release are done here, inline: one
  // compare-and-swap and one store. Everything else (nesting, try-lock
  // holds, deferred frees to drain, waiters, shared pools) goes out of line.
  static bool sb_Lock(st_MemPool* pso_Pool)
  {
    uint16_t n_Flags = pso_Pool->n_Flags;
    if ((n_Flags & MemoryLayout::sn_PoolSerialised) == 0)
      return true;
    MemoryLayout::st_PoolLock& o_Lock = pso_Pool->o_Lock;
    uint32_t n_Free = 0;
    // While the process has only this thread (the C library's flag, which
    // never turns back once a thread is made), nobody can race for the lock:
    // a plain store takes it. The thread that later starts a second thread
    // publishes the lock's state to it through thread creation. About 7 ns
    // of the 17 ns an allocate+free cost here was the compare-and-swap.
    if (__builtin_expect((n_Flags & MemoryLayout::sn_PoolShared) == 0, 1) &&
        o_Lock.n_Owner.load(std::memory_order_relaxed) != MemoryLayout::sn_Self() &&
        __builtin_expect(__libc_single_threaded
                           ? o_Lock.n_State.load(std::memory_order_relaxed) == 0 &&
                               (o_Lock.n_State.store(1, std::memory_order_relaxed), true)
                           : o_Lock.n_State.compare_exchange_strong(n_Free, 1, std::memory_order_acquire),
                         1))
    {
      // A free lock has no holds and no try-lock hold. Both are written,
      // although the second is 0 already: one 8-byte store, which the
      // unlock's 8-byte test of the pair can be forwarded from.
      o_Lock.n_Owner.store(MemoryLayout::sn_Self(), std::memory_order_relaxed);
      o_Lock.i_Depth = 1;
      o_Lock.i_TryLockHold = 0;
      return true;
    }
    return sb_LockSerialised(pso_Pool);
  }
  static void sv_Unlock(st_MemPool* pso_Pool)
  {
    uint16_t n_Flags = pso_Pool->n_Flags;
    if ((n_Flags & MemoryLayout::sn_PoolSerialised) == 0)
      return;
    MemoryLayout::st_PoolLock& o_Lock = pso_Pool->o_Lock;
    if (__builtin_expect((n_Flags & MemoryLayout::sn_PoolShared) == 0 && o_Lock.i_Depth == 1 &&
                           o_Lock.i_TryLockHold == 0 && pso_Pool->n_DeferredHead.load(std::memory_order_relaxed) == 0 &&
                           o_Lock.n_Owner.load(std::memory_order_relaxed) == MemoryLayout::sn_Self(),
                         1))
    {
      o_Lock.i_Depth = 0;
      o_Lock.n_Owner.store(0, std::memory_order_relaxed);
      o_Lock.n_State.store(0, std::memory_order_release);
      if (__builtin_expect(o_Lock.n_Waiters.load(std::memory_order_relaxed) != 0, 0))
        sv_WakeWaiter(pso_Pool);
      return;
    }
    sv_UnlockSerialised(pso_Pool);
  }
  static bool sb_LockSerialised(st_MemPool* pso_Pool);
  static void sv_UnlockSerialised(st_MemPool* pso_Pool);
  // Wakes one thread that sleeps on the pool's lock (after its release).
  static void sv_WakeWaiter(st_MemPool* pso_Pool);
  static bool sb_TryLock(st_MemPool* pso_Pool);
  static bool sb_IsSerialised(const st_MemPool* pso_Pool)
  {
    return (pso_Pool->n_Flags & MemoryLayout::sn_PoolSerialised) != 0;
  }
  static bool sb_HoldsLock(const st_MemPool* pso_Pool)
  {
    return pso_Pool->o_Lock.n_Owner.load(std::memory_order_relaxed) ==
           ((pso_Pool->n_Flags & MemoryLayout::sn_PoolShared) ? sn_SharedSelf() : MemoryLayout::sn_Self());
  }
  // Pools in a range of their own (RegionPool.cpp, SharedPool.cpp).
  // The page of pv in a region unit of this process, checked against its
  // pool and descriptor; null when pv lies in no live page there.
  static MemoryLayout::st_PageHeader* spso_FindRegionPage(const void* pv);
  // The lock of a shared pool: a robust, process-shared mutex in the shared
  // header. Its holder is named by its kernel thread id, unique across
  // processes (thread pointers are not: a forked child has its parent's).
  static bool sb_LockShared(st_MemPool* pso_Pool);
  static void sv_UnlockShared(st_MemPool* pso_Pool);
  static bool sb_TryLockShared(st_MemPool* pso_Pool);
  static uintptr_t sn_SharedSelf();
  // The shared pools open in this process, for the enumeration of pools
  // (their list links live in the process registry): the first one after
  // pso_After (null: the first of all); null at the end.
  static st_MemPool* spso_NextOpenRegionPool(const st_MemPool* pso_After);
  // Detaches a region or shared pool from this process (its destruction).
  static void sv_DetachRegionPool(st_MemPool* pso_Pool);

  // The block at the head of the current fixed-size page's free chain, or
  // null when that page has none (the caller then searches the ring). For a
  // pool that the caller may use without its lock.
  static void* spv_PopFixed(st_MemPool* pso_Pool)
  {
    MemoryLayout::st_PageDescriptor* pso = pso_Pool->apso_Rings[MemoryLayout::eo_Fixed];
    if (__builtin_expect(!pso, 0))
      return nullptr;
    MemoryLayout::st_PageHeader* pso_Page = reinterpret_cast<MemoryLayout::st_PageHeader*>(pso->pn_Page);
    uint32_t n_Head = pso_Page->n_FreeHead();
    if (__builtin_expect(!n_Head, 0))
      return nullptr;
    uint8_t* pn = MemoryLayout::spn_Base(pso_Page) + n_Head;
    pso_Page->n_FreeHead() = MemoryLayout::sn_Load32(pn);
    MemoryLayout::sv_Store32(pn + 4, 0);  // no longer marked free
    ++pso_Page->n_InUse;
    QLX_MEM_UNPOISON(pn, pso_Pool->n_FixedBlockSize);
    return pn;
  }

  // True when the calling thread may pop or push a small block of a private
  // pool without its lock. While the process has only this thread (see
  // sb_Lock), a private pool that nobody holds and that has no deferred frees
  // waiting for an unlock would go through lock and unlock with no effect
  // but the lock's own fields. Only list operations that call nothing out
  // use this: carving, growth and error reports take the lock as before.
  // The caller knows the pool is not shared: a default pool, or the owner of
  // a page that the registry lists as a block page (pages of pools in a range
  // of their own, shared ones among them, are region units there).
  static bool sb_MayBypassLock(const st_MemPool* pso_Pool)
  {
    return __libc_single_threaded && (pso_Pool->o_Lock.n_State.load(std::memory_order_relaxed) |
                                      pso_Pool->n_DeferredHead.load(std::memory_order_relaxed)) == 0;
  }

  // The head of a small-block free list, or null when the list is empty (the
  // caller then carves). Under the pool's lock or sb_MayBypassLock.
  static void* spv_PopSmall(st_MemPool* pso_Pool, uint32_t n_Index)
  {
    uint8_t* pn = pso_Pool->apn_SmallFree[n_Index];
    if (__builtin_expect(!pn, 0))
      return nullptr;
    pso_Pool->apn_SmallFree[n_Index] = MemoryLayout::spn_LoadLink(pn);
    MemoryLayout::st_PageHeader* pso_Page = MemoryLayout::spso_PageOf(pn);
    MemoryLayout::sv_MarkLive(pso_Page, static_cast<uint32_t>(pn - MemoryLayout::spn_Base(pso_Page)));
    ++pso_Page->n_InUse;
    QLX_MEM_UNPOISON(pn, n_Index * 8 + 7);
    return pn;
  }
  // Pushes a small block back on its pool's free list (under the pool's lock
  // or sb_MayBypassLock); false, with nothing changed, when pn is not the
  // start of a live block of the small page: unaligned, in the header or
  // beyond the carved part, inside a block, or a block that is free already.
  // Nothing is read from the block before its live mark says it is one.
  static bool sb_PushSmall(MemoryLayout::st_PageHeader* pso_Page, uint8_t* pn)
  {
    // Below the header the subtraction wraps into the high bits: one test for
    // "inside the header or not 8-aligned" (offsets are below 2^16).
    uint32_t n_Offset = static_cast<uint32_t>(pn - MemoryLayout::spn_Base(pso_Page));
    if (__builtin_expect(((n_Offset - MemoryLayout::sn_PageHeaderBytes) & 0xFFFF0007u) != 0 ||
                           n_Offset >= pso_Page->n_Cursor() || !MemoryLayout::sb_ClearLive(pso_Page, n_Offset),
                         0))
      return false;
    uint32_t n_Index = MemoryLayout::sn_Load8(pn - 1);
    QLX_MEM_POISON(pn, n_Index * 8 + 7);
    st_MemPool* pso_Pool = pso_Page->pso_Pool;
    MemoryLayout::sv_StoreLink(pn, pso_Pool->apn_SmallFree[n_Index]);
    pso_Pool->apn_SmallFree[n_Index] = pn;
    --pso_Page->n_InUse;
    return true;
  }

  // Pages (under the pool's lock).
  static uint8_t* spn_NewPage(st_MemPool* pso_Pool, uint32_t n_Kind, uint64_t n_Bytes, bool b_Zero);
  static bool sb_ReleasePage(MemoryLayout::st_PageHeader* pso_Page, bool b_HonourFloor);
  static uint32_t sn_Shrink(st_MemPool* pso_Pool);
  // Sets up a fresh page of a kind; returns the descriptor hint.
  static uint16_t sn_SetUpPage(st_MemPool* pso_Pool, MemoryLayout::st_PageHeader* pso_Page, uint32_t n_Kind,
                               uint32_t n_PageBytes);

  // A fixed-size block's address check: exact for offsets and block sizes
  // below 2^16, n * m >> 32 being n / size.
  static bool sb_IsFixedBlock(MemoryLayout::st_PageHeader* pso_Page, uintptr_t n_Offset)
  {
    const st_MemPool* pso_Pool = pso_Page->pso_Pool;
    uint64_t n = n_Offset - MemoryLayout::sn_PageHeaderBytes;
    uint64_t n_Quotient = (n * pso_Pool->n_FixedReciprocal) >> 32;
    return n_Offset >= MemoryLayout::sn_PageHeaderBytes && n_Offset < pso_Page->n_BlockEnd() &&
           n_Quotient * pso_Pool->n_FixedBlockSize == n;
  }
  // A full fixed-size page got a block back: it joins the pages with free
  // blocks, right after the ring's current page (Block.cpp).
  static void sv_FixedPageRefilled(MemoryLayout::st_PageHeader* pso_Page);
  // True when the fixed-size block at n_Offset is on its page's free chain.
  static bool sb_OnFixedChain(MemoryLayout::st_PageHeader* pso_Page, uint32_t n_Offset);
  // Pushes a fixed-size block back on its page's free chain (under the
  // pool's lock, or without one for a pool that is not serialised); false,
  // with nothing changed, when pn is no block address of the page or a block
  // that is free already. A free block carries the free mark in its second
  // word; only a block that carries it is looked for on the chain. A page
  // left empty is given back (above the floor) unless b_KeepPage.
  static bool sb_PushFixed(MemoryLayout::st_PageHeader* pso_Page, uint8_t* pn, bool b_KeepPage = false)
  {
    uint32_t n_Offset = static_cast<uint32_t>(pn - MemoryLayout::spn_Base(pso_Page));
    if (__builtin_expect(!sb_IsFixedBlock(pso_Page, n_Offset), 0))
      return false;
    if (__builtin_expect(MemoryLayout::sn_Load32(pn + 4) == MemoryLayout::sn_FixedFreeMark, 0) &&
        sb_OnFixedChain(pso_Page, n_Offset))
      return false;
    uint32_t n_Head = pso_Page->n_FreeHead();
    MemoryLayout::sv_Store32(pn, n_Head);
    MemoryLayout::sv_Store32(pn + 4, MemoryLayout::sn_FixedFreeMark);
    pso_Page->n_FreeHead() = n_Offset;
    if (__builtin_expect(n_Head == 0, 0))
      sv_FixedPageRefilled(pso_Page);
    QLX_MEM_POISON(pn, pso_Page->pso_Pool->n_FixedBlockSize);
    if (__builtin_expect(--pso_Page->n_InUse == 0, 0) && !b_KeepPage)
      sb_ReleasePage(pso_Page, true);
    return true;
  }

  // Block release by kind (under the pool's lock); false when the block is
  // not a live block of its page (nothing changed then).
  // A medium page left empty stays when b_KeepPage, as a fixed-size one does.
  static bool sb_ReleaseBlock(MemoryLayout::st_PageHeader* pso_Page, uint8_t* pn_Block, bool b_KeepPage = false);
  // True when pn_Block is a plausible block address for its page's layout.
  static bool sb_IsBlockAddress(MemoryLayout::st_PageHeader* pso_Page, const uint8_t* pn_Block);
  static void* spv_AllocLocked(st_MemPool* pso_Pool, uint64_t n_Bytes, unsigned n_Flags);
  // A small block of list n_Index without growth or error reports: the head
  // of the list, or carved from the current carving page; null when neither
  // has one (under the pool's lock).
  static uint8_t* spn_TakeSmallQuick(st_MemPool* pso_Pool, uint32_t n_Index);
  // One fixed-size block under the pool's lock, adding a page when needed.
  static void* spv_AllocFixedHeld(st_MemPool* pso_Pool);
  // One fixed-size block from a pool known to be sound (a class's own pool),
  // taking the pool's lock when it is serialised.
  static void* spv_AllocFixedLocked(st_MemPool* pso_Pool);

  // How default pools are kept, decided on first use: one shared pool, or
  // (one processor) per-thread pools with deferred frees.
  enum et_DefaultMode : int
  {
    eo_ModeUndecided,
    eo_SeveralProcessors,
    eo_OneProcessor,
  };
  static inline constinit std::atomic<int> si_DefaultMode{eo_ModeUndecided};

  // Deferred free (default pools in the one-processor mode).
  // Takes the block when its pool is a default pool that another thread
  // holds; otherwise answers false, and in the one-processor mode the caller
  // then holds a try-lock hold that its next lock takes over.
  static bool sb_OfferDeferred(st_MemPool* pso_Pool, uint8_t* pn_Block);
  // Frees the deferred blocks behind the newest one (the last hold of the
  // pool's lock); answers how many were no live blocks.
  static uint32_t sn_DrainDeferred(st_MemPool* pso_Pool);
  // True when the fixed-size block at pn waits on the pool's deferred-free
  // list (under the pool's lock): a free of it now is a second free.
  static bool sb_IsDeferredFixed(st_MemPool* pso_Pool, MemoryLayout::st_PageHeader* pso_Page, uint8_t* pn);

  // Global lock of the registry record: pool list, error handler, re-entrancy table.
  static void sv_LockGlobal();
  static void sv_UnlockGlobal();
  static st_MemPool* spso_FirstPool();
  // The pool list of this process.
  static void sv_LinkPool(st_MemPool* pso_Pool);
  static void sv_UnlinkPool(st_MemPool* pso_Pool);

  // The creation gate: creators share it, a destruction takes it alone.
  static void sv_EnterPoolCreation();
  static void sv_LeavePoolCreation();

  // Page descriptors (under the pool's lock); null when none can be had.
  static MemoryLayout::st_PageDescriptor* spso_TakeDescriptor(st_MemPool* pso_Pool);
  static void sv_ReturnDescriptor(st_MemPool* pso_Pool, MemoryLayout::st_PageDescriptor* pso);

  // Holds the creation gate as a creator would, for the tests of destruction.
  static void sv_TestingOnlyEnterPoolCreation();
  static void sv_TestingOnlyLeavePoolCreation();
};

inline bool MemoryLayout::sb_MapShared(const st_MemPool* pso_Pool)
{
  return pso_Pool->pso_DefaultRingNext.load(std::memory_order_relaxed) &&
         CT_PoolCore::si_DefaultMode.load(std::memory_order_relaxed) == CT_PoolCore::eo_OneProcessor;
}
