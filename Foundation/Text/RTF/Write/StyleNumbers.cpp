// The style numbers a document is written back with (StyleNumbers.h).
#include "Foundation/Text/RTF/Write/StyleNumbers.h"

#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Style.h"

#include <algorithm>

namespace
{
bool sb_SameStyle(const CT_RTF_Style* pcco_One, const CT_RTF_Style* pcco_Other)
{
  // The control word stands for the kind of style. The numbers are left out of the comparison,
  // since they are what differs between the sheets.
  return pcco_One->h_GetControl() == pcco_Other->h_GetControl() &&
         pcco_One->pcco_GetName()->o_GetText() == pcco_Other->pcco_GetName()->o_GetText();
}

const CT_RTF_StyleSheet& ro_Sheet(const CT_RTF_Header* pcco_Header)
{
  static const CT_RTF_StyleSheet so_Empty;
  const CT_RTF_StyleSheet* pcco = pcco_Header->pco_GetStyleSheet();
  return pcco != nullptr ? *pcco : so_Empty;
}

int si_Highest(const CT_RTF_StyleSheet& ro)
{
  // A sheet without styles gives 0.
  int i_Highest = 0;
  for (unsigned n = 1; n <= ro.n_GetStyles(); ++n)
    i_Highest = std::max(i_Highest, ro.pco_AtGetStyle(n)->i_GetNumber());
  return i_Highest;
}
}  // namespace

bool CT_RTF_StyleNumbers::sb_IsStyleWord(unsigned h_Control)
{
  static const unsigned ash_Words[] = {
    CT_RTF_Control::sh_GetKnownControl("s"), CT_RTF_Control::sh_GetKnownControl("cs"),
    CT_RTF_Control::sh_GetKnownControl("ds"), CT_RTF_Control::sh_GetKnownControl("sbasedon"),
    CT_RTF_Control::sh_GetKnownControl("snext")};
  return h_Control != 0 && std::find(std::begin(ash_Words), std::end(ash_Words), h_Control) != std::end(ash_Words);
}

int CT_RTF_StyleNumbers::i_Written(int i_Working)
{
  const auto it = m_mi_Written.find(i_Working);
  if (it != m_mi_Written.end())
    return it->second;
  // i_Answer records nothing itself. The map serves repeated questions and the set keeps a number
  // from being handed out again, so both must be filled together.
  const int i = i_Answer(i_Working);
  m_mi_Written.emplace(i_Working, i);
  m_si_Given.insert(i);
  return i;
}

int CT_RTF_StyleNumbers::i_Answer(int i_Working) const
{
  const CT_RTF_StyleSheet& ro_Document = ro_Sheet(m_pcco_Document);
  const CT_RTF_StyleSheet& ro_Working = ro_Sheet(m_pcco_Working);
  const CT_RTF_Style* pcco_Working = ro_Working.pco_GetStyle(0, i_Working);
  if (pcco_Working == nullptr)
    return i_Working;
  for (unsigned n = 1; n <= ro_Document.n_GetStyles(); ++n)
  {
    const CT_RTF_Style* pcco_Own = ro_Document.pco_AtGetStyle(n);
    // When a second working style has the same kind and name, the document's number is already
    // given, and the search goes on to the rules below.
    if (sb_SameStyle(pcco_Own, pcco_Working) && !m_si_Given.contains(pcco_Own->i_GetNumber()))
      return pcco_Own->i_GetNumber();
  }
  if (ro_Document.n_GetStyle(0, i_Working) == 0 && !m_si_Given.contains(i_Working))
    return i_Working;
  int i_Highest = std::max(si_Highest(ro_Document), si_Highest(ro_Working));
  // The set is sorted, so its last element is the largest answer. Earlier answers can lie above
  // both sheets: with highest numbers 12 and 15 and an answer 16 already given, the next one is
  // 17.
  if (!m_si_Given.empty())
    i_Highest = std::max(i_Highest, *m_si_Given.rbegin());
  return i_Highest + 1;
}
