/*
 * Maps words to cached texts in one flat slot array cut into equal sets. Look-up and insert both
 * hash the word, pick a set and scan only its slots; a hit or an insert stamps the slot from a
 * shared rising clock, and insertion reads those stamps to choose a victim. The CT_String forms
 * convert to UTF-16 first, so 8-bit and wide spellings of a word meet in one entry.
 */
#include "Platform/Basis/Strings/StringCache.h"

#include "Platform/Basis/Containers/HashFunction.h"
#include "Platform/Basis/Strings/StringConvert.h"

namespace
{
uint32_t sn_HashWord(std::u16string_view o_Word)
{
  return CT_HashFunction::sn_HashCaseQUZ(o_Word.data(), static_cast<int>(o_Word.size()));
}
}  // namespace

CT_StringCache::CT_StringCache(unsigned n_Size, unsigned n_Ways)
{
  v_Set(n_Size, n_Ways);
}

void CT_StringCache::v_Set(unsigned n_Size, unsigned n_Ways)
{
  m_n_Size = n_Size;
  m_n_Ways = n_Ways == 0 ? 1 : n_Ways;
  // Ways are capped at the size but stay at least 1, so the division below is safe for size 0,
  // which gives 0 sets. Size 10 with 4 ways gives 2 sets, hence 8 slots.
  if (m_n_Ways > n_Size)
    m_n_Ways = n_Size == 0 ? 1 : n_Size;
  m_n_Sets = n_Size / m_n_Ways;
  // Swapping with a fresh vector also frees the old slots' memory, which assigning into the old
  // one could keep.
  std::vector<st_Slot>(size_t{m_n_Sets} * m_n_Ways).swap(m_ao_Slots);
  m_n_Count = 0;
  m_n_Clock = 0;
}

void CT_StringCache::v_Clear()
{
  for (st_Slot& o_Slot : m_ao_Slots)
    o_Slot = st_Slot{};
  m_n_Count = 0;
  m_n_Clock = 0;
}

CT_StringCache::st_Slot* CT_StringCache::pso_Set(uint32_t n_Hash) const
{
  // The modulo needs at least one set, so callers test m_n_Sets first.
  return &m_ao_Slots[size_t{n_Hash % m_n_Sets} * m_n_Ways];
}

CT_StringCache::st_Slot* CT_StringCache::pso_Find(std::u16string_view o_Word, uint32_t n_Hash) const
{
  st_Slot* const pso_First = pso_Set(n_Hash);
  for (st_Slot* pso = pso_First; pso != pso_First + m_n_Ways; ++pso)
    if (pso->n_Used != 0 && pso->n_Hash == n_Hash && pso->o_Word == o_Word)
      return pso;
  return nullptr;
}

const char16_t* CT_StringCache::qcuz_Lookup(std::u16string_view o_Word) const
{
  if (m_n_Sets == 0)
    return nullptr;
  st_Slot* const pso = pso_Find(o_Word, sn_HashWord(o_Word));
  if (!pso)
    return nullptr;
  // Incrementing before storing keeps stamps of held pairs above 0, the mark of a free slot.
  pso->n_Used = ++m_n_Clock;
  return pso->o_Text.c_str();
}

const char16_t* CT_StringCache::qcuz_Lookup(const CT_String* pcco_Word) const
{
  if (!pcco_Word)
    return qcuz_Lookup(std::u16string_view());
  std::u16string o_Store;
  std::u16string_view o_Word;
  if (!CT_StringConvert::sb_GetWide(pcco_Word->vo_GetView(), o_Store, o_Word))
    return nullptr;
  return qcuz_Lookup(o_Word);
}

void CT_StringCache::v_Insert(std::u16string_view o_Word, std::u16string_view o_Text)
{
  if (m_n_Sets == 0)
    return;
  const uint32_t n_Hash = sn_HashWord(o_Word);
  st_Slot* pso = pso_Find(o_Word, n_Hash);
  if (!pso)
  {
    // A free slot, else the one used longest ago.
    st_Slot* const pso_First = pso_Set(n_Hash);
    pso = pso_First;
    // Stops at the first free slot, since no stamp is lower than 0. With stamps 7, 3, 9, 5 the
    // second slot is evicted.
    for (st_Slot* pso_Other = pso_First + 1; pso_Other != pso_First + m_n_Ways && pso->n_Used != 0; ++pso_Other)
      if (pso_Other->n_Used < pso->n_Used)
        pso = pso_Other;
    // An eviction swaps one pair for another, so only filling a free slot raises the count.
    if (pso->n_Used == 0)
      ++m_n_Count;
    pso->n_Hash = n_Hash;
    pso->o_Word.assign(o_Word);
  }
  pso->o_Text.assign(o_Text);
  pso->n_Used = ++m_n_Clock;
}

void CT_StringCache::v_Insert(const CT_String* pcco_Word, const CT_String* pcco_Text)
{
  std::u16string o_WordStore;
  std::u16string o_TextStore;
  std::u16string_view o_Word;
  std::u16string_view o_Text;
  // A null word or text skips conversion and stays an empty view, matching how the look-up treats
  // a null word.
  if (pcco_Word && !CT_StringConvert::sb_GetWide(pcco_Word->vo_GetView(), o_WordStore, o_Word))
    return;
  if (pcco_Text && !CT_StringConvert::sb_GetWide(pcco_Text->vo_GetView(), o_TextStore, o_Text))
    return;
  v_Insert(o_Word, o_Text);
}
