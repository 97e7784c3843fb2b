// CT_Buffer: a growable run of bytes with a used size, shared until written.
//
// A buffer holds a block of `capacity` bytes of which the first `size` are in
// use. Copying a buffer (copy constructor, assignment, v_Set(const CT_Buffer*))
// copies no bytes: both buffers point at one block with a use count of 2. The
// first write through either of them (any non-const member other than the
// size-only ones below) gives that buffer a private copy first, so the other
// never sees the change. n_GetUseCount() tells how many buffers share the
// block, for callers that hand out a block and must know whether it is still
// shared.
//
// Costs: copy O(1); the first write to a shared block O(size); v_Append
// amortised O(length), because the capacity grows geometrically (at least
// doubling) and is rounded up to a multiple of the growth step given by the
// owner (32 is the common step; 0 counts as 1); v_Insert and v_Remove
// O(size - offset + length); n_Find O(size x pattern length) at worst.
//
// Sizes are 32-bit: a buffer holds at most 0xFFFFFFFF bytes. A request past
// that, or memory that cannot be had, sets the sticky error (8, "Not enough
// memory") and leaves the buffer as it was; nothing throws.
//
// Thread-safety: the use count is atomic and a shared block is never
// written, so copies of one buffer may be used on different threads at the
// same time. One buffer object is used by one thread at a time.
//
// Pointers from pcv_GetData() and pv_GetData() stay valid until the next
// non-const call on the buffer (or until the buffer is destroyed).
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstdint>

class QLX_BASIS_API CT_Buffer
{
public:
  static constexpr unsigned sn_NotFound = 0xFFFFFFFFu;

  explicit CT_Buffer(unsigned n_Growth = 32);
  CT_Buffer(const void* pv_Bytes, unsigned n_Length, unsigned n_Growth = 32);
  CT_Buffer(const CT_Buffer& o_Other);
  CT_Buffer(CT_Buffer&& o_Other) noexcept;
  CT_Buffer& operator=(const CT_Buffer& o_Other);
  CT_Buffer& operator=(CT_Buffer&& o_Other) noexcept;
  ~CT_Buffer();

  // Replaces the contents by a copy of `n_Length` bytes (null with length 0
  // empties) and sets the growth step. The source may lie inside this buffer.
  void v_Set(const void* pv_Bytes, unsigned n_Length, unsigned n_Growth);
  // Shares the other buffer's bytes (its growth step too); null empties.
  // Nothing happens when the other buffer is this one.
  void v_Set(const CT_Buffer* pco_Other);

  // Appends bytes; the source may lie inside this buffer. Returns the number
  // of bytes appended (0 on failure).
  unsigned n_Append(const void* pv_Bytes, unsigned n_Length);
  void v_Append(const void* pv_Bytes, unsigned n_Length) { n_Append(pv_Bytes, n_Length); }
  // Inserts bytes before `n_Offset` (clamped to the size).
  void v_Insert(unsigned n_Offset, const void* pv_Bytes, unsigned n_Length);
  // Removes up to `n_Length` bytes from `n_Offset` on; nothing past the size.
  void v_Remove(unsigned n_Offset, unsigned n_Length);

  // Sets the used size. Bytes that come into use are zero; shrinking keeps
  // the capacity (and, on a shared block, does not copy).
  void v_SetSize(unsigned n_Size);
  // Makes room for at least `n_Capacity` bytes without changing the size.
  void v_Reserve(unsigned n_Capacity);
  // Size 0. A shared block is let go; a private one keeps its capacity.
  void v_Clear();

  unsigned n_GetSize() const { return m_n_Size; }
  bool b_IsEmpty() const { return m_n_Size == 0; }
  unsigned n_GetCapacity() const;
  unsigned n_GetGrowth() const { return m_n_Growth; }
  void v_SetGrowth(unsigned n_Growth) { m_n_Growth = n_Growth; }
  // Number of buffers sharing the bytes: 1 when this buffer has them alone
  // (or has none), 2 or more when a write would copy first.
  unsigned n_GetUseCount() const;

  // The bytes for reading; null when the buffer has no block.
  const void* pcv_GetData() const;
  // The bytes for writing, made private first; null when there is no block.
  void* pv_GetData();

  // Offset of the first occurrence of the pattern at or after `n_Start`, or
  // sn_NotFound. An empty pattern is found at `n_Start` when that is not
  // past the end.
  unsigned n_Find(const void* pv_Pattern, unsigned n_Length, unsigned n_Start = 0) const;

  // Same size and bytes.
  bool b_IsEqual(const CT_Buffer* pco_Other) const;

private:
  struct st_Block;

  bool b_MakeWritable(uint64_t n_Needed);
  void v_Release();

  st_Block* m_pso_Block = nullptr;
  unsigned m_n_Size = 0;  // used bytes, <= the block's capacity
  unsigned m_n_Growth = 32;
};
