// The block allocator, the posting lists and the check of the block space.
//
// A list is a chain of blocks of one size; its code stream runs from bit 152
// of the first block (after the list header) and from bit 32 of every other
// block (after the link). A 0 bit advances the base by d = 2^w - 1; a 1 bit
// and a w-bit value v is a posting for base + v - 1 (v = 0: deleted). Values
// cut by a block end continue at bit 32 of the next block.
#include "Foundation/Database/Matrix/MatrixImp.h"

#include "Foundation/Database/Database/ExcBase.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <queue>
#include <vector>

using namespace MatrixFormat;

namespace
{
uint32_t sn_Load32(const uint8_t* pcb)
{
  uint32_t n;
  std::memcpy(&n, pcb, 4);
  return n;
}

void sv_Store32(uint8_t* pb, uint32_t n)
{
  std::memcpy(pb, &n, 4);
}

// n_Bits (at most 16) bits from bit n_Bit of a block, least significant first.
uint32_t sn_GetBits(const uint8_t* pcb_Block, unsigned n_Bit, unsigned n_Bits)
{
  uint32_t n_Value = 0;
  for (unsigned n_Done = 0; n_Done < n_Bits;)
  {
    const unsigned n_Shift = (n_Bit + n_Done) % 8;
    const unsigned n_Take = std::min(8 - n_Shift, n_Bits - n_Done);
    const uint32_t n_Byte = pcb_Block[(n_Bit + n_Done) / 8] >> n_Shift;
    n_Value |= (n_Byte & ((1u << n_Take) - 1)) << n_Done;
    n_Done += n_Take;
  }
  return n_Value;
}

// Puts n_Bits bits of n_Value at bit n_Bit, leaving every other bit as it is.
void sv_PutBits(uint8_t* pb_Block, unsigned n_Bit, uint32_t n_Value, unsigned n_Bits)
{
  for (unsigned n_Done = 0; n_Done < n_Bits;)
  {
    const unsigned n_Shift = (n_Bit + n_Done) % 8;
    const unsigned n_Take = std::min(8 - n_Shift, n_Bits - n_Done);
    const unsigned n_Mask = ((1u << n_Take) - 1) << n_Shift;
    uint8_t& b_Byte = pb_Block[(n_Bit + n_Done) / 8];
    b_Byte = static_cast<uint8_t>((b_Byte & ~n_Mask) | (((n_Value >> n_Done) << n_Shift) & n_Mask));
    n_Done += n_Take;
  }
}

// Clears n_Bits bits from n_Bit on.
void sv_ClearBits(uint8_t* pb_Block, unsigned n_Bit, unsigned n_Bits)
{
  const unsigned n_End = n_Bit + n_Bits;
  for (; n_Bit < n_End && n_Bit % 8 != 0; ++n_Bit)
    pb_Block[n_Bit / 8] = static_cast<uint8_t>(pb_Block[n_Bit / 8] & ~(1u << n_Bit % 8));
  if (n_End - n_Bit >= 8)
  {
    std::memset(pb_Block + n_Bit / 8, 0, (n_End - n_Bit) / 8);
    n_Bit += (n_End - n_Bit) / 8 * 8;
  }
  for (; n_Bit < n_End; ++n_Bit)
    pb_Block[n_Bit / 8] = static_cast<uint8_t>(pb_Block[n_Bit / 8] & ~(1u << n_Bit % 8));
}

uint32_t sn_BlockBits(const st_ColumnCursor& so_Cursor)
{
  return uint32_t(1) << so_Cursor.n_BlockCode;
}
}  // namespace

unsigned CT_MatrixImp::n_RoundUpPow2(uint32_t& n_Size)
{
  if (n_Size <= 1)
    return 0;
  const unsigned n_Log = static_cast<unsigned>(std::bit_width(n_Size - 1));
  n_Size = uint32_t(1) << n_Log;
  return n_Log;
}

uint32_t CT_MatrixImp::n_AllocateBlock(uint32_t n_Size)
{
  uint32_t an_Slots[sn_SlotCount];
  const uint32_t n_Block = n_PlanBlock(n_Size, an_Slots);
  v_CommitSlots(an_Slots);
  return n_Block;
}

