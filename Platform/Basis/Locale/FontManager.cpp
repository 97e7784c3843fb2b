#include "Platform/Basis/Locale/FontManager.h"

#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Strings/String.h"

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

void CT_FontManager::sv_GetSystemDefaultFont(CT_String* pco_Face, int* pi_Size, unsigned n_LanguageID)
{
  if (n_LanguageID == 0)
    n_LanguageID = CT_LocaleInfo::sn_GetUserDefaultLangID();
  const char16_t* qcuz_Face = u"DejaVu Sans";
  switch (n_LanguageID & 0x3FF)
  {
  case 0x04:
    // Taiwan, Hong Kong and Macao write traditional characters.
    qcuz_Face = n_LanguageID == 0x0404 || n_LanguageID == 0x0C04 || n_LanguageID == 0x1404 ? u"Noto Sans CJK TC"
                                                                                            : u"Noto Sans CJK SC";
    break;
  case 0x11: qcuz_Face = u"Noto Sans CJK JP"; break;
  case 0x12: qcuz_Face = u"Noto Sans CJK KR"; break;
  default: break;
  }
  if (pco_Face)
    pco_Face->v_Set(qcuz_Face);
  if (pi_Size)
    *pi_Size = 8;
}
