/*
 * Keeps a fixed number of bits in 32-bit words held by a shared buffer, and walks the set ones in
 * rising order. Changes go through the writable pointer, which makes shared words private, so
 * several operations first check whether anything would change. Complement and union mask off the
 * bits above the size afterwards; counting, the empty test, comparison and the iterator read whole
 * words and depend on that.
 */
#include "Foundation/Lingua/FSA/BitSet.h"

#include <bit>
#include <cstring>

CT_BitSet::CT_BitSet(unsigned n_Bits) : m_o_Words(32)
{
  v_SetSize(n_Bits);
}

void CT_BitSet::v_Set(const CT_BitSet* pcco_Other)
{
  if (!pcco_Other || pcco_Other == this)
    return;
  *this = *pcco_Other;
}

void CT_BitSet::v_SetSize(unsigned n_Bits)
{
  if (n_Bits == 0)
    n_Bits = sn_DefaultBits;
  // Rounds up without adding 31 first, which could overflow: 40 bits give 1 + 1 = 2 words, 8
  // bytes.
  const unsigned n_Words = n_Bits / 32 + (n_Bits % 32 != 0 ? 1 : 0);
  m_o_Words.v_Clear();
  m_o_Words.v_SetSize(n_Words * 4);
  if (m_o_Words.n_GetSize() != n_Words * 4)
    n_Bits = 0;  // out of memory (error 8 pending): an empty set of no bits
  const unsigned n_Kept = n_Bits == 0 ? 0 : n_Words;
  m_n_Bits = n_Bits;
  m_n_Words = n_Kept;
  m_n_Bytes = n_Kept * 4;
}

void CT_BitSet::v_Clear()
{
  if (m_n_Bytes != 0 && !b_IsEmpty())
    std::memset(pn_GetWritable(), 0, m_n_Bytes);
}

void CT_BitSet::v_SetBit(unsigned n_Bit)
{
  if (n_Bit >= m_n_Bits || b_TestBit(n_Bit))
    return;
  if (uint32_t* pn = pn_GetWritable())
    pn[n_Bit >> 5] |= 1u << (n_Bit & 31);
}

void CT_BitSet::v_ClearBit(unsigned n_Bit)
{
  if (!b_TestBit(n_Bit))
    return;
  if (uint32_t* pn = pn_GetWritable())
    pn[n_Bit >> 5] &= ~(1u << (n_Bit & 31));
}

void CT_BitSet::v_MaskTail()
{
  // A size of 40 leaves 8 bits in the last word, mask 0xFF; a multiple of 32 has no tail to mask.
  if (m_n_Bits % 32 != 0)
    if (uint32_t* pn = pn_GetWritable())
      pn[m_n_Words - 1] &= (1u << (m_n_Bits % 32)) - 1;
}

void CT_BitSet::v_Complement()
{
  uint32_t* pn = pn_GetWritable();
  if (!pn)
    return;
  for (unsigned n = 0; n < m_n_Words; ++n)
    pn[n] = ~pn[n];
  v_MaskTail();
}

void CT_BitSet::v_Complement(const CT_BitSet* pcco_Other)
{
  v_Set(pcco_Other);
  v_Complement();
}

void CT_BitSet::v_Or(const CT_BitSet* pcco_Other)
{
  if (!pcco_Other || pcco_Other->b_IsEmpty())
    return;
  uint32_t* pn = pn_GetWritable();
  if (!pn)
    return;
  // Fetched after the writable pointer, because the other set may be this one, whose words may
  // just have moved.
  const uint32_t* pcn_Other = pcco_Other->pcn_GetWords();
  const unsigned n_Words = m_n_Words < pcco_Other->m_n_Words ? m_n_Words : pcco_Other->m_n_Words;
  for (unsigned n = 0; n < n_Words; ++n)
    pn[n] |= pcn_Other[n];
  v_MaskTail();
}

void CT_BitSet::v_And(const CT_BitSet* pcco_Other)
{
  if (b_IsEmpty())
    return;
  uint32_t* pn = pn_GetWritable();
  if (!pn)
    return;
  // A null set counts as having no words, so the intersection clears everything. No tail mask is
  // needed afterwards, since AND sets no bits.
  const unsigned n_Common = pcco_Other ? (m_n_Words < pcco_Other->m_n_Words ? m_n_Words : pcco_Other->m_n_Words) : 0;
  for (unsigned n = 0; n < m_n_Words; ++n)
    pn[n] &= n < n_Common ? pcco_Other->pcn_GetWords()[n] : 0u;
}

unsigned CT_BitSet::n_Count() const
{
  const uint32_t* pcn = pcn_GetWords();
  unsigned n_Count = 0;
  for (unsigned n = 0; n < m_n_Words; ++n)
    n_Count += static_cast<unsigned>(std::popcount(pcn[n]));
  return n_Count;
}

bool CT_BitSet::b_IsEmpty() const
{
  const uint32_t* pcn = pcn_GetWords();
  for (unsigned n = 0; n < m_n_Words; ++n)
    if (pcn[n] != 0)
      return false;
  return true;
}

bool CT_BitSet::b_IsEqual(const CT_BitSet* pcco_Other) const
{
  if (!pcco_Other || pcco_Other->m_n_Bits != m_n_Bits)
    return false;
  return m_n_Bytes == 0 || std::memcmp(pcn_GetWords(), pcco_Other->pcn_GetWords(), m_n_Bytes) == 0;
}

unsigned CT_BitSetIterator::n_Next()
{
  if (!m_pcco_Set)
    return sn_End;
  const unsigned n_Words = m_pcco_Set->n_GetWords();
  const uint32_t* pcn = m_pcco_Set->pcn_GetWords();
  while (m_n_Word < n_Words)
  {
    // Drops the bits already passed. m_n_Bit must stay below 32, as a shift by the full width is
    // undefined; that is why bit 31 moves on to the next word.
    const uint32_t n_Left = pcn[m_n_Word] & (~uint32_t{0} << m_n_Bit);
    if (n_Left != 0)
    {
      const unsigned n_Bit = static_cast<unsigned>(std::countr_zero(n_Left));
      const unsigned n_Result = m_n_Word * 32 + n_Bit;
      if (n_Bit == 31)
      {
        m_n_Bit = 0;
        ++m_n_Word;
      }
      else
        m_n_Bit = n_Bit + 1;
      return n_Result;
    }
    m_n_Bit = 0;
    ++m_n_Word;
  }
  return sn_End;
}
