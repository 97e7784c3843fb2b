// Page memory inside a pool's own range: units, free ranges, the region
// header, and the lookup of a region page from any address in it.
#include "Foundation/Memory/RegionLayoutInt.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

using namespace MemoryLayout;

namespace
{
constexpr uint64_t sn_Unit = CT_RegionMemory::sn_Unit;
constexpr uint16_t sn_FreeRangeFlags = 6u << 12;  // descriptor kind 6: a free-range record
constexpr uint32_t sn_UnitsAt = 30;               // large pages: the u16 unit count right behind the header fields

bool sb_IsShared(const st_MemPool* pso_Pool)
{
  return (pso_Pool->n_Flags & sn_PoolShared) != 0;
}

uint64_t sn_UnitsFor(uint64_t n_Bytes, unsigned n_Flags)
{
  if ((n_Flags & CT_PageMemory::sn_Limit64K) && n_Bytes > 0xFFFF)
    n_Bytes = 0xFFFF;
  return std::max<uint64_t>(1, sn_RoundUp64(n_Bytes, sn_Unit) / sn_Unit);
}

// A private region commits units as it takes them; a shared region is
// mapped read-write whole.
bool sb_Commit(bool b_Shared, uint8_t* pn, uint64_t n_Bytes, unsigned n_Flags)
{
  if (!b_Shared && mprotect(pn, n_Bytes, PROT_READ | PROT_WRITE) != 0)
    return false;
  if ((n_Flags & CT_PageMemory::sn_LockPages) && mlock(pn, n_Bytes) != 0)
    return false;
  return true;
}

// Returns a private region's memory to the system; the mapping stays
// readable (zeroes), see RegionLayoutInt.h. Shared memory is never given back.
void sv_Decommit(const st_MemPool* pso_Pool, uint8_t* pn, uint64_t n_Bytes)
{
  if (sb_IsShared(pso_Pool))
    return;
  QLX_MEM_UNPOISON(pn, n_Bytes);
  if (pso_Pool->n_Flags & sn_PoolLockPages)
    munlock(pn, n_Bytes);
  madvise(pn, n_Bytes, MADV_DONTNEED);
}

void sv_LinkRange(st_RegionFields& o, st_PageDescriptor* pso)
{
  st_PageDescriptor* pso_Head = o.pso_FreeRanges;
  if (!pso_Head)
  {
    pso->pso_Next = pso->pso_Prev = pso;
    o.pso_FreeRanges = pso;
    return;
  }
  pso->pso_Prev = pso_Head;
  pso->pso_Next = pso_Head->pso_Next;
  pso_Head->pso_Next->pso_Prev = pso;
  pso_Head->pso_Next = pso;
}

void sv_UnlinkRange(st_RegionFields& o, st_PageDescriptor* pso)
{
  if (pso->pso_Next == pso)
  {
    o.pso_FreeRanges = nullptr;
    return;
  }
  pso->pso_Prev->pso_Next = pso->pso_Next;
  pso->pso_Next->pso_Prev = pso->pso_Prev;
  if (o.pso_FreeRanges == pso)
    o.pso_FreeRanges = pso->pso_Next;
}

bool sb_IsLargePage(const uint8_t* pn_Page)
{
  uint16_t n_Signature = reinterpret_cast<const st_PageHeader*>(pn_Page)->n_Signature;
  return (n_Signature & 0xFFF8) == sn_PageSignature && (n_Signature & 7) == eo_Large;
}
}  // namespace

void* CT_RegionMemory::spv_AllocUnits(st_MemPool* pso_Pool, uint8_t* pn_Wanted, uint64_t n_Bytes, unsigned n_Flags)
{
  st_RegionFields& o = pso_Pool->o_Region;
  uint64_t n_Units = sn_UnitsFor(n_Bytes, n_Flags);
  if (n_Units > 0xFFFF)
    return nullptr;
  uint64_t n_Take = n_Units * sn_Unit;
  uint8_t* pn = nullptr;
  if (st_PageDescriptor* pso_Head = o.pso_FreeRanges)
  {
    st_PageDescriptor* pso = pso_Head;
    do
    {
      if (pso->n_Unused >= n_Units && (!pn_Wanted || pso->pn_Page == pn_Wanted))
      {
        pn = pso->pn_Page;
        if (!sb_Commit(sb_IsShared(pso_Pool), pn, n_Take, n_Flags))
          return nullptr;
        if (pso->n_Unused == n_Units)
        {
          sv_UnlinkRange(o, pso);
          CT_PoolCore::sv_ReturnDescriptor(pso_Pool, pso);
        }
        else
        {
          pso->pn_Page += n_Take;
          pso->n_Unused -= static_cast<uint32_t>(n_Units);
        }
        // Used before: a shared unit keeps its old bytes, a private one reads
        // zero unless the caller's range is not anonymous memory.
        if (n_Flags & CT_PageMemory::sn_Zero)
          std::memset(pn, 0, n_Take);
        break;
      }
      pso = pso->pso_Next;
    } while (pso != pso_Head);
  }
  if (!pn)
  {
    uint8_t* pn_Top = o.pn_Base + o.n_CommittedTop;
    if ((pn_Wanted && pn_Wanted != pn_Top) || o.n_CommittedTop + n_Take > o.n_Usable ||
        !sb_Commit(sb_IsShared(pso_Pool), pn_Top, n_Take, n_Flags))
      return nullptr;
    pn = pn_Top;  // never used: reads zero
    o.n_CommittedTop += n_Take;
  }
  if (n_Flags & CT_PageMemory::sn_LargePage)
    sv_Store16(pn + sn_UnitsAt, static_cast<uint16_t>(n_Units));
  return pn;
}

