// Block decoders of the posting lists: a list read a whole block at a time.
//
// The fast find reads many lists side by side, row by row. Reading the code
// stream bit by bit (CT_MatrixImp::n_NextRow) costs a test per bit; a block
// decoder turns one whole block into an array of row numbers at once, with
// a routine made for the list's code width (a table lookup per byte for the
// narrowest codes, a step per code read from 64-bit words for the others).
//
// Use: pco_CreateFastTab reads the list header and decodes the first block;
// take rows from pn_Begin() to pn_End(), then b_NextBlock(), until it returns
// false or the list's posting count (n_Remaining) has been taken. A decoder
// does not know where the list's append position lies: it decodes every byte
// of the last block, and bits after the append position (a block reserved
// ahead, leftovers of an earlier use) may decode into further rows, so a
// consumer stops after the posting count.
//
// Decoder state (base, a code's pending value bits and the bits read of it)
// carries from byte to byte and from block to block, so a code cut by a
// block end is finished by the next block's bytes.
//
// Checked reads: the header's width (2 to 16) and block code (8 to 14), and
// every link (inside the block space, at a multiple of the block size, no
// more blocks than the space holds) are tested; damage throws CT_ExcBase
// 32002. A decoder holds no pointer into a cache between calls.
// Thread-safety: one thread per decoder.
#pragma once

#include "Foundation/Database/Matrix/Cache.h"

#include <cstdint>
#include <memory>

namespace KVTMatrix
{
class QLX_DATABASE_API ct_FastTab
{
public:
  virtual ~ct_FastTab();
  ct_FastTab(const ct_FastTab&) = delete;
  ct_FastTab& operator=(const ct_FastTab&) = delete;

  // Rows decoded from the current block, ascending; the consumer moves
  // m_n_Read itself (or just walks the range).
  const uint32_t* pn_Begin() const { return m_pn_Rows.get() + m_n_Read; }
  const uint32_t* pn_End() const { return m_pn_Rows.get() + m_n_End; }
  uint32_t n_Available() const { return m_n_End - m_n_Read; }
  void v_Take(uint32_t n_Rows) { m_n_Read += n_Rows; }
  // The posting count of the list header, for the consumer to count down.
  uint32_t& n_Remaining() { return m_n_Remaining; }
  unsigned n_GetWidth() const { return m_n_Width; }

  // The next block of the chain replaces the buffer's rows; false (and
  // nothing changed) on the last block.
  bool b_NextBlock(CT_Cache& o_Data);

protected:
  ct_FastTab(unsigned n_Width, uint32_t n_BlockBytes, uint32_t n_SpaceStart, uint32_t n_SpaceEnd);
  // Decodes pcb_First up to, not including, pcb_End, appending rows at m_n_End.
  virtual void v_Refill(const uint8_t* pcb_First, const uint8_t* pcb_End) = 0;

  std::unique_ptr<uint32_t[]> m_pn_Rows;
  uint32_t m_n_Read = 0;
  uint32_t m_n_End = 0;
  uint32_t m_n_Partial = 0;  // value bits read so far of a cut code
  uint32_t m_n_Base = 0;
  uint32_t m_n_Pending = 0;  // value bits still missing after a 1 bit; 0 at a code boundary

private:
  friend QLX_DATABASE_API std::unique_ptr<ct_FastTab> pco_CreateFastTab(CT_Cache&, uint32_t, uint32_t, uint32_t);
  // Reads the block's link into m_n_NextBlock, checked.
  void v_TakeLink(const uint8_t* pcb_Block);

  uint32_t m_n_Remaining = 0;
  uint32_t m_n_BlockBytes;
  uint32_t m_n_NextBlock = 0;
  uint32_t m_n_SpaceStart;
  uint32_t m_n_SpaceEnd;
  uint32_t m_n_BlocksLeft = 0;  // links that may still be followed (MatrixFormat::sn_MaxLinks)
  uint16_t m_n_Width;
};

// The decoder of the list whose first block is at n_FirstBlock, its first
// block decoded. The block space is [n_SpaceStart, n_SpaceEnd) (the pair's
// block-space start and slot 11).
QLX_DATABASE_API std::unique_ptr<ct_FastTab> pco_CreateFastTab(CT_Cache& o_Data, uint32_t n_FirstBlock,
                                                               uint32_t n_SpaceStart, uint32_t n_SpaceEnd);
}  // namespace KVTMatrix
