#include "Foundation/Memory/PageMemoryInt.h"

#include "Foundation/Memory/MemoryError.h"
#include "Foundation/Memory/RegionLayoutInt.h"

#include <sys/mman.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#if defined(QLX_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
// Memory that goes back to the system must not keep its poison: the address
// range may come back from another mapping.
#define QLX_DECOMMIT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define QLX_DECOMMIT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace
{
constexpr uint64_t sn_Granule = 0x10000;
constexpr uint64_t sn_SystemPage = 0x1000;
constexpr unsigned sn_AddressBits = CT_PageMemory::sn_AddressBits;
constexpr unsigned sn_ChunkBits = CT_PageMemory::sn_ChunkBits;
using at_Chunk = CT_PageMemory::at_Chunk;
auto& saao_Chunks = CT_PageMemory::saao_Chunks;
constinit std::mutex so_RegistryMutex;
constinit std::atomic<int> si_FailAllocations{0};

uint64_t sn_Pack(CT_PageMemory::et_PageUse eo_Use, uint64_t n_Granules, uint64_t n_Committed)
{
  return uint64_t{eo_Use} | (n_Granules << 16) | (n_Committed << 32);
}
uint32_t sn_GranulesOf(uint64_t n_Entry)
{
  return static_cast<uint32_t>((n_Entry >> 16) & 0xFFFF);
}
uint32_t sn_CommittedOf(uint64_t n_Entry)
{
  return static_cast<uint32_t>(n_Entry >> 32);
}

std::atomic<uint64_t>* spn_Slot(const void* pv, bool b_Create)
{
  uintptr_t n = reinterpret_cast<uintptr_t>(pv);
  if (n >> sn_AddressBits)
    return nullptr;
  uintptr_t n_Granule = n >> 16;
  at_Chunk* pao_Chunk = saao_Chunks[n_Granule >> sn_ChunkBits].load(std::memory_order_acquire);
  if (!pao_Chunk)
  {
    if (!b_Create)
      return nullptr;
    // Only writers create, and they hold the registry mutex. The table is
    // never given back: it describes address space, not pages.
    // The entries, then the owning pools (CT_PageMemory::spso_OwnerOf).
    void* pv_Table = mmap(nullptr, 2 * sizeof(at_Chunk), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pv_Table == MAP_FAILED)
      return nullptr;
    pao_Chunk = static_cast<at_Chunk*>(pv_Table);
    saao_Chunks[n_Granule >> sn_ChunkBits].store(pao_Chunk, std::memory_order_release);
  }
  return &(*pao_Chunk)[n_Granule & ((size_t{1} << sn_ChunkBits) - 1)];
}

// The owner slot that goes with an entry slot.
std::atomic<uint64_t>* spn_OwnerSlot(std::atomic<uint64_t>* pn_Slot)
{
  return pn_Slot + (size_t{1} << sn_ChunkBits);
}

bool sb_Register(void* pv_Page, CT_PageMemory::et_PageUse eo_Use, uint64_t n_Granules, uint64_t n_Committed,
                 st_MemPool* pso_Owner)
{
  std::lock_guard<std::mutex> o_Guard(so_RegistryMutex);
  std::atomic<uint64_t>* pn_Slot = spn_Slot(pv_Page, true);
  if (!pn_Slot)
    return false;
  spn_OwnerSlot(pn_Slot)->store(reinterpret_cast<uintptr_t>(pso_Owner), std::memory_order_relaxed);
  pn_Slot->store(sn_Pack(eo_Use, n_Granules, n_Committed), std::memory_order_release);
  return true;
}

uint64_t sn_EntryOf(const void* pv)
{
  return CT_PageMemory::sn_Entry(reinterpret_cast<uintptr_t>(pv));
}

void sv_SetCommitted(void* pv_Page, uint64_t n_Committed)
{
  std::lock_guard<std::mutex> o_Guard(so_RegistryMutex);
  std::atomic<uint64_t>* pn_Slot = spn_Slot(pv_Page, false);
  uint64_t n_Old = pn_Slot->load(std::memory_order_relaxed);
  pn_Slot->store((n_Old & 0xFFFFFFFFu) | (n_Committed << 32), std::memory_order_release);
}

// Our block pages hold the only references to many objects of the process's
// own heap; the leak checker must scan them.
void sv_WatchRoots(void* pv_Page, CT_PageMemory::et_PageUse eo_Use, uint64_t n_Committed, bool b_Watch)
{
#if defined(QLX_ASAN)
  if (eo_Use != CT_PageMemory::eo_BlockPage)
    return;
  if (b_Watch)
    __lsan_register_root_region(pv_Page, n_Committed);
  else
    __lsan_unregister_root_region(pv_Page, n_Committed);
#else
  (void)pv_Page, (void)eo_Use, (void)n_Committed, (void)b_Watch;
#endif
}

// ---- extents ----
//
// Pages of one granule (every pool header, descriptor page, small, medium and
// fixed-size page, and large pages up to 64 KB) are cut from extents: large
// read-write mappings that the kernel backs only where they are touched. A
// whole extent is one mapping, so the process's mapping count stays small
// however many pages the pools hold (a mapping per page reaches the system's
// limit after some 32,000 pages). A released granule gives its memory back
// at once but its address waits: it is handed out again only after
// sn_QuarantineGranules other granules were released, so that a stale
// pointer into it (a second free of a large block) meets no page instead of
// somebody else's. Larger pages keep mappings of their own; their released
// reservations wait in the same way, inaccessible, before they are unmapped.
constexpr uint64_t sn_ExtentBytes = uint64_t{256} << 20;
constexpr size_t sn_QuarantineGranules = 4096;
constexpr size_t sn_QuarantineMappings = 64;

struct st_Extents
{
  std::mutex o_Mutex;
  uint8_t* pn_Cursor = nullptr;
  uint8_t* pn_End = nullptr;
  std::deque<uint8_t*> o_Released;                       // granules, oldest first
  std::deque<std::pair<uint8_t*, uint64_t>> o_Mappings;  // released own mappings, oldest first
};
st_Extents& so_Extents()
{
  static st_Extents* pso = new st_Extents;  // outlives every static destructor that frees pages
  return *pso;
}

// A mapping of n_Bytes on a 64 KB boundary with the given protection.
uint8_t* spn_MapAligned(uint64_t n_Bytes, int i_Protection)
{
  uint64_t n_Map = n_Bytes + sn_Granule - sn_SystemPage;
  void* pv = mmap(nullptr, n_Map, i_Protection, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (pv == MAP_FAILED)
    return nullptr;
  uintptr_t n_Start = reinterpret_cast<uintptr_t>(pv);
  uintptr_t n_Aligned = (n_Start + sn_Granule - 1) & ~(sn_Granule - 1);
  if (n_Aligned > n_Start)
    munmap(pv, n_Aligned - n_Start);
  uintptr_t n_End = n_Start + n_Map;
  if (n_End > n_Aligned + n_Bytes)
    munmap(reinterpret_cast<void*>(n_Aligned + n_Bytes), n_End - (n_Aligned + n_Bytes));
  return reinterpret_cast<uint8_t*>(n_Aligned);
}

uint8_t* spn_TakeGranule()
{
  st_Extents& so = so_Extents();
  std::lock_guard<std::mutex> o_Guard(so.o_Mutex);
  if (so.o_Released.size() > sn_QuarantineGranules)
  {
    uint8_t* pn = so.o_Released.front();
    so.o_Released.pop_front();
    return pn;
  }
  if (so.pn_Cursor == so.pn_End)
  {
    uint8_t* pn_Extent = spn_MapAligned(sn_ExtentBytes, PROT_READ | PROT_WRITE);
    if (!pn_Extent)
    {
      // No address space for a new extent: reuse what waits, oldest first.
      if (so.o_Released.empty())
        return nullptr;
      uint8_t* pn = so.o_Released.front();
      so.o_Released.pop_front();
      return pn;
    }
    so.pn_Cursor = pn_Extent;
    so.pn_End = pn_Extent + sn_ExtentBytes;
  }
  uint8_t* pn = so.pn_Cursor;
  so.pn_Cursor += sn_Granule;
  return pn;
}

void sv_GiveGranule(uint8_t* pn)
{
  st_Extents& so = so_Extents();
  std::lock_guard<std::mutex> o_Guard(so.o_Mutex);
  so.o_Released.push_back(pn);
}

// A released own mapping: inaccessible and without memory until it is unmapped.
void sv_RetireMapping(uint8_t* pn, uint64_t n_Bytes)
{
  mmap(pn, n_Bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
  std::pair<uint8_t*, uint64_t> o_Oldest{nullptr, 0};
  {
    st_Extents& so = so_Extents();
    std::lock_guard<std::mutex> o_Guard(so.o_Mutex);
    so.o_Mappings.emplace_back(pn, n_Bytes);
    if (so.o_Mappings.size() > sn_QuarantineMappings)
    {
      o_Oldest = so.o_Mappings.front();
      so.o_Mappings.pop_front();
    }
  }
  if (o_Oldest.first)
    munmap(o_Oldest.first, o_Oldest.second);
}

// A reservation of n_Reserve bytes on a 64 KB boundary, inaccessible.
uint8_t* spn_Reserve(uint64_t n_Reserve)
{
  return spn_MapAligned(n_Reserve, PROT_NONE);
}

// Pages of one granule lie in an extent: readable and writable already.
bool sb_Commit(uint8_t* pn_From, uint64_t n_Bytes, unsigned n_Flags, bool b_InExtent)
{
  if (n_Bytes == 0)
    return true;
  if (!b_InExtent && mprotect(pn_From, n_Bytes, PROT_READ | PROT_WRITE) != 0)
    return false;
  if ((n_Flags & CT_PageMemory::sn_LockPages) && mlock(pn_From, n_Bytes) != 0)
  {
    if (!b_InExtent)
      mprotect(pn_From, n_Bytes, PROT_NONE);
    return false;
  }
  return true;
}

// Gives the pages back to the system but keeps the address space reserved;
// committing them again yields zero-filled memory.
void sv_Decommit(uint8_t* pn_From, uint64_t n_Bytes, bool b_InExtent)
{
  if (n_Bytes == 0)
    return;
  QLX_DECOMMIT_UNPOISON(pn_From, n_Bytes);
  if (b_InExtent)
  {
    munlock(pn_From, n_Bytes);  // pages of a pool that locks them; a no-op for others
    madvise(pn_From, n_Bytes, MADV_DONTNEED);
  }
  else
    mmap(pn_From, n_Bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
}

uint64_t sn_Limit(uint64_t n_Bytes, unsigned n_Flags)
{
  return (n_Flags & CT_PageMemory::sn_Limit64K) && n_Bytes > 0xFFFF ? 0xFFFF : n_Bytes;
}

uint64_t sn_Round(uint64_t n, uint64_t n_Unit)
{
  return (n + n_Unit - 1) & ~(n_Unit - 1);
}

// Finds the mappings that cover [n_From, n_To) in /proc/self/maps and tests
// their permissions. Reads with a stack buffer only: it runs in error paths.
bool sb_MappingsAllow(uintptr_t n_From, uintptr_t n_To, bool b_Write, bool b_Exec)
{
  int i_File = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (i_File < 0)
    return false;
  char ac_Buffer[4096];
  size_t n_Have = 0;
  bool b_Done = false;
  uintptr_t n_Covered = n_From;
  bool b_Ok = false;
  while (!b_Done)
  {
    ssize_t i_Read = read(i_File, ac_Buffer + n_Have, sizeof ac_Buffer - n_Have);
    if (i_Read <= 0)
      break;
    n_Have += static_cast<size_t>(i_Read);
    size_t n_Line = 0;
    for (;;)
    {
      char* pc_End = static_cast<char*>(memchr(ac_Buffer + n_Line, '\n', n_Have - n_Line));
      if (!pc_End)
        break;
      *pc_End = 0;
      char* pc = ac_Buffer + n_Line;
      n_Line = static_cast<size_t>(pc_End - ac_Buffer) + 1;
      char* pc_Next = nullptr;
      uintptr_t n_Start = strtoull(pc, &pc_Next, 16);
      if (*pc_Next != '-')
        continue;
      uintptr_t n_End = strtoull(pc_Next + 1, &pc_Next, 16);
      if (n_End <= n_Covered)
        continue;
      if (n_Start > n_Covered)
      {
        b_Done = true;  // a hole
        break;
      }
      const char* pc_Perms = pc_Next + 1;
      bool b_Allowed = pc_Perms[0] == 'r' && (!b_Write || pc_Perms[1] == 'w') && (!b_Exec || pc_Perms[2] == 'x');
      if (!b_Allowed)
      {
        b_Done = true;
        break;
      }
      n_Covered = n_End;
      if (n_Covered >= n_To)
      {
        b_Ok = true;
        b_Done = true;
        break;
      }
    }
    std::memmove(ac_Buffer, ac_Buffer + n_Line, n_Have - n_Line);
    n_Have -= n_Line;
    if (n_Have == sizeof ac_Buffer)
      break;  // a line longer than the buffer: give up
  }
  close(i_File);
  return b_Ok;
}
}  // namespace

constinit std::atomic<CT_PageMemory::at_Chunk*> CT_PageMemory::saao_Chunks[] = {};

void* CT_PageMemory::spv_AllocPageMemory(st_MemPool* pso_Pool, uint64_t n_Bytes, unsigned n_Flags, et_PageUse eo_Use)
{
  if (n_Flags & (sn_Shared | sn_InRegion))
  {
    if (!pso_Pool)
    {
      CT_MemError::si_ReportMemError(pso_Pool, CT_MemError::sn_NoRegionPool);
      return nullptr;
    }
    return CT_RegionMemory::spv_AllocUnits(pso_Pool, nullptr, n_Bytes, n_Flags);
  }
  if (si_FailAllocations.load(std::memory_order_relaxed) > 0 && si_FailAllocations.fetch_sub(1) > 0)
    return nullptr;
  uint64_t n_Commit = sn_Round(sn_Limit(n_Bytes, n_Flags), sn_SystemPage);
  if (n_Commit == 0)
    n_Commit = sn_SystemPage;
  uint64_t n_Reserve = sn_Round(n_Commit, sn_Granule);
  if (n_Commit > 0xFFFFFFFFu || n_Reserve / sn_Granule > 0xFFFF)
    return nullptr;
  bool b_InExtent = n_Reserve == sn_Granule;
  uint8_t* pn_Page = b_InExtent ? spn_TakeGranule() : spn_Reserve(n_Reserve);
  if (!pn_Page)
    return nullptr;
  if (!sb_Commit(pn_Page, n_Commit, n_Flags, b_InExtent) ||
      !sb_Register(pn_Page, eo_Use, n_Reserve / sn_Granule, n_Commit, pso_Pool))
  {
    if (b_InExtent)
    {
      sv_Decommit(pn_Page, n_Commit, true);
      sv_GiveGranule(pn_Page);
    }
    else
      munmap(pn_Page, n_Reserve);
    return nullptr;
  }
  sv_WatchRoots(pn_Page, eo_Use, n_Commit, true);
  return pn_Page;
}

void CT_PageMemory::v_FreePageMemory(void* pv_Page, uint64_t n_Bytes)
{
  if (st_MemPool* pso_Pool = spso_RegionPoolOf(pv_Page))
  {
    CT_RegionMemory::sv_FreeUnits(pso_Pool, static_cast<uint8_t*>(pv_Page), n_Bytes);
    return;
  }
  uint64_t n_Entry;
  {
    std::lock_guard<std::mutex> o_Guard(so_RegistryMutex);
    std::atomic<uint64_t>* pn_Slot = spn_Slot(pv_Page, false);
    if (!pn_Slot)
      return;
    n_Entry = pn_Slot->load(std::memory_order_relaxed);
    et_PageUse eo_Was = static_cast<et_PageUse>(n_Entry & 0xFF);
    if (eo_Was == eo_None || eo_Was == eo_Released)
      return;
    // A granule of an extent stays known as ours: the probe refuses it.
    pn_Slot->store(sn_GranulesOf(n_Entry) == 1 ? sn_Pack(eo_Released, 1, 0) : 0, std::memory_order_release);
    spn_OwnerSlot(pn_Slot)->store(0, std::memory_order_relaxed);
  }
  uint8_t* pn_Page = static_cast<uint8_t*>(pv_Page);
  sv_WatchRoots(pn_Page, static_cast<et_PageUse>(n_Entry & 0xFF), sn_CommittedOf(n_Entry), false);
  QLX_DECOMMIT_UNPOISON(pn_Page, sn_CommittedOf(n_Entry));
  if (sn_GranulesOf(n_Entry) == 1)
  {
    sv_Decommit(pn_Page, sn_CommittedOf(n_Entry), true);
    sv_GiveGranule(pn_Page);
  }
  else
    sv_RetireMapping(pn_Page, uint64_t{sn_GranulesOf(n_Entry)} * sn_Granule);
}

bool CT_PageMemory::sb_ResizePageMemoryInPlace(st_MemPool* pso_Pool, void* pv_Page, uint64_t n_Bytes, unsigned n_Flags)
{
  if (spso_RegionPoolOf(pv_Page))
    return CT_RegionMemory::sb_ResizeInPlace(pso_Pool, static_cast<uint8_t*>(pv_Page), n_Bytes, n_Flags);
  uint64_t n_Entry = sn_EntryOf(pv_Page);
  if (n_Entry == 0 || (n_Entry & 0xFF) == eo_Released)
    return false;
  uint8_t* pn_Page = static_cast<uint8_t*>(pv_Page);
  uint64_t n_Limited = sn_Limit(n_Bytes, n_Flags);
  uint64_t n_New = sn_Round(n_Limited == 0 ? 1 : n_Limited, sn_SystemPage);
  uint64_t n_Old = sn_CommittedOf(n_Entry);
  uint64_t n_Reserved = uint64_t{sn_GranulesOf(n_Entry)} * sn_Granule;
  et_PageUse eo_Use = static_cast<et_PageUse>(n_Entry & 0xFF);
  if (n_New > n_Old)
  {
    if (n_New > n_Reserved || !sb_Commit(pn_Page + n_Old, n_New - n_Old, n_Flags, n_Reserved == sn_Granule))
      return false;
  }
  else if (n_New < n_Old)
  {
    sv_Decommit(pn_Page + n_New, n_Old - n_New, n_Reserved == sn_Granule);
    if (n_Flags & sn_Zero)
      std::memset(pn_Page + n_Limited, 0, n_New - n_Limited);
  }
  else
    return true;
  sv_WatchRoots(pn_Page, eo_Use, n_Old, false);
  sv_SetCommitted(pn_Page, n_New);
  sv_WatchRoots(pn_Page, eo_Use, n_New, true);
  return true;
}

void* CT_PageMemory::spv_ResizePageMemory(st_MemPool* pso_Pool, void* pv_Page, uint64_t n_Bytes, unsigned n_Flags)
{
  if (spso_RegionPoolOf(pv_Page))
    return CT_RegionMemory::spv_Resize(pso_Pool, static_cast<uint8_t*>(pv_Page), n_Bytes, n_Flags);
  if (sb_ResizePageMemoryInPlace(pso_Pool, pv_Page, n_Bytes, n_Flags))
    return pv_Page;
  uint64_t n_Entry = sn_EntryOf(pv_Page);
  if (n_Entry == 0 || (n_Entry & 0xFF) == eo_Released)
    return nullptr;
  void* pv_New = spv_AllocPageMemory(pso_Pool, n_Bytes, n_Flags, static_cast<et_PageUse>(n_Entry & 0xFF));
  if (!pv_New)
    return nullptr;
  uint64_t n_Old = sn_CommittedOf(n_Entry);
  uint64_t n_Copy = n_Old < n_Bytes ? n_Old : n_Bytes;
  // The page may hold poisoned metadata of its blocks; copy it as raw bytes.
  QLX_DECOMMIT_UNPOISON(pv_Page, n_Copy);
  std::memcpy(pv_New, pv_Page, n_Copy);
  v_FreePageMemory(pv_Page);
  return pv_New;
}

uint32_t CT_PageMemory::sn_GetPageMemorySize(const void* pv_Page)
{
  if (reinterpret_cast<uintptr_t>(pv_Page) & (sn_Granule - 1))
    return 0;
  if (spso_RegionPoolOf(pv_Page))
    return CT_RegionMemory::sn_PageBytes(static_cast<const uint8_t*>(pv_Page));
  return sn_CommittedOf(sn_EntryOf(pv_Page));
}

void* CT_PageMemory::spv_AllocHeapBytes(size_t n_Bytes)
{
  return calloc(1, n_Bytes == 0 ? 1 : n_Bytes);
}

void* CT_PageMemory::spv_ReallocHeapBytes(void* pv_Bytes, size_t n_Bytes)
{
  if (!pv_Bytes)
    return spv_AllocHeapBytes(n_Bytes);
  if (n_Bytes == 0)
  {
    free(pv_Bytes);
    return nullptr;
  }
  return realloc(pv_Bytes, n_Bytes);
}

void CT_PageMemory::v_FreeHeapBytes(void* pv_Bytes)
{
  free(pv_Bytes);
}

bool CT_PageMemory::sb_IsReadable(const void* pv, size_t n_Bytes, unsigned n_Flags)
{
  uintptr_t n_From = reinterpret_cast<uintptr_t>(pv);
  if (n_From < 0x10000)
    return false;
  if (n_Bytes == 0)
    n_Bytes = 1;
  uintptr_t n_To = n_From + n_Bytes;
  if (n_To < n_From)
    return false;
  uint32_t n_Committed = 0;
  uintptr_t n_Page = n_From & ~(sn_Granule - 1);
  et_PageUse eo_Use = seo_Lookup(pv, &n_Committed);
  if (eo_Use != eo_None && eo_Use != eo_RegionUnit)
    return n_To <= n_Page + n_Committed;  // our pages are read-write where committed
  return sb_MappingsAllow(n_From, n_To, (n_Flags & 2) != 0, false);
}

bool CT_PageMemory::sb_RegisterRegion(void* pv_FirstGranule, uint64_t n_Granules, uint32_t n_HeaderOffset)
{
  uint8_t* pn = static_cast<uint8_t*>(pv_FirstGranule);
  std::lock_guard<std::mutex> o_Guard(so_RegistryMutex);
  for (uint64_t i = 0; i < n_Granules; ++i)
  {
    std::atomic<uint64_t>* pn_Slot = spn_Slot(pn + i * sn_Granule, true);
    if (!pn_Slot)
    {
      for (uint64_t j = 0; j < i; ++j)
        spn_Slot(pn + j * sn_Granule, false)->store(0, std::memory_order_release);
      return false;
    }
    pn_Slot->store(uint64_t{eo_RegionUnit} | (uint64_t{n_HeaderOffset >> 12} << 8) | (i << 32),
                   std::memory_order_release);
  }
  return true;
}

void CT_PageMemory::sv_UnregisterRegion(void* pv_FirstGranule, uint64_t n_Granules)
{
  uint8_t* pn = static_cast<uint8_t*>(pv_FirstGranule);
  std::lock_guard<std::mutex> o_Guard(so_RegistryMutex);
  for (uint64_t i = 0; i < n_Granules; ++i)
    if (std::atomic<uint64_t>* pn_Slot = spn_Slot(pn + i * sn_Granule, false))
      pn_Slot->store(0, std::memory_order_release);
}

void CT_PageMemory::sv_TestingOnlyFailAllocations(int n_Count)
{
  si_FailAllocations.store(n_Count);
}

bool CT_PageMemory::sb_IsCodePointer(const void* pv)
{
  uintptr_t n = reinterpret_cast<uintptr_t>(pv);
  return n > 0xFFFF && sb_MappingsAllow(n, n + 1, false, true);
}
