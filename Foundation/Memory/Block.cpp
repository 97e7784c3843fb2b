// Blocks: small, medium, large and fixed-size allocation, release, resize
// and block sizes. Layouts: PoolLayoutInt.h.
#include "Foundation/Memory/MemoryError.h"
#include "Foundation/Memory/PageMemoryInt.h"
#include "Foundation/Memory/PoolLayoutInt.h"
#include "Foundation/Memory/ThreadCacheInt.h"

#include <algorithm>

using namespace MemoryLayout;

namespace
{
// Pool sizes are 32-bit: no request can be served beyond this.
constexpr uint64_t sn_MaxRequest = 0xFFFF0000u;
// Empty medium pages a pool keeps when blocks are freed (sn_ShrinkPool gives
// them back).
constexpr uint16_t sn_KeptEmptyMedium = 16;

uint8_t* spn_At(st_PageHeader* pso_Page, uint32_t n_Offset)
{
  return spn_Base(pso_Page) + n_Offset;
}
uint32_t sn_OffsetOf(st_PageHeader* pso_Page, const uint8_t* pn)
{
  return static_cast<uint32_t>(pn - spn_Base(pso_Page));
}

void sv_Zero(uint8_t* pn, size_t n)
{
  std::memset(pn, 0, n);
}

// ---- medium free lists: circular, doubly linked through page offsets of
// block headers, headed by the end marker ----

uint32_t sn_Next(st_PageHeader* pso_Page, uint32_t n_Block)
{
  return sn_Load32(spn_At(pso_Page, n_Block + 2));
}
uint32_t sn_Prev(st_PageHeader* pso_Page, uint32_t n_Block)
{
  return sn_Load32(spn_At(pso_Page, n_Block + 6));
}
void sv_SetNext(st_PageHeader* pso_Page, uint32_t n_Block, uint32_t n)
{
  sv_Store32(spn_At(pso_Page, n_Block + 2), n);
}
void sv_SetPrev(st_PageHeader* pso_Page, uint32_t n_Block, uint32_t n)
{
  sv_Store32(spn_At(pso_Page, n_Block + 6), n);
}
uint16_t sn_Header(st_PageHeader* pso_Page, uint32_t n_Block)
{
  return sn_LoadHeader(spn_At(pso_Page, n_Block));
}
void sv_SetHeader(st_PageHeader* pso_Page, uint32_t n_Block, uint16_t n)
{
  sv_StoreHeader(spn_At(pso_Page, n_Block), n);
}

void sv_UnlinkFree(st_PageHeader* pso_Page, uint32_t n_Block)
{
  uint32_t n_Next = sn_Next(pso_Page, n_Block);
  uint32_t n_Prev = sn_Prev(pso_Page, n_Block);
  sv_SetNext(pso_Page, n_Prev, n_Next);
  sv_SetPrev(pso_Page, n_Next, n_Prev);
  if (pso_Page->n_Rover() == n_Block)
    pso_Page->n_Rover() = n_Next;
}

void sv_LinkAfterMarker(st_PageHeader* pso_Page, uint32_t n_Block)
{
  uint32_t n_Marker = pso_Page->n_Marker();
  uint32_t n_Next = sn_Next(pso_Page, n_Marker);
  sv_SetNext(pso_Page, n_Block, n_Next);
  sv_SetPrev(pso_Page, n_Block, n_Marker);
  sv_SetPrev(pso_Page, n_Next, n_Block);
  sv_SetNext(pso_Page, n_Marker, n_Block);
}

// Writes a free block's header (the block before it is always in use) and
// its boundary tag.
void sv_MakeFree(st_PageHeader* pso_Page, uint32_t n_Block, uint32_t n_Size)
{
  sv_SetHeader(pso_Page, n_Block, static_cast<uint16_t>(n_Size | sn_PrevInUse));
  sv_Store16(spn_At(pso_Page, n_Block + n_Size - 2), static_cast<uint16_t>(n_Size));
}

void sv_RaiseHint(st_PageHeader* pso_Page, uint32_t n_Size)
{
  if (pso_Page->pso_Descriptor->n_Hint < n_Size)
    pso_Page->pso_Descriptor->n_Hint = static_cast<uint16_t>(n_Size);
}

uint32_t sn_MediumBlock(uint64_t n_Bytes)
{
  return static_cast<uint32_t>(std::max<uint64_t>(16, sn_RoundUp64(n_Bytes + 2, 8)));
}

// First fit in one page from its rover; the high part of a split block is
// handed out so that the free block keeps its place in the list.
uint8_t* spn_AllocInPage(st_PageHeader* pso_Page, uint32_t n_Block, unsigned n_Flags)
{
  uint32_t n_Rover = pso_Page->n_Rover();
  uint32_t n_Marker = pso_Page->n_Marker();
  uint32_t n_Largest = 0;
  uint32_t n_Found = 0;
  uint32_t n_At = n_Rover;
  do
  {
    if (n_At != n_Marker)
    {
      uint32_t n_Size = sn_Header(pso_Page, n_At) & sn_SizeMask;
      if (n_Size >= n_Block)
      {
        n_Found = n_At;
        break;
      }
      n_Largest = std::max(n_Largest, n_Size);
    }
    n_At = sn_Next(pso_Page, n_At);
  } while (n_At != n_Rover);
  if (n_Found == 0)
  {
    pso_Page->pso_Descriptor->n_Hint = static_cast<uint16_t>(n_Largest & ~3u);
    return nullptr;
  }
  uint32_t n_Size = sn_Header(pso_Page, n_Found) & sn_SizeMask;
  uint32_t n_Rest = n_Size - n_Block;
  uint32_t n_MinSplit = pso_Page->n_MinSplit();
  uint32_t n_Taken;
  if (n_Rest < n_MinSplit)
  {
    pso_Page->n_Rover() = sn_Next(pso_Page, n_Found);
    sv_UnlinkFree(pso_Page, n_Found);
    sv_SetHeader(pso_Page, n_Found, static_cast<uint16_t>(sn_Header(pso_Page, n_Found) | sn_InUse));
    n_Taken = n_Found;
    n_Block = n_Size;
  }
  else
  {
    sv_MakeFree(pso_Page, n_Found, n_Rest);
    n_Taken = n_Found + n_Rest;
    sv_SetHeader(pso_Page, n_Taken, static_cast<uint16_t>(n_Block | sn_InUse));
    pso_Page->n_Rover() = sn_Next(pso_Page, n_Found);
  }
  uint32_t n_After = n_Taken + n_Block;
  sv_SetHeader(pso_Page, n_After, static_cast<uint16_t>(sn_Header(pso_Page, n_After) | sn_PrevInUse));
  if (pso_Page->n_InUse++ == 0)
    --pso_Page->pso_Pool->n_EmptyMedium;
  sv_SetMediumLive(pso_Page, n_Taken + 2, true);
  uint8_t* pn_User = spn_At(pso_Page, n_Taken + 2);
  QLX_MEM_UNPOISON(pn_User, n_Block - 2);
  if (n_Flags & CT_MemPool::sn_ZeroFill)
    sv_Zero(pn_User, n_Block - 2);
  return pn_User;
}

void* spv_AllocLarge(st_MemPool* pso_Pool, uint64_t n_Bytes, unsigned n_Flags)
{
  if (n_Bytes > sn_MaxRequest)
  {
    CT_MemError::si_ReportMemError(pso_Pool, CT_MemError::sn_ExceededCeiling);
    return nullptr;
  }
  for (;;)
  {
    uint8_t* pn_Page = CT_PoolCore::spn_NewPage(pso_Pool, eo_Large, n_Bytes + sn_PageHeaderBytes,
                                                (n_Flags & CT_MemPool::sn_ZeroFill) != 0);
    if (pn_Page)
    {
      reinterpret_cast<st_PageHeader*>(pn_Page)->n_InUse = 1;
      return pn_Page + sn_PageHeaderBytes;
    }
    uint32_t n_Freed = CT_PoolCore::sn_Shrink(pso_Pool);
    if (pso_Pool->n_Size + sn_RoundUp64(n_Bytes + sn_PageHeaderBytes, 4096) > pso_Pool->n_Ceiling)
      return nullptr;
    if (n_Freed == 0 && !CT_MemError::si_ReportMemError(pso_Pool, CT_MemError::sn_OutOfMemory))
      return nullptr;
  }
}

void* spv_AllocMedium(st_MemPool* pso_Pool, uint64_t n_Bytes, unsigned n_Flags)
{
  uint32_t n_Block = sn_MediumBlock(n_Bytes);
  st_PageDescriptor* pso_Ring = pso_Pool->apso_Rings[eo_Medium];
  if (pso_Ring)
  {
    st_PageDescriptor* pso = pso_Ring;
    do
    {
      if (pso->n_Hint >= n_Block)
        if (uint8_t* pn = spn_AllocInPage(reinterpret_cast<st_PageHeader*>(pso->pn_Page), n_Block, n_Flags))
        {
          pso_Pool->apso_Rings[eo_Medium] = pso;
          return pn;
        }
      pso = pso->pso_Next;
    } while (pso != pso_Ring);
  }
  if (!(n_Flags & CT_MemPool::sn_NoGrow))
    if (uint8_t* pn_Page = CT_PoolCore::spn_NewPage(pso_Pool, eo_Medium, pso_Pool->n_PageSize, false))
      if (uint8_t* pn = spn_AllocInPage(reinterpret_cast<st_PageHeader*>(pn_Page), n_Block, n_Flags))
        return pn;
  if ((n_Flags & CT_MemPool::sn_NoLarge) || pso_Pool->n_Size + sn_RoundUp64(n_Block, 4096) > pso_Pool->n_Ceiling)
    return nullptr;
  return spv_AllocLarge(pso_Pool, n_Block, n_Flags);
}

uint8_t* spn_Carve(st_PageHeader* pso_Page, uint32_t n_Index, unsigned n_Flags)
{
  uint32_t n_Offset = pso_Page->n_Cursor();
  uint8_t* pn = spn_At(pso_Page, n_Offset);
  sv_Store8(pn - 1, static_cast<uint8_t>(n_Index));
  sv_MarkLive(pso_Page, n_Offset);
  pso_Page->n_Cursor() += (n_Index + 1) * 8;
  ++pso_Page->n_InUse;
  QLX_MEM_UNPOISON(pn, n_Index * 8 + 7);
  if (n_Flags & CT_MemPool::sn_ZeroFill)
    sv_Zero(pn, n_Index * 8 + 7);
  return pn;
}

void sv_PushSmall(st_MemPool* pso_Pool, uint8_t* pn, uint32_t n_Index)
{
  st_PageHeader* pso_Page = spso_PageOf(pn);
  sb_ClearLive(pso_Page, sn_OffsetOf(pso_Page, pn));
  sv_StoreLink(pn, pso_Pool->apn_SmallFree[n_Index]);
  pso_Pool->apn_SmallFree[n_Index] = pn;
}

// A small block when its free list is empty: carve it, closing a full
// carving page and adding a new one as needed.
__attribute__((noinline)) void* spv_CarveSmall(st_MemPool* pso_Pool, uint64_t n_Bytes, uint32_t n_Index,
                                               unsigned n_Flags)
{
  uint32_t n_Slot = (n_Index + 1) * 8;
  if (st_PageDescriptor* pso = pso_Pool->apso_Rings[eo_Small])
  {
    st_PageHeader* pso_Page = reinterpret_cast<st_PageHeader*>(pso->pn_Page);
    if (pso->n_Hint && pso_Page->n_Cursor() + n_Slot <= pso_Page->n_CarveEnd())
      return spn_Carve(pso_Page, n_Index, n_Flags);
    // Close the page: its tail becomes one free block when it can hold one.
    uint32_t n_Rest = pso_Page->n_CarveEnd() - pso_Page->n_Cursor();
    if (pso->n_Hint && n_Rest >= 12)
    {
      uint32_t n_RestIndex = (n_Rest - 8) / 8;
      uint8_t* pn = spn_Carve(pso_Page, n_RestIndex, 0);
      --pso_Page->n_InUse;
      QLX_MEM_POISON(pn, n_RestIndex * 8 + 7);
      sv_PushSmall(pso_Pool, pn, n_RestIndex);
    }
    pso->n_Hint = 0;
  }
  if (!(n_Flags & CT_MemPool::sn_NoGrow))
    if (uint8_t* pn_Page = CT_PoolCore::spn_NewPage(pso_Pool, eo_Small, sn_SmallPageBytes, false))
      return spn_Carve(reinterpret_cast<st_PageHeader*>(pn_Page), n_Index, n_Flags);
  return spv_AllocMedium(pso_Pool, n_Bytes, n_Flags);
}

inline void* spv_AllocSmall(st_MemPool* pso_Pool, uint64_t n_Bytes, unsigned n_Flags)
{
  uint32_t n_Index = static_cast<uint32_t>(std::max<uint64_t>(n_Bytes, 4) / 8);
  void* pv = CT_PoolCore::spv_PopSmall(pso_Pool, n_Index);
  if (__builtin_expect(!pv, 0))
    return spv_CarveSmall(pso_Pool, n_Bytes, n_Index, n_Flags);
  if (n_Flags & CT_MemPool::sn_ZeroFill)
    sv_Zero(static_cast<uint8_t*>(pv), n_Index * 8 + 7);
  return pv;
}

// A fixed-size block when the current page has none. The ring keeps the
// pages that have free blocks in one run from its current descriptor on, and
// the full ones behind them (a page that gets a block back moves to just
// after the current one): so the exhausted current page is left behind by
// one step, and when the next page has nothing either, no page has, and a
// new one is added. No search walks over full pages.
__attribute__((noinline)) void* spv_AllocFixedSlow(st_MemPool* pso_Pool)
{
  for (;;)
  {
    if (st_PageDescriptor* pso = pso_Pool->apso_Rings[eo_Fixed])
    {
      for (int i = 0; i < 2; ++i, pso = pso->pso_Next)
      {
        st_PageHeader* pso_Page = reinterpret_cast<st_PageHeader*>(pso->pn_Page);
        if (uint32_t n_Head = pso_Page->n_FreeHead())
        {
          uint8_t* pn = spn_At(pso_Page, n_Head);
          pso_Page->n_FreeHead() = sn_Load32(pn);
          sv_Store32(pn + 4, 0);
          ++pso_Page->n_InUse;
          pso->n_Hint = 1;
          pso_Pool->apso_Rings[eo_Fixed] = pso;
          QLX_MEM_UNPOISON(pn, pso_Pool->n_FixedBlockSize);
          return pn;
        }
        pso->n_Hint = 0;
      }
    }
    if (pso_Pool->n_FixedBlockSize == 0)
    {
      CT_MemError::si_ReportMemError(pso_Pool, CT_MemError::sn_AllocZero);
      return nullptr;
    }
    if (CT_PoolCore::spn_NewPage(pso_Pool, eo_Fixed, pso_Pool->n_PageSize, false))
      continue;
    if (uint64_t{pso_Pool->n_Size} + pso_Pool->n_PageSize > pso_Pool->n_Ceiling ||
        !CT_MemError::si_ReportMemError(pso_Pool, CT_MemError::sn_OutOfMemory))
      return nullptr;
  }
}

inline void* spv_AllocFixed(st_MemPool* pso_Pool)
{
  if (void* pv = CT_PoolCore::spv_PopFixed(pso_Pool))
    return pv;
  return spv_AllocFixedSlow(pso_Pool);
}

// ---- release by kind ----

void sv_FreeMedium(st_PageHeader* pso_Page, uint8_t* pn, bool b_KeepPage)
{
  uint32_t n_Block = sn_OffsetOf(pso_Page, pn) - 2;
  uint16_t n_Header = sn_Header(pso_Page, n_Block);
  uint32_t n_Size = n_Header & sn_SizeMask;
  QLX_MEM_POISON(pn, n_Size - 2);
  sv_SetMediumLive(pso_Page, n_Block + 2, false);
  uint32_t n_Start = n_Block;
  uint32_t n_Merged = n_Size;
  bool b_New = (n_Header & sn_PrevInUse) != 0;
  // The in-use bit of a header that disappears in a merge is cleared as
  // well, so that a second free of the same block is recognised.
  sv_SetHeader(pso_Page, n_Block, static_cast<uint16_t>(n_Header & ~sn_InUse));
  if (!b_New)
  {
    uint32_t n_PrevSize = sn_Load16(spn_At(pso_Page, n_Block - 2));
    n_Start = n_Block - n_PrevSize;
    n_Merged += n_PrevSize;
  }
  uint32_t n_Next = n_Start + n_Merged;
  uint16_t n_NextHeader = sn_Header(pso_Page, n_Next);
  if (!(n_NextHeader & sn_InUse))
  {
    if (pso_Page->n_Rover() == n_Next)
      pso_Page->n_Rover() = n_Start;
    uint32_t n_NextNext = sn_Next(pso_Page, n_Next);
    uint32_t n_NextPrev = sn_Prev(pso_Page, n_Next);
    sv_SetNext(pso_Page, n_NextPrev, n_NextNext);
    sv_SetPrev(pso_Page, n_NextNext, n_NextPrev);
    n_Merged += n_NextHeader & sn_SizeMask;
  }
  sv_MakeFree(pso_Page, n_Start, n_Merged);
  sv_RaiseHint(pso_Page, n_Merged);
  uint32_t n_After = n_Start + n_Merged;
  sv_SetHeader(pso_Page, n_After, static_cast<uint16_t>(sn_Header(pso_Page, n_After) & ~sn_PrevInUse));
  if (b_New)
    sv_LinkAfterMarker(pso_Page, n_Start);
  // Empty pages stay up to a few: a program that frees its medium blocks
  // and allocates them again would otherwise give back and take a page each
  // time once its pool is above the floor.
  if (--pso_Page->n_InUse == 0 && ++pso_Page->pso_Pool->n_EmptyMedium > sn_KeptEmptyMedium && !b_KeepPage)
    CT_PoolCore::sb_ReleasePage(pso_Page, true);
}

// Usable bytes of a live block; 0 when the block is not one.
uint32_t sn_Usable(st_PageHeader* pso_Page, const uint8_t* pn)
{
  switch (sn_KindOf(pso_Page))
  {
  case eo_Small:
    return sn_Load8(pn - 1) * 8u + 7;
  case eo_Medium:
  case eo_Relocatable:
    return (sn_Load16(pn - 2) & sn_SizeMask) - 2u;
  case eo_Large:
    return CT_PageMemory::sn_GetPageMemorySize(pso_Page) - uint32_t{sn_PageHeaderBytes};
  case eo_Fixed:
    return pso_Page->pso_Pool->n_FixedBlockSize;
  default:
    return 0;
  }
}

// ---- resize ----

// Medium block resized in place; false when it cannot grow there.
bool sb_ResizeMediumInPlace(st_PageHeader* pso_Page, uint8_t* pn, uint64_t n_Bytes)
{
  uint32_t n_Block = sn_OffsetOf(pso_Page, pn) - 2;
  uint16_t n_Header = sn_Header(pso_Page, n_Block);
  uint32_t n_Size = n_Header & sn_SizeMask;
  uint32_t n_Want = sn_MediumBlock(n_Bytes);
  uint32_t n_MinSplit = pso_Page->n_MinSplit();
  uint16_t n_Bits = n_Header & (sn_InUse | sn_PrevInUse);
  if (n_Want > n_Size)
  {
    uint32_t n_Next = n_Block + n_Size;
    uint16_t n_NextHeader = sn_Header(pso_Page, n_Next);
    uint32_t n_Both = n_Size + (n_NextHeader & sn_SizeMask);
    if ((n_NextHeader & sn_InUse) || n_Both < n_Want)
      return false;
    sv_UnlinkFree(pso_Page, n_Next);
    sv_SetHeader(pso_Page, n_Next, static_cast<uint16_t>(n_NextHeader & ~sn_InUse));
    if (n_Both - n_Want < n_MinSplit)
    {
      n_Want = n_Both;
      uint32_t n_After = n_Block + n_Both;
      sv_SetHeader(pso_Page, n_After, static_cast<uint16_t>(sn_Header(pso_Page, n_After) | sn_PrevInUse));
    }
    else
    {
      sv_MakeFree(pso_Page, n_Block + n_Want, n_Both - n_Want);
      sv_LinkAfterMarker(pso_Page, n_Block + n_Want);
      sv_RaiseHint(pso_Page, n_Both - n_Want);
    }
    sv_SetHeader(pso_Page, n_Block, static_cast<uint16_t>(n_Want | n_Bits));
    QLX_MEM_UNPOISON(pn, n_Want - 2);
    return true;
  }
  if (n_Size - n_Want < n_MinSplit)
    return true;
  // Shrink: the tail, with a free block after it, becomes one free block.
  uint32_t n_Tail = n_Block + n_Want;
  uint32_t n_TailSize = n_Size - n_Want;
  uint32_t n_Next = n_Block + n_Size;
  uint16_t n_NextHeader = sn_Header(pso_Page, n_Next);
  if (!(n_NextHeader & sn_InUse))
  {
    if (pso_Page->n_Rover() == n_Next)
      pso_Page->n_Rover() = n_Tail;
    sv_UnlinkFree(pso_Page, n_Next);
    sv_SetHeader(pso_Page, n_Next, static_cast<uint16_t>(n_NextHeader & ~sn_InUse));
    n_TailSize += n_NextHeader & sn_SizeMask;
  }
  QLX_MEM_POISON(pn + n_Want - 2, n_Size - n_Want);
  sv_SetHeader(pso_Page, n_Block, static_cast<uint16_t>(n_Want | n_Bits));
  sv_MakeFree(pso_Page, n_Tail, n_TailSize);
  sv_LinkAfterMarker(pso_Page, n_Tail);
  sv_RaiseHint(pso_Page, n_TailSize);
  uint32_t n_After = n_Tail + n_TailSize;
  sv_SetHeader(pso_Page, n_After, static_cast<uint16_t>(sn_Header(pso_Page, n_After) & ~sn_PrevInUse));
  return true;
}

enum et_Resize
{
  eo_Stays,
  eo_Moved,   // a large block whose page moved
  eo_Copy,    // must move: allocate, copy, free
  eo_Failed,  // error reported already
};

et_Resize seo_ResizeLarge(st_PageHeader* pso_Page, uint64_t n_Bytes, unsigned n_Flags, uint8_t** ppn_Moved,
                          uint32_t* pn_Copy)
{
  st_MemPool* pso_Pool = pso_Page->pso_Pool;
  uint32_t n_Usable = CT_PageMemory::sn_GetPageMemorySize(pso_Page) - uint32_t{sn_PageHeaderBytes};
  bool b_MayMove = !(n_Flags & CT_MemPool::sn_InPlace);
  if (b_MayMove && n_Bytes <= pso_Pool->n_LargeBlockSize)
  {
    *pn_Copy = static_cast<uint32_t>(std::min<uint64_t>(n_Bytes, n_Usable));
    return eo_Copy;
  }
  uint64_t n_Old = n_Usable + sn_PageHeaderBytes;
  uint64_t n_New = sn_RoundUp64(n_Bytes + sn_PageHeaderBytes, 4096);
  if (n_New > n_Old && pso_Pool->n_Size - n_Old + n_New > pso_Pool->n_Ceiling)
  {
    CT_MemError::si_ReportMemError(pso_Pool, CT_MemError::sn_ExceededCeiling);
    return eo_Failed;
  }
  unsigned n_PageFlags = (n_Flags & CT_MemPool::sn_ZeroFill) ? CT_PageMemory::sn_Zero : 0;
  if (CT_PageMemory::sb_ResizePageMemoryInPlace(pso_Pool, pso_Page, n_New, n_PageFlags))
  {
    pso_Pool->n_Size = static_cast<uint32_t>(pso_Pool->n_Size - n_Old + CT_PageMemory::sn_GetPageMemorySize(pso_Page));
    return eo_Stays;
  }
  if (!b_MayMove)
    return eo_Copy;
  for (;;)
  {
    void* pv_New = CT_PageMemory::spv_ResizePageMemory(pso_Pool, pso_Page, n_New, n_PageFlags);
    if (pv_New)
    {
      st_PageHeader* pso_New = static_cast<st_PageHeader*>(pv_New);
      pso_New->pso_Descriptor->pn_Page = spn_Base(pso_New);
      pso_Pool->n_Size = static_cast<uint32_t>(pso_Pool->n_Size - n_Old + CT_PageMemory::sn_GetPageMemorySize(pso_New));
      *ppn_Moved = spn_Base(pso_New) + sn_PageHeaderBytes;
      return eo_Moved;
    }
    if (!CT_MemError::si_ReportMemError(pso_Pool, CT_MemError::sn_OutOfMemory))
      return eo_Failed;
    // The handler ran without the pool's lock; the page is where it was.
  }
}

// Medium and large blocks: the full address check, then the release.
__attribute__((noinline)) bool sb_ReleaseOther(st_PageHeader* pso_Page, uint8_t* pn, bool b_KeepPage)
{
  if (!CT_PoolCore::sb_IsBlockAddress(pso_Page, pn))
    return false;
  if (sn_KindOf(pso_Page) == eo_Large)
    CT_PoolCore::sb_ReleasePage(pso_Page, false);
  else
    sv_FreeMedium(pso_Page, pn, b_KeepPage);
  return true;
}

// Release by kind; the small and fixed-size paths check their block inline.
inline bool sb_Release(st_PageHeader* pso_Page, uint8_t* pn, bool b_KeepPage = false)
{
  switch (sn_KindOf(pso_Page))
  {
  case eo_Small:
    return CT_PoolCore::sb_PushSmall(pso_Page, pn);
  case eo_Fixed:
    return CT_PoolCore::sb_PushFixed(pso_Page, pn, b_KeepPage);
  default:
    return sb_ReleaseOther(pso_Page, pn, b_KeepPage);
  }
}

// A block address of a live block (under the pool's lock): one that
// carries the cached mark is looked at again once the pool's caches are
// back in the pool.
bool sb_IsLiveBlock(st_PageHeader* pso_Page, const uint8_t* pn)
{
  if (!CT_PoolCore::sb_IsBlockAddress(pso_Page, pn))
    return false;
  if (!CT_ThreadCache::sb_BearsMark(pso_Page, pn))
    return true;
  CT_ThreadCache::sv_ReturnAll(pso_Page->pso_Pool);
  return CT_PoolCore::sb_IsBlockAddress(pso_Page, pn);
}

// Error 14 for a free of something that is no live block.
__attribute__((noinline, cold)) bool sb_RefuseFree(void* pv_Block)
{
  CT_MemError::si_ReportMemError(pv_Block, CT_MemError::sn_BadPointer);
  return false;
}

// A free of a block in a page of ours: offered for a deferred free, then
// released under the pool's lock.
__attribute__((noinline)) bool sb_FreeInPage(st_PageHeader* pso_Page, uint8_t* pn)
{
  st_MemPool* pso_Pool = pso_Page->pso_Pool;
  if (pso_Pool->pso_DefaultRingNext.load(std::memory_order_relaxed) &&
      CT_PoolCore::si_DefaultMode.load(std::memory_order_relaxed) == CT_PoolCore::eo_OneProcessor &&
      CT_PoolCore::sb_OfferDeferred(pso_Pool, pn))
    return true;
  CT_PoolCore::sb_Lock(pso_Pool);
  // A fixed-size block of a default pool may wait on its deferred list.
  bool b_Freed = !(sn_KindOf(pso_Page) == eo_Fixed && sb_MapShared(pso_Pool) &&
                   CT_PoolCore::sb_IsDeferredFixed(pso_Pool, pso_Page, pn)) &&
                 sb_Release(pso_Page, pn);
  CT_PoolCore::sv_Unlock(pso_Pool);
  if (__builtin_expect(!b_Freed, 0))
    return sb_RefuseFree(pn);
  return true;
}

// A free of a block in a page of a pool in a range of its own, or of
// something that lies in no page of ours.
__attribute__((noinline)) bool sb_FreeOutsideBlockPages(uint8_t* pn)
{
  st_PageHeader* pso_Page = CT_PoolCore::spso_FindPage(pn);
  return pso_Page ? sb_FreeInPage(pso_Page, pn) : sb_RefuseFree(pn);
}
}  // namespace

