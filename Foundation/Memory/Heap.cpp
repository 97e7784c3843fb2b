// Default pools, the deferred free, and the allocation entry points.
#include "Foundation/Memory/Heap.h"

#include "Foundation/Memory/MemoryError.h"
#include "Foundation/Memory/PoolLayoutInt.h"
#include "Foundation/Memory/PoolWalk.h"
#include "Foundation/Memory/ThreadCacheInt.h"

#include <malloc.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <new>
#include <thread>

using namespace MemoryLayout;

namespace
{
constexpr unsigned sn_Slots = 17;
constexpr unsigned sn_DefaultPoolFlags = 0x8002;
constexpr uint32_t sn_Marker = 0xFFFFFFFFu;  // a deferred block whose link is still being written
// In the third word of a fixed-size block from its claim for a deferred free
// until the free is done: the claim is one compare-and-swap there, so that of
// two frees of the block only one is deferred.
constexpr uint32_t sn_DeferMark = 0xDEFE3B10u;

uint32_t* spn_DeferWord(uint8_t* pn)
{
  return reinterpret_cast<uint32_t*>(pn + 8);
}

constexpr int eo_Undecided = CT_PoolCore::eo_ModeUndecided;
constexpr int eo_Several = CT_PoolCore::eo_SeveralProcessors;
constexpr int eo_One = CT_PoolCore::eo_OneProcessor;
std::atomic<int>& si_Mode = CT_PoolCore::si_DefaultMode;
constinit std::atomic<st_MemPool*> spso_Single{nullptr};
constinit std::atomic<st_MemPool*> sapso_Slots[sn_Slots] = {};
constinit st_MemPool* spso_RingHead = nullptr;  // guarded by the global lock
constinit std::atomic<bool> sb_NewMode{false};
constinit st_PoolWalk so_HeapWalk;  // the heap walk's one record; guarded by the global lock

bool sb_OneProcessor()
{
  int i = si_Mode.load(std::memory_order_relaxed);
  if (i == eo_Undecided)
  {
    int i_Decided = std::thread::hardware_concurrency() > 1 ? eo_Several : eo_One;
    si_Mode.compare_exchange_strong(i, i_Decided, std::memory_order_relaxed);
    i = si_Mode.load(std::memory_order_relaxed);
  }
  return i == eo_One;
}

// The C library's heap maps a block of 1 MiB or more on its own and gives
// it back to the system when it is freed. Left to itself it raises that
// threshold (and the one for trimming) to the largest block freed so far,
// so that after a huge segment's first big text the next ones came from
// the arenas and their memory stayed with the process: each pass over the
// segment (parse, tokens, key) then kept its own peak.
// The top of the heap is given back only when more than sn_TrimBytes of it
// are free, and it grows by sn_TopPadBytes more than a request needs: with
// the default 128 KiB each lookup's buffers of a few dozen KiB, freed at
// its end, shrank the heap and the next lookup grew it again (a system
// call each way, and fresh pages faulted in and zeroed by the kernel on
// every lookup). What stays is bounded by sn_TrimBytes above the heap's
// use; a block big enough to matter alone is mapped and given back whole.
// Set once while the library loads, before the program's threads start.
constexpr int sn_MapBytes = 1 << 20;
constexpr int sn_TrimBytes = 4 << 20;
constexpr int sn_TopPadBytes = 1 << 20;
[[maybe_unused]] const bool sb_BigBlocksMapped = [] {
  mallopt(M_MMAP_THRESHOLD, sn_MapBytes);
  mallopt(M_TRIM_THRESHOLD, sn_TrimBytes);
  mallopt(M_TOP_PAD, sn_TopPadBytes);
  return true;
}();

uint32_t sn_ThreadId()
{
  static thread_local uint32_t tl_n_Id = 0;
  if (tl_n_Id == 0)
    tl_n_Id = static_cast<uint32_t>(syscall(SYS_gettid));
  return tl_n_Id;
}

// Puts a new default pool into the ring (global lock held).
void sv_JoinRing(st_MemPool* pso_Pool)
{
  if (!spso_RingHead)
  {
    spso_RingHead = pso_Pool;
    pso_Pool->pso_DefaultRingNext.store(pso_Pool, std::memory_order_relaxed);
  }
  else
  {
    pso_Pool->pso_DefaultRingNext.store(spso_RingHead->pso_DefaultRingNext.load(std::memory_order_relaxed),
                                        std::memory_order_relaxed);
    spso_RingHead->pso_DefaultRingNext.store(pso_Pool, std::memory_order_relaxed);
  }
}

// Fills an empty place with a new pool; answers the pool in the place. The
// pools of the one-processor mode have no thread caches: their threads
// spread over them, and frees into a busy one are deferred instead.
st_MemPool* spso_Fill(std::atomic<st_MemPool*>& apso_Place)
{
  st_MemPool* pso_New = CT_MemPool::spso_CreatePool(sn_DefaultPoolFlags);
  if (!pso_New)
    return apso_Place.load(std::memory_order_acquire);
  if (&apso_Place != &spso_Single)
    CT_ThreadCache::sv_DropPool(pso_New);
  CT_PoolCore::sv_LockGlobal();
  st_MemPool* pso = apso_Place.load(std::memory_order_acquire);
  if (!pso)
  {
    sv_JoinRing(pso_New);
    apso_Place.store(pso_New, std::memory_order_release);
    pso = pso_New;
  }
  CT_PoolCore::sv_UnlockGlobal();
  if (pso != pso_New)
    CT_MemPool::sb_DestroyPool(pso_New);
  return pso;
}

st_MemPool* spso_OneProcessorPool()
{
  std::atomic<st_MemPool*>& apso_Slot = sapso_Slots[sn_ThreadId() % sn_Slots];
  st_MemPool* pso = apso_Slot.load(std::memory_order_acquire);
  if (pso && CT_PoolCore::sb_TryLock(pso))
    return pso;
  if (!pso)
  {
    pso = spso_Fill(apso_Slot);
    if (pso && CT_PoolCore::sb_TryLock(pso))
      return pso;
  }
  // The slot's pool is busy: take any idle default pool instead of waiting.
  CT_PoolCore::sv_LockGlobal();
  st_MemPool* pso_Start = pso ? pso->pso_DefaultRingNext.load(std::memory_order_relaxed) : spso_RingHead;
  st_MemPool* pso_Found = pso_Start;
  if (pso_Start)
  {
    st_MemPool* pso_Try = pso_Start;
    do
    {
      if (CT_PoolCore::sb_TryLock(pso_Try))
      {
        pso_Found = pso_Try;
        break;
      }
      pso_Try = pso_Try->pso_DefaultRingNext.load(std::memory_order_relaxed);
    } while (pso_Try != pso_Start);
  }
  CT_PoolCore::sv_UnlockGlobal();
  return pso_Found;
}

size_t sn_Round4(size_t n)
{
  return n == 0 ? 4 : (n + 3) & ~size_t{3};
}

// One allocation from the calling thread's default pool, with the pool's own
// out-of-memory retry; null when no default pool exists.
void* spv_FromDefault(size_t n_Bytes, unsigned n_Flags)
{
  // The shared pool of the several-processor mode, once made, without a call.
  st_MemPool* pso_Pool = spso_Single.load(std::memory_order_acquire);
  if (__builtin_expect(!pso_Pool || si_Mode.load(std::memory_order_relaxed) != eo_Several, 0))
    pso_Pool = CT_Heap::spso_GetDefaultPool();
  if (!pso_Pool)
    return nullptr;
  // The shared pool refills the calling thread's cache on the way.
  if (pso_Pool->n_CacheSlot && n_Bytes <= pso_Pool->n_SmallBlockSize && n_Bytes / 8 < sn_CacheSmallClasses)
  {
    bool b_Done;
    void* pv = CT_ThreadCache::spv_AllocSmall(pso_Pool, n_Bytes, static_cast<uint32_t>(n_Bytes / 8), n_Flags, &b_Done);
    if (b_Done)
      return pv;
  }
  CT_PoolCore::sb_Lock(pso_Pool);
  void* pv = CT_PoolCore::spv_AllocLocked(pso_Pool, n_Bytes, n_Flags);
  CT_PoolCore::sv_Unlock(pso_Pool);
  return pv;
}

// A block for n_Bytes (as spv_AllocLocked takes them) from the shared
// default pool without a call and without its lock: while the process has
// one thread a small one straight from the pool's list (sb_MayBypassLock),
// afterwards from the calling thread's cache. Null when neither has one.
inline void* spv_PopFast(st_MemPool* pso_Pool, size_t n_Bytes, uint32_t* pn_Usable)
{
  if (si_Mode.load(std::memory_order_relaxed) != eo_Several)
    return nullptr;
  if (n_Bytes <= pso_Pool->n_SmallBlockSize && CT_PoolCore::sb_MayBypassLock(pso_Pool))
  {
    uint32_t n_Index = static_cast<uint32_t>(n_Bytes / 8);
    *pn_Usable = n_Index * 8 + 7;
    return CT_PoolCore::spv_PopSmall(pso_Pool, n_Index);
  }
  return CT_ThreadCache::spn_PopFor(pso_Pool, n_Bytes, pn_Usable);
}

// The new-handler loop after a failed allocation.
__attribute__((noinline)) void* spv_MallocRetry(size_t n_Bytes, unsigned n_Flags)
{
  for (;;)
  {
    std::new_handler pf_Handler = std::get_new_handler();
    if (!sb_NewMode.load(std::memory_order_relaxed) || !pf_Handler)
      return nullptr;
    pf_Handler();
    if (void* pv = spv_FromDefault(n_Bytes, n_Flags))
      return pv;
  }
}

// The full path of malloc and calloc: the default pool under its lock, then
// the new-handler loop.
__attribute__((noinline)) void* spv_MallocWithRetry(size_t n_Bytes, unsigned n_Flags)
{
  if (void* pv = spv_FromDefault(n_Bytes, n_Flags))
    return pv;
  return spv_MallocRetry(n_Bytes, n_Flags);
}

// ---- the deferred-free list: see PoolLayoutInt.h for the 7-byte links ----

uint32_t* spn_LinkWord(uint8_t* pn)
{
  return reinterpret_cast<uint32_t*>(pn);
}

void sv_PushDeferred(st_MemPool* pso_Pool, uint8_t* pn)
{
  __atomic_store_n(spn_LinkWord(pn), sn_Marker, __ATOMIC_RELAXED);
  uintptr_t n_Old = pso_Pool->n_DeferredHead.exchange(reinterpret_cast<uintptr_t>(pn), std::memory_order_acq_rel);
  uint64_t n_High = uint64_t{n_Old} >> 32;
  std::memcpy(pn + 4, &n_High, 3);
  __atomic_store_n(spn_LinkWord(pn), static_cast<uint32_t>(n_Old), __ATOMIC_RELEASE);
}

// The link of a deferred block: false while it is still being written.
bool sb_LoadDeferredLink(uint8_t* pn, uint8_t** ppn_Next)
{
  uint32_t n_Low = __atomic_load_n(spn_LinkWord(pn), __ATOMIC_ACQUIRE);
  if (n_Low == sn_Marker)
    return false;
  uint64_t n_High = 0;
  if (n_Low)
    std::memcpy(&n_High, pn + 4, 3);
  *ppn_Next = n_Low ? reinterpret_cast<uint8_t*>(uint64_t{n_Low} | (n_High << 32)) : nullptr;
  return true;
}

void sv_StoreDeferredLink(uint8_t* pn, uint8_t* pn_Next)
{
  uint64_t n = reinterpret_cast<uintptr_t>(pn_Next);
  uint64_t n_High = n >> 32;
  std::memcpy(pn + 4, &n_High, 3);
  __atomic_store_n(spn_LinkWord(pn), static_cast<uint32_t>(n), __ATOMIC_RELEASE);
}

// Claims pn for a deferred free, as far as can be told without the pool's
// lock; false when the free must wait for the lock instead (and is refused
// there when pn is no live block). A deferred free writes its link into the
// block at once, so nothing is written until the block is known: a small
// block by its live mark, which the claim clears, so that a second free of
// it is refused; a fixed-size block of 16 bytes or more by its place on the
// page's grid, the absence of the free mark and the defer mark that the
// claim sets (a second free then waits for the lock and is refused there).
// Medium and large blocks always wait: their headers may change under the
// lock's holder.
bool sb_ClaimForDefer(st_PageHeader* pso_Page, uint8_t* pn)
{
  uintptr_t n_Offset = static_cast<uintptr_t>(pn - spn_Base(pso_Page));
  if (n_Offset < sn_PageHeaderBytes || (n_Offset & 7) != 0)
    return false;
  switch (sn_KindOf(pso_Page))
  {
  case eo_Small:
    return sb_ClearLive(pso_Page, static_cast<uint32_t>(n_Offset));
  case eo_Fixed:
  {
    if (!CT_PoolCore::sb_IsFixedBlock(pso_Page, n_Offset) || pso_Page->pso_Pool->n_FixedBlockSize < 16 ||
        __atomic_load_n(reinterpret_cast<const uint32_t*>(pn + 4), __ATOMIC_RELAXED) == sn_FixedFreeMark)
      return false;
    uint32_t n_Word = __atomic_load_n(spn_DeferWord(pn), __ATOMIC_RELAXED);
    return n_Word != sn_DeferMark && __atomic_compare_exchange_n(spn_DeferWord(pn), &n_Word, sn_DeferMark, false,
                                                                 __ATOMIC_RELAXED, __ATOMIC_RELAXED);
  }
  default:
    return false;
  }
}

void sv_AllDefaultPools(void (*pf)(st_MemPool*, void*), void* pv_Context)
{
  CT_PoolCore::sv_LockGlobal();
  st_MemPool* apso[sn_Slots + 1];
  unsigned n = 0;
  if (st_MemPool* pso_Head = spso_RingHead)
  {
    st_MemPool* pso = pso_Head;
    do
    {
      apso[n++] = pso;
      pso = pso->pso_DefaultRingNext.load(std::memory_order_relaxed);
    } while (pso != pso_Head && n < sn_Slots + 1);
  }
  CT_PoolCore::sv_UnlockGlobal();
  for (unsigned i = 0; i < n; ++i)
    pf(apso[i], pv_Context);
}
}  // namespace

