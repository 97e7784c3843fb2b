// CT_StemmingRuleSet: the stemming rules of one language, in priority
// order, with the limits the stemmer works within and the two word lists
// the language's tools attach (base vocabulary and prefixes, not owned).
//
// Order: falling priority, then falling length (longer affixes first);
// rules equal in both keep the order they were taken in.
//
// Stored form (docs/formats/stemming-rules.md): a 24-byte header (magic
// sn_Magic, the four limits, the rule count) and one entry per rule (its
// size 92, the rule magic and the 88-byte record), little-endian. v_Set
// checks every byte it relies on: a damaged set (wrong magic, an entry size
// other than 92, a count that does not match the data, a valid flag other
// than 0 or 1, a length that does not follow from the affix) sets error 13 and leaves the set as it was. Stored rules
// whose valid flag is 0 are dropped. A set read from bytes writes back the
// same bytes when its rules were valid and in order.
//
// The set keeps an index of its rules by the ending a word must have for a
// rule to apply (suffix and form rules), so that the stemmer passes over
// the rules that cannot apply to a word without visiting each
// (n_NextCandidate); it is remade whenever the rules change.
//
// Costs: v_TakeRule O(n log n) (the index is remade); v_Set and v_Get
// O(n log n) / O(n); n_NextCandidate O(log n). The set owns its rules. One
// thread at a time while it changes; const members may run on several
// threads at once.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Platform/Basis/Containers/SortedArray.h"

#include <cstdint>
#include <string_view>
#include <vector>

class CT_Buffer;
class CT_CompList;
class CT_StemmingRule;

class QLX_LINGUA_API CT_StemmingRuleSet
{
public:
  static constexpr uint32_t sn_Magic = 19970524;  // 0x0130B9DC
  static constexpr unsigned sn_HeaderSize = 24;

  // No rules, the default limits, no word lists; valid.
  CT_StemmingRuleSet();
  ~CT_StemmingRuleSet();
  CT_StemmingRuleSet(const CT_StemmingRuleSet&) = delete;
  CT_StemmingRuleSet& operator=(const CT_StemmingRuleSet&) = delete;

  // Inserts a valid rule in order. The set takes the rule either way: an
  // invalid one is deleted.
  void v_TakeRule(CT_StemmingRule* pco_Rule);
  // Deletes every rule, forgets the word lists and makes the set invalid
  // (no rules count) until it is read again.
  void v_Clear();
  // Replaces rules and limits by the stored set and forgets the word lists.
  void v_Set(const CT_Buffer* pcco_Buffer);
  // Replaces the buffer's contents by the stored set.
  void v_Get(CT_Buffer* pco_Buffer) const;

  // The number of rules; 0 while the set is invalid.
  unsigned n_GetCount() const { return m_b_Valid ? m_apco_Rules.n_GetCount() : 0; }
  // The rule at a 1-based position, or null.
  const CT_StemmingRule* pcco_GetRule(unsigned n_Position) const;
  bool b_IsValid() const { return m_b_Valid; }
  // The first position from n_Position on (1-based; n_GetCount() + 1 for
  // none) whose rule may apply to a word of this text: every rule between
  // fails on it, whatever the stemmer's limits, and goes on to the next
  // rule on failure, so the stemmer may count those rules as visited
  // without visiting them.
  unsigned n_NextCandidate(unsigned n_Position, std::u16string_view o_Word) const;

  // Words shorter than this get only the rules that lower-case or strip.
  void v_SetMinWordLength(unsigned n) { m_n_MinWordLength = n; }
  unsigned n_GetMinWordLength() const { return m_n_MinWordLength; }
  // With the percentage, the shortest stem an affix rule may leave.
  void v_SetMinStemLength(unsigned n) { m_n_MinStemLength = n; }
  unsigned n_GetMinStemLength() const { return m_n_MinStemLength; }
  void v_SetMinStemPercentage(unsigned n) { m_n_MinStemPercentage = n; }
  unsigned n_GetMinStemPercentage() const { return m_n_MinStemPercentage; }
  // The limit of successful rule applications per word.
  void v_SetMaxRuleApplications(unsigned n) { m_n_MaxRuleApplications = n; }
  unsigned n_GetMaxRuleApplications() const { return m_n_MaxRuleApplications; }
  void v_SetBaseVocabulary(const CT_CompList* pcco_List) { m_pcco_BaseVocabulary = pcco_List; }
  const CT_CompList* pcco_GetBaseVocabulary() const { return m_pcco_BaseVocabulary; }
  void v_SetPrefixList(const CT_CompList* pcco_List) { m_pcco_PrefixList = pcco_List; }
  const CT_CompList* pcco_GetPrefixList() const { return m_pcco_PrefixList; }

private:
  static int si_Order(const void* pv_First, const void* pv_Second);
  void v_DeleteRules();
  void v_Insert(CT_StemmingRule* pco_Rule);
  void v_MakeIndex();

  // The rules that apply only to words ending in their key: the last unit
  // of their text, or the last two (st_Bucket::sn_Key). Each key's
  // positions, ascending, are a range of m_an_Keyed; m_aso_Buckets (a power
  // of two, at most half full) finds the range of a key.
  struct st_Bucket
  {
    static constexpr uint64_t sn_Empty = UINT64_MAX;
    // One unit u: 2^32 + u; two units a, b: a * 2^16 + b.
    static uint64_t sn_Key(std::u16string_view o_End)
    {
      return o_End.size() == 1 ? (uint64_t{1} << 32 | o_End[0]) : (uint64_t{o_End[0]} << 16 | o_End[1]);
    }
    uint64_t n_Key = sn_Empty;
    uint32_t n_Begin = 0;
    uint32_t n_End = 0;
  };
  const st_Bucket* pcso_Find(uint64_t n_Key) const;
  std::vector<st_Bucket> m_aso_Buckets;
  std::vector<uint32_t> m_an_Keyed;
  std::vector<uint32_t> m_an_NextUnkeyed;

  bool m_b_Valid = true;
  uint32_t m_n_MinWordLength = 3;
  uint32_t m_n_MinStemLength = 2;
  uint32_t m_n_MinStemPercentage = 30;
  uint32_t m_n_MaxRuleApplications = 100;
  const CT_CompList* m_pcco_BaseVocabulary = nullptr;
  const CT_CompList* m_pcco_PrefixList = nullptr;
  CT_VoidSortedArray m_apco_Rules;                    // CT_StemmingRule*, owned
  std::vector<const CT_StemmingRule*> m_apcco_Rules;  // the same by position, from 1 (0 is null)
};

// Walks a rule set in its order; position 0 means past the end.
class QLX_LINGUA_API CT_StemmingRuleSetIterator
{
public:
  explicit CT_StemmingRuleSetIterator(const CT_StemmingRuleSet* pcco_Set = nullptr) { v_Set(pcco_Set); }

  // Position 1 of the set.
  void v_Set(const CT_StemmingRuleSet* pcco_Set)
  {
    m_pcco_Set = pcco_Set;
    m_n_Position = 1;
  }
  // From before the first rule, v_Next(n_MaxPriority).
  void v_First(unsigned n_MaxPriority)
  {
    m_n_Position = 0;
    v_Next(n_MaxPriority);
  }
  // One rule on; with a limit other than 0 further past every rule whose
  // priority is above it. At the end the position becomes 0.
  void v_Next(unsigned n_MaxPriority);
  // The rule at the position; null at 0 or past the end.
  const CT_StemmingRule* pcco_GetRule() const;

private:
  const CT_StemmingRuleSet* m_pcco_Set;
  unsigned m_n_Position;
};
