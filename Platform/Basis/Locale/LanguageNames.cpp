// CT_LanguageNames (LanguageNames.h).
#include "Platform/Basis/Locale/LanguageNames.h"

#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Basis/Strings/String.h"

namespace
{
// The text of n_Id in the dialog language in force, or o_English when no
// table has it.
std::u16string so_Shown(unsigned n_Id, std::u16string o_English)
{
  uint32_t n_Length = 0;
  if (const char16_t* qcuz = CT_LoadString::sqcuz_FindString(CT_LoadString::sh_GetLanguageModule(), n_Id, &n_Length))
    return std::u16string(qcuz, n_Length);
  return o_English;
}
}  // namespace

std::u16string CT_LanguageNames::so_GetLanguage(unsigned n_Primary)
{
  const std::string_view o_English = CT_Language::sqccz_GetLanguage(n_Primary);
  if (o_English.empty())
    return std::u16string();
  return so_Shown(sn_PrimaryBase + n_Primary, std::u16string(o_English.begin(), o_English.end()));
}

void CT_LanguageNames::sv_MakeName(std::u16string& o_Out, unsigned n_Primary, unsigned n_Sub)
{
  CT_Language::sv_MakeLanguageString(o_Out, n_Primary, n_Sub);
  if (o_Out.empty())
    return;
  // A pair named as its primary language is shown as that; any other name
  // is its variant's.
  const std::string_view o_Primary = CT_Language::sqccz_GetLanguage(n_Primary);
  if (o_Out == std::u16string(o_Primary.begin(), o_Primary.end()))
    o_Out = so_GetLanguage(n_Primary);
  else
    o_Out = so_Shown(sn_VariantBase + n_Sub, o_Out);
}

void CT_LanguageNames::sv_MakeName(CT_String* pco_Out, unsigned n_Primary, unsigned n_Sub)
{
  std::u16string o_Name;
  sv_MakeName(o_Name, n_Primary, n_Sub);
  pco_Out->v_Set(o_Name.c_str(), o_Name.size());
}
