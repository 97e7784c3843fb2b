// CT_VoidSortedArray / CT_SortedArray<T>: arrays kept in order.
//
// The order is that of a compare function given at construction. It
// receives pointers to two elements (for an array of pointers, pointers to
// the pointers) and returns < 0 when the first goes before the second, 0 when
// they are equal, > 0 otherwise; the array is ascending in that order. A flag
// chosen at construction decides what happens to an element equal to one
// already held: kept (after the equal ones, so equal elements stay in the
// order they came) or refused.
//
// Storage, positions and copying as for CT_VoidArray (Array.h): positions
// count from 1, 0 means none, copies share their elements until written.
//
// Costs: n_Find, n_GetLowerBound O(log count) compares; n_Insert and the
// removals O(log count) compares plus O(count) bytes moved.
// Thread-safety as for CT_Buffer. Failures as for CT_VoidArray.
#pragma once

#include "Platform/Basis/Containers/Array.h"
#include "Platform/Basis/Core/Export.h"

class QLX_BASIS_API CT_VoidSortedArray
{
public:
  using pf_Compare = int (*)(const void* pv_First, const void* pv_Second);

  CT_VoidSortedArray(unsigned n_ElementSize, pf_Compare pf_Order, unsigned n_Growth = 8, bool b_KeepDuplicates = false);

  // Empties the array and sets a new element size and growth step.
  void v_Set(unsigned n_ElementSize, unsigned n_Growth) { m_o_Elements.v_Set(n_ElementSize, n_Growth); }

  unsigned n_GetCount() const { return m_o_Elements.n_GetCount(); }
  bool b_IsEmpty() const { return m_o_Elements.b_IsEmpty(); }
  unsigned n_GetElementSize() const { return m_o_Elements.n_GetElementSize(); }
  bool b_KeepsDuplicates() const { return m_b_KeepDuplicates; }

  // Inserts in order; returns the element's position, or 0 when duplicates
  // are refused and an equal element is held.
  unsigned n_Insert(const void* pv_Element);

  // Position of the first element equal to `pv_Key`, or 0.
  unsigned n_Find(const void* pv_Key) const;
  // Position of the first element not before `pv_Key`; count + 1 when all are.
  unsigned n_GetLowerBound(const void* pv_Key) const;

  // Removes the first element equal to `pv_Key`; false when there is none.
  bool b_Remove(const void* pv_Key);
  void v_RemoveAt(unsigned n_Position, unsigned n_Count = 1) { m_o_Elements.v_RemoveAt(n_Position, n_Count); }
  void v_RemoveAll() { m_o_Elements.v_RemoveAll(); }

  void v_GetAt(unsigned n_Position, void* pv_Element) const { m_o_Elements.v_GetAt(n_Position, pv_Element); }
  const void* pcv_GetAt(unsigned n_Position) const { return m_o_Elements.pcv_GetAt(n_Position); }
  const void* pcv_GetData() const { return m_o_Elements.pcv_GetData(); }

private:
  unsigned n_UpperBound(const void* pv_Key) const;

  CT_VoidArray m_o_Elements;
  pf_Compare m_pf_Compare;
  bool m_b_KeepDuplicates;
};

template <class T>
class CT_SortedArray : private CT_VoidSortedArray
{
  static_assert(std::is_trivially_copyable_v<T>, "CT_SortedArray copies elements as raw bytes");

public:
  // The default order is T's operator<.
  static int si_CompareValues(const void* pv_First, const void* pv_Second)
  {
    const T& o_First = *static_cast<const T*>(pv_First);
    const T& o_Second = *static_cast<const T*>(pv_Second);
    return o_First < o_Second ? -1 : (o_Second < o_First ? 1 : 0);
  }

  explicit CT_SortedArray(pf_Compare pf_Order = &si_CompareValues, unsigned n_Growth = 8, bool b_KeepDuplicates = false)
    : CT_VoidSortedArray(sizeof(T), pf_Order, n_Growth, b_KeepDuplicates)
  {
  }

  void v_Set(unsigned n_Growth) { CT_VoidSortedArray::v_Set(sizeof(T), n_Growth); }

  using CT_VoidSortedArray::b_IsEmpty;
  using CT_VoidSortedArray::b_KeepsDuplicates;
  using CT_VoidSortedArray::n_GetCount;
  using CT_VoidSortedArray::v_RemoveAll;
  using CT_VoidSortedArray::v_RemoveAt;

  unsigned n_Insert(const T& o_Element) { return CT_VoidSortedArray::n_Insert(&o_Element); }
  unsigned n_Find(const T& o_Key) const { return CT_VoidSortedArray::n_Find(&o_Key); }
  unsigned n_GetLowerBound(const T& o_Key) const { return CT_VoidSortedArray::n_GetLowerBound(&o_Key); }
  bool b_Remove(const T& o_Key) { return CT_VoidSortedArray::b_Remove(&o_Key); }

  // The element at a position, or T{} outside the array.
  T o_GetAt(unsigned n_Position) const
  {
    const T* pco = pco_GetAt(n_Position);
    return pco ? *pco : T{};
  }
  const T* pco_GetAt(unsigned n_Position) const { return static_cast<const T*>(pcv_GetAt(n_Position)); }
};
