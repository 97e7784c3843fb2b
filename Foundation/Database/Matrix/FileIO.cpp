/*
 * Pages sit both in a two-level directory, for lookup by offset, and in a recency list, for reuse.
 * Reads and writes go through pso_GetPage, which calls pso_FindPage unless the front page fits; a
 * missing page is loaded from the file with the view's patches laid over it. Changed pages go back
 * on a flush, an unlock or when their memory is reused. Taking a lock means unlocking, reopening
 * the file and refreshing page 0 alone, so other held pages keep their old bytes until
 * v_Invalidate.
 */
#include "Foundation/Database/Matrix/FileIO.h"

#include "Foundation/Database/Database/ExcBase.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace
{
int si_FailPageWritesAfter = -1;
}

void CT_FileIO::TESTING_ONLY_sv_FailPageWritesAfter(int i_Pages)
{
  si_FailPageWritesAfter = i_Pages;
}

CT_FileIO::CT_FileIO(std::u16string o_Name, unsigned n_Mode, uint32_t n_CacheBytes, bool b_KeepOpen)
  : CT_Cache(std::move(o_Name), n_Mode), m_n_SavedMode(n_Mode)
{
  if (n_CacheBytes < sn_MinBudget)
    throw CT_ExcCache(CT_ExcCache::sn_BadCache, u"");
  m_n_Budget = m_n_CacheBytes = n_CacheBytes;
  try
  {
    v_OpenFileRetry(10);
    m_n_SavedMode = n_GetMode();
    m_n_FileSize = n_QueryFileSize();
    // Makes pso_GetPage go to pso_FindPage rather than look at the front of a list that is still
    // empty.
    m_b_StaleFront = true;
    pso_FindPage(0);
    if (!b_KeepOpen)
      v_CloseFile();
  }
  catch (...)
  {
    // No destructor runs for an object whose constructor throws, so the page and the file are
    // given up here.
    v_FreePages();
    v_CloseFileQuietly();
    throw;
  }
}

CT_FileIO::~CT_FileIO()
{
  v_FreePages();
  v_CloseFileQuietly();
}

CT_FileIO::st_CachePage*& CT_FileIO::pso_Slot(uint32_t n_PageOffset)
{
  // One table covers 1024 pages of 2048 bytes, 2^21 in all. Page offset 4999168 is page 2441:
  // table 2, entry 393. Even a mere lookup creates the table when it is absent.
  pso_PageTable& apso_Table = m_apso_Directory[n_PageOffset >> 21];
  if (!apso_Table)
    apso_Table.reset(new st_CachePage*[sn_TableSize]());
  return apso_Table[(n_PageOffset / sn_PageSize) % sn_TableSize];
}

void CT_FileIO::v_Unlink(st_CachePage* pso_Page)
{
  (pso_Page->pso_Previous ? pso_Page->pso_Previous->pso_Next : m_pso_First) = pso_Page->pso_Next;
  (pso_Page->pso_Next ? pso_Page->pso_Next->pso_Previous : m_pso_Last) = pso_Page->pso_Previous;
  pso_Page->pso_Previous = pso_Page->pso_Next = nullptr;
}

void CT_FileIO::v_MoveToFront(st_CachePage* pso_Page)
{
  if (m_pso_First == pso_Page)
    return;
  // A page in no list must not reach v_Unlink, which would take it for the only page and set both
  // list ends to null.
  if (pso_Page->pso_Previous || pso_Page->pso_Next || m_pso_Last == pso_Page)
    v_Unlink(pso_Page);
  pso_Page->pso_Next = m_pso_First;
  (m_pso_First ? m_pso_First->pso_Previous : m_pso_Last) = pso_Page;
  m_pso_First = pso_Page;
}

void CT_FileIO::v_LoadPage(st_CachePage* pso_Page, uint32_t n_PageOffset)
{
  v_CountLoad();
  // Bytes the file does not supply, such as those past its end, must read as zeros, and a reused
  // page still holds another page's data.
  std::memset(pso_Page->ab_Data, 0, sn_PageSize);
  pso_Page->n_Offset = n_PageOffset;
  pso_Page->b_Changed = false;
  if (n_PageOffset < m_n_FileSize)
    n_ReadFile(n_PageOffset, pso_Page->ab_Data, sn_PageSize);
  // Walking backwards lets the earlier patch win where two overlap. A patch of 16 bytes at 2040
  // gives its first 8 bytes to page 0 and its last 8 to page 2048.
  for (auto it = m_aso_View.rbegin(); it != m_aso_View.rend(); ++it)
  {
    const uint64_t n_From = std::max<uint64_t>(it->n_Offset, n_PageOffset);
    const uint64_t n_To = std::min<uint64_t>(uint64_t(it->n_Offset) + it->ab_Bytes.size(), n_PageOffset + sn_PageSize);
    if (n_From < n_To)
      std::memcpy(pso_Page->ab_Data + (n_From - n_PageOffset), it->ab_Bytes.data() + (n_From - it->n_Offset),
                  n_To - n_From);
  }
}

