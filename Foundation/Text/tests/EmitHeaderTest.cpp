// The header and table writers: golden bytes for each table, names in their
// own code pages, the used-only choices, and headers that read back into
// the same tables and write again to the same bytes.
#include "Foundation/Text/RTF/Write/EmitHeader.h"
#include "Foundation/Text/tests/ParagraphFixture.h"
#include "Platform/Basis/Streams/Output.h"

#include <gtest/gtest.h>

using namespace rtf_paragraph_test;

namespace
{
// The header of the document written again, between "{\rtf1" and "}".
std::string o_HeaderOf(const CT_RTF_Header* pcco_Header, int b_UsedFontsOnly = 0, int b_UsedStylesOnly = 0)
{
  CT_MemoryOutput o_Out;
  o_Out.vv_Append("{\\rtf1", 6);
  CT_RTF_EmitHeader(o_Out, pcco_Header, b_UsedFontsOnly, b_UsedStylesOnly);
  o_Out.vv_Append("}", 1);
  return std::string(o_Out.o_GetBytes());
}

template <class T, class... A>
std::string o_Table(const A&... a)
{
  CT_MemoryOutput o_Out;
  T(o_Out, a...);
  return std::string(o_Out.o_GetBytes());
}

CT_RTF_Color* pco_Color(int i_Number, int i_Red, int i_Green, int i_Blue)
{
  auto* pco = new CT_RTF_Color(i_Red, i_Green, i_Blue);
  pco->v_SetNumber(i_Number);
  return pco;
}
}  // namespace

TEST(RTFEmitHeaderTest, ColorTablesWriteEveryNumberUpToTheHighest)
{
  CT_RTF_ColorTable o_Full;
  std::string o_Expected = "\r\n{\\colortbl ";
  for (int i = 0; i <= 16; ++i)
  {
    o_Full.v_AtTakeColor(0, pco_Color(i, i, 2 * i, 255 - i));
    o_Expected +=
      "\\red" + std::to_string(i) + "\\green" + std::to_string(2 * i) + "\\blue" + std::to_string(255 - i) + ";";
  }
  EXPECT_EQ(o_Table<CT_RTF_EmitColorTable>(&o_Full), o_Expected + "}");
  EXPECT_EQ(o_Expected.rfind("{\\colortbl \\red0\\green0\\blue255;", 2), 2u);

  // A gap is ";" alone; table order does not matter, numbers do; a colour
  // numbered below 0 has no place.
  CT_RTF_ColorTable o_Gaps;
  o_Gaps.v_AtTakeColor(0, pco_Color(2, 0, 0, 255));
  o_Gaps.v_AtTakeColor(0, pco_Color(0, 0, 0, 0));
  o_Gaps.v_AtTakeColor(0, pco_Color(-1, 9, 9, 9));
  EXPECT_EQ(o_Table<CT_RTF_EmitColorTable>(&o_Gaps),
            "\r\n{\\colortbl \\red0\\green0\\blue0;;\\red0\\green0\\blue255;}");
  const CT_RTF_ColorTable o_Empty;
  EXPECT_EQ(o_Table<CT_RTF_EmitColorTable>(&o_Empty), "\r\n{\\colortbl }");
}