// ---- core: deferred free ----

bool CT_PoolCore::sb_OfferDeferred(st_MemPool* pso_Pool, uint8_t* pn_Block)
{
  if (!sb_OneProcessor() || sb_TryLock(pso_Pool) || !sb_ClaimForDefer(spso_PageOf(pn_Block), pn_Block))
    return false;
  sv_PushDeferred(pso_Pool, pn_Block);
  return true;
}

uint32_t CT_PoolCore::sn_DrainDeferred(st_MemPool* pso_Pool)
{
  // The newest block stays: only pushers change the head, so the drain
  // works behind it and never races them for it.
  uint8_t* pn_Newest = reinterpret_cast<uint8_t*>(pso_Pool->n_DeferredHead.load(std::memory_order_acquire));
  uint8_t* pn_Block = nullptr;
  if (!pn_Newest || !sb_LoadDeferredLink(pn_Newest, &pn_Block) || !pn_Block)
    return 0;
  sv_StoreDeferredLink(pn_Newest, nullptr);
  uint32_t n_Refused = 0;
  while (pn_Block)
  {
    uint8_t* pn_Next;
    if (!sb_LoadDeferredLink(pn_Block, &pn_Next))
    {
      sv_StoreDeferredLink(pn_Newest, pn_Block);  // its pusher is still at work: later
      break;
    }
    st_PageHeader* pso_Page = spso_FindPage(pn_Block);
    // The claim cleared a small block's live mark, which the release takes
    // again, or set a fixed-size block's defer mark, which goes.
    if (pso_Page && sn_KindOf(pso_Page) == eo_Small)
      sv_MarkLive(pso_Page, static_cast<uint32_t>(pn_Block - spn_Base(pso_Page)));
    else if (pso_Page && sn_KindOf(pso_Page) == eo_Fixed)
      __atomic_store_n(spn_DeferWord(pn_Block), 0, __ATOMIC_RELAXED);
    if (!pso_Page || !sb_ReleaseBlock(pso_Page, pn_Block))
      ++n_Refused;
    pn_Block = pn_Next;
  }
  return n_Refused;
}

