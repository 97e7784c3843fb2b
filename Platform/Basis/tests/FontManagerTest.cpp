// The code page of a font's character set.
#include "Platform/Basis/Locale/FontManager.h"

#include <gtest/gtest.h>

TEST(FontManagerTest, CodePageOfCharacterSet)
{
  const struct
  {
    int i_CharacterSet;
    int i_CodePage;
  } aso_Cases[] = {
    {0, 1252}, {238, 1250}, {204, 1251}, {161, 1253}, {128, 932}, {134, 936},
    // No ANSI page of its own: the system page.
    {1, 0}, {2, 0}, {77, 0}, {255, 0}, {-1, 0}, {100000, 0},
  };
  for (const auto& so : aso_Cases)
    EXPECT_EQ(CT_FontManager::sn_GetCodePage(so.i_CharacterSet), so.i_CodePage) << so.i_CharacterSet;
}