void CT_MatrixImp::v_CommitSlots(const uint32_t (&an_Slots)[sn_SlotCount])
{
  std::memcpy(m_an_Slots, an_Slots, sizeof m_an_Slots);
  m_b_HeaderChanged = true;
}

uint32_t CT_MatrixImp::n_PlanBlock(uint32_t n_Size, uint32_t (&an_Slots)[sn_SlotCount])
{
  if (n_Size == 0 || n_Size > sn_OffsetLimit / 2)
    sv_ThrowMatrix(CT_ExcBase::sn_BadArgument);
  const unsigned n_Log = n_RoundUpPow2(n_Size);
  std::memcpy(an_Slots, m_an_Slots, sizeof m_an_Slots);
  uint32_t& n_End = an_Slots[sn_EndSlot];
  uint32_t n_Block;
  const auto v_TakeAtEnd = [&](uint32_t n_Bytes) {
    if (uint64_t(n_End) + n_Bytes >= sn_OffsetLimit)
      throw CT_ExcCache(112, m_pco_Data->o_GetName());
    n_Block = n_End;
    n_End += n_Bytes;
  };
  v_BeginChange();
  if (n_Size >= sn_PageSize)
    v_TakeAtEnd(n_Size);
  else if (an_Slots[n_Log] != 0)
  {
    n_Block = an_Slots[n_Log];
    an_Slots[n_Log] = 0;
  }
  else
  {
    unsigned n_Found = n_Log + 1;
    while (n_Found < sn_FreeSlots && an_Slots[n_Found] == 0)
      ++n_Found;
    if (n_Found < sn_FreeSlots)
    {
      n_Block = an_Slots[n_Found];
      an_Slots[n_Found] = 0;
    }
    else
      v_TakeAtEnd(sn_PageSize);
    // The upper halves of the pieces split off go to the empty slots below.
    for (unsigned n_Slot = n_Log; n_Slot < n_Found; ++n_Slot)
      an_Slots[n_Slot] = n_Block + (uint32_t(1) << n_Slot);
  }
  m_pco_Data->v_Reserve(n_Block, n_Size);
  sv_Store32(m_pco_Data->pv_Write(n_Block), 0);
  return n_Block;
}

uint64_t CT_MatrixImp::n_GetDataEnd() const
{
  return sn_DataEnd(m_an_Slots[sn_EndSlot], m_pco_Data->vn_GetSize());
}

void CT_MatrixImp::v_CheckBlock(uint32_t n_Offset, uint32_t n_Bytes) const
{
  if (n_Offset % n_Bytes != 0 || n_Offset < m_n_BlockSpaceStart ||
      uint64_t(n_Offset) + n_Bytes > m_an_Slots[sn_EndSlot])
    sv_ThrowMatrix(CT_ExcBase::sn_Corrupt);
}

uint32_t CT_MatrixImp::n_GetListStart(uint32_t n_Column)
{
  if (n_Column >= m_n_Columns)
    sv_ThrowMatrix(CT_ExcBase::sn_BadArgument);
  const uint32_t n_First = sn_Load32(m_pco_Data->pv_Read(sn_DirectoryOffset + 4 * n_Column));
  if (n_First != 0)
    v_CheckBlock(n_First, uint32_t(1) << (sn_MinBlockCode - 3));
  return n_First;
}

