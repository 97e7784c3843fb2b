// CT_PositionIndex: the look-up index behind the string maps (internal; not
// exported).
//
// The maps keep their entries in a dense array (positions 1..count) and find
// them through this index: an open-addressing table of (hash, position)
// slots with linear probing, a power-of-two slot count and a load of at
// most one half. For each distinct key it holds the *first* position that
// has it, so a map with repeated keys answers with the earliest entry.
// The index never sees a key: the caller gives the key's hash and a test
// "does the entry at this position hold the key?".
//
// Costs: n_Find and n_Add O(1) on average (n_Add amortised: the table
// doubles and rehashes from the stored hashes, no key is read again).
// There is no removal: a map that removes or renumbers entries clears the
// index and adds every entry again in position order (O(count)).
// Allocation failure ends the process, as for CT_VoidHashTable.
// Thread-safety: const members may run on several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CT_PositionIndex
{
public:
  // The first position whose entry holds the key, 0 when none does.
  template <class F>
  uint32_t n_Find(uint32_t n_Hash, F&& f_Holds) const
  {
    if (m_ao_Slots.empty())
      return 0;
    const size_t n_Mask = m_ao_Slots.size() - 1;
    for (size_t n = n_Hash & n_Mask;; n = (n + 1) & n_Mask)
    {
      const st_Slot& o_Slot = m_ao_Slots[n];
      if (o_Slot.n_Position == 0)
        return 0;
      if (o_Slot.n_Hash == n_Hash && f_Holds(o_Slot.n_Position))
        return o_Slot.n_Position;
    }
  }

  // Records n_Position for the key unless an earlier position holds it
  // already; returns the key's first position either way.
  template <class F>
  uint32_t n_Add(uint32_t n_Hash, uint32_t n_Position, F&& f_Holds)
  {
    if (2 * (m_n_Used + 1) > m_ao_Slots.size())
      v_Grow();
    const size_t n_Mask = m_ao_Slots.size() - 1;
    for (size_t n = n_Hash & n_Mask;; n = (n + 1) & n_Mask)
    {
      st_Slot& o_Slot = m_ao_Slots[n];
      if (o_Slot.n_Position == 0)
      {
        o_Slot = {n_Hash, n_Position};
        ++m_n_Used;
        return n_Position;
      }
      if (o_Slot.n_Hash == n_Hash && f_Holds(o_Slot.n_Position))
        return o_Slot.n_Position;
    }
  }

  // Checks the index against the n_Count entries it serves, given the hash
  // of the entry at a position and a test whether two positions hold the
  // same key: a power-of-two table at most half full whose used count is
  // right; every slot names a position 1..n_Count with that entry's hash and
  // is reached from its home slot without crossing a free slot; and every
  // entry's key is found at a position no later than its own, so the index
  // answers with the first. O(count) on average.
  template <class H, class S>
  bool b_IsValid(uint32_t n_Count, H&& f_HashAt, S&& f_SameKey) const
  {
    const size_t n_Size = m_ao_Slots.size();
    if ((n_Size & (n_Size - 1)) != 0 || 2 * m_n_Used > n_Size)
      return false;
    size_t n_Used = 0;
    for (size_t n = 0; n < n_Size; ++n)
    {
      const st_Slot& o_Slot = m_ao_Slots[n];
      if (o_Slot.n_Position == 0)
        continue;
      ++n_Used;
      if (o_Slot.n_Position > n_Count || o_Slot.n_Hash != f_HashAt(o_Slot.n_Position))
        return false;
      for (size_t k = o_Slot.n_Hash & (n_Size - 1); k != n; k = (k + 1) & (n_Size - 1))
        if (m_ao_Slots[k].n_Position == 0)
          return false;
    }
    if (n_Used != m_n_Used)
      return false;
    for (uint32_t n_Position = 1; n_Position <= n_Count; ++n_Position)
    {
      const uint32_t n_Found = n_Find(f_HashAt(n_Position), [&](uint32_t n) { return f_SameKey(n, n_Position); });
      if (n_Found == 0 || n_Found > n_Position)
        return false;
    }
    return true;
  }

  // Forgets every position; the table keeps its size.
  void v_Clear()
  {
    m_ao_Slots.assign(m_ao_Slots.size(), st_Slot{});
    m_n_Used = 0;
  }

private:
  struct st_Slot
  {
    uint32_t n_Hash = 0;
    uint32_t n_Position = 0;  // 0: free
  };

  void v_Grow()
  {
    std::vector<st_Slot> ao_Old(m_ao_Slots.empty() ? 16 : 2 * m_ao_Slots.size());
    ao_Old.swap(m_ao_Slots);
    const size_t n_Mask = m_ao_Slots.size() - 1;
    for (const st_Slot& o_Slot : ao_Old)
    {
      if (o_Slot.n_Position == 0)
        continue;
      size_t n = o_Slot.n_Hash & n_Mask;
      while (m_ao_Slots[n].n_Position != 0)
        n = (n + 1) & n_Mask;
      m_ao_Slots[n] = o_Slot;
    }
  }

  std::vector<st_Slot> m_ao_Slots;
  size_t m_n_Used = 0;
};
