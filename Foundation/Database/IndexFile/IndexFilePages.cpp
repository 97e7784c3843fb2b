// The key index's pages: searching, walking, inserting with splits,
// deleting with merges, and the whole-file check.
#include "Foundation/Database/IndexFile/IndexFile.h"

#include "Foundation/Database/IndexFile/IndexFormatInt.h"
#include "Platform/Basis/Core/Assert.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/LittleEndian.h"

#include <algorithm>
#include <cstring>

using namespace qlx_index;

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
}  // namespace

bool CT_IndexFile::b_Used(unsigned n_Page, unsigned* pn_Used) const
{
  const unsigned n_Used = n_ReadU32(pb_Map() + m_an_Pages[n_Page - 1]);
  // A page in the table is never empty, and string pages hold whole units.
  if (n_Used == 0 || n_Used > sn_PageRoom || n_Used % n_Unit() != 0)
    return b_Damaged();
  *pn_Used = n_Used;
  return true;
}

unsigned CT_IndexFile::n_GetPageUsed(unsigned n_Page) const
{
  return n_ReadU32(pb_Map() + m_an_Pages[n_Page - 1]);
}

void CT_IndexFile::v_SetUsed(unsigned n_Page, unsigned n_Used)
{
  v_WriteU32(pb_Map() + m_an_Pages[n_Page - 1], n_Used);
}

bool CT_IndexFile::b_BoundOnPage(unsigned n_Page, bool b_Upper, unsigned* pn_Pos) const
{
  unsigned n_Low = 0, n_High = 0;
  if (!b_Used(n_Page, &n_High))
    return false;
  // Invariant: entries before n_Low are below (b_Upper: not above) the key,
  // entries from n_High on are not. Both are entry starts.
  while (n_Low < n_High)
  {
    const unsigned n_Mid = n_EntryHolding(n_Page, n_Low + (n_High - n_Low) / 2);
    st_Entry so;
    if (!b_ReadEntry(n_Page, n_Mid, &so))
      return false;
    const int i = i_CompareToPrepared(so.so_Key);
    if (b_Upper ? i >= 0 : i > 0)
      n_Low = n_Mid + so.n_Length;
    else
      n_High = n_Mid;
  }
  *pn_Pos = n_Low;
  return true;
}

bool CT_IndexFile::b_Bound(bool b_Upper, st_Place* pso_Place)
{
  const unsigned n_Pages = n_GetPageCount();
  if (n_Pages == 0)
  {
    *pso_Place = {};
    return true;
  }
  // The first page whose first key is not below (b_Upper: above) the key;
  // the bound lies on the page before it, or at its start.
  unsigned n_Low = 1, n_High = n_Pages + 1;
  while (n_Low < n_High)
  {
    const unsigned n_Mid = n_Low + (n_High - n_Low) / 2;
    st_Entry so;
    if (!b_ReadEntry(n_Mid, 0, &so))
      return false;
    const int i = i_CompareToPrepared(so.so_Key);
    if (b_Upper ? i >= 0 : i > 0)
      n_Low = n_Mid + 1;
    else
      n_High = n_Mid;
  }
  const unsigned n_Page = n_Low > 1 ? n_Low - 1 : 1;
  unsigned n_Pos = 0;
  if (!b_BoundOnPage(n_Page, b_Upper, &n_Pos))
    return false;
  *pso_Place = {n_Page, n_Pos};
  return true;
}

bool CT_IndexFile::b_Normalize(st_Place* pso_Place) const
{
  unsigned n_Used = 0;
  if (pso_Place->n_Page == 0 || !b_Used(pso_Place->n_Page, &n_Used))
    return pso_Place->n_Page == 0;
  if (pso_Place->n_Pos == n_Used && pso_Place->n_Page < n_GetPageCount())
    *pso_Place = {pso_Place->n_Page + 1, 0};
  return true;
}

