// Stored segment text and default formattings of a TM (TranslationMemory.h).
#include "TranslationMemory/TranslationMemory.h"

#include "Foundation/Text/RTF/Controls.h"
#include "Foundation/Text/RTF/Formatting.h"
#include "Foundation/Text/RTF/ParseText.h"
#include "Foundation/Text/RTF/Scanner.h"
#include "Foundation/Text/RTF/Text.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Streams/Input.h"

namespace
{
constexpr size_t sn_FragmentReadBuffer = 4096;

bool sb_IsDBCS(unsigned n_Primary)
{
  return n_Primary == CT_Language::eo_Chinese || n_Primary == CT_Language::eo_Japanese ||
         n_Primary == CT_Language::eo_Korean;
}
}  // namespace

void CT_TranslationMemory::v_ParseFragment(CT_RTF_Text* pco_Text, const CT_CString* pcco_Bytes, unsigned n_LanguageID,
                                           const CT_RTF_Header* pcco_Source, const CT_RTF_Header*)
{
  sv_ParseStoredText(pco_Text, pcco_Bytes, n_LanguageID, pcco_Source ? pcco_Source : m_pco_Header);
  QLX_RETURN_IF_ERROR();
}

void CT_TranslationMemory::sv_ParseStoredText(CT_RTF_Text* pco_Text, const CT_CString* pcco_Bytes,
                                              unsigned n_LanguageID, const CT_RTF_Header* pcco_Header)
{
  pco_Text->v_Set();
  const std::string_view o_Bytes = pcco_Bytes ? pcco_Bytes->o_GetText() : std::string_view();
  CT_MemoryInput o_Input(o_Bytes.data(), o_Bytes.size(), sn_FragmentReadBuffer);
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  CT_RTF_ParseText o_Parser;
  o_Parser.v_Set(&o_Scanner, -1, pcco_Header);
  o_Parser.v_SetDefLanguage(static_cast<int>(n_LanguageID));
  o_Parser.v_SetDefCodePage(static_cast<int>(CT_LocaleInfo::sn_GetDefaultANSICodePage(n_LanguageID)));
  // Stored segments were written with a run's code page following its
  // language; reading them the same way keeps them unchanged.
  o_Parser.v_SetLanguageCodePage(1);
  o_Parser.b_Parse(pco_Text);
  QLX_RETURN_IF_ERROR();
}

void CT_TranslationMemory::v_SetDefaultFormattings()
{
  static const unsigned sh_Font = CT_RTF_Control::sh_GetControl("f");
  static const unsigned sh_Size = CT_RTF_Control::sh_GetControl("fs");
  const unsigned n_TargetPrimary = pcso_GetCurrentTarget()->n_Primary;
  m_pco_DefaultSource->v_Set();
  m_pco_DefaultSource->n_TakeItem(sh_Font, static_cast<int>(m_so_Setup.n_SourceFont), nullptr);
  m_pco_DefaultSource->n_TakeItem(sh_Size, sb_IsDBCS(m_n_SourcePrimary) ? 24 : 20, nullptr);
  m_pco_DefaultTarget->v_Set();
  m_pco_DefaultTarget->n_TakeItem(sh_Font, static_cast<int>(m_so_Setup.n_TargetFont), nullptr);
  m_pco_DefaultTarget->n_TakeItem(sh_Size, sb_IsDBCS(n_TargetPrimary) ? 24 : 20, nullptr);
}
