// CT_TopHits: the best rows of a find, kept in a bounded heap.
//
// Candidates arrive by ascending row. The heap keeps at most n_Capacity
// entries; its smallest entry is the lowest score and, among equal scores,
// the highest row. A full heap takes a candidate only when its score is
// above the smallest kept, which then leaves. So the rows kept are the best
// by (score descending, row ascending), and v_Deliver writes them in that
// order. Memory: n_Capacity entries. One find, one thread.
#pragma once

#include "Foundation/Database/Matrix/MatrixImp.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

class CT_TopHits
{
public:
  explicit CT_TopHits(unsigned n_Capacity) : m_n_Capacity(n_Capacity) { m_an_Keys.reserve(n_Capacity); }

  bool b_Full() const { return m_an_Keys.size() == m_n_Capacity; }
  // The smallest score kept (0 while empty).
  uint32_t n_MinScore() const { return m_an_Keys.empty() ? 0 : static_cast<uint32_t>(m_an_Keys.front() >> 32); }
  // Offers a candidate (rows above every row offered before); true when it
  // entered (the heap operations it cost: 1 or 2).
  unsigned n_Offer(uint32_t n_Score, uint32_t n_Row)
  {
    const uint64_t n_Key = uint64_t(n_Score) << 32 | ~n_Row;
    if (!b_Full())
    {
      m_an_Keys.push_back(n_Key);
      std::push_heap(m_an_Keys.begin(), m_an_Keys.end(), std::greater<>());
      return 1;
    }
    if (m_n_Capacity == 0 || n_Key <= m_an_Keys.front())
      return 0;
    std::pop_heap(m_an_Keys.begin(), m_an_Keys.end(), std::greater<>());
    m_an_Keys.back() = n_Key;
    std::push_heap(m_an_Keys.begin(), m_an_Keys.end(), std::greater<>());
    return 2;
  }
  // Writes the kept rows best first into pn_Rows and pn_Scores and, when
  // pv_UserRecords is not null, their user records one after another;
  // returns how many.
  uint32_t n_Deliver(CT_MatrixImp& o_Imp, uint32_t* pn_Rows, uint32_t* pn_Scores, void* pv_UserRecords)
  {
    std::sort_heap(m_an_Keys.begin(), m_an_Keys.end(), std::greater<>());
    const uint32_t n_UserRecordSize = o_Imp.n_GetUserRecordSize();
    const uint32_t n_RowRecordSize = o_Imp.n_GetRowRecordSize();
    for (size_t n = 0; n < m_an_Keys.size(); ++n)
    {
      const uint32_t n_Row = ~static_cast<uint32_t>(m_an_Keys[n]);
      pn_Rows[n] = n_Row;
      pn_Scores[n] = static_cast<uint32_t>(m_an_Keys[n] >> 32);
      if (pv_UserRecords != nullptr && n_UserRecordSize != 0)
        o_Imp.o_GetTableCache().v_ReadBytes(n_Row * n_RowRecordSize + 4,
                                            static_cast<uint8_t*>(pv_UserRecords) + n * n_UserRecordSize,
                                            n_UserRecordSize);
    }
    return static_cast<uint32_t>(m_an_Keys.size());
  }

private:
  unsigned m_n_Capacity;
  std::vector<uint64_t> m_an_Keys;  // score << 32 | ~row, a min-heap
};