bool CT_FileIO::vb_SetView(std::vector<st_Patch> aso_Patches)
{
  if (aso_Patches.empty() && m_aso_View.empty())
    return true;
  // Held pages carry the old view's bytes and must go. With changes unwritten this throws, and the
  // old view stays.
  v_Invalidate();
  m_aso_View = std::move(aso_Patches);
  return true;
}

void CT_FileIO::v_WritePage(st_CachePage* pso_Page)
{
  if (si_FailPageWritesAfter == 0)
    v_ThrowErrno(ENOSPC);
  if (si_FailPageWritesAfter > 0)
    --si_FailPageWritesAfter;
  v_WriteFile(pso_Page->n_Offset, pso_Page->ab_Data, sn_PageSize);
  // Cleared only after the write returned, so a page whose write failed still counts as changed.
  pso_Page->b_Changed = false;
  if (m_n_FileSize < uint64_t(pso_Page->n_Offset) + sn_PageSize)
    m_n_FileSize = uint64_t(pso_Page->n_Offset) + sn_PageSize;
}

CT_FileIO::st_CachePage* CT_FileIO::pso_FindPage(uint32_t n_Offset)
{
  v_CheckOffset(n_Offset);
  const uint32_t n_PageOffset = n_Offset - n_Offset % sn_PageSize;
  st_CachePage*& pso_Registered = pso_Slot(n_PageOffset);
  if (pso_Registered)
  {
    v_MoveToFront(pso_Registered);
    m_b_StaleFront = false;
    return pso_Registered;
  }
  st_CachePage* pso_Page = nullptr;
  // The first page is tried whatever the budget. A budget of 5000 leaves 2952 after one page and
  // 904 after two; from then on pages are reused. A failed allocation also falls back to reuse.
  if (!m_pso_First || m_n_Budget > sn_MinBudget)
    pso_Page = new (std::nothrow) st_CachePage{};
  if (pso_Page)
    m_n_Budget -= std::min<uint64_t>(m_n_Budget, sn_PageSize);
  else
  {
    if (!m_pso_First)
      v_Throw(8);  // not enough memory for a single page
    // Reuse the least recently used page; its changes go to the file first.
    pso_Page = m_pso_Last;
    // Written while still listed, so a throw here loses neither the page nor its changes.
    if (pso_Page->b_Changed)
      v_WritePage(pso_Page);
    v_Unlink(pso_Page);
    // Needs the old offset, which v_LoadPage overwrites.
    pso_Slot(pso_Page->n_Offset) = nullptr;
  }
  try
  {
    v_LoadPage(pso_Page, n_PageOffset);
  }
  catch (...)
  {
    // The page is in neither the list nor the directory at this point, so nothing else refers to
    // it.
    delete pso_Page;
    m_n_Budget += sn_PageSize;
    throw;
  }
  v_MoveToFront(pso_Page);
  pso_Slot(n_PageOffset) = pso_Page;
  m_b_StaleFront = false;
  return pso_Page;
}

// The returned pointer holds only while the page does: a later access to another page may reuse
// its memory.
uint8_t* CT_FileIO::pv_Write(uint32_t n_Offset)
{
  v_CheckWritable();
  st_CachePage* pso_Page = pso_GetPage(n_Offset);
  pso_Page->b_Changed = true;
  m_b_Changed = true;
  // The size counts a page once it holds a change, as the file will once
  // the page is written back: bytes past it are zeros for every reader.
  m_n_FileSize = std::max<uint64_t>(m_n_FileSize, uint64_t(pso_Page->n_Offset) + sn_PageSize);
  return pso_Page->ab_Data + n_Offset % sn_PageSize;
}

void CT_FileIO::v_FreePages() noexcept
{
  while (m_pso_First)
  {
    st_CachePage* pso_Page = m_pso_First;
    m_pso_First = pso_Page->pso_Next;
    delete pso_Page;
  }
  m_pso_Last = nullptr;
  for (pso_PageTable& apso_Table : m_apso_Directory)
    apso_Table.reset();
  m_n_Budget = m_n_CacheBytes;
  m_b_Changed = false;
  m_b_StaleFront = true;
}

