#include "Platform/Basis/Locale/FontManager.h"

#include "Platform/Basis/Locale/LocaleInfo.h"

int CT_FontManager::sn_GetCodePage(int i_CharacterSet)
{
  if (i_CharacterSet < 0)
    return 0;
  return static_cast<int>(CT_LocaleInfo::sn_GetCodePageOfCharset(static_cast<unsigned>(i_CharacterSet)));
}
