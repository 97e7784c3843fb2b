// CT_TranslationMemory: fonts of the TM and the target formatting made from
// a source formatting (TranslationMemory.h).
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "TranslationMemory/TranslationMemory.h"

namespace
{
// Fills the TM's font table from its setup and then uses that table to choose the font of a target
// made from a formatted source. b_EnterSetupFonts enters the names through b_AddFont and records
// the numbers of the source and current target fonts in the setup. v_MakeTargetFormatting later
// looks the same table up by number and by name, so a font that was never entered cannot be chosen
// from it. The current target language steers both steps.
unsigned sn_LanguageID(const st_TMLanguage* pcso)
{
  return CT_Language::sn_MakeLanguageID(pcso->n_Primary, pcso->n_Sub);
}
}  // namespace

// True only when the table grew; a name it already holds is left alone, with the character set it
// was first entered with.
bool CT_TranslationMemory::b_AddFont(const CT_String* pcco_Name, unsigned n_LanguageID)
{
  CT_UString o_Name;
  o_Name.v_Set(pcco_Name);
  if (m_pco_FontTable->n_GetFont(o_Name.qcuz_GetString()) != 0)
    return false;
  CT_TextActors::spco_AddFont(m_pco_FontTable, &o_Name,
                              static_cast<int>(CT_LocaleInfo::sn_GetDefaultCharset(n_LanguageID)));
  return true;
}

// With b_New only the source font and the current target's font are entered; otherwise the fonts
// of all target languages and the font pairs follow. The result says whether any font was added,
// not whether the setup's font numbers changed.
bool CT_TranslationMemory::b_EnterSetupFonts(bool b_New)
{
  bool b_Added = false;
  // Null and empty names are passed over, so a language without a font adds nothing.
  auto v_Add = [&](const CT_UString* pcco_Name, unsigned n_LanguageID) {
    if (pcco_Name != nullptr && pcco_Name->vn_GetLength() != 0 && b_AddFont(pcco_Name, n_LanguageID))
      b_Added = true;
  };
  const unsigned n_SourceID = sn_LanguageID(&m_so_Setup.so_Source);
  const unsigned n_TargetID = sn_LanguageID(pcso_GetCurrentTarget());
  const CT_UString o_Source(m_so_Setup.so_Source.au_Font);
  const CT_UString o_Target(pcso_GetCurrentTarget()->au_Font);
  v_Add(&o_Source, n_SourceID);
  if (b_New)
    v_Add(&o_Target, n_TargetID);
  else
  {
    // The second bound keeps the walk inside the array even if the stored count is too large.
    for (unsigned k = 0; k < m_so_Setup.n_Targets && k < st_TMSetup::sn_MaxTargets; ++k)
    {
      const CT_UString o_Font(m_so_Setup.aso_Targets[k].au_Font);
      v_Add(&o_Font, sn_LanguageID(&m_so_Setup.aso_Targets[k]));
    }
    // The Fonts page's pairs.
    for (unsigned k = 1; k <= m_pco_SourceFonts->n_GetCount(); ++k)
    {
      // Entry k of one list pairs with entry k of the other, and both count from 1.
      v_Add(m_pco_SourceFonts->pcco_Get(k), n_SourceID);
      v_Add(m_pco_TargetFonts->pcco_Get(k), n_TargetID);
    }
  }
  // The numbers are looked up after all the adding, so a font entered just now is found too. A
  // name the table lacks leaves the former number standing.
  if (const CT_RTF_Font* pcco = m_pco_FontTable->pco_GetFont(o_Source.qcuz_GetString()))
    m_so_Setup.n_SourceFont = static_cast<uint32_t>(pcco->i_GetNumber());
  if (const CT_RTF_Font* pcco = m_pco_FontTable->pco_GetFont(o_Target.qcuz_GetString()))
    m_so_Setup.n_TargetFont = static_cast<uint32_t>(pcco->i_GetNumber());
  return b_Added;
}

bool CT_TranslationMemory::b_IsNonXlatableStyle(const CT_String* pcco_ParagraphStyle) const
{
  // Counts down to 1, since the list starts at 1; the unsigned counter ends the loop at 0 without
  // wrapping.
  for (unsigned n = m_pco_NonXlatableParagraphStyles->n_GetCount(); n >= 1; --n)
  {
    const CT_UString* pcco_Entry = m_pco_NonXlatableParagraphStyles->pcco_Get(n);
    // Case is ignored but the lengths must agree, so an entry "Code" meets "CODE" but not
    // "CodeBlock".
    if (pcco_Entry->vn_GetLength() == pcco_ParagraphStyle->vn_GetLength() &&
        pcco_ParagraphStyle->vi_Compare(*pcco_Entry, 0, -1, CT_String::sn_IgnoreCase) == 0)
      return true;
  }
  return false;
}

