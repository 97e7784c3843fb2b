/*
 * Keeps the rules of one stemmer sorted, moves them to and from the stored form, and finds the
 * next rule worth trying on a word. Every change goes through v_Insert or v_DeleteRules and must
 * end in v_MakeIndex, which copies the sorted array into a 1-based position table and builds the
 * hash index from it. n_NextCandidate reads only that index, so a stale one would skip or repeat
 * rules. The iterator at the end walks the same positions with an optional priority limit.
 */
#include "Foundation/Lingua/Stemmer/StemmingRuleSet.h"

#include "Foundation/Lingua/Stemmer/StemmingErrorsInt.h"
#include "Foundation/Lingua/Stemmer/StemmingRule.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/LittleEndian.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Each entry takes 96 bytes: 4 for its size field, 4 for the rule magic and 88 for the record.
constexpr unsigned sn_EntrySize = 4 + CT_StemmingRule::sn_StoredSize;
}  // namespace

// The array holds pointers, so si_Order receives pointers to pointers. The index is built even for
// no rules, because n_NextCandidate and pcso_Find expect their tables to be filled.
CT_StemmingRuleSet::CT_StemmingRuleSet() : m_apco_Rules(sizeof(CT_StemmingRule*), &si_Order, 8, true)
{
  v_MakeIndex();
}

CT_StemmingRuleSet::~CT_StemmingRuleSet()
{
  v_DeleteRules();
}

int CT_StemmingRuleSet::si_Order(const void* pv_First, const void* pv_Second)
{
  return CT_StemmingRule::si_CompareRules(static_cast<const CT_StemmingRule* const*>(pv_First),
                                          static_cast<const CT_StemmingRule* const*>(pv_Second));
}

// Frees the rules and resets the position table to its null slot 0, but leaves the hash index as
// it was. Callers that go on using the set must call v_MakeIndex afterwards.
void CT_StemmingRuleSet::v_DeleteRules()
{
  for (unsigned n = 1; n <= m_apco_Rules.n_GetCount(); ++n)
    delete *static_cast<CT_StemmingRule* const*>(m_apco_Rules.pcv_GetAt(n));
  m_apco_Rules.v_RemoveAll();
  m_apcco_Rules.assign(1, nullptr);
}

const CT_StemmingRule* CT_StemmingRuleSet::pcco_GetRule(unsigned n_Position) const
{
  // The bound is the position table, not n_GetCount(), so this works while the set is still marked
  // invalid. v_Set depends on that: it builds the index before it sets m_b_Valid.
  return n_Position >= 1 && n_Position < m_apcco_Rules.size() ? m_apcco_Rules[n_Position] : nullptr;
}

void CT_StemmingRuleSet::v_TakeRule(CT_StemmingRule* pco_Rule)
{
  v_Insert(pco_Rule);
  v_MakeIndex();
}

// Takes ownership in every case but does not remake the index, so that v_Set can insert many rules
// and index them once.
void CT_StemmingRuleSet::v_Insert(CT_StemmingRule* pco_Rule)
{
  if (!pco_Rule)
    return;
  if (!pco_Rule->b_IsValid())
  {
    delete pco_Rule;
    return;
  }
  m_apco_Rules.n_Insert(&pco_Rule);
}

namespace
{
size_t sn_Home(uint64_t n_Key, size_t n_Mask)
{
  // The key's low 16 bits are just the last unit of the ending. Multiplying first and taking bits
  // from 32 up lets the unit before it influence the slot too. n_Mask must be a power of two less
  // 1.
  return static_cast<size_t>((n_Key * 0x9E3779B97F4A7C15u) >> 32) & n_Mask;
}
}  // namespace

