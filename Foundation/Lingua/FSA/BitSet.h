// CT_BitSet: a fixed-size set of bits; CT_BitSetIterator walks its set bits.
//
// The automata keep sets of states in bit sets (state s is bit s - 1), and
// the character sets list code units in one of 65536 bits. Bit i is bit
// i mod 32 of word i / 32, least significant first; bits at or above the
// size are always 0. A set made with, or re-sized to, 0 bits has 256.
//
// Copies share the word array (copy construction, assignment, v_Set); the
// first write through either copy, a single bit included, makes its words
// private first, so the other never sees the change.
//
// Costs: a bit O(1) (plus one copy of the words after sharing); clear,
// complement, or, and, count and compare O(words); the iterator's n_Next
// skips zero words whole, so a walk costs O(words + set bits).
// Thread-safety: as CT_Buffer: copies may live on different threads, one set
// is used by one thread at a time. Bit indexes outside the set are ignored by
// writes and read as clear. Allocation failure leaves the sticky error 8.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Platform/Basis/Containers/Buffer.h"

#include <cstdint>

class QLX_LINGUA_API CT_BitSet
{
public:
  static constexpr unsigned sn_DefaultBits = 256;

  explicit CT_BitSet(unsigned n_Bits = 0);
  CT_BitSet(const CT_BitSet& o_Other) = default;
  CT_BitSet& operator=(const CT_BitSet& o_Other) = default;

  // Takes the other set's size and shares its words.
  void v_Set(const CT_BitSet* pcco_Other);
  // New size (0 means 256); every bit clear.
  void v_SetSize(unsigned n_Bits);
  void v_Clear();

  void v_SetBit(unsigned n_Bit);
  void v_ClearBit(unsigned n_Bit);
  bool b_TestBit(unsigned n_Bit) const
  {
    return n_Bit < m_n_Bits && ((pcn_GetWords()[n_Bit >> 5] >> (n_Bit & 31)) & 1u) != 0;
  }

  // Inverts every bit below the size.
  void v_Complement();
  // Becomes a copy of the other set, complemented.
  void v_Complement(const CT_BitSet* pcco_Other);
  // Word-by-word union and intersection with a set of the same size (a
  // larger set's extra bits are not taken; a smaller set counts as 0 beyond
  // its words).
  void v_Or(const CT_BitSet* pcco_Other);
  void v_And(const CT_BitSet* pcco_Other);

  unsigned n_Count() const;
  bool b_IsEmpty() const;
  // Same size and the same bits.
  bool b_IsEqual(const CT_BitSet* pcco_Other) const;

  unsigned n_GetSize() const { return m_n_Bits; }
  unsigned n_GetBytes() const { return m_n_Bytes; }
  unsigned n_GetWords() const { return m_n_Words; }
  const uint32_t* pcn_GetWords() const { return static_cast<const uint32_t*>(m_o_Words.pcv_GetData()); }

private:
  uint32_t* pn_GetWritable() { return static_cast<uint32_t*>(m_o_Words.pv_GetData()); }
  void v_MaskTail();

  unsigned m_n_Bits = 0;
  unsigned m_n_Bytes = 0;  // 4 x m_n_Words
  unsigned m_n_Words = 0;  // ceil(m_n_Bits / 32)
  CT_Buffer m_o_Words;
};

class QLX_LINGUA_API CT_BitSetIterator
{
public:
  static constexpr unsigned sn_End = 0xFFFFFFFFu;

  explicit CT_BitSetIterator(const CT_BitSet* pcco_Set) : m_pcco_Set(pcco_Set) {}

  // The lowest set bit at or after the position, which then moves past it;
  // sn_End when none is left. Reads the live set: bits set ahead of the
  // position are seen.
  unsigned n_Next();
  void v_Set(const CT_BitSet* pcco_Set)
  {
    m_pcco_Set = pcco_Set;
    v_Restart();
  }
  void v_Restart()
  {
    m_n_Word = 0;
    m_n_Bit = 0;
  }

private:
  const CT_BitSet* m_pcco_Set;  // not owned
  unsigned m_n_Word = 0;
  unsigned m_n_Bit = 0;  // 0..31
};
