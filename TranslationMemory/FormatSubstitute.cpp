// CT_RTF_FormatSubstitute (FormatSubstitute.h).
#include "TranslationMemory/FormatSubstitute.h"

#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "TranslationMemory/FormatWords.h"
#include "TranslationMemory/TranslationMemory.h"

#include <vector>

namespace
{
bool sb_IsText(const CT_RTF_Item* pcco_Item)
{
  return pcco_Item->vpv_IsKindOf(CT_RTF_StringItem::spcco_GetType()) != nullptr ||
         pcco_Item->vpv_IsKindOf(CT_RTF_SpecialItem::spcco_GetType()) != nullptr;
}

// String items with equal strings, special items of the same kind.
bool sb_Corresponds(const CT_RTF_Item* pcco_A, const CT_RTF_Item* pcco_B)
{
  return sb_IsText(pcco_A) && pcco_A->vb_IsSimilar(pcco_B, CT_RTF_Text::es_IgnoreFormatting);
}

bool sb_Equal(const CT_RTF_Formatting* pcco_A, const CT_RTF_Formatting* pcco_B)
{
  return pcco_A != nullptr && pcco_B != nullptr && pcco_A->n_Compare(pcco_B, 0) == 0;
}

// Both missing, or both present and equal.
bool sb_Same(const CT_RTF_Formatting* pcco_A, const CT_RTF_Formatting* pcco_B)
{
  return (pcco_A == nullptr && pcco_B == nullptr) || sb_Equal(pcco_A, pcco_B);
}
}  // namespace

const CT_RTF_Formatting* CT_RTF_FormatSubstitute::spcco_GetFormatting(const CT_RTF_Item* pcco_Item)
{
  const auto* pcco =
    static_cast<const CT_RTF_FormattingItem*>(pcco_Item->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType()));
  return pcco ? pcco->pco_GetFormatting() : nullptr;
}

void CT_RTF_FormatSubstitute::v_CountRest(const CT_RTF_Text* pcco_Text, unsigned n_From, unsigned n_To,
                                          const CT_RTF_Formatting* pcco_Last)
{
  // Items without a character formatting (positions, units, the bound of a
  // segment) carry none to differ.
  for (unsigned n = n_From; n <= n_To; ++n)
    if (const CT_RTF_Formatting* pcco = spcco_GetFormatting(pcco_Text->pco_AtGetItem(n)))
      if (!sb_Equal(pcco, pcco_Last))
        ++m_n_Count;
}

unsigned CT_RTF_FormatSubstitute::n_Substitute(const CT_RTF_Text* pcco_Document, const CT_RTF_Text* pcco_Source,
                                               CT_RTF_Text* pco_Target, CT_TranslationMemory* pco_TM)
{
  m_n_Count = 0;
  m_pcco_A = pcco_Document;
  m_pcco_B = pcco_Source;
  m_pco_C = pco_Target;
  const unsigned n_A = m_pcco_A->n_GetItems();
  const unsigned n_B = m_pcco_B->n_GetItems();
  std::vector<bool> ab_Used(m_pco_C ? m_pco_C->n_GetItems() + 1 : 0, false);
  unsigned i = 1, j = 1;
  while (i < n_A)
  {
    if (j > n_B)
    {
      // The TU source ended: what is left of the document counts against
      // its last formatting.
      v_CountRest(m_pcco_A, i, n_A - 1, n_B ? spcco_GetFormatting(m_pcco_B->pco_AtGetItem(n_B)) : nullptr);
      break;
    }
    const CT_RTF_Item* pcco_A = m_pcco_A->pco_AtGetItem(i);
    const CT_RTF_Item* pcco_B = m_pcco_B->pco_AtGetItem(j);
    if (!sb_IsText(pcco_A))
    {
      if (pcco_A->vpcco_GetType() != pcco_B->vpcco_GetType())
      {
        v_SyncFields(&i, &j);
        continue;
      }
    }
    else if (!sb_Corresponds(pcco_A, pcco_B))
    {
      v_SyncFields(&i, &j);
      continue;
    }
    else
    {
      const CT_RTF_Formatting* pcco_FA = spcco_GetFormatting(pcco_A);
      const CT_RTF_Formatting* pcco_FB = spcco_GetFormatting(pcco_B);
      if (!sb_Equal(pcco_FA, pcco_FB))
      {
        CT_RTF_Formatting* pco_Found = nullptr;
        if (pcco_FB->pcco_GetControls()->n_GetItems() != 0 && m_pco_C != nullptr)
          for (unsigned k = 2; k <= m_pco_C->n_GetItems() && pco_Found == nullptr; ++k)
          {
            auto* pco_Item = static_cast<CT_RTF_FormattingItem*>(
              m_pco_C->pco_AtGetItem(k)->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType()));
            if (pco_Item != nullptr && !ab_Used[k] && sb_Equal(pco_Item->pco_GetFormatting(), pcco_FB))
            {
              pco_Found = pco_Item->pco_GetFormatting();
              ab_Used[k] = true;
            }
          }
        if (pco_Found != nullptr)
        {
          pco_Found->v_Set(pcco_FA, 0);
          if (pco_TM != nullptr)
            pco_TM->v_MakeTargetFormatting(pco_Found, nullptr);
        }
        else
          ++m_n_Count;
      }
    }
    ++i;
    ++j;
  }
  // A plain TU source has no formatting of its own to find in the target:
  // the formatted words are placed by their text instead.
  if (m_n_Count != 0 && m_pco_C != nullptr && CT_RTF_FormatWords::sb_IsPlain(m_pcco_B))
    m_n_Count = CT_RTF_FormatWords::sn_Carry(m_pcco_A, m_pcco_B, m_pco_C, pco_TM);
  return m_n_Count;
}

void CT_RTF_FormatSubstitute::v_SyncFields(unsigned* pn_I, unsigned* pn_J)
{
  unsigned& i = *pn_I;
  unsigned& j = *pn_J;
  const unsigned n_A = m_pcco_A->n_GetItems();
  const unsigned n_B = m_pcco_B->n_GetItems();
  const CT_RTF_Formatting* pcco_FB = spcco_GetFormatting(m_pcco_B->pco_AtGetItem(j));
  const CT_RTF_Formatting* pcco_FA = spcco_GetFormatting(m_pcco_A->pco_AtGetItem(i));
  ++i;
  for (;;)
  {
    if (!sb_Equal(pcco_FA, pcco_FB))
      ++m_n_Count;
    // Over the run of the document in this formatting.
    while (i < n_A && (spcco_GetFormatting(m_pcco_A->pco_AtGetItem(i)) == nullptr ||
                       sb_Same(spcco_GetFormatting(m_pcco_A->pco_AtGetItem(i)), pcco_FA)))
      ++i;
    if (i >= n_A)
      break;
    pcco_FA = spcco_GetFormatting(m_pcco_A->pco_AtGetItem(i));
    if (j >= n_B)
      return;
    // The next place of the TU source that holds this document item.
    const CT_RTF_Item* pcco_A = m_pcco_A->pco_AtGetItem(i);
    for (unsigned k = j; k <= n_B; ++k)
      if (sb_Corresponds(pcco_A, m_pcco_B->pco_AtGetItem(k)))
      {
        j = k;
        return;
      }
    ++i;
  }
  // The document ended: what is left of the TU source counts against the
  // document's last formatting.
  v_CountRest(m_pcco_B, j + 1, n_B, pcco_FA);
  j = n_B;
}
