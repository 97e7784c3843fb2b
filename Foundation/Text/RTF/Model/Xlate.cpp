// CT_RTF_Xlate (Xlate.h).
#include "Foundation/Text/RTF/Model/Xlate.h"

#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/LocaleInfo.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace
{
// Handles of the words that hold font, language and style references. They are compared as
// numbers, so the loops below need no string comparison.
struct st_Words
{
  unsigned h_Font = CT_RTF_Control::sh_GetControl("f");
  unsigned h_AssociatedFont = CT_RTF_Control::sh_GetControl("af");
  unsigned h_Language = CT_RTF_Control::sh_GetControl("lang");
  unsigned h_BasedOn = CT_RTF_Control::sh_GetControl("sbasedon");
  unsigned h_Next = CT_RTF_Control::sh_GetControl("snext");
  unsigned h_Paragraph = CT_RTF_Control::sh_GetControl("s");
};
// The static is local, so the lookups run at the first call and not at load; later calls return
// the same object.
const st_Words& so_Words()
{
  static const st_Words so;
  return so;
}

// Takes the reference word out of the style's other text and, when the old
// sheet names a style by it, puts it back with the number the document
// style of that name has now.
void sv_RepointReference(CT_RTF_Style* pco_Style, unsigned h_Word, const CT_RTF_StyleSheet* pcco_Document,
                         const CT_RTF_StyleSheet* pcco_OldSheet)
{
  // The edit is made on a copy of the text, which v_SetOtherText hands back at the end. A style
  // without the word is never written to.
  CT_RTF_Text o_Other(pco_Style->pcco_GetOtherText());
  for (unsigned n = o_Other.n_GetItems(); n >= 1; --n)
  {
    auto* pco_Item =
      static_cast<CT_RTF_ControlItem*>(o_Other.pco_AtGetItem(n)->vpv_IsA(CT_RTF_ControlItem::spcco_GetType()));
    int i_Old = 0;
    // Place 0 means that this item lacks the word. The search goes on towards the front and
    // handles only the last item that has it.
    if (pco_Item == nullptr || pco_Item->pco_GetControls()->n_GetItem(h_Word, &i_Old) == 0)
      continue;
    // The place is kept so that the new number goes back exactly where the old one stood.
    const unsigned n_At = pco_Item->pco_GetControls()->n_GiveItem(h_Word, &i_Old);
    // The way is old number, name, new number: if \sbasedon3 meant "Body" in the old sheet and
    // "Body" is now 12, the word becomes \sbasedon12. The lookup by number also takes the style's
    // own control, so the named style is sought among those of the same kind.
    const CT_RTF_Style* pcco_Named = pcco_OldSheet->pco_GetStyle(pco_Style->h_GetControl(), i_Old);
    const CT_RTF_Style* pcco_Now = pcco_Named ? pcco_Document->pco_GetStyle(pcco_Named->qcuz_GetName()) : nullptr;
    if (pcco_Now != nullptr)
      pco_Item->pco_GetControls()->v_AtTakeItem(n_At, h_Word, pcco_Now->i_GetNumber());
    // Stored even when no style was found; this is what drops the reference.
    pco_Style->v_SetOtherText(&o_Other);
    return;
  }
}
// The free numbers of a font table that only grows, each as its
// i_GetFreeNumber would give it, in constant time each: the highest plus 1
// while that does not overflow, then the lowest unused from 0 up (which only
// grows as numbers are taken).
class CT_FreeNumbers
{
public:
  explicit CT_FreeNumbers(const CT_RTF_FontTable* pcco_Table) : m_pcco_Table(pcco_Table)
  {
    for (unsigned n = 1; n <= pcco_Table->n_GetFonts(); ++n)
      m_i_Highest = std::max(m_i_Highest, pcco_Table->pco_AtGetFont(n)->i_GetNumber());
  }

  int i_Take()
  {
    // A highest number of 7 gives 8, then 9; an empty table starts at 1. The caller must append
    // each font before asking again, because the scan below reads the numbers in use from the
    // table.
    if (m_i_Highest < INT_MAX)
      return ++m_i_Highest;
    // Filled once, on the first call after the highest number reaches INT_MAX. From then on each
    // number given is inserted here, so the table is not scanned again.
    if (m_o_Used.empty())
      for (unsigned n = 1; n <= m_pcco_Table->n_GetFonts(); ++n)
        m_o_Used.insert(m_pcco_Table->pco_AtGetFont(n)->i_GetNumber());
    // Goes on from the last position, since numbers are never freed: with 0, 1 and INT_MAX in use
    // it gives 2, then 3.
    while (m_o_Used.count(m_i_Lowest) != 0)
      ++m_i_Lowest;
    m_o_Used.insert(m_i_Lowest);
    return m_i_Lowest;
  }

private:
  const CT_RTF_FontTable* m_pcco_Table;
  int m_i_Highest = 0;  // numbers below 0 count as 0
  int m_i_Lowest = 0;
  std::unordered_set<int> m_o_Used;
};
}  // namespace

