// The heap of a deliverable: its default pool and the allocation entry points
// with the contracts of the C and C++ allocation functions. They are named
// functions, not replacements: the process's malloc and global operator new
// stay the C library's, and a block from one family must be freed by the same
// family (a pointer from the C library's malloc is refused with error 14).
//
// Default pool: on a machine with several processors one serialised pool
// that every thread shares; on a machine with one processor a set of up to 17
// pools chosen by thread id, where a thread falls over to any idle pool
// instead of waiting, and a free into a pool that another thread holds is put
// on the pool's deferred-free list without waiting (it is returned to its
// page by a later unlock of that pool). Only small and fixed-size blocks are
// deferred, and only once known as live blocks (a small block by its live
// mark, which the deferral clears); anything else waits for the pool.
//
// Cost: one pool lookup and one lock per call, then the block operation
// (MemoryPool.h); small and medium blocks of the several-processor mode's
// pool come from and go to the calling thread's cache without the lock.
//
// The C library's heap: loading the library fixes its threshold for mapped
// blocks at 1 MiB, so a block that big goes back to the system when freed
// (the C library would otherwise raise the threshold after the first big
// free and keep such blocks in the process from then on).
//
// Threads: every function is thread-safe.
//
// Failure: allocation answers null (spv_New throws std::bad_alloc) after the
// memory error handler's retry (MemoryError.h) and, where stated, the C++ new
// handler's. A pointer that is not a block of this heap is refused with
// error 14; nothing else happens to it.
#pragma once

#include <cstddef>
#include <cstdint>

struct st_MemPool;

// One entry of a heap walk.
struct st_HeapInfo
{
  void* pv_Entry;  // null to start a walk
  size_t n_Size;
  int i_InUse;  // 1 in use, 0 free
};

class CT_Heap
{
public:
  // The calling thread's default pool, or null when none can be created. In
  // the one-processor mode the pool comes with a try-lock hold of its lock,
  // which the caller's next operation on the pool (or sb_UnlockPool) takes over.
  static st_MemPool* spso_GetDefaultPool();

  // The C allocation functions: sizes are rounded up to a multiple of 4 (0
  // gives 4). malloc and calloc ask the C++ new handler before failing only
  // when the new mode is set. calloc refuses a count * size that overflows.
  static void* spv_Malloc(size_t n_Bytes);
  static void* spv_Calloc(size_t n_Count, size_t n_Bytes);
  // Null behaves as malloc; 0 bytes frees the block and answers null; on
  // failure the old block stays.
  static void* spv_Realloc(void* pv_Block, size_t n_Bytes);
  // Null is ignored.
  static void sv_Free(void* pv_Block);
  // The block resized without moving, or null.
  static void* spv_Expand(void* pv_Block, size_t n_Bytes);
  // Usable bytes rounded down to 4, or SIZE_MAX for a pointer not ours (error 14).
  static size_t sn_MSize(const void* pv_Block);
  // Answers the previous mode.
  static bool sb_SetNewMode(bool b_CallNewHandler);

  // The global operator new and delete of the deliverable. spv_New takes 0 as
  // 1 byte and, while the pool cannot serve, calls the C++ new handler; with
  // none installed it throws std::bad_alloc. spv_NewNoThrow answers null
  // instead. sv_Delete ignores null.
  static void* spv_New(size_t n_Bytes);
  static void* spv_NewNoThrow(size_t n_Bytes) noexcept;
  static void sv_Delete(void* pv_Block) noexcept;

  // Heap diagnostics over the default pools: -2 when every default pool
  // checks sound, -4 otherwise. The fill value is not used.
  static int si_HeapCheck();
  static int si_HeapSet(unsigned n_Fill);
  // One step of a walk over the calling thread's default pool (one walk
  // record for the whole deliverable): -2 with the entry filled, -5 at the
  // end, -4 on damage, -6 for a null record or an entry that is not a block
  // of the default pool.
  static int si_HeapWalk(st_HeapInfo* pso_Info);
  // The default pool's size, stored in both out-parameters (when not null) and answered.
  static size_t sn_HeapUsed(size_t* pn_Used, size_t* pn_Committed);
  // Gives empty pages of the default pool back; answers 0.
  static int si_HeapMin();
  // Not supported: -1.
  static int si_HeapAdd(void* pv_Memory, size_t n_Bytes);

  // For the tests: the one-processor mode with its per-thread pools and
  // deferred frees, on any machine. Meant to be set before other threads
  // allocate.
  static void sv_TestingOnlyForceOneProcessor(bool b_On);
  // The slot (0 to 16) of the calling thread's default pool in that mode.
  static unsigned sn_DefaultPoolSlot();
};
