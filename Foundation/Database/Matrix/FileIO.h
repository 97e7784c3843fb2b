// CT_FileIO: a file reached through 2048-byte pages held in a memory budget.
//
// The cache holds up to (budget - 2048) / 2048 + 1 pages, at least one
// (a budget of 2076 bytes gives one page, 65536 gives 31): a new page is made
// while more than 2076 bytes of budget remain, otherwise the least recently
// used page is reused, written back first when it holds changes. A page
// directory of 1024 tables of 1024 entries finds the page of any offset
// below 2^31 in constant time; a touch of the most recently used page needs
// no lookup at all.
//
// The file is open only while the engine holds a lock: v_LockRead reopens
// it for shared reading, v_LockWrite with the cache's own mode (retrying a
// sharing violation in pauses of up to 500 ms, CT_Cache::v_OpenFileRetry),
// v_Unlock writes back and closes. Pages
// outlive an unlock; the engine drops them with v_Invalidate when another
// process has changed the file meanwhile.
//
// Write-back (v_Flush, v_Unlock, v_Close, and the reuse of a changed page)
// writes whole pages, in offset order for a flush, and grows the known size
// to the end of the highest page written. The size is otherwise the file's
// size at the last open: a page read past it is zeros and leaves the file
// as it is.
//
// The destructor frees the pages and closes the file without writing back:
// whoever wants the changes kept unlocks or closes first.
#pragma once

#include "Foundation/Database/Matrix/Cache.h"

#include <array>
#include <memory>

class QLX_DATABASE_API CT_FileIO : public CT_Cache
{
public:
  static constexpr uint32_t sn_MinBudget = 2076;

  // Opens the file with the mode (10 tries); reads page 0; closes the file
  // again unless b_KeepOpen. A budget under 2076 bytes throws 4402.
  CT_FileIO(std::u16string o_Name, unsigned n_Mode, uint32_t n_CacheBytes, bool b_KeepOpen);
  ~CT_FileIO() override;

  void v_Invalidate() override;
  void v_Reset() override;
  void v_Flush() override;
  bool vb_WriteBack() override;
  void v_FlushAndReopen() override;
  const uint8_t* pv_Read(uint32_t n_Offset) override { return pso_GetPage(n_Offset)->ab_Data + n_Offset % sn_PageSize; }
  uint8_t* pv_Write(uint32_t n_Offset) override;
  void v_LockRead(unsigned n_Tries) override;
  void v_LockWrite(unsigned n_Tries) override;
  void v_Unlock() override;
  void v_Reserve(uint32_t, uint32_t) override {}
  uint64_t vn_GetSize() override { return m_n_FileSize; }
  void v_WriteThrough(uint32_t n_Offset, const void* pv_Bytes, uint32_t n_Length) override;
  void v_Close() override;
  bool vb_SetView(std::vector<st_Patch> aso_Patches) override;
  // A cache made for reading (mode 0) takes its write locks (v_LockWrite)
  // with mode 1 from now on: a writer's open that reads the first page
  // under the shared open, so that opens beside each other neither exclude
  // nor wait for one another. A file this process may not write is refused
  // now, as the open for writing refused it.
  void v_WriteAtLocks();

  // Test hook: after n more pages written back, every page write fails with
  // ENOSPC (a full disk, code 112) until the hook is set to -1 again (the
  // default). Process-wide.
  static void TESTING_ONLY_sv_FailPageWritesAfter(int i_Pages);

private:
  struct st_CachePage
  {
    st_CachePage* pso_Previous;  // more recently used; null at the front
    st_CachePage* pso_Next;
    uint32_t n_Offset;  // multiple of 2048
    bool b_Changed;
    uint8_t ab_Data[sn_PageSize];
  };
  static constexpr unsigned sn_TableSize = 1024;
  using pso_PageTable = std::unique_ptr<st_CachePage*[]>;

  // The page of an offset, loaded when needed, at the front of the recency list.
  st_CachePage* pso_GetPage(uint32_t n_Offset)
  {
    if (!m_b_StaleFront && m_pso_First->n_Offset == n_Offset - n_Offset % sn_PageSize)
      return m_pso_First;
    return pso_FindPage(n_Offset);
  }
  st_CachePage* pso_FindPage(uint32_t n_Offset);
  // Writes every changed page, in offset order.
  void v_WriteChangedPages();
  // The directory entry of a page offset (null when the page is not held).
  st_CachePage*& pso_Slot(uint32_t n_PageOffset);
  void v_MoveToFront(st_CachePage* pso_Page);
  void v_Unlink(st_CachePage* pso_Page);
  void v_LoadPage(st_CachePage* pso_Page, uint32_t n_PageOffset);
  void v_WritePage(st_CachePage* pso_Page);
  // Frees every page and table (changes are lost).
  void v_FreePages() noexcept;
  // Re-reads the size and, when held, page 0 after a reopen.
  void v_Reload();
  bool b_HasChangedPages() const;

  unsigned m_n_SavedMode;
  uint64_t m_n_CacheBytes = 0;
  uint64_t m_n_Budget = 0;  // bytes still allowed for new pages
  uint64_t m_n_FileSize = 0;
  st_CachePage* m_pso_First = nullptr;  // most recently used
  st_CachePage* m_pso_Last = nullptr;
  std::array<pso_PageTable, sn_TableSize> m_apso_Directory;
  bool m_b_Changed = false;  // some page changed since the last write-back
  bool m_b_StaleFront = false;
  bool m_b_Closed = false;
  std::vector<st_Patch> m_aso_View;  // shown over every page read (vb_SetView)
};
