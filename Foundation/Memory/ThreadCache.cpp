// Per-thread caches of free blocks: joining and leaving pools, refills,
// spills, the return of every cache of a pool, and thread exit.
// See ThreadCacheInt.h.
#include "Foundation/Memory/ThreadCacheInt.h"

#include "Foundation/Memory/MemoryError.h"

#include <linux/membarrier.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <new>

using namespace MemoryLayout;

namespace
{
// The cache lock: caches joining and leaving pools' lists, the slots, the
// list of every thread's set.
constinit std::mutex so_CacheLock;
constinit uint64_t san_SlotsTaken[sn_CacheSlots / 64] = {1};  // slot 0 stands for "no cache"
constinit st_ThreadCaches* spso_AllSets = nullptr;
// 0 not tried, 1 the process barrier works, 2 it does not (no caches then).
constinit int si_Barrier = 0;
thread_local bool tl_b_Exited = false;

// Makes every running thread of the process pass a full memory barrier.
void sv_ProcessBarrier()
{
  syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
}

bool sb_RegisterBarrier()
{
  return syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
}

void sv_ChildAfterFork();

// Under the cache lock.
bool sb_BarrierReady()
{
  if (si_Barrier == 0)
  {
    si_Barrier = sb_RegisterBarrier() ? 1 : 2;
    // The caches of the parent's other threads are no one's in a child.
    if (si_Barrier == 1 &&
        pthread_atfork([] { so_CacheLock.lock(); }, [] { so_CacheLock.unlock(); }, sv_ChildAfterFork) != 0)
      si_Barrier = 2;
  }
  return si_Barrier == 1;
}

// How many blocks of a class a cache holds: fewer of the larger ones.
uint32_t sn_Limit(uint32_t n_BlockBytes)
{
  return n_BlockBytes <= 64 ? sn_CacheDepth : n_BlockBytes <= 128 ? sn_CacheDepth / 2 : sn_CacheDepth / 4;
}

st_CacheClass* spso_Made(st_CacheClass*& pso, uint32_t n_BlockBytes)
{
  if (!pso)
  {
    pso = new (std::nothrow) st_CacheClass;
    if (pso)
      pso->n_Limit = sn_Limit(n_BlockBytes);
  }
  return pso;
}

// The class, made on first use; null when no memory can be had for it.
st_CacheClass* spso_ClassOf(st_PoolCache* pso_Cache, const st_MemPool* pso_Pool, uint32_t n_Class)
{
  return spso_Made(pso_Cache->apso_Classes[n_Class],
                   n_Class == sn_CacheFixedClass ? pso_Pool->n_FixedBlockSize : n_Class * 8 + 8);
}

// Gives the oldest n_Count blocks of a class back to their pages (under the
// pool's lock), oldest first: the pool's lists then hand out the most
// recently freed first, as the cache would have. Pages left empty stay when
// b_KeepPages: a diagnostic then goes on reading them.
void sv_GiveBack(st_CacheClass* pso_Class, uint32_t n_Count, bool b_KeepPages)
{
  for (uint32_t i = 0; i < n_Count; ++i)
  {
    // Unmarked first: a medium block that merges with a free block before
    // it keeps its first bytes, which a later block may start with.
    uint8_t* pn = pso_Class->apn[i];
    st_PageHeader* pso_Page = spso_PageOf(pn);
    sv_Store32(sn_KindOf(pso_Page) == eo_Fixed ? pn + 4 : pn, 0);
    CT_PoolCore::sb_ReleaseBlock(pso_Page, pn, b_KeepPages);
  }
  pso_Class->n_Count -= n_Count;
  std::memmove(pso_Class->apn, pso_Class->apn + n_Count, pso_Class->n_Count * sizeof(uint8_t*));
}

// The medium class of blocks of n_Block bytes, made on first use, with room
// for one more block (under the pool's lock): a full class gives its older
// half back, and when the cache's medium bytes would exceed their bound the
// whole class goes back; null when that is not enough or no memory can be
// had. The cache's medium bytes count the block that will come.
st_CacheClass* spso_MediumSpace(st_PoolCache* pso_Cache, uint32_t n_Block, uint32_t* pn_Usable)
{
  if (!pso_Cache->apso_Medium)
    pso_Cache->apso_Medium = new (std::nothrow) st_CacheClass*[sn_CacheMediumClasses]();
  st_CacheClass* pso_Class = pso_Cache->apso_Medium ? spso_Made(pso_Cache->apso_Medium[n_Block / 8], n_Block) : nullptr;
  if (!pso_Class)
    return nullptr;
  uint32_t n_Out = pso_Class->n_Count == pso_Class->n_Limit ? pso_Class->n_Limit / 2 : 0;
  if (pso_Cache->n_MediumBytes - n_Out * n_Block + n_Block > sn_CacheMediumBytes)
    n_Out = pso_Class->n_Count;
  sv_GiveBack(pso_Class, n_Out, false);
  pso_Cache->n_MediumBytes -= n_Out * n_Block;
  if (pso_Cache->n_MediumBytes + n_Block > sn_CacheMediumBytes)
    return nullptr;
  pso_Cache->n_MediumBytes += n_Block;
  *pn_Usable = n_Block - 2;
  return pso_Class;
}

// Every class of a cache, small, fixed and medium, with f(class).
template <class F>
void sv_EachClass(st_PoolCache* pso_Cache, F f)
{
  for (st_CacheClass* pso_Class : pso_Cache->apso_Classes)
    if (pso_Class)
      f(pso_Class);
  if (pso_Cache->apso_Medium)
    for (uint32_t n = 0; n < sn_CacheMediumClasses; ++n)
      if (st_CacheClass* pso_Class = pso_Cache->apso_Medium[n])
        f(pso_Class);
}

void sv_Empty(st_PoolCache* pso_Cache, bool b_KeepPages)
{
  sv_EachClass(pso_Cache, [=](st_CacheClass* pso_Class) { sv_GiveBack(pso_Class, pso_Class->n_Count, b_KeepPages); });
  pso_Cache->n_MediumBytes = 0;
}

void sv_Forget(st_PoolCache* pso_Cache)
{
  sv_EachClass(pso_Cache, [](st_CacheClass* pso_Class) { pso_Class->n_Count = 0; });
  pso_Cache->n_MediumBytes = 0;
  pso_Cache->pso_Pool.store(nullptr, std::memory_order_relaxed);
  pso_Cache->pso_NextOfPool = nullptr;
}

void sv_Unlink(st_MemPool* pso_Pool, st_PoolCache* pso_Cache)
{
  for (st_PoolCache** ppso = &pso_Pool->pso_Caches; *ppso; ppso = &(*ppso)->pso_NextOfPool)
    if (*ppso == pso_Cache)
    {
      *ppso = pso_Cache->pso_NextOfPool;
      break;
    }
}

void sv_FreeCache(st_PoolCache* pso_Cache)
{
  sv_EachClass(pso_Cache, [](st_CacheClass* pso_Class) { delete pso_Class; });
  delete[] pso_Cache->apso_Medium;
  delete pso_Cache;
}

// A thread's exit: its caches go back to their pools.
void sv_ThreadExit()
{
  std::lock_guard<std::mutex> o_Hold(so_CacheLock);
  tl_b_Exited = true;
  st_ThreadCaches* pso_Set = CT_ThreadCache::tl_pso_Caches;
  if (!pso_Set)
    return;
  CT_ThreadCache::tl_pso_Caches = nullptr;
  for (st_PoolCache* pso_Cache : pso_Set->apso)
  {
    if (!pso_Cache)
      continue;
    if (st_MemPool* pso_Pool = pso_Cache->pso_Pool.load(std::memory_order_relaxed))
    {
      CT_PoolCore::sb_Lock(pso_Pool);
      sv_Empty(pso_Cache, false);
      sv_Unlink(pso_Pool, pso_Cache);
      CT_PoolCore::sv_Unlock(pso_Pool);
    }
    sv_FreeCache(pso_Cache);
  }
  for (st_ThreadCaches** ppso = &spso_AllSets; *ppso; ppso = &(*ppso)->pso_Next)
    if (*ppso == pso_Set)
    {
      *ppso = pso_Set->pso_Next;
      break;
    }
  delete pso_Set;
}

struct st_ExitHook
{
  bool b_Armed = false;
  ~st_ExitHook()
  {
    if (b_Armed)
      sv_ThreadExit();
  }
};
thread_local st_ExitHook tl_o_ExitHook;

// In a forked child only the forking thread lives: the other threads' caches
// leave their pools with their blocks (which stay in use: a cache whose owner
// was at work when the process forked cannot be trusted).
void sv_ChildAfterFork()
{
  sb_RegisterBarrier();
  for (st_ThreadCaches** ppso = &spso_AllSets; *ppso;)
  {
    st_ThreadCaches* pso_Set = *ppso;
    if (pso_Set == CT_ThreadCache::tl_pso_Caches)
    {
      ppso = &pso_Set->pso_Next;
      continue;
    }
    for (st_PoolCache* pso_Cache : pso_Set->apso)
      if (pso_Cache)
      {
        if (st_MemPool* pso_Pool = pso_Cache->pso_Pool.load(std::memory_order_relaxed))
          sv_Unlink(pso_Pool, pso_Cache);
        sv_FreeCache(pso_Cache);
      }
    *ppso = pso_Set->pso_Next;
    delete pso_Set;
  }
  so_CacheLock.unlock();
}

// The calling thread's cache of the pool, joined to the pool when it is not
// yet; null when the pool has no slot or no cache can be had here.
// The cache lock is only tried: the caller may hold the pool's lock (a hold
// of sb_LockPool), and a thread that exits holds the cache lock while it
// waits for pool locks. This free or allocation then goes without a cache.
__attribute__((noinline)) st_PoolCache* spso_Join(st_MemPool* pso_Pool)
{
  std::unique_lock<std::mutex> o_Hold(so_CacheLock, std::try_to_lock);
  if (!o_Hold.owns_lock() || tl_b_Exited)
    return nullptr;
  st_ThreadCaches*& pso_Set = CT_ThreadCache::tl_pso_Caches;
  if (!pso_Set)
  {
    pso_Set = new (std::nothrow) st_ThreadCaches;
    if (!pso_Set)
      return nullptr;
    pso_Set->pso_Next = spso_AllSets;
    spso_AllSets = pso_Set;
    tl_o_ExitHook.b_Armed = true;
  }
  st_PoolCache*& pso_Cache = pso_Set->apso[pso_Pool->n_CacheSlot];
  if (!pso_Cache)
  {
    pso_Cache = new (std::nothrow) st_PoolCache;
    if (!pso_Cache)
      return nullptr;
  }
  // A cache left by a destroyed pool holds nothing; it joins the new one.
  CT_PoolCore::sb_Lock(pso_Pool);
  pso_Cache->n_Revoked.store(0, std::memory_order_relaxed);
  pso_Cache->pso_NextOfPool = pso_Pool->pso_Caches;
  pso_Pool->pso_Caches = pso_Cache;
  pso_Cache->pso_Pool.store(pso_Pool, std::memory_order_relaxed);
  CT_PoolCore::sv_Unlock(pso_Pool);
  return pso_Cache;
}

inline st_PoolCache* spso_CacheFor(st_MemPool* pso_Pool)
{
  if (!pso_Pool->n_CacheSlot || __libc_single_threaded)
    return nullptr;
  if (st_ThreadCaches* pso_Set = CT_ThreadCache::tl_pso_Caches)
  {
    st_PoolCache* pso = pso_Set->apso[pso_Pool->n_CacheSlot];
    if (pso && pso->pso_Pool.load(std::memory_order_relaxed) == pso_Pool)
      return pso;
  }
  return spso_Join(pso_Pool);
}

// Under the pool's lock: a revoked cache is empty and may be used again.
void sv_Rearm(st_PoolCache* pso_Cache)
{
  if (pso_Cache->n_Revoked.load(std::memory_order_relaxed))
    pso_Cache->n_Revoked.store(0, std::memory_order_relaxed);
}

// The newest block of a class, taken under the pool's lock (a refill after
// a revocation, or a request that came the locked way); null when empty.
uint8_t* spn_Take(st_CacheClass* pso_Class, uint32_t n_Class, uint32_t n_Usable)
{
  if (!pso_Class || !pso_Class->n_Count)
    return nullptr;
  uint8_t* pn = pso_Class->apn[--pso_Class->n_Count];
  QLX_MEM_UNPOISON(pn, n_Usable);
  sv_Store32(n_Class == sn_CacheFixedClass ? pn + 4 : pn, 0);
  return pn;
}

// Marks a block that enters a cache under the pool's lock and puts it there.
void sv_Keep(st_CacheClass* pso_Class, bool b_Fixed, uint8_t* pn, uint32_t n_Usable)
{
  if (b_Fixed)
    sv_Store32(pn + 4, sn_FixedCachedMark);
  else
    sv_Store32(pn, sn_SmallCachedMark);
  QLX_MEM_POISON(pn, n_Usable);
  pso_Class->apn[pso_Class->n_Count++] = pn;
}
}  // namespace

