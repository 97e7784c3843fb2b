// Class pools: a pooled class keeps its objects in a fixed-size pool of its
// own, made for the size of its objects, behind its class operator new and
// delete.
//
// Using it: in the class body
//   class QLX_LINGUA_API CT_Token : public CT_Forum {
//     QLX_CLASS_POOL
//     ...
//   };
// and in the class's source file, with the number of blocks the pool gets at
// once (32 in the text and window libraries, 64 or 128 in the linguistic one)
//   QLX_DEFINE_CLASS_POOL(CT_Token, 64)
// The operators are defined in the library that owns the class, so objects
// made by another deliverable still come from and go back to the owner's
// memory manager. The pool is made while the library loads (or at the first
// allocation, whichever comes first) and lives until the process ends.
//
// Cost: operator new and delete are one pop or push on the class's pages,
// or, once the process has threads, on the calling thread's cache of the
// pool (ThreadCacheInt.h).
// A derived class that declares no pool of its own inherits its base's
// operators: a request larger than the pool's block then comes from the
// owner's default pool instead, and delete frees either kind.
//
// Threads: class pools are serialised, so objects of a pooled class may be
// made on one thread and deleted on another (tool sets, automata and tokens
// are built and dropped on whichever thread needs them). While the process
// has a single thread the lock is skipped.
//
// Failure: operator new is noexcept and answers null when no memory can be
// had (the new-expression then constructs nothing); delete ignores null.
#pragma once

#include "Foundation/Memory/MemoryPool.h"

#include <cstddef>

class CT_ClassPool
{
public:
  // A pool for blocks of n_ObjectSize bytes with n_BlockCount blocks made at
  // once; null when none can be made.
  static st_MemPool* spso_Create(size_t n_ObjectSize, unsigned n_BlockCount);
  // One block of the pool when the request fits it, otherwise a block of the
  // default pool; null on failure.
  static void* spv_New(st_MemPool* pso_Pool, size_t n_Bytes) noexcept;
  static void sv_Delete(void* pv_Block) noexcept;
};

#define QLX_CLASS_POOL                                                                                                 \
public:                                                                                                                \
  static st_MemPool* spso_Pool;                                                                                        \
  static st_MemPool* spso_GetMemPool();                                                                                \
  static void* operator new(size_t n_Bytes) noexcept;                                                                  \
  static void operator delete(void* pv_Block) noexcept;                                                                \
                                                                                                                       \
private:

#define QLX_CLASS_POOL_CONCAT2(a, b) a##b
#define QLX_CLASS_POOL_CONCAT(a, b) QLX_CLASS_POOL_CONCAT2(a, b)

#define QLX_DEFINE_CLASS_POOL(Class, BlockCount)                                                                       \
  constinit st_MemPool* Class::spso_Pool = nullptr;                                                                    \
  st_MemPool* Class::spso_GetMemPool()                                                                                 \
  {                                                                                                                    \
    if (!spso_Pool)                                                                                                    \
      spso_Pool = CT_ClassPool::spso_Create(sizeof(Class), (BlockCount));                                              \
    return spso_Pool;                                                                                                  \
  }                                                                                                                    \
  void* Class::operator new(size_t n_Bytes) noexcept                                                                   \
  {                                                                                                                    \
    return CT_ClassPool::spv_New(spso_GetMemPool(), n_Bytes);                                                          \
  }                                                                                                                    \
  void Class::operator delete(void* pv_Block) noexcept                                                                 \
  {                                                                                                                    \
    CT_ClassPool::sv_Delete(pv_Block);                                                                                 \
  }                                                                                                                    \
  static const bool QLX_CLASS_POOL_CONCAT(sb_ClassPoolMade_, __COUNTER__) = (Class::spso_GetMemPool(), true);
