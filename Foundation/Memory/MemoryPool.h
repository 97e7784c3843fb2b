// Memory pools: a pool owns pages taken from the operating system in 64 KB
// granules, and each page holds blocks of one kind:
//   small   requests up to the small-block threshold (default 256 bytes): a slot
//           of (n / 8 + 1) * 8 bytes with n / 8 * 8 + 7 usable bytes, one size
//           byte of overhead, from per-size free lists or a 64 KB carving page;
//   medium  up to the large-block threshold (default 4096): first fit with
//           splitting and coalescing in pages of the pool's page size
//           (default 16 KB); the block is the request + 2 rounded up to 8, at
//           least 16 bytes, with 2 bytes of overhead;
//   large   above that: a page of its own, the request + 32 rounded up to 4 KB;
//   fixed   the pool's fixed block size, from chained fixed-size pages (the
//           class pools, ClassPool.h).
// Every block is 8-aligned. The page of a block is one mask away, so freeing
// costs one registry lookup and one list operation; no search over pages.
//
// Cost: small allocation and free are a list pop or push; medium ones search
// only pages whose hint promises room; large ones are a system call each.
//
// Threads: a pool created with the serialise flag (0x8000) takes its own
// recursive lock around every operation; holds nest. Once the process has a
// second thread, each thread keeps the small, fixed-size and medium blocks
// it frees to such a pool in a cache of its own and hands them out again
// without the lock (ThreadCacheInt.h); the diagnostics, the block count and
// the shrink see cached blocks as free. Other pools must be used by one
// thread at a time.
//
// Ownership: a pool lives until sb_DestroyPool, which gives back every page
// at once. A block belongs to the pool that made it and must be freed by this
// memory manager; each deliverable carries its own.
//
// Failure: every failure goes through the memory error handler
// (MemoryError.h) with its code, then the call returns null, false or
// cn_MemFailure. Pointers that are not blocks of this manager are refused with
// error 14 and never dereferenced; a pool pointer that is not a live pool gives
// error 10. Nothing here throws.
#pragma once

#include <cstddef>
#include <cstdint>

struct st_MemPool;

// The "-1" of operations that answer a number of bytes.
constexpr uint32_t cn_MemFailure = 0xFFFFFFFFu;

class CT_MemPool
{
public:
  // Pool flags for the create operations.
  static constexpr unsigned sn_Shared = 0x1;        // shared between processes (RegionPool.h)
  static constexpr unsigned sn_LockPages = 0x4;     // keep the pool's pages in physical memory
  static constexpr unsigned sn_InRegion = 0x10;     // lives in a range its creator gave (RegionPool.h)
  static constexpr unsigned sn_Serialise = 0x8000;  // take the pool's lock around every operation

  // Allocation flags.
  static constexpr unsigned sn_ZeroFill = 0x1;
  static constexpr unsigned sn_InPlace = 0x8;   // resize only: never move the block
  static constexpr unsigned sn_NoGrow = 0x10;   // do not add pages
  static constexpr unsigned sn_NoLarge = 0x20;  // a medium request never falls back to a large page

  // Preallocation selectors.
  static constexpr unsigned sn_FixedPages = 1;
  static constexpr unsigned sn_RelocatablePages = 2;
  static constexpr unsigned sn_VariablePages = 4;

  // ---- pools ----

  // A private pool: fixed block size 24, small-block threshold 256, page size
  // 16384, large-block threshold 4096, floor 256 KB, no ceiling. Null when no
  // memory can be had. The shared and region bits (0x1, 0x10) are ignored here;
  // pools in a range of their own are made by the operations of RegionPool.h.
  static st_MemPool* spso_CreatePool(unsigned n_Flags);
  // A pool of fixed-size blocks of n_BlockSize bytes (rounded up to 8); with a
  // count above 0 fixed-size pages for count * size bytes are added at once.
  // Null (error 3) when the size does not fit a page.
  static st_MemPool* spso_CreateMemPool(size_t n_BlockSize, unsigned n_BlockCount, unsigned n_Flags);
  // Gives back every page and the header; a pool in a range of its own is
  // detached from this process instead (RegionPool.h). While pools are being
  // created it waits at most a second; then (and at once when called from an
  // error handler that runs inside a creation) the destruction is queued, done
  // when the creations end, and the call answers true. False for a bad pool
  // (error 10).
  static bool sb_DestroyPool(st_MemPool* pso_Pool);

