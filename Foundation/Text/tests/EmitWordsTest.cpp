// Writing control words, control lists and text in both forms: the
// document's 7-bit escapes and the stored 8-bit form with its quoting.
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Write/Emit.h"
#include "Platform/Basis/Streams/Output.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
unsigned sh_Word(const char* qccz_Name)
{
  const unsigned h = CT_RTF_Control::sh_GetKnownControl(qccz_Name);
  EXPECT_NE(h, 0u) << qccz_Name;
  return h;
}

TEST(RTFEmitWordsTest, ControlWordsByType)
{
  struct st_Case
  {
    const char* qccz_Name;
    int i_Value;
    const char* qccz_Out;
  };
  const st_Case aso[] = {
    {"b", 0, "\\b0"},
    {"b", 1, "\\b"},
    {"b", 5, "\\b"},
    {"footnote", 0, "\\footnote"},
    {"footnote", 2, "\\footnote2"},
    {"par", 7, "\\par"},
    {"tab", 2, "\\tab"},
    // A value word keeps its value even when it is the default.
    {"fs", 24, "\\fs24"},
    {"f", -3, "\\f-3"},
    {"deff", 0, "\\deff0"},
  };
  CT_RTF_Control::sv_Init();
  for (const st_Case& o : aso)
  {
    CT_MemoryOutput o_Out;
    CT_RTF_Emit::sv_EmitControlWord(&o_Out, sh_Word(o.qccz_Name), o.i_Value);
    EXPECT_EQ(o_Out.o_GetBytes(), o.qccz_Out) << o.qccz_Name << " " << o.i_Value;
  }
  CT_MemoryOutput o_Out;
  CT_RTF_Emit::sv_EmitControlWord(&o_Out, 0, 1);
  EXPECT_EQ(o_Out.o_GetBytes(), "") << "an unknown handle writes nothing";
}

TEST(RTFEmitWordsTest, ControlListsSymbolsAndCodes)
{
  CT_RTF_Control::sv_Init();
  CT_RTF_Controls o_Controls;
  CT_MemoryOutput o_Empty;
  CT_RTF_Emit::sv_EmitControls(&o_Empty, &o_Controls);
  EXPECT_EQ(o_Empty.o_GetBytes(), "") << "an empty list writes not even the blank";

  o_Controls.v_AtTakeItem(0, sh_Word("b"), 0);
  o_Controls.v_AtTakeItem(0, sh_Word("f"), 2);
  o_Controls.v_AtTakeItem(0, sh_Word("fs"), 20);
  CT_MemoryOutput o_Out;
  CT_RTF_Emit::sv_EmitControls(&o_Out, &o_Controls);
  CT_RTF_Emit::sv_EmitControlSymbol(&o_Out, '~');
  CT_RTF_Emit::sv_EmitCharacterCode(&o_Out, 0x1E4);
  CT_RTF_Emit::sv_EmitCharacterCode(&o_Out, 9);
  EXPECT_EQ(o_Out.o_GetBytes(), "\\b0\\f2\\fs20 \\~\\'e4\\'09");
}

struct st_TextCase
{
  uint32_t n_CodePage;
  std::u16string_view o_Text;
  std::string_view o_Document;
  std::string_view o_Stored;
};

TEST(RTFEmitWordsTest, TextInDocumentAndStoredForm)
{
  const st_TextCase aso[] = {
    {1252, u"a{b}", "a\\'7bb\\'7d", "a\\{b\\}"},
    {1252, u"a\\b{c}", "a\\'5cb\\'7bc\\'7d", "a\\\\b\\{c\\}"},
    {1252, u"x\ty", "x\\'09y", "x\\u9?y"},
    {1252, u"\u00e4", "\\'e4", "\xe4"},
    // U+0000 is written, never cuts the string.
    {1252, std::u16string_view(u"a\0b", 3), "a\\'00b", "a\\u0?b"},
    // A character the page lacks keeps its value as \uN with one fallback.
    {1252, u"\u0416\u00e4", "\\u1046?\\'e4", "\\u1046?\xe4"},
    {1251, u"\u0416a", "\\'c6a",
     "\xc6"
     "a"},
    // Double-byte: two escapes in a document; in stored text the pair as
    // bytes, quoted only when its trail byte is RTF syntax.
    {932, u"\u65e5", "\\'93\\'fa", "\x93\xfa"},
    {932, u"\u8868{", "\\'95\\'5c\\'7b", "\\'95\\'5c\\{"},
    {932, u"\u30bd\u00e4", "\\'83\\'5c\\u228?", "\\'83\\'5c\\u228?"},
    // A character above U+7FFF comes out as a negative unit.
    {1252, u"\uffe5", "\\u-27?", "\\u-27?"},
  };
  for (const st_TextCase& o : aso)
  {
    CT_MemoryOutput o_Document;
    CT_RTF_Emit::sv_EmitText(&o_Document, o.o_Text.data(), o.o_Text.size(), o.n_CodePage);
    EXPECT_EQ(o_Document.o_GetBytes(), o.o_Document) << o.n_CodePage << " " << o.o_Document;
    CT_MemoryOutput o_Stored;
    CT_RTF_Emit::sv_EmitStoredText(&o_Stored, o.o_Text.data(), o.o_Text.size(), o.n_CodePage);
    EXPECT_EQ(o_Stored.o_GetBytes(), o.o_Stored) << o.n_CodePage << " " << o.o_Document;
  }
}
}  // namespace