TEST(RTFEmitHeaderTest, FontNamesStandInTheFontsOwnCodePage)
{
  const auto po =
    po_Header("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2 Times New Roman;}"
              "{\\f1\\fcharset204 \\'c0\\'f0\\'e8\\'e0\\'eb;}{\\f2\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72;}"
              "{\\f3\\fcharset0 Caf\\'e9 \\u1046?;}}}");
  const CT_RTF_FontTable* pcco_Fonts = po->pco_GetFontTable();
  ASSERT_EQ(pcco_Fonts->n_GetFonts(), 4u);
  EXPECT_EQ(o_Table<CT_RTF_EmitFontTable>(pcco_Fonts, 0), "\r\n{\\fonttbl "
                                                          "\r\n{\\f0 \\froman\\fprq2 \\fcharset0 Times New Roman;}"
                                                          "\r\n{\\f1 \\fcharset204 \\'c0\\'f0\\'e8\\'e0\\'eb;}"
                                                          "\r\n{\\f2 \\fnil \\fcharset128 \\'82\\'6c\\'82\\'72;}"
                                                          "\r\n{\\f3 \\fcharset0 Caf\\'e9 \\u1046?;}}");
  // Used only: none in use gives the empty table (the reader counts the
  // default font as used).
  pcco_Fonts->pco_AtGetFont(1)->v_SetUse(0);
  EXPECT_EQ(o_Table<CT_RTF_EmitFontTable>(pcco_Fonts, 1), "\r\n{\\fonttbl }");
  pcco_Fonts->pco_AtGetFont(2)->v_SetUse(3);
  EXPECT_EQ(o_Table<CT_RTF_EmitFontTable>(pcco_Fonts, 1),
            "\r\n{\\fonttbl \r\n{\\f1 \\fcharset204 \\'c0\\'f0\\'e8\\'e0\\'eb;}}");

  // Read back: the same names (the Cyrillic and Japanese ones decoded by
  // their own sets), numbers and sets.
  const auto po_Again = po_Header("{\\rtf1" + o_Table<CT_RTF_EmitFontTable>(pcco_Fonts, 0) + "}");
  ASSERT_EQ(po_Again->pco_GetFontTable()->n_GetFonts(), 4u);
  for (unsigned n = 1; n <= 4; ++n)
  {
    const CT_RTF_Font* pcco_Old = pcco_Fonts->pco_AtGetFont(n);
    const CT_RTF_Font* pcco_New = po_Again->pco_GetFontTable()->pco_AtGetFont(n);
    EXPECT_EQ(pcco_New->pcco_GetName()->o_GetText(), pcco_Old->pcco_GetName()->o_GetText()) << n;
    EXPECT_EQ(pcco_New->i_GetNumber(), pcco_Old->i_GetNumber()) << n;
    EXPECT_EQ(pcco_New->i_GetCharacterSet(), pcco_Old->i_GetCharacterSet()) << n;
    EXPECT_TRUE(pcco_New->pcco_GetText()->b_IsSimilar(pcco_Old->pcco_GetText(), CT_RTF_Text::es_CompareAll)) << n;
  }
  EXPECT_EQ(pcco_Fonts->pco_AtGetFont(2)->pcco_GetName()->o_GetText(), u"\u0410\u0440\u0438\u0430\u043b");
}