  // Page size rounded to 4096, 8192, 16384, 32768 or 0xFFFF (a whole 64 KB
  // page); sets the large-block threshold to a quarter of it. Answers the
  // previous size, or 0 when the rounded size is below the fixed block size + 32.
  static uint32_t sn_SetPoolPageSize(st_MemPool* pso_Pool, uint32_t n_Bytes);
  static uint32_t sn_RoundPageSize(uint32_t n_Bytes);
  // Rounds up to 8. Error 3 when above the page size - 32; false without an
  // error once the pool has a fixed-size page.
  static bool sb_SetPoolBlockSize(st_MemPool* pso_Pool, uint32_t n_Bytes);
  // Error 3 above 1000.
  static bool sb_SetPoolSmallBlockSize(st_MemPool* pso_Pool, uint32_t n_Bytes);
  // Previous floor, or cn_MemFailure when the floor would be above the ceiling.
  static uint32_t sn_SetPoolFloor(st_MemPool* pso_Pool, uint32_t n_Bytes);
  // Previous ceiling, or cn_MemFailure when below the floor or the pool's
  // size. 0xFFFFFFFF stores 0xFFFFFFFE (no limit).
  static uint32_t sn_SetPoolCeiling(st_MemPool* pso_Pool, uint32_t n_Bytes);
  // Bytes of pages held, header and descriptors included.
  static uint32_t sn_GetPoolSize(st_MemPool* pso_Pool);
  // Blocks in use.
  static uint32_t sn_GetPoolCount(st_MemPool* pso_Pool);
  // Gives back empty medium and fixed-size pages while the pool stays at or
  // above its floor; answers the bytes given back.
  static uint32_t sn_ShrinkPool(st_MemPool* pso_Pool);
  // Adds pages of the pool's page size until n_Bytes are counted; answers the
  // bytes added. Fixed-size pages need a fixed block size (error 4).
  static uint32_t sn_PreallocatePool(st_MemPool* pso_Pool, uint32_t n_Bytes, unsigned n_Selector);
  // One hold of a serialised pool's lock for a caller that runs several
  // operations in a row. Locking a pool that is not serialised does nothing;
  // unlocking answers false when the caller holds nothing.
  static bool sb_LockPool(st_MemPool* pso_Pool);
  static bool sb_UnlockPool(st_MemPool* pso_Pool);

  // ---- blocks ----

  // A block of at least n_Bytes, or null.
  static void* spv_AllocFromPool(st_MemPool* pso_Pool, size_t n_Bytes, unsigned n_Flags);
  // One fixed-size block, or null (error 4 when the pool has no fixed size).
  static void* spv_AllocFromMemPool(st_MemPool* pso_Pool);
  // Frees a block of any kind. Error 14 and false for an address that is not
  // a live block (a foreign pointer, an interior pointer, a block freed
  // twice, a large block whose page is gone), with nothing written.
  static bool sb_FreeBlock(void* pv_Block);
  // Frees a fixed-size block; error 14 and false for any other address.
  static bool sb_FreeToMemPool(void* pv_Block);
  // The block resized, at the same place or moved (contents kept up to the
  // smaller size), or null with the old block untouched. With sn_InPlace a
  // block that would have to move gives error 5. 0 bytes gives error 4.
  static void* spv_ResizeBlock(void* pv_Block, size_t n_Bytes, unsigned n_Flags);
  // Usable bytes of a block, or cn_MemFailure (error 14).
  static uint32_t sn_GetBlockSize(const void* pv_Block);
};