void CT_StemmingRuleSet::v_MakeIndex()
{
  const unsigned n_Count = m_apco_Rules.n_GetCount();
  m_apcco_Rules.assign(1, nullptr);
  for (unsigned n = 1; n <= n_Count; ++n)
    m_apcco_Rules.push_back(*static_cast<CT_StemmingRule* const*>(m_apco_Rules.pcv_GetAt(n)));
  // The keyed rules by key, then position.
  std::vector<std::pair<uint64_t, uint32_t>> ao_Keyed;
  // Entry n becomes the first position from n on whose rule must always be visited; n_Count + 1
  // means none. With 4 rules of which 1 and 3 are keyed, entries 0 to 5 are 2, 2, 2, 4, 4, 5.
  // Going backwards lets each entry take over its successor's value.
  m_an_NextUnkeyed.assign(size_t{n_Count} + 2, n_Count + 1);
  for (unsigned n = n_Count; n >= 1; --n)
  {
    const CT_StemmingRule* pcco_Rule = pcco_GetRule(n);
    const std::u16string_view o_Affix(pcco_Rule->qcuz_GetAffix());
    // A suffix rule needs the word to end in its affix, a form rule the
    // word to be its affix: both fail on any other word, and a rule that
    // fails there goes on to the next.
    const CT_StemmingRule::et_AffixType eo_Type = pcco_Rule->eo_GetType();
    // An empty affix has no ending to look up, and a rule that restarts or stops on failure has an
    // effect even when it does not match. Both must stay unkeyed, or skipping them would change
    // the result.
    const bool b_Keyed = (eo_Type == CT_StemmingRule::es_Suffix || eo_Type == CT_StemmingRule::es_Form) &&
                         !o_Affix.empty() && pcco_Rule->eo_GetFailContinuation() == CT_StemmingRule::es_Continue;
    m_an_NextUnkeyed[n] = b_Keyed ? m_an_NextUnkeyed[n + 1] : n;
    // An affix "ings" is filed under "gs", an affix "s" under "s" alone. The key is only a filter:
    // the stemmer still has to compare the whole affix.
    if (b_Keyed)
      ao_Keyed.emplace_back(st_Bucket::sn_Key(o_Affix.substr(o_Affix.size() - std::min<size_t>(o_Affix.size(), 2))), n);
  }
  m_an_NextUnkeyed[0] = m_an_NextUnkeyed[1];
  // Sorting by key and then position makes each key's positions one ascending run, which the
  // binary search in n_NextCandidate needs.
  std::sort(ao_Keyed.begin(), ao_Keyed.end());

  m_an_Keyed.clear();
  size_t n_Buckets = 16;
  // At least two slots per keyed rule: 8 rules give 16 buckets, 9 give 32. Empty slots therefore
  // always remain, and they are what ends the probing loops here and in pcso_Find.
  while (n_Buckets < 2 * ao_Keyed.size())
    n_Buckets *= 2;
  m_aso_Buckets.assign(n_Buckets, st_Bucket());
  size_t n_Slot = 0;
  for (size_t n = 0; n < ao_Keyed.size(); ++n)
  {
    const uint64_t n_Key = ao_Keyed[n].first;
    if (n == 0 || ao_Keyed[n - 1].first != n_Key)
    {
      n_Slot = sn_Home(n_Key, n_Buckets - 1);
      while (m_aso_Buckets[n_Slot].n_Key != st_Bucket::sn_Empty)
        n_Slot = (n_Slot + 1) & (n_Buckets - 1);
      // The range starts empty and grows by one for each position appended below. Exactly one
      // position is appended per pass, so n is also the index in m_an_Keyed.
      m_aso_Buckets[n_Slot] = {n_Key, static_cast<uint32_t>(n), static_cast<uint32_t>(n)};
    }
    m_an_Keyed.push_back(ao_Keyed[n].second);
    ++m_aso_Buckets[n_Slot].n_End;
  }
}

const CT_StemmingRuleSet::st_Bucket* CT_StemmingRuleSet::pcso_Find(uint64_t n_Key) const
{
  const size_t n_Mask = m_aso_Buckets.size() - 1;
  // Probes in the same order as v_MakeIndex placed the keys, so an empty slot proves that the key
  // is absent.
  for (size_t n_Slot = sn_Home(n_Key, n_Mask);; n_Slot = (n_Slot + 1) & n_Mask)
  {
    const st_Bucket& cso = m_aso_Buckets[n_Slot];
    if (cso.n_Key == n_Key)
      return &cso;
    if (cso.n_Key == st_Bucket::sn_Empty)
      return nullptr;
  }
}

unsigned CT_StemmingRuleSet::n_NextCandidate(unsigned n_Position, std::u16string_view o_Word) const
{
  const unsigned n_End = m_apco_Rules.n_GetCount() + 1;
  if (n_Position >= n_End)
    return n_End;
  // Start from the nearest unkeyed rule and let a keyed one win only if it comes earlier. In the
  // 4-rule example, from position 3 a word with rule 3's ending gets 3, any other word gets 4.
  unsigned n_Next = m_an_NextUnkeyed[n_Position];
  // The nearest keyed rule of each ending the word has.
  for (size_t n_Units = 1; n_Units <= 2 && n_Units <= o_Word.size(); ++n_Units)
    if (const st_Bucket* pcso = pcso_Find(st_Bucket::sn_Key(o_Word.substr(o_Word.size() - n_Units))))
    {
      const auto it =
        std::lower_bound(m_an_Keyed.begin() + pcso->n_Begin, m_an_Keyed.begin() + pcso->n_End, n_Position);
      if (it != m_an_Keyed.begin() + pcso->n_End && *it < n_Next)
        n_Next = *it;
    }
  return n_Next;
}

void CT_StemmingRuleSet::v_Clear()
{
  v_DeleteRules();
  v_MakeIndex();
  m_pcco_BaseVocabulary = nullptr;
  m_pcco_PrefixList = nullptr;
  m_b_Valid = false;
}

