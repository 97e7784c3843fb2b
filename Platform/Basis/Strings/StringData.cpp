#include "Platform/Basis/Strings/StringDataInt.h"

#include "Platform/Basis/Core/ErrorManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

constinit st_StringEmpty g_so_StringEmpty{{{1}, 0, 0, 0}, 0};

namespace
{
void v_SetOutOfMemory()
{
  CT_ErrorManager::spco_ErrorManager->v_SetError(8, u"Not enough memory for a text of the requested length.");
}
}  // namespace

template <class T>
void CT_StringData<T>::v_Release(st_StringHeader* pso) noexcept
{
  if (pso->n_Capacity != 0 && pso->n_Uses.fetch_sub(1, std::memory_order_acq_rel) == 1)
    std::free(pso);
}

template <class T>
st_StringHeader* CT_StringData<T>::pso_Allocate(size_t n_Units, size_t n_MinCapacity)
{
  if (n_Units > sn_MaxLength)
  {
    v_SetOutOfMemory();
    return nullptr;
  }
  size_t n_Capacity = std::max(n_Units + 1, std::min(n_MinCapacity, sn_MaxLength + 1));
  // A growing text rounds to the growth step; a text made as it is fills
  // its block to the next 16 bytes only.
  const size_t n_Step = n_MinCapacity != 0 ? sn_Growth : 16 / sizeof(T);
  n_Capacity = (n_Capacity + n_Step - 1) / n_Step * n_Step;
  void* pv = std::malloc(sizeof(st_StringHeader) + n_Capacity * sizeof(T));
  if (!pv)
  {
    v_SetOutOfMemory();
    return nullptr;
  }
  auto* pso = static_cast<st_StringHeader*>(pv);
  pso->n_Uses.store(1, std::memory_order_relaxed);
  pso->n_Length = static_cast<uint32_t>(n_Units);
  pso->n_Capacity = static_cast<uint32_t>(n_Capacity);
  pso->n_Pad = 0;
  return pso;
}

template <class T>
bool CT_StringData<T>::b_Splice(size_t n_Start, size_t n_Remove, const T* p_Insert, size_t n_Count, size_t n_Repeat)
{
  const size_t n_Length = n_GetLength();
  if (n_Repeat != 0 && n_Count > sn_MaxLength / n_Repeat)
  {
    v_SetOutOfMemory();
    return false;
  }
  const size_t n_Insert = n_Count * n_Repeat;
  const size_t n_Tail = n_Length - n_Start - n_Remove;
  const size_t n_NewLength = n_Length - n_Remove + n_Insert;
  if (n_NewLength > sn_MaxLength)
  {
    v_SetOutOfMemory();
    return false;
  }
  if (n_Insert == 0 && n_Remove == 0)
    return true;
  // Filling an empty text (a new string made from units, the common case of
  // a tokenizer's token texts): one block, one copy.
  if (m_pso_Block->n_Capacity == 0 && n_Repeat == 1)
  {
    st_StringHeader* pso = pso_Allocate(n_Count, 0);
    if (!pso)
      return false;
    std::memcpy(p_Units(pso), p_Insert, n_Count * sizeof(T));
    p_Units(pso)[n_Count] = 0;
    m_pso_Block = pso;
    return true;
  }

  // The whole text replaced (a text set again and again): one move when the
  // block is this string's alone and fits.
  if (n_Start == 0 && n_Tail == 0 && n_Repeat == 1 && b_AssignInPlace(p_Insert, n_Count))
    return true;

  const T* p_Old = p_Get();
  // An insert taken from this very text is copied aside before anything moves.
  T a_Small[16];
  T* p_Aside = nullptr;
  if (n_Count != 0 && p_Insert + n_Count > p_Old && p_Insert <= p_Old + n_Length)
  {
    p_Aside = n_Count <= 16 ? a_Small : static_cast<T*>(std::malloc(n_Count * sizeof(T)));
    if (!p_Aside)
    {
      v_SetOutOfMemory();
      return false;
    }
    std::memcpy(p_Aside, p_Insert, n_Count * sizeof(T));
    p_Insert = p_Aside;
  }

  bool b_Done = true;
  if (b_IsUnique() && n_NewLength + 1 <= m_pso_Block->n_Capacity)
  {
    T* p = p_Units(m_pso_Block);
    std::memmove(p + n_Start + n_Insert, p + n_Start + n_Remove, n_Tail * sizeof(T));
    m_pso_Block->n_Length = static_cast<uint32_t>(n_NewLength);
  }
  else
  {
    // Growing: at least half again the old capacity, so appends stay amortised O(1).
    const size_t n_Old = m_pso_Block->n_Capacity;
    st_StringHeader* pso = pso_Allocate(n_NewLength, n_NewLength > n_Length ? n_Old + n_Old / 2 : 0);
    if (!pso)
      b_Done = false;
    else
    {
      T* p = p_Units(pso);
      std::memcpy(p, p_Old, n_Start * sizeof(T));
      std::memcpy(p + n_Start + n_Insert, p_Old + n_Start + n_Remove, n_Tail * sizeof(T));
      v_Release(m_pso_Block);
      m_pso_Block = pso;
    }
  }
  if (b_Done)
  {
    T* p = p_Units(m_pso_Block) + n_Start;
    // An empty insert may come without units (an empty view's null data).
    for (size_t i = 0; n_Count != 0 && i < n_Repeat; ++i, p += n_Count)
      std::memcpy(p, p_Insert, n_Count * sizeof(T));
    p_Units(m_pso_Block)[n_NewLength] = 0;
  }
  if (p_Aside && p_Aside != a_Small)
    std::free(p_Aside);
  return b_Done;
}

template <class T>
T* CT_StringData<T>::p_GetWritable()
{
  if (b_IsUnique())
    return p_Units(m_pso_Block);
  const size_t n_Length = n_GetLength();
  st_StringHeader* pso = pso_Allocate(n_Length, 0);
  if (!pso)
    return nullptr;
  std::memcpy(p_Units(pso), p_Get(), (n_Length + 1) * sizeof(T));
  v_Release(m_pso_Block);
  m_pso_Block = pso;
  return p_Units(pso);
}

template class CT_StringData<char>;
template class CT_StringData<char16_t>;