bool CT_PoolCore::sb_IsDeferredFixed(st_MemPool* pso_Pool, st_PageHeader* pso_Page, uint8_t* pn)
{
  uintptr_t n_Offset = static_cast<uintptr_t>(pn - spn_Base(pso_Page));
  if (!sb_IsFixedBlock(pso_Page, n_Offset) || pso_Pool->n_FixedBlockSize < 16 ||
      __atomic_load_n(spn_DeferWord(pn), __ATOMIC_RELAXED) != sn_DeferMark)
    return false;
  // Only pushers change the list, at its head; the drain runs under the lock.
  uint8_t* pn_At = reinterpret_cast<uint8_t*>(pso_Pool->n_DeferredHead.load(std::memory_order_acquire));
  while (pn_At && pn_At != pn)
  {
    uint8_t* pn_Next;
    while (!sb_LoadDeferredLink(pn_At, &pn_Next))
      std::this_thread::yield();  // its pusher is writing the link
    pn_At = pn_Next;
  }
  return pn_At == pn;
}

// ---- public ----

st_MemPool* CT_Heap::spso_GetDefaultPool()
{
  if (sb_OneProcessor())
    return spso_OneProcessorPool();
  st_MemPool* pso = spso_Single.load(std::memory_order_acquire);
  return pso ? pso : spso_Fill(spso_Single);
}

