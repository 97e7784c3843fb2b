// CT_TopHits: the best rows of a find, kept in a bounded heap.
//
// Candidates arrive by ascending row. The heap keeps at most n_Capacity
// entries; its smallest entry is the lowest score and, among equal scores,
// the highest row. A full heap takes a candidate only when its score is
// above the smallest kept, which then leaves. So the rows kept are the best
// by (score descending, row ascending), and v_Deliver writes them in that
// order. Each entry carries one 32-bit value of the caller's beside it (a
// find's query share), delivered with its row. Memory: n_Capacity entries,
// kept by v_Reset for the next find (v_Release gives them back). One find
// at a time, one thread.
#pragma once

#include "Foundation/Database/Matrix/MatrixImp.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

class CT_TopHits
{
public:
  CT_TopHits() = default;
  explicit CT_TopHits(unsigned n_Capacity) { v_Reset(n_Capacity); }

  // Empties the heap for a find of n_Capacity entries; the memory of an
  // earlier find is used again.
  void v_Reset(unsigned n_Capacity)
  {
    m_n_Capacity = n_Capacity;
    m_aso_Entries.clear();
    m_aso_Entries.reserve(n_Capacity);
  }
  // Gives the memory back when it holds room for more than n_Keep entries.
  void v_Release(size_t n_Keep)
  {
    if (m_aso_Entries.capacity() > n_Keep)
      std::vector<st_Entry>().swap(m_aso_Entries);
  }

  bool b_Full() const { return m_aso_Entries.size() == m_n_Capacity; }
  // The smallest score kept (0 while empty).
  uint32_t n_MinScore() const
  {
    return m_aso_Entries.empty() ? 0 : static_cast<uint32_t>(m_aso_Entries.front().n_Key >> 32);
  }
  // Offers a candidate (rows above every row offered before) with the
  // caller's value; returns the heap operations it cost (0 when it did not
  // enter, else 1 or 2).
  unsigned n_Offer(uint32_t n_Score, uint32_t n_Row, uint32_t n_Value = 0)
  {
    const st_Entry so_Entry{uint64_t(n_Score) << 32 | ~n_Row, n_Value};
    if (!b_Full())
    {
      m_aso_Entries.push_back(so_Entry);
      std::push_heap(m_aso_Entries.begin(), m_aso_Entries.end(), std::greater<>());
      return 1;
    }
    if (m_n_Capacity == 0 || so_Entry.n_Key <= m_aso_Entries.front().n_Key)
      return 0;
    std::pop_heap(m_aso_Entries.begin(), m_aso_Entries.end(), std::greater<>());
    m_aso_Entries.back() = so_Entry;
    std::push_heap(m_aso_Entries.begin(), m_aso_Entries.end(), std::greater<>());
    return 2;
  }
  // Writes the kept rows best first into pn_Rows and pn_Scores and, when
  // not null, their values into pn_Values and their user records one after
  // another into pv_UserRecords; returns how many.
  uint32_t n_Deliver(CT_MatrixImp& o_Imp, uint32_t* pn_Rows, uint32_t* pn_Scores, void* pv_UserRecords,
                     uint32_t* pn_Values = nullptr)
  {
    std::sort_heap(m_aso_Entries.begin(), m_aso_Entries.end(), std::greater<>());
    const uint32_t n_UserRecordSize = o_Imp.n_GetUserRecordSize();
    const uint32_t n_RowRecordSize = o_Imp.n_GetRowRecordSize();
    const bool b_Records = pv_UserRecords != nullptr && n_UserRecordSize != 0;
    // The records lie scattered over the table file: each is asked for a
    // few hits ahead of its read (CT_Cache::v_Prefetch).
    constexpr size_t sn_Ahead = 8;
    const auto v_Ask = [&](size_t n) {
      if (b_Records && n < m_aso_Entries.size())
        o_Imp.o_GetTableCache().v_Prefetch(~static_cast<uint32_t>(m_aso_Entries[n].n_Key) * n_RowRecordSize + 4);
    };
    for (size_t n = 0; n < sn_Ahead; ++n)
      v_Ask(n);
    for (size_t n = 0; n < m_aso_Entries.size(); ++n)
    {
      v_Ask(n + sn_Ahead);
      const uint64_t n_Key = m_aso_Entries[n].n_Key;
      const uint32_t n_Row = ~static_cast<uint32_t>(n_Key);
      pn_Rows[n] = n_Row;
      pn_Scores[n] = static_cast<uint32_t>(n_Key >> 32);
      if (pn_Values != nullptr)
        pn_Values[n] = m_aso_Entries[n].n_Value;
      if (b_Records)
        o_Imp.v_ReadUserRecord(n_Row, static_cast<uint8_t*>(pv_UserRecords) + n * n_UserRecordSize, n_UserRecordSize);
    }
    return static_cast<uint32_t>(m_aso_Entries.size());
  }

private:
  struct st_Entry
  {
    uint64_t n_Key;  // score << 32 | ~row
    uint32_t n_Value;
    bool operator>(const st_Entry& so) const { return n_Key > so.n_Key; }
  };
  unsigned m_n_Capacity = 0;
  std::vector<st_Entry> m_aso_Entries;  // a min-heap by key
};