bool CT_IndexFile::b_FindExact(uint32_t n_Reference, st_Place* pso_Place, bool* pb_Found)
{
  *pb_Found = false;
  st_Place so_Place;
  if (!b_Bound(false, &so_Place))
    return false;
  while (so_Place.n_Page != 0)
  {
    if (!b_Normalize(&so_Place))
      return false;
    if (so_Place.n_Pos == n_GetPageUsed(so_Place.n_Page))
      break;  // the end of the last page
    st_Entry so;
    if (!b_ReadEntry(so_Place.n_Page, so_Place.n_Pos, &so))
      return false;
    if (i_CompareToPrepared(so.so_Key) != 0)
      break;
    if (so.n_Reference == n_Reference)
    {
      *pb_Found = true;
      break;
    }
    so_Place.n_Pos += so.n_Length;
  }
  *pso_Place = so_Place;
  return true;
}

unsigned CT_IndexFile::n_Deliver(const st_Place& so_Place, CT_Buffer* pco_Key)
{
  st_Entry so;
  if (!b_ReadEntry(so_Place.n_Page, so_Place.n_Pos, &so))
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  m_so_Cursor = so_Place;
  v_PutKey(so.so_Key, pco_Key);
  return so.n_Reference;
}

unsigned CT_IndexFile::n_GetKey(CT_Buffer* pco_Key)
{
  st_Key so_Key;
  if (!b_IsOpen() || !b_TakeKey(pco_Key, &so_Key))
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  v_PrepareKey(so_Key);
  st_Place so_Place;
  if (!b_Bound(false, &so_Place) || !b_Normalize(&so_Place))
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  if (so_Place.n_Page == 0)
    return 0;
  m_so_Cursor = so_Place;
  if (so_Place.n_Pos == n_GetPageUsed(so_Place.n_Page))
    return 0;  // every key is below: the cursor stays at the end
  return n_Deliver(so_Place, pco_Key);
}

unsigned CT_IndexFile::n_GetNextKey(CT_Buffer* pco_Key)
{
  if (!b_IsOpen() || n_GetPageCount() == 0)
    return 0;
  st_Place so_Place = m_so_Cursor;
  if (so_Place.n_Page == 0)
    return n_Deliver({1, 0}, pco_Key);
  unsigned n_Used = 0;
  if (!b_Used(so_Place.n_Page, &n_Used))
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  if (so_Place.n_Pos < n_Used)
  {
    st_Entry so;
    if (!b_ReadEntry(so_Place.n_Page, so_Place.n_Pos, &so))
    {
      QLX_ADD_LOCATION();
      return 0;
    }
    so_Place.n_Pos += so.n_Length;
  }
  if (so_Place.n_Pos == n_Used)
  {
    if (so_Place.n_Page == n_GetPageCount())
    {
      m_so_Cursor = so_Place;  // at the end; it stays there
      return 0;
    }
    so_Place = {so_Place.n_Page + 1, 0};
  }
  return n_Deliver(so_Place, pco_Key);
}

unsigned CT_IndexFile::n_GetPreviousKey(CT_Buffer* pco_Key)
{
  if (!b_IsOpen() || m_so_Cursor.n_Page == 0)
    return 0;
  st_Place so_Place = m_so_Cursor;
  if (so_Place.n_Pos == 0)
  {
    if (so_Place.n_Page == 1)
      return 0;
    --so_Place.n_Page;
    if (!b_Used(so_Place.n_Page, &so_Place.n_Pos))
    {
      QLX_ADD_LOCATION();
      return 0;
    }
  }
  so_Place.n_Pos = n_EntryBefore(so_Place.n_Page, so_Place.n_Pos);
  return n_Deliver(so_Place, pco_Key);
}

unsigned CT_IndexFile::n_GetFirstKey(CT_Buffer* pco_Key)
{
  if (!b_IsOpen() || n_GetPageCount() == 0)
    return 0;
  return n_Deliver({1, 0}, pco_Key);
}

