#include "Platform/Basis/Locale/FontManager.h"

#include "Platform/Basis/Locale/LocaleInfo.h"

int CT_FontManager::sn_GetCodePage(int i_CharacterSet)
{
  if (i_CharacterSet < 0)
    return 0;
  return static_cast<int>(CT_LocaleInfo::sn_GetCodePageOfCharset(static_cast<unsigned>(i_CharacterSet)));
}

bool CT_FontManager::sb_GetCharset(std::u16string_view o_FaceName, int* pi_CharacterSet)
{
  static constexpr struct
  {
    std::u16string_view o_Suffix;
    int i_CharacterSet;
  } saso_Suffixes[] = {
    {u" CE", 238}, {u" Cyr", 204}, {u" Greek", 161}, {u" Tur", 162}, {u" Baltic", 186},
  };
  for (const auto& so : saso_Suffixes)
    if (o_FaceName.size() > so.o_Suffix.size() && o_FaceName.ends_with(so.o_Suffix))
    {
      *pi_CharacterSet = so.i_CharacterSet;
      return true;
    }
  return false;
}
