// CT_StringCache: a bounded cache of texts keyed by texts (word -> stem and
// the like), for results that are dear to compute and asked for again and
// again.
//
// Shape: set-associative. CT_StringCache(n_Size, n_Ways) holds at most
// n_Size pairs in n_Size / n_Ways sets of n_Ways slots each (fewer slots
// than n_Size when it does not divide; one set of n_Size slots when n_Ways
// is larger). A word lives only in the set its hash (CT_HashFunction)
// picks; when that set is full, inserting evicts the set's least recently
// used pair (inserted or found longest ago). With n_Ways >= n_Size the cache
// is one fully associative LRU set. (1000, 4) gives 250 sets of 4.
//
// Size 0 turns caching off: look-ups miss and inserts keep nothing. Ways 0
// count as 1.
//
// Costs: qcuz_Lookup and v_Insert O(ways + word length), independent of how
// many pairs are held; v_Set and v_Clear O(slots). The slots are made by
// v_Set (and the constructor), so the memory is bounded from the start.
//
// Ownership: the cache keeps its own copies of words and texts. A text
// handed out by qcuz_Lookup stays valid until the next v_Insert, v_Set or
// v_Clear (look-ups do not move texts).
//
// Thread-safety: none. A look-up updates the recency of what it finds
// (qcuz_Lookup is const so that a const owner can use its cache), so one
// cache is used by one thread at a time even for look-ups.
// Failure: allocation failure ends the process.
#pragma once

#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QLX_BASIS_API CT_StringCache
{
public:
  explicit CT_StringCache(unsigned n_Size = 1000, unsigned n_Ways = 4);

  // Empties the cache and gives it a new shape; size 0 turns it off.
  void v_Set(unsigned n_Size, unsigned n_Ways);
  // Forgets every pair; the shape stays.
  void v_Clear();

  // The size given to v_Set (0: off), the slots that serve it, the pairs held.
  unsigned n_GetSize() const { return m_n_Size; }
  unsigned n_GetWays() const { return m_n_Ways; }
  unsigned n_GetCapacity() const { return static_cast<unsigned>(m_ao_Slots.size()); }
  unsigned n_GetCount() const { return m_n_Count; }

  // The text cached for the word (NUL-terminated), or null on a miss. A
  // null word is the empty word; an 8-bit word is decoded through its page.
  const char16_t* qcuz_Lookup(std::u16string_view o_Word) const;
  const char16_t* qcuz_Lookup(const CT_String* pcco_Word) const;

  // Caches the pair, replacing the text of a word that is held.
  void v_Insert(std::u16string_view o_Word, std::u16string_view o_Text);
  void v_Insert(const CT_String* pcco_Word, const CT_String* pcco_Text);

private:
  struct st_Slot
  {
    uint64_t n_Used = 0;  // recency stamp; 0: free
    uint32_t n_Hash = 0;
    std::u16string o_Word;
    std::u16string o_Text;
  };

  // The slot holding the word in its set, or null.
  st_Slot* pso_Find(std::u16string_view o_Word, uint32_t n_Hash) const;
  st_Slot* pso_Set(uint32_t n_Hash) const;

  unsigned m_n_Size = 0;
  unsigned m_n_Ways = 1;
  unsigned m_n_Sets = 0;
  unsigned m_n_Count = 0;
  mutable uint64_t m_n_Clock = 0;
  mutable std::vector<st_Slot> m_ao_Slots;  // set s at [s * ways, (s + 1) * ways)
};
