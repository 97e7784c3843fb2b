#include "Foundation/Memory/PoolWalk.h"

#include "Foundation/Memory/MemoryError.h"
#include "Foundation/Memory/PageMemoryInt.h"
#include "Foundation/Memory/PoolLayoutInt.h"
#include "Foundation/Memory/ThreadCacheInt.h"

#include <unordered_set>

using namespace MemoryLayout;

namespace
{
constexpr int si_Damaged = -2;
constexpr int si_BadFreeList = -1;

st_PageHeader* spso_Page(st_PageDescriptor* pso)
{
  return reinterpret_cast<st_PageHeader*>(pso->pn_Page);
}
uint8_t* spn_At(st_PageHeader* pso_Page, uint32_t n)
{
  return spn_Base(pso_Page) + n;
}

// The free fixed-size and small blocks of a pool, gathered once for a whole
// check instead of a list search per block.
struct st_FreeSet
{
  std::unordered_set<const uint8_t*> o_Blocks;
};

// True when pn may be a small block of the pool: on one of its small pages,
// 8-aligned, inside the carved area.
bool sb_IsSmallSlot(st_MemPool* pso_Pool, const uint8_t* pn)
{
  st_PageHeader* pso_Page = CT_PoolCore::spso_FindPage(pn);
  if (!pso_Page || pso_Page->pso_Pool != pso_Pool || sn_KindOf(pso_Page) != eo_Small)
    return false;
  uintptr_t n_Offset = static_cast<uintptr_t>(pn - spn_Base(pso_Page));
  return n_Offset >= sn_PageHeaderBytes && (n_Offset & 7) == 0 && n_Offset < pso_Page->n_Cursor();
}

// Follows one small free list; false when it leaves the pool's small pages or
// runs in a cycle. With a set, every block is added; with a target, answers
// through pb_Found whether the target is on the list.
bool sb_FollowSmallList(st_MemPool* pso_Pool, uint32_t n_Index, st_FreeSet* pso_Set, const uint8_t* pn_Target,
                        bool* pb_Found)
{
  const uint8_t* pn_Slow = pso_Pool->apn_SmallFree[n_Index];
  const uint8_t* pn_Fast = pn_Slow;
  bool b_Step = false;
  for (const uint8_t* pn = pn_Slow; pn;)
  {
    if (!sb_IsSmallSlot(pso_Pool, pn) || sn_Load8(pn - 1) != n_Index)
      return false;
    if (pso_Set)
      pso_Set->o_Blocks.insert(pn);
    if (pn == pn_Target)
      *pb_Found = true;
    pn = spn_LoadLink(pn);
    // The slow pointer moves every second step; meeting the fast one means a cycle.
    pn_Fast = pn;
    if (b_Step)
      pn_Slow = spn_LoadLink(pn_Slow);
    b_Step = !b_Step;
    if (pn_Fast && pn_Fast == pn_Slow)
      return false;
  }
  return true;
}

// Follows a fixed-size page's free chain: it must stay in the page, in step
// with the block size, and not be longer than the page's capacity.
bool sb_FollowFixedChain(st_PageHeader* pso_Page, st_FreeSet* pso_Set, const uint8_t* pn_Target, bool* pb_Found)
{
  uint32_t n_BlockSize = pso_Page->pso_Pool->n_FixedBlockSize;
  uint32_t n_End = pso_Page->n_BlockEnd();
  if (n_BlockSize == 0 || n_End > CT_PageMemory::sn_GetPageMemorySize(pso_Page))
    return false;
  uint32_t n_Capacity = (n_End - uint32_t{sn_PageHeaderBytes}) / n_BlockSize;
  uint32_t n_Seen = 0;
  for (uint32_t n = pso_Page->n_FreeHead(); n; n = sn_Load32(spn_At(pso_Page, n)))
  {
    if (n < sn_PageHeaderBytes || n >= n_End || (n - sn_PageHeaderBytes) % n_BlockSize != 0 || ++n_Seen > n_Capacity)
      return false;
    if (pso_Set)
      pso_Set->o_Blocks.insert(spn_At(pso_Page, n));
    if (spn_At(pso_Page, n) == pn_Target)
      *pb_Found = true;
  }
  return true;
}

// In-use state of a fixed-size or small block: 1, 0, or si_BadFreeList.
int si_InUse(st_PageHeader* pso_Page, const uint8_t* pn, const st_FreeSet* pso_Set)
{
  if (pso_Set)
    return pso_Set->o_Blocks.count(pn) ? 0 : 1;
  bool b_Found = false;
  bool b_Sound = sn_KindOf(pso_Page) == eo_Fixed
                   ? sb_FollowFixedChain(pso_Page, nullptr, pn, &b_Found)
                   : sb_FollowSmallList(pso_Page->pso_Pool, sn_Load8(pn - 1), nullptr, pn, &b_Found);
  if (!b_Sound)
    return si_BadFreeList;
  return b_Found ? 0 : 1;
}

// The entry of a page at or after n_From (0: the first); 0 when none, -2 on
// damage; 1 with the walk record filled.
int si_EntryInPage(st_PageHeader* pso_Page, const uint8_t* pn_After, st_PoolWalk* pso_Walk, const st_FreeSet* pso_Set)
{
  uint32_t n_Committed = CT_PageMemory::sn_GetPageMemorySize(pso_Page);
  const uint8_t* pn_Base = spn_Base(pso_Page);
  const uint8_t* pn = nullptr;
  int i_InUse = 1;
  uint32_t n_Size = 0;
  switch (sn_KindOf(pso_Page))
  {
  case eo_Medium:
  case eo_Relocatable:
  {
    uint32_t n_Marker = pso_Page->n_Marker();
    if (n_Marker + 10 > n_Committed)
      return si_Damaged;
    uint32_t n_Block = sn_PageHeaderBytes - 2;
    if (pn_After)
    {
      uint32_t n_Prev = static_cast<uint32_t>(pn_After - pn_Base) - 2;
      n_Block = n_Prev + (sn_Load16(pn_After - 2) & sn_SizeMask);
    }
    if (n_Block == n_Marker)
      return 0;
    // Between walk steps the previous entry may have been freed and its
    // header overwritten: bounds first, so that a stale size is reported as
    // damage instead of being followed out of the page.
    if (n_Block > n_Marker)
      return si_Damaged;
    uint32_t n_Block16 = sn_Load16(spn_At(pso_Page, n_Block));
    uint32_t n_BlockSize = n_Block16 & sn_SizeMask;
    if (n_BlockSize < 16 || n_Block + n_BlockSize > n_Marker)
      return si_Damaged;
    pn = spn_At(pso_Page, n_Block + 2);
    i_InUse = n_Block16 & sn_InUse;
    n_Size = n_BlockSize - 2;
    break;
  }
  case eo_Fixed:
  {
    uint32_t n_BlockSize = pso_Page->pso_Pool->n_FixedBlockSize;
    const uint8_t* pn_Next = pn_After ? pn_After + n_BlockSize : pn_Base + sn_PageHeaderBytes;
    if (n_BlockSize == 0 || pso_Page->n_BlockEnd() > n_Committed)
      return si_Damaged;
    if (pn_Next + n_BlockSize > pn_Base + pso_Page->n_BlockEnd())
      return 0;
    pn = pn_Next;
    n_Size = n_BlockSize;
    i_InUse = si_InUse(pso_Page, pn, pso_Set);
    break;
  }
  case eo_Large:
    if (pn_After)
      return 0;
    if ((pso_Page->n_LargeFlags() & 0xFF) != 0 && (pso_Page->n_LargeFlags() & 0xFF) != 2)
      return si_Damaged;
    pn = pn_Base + sn_PageHeaderBytes;
    n_Size = n_Committed - uint32_t{sn_PageHeaderBytes};
    break;
  case eo_Small:
  {
    uint32_t n_Cursor = pso_Page->n_Cursor();
    uint32_t n_End = pso_Page->n_CarveEnd();
    if (n_Cursor > n_End || n_End > n_Committed)
      return si_Damaged;
    uint32_t n_Next = sn_PageHeaderBytes;
    if (pn_After)
    {
      uint32_t n_Prev = static_cast<uint32_t>(pn_After - pn_Base);
      if (n_Prev == n_Cursor)
        return 0;  // the tail was the last entry
      n_Next = n_Prev + (sn_Load8(pn_After - 1) + 1u) * 8;
    }
    if (n_Next > n_Cursor)
      return si_Damaged;
    pn = spn_At(pso_Page, n_Next);
    if (n_Next == n_Cursor)
    {
      if (n_Cursor == n_End)
        return 0;
      i_InUse = 0;  // the part not carved yet
      n_Size = n_End - n_Cursor;
      break;
    }
    uint32_t n_Index = sn_Load8(pn - 1);
    if (n_Index >= sn_SmallLists || n_Next + (n_Index + 1) * 8 > n_Cursor)
      return si_Damaged;
    n_Size = n_Index * 8 + 7;
    i_InUse = si_InUse(pso_Page, pn, pso_Set);
    break;
  }
  default:
    return si_Damaged;
  }
  pso_Walk->pv_Entry = const_cast<uint8_t*>(pn);
  pso_Walk->n_Type = sn_KindOf(pso_Page) == eo_Fixed ? 1 : 4;
  pso_Walk->n_Size = n_Size;
  pso_Walk->n_InUse = i_InUse == si_BadFreeList ? 1 : static_cast<uint32_t>(i_InUse);
  pso_Walk->pv_Handle = nullptr;
  pso_Walk->n_LockCount = 0;
  return i_InUse == si_BadFreeList ? si_BadFreeList : 1;
}

// Walks a page from its start to the entry at pn: 1 with the walk record
// filled when an entry starts there, 0 when none does, si_Damaged when the
// page cannot be walked that far.
int si_FindEntry(st_PageHeader* pso_Page, const uint8_t* pn, st_PoolWalk* pso_Walk)
{
  const uint8_t* pn_After = nullptr;
  for (;;)
  {
    int i = si_EntryInPage(pso_Page, pn_After, pso_Walk, nullptr);
    if (i == si_Damaged || i == 0)
      return i;
    const uint8_t* pn_Entry = static_cast<const uint8_t*>(pso_Walk->pv_Entry);
    if (pn_Entry >= pn)
      return pn_Entry == pn ? 1 : 0;
    pn_After = pn_Entry;
  }
}

// The descriptor that follows in walk order; null at the end of the walk.
st_PageDescriptor* spso_NextPage(st_MemPool* pso_Pool, st_PageDescriptor* pso)
{
  uint32_t n_Kind = sn_DescriptorKind(pso);
  if (pso->pso_Next != pso_Pool->apso_Rings[n_Kind])
    return pso->pso_Next;
  for (uint32_t n = n_Kind + 1; n < eo_Kinds; ++n)
    if (pso_Pool->apso_Rings[n])
      return pso_Pool->apso_Rings[n];
  return nullptr;
}

// One walk step under the pool's lock; see si_WalkPool.
int si_Step(st_MemPool* pso_Pool, st_PoolWalk* pso_Walk, const st_FreeSet* pso_Set)
{
  st_PageDescriptor* pso;
  const uint8_t* pn_After = nullptr;
  if (!pso_Walk->pv_Entry)
  {
    pso = nullptr;
    for (uint32_t n = 0; n < eo_Kinds && !pso; ++n)
      pso = pso_Pool->apso_Rings[n];
    pso_Walk->pso_Pool = pso_Pool;
  }
  else
  {
    pso = static_cast<st_PageDescriptor*>(pso_Walk->pv_Position);
    // The page may have gone since the last step: then the walk is over.
    if (!pso || sn_DescriptorKind(pso) >= eo_Kinds || CT_PoolCore::spso_FindPage(pso->pn_Page) == nullptr ||
        spso_Page(pso)->pso_Descriptor != pso)
      return 0;
    pn_After = static_cast<const uint8_t*>(pso_Walk->pv_Entry);
    // The page of the last entry may have gone and its descriptor been taken
    // by a new page elsewhere: the entry no longer lies in it.
    if (spso_PageOf(pn_After) != spso_Page(pso))
      return 0;
  }
  while (pso)
  {
    pso_Walk->pv_Position = pso;
    int i = si_EntryInPage(spso_Page(pso), pn_After, pso_Walk, pso_Set);
    // Between steps the last entry may have been freed, merged or split, so
    // that its header no longer leads to the next one: that is a changed
    // page, not a damaged one, and the walk is over.
    if (i == si_Damaged && pn_After)
    {
      st_PoolWalk so_Probe;
      if (si_FindEntry(spso_Page(pso), pn_After, &so_Probe) == 0)
        return 0;
    }
    if (i != 0)
      return i;
    pso = spso_NextPage(pso_Pool, pso);
    pn_After = nullptr;
  }
  return 0;
}

bool sb_MediumListSound(st_PageHeader* pso_Page)
{
  uint32_t n_Marker = pso_Page->n_Marker();
  uint16_t n_MarkerHeader = sn_Load16(spn_At(pso_Page, n_Marker));
  if ((n_MarkerHeader & sn_SizeMask) != 0 || !(n_MarkerHeader & sn_InUse))
    return false;
  uint32_t n_Limit = (n_Marker - (sn_PageHeaderBytes - 2)) / 16 + 1;
  bool b_RoverSeen = pso_Page->n_Rover() == n_Marker;
  uint32_t n_At = n_Marker;
  for (uint32_t n_Steps = 0;; ++n_Steps)
  {
    uint32_t n_Next = sn_Load32(spn_At(pso_Page, n_At + 2));
    if (n_Next < sn_PageHeaderBytes - 2 || n_Next > n_Marker || (n_Next & 7) != 6 || n_Steps > n_Limit)
      return false;
    if (sn_Load32(spn_At(pso_Page, n_Next + 6)) != n_At)
      return false;
    if (n_Next == n_Marker)
      return b_RoverSeen;
    uint16_t n_Header = sn_Load16(spn_At(pso_Page, n_Next));
    uint32_t n_Size = n_Header & sn_SizeMask;
    if ((n_Header & sn_InUse) || !(n_Header & sn_PrevInUse) || n_Size < 16 || n_Next + n_Size > n_Marker ||
        sn_Load16(spn_At(pso_Page, n_Next + n_Size - 2)) != n_Size)
      return false;
    b_RoverSeen = b_RoverSeen || pso_Page->n_Rover() == n_Next;
    n_At = n_Next;
  }
}

// The pool after pso_Pool in the enumeration; null at its end.
st_MemPool* sn_NextInEnumeration(st_MemPool* pso_Pool)
{
  if (pso_Pool->n_Flags & sn_PoolShared)
    return CT_PoolCore::spso_NextOpenRegionPool(pso_Pool);
  CT_PoolCore::sv_LockGlobal();
  st_MemPool* pso_Next = pso_Pool->pso_NextPool;
  CT_PoolCore::sv_UnlockGlobal();
  return pso_Next ? pso_Next : CT_PoolCore::spso_NextOpenRegionPool(nullptr);
}

void sv_Fill(st_MemPool* pso_Pool, st_PoolInfo* pso_Info)
{
  CT_PoolCore::sb_Lock(pso_Pool);
  CT_ThreadCache::sv_ReturnAll(pso_Pool);
  pso_Info->pso_Pool = pso_Pool;
  pso_Info->n_Kinds =
    (pso_Pool->apso_Rings[eo_Fixed] ? 1u : 0u) | (pso_Pool->apso_Rings[eo_Relocatable] ? 2u : 0u) |
    (pso_Pool->apso_Rings[eo_Medium] || pso_Pool->apso_Rings[eo_Large] || pso_Pool->apso_Rings[eo_Small] ? 4u : 0u);
  pso_Info->n_FixedBlockSize = pso_Pool->n_FixedBlockSize;
  pso_Info->n_SmallBlockSize = pso_Pool->n_SmallBlockSize;
  pso_Info->n_PageSize = pso_Pool->n_PageSize;
  pso_Info->n_Floor = pso_Pool->n_Floor;
  pso_Info->n_Ceiling = pso_Pool->n_Ceiling;
  pso_Info->n_Flags = pso_Pool->n_Flags;
  CT_PoolCore::sv_Unlock(pso_Pool);
  pso_Info->pso_Next = sn_NextInEnumeration(pso_Pool);
}

// Keeps every pool alive while a diagnostic runs: destructions wait for the
// creation gate, which this holds as a creator does.
struct st_PoolsStay
{
  st_PoolsStay() { CT_PoolCore::sv_EnterPoolCreation(); }
  ~st_PoolsStay() { CT_PoolCore::sv_LeavePoolCreation(); }
  st_PoolsStay(const st_PoolsStay&) = delete;
  st_PoolsStay& operator=(const st_PoolsStay&) = delete;
};

// The page that holds pv, with its pool's lock taken (the caller unlocks
// *ppso_Owner); null when pv lies in no live page. Pages are given back
// only under their pool's lock, so the page is found from the registry
// alone, its owner locked, and the registry asked again before anything of
// the page is read. Pools in a range of their own are found by their range.
// The caller holds st_PoolsStay.
st_PageHeader* spso_LockedPageOf(const void* pv, st_MemPool** ppso_Owner)
{
  st_MemPool* pso_Owner = CT_PageMemory::spso_OwnerOf(pv);
  if (!pso_Owner)
  {
    if (CT_PageMemory::seo_Lookup(pv) != CT_PageMemory::eo_RegionUnit)
      return nullptr;
    st_PageHeader* pso_Page = CT_PoolCore::spso_FindRegionPage(pv);
    if (!pso_Page)
      return nullptr;
    pso_Owner = pso_Page->pso_Pool;
    CT_PoolCore::sb_Lock(pso_Owner);
    *ppso_Owner = pso_Owner;
    return pso_Page;
  }
  if (!CT_PoolCore::sb_IsPool(pso_Owner))
    return nullptr;
  CT_PoolCore::sb_Lock(pso_Owner);
  st_PageHeader* pso_Page = nullptr;
  if (CT_PageMemory::spso_OwnerOf(pv) == pso_Owner)
    pso_Page = CT_PoolCore::spso_FindPage(pv);
  if (!pso_Page || pso_Page->pso_Pool != pso_Owner)
  {
    CT_PoolCore::sv_Unlock(pso_Owner);
    return nullptr;
  }
  *ppso_Owner = pso_Owner;
  return pso_Page;
}

void sv_ReportDamage(st_MemPool* pso_Pool, int i_Result)
{
  if (i_Result == si_Damaged)
    CT_MemError::si_ReportMemError(pso_Pool, CT_MemError::sn_BadBlock);
  else if (i_Result == si_BadFreeList)
    CT_MemError::si_ReportMemError(pso_Pool, CT_MemError::sn_BadFreeBlock);
}
}  // namespace

