// Text actors: the built-in tables and patterns, fonts added by name, and
// the fonts and styles a text uses.
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Foundation/Text/tests/ParagraphFixture.h"

#include <gtest/gtest.h>

using namespace rtf_paragraph_test;

namespace
{
// Writes each font as number, name, character set and use count, in table order: "f1:Arial:0:0" is
// font 1 with set 0 and no uses. One string comparison thus checks the order and the count of the
// fonts as well.
std::string o_DescribeFonts(const CT_RTF_FontTable& o)
{
  std::string o_Out;
  for (unsigned n = 1; n <= o.n_GetFonts(); ++n)
  {
    const CT_RTF_Font* pcco = o.pco_AtGetFont(n);
    if (n > 1)
      o_Out += ' ';
    o_Out += 'f';
    o_Out += std::to_string(pcco->i_GetNumber()) + ":" + o_Utf8(pcco->pcco_GetName()->o_GetText()) + ":" +
             std::to_string(pcco->i_GetCharacterSet()) + ":" + std::to_string(pcco->i_GetUse());
  }
  return o_Out;
}

// The same for styles, with kind and number as one control word: "\cs5:Strong:0" is character
// style 5 with a use count of 0.
std::string o_DescribeStyles(const CT_RTF_StyleSheet& o)
{
  std::string o_Out;
  for (unsigned n = 1; n <= o.n_GetStyles(); ++n)
  {
    const CT_RTF_Style* pcco = o.pco_AtGetStyle(n);
    if (n > 1)
      o_Out += ' ';
    o_Out += o_Word(pcco->h_GetControl(), true, pcco->i_GetNumber()) + ":" + o_Utf8(pcco->pcco_GetName()->o_GetText()) +
             ":" + std::to_string(pcco->i_GetUse());
  }
  return o_Out;
}
}  // namespace

