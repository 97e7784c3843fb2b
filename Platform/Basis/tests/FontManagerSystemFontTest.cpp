// The system's default font by language.
#include "Platform/Basis/Locale/FontManager.h"

#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

// The five Chinese identifiers share the low byte 04, so the higher bits must choose between the
// SC and TC faces; 0x0004, which has none, gets SC.
TEST(FontManagerSystemFont, ByLanguage)
{
  const struct
  {
    unsigned n_LanguageID;
    std::u16string_view o_Face;
  } aso_Cases[] = {
    {0x0409, u"DejaVu Sans"}, {0x0407, u"DejaVu Sans"}, {0x0411, u"Noto Sans CJK JP"},
    {0x0412, u"Noto Sans CJK KR"}, {0x0804, u"Noto Sans CJK SC"}, {0x1004, u"Noto Sans CJK SC"},
    {0x0404, u"Noto Sans CJK TC"}, {0x0C04, u"Noto Sans CJK TC"}, {0x0004, u"Noto Sans CJK SC"},
  };
  for (const auto& so : aso_Cases)
  {
    CT_UString o_Face;
    // Starts at 0, so the 8 can only come from the call.
    int i_Size = 0;
    CT_FontManager::sv_GetSystemDefaultFont(&o_Face, &i_Size, so.n_LanguageID);
    EXPECT_EQ(o_Face.o_GetText(), so.o_Face) << std::hex << so.n_LanguageID;
    EXPECT_EQ(i_Size, 8);
  }
}