void* CT_Heap::spv_Malloc(size_t n_Bytes)
{
  // 0 and requests beyond a medium block take the full path.
  st_MemPool* pso_Pool = spso_Single.load(std::memory_order_acquire);
  uint32_t n_Usable;
  if (__builtin_expect(pso_Pool && n_Bytes - 1 < 0xFFFF, 1))
    if (void* pv = spv_PopFast(pso_Pool, (n_Bytes + 3) & ~size_t{3}, &n_Usable))
      return pv;
  if (n_Bytes > SIZE_MAX - 3)
    return nullptr;
  return spv_MallocWithRetry(sn_Round4(n_Bytes), 0);
}

void* CT_Heap::spv_Calloc(size_t n_Count, size_t n_Bytes)
{
  size_t n_Total;
  if (__builtin_mul_overflow(n_Count, n_Bytes, &n_Total) || n_Total > SIZE_MAX - 3)
    return nullptr;
  size_t n_Rounded = sn_Round4(n_Total);
  st_MemPool* pso_Pool = spso_Single.load(std::memory_order_acquire);
  uint32_t n_Usable;
  if (pso_Pool && n_Rounded <= 0xFFFF)
    if (void* pv = spv_PopFast(pso_Pool, n_Rounded, &n_Usable))
    {
      std::memset(pv, 0, n_Usable);  // the whole usable size, as the full path zeroes
      return pv;
    }
  return spv_MallocWithRetry(n_Rounded, CT_MemPool::sn_ZeroFill);
}