// ---- core ----

uint16_t CT_PoolCore::sn_SetUpPage(st_MemPool* pso_Pool, st_PageHeader* pso_Page, uint32_t n_Kind, uint32_t n_PageBytes)
{
  uint8_t* pn_Base = spn_Base(pso_Page);
  switch (n_Kind)
  {
  case eo_Small:
    pso_Page->n_Cursor() = sn_PageHeaderBytes;
    pso_Page->n_CarveEnd() = sn_SmallCarveEnd;
    // Units of a shared range come back with their old contents.
    std::memset(pn_Base + sn_SmallCarveEnd, 0, sn_SmallMapBytes);
    QLX_MEM_POISON(pn_Base + sn_PageHeaderBytes, sn_SmallCarveEnd - sn_PageHeaderBytes);
    return 1;
  case eo_Fixed:
  {
    uint32_t n_BlockSize = pso_Pool->n_FixedBlockSize;
    uint32_t n_Count = (n_PageBytes - uint32_t{sn_PageHeaderBytes}) / n_BlockSize;
    uint32_t n_End = sn_PageHeaderBytes + n_Count * n_BlockSize;
    for (uint32_t n = sn_PageHeaderBytes; n < n_End; n += n_BlockSize)
    {
      sv_Store32(pn_Base + n, n + n_BlockSize < n_End ? n + n_BlockSize : 0);
      sv_Store32(pn_Base + n + 4, sn_FixedFreeMark);
    }
    pso_Page->n_FreeHead() = n_Count ? uint32_t{sn_PageHeaderBytes} : 0;
    pso_Page->n_BlockEnd() = n_End;
    QLX_MEM_POISON(pn_Base + sn_PageHeaderBytes, n_PageBytes - sn_PageHeaderBytes);
    return n_Count ? 1 : 0;
  }
  case eo_Medium:
  case eo_Relocatable:
  {
    ++pso_Pool->n_EmptyMedium;
    // The live map takes the page's last bytes; the end marker's header and
    // links (10 bytes) stand right before it.
    uint32_t n_MapStart = (n_PageBytes - sn_MediumMapBytes(n_PageBytes)) & ~7u;
    uint32_t n_Area = n_MapStart - 40;
    uint32_t n_First = sn_PageHeaderBytes - 2;
    uint32_t n_Marker = n_First + n_Area;
    std::memset(pn_Base + n_MapStart, 0, n_PageBytes - n_MapStart);
    sv_MakeFree(pso_Page, n_First, n_Area);
    sv_SetHeader(pso_Page, n_Marker, sn_InUse);
    sv_SetNext(pso_Page, n_Marker, n_First);
    sv_SetPrev(pso_Page, n_Marker, n_First);
    sv_SetNext(pso_Page, n_First, n_Marker);
    sv_SetPrev(pso_Page, n_First, n_Marker);
    pso_Page->n_Rover() = n_First;
    pso_Page->n_Marker() = n_Marker;
    uint32_t n_Small = pso_Pool->n_SmallBlockSize;
    pso_Page->n_MinSplit() =
      static_cast<uint16_t>(n_Kind == eo_Medium && n_Small > 67 ? ((n_Small / 4) + 7) & ~7u : 16);
    QLX_MEM_POISON(pn_Base + sn_PageHeaderBytes, n_MapStart - sn_PageHeaderBytes);
    return static_cast<uint16_t>(n_Area);
  }
  default:
    return 0;
  }
}