void CT_MatrixImp::v_ReadListHeader(st_ColumnCursor& so_Cursor, uint32_t n_FirstBlock, uint32_t* pn_AppendBase,
                                    uint32_t* pn_AppendAt, unsigned* pn_BitIndex)
{
  // The smallest block holds the whole list header; its own size is known
  // only from the header's code.
  v_CheckBlock(n_FirstBlock, uint32_t(1) << (sn_MinBlockCode - 3));
  const uint8_t* pcb_Block = m_pco_Data->pv_Read(n_FirstBlock);
  const unsigned n_Code = pcb_Block[sn_ListBlockCode];
  const unsigned n_Width = pcb_Block[sn_ListWidth];
  *pn_AppendBase = sn_Load32(pcb_Block + sn_ListAppendBase);
  *pn_AppendAt = sn_Load32(pcb_Block + sn_ListAppendAt);
  *pn_BitIndex = pcb_Block[sn_ListBitIndex];
  so_Cursor.n_Count = sn_Load32(pcb_Block + sn_ListCount);
  if (n_Code < sn_MinBlockCode || n_Code > sn_MaxBlockCode || n_Width < sn_MinWidth || n_Width > sn_MaxWidth ||
      *pn_BitIndex > 7)
    sv_ThrowMatrix(CT_ExcBase::sn_Corrupt);
  v_CheckBlock(n_FirstBlock, uint32_t(1) << (n_Code - 3));
  so_Cursor.n_BlockCode = static_cast<uint8_t>(n_Code);
  so_Cursor.n_Width = static_cast<uint8_t>(n_Width);
  so_Cursor.n_Blocks = 0;
}

uint32_t CT_MatrixImp::n_OpenCursor(st_ColumnCursor& so_Cursor, uint32_t n_FirstBlock, unsigned n_Mode, uint32_t n_Row)
{
  uint32_t n_AppendBase, n_AppendAt;
  unsigned n_BitIndex;
  v_ReadListHeader(so_Cursor, n_FirstBlock, &n_AppendBase, &n_AppendAt, &n_BitIndex);
  const uint32_t n_BlockBits = sn_BlockBits(so_Cursor);
  const uint32_t n_BlockBytes = n_BlockBits / 8;
  if (n_Mode == 2)
  {
    so_Cursor.n_Block = n_AppendAt & ~(n_BlockBytes - 1);
    v_CheckBlock(so_Cursor.n_Block, n_BlockBytes);
    uint32_t n_Bit = (n_AppendAt & (n_BlockBytes - 1)) * 8 + n_BitIndex;
    if (n_Bit == 0)
      n_Bit = n_BlockBits;
    // An append position inside a header would overwrite it.
    if (n_Bit < (so_Cursor.n_Block == n_FirstBlock ? sn_FirstCodeBit : sn_NextCodeBit))
      sv_ThrowMatrix(CT_ExcBase::sn_Corrupt);
    so_Cursor.n_BitPosition = static_cast<uint16_t>(n_Bit);
    so_Cursor.n_Base = n_AppendBase;
    return n_AppendBase;
  }
  if (n_Mode != 0)
    return 0;
  so_Cursor.n_Block = n_FirstBlock;
  so_Cursor.n_Base = 0;
  so_Cursor.n_BitPosition = sn_FirstCodeBit;
  if (n_Row == 0)
    return 0;
  const uint32_t n_Advance = (uint32_t(1) << so_Cursor.n_Width) - 1;
  uint32_t n_Block = 0;
  uint16_t n_Bit = 0;
  uint32_t n_Found = 0;
  for (uint32_t n_Seen = 0; n_Seen < so_Cursor.n_Count && n_Found < n_Row; ++n_Seen)
    n_Found = n_NextRow(so_Cursor, &n_Block, &n_Bit);
  if (n_Found != n_Row)
    sv_ThrowMatrix(CT_ExcBase::sn_RowMissing);
  so_Cursor.n_Block = n_Block;
  so_Cursor.n_BitPosition = n_Bit;
  so_Cursor.n_Base = n_Row - n_Row % n_Advance;
  return n_Row / n_Advance;
}

void CT_MatrixImp::v_OpenAppendCursor(st_ColumnCursor& so_Cursor, uint32_t n_Column)
{
  const uint32_t n_First = n_GetListStart(n_Column);
  if (n_First != 0)
    n_OpenCursor(so_Cursor, n_First, 2, 0);
  else
    v_StartList(so_Cursor, n_Column, sn_NewListWidth, sn_NewListBlockCode);
}

