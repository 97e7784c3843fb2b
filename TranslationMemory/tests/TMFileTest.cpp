// The helpers every exchange-file reader shares.
#include "TranslationMemory/Exchange/TMFile.h"

#include <gtest/gtest.h>

#include <cstring>

// Runs tables of literal strings through the static CT_TMFile helpers, which edit the string in
// place, and compares the results. Each row here runs as narrow and as UTF-16 text.
TEST(TMFileHelpers, RemoveEnclosed)
{
  // A span ends at the first closing character, without counting nesting, so "a [b [c] d] e" keeps
  // " d] e". An unclosed span runs to the end: the third \x1d takes "tail" with it.
  const struct
  {
    const char* qccz_In;
    char c_Open, c_Close;
    const char* qccz_Out;
  } aso_Cases[] = {
    {"a [b] c [d] e", '[', ']', "a  c  e"}, {"a [b [c] d] e", '[', ']', "a  d] e"},
    {"text [unclosed", '[', ']', "text "},  {"x\x1dhidden\x1dy\x1dtail", '\x1d', '\x1d', "xy"},
    {"no spans", '[', ']', "no spans"},     {"]only close[", '[', ']', "]only close"},
  };
  for (const auto& so : aso_Cases)
  {
    CT_CString o(so.qccz_In);
    CT_TMFile::v_RemoveEnclosed(&o, so.c_Open, so.c_Close);
    EXPECT_EQ(o.o_GetText(), so.qccz_Out) << so.qccz_In;
    // Widening char by char holds only while the rows stay ASCII.
    CT_UString o_Wide(std::u16string(so.qccz_In, so.qccz_In + std::strlen(so.qccz_In)));
    CT_TMFile::v_RemoveEnclosed(&o_Wide, static_cast<char16_t>(so.c_Open), static_cast<char16_t>(so.c_Close));
    const std::string o_Expected = so.qccz_Out;
    EXPECT_EQ(o_Wide.o_GetText(), std::u16string(o_Expected.begin(), o_Expected.end())) << so.qccz_In;
  }
}

TEST(TMFileHelpers, TabsToRTF)
{
  // A space after the tab becomes the control word's delimiter, so "a\t b" and "a\tb" give the
  // same text.
  const struct
  {
    const char* qccz_In;
    const char* qccz_Out;
  } aso_Cases[] = {
    {"a\tb", "a\\tab b"}, {"a\t b", "a\\tab b"}, {"\t\t", "\\tab \\tab "}, {"end\t", "end\\tab "}, {"none", "none"},
  };
  for (const auto& so : aso_Cases)
  {
    CT_CString o(so.qccz_In);
    CT_TMFile::v_TabsToRTF(&o);
    EXPECT_EQ(o.o_GetText(), so.qccz_Out) << so.qccz_In;
  }
}
