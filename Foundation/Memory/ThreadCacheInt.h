// Per-thread caches of free small, fixed-size and medium blocks in front of
// the serialised private pools (the several-processor mode's default pool,
// the class pools, pools made with the serialise flag); shared by the memory
// manager's own sources only.
//
// Why: a serialised pool takes its lock around every operation, and once a
// process has a second thread that lock costs several times an allocation,
// and threads that meet on one pool wait for each other. A thread keeps the
// blocks it frees in a cache of its own per pool and hands them out again
// without the lock; the pool's lock is taken only to refill an empty small or
// fixed-size class with half a class, or to give back the older half of a
// full class. Medium blocks are only reused, one class per block size, so a
// cached block is exactly the block the pool would have cut.
//
// What the pool sees: a cached block stays a block in use for its page (its
// live-map bit or its place off the free chain), so pages holding one are
// never given back. Its first word (small and medium blocks) or second word
// (fixed-size blocks) carries the cached mark, so that a second free of it
// is noticed:
// a free that meets the mark returns every cache of the pool to the pool and
// then frees under the lock, where the block is found free and refused with
// error 14. The mark is only a hint (a live block may hold the same bytes by
// chance: it then takes that slow way and is freed).
//
// Exact diagnostics: the walk, the check, the pointer check, the pool
// information, the block count and the shrink first return every cache of
// the pool to the pool (sv_ReturnAll, under the pool's lock), so they see
// every cached block free. A pool's destruction drops its caches; a thread's
// exit returns its caches to their pools.
//
// Taking another thread's cache: the owner works on its cache between two
// plain stores to n_Busy and looks at n_Revoked in between; a thread that
// returns the caches (holding the pool's lock) sets n_Revoked, makes every
// thread of the process pass a memory barrier (membarrier), and then waits
// for n_Busy to fall. Either the owner's look comes after the barrier and
// sees the revocation, or its busy mark is seen; the owner's fast path thus
// needs no read-modify-write and no fence. A revoked cache is empty and stays
// unused until its owner takes the pool's lock. Where membarrier cannot be
// had, no cache is made.
//
// Locks: the cache lock (caches joining and leaving pools, thread sets)
// before a pool's lock before the global lock.
#pragma once

#include "Foundation/Memory/PoolLayoutInt.h"

#include <atomic>
#include <cstdint>

namespace MemoryLayout
{
constexpr uint32_t sn_CacheSlots = 256;        // pools with caches at a time; slot 0 means none
constexpr uint32_t sn_CacheSmallClasses = 33;  // small lists 0 to 32: blocks up to 263 usable bytes
constexpr uint32_t sn_CacheFixedClass = sn_CacheSmallClasses;
constexpr uint32_t sn_CacheClasses = sn_CacheSmallClasses + 1;
constexpr uint32_t sn_CacheDepth = 64;
// Medium blocks up to this size (header included) are cached, in classes of
// one block size each (size / 8), up to sn_CacheMediumBytes per cache.
constexpr uint32_t sn_CacheMediumMax = 4104;
constexpr uint32_t sn_CacheMediumClasses = sn_CacheMediumMax / 8 + 1;
constexpr uint32_t sn_CacheMediumBytes = 256 * 1024;
// In the first word of a cached small or medium block.
constexpr uint32_t sn_SmallCachedMark = 0xCAC4EB10u;
// In the second word of a cached fixed-size block: the free mark with bit 0
// set, so that one compare finds either.
constexpr uint32_t sn_FixedCachedMark = sn_FixedFreeMark | 1u;
static_assert((sn_FixedFreeMark & 1u) == 0);

struct st_CacheClass
{
  uint32_t n_Count = 0;
  uint32_t n_Limit = 0;
  uint8_t* apn[sn_CacheDepth];
};

struct st_PoolCache
{
  std::atomic<uint32_t> n_Busy{0};                    // 1 while the owner works on the cache without the pool's lock
  std::atomic<uint32_t> n_Revoked{0};                 // set by a thread that returned the cache to the pool
  std::atomic<st_MemPool*> pso_Pool{nullptr};         // null when the cache belongs to no pool
  st_PoolCache* pso_NextOfPool = nullptr;             // the pool's list of caches
  st_CacheClass* apso_Classes[sn_CacheClasses] = {};  // made on first use
  st_CacheClass** apso_Medium = nullptr;              // sn_CacheMediumClasses, made on first use
  uint32_t n_MediumBytes = 0;                         // bytes of the cached medium blocks
};

// The caches of one thread, by the pools' cache slots.
struct st_ThreadCaches
{
  st_PoolCache* apso[sn_CacheSlots] = {};
  st_ThreadCaches* pso_Next = nullptr;  // every thread's set, for the fork handler
};
}  // namespace MemoryLayout