bool CT_FileIO::b_HasChangedPages() const
{
  // The pages are asked one by one because m_b_Changed stays set after vb_WriteBack has written
  // them.
  for (const st_CachePage* pso_Page = m_pso_First; pso_Page; pso_Page = pso_Page->pso_Next)
    if (pso_Page->b_Changed)
      return true;
  return false;
}

void CT_FileIO::v_Invalidate()
{
  if (b_HasChangedPages())
    v_Throw(CT_ExcCache::sn_ChangesNotWritten);
  v_FreePages();
  if (b_IsOpen())
    m_n_FileSize = n_QueryFileSize();
}

// Unwritten changes are dropped, not written, before the file is cut to its first page.
void CT_FileIO::v_Reset()
{
  v_CheckWritable();
  v_CountLoad();
  v_FreePages();
  v_TruncateFile(sn_PageSize);
  m_n_FileSize = sn_PageSize;
}

void CT_FileIO::v_Flush()
{
  if (!m_b_Changed)
    return;
  v_WriteChangedPages();
  // Reached only when every page went out; after a failure the next flush writes just the pages
  // still marked.
  m_b_Changed = false;
  if (n_GetMode() != et_Read)
    v_SyncFile();
}

bool CT_FileIO::vb_WriteBack()
{
  // The pages go out; the cache stays changed, so that the next flush still
  // waits for the disk.
  if (m_b_Changed)
    v_WriteChangedPages();
  return true;
}

void CT_FileIO::v_WriteChangedPages()
{
  for (const pso_PageTable& apso_Table : m_apso_Directory)
    if (apso_Table)
      for (unsigned n = 0; n < sn_TableSize; ++n)
        if (apso_Table[n] && apso_Table[n]->b_Changed)
          v_WritePage(apso_Table[n]);
}

void CT_FileIO::v_WriteAtLocks()
{
  v_CheckMayWrite();
  m_n_SavedMode = et_ReadWrite;
}

void CT_FileIO::v_FlushAndReopen()
{
  if (!m_b_Changed)
    return;
  v_Flush();
  v_CloseFile();
  v_SetMode(m_n_SavedMode);
  v_OpenFileRetry(10);
}

void CT_FileIO::v_Reload()
{
  m_n_FileSize = n_QueryFileSize();
  // Page 0 is refilled in place, keeping its position in the recency list.
  st_CachePage* pso_Page = m_apso_Directory[0] ? m_apso_Directory[0][0] : nullptr;
  if (!pso_Page)
    return;
  if (pso_Page->b_Changed)
    v_Throw(CT_ExcCache::sn_ChangesNotWritten);
  v_LoadPage(pso_Page, 0);
}

void CT_FileIO::v_LockRead(unsigned n_Tries)
{
  v_Unlock();
  v_SetMode(et_Read);
  v_OpenFileRetry(n_Tries);
  v_Reload();
}

void CT_FileIO::v_LockWrite(unsigned n_Tries)
{
  v_Unlock();
  v_SetMode(m_n_SavedMode);
  v_OpenFileRetry(n_Tries);
  m_n_SavedMode = n_GetMode();
  v_Reload();
}

void CT_FileIO::v_Unlock()
{
  if (!b_IsOpen())
    return;
  v_Flush();
  v_CloseFile();
}

void CT_FileIO::v_WriteThrough(uint32_t n_Offset, const void* pv_Bytes, uint32_t n_Length)
{
  v_CheckWritable();
  v_CheckOffset(n_Offset);
  const uint32_t n_PageOffset = n_Offset - n_Offset % sn_PageSize;
  // The held copy takes the same bytes without being marked changed. The range must end within
  // this page.
  if (st_CachePage* pso_Page = pso_Slot(n_PageOffset))
    std::memcpy(pso_Page->ab_Data + n_Offset % sn_PageSize, pv_Bytes, n_Length);
  v_WriteFile(n_Offset, pv_Bytes, n_Length);
  v_SyncFile();
  m_n_FileSize = std::max<uint64_t>(m_n_FileSize, uint64_t(n_Offset) + n_Length);
}

void CT_FileIO::v_Close()
{
  if (m_b_Closed)
    return;
  m_b_Closed = true;
  try
  {
    // v_Unlock returns at once on a closed file, so changes still held would vanish without an
    // error.
    if (!b_IsOpen() && b_HasChangedPages())
      v_Throw(CT_ExcCache::sn_ChangesNotWritten);
    v_Unlock();
  }
  catch (...)
  {
    v_FreePages();
    v_CloseFileQuietly();
    throw;
  }
  v_FreePages();
}
