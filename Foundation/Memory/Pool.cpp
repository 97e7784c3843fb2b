// Pools: creation and destruction behind the creation gate, settings, the
// pool lock, page descriptors, adding and releasing pages.
#include "Foundation/Memory/MemoryError.h"
#include "Foundation/Memory/PageMemoryInt.h"
#include "Foundation/Memory/PoolLayoutInt.h"
#include "Foundation/Memory/ThreadCacheInt.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <chrono>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <thread>

using namespace MemoryLayout;

namespace
{
// The size of a new pool's header page and of a private pool's descriptor pages. Such a page then
// grows in place by its own size, a step being at most sn_MaxGrowStep: 4096, 8192, 16384, 32768,
// 49152. The next step would give 65536, which is past sn_MaxOwnBytes.
constexpr uint32_t sn_HeaderPageBytes = 4096;
constexpr uint32_t sn_MaxGrowStep = 16384;
constexpr uint32_t sn_MaxOwnBytes = 0xFFFF;

// The global registry record: pool list and the global lock.
constinit std::mutex so_GlobalLock;
// Head of the list chained through pso_NextPool, newest pool first; links change only under the
// global lock.
constinit st_MemPool* spso_PoolList = nullptr;
constinit st_MemPool* spso_PendingDestroy = nullptr;  // guarded by the global lock

// The creation gate: creators share it, a destruction takes it alone.
std::shared_timed_mutex& so_Gate()
{
  // Built on the first call, so a pool created while another file's statics are still being
  // initialised finds the gate ready.
  static std::shared_timed_mutex so;
  return so;
}
// Threads inside an outermost creation. The thread that takes it from 1 to 0 looks after the
// queued destructions.
constinit std::atomic<int> si_Creators{0};
// This thread's nesting depth of creations; the gate is taken when it leaves 0 and given up when
// it returns there.
thread_local int tl_i_InCreation = 0;

// Takes the lock by moving n_State from 0 to 1. The acquire order pairs with the release store in
// sv_Release, so the new holder sees what the last one wrote to the pool.
bool sb_TryAcquire(st_PoolLock& o_Lock)
{
  uint32_t n_Free = 0;
  return o_Lock.n_State.compare_exchange_strong(n_Free, 1, std::memory_order_acquire);
}

uint32_t* spn_Futex(st_PoolLock& o_Lock)
{
  return reinterpret_cast<uint32_t*>(&o_Lock.n_State);
}

bool sb_SpinFor(st_PoolLock& o_Lock, int i_Rounds)
{
  for (int i = 0; i < i_Rounds; ++i)
  {
    // The plain read comes before the exchange because a failing exchange would still pull the
    // cache line away from the holder on every round.
    __builtin_ia32_pause();
    if (o_Lock.n_State.load(std::memory_order_relaxed) == 0 && sb_TryAcquire(o_Lock))
      return true;
  }
  return false;
}

void sv_Acquire(st_PoolLock& o_Lock)
{
  if (sb_TryAcquire(o_Lock) || sb_SpinFor(o_Lock, 200))
    return;
  // Sleep; n_Waiters counts the sleepers so that a release without any
  // costs no system call. Registering before the last look pairs with the
  // release's store-then-look; the nap's time-out covers the window in which
  // both look before the other's write is visible.
  const timespec so_Nap{0, 1000000};
  for (;;)
  {
    o_Lock.n_Waiters.fetch_add(1, std::memory_order_seq_cst);
    bool b_Got = sb_TryAcquire(o_Lock);
    // The kernel sleeps only while the word still reads 1, so a release that came after the failed
    // attempt makes the call return at once. The nap lasts at most 1 ms.
    if (!b_Got)
      syscall(SYS_futex, spn_Futex(o_Lock), FUTEX_WAIT_PRIVATE, 1, &so_Nap, nullptr, 0);
    o_Lock.n_Waiters.fetch_sub(1, std::memory_order_relaxed);
    // Being woken does not hand the lock over: any thread may have taken it meanwhile, so the
    // sleeper competes again and, after 50 vain rounds, registers for another nap.
    if (b_Got || sb_TryAcquire(o_Lock) || sb_SpinFor(o_Lock, 50))
      return;
  }
}

void sv_Wake(st_PoolLock& o_Lock)
{
  syscall(SYS_futex, spn_Futex(o_Lock), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void sv_Release(st_PoolLock& o_Lock)
{
  // The state must be 0 before the waiters are looked at; in the other order a thread that
  // registers in between would find the lock taken and get no wake.
  o_Lock.n_State.store(0, std::memory_order_release);
  if (o_Lock.n_Waiters.load(std::memory_order_relaxed) != 0)
    sv_Wake(o_Lock);
}

// ---- descriptors ----

void sv_CarveDescriptors(st_MemPool* pso_Pool, uint8_t* pn_From, uint8_t* pn_To)
{
  // Cuts the range into descriptors and pushes each on the free list, so the one at the highest
  // address is handed out first. A rest shorter than one descriptor stays unused.
  for (uint8_t* pn = pn_From; pn + sizeof(st_PageDescriptor) <= pn_To; pn += sizeof(st_PageDescriptor))
  {
    st_PageDescriptor* pso = reinterpret_cast<st_PageDescriptor*>(pn);
    *pso = {0, static_cast<uint16_t>(eo_FreeDescriptor << 12), 0, nullptr, pso_Pool->pso_FreeDescriptors, nullptr};
    pso_Pool->pso_FreeDescriptors = pso;
  }
}

// Grows memory of the pool's own (header or descriptor page) by its size, at
// most 16 KB, never beyond 0xFFFF bytes; carves the new part.
bool sb_GrowOwnPage(st_MemPool* pso_Pool, uint8_t* pn_Page, uint32_t* pn_Bytes)
{
  uint32_t n_Step = *pn_Bytes < sn_MaxGrowStep ? *pn_Bytes : sn_MaxGrowStep;
  if (*pn_Bytes + n_Step > sn_MaxOwnBytes ||
      !CT_PageMemory::sb_ResizePageMemoryInPlace(pso_Pool, pn_Page, *pn_Bytes + n_Step, 0))
    return false;
  // The new part begins at the old size, so it is carved before *pn_Bytes is raised.
  sv_CarveDescriptors(pso_Pool, pn_Page + *pn_Bytes, pn_Page + *pn_Bytes + n_Step);
  *pn_Bytes += n_Step;
  pso_Pool->n_Size += n_Step;
  return true;
}

// Finds descriptors in the cheapest place first: the unused rest of the header page, then a larger
// header page, then a larger newest descriptor page, then a new descriptor page. When all fail,
// the error handler decides: a non-zero answer starts another round, zero gives up.
bool sb_GrowDescriptors(st_MemPool* pso_Pool)
{
  uint8_t* pn_Header = reinterpret_cast<uint8_t*>(pso_Pool);
  if (!pso_Pool->b_SlotsCarved)
  {
    pso_Pool->b_SlotsCarved = true;
    // Carving starts behind the pool structure, rounded up to 32 bytes, and is put off until the
    // first descriptor is wanted. The flag keeps it from happening twice, which would put
    // descriptors in use back on the free list.
    sv_CarveDescriptors(pso_Pool, pn_Header + sn_RoundUp(sizeof(st_MemPool), 32), pn_Header + pso_Pool->n_HeaderBytes);
    if (pso_Pool->pso_FreeDescriptors)
      return true;
  }
  for (;;)
  {
    if (sb_GrowOwnPage(pso_Pool, pn_Header, &pso_Pool->n_HeaderBytes))
      return true;
    if (pso_Pool->pn_DescriptorPages &&
        sb_GrowOwnPage(pso_Pool, pso_Pool->pn_DescriptorPages, &pso_Pool->n_DescriptorPageBytes))
      return true;
    // Added in 64 bits, because with a ceiling near 0xFFFFFFFE the sum could wrap in 32 bits and
    // pass the test.
    if (pso_Pool->n_Size + uint64_t{sn_HeaderPageBytes} <= pso_Pool->n_Ceiling)
    {
      // A pool in a range of its own keeps its descriptors there (a whole unit).
      uint8_t* pn_Page = static_cast<uint8_t*>(CT_PageMemory::spv_AllocPageMemory(
        pso_Pool, sn_HeaderPageBytes, pso_Pool->n_Flags & (sn_PoolShared | sn_PoolInRegion),
        CT_PageMemory::eo_DescriptorPage));
      if (pn_Page)
      {
        // The size is asked for, not assumed to be 4096, since a page in a pool's own range takes
        // a whole unit.
        uint32_t n_Bytes = CT_PageMemory::sn_GetPageMemorySize(pn_Page);
        // The first bytes of a descriptor page hold the address of the next older one, the chain
        // sv_DestroyNow follows. Carving therefore starts one descriptor further in, so that no
        // descriptor overwrites the link.
        std::memcpy(pn_Page, &pso_Pool->pn_DescriptorPages, sizeof(uint8_t*));
        pso_Pool->pn_DescriptorPages = pn_Page;
        pso_Pool->n_DescriptorPageBytes = n_Bytes;
        pso_Pool->n_Size += n_Bytes;
        sv_CarveDescriptors(pso_Pool, pn_Page + sizeof(st_PageDescriptor), pn_Page + n_Bytes);
        return true;
      }
    }
    if (!CT_MemError::si_ReportMemError(pso_Pool, CT_MemError::sn_OutOfMemory))
      return false;
    if (pso_Pool->pso_FreeDescriptors)
      return true;  // the handler's other work freed one
  }
}

}  // namespace

// Pops the head of the free list, growing it when empty. The list has no lock of its own, so the
// pool's lock must cover the call.
st_PageDescriptor* CT_PoolCore::spso_TakeDescriptor(st_MemPool* pso_Pool)
{
  if (!pso_Pool->pso_FreeDescriptors && !sb_GrowDescriptors(pso_Pool))
    return nullptr;
  st_PageDescriptor* pso = pso_Pool->pso_FreeDescriptors;
  pso_Pool->pso_FreeDescriptors = pso->pso_Next;
  // Marks the descriptor as taken but without a page yet; spn_NewPage stores the real address once
  // it has one.
  pso->pn_Page = reinterpret_cast<uint8_t*>(~uintptr_t{0});
  return pso;
}

// Resets the whole descriptor, ring links and page address included, so it must have left its ring
// before. The null page address is also what sn_PreallocatePool looks for when it checks a
// remembered descriptor.
void CT_PoolCore::sv_ReturnDescriptor(st_MemPool* pso_Pool, st_PageDescriptor* pso)
{
  *pso = {0, static_cast<uint16_t>(eo_FreeDescriptor << 12), 0, nullptr, pso_Pool->pso_FreeDescriptors, nullptr};
  pso_Pool->pso_FreeDescriptors = pso;
}

namespace
{

// ---- creation gate ----

// Nested entries (an error handler that runs inside a creation and creates
// or examines pools) hold the gate through the outermost one.
bool sb_EnterPoolCreation()
{
  // Only the outermost entry touches the gate: a thread must not lock a std::shared_timed_mutex
  // again that it already holds, even in shared mode.
  if (tl_i_InCreation++ > 0)
    return true;
  so_Gate().lock_shared();
  si_Creators.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void sv_DestroyNow(st_MemPool* pso_Pool);

// Destroys every queued pool; the caller holds the gate alone.
void sv_DrainPendingDestroys()
{
  for (;;)
  {
    // The global lock is held just to take one pool off the queue. sv_DestroyNow locks it again
    // and the mutex is not recursive, so the destruction has to run outside.
    CT_PoolCore::sv_LockGlobal();
    st_MemPool* pso_Pool = spso_PendingDestroy;
    if (pso_Pool)
      spso_PendingDestroy = pso_Pool->pso_PendingNext;
    CT_PoolCore::sv_UnlockGlobal();
    if (!pso_Pool)
      return;
    sv_DestroyNow(pso_Pool);
  }
}

void sv_LeavePoolCreation()
{
  if (--tl_i_InCreation > 0)
    return;
  so_Gate().unlock_shared();
  // fetch_sub answers the count before the subtraction, so 1 means that this thread was the last
  // creator.
  if (si_Creators.fetch_sub(1, std::memory_order_acq_rel) != 1)
    return;
  // The last creator finishes destructions that waited for the gate; when the
  // gate is taken again meanwhile, whoever holds it does.
  CT_PoolCore::sv_LockGlobal();
  bool b_Pending = spso_PendingDestroy != nullptr;
  CT_PoolCore::sv_UnlockGlobal();
  // Only tried, never waited for, so that leaving a creation cannot block behind other creators or
  // a destruction.
  if (b_Pending && so_Gate().try_lock())
  {
    sv_DrainPendingDestroys();
    so_Gate().unlock();
  }
}

// Takes the gate alone within the time, trying in short steps (the timed
// lock of the C++ library goes through a call that the thread checker does
// not know, which would hide the order it sets up).
bool sb_TakeGateAlone(std::shared_timed_mutex& o_Gate, std::chrono::milliseconds o_Limit)
{
  auto o_End = std::chrono::steady_clock::now() + o_Limit;
  for (;;)
  {
    // Tried before the clock is looked at, so even a limit of zero makes one attempt.
    if (o_Gate.try_lock())
      return true;
    if (std::chrono::steady_clock::now() >= o_End)
      return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// Queues a destruction; false when the pool is queued already.
bool sb_QueueDestroy(st_MemPool* pso_Pool)
{
  CT_PoolCore::sv_LockGlobal();
  bool b_Queued = false;
  // A pool may stand in the queue once only: pushing the head again would make its pso_PendingNext
  // point to itself, and the drain would destroy it twice.
  for (st_MemPool* pso = spso_PendingDestroy; pso; pso = pso->pso_PendingNext)
    b_Queued = b_Queued || pso == pso_Pool;
  if (!b_Queued)
  {
    pso_Pool->pso_PendingNext = spso_PendingDestroy;
    spso_PendingDestroy = pso_Pool;
  }
  CT_PoolCore::sv_UnlockGlobal();
  return !b_Queued;
}

// Takes a private pool apart from the outside in: off the pool list, out of the thread caches,
// then block pages, descriptor pages and last the header page. The order matters because the
// descriptors that lead to the block pages lie in the descriptor pages and the header page.
void sv_DestroyNow(st_MemPool* pso_Pool)
{
  // A pool in a range of its own is only detached here; none of the page-by-page release below
  // applies to it.
  if (pso_Pool->n_Flags & (sn_PoolShared | sn_PoolInRegion))
  {
    CT_PoolCore::sv_DetachRegionPool(pso_Pool);
    return;
  }
  CT_PoolCore::sv_LockGlobal();
  for (st_MemPool** ppso = &spso_PoolList; *ppso; ppso = &(*ppso)->pso_NextPool)
    if (*ppso == pso_Pool)
    {
      *ppso = pso_Pool->pso_NextPool;
      break;
    }
  pso_Pool->n_Signature = 0;
  CT_PoolCore::sv_UnlockGlobal();
  // Comes before the pages are freed, since blocks held in the caches lie in those pages.
  CT_ThreadCache::sv_DropPool(pso_Pool);

  for (st_PageDescriptor* pso_Ring : pso_Pool->apso_Rings)
  {
    if (!pso_Ring)
      continue;
    st_PageDescriptor* pso = pso_Ring;
    do
    {
      st_PageDescriptor* pso_Next = pso->pso_Next;
      reinterpret_cast<st_PageHeader*>(pso->pn_Page)->n_Signature = 0;
      CT_PageMemory::v_FreePageMemory(pso->pn_Page);
      pso = pso_Next;
    } while (pso != pso_Ring);
  }
  for (uint8_t* pn_Page = pso_Pool->pn_DescriptorPages; pn_Page;)
  {
    uint8_t* pn_Older;
    // The link to the older page lies in the page itself, so it is copied out before the page is
    // freed.
    std::memcpy(&pn_Older, pn_Page, sizeof pn_Older);
    CT_PageMemory::v_FreePageMemory(pn_Page);
    pn_Page = pn_Older;
  }
  // The pool was built by placement new in page memory, so its destructor is called by hand before
  // the memory goes back.
  pso_Pool->~st_MemPool();
  CT_PageMemory::v_FreePageMemory(pso_Pool);
}

// Builds a private pool: header page, default limits, entry in the pool list, block size, then
// optional pages. It runs inside the creation gate, and each way out leaves the gate again.
st_MemPool* spso_InitMemPool(uint32_t n_BlockSize, unsigned n_BlockCount, unsigned n_Flags)
{
  sb_EnterPoolCreation();
  void* pv_Header;
  while (!(pv_Header = CT_PageMemory::spv_AllocPageMemory(nullptr, sn_HeaderPageBytes, 0, CT_PageMemory::eo_PoolPage)))
  {
    if (!CT_MemError::si_ReportMemError(nullptr, CT_MemError::sn_OutOfMemory))
    {
      sv_LeavePoolCreation();
      return nullptr;
    }
  }
  // Value-initialised, so the rings, the free descriptor list and the counters start empty.
  st_MemPool* pso_Pool = new (pv_Header) st_MemPool{};
  pso_Pool->n_Signature = sn_PoolSignature;
  pso_Pool->n_SmallBlockSize = 256;
  pso_Pool->n_PageSize = 16384;
  // A quarter of the page size, the ratio sn_SetPoolPageSize keeps as well.
  pso_Pool->n_LargeBlockSize = 4096;
  pso_Pool->n_Floor = 0x40000;
  pso_Pool->n_Ceiling = 0xFFFFFFFE;
  pso_Pool->n_Size = sn_HeaderPageBytes;
  pso_Pool->n_HeaderBytes = sn_HeaderPageBytes;
  // Shared and region pools are made elsewhere; this pool is private.
  uint16_t n_PoolFlags = static_cast<uint16_t>(n_Flags & (sn_PoolLockPages | sn_PoolSerialise));
  if (n_PoolFlags & sn_PoolSerialise)
  {
    n_PoolFlags |= sn_PoolSerialised;
    pso_Pool->n_CacheSlot = CT_ThreadCache::sn_TakeSlot();
  }
  pso_Pool->n_Flags = n_PoolFlags;

  // The pool joins the list only after its signature, limits and flags are in place, because other
  // threads can find it from here on.
  CT_PoolCore::sv_LockGlobal();
  pso_Pool->pso_NextPool = spso_PoolList;
  spso_PoolList = pso_Pool;
  CT_PoolCore::sv_UnlockGlobal();

  // The public setter checks the pool first, so the signature has to be set by now. With
  // 16384-byte pages a block of 16352 still fits (16352 + 32 = 16384), while 16353 is rounded up
  // to 16360 and the creation fails.
  if (!CT_MemPool::sb_SetPoolBlockSize(pso_Pool, n_BlockSize))
  {
    sv_DestroyNow(pso_Pool);
    sv_LeavePoolCreation();
    return nullptr;
  }
  // The product is formed in 64 bits and capped: 1,000,000 blocks of 8192 bytes would not fit in
  // 32 bits. A shortfall does not fail the creation; the pool just starts with fewer pages.
  if (n_BlockCount > 0 && pso_Pool->n_FixedBlockSize > 0)
    CT_MemPool::sn_PreallocatePool(
      pso_Pool,
      static_cast<uint32_t>(std::min<uint64_t>(uint64_t{n_BlockCount} * pso_Pool->n_FixedBlockSize, 0xFFFFFFFE)),
      CT_MemPool::sn_FixedPages);
  sv_LeavePoolCreation();
  return pso_Pool;
}

void sv_Unlink(st_MemPool* pso_Pool, st_PageDescriptor* pso, uint32_t n_Kind)
{
  if (pso->pso_Next == pso)
    pso_Pool->apso_Rings[n_Kind] = nullptr;
  else
  {
    pso->pso_Prev->pso_Next = pso->pso_Next;
    pso->pso_Next->pso_Prev = pso->pso_Prev;
    // The ring entry is where a search starts, so it moves on when its own page leaves.
    if (pso_Pool->apso_Rings[n_Kind] == pso)
      pso_Pool->apso_Rings[n_Kind] = pso->pso_Next;
  }
}
}  // namespace

// ---- core ----

bool CT_PoolCore::sb_AcceptPool(st_MemPool* pso_Pool)
{
  if (sb_IsPool(pso_Pool))
    return true;
  // Reported without a pool, because the pointer has just turned out not to be one.
  CT_MemError::si_ReportMemError(nullptr, CT_MemError::sn_BadPool);
  return false;
}

void CT_PoolCore::sv_LockGlobal()
{
  // Not recursive: a thread that holds it must not call sv_LinkPool, sv_UnlinkPool or anything
  // else that takes it.
  so_GlobalLock.lock();
}
void CT_PoolCore::sv_UnlockGlobal()
{
  so_GlobalLock.unlock();
}
st_MemPool* CT_PoolCore::spso_FirstPool()
{
  // Takes no lock itself; the caller must hold the global lock from here until it is done
  // following pso_NextPool.
  return spso_PoolList;
}

void CT_PoolCore::sv_LinkPool(st_MemPool* pso_Pool)
{
  sv_LockGlobal();
  pso_Pool->pso_NextPool = spso_PoolList;
  spso_PoolList = pso_Pool;
  sv_UnlockGlobal();
}

void CT_PoolCore::sv_UnlinkPool(st_MemPool* pso_Pool)
{
  sv_LockGlobal();
  // Walks the links rather than the pools, so removing the head needs no case of its own. A pool
  // that is not listed changes nothing.
  for (st_MemPool** ppso = &spso_PoolList; *ppso; ppso = &(*ppso)->pso_NextPool)
    if (*ppso == pso_Pool)
    {
      *ppso = pso_Pool->pso_NextPool;
      break;
    }
  sv_UnlockGlobal();
}

void CT_PoolCore::sv_EnterPoolCreation()
{
  sb_EnterPoolCreation();
}
void CT_PoolCore::sv_LeavePoolCreation()
{
  ::sv_LeavePoolCreation();
}

bool CT_PoolCore::sb_LockSerialised(st_MemPool* pso_Pool)
{
  if (pso_Pool->n_Flags & sn_PoolShared)
    return sb_LockShared(pso_Pool);
  st_PoolLock& o_Lock = pso_Pool->o_Lock;
  // A relaxed read is enough: only this thread stores its own id here, so a match proves that it
  // already holds the lock.
  if (o_Lock.n_Owner.load(std::memory_order_relaxed) != sn_Self())
  {
    sv_Acquire(o_Lock);
    o_Lock.n_Owner.store(sn_Self(), std::memory_order_relaxed);
  }
  // After a try-lock the depth is 1 and i_TryLockHold is 1; a lock that follows leaves the depth
  // at 1 and clears the mark, so a single unlock gives the pool up.
  if (o_Lock.i_TryLockHold)
    o_Lock.i_TryLockHold = 0;  // this hold takes over the try-lock's
  else
    ++o_Lock.i_Depth;
  return true;
}

void CT_PoolCore::sv_UnlockSerialised(st_MemPool* pso_Pool)
{
  if (pso_Pool->n_Flags & sn_PoolShared)
    return sv_UnlockShared(pso_Pool);
  st_PoolLock& o_Lock = pso_Pool->o_Lock;
  // An unlock by a thread that does not hold the lock is ignored.
  if (o_Lock.i_Depth <= 0 || o_Lock.n_Owner.load(std::memory_order_relaxed) != sn_Self())
    return;
  uint32_t n_Refused = 0;
  // Only the outermost unlock drains the deferred frees, and it does so while the lock is still
  // held, since they change the pool.
  if (o_Lock.i_Depth == 1)
  {
    if (pso_Pool->n_DeferredHead.load(std::memory_order_relaxed) != 0)
      n_Refused = sn_DrainDeferred(pso_Pool);
    o_Lock.i_TryLockHold = 0;
  }
  if (--o_Lock.i_Depth == 0)
  {
    // The owner is cleared before the state. Afterwards another thread could already hold the
    // lock, and this store would wipe out its id.
    o_Lock.n_Owner.store(0, std::memory_order_relaxed);
    sv_Release(o_Lock);
  }
  // A deferred free of something that was no live block is reported late,
  // once the lock is given up.
  if (n_Refused)
    CT_MemError::si_ReportMemError(nullptr, CT_MemError::sn_BadPointer);
}

void CT_PoolCore::sv_WakeWaiter(st_MemPool* pso_Pool)
{
  sv_Wake(pso_Pool->o_Lock);
}

bool CT_PoolCore::sb_TryLock(st_MemPool* pso_Pool)
{
  // A pool without serialisation has nothing to lock, so the answer is true although no lock is
  // held.
  if (!sb_IsSerialised(pso_Pool))
    return true;
  if (pso_Pool->n_Flags & sn_PoolShared)
    return sb_TryLockShared(pso_Pool);
  st_PoolLock& o_Lock = pso_Pool->o_Lock;
  if (o_Lock.n_Owner.load(std::memory_order_relaxed) != sn_Self())
  {
    if (!sb_TryAcquire(o_Lock))
      return false;
    o_Lock.n_Owner.store(sn_Self(), std::memory_order_relaxed);
  }
  else if (o_Lock.i_TryLockHold)
    return true;  // one try-lock hold at a time
  // Also reached when this thread already holds the lock by sb_LockSerialised; the depth then
  // rises by one. A second try-lock in a row does not get here, so two of them are still undone by
  // one unlock.
  ++o_Lock.i_Depth;
  o_Lock.i_TryLockHold = 1;
  return true;
}

// Adds a page of the given kind and makes it the ring's entry. The descriptor is taken before the
// memory, so a failed allocation only has to put it back. The pool's size is raised last, so
// neither failure path has to take the page off again.
uint8_t* CT_PoolCore::spn_NewPage(st_MemPool* pso_Pool, uint32_t n_Kind, uint64_t n_Bytes, bool b_Zero)
{
  uint64_t n_Limited = n_Kind == eo_Large ? n_Bytes : std::min<uint64_t>(n_Bytes, 0xFFFF);
  // A page in a pool's own range takes whole 64 KB units.
  uint64_t n_Counted =
    sn_RoundUp64(n_Limited, (pso_Pool->n_Flags & (sn_PoolShared | sn_PoolInRegion)) ? 0x10000 : 4096);
  // Computed in 64 bits with the rounded size. With a ceiling of 20480, a pool of 4096 bytes gets
  // one 16384-byte page, while a second would need 36864 and is refused.
  if (pso_Pool->n_Size + n_Counted > pso_Pool->n_Ceiling)
  {
    CT_MemError::si_ReportMemError(pso_Pool, CT_MemError::sn_ExceededCeiling);
    return nullptr;
  }
  st_PageDescriptor* pso = spso_TakeDescriptor(pso_Pool);
  if (!pso)
    return nullptr;
  unsigned n_Flags = n_Kind == eo_Large ? CT_PageMemory::sn_LargePage | (b_Zero ? CT_PageMemory::sn_Zero : 0)
                                        : CT_PageMemory::sn_Limit64K;
  n_Flags |= pso_Pool->n_Flags & (sn_PoolShared | sn_PoolLockPages | sn_PoolInRegion);
  uint8_t* pn_Page = static_cast<uint8_t*>(
    CT_PageMemory::spv_AllocPageMemory(pso_Pool, n_Limited, n_Flags, CT_PageMemory::eo_BlockPage));
  if (!pn_Page)
  {
    sv_ReturnDescriptor(pso_Pool, pso);
    return nullptr;
  }
  // The new page goes in right behind the present entry and then becomes the entry itself, so the
  // next search starts with it.
  st_PageDescriptor*& pso_Ring = pso_Pool->apso_Rings[n_Kind];
  if (!pso_Ring)
    pso->pso_Next = pso->pso_Prev = pso;
  else
  {
    pso->pso_Prev = pso_Ring;
    pso->pso_Next = pso_Ring->pso_Next;
    pso_Ring->pso_Next->pso_Prev = pso;
    pso_Ring->pso_Next = pso;
  }
  pso_Ring = pso;
  st_PageHeader* pso_Page = reinterpret_cast<st_PageHeader*>(pn_Page);
  pso_Page->pso_Pool = pso_Pool;
  pso_Page->pso_Descriptor = pso;
  pso_Page->n_InUse = 0;
  pso_Page->n_Signature = static_cast<uint16_t>(sn_PageSignature + n_Kind);
  pso_Page->n_KindWord0 = pso_Page->n_KindWord1 = 0;
  pso_Page->n_KindHalf = 0;
  pso->pn_Page = pn_Page;
  // Called once the header fields are filled in, as it receives the header to lay out the rest of
  // the page.
  pso->n_Hint = sn_SetUpPage(pso_Pool, pso_Page, n_Kind, static_cast<uint32_t>(n_Limited));
  // The kind sits from bit 12 upwards, where sv_ReturnDescriptor puts eo_FreeDescriptor, so kind 1
  // gives 0x9000.
  pso->n_Flags = static_cast<uint16_t>(0x8000 + (n_Kind << 12));
  pso_Pool->n_Size += static_cast<uint32_t>(n_Counted);
  return pn_Page;
}

// Gives one page back, or answers false when the floor keeps it. The first floor test assumes a
// page of 65535 bytes whatever its real size: at a floor of 262144, a pool of 323584 bytes keeps
// even an empty 16384-byte page, since 323584 - 65535 = 258049.
bool CT_PoolCore::sb_ReleasePage(st_PageHeader* pso_Page, bool b_HonourFloor)
{
  st_MemPool* pso_Pool = pso_Page->pso_Pool;
  // A pool below its floor keeps the page: decided before the registry is asked.
  if (b_HonourFloor && int64_t{pso_Pool->n_Size} - 65535 < int64_t{pso_Pool->n_Floor})
    return false;
  uint32_t n_Bytes = CT_PageMemory::sn_GetPageMemorySize(pso_Page);
  // Needed for large pages, which can exceed 65535 bytes. The signed 64-bit difference may go
  // negative without wrapping.
  if (b_HonourFloor && int64_t{pso_Pool->n_Size} - n_Bytes < int64_t{pso_Pool->n_Floor})
    return false;
  st_PageDescriptor* pso = pso_Page->pso_Descriptor;
  uint32_t n_Kind = sn_KindOf(pso_Page);
  // n_EmptyMedium counts the empty pages of both kinds together, so it falls only if this page was
  // among them.
  if ((n_Kind == eo_Medium || n_Kind == eo_Relocatable) && pso_Page->n_InUse == 0)
    --pso_Pool->n_EmptyMedium;
  // The ring links live in the descriptor and are overwritten when it is returned, so the page
  // leaves its ring first.
  sv_Unlink(pso_Pool, pso, n_Kind);
  sv_ReturnDescriptor(pso_Pool, pso);
  pso_Pool->n_Size -= n_Bytes;
  pso_Page->n_Signature = 0;
  CT_PageMemory::v_FreePageMemory(pso_Page, n_Bytes);
  return true;
}

// Releases the empty pages of the medium, fixed and relocatable rings, in that order, and answers
// by how many bytes the pool shrank. The first empty page the floor keeps ends the whole walk, not
// just that ring.
uint32_t CT_PoolCore::sn_Shrink(st_MemPool* pso_Pool)
{
  uint32_t n_Before = pso_Pool->n_Size;
  for (uint32_t n_Kind : {uint32_t{eo_Medium}, uint32_t{eo_Fixed}, uint32_t{eo_Relocatable}})
  {
    st_PageDescriptor* pso = pso_Pool->apso_Rings[n_Kind];
    if (!pso)
      continue;
    // Count first: releases change the ring under the walk.
    size_t n_Pages = 0;
    st_PageDescriptor* pso_Walk = pso;
    do
    {
      ++n_Pages;
      pso_Walk = pso_Walk->pso_Next;
    } while (pso_Walk != pso);
    for (size_t i = 0; i < n_Pages; ++i)
    {
      // Read before the release, which puts the descriptor on the free list and so changes its
      // pso_Next.
      st_PageDescriptor* pso_Next = pso->pso_Next;
      st_PageHeader* pso_Page = reinterpret_cast<st_PageHeader*>(pso->pn_Page);
      if (pso_Page->n_InUse == 0 && !sb_ReleasePage(pso_Page, true))
        return n_Before - pso_Pool->n_Size;
      pso = pso_Next;
    }
  }
  return n_Before - pso_Pool->n_Size;
}

// ---- public pool operations ----

st_MemPool* CT_MemPool::spso_CreatePool(unsigned n_Flags)
{
  return spso_InitMemPool(24, 0, n_Flags);
}

st_MemPool* CT_MemPool::spso_CreateMemPool(size_t n_BlockSize, unsigned n_BlockCount, unsigned n_Flags)
{
  // Tested at full width before the cast; otherwise 0x100000018 would be cut down to a block size
  // of 24.
  if (n_BlockSize > 0xFFFF)
  {
    CT_MemError::si_ReportMemError(nullptr, CT_MemError::sn_BlockTooBig);
    return nullptr;
  }
  return spso_InitMemPool(static_cast<uint32_t>(n_BlockSize), n_BlockCount, n_Flags);
}

// Waits up to a second for running creations to end. True means destroyed or queued, so after a
// wait in vain the pool may still exist and stand in the pool list when the call returns.
bool CT_MemPool::sb_DestroyPool(st_MemPool* pso_Pool)
{
  if (!CT_PoolCore::sb_AcceptPool(pso_Pool))
    return false;
  std::shared_timed_mutex& o_Gate = so_Gate();
  // Inside a creation (an error handler that runs there) the gate is ours in
  // shared mode: waiting for it alone would never end.
  if (tl_i_InCreation == 0 && sb_TakeGateAlone(o_Gate, std::chrono::milliseconds(1000)))
  {
    sv_DestroyNow(pso_Pool);
    sv_DrainPendingDestroys();
    o_Gate.unlock();
    return true;
  }
  // Creations keep the gate: the pool waits in the queue, which the last
  // creator or the next destruction empties. When the creations ended while
  // this call queued it, nobody else may come: empty the queue here.
  sb_QueueDestroy(pso_Pool);
  if (tl_i_InCreation == 0 && o_Gate.try_lock())
  {
    sv_DrainPendingDestroys();
    o_Gate.unlock();
  }
  return true;
}

// Rounds up to a power of two from 4096 on: 0 gives 4096 and 5000 gives 8192. Anything above 32768
// becomes 0xFFFF, because the pool keeps its page size in 16 bits.
uint32_t CT_MemPool::sn_RoundPageSize(uint32_t n_Bytes)
{
  if (n_Bytes == 0x4000)
    return n_Bytes;
  if (n_Bytes > 32768)
    return 0xFFFF;
  uint32_t n = 4096;
  while (n < n_Bytes)
    n <<= 1;
  return n;
}

uint32_t CT_MemPool::sn_SetPoolPageSize(st_MemPool* pso_Pool, uint32_t n_Bytes)
{
  if (!CT_PoolCore::sb_AcceptPool(pso_Pool))
    return 0;
  CT_PoolCore::sb_Lock(pso_Pool);
  // Pools in a range of their own work in whole 64 KB units, so the requested size is not used for
  // them.
  uint32_t n_Rounded = (pso_Pool->n_Flags & (sn_PoolShared | sn_PoolInRegion)) ? 0xFFFF : sn_RoundPageSize(n_Bytes);
  uint32_t n_Old = 0;
  // A page must hold one fixed block and 32 bytes more, as in sb_SetPoolBlockSize. With blocks of
  // 8192, a page size of 8192 is refused with answer 0, and 16384 is accepted.
  if (n_Rounded >= uint32_t{pso_Pool->n_FixedBlockSize} + 32)
  {
    n_Old = pso_Pool->n_PageSize;
    pso_Pool->n_PageSize = static_cast<uint16_t>(n_Rounded);
    pso_Pool->n_LargeBlockSize = static_cast<uint16_t>(n_Rounded / 4);
  }
  CT_PoolCore::sv_Unlock(pso_Pool);
  return n_Old;
}

bool CT_MemPool::sb_SetPoolBlockSize(st_MemPool* pso_Pool, uint32_t n_Bytes)
{
  if (!CT_PoolCore::sb_AcceptPool(pso_Pool))
    return false;
  uint64_t n_Rounded = sn_RoundUp64(n_Bytes, 8);
  CT_PoolCore::sb_Lock(pso_Pool);
  bool b_TooBig = n_Rounded > 0xFFFF || n_Rounded + 32 > pso_Pool->n_PageSize;
  // Fixed pages already in the pool hold blocks of the old size, so the size is frozen once the
  // first one exists. That refusal is silent; only a size that is too big is reported.
  bool b_Set = !b_TooBig && !pso_Pool->apso_Rings[eo_Fixed];
  if (b_Set)
  {
    pso_Pool->n_FixedBlockSize = static_cast<uint16_t>(n_Rounded);
    // 2^32 divided by the block size, rounded up: 24 gives 178956971. Multiplying by it and
    // shifting right by 32 replaces a division, so 72 gives 3. Block size 0 is allowed and gets 0,
    // which avoids dividing by zero.
    pso_Pool->n_FixedReciprocal = n_Rounded ? static_cast<uint32_t>(0xFFFFFFFFu / n_Rounded + 1) : 0;
  }
  if (b_TooBig)
    CT_MemError::si_ReportMemError(pso_Pool, CT_MemError::sn_BlockTooBig);
  CT_PoolCore::sv_Unlock(pso_Pool);
  return b_Set;
}

bool CT_MemPool::sb_SetPoolSmallBlockSize(st_MemPool* pso_Pool, uint32_t n_Bytes)
{
  if (!CT_PoolCore::sb_AcceptPool(pso_Pool))
    return false;
  if (n_Bytes > 1000)
  {
    CT_MemError::si_ReportMemError(pso_Pool, CT_MemError::sn_BlockTooBig);
    return false;
  }
  CT_PoolCore::sb_Lock(pso_Pool);
  pso_Pool->n_SmallBlockSize = static_cast<uint16_t>(n_Bytes);
  CT_PoolCore::sv_Unlock(pso_Pool);
  return true;
}

uint32_t CT_MemPool::sn_SetPoolFloor(st_MemPool* pso_Pool, uint32_t n_Bytes)
{
  if (!CT_PoolCore::sb_AcceptPool(pso_Pool))
    return cn_MemFailure;
  CT_PoolCore::sb_Lock(pso_Pool);
  uint32_t n_Old = cn_MemFailure;
  // Keeps the floor at or below the ceiling; sn_SetPoolCeiling guards the same rule from the other
  // side.
  if (n_Bytes <= pso_Pool->n_Ceiling)
  {
    n_Old = pso_Pool->n_Floor;
    pso_Pool->n_Floor = n_Bytes;
  }
  CT_PoolCore::sv_Unlock(pso_Pool);
  return n_Old;
}

uint32_t CT_MemPool::sn_SetPoolCeiling(st_MemPool* pso_Pool, uint32_t n_Bytes)
{
  if (!CT_PoolCore::sb_AcceptPool(pso_Pool))
    return cn_MemFailure;
  if (n_Bytes == 0xFFFFFFFF)
    n_Bytes = 0xFFFFFFFE;
  CT_PoolCore::sb_Lock(pso_Pool);
  uint32_t n_Old = cn_MemFailure;
  // The ceiling may not fall below what the pool already holds, so n_Size stays within it at the
  // moment of the change.
  if (n_Bytes >= pso_Pool->n_Floor && n_Bytes >= pso_Pool->n_Size)
  {
    n_Old = pso_Pool->n_Ceiling;
    pso_Pool->n_Ceiling = n_Bytes;
  }
  CT_PoolCore::sv_Unlock(pso_Pool);
  return n_Old;
}

uint32_t CT_MemPool::sn_GetPoolSize(st_MemPool* pso_Pool)
{
  if (!CT_PoolCore::sb_AcceptPool(pso_Pool))
    return cn_MemFailure;
  CT_PoolCore::sb_Lock(pso_Pool);
  // Counts the header and descriptor pages as well as the block pages, so a new pool without
  // blocks already answers 4096.
  uint32_t n_Size = pso_Pool->n_Size;
  CT_PoolCore::sv_Unlock(pso_Pool);
  return n_Size;
}

uint32_t CT_MemPool::sn_GetPoolCount(st_MemPool* pso_Pool)
{
  if (!CT_PoolCore::sb_AcceptPool(pso_Pool))
    return cn_MemFailure;
  CT_PoolCore::sb_Lock(pso_Pool);
  CT_ThreadCache::sv_ReturnAll(pso_Pool);  // cached blocks are free ones
  uint32_t n_Count = 0;
  for (st_PageDescriptor* pso_Ring : pso_Pool->apso_Rings)
  {
    st_PageDescriptor* pso = pso_Ring;
    if (pso)
      do
      {
        // Large pages have a ring too, so their blocks are counted along with the rest.
        n_Count += reinterpret_cast<st_PageHeader*>(pso->pn_Page)->n_InUse;
        pso = pso->pso_Next;
      } while (pso != pso_Ring);
  }
  CT_PoolCore::sv_Unlock(pso_Pool);
  return n_Count;
}

uint32_t CT_MemPool::sn_ShrinkPool(st_MemPool* pso_Pool)
{
  if (!CT_PoolCore::sb_AcceptPool(pso_Pool))
    return cn_MemFailure;
  CT_PoolCore::sb_Lock(pso_Pool);
  CT_ThreadCache::sv_ReturnAll(pso_Pool);  // pages emptied by cached blocks go too
  uint32_t n_Freed = CT_PoolCore::sn_Shrink(pso_Pool);
  CT_PoolCore::sv_Unlock(pso_Pool);
  return n_Freed;
}

// Adds whole pages until at least n_Bytes are reached and answers the bytes added: 20000 with
// 16384-byte pages adds two and gives 32768. If a page cannot be had, it stops and answers what it
// got so far, which may be 0.
uint32_t CT_MemPool::sn_PreallocatePool(st_MemPool* pso_Pool, uint32_t n_Bytes, unsigned n_Selector)
{
  if (!CT_PoolCore::sb_AcceptPool(pso_Pool))
    return cn_MemFailure;
  uint32_t n_Kind;
  switch (n_Selector)
  {
  case sn_FixedPages:
    n_Kind = eo_Fixed;
    break;
  case sn_RelocatablePages:
    n_Kind = eo_Relocatable;
    break;
  case sn_VariablePages:
    n_Kind = eo_Medium;
    break;
  default:
    return cn_MemFailure;
  }
  CT_PoolCore::sb_Lock(pso_Pool);
  if (n_Kind == eo_Fixed && pso_Pool->n_FixedBlockSize == 0)
  {
    CT_MemError::si_ReportMemError(pso_Pool, CT_MemError::sn_AllocZero);
    CT_PoolCore::sv_Unlock(pso_Pool);
    return cn_MemFailure;
  }
  // Each new page becomes the ring's entry, so the old entry is remembered and put back
  // afterwards. If the ring was empty, the newest page stays the entry.
  st_PageDescriptor* pso_Current = pso_Pool->apso_Rings[n_Kind];
  uint64_t n_Added = 0;
  while (n_Added < n_Bytes)
  {
    uint8_t* pn_Page = CT_PoolCore::spn_NewPage(pso_Pool, n_Kind, pso_Pool->n_PageSize, false);
    if (!pn_Page)
      break;
    // Counted by the page itself: an error handler that ran inside the call
    // (without the lock) may have given other pages back meanwhile.
    n_Added += CT_PageMemory::sn_GetPageMemorySize(pn_Page);
  }
  // The search start from before, unless that page went while the error
  // handler ran: then its descriptor is free or serves another page.
  if (pso_Current && pso_Current->pn_Page && sn_DescriptorKind(pso_Current) == n_Kind &&
      reinterpret_cast<st_PageHeader*>(pso_Current->pn_Page)->pso_Descriptor == pso_Current)
    pso_Pool->apso_Rings[n_Kind] = pso_Current;
  CT_PoolCore::sv_Unlock(pso_Pool);
  return static_cast<uint32_t>(std::min<uint64_t>(n_Added, 0xFFFFFFFE));
}

bool CT_MemPool::sb_LockPool(st_MemPool* pso_Pool)
{
  return CT_PoolCore::sb_AcceptPool(pso_Pool) && CT_PoolCore::sb_Lock(pso_Pool);
}

bool CT_MemPool::sb_UnlockPool(st_MemPool* pso_Pool)
{
  if (!CT_PoolCore::sb_AcceptPool(pso_Pool))
    return false;
  // Says false where sv_UnlockSerialised would silently do nothing, so the caller learns that it
  // held no lock.
  if (!CT_PoolCore::sb_IsSerialised(pso_Pool) || !CT_PoolCore::sb_HoldsLock(pso_Pool) || pso_Pool->o_Lock.i_Depth <= 0)
    return false;
  CT_PoolCore::sv_Unlock(pso_Pool);
  return true;
}

// Lets a test stand inside a creation. On the same thread sb_DestroyPool then queues the pool
// without waiting, and the matching leave call empties the queue if it is the last.
void CT_PoolCore::sv_TestingOnlyEnterPoolCreation()
{
  sb_EnterPoolCreation();
}
void CT_PoolCore::sv_TestingOnlyLeavePoolCreation()
{
  sv_LeavePoolCreation();
}