unsigned CT_IndexFile::n_GetLastKey(CT_Buffer* pco_Key)
{
  if (!b_IsOpen() || n_GetPageCount() == 0)
    return 0;
  st_Place so_Place{n_GetPageCount(), 0};
  if (!b_Used(so_Place.n_Page, &so_Place.n_Pos))
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  so_Place.n_Pos = n_EntryBefore(so_Place.n_Page, so_Place.n_Pos);
  return n_Deliver(so_Place, pco_Key);
}

void CT_IndexFile::v_AddKey(const CT_Buffer* pcco_Key, unsigned n_Reference)
{
  st_Key so_Key;
  if (!b_CanChange() || !b_TakeKey(pcco_Key, &so_Key))
  {
    QLX_ADD_LOCATION();
    return;
  }
  if (m_so_Header.n_KeyType == et_KeyNarrow && n_Reference > 0xFFFFFF)
  {
    v_SetError(sn_ErrorReference);
    QLX_ADD_LOCATION();
    return;
  }
  v_PrepareKey(so_Key);
  // The insertion point: after equal keys with duplicates, else where the
  // key would be (refused when it is there).
  st_Place so_Place;
  bool b_Found = false;
  if (m_so_Header.n_Duplicates != 0)
  {
    if (!b_FindExact(n_Reference, &so_Place, &b_Found) || (!b_Found && !b_Bound(true, &so_Place)))
    {
      QLX_ADD_LOCATION();
      return;
    }
  }
  else
  {
    if (!b_Bound(false, &so_Place))
    {
      QLX_ADD_LOCATION();
      return;
    }
    // The key at the bound, which may be the next page's first.
    st_Place so_Next = so_Place;
    st_Entry so;
    if (!b_Normalize(&so_Next) || (so_Next.n_Page != 0 && so_Next.n_Pos < n_GetPageUsed(so_Next.n_Page) &&
                                   !b_ReadEntry(so_Next.n_Page, so_Next.n_Pos, &so)))
    {
      QLX_ADD_LOCATION();
      return;
    }
    b_Found = so.n_Length != 0 && i_CompareToPrepared(so.so_Key) == 0;
  }
  if (b_Found)
  {
    v_SetError(sn_ErrorDuplicate);
    QLX_ADD_LOCATION();
    return;
  }
  // Every entry of the page that may be split is read before anything moves.
  if (so_Place.n_Page != 0 && !b_CheckPage(so_Place.n_Page))
  {
    QLX_ADD_LOCATION();
    return;
  }
  std::vector<unsigned char> ab_Entry;
  v_MakeEntry(so_Key, n_Reference, ab_Entry);
  // Refused before anything moves when the entry needs a page the table has no room for.
  const bool b_NeedsPage = so_Place.n_Page == 0 || n_GetPageUsed(so_Place.n_Page) + ab_Entry.size() > sn_PageRoom;
  if (b_NeedsPage && n_GetPageCount() == sn_TableCapacity)
  {
    v_SetError(sn_ErrorFull);
    QLX_ADD_LOCATION();
    return;
  }
  // With whole-structure checks on: pages whose keys met in order before
  // the change still do after it, and the pages it wrote read whole.
  const unsigned n_Around = std::max(so_Place.n_Page, 1u);
  const unsigned n_Pages = n_GetPageCount();
  const bool b_WasSound = QLX_EXPENSIVE_ASSERTS_ON && b_AreSoundPages(n_Around - 1, n_Around + 1, 0, 0);
  v_BeginChange();
  if (so_Place.n_Page == 0)
  {
    v_AddPage(0);
    so_Place = {1, 0};
  }
  v_Insert(so_Place, ab_Entry);
  if (o_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    m_b_GroupBroken = m_n_GroupDepth != 0;
    return;  // the mark stays: the file is refused until rebuilt (a group's end takes it back)
  }
  ++m_so_Header.n_Keys;
  ++m_so_Header.n_Changes;
  v_Commit();
  const unsigned n_Written = n_Around + (n_GetPageCount() == n_Pages ? 0 : 1);
  QLX_ASSERT_EXPENSIVE(!b_WasSound || (b_AreSoundPages(n_Around - 1, n_Written + 1, n_Around, n_Written) &&
                                       b_IsInOrderOnPage(m_so_Cursor, true)));
}

