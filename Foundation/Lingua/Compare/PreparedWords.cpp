/*
 * Keeps prepared words and pair scores in two open-addressed tables with linear probing, so that a
 * word or pair met again costs only a lookup. v_Begin must run first, because it makes the word
 * table that n_Find probes. n_Find turns a text into a number, and n_Score takes two such numbers.
 * Pair keys are built from these numbers, so forgetting the words also forgets the pairs, while
 * the pairs can be dropped alone.
 */
#include "Foundation/Lingua/Compare/PreparedWords.h"

#include "Foundation/Lingua/Compare/WordTools.h"
#include "Platform/Basis/Strings/String.h"

#include <cstring>
#include <string_view>
#include <utility>

void CT_PreparedWords::v_Begin(const CT_WordTools* pcco_Tools)
{
  m_pcco_Tools = pcco_Tools;
  const uint64_t n_Serial = pcco_Tools ? pcco_Tools->n_GetSerial() : 0;
  // The word limit is tested only here, so a diff may pass it without losing words in use. Null
  // tools have serial 0, which is also the initial value, so the empty table is what makes the
  // first call go on.
  if (n_Serial == m_n_ToolsSerial && m_n_Used <= sn_MaxWords && !m_an_Slots.empty())
    return;
  m_n_ToolsSerial = n_Serial;
  m_n_Used = 0;
  // A diff meets tens of words: the table starts small and grows with them.
  m_an_Slots.assign(sn_FirstSlots, 0);
  v_ForgetPairs();
}

void CT_PreparedWords::v_ForgetPairs()
{
  // The table is made when the first pair is kept: many diffs score no
  // pair of words with characters in common.
  m_an_Pairs.clear();
  m_an_PairScores.clear();
  m_n_Pairs = 0;
}

unsigned CT_PreparedWords::n_Score(uint32_t n_Word1, uint32_t n_Word2)
{
  const CT_WordCompare::st_Prepared& cso_1 = cso_At(n_Word1);
  const CT_WordCompare::st_Prepared& cso_2 = cso_At(n_Word2);
  if (CT_WordCompare::sb_Disjoint(cso_1, cso_2))
    return CT_WordCompare::sn_Diff(cso_1, cso_2);
  if (m_n_Pairs >= sn_MaxPairs)
    v_ForgetPairs();
  if (m_an_Pairs.empty())
  {
    m_an_Pairs.assign(sn_FirstSlots, 0);
    m_an_PairScores.assign(sn_FirstSlots, 0);
  }
  // Adding 1 to both numbers keeps the key from being 0, the mark of an empty slot: words 0 and 4
  // give 1 and 5. The order counts, so the swapped pair has its own entry.
  const uint64_t n_Pair = (uint64_t{n_Word1} + 1) << 32 | (uint64_t{n_Word2} + 1);
  size_t n_Mask = m_an_Pairs.size() - 1;
  size_t n_Slot = sn_PairHome(n_Pair, n_Mask);
  for (; m_an_Pairs[n_Slot] != 0; n_Slot = (n_Slot + 1) & n_Mask)
    if (m_an_Pairs[n_Slot] == n_Pair)
      return m_an_PairScores[n_Slot];
  const unsigned n_Score = CT_WordCompare::sn_Diff(cso_1, cso_2);
  m_an_Pairs[n_Slot] = n_Pair;
  m_an_PairScores[n_Slot] = static_cast<uint8_t>(n_Score);
  // With 256 slots the 129th pair doubles the table. The slots left empty are also what ends the
  // probing loops.
  if (2 * ++m_n_Pairs > m_an_Pairs.size())
  {
    // Twice the slots, every pair placed again.
    std::vector<uint64_t> an_Pairs(2 * m_an_Pairs.size(), 0);
    std::vector<uint8_t> an_Scores(an_Pairs.size(), 0);
    n_Mask = an_Pairs.size() - 1;
    for (size_t n = 0; n < m_an_Pairs.size(); ++n)
    {
      const uint64_t n_Kept = m_an_Pairs[n];
      if (n_Kept == 0)
        continue;
      size_t n_To = sn_PairHome(n_Kept, n_Mask);
      while (an_Pairs[n_To] != 0)
        n_To = (n_To + 1) & n_Mask;
      an_Pairs[n_To] = n_Kept;
      an_Scores[n_To] = m_an_PairScores[n];
    }
    m_an_Pairs = std::move(an_Pairs);
    m_an_PairScores = std::move(an_Scores);
  }
  return n_Score;
}

uint32_t CT_PreparedWords::n_Find(const CT_UString* pcco_Text, uint32_t n_Hash, bool b_WithTools)
{
  const uint32_t n_Key = sn_Key(n_Hash, b_WithTools);
  const std::u16string_view o_Text = pcco_Text->o_GetText();
  const size_t n_Mask = m_an_Slots.size() - 1;
  size_t n_Slot = n_Home(n_Key);
  for (; m_an_Slots[n_Slot] != 0; n_Slot = (n_Slot + 1) & n_Mask)
  {
    // The key is compared first, so the store is read only for likely matches. Equal keys do not
    // prove equal texts, hence the full comparison below.
    if (m_an_Slots[n_Slot] >> 32 != n_Key)
      continue;
    st_Word& so = so_At((m_an_Slots[n_Slot] & 0xFFFFFFFFu) - 1);
    const std::u16string& o_Word = so.so.o_Word;
    if (so.b_WithTools == b_WithTools && o_Word.size() == o_Text.size() &&
        std::memcmp(o_Word.data(), o_Text.data(), o_Text.size() * sizeof(char16_t)) == 0)
      return static_cast<uint32_t>((m_an_Slots[n_Slot] & 0xFFFFFFFFu) - 1);
  }
  // A block holds 256 words, so word 256 needs a second one. After v_Begin has reset the count,
  // the existing blocks are filled again.
  if ((m_n_Used >> sn_BlockBits) == m_apo_Blocks.size())
    m_apo_Blocks.push_back(std::make_unique<st_Word[]>(size_t{1} << sn_BlockBits));
  const uint32_t n_Word = static_cast<uint32_t>(m_n_Used++);
  st_Word& so = so_At(n_Word);
  so.n_Key = n_Key;
  so.b_WithTools = b_WithTools;
  CT_WordCompare::sv_Prepare(pcco_Text, b_WithTools ? m_pcco_Tools : nullptr, &so.so);
  m_an_Slots[n_Slot] = uint64_t{n_Key} << 32 | m_n_Used;
  // At most half the slots in use keeps the probes short.
  if (2 * m_n_Used > m_an_Slots.size())
    v_Grow();
  return n_Word;
}

// Home slots depend on the table's size, so each word is placed anew from its stored key. Word
// numbers do not change, and n_Find can still return the one it has just given.
void CT_PreparedWords::v_Grow()
{
  m_an_Slots.assign(2 * m_an_Slots.size(), 0);
  const size_t n_Mask = m_an_Slots.size() - 1;
  for (size_t n = 0; n < m_n_Used; ++n)
  {
    const uint32_t n_Key = so_At(n).n_Key;
    size_t n_Slot = n_Home(n_Key);
    while (m_an_Slots[n_Slot] != 0)
      n_Slot = (n_Slot + 1) & n_Mask;
    m_an_Slots[n_Slot] = uint64_t{n_Key} << 32 | (n + 1);
  }
}
