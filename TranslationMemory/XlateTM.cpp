// CT_RTF_XlateTM (XlateTM.h).
#include "TranslationMemory/XlateTM.h"

#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/RTF/Model/Xlate.h"
#include "TranslationMemory/TranslationMemory.h"

#include <string_view>
#include <unordered_set>

namespace
{
// The control numbers that tell style kinds apart. They are looked up by name once, so the style
// loops compare plain numbers.
struct st_Kinds
{
  unsigned h_Paragraph = CT_RTF_Control::sh_GetControl("s");
  unsigned h_Section = CT_RTF_Control::sh_GetControl("ds");
  unsigned h_Character = CT_RTF_Control::sh_GetControl("cs");
};
// The static is built on the first call, not at program start, so the control lookups wait until a
// style is first examined.
const st_Kinds& so_Kinds()
{
  static const st_Kinds so;
  return so;
}

// Tests by exclusion: a style whose control is neither \s nor \ds counts as a character style, and
// v_MakeStyles then gives it \cs.
bool sb_IsCharacterStyle(const CT_RTF_Style* pcco_Style)
{
  return pcco_Style->h_GetControl() != so_Kinds().h_Paragraph && pcco_Style->h_GetControl() != so_Kinds().h_Section;
}

// Whether mapping the style would add a style to the target or fill one.
bool sb_ChangesTarget(const CT_RTF_Style* pcco_Style, const CT_RTF_StyleSheet* pcco_Target)
{
  // Paragraph and section styles are not put into the target, so they cannot be a reason to lock.
  if (!sb_IsCharacterStyle(pcco_Style))
    return false;
  // This condition must stay in step with the add and fill branches of v_MakeStyles. If it missed
  // a case handled there, the sheet would be changed and written without the lock or the reload.
  const CT_RTF_Style* pcco_Own = pcco_Target->pco_GetStyle(pcco_Style->qcuz_GetName());
  return pcco_Own == nullptr ||
         (pcco_Own->pcco_GetOnText()->n_GetItems() == 0 && pcco_Style->pcco_GetOnText()->n_GetItems() != 0);
}

// The TM's write lock around the steps that add to its tables; released
// on every path.
class CT_TMWriteLock
{
public:
  // A null TM makes the guard do nothing, which lets callers declare it unconditionally and decide
  // by the argument whether to lock.
  explicit CT_TMWriteLock(CT_TranslationMemory* pco_TM) : m_pco_TM(pco_TM)
  {
    if (m_pco_TM == nullptr)
      return;
    m_pco_TM->vv_Lock(CT_DatabaseFile::et_LockWrite, 0, 0);
    // A failed lock shows up as a pending error. The flag then stays false, so the destructor does
    // not release a lock that was not obtained.
    m_b_Held = !CT_ErrorManager::spco_ErrorManager->b_IsPending();
  }
  ~CT_TMWriteLock()
  {
    if (m_b_Held)
      m_pco_TM->vv_Unlock(0, 0);
  }
  // Not copyable, since a copy would release the same lock a second time.
  CT_TMWriteLock(const CT_TMWriteLock&) = delete;
  CT_TMWriteLock& operator=(const CT_TMWriteLock&) = delete;

private:
  CT_TranslationMemory* m_pco_TM;
  bool m_b_Held = false;
};
}  // namespace

void CT_RTF_XlateTM::v_MakeXlateFontTable(CT_RTF_FontTable* pco_Document, CT_RTF_FontTable* pco_Target)
{
  CT_RTF_Xlate::sv_MakeXlateFontTable(pco_Document, pco_Target);
}