int CT_PoolWalk::si_WalkPool(st_MemPool* pso_Pool, st_PoolWalk* pso_Walk)
{
  if (!CT_PoolCore::sb_AcceptPool(pso_Pool) || !pso_Walk)
    return 0;
  CT_PoolCore::sb_Lock(pso_Pool);
  CT_ThreadCache::sv_ReturnAll(pso_Pool);
  int i = si_Step(pso_Pool, pso_Walk, nullptr);
  CT_PoolCore::sv_Unlock(pso_Pool);
  sv_ReportDamage(pso_Pool, i);
  return i;
}

bool CT_PoolWalk::sb_CheckPool(st_MemPool* pso_Pool)
{
  if (!CT_PoolCore::sb_AcceptPool(pso_Pool))
    return false;
  bool b_BadBlock = false;
  bool b_BadList = false;
  CT_PoolCore::sb_Lock(pso_Pool);
  CT_ThreadCache::sv_ReturnAll(pso_Pool);
  st_FreeSet so_Set;
  for (uint32_t n = 0; n < sn_SmallLists; ++n)
  {
    bool b_Found = false;
    b_BadList |= !sb_FollowSmallList(pso_Pool, n, &so_Set, nullptr, &b_Found);
  }
  for (uint32_t n_Kind : {uint32_t{eo_Medium}, uint32_t{eo_Fixed}, uint32_t{eo_Relocatable}})
    if (st_PageDescriptor* pso_Ring = pso_Pool->apso_Rings[n_Kind])
    {
      st_PageDescriptor* pso = pso_Ring;
      do
      {
        bool b_Found = false;
        st_PageHeader* pso_Page = spso_Page(pso);
        b_BadList |= n_Kind == eo_Fixed ? !sb_FollowFixedChain(pso_Page, &so_Set, nullptr, &b_Found)
                                        : !sb_MediumListSound(pso_Page);
        pso = pso->pso_Next;
      } while (pso != pso_Ring);
    }
  st_PoolWalk so_Walk;
  for (;;)
  {
    int i = si_Step(pso_Pool, &so_Walk, &so_Set);
    if (i == 0)
      break;
    if (i == si_Damaged)
    {
      b_BadBlock = true;
      break;
    }
  }
  CT_PoolCore::sv_Unlock(pso_Pool);
  if (b_BadBlock)
    sv_ReportDamage(pso_Pool, si_Damaged);
  if (b_BadList)
    sv_ReportDamage(pso_Pool, si_BadFreeList);
  return !b_BadBlock && !b_BadList;
}

