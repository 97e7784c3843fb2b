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
    return CT_PoolCore::spv_AllocFixedLocked(pso_Pool);
  return CT_Heap::spv_NewNoThrow(n_Bytes);
}

void CT_ClassPool::sv_Delete(void* pv_Block) noexcept
{
  if (pv_Block)
    CT_MemPool::sb_FreeBlock(pv_Block);
}
