// Internal: page memory inside a pool's own range, and the process's registry
// of region and shared pools (RegionPool.h). Shared by the memory manager's
// own sources only.
//
// A free-range record is a page descriptor reused: n_Unused holds the number
// of free 64 KB units, pn_Page the first of them. The records form a ring in
// the pool's region fields. All of [base, committed top) stays readable, also
// units given back in a private region (their memory returns to the system,
// but the mapping stays), so a stray pointer there is refused without a
// fault.
#pragma once

#include "Foundation/Memory/PoolLayoutInt.h"

#include <cstdint>

class CT_RegionMemory
{
public:
  static constexpr uint64_t sn_Unit = 0x10000;

  // Units for n_Bytes (under the pool's lock): first fit in the free ranges,
  // else at the committed top. With pn_Wanted only a range starting there, or
  // the top when it is there, will do. Page-memory flags: 0x1000 limits the
  // request to 0xFFFF bytes, 0x100 asks for zeroes, 0x2000 records the unit
  // count in the large page's header, 0x4 locks the memory. Null when the
  // range has no room.
  static void* spv_AllocUnits(st_MemPool* pso_Pool, uint8_t* pn_Wanted, uint64_t n_Bytes, unsigned n_Flags);
  // Gives n_Bytes (rounded up to units; 0 means one) from pn back to the free
  // ranges, joined with their neighbours.
  static void sv_FreeUnits(st_MemPool* pso_Pool, uint8_t* pn, uint64_t n_Bytes);
  static bool sb_ResizeInPlace(st_MemPool* pso_Pool, uint8_t* pn_Page, uint64_t n_Bytes, unsigned n_Flags);
  static void* spv_Resize(st_MemPool* pso_Pool, uint8_t* pn_Page, uint64_t n_Bytes, unsigned n_Flags);
  // A live page's bytes: one unit, or the recorded units of a large page.
  static uint32_t sn_PageBytes(const uint8_t* pn_Page);

  // The header of a pool in [pv_Start, +n_RangeBytes) (the start moved up to
  // 4 KB), its header part committed and its region fields set; null when
  // the range cannot hold the header part and one unit, or the commit fails.
  // Shared ranges are mapped read-write whole and need no commit.
  static st_MemPool* spso_InitRegionHeader(uint32_t n_HeaderBytes, uint64_t n_RangeBytes, unsigned n_Flags,
                                           void* pv_Start);
};

class CT_RegionCore
{
public:
  // Completes a header from spso_InitRegionHeader: defaults, flags, the
  // shared mutex, the registration of the range's granules, the signature and
  // the fixed block size. False, with nothing registered, on failure.
  static bool sb_OpenRegion(st_MemPool* pso_Pool, unsigned n_Flags);
  // Registers or forgets the granules of an open pool's range in this process.
  static bool sb_RegisterGranules(st_MemPool* pso_Pool);
  static void sv_UnregisterGranules(st_MemPool* pso_Pool);
  // Gives a private region's range back to its reservation state.
  static void sv_DecommitRange(st_MemPool* pso_Pool);

  // The process registry (SharedPool.cpp). i_Mapping is the shared-memory
  // object's descriptor and i_LockFile the pool's lock file (both -1 for a
  // region pool); qccz_Object the object's name. False, with error 2
  // reported, when no entry can be had.
  static bool sb_AddEntry(st_MemPool* pso_Pool, int i_Mapping, int i_LockFile, const char* qccz_Object);
  static bool sb_IsOpen(const st_MemPool* pso_Pool);
  // Serialises the registry within the process and, through the process
  // lock file, the creation, opening and removal of shared objects across
  // processes. Nests.
  static void sv_LockProcesses();
  static void sv_UnlockProcesses();
  // The mutex of a shared pool.
  static bool sb_InitSharedLock(st_MemPool* pso_Pool);
};