void CT_IndexFile::v_Insert(st_Place so_Place, const std::vector<unsigned char>& ab_Entry)
{
  const unsigned n_Length = static_cast<unsigned>(ab_Entry.size());
  for (;;)
  {
    const unsigned n_Page = so_Place.n_Page, n_Pos = so_Place.n_Pos;
    const unsigned n_Used = n_GetPageUsed(n_Page);
    const uint32_t n_At = m_an_Pages[n_Page - 1];
    if (n_Used + n_Length <= sn_PageRoom)
    {
      // The used count and the entries from the place on move; bytes past
      // the used count are nobody's.
      v_Keep(n_At, 4);
      v_Keep(n_At + 4 + n_Pos, n_Used - n_Pos);
      unsigned char* pb = pb_Entries(n_Page);
      std::memmove(pb + n_Pos + n_Length, pb + n_Pos, n_Used - n_Pos);
      std::memcpy(pb + n_Pos, ab_Entry.data(), n_Length);
      v_SetUsed(n_Page, n_Used + n_Length);
      m_so_Cursor = so_Place;
      return;
    }
    if (n_Page == n_GetPageCount() && n_Pos == n_Used)
    {
      // Appending after the last key: a new last page, nothing moves.
      v_AddPage(n_Page);
      QLX_RETURN_IF_ERROR();
      so_Place = {n_Page + 1, 0};
      continue;
    }
    // Split at the start of the entry before the one holding the middle
    // byte; both halves then have room for any entry.
    unsigned n_Split = n_EntryHolding(n_Page, n_Used / 2);
    if (n_Split > 0)
      n_Split = n_EntryBefore(n_Page, n_Split);
    QLX_ASSERT(n_Split > 0);
    // The upper half is copied out: of this page only the used count changes.
    v_Keep(n_At, 4);
    v_AddPage(n_Page);
    QLX_RETURN_IF_ERROR();
    std::memcpy(pb_Entries(n_Page + 1), pb_Entries(n_Page) + n_Split, n_Used - n_Split);
    v_SetUsed(n_Page + 1, n_Used - n_Split);
    v_SetUsed(n_Page, n_Split);
    if (n_Pos > n_Split)
      so_Place = {n_Page + 1, n_Pos - n_Split};
  }
}

void CT_IndexFile::v_AddPage(unsigned n_Index)
{
  uint32_t n_Offset = m_so_Header.n_FreeHead;
  if (n_Offset != 0)
    m_so_Header.n_FreeHead = n_ReadU32(pb_Map() + n_Offset);
  else
  {
    n_Offset = m_so_Header.n_End;
    const uint64_t n_NewEnd = uint64_t{n_Offset} + sn_PageSize;
    if (m_o_File.n_GetMapSize() < n_NewEnd)
    {
      // Grows the file (and the view with it) by writing the page's last byte.
      static const unsigned char sb_Zero = 0;
      m_o_File.vn_Seek(static_cast<int64_t>(n_NewEnd - 1));
      m_o_File.vn_Write(&sb_Zero, 1);
      QLX_RETURN_IF_ERROR();
    }
    m_so_Header.n_End = static_cast<uint32_t>(n_NewEnd);
  }
  // A free page's link is all the file holds of it.
  v_Keep(n_Offset, 4);
  v_WriteU32(pb_Map() + n_Offset, 0);
  m_an_Pages.insert(m_an_Pages.begin() + n_Index, n_Offset);
  m_n_TableFrom = std::min(m_n_TableFrom, n_Index);
}

void CT_IndexFile::v_DeletePage(unsigned n_Index)
{
  const uint32_t n_Offset = m_an_Pages[n_Index];
  v_WriteU32(pb_Map() + n_Offset, m_so_Header.n_FreeHead);
  m_so_Header.n_FreeHead = n_Offset;
  m_an_Pages.erase(m_an_Pages.begin() + n_Index);
  m_n_TableFrom = std::min(m_n_TableFrom, n_Index);
}