void CT_MatrixImp::v_StartList(st_ColumnCursor& so_Cursor, uint32_t n_Column, unsigned n_Width, unsigned n_BlockCode)
{
  if (n_GetListStart(n_Column) != 0 || n_Width < sn_MinWidth || n_Width > sn_MaxWidth ||
      n_BlockCode < sn_MinBlockCode || n_BlockCode > sn_MaxBlockCode)
    sv_ThrowMatrix(CT_ExcBase::sn_BadArgument);
  // The block is taken only once the list is whole and entered: a failure
  // on the way leaves the block free and the column without a list.
  uint32_t an_Slots[sn_SlotCount];
  so_Cursor = st_ColumnCursor{};
  so_Cursor.n_Block = n_PlanBlock(uint32_t(1) << (n_BlockCode - 3), an_Slots);
  so_Cursor.n_BitPosition = sn_FirstCodeBit;
  so_Cursor.n_Width = static_cast<uint8_t>(n_Width);
  so_Cursor.n_BlockCode = static_cast<uint8_t>(n_BlockCode);
  v_WriteListHeader(so_Cursor, so_Cursor.n_Block);
  v_KeepData(sn_DirectoryOffset + 4 * n_Column, 4);
  sv_Store32(m_pco_Data->pv_Write(sn_DirectoryOffset + 4 * n_Column), so_Cursor.n_Block);
  v_CommitSlots(an_Slots);
}

void CT_MatrixImp::v_StoreCursor(const st_ColumnCursor& so_Cursor, uint32_t n_Column)
{
  const uint32_t n_First = n_GetListStart(n_Column);
  if (n_First == 0)
    sv_ThrowMatrix(CT_ExcBase::sn_BadArgument);
  v_WriteListHeader(so_Cursor, n_First);
}

void CT_MatrixImp::v_WriteListHeader(const st_ColumnCursor& so_Cursor, uint32_t n_First)
{
  v_BeginChange();
  const uint32_t n_BlockBits = sn_BlockBits(so_Cursor);
  const uint32_t n_BitInBlock = so_Cursor.n_BitPosition % n_BlockBits;
  v_KeepData(n_First + sn_ListAppendBase, sn_ListHeaderSize - sn_ListAppendBase);
  uint8_t* pb_Block = m_pco_Data->pv_Write(n_First);
  sv_Store32(pb_Block + sn_ListAppendBase, so_Cursor.n_Base);
  sv_Store32(pb_Block + sn_ListAppendAt, so_Cursor.n_Block | n_BitInBlock / 8);
  sv_Store32(pb_Block + sn_ListCount, so_Cursor.n_Count);
  pb_Block[sn_ListBlockCode] = so_Cursor.n_BlockCode;
  pb_Block[sn_ListBitIndex] = static_cast<uint8_t>(n_BitInBlock % 8);
  pb_Block[sn_ListWidth] = so_Cursor.n_Width;
}

void CT_MatrixImp::v_NextBlock(st_ColumnCursor& so_Cursor, bool b_Extend)
{
  const uint32_t n_BlockBytes = sn_BlockBits(so_Cursor) / 8;
  uint32_t n_Next = sn_Load32(m_pco_Data->pv_Read(so_Cursor.n_Block) + sn_ListLink);
  if (n_Next == 0)
  {
    if (!b_Extend)
      sv_ThrowMatrix(CT_ExcBase::sn_ListEnds);
    uint32_t an_Slots[sn_SlotCount];
    n_Next = n_PlanBlock(n_BlockBytes, an_Slots);
    // The allocation may have moved or replaced the page of the link. The
    // block is taken once it is linked.
    v_KeepData(so_Cursor.n_Block + sn_ListLink, 4);
    sv_Store32(m_pco_Data->pv_Write(so_Cursor.n_Block) + sn_ListLink, n_Next);
    v_CommitSlots(an_Slots);
  }
  else
  {
    v_CheckBlock(n_Next, n_BlockBytes);
    if (++so_Cursor.n_Blocks > sn_MaxLinks(m_n_BlockSpaceStart, n_GetDataEnd(), n_BlockBytes))
      sv_ThrowMatrix(CT_ExcBase::sn_Corrupt);
  }
  so_Cursor.n_Block = n_Next;
  so_Cursor.n_BitPosition = sn_NextCodeBit;
}