void CT_StemmingRuleSet::v_Set(const CT_Buffer* pcco_Buffer)
{
  const unsigned char* pb = pcco_Buffer ? static_cast<const unsigned char*>(pcco_Buffer->pcv_GetData()) : nullptr;
  const unsigned n_Size = pcco_Buffer ? pcco_Buffer->n_GetSize() : 0;
  if (!pb || n_Size < sn_HeaderSize || n_ReadU32(pb) != sn_Magic)
  {
    QLX_DATA_ERROR();
    return;
  }
  const uint32_t n_Count = n_ReadU32(pb + 20);
  // The product is taken in 64 bits: a count of 44739243 times 96 would wrap to 32 in 32 bits and
  // let a 56-byte buffer pass. Passing this check also bounds the reserve and the entry reads
  // below.
  if (uint64_t{n_Size} != sn_HeaderSize + uint64_t{n_Count} * sn_EntrySize)
  {
    QLX_DATA_ERROR();
    return;
  }
  // Read every rule before the set changes, so a damaged entry leaves it as it was.
  std::vector<std::unique_ptr<CT_StemmingRule>> apco_Read;
  apco_Read.reserve(n_Count);
  for (uint32_t n = 0; n < n_Count; ++n)
  {
    const unsigned char* pb_Entry = pb + sn_HeaderSize + size_t{n} * sn_EntrySize;
    auto pco_Rule = std::make_unique<CT_StemmingRule>();
    if (n_ReadU32(pb_Entry) != CT_StemmingRule::sn_StoredSize || n_ReadU32(pb_Entry + 4) != CT_StemmingRule::sn_Magic ||
        !pco_Rule->b_SetRecord(pb_Entry + 8))
    {
      QLX_DATA_ERROR();
      return;
    }
    apco_Read.push_back(std::move(pco_Rule));
  }

  v_DeleteRules();
  m_pcco_BaseVocabulary = nullptr;
  m_pcco_PrefixList = nullptr;
  m_n_MinWordLength = n_ReadU32(pb + 4);
  m_n_MinStemLength = n_ReadU32(pb + 8);
  m_n_MinStemPercentage = n_ReadU32(pb + 12);
  m_n_MaxRuleApplications = n_ReadU32(pb + 16);
  // Ownership passes to v_Insert, which deletes the rules whose valid flag is 0.
  for (std::unique_ptr<CT_StemmingRule>& pco_Rule : apco_Read)
    v_Insert(pco_Rule.release());
  v_MakeIndex();
  m_b_Valid = true;
}

void CT_StemmingRuleSet::v_Get(CT_Buffer* pco_Buffer) const
{
  const unsigned n_Count = m_apco_Rules.n_GetCount();
  std::vector<unsigned char> ab(sn_HeaderSize + size_t{n_Count} * sn_EntrySize);
  v_WriteU32(ab.data(), sn_Magic);
  v_WriteU32(ab.data() + 4, m_n_MinWordLength);
  v_WriteU32(ab.data() + 8, m_n_MinStemLength);
  v_WriteU32(ab.data() + 12, m_n_MinStemPercentage);
  v_WriteU32(ab.data() + 16, m_n_MaxRuleApplications);
  v_WriteU32(ab.data() + 20, n_Count);
  for (unsigned n = 0; n < n_Count; ++n)
  {
    unsigned char* pb_Entry = ab.data() + sn_HeaderSize + size_t{n} * sn_EntrySize;
    v_WriteU32(pb_Entry, CT_StemmingRule::sn_StoredSize);
    v_WriteU32(pb_Entry + 4, CT_StemmingRule::sn_Magic);
    pcco_GetRule(n + 1)->v_GetRecord(pb_Entry + 8);
  }
  pco_Buffer->v_Set(ab.data(), static_cast<unsigned>(ab.size()), pco_Buffer->n_GetGrowth());
}

void CT_StemmingRuleSetIterator::v_Next(unsigned n_MaxPriority)
{
  const unsigned n_Count = m_pcco_Set ? m_pcco_Set->n_GetCount() : 0;
  // Position 0 stands both for the end and for before the first rule, so another call after the
  // end starts again at 1.
  if (m_n_Position >= n_Count)
  {
    m_n_Position = 0;
    return;
  }
  ++m_n_Position;
  if (n_MaxPriority == 0)
    return;
  // Priorities fall along the set, so the rules above the limit all come first. With priorities 9,
  // 5, 5, 2 and limit 5, v_First lands on position 2.
  while (m_n_Position <= n_Count && m_pcco_Set->pcco_GetRule(m_n_Position)->n_GetPriority() > n_MaxPriority)
    ++m_n_Position;
  if (m_n_Position > n_Count)
    m_n_Position = 0;
}

const CT_StemmingRule* CT_StemmingRuleSetIterator::pcco_GetRule() const
{
  if (!m_pcco_Set || m_n_Position == 0 || m_n_Position > m_pcco_Set->n_GetCount())
    return nullptr;
  return m_pcco_Set->pcco_GetRule(m_n_Position);
}
