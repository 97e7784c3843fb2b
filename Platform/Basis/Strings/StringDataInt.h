// The shared text buffer behind CT_CString and CT_UString (internal).
//
// A CT_StringData<T> is one pointer to a block made of a header and the code
// units, always terminated by a 0 unit:
//
//   [ n_Uses | n_Length | n_Capacity | pad ][ unit 0 ... unit n_Length-1, 0 ][ spare ]
//
// Invariants: n_Length + 1 <= n_Capacity; n_Capacity fills the block to a
// multiple of 16 bytes; units[n_Length] == 0. The block with n_Capacity == 0 is the
// one static empty text: it is never counted, never written and never freed,
// so an empty string costs no allocation.
//
// Copy-on-write: copies share the block and add one to n_Uses (relaxed; the
// block was already visible to the copier). The last release frees it (the
// decrement is acq_rel so every earlier write by another owner happens before
// the free). A writer that sees n_Uses == 1 owns the block alone and writes in
// place; otherwise it copies first. Because only one thread works with one
// object at a time, a count of 1 cannot rise under the writer: the only
// other way to reach the block would be through this same object.
//
// Growth: a block made for a text as it is (a new text, an unshared copy, a
// shrinking edit) holds the needed units up to the block's next 16 bytes, so
// a short text such as a token's costs 32 or 48 bytes, not a step of
// sn_Growth units; an edit that grows the text makes a block of at least 1.5
// times the old capacity, rounded up to sn_Growth units, so appends cost
// amortised O(1).
//
// Failure: a text longer than sn_MaxLength units or a failed allocation sets
// error 8 ("Not enough memory") and leaves the text unchanged.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct st_StringHeader
{
  std::atomic<uint32_t> n_Uses;
  uint32_t n_Length;    // code units, terminator not counted
  uint32_t n_Capacity;  // code units the block holds, terminator included; 0 = the static empty text
  uint32_t n_Pad;       // keeps the units 16-byte aligned
};
static_assert(sizeof(st_StringHeader) == 16, "units must follow the header at a 16-byte boundary");

// The static empty text: a header and a 0 unit wide enough for either width.
struct st_StringEmpty
{
  st_StringHeader o_Header;
  char16_t u_Terminator;
};
extern QLX_BASIS_API st_StringEmpty g_so_StringEmpty;

template <class T>
class QLX_BASIS_API CT_StringData
{
public:
  static constexpr size_t sn_Growth = 32;
  static constexpr size_t sn_MaxLength = 0x7FFFFFF0;  // positions fit an int

  CT_StringData() noexcept : m_pso_Block(&g_so_StringEmpty.o_Header) {}
  CT_StringData(const CT_StringData& o) noexcept : m_pso_Block(o.m_pso_Block) { v_AddUse(); }
  CT_StringData(CT_StringData&& o) noexcept : m_pso_Block(o.m_pso_Block) { o.m_pso_Block = &g_so_StringEmpty.o_Header; }
  ~CT_StringData() { v_Release(m_pso_Block); }
  CT_StringData& operator=(const CT_StringData& o) noexcept
  {
    if (o.m_pso_Block != m_pso_Block)
    {
      o.v_AddUse();
      v_Release(m_pso_Block);
      m_pso_Block = o.m_pso_Block;
    }
    return *this;
  }
  CT_StringData& operator=(CT_StringData&& o) noexcept
  {
    if (&o != this)
    {
      v_Release(m_pso_Block);
      m_pso_Block = o.m_pso_Block;
      o.m_pso_Block = &g_so_StringEmpty.o_Header;
    }
    return *this;
  }

  const T* p_Get() const { return reinterpret_cast<const T*>(m_pso_Block + 1); }
  size_t n_GetLength() const { return m_pso_Block->n_Length; }
  // Owners of the block (1 for the static empty text); for tests and diagnostics.
  uint32_t n_GetUses() const
  {
    return m_pso_Block->n_Capacity == 0 ? 1 : m_pso_Block->n_Uses.load(std::memory_order_acquire);
  }
  size_t n_GetCapacity() const { return m_pso_Block->n_Capacity; }

  // Replaces n_Remove units at n_Start by n_Repeat copies of the n_Count units
  // at p_Units. Requires n_Start + n_Remove <= length. p_Units may point into
  // this text. False with error 8 pending when the result does not fit.
  bool b_Splice(size_t n_Start, size_t n_Remove, const T* p_Units, size_t n_Count, size_t n_Repeat);
  // The units for writing in place (length unchanged), unshared first; null
  // with error 8 pending when the copy cannot be made.
  T* p_GetWritable();
  // Replaces the whole text in the block when this string alone holds one
  // that fits the units (which may lie in it): one move. False, nothing
  // done, when not (b_Splice then makes a block).
  bool b_AssignInPlace(const T* p_Insert, size_t n_Count)
  {
    st_StringHeader* pso = m_pso_Block;
    if (!b_IsUnique() || n_Count + 1 > pso->n_Capacity)
      return false;
    T* p = p_Units(pso);
    if (n_Count != 0)
      std::memmove(p, p_Insert, n_Count * sizeof(T));
    p[n_Count] = 0;
    pso->n_Length = static_cast<uint32_t>(n_Count);
    return true;
  }
  void v_Clear() noexcept
  {
    v_Release(m_pso_Block);
    m_pso_Block = &g_so_StringEmpty.o_Header;
  }

private:
  T* p_Units(st_StringHeader* pso) const { return reinterpret_cast<T*>(pso + 1); }
  void v_AddUse() const noexcept
  {
    if (m_pso_Block->n_Capacity != 0)
      m_pso_Block->n_Uses.fetch_add(1, std::memory_order_relaxed);
  }
  bool b_IsUnique() const
  {
    return m_pso_Block->n_Capacity != 0 && m_pso_Block->n_Uses.load(std::memory_order_acquire) == 1;
  }
  static void v_Release(st_StringHeader* pso) noexcept;
  // A new block for n_Units units plus terminator, capacity at least n_MinCapacity; null with error 8.
  static st_StringHeader* pso_Allocate(size_t n_Units, size_t n_MinCapacity);

  st_StringHeader* m_pso_Block;
};

extern template class CT_StringData<char>;
extern template class CT_StringData<char16_t>;