void CT_RTF_XlateTM::v_MakeXlateFontTable(CT_RTF_FontTable* pco_Document, CT_TranslationMemory* pco_TM)
{
  // Fetched once and still used after v_ReadFontTable, so the code relies on the reload refilling
  // this same table object.
  CT_RTF_FontTable* pco_Own = pco_TM->pco_GetFontTable();
  // By hashed name: a document of many fonts costs one pass, not one
  // search of the TM's table per font.
  std::unordered_set<std::u16string_view> o_OwnNames;
  // Font positions count from 1. The set holds views into the table's own names, so it must not be
  // used once the table has been reloaded.
  for (unsigned n = 1; n <= pco_Own->n_GetFonts(); ++n)
    o_OwnNames.insert(pco_Own->pco_AtGetFont(n)->pcco_GetName()->o_GetText());
  bool b_Missing = false;
  for (unsigned n = 1; n <= pco_Document->n_GetFonts() && !b_Missing; ++n)
    b_Missing = o_OwnNames.count(pco_Document->pco_AtGetFont(n)->pcco_GetName()->o_GetText()) == 0;
  {
    // Fonts to add: map against the table as stored, under the lock.
    CT_TMWriteLock o_Lock(b_Missing ? pco_TM : nullptr);
    QLX_RETURN_IF_ERROR();
    if (b_Missing)
    {
      // Replaces the copy in memory before anything is numbered, so the fonts added below continue
      // from the stored table.
      pco_TM->v_ReadFontTable();
      QLX_RETURN_IF_ERROR();
    }
    // Counted after the reload, so that just this mapping's additions lead to a write. If memory
    // held 2 fonts and another process has meanwhile stored the missing third, the reload gives 3,
    // the mapping adds none, and 3 against 3 skips the write.
    const unsigned n_Before = pco_Own->n_GetFonts();
    CT_RTF_Xlate::sv_MakeXlateFontTable(pco_Document, pco_Own);
    if (pco_Own->n_GetFonts() != n_Before)
      pco_TM->v_WriteFontTable();
    QLX_RETURN_IF_ERROR();
  }
  // The fonts the TM's targets will need in the document.
  CT_RTF_Xlate::sv_AddFont(pco_Document, pco_Own, u"Courier New");
  // The lock has been released with the block above; these steps extend the document's table and
  // store nothing in the TM.
  CT_RTF_Xlate::sv_AddFont(pco_Document, pco_Own, pco_TM->pcso_GetCurrentTarget()->au_Font);
  CT_RTF_Xlate::sv_AddFont(pco_Document, pco_Own, pco_TM->pcso_GetSetup()->so_Source.au_Font);
  const CT_StringOrdinalMap* pcco_Sources = pco_TM->pco_GetSourceFonts();
  const CT_StringOrdinalMap* pcco_Targets = pco_TM->pco_GetTargetFonts();
  // With no source fonts listed, the target list is skipped as well.
  if (pcco_Sources->b_IsEmpty())
    return;
  // The target list sets the range, so its entries are used unchecked, while a position without a
  // source font still adds its target font.
  for (unsigned j = 1; j <= pcco_Targets->n_GetCount(); ++j)
  {
    if (const CT_UString* pcco_Source = pcco_Sources->pcco_Get(j))
      CT_RTF_Xlate::sv_AddFont(pco_Document, pco_Own, pcco_Source->qcuz_GetString());
    CT_RTF_Xlate::sv_AddFont(pco_Document, pco_Own, pcco_Targets->pcco_Get(j)->qcuz_GetString());
  }
}

void CT_RTF_XlateTM::v_MakeXlateStyleSheet(const CT_RTF_StyleSheet* pcco_Document,
                                           const CT_RTF_StyleSheet* pcco_OldSheet, CT_TranslationMemory* pco_TM,
                                           const CT_RTF_FontTable* pcco_DocumentFonts)
{
  v_MakeStyles(pcco_Document, pcco_OldSheet, pco_TM->pco_GetStyleSheet(), pcco_DocumentFonts,
               pco_TM->pco_GetFontTable(), pco_TM);
}

void CT_RTF_XlateTM::v_MakeXlateStyleSheet(const CT_RTF_StyleSheet* pcco_Document,
                                           const CT_RTF_StyleSheet* pcco_OldSheet, CT_RTF_StyleSheet* pco_Target,
                                           const CT_RTF_FontTable* pcco_DocumentFonts,
                                           const CT_RTF_FontTable* pcco_TargetFonts)
{
  // The null TM turns the lock guard into a no-op and skips reload and store, so the target sheet
  // changes in memory alone.
  v_MakeStyles(pcco_Document, pcco_OldSheet, pco_Target, pcco_DocumentFonts, pcco_TargetFonts, nullptr);
}