class CT_ThreadCache
{
public:
  // The calling thread's caches; null until its first cache is made. Initial
  // exec: one load relative to the thread pointer, no call.
  static inline constinit thread_local MemoryLayout::st_ThreadCaches* tl_pso_Caches
    __attribute__((tls_model("initial-exec"))) = nullptr;

  // The calling thread's cache class for the pool, or null.
  static MemoryLayout::st_CacheClass* spso_Class(MemoryLayout::st_PoolCache** ppso_Cache, const st_MemPool* pso_Pool,
                                                 uint32_t n_Class)
  {
    MemoryLayout::st_ThreadCaches* pso_Set = tl_pso_Caches;
    if (__builtin_expect(!pso_Set, 0))
      return nullptr;
    MemoryLayout::st_PoolCache* pso = pso_Set->apso[pso_Pool->n_CacheSlot];
    if (__builtin_expect(!pso || pso->pso_Pool.load(std::memory_order_relaxed) != pso_Pool, 0))
      return nullptr;
    *ppso_Cache = pso;
    return pso->apso_Classes[n_Class];
  }

  // A cached block of the class, or null (the caller then takes the pool's
  // way, which refills). Small classes come back unpoisoned for their usable
  // bytes, fixed-size blocks for the pool's block size.
  static uint8_t* spn_Pop(st_MemPool* pso_Pool, uint32_t n_Class, uint32_t n_Usable)
  {
    MemoryLayout::st_PoolCache* pso_Cache;
    MemoryLayout::st_CacheClass* pso_Class = spso_Class(&pso_Cache, pso_Pool, n_Class);
    if (!pso_Class)
      return nullptr;
    uint8_t* pn = nullptr;
    pso_Cache->n_Busy.store(1, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (__builtin_expect(pso_Cache->n_Revoked.load(std::memory_order_acquire) == 0 && pso_Class->n_Count != 0, 1))
      pn = pso_Class->apn[--pso_Class->n_Count];
    pso_Cache->n_Busy.store(0, std::memory_order_release);
    if (pn)
    {
      QLX_MEM_UNPOISON(pn, n_Usable);
      MemoryLayout::sv_Store32(n_Class == MemoryLayout::sn_CacheFixedClass ? pn + 4 : pn, 0);
    }
    return pn;
  }

  // A cached medium block of n_Block bytes (header included; at most
  // sn_CacheMediumMax), or null.
  static uint8_t* spn_PopMedium(st_MemPool* pso_Pool, uint32_t n_Block)
  {
    MemoryLayout::st_ThreadCaches* pso_Set = tl_pso_Caches;
    if (__builtin_expect(!pso_Set, 0))
      return nullptr;
    MemoryLayout::st_PoolCache* pso_Cache = pso_Set->apso[pso_Pool->n_CacheSlot];
    if (__builtin_expect(
          !pso_Cache || pso_Cache->pso_Pool.load(std::memory_order_relaxed) != pso_Pool || !pso_Cache->apso_Medium, 0))
      return nullptr;
    MemoryLayout::st_CacheClass* pso_Class = pso_Cache->apso_Medium[n_Block / 8];
    if (!pso_Class)
      return nullptr;
    uint8_t* pn = nullptr;
    pso_Cache->n_Busy.store(1, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (__builtin_expect(pso_Cache->n_Revoked.load(std::memory_order_acquire) == 0 && pso_Class->n_Count != 0, 1))
    {
      pn = pso_Class->apn[--pso_Class->n_Count];
      pso_Cache->n_MediumBytes -= n_Block;
    }
    pso_Cache->n_Busy.store(0, std::memory_order_release);
    if (pn)
    {
      QLX_MEM_UNPOISON(pn, n_Block - 2);
      MemoryLayout::sv_Store32(pn, 0);
    }
    return pn;
  }

  // A cached block for a request of n_Bytes (1 or more) as the pool would
  // serve it (a small or medium block of the same size), with its usable
  // bytes; null when the cache has none.
  static uint8_t* spn_PopFor(st_MemPool* pso_Pool, uint64_t n_Bytes, uint32_t* pn_Usable)
  {
    if (n_Bytes <= pso_Pool->n_SmallBlockSize)
    {
      uint32_t n_Index = static_cast<uint32_t>((n_Bytes < 4 ? 4 : n_Bytes) / 8);
      *pn_Usable = n_Index * 8 + 7;
      return n_Index < MemoryLayout::sn_CacheSmallClasses ? spn_Pop(pso_Pool, n_Index, *pn_Usable) : nullptr;
    }
    uint32_t n_Block = static_cast<uint32_t>((n_Bytes + 2 + 7) & ~uint64_t{7});
    if (n_Bytes > pso_Pool->n_LargeBlockSize || n_Block > MemoryLayout::sn_CacheMediumMax)
      return nullptr;
    n_Block = n_Block < 16 ? 16 : n_Block;
    *pn_Usable = n_Block - 2;
    return spn_PopMedium(pso_Pool, n_Block);
  }

  // Puts a block of a small page whose pool has a cache slot into the
  // calling thread's cache; false when it must take the slow way
  // (sb_FreeSlow): no cache, a full class, a revoked cache, a block that
  // carries the cached mark. Nothing is written to pn before it is known as
  // the start of a live block.
  static bool sb_PushSmall(MemoryLayout::st_PageHeader* pso_Page, uint8_t* pn)
  {
    // The live map alone tells a block's start (its bits beyond the carving
    // cursor are clear): the cursor, which a carving thread moves under the
    // pool's lock, is not read here.
    uint32_t n_Offset = static_cast<uint32_t>(pn - MemoryLayout::spn_Base(pso_Page));
    if (__builtin_expect(((n_Offset - MemoryLayout::sn_PageHeaderBytes) & 0xFFFF0007u) != 0 ||
                           !MemoryLayout::sb_IsLive(pso_Page, n_Offset),
                         0))
      return false;
    uint32_t n_Index = MemoryLayout::sn_Load8(pn - 1);
    if (n_Index >= MemoryLayout::sn_CacheSmallClasses ||
        MemoryLayout::sn_Load32(pn) == MemoryLayout::sn_SmallCachedMark)
      return false;
    return sb_Push(pso_Page->pso_Pool, n_Index, pn, pn, MemoryLayout::sn_SmallCachedMark, n_Index * 8 + 7);
  }
  // The same for a block of a fixed-size page.
  static bool sb_PushFixed(MemoryLayout::st_PageHeader* pso_Page, uint8_t* pn)
  {
    uint32_t n_Offset = static_cast<uint32_t>(pn - MemoryLayout::spn_Base(pso_Page));
    if (__builtin_expect(!CT_PoolCore::sb_IsFixedBlock(pso_Page, n_Offset), 0) ||
        (MemoryLayout::sn_Load32(pn + 4) | 1u) == MemoryLayout::sn_FixedCachedMark)
      return false;
    st_MemPool* pso_Pool = pso_Page->pso_Pool;
    return sb_Push(pso_Pool, MemoryLayout::sn_CacheFixedClass, pn, pn + 4, MemoryLayout::sn_FixedCachedMark,
                   pso_Pool->n_FixedBlockSize);
  }

  // The same for a block of a medium page.
  static bool sb_PushMedium(MemoryLayout::st_PageHeader* pso_Page, uint8_t* pn)
  {
    uint32_t n_Offset = static_cast<uint32_t>(pn - MemoryLayout::spn_Base(pso_Page));
    if (__builtin_expect(((n_Offset - MemoryLayout::sn_PageHeaderBytes) & 0xFFFF0007u) != 0 ||
                           !MemoryLayout::sb_IsMediumLive(pso_Page, n_Offset),
                         0))
      return false;
    uint32_t n_Block = MemoryLayout::sn_LoadHeader(pn - 2) & MemoryLayout::sn_SizeMask;
    if (n_Block > MemoryLayout::sn_CacheMediumMax || MemoryLayout::sn_Load32(pn) == MemoryLayout::sn_SmallCachedMark)
      return false;
    MemoryLayout::st_ThreadCaches* pso_Set = tl_pso_Caches;
    st_MemPool* pso_Pool = pso_Page->pso_Pool;
    MemoryLayout::st_PoolCache* pso_Cache = pso_Set ? pso_Set->apso[pso_Pool->n_CacheSlot] : nullptr;
    if (!pso_Cache || pso_Cache->pso_Pool.load(std::memory_order_relaxed) != pso_Pool || !pso_Cache->apso_Medium)
      return false;
    MemoryLayout::st_CacheClass* pso_Class = pso_Cache->apso_Medium[n_Block / 8];
    if (!pso_Class)
      return false;
    MemoryLayout::sv_Store32(pn, MemoryLayout::sn_SmallCachedMark);
    QLX_MEM_POISON(pn, n_Block - 2);
    bool b_Pushed = false;
    pso_Cache->n_Busy.store(1, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (__builtin_expect(pso_Cache->n_Revoked.load(std::memory_order_acquire) == 0 &&
                           pso_Class->n_Count < pso_Class->n_Limit &&
                           pso_Cache->n_MediumBytes + n_Block <= MemoryLayout::sn_CacheMediumBytes,
                         1))
    {
      pso_Class->apn[pso_Class->n_Count++] = pn;
      pso_Cache->n_MediumBytes += n_Block;
      b_Pushed = true;
    }
    pso_Cache->n_Busy.store(0, std::memory_order_release);
    if (__builtin_expect(!b_Pushed, 0))
    {
      QLX_MEM_UNPOISON(pn, n_Block - 2);
      MemoryLayout::sv_Store32(pn, 0);
    }
    return b_Pushed;
  }

  // The slow ways, under the pool's lock.
  // A free that the cache did not take: a block with the cached mark first
  // brings every cache of the pool back; the block is then freed (or refused
  // with error 14) under the lock, and a full class of the calling thread
  // gives half its blocks back. The answer is sb_FreeBlock's.
  static bool sb_FreeSlow(MemoryLayout::st_PageHeader* pso_Page, uint8_t* pn);
  // A small block for n_Bytes (list n_Index below sn_CacheSmallClasses) from
  // a pool with a cache slot, refilling the calling thread's cache on the
  // way; null when no cache can be used (the caller then takes the pool's
  // own way) or when the pool cannot serve (error reported).
  static void* spv_AllocSmall(st_MemPool* pso_Pool, uint64_t n_Bytes, uint32_t n_Index, unsigned n_Flags,
                              bool* pb_Done);
  // One fixed-size block, refilling the cache; *pb_Done false when no cache
  // can be used.
  static void* spv_AllocFixed(st_MemPool* pso_Pool, bool* pb_Done);

  // Every cache of the pool given back to it (under the pool's lock).
  static void sv_ReturnAll(st_MemPool* pso_Pool)
  {
    if (pso_Pool->pso_Caches)
      sv_ReturnAllSlow(pso_Pool);
  }
  // A block that carries the cached mark (pn is a block address of its page).
  static bool sb_BearsMark(MemoryLayout::st_PageHeader* pso_Page, const uint8_t* pn)
  {
    switch (MemoryLayout::sn_KindOf(pso_Page))
    {
    case MemoryLayout::eo_Small:
    case MemoryLayout::eo_Medium:
      return MemoryLayout::sn_Load32(pn) == MemoryLayout::sn_SmallCachedMark;
    case MemoryLayout::eo_Fixed:
      return MemoryLayout::sn_Load32(pn + 4) == MemoryLayout::sn_FixedCachedMark;
    default:
      return false;
    }
  }

  // Pools: a cache slot for a new serialised private pool (0 when none is
  // free or caches cannot be had), and its release with the pool's caches
  // when the pool is destroyed.
  static uint16_t sn_TakeSlot();
  static void sv_DropPool(st_MemPool* pso_Pool);

private:
  static bool sb_Push(st_MemPool* pso_Pool, uint32_t n_Class, uint8_t* pn, uint8_t* pn_Mark, uint32_t n_Mark,
                      uint32_t n_Usable)
  {
    MemoryLayout::st_PoolCache* pso_Cache;
    MemoryLayout::st_CacheClass* pso_Class = spso_Class(&pso_Cache, pso_Pool, n_Class);
    if (!pso_Class)
      return false;
    // Marked and poisoned before it enters the cache: from then on another
    // thread may return it to the pool, which writes its links there.
    MemoryLayout::sv_Store32(pn_Mark, n_Mark);
    QLX_MEM_POISON(pn, n_Usable);
    bool b_Pushed = false;
    pso_Cache->n_Busy.store(1, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (__builtin_expect(
          pso_Cache->n_Revoked.load(std::memory_order_acquire) == 0 && pso_Class->n_Count < pso_Class->n_Limit, 1))
    {
      pso_Class->apn[pso_Class->n_Count++] = pn;
      b_Pushed = true;
    }
    pso_Cache->n_Busy.store(0, std::memory_order_release);
    if (__builtin_expect(!b_Pushed, 0))
    {
      // Not cached: the block is still the caller's, unmarked.
      QLX_MEM_UNPOISON(pn, n_Usable);
      MemoryLayout::sv_Store32(pn_Mark, 0);
    }
    return b_Pushed;
  }
  static void sv_ReturnAllSlow(st_MemPool* pso_Pool);
};