TEST(RTFEmitHeaderTest, StyleSheetsInBothNotations)
{
  const auto po = po_Header("{\\rtf1\\ansi{\\stylesheet{\\s2\\sbasedon0 \\snext0 \\b\\fs28 heading 2;}"
                            "{\\*\\cs7 \\additive \\v Mark;}{\\ql Normal;}}}");
  CT_RTF_StyleSheet* pco_Sheet = po->pco_GetStyleSheet();
  ASSERT_EQ(pco_Sheet->n_GetStyles(), 3u);
  EXPECT_EQ(o_Table<CT_RTF_EmitStyleSheet>(pco_Sheet, 0, 0), "\r\n{\\stylesheet "
                                                             "\r\n{\\s2 \\sbasedon0\\snext0 \\b\\fs28 heading 2;}"
                                                             "\r\n{\\cs7 \\additive \\v Mark;}"
                                                             "\r\n{\\s0 \\ql Normal;}}");

  // The own notation: on and off texts, description and name in groups of
  // their own; a style in use only.
  CT_RTF_Style* pco_Mark = pco_Sheet->pco_AtGetStyle(2);
  pco_Mark->v_SetUse(1);
  const CT_RTF_Text o_NoText;
  pco_Mark->v_SetOtherText(&o_NoText);
  EXPECT_EQ(o_Table<CT_RTF_EmitStyleSheet>(pco_Sheet, 1, 1),
            "\r\n{\\stylesheet \r\n{\\St \\cs7 {\\StB \\v }{\\StN Mark}}}");
  const std::u16string o_Description = u"Hidden \u00e4{x}";
  pco_Mark->v_SetDescription(o_Description.data(), static_cast<unsigned>(o_Description.size()));
  const std::string o_Own = o_Table<CT_RTF_EmitStyleSheet>(pco_Sheet, 1, 0);
  EXPECT_EQ(o_Own, "\r\n{\\stylesheet "
                   "\r\n{\\St \\s2 \\sbasedon0\\snext0 {\\StB \\b\\fs28 }{\\StN heading 2}}"
                   "\r\n{\\St \\cs7 {\\StB \\v }{\\StD Hidden \\'e4\\'7bx\\'7d}{\\StN Mark}}"
                   "\r\n{\\St \\s0 {\\StB \\ql }{\\StN Normal}}}");

  // Read back (the reader knows the own notation by \St): kinds, numbers,
  // names, descriptions and formattings as they were; written again, the
  // same bytes.
  const auto po_Again = po_Header("{\\rtf1" + o_Own + "}");
  const CT_RTF_StyleSheet* pcco_Again = po_Again->pco_GetStyleSheet();
  ASSERT_EQ(pcco_Again->n_GetStyles(), 3u);
  for (unsigned n = 1; n <= 3; ++n)
  {
    const CT_RTF_Style* pcco_Old = pco_Sheet->pco_AtGetStyle(n);
    const CT_RTF_Style* pcco_New = pcco_Again->pco_AtGetStyle(n);
    EXPECT_EQ(pcco_New->h_GetControl(), pcco_Old->h_GetControl()) << n;
    EXPECT_EQ(pcco_New->i_GetNumber(), pcco_Old->i_GetNumber()) << n;
    EXPECT_EQ(pcco_New->pcco_GetName()->o_GetText(), pcco_Old->pcco_GetName()->o_GetText()) << n;
    EXPECT_EQ(pcco_New->pcco_GetDescription()->o_GetText(), pcco_Old->pcco_GetDescription()->o_GetText()) << n;
    EXPECT_EQ(pcco_New->pcco_GetOnFormatting()->n_Compare(pcco_Old->pcco_GetOnFormatting(), 0), 0) << n;
  }
  EXPECT_EQ(o_Table<CT_RTF_EmitStyleSheet>(pcco_Again, 1, 0), o_Own);
}

TEST(RTFEmitHeaderTest, HeadersWriteTheirTablesAndReadBackToTheSameBytes)
{
  const char* const qccz_Document =
    "{\\rtf1\\ansi\\ansicpg1251\\deff1\\deflang1049"
    "{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f1 \\'c0\\'f0\\'e8\\'e0\\'eb;}}"
    "{\\filetbl{\\file\\fid1\\frelative0 a.rtf}}"
    "{\\colortbl;\\red255\\green0\\blue0;}"
    "{\\stylesheet{\\s0 Normal;}{\\*\\cs10 \\additive Default Paragraph Font;}}"
    "{\\*\\generator Writer;}"
    "\\pard x}";
  const auto po = po_Header(qccz_Document);
  po->pco_GetFontTable()->pco_AtGetFont(1)->v_SetUse(0);
  po->pco_GetStyleSheet()->pco_AtGetStyle(1)->v_SetUse(1);
  const std::string o_Tables =
    // A font without a set reads text as set 0; its name, read in the
    // document's page, is kept whole as \\u characters.
    "\r\n{\\fonttbl \r\n{\\f0 \\froman \\fcharset0 Times New Roman;}"
    "\r\n{\\f1 \\fcharset0 \\u1040?\\u1088?\\u1080?\\u1072?\\u1083?;}}"
    "\r\n{\\filetbl \r\n{\\file \\fid1\\frelative0 a.rtf}}"
    // The automatic colour 0 stays automatic, not black.
    "\r\n{\\colortbl ;\\red255\\green0\\blue0;}"
    "\r\n{\\stylesheet \r\n{\\s0 Normal;}\r\n{\\cs10 \\additive Default Paragraph Font;}}";
  const std::string o_Written = o_HeaderOf(po.get());
  EXPECT_EQ(o_Written, "{\\rtf1\\ansi\\ansicpg1251\\deff1\\deflang1049 " + o_Tables + "{\\*\\generator Writer;}}");
  // Read back: the same name.
  const auto po_Again = po_Header(o_Written);
  EXPECT_EQ(po_Again->pco_GetFontTable()->pco_AtGetFont(2)->pcco_GetName()->o_GetText(),
            po->pco_GetFontTable()->pco_AtGetFont(2)->pcco_GetName()->o_GetText());
  EXPECT_EQ(o_HeaderOf(po_Again.get()), o_Written);

  // Used only; a header without a table object writes the group it kept.
  EXPECT_EQ(o_HeaderOf(po.get(), 1, 1),
            "{\\rtf1\\ansi\\ansicpg1251\\deff1\\deflang1049 "
            "\r\n{\\fonttbl \r\n{\\f1 \\fcharset0 \\u1040?\\u1088?\\u1080?\\u1072?\\u1083?;}}"
            "\r\n{\\filetbl \r\n{\\file \\fid1\\frelative0 a.rtf}}"
            "\r\n{\\colortbl ;\\red255\\green0\\blue0;}"
            "\r\n{\\stylesheet \r\n{\\s0 Normal;}}{\\*\\generator Writer;}}");
  CT_RTF_Header o_NoTables;
  o_NoTables.v_SetDEFF(2);
  EXPECT_EQ(o_HeaderOf(&o_NoTables), "{\\rtf1\\deff2\\deflang0 }");
}

