// Stored segment text and default formattings of a TM (TranslationMemory.h).
#include "TranslationMemory/TranslationMemory.h"

#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Read/ParseParagraph.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Platform/Basis/Locale/Language.h"

namespace
{
// Turns stored segment bytes into RTF text and rebuilds the default formatting of the source and
// the target side. Parsing goes through a static function that works only with the headers and
// patterns it is handed; the member variant supplies the TM's own. The defaults combine the fonts
// of the setup with a size chosen by primary language, which is all the test below decides.
bool sb_IsDBCS(unsigned n_Primary)
{
  return n_Primary == CT_Language::eo_Chinese || n_Primary == CT_Language::eo_Japanese ||
         n_Primary == CT_Language::eo_Korean;
}
}  // namespace

void CT_TranslationMemory::v_ParseFragment(CT_RTF_Text* pco_Text, const CT_CString* pcco_Bytes, unsigned n_LanguageID,
                                           CT_RTF_Header* pco_Source, CT_RTF_Header* pco_Target)
{
  // Each header falls back to the TM's own separately, so a caller may pass just one of them.
  sv_ParseStoredText(pco_Text, pcco_Bytes, n_LanguageID, pco_Source ? pco_Source : m_pco_Header,
                     pco_Target ? pco_Target : m_pco_Header, m_pco_GroupPatterns);
  QLX_RETURN_IF_ERROR();
}

void CT_TranslationMemory::sv_ParseStoredText(CT_RTF_Text* pco_Text, const CT_CString* pcco_Bytes,
                                              unsigned n_LanguageID, CT_RTF_Header* pco_Source,
                                              CT_RTF_Header* pco_Target, const CT_RTF_GroupPatterns* pcco_Patterns)
{
  // Stored segments were written with a run's code page following its
  // language; reading them the same way keeps them unchanged.
  const std::string_view o_Bytes = pcco_Bytes ? pcco_Bytes->o_GetText() : std::string_view();
  // Null bytes are parsed as an empty text.
  if (!CT_RTF_ParseParagraph::sb_ParseFragment(o_Bytes, pco_Text, static_cast<int>(n_LanguageID), pco_Source,
                                               pco_Target, pcco_Patterns, 1))
    QLX_ADD_LOCATION();
}

void CT_TranslationMemory::v_SetDefaultFormattings()
{
  static const unsigned sh_Font = CT_RTF_Control::sh_GetControl("f");
  static const unsigned sh_Size = CT_RTF_Control::sh_GetControl("fs");
  // The target size follows the current target, so the defaults go stale when another target
  // becomes current, until this runs again.
  const unsigned n_TargetPrimary = pcso_GetCurrentTarget()->n_Primary;
  m_pco_DefaultSource->v_Set();
  m_pco_DefaultSource->n_TakeItem(sh_Font, static_cast<int>(m_so_Setup.n_SourceFont), nullptr);
  // RTF counts \fs in half-points: 24 is 12 pt for Chinese, Japanese and Korean, 20 is 10 pt for
  // the others.
  m_pco_DefaultSource->n_TakeItem(sh_Size, sb_IsDBCS(n_GetSourcePrimary()) ? 24 : 20, nullptr);
  m_pco_DefaultTarget->v_Set();
  m_pco_DefaultTarget->n_TakeItem(sh_Font, static_cast<int>(m_so_Setup.n_TargetFont), nullptr);
  m_pco_DefaultTarget->n_TakeItem(sh_Size, sb_IsDBCS(n_TargetPrimary) ? 24 : 20, nullptr);
}