TEST(TextActorsDefaultsTest, FontTableStyleSheetHeaderAndPatterns)
{
  // The pointer is borrowed and const. A test that wants to change the table makes its own copy
  // first, as the ones below do.
  const CT_RTF_FontTable* pcco_Fonts = CT_TextActors::spcco_GetDefaultFontTable();
  EXPECT_EQ(o_DescribeFonts(*pcco_Fonts), "f1:Courier New:0:0 f2:Arial:0:0");
  EXPECT_EQ(CT_TextActors::spcco_GetDefaultFontTable(), pcco_Fonts);  // one object, built once
  EXPECT_EQ(pcco_Fonts->n_GetFonts(), 2u);

  const CT_RTF_StyleSheet* pcco_Styles = CT_TextActors::spcco_GetDefaultStyleSheet();
  const struct
  {
    const char* qccz_Name;
    const char* qccz_Style;   // kind and number
    // The pairs stand in the order in which the formatting holds them and without blanks between,
    // so a change of order alone fails the test.
    const char* qccz_Format;  // the on formatting
  } aso_Styles[] = {
    {"Normal", "\\s0", ""},
    {"quelixMark", "\\cs1", "\\v1\\f1\\fs24\\sub1\\cf12"},
    {"quelixError", "\\cs2", "\\cf4\\fs40\\f1"},
    {"quelixPopup", "\\cs3", "\\f1\\cf11\\lang1024"},
    {"quelixJump", "\\cs4", "\\f1\\cf10\\lang1024"},
    {"quelixExternal", "\\cs5", "\\f1\\cf15\\lang1024"},
    {"quelixInternal", "\\cs6", "\\f1\\cf6\\lang1024"},
    {"quelixTerm", "\\cs7", "\\cf2"},
  };
  // Stops the test on a wrong count, since the loop would otherwise ask for styles that are not
  // there. The array counts from 0 and the sheet from 1, hence n + 1.
  ASSERT_EQ(pcco_Styles->n_GetStyles(), std::size(aso_Styles));
  for (unsigned n = 0; n < std::size(aso_Styles); ++n)
  {
    const CT_RTF_Style* pcco = pcco_Styles->pco_AtGetStyle(n + 1);
    EXPECT_EQ(o_Utf8(pcco->pcco_GetName()->o_GetText()), aso_Styles[n].qccz_Name);
    EXPECT_EQ(o_Word(pcco->h_GetControl(), true, pcco->i_GetNumber()), aso_Styles[n].qccz_Style);
    EXPECT_EQ(o_Pairs(pcco->pcco_GetOnFormatting()->pcco_GetControls()), aso_Styles[n].qccz_Format)
      << aso_Styles[n].qccz_Name;
  }

  // The header holds copies of both tables and nothing else.
  const CT_RTF_Header* pcco_Header = CT_TextActors::spcco_GetDefaultHeader();
  ASSERT_NE(pcco_Header->pco_GetFontTable(), nullptr);
  ASSERT_NE(pcco_Header->pco_GetStyleSheet(), nullptr);
  EXPECT_NE(pcco_Header->pco_GetFontTable(), pcco_Fonts);
  EXPECT_EQ(o_DescribeFonts(*pcco_Header->pco_GetFontTable()), o_DescribeFonts(*pcco_Fonts));
  EXPECT_EQ(o_DescribeStyles(*pcco_Header->pco_GetStyleSheet()), o_DescribeStyles(*pcco_Styles));
  // Whoever uses this header has to allow for null colour and file tables.
  EXPECT_EQ(pcco_Header->pco_GetColorTable(), nullptr);
  EXPECT_EQ(pcco_Header->pco_GetFileTable(), nullptr);

  // The seven patterns of the system's styles, in their order.
  const CT_RTF_GroupPatterns* pcco_Patterns = CT_TextActors::spcco_GetDefaultPatterns();
  std::string o_List;
  for (unsigned n = 1; n <= pcco_Patterns->n_GetPatterns(); ++n)
  {
    const CT_RTF_GroupPattern* pcco = pcco_Patterns->pcco_AtGetPattern(n);
    // Each pattern becomes ID, value, character style number, prefix formatting and group
    // formatting. "TAG:3:6::\cs6" has two colons in a row because its prefix is empty.
    o_List += std::string(n > 1 ? " " : "") + pcco->pco_GetID()->qccz_GetString() + ":" +
              std::to_string(pcco->i_GetValue()) + ":" + std::to_string(pcco->i_GetGroupCS()) + ":" +
              o_Pairs(pcco->pco_GetPrefix()->pcco_GetControls()) + ":" +
              o_Pairs(pcco->pco_GetGroup()->pcco_GetControls());
  }
  EXPECT_EQ(o_List, "TAG:3:6::\\cs6 EXTERNAL:0:5::\\cs5 POPUP:1:3:\\ul1:\\v1 POPUP:1:3:\\uld1:\\v1 "
                    "POPUP:1:3:\\ulw1:\\v1 JUMP:1:4:\\strike1:\\v1 JUMP:1:4:\\uldb1:\\v1");
}

TEST(TextActorsDefaultsTest, TablesFromStringsReplaceWhatTheTableHeld)
{
  // Starts with the two default fonts, so that a build which only added would leave three instead
  // of the single f7.
  CT_RTF_FontTable o_Fonts(CT_TextActors::spcco_GetDefaultFontTable());
  const CT_CString o_Rtf("{\\fonttbl{\\f7\\froman\\fcharset238 Times New Roman CE;}}");
  CT_TextActors::sv_BuildFontTable(&o_Fonts, &o_Rtf);
  EXPECT_EQ(o_DescribeFonts(o_Fonts), "f7:Times New Roman CE:238:0");

  CT_RTF_StyleSheet o_Styles;
  const CT_CString o_Sheet("{\\stylesheet{\\s0 Normal;}{\\*\\cs9\\b Strong;}}");
  CT_TextActors::sv_BuildStyleSheet(&o_Styles, &o_Sheet);
  EXPECT_EQ(o_DescribeStyles(o_Styles), "\\s0:Normal:0 \\cs9:Strong:0");
  // The error manager is shared, so this one check after both builds covers an error left pending
  // by either.
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
}