uint16_t CT_ThreadCache::sn_TakeSlot()
{
  std::lock_guard<std::mutex> o_Hold(so_CacheLock);
  if (!sb_BarrierReady())
    return 0;
  for (uint32_t n = 1; n < sn_CacheSlots; ++n)
    if (!(san_SlotsTaken[n / 64] & (uint64_t{1} << (n % 64))))
    {
      san_SlotsTaken[n / 64] |= uint64_t{1} << (n % 64);
      return static_cast<uint16_t>(n);
    }
  return 0;
}

void CT_ThreadCache::sv_DropPool(st_MemPool* pso_Pool)
{
  if (!pso_Pool->n_CacheSlot)
    return;
  std::lock_guard<std::mutex> o_Hold(so_CacheLock);
  for (st_PoolCache* pso = pso_Pool->pso_Caches; pso;)
  {
    st_PoolCache* pso_Next = pso->pso_NextOfPool;
    sv_Forget(pso);
    pso = pso_Next;
  }
  pso_Pool->pso_Caches = nullptr;
  san_SlotsTaken[pso_Pool->n_CacheSlot / 64] &= ~(uint64_t{1} << (pso_Pool->n_CacheSlot % 64));
  pso_Pool->n_CacheSlot = 0;
}

void CT_ThreadCache::sv_ReturnAllSlow(st_MemPool* pso_Pool)
{
  bool b_Armed = false;
  for (st_PoolCache* pso = pso_Pool->pso_Caches; pso; pso = pso->pso_NextOfPool)
    if (!pso->n_Revoked.load(std::memory_order_relaxed))
    {
      pso->n_Revoked.store(1, std::memory_order_relaxed);
      b_Armed = true;
    }
  // Caches revoked before are empty: their owners have not taken the lock
  // since, which this thread holds.
  if (!b_Armed)
    return;
  sv_ProcessBarrier();
  for (st_PoolCache* pso = pso_Pool->pso_Caches; pso; pso = pso->pso_NextOfPool)
    for (unsigned n_Spins = 0; pso->n_Busy.load(std::memory_order_acquire); ++n_Spins)
      if (n_Spins < 256)
        __builtin_ia32_pause();
      else
        sched_yield();  // the owner lost its processor inside its few instructions
  for (st_PoolCache* pso = pso_Pool->pso_Caches; pso; pso = pso->pso_NextOfPool)
    sv_Empty(pso, true);
}

