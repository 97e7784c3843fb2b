// The storage shared by the header tables: element pointers in table order,
// owned by the table.
//
// Positions are 1-based and unchecked; v_AtTake with position 0 appends.
// n_FindLast walks from the last position to the first and answers the
// first position whose element matches, 0 when none. v_Clear deletes the
// elements last first; v_CopyFrom appends a copy of each of the other's
// elements made by the element's copying constructor (T(const T*)).
//
// si_GetFreeNumber gives a number none of the numbers has: the highest
// (below 0 counting as 0) plus 1, so 1 for none; when the highest is the
// largest int, where plus 1 would overflow, the lowest unused number from 0.
//
// Costs: a vector; insertion and removal move the pointers after the
// position. Threads: one thread at a time.
#pragma once

#include <algorithm>
#include <climits>
#include <vector>

template <class T>
class CT_RTF_OwnedTable
{
public:
  CT_RTF_OwnedTable() = default;
  ~CT_RTF_OwnedTable() { v_Clear(); }
  CT_RTF_OwnedTable(const CT_RTF_OwnedTable&) = delete;
  CT_RTF_OwnedTable& operator=(const CT_RTF_OwnedTable&) = delete;

  unsigned n_Get() const { return static_cast<unsigned>(m_apco.size()); }
  T* pco_AtGet(unsigned n_At) const { return m_apco[n_At - 1]; }
  T* pco_Get(unsigned n_At) const { return n_At ? m_apco[n_At - 1] : nullptr; }
  T* pco_AtGive(unsigned n_At)
  {
    T* pco = m_apco[n_At - 1];
    m_apco.erase(m_apco.begin() + (n_At - 1));
    return pco;
  }
  void v_AtTake(unsigned n_At, T* pco)
  {
    if (n_At == 0)
      m_apco.push_back(pco);
    else
      m_apco.insert(m_apco.begin() + (n_At - 1), pco);
  }
  void v_Clear()
  {
    while (!m_apco.empty())
    {
      delete m_apco.back();
      m_apco.pop_back();
    }
  }
  void v_CopyFrom(const CT_RTF_OwnedTable& o_Other)
  {
    m_apco.reserve(m_apco.size() + o_Other.m_apco.size());
    for (const T* pcco : o_Other.m_apco)
      m_apco.push_back(new T(pcco));
  }
  template <class F>
  unsigned n_FindLast(F o_Match) const
  {
    for (size_t n = m_apco.size(); n >= 1; --n)
      if (o_Match(*m_apco[n - 1]))
        return static_cast<unsigned>(n);
    return 0;
  }
  const std::vector<T*>& ao_Get() const { return m_apco; }

private:
  std::vector<T*> m_apco;
};

// See the header comment; i_Number gives an element's number.
template <class T, class F>
int si_GetFreeNumber(const CT_RTF_OwnedTable<T>& o_Table, F i_Number)
{
  int i_Highest = 0;
  for (const T* pcco : o_Table.ao_Get())
    i_Highest = std::max(i_Highest, i_Number(*pcco));
  if (i_Highest < INT_MAX)
    return i_Highest + 1;
  std::vector<int> ai;
  for (const T* pcco : o_Table.ao_Get())
    ai.push_back(i_Number(*pcco));
  std::sort(ai.begin(), ai.end());
  int i_Free = 0;
  for (int i : ai)
    if (i == i_Free)
      ++i_Free;
  return i_Free;
}
