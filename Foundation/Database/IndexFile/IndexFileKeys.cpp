// The key index's keys: taking them from buffers, their entries on the
// pages, and their order.
#include "Foundation/Database/IndexFile/IndexFile.h"

#include "Foundation/Database/IndexFile/IndexFormatInt.h"
#include "Platform/Basis/Core/Assert.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/LittleEndian.h"
#include "Platform/Basis/Locale/Collator.h"
#include "Platform/Basis/Text/CodePage.h"

#include <cstring>

using namespace qlx_index;

// Converts keys between a caller's buffer, page entries and a comparable form, with the header's
// key type choosing the layout. A string entry is a run of fixed units whose last begins with a
// zero character and holds the reference; a binary entry is a single unit, the key and then a
// four-byte reference. Searches compare page entries with a key prepared once, so v_PrepareKey
// must run before i_CompareToPrepared.
unsigned CT_IndexFile::n_Unit() const
{
  switch (m_so_Header.n_KeyType)
  {
  case et_KeyNarrow:
    return sn_NarrowUnit;
  case et_KeyWide:
    return sn_WideUnit;
  default:
    return m_so_Header.n_KeySize + 4;
  }
}

// The result points into the caller's buffer and its length leaves out the terminator. A null
// buffer counts as size 0 and fails for string keys; a lone terminator gives a valid empty key.
bool CT_IndexFile::b_TakeKey(const CT_Buffer* pcco_Key, st_Key* pso_Key)
{
  const unsigned n_Size = pcco_Key != nullptr ? pcco_Key->n_GetSize() : 0;
  const unsigned char* pcb = n_Size != 0 ? static_cast<const unsigned char*>(pcco_Key->pcv_GetData()) : nullptr;
  unsigned n_Bytes = 0;
  bool b_Sound = false;
  switch (m_so_Header.n_KeyType)
  {
  case et_KeyNarrow:
    while (n_Bytes < n_Size && pcb[n_Bytes] != 0)
      ++n_Bytes;
    b_Sound = n_Bytes < n_Size && n_Bytes + 1 <= sn_MaxKey;
    break;
  case et_KeyWide:
    // An odd last byte is never read: five bytes without a zero character stop at n_Bytes 4, and 4
    // + 1 < 5 fails, so the key is refused.
    while (n_Bytes + 1 < n_Size && n_ReadU16(pcb + n_Bytes) != 0)
      n_Bytes += 2;
    b_Sound = n_Bytes + 1 < n_Size && n_Bytes + 2 <= sn_MaxKey;
    break;
  default:
    n_Bytes = m_so_Header.n_KeySize;
    b_Sound = n_Size >= n_Bytes;
    break;
  }
  if (!b_Sound)
  {
    v_SetError(sn_ErrorBadKey);
    return false;
  }
  *pso_Key = {pcb, n_Bytes};
  return true;
}

