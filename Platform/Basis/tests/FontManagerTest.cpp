// The code page of a font's character set.
#include "Platform/Basis/Locale/FontManager.h"

#include "Platform/Basis/Strings/String.h"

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

TEST(FontManagerTest, CharsetSpecifiers)
{
  CT_UString o(u"x");
  EXPECT_TRUE(CT_FontManager::sb_GetCharsetSpecifier(238, &o));
  EXPECT_EQ(o, u"CE");
  EXPECT_TRUE(CT_FontManager::sb_GetCharsetSpecifier(204, &o));
  EXPECT_EQ(o, u"CYR");
  EXPECT_FALSE(CT_FontManager::sb_GetCharsetSpecifier(0, &o));
  EXPECT_EQ(o, u"CYR");
  const struct
  {
    const char16_t* qcuz_Name;
    const char16_t* qcuz_Stripped;
  } aso_Cases[] = {
    {u"Arial CE", u"Arial"}, {u"Times New Roman CYR", u"Times New Roman"}, {u"Arial", u"Arial"},
    {u"ACE", u"ACE"},        {u"CE", u"CE"},                               {u"Courier New (Hebrew)", u"Courier New"},
  };
  for (const auto& so : aso_Cases)
  {
    CT_UString o_Name(so.qcuz_Name);
    CT_FontManager::sv_StripCharsetSpecifier(&o_Name);
    EXPECT_EQ(o_Name, so.qcuz_Stripped);
  }
}