void* CT_Heap::spv_Realloc(void* pv_Block, size_t n_Bytes)
{
  if (!pv_Block)
    return spv_Malloc(n_Bytes);
  if (n_Bytes == 0)
  {
    CT_MemPool::sb_FreeBlock(pv_Block);
    return nullptr;
  }
  if (n_Bytes > SIZE_MAX - 3)
    return nullptr;
  return CT_MemPool::spv_ResizeBlock(pv_Block, sn_Round4(n_Bytes), 0);
}

void CT_Heap::sv_Free(void* pv_Block)
{
  if (pv_Block)
    CT_MemPool::sb_FreeBlock(pv_Block);
}

void* CT_Heap::spv_Expand(void* pv_Block, size_t n_Bytes)
{
  if (n_Bytes > SIZE_MAX - 3)
    return nullptr;
  return CT_MemPool::spv_ResizeBlock(pv_Block, sn_Round4(n_Bytes), CT_MemPool::sn_InPlace);
}

size_t CT_Heap::sn_MSize(const void* pv_Block)
{
  uint32_t n = CT_MemPool::sn_GetBlockSize(pv_Block);
  return n == cn_MemFailure ? SIZE_MAX : n & ~3u;
}

bool CT_Heap::sb_SetNewMode(bool b_CallNewHandler)
{
  return sb_NewMode.exchange(b_CallNewHandler);
}