int CT_PoolWalk::si_CheckPointer(st_MemPool* pso_Pool, const void* pv_Address)
{
  const uint8_t* pn = static_cast<const uint8_t*>(pv_Address);
  int i_Result = 0;
  {
    st_PoolsStay o_Stay;
    st_MemPool* pso_Owner = nullptr;
    // The owner's caches go back first: a cached block is a free one.
    if (spso_LockedPageOf(pn, &pso_Owner))
    {
      CT_ThreadCache::sv_ReturnAll(pso_Owner);
      CT_PoolCore::sv_Unlock(pso_Owner);
    }
    if (st_PageHeader* pso_Page = spso_LockedPageOf(pn, &pso_Owner))
    {
      // Only a block's own address counts: find it by walking its page.
      // (A small page's uncarved tail is a walk entry, not a block.)
      st_PoolWalk so_Walk;
      if ((!pso_Pool || pso_Owner == pso_Pool) && si_FindEntry(pso_Page, pn, &so_Walk) == 1 &&
          !(sn_KindOf(pso_Page) == eo_Small && pn == spn_At(pso_Page, pso_Page->n_Cursor())))
        i_Result = so_Walk.n_InUse ? 1 : -1;
      CT_PoolCore::sv_Unlock(pso_Owner);
    }
  }
  if (i_Result == 0)
    CT_MemError::si_ReportMemError(const_cast<void*>(pv_Address), CT_MemError::sn_BadPointer);
  return i_Result;
}

