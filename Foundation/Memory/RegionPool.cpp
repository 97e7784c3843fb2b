// Region pools: a pool in a range its creator reserved, and what every pool
// in a range of its own shares (opening the header, the granule registration).
#include "Foundation/Memory/RegionPool.h"

#include "Foundation/Memory/RegionLayoutInt.h"

#include <sys/mman.h>

#include <cerrno>

using namespace MemoryLayout;

namespace
{
constexpr uint32_t sn_HeaderBytes = 4096;
constexpr uint64_t sn_Unit = CT_RegionMemory::sn_Unit;

// The mask rounds the base down to its unit, so a pool starting at 0x11000 has its first granule
// at 0x10000, and registration passes the offset 0x1000.
uint8_t* spn_FirstGranule(const st_MemPool* pso_Pool)
{
  return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(pso_Pool->o_Region.pn_Base) & ~(sn_Unit - 1));
}
// Counts from the granule start, not from the pool's base: base 0x11000 with 0x1F000 usable bytes
// ends at 0x30000 and gives two granules.
uint64_t sn_Granules(const st_MemPool* pso_Pool)
{
  const st_RegionFields& o = pso_Pool->o_Region;
  return (o.pn_Base + o.n_Usable - spn_FirstGranule(pso_Pool)) / sn_Unit;
}
}  // namespace

bool CT_RegionCore::sb_RegisterGranules(st_MemPool* pso_Pool)
{
  uint8_t* pn_First = spn_FirstGranule(pso_Pool);
  return CT_PageMemory::sb_RegisterRegion(pn_First, sn_Granules(pso_Pool),
                                          static_cast<uint32_t>(pso_Pool->o_Region.pn_Base - pn_First));
}

// Works out the same granules again from the header, so it must run while the header is still
// mapped and its base and size are unchanged.
void CT_RegionCore::sv_UnregisterGranules(st_MemPool* pso_Pool)
{
  CT_PageMemory::sv_UnregisterRegion(spn_FirstGranule(pso_Pool), sn_Granules(pso_Pool));
}

// The header lies in this range, so pso_Pool must not be dereferenced afterwards. MAP_FIXED swaps
// the pages in place, leaving no moment when another mapping could take the addresses.
void CT_RegionCore::sv_DecommitRange(st_MemPool* pso_Pool)
{
  uint8_t* pn_Base = pso_Pool->o_Region.pn_Base;
  uint64_t n_Bytes = pso_Pool->o_Region.n_Usable;
  QLX_MEM_UNPOISON(pn_Base, n_Bytes);
  mmap(pn_Base, n_Bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
}

bool CT_RegionCore::sb_OpenRegion(st_MemPool* pso_Pool, unsigned n_Flags)
{
  pso_Pool->n_SmallBlockSize = 256;
  pso_Pool->n_PageSize = 0xFFFF;
  pso_Pool->n_LargeBlockSize = 0x3FFF;
  pso_Pool->n_Floor = 0x40000;
  pso_Pool->n_Ceiling = 0xFFFFFFFE;
  pso_Pool->n_Size = pso_Pool->n_HeaderBytes;
  // Shared alone gains the serialised flag here; shared with in-region but without
  // sn_PoolSerialise does not, and so gets no mutex below.
  uint16_t n_PoolFlags =
    static_cast<uint16_t>(n_Flags & (sn_PoolShared | sn_PoolLockPages | sn_PoolInRegion | sn_PoolSerialise));
  // A shared pool that is not in its creator's range is always serialised.
  if ((n_PoolFlags & sn_PoolSerialise) || (n_PoolFlags & (sn_PoolShared | sn_PoolInRegion)) == sn_PoolShared)
    n_PoolFlags |= sn_PoolSerialised;
  pso_Pool->n_Flags = n_PoolFlags;
  if ((n_PoolFlags & (sn_PoolShared | sn_PoolSerialised)) == (sn_PoolShared | sn_PoolSerialised) &&
      !sb_InitSharedLock(pso_Pool))
    return false;
  if (!sb_RegisterGranules(pso_Pool))
    return false;
  pso_Pool->n_Signature = sn_PoolSignature;
  if (!CT_MemPool::sb_SetPoolBlockSize(pso_Pool, 24))
  {
    pso_Pool->n_Signature = 0;
    sv_UnregisterGranules(pso_Pool);
    return false;
  }
  return true;
}

st_MemPool* CT_RegionPool::spso_CreatePoolInRegion(void* pv_Start, uint32_t n_RangeBytes, unsigned n_Flags)
{
  n_Flags |= sn_PoolInRegion;
  CT_PoolCore::sv_EnterPoolCreation();
  st_MemPool* pso_Pool = CT_RegionMemory::spso_InitRegionHeader(sn_HeaderBytes, n_RangeBytes, n_Flags, pv_Start);
  int i_Error = EINVAL;
  if (pso_Pool)
  {
    if (CT_RegionCore::sb_OpenRegion(pso_Pool, n_Flags))
    {
      // The -1 descriptors make detaching skip the unmap and the lock file.
      if (CT_RegionCore::sb_AddEntry(pso_Pool, -1, -1, nullptr))
      {
        if (!(n_Flags & sn_PoolShared))
          CT_PoolCore::sv_LinkPool(pso_Pool);
        CT_PoolCore::sv_LeavePoolCreation();
        return pso_Pool;
      }
      pso_Pool->n_Signature = 0;
      CT_RegionCore::sv_UnregisterGranules(pso_Pool);
    }
    i_Error = ENOMEM;
    // A shared range is left alone, since decommitting would replace the caller's mapping with
    // private, inaccessible pages.
    if (!(n_Flags & sn_PoolShared))
      CT_RegionCore::sv_DecommitRange(pso_Pool);
  }
  CT_PoolCore::sv_LeavePoolCreation();
  // Set last, so that the cleanup calls cannot overwrite it.
  errno = i_Error;
  return nullptr;
}
