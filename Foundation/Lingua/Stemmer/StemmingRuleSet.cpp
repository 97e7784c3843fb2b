#include "Foundation/Lingua/Stemmer/StemmingRuleSet.h"

#include "Foundation/Lingua/Stemmer/StemmingErrorsInt.h"
#include "Foundation/Lingua/Stemmer/StemmingRule.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/LittleEndian.h"

#include <memory>
#include <vector>

namespace
{
constexpr unsigned sn_EntrySize = 4 + CT_StemmingRule::sn_StoredSize;
}  // namespace

CT_StemmingRuleSet::CT_StemmingRuleSet() : m_apco_Rules(sizeof(CT_StemmingRule*), &si_Order, 8, true) {}

CT_StemmingRuleSet::~CT_StemmingRuleSet()
{
  v_DeleteRules();
}

int CT_StemmingRuleSet::si_Order(const void* pv_First, const void* pv_Second)
{
  return CT_StemmingRule::si_CompareRules(static_cast<const CT_StemmingRule* const*>(pv_First),
                                          static_cast<const CT_StemmingRule* const*>(pv_Second));
}

void CT_StemmingRuleSet::v_DeleteRules()
{
  for (unsigned n = 1; n <= m_apco_Rules.n_GetCount(); ++n)
    delete *static_cast<CT_StemmingRule* const*>(m_apco_Rules.pcv_GetAt(n));
  m_apco_Rules.v_RemoveAll();
}

const CT_StemmingRule* CT_StemmingRuleSet::pcco_GetRule(unsigned n_Position) const
{
  const void* pv = m_apco_Rules.pcv_GetAt(n_Position);
  return pv ? *static_cast<CT_StemmingRule* const*>(pv) : nullptr;
}

void CT_StemmingRuleSet::v_TakeRule(CT_StemmingRule* pco_Rule)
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

void CT_StemmingRuleSet::v_Clear()
{
  v_DeleteRules();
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
  for (std::unique_ptr<CT_StemmingRule>& pco_Rule : apco_Read)
    v_TakeRule(pco_Rule.release());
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
  if (m_n_Position >= n_Count)
  {
    m_n_Position = 0;
    return;
  }
  ++m_n_Position;
  if (n_MaxPriority == 0)
    return;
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
