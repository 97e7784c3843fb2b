/*
 * Holds a growable run of bytes in a reference-counted block that copies of a buffer share. Size
 * and growth step belong to each buffer, while the block carries only the use count, the capacity
 * and the bytes. Code that changes bytes in place first needs a block with a single user, which
 * b_MakeWritable provides by copying when necessary; cutting the end only lowers the buffer's own
 * size. When memory runs out, error 8 is set and the old contents stay.
 */
#include "Platform/Basis/Containers/Buffer.h"

#include "Platform/Basis/Core/ErrorManager.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

// The block header sits right before the bytes; 16-byte alignment keeps the
// bytes suitable for any element type the arrays store.
struct alignas(16) CT_Buffer::st_Block
{
  std::atomic<uint32_t> n_Uses;  // buffers pointing here; > 1 means read-only
  uint32_t n_Capacity;           // bytes after the header

  // The bytes start right after the header, whose size is a multiple of 16 by its alignment.
  unsigned char* pb_Data() { return reinterpret_cast<unsigned char*>(this + 1); }
};

namespace
{
// Sizes are stored in 32 bits but added up in 64, so a sum that is too large is seen here and does
// not wrap.
constexpr uint64_t sn_MaxSize = 0xFFFFFFFFu;

void sv_OutOfMemory()
{
  CT_ErrorManager::spco_ErrorManager->v_SetErrorText(8, u"Not enough memory.");
}

// The capacity to allocate for `n_Needed` bytes: at least double the old
// capacity (amortised O(1) appends), rounded up to the growth step.
uint64_t sn_NewCapacity(uint64_t n_Needed, uint64_t n_Old, unsigned n_Growth)
{
  // With 32 bytes held, 40 needed and a step of 32, this gives max(40, 64) = 64. Starting from
  // nothing, 5 bytes give 32.
  uint64_t n_Capacity = n_Needed > n_Old ? std::max(n_Needed, 2 * n_Old) : n_Needed;
  const uint64_t n_Step = n_Growth == 0 ? 1 : n_Growth;
  n_Capacity = (n_Capacity + n_Step - 1) / n_Step * n_Step;
  return std::min(n_Capacity, sn_MaxSize);
}
}  // namespace

CT_Buffer::CT_Buffer(unsigned n_Growth) : m_n_Growth(n_Growth) {}

CT_Buffer::CT_Buffer(const void* pv_Bytes, unsigned n_Length, unsigned n_Growth) : m_n_Growth(n_Growth)
{
  v_Set(pv_Bytes, n_Length, n_Growth);
}

CT_Buffer::CT_Buffer(const CT_Buffer& o_Other)
  : m_pso_Block(o_Other.m_pso_Block), m_n_Size(o_Other.m_n_Size), m_n_Growth(o_Other.m_n_Growth)
{
  // Relaxed is enough, since the other buffer's own use keeps the block alive meanwhile.
  if (m_pso_Block)
    m_pso_Block->n_Uses.fetch_add(1, std::memory_order_relaxed);
}

CT_Buffer::CT_Buffer(CT_Buffer&& o_Other) noexcept
  : m_pso_Block(std::exchange(o_Other.m_pso_Block, nullptr)), m_n_Size(std::exchange(o_Other.m_n_Size, 0)),
    m_n_Growth(o_Other.m_n_Growth)
{
}

CT_Buffer& CT_Buffer::operator=(const CT_Buffer& o_Other)
{
  v_Set(&o_Other);
  return *this;
}

CT_Buffer& CT_Buffer::operator=(CT_Buffer&& o_Other) noexcept
{
  // Releasing first would lose the block on a move to itself.
  if (this != &o_Other)
  {
    v_Release();
    m_pso_Block = std::exchange(o_Other.m_pso_Block, nullptr);
    m_n_Size = std::exchange(o_Other.m_n_Size, 0);
    m_n_Growth = o_Other.m_n_Growth;
  }
  return *this;
}

CT_Buffer::~CT_Buffer()
{
  v_Release();
}

void CT_Buffer::v_Release()
{
  // The last user must see everything the others did with the block before freeing it, hence
  // acquire and release.
  if (m_pso_Block && m_pso_Block->n_Uses.fetch_sub(1, std::memory_order_acq_rel) == 1)
  {
    // The header was built by placement new in malloc memory, so it is destroyed by hand and then
    // freed.
    m_pso_Block->~st_Block();
    std::free(m_pso_Block);
  }
  m_pso_Block = nullptr;
  m_n_Size = 0;
}