bool CT_PoolCore::sb_IsBlockAddress(st_PageHeader* pso_Page, const uint8_t* pn)
{
  uintptr_t n_Offset = static_cast<uintptr_t>(pn - spn_Base(pso_Page));
  if (n_Offset < sn_PageHeaderBytes || (n_Offset & 7) != 0)
    return false;
  switch (sn_KindOf(pso_Page))
  {
  case eo_Small:
    return n_Offset < pso_Page->n_Cursor() && sb_IsLive(pso_Page, static_cast<uint32_t>(n_Offset));
  case eo_Fixed:
    return CT_PoolCore::sb_IsFixedBlock(pso_Page, n_Offset) &&
           !(sn_Load32(pn + 4) == sn_FixedFreeMark && sb_OnFixedChain(pso_Page, static_cast<uint32_t>(n_Offset)));
  case eo_Large:
    return n_Offset == sn_PageHeaderBytes;
  case eo_Medium:
  case eo_Relocatable:
  {
    uint32_t n_Block = static_cast<uint32_t>(n_Offset) - 2;
    if (n_Block >= pso_Page->n_Marker() || !sb_IsMediumLive(pso_Page, static_cast<uint32_t>(n_Offset)))
      return false;
    uint16_t n_Header = sn_Header(pso_Page, n_Block);
    uint32_t n_Size = n_Header & sn_SizeMask;
    return (n_Header & sn_InUse) && n_Size >= 16 && n_Block + n_Size <= pso_Page->n_Marker() &&
           (sn_Header(pso_Page, n_Block + n_Size) & sn_PrevInUse);
  }
  default:
    return false;
  }
}

