// The system's default font by language (FontManager.h).
#include "Platform/Basis/Locale/FontManager.h"

#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Strings/String.h"

// Picks a face by language and leaves the size at 8 throughout; either output may be null and is
// then skipped. Languages outside the switch keep DejaVu Sans.
void CT_FontManager::sv_GetSystemDefaultFont(CT_String* pco_Face, int* pi_Size, unsigned n_LanguageID)
{
  if (n_LanguageID == 0)
    n_LanguageID = CT_LocaleInfo::sn_GetUserDefaultLangID();
  const char16_t* qcuz_Face = u"DejaVu Sans";
  // The low ten bits hold the primary language: 0x0411 & 0x3FF = 0x11, Japanese. Chinese needs the
  // whole id: 0x1004 falls to the simplified face.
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
