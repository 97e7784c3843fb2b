// CT_RecordTable: the record manager's in-memory table of record ids and
// the file offsets of their put entries.
//
// Record ids are given from 1 upwards and never twice, so while the ids held
// are dense the table is an array indexed by id: 8 bytes per id given so far
// (a deleted id leaves a hole of 8 bytes until the file is rewritten), where
// an ordered map would take about 48 per record. Offset 0 marks a missing
// id (no entry lies at offset 0: the file header does).
//
// The array never has more slots than twice the ids held plus
// sn_DenseSlack: an id that would make it longer turns the table into a
// list of (id, offset) pairs in ascending id order, 16 bytes per id held.
// So its memory follows the ids really stored, whatever id a file names (a
// hostile or damaged file that names an id near 2^32 costs no more than
// the entries it really holds), and the list is never larger than the
// array would be. A table cleared is an array again.
//
// Costs: as an array find, set and erase O(1), n_GetNext walks over the
// holes after the id; as a list find O(log n), set O(1) for a new greatest
// id (ids arrive ascending) and O(n) for any other new id, erase O(1)
// amortised (erased pairs are dropped once they outnumber the ids held).
// n_GetLast O(1) either way.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

class CT_RecordTable
{
  using t_Pair = std::pair<uint32_t, uint64_t>;

  // The first pair whose id is not below n_Id.
  template <class T_Pairs>
  static auto sit_Find(T_Pairs& ao_Pairs, uint32_t n_Id)
  {
    return std::lower_bound(ao_Pairs.begin(), ao_Pairs.end(), n_Id,
                            [](const t_Pair& o, uint32_t n) { return o.first < n; });
  }

public:
  static constexpr size_t sn_DenseSlack = 65536;

  void clear()
  {
    m_ao_Offsets.clear();
    m_ao_Offsets.shrink_to_fit();
    m_ao_Pairs.clear();
    m_ao_Pairs.shrink_to_fit();
    m_b_Pairs = false;
    m_n_Count = 0;
  }
  size_t size() const { return m_n_Count; }
  bool empty() const { return m_n_Count == 0; }
  // The bytes the table holds for its ids.
  size_t n_GetBytes() const
  {
    return m_ao_Offsets.capacity() * sizeof(uint64_t) + m_ao_Pairs.capacity() * sizeof(t_Pair);
  }