void CT_MatrixImp::v_PutValue(st_ColumnCursor& so_Cursor, uint32_t n_Value, bool b_Extend)
{
  const uint32_t n_BlockBits = sn_BlockBits(so_Cursor);
  const unsigned n_Width = so_Cursor.n_Width;
  if (so_Cursor.n_BitPosition == n_BlockBits)
    v_NextBlock(so_Cursor, b_Extend);
  const unsigned n_Here = std::min<unsigned>(n_Width, n_BlockBits - so_Cursor.n_BitPosition);
  sv_PutBits(m_pco_Data->pv_Write(so_Cursor.n_Block), so_Cursor.n_BitPosition, n_Value, n_Here);
  so_Cursor.n_BitPosition = static_cast<uint16_t>(so_Cursor.n_BitPosition + n_Here);
  if (n_Here == n_Width)
    return;
  v_NextBlock(so_Cursor, b_Extend);
  sv_PutBits(m_pco_Data->pv_Write(so_Cursor.n_Block), sn_NextCodeBit, n_Value >> n_Here, n_Width - n_Here);
  so_Cursor.n_BitPosition = static_cast<uint16_t>(sn_NextCodeBit + n_Width - n_Here);
}

uint32_t CT_MatrixImp::n_GetValue(st_ColumnCursor& so_Cursor)
{
  const uint32_t n_BlockBits = sn_BlockBits(so_Cursor);
  const unsigned n_Width = so_Cursor.n_Width;
  if (so_Cursor.n_BitPosition == n_BlockBits)
    v_NextBlock(so_Cursor, false);
  const unsigned n_Here = std::min<unsigned>(n_Width, n_BlockBits - so_Cursor.n_BitPosition);
  uint32_t n_Value = sn_GetBits(m_pco_Data->pv_Read(so_Cursor.n_Block), so_Cursor.n_BitPosition, n_Here);
  so_Cursor.n_BitPosition = static_cast<uint16_t>(so_Cursor.n_BitPosition + n_Here);
  if (n_Here == n_Width)
    return n_Value;
  v_NextBlock(so_Cursor, false);
  n_Value |= sn_GetBits(m_pco_Data->pv_Read(so_Cursor.n_Block), sn_NextCodeBit, n_Width - n_Here) << n_Here;
  so_Cursor.n_BitPosition = static_cast<uint16_t>(sn_NextCodeBit + n_Width - n_Here);
  return n_Value;
}

void CT_MatrixImp::v_AppendRow(st_ColumnCursor& so_Cursor, uint32_t n_Row)
{
  const uint32_t n_BlockBits = sn_BlockBits(so_Cursor);
  const uint32_t n_Advance = (uint32_t(1) << so_Cursor.n_Width) - 1;
  // A base above the row would advance without end: the list is damaged.
  if (n_Row < so_Cursor.n_Base)
    sv_ThrowMatrix(CT_ExcBase::sn_Corrupt);
  v_BeginChange();
  for (;;)
  {
    if (so_Cursor.n_BitPosition == n_BlockBits)
      v_NextBlock(so_Cursor, true);
    // The advance bits (0s) still to write, as many as this block holds at
    // once: a row far past the list's last costs a clear per block, not a
    // call per bit.
    const uint32_t n_Steps = (n_Row - so_Cursor.n_Base) / n_Advance;
    if (n_Steps == 0)
      break;
    const uint32_t n_Here = std::min<uint32_t>(n_Steps, n_BlockBits - so_Cursor.n_BitPosition);
    sv_ClearBits(m_pco_Data->pv_Write(so_Cursor.n_Block), so_Cursor.n_BitPosition, n_Here);
    so_Cursor.n_BitPosition = static_cast<uint16_t>(so_Cursor.n_BitPosition + n_Here);
    so_Cursor.n_Base += n_Here * n_Advance;
  }
  sv_PutBits(m_pco_Data->pv_Write(so_Cursor.n_Block), so_Cursor.n_BitPosition++, 1, 1);
  v_PutValue(so_Cursor, n_Row - so_Cursor.n_Base + 1, true);
}

