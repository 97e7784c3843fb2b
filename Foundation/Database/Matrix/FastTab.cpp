// The block decoders: one routine per code width.
//
// Narrow widths (2 and 3), where a byte holds up to two whole codes, go by
// table: the table of width w has a row for each number of value bits
// pending when a byte begins (0 to w) and an entry for each byte value. An
// entry says what the byte does: whether it finishes the code carried in
// (and which value bits it adds to it), which whole codes inside it give
// rows (at most two, since a code takes w + 1 >= 3 bits), how far the base
// advances, and what is left pending for the next byte. The entries are made by reading the byte
// bit by bit exactly as the stream is defined, so decoding by the table
// equals decoding bit by bit. Wider codes go by 64-bit words, a step per
// code (see sn_WordWidth).
#include "Foundation/Database/Matrix/FastTab.h"

#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Database/Matrix/MatrixFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

using namespace MatrixFormat;

namespace KVTMatrix
{
namespace
{
// Every field fits a byte for the widths decoded by table (at most 3): a
// whole byte of advances adds 8 x 7, a row lies below 8 x 7 + 8.
struct st_Step
{
  uint8_t n_BaseAdd;    // advance of the base over the whole byte
  uint8_t an_Row[2];    // rows of whole codes in the byte, from the base at the byte's start
  uint8_t n_Carry;      // value bits the byte adds to the code carried in
  uint8_t n_Partial;    // value bits of a code left unfinished at the byte's end
  uint8_t n_Rows;       // entries of an_Row that are rows
  uint8_t n_CarryDone;  // 1: the byte finishes the code carried in
  uint8_t n_Pending;    // value bits still missing after the byte
};
static_assert(sizeof(st_Step) == 8);

template <unsigned W>
struct st_Table
{
  st_Step aso_Step[W + 1][256];
};

template <unsigned W>
constexpr st_Table<W> so_MakeTable()
{
  static_assert(W <= 3, "a byte's advances and rows must fit the entry's bytes");
  constexpr uint32_t n_Advance = (uint32_t(1) << W) - 1;
  st_Table<W> so_Table{};
  for (unsigned n_Pending = 0; n_Pending <= W; ++n_Pending)
    for (unsigned n_Byte = 0; n_Byte < 256; ++n_Byte)
    {
      st_Step& so = so_Table.aso_Step[n_Pending][n_Byte];
      unsigned n_Bit = 0;
      if (n_Pending != 0)
      {
        // The code carried in takes the byte's first bits, above the value
        // bits it already has.
        so.n_Carry = static_cast<uint8_t>((n_Byte & ((1u << n_Pending) - 1)) << (W - n_Pending));
        so.n_CarryDone = 1;
        n_Bit = n_Pending;
      }
      // Codes starting inside the byte.
      uint32_t n_Base = 0;
      while (n_Bit < 8)
      {
        if ((n_Byte >> n_Bit & 1) == 0)
        {
          n_Base += n_Advance;
          ++n_Bit;
          continue;
        }
        ++n_Bit;
        const unsigned n_Here = 8 - n_Bit < W ? 8 - n_Bit : W;
        const uint32_t n_Value = (n_Byte >> n_Bit) & ((1u << n_Here) - 1);
        n_Bit += n_Here;
        if (n_Here < W)
        {
          so.n_Partial = static_cast<uint8_t>(n_Value);
          so.n_Pending = static_cast<uint8_t>(W - n_Here);
          break;
        }
        if (n_Value != 0)
          so.an_Row[so.n_Rows++] = static_cast<uint8_t>(n_Base + n_Value - 1);
      }
      so.n_BaseAdd = static_cast<uint8_t>(n_Base);
    }
  return so_Table;
}

template <unsigned W>
constexpr st_Table<W> sso_Table = so_MakeTable<W>();

// From this width on a code never shares a byte with another whole one, and
// the byte tables lose to reading whole codes from 64-bit words: a step per
// code, the position advanced by a constant for a posting.
constexpr unsigned sn_WordWidth = 4;

// A list of width 2 whose stream starts 1 0 1 1 1 1 0 0 (byte 0x3D) gives
// rows 1 and 2 and advances the base by 3 twice.
static_assert(sso_Table<2>.aso_Step[0][0x3D].n_Rows == 2 && sso_Table<2>.aso_Step[0][0x3D].an_Row[0] == 1 &&
              sso_Table<2>.aso_Step[0][0x3D].an_Row[1] == 2 && sso_Table<2>.aso_Step[0][0x3D].n_BaseAdd == 6);
static_assert(sso_Table<2>.aso_Step[0][0].n_BaseAdd == 24);

template <unsigned W>
class CT_FastTabRefill final : public ct_FastTab
{
public:
  CT_FastTabRefill(uint32_t n_BlockBytes, uint32_t n_SpaceStart, uint32_t n_SpaceEnd)
    : ct_FastTab(W, n_BlockBytes, n_SpaceStart, n_SpaceEnd)
  {
  }

protected:
  void v_Refill(const uint8_t* pcb_First, const uint8_t* pcb_End) override
  {
    if constexpr (W >= sn_WordWidth)
      v_RefillByWords(pcb_First, pcb_End);
    else
      v_RefillByBytes(pcb_First, pcb_End);
  }

private:
  void v_RefillByBytes(const uint8_t* pcb_First, const uint8_t* pcb_End)
  {
    const auto& aso_Step = sso_Table<W>.aso_Step;
    uint32_t* pn_Out = m_pn_Rows.get() + m_n_End;
    uint32_t n_Base = m_n_Base;
    uint32_t n_Partial = m_n_Partial;
    uint32_t n_Pending = m_n_Pending;
    for (const uint8_t* pcb = pcb_First; pcb != pcb_End; ++pcb)
    {
      const st_Step& so = aso_Step[n_Pending][*pcb];
      // Every candidate row is stored; only the real ones are kept.
      const uint32_t n_Value = n_Partial + so.n_Carry;
      *pn_Out = n_Base + n_Value - 1;
      pn_Out += so.n_CarryDone & static_cast<uint32_t>(n_Value != 0);
      pn_Out[0] = n_Base + so.an_Row[0];
      pn_Out[1] = n_Base + so.an_Row[1];
      pn_Out += so.n_Rows;
      n_Partial = so.n_Partial;
      n_Pending = so.n_Pending;
      n_Base += so.n_BaseAdd;
    }
    m_n_End = static_cast<uint32_t>(pn_Out - m_pn_Rows.get());
    m_n_Base = n_Base;
    m_n_Partial = n_Partial;
    m_n_Pending = n_Pending;
  }