  // The offset stored for the id (writable), or null when it has none.
  uint64_t* pn_Find(uint32_t n_Id)
  {
    if (!m_b_Pairs)
      return n_Id < m_ao_Offsets.size() && m_ao_Offsets[n_Id] != 0 ? &m_ao_Offsets[n_Id] : nullptr;
    const auto it = sit_Find(m_ao_Pairs, n_Id);
    return it != m_ao_Pairs.end() && it->first == n_Id && it->second != 0 ? &it->second : nullptr;
  }
  // Stores the id's offset (nonzero), adding the id or replacing its offset.
  void v_Set(uint32_t n_Id, uint64_t n_Offset)
  {
    if (!m_b_Pairs && n_Id >= m_ao_Offsets.size() && !sb_Dense(size_t(n_Id) + 1, m_n_Count + 1))
      v_MakePairs(m_n_Count + 1);
    if (m_b_Pairs)
      return v_SetPair(n_Id, n_Offset);
    if (n_Id >= m_ao_Offsets.size())
    {
      // ids arrive in ascending order: appending is the common case
      if (n_Id > m_ao_Offsets.size())
        m_ao_Offsets.resize(n_Id, 0);
      m_ao_Offsets.push_back(n_Offset);
      ++m_n_Count;
      return;
    }
    m_n_Count += m_ao_Offsets[n_Id] == 0;
    m_ao_Offsets[n_Id] = n_Offset;
  }
  // Removes the id; false when it had no offset.
  bool b_Erase(uint32_t n_Id)
  {
    uint64_t* pn = pn_Find(n_Id);
    if (!pn)
      return false;
    *pn = 0;
    --m_n_Count;
    if (!m_b_Pairs)
    {
      while (!m_ao_Offsets.empty() && m_ao_Offsets.back() == 0)
        m_ao_Offsets.pop_back();
      return true;
    }
    while (!m_ao_Pairs.empty() && m_ao_Pairs.back().second == 0)
      m_ao_Pairs.pop_back();
    if (m_ao_Pairs.size() > 2 * m_n_Count + sn_DenseSlack)
      std::erase_if(m_ao_Pairs, [](const t_Pair& o) { return o.second == 0; });
    return true;
  }
  // The greatest id held, 0 when none.
  uint32_t n_GetLast() const
  {
    if (m_b_Pairs)
      return m_ao_Pairs.empty() ? 0 : m_ao_Pairs.back().first;
    return m_ao_Offsets.empty() ? 0 : static_cast<uint32_t>(m_ao_Offsets.size() - 1);
  }
  // The smallest id held greater than n_Id, 0 when none.
  uint32_t n_GetNext(uint32_t n_Id) const
  {
    if (m_b_Pairs)
    {
      for (auto it = std::upper_bound(m_ao_Pairs.begin(), m_ao_Pairs.end(), n_Id,
                                      [](uint32_t n, const t_Pair&o) { return n < o.first; });
           it != m_ao_Pairs.end(); ++it)
        if (it->second != 0)
          return it->first;
      return 0;
    }
    for (size_t n = size_t(n_Id) + 1; n < m_ao_Offsets.size(); ++n)
      if (m_ao_Offsets[n] != 0)
        return static_cast<uint32_t>(n);
    return 0;
  }
  // The offset of an id held.
  uint64_t n_GetOffset(uint32_t n_Id) const
  {
    return m_b_Pairs ? sit_Find(m_ao_Pairs, n_Id)->second : m_ao_Offsets[n_Id];
  }
  // Calls f(id, offset) for every id held, in ascending order.
  template <class F>
  void v_ForEach(F&& f) const
  {
    if (m_b_Pairs)
    {
      for (const t_Pair& o : m_ao_Pairs)
        if (o.second != 0)
          f(o.first, o.second);
      return;
    }
    for (size_t n = 1; n < m_ao_Offsets.size(); ++n)
      if (m_ao_Offsets[n] != 0)
        f(static_cast<uint32_t>(n), m_ao_Offsets[n]);
  }
  // Filling an empty table in one pass with n_Count ids in ascending order,
  // the greatest n_Last: v_BeginFill makes room for the slots of ids 0 to
  // n_Last, or for a list when so many slots would be sparse; v_Fill stores
  // the next id (above every id stored before) with its offset (nonzero),
  // writing its slot and the holes before it, each slot once; then
  // v_EndFill with the number of ids stored.
  void v_BeginFill(uint32_t n_Last, size_t n_Count)
  {
    if (!sb_Dense(size_t(n_Last) + 1, n_Count))
    {
      v_MakePairs(n_Count);
      return;
    }
    m_ao_Offsets.clear();
    m_ao_Offsets.reserve(size_t(n_Last) + 1);
  }
  void v_Fill(uint32_t n_Id, uint64_t n_Offset)
  {
    if (m_b_Pairs)
    {
      m_ao_Pairs.emplace_back(n_Id, n_Offset);
      return;
    }
    m_ao_Offsets.resize(n_Id, 0);
    m_ao_Offsets.push_back(n_Offset);
  }
  void v_EndFill(size_t n_Count) { m_n_Count = n_Count; }

private:
  static bool sb_Dense(size_t n_Slots, size_t n_Count) { return n_Slots <= 2 * n_Count + sn_DenseSlack; }

  // The array's ids into the list, with room for n_Room ids.
  void v_MakePairs(size_t n_Room)
  {
    m_ao_Pairs.clear();
    m_ao_Pairs.reserve(std::max(n_Room, m_n_Count));
    for (size_t n = 1; n < m_ao_Offsets.size(); ++n)
      if (m_ao_Offsets[n] != 0)
        m_ao_Pairs.emplace_back(static_cast<uint32_t>(n), m_ao_Offsets[n]);
    m_ao_Offsets.clear();
    m_ao_Offsets.shrink_to_fit();
    m_b_Pairs = true;
  }
  void v_SetPair(uint32_t n_Id, uint64_t n_Offset)
  {
    if (m_ao_Pairs.empty() || m_ao_Pairs.back().first < n_Id)
    {
      m_ao_Pairs.emplace_back(n_Id, n_Offset);
      ++m_n_Count;
      return;
    }
    const auto it = sit_Find(m_ao_Pairs, n_Id);
    if (it->first == n_Id)
    {
      m_n_Count += it->second == 0;
      it->second = n_Offset;
      return;
    }
    m_ao_Pairs.insert(it, t_Pair(n_Id, n_Offset));
    ++m_n_Count;
  }

  std::vector<uint64_t> m_ao_Offsets;  // index: id; [0] unused (as an array)
  std::vector<t_Pair> m_ao_Pairs;      // ascending ids; offset 0: erased (as a list)
  bool m_b_Pairs = false;
  size_t m_n_Count = 0;
};