// Overwrites the document's font numbers but keeps the order of its fonts. Text that still holds
// old numbers must be translated through a copy of the table made before this call.
void CT_RTF_Xlate::sv_MakeXlateFontTable(CT_RTF_FontTable* pco_Document, CT_RTF_FontTable* pco_Target)
{
  // The target's fonts by name (the later of two wins, as the table's own
  // lookup has it) and its free numbers, kept as fonts are appended: a
  // document of 100,000 fonts merges in one pass, not in 10^10 steps.
  std::unordered_map<std::u16string_view, const CT_RTF_Font*> o_ByName;
  // The keys are views and not copies of the names, so no target font may be renamed or removed
  // while the map is in use.
  for (unsigned n = 1; n <= pco_Target->n_GetFonts(); ++n)
    o_ByName[pco_Target->pco_AtGetFont(n)->pcco_GetName()->o_GetText()] = pco_Target->pco_AtGetFont(n);
  CT_FreeNumbers o_Free(pco_Target);
  for (unsigned n = 1; n <= pco_Document->n_GetFonts(); ++n)
  {
    CT_RTF_Font* pco_Font = pco_Document->pco_AtGetFont(n);
    const auto it = o_ByName.find(pco_Font->pcco_GetName()->o_GetText());
    const CT_RTF_Font* pcco_Target = it != o_ByName.end() ? it->second : nullptr;
    if (pcco_Target != nullptr)
      pco_Font->v_SetCharacterSet(pcco_Target->i_GetCharacterSet());
    else
    {
      auto* pco_New = new CT_RTF_Font(pco_Font);
      pco_New->v_SetNumber(o_Free.i_Take());
      pco_Target->v_AtTakeFont(0, pco_New);
      // Entered under the copy's own name, which lives in the target. A second document font of
      // this name then finds it and gets the same number instead of another copy.
      o_ByName[pco_New->pcco_GetName()->o_GetText()] = pco_New;
      pcco_Target = pco_New;
    }
    pco_Font->v_SetNumber(pcco_Target->i_GetNumber());
  }
}

int CT_RTF_Xlate::si_XlateFont(int i_Number, const CT_RTF_FontTable* pcco_From, const CT_RTF_FontTable* pcco_To)
{
  // Goes by place and not by name, so both tables must list the same fonts in the same order. If
  // number 5 stands at place 3 and the other table has 12 there, the result is 12.
  const unsigned n_At = pcco_From->n_GetFont(i_Number);
  if (n_At == 0 || n_At > pcco_To->n_GetFonts())
    return i_Number;
  return pcco_To->pco_AtGetFont(n_At)->i_GetNumber();
}

