#include "Foundation/Memory/ClassPool.h"

#include "Foundation/Memory/Heap.h"
#include "Foundation/Memory/PoolLayoutInt.h"
#include "Foundation/Memory/ThreadCacheInt.h"

st_MemPool* CT_ClassPool::spso_Create(size_t n_ObjectSize, unsigned n_BlockCount)
{
  return CT_MemPool::spso_CreateMemPool(n_ObjectSize, n_BlockCount, CT_MemPool::sn_Serialise);
}

void* CT_ClassPool::spv_New(st_MemPool* pso_Pool, size_t n_Bytes) noexcept
{
  // The pool's block fits the class it was made for; a larger object (a
  // derived class without a pool of its own) would overflow it.
  if (pso_Pool && n_Bytes <= pso_Pool->n_FixedBlockSize)
  {
    // While the process has one thread the pop needs no lock; afterwards
    // the thread's cache serves, and the locked way refills it.
    if (CT_PoolCore::sb_MayBypassLock(pso_Pool))
      if (void* pv = CT_PoolCore::spv_PopFixed(pso_Pool))
        return pv;
    return CT_PoolCore::spv_AllocFixedLocked(pso_Pool);
  }
  return CT_Heap::spv_NewNoThrow(n_Bytes);
}

void CT_ClassPool::sv_Delete(void* pv_Block) noexcept
{
  if (!pv_Block)
    return;
  // A block of a class pool goes back to the pool without its lock while the
  // process has one thread, afterwards to the thread's cache (or the pool
  // under its lock when the pool has no caches). Anything else (a block of the default pool,
  // a foreign or interior pointer) takes the general free, which also
  // reports what is no block.
  if (MemoryLayout::st_PageHeader* pso_Page = CT_PoolCore::spso_FindPage(pv_Block, MemoryLayout::eo_Fixed))
  {
    st_MemPool* pso_Pool = pso_Page->pso_Pool;
    uint8_t* pn = static_cast<uint8_t*>(pv_Block);
    if (CT_PoolCore::sb_MayBypassLock(pso_Pool))
    {
      if (__builtin_expect(CT_PoolCore::sb_PushFixed(pso_Page, pn), 1))
        return;
    }
    else if (pso_Pool->n_CacheSlot)
    {
      if (__builtin_expect(CT_ThreadCache::sb_PushFixed(pso_Page, pn), 1))
        return;
      CT_ThreadCache::sb_FreeSlow(pso_Page, pn);
      return;
    }
    else if (CT_PoolCore::sb_Lock(pso_Pool))
    {
      const bool b_Pushed = CT_PoolCore::sb_PushFixed(pso_Page, pn);
      CT_PoolCore::sv_Unlock(pso_Pool);
      if (__builtin_expect(b_Pushed, 1))
        return;
    }
  }
  CT_MemPool::sb_FreeBlock(pv_Block);
}