void CT_PoolCore::sv_FixedPageRefilled(st_PageHeader* pso_Page)
{
  st_PageDescriptor* pso = pso_Page->pso_Descriptor;
  pso->n_Hint = 1;
  st_PageDescriptor* pso_Current = pso_Page->pso_Pool->apso_Rings[eo_Fixed];
  if (pso == pso_Current || pso == pso_Current->pso_Next)
    return;
  pso->pso_Prev->pso_Next = pso->pso_Next;
  pso->pso_Next->pso_Prev = pso->pso_Prev;
  pso->pso_Prev = pso_Current;
  pso->pso_Next = pso_Current->pso_Next;
  pso_Current->pso_Next->pso_Prev = pso;
  pso_Current->pso_Next = pso;
}

bool CT_PoolCore::sb_OnFixedChain(st_PageHeader* pso_Page, uint32_t n_Offset)
{
  // At most the page's capacity of steps: a damaged chain cannot hold us.
  uint32_t n_Steps = pso_Page->n_BlockEnd() / 8;
  for (uint32_t n = pso_Page->n_FreeHead(); n && n_Steps--; n = sn_Load32(spn_At(pso_Page, n)))
  {
    if (n == n_Offset)
      return true;
    if (n < sn_PageHeaderBytes || n >= pso_Page->n_BlockEnd())
      return false;
  }
  return false;
}