// Makes the block private and at least `n_Needed` bytes large, keeping the
// used bytes. False (error set, buffer unchanged) when that is impossible.
bool CT_Buffer::b_MakeWritable(uint64_t n_Needed)
{
  if (n_Needed > sn_MaxSize)
  {
    sv_OutOfMemory();
    return false;
  }
  // A count of 1 means that no other buffer reads the block; acquire pairs with the release in
  // v_Release, so former users are done with it.
  const bool b_Private = m_pso_Block && m_pso_Block->n_Uses.load(std::memory_order_acquire) == 1;
  const uint64_t n_Old = m_pso_Block ? m_pso_Block->n_Capacity : 0;
  if (b_Private && n_Old >= n_Needed)
    return true;
  if (!m_pso_Block && n_Needed == 0)
    return true;

  // Shared blocks pass 0 as the old capacity, so a mere private copy is not doubled. The used size
  // is the lower limit, so the copy below always fits.
  const uint64_t n_Capacity = sn_NewCapacity(std::max<uint64_t>(n_Needed, m_n_Size), b_Private ? n_Old : 0, m_n_Growth);
  void* pv_Memory = std::malloc(sizeof(st_Block) + n_Capacity);
  if (!pv_Memory)
  {
    sv_OutOfMemory();
    return false;
  }
  st_Block* pso_New = new (pv_Memory) st_Block;
  pso_New->n_Uses.store(1, std::memory_order_relaxed);
  pso_New->n_Capacity = static_cast<uint32_t>(n_Capacity);
  // Saved because v_Release sets the size to 0.
  const unsigned n_Size = m_n_Size;
  if (n_Size)
    std::memcpy(pso_New->pb_Data(), m_pso_Block->pb_Data(), n_Size);
  v_Release();
  m_pso_Block = pso_New;
  m_n_Size = n_Size;
  return true;
}

void CT_Buffer::v_Set(const void* pv_Bytes, unsigned n_Length, unsigned n_Growth)
{
  m_n_Growth = n_Growth;
  if (n_Length == 0 || !pv_Bytes)
  {
    v_Clear();
    return;
  }
  // A fresh block is filled before the old one goes, so a source inside this
  // buffer stays readable.
  const uint64_t n_Capacity = sn_NewCapacity(n_Length, 0, m_n_Growth);
  void* pv_Memory = std::malloc(sizeof(st_Block) + n_Capacity);
  if (!pv_Memory)
  {
    sv_OutOfMemory();
    return;
  }
  st_Block* pso_New = new (pv_Memory) st_Block;
  pso_New->n_Uses.store(1, std::memory_order_relaxed);
  pso_New->n_Capacity = static_cast<uint32_t>(n_Capacity);
  std::memcpy(pso_New->pb_Data(), pv_Bytes, n_Length);
  v_Release();
  m_pso_Block = pso_New;
  m_n_Size = n_Length;
}

void CT_Buffer::v_Set(const CT_Buffer* pco_Other)
{
  if (pco_Other == this)
    return;
  if (!pco_Other)
  {
    // Lets the block go entirely, whereas v_Clear keeps a private one for reuse.
    v_Release();
    return;
  }
  if (pco_Other->m_pso_Block)
    pco_Other->m_pso_Block->n_Uses.fetch_add(1, std::memory_order_relaxed);
  v_Release();
  m_pso_Block = pco_Other->m_pso_Block;
  m_n_Size = pco_Other->m_n_Size;
  m_n_Growth = pco_Other->m_n_Growth;
}

unsigned CT_Buffer::n_Append(const void* pv_Bytes, unsigned n_Length)
{
  if (n_Length == 0 || !pv_Bytes)
    return 0;
  // The common append, a private block with room: one move, which is right
  // even for bytes taken from this very block.
  if (m_pso_Block && m_pso_Block->n_Capacity - m_n_Size >= n_Length &&
      m_pso_Block->n_Uses.load(std::memory_order_acquire) == 1)
  {
    std::memmove(m_pso_Block->pb_Data() + m_n_Size, pv_Bytes, n_Length);
    m_n_Size += n_Length;
    return n_Length;
  }
  // Comparing sizes makes the result 0 when the insert fails for lack of memory.
  const unsigned n_Before = m_n_Size;
  v_Insert(m_n_Size, pv_Bytes, n_Length);
  return m_n_Size - n_Before;
}

void CT_Buffer::v_Insert(unsigned n_Offset, const void* pv_Bytes, unsigned n_Length)
{
  if (n_Length == 0 || !pv_Bytes)
    return;
  n_Offset = std::min(n_Offset, m_n_Size);
  // A source inside this buffer's block is kept alive by a second holder,
  // which also makes the block shared so the write below goes to a new one.
  const unsigned char* pb_Source = static_cast<const unsigned char*>(pv_Bytes);
  const unsigned char* pb_Old = m_pso_Block ? m_pso_Block->pb_Data() : nullptr;
  // Declared outside the condition so that its hold on the old block lasts until the bytes have
  // been copied from it.
  CT_Buffer o_Keep;
  if (pb_Old && pb_Source >= pb_Old && pb_Source < pb_Old + m_pso_Block->n_Capacity)
    o_Keep = *this;
  if (!b_MakeWritable(static_cast<uint64_t>(m_n_Size) + n_Length))
    return;
  unsigned char* pb_Data = m_pso_Block->pb_Data();
  // Opens the gap: with 10 bytes, offset 4 and length 3, bytes 4 to 9 move to 7 to 12. The ranges
  // may overlap, hence memmove.
  std::memmove(pb_Data + n_Offset + n_Length, pb_Data + n_Offset, m_n_Size - n_Offset);
  std::memcpy(pb_Data + n_Offset, pb_Source, n_Length);
  m_n_Size += n_Length;
}