uint32_t CT_MatrixImp::n_NextRow(st_ColumnCursor& so_Cursor, uint32_t* pn_Block, uint16_t* pn_Bit)
{
  if (so_Cursor.n_Block == 0)
    sv_ThrowMatrix(CT_ExcBase::sn_ListEnds);
  const uint32_t n_BlockBits = sn_BlockBits(so_Cursor);
  const uint32_t n_Advance = (uint32_t(1) << so_Cursor.n_Width) - 1;
  for (;;)
  {
    if (so_Cursor.n_BitPosition == n_BlockBits)
      v_NextBlock(so_Cursor, false);
    // The bits of one block are read through one pointer; it is taken again
    // after every call on the cache.
    const uint8_t* pcb_Block = m_pco_Data->pv_Read(so_Cursor.n_Block);
    while (so_Cursor.n_BitPosition < n_BlockBits)
    {
      const unsigned n_Bit = so_Cursor.n_BitPosition++;
      if ((pcb_Block[n_Bit / 8] >> (n_Bit % 8) & 1) == 0)
      {
        so_Cursor.n_Base += n_Advance;
        continue;
      }
      if (pn_Block)
        *pn_Block = so_Cursor.n_Block;
      if (pn_Bit)
        *pn_Bit = static_cast<uint16_t>(n_Bit);
      const uint32_t n_Value = n_GetValue(so_Cursor);
      if (n_Value != 0)
        return so_Cursor.n_Base + n_Value - 1;
      pcb_Block = m_pco_Data->pv_Read(so_Cursor.n_Block);
    }
  }
}

void CT_MatrixImp::v_ClearPosting(st_ColumnCursor& so_Cursor)
{
  v_BeginChange();
  ++so_Cursor.n_BitPosition;
  v_KeepValue(so_Cursor);
  v_PutValue(so_Cursor, 0, false);
}

void CT_MatrixImp::v_KeepValue(const st_ColumnCursor& so_Cursor)
{
  const uint32_t n_BlockBits = sn_BlockBits(so_Cursor);
  uint32_t n_Block = so_Cursor.n_Block;
  uint32_t n_Bit = so_Cursor.n_BitPosition;
  for (unsigned n_Left = so_Cursor.n_Width; n_Left > 0;)
  {
    if (n_Bit == n_BlockBits)
    {
      // The value goes on in the next block (v_PutValue checks the link).
      n_Block = sn_Load32(m_pco_Data->pv_Read(n_Block) + sn_ListLink);
      if (n_Block == 0)
        return;
      v_CheckBlock(n_Block, n_BlockBits / 8);
      n_Bit = sn_NextCodeBit;
    }
    const unsigned n_Here = std::min<unsigned>(n_Left, n_BlockBits - n_Bit);
    v_KeepData(n_Block + n_Bit / 8, (n_Bit + n_Here - 1) / 8 - n_Bit / 8 + 1);
    n_Left -= n_Here;
    n_Bit += n_Here;
  }
}

uint32_t CT_MatrixImp::n_IndexRow(const uint32_t* pn_Columns, unsigned n_Count, uint32_t n_Row)
{
  uint32_t n_WeightSum = 0;
  for (unsigned n = 0; n < n_Count; ++n)
  {
    st_ColumnCursor so_Cursor;
    v_OpenAppendCursor(so_Cursor, pn_Columns[n]);
    v_AppendRow(so_Cursor, n_Row);
    ++so_Cursor.n_Count;
    n_WeightSum += so_Cursor.n_Width;
    v_StoreCursor(so_Cursor, pn_Columns[n]);
  }
  return n_WeightSum;
}

void CT_MatrixImp::v_RemovePosting(uint32_t n_Column, uint32_t n_Row)
{
  const uint32_t n_First = n_GetListStart(n_Column);
  if (n_First == 0)
    sv_ThrowMatrix(CT_ExcBase::sn_BadArgument);
  st_ColumnCursor so_Cursor;
  n_OpenCursor(so_Cursor, n_First, 0, n_Row);
  v_ClearPosting(so_Cursor);
  n_OpenCursor(so_Cursor, n_First, 2, 0);
  --so_Cursor.n_Count;
  v_StoreCursor(so_Cursor, n_Column);
}

