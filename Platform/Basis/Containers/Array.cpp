/*
 * Keeps equal-sized elements as raw bytes in a CT_Buffer and turns positions counted from 1 into
 * byte offsets: with 4-byte elements, position 3 starts at byte 8. The count is derived from the
 * buffer's size, so each change of the buffer changes it too. Sharing, growth and memory failures
 * are left to the buffer.
 */
#include "Platform/Basis/Containers/Array.h"

#include <cstring>

CT_VoidArray::CT_VoidArray(unsigned n_ElementSize, unsigned n_Growth) : m_n_ElementSize(1)
{
  v_Set(n_ElementSize, n_Growth);
}

void CT_VoidArray::v_Set(unsigned n_ElementSize, unsigned n_Growth)
{
  // Never 0, because n_GetCount divides by it.
  m_n_ElementSize = n_ElementSize == 0 ? 1 : n_ElementSize;
  m_o_Bytes.v_Clear();
  // The buffer grows in bytes: 8 elements of 4 bytes make a step of 32.
  m_o_Bytes.v_SetGrowth((n_Growth == 0 ? 1 : n_Growth) * m_n_ElementSize);
}

void CT_VoidArray::v_Insert(const void* pv_Element)
{
  m_o_Bytes.v_Append(pv_Element, m_n_ElementSize);
}

void CT_VoidArray::v_InsertMany(const void* pv_Elements, unsigned n_Count)
{
  if (n_Count != 0)
    m_o_Bytes.v_Append(pv_Elements, n_Count * m_n_ElementSize);
}

void CT_VoidArray::v_InsertAt(unsigned n_Position, const void* pv_Element)
{
  if (n_Position == 0 || n_Position > n_GetCount() + 1)
    return;
  m_o_Bytes.v_Insert((n_Position - 1) * m_n_ElementSize, pv_Element, m_n_ElementSize);
}

void CT_VoidArray::v_SetAt(unsigned n_Position, const void* pv_Element)
{
  if (void* pv = pv_GetAt(n_Position))
    std::memmove(pv, pv_Element, m_n_ElementSize);
}

void CT_VoidArray::v_RemoveAt(unsigned n_Position, unsigned n_Count)
{
  if (n_Position == 0 || n_Position > n_GetCount())
    return;
  // Elements from the position to the end: with 5 elements and position 4 that is 2, so asking to
  // remove 10 removes 2.
  const unsigned n_Available = n_GetCount() - n_Position + 1;
  m_o_Bytes.v_Remove((n_Position - 1) * m_n_ElementSize,
                     (n_Count < n_Available ? n_Count : n_Available) * m_n_ElementSize);
}

void CT_VoidArray::v_GetAt(unsigned n_Position, void* pv_Element) const
{
  if (const void* pcv = pcv_GetAt(n_Position))
    std::memcpy(pv_Element, pcv, m_n_ElementSize);
  else
    std::memset(pv_Element, 0, m_n_ElementSize);
}

const void* CT_VoidArray::pcv_GetAt(unsigned n_Position) const
{
  if (n_Position == 0 || n_Position > n_GetCount())
    return nullptr;
  return static_cast<const unsigned char*>(m_o_Bytes.pcv_GetData()) + (n_Position - 1) * m_n_ElementSize;
}

void* CT_VoidArray::pv_GetAt(unsigned n_Position)
{
  if (n_Position == 0 || n_Position > n_GetCount())
    return nullptr;
  unsigned char* pb_Data = static_cast<unsigned char*>(m_o_Bytes.pv_GetData());
  // Null also when a shared block could not be copied for lack of memory.
  return pb_Data ? pb_Data + (n_Position - 1) * m_n_ElementSize : nullptr;
}

unsigned CT_VoidArray::n_Find(const void* pv_Element, unsigned n_Start) const
{
  const unsigned n_Count = n_GetCount();
  for (unsigned n = n_Start == 0 ? 1 : n_Start; n <= n_Count; ++n)
    if (std::memcmp(pcv_GetAt(n), pv_Element, m_n_ElementSize) == 0)
      return n;
  return 0;
}

bool CT_VoidArray::b_Pop(void* pv_Element)
{
  const unsigned n_Count = n_GetCount();
  if (n_Count == 0)
    return false;
  // A null target just drops the element.
  if (pv_Element)
    v_GetAt(n_Count, pv_Element);
  // Shrinking allocates nothing, so a pop works on shared elements and leaves the other copies as
  // they were.
  m_o_Bytes.v_SetSize((n_Count - 1) * m_n_ElementSize);
  return true;
}