void CT_IndexFile::v_Remove(const st_Place& so_Place, unsigned n_Length)
{
  const unsigned n_Page = so_Place.n_Page;
  const unsigned n_Used = n_GetPageUsed(n_Page) - n_Length;
  // The used count (a free page's link when the page empties) and the
  // entries from the place on; bytes past the used count are nobody's.
  const uint32_t n_At = m_an_Pages[n_Page - 1];
  v_Keep(n_At, 4);
  v_Keep(n_At + 4 + so_Place.n_Pos, n_Used + n_Length - so_Place.n_Pos);
  unsigned char* pb = pb_Entries(n_Page);
  std::memmove(pb + so_Place.n_Pos, pb + so_Place.n_Pos + n_Length, n_Used - so_Place.n_Pos);
  v_SetUsed(n_Page, n_Used);
  if (n_Used == 0)
  {
    v_DeletePage(n_Page - 1);
    return;
  }
  if (n_Used >= sn_PageRoom / 2 || n_Page == n_GetPageCount())
    return;
  const unsigned n_NextUsed = n_GetPageUsed(n_Page + 1);
  v_Keep(m_an_Pages[n_Page], 4 + n_NextUsed);
  unsigned char* pb_Next = pb_Entries(n_Page + 1);
  if (n_Used + n_NextUsed <= sn_PageRoom)
  {
    // Both fit one page: the next page's entries join this one.
    std::memcpy(pb + n_Used, pb_Next, n_NextUsed);
    v_SetUsed(n_Page, n_Used + n_NextUsed);
    v_DeletePage(n_Page);
    return;
  }
  // Even the two pages out: move the next page's first entries over.
  const unsigned n_Byte = (n_Used + n_NextUsed) / 2 - n_Used;
  unsigned n_Move = n_EntryHolding(n_Page + 1, n_Byte);
  if (n_Move > 0)
    n_Move = n_EntryBefore(n_Page + 1, n_Move);
  if (n_Move == 0)
    return;
  std::memcpy(pb + n_Used, pb_Next, n_Move);
  std::memmove(pb_Next, pb_Next + n_Move, n_NextUsed - n_Move);
  v_SetUsed(n_Page, n_Used + n_Move);
  v_SetUsed(n_Page + 1, n_NextUsed - n_Move);
}

void CT_IndexFile::v_DeleteKey(const CT_Buffer* pcco_Key, unsigned n_Reference)
{
  st_Key so_Key;
  if (!b_CanChange() || !b_TakeKey(pcco_Key, &so_Key))
  {
    QLX_ADD_LOCATION();
    return;
  }
  v_PrepareKey(so_Key);
  st_Place so_Place;
  bool b_Found = false;
  if (!b_FindExact(n_Reference, &so_Place, &b_Found))
  {
    QLX_ADD_LOCATION();
    return;
  }
  if (!b_Found)
  {
    v_SetError(sn_ErrorNotThere);
    QLX_ADD_LOCATION();
    return;
  }
  st_Entry so;
  // Both pages a merge may touch are read whole before anything moves.
  if (!b_ReadEntry(so_Place.n_Page, so_Place.n_Pos, &so) || !b_CheckPage(so_Place.n_Page) ||
      (so_Place.n_Page < n_GetPageCount() && !b_CheckPage(so_Place.n_Page + 1)))
  {
    QLX_ADD_LOCATION();
    return;
  }
  // With whole-structure checks on, as for an add; the key removed in order
  // with both neighbours leaves them in order with each other.
  const unsigned n_Page = so_Place.n_Page;
  const unsigned n_Pages = n_GetPageCount();
  const bool b_WasSound =
    QLX_EXPENSIVE_ASSERTS_ON && b_AreSoundPages(n_Page - 1, n_Page + 2, 0, 0) && b_IsInOrderOnPage(so_Place, true);
  v_BeginChange();
  v_Remove(so_Place, so.n_Length);
  --m_so_Header.n_Keys;
  ++m_so_Header.n_Changes;
  m_so_Cursor = {};
  v_Commit();
  // A page given up moves the ones after it down: the range stays within
  // the pages checked before.
  const unsigned n_Last = n_Page + (n_GetPageCount() == n_Pages ? 1 : 0);
  QLX_ASSERT_EXPENSIVE(!b_WasSound ||
                       (b_AreSoundPages(n_Page - 1, n_Last, n_Page, n_Last) && b_IsInOrderOnPage(so_Place, false)));
}