bool CT_ThreadCache::sb_FreeSlow(st_PageHeader* pso_Page, uint8_t* pn)
{
  st_MemPool* pso_Pool = pso_Page->pso_Pool;
  st_PoolCache* pso_Cache = spso_CacheFor(pso_Pool);
  CT_PoolCore::sb_Lock(pso_Pool);
  if (pso_Cache)
    sv_Rearm(pso_Cache);
  bool b_Live = CT_PoolCore::sb_IsBlockAddress(pso_Page, pn);
  if (b_Live && sb_BearsMark(pso_Page, pn))
  {
    // Cached already, or a live block that holds the mark by chance: with
    // every cache back in the pool the lock's check tells which.
    sv_ReturnAll(pso_Pool);
    b_Live = CT_PoolCore::sb_IsBlockAddress(pso_Page, pn);
  }
  if (b_Live)
  {
    uint32_t n_Kind = sn_KindOf(pso_Page);
    st_CacheClass* pso_Class = nullptr;
    uint32_t n_Usable = 0;
    if (pso_Cache && n_Kind == eo_Fixed)
    {
      n_Usable = pso_Pool->n_FixedBlockSize;
      pso_Class = spso_ClassOf(pso_Cache, pso_Pool, sn_CacheFixedClass);
    }
    else if (pso_Cache && n_Kind == eo_Small && sn_Load8(pn - 1) < sn_CacheSmallClasses)
    {
      n_Usable = sn_Load8(pn - 1) * 8u + 7;
      pso_Class = spso_ClassOf(pso_Cache, pso_Pool, sn_Load8(pn - 1));
    }
    else if (pso_Cache && n_Kind == eo_Medium && (sn_LoadHeader(pn - 2) & sn_SizeMask) <= sn_CacheMediumMax)
      pso_Class = spso_MediumSpace(pso_Cache, sn_LoadHeader(pn - 2) & sn_SizeMask, &n_Usable);
    if (pso_Class)
    {
      if (pso_Class->n_Count == pso_Class->n_Limit)
        sv_GiveBack(pso_Class, pso_Class->n_Limit / 2, false);
      sv_Keep(pso_Class, n_Kind == eo_Fixed, pn, n_Usable);
    }
    else
      CT_PoolCore::sb_ReleaseBlock(pso_Page, pn);
  }
  CT_PoolCore::sv_Unlock(pso_Pool);
  if (!b_Live)
    CT_MemError::si_ReportMemError(pn, CT_MemError::sn_BadPointer);
  return b_Live;
}