bool CT_MatrixImp::b_IsValidRow(uint32_t n_Row, const uint32_t* pn_Features, unsigned n_Count, bool b_Live) noexcept
{
  if (n_Row == 0 || n_Row > m_n_Rows)
    return false;
  try
  {
    uint32_t n_WeightSum = 0;
    std::vector<uint8_t> ab_Record(m_n_UserRecordSize);
    v_ReadRowRecord(n_Row, &n_WeightSum, ab_Record.data());
    if (m_n_UserRecordSize != 0 &&
        b_Live != std::any_of(ab_Record.begin(), ab_Record.end(), [](uint8_t b) { return b != 0xFF; }))
      return false;
    uint32_t n_Widths = 0;
    for (unsigned n = 0; n < n_Count; ++n)
    {
      const uint32_t n_First = n_GetListStart(pn_Features[n]);
      if (n_First == 0)
      {
        if (b_Live)
          return false;
        continue;
      }
      st_ColumnCursor so_Cursor;
      bool b_Walk = true;
      if (b_Live && n_Row == m_n_Rows)
      {
        // The row's posting is the list's last: its flag and value end at
        // the append point. A posting cut by a block's start is walked to.
        const uint32_t n_Base = n_OpenCursor(so_Cursor, n_First, 2, 0);
        const unsigned n_Width = so_Cursor.n_Width, n_At = so_Cursor.n_BitPosition;
        const unsigned n_Start = so_Cursor.n_Block == n_First ? sn_FirstCodeBit : sn_NextCodeBit;
        if (n_At >= n_Start + 1 + n_Width)
        {
          const uint8_t* pcb_Block = m_pco_Data->pv_Read(so_Cursor.n_Block);
          const uint32_t n_Value = sn_GetBits(pcb_Block, n_At - n_Width, n_Width);
          if (sn_GetBits(pcb_Block, n_At - n_Width - 1, 1) != 1 || n_Value == 0 || n_Base + n_Value - 1 != n_Row)
            return false;
          b_Walk = false;
        }
      }
      if (b_Walk)
      {
        bool b_Holds = true;
        try
        {
          n_OpenCursor(so_Cursor, n_First, 0, n_Row);
        }
        catch (const CT_ExcBase& o)
        {
          if (o.n_GetCode() != CT_ExcBase::sn_RowMissing)
            return false;
          b_Holds = false;
        }
        if (b_Holds != b_Live)
          return false;
      }
      n_Widths += so_Cursor.n_Width;
    }
    return !b_Live || n_Widths == n_WeightSum;
  }
  catch (const CT_ExcBase&)
  {
    return false;
  }
  catch (const std::bad_alloc&)
  {
    return false;
  }
}