void CT_Buffer::v_Remove(unsigned n_Offset, unsigned n_Length)
{
  if (n_Offset >= m_n_Size || n_Length == 0)
    return;
  // Cut to what is there, which also keeps the sum in the next line from wrapping.
  n_Length = std::min(n_Length, m_n_Size - n_Offset);
  if (n_Offset + n_Length == m_n_Size)
  {
    m_n_Size = n_Offset;  // a cut at the end writes nothing
    return;
  }
  // Shifting bytes would show in other copies, so a shared block is copied first.
  if (!b_MakeWritable(m_n_Size))
    return;
  unsigned char* pb_Data = m_pso_Block->pb_Data();
  std::memmove(pb_Data + n_Offset, pb_Data + n_Offset + n_Length, m_n_Size - n_Offset - n_Length);
  m_n_Size -= n_Length;
}

void CT_Buffer::v_SetSize(unsigned n_Size)
{
  if (n_Size <= m_n_Size)
  {
    // Only this buffer's view gets shorter; the bytes stay in the block.
    m_n_Size = n_Size;
    return;
  }
  if (!b_MakeWritable(n_Size))
    return;
  // Bytes left over from an earlier, longer size may lie here, so the new part is cleared.
  std::memset(m_pso_Block->pb_Data() + m_n_Size, 0, n_Size - m_n_Size);
  m_n_Size = n_Size;
}

void CT_Buffer::v_Reserve(unsigned n_Capacity)
{
  // A shared block is copied even if it is large enough, so that later writes find a private one.
  if (n_Capacity > n_GetCapacity() || n_GetUseCount() > 1)
    b_MakeWritable(n_Capacity);
}

void CT_Buffer::v_Clear()
{
  // A private block is kept for reuse; a shared one is left to its other users.
  if (n_GetUseCount() > 1)
    v_Release();
  m_n_Size = 0;
}

unsigned CT_Buffer::n_GetCapacity() const
{
  return m_pso_Block ? m_pso_Block->n_Capacity : 0;
}

unsigned CT_Buffer::n_GetUseCount() const
{
  // No block counts as one user, so callers treat an empty buffer as private.
  return m_pso_Block ? m_pso_Block->n_Uses.load(std::memory_order_acquire) : 1;
}

const void* CT_Buffer::pcv_GetData() const
{
  return m_pso_Block ? m_pso_Block->pb_Data() : nullptr;
}

void* CT_Buffer::pv_GetData()
{
  if (!m_pso_Block || !b_MakeWritable(m_n_Size))
    return nullptr;
  return m_pso_Block->pb_Data();
}

unsigned CT_Buffer::n_Find(const void* pv_Pattern, unsigned n_Length, unsigned n_Start) const
{
  // Subtracting after the first test avoids a sum that could wrap. An empty pattern is found at
  // n_Start, even right at the end.
  if (n_Start > m_n_Size || n_Length > m_n_Size - n_Start)
    return sn_NotFound;
  if (n_Length == 0)
    return n_Start;
  const unsigned char* pb_Data = m_pso_Block->pb_Data();
  const unsigned char* pb_Pattern = static_cast<const unsigned char*>(pv_Pattern);
  // With 10 bytes and a pattern of 3 the last start is offset 7.
  const unsigned char* pb_Last = pb_Data + (m_n_Size - n_Length);  // last possible start
  for (const unsigned char* pb = pb_Data + n_Start; pb <= pb_Last;)
  {
    // Jumps to the next byte equal to the pattern's first one, never beyond pb_Last, so the full
    // comparison stays inside the used bytes.
    const void* pv_Hit = std::memchr(pb, pb_Pattern[0], static_cast<size_t>(pb_Last - pb) + 1);
    if (!pv_Hit)
      break;
    pb = static_cast<const unsigned char*>(pv_Hit);
    if (std::memcmp(pb, pb_Pattern, n_Length) == 0)
      return static_cast<unsigned>(pb - pb_Data);
    ++pb;
  }
  return sn_NotFound;
}

bool CT_Buffer::b_IsEqual(const CT_Buffer* pco_Other) const
{
  if (!pco_Other || pco_Other->m_n_Size != m_n_Size)
    return false;
  // Size 0 is tested first because there may be no data to compare. Equal sizes on the same block
  // mean equal bytes, so nothing needs to be read.
  return m_n_Size == 0 || pco_Other->m_pso_Block == m_pso_Block ||
         std::memcmp(pcv_GetData(), pco_Other->pcv_GetData(), m_n_Size) == 0;
}