bool CT_PoolCore::sb_ReleaseBlock(st_PageHeader* pso_Page, uint8_t* pn, bool b_KeepPage)
{
  return sb_Release(pso_Page, pn, b_KeepPage);
}

uint8_t* CT_PoolCore::spn_TakeSmallQuick(st_MemPool* pso_Pool, uint32_t n_Index)
{
  if (void* pv = spv_PopSmall(pso_Pool, n_Index))
    return static_cast<uint8_t*>(pv);
  st_PageDescriptor* pso = pso_Pool->apso_Rings[eo_Small];
  if (!pso || !pso->n_Hint)
    return nullptr;
  st_PageHeader* pso_Page = reinterpret_cast<st_PageHeader*>(pso->pn_Page);
  if (pso_Page->n_Cursor() + (n_Index + 1) * 8 > pso_Page->n_CarveEnd())
    return nullptr;
  return spn_Carve(pso_Page, n_Index, 0);
}

void* CT_PoolCore::spv_AllocFixedHeld(st_MemPool* pso_Pool)
{
  return spv_AllocFixed(pso_Pool);
}

void* CT_PoolCore::spv_AllocLocked(st_MemPool* pso_Pool, uint64_t n_Bytes, unsigned n_Flags)
{
  if (__builtin_expect(n_Bytes <= pso_Pool->n_SmallBlockSize, 1))
    return spv_AllocSmall(pso_Pool, n_Bytes, n_Flags);
  if (n_Bytes <= pso_Pool->n_LargeBlockSize)
    return spv_AllocMedium(pso_Pool, n_Bytes, n_Flags);
  return spv_AllocLarge(pso_Pool, n_Bytes, n_Flags);
}

