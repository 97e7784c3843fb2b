// Diagnostics over pools: a walk that reports every block one call at a time,
// a check of a whole pool with all its free lists, a test whether an address
// is a live block, and information records about pools.
//
// Cost: a walk step is linear in the page's blocks (the in-use state of a
// fixed-size or small block is found by searching its free list); a check is
// linear in the pool's blocks and free-list entries.
//
// Threads: each step, check and test takes the pool's lock for its duration;
// between steps other threads may change the pool, so a walk over a pool in
// use reports whatever state it meets.
//
// Failure: damage is reported to the memory error handler (11 a damaged
// block, 12 a damaged free list, 10 a bad pool, 14 an address that is no
// block) and answered as stated; damage is never followed out of its page.
#pragma once

#include <cstdint>

struct st_MemPool;

struct st_PoolWalk
{
  void* pv_Entry = nullptr;  // the current block's user pointer; null starts a walk
  st_MemPool* pso_Pool = nullptr;
  uint32_t n_Type = 0;          // 1 fixed-size block, 4 ordinary block (2 relocatable: never made)
  uint32_t n_InUse = 0;         // 1 or 0
  uint32_t n_Size = 0;          // usable bytes; for the uncarved tail of a small page its bytes
  void* pv_Handle = nullptr;    // relocatable blocks only
  uint32_t n_LockCount = 0;     // relocatable blocks only
  void* pv_Position = nullptr;  // the page descriptor being walked
};

struct st_PoolInfo
{
  st_MemPool* pso_Pool = nullptr;
  uint32_t n_Kinds = 0;  // bits: 1 fixed-size pages, 2 relocatable blocks, 4 ordinary blocks
  uint16_t n_FixedBlockSize = 0;
  uint16_t n_SmallBlockSize = 0;
  uint16_t n_PageSize = 0;
  uint32_t n_Floor = 0;
  uint32_t n_Ceiling = 0;
  uint16_t n_Flags = 0;
  st_MemPool* pso_Next = nullptr;  // next pool of the pool list, null at the end
};

class CT_PoolWalk
{
public:
  // 1 with the next entry filled in, 0 when the walk is over, -2 at a
  // damaged block (error 11), -1 at a damaged free list (error 12).
  static int si_WalkPool(st_MemPool* pso_Pool, st_PoolWalk* pso_Walk);
  // True when every block, every free list and every page is sound.
  static bool sb_CheckPool(st_MemPool* pso_Pool);
  // 1 a block in use (of that pool, when one is given), -1 a free block, 0 no
  // block (error 14).
  static int si_CheckPointer(st_MemPool* pso_Pool, const void* pv_Address);
  // Describes the pool, or with a block the block's pool (which must be the
  // given pool when one is given; error 14 otherwise).
  static bool sb_GetPoolInfo(st_MemPool* pso_Pool, const void* pv_Block, st_PoolInfo* pso_Info);
  // 1 with the record filled for the first or next pool of the pool list, 0
  // at the end, -1 on a bad record.
  static int si_FirstPoolInfo(st_PoolInfo* pso_Info);
  static int si_NextPoolInfo(st_PoolInfo* pso_Info);
};