void CT_RegionMemory::sv_FreeUnits(st_MemPool* pso_Pool, uint8_t* pn, uint64_t n_Bytes)
{
  st_RegionFields& o = pso_Pool->o_Region;
  uint64_t n_Units = sn_UnitsFor(n_Bytes, 0);
  uint8_t* pn_End = pn + n_Units * sn_Unit;
  sv_Decommit(pso_Pool, pn, n_Units * sn_Unit);
  // A record may be needed: take it before looking for neighbours, because
  // finding one may itself take units and change the ring.
  st_PageDescriptor* pso_New = CT_PoolCore::spso_TakeDescriptor(pso_Pool);
  st_PageDescriptor* pso_Before = nullptr;
  st_PageDescriptor* pso_After = nullptr;
  if (st_PageDescriptor* pso_Head = o.pso_FreeRanges)
  {
    st_PageDescriptor* pso = pso_Head;
    do
    {
      if (pso->pn_Page + uint64_t{pso->n_Unused} * sn_Unit == pn)
        pso_Before = pso;
      else if (pso->pn_Page == pn_End)
        pso_After = pso;
      pso = pso->pso_Next;
    } while (pso != pso_Head);
  }
  if (pso_Before)
  {
    pso_Before->n_Unused += static_cast<uint32_t>(n_Units);
    if (pso_After)
    {
      pso_Before->n_Unused += pso_After->n_Unused;
      sv_UnlinkRange(o, pso_After);
      CT_PoolCore::sv_ReturnDescriptor(pso_Pool, pso_After);
    }
  }
  else if (pso_After)
  {
    pso_After->pn_Page = pn;
    pso_After->n_Unused += static_cast<uint32_t>(n_Units);
  }
  else if (pso_New)
  {
    *pso_New = {0, sn_FreeRangeFlags, static_cast<uint32_t>(n_Units), pn, nullptr, nullptr};
    sv_LinkRange(o, pso_New);
    pso_New = nullptr;
  }
  // Without a record the units stay out of use until the pool ends.
  if (pso_New)
    CT_PoolCore::sv_ReturnDescriptor(pso_Pool, pso_New);
}

bool CT_RegionMemory::sb_ResizeInPlace(st_MemPool* pso_Pool, uint8_t* pn_Page, uint64_t n_Bytes, unsigned n_Flags)
{
  uint64_t n_Index = 0;
  if (!CT_PageMemory::spso_RegionPoolOf(pn_Page, &n_Index) || n_Index == 0)
    return false;  // the header part never grows
  uint64_t n_New = sn_UnitsFor(n_Bytes, n_Flags);
  if (!sb_IsLargePage(pn_Page))
    return n_New == 1;
  uint64_t n_Old = sn_Load16(pn_Page + sn_UnitsAt);
  if (n_New < n_Old)
    sv_FreeUnits(pso_Pool, pn_Page + n_New * sn_Unit, (n_Old - n_New) * sn_Unit);
  else if (n_New > n_Old &&
           (n_New > 0xFFFF || !spv_AllocUnits(pso_Pool, pn_Page + n_Old * sn_Unit, (n_New - n_Old) * sn_Unit,
                                              n_Flags & (CT_PageMemory::sn_Zero | CT_PageMemory::sn_LockPages))))
    return false;
  sv_Store16(pn_Page + sn_UnitsAt, static_cast<uint16_t>(n_New));
  return true;
}