// ---- public block operations ----

void* CT_MemPool::spv_AllocFromPool(st_MemPool* pso_Pool, size_t n_Bytes, unsigned n_Flags)
{
  if (!CT_PoolCore::sb_AcceptPool(pso_Pool))
    return nullptr;
  if (pso_Pool->n_CacheSlot && n_Bytes != 0)
  {
    uint32_t n_Usable;
    if (uint8_t* pn = CT_ThreadCache::spn_PopFor(pso_Pool, n_Bytes, &n_Usable))
    {
      if (n_Flags & sn_ZeroFill)
        sv_Zero(pn, n_Usable);
      return pn;
    }
    uint32_t n_Index = static_cast<uint32_t>(std::max<uint64_t>(n_Bytes, 4) / 8);
    if (n_Bytes <= pso_Pool->n_SmallBlockSize && n_Index < sn_CacheSmallClasses)
    {
      bool b_Done;
      void* pv = CT_ThreadCache::spv_AllocSmall(pso_Pool, n_Bytes, n_Index, n_Flags & ~sn_InPlace, &b_Done);
      if (b_Done)
        return pv;
    }
  }
  CT_PoolCore::sb_Lock(pso_Pool);
  void* pv = CT_PoolCore::spv_AllocLocked(pso_Pool, n_Bytes, n_Flags & ~sn_InPlace);
  CT_PoolCore::sv_Unlock(pso_Pool);
  return pv;
}