  // 64 bits of the padded copy from bit n_Bit on; at least 57 of them real
  // stream bits or padding zeros.
  static uint64_t sn_BitsAt(const uint8_t* pcb, uint64_t n_Bit)
  {
    uint64_t n;
    std::memcpy(&n, pcb + n_Bit / 8, 8);
    return n >> (n_Bit % 8);
  }

  void v_RefillByWords(const uint8_t* pcb_First, const uint8_t* pcb_End)
  {
    constexpr uint32_t n_Advance = (uint32_t(1) << W) - 1;
    const size_t n_Bytes = static_cast<size_t>(pcb_End - pcb_First);
    // A copy with eight zero bytes behind it, so that every word read stays
    // inside it.
    std::memcpy(m_ab_Padded, pcb_First, n_Bytes);
    std::memset(m_ab_Padded + n_Bytes, 0, 8);
    const uint8_t* pcb = m_ab_Padded;
    const uint64_t n_Bits = uint64_t(n_Bytes) * 8;
    uint32_t* pn_Out = m_pn_Rows.get() + m_n_End;
    uint32_t n_Base = m_n_Base;
    uint64_t n_Bit = 0;
    if (m_n_Pending != 0)
    {
      // The code carried in from the previous block.
      const uint64_t n_Take = std::min<uint64_t>(m_n_Pending, n_Bits);
      m_n_Partial |= static_cast<uint32_t>(sn_BitsAt(pcb, 0) & ((uint64_t(1) << n_Take) - 1)) << (W - m_n_Pending);
      m_n_Pending -= static_cast<uint32_t>(n_Take);
      n_Bit = n_Take;
      if (m_n_Pending == 0)
      {
        *pn_Out = n_Base + m_n_Partial - 1;
        pn_Out += m_n_Partial != 0;
        m_n_Partial = 0;
      }
    }
    // Whole codes, one per step (a posting, or a run of advances), as many
    // from one word as lie whole in its first 57 bits and in the block.
    while (n_Bit + W + 1 <= n_Bits)
    {
      uint64_t n_Word = sn_BitsAt(pcb, n_Bit);
      const uint64_t n_Limit = std::min<uint64_t>(57, n_Bits - n_Bit);
      uint64_t n_Used = 0;
      while (n_Used + W + 1 <= n_Limit)
      {
        if ((n_Word & 1) != 0)
        {
          const uint32_t n_Value = static_cast<uint32_t>(n_Word >> 1) & n_Advance;
          *pn_Out = n_Base + n_Value - 1;
          pn_Out += n_Value != 0;
          n_Word >>= W + 1;
          n_Used += W + 1;
        }
        else
        {
          const uint64_t n_Zeros = std::min<uint64_t>(n_Word != 0 ? std::countr_zero(n_Word) : 64, n_Limit - n_Used);
          n_Base += static_cast<uint32_t>(n_Zeros) * n_Advance;
          n_Word >>= n_Zeros;
          n_Used += n_Zeros;
        }
      }
      n_Bit += n_Used;
    }
    // The block's last bits: advances, and perhaps a code the next block ends.
    while (m_n_Pending == 0 && n_Bit < n_Bits)
    {
      const uint64_t n_Word = sn_BitsAt(pcb, n_Bit++);
      if ((n_Word & 1) == 0)
      {
        n_Base += n_Advance;
        continue;
      }
      const uint64_t n_Have = n_Bits - n_Bit;
      m_n_Partial = static_cast<uint32_t>((n_Word >> 1) & ((uint64_t(1) << n_Have) - 1));
      m_n_Pending = static_cast<uint32_t>(W - n_Have);
      n_Bit = n_Bits;
    }
    m_n_End = static_cast<uint32_t>(pn_Out - m_pn_Rows.get());
    m_n_Base = n_Base;
  }

