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
// The word compare scores of pairs of kept words are kept too (n_Score):
// the words of one document segment meet the same words of many stored
// segments, and aligning two words character by character costs far more
// than finding the pair. Pairs without a character in common are scored
// from their masks at once and not kept.
//
// v_Begin starts a diff: it forgets every word and score when the tools are
// other tools, or when more than sn_MaxWords words are kept (the store's
// strings keep their storage for the words that follow); the scores alone
// are forgotten past sn_MaxPairs pairs. Words found during one diff stay
// valid until the next v_Begin. One object per thread; never fails but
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
  static constexpr size_t sn_MaxPairs = 16384;
  static constexpr size_t sn_FirstSlots = 256;  // a power of two

  void v_Begin(const CT_WordTools* pcco_Tools);
  // The word prepared with the tools given to v_Begin (b_WithTools), or
  // without any. n_Hash is the caller's hash of the text: equal texts must
  // have equal hashes.
  const CT_WordCompare::st_Prepared& cso_Get(const CT_UString* pcco_Text, uint32_t n_Hash, bool b_WithTools)
  {
    return cso_At(n_Find(pcco_Text, n_Hash, b_WithTools));
  }
  // The same word by its number, valid until the next v_Begin.
  uint32_t n_Find(const CT_UString* pcco_Text, uint32_t n_Hash, bool b_WithTools);
  const CT_WordCompare::st_Prepared& cso_At(uint32_t n_Word) { return so_At(n_Word).so; }
  // CT_WordCompare::sn_Diff of two words by their numbers.
  unsigned n_Score(uint32_t n_Word1, uint32_t n_Word2);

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
  // The kept scores: a slot holds the pair (1 + the first word's number in
  // the high half, 1 + the second's in the low half; 0 for an empty slot)
  // and its score; at most half the slots are used.
  void v_ForgetPairs();
  static size_t sn_PairHome(uint64_t n_Pair, size_t n_Mask)
  {
    return static_cast<size_t>((n_Pair * uint64_t{0x9E3779B97F4A7C15u}) >> 32) & n_Mask;
  }
  std::vector<uint64_t> m_an_Pairs;
  std::vector<uint8_t> m_an_PairScores;
  size_t m_n_Pairs = 0;
};
