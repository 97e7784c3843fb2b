// The paragraph, section and document parsers: formatting scopes, toggles
// against the paragraph style, paragraph ends, destinations, number
// translation between headers, and the preambles.
#include "Foundation/Text/tests/ParagraphFixture.h"
#include "Foundation/Text/tests/RtfParseFixture.h"

#include <gtest/gtest.h>

using namespace rtf_paragraph_test;

namespace
{
using RTFParseParagraphTest = RTFParseFixture;

// Styles: 0 Normal (no bold), 1 plain heading, 2 bold heading; fonts 0 and 1.
constexpr std::string_view co_Header =
  "{\\rtf1\\ansi\\ansicpg1252\\deff1{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss Arial;}}"
  "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"
  "{\\stylesheet{\\fs20 Normal;}{\\s1\\fs28 Plain heading;}{\\s2\\b\\fs28 Bold heading;}"
  "{\\*\\cs15\\super Footnote mark;}}}";

struct st_Case
{
  const char* qccz_Rtf;
  const char* qccz_Items;
};

TEST_F(RTFParseParagraphTest, FormattingScopesAndToggles)
{
  const auto po = po_Header(co_Header);
  const st_Case aso[] = {
    // A formatting group makes no item; after it the formatting is as before.
    {"\\pard x{\\b bold} y\\par", "{S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"x\" \"bold\"/\\b1/ \" y\" <ParagraphBreak>"},
    // \b0 where the style does not set bold only ends bold ...
    {"\\pard\\s1\\b x\\b0 y\\par", "{S \\s1: [p:\\pard0 \\s1]}/\\fs28\\f1/ \"x\"/\\b1/ \"y\" <ParagraphBreak>"},
    // ... where it does, the off value is kept.
    {"\\pard\\s2\\b x\\b0 y\\par",
     "{S \\s2: [p:\\pard0 \\s2]}/\\b1\\fs28\\f1/ \"x\" \"y\"/\\b0/ <ParagraphBreak>/\\b0/"},
    // \plain gives the text back to the paragraph style: no font or size
    // of its own, so the style's size stays (not 12 pt, not the default font).
    {"\\pard\\f0\\fs40 x\\plain y\\par", "{S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"x\"/\\f0\\fs40/ \"y\" <ParagraphBreak>"},
    {"\\pard\\plain \\s1 Heading\\par", "{S \\s1: [p:\\pard0 \\s1]}/\\fs28\\f1/ \"Heading\" <ParagraphBreak>"},
    // Runs that differ only in editing-session ids and equal \fcs words read
    // as one string, as the same sentence written plainly.
    {"\\pard{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid1 The }{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 "
     "\\insrsid2\\charrsid2 sentence.}\\par",
     "{S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"The sentence.\"/\\rtlch1\\ltrch1\\fcs0/ <ParagraphBreak>"},
    {"\\pard\\rtlch\\fcs0\\ltrch The sentence.\\par",
     "{S \\s0: [p:\\pard0]}/\\fs20\\f1\\rtlch1\\fcs0\\ltrch1/ \"The sentence.\" <ParagraphBreak>"},
    // A character style replaces the one in force.
    {"\\pard {\\cs15 a{\\cs7 b}}\\par",
     "{S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"a\"/\\cs15/ \"b\"/\\cs7/ <ParagraphBreak>"},
    // All items bold: the paragraph holds b, the items nothing of it.
    {"\\pard\\b all {bold}\\par", "{S \\s0: [p:\\pard0]}/\\fs20\\f1\\b1/ \"all bold\" <ParagraphBreak>"},
  };
  for (const st_Case& so : aso)
    EXPECT_EQ(o_Read(so.qccz_Rtf, po.get()), so.qccz_Items) << so.qccz_Rtf;

  // A default font the font table lacks: after \plain the text is read in
  // the document's code page, not in that of font 0.
  const auto po_NoDefault = po_Header("{\\rtf1\\ansi\\ansicpg1251\\deff5{\\fonttbl{\\f0\\froman\\fcharset0 Times;}}}");
  EXPECT_EQ(o_Read("\\f0 x\\plain \\'e9", po_NoDefault.get()), "{S \\s:} \"x\"/\\f0/ \"\u0439\"");
}

TEST_F(RTFParseParagraphTest, ParagraphEndsAndDestinations)
{
  const auto po = po_Header(co_Header);
  const st_Case aso[] = {
    // Every bookmark stays, contents ones too; one at the head of the
    // paragraph goes into the paragraph item.
    {"\\pard {\\*\\bkmkstart _Toc123}x{\\*\\bkmkstart Intro}y\\par",
     "{S \\s0: [p:\\pard0] {BKMKSTART \\bkmkstart: \"_Toc123\"}}/\\fs20\\f1/ \"x\" {BKMKSTART \\bkmkstart: \"Intro\"} "
     "\"y\" <ParagraphBreak>"},
    // \par in a field result does not end the paragraph; the next one,
    // without \pard, names the style in force.
    {"\\pard a{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link\\par more}} c\\par d\\par",
     "{S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"a\" {HYPERLINK \\field: {\\fldinst: \"HYPERLINK \"x\"\"} {\\fldrslt: \"link\" "
     "<ParagraphBreak> \"more\"}} \" c\" <ParagraphBreak> {S \\s0: [?:\\s0]}/\\fs20\\f1/ \"d\" <ParagraphBreak>"},
    // \par in a footnote ends a paragraph of the footnote's own content.
    {"\\pard x{\\cs15\\chftn}{\\footnote \\pard {\\cs15\\chftn} one\\par \\pard two} y\\par",
     "{S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"x\" {FN \\footnote ref(<NoteReference>/\\cs15/): {S \\s0: [p:\\pard0]}/\\fs20\\f1/ "
     "<NoteReference>/\\cs15/ \" \" \"one\" <ParagraphBreak> {S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"two\"}/\\cs15/ \" y\" <ParagraphBreak>"},
    // Nor in a group without a word inside another destination.
    {"\\pard a{\\file{b\\par}}c\\par",
     "{S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"a\" {\\file: { 123: \"b\" <ParagraphBreak>}} \"c\" <ParagraphBreak>"},
    // A \pard after the paragraph break opens the next paragraph; one right
    // after text ends the paragraph before it.
    {"\\pard text \\par \\pard next\\par",
     "{S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"text \" <ParagraphBreak> {S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"next\" <ParagraphBreak>"},
    {"\\pard text \\pard next",
     "{S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"text \" {S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"next\""},
    // Cells end paragraphs; the table words before the text are the
    // paragraph's.
    {"\\trowd\\cellx100\\pard\\intbl a\\cell b\\cell\\row",
     "{S \\s0: [p:\\trowd0 \\cellx100 \\pard0 \\intbl0]}/\\fs20\\f1/ \"a\" <\\cell> {S \\s0: [?:\\s0]}/\\fs20\\f1/ \"b\" "
     "<\\cell> {S \\s0: [?:\\s0] [p:\\row0]}/\\fs20\\f1/"},
    // Text in data and text destinations carries no formatting.
    {"\\pard\\b x{\\pict\\wmetafile8 0102}{\\*\\bkmkstart mark}\\par",
     "{S \\s0: [p:\\pard0]}/\\fs20\\f1\\b1/ \"x\" {PICT \\pict: [?:\\wmetafile8] \"0102\"} {BKMKSTART \\bkmkstart: \"mark\"} "
     "<ParagraphBreak>"},
    // A \pard inside a group brings the style's formatting back without an
    // item.
    {"\\pard\\s1 {\\fs40\\pard x}\\par", "{S \\s1: [p:\\pard0 \\s1]}/\\fs28\\f1/ \"x\"/\\fs40/ <ParagraphBreak>"},
  };
  for (const st_Case& so : aso)
    EXPECT_EQ(o_Read(so.qccz_Rtf, po.get()), so.qccz_Items) << so.qccz_Rtf;
}

// A group kind is whole wherever it stands, also where finishing does not
// reach (inside a shape's properties): a copy, which reads its content
// again, is similar to it.
TEST_F(RTFParseParagraphTest, GroupKindsAreWholeInsideOtherGroups)
{
  CT_RTF_Text o_Text;
  const std::string o = o_Read("\\pard{\\shp{\\*\\shpinst{\\sp{\\sn t}{\\sv {\\field{\\*\\fldinst HYPERLINK \"u\"}"
                               "{\\fldrslt x}}}}}}y\\par",
                               &o_Text);
  EXPECT_NE(o.find("{HYPERLINK \\field:"), std::string::npos) << o;
  const std::unique_ptr<CT_RTF_Text> po_Copy(o_Text.pco_Copy());
  EXPECT_TRUE(po_Copy->b_IsSimilar(&o_Text, CT_RTF_Text::es_CompareAll));
  // Also when the input ends inside the field.
  const std::string o_Open = o_Read("\\pard a{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt x", &o_Text);
  EXPECT_NE(o_Open.find("{HYPERLINK \\field:"), std::string::npos) << o_Open;
  // And when groups nest past the cap inside the instruction, so that the
  // reading stops with an error: what was read is sorted all the same.
  const std::string o_Deep = o_Read("\\pard a{\\field{\\*\\fldinst HYPERLINK \"u\" {" + std::string(300, '{'), &o_Text);
  EXPECT_NE(o_Deep.find("{HYPERLINK \\field:"), std::string::npos) << o_Deep;
  EXPECT_NE(o_Deep.find(" E60001"), std::string::npos) << o_Deep;
  const std::unique_ptr<CT_RTF_Text> po_DeepCopy(o_Text.pco_Copy());
  EXPECT_TRUE(po_DeepCopy->b_IsSimilar(&o_Text, CT_RTF_Text::es_CompareAll));
}

// An input that ends inside an index or contents entry or a field
// instruction reads as it would with the entry closed there, as any copy
// of it is written: the entry's text is finished (notes take their marks,
// what a upr keeps is in place, shared formatting goes into the group).
TEST_F(RTFParseParagraphTest, OpenEntriesReadAsClosed)
{
  const auto po = po_Header(co_Header);
  const char* const aqccz[][2] = {
    {"\\pard x{\\xe b{\\cs15 {\\footnote \\pard a}1}", "\\pard x{\\xe b{\\cs15 {\\footnote \\pard a}1}}"},
    {"\\pard x{\\xe {\\upr{a{\\*\\fo 4x", "\\pard x{\\xe {\\upr{a{\\*\\fo 4x}}}}"},
    {"\\pard x{\\field{\\*\\fldinst {\\b a}", "\\pard x{\\field{\\*\\fldinst {\\b a}}"},
  };
  for (const auto& aqccz_Case : aqccz)
    EXPECT_EQ(o_Read(aqccz_Case[0], po.get()), o_Read(aqccz_Case[1], po.get())) << aqccz_Case[0];
}

// Numbers of colours, fonts and styles go from the old header's entries to
// the new header's at the same positions.
TEST_F(RTFParseParagraphTest, NumbersFollowTheNewHeader)
{
  const auto po_Old = po_Header(co_Header);
  const auto po_New = po_Header("{\\rtf1\\ansi\\deff11{\\fonttbl{\\f10\\froman Times;}{\\f11\\fswiss Arial;}}"
                                "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"
                                "{\\stylesheet{\\fs20 Normal;}{\\s5\\fs28 Plain heading;}{\\s6\\b\\fs28 Bold heading;}"
                                "{\\*\\cs25\\super Footnote mark;}}}");
  const st_Case aso[] = {
    {"\\pard\\s1\\f0\\cf2 x\\cs15 y\\par",
     "{S \\s5: [p:\\pard0 \\s5]}/\\fs28\\f10\\cf2/ \"x\" \"y\"/\\cs25/ <ParagraphBreak>/\\cs25/"},
    // Numbers the old tables lack stay as they are.
    {"\\pard\\s9\\f7\\cf9 x\\par", "{S \\s9: [p:\\pard0 \\s9]}/\\f7\\cf9/ \"x\" <ParagraphBreak>"},
  };
  for (const st_Case& so : aso)
  {
    CT_RTF_Text o_Text;
    EXPECT_EQ(o_Read(so.qccz_Rtf, &o_Text, po_Old.get(), nullptr, po_New.get()), so.qccz_Items) << so.qccz_Rtf;
  }
  // One header as old and new: every number stays.
  EXPECT_EQ(o_Read("\\pard\\s1\\f0\\cf2 x\\par", po_Old.get()),
            "{S \\s1: [p:\\pard0 \\s1]}/\\fs28\\f0\\cf2/ \"x\" <ParagraphBreak>");
  EXPECT_GT(po_New->pco_GetFontTable()->pco_GetFont(10)->i_GetUse(), 0);
}

// The document and section parsers stop where the next part begins.
TEST_F(RTFParseParagraphTest, Preambles)
{
  struct st_Preamble
  {
    const char* qccz_Body;
    const char* qccz_Document;
    const char* qccz_Section;
    const char* qccz_First;
  };
  const st_Preamble aso[] = {
    {"\\paperw100\\widowctrl{\\info{\\title T}}\\sectd\\sectrsid5\\linex0{\\header \\pard h\\par}\\pard x\\par}",
     "[d:\\paperw100 \\widowctrl0] {\\info: {\\title: \"T\"}}",
     "[s:\\sectd0 \\linex0] {\\header: {S \\s0: [p:\\pard0]} \"h\" <ParagraphBreak>}",
     "{S \\s0: [p:\\pard0]} \"x\" <ParagraphBreak>"},
    // Text first: both preambles are empty.
    {"x\\par}", "", "", "{S \\s:} \"x\" <ParagraphBreak>"},
  };
  for (const st_Preamble& so : aso)
  {
    const std::string o_Rtf = std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}") + so.qccz_Body;
    const auto po = std::make_unique<CT_RTF_Header>();
    po->v_TakeFontTable(new CT_RTF_FontTable);
    CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size());
    CT_RTF_Scanner o_Scanner;
    o_Scanner.v_SetInput(&o_Input);
    ASSERT_TRUE(CT_RTF_ParseHeader().b_Parse(&o_Scanner, po.get()));
    CT_RTF_Text o_Document, o_Section, o_First;
    CT_RTF_ParseDocument o_DocumentParser;
    o_DocumentParser.v_Set(&o_Scanner, -1, -1, po.get(), po.get(), nullptr);
    o_DocumentParser.b_Parse(&o_Document);
    CT_RTF_ParseSection o_SectionParser;
    o_SectionParser.v_Set(&o_Scanner, -1, -1, po.get(), po.get(), nullptr);
    o_SectionParser.b_Parse(&o_Section);
    CT_RTF_ParseParagraph o_Parser;
    o_Parser.v_Set(&o_Scanner, -1, -1, po.get(), po.get(), nullptr);
    EXPECT_TRUE(o_Parser.b_Parse(&o_First));
    EXPECT_EQ(o_Formatted(o_Document), so.qccz_Document) << so.qccz_Body;
    EXPECT_EQ(o_Formatted(o_Section), so.qccz_Section) << so.qccz_Body;
    EXPECT_EQ(o_Formatted(o_First), so.qccz_First) << so.qccz_Body;
    CT_RTF_Text o_Rest;
    EXPECT_FALSE(o_Parser.b_Parse(&o_Rest));
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  }
}

// Reader errors end the parse with the error pending and what was read
// kept; a closing the parser did not open is handed back.
TEST_F(RTFParseParagraphTest, ErrorsAndForeignClosings)
{
  EXPECT_EQ(o_Read("\\pard a{\\pict\\bin99 x}"), "[p:\\pard0] \"a\" {PICT \\pict:} E60017");
  CT_RTF_Text o_Text;
  EXPECT_EQ(o_Read("a} b", &o_Text), "{S \\s:} \"a\"");
  std::string o_Deep = "\\pard ";
  for (int n = 0; n < 300; ++n)
    o_Deep += "{\\footnote ";
  EXPECT_NE(o_Read(o_Deep).find(" E60001"), std::string::npos);
}
}  // namespace