bool CT_PoolWalk::sb_GetPoolInfo(st_MemPool* pso_Pool, const void* pv_Block, st_PoolInfo* pso_Info)
{
  if (!pso_Info)
    return false;
  st_PoolsStay o_Stay;
  if (pv_Block)
  {
    st_MemPool* pso_Owner = nullptr;
    if (spso_LockedPageOf(pv_Block, &pso_Owner))
      CT_PoolCore::sv_Unlock(pso_Owner);
    if (!pso_Owner || (pso_Pool && pso_Owner != pso_Pool))
    {
      CT_MemError::si_ReportMemError(const_cast<void*>(pv_Block), CT_MemError::sn_BadPointer);
      return false;
    }
    pso_Pool = pso_Owner;
  }
  if (!CT_PoolCore::sb_AcceptPool(pso_Pool))
    return false;
  sv_Fill(pso_Pool, pso_Info);
  return true;
}

// Enumeration: private pools from the pool list, then the pools in a range
// of their own that this process has open (RegionPool.h), whose links live in
// the process registry. Each step holds the pools alive, so the record's pool
// is either still alive or found gone (then the enumeration is over).
int CT_PoolWalk::si_FirstPoolInfo(st_PoolInfo* pso_Info)
{
  if (!pso_Info)
    return -1;
  st_PoolsStay o_Stay;
  CT_PoolCore::sv_LockGlobal();
  st_MemPool* pso_Pool = CT_PoolCore::spso_FirstPool();
  CT_PoolCore::sv_UnlockGlobal();
  if (!pso_Pool)
    pso_Pool = CT_PoolCore::spso_NextOpenRegionPool(nullptr);
  if (!pso_Pool)
    return 0;
  sv_Fill(pso_Pool, pso_Info);
  return 1;
}

int CT_PoolWalk::si_NextPoolInfo(st_PoolInfo* pso_Info)
{
  if (!pso_Info)
    return -1;
  st_PoolsStay o_Stay;
  if (!CT_PoolCore::sb_IsPool(pso_Info->pso_Pool))
    return -1;
  st_MemPool* pso_Pool = sn_NextInEnumeration(pso_Info->pso_Pool);
  if (!pso_Pool)
    return 0;
  sv_Fill(pso_Pool, pso_Info);
  return 1;
}
