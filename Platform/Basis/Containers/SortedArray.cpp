/*
 * Keeps raw elements sorted by binary search with the caller's compare function. One search finds
 * the first element not before a key, the other the first element after it. Insertion takes its
 * place from one of the two, depending on the duplicates flag, while finding and removing build on
 * the first.
 */
#include "Platform/Basis/Containers/SortedArray.h"

CT_VoidSortedArray::CT_VoidSortedArray(unsigned n_ElementSize, pf_Compare pf_Order, unsigned n_Growth,
                                       bool b_KeepDuplicates)
  : m_o_Elements(n_ElementSize, n_Growth), m_pf_Compare(pf_Order), m_b_KeepDuplicates(b_KeepDuplicates)
{
}

unsigned CT_VoidSortedArray::n_GetLowerBound(const void* pv_Key) const
{
  unsigned n_Low = 1;
  unsigned n_High = n_GetCount() + 1;  // answer lies in [n_Low, n_High]
  while (n_Low < n_High)
  {
    // n_Middle stays below n_High, so only positions 1..count are read, and the halved difference
    // cannot overflow as a sum could.
    const unsigned n_Middle = n_Low + (n_High - n_Low) / 2;
    if (m_pf_Compare(m_o_Elements.pcv_GetAt(n_Middle), pv_Key) < 0)
      n_Low = n_Middle + 1;
    else
      n_High = n_Middle;
  }
  return n_Low;
}

// Position of the first element after `pv_Key`.
unsigned CT_VoidSortedArray::n_UpperBound(const void* pv_Key) const
{
  unsigned n_Low = 1;
  unsigned n_High = n_GetCount() + 1;
  while (n_Low < n_High)
  {
    const unsigned n_Middle = n_Low + (n_High - n_Low) / 2;
    // An equal element also moves n_Low on: in 10, 20, 20, 30 the key 20 gives 4, while
    // n_GetLowerBound gives 2.
    if (m_pf_Compare(m_o_Elements.pcv_GetAt(n_Middle), pv_Key) <= 0)
      n_Low = n_Middle + 1;
    else
      n_High = n_Middle;
  }
  return n_Low;
}

unsigned CT_VoidSortedArray::n_Find(const void* pv_Key) const
{
  const unsigned n_Position = n_GetLowerBound(pv_Key);
  // The count is tested first because the lower bound may be count + 1.
  if (n_Position > n_GetCount() || m_pf_Compare(m_o_Elements.pcv_GetAt(n_Position), pv_Key) != 0)
    return 0;
  return n_Position;
}

unsigned CT_VoidSortedArray::n_Insert(const void* pv_Element)
{
  unsigned n_Position;
  if (m_b_KeepDuplicates)
  {
    n_Position = n_UpperBound(pv_Element);
  }
  else
  {
    n_Position = n_GetLowerBound(pv_Element);
    if (n_Position <= n_GetCount() && m_pf_Compare(m_o_Elements.pcv_GetAt(n_Position), pv_Element) == 0)
      return 0;
  }
  const unsigned n_Before = n_GetCount();
  m_o_Elements.v_InsertAt(n_Position, pv_Element);
  // An unchanged count means nothing was inserted, which is answered with 0.
  return n_GetCount() > n_Before ? n_Position : 0;
}

bool CT_VoidSortedArray::b_Remove(const void* pv_Key)
{
  const unsigned n_Position = n_Find(pv_Key);
  if (n_Position == 0)
    return false;
  m_o_Elements.v_RemoveAt(n_Position);
  return true;
}