  // Room for a whole block and the padding of v_RefillByWords.
  uint8_t m_ab_Padded[W >= sn_WordWidth ? sn_PageSize + 8 : 1];
};

using pfn_Make = std::unique_ptr<ct_FastTab> (*)(uint32_t, uint32_t, uint32_t);

template <unsigned W>
std::unique_ptr<ct_FastTab> spco_Make(uint32_t n_BlockBytes, uint32_t n_SpaceStart, uint32_t n_SpaceEnd)
{
  return std::make_unique<CT_FastTabRefill<W>>(n_BlockBytes, n_SpaceStart, n_SpaceEnd);
}

template <size_t... N>
constexpr std::array<pfn_Make, sizeof...(N)> sao_MakeAll(std::index_sequence<N...>)
{
  return {&spco_Make<unsigned(N) + sn_MinWidth>...};
}

constexpr auto sapfn_Make = sao_MakeAll(std::make_index_sequence<sn_MaxWidth - sn_MinWidth + 1>());

uint32_t sn_Load32(const uint8_t* pcb)
{
  uint32_t n;
  std::memcpy(&n, pcb, 4);
  return n;
}

void sv_CheckBlock(uint32_t n_Offset, uint32_t n_Bytes, uint32_t n_SpaceStart, uint32_t n_SpaceEnd)
{
  if (n_Offset % n_Bytes != 0 || n_Offset < n_SpaceStart || uint64_t(n_Offset) + n_Bytes > n_SpaceEnd)
    sv_ThrowMatrix(CT_ExcBase::sn_Corrupt);
}
}  // namespace

ct_FastTab::ct_FastTab(unsigned n_Width, uint32_t n_BlockBytes, uint32_t n_SpaceStart, uint32_t n_SpaceEnd)
  // Room for the most rows a block can give (a row takes w + 1 bits), and
  // two for the candidate rows every byte stores past the last real one.
  : m_pn_Rows(new uint32_t[n_BlockBytes * 8 / n_Width + 3]), m_n_BlockBytes(n_BlockBytes), m_n_SpaceStart(n_SpaceStart),
    m_n_SpaceEnd(n_SpaceEnd), m_n_Width(static_cast<uint16_t>(n_Width))
{
}

ct_FastTab::~ct_FastTab() = default;

void ct_FastTab::v_TakeLink(const uint8_t* pcb_Block)
{
  const uint32_t n_Next = sn_Load32(pcb_Block + sn_ListLink);
  if (n_Next != 0)
  {
    sv_CheckBlock(n_Next, m_n_BlockBytes, m_n_SpaceStart, m_n_SpaceEnd);
    // A chain longer than the data holds blocks has a cycle.
    if (m_n_BlocksLeft == 0)
      sv_ThrowMatrix(CT_ExcBase::sn_Corrupt);
    --m_n_BlocksLeft;
  }
  m_n_NextBlock = n_Next;
}

bool ct_FastTab::b_NextBlock(CT_Cache& o_Data)
{
  if (m_n_NextBlock == 0)
    return false;
  // A block lies inside one cache page: one pointer serves the whole block.
  const uint8_t* pcb_Block = o_Data.pv_Read(m_n_NextBlock);
  v_TakeLink(pcb_Block);
  m_n_Read = 0;
  m_n_End = 0;
  v_Refill(pcb_Block + sn_NextCodeBit / 8, pcb_Block + m_n_BlockBytes);
  return true;
}

std::unique_ptr<ct_FastTab> pco_CreateFastTab(CT_Cache& o_Data, uint32_t n_FirstBlock, uint32_t n_SpaceStart,
                                              uint32_t n_SpaceEnd)
{
  constexpr uint32_t n_SmallestBlock = uint32_t(1) << (sn_MinBlockCode - 3);
  sv_CheckBlock(n_FirstBlock, n_SmallestBlock, n_SpaceStart, n_SpaceEnd);
  const uint64_t n_DataEnd = sn_DataEnd(n_SpaceEnd, o_Data.vn_GetSize());
  const uint8_t* pcb_Block = o_Data.pv_Read(n_FirstBlock);
  const unsigned n_Code = pcb_Block[sn_ListBlockCode];
  const unsigned n_Width = pcb_Block[sn_ListWidth];
  if (n_Width < sn_MinWidth || n_Width > sn_MaxWidth || n_Code < sn_MinBlockCode || n_Code > sn_MaxBlockCode)
    sv_ThrowMatrix(CT_ExcBase::sn_Corrupt);
  const uint32_t n_BlockBytes = uint32_t(1) << (n_Code - 3);
  sv_CheckBlock(n_FirstBlock, n_BlockBytes, n_SpaceStart, n_SpaceEnd);
  std::unique_ptr<ct_FastTab> pco_Tab = sapfn_Make[n_Width - sn_MinWidth](n_BlockBytes, n_SpaceStart, n_SpaceEnd);
  pco_Tab->m_n_BlocksLeft = static_cast<uint32_t>(sn_MaxLinks(n_SpaceStart, n_DataEnd, n_BlockBytes));
  pco_Tab->m_n_Remaining = sn_Load32(pcb_Block + sn_ListCount);
  pco_Tab->v_TakeLink(pcb_Block);
  pco_Tab->v_Refill(pcb_Block + sn_ListHeaderSize, pcb_Block + n_BlockBytes);
  return pco_Tab;
}
}  // namespace KVTMatrix