// Goes over the document's sheet three times: a read-only check that also decides about locking,
// the mapping of character styles, and the renumbering of the others, which needs the target's
// final free number.
void CT_RTF_XlateTM::v_MakeStyles(const CT_RTF_StyleSheet* pcco_Document, const CT_RTF_StyleSheet* pcco_OldSheet,
                                  CT_RTF_StyleSheet* pco_Target, const CT_RTF_FontTable* pcco_DocumentFonts,
                                  const CT_RTF_FontTable* pcco_TargetFonts, CT_TranslationMemory* pco_TM)
{
  // A comma in a style name under the list separator ";" stops the mapping
  // before anything changes.
  const bool b_Semicolon = CT_RTF_Xlate::sb_IsSemicolonListSeparator();
  bool b_Changes = false;
  for (unsigned n = 1; n <= pcco_Document->n_GetStyles(); ++n)
  {
    const CT_RTF_Style* pcco_Style = pcco_Document->pco_AtGetStyle(n);
    // Applies to names of all kinds, paragraph styles included. The loop therefore runs on after a
    // change has been found, as a later name may still hold a comma.
    if (b_Semicolon && pcco_Style->pcco_GetName()->o_GetText().find(u',') != std::u16string_view::npos)
    {
      CT_ErrorManager::spco_ErrorManager->v_SetErrorText(
        CT_RTF_Xlate::sn_ListSeparatorError,
        u"Don't use ; as list separator in style name. Change in Control Panel/Regional Settings/Number");
      QLX_ADD_LOCATION();
      return;
    }
    b_Changes = b_Changes || sb_ChangesTarget(pcco_Style, pco_Target);
  }
  {
    // Styles to add or fill: map against the sheet as stored, under the lock.
    CT_TMWriteLock o_Lock(b_Changes ? pco_TM : nullptr);
    QLX_RETURN_IF_ERROR();
    if (b_Changes && pco_TM != nullptr)
    {
      pco_TM->v_ReadStyleSheet();
      QLX_RETURN_IF_ERROR();
    }
    // Set by real additions or fills, unlike b_Changes, which was judged before the reload. Styles
    // another process has stored since then need no write.
    bool b_Changed = false;
    for (unsigned n = 1; n <= pcco_Document->n_GetStyles(); ++n)
    {
      CT_RTF_Style* pco_Style = pcco_Document->pco_AtGetStyle(n);
      // Done before the kind test, so paragraph and section styles get their font references
      // renumbered too, and before the copy below, so a style added to the target already carries
      // the target's font numbers.
      if (pcco_DocumentFonts != nullptr && pcco_TargetFonts != nullptr)
        CT_RTF_Xlate::sv_XlateStyleTexts(pco_Style, pcco_DocumentFonts, pcco_TargetFonts);
      if (!sb_IsCharacterStyle(pco_Style))
        continue;
      CT_RTF_Style* pco_Own = pco_Target->pco_GetStyle(pco_Style->qcuz_GetName());
      if (pco_Own == nullptr)
      {
        pco_Own = new CT_RTF_Style(pco_Style);
        // The number is taken while the copy is still outside the sheet, so the document's old
        // number on it cannot influence the choice.
        pco_Own->v_SetStyleControlValue(so_Kinds().h_Character, pco_Target->i_GetFreeNumber());
        CT_RTF_Xlate::sv_SetOnTextWithoutLanguage(pco_Own, pco_Style->pcco_GetOnText());
        // Hands the new style over to the sheet; nothing here deletes it.
        pco_Target->v_AtTakeStyle(0, pco_Own);
        b_Changed = true;
      }
      else if (pco_Own->pcco_GetOnText()->n_GetItems() == 0 && pco_Style->pcco_GetOnText()->n_GetItems() != 0)
      {
        CT_RTF_Xlate::sv_SetOnTextWithoutLanguage(pco_Own, pco_Style->pcco_GetOnText());
        b_Changed = true;
      }
      // Reached whether the target's style was added, filled or found as it was. A document style
      // \cs15 whose namesake in the target is number 3 becomes \cs3.
      pco_Style->v_SetStyleControlValue(so_Kinds().h_Character, pco_Own->i_GetNumber());
    }
    if (b_Changed && pco_TM != nullptr)
      pco_TM->v_WriteStyleSheet();
    QLX_RETURN_IF_ERROR();
  }
  // Paragraph and section styles stay the document's, numbered past the
  // TM's styles.
  int i_Next = pco_Target->i_GetFreeNumber();
  for (unsigned n = 1; n <= pcco_Document->n_GetStyles(); ++n)
  {
    CT_RTF_Style* pco_Style = pcco_Document->pco_AtGetStyle(n);
    if (!sb_IsCharacterStyle(pco_Style) && pco_Style->i_GetNumber() != 0)
      pco_Style->v_SetStyleControlValue(pco_Style->h_GetControl(), i_Next++);
  }
  // Must come last, when all new numbers are settled.
  if (pcco_OldSheet != nullptr)
    CT_RTF_Xlate::sv_RepointReferences(pcco_Document, pcco_OldSheet);
}