void* CT_RegionMemory::spv_Resize(st_MemPool* pso_Pool, uint8_t* pn_Page, uint64_t n_Bytes, unsigned n_Flags)
{
  if (sb_ResizeInPlace(pso_Pool, pn_Page, n_Bytes, n_Flags))
    return pn_Page;
  uint32_t n_Old = sn_PageBytes(pn_Page);
  uint8_t* pn_New =
    static_cast<uint8_t*>(spv_AllocUnits(pso_Pool, nullptr, n_Bytes, n_Flags | CT_PageMemory::sn_LargePage));
  if (!pn_New)
    return nullptr;
  uint16_t n_Units = sn_Load16(pn_New + sn_UnitsAt);
  uint64_t n_Copy = std::min<uint64_t>(n_Old, n_Bytes);
  // The page may hold poisoned metadata of its blocks; copy it as raw bytes.
  QLX_MEM_UNPOISON(pn_Page, n_Copy);
  std::memcpy(pn_New, pn_Page, n_Copy);
  sv_Store16(pn_New + sn_UnitsAt, n_Units);
  sv_FreeUnits(pso_Pool, pn_Page, n_Old);
  return pn_New;
}

uint32_t CT_RegionMemory::sn_PageBytes(const uint8_t* pn_Page)
{
  uint64_t n_Index = 0;
  if (!CT_PageMemory::spso_RegionPoolOf(pn_Page, &n_Index) || n_Index == 0)
    return 0;
  return sb_IsLargePage(pn_Page) ? uint32_t{sn_Load16(pn_Page + sn_UnitsAt)} * uint32_t{sn_Unit} : uint32_t{sn_Unit};
}

st_MemPool* CT_RegionMemory::spso_InitRegionHeader(uint32_t n_HeaderBytes, uint64_t n_RangeBytes, unsigned n_Flags,
                                                   void* pv_Start)
{
  uintptr_t n_Given = reinterpret_cast<uintptr_t>(pv_Start);
  uintptr_t n_Start = (n_Given + 4095) & ~uintptr_t{4095};
  uint64_t n_Loss = n_Start - n_Given;
  if (n_Start < 0x10000 || n_RangeBytes < n_Loss + sn_Unit)
    return nullptr;
  n_RangeBytes -= n_Loss;
  uint64_t n_Offset = n_Start & (sn_Unit - 1);
  uint64_t n_HeaderPart = n_Offset && sn_Unit - n_Offset >= n_HeaderBytes ? sn_Unit - n_Offset : sn_Unit;
  if (n_RangeBytes < n_HeaderPart + sn_Unit)
    return nullptr;
  uint8_t* pn_Start = reinterpret_cast<uint8_t*>(n_Start);
  if (!sb_Commit((n_Flags & sn_PoolShared) != 0, pn_Start, n_HeaderPart, n_Flags))
    return nullptr;
  st_MemPool* pso_Pool = new (pn_Start) st_MemPool{};
  st_RegionFields& o = pso_Pool->o_Region;
  o.pn_Base = pn_Start;
  o.n_Usable = n_HeaderPart + (n_RangeBytes - n_HeaderPart) / sn_Unit * sn_Unit;
  o.n_CommittedTop = n_HeaderPart;
  pso_Pool->n_HeaderBytes = static_cast<uint32_t>(n_HeaderPart);
  return pso_Pool;
}

// ---- region pages and pools in the page lookup ----

bool CT_PoolCore::sb_IsRegionPoolAddress(const st_MemPool* pso_Pool)
{
  uint64_t n_Index = 1;
  return CT_PageMemory::spso_RegionPoolOf(pso_Pool, &n_Index) == pso_Pool && n_Index == 0;
}

st_PageHeader* CT_PoolCore::spso_FindRegionPage(const void* pv)
{
  uint64_t n_Index = 0;
  st_MemPool* pso_Pool = CT_PageMemory::spso_RegionPoolOf(pv, &n_Index);
  if (!pso_Pool || n_Index == 0 || pso_Pool->n_Signature != sn_PoolSignature)
    return nullptr;
  // Only [base, committed top) is known to be readable; a page there counts
  // when its descriptor, itself inside the range, points back to it.
  const st_RegionFields& o = pso_Pool->o_Region;
  uint8_t* pn_Page = reinterpret_cast<uint8_t*>(spso_PageOf(pv));
  uint8_t* pn_Top = o.pn_Base + o.n_CommittedTop;
  if (pn_Page + sn_Unit > pn_Top)
    return nullptr;
  st_PageHeader* pso_Page = reinterpret_cast<st_PageHeader*>(pn_Page);
  uint16_t n_Signature = pso_Page->n_Signature;
  if ((n_Signature & 0xFFF8) != sn_PageSignature || (n_Signature & 7) >= eo_Kinds || pso_Page->pso_Pool != pso_Pool)
    return nullptr;
  const uint8_t* pn_Descriptor = reinterpret_cast<const uint8_t*>(pso_Page->pso_Descriptor);
  if (pn_Descriptor < o.pn_Base || pn_Descriptor + sizeof(st_PageDescriptor) > pn_Top ||
      (reinterpret_cast<uintptr_t>(pn_Descriptor) & (sizeof(st_PageDescriptor) - 1)) != 0 ||
      pso_Page->pso_Descriptor->pn_Page != pn_Page)
    return nullptr;
  return pso_Page;
}