void* CT_ThreadCache::spv_AllocSmall(st_MemPool* pso_Pool, uint64_t n_Bytes, uint32_t n_Index, unsigned n_Flags,
                                     bool* pb_Done)
{
  st_PoolCache* pso_Cache = spso_CacheFor(pso_Pool);
  *pb_Done = pso_Cache != nullptr;
  if (!pso_Cache)
    return nullptr;
  CT_PoolCore::sb_Lock(pso_Pool);
  sv_Rearm(pso_Cache);
  st_CacheClass* pso_Class = pso_Cache->apso_Classes[n_Index];
  if (uint8_t* pn = spn_Take(pso_Class, n_Index, n_Index * 8 + 7))
  {
    CT_PoolCore::sv_Unlock(pso_Pool);
    if (n_Flags & CT_MemPool::sn_ZeroFill)
      std::memset(pn, 0, n_Index * 8 + 7);
    return pn;
  }
  void* pv = CT_PoolCore::spv_AllocLocked(pso_Pool, n_Bytes, n_Flags);
  if (pv && !pso_Class)
    pso_Class = spso_ClassOf(pso_Cache, pso_Pool, n_Index);
  if (pv && pso_Class)
    while (pso_Class->n_Count < pso_Class->n_Limit / 2)
    {
      uint8_t* pn = CT_PoolCore::spn_TakeSmallQuick(pso_Pool, n_Index);
      if (!pn)
        break;
      sv_Keep(pso_Class, false, pn, n_Index * 8 + 7);
    }
  CT_PoolCore::sv_Unlock(pso_Pool);
  return pv;
}

