// CT_TranslationMemory: fonts of the TM and the target formatting made from
// a source formatting (TranslationMemory.h).
#include "Foundation/Text/RTF/Controls.h"
#include "Foundation/Text/RTF/Formatting.h"
#include "Foundation/Text/RTF/Header.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "TranslationMemory/TranslationMemory.h"

namespace
{
unsigned sn_LanguageID(const st_TMLanguage* pcso) { return CT_Language::sn_MakeLanguageID(pcso->n_Primary, pcso->n_Sub); }
}  // namespace

CT_RTF_Font* CT_TranslationMemory::spco_AddFont(CT_RTF_FontTable* pco_Table, const CT_String* pcco_Name,
                                                int i_CharacterSet)
{
  auto* pco_Font = new CT_RTF_Font;
  CT_UString o_Name;
  o_Name.v_Set(pcco_Name);
  pco_Font->v_SetName(&o_Name);
  pco_Font->v_SetCharacterSet(i_CharacterSet);
  pco_Font->v_SetNumber(pco_Table->i_GetFreeNumber());
  pco_Table->v_AtTakeFont(0, pco_Font);
  return pco_Font;
}

bool CT_TranslationMemory::b_AddFont(const CT_String* pcco_Name, unsigned n_LanguageID)
{
  CT_UString o_Name;
  o_Name.v_Set(pcco_Name);
  if (m_pco_FontTable->n_GetFont(o_Name.qcuz_GetString()) != 0)
    return false;
  spco_AddFont(m_pco_FontTable, &o_Name, static_cast<int>(CT_LocaleInfo::sn_GetDefaultCharset(n_LanguageID)));
  return true;
}

bool CT_TranslationMemory::b_IsNonXlatableStyle(const CT_String* pcco_ParagraphStyle) const
{
  for (unsigned n = m_pco_NonXlatableParagraphStyles->n_GetCount(); n >= 1; --n)
  {
    const CT_UString* pcco_Entry = m_pco_NonXlatableParagraphStyles->pcco_Get(n);
    if (pcco_Entry->vn_GetLength() == pcco_ParagraphStyle->vn_GetLength() &&
        pcco_ParagraphStyle->vi_Compare(*pcco_Entry, 0, -1, CT_String::sn_IgnoreCase) == 0)
      return true;
  }
  return false;
}

void CT_TranslationMemory::v_MakeTargetFormatting(CT_RTF_Formatting* pco_Formatting, CT_RTF_FontTable* pco_Document)
{
  static const unsigned sh_Font = CT_RTF_Control::sh_GetControl("f");
  const st_TMLanguage* pcso_Target = pcso_GetCurrentTarget();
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
    const unsigned k = pcco_Font && !m_pco_SourceFonts->b_IsEmpty() ? m_pco_SourceFonts->n_Get(pcco_Font->pcco_GetName()) : 0;
    const CT_UString* pcco_Pair = k ? m_pco_TargetFonts->pcco_Get(k) : nullptr;
    if (const CT_RTF_Font* pcco_Target = pcco_Pair ? m_pco_FontTable->pco_GetFont(pcco_Pair->qcuz_GetString()) : nullptr)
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
  if (pcco_Font == nullptr)
    return;
  // A font of another script: the regional variant of the same face.
  const unsigned n_TargetID = sn_LanguageID(pcso_Target);
  if (CT_LocaleInfo::sn_GetDefaultANSICodePage(sn_LanguageID(&m_so_Setup.so_Source)) ==
      CT_LocaleInfo::sn_GetDefaultANSICodePage(n_TargetID))
    return;
  const int i_Charset = static_cast<int>(CT_LocaleInfo::sn_GetDefaultCharset(n_TargetID));
  CT_UString o_Specifier;
  if (!CT_FontManager::sb_GetCharsetSpecifier(i_Charset, &o_Specifier))
    return;
  CT_UString o_Name(*pcco_Font->pcco_GetName());
  CT_FontManager::sv_StripCharsetSpecifier(&o_Name);
  o_Name.v_Append(u' ');
  o_Name.v_Append(o_Specifier.o_GetText());
  if (const CT_RTF_Font* pcco_Target = m_pco_FontTable->pco_GetFont(o_Name.qcuz_GetString()))
    pco_Formatting->n_TakeItem(sh_Font, pcco_Target->i_GetNumber(), nullptr);
  if (pco_Document != nullptr)
  {
    CT_RTF_Font* pco_Target = pco_Document->pco_GetFont(o_Name.qcuz_GetString());
    if (pco_Target == nullptr)
      pco_Target = spco_AddFont(pco_Document, &o_Name, i_Charset);
    pco_Target->v_ChangeUse(1);
    pco_Formatting->n_TakeItem(sh_Font, pco_Target->i_GetNumber(), nullptr);
  }
}