bool CT_IndexFile::b_ReadEntry(unsigned n_Page, unsigned n_Pos, st_Entry* pso_Entry) const
{
  unsigned n_Used = 0;
  if (!b_Used(n_Page, &n_Used))
    return false;
  const unsigned char* pcb = pb_Entries(n_Page);
  QLX_ASSERT(n_Pos < n_Used);
  if (m_so_Header.n_KeyType == et_KeyBinary)
  {
    const unsigned n_Key = m_so_Header.n_KeySize;
    *pso_Entry = {{pcb + n_Pos, n_Key}, n_Key + 4, n_ReadU32(pcb + n_Pos + n_Key)};
    return true;
  }
  const bool b_Narrow = m_so_Header.n_KeyType == et_KeyNarrow;
  const unsigned n_Step = b_Narrow ? sn_NarrowUnit : sn_WideUnit;
  const unsigned n_Max = b_Narrow ? sn_MaxNarrowEntry : sn_MaxWideEntry;
  // The entry ends with the first unit that begins with a zero character.
  unsigned n_Last = n_Pos;
  // Needs n_Pos at an entry start; b_Used has made the used count a multiple of the unit. For a
  // narrow "abcde", n_Last steps 0, 4, 8 to the closing unit, giving length 12, and the key scan
  // below stops at 5.
  while (n_Last < n_Used && (b_Narrow ? pcb[n_Last] != 0 : n_ReadU16(pcb + n_Last) != 0))
    n_Last += n_Step;
  if (n_Last >= n_Used || n_Last + n_Step - n_Pos > n_Max)
    return b_Damaged();
  // The key runs up to its first zero character, inside the entry's last
  // unit but one (or none at all for an empty key).
  unsigned n_Bytes = 0;
  if (b_Narrow)
    while (n_Pos + n_Bytes < n_Last && pcb[n_Pos + n_Bytes] != 0)
      ++n_Bytes;
  else
    while (n_Pos + n_Bytes < n_Last && n_ReadU16(pcb + n_Pos + n_Bytes) != 0)
      n_Bytes += 2;
  const uint32_t n_Reference = b_Narrow ? n_ReadU32(pcb + n_Last) >> 8 : n_ReadU32(pcb + n_Last + 2);
  *pso_Entry = {{pcb + n_Pos, n_Bytes}, n_Last + n_Step - n_Pos, n_Reference};
  return true;
}

// Counts on entries starting at multiples of the unit. With 12-byte narrow entries at 0 and 12,
// byte 18 rounds down to 16, steps back to 12 and stops, because the unit at 8 begins with zero.
unsigned CT_IndexFile::n_EntryHolding(unsigned n_Page, unsigned n_Byte) const
{
  const unsigned n_Step = n_Unit();
  unsigned n_Pos = n_Byte / n_Step * n_Step;
  if (m_so_Header.n_KeyType == et_KeyBinary)
    return n_Pos;
  const unsigned char* pcb = pb_Entries(n_Page);
  const bool b_Narrow = m_so_Header.n_KeyType == et_KeyNarrow;
  // Back over units until the one before is the last unit of an entry.
  while (n_Pos > 0 && (b_Narrow ? pcb[n_Pos - n_Step] != 0 : n_ReadU16(pcb + n_Pos - n_Step) != 0))
    n_Pos -= n_Step;
  return n_Pos;
}

// n_Pos is an entry start or the page's used count; the latter gives the page's last entry.
unsigned CT_IndexFile::n_EntryBefore(unsigned n_Page, unsigned n_Pos) const
{
  QLX_ASSERT(n_Pos > 0);
  return n_EntryHolding(n_Page, n_Pos - 1);
}

void CT_IndexFile::v_MakeEntry(const st_Key& so_Key, uint32_t n_Reference, std::vector<unsigned char>& ab) const
{
  unsigned n_Length = 0;
  switch (m_so_Header.n_KeyType)
  {
  case et_KeyNarrow:
    n_Length = sn_NarrowEntry(so_Key.n_Bytes);
    break;
  case et_KeyWide:
    n_Length = sn_WideEntry(so_Key.n_Bytes / 2);
    break;
  default:
    n_Length = so_Key.n_Bytes + 4;
    break;
  }
  // The zero fill pads the key's last unit. b_ReadEntry finds the key's end by it, and
  // b_IsValidPageAfter compares these bytes too.
  ab.assign(n_Length, 0);
  if (so_Key.n_Bytes != 0)
    std::memcpy(ab.data(), so_Key.pcb, so_Key.n_Bytes);
  // The shift loses the top byte, which is why v_AddKey refuses narrow references above 0xFFFFFF.
  if (m_so_Header.n_KeyType == et_KeyNarrow)
    v_WriteU32(ab.data() + n_Length - 4, n_Reference << 8);  // a zero byte, then the low three bytes
  else
    v_WriteU32(ab.data() + n_Length - 4, n_Reference);
}

namespace
{
void sv_Units(const CT_IndexFile::st_Key& so, std::u16string& o)
{
  o.resize(so.n_Bytes / 2);
  for (size_t n = 0; n < o.size(); ++n)
    o[n] = u_ReadU16(so.pcb + 2 * n);
}
}  // namespace