void* CT_MemPool::spv_AllocFromMemPool(st_MemPool* pso_Pool)
{
  if (!CT_PoolCore::sb_AcceptPool(pso_Pool))
    return nullptr;
  return CT_PoolCore::spv_AllocFixedLocked(pso_Pool);
}

void* CT_PoolCore::spv_AllocFixedLocked(st_MemPool* pso_Pool)
{
  if (!sb_IsSerialised(pso_Pool))
    return spv_AllocFixed(pso_Pool);
  if (pso_Pool->n_CacheSlot)
  {
    if (uint8_t* pn = CT_ThreadCache::spn_Pop(pso_Pool, sn_CacheFixedClass, pso_Pool->n_FixedBlockSize))
      return pn;
    bool b_Done;
    void* pv = CT_ThreadCache::spv_AllocFixed(pso_Pool, &b_Done);
    if (b_Done)
      return pv;
  }
  CT_PoolCore::sb_Lock(pso_Pool);
  void* pv = spv_AllocFixed(pso_Pool);
  CT_PoolCore::sv_Unlock(pso_Pool);
  return pv;
}

bool CT_MemPool::sb_FreeBlock(void* pv_Block)
{
  uint8_t* pn = static_cast<uint8_t*>(pv_Block);
  if (__builtin_expect(CT_PageMemory::seo_Lookup(pn) == CT_PageMemory::eo_BlockPage, 1))
  {
    st_PageHeader* pso_Page = spso_PageOf(pn);
    uint16_t n_Signature = pso_Page->n_Signature;
    // A small block of a private pool that needs no lock now is pushed here.
    // The deferred free is not offered: it only takes blocks of a pool that
    // another thread holds, and here there is no other thread.
    st_MemPool* pso_Pool = pso_Page->pso_Pool;
    if (__builtin_expect(n_Signature == sn_PageSignature + eo_Small && CT_PoolCore::sb_MayBypassLock(pso_Pool), 1))
      return __builtin_expect(CT_PoolCore::sb_PushSmall(pso_Page, pn), 1) || sb_RefuseFree(pv_Block);
    // Small, fixed-size and medium blocks of a pool with caches go to the
    // calling thread's cache, or the slow way there; never to the deferred
    // free.
    if (pso_Pool->n_CacheSlot)
      switch (n_Signature - sn_PageSignature)
      {
      case eo_Small:
        return CT_ThreadCache::sb_PushSmall(pso_Page, pn) || CT_ThreadCache::sb_FreeSlow(pso_Page, pn);
      case eo_Fixed:
        return CT_ThreadCache::sb_PushFixed(pso_Page, pn) || CT_ThreadCache::sb_FreeSlow(pso_Page, pn);
      case eo_Medium:
        return CT_ThreadCache::sb_PushMedium(pso_Page, pn) || CT_ThreadCache::sb_FreeSlow(pso_Page, pn);
      default:
        break;
      }
    if (__builtin_expect(uint16_t(n_Signature - sn_PageSignature) < eo_Kinds, 1))
      return sb_FreeInPage(pso_Page, pn);
    return sb_RefuseFree(pv_Block);
  }
  return sb_FreeOutsideBlockPages(pn);
}