bool CT_IndexFile::b_CheckPage(unsigned n_Page) const
{
  unsigned n_Used = 0;
  if (!b_Used(n_Page, &n_Used))
    return false;
  // Binary entries all have one length: whole entries fill the used bytes.
  if (m_so_Header.n_KeyType == et_KeyBinary)
    return n_Used % (m_so_Header.n_KeySize + 4) == 0 || b_Damaged();
  for (unsigned n_Pos = 0; n_Pos < n_Used;)
  {
    st_Entry so;
    if (!b_ReadEntry(n_Page, n_Pos, &so))
      return false;
    n_Pos += so.n_Length;
  }
  return true;
}

bool CT_IndexFile::b_IsValidPageAfter(unsigned n_Page, const st_Key* pso_Last, st_Key* pso_LastOut,
                                      uint64_t* pn_Entries) const
{
  unsigned n_Used = 0;
  if (!b_Used(n_Page, &n_Used))
    return false;
  for (unsigned n_Pos = 0; n_Pos < n_Used;)
  {
    st_Entry so;
    if (!b_ReadEntry(n_Page, n_Pos, &so) || so.n_Length + n_Pos > n_Used)
      return false;
    // The entry must be exactly the one its key makes.
    std::vector<unsigned char>& ab = m_ab_Scratch;
    v_MakeEntry(so.so_Key, so.n_Reference, ab);
    if (ab.size() != so.n_Length || std::memcmp(ab.data(), so.so_Key.pcb, ab.size()) != 0)
      return false;
    if (pso_Last != nullptr)
    {
      const int i = i_CompareKeys(*pso_Last, so.so_Key);
      if (i > 0 || (i == 0 && m_so_Header.n_Duplicates == 0))
        return false;
    }
    *pso_LastOut = so.so_Key;
    pso_Last = pso_LastOut;
    n_Pos += so.n_Length;
    ++*pn_Entries;
  }
  return true;
}

bool CT_IndexFile::b_AreValidPages(unsigned n_First, unsigned n_Last) const
{
  n_First = std::max(n_First, 1u);
  n_Last = std::min(n_Last, n_GetPageCount());
  o_Errors.v_SetIgnoreError(true);
  bool b_Valid = true;
  uint64_t n_Entries = 0;
  st_Key so_Last;
  for (unsigned n_Page = n_First; b_Valid && n_Page <= n_Last; ++n_Page)
    b_Valid = b_IsValidPageAfter(n_Page, n_Page > n_First ? &so_Last : nullptr, &so_Last, &n_Entries);
  o_Errors.v_SetIgnoreError(false);
  return b_Valid;
}

bool CT_IndexFile::b_AreSoundPages(unsigned n_First, unsigned n_Last, unsigned n_ReadFrom, unsigned n_ReadTo) const
{
  n_First = std::max(n_First, 1u);
  n_Last = std::min(n_Last, n_GetPageCount());
  o_Errors.v_SetIgnoreError(true);
  bool b_Sound = true;
  for (unsigned n_Page = std::max(n_ReadFrom, n_First); b_Sound && n_Page <= std::min(n_ReadTo, n_Last); ++n_Page)
    b_Sound = b_CheckPage(n_Page);
  for (unsigned n_Page = n_First; b_Sound && n_Page < n_Last; ++n_Page)
  {
    unsigned n_Used = 0;
    st_Entry so_Last, so_First;
    b_Sound = b_Used(n_Page, &n_Used) && b_ReadEntry(n_Page, n_EntryBefore(n_Page, n_Used), &so_Last) &&
              b_ReadEntry(n_Page + 1, 0, &so_First);
    if (b_Sound)
    {
      const int i = i_CompareKeys(so_Last.so_Key, so_First.so_Key);
      b_Sound = i < 0 || (i == 0 && m_so_Header.n_Duplicates != 0);
    }
  }
  o_Errors.v_SetIgnoreError(false);
  return b_Sound;
}