void CT_RTF_Xlate::sv_AddFont(CT_RTF_FontTable* pco_Document, const CT_RTF_FontTable* pcco_Target,
                              const char16_t* qcuz_Name)
{
  if (CT_RTF_Font* pco_Font = pco_Document->pco_GetFont(qcuz_Name))
  {
    pco_Font->v_ChangeUse(1);
    return;
  }
  const CT_RTF_Font* pcco_Font = pcco_Target->pco_GetFont(qcuz_Name);
  if (pcco_Font == nullptr)
    return;
  auto* pco_New = new CT_RTF_Font(pcco_Font);
  pco_New->v_ChangeUse(1);
  pco_Document->v_AtTakeFont(0, pco_New);
}

void CT_RTF_Xlate::sv_XlateStyleFonts(CT_RTF_Text* pco_Text, const CT_RTF_FontTable* pcco_From,
                                      const CT_RTF_FontTable* pcco_To)
{
  const st_Words& so = so_Words();
  for (unsigned n = 1; n <= pco_Text->n_GetItems(); ++n)
  {
    auto* pco_Item =
      static_cast<CT_RTF_ControlItem*>(pco_Text->pco_AtGetItem(n)->vpv_IsA(CT_RTF_ControlItem::spcco_GetType()));
    // Control items of other scopes are passed over, and font words in them keep their numbers.
    if (pco_Item == nullptr || pco_Item->eo_GetScope() != CT_RTF_Control::es_ScopeCharacter)
      continue;
    CT_RTF_Controls* pco_Controls = pco_Item->pco_GetControls();
    // Runs backwards because a word may be dropped: the words that then move down have been
    // visited already, so none is skipped.
    for (unsigned k = pco_Controls->n_GetItems(); k >= 1; --k)
    {
      unsigned h = 0;
      int i_Value = 0;
      pco_Controls->v_AtGetItem(k, &h, &i_Value);
      if (h != so.h_Font && h != so.h_AssociatedFont)
        continue;
      // Taken out before the lookups, so a number unknown to the from table, or a name unknown to
      // the to table, leaves the word out.
      pco_Controls->v_AtGiveItem(k, nullptr, nullptr);
      const CT_RTF_Font* pcco_Font = pcco_From->pco_GetFont(i_Value);
      const CT_RTF_Font* pcco_New = pcco_Font ? pcco_To->pco_GetFont(pcco_Font->qcuz_GetName()) : nullptr;
      if (pcco_New != nullptr)
        pco_Controls->v_AtTakeItem(k, h, pcco_New->i_GetNumber());
    }
  }
}

void CT_RTF_Xlate::sv_XlateStyleTexts(CT_RTF_Style* pco_Style, const CT_RTF_FontTable* pcco_From,
                                      const CT_RTF_FontTable* pcco_To)
{
  // Both texts are edited as copies and set again, on text first.
  CT_RTF_Text o_On(pco_Style->pcco_GetOnText());
  sv_XlateStyleFonts(&o_On, pcco_From, pcco_To);
  pco_Style->v_SetOnText(&o_On);
  CT_RTF_Text o_Off(pco_Style->pcco_GetOffText());
  sv_XlateStyleFonts(&o_Off, pcco_From, pcco_To);
  pco_Style->v_SetOffText(&o_Off);
}

bool CT_RTF_Xlate::sb_IsSemicolonListSeparator()
{
  const std::u16string o_Separator = CT_LocaleInfo::so_GetListSeparator();
  // Only the first character counts, and an empty separator gives false.
  return !o_Separator.empty() && o_Separator[0] == u';';
}

void CT_RTF_Xlate::sv_SetOnTextWithoutLanguage(CT_RTF_Style* pco_Style, const CT_RTF_Text* pcco_OnText)
{
  CT_RTF_Text o_On(pcco_OnText);
  // The result is ignored: a text without the word is simply stored as it is.
  o_On.b_GiveControl(so_Words().h_Language, nullptr);
  pco_Style->v_SetOnText(&o_On);
}