// Keeps its own copy, so a search converts its key once and n_GetKey can overwrite the buffer the
// key came from.
void CT_IndexFile::v_PrepareKey(const st_Key& so_Key)
{
  m_o_Prepared16.clear();
  if (m_so_Header.n_KeyType == et_KeyNarrow)
    CT_CodePage::sb_ToUnicode(m_so_Header.n_CodePage, reinterpret_cast<const char*>(so_Key.pcb), so_Key.n_Bytes,
                              m_o_Prepared16);
  else if (m_so_Header.n_KeyType == et_KeyWide)
    sv_Units(so_Key, m_o_Prepared16);
  else
    m_ab_Prepared.assign(so_Key.pcb, so_Key.pcb + so_Key.n_Bytes);
}

// Strings count as equal when the collator returns 0, not when their bytes match. The scratch
// strings are shared with i_CompareToPrepared, so calls on one object must not overlap.
int CT_IndexFile::i_CompareKeys(const st_Key& so_First, const st_Key& so_Second) const
{
  switch (m_so_Header.n_KeyType)
  {
  case et_KeyNarrow:
    m_o_Scratch1.clear();
    m_o_Scratch2.clear();
    CT_CodePage::sb_ToUnicode(m_so_Header.n_CodePage, reinterpret_cast<const char*>(so_First.pcb), so_First.n_Bytes,
                              m_o_Scratch1);
    CT_CodePage::sb_ToUnicode(m_so_Header.n_CodePage, reinterpret_cast<const char*>(so_Second.pcb), so_Second.n_Bytes,
                              m_o_Scratch2);
    break;
  case et_KeyWide:
    sv_Units(so_First, m_o_Scratch1);
    sv_Units(so_Second, m_o_Scratch2);
    break;
  default:
    if (m_pf_Compare != nullptr)
      return m_pf_Compare(so_First.pcb, so_Second.pcb);
    return std::memcmp(so_First.pcb, so_Second.pcb, m_so_Header.n_KeySize);
  }
  return m_pco_Collator->i_Compare(m_o_Scratch1.data(), m_o_Scratch1.size(), m_o_Scratch2.data(), m_o_Scratch2.size());
}

// The prepared key is the first operand: a positive result means the entry lies below it, which
// moves the searches in b_Bound and b_BoundOnPage upward.
int CT_IndexFile::i_CompareToPrepared(const st_Key& so_Entry) const
{
  switch (m_so_Header.n_KeyType)
  {
  case et_KeyNarrow:
    m_o_Scratch1.clear();
    CT_CodePage::sb_ToUnicode(m_so_Header.n_CodePage, reinterpret_cast<const char*>(so_Entry.pcb), so_Entry.n_Bytes,
                              m_o_Scratch1);
    break;
  case et_KeyWide:
    sv_Units(so_Entry, m_o_Scratch1);
    break;
  default:
    if (m_pf_Compare != nullptr)
      return m_pf_Compare(m_ab_Prepared.data(), so_Entry.pcb);
    return std::memcmp(m_ab_Prepared.data(), so_Entry.pcb, m_so_Header.n_KeySize);
  }
  return m_pco_Collator->i_Compare(m_o_Prepared16.data(), m_o_Prepared16.size(), m_o_Scratch1.data(),
                                   m_o_Scratch1.size());
}

// Puts back the terminator that st_Key leaves out, so b_TakeKey can read the buffer again. With a
// null buffer the caller gets just the reference.
void CT_IndexFile::v_PutKey(const st_Key& so_Key, CT_Buffer* pco_Out) const
{
  if (pco_Out == nullptr)
    return;
  pco_Out->v_Set(so_Key.pcb, so_Key.n_Bytes, pco_Out->n_GetGrowth());
  static const unsigned char sab_Zero[2] = {};
  if (m_so_Header.n_KeyType == et_KeyNarrow)
    pco_Out->v_Append(sab_Zero, 1);
  else if (m_so_Header.n_KeyType == et_KeyWide)
    pco_Out->v_Append(sab_Zero, 2);
}