bool CT_MemPool::sb_FreeToMemPool(void* pv_Block)
{
  st_PageHeader* pso_Page = CT_PoolCore::spso_FindPage(pv_Block);
  if (!pso_Page || sn_KindOf(pso_Page) != eo_Fixed)
  {
    CT_MemError::si_ReportMemError(pv_Block, CT_MemError::sn_BadPointer);
    return false;
  }
  return sb_FreeBlock(pv_Block);
}

uint32_t CT_MemPool::sn_GetBlockSize(const void* pv_Block)
{
  const uint8_t* pn = static_cast<const uint8_t*>(pv_Block);
  st_PageHeader* pso_Page = CT_PoolCore::spso_FindPage(pn);
  uint32_t n_Size = cn_MemFailure;
  if (pso_Page)
  {
    st_MemPool* pso_Pool = pso_Page->pso_Pool;
    CT_PoolCore::sb_Lock(pso_Pool);
    if (sb_IsLiveBlock(pso_Page, pn))
      n_Size = sn_Usable(pso_Page, pn);
    CT_PoolCore::sv_Unlock(pso_Pool);
  }
  if (n_Size == cn_MemFailure)
    CT_MemError::si_ReportMemError(const_cast<void*>(pv_Block), CT_MemError::sn_BadPointer);
  return n_Size;
}

void* CT_MemPool::spv_ResizeBlock(void* pv_Block, size_t n_Bytes, unsigned n_Flags)
{
  uint8_t* pn = static_cast<uint8_t*>(pv_Block);
  st_PageHeader* pso_Page = CT_PoolCore::spso_FindPage(pn);
  if (!pso_Page)
  {
    CT_MemError::si_ReportMemError(pv_Block, CT_MemError::sn_BadPointer);
    return nullptr;
  }
  st_MemPool* pso_Pool = pso_Page->pso_Pool;
  CT_PoolCore::sb_Lock(pso_Pool);
  if (!sb_IsLiveBlock(pso_Page, pn))
  {
    CT_PoolCore::sv_Unlock(pso_Pool);
    CT_MemError::si_ReportMemError(pv_Block, CT_MemError::sn_BadPointer);
    return nullptr;
  }
  if (n_Bytes == 0 || n_Bytes > sn_MaxRequest)
  {
    CT_MemError::si_ReportMemError(pso_Pool, n_Bytes ? CT_MemError::sn_ExceededCeiling : CT_MemError::sn_AllocZero);
    CT_PoolCore::sv_Unlock(pso_Pool);
    return nullptr;
  }
  bool b_InPlace = (n_Flags & sn_InPlace) != 0;
  uint32_t n_Old = sn_Usable(pso_Page, pn);
  uint32_t n_Copy = 0;
  uint8_t* pn_Moved = nullptr;
  et_Resize eo = eo_Stays;
  switch (sn_KindOf(pso_Page))
  {
  case eo_Small:
  {
    bool b_Stays = b_InPlace
                     ? n_Old >= n_Bytes
                     : n_Bytes <= pso_Pool->n_SmallBlockSize && std::max<size_t>(n_Bytes, 4) / 8 == sn_Load8(pn - 1);
    if (!b_Stays)
    {
      eo = eo_Copy;
      n_Copy = static_cast<uint32_t>(std::min<uint64_t>(n_Old, n_Bytes));
    }
    break;
  }
  case eo_Fixed:
    if (n_Bytes > n_Old)
    {
      eo = eo_Copy;
      n_Copy = n_Old;
    }
    break;
  case eo_Large:
    eo = seo_ResizeLarge(pso_Page, n_Bytes, n_Flags, &pn_Moved, &n_Copy);
    break;
  default:
    if ((n_Bytes > n_Old && n_Bytes > pso_Pool->n_LargeBlockSize) || !sb_ResizeMediumInPlace(pso_Page, pn, n_Bytes))
    {
      eo = eo_Copy;
      n_Copy = n_Old;
    }
    break;
  }
  if (eo == eo_Stays && (n_Flags & sn_ZeroFill))
  {
    uint32_t n_New = sn_Usable(pso_Page, pn);
    uint64_t n_From = n_Bytes < n_Old ? n_Bytes : n_Old;
    if (n_From < n_New)
      std::memset(pn + n_From, 0, n_New - n_From);
  }
  CT_PoolCore::sv_Unlock(pso_Pool);
  switch (eo)
  {
  case eo_Stays:
    return pn;
  case eo_Moved:
    return pn_Moved;
  case eo_Failed:
    return nullptr;
  case eo_Copy:
    break;
  }
  if (b_InPlace)
  {
    CT_MemError::si_ReportMemError(pso_Pool, CT_MemError::sn_ResizeFailed);
    return nullptr;
  }
  void* pv_New = spv_AllocFromPool(pso_Pool, n_Bytes, n_Flags);
  if (!pv_New)
    return nullptr;
  std::memcpy(pv_New, pn, n_Copy);
  sb_FreeBlock(pn);
  return pv_New;
}
