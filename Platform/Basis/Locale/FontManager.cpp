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
