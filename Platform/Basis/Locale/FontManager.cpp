#include "Platform/Basis/Locale/FontManager.h"

#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Strings/String.h"

#include <string_view>

namespace
{
struct st_Specifier
{
  int i_CharacterSet;
  std::u16string_view o_Text;
};
constexpr st_Specifier saso_Specifiers[] = {
  {238, u"CE"},       {204, u"CYR"},      {161, u"Greek"},         {162, u"TUR"},
  {186, u"Baltic"},   {177, u"(Hebrew)"}, {178, u"(Arabic)"},      {163, u"(Vietnamese)"},
};
}  // namespace

int CT_FontManager::sn_GetCodePage(int i_CharacterSet)
{
  if (i_CharacterSet < 0)
    return 0;
  return static_cast<int>(CT_LocaleInfo::sn_GetCodePageOfCharset(static_cast<unsigned>(i_CharacterSet)));
}

bool CT_FontManager::sb_GetCharsetSpecifier(int i_CharacterSet, CT_String* pco_Specifier)
{
  for (const st_Specifier& so : saso_Specifiers)
    if (so.i_CharacterSet == i_CharacterSet)
    {
      pco_Specifier->v_Set(so.o_Text.data(), so.o_Text.size());
      return true;
    }
  return false;
}

void CT_FontManager::sv_StripCharsetSpecifier(CT_String* pco_Name)
{
  CT_UString o_Name;
  o_Name.v_Set(pco_Name);
  const std::u16string_view o_Text = o_Name.o_GetText();
  for (const st_Specifier& so : saso_Specifiers)
  {
    const size_t n = so.o_Text.size() + 1;
    if (o_Text.size() > n && o_Text[o_Text.size() - n] == u' ' && o_Text.substr(o_Text.size() - so.o_Text.size()) == so.o_Text)
    {
      pco_Name->vv_Truncate(o_Text.size() - n);
      return;
    }
  }
}