bool CT_MatrixImp::b_Verify()
{
  struct st_Entry
  {
    uint32_t n_Offset;
    uint32_t n_Size;
    bool b_Used;
    bool operator>(const st_Entry& o) const { return n_Offset > o.n_Offset; }
  };
  std::priority_queue<st_Entry, std::vector<st_Entry>, std::greater<>> ao_Heap;
  for (unsigned n_Slot = 0; n_Slot < sn_FreeSlots; ++n_Slot)
    if (m_an_Slots[n_Slot] != 0)
      ao_Heap.push({m_an_Slots[n_Slot], uint32_t(1) << n_Slot, false});
  const uint32_t n_End = m_an_Slots[sn_EndSlot];
  // The directory is read a page at a time, and a page of zeros (a
  // directory is mostly zeros; past the data's end all of it) is passed
  // over whole: the walk costs one look per page the header's column count
  // spans. Every list takes a block of 32 bytes or more of the block space,
  // so more lists than that holds is damage, found before they are all kept.
  static const uint8_t sab_Zeros[sn_PageSize] = {};
  const uint64_t n_DataEnd = std::max<uint64_t>(n_GetDataEnd(), sn_DirectoryOffset);
  const uint64_t n_DirectoryEnd = std::min<uint64_t>(sn_DirectoryOffset + uint64_t(4) * m_n_Columns, n_DataEnd);
  const uint64_t n_MaxLists = n_End > m_n_BlockSpaceStart ? (n_End - m_n_BlockSpaceStart) / 32 : 0;
  uint64_t n_Lists = 0;
  for (uint64_t n_Page = sn_DirectoryOffset; n_Page < n_DirectoryEnd; n_Page += sn_PageSize)
  {
    const uint32_t n_Bytes = static_cast<uint32_t>(std::min<uint64_t>(sn_PageSize, n_DirectoryEnd - n_Page));
    if (std::memcmp(m_pco_Data->pv_Read(static_cast<uint32_t>(n_Page)), sab_Zeros, n_Bytes) == 0)
      continue;
    for (uint32_t n_Entry = 0; n_Entry + 4 <= n_Bytes; n_Entry += 4)
    {
      const uint32_t n_First = sn_Load32(m_pco_Data->pv_Read(static_cast<uint32_t>(n_Page) + n_Entry));
      if (n_First == 0)
        continue;
      if (n_First % 32 != 0 || n_First < m_n_BlockSpaceStart || uint64_t(n_First) + 32 > n_End ||
          ++n_Lists > n_MaxLists)
        return false;
      const unsigned n_Code = m_pco_Data->pv_Read(n_First)[sn_ListBlockCode];
      if (n_Code < sn_MinBlockCode || n_Code > sn_MaxBlockCode)
        return false;
      ao_Heap.push({n_First, uint32_t(1) << (n_Code - 3), true});
    }
  }
  uint64_t n_Expected = m_n_BlockSpaceStart;
  while (!ao_Heap.empty())
  {
    const st_Entry so_Entry = ao_Heap.top();
    ao_Heap.pop();
    if (so_Entry.n_Offset != n_Expected || n_Expected % std::min(so_Entry.n_Size, sn_PageSize) != 0 ||
        n_Expected + so_Entry.n_Size > n_End)
      return false;
    if (so_Entry.b_Used)
    {
      const uint32_t n_Link = sn_Load32(m_pco_Data->pv_Read(so_Entry.n_Offset) + sn_ListLink);
      if (n_Link % so_Entry.n_Size != 0)
        return false;
      if (n_Link != 0)
        ao_Heap.push({n_Link, so_Entry.n_Size, true});
    }
    n_Expected += so_Entry.n_Size;
  }
  return n_Expected == n_End;
}

bool CT_MatrixImp::b_VerifyRows() noexcept
{
  try
  {
    // The widths of the lists each row is in, from one walk of every list.
    std::vector<uint32_t> an_Widths(size_t{m_n_Rows} + 1);
    for (uint32_t n_Column = 0; n_Column < m_n_Columns; ++n_Column)
    {
      const uint32_t n_First = n_GetListStart(n_Column);
      if (n_First == 0)
        continue;
      st_ColumnCursor so_Cursor;
      n_OpenCursor(so_Cursor, n_First, 0, 0);
      for (uint32_t n = 0; n < so_Cursor.n_Count; ++n)
      {
        const uint32_t n_Row = n_NextRow(so_Cursor);
        if (n_Row == 0 || n_Row > m_n_Rows)
          return false;
        an_Widths[n_Row] += so_Cursor.n_Width;
      }
    }
    std::vector<uint8_t> ab_Record(m_n_UserRecordSize);
    for (uint32_t n_Row = 1; n_Row <= m_n_Rows; ++n_Row)
    {
      uint32_t n_WeightSum = 0;
      v_ReadRowRecord(n_Row, &n_WeightSum, ab_Record.data());
      const bool b_Deleted =
        m_n_UserRecordSize != 0 && std::all_of(ab_Record.begin(), ab_Record.end(), [](uint8_t b) { return b == 0xFF; });
      // A deleted row is in no list; a live one is in some, with their
      // widths as its weight (a zeroed or missing page fails here).
      if (b_Deleted ? an_Widths[n_Row] != 0 : an_Widths[n_Row] == 0 || an_Widths[n_Row] != n_WeightSum)
        return false;
    }
    return true;
  }
  catch (const CT_ExcBase&)
  {
    return false;
  }
  catch (const std::bad_alloc&)
  {
    return false;
  }
}
