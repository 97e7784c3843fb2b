// CT_VoidArray: an array of fixed-size elements; CT_Array<T>: its typed form.
//
// The elements lie one after the other in a CT_Buffer, so the count is the
// buffer's used size divided by the element size, and copies of an array
// share their elements until one of them is written (see Buffer.h). The
// element size and the growth step (in elements; 8 is the common step) are
// given at construction; elements are copied as raw bytes, so CT_Array<T>
// takes only trivially copyable T. An array of pointers does not own what
// they point at.
//
// Positions count from 1; 0 means "none" (n_Find's answer when absent).
// Calls with a position outside 1..count (1..count + 1 for v_InsertAt) do
// nothing and getters give null or a zeroed element.
//
// Costs: v_Insert (append), v_Push, b_Pop and the getters O(1) amortised;
// v_InsertAt and v_RemoveAt O(count - position); n_Find O(count).
// Failures are those of CT_Buffer (sticky error 8, array unchanged).
// Thread-safety as for CT_Buffer: copies may live on different threads, one
// array object is used by one thread at a time. Element pointers stay valid
// until the next non-const call.
#pragma once

#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/Export.h"

#include <type_traits>

class QLX_BASIS_API CT_VoidArray
{
public:
  explicit CT_VoidArray(unsigned n_ElementSize = 4, unsigned n_Growth = 8);

  // Empties the array and gives it a new element size and growth step.
  void v_Set(unsigned n_ElementSize, unsigned n_Growth);

  unsigned n_GetCount() const { return m_o_Bytes.n_GetSize() / m_n_ElementSize; }
  bool b_IsEmpty() const { return m_o_Bytes.b_IsEmpty(); }
  unsigned n_GetElementSize() const { return m_n_ElementSize; }

  // Appends one element.
  void v_Insert(const void* pv_Element);
  // Appends `n_Count` elements lying one after the other.
  void v_InsertMany(const void* pv_Elements, unsigned n_Count);
  // Inserts before position `n_Position`; count + 1 appends.
  void v_InsertAt(unsigned n_Position, const void* pv_Element);
  // Replaces the element at a position.
  void v_SetAt(unsigned n_Position, const void* pv_Element);
  // Removes `n_Count` elements from a position on (fewer at the end).
  void v_RemoveAt(unsigned n_Position, unsigned n_Count = 1);
  void v_RemoveAll() { m_o_Bytes.v_Clear(); }

  // Copies the element at a position to `pv_Element`; zero bytes when the
  // position is outside the array.
  void v_GetAt(unsigned n_Position, void* pv_Element) const;
  // The element at a position for reading, or null.
  const void* pcv_GetAt(unsigned n_Position) const;
  // The element at a position for writing (made private first), or null.
  void* pv_GetAt(unsigned n_Position);

  // Position of the first element at or after `n_Start` whose bytes equal
  // those of `pv_Element`, or 0.
  unsigned n_Find(const void* pv_Element, unsigned n_Start = 1) const;

  // Stack use: push appends, pop takes the last element (false when empty).
  void v_Push(const void* pv_Element) { v_Insert(pv_Element); }
  bool b_Pop(void* pv_Element);
  const void* pcv_GetLast() const { return pcv_GetAt(n_GetCount()); }

  // All elements, one after the other; null when the array was never filled.
  const void* pcv_GetData() const { return m_o_Bytes.pcv_GetData(); }

private:
  CT_Buffer m_o_Bytes;
  unsigned m_n_ElementSize;  // >= 1
};

template <class T>
class CT_Array : private CT_VoidArray
{
  static_assert(std::is_trivially_copyable_v<T>, "CT_Array copies elements as raw bytes");

public:
  explicit CT_Array(unsigned n_Growth = 8) : CT_VoidArray(sizeof(T), n_Growth) {}

  // Empties the array and sets its growth step.
  void v_Set(unsigned n_Growth) { CT_VoidArray::v_Set(sizeof(T), n_Growth); }

  using CT_VoidArray::b_IsEmpty;
  using CT_VoidArray::n_GetCount;
  using CT_VoidArray::v_RemoveAll;
  using CT_VoidArray::v_RemoveAt;

  void v_Insert(const T& o_Element) { CT_VoidArray::v_Insert(&o_Element); }
  void v_InsertMany(const T* pco_Elements, unsigned n_Count) { CT_VoidArray::v_InsertMany(pco_Elements, n_Count); }
  void v_InsertAt(unsigned n_Position, const T& o_Element) { CT_VoidArray::v_InsertAt(n_Position, &o_Element); }
  void v_SetAt(unsigned n_Position, const T& o_Element) { CT_VoidArray::v_SetAt(n_Position, &o_Element); }

  // The element at a position, or T{} outside the array.
  T o_GetAt(unsigned n_Position) const
  {
    const T* pco = pco_GetAt(n_Position);
    return pco ? *pco : T{};
  }
  const T* pco_GetAt(unsigned n_Position) const { return static_cast<const T*>(pcv_GetAt(n_Position)); }
  T* po_GetAt(unsigned n_Position) { return static_cast<T*>(pv_GetAt(n_Position)); }

  unsigned n_Find(const T& o_Element, unsigned n_Start = 1) const { return CT_VoidArray::n_Find(&o_Element, n_Start); }

  void v_Push(const T& o_Element) { CT_VoidArray::v_Insert(&o_Element); }
  bool b_Pop(T* po_Element) { return CT_VoidArray::b_Pop(po_Element); }

  const T* pco_GetData() const { return static_cast<const T*>(pcv_GetData()); }
};