void CT_RTF_Xlate::sv_MakeXlateStyleSheet(const CT_RTF_StyleSheet* pcco_Document,
                                          const CT_RTF_StyleSheet* pcco_OldSheet, CT_RTF_StyleSheet* pco_Target,
                                          const CT_RTF_FontTable* pcco_DocumentFonts,
                                          const CT_RTF_FontTable* pcco_TargetFonts)
{
  // Every name is checked before anything changes: a refused merge leaves
  // both sheets as they were.
  if (sb_IsSemicolonListSeparator())
    for (unsigned n = 1; n <= pcco_Document->n_GetStyles(); ++n)
      if (pcco_Document->pco_AtGetStyle(n)->pcco_GetName()->o_GetText().find(u',') != std::u16string_view::npos)
      {
        CT_ErrorManager::spco_ErrorManager->v_SetErrorText(
          sn_ListSeparatorError, u"Don't use ; as list seperator in style name. Change win.ini [intl] sList=");
        QLX_ADD_LOCATION();
        return;
      }
  // Styles are matched by name, so the numbers already changed in this loop cannot mislead later
  // rounds. The sheet is const, yet its styles are changed through the pointers it returns.
  for (unsigned n = 1; n <= pcco_Document->n_GetStyles(); ++n)
  {
    CT_RTF_Style* pco_Style = pcco_Document->pco_AtGetStyle(n);
    // Done first, because the on text may be copied into the target below and must carry the
    // target's font numbers by then. The from table must still hold the old numbers.
    if (pcco_DocumentFonts != nullptr && pcco_TargetFonts != nullptr)
      sv_XlateStyleTexts(pco_Style, pcco_DocumentFonts, pcco_TargetFonts);
    CT_RTF_Style* pco_Target_Style = pco_Target->pco_GetStyle(pco_Style->qcuz_GetName());
    if (pco_Target_Style != nullptr)
    {
      // A target style with an on text of its own keeps it; only an empty one is filled.
      if (pco_Target_Style->pcco_GetOnText()->n_GetItems() == 0)
        sv_SetOnTextWithoutLanguage(pco_Target_Style, pco_Style->pcco_GetOnText());
    }
    else
    {
      pco_Target_Style = new CT_RTF_Style(pco_Style);
      // Number 0 is kept as it is. Any other number is asked for just before the style is
      // appended, so the next request sees it in use.
      pco_Target_Style->v_SetStyleControlValue(pco_Style->h_GetControl(),
                                               pco_Style->i_GetNumber() == 0 ? 0 : pco_Target->i_GetFreeNumber());
      sv_SetOnTextWithoutLanguage(pco_Target_Style, pco_Style->pcco_GetOnText());
      pco_Target->v_AtTakeStyle(0, pco_Target_Style);
    }
    pco_Style->v_SetStyleControlValue(pco_Style->h_GetControl(), pco_Target_Style->i_GetNumber());
  }
  // Waits until every style has its new number, because a reference may name a style later in the
  // sheet. Without an old sheet the references keep their old numbers.
  if (pcco_OldSheet != nullptr)
    sv_RepointReferences(pcco_Document, pcco_OldSheet);
}

// Run it once per merge, after the renumbering: a second run would read the new numbers as old
// ones and look up the wrong names.
void CT_RTF_Xlate::sv_RepointReferences(const CT_RTF_StyleSheet* pcco_Document, const CT_RTF_StyleSheet* pcco_OldSheet)
{
  const st_Words& so = so_Words();
  for (unsigned n = 1; n <= pcco_Document->n_GetStyles(); ++n)
  {
    CT_RTF_Style* pco_Style = pcco_Document->pco_AtGetStyle(n);
    sv_RepointReference(pco_Style, so.h_BasedOn, pcco_Document, pcco_OldSheet);
    if (pco_Style->h_GetControl() == so.h_Paragraph)
      sv_RepointReference(pco_Style, so.h_Next, pcco_Document, pcco_OldSheet);
  }
}