bool CT_IndexFile::b_IsInOrderOnPage(const st_Place& so_Place, bool b_WithNext) const
{
  unsigned n_Used = 0;
  if (so_Place.n_Page == 0 || so_Place.n_Page > n_GetPageCount() || !b_Used(so_Place.n_Page, &n_Used) ||
      so_Place.n_Pos >= n_Used)
    return true;
  o_Errors.v_SetIgnoreError(true);
  st_Entry so, so_Other;
  bool b_Valid = b_ReadEntry(so_Place.n_Page, so_Place.n_Pos, &so);
  const auto b_InOrder = [&](const st_Key& so_First, const st_Key& so_Second) {
    const int i = i_CompareKeys(so_First, so_Second);
    return i < 0 || (i == 0 && m_so_Header.n_Duplicates != 0);
  };
  if (b_Valid && so_Place.n_Pos > 0)
    b_Valid = b_ReadEntry(so_Place.n_Page, n_EntryBefore(so_Place.n_Page, so_Place.n_Pos), &so_Other) &&
              b_InOrder(so_Other.so_Key, so.so_Key);
  if (b_Valid && b_WithNext && so_Place.n_Pos + so.n_Length < n_Used)
    b_Valid =
      b_ReadEntry(so_Place.n_Page, so_Place.n_Pos + so.n_Length, &so_Other) && b_InOrder(so.so_Key, so_Other.so_Key);
  o_Errors.v_SetIgnoreError(false);
  return b_Valid;
}

bool CT_IndexFile::b_IsValid() const
{
  if (!b_IsOpen() || n_ReadU32(pb_Map() + sn_AtMark) != 0)
    return false;
  o_Errors.v_SetIgnoreError(true);
  bool b_Valid = true;
  uint64_t n_Entries = 0;
  st_Key so_Last;
  for (unsigned n_Page = 1; b_Valid && n_Page <= n_GetPageCount(); ++n_Page)
  {
    b_Valid = b_IsValidPageAfter(n_Page, n_Page > 1 ? &so_Last : nullptr, &so_Last, &n_Entries);
  }
  b_Valid = b_Valid && n_Entries == m_so_Header.n_Keys;
  // Table and free list cover the page area exactly once.
  const unsigned n_Slots = (m_so_Header.n_End - sn_FirstPage) / sn_PageSize;
  std::vector<bool> ab_Seen(n_Slots);
  unsigned n_Covered = 0;
  const auto b_Take = [&](uint32_t n_Offset) {
    if (n_Offset < sn_FirstPage || n_Offset >= m_so_Header.n_End || (n_Offset - sn_FirstPage) % sn_PageSize != 0 ||
        ab_Seen[(n_Offset - sn_FirstPage) / sn_PageSize])
      return false;
    ab_Seen[(n_Offset - sn_FirstPage) / sn_PageSize] = true;
    ++n_Covered;
    return true;
  };
  for (uint32_t n_Offset : m_an_Pages)
    b_Valid = b_Valid && b_Take(n_Offset);
  for (uint32_t n_Offset = m_so_Header.n_FreeHead; b_Valid && n_Offset != 0; n_Offset = n_ReadU32(pb_Map() + n_Offset))
    b_Valid = b_Take(n_Offset);
  b_Valid = b_Valid && n_Covered == n_Slots;
  o_Errors.v_SetIgnoreError(false);
  return b_Valid;
}
