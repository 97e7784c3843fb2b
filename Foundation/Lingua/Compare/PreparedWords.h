// CT_PreparedWords: the words token diff compares, each prepared for word
// compare once (its stem, the length of a known prefix, the folded forms and
// the character masks) and kept by text from one diff to the next: scoring
// many candidates against one query meets the same words again and again.
//
// A word is found by its text and a hash of the text the caller has already
// worked out (token diff hashes every token's text to tell unequal tokens
// apart), in an open-addressed table of indexes into a store whose entries
// stay where they are while the words are in use. A word is kept once
// prepared with the tools and once without (alphanumerics and unknown tokens
// are compared without them).
//
// v_Begin starts a diff: it forgets every word when the tools are other
// tools, or when more than sn_MaxWords words are kept (the store's strings
// keep their storage for the words that follow). Words found during one diff
// stay valid until the next v_Begin. One object per thread; never fails but
// allocation.
#pragma once

#include "Foundation/Lingua/Compare/WordCompare.h"
#include "Foundation/Lingua/LinguaExport.h"

#include <cstdint>
#include <memory>
#include <vector>

class CT_UString;
class CT_WordTools;

class QLX_LINGUA_API CT_PreparedWords
{
public:
  static constexpr size_t sn_MaxWords = 4096;
  static constexpr size_t sn_FirstSlots = 256;  // a power of two

  void v_Begin(const CT_WordTools* pcco_Tools);
  // The word prepared with the tools given to v_Begin (b_WithTools), or
  // without any. n_Hash is the caller's hash of the text: equal texts must
  // have equal hashes.
  const CT_WordCompare::st_Prepared& cso_Get(const CT_UString* pcco_Text, uint32_t n_Hash, bool b_WithTools);

private:
  struct st_Word
  {
    CT_WordCompare::st_Prepared so;
    uint32_t n_Key = 0;
    bool b_WithTools = false;
  };

  static uint32_t sn_Key(uint32_t n_Hash, bool b_WithTools) { return b_WithTools ? n_Hash ^ 0x9E3779B9u : n_Hash; }
  // The first slot to look at: the key's bits mixed into the high half, taken from there.
  size_t n_Home(uint32_t n_Key) const
  {
    return static_cast<size_t>((n_Key * uint64_t{0x9E3779B97F4A7C15u}) >> 32) & (m_an_Slots.size() - 1);
  }
  void v_Grow();

  const CT_WordTools* m_pcco_Tools = nullptr;
  uint64_t m_n_ToolsSerial = 0;  // of the tools the kept words were prepared with
  // The store in blocks that never move: the first m_n_Used entries hold words.
  static constexpr size_t sn_BlockBits = 8;
  st_Word& so_At(size_t n) { return m_apo_Blocks[n >> sn_BlockBits][n & ((size_t{1} << sn_BlockBits) - 1)]; }
  std::vector<std::unique_ptr<st_Word[]>> m_apo_Blocks;
  size_t m_n_Used = 0;
  // A slot holds the word's key in its high half and 1 + its index into the
  // store in its low half; 0 for an empty slot.
  std::vector<uint64_t> m_an_Slots;
};