void* CT_Heap::spv_New(size_t n_Bytes)
{
  if (n_Bytes == 0)
    n_Bytes = 1;
  st_MemPool* pso_Pool = spso_Single.load(std::memory_order_acquire);
  uint32_t n_Usable;
  if (pso_Pool && n_Bytes <= 0xFFFF)
    if (void* pv = spv_PopFast(pso_Pool, n_Bytes, &n_Usable))
      return pv;
  for (;;)
  {
    if (void* pv = spv_FromDefault(n_Bytes, 0))
      return pv;
    std::new_handler pf_Handler = std::get_new_handler();
    if (!pf_Handler)
      throw std::bad_alloc();
    pf_Handler();
  }
}

void* CT_Heap::spv_NewNoThrow(size_t n_Bytes) noexcept
{
  try
  {
    return spv_New(n_Bytes);
  }
  catch (...)
  {
    return nullptr;
  }
}

void CT_Heap::sv_Delete(void* pv_Block) noexcept
{
  sv_Free(pv_Block);
}

int CT_Heap::si_HeapCheck()
{
  bool b_Sound = true;
  sv_AllDefaultPools([](st_MemPool* pso, void* pv) { *static_cast<bool*>(pv) &= CT_PoolWalk::sb_CheckPool(pso); },
                     &b_Sound);
  return b_Sound ? -2 : -4;
}

int CT_Heap::si_HeapSet(unsigned n_Fill)
{
  (void)n_Fill;
  return si_HeapCheck();
}

int CT_Heap::si_HeapWalk(st_HeapInfo* pso_Info)
{
  if (!pso_Info)
    return -6;
  st_MemPool* pso_Pool = spso_GetDefaultPool();
  if (!pso_Pool)
    return -6;
  CT_PoolCore::sv_LockGlobal();
  st_PoolWalk so_Walk = so_HeapWalk;
  CT_PoolCore::sv_UnlockGlobal();
  if (pso_Info->pv_Entry == nullptr)
    so_Walk = st_PoolWalk{};
  else if (pso_Info->pv_Entry != so_Walk.pv_Entry || so_Walk.pso_Pool != pso_Pool)
  {
    CT_PoolCore::sb_Lock(pso_Pool);  // takes over a try-lock hold of the lookup
    CT_PoolCore::sv_Unlock(pso_Pool);
    return -6;
  }
  int i = CT_PoolWalk::si_WalkPool(pso_Pool, &so_Walk);
  CT_PoolCore::sv_LockGlobal();
  so_HeapWalk = so_Walk;
  CT_PoolCore::sv_UnlockGlobal();
  if (i == 1)
  {
    pso_Info->pv_Entry = so_Walk.pv_Entry;
    pso_Info->n_Size = so_Walk.n_Size;
    pso_Info->i_InUse = static_cast<int>(so_Walk.n_InUse);
    return -2;
  }
  return i == 0 ? -5 : -4;
}

size_t CT_Heap::sn_HeapUsed(size_t* pn_Used, size_t* pn_Committed)
{
  st_MemPool* pso_Pool = spso_GetDefaultPool();
  size_t n = pso_Pool ? CT_MemPool::sn_GetPoolSize(pso_Pool) : 0;
  if (pn_Used)
    *pn_Used = n;
  if (pn_Committed)
    *pn_Committed = n;
  return n;
}

int CT_Heap::si_HeapMin()
{
  if (st_MemPool* pso_Pool = spso_GetDefaultPool())
    CT_MemPool::sn_ShrinkPool(pso_Pool);
  return 0;
}

int CT_Heap::si_HeapAdd(void* pv_Memory, size_t n_Bytes)
{
  (void)pv_Memory, (void)n_Bytes;
  return -1;
}

void CT_Heap::sv_TestingOnlyForceOneProcessor(bool b_On)
{
  si_Mode.store(b_On ? eo_One : eo_Several, std::memory_order_relaxed);
}

unsigned CT_Heap::sn_DefaultPoolSlot()
{
  return sn_ThreadId() % sn_Slots;
}