// The first rule that applies decides the font: the paired font, then the setup's fixed target
// font, then the regional variant of the source face. When none applies, the font stays as it
// came. The document's font table is used only by the last rule.
void CT_TranslationMemory::v_MakeTargetFormatting(CT_RTF_Formatting* pco_Formatting, CT_RTF_FontTable* pco_Document)
{
  static const unsigned sh_Font = CT_RTF_Control::sh_GetControl("f");
  const st_TMLanguage* pcso_Target = pcso_GetCurrentTarget();
  // Done before any font rule, because several of those return early and the direction is needed
  // whichever font is chosen.
  if (pcso_Target->n_Primary == CT_Language::eo_Arabic || pcso_Target->n_Primary == CT_Language::eo_Hebrew)
  {
    static const unsigned sh_RightToLeft = CT_RTF_Control::sh_GetControl("rtlch");
    pco_Formatting->n_TakeItem(sh_RightToLeft, 1, nullptr);
  }
  // A source font listed on the Fonts page becomes its paired target font
  // when the TM has that font.
  const CT_RTF_Font* pcco_Font = nullptr;
  int i_Font = 0;
  if (pco_Formatting->pcco_GetControls()->n_GetItem(sh_Font, &i_Font) != 0)
  {
    pcco_Font = m_pco_FontTable->pco_GetFont(i_Font);
    // Stays 0 when the font is unknown to the TM, no pairs exist or the name is not listed; 0
    // means no pair.
    const unsigned k =
      pcco_Font && !m_pco_SourceFonts->b_IsEmpty() ? m_pco_SourceFonts->n_Get(pcco_Font->pcco_GetName()) : 0;
    const CT_UString* pcco_Pair = k ? m_pco_TargetFonts->pcco_Get(k) : nullptr;
    if (const CT_RTF_Font* pcco_Target =
          pcco_Pair ? m_pco_FontTable->pco_GetFont(pcco_Pair->qcuz_GetString()) : nullptr)
    {
      pco_Formatting->n_TakeItem(sh_Font, pcco_Target->i_GetNumber(), nullptr);
      return;
    }
  }
  if (m_so_Setup.n_FixedTargetFont != 0)
  {
    pco_Formatting->n_TakeItem(sh_Font, static_cast<int>(m_so_Setup.n_TargetFont), nullptr);
    return;
  }
  // Without a font control, or with a number the TM's table does not know, there is no face to
  // derive a variant from.
  if (pcco_Font == nullptr)
    return;
  // A font of another script: the regional variant of the same face.
  const unsigned n_TargetID = sn_LanguageID(pcso_Target);
  // Languages that share an ANSI code page, such as English and German with 1252, keep the source
  // font; English to Russian (1252 to 1251) goes on.
  if (CT_LocaleInfo::sn_GetDefaultANSICodePage(sn_LanguageID(&m_so_Setup.so_Source)) ==
      CT_LocaleInfo::sn_GetDefaultANSICodePage(n_TargetID))
    return;
  const int i_Charset = static_cast<int>(CT_LocaleInfo::sn_GetDefaultCharset(n_TargetID));
  CT_UString o_Specifier;
  if (!CT_FontManager::sb_GetCharsetSpecifier(i_Charset, &o_Specifier))
    return;
  // The old specifier is stripped before the new one is added, so that two never pile up: with a
  // specifier "CE", "Arial" becomes "Arial CE".
  CT_UString o_Name(*pcco_Font->pcco_GetName());
  CT_FontManager::sv_StripCharsetSpecifier(&o_Name);
  o_Name.v_Append(u' ');
  o_Name.v_Append(o_Specifier.o_GetText());
  if (const CT_RTF_Font* pcco_Target = m_pco_FontTable->pco_GetFont(o_Name.qcuz_GetString()))
    pco_Formatting->n_TakeItem(sh_Font, pcco_Target->i_GetNumber(), nullptr);
  // The document numbers its fonts in its own table, so the variant is looked up or added there
  // and that number is taken after the TM's. The use count is raised because the formatting now
  // refers to the font.
  if (pco_Document != nullptr)
  {
    CT_RTF_Font* pco_Target = pco_Document->pco_GetFont(o_Name.qcuz_GetString());
    if (pco_Target == nullptr)
      pco_Target = CT_TextActors::spco_AddFont(pco_Document, &o_Name, i_Charset);
    pco_Target->v_ChangeUse(1);
    pco_Formatting->n_TakeItem(sh_Font, pco_Target->i_GetNumber(), nullptr);
  }
}