// What a word processor's own header needs to read the same after a round
// trip: the automatic colour, the fonts of other scripts in style entries
// (in their order), and the fonts styles name though no text uses them.
TEST(RTFEmitHeaderTest, HeadersKeepAutomaticColoursScriptFontsAndStyleFonts)
{
  const auto po =
    po_Header("{\\rtf1\\ansi\\deff0"
              "{\\fonttbl{\\f0\\froman\\fcharset0 Liberation Serif;}{\\f1\\fswiss\\fcharset0 Liberation Sans;}"
              "{\\f2\\fnil\\fcharset0 Noto Sans CJK SC;}{\\f3\\fnil\\fcharset0 Unused;}}"
              "{\\colortbl;\\red0\\green0\\blue0;}"
              "{\\stylesheet{\\s0\\snext0\\rtlch\\af2\\afs24 \\ltrch\\hich\\af0\\loch\\f0\\fs24\\dbch\\af2 Normal;}"
              "{\\s3\\sbasedon0\\snext0\\rtlch\\af2\\ab \\ltrch\\hich\\af1\\loch\\f1\\b\\dbch\\af2 Heading 3;}}}");
  // Nothing in a text uses a font but the default one.
  EXPECT_EQ(o_HeaderOf(po.get(), 1, 0),
            "{\\rtf1\\ansi\\deff0\\deflang0 "
            "\r\n{\\fonttbl \r\n{\\f0 \\froman \\fcharset0 Liberation Serif;}"
            "\r\n{\\f1 \\fswiss \\fcharset0 Liberation Sans;}\r\n{\\f2 \\fnil \\fcharset0 Noto Sans CJK SC;}}"
            "\r\n{\\colortbl ;\\red0\\green0\\blue0;}"
            "\r\n{\\stylesheet "
            "\r\n{\\s0 \\snext0 \\rtlch\\af2\\afs24\\ltrch\\hich\\af0\\loch\\f0\\fs24\\dbch\\af2 Normal;}"
            "\r\n{\\s3 \\sbasedon0\\snext0 \\rtlch\\af2\\ab\\ltrch\\hich\\af1\\loch\\f1\\b\\dbch\\af2 Heading 3;}}}");
  // The script fonts are no formatting of the style: a text in the style
  // takes its \f and \b, not an \af that only its place in the entry names.
  const CT_RTF_Controls* pcco_On =
    po->pco_GetStyleSheet()->pco_AtGetStyle(2)->pcco_GetOnFormatting()->pcco_GetControls();
  EXPECT_EQ(pcco_On->n_GetItem(CT_RTF_Control::sh_GetKnownControl("af"), nullptr), 0u);
  EXPECT_EQ(pcco_On->n_GetItem(CT_RTF_Control::sh_GetKnownControl("hich"), nullptr), 0u);
  int i_Font = -1;
  EXPECT_NE(pcco_On->n_GetItem(CT_RTF_Control::sh_GetKnownControl("f"), &i_Font), 0u);
  EXPECT_EQ(i_Font, 1);
}