TEST(TextActorsFontsTest, AddFontTakesTheNextNumberAndTheCharacterSetOfTheName)
{
  const struct
  {
    const char16_t* qcuz_Name;
    // Counts only when the name does not tell the set: 204 is given for the CE font, yet 238 comes
    // out, while "Unknown Face" keeps its 128.
    int i_Given;
    const char* qccz_Font;
  } aso[] = {
    {u"Times New Roman CE", 204, "f3:Times New Roman CE:238:0"},  // the name tells
    {u"Arial Cyr", 0, "f3:Arial Cyr:204:0"},
    {u"Unknown Face", 128, "f3:Unknown Face:128:0"},  // the caller's set
    {u"  Tahoma ", 0, "f3:Tahoma:0:0"},
  };
  for (const auto& so : aso)
  {
    // A fresh copy for each case, so the new font always becomes number 3 at position 3.
    CT_RTF_FontTable o_Table(CT_TextActors::spcco_GetDefaultFontTable());
    const CT_UString o_Name(so.qcuz_Name);
    // The returned font is the one inside the table, not a copy, and must not be deleted by the
    // caller.
    const CT_RTF_Font* pcco = CT_TextActors::spco_AddFont(&o_Table, &o_Name, so.i_Given);
    ASSERT_EQ(o_Table.n_GetFonts(), 3u);
    EXPECT_EQ(o_Table.pco_AtGetFont(3), pcco);
    EXPECT_EQ(o_DescribeFonts(o_Table), "f1:Courier New:0:0 f2:Arial:0:0 " + std::string(so.qccz_Font));
  }
  // The code page follows the set, so names in the font decode right.
  CT_RTF_FontTable o_Table;
  const CT_UString o_Name(u"Times New Roman CE");
  // The caller gives 0; the CE in the name makes it 238, and that set leads to code page 1250.
  EXPECT_EQ(CT_TextActors::spco_AddFont(&o_Table, &o_Name, 0)->i_GetCodePage(), 1250);
  EXPECT_EQ(o_Table.pco_AtGetFont(1)->i_GetNumber(), 1);
}

TEST(TextActorsFontsTest, UsedFontsAndStylesComeFromNestedGroupsToo)
{
  // The function needs its namespace here: the variable's own name is already in scope in its
  // initializer and would hide it.
  const auto po_Header = rtf_paragraph_test::po_Header(
    "{\\rtf1{\\fonttbl{\\f1 Courier New;}{\\f2 Arial;}{\\f3 Symbol;}{\\f4 Wingdings;}}"
    "{\\stylesheet{Normal;}{\\*\\cs5\\b Strong;}{\\*\\cs6\\i Quote;}{\\*\\cs7 Unused;}}}");
  CT_RTF_FontTable* pco_Fonts = po_Header->pco_GetFontTable();
  pco_Fonts->pco_GetFont(3)->v_SetUse(4);  // copies keep the count
  CT_RTF_Text o_Text;
  CT_RTF_Header o_New(po_Header.get());
  // The text names \f2, \f3 and the unknown \f9, and the styles \cs5 and \cs6. \f1, \f4 and \cs7
  // are only in the tables, so they must not turn up among the used ones.
  ASSERT_TRUE(CT_RTF_ParseParagraph::sb_ParseFragment(
    "plain {\\f2 arial {\\field{\\*\\fldinst {\\f3\\cs6 SYMBOL 61}}{\\fldrslt {\\f3 x}}}} {\\cs5\\f9 strong}", &o_Text,
    0, po_Header.get(), &o_New, nullptr, 0));

  CT_RTF_FontTable o_UsedFonts;
  CT_RTF_StyleSheet o_UsedStyles;
  // Walking back, the strong group comes first and gives \cs5. The field follows with \f3, named
  // twice but copied once, and \cs6, and last comes \f2 of the group around the field.
  CT_TextActors::sv_GetUsedFontsStyles(&o_Text, pco_Fonts, po_Header->pco_GetStyleSheet(), &o_UsedFonts, &o_UsedStyles);
  // From the last item to the first, a group's content before the group;
  // \f9 is in no table.
  EXPECT_EQ(o_DescribeFonts(o_UsedFonts), "f3:Symbol:0:4 f2:Arial:0:0");
  EXPECT_EQ(o_DescribeStyles(o_UsedStyles), "\\cs5:Strong:0 \\cs6:Quote:0");

  // A font already there is not copied again; a null used table is left out.
  CT_TextActors::sv_GetUsedFontsStyles(&o_Text, pco_Fonts, po_Header->pco_GetStyleSheet(), &o_UsedFonts, nullptr);
  // The second walk meets \f3 and \f2 again and the count stays 2, so one used table can collect
  // from several calls.
  EXPECT_EQ(o_UsedFonts.n_GetFonts(), 2u);
}