void* CT_ThreadCache::spv_AllocFixed(st_MemPool* pso_Pool, bool* pb_Done)
{
  st_PoolCache* pso_Cache = spso_CacheFor(pso_Pool);
  *pb_Done = pso_Cache != nullptr;
  if (!pso_Cache)
    return nullptr;
  CT_PoolCore::sb_Lock(pso_Pool);
  sv_Rearm(pso_Cache);
  st_CacheClass* pso_Class = pso_Cache->apso_Classes[sn_CacheFixedClass];
  if (uint8_t* pn = spn_Take(pso_Class, sn_CacheFixedClass, pso_Pool->n_FixedBlockSize))
  {
    CT_PoolCore::sv_Unlock(pso_Pool);
    return pn;
  }
  void* pv = CT_PoolCore::spv_AllocFixedHeld(pso_Pool);
  if (pv && !pso_Class)
    pso_Class = spso_ClassOf(pso_Cache, pso_Pool, sn_CacheFixedClass);
  if (pv && pso_Class)
    while (pso_Class->n_Count < pso_Class->n_Limit / 2)
    {
      uint8_t* pn = static_cast<uint8_t*>(CT_PoolCore::spv_PopFixed(pso_Pool));
      if (!pn)
        break;
      sv_Keep(pso_Class, true, pn, pso_Pool->n_FixedBlockSize);
    }
  CT_PoolCore::sv_Unlock(pso_Pool);
  return pv;
}
