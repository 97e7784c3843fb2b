#include "Foundation/Memory/ClassPool.h"

#include "Foundation/Memory/Heap.h"
#include "Foundation/Memory/PoolLayout.h"

st_MemPool* CT_ClassPool::spso_Create(size_t n_ObjectSize, unsigned n_BlockCount)
{
  return CT_MemPool::spso_CreateMemPool(n_ObjectSize, n_BlockCount, 0);
}

void* CT_ClassPool::spv_New(st_MemPool* pso_Pool, size_t n_Bytes) noexcept
{
  // The pool's block fits the class it was made for; a larger object (a
  // derived class without a pool of its own) would overflow it.
  if (pso_Pool && n_Bytes <= pso_Pool->n_FixedBlockSize)
  {
    // Class pools are not serialised: the pop needs no lock.
    if (!CT_PoolCore::sb_IsSerialised(pso_Pool))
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
  // A block of a class pool goes back without a lock. Anything else (a
  // block of the default pool, a foreign or interior pointer) takes the
  // general free, which also reports what is no block.
  MemoryLayout::st_PageHeader* pso_Page = CT_PoolCore::spso_FindPage(pv_Block, MemoryLayout::eo_Fixed);
  if (__builtin_expect(pso_Page && !CT_PoolCore::sb_IsSerialised(pso_Page->pso_Pool) &&
                         CT_PoolCore::sb_PushFixed(pso_Page, static_cast<uint8_t*>(pv_Block)),
                       1))
    return;
  CT_MemPool::sb_FreeBlock(pv_Block);
}
