// The code page of a font's character set.
#include "Platform/Basis/Locale/FontManager.h"

#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

// Values outside the known character sets, negative or far too large, must be answered like sets
// without a page, with 0, and not be used as an index unchecked.
TEST(FontManagerTest, CodePageOfCharacterSet)
{
  const struct
  {
    int i_CharacterSet;
    int i_CodePage;
  } aso_Cases[] = {
    {0, 1252},
    {238, 1250},
    {204, 1251},
    {161, 1253},
    {128, 932},
    {134, 936},
    // No ANSI page of its own: the system page.
    {1, 0},
    {2, 0},
    {77, 0},
    {255, 0},
    {-1, 0},
    {100000, 0},
  };
  for (const auto& so : aso_Cases)
    EXPECT_EQ(CT_FontManager::sn_GetCodePage(so.i_CharacterSet), so.i_CodePage) << so.i_CharacterSet;
}

// The script is read from the last word of the face name: "Times New Roman CE" gives 238.
// "ArialCE" lacks the space before the suffix and " CE" lacks a font name, so both are refused.
TEST(FontManagerTest, CharacterSetOfScriptSuffix)
{
  const struct
  {
    std::u16string_view o_Face;
    int i_CharacterSet;  // -1: not known
  } aso_Cases[] = {
    {u"Times New Roman CE", 238},
    {u"Arial Cyr", 204},
    {u"Courier New Greek", 161},
    {u"Arial Tur", 162},
    {u"Times New Roman Baltic", 186},
    // Suffixes are whole words at the end, in their case; a name that is
    // only the suffix names no font.
    {u"Arial", -1},
    {u"Arial ce", -1},
    {u"ArialCE", -1},
    {u" CE", -1},
    {u"Arial CE Bold", -1},
    {u"", -1},
  };
  for (const auto& so : aso_Cases)
  {
    // Starts with the value the table uses for "not known", so a refused name must leave the
    // output as it was.
    int i_CharacterSet = -1;
    EXPECT_EQ(CT_FontManager::sb_GetCharset(so.o_Face, &i_CharacterSet), so.i_CharacterSet >= 0)
      << CT_CString(so.o_Face).o_GetText();
    EXPECT_EQ(i_CharacterSet, so.i_CharacterSet) << CT_CString(so.o_Face).o_GetText();
  }
}

// The opposite direction: from a character set to its suffix, and from a full name to the name
// without it.
TEST(FontManagerTest, CharsetSpecifiers)
{
  CT_UString o(u"x");
  EXPECT_TRUE(CT_FontManager::sb_GetCharsetSpecifier(238, &o));
  EXPECT_EQ(o, u"CE");
  EXPECT_TRUE(CT_FontManager::sb_GetCharsetSpecifier(204, &o));
  EXPECT_EQ(o, u"Cyr");
  // Set 0 has no suffix. The call returns false and leaves the text of the call before, so a
  // caller must look at the result first.
  EXPECT_FALSE(CT_FontManager::sb_GetCharsetSpecifier(0, &o));
  EXPECT_EQ(o, u"Cyr");
  const struct
  {
    const char16_t* qcuz_Name;
    // A suffix in parentheses goes together with the space before it. "ACE" and "CE" stay whole,
    // since no separate font name comes before the letters.
    const char16_t* qcuz_Stripped;
  } aso_Cases[] = {
    {u"Arial CE", u"Arial"}, {u"Times New Roman Cyr", u"Times New Roman"}, {u"Arial", u"Arial"}, {u"ACE", u"ACE"},
    {u"CE", u"CE"},          {u"Courier New (Hebrew)", u"Courier New"},
  };
  for (const auto& so : aso_Cases)
  {
    CT_UString o_Name(so.qcuz_Name);
    CT_FontManager::sv_StripCharsetSpecifier(&o_Name);
    EXPECT_EQ(o_Name, so.qcuz_Stripped);
  }
}

// An identifier picks the face only; the size is 8 for each language listed.
TEST(FontManagerTest, SystemDefaultFontByLanguage)
{
  const struct
  {
    unsigned n_LanguageID;
    std::u16string_view o_Face;
  } aso_Cases[] = {
    {0x0409, u"DejaVu Sans"},      {0x0407, u"DejaVu Sans"},      {0x0411, u"Noto Sans CJK JP"},
    {0x0412, u"Noto Sans CJK KR"}, {0x0804, u"Noto Sans CJK SC"}, {0x1004, u"Noto Sans CJK SC"},
    {0x0404, u"Noto Sans CJK TC"}, {0x0C04, u"Noto Sans CJK TC"}, {0x0004, u"Noto Sans CJK SC"},
  };
  for (const auto& so : aso_Cases)
  {
    CT_UString o_Face;
    int i_Size = 0;
    CT_FontManager::sv_GetSystemDefaultFont(&o_Face, &i_Size, so.n_LanguageID);
    EXPECT_EQ(o_Face.o_GetText(), so.o_Face) << std::hex << so.n_LanguageID;
    EXPECT_EQ(i_Size, 8);
  }
}
