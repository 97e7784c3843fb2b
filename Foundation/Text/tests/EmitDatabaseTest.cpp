// Stored segment text: the compact form of each item kind, and the round
// trip written, read with a start type and written again to the same bytes
// in single- and double-byte code pages.
#include "Foundation/Text/RTF/Segment/BuildCoarse.h"
#include "Foundation/Text/RTF/Write/EmitDatabase.h"
#include "Foundation/Text/tests/ParagraphFixture.h"
#include "Platform/Basis/Streams/Output.h"

#include <gtest/gtest.h>

using namespace rtf_paragraph_test;

namespace
{
constexpr const char* sqccz_Header =
  "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial Cyr;}"
  "{\\f2\\fcharset128 MS Mincho;}}}";

// The stored text read as one side of a unit (start type source) and
// written again; with an error pending, "E" and its code.
std::string o_Stored(std::string_view o_Rtf, int b_NotesAsPlaceholders = 0, int i_Language = 0)
{
  static const std::unique_ptr<CT_RTF_Header> spo_Header = po_Header(sqccz_Header);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  CT_RTF_Text o_Text;
  CT_RTF_ParseParagraph::sb_ParseFragment(o_Rtf, &o_Text, i_Language, spo_Header.get(), spo_Header.get(), nullptr, 1);
  CT_RTF_BuildCoarseSegments(nullptr, &o_Text, CT_RTF_CoarseSegment::es_Source, 1, 0);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    const unsigned n_Code = CT_ErrorManager::spco_ErrorManager->n_GetErrorCode();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    return std::string("E").append(std::to_string(n_Code));
  }
  // The items strictly between the side's two positions.
  EXPECT_GE(o_Text.n_GetPositions(), 2u);
  if (o_Text.n_GetPositions() < 2)
    return "no segment";
  const unsigned n_From = o_Text.pco_AtGetPosition(1)->n_GetTextItem() + 1;
  const unsigned n_To = o_Text.pco_AtGetPosition(o_Text.n_GetPositions())->n_GetTextItem() - 1;
  CT_MemoryOutput o_Out;
  CT_RTF_EmitDatabase(o_Out, &o_Text, n_From, n_To, b_NotesAsPlaceholders);
  return std::string(o_Out.o_GetBytes());
}

struct st_Case
{
  const char* qccz_Rtf;
  std::string_view o_Stored;
  int b_NotesAsPlaceholders;
  int i_Language;
};

TEST(RTFEmitDatabaseTest, WritesTheCompactFormAndReadsBackToTheSameBytes)
{
  const st_Case aso[] = {
    // A numbered tab keeps its number and takes no formatting switch.
    {"Click \\tab2 here", "Click \\tab2 here", 0, 0},
    {"{\\b x}\\tab y", "{\\b x}\\tab y", 0, 0},
    // Syntax characters after a backslash; 8-bit text as bytes.
    {"a\\\\b\\{c\\}", "a\\\\b\\{c\\}", 0, 0},
    {"x\\'e4", "x\xe4", 0, 0},
    {"{\\f1 \\'c6}x", "{\\f1 \xc6}x", 0, 0},
    // An old Russian segment: a Western font, but the language's page.
    {"{\\lang1049 \\'c6}x", "{\\lang1049 \xc6}x", 0, 1049},
    // Shift-JIS: trail bytes 0x5C and 0x7B quoted, other pairs as bytes.
    {"{\\f2 \\'95\\'5c\\'93\\'fa\\'83\\'7b}x", "{\\f2 \\'95\\'5c\x93\xfa\\'83\\'7b}x", 0, 0},
    // A font the whole fragment shares goes to the paragraph item, outside
    // the segment: without a font word the reader would take the bytes in
    // the unit language's page, so the characters go as \uN.
    {"{\\f2 \\'93\\'fa\\'95\\'5c}", "\\u26085?\\u-30616?", 0, 0},
    {"{\\f1 \\'c6}", "\\u1046?", 0, 0},
    {"{\\f1 \\'c6}", "\xc6", 0, 1049},
    // Control characters in a string stay in it (as "\'1a" they would
    // come back as special characters).
    {"a\\u26?b", "a\\u26?b", 0, 0},
    // \u0 names no character: it reads as U+FFFD, which is written back
    // as such, and the text after it stays.
    {"a\\u0?b", "a\\u-3?b", 0, 0},
    // A character no page of the text holds.
    {"a\\u8364?\\u1046?", "a\x80\\u1046?", 0, 0},
    // Pictures, bookmarks and data fields reduced; fields to their type.
    {"{\\pict\\wmetafile8 0102}", "{\\pict}", 0, 0},
    {"x{\\*\\bkmkstart name}y", "x{\\bkmkstart}y", 0, 0},
    {"a{\\*\\datafield 0102}b", "ab", 0, 0},
    {"{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}", "{\\field {\\fldinst PAGE}}", 0, 0},
    // A type word holding syntax characters keeps the RTF whole.
    {"{\\field{\\*\\fldinst a\\\\b\\{c\\'1a}}", "{\\field {\\fldinst A\\\\B\\{C}}", 0, 0},
    {"{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt {\\b link}}}",
     "{\\field {\\*\\fldinst HYPERLINK \"u\"}{\\b {\\fldrslt link}}}", 0, 0},
    // Notes in full, or the placeholder; sub-segment markers.
    {"a\\chftn{\\footnote \\chftn note}b", "a\\chftn{\\footnote \\chftn note}b", 0, 0},
    {"a\\chftn{\\footnote \\chftn note}b", "a{\\chftn {\\footnote \\chftn fn}}b", 1, 0},
    // A note's mark is a character of the string before it, written in the
    // stored form too (as "\'04" it would come back as a special character).
    {"x\\u4?{\\footnote y}z", "x\\u4?{\\footnote y}z", 0, 0},
    {"a \\{1>{\\b sub}<1\\} b", "a \\{1>{\\b sub}<1\\} b", 0, 0},
    // The worked example of docs/formats/stored-segment-text.md.
    {"Click \\tab2 {\\b here}\\{1>\\chftn{\\footnote \\chftn Note}<1\\}",
     "Click \\tab2 {\\b here}\\{1>{\\chftn {\\footnote \\chftn fn}}<1\\}", 1, 0},
    // A literal "en" between two marks stays text.
    {"x\\{1>en<1\\}", "x\\{1>en<1\\}", 1, 0},
  };
  for (const st_Case& o : aso)
  {
    const std::string o_Once = o_Stored(o.qccz_Rtf, o.b_NotesAsPlaceholders, o.i_Language);
    EXPECT_EQ(o_Once, o.o_Stored) << o.qccz_Rtf;
    EXPECT_EQ(o_Stored(o_Once, o.b_NotesAsPlaceholders, o.i_Language), o_Once) << "again: " << o.qccz_Rtf;
  }
}

TEST(RTFEmitDatabaseTest, KeepsTheTextOfDoubleByteCharacters)
{
  // Written, read and compared as text: the quoted trail bytes come back
  // as the characters they belong to.
  const std::string o_Once = o_Stored("{\\f2 \\'95\\'5c\\'83\\'7d}x");
  CT_RTF_Text o_First, o_Again;
  const std::unique_ptr<CT_RTF_Header> po = po_Header(sqccz_Header);
  o_Read("{\\f2 \\'95\\'5c\\'83\\'7d}x", &o_First, po.get());
  o_Read(o_Once, &o_Again, po.get());
  EXPECT_EQ(o_Formatted(o_Again), o_Formatted(o_First));
  EXPECT_NE(o_Formatted(o_First).find("\u8868\u30de"), std::string::npos) << o_Formatted(o_First);
}

TEST(RTFEmitDatabaseTest, WesternTextUnderAnotherLanguageReadsBackAsWritten)
{
  // Read from a document (no language rule): Western text in a Western
  // font, tagged Russian or Japanese. Stored text is read under the rule
  // that decodes a Western font's bytes in the language's page, so these
  // characters go as \uN; text whose language is Western stays bytes.
  const std::unique_ptr<CT_RTF_Header> po = po_Header(sqccz_Header);
  // The unit's language, which the stored text is read with.
  const struct
  {
    const char* qccz_Rtf;
    std::string_view o_Expected;
    int i_Language;
  } aso[] = {
    {"{\\lang1049 Caf\\'e9}x", "{\\lang1049 Caf\\u233?}x", 1049},
    {"{\\lang1041 \\'e4\\'fc}x", "{\\lang1041 \\u228?\\u252?}x", 1041},
    {"{\\lang1031 \\'e4\\'fc}x", "{\\lang1031 \xe4\xfc}x", 1031},
    {"{\\f1\\lang1049 \\'c6}x", "{\\f1\\lang1049 \xc6}x", 1049},
  };
  for (const auto& [qccz_Rtf, o_Expected, i_Language] : aso)
  {
    CT_RTF_Text o_Document, o_Stored;
    o_Read(qccz_Rtf, &o_Document, po.get());
    CT_MemoryOutput o_Out;
    CT_RTF_EmitDatabase(o_Out, &o_Document, 2, o_Document.n_GetItems(), 0);
    EXPECT_EQ(o_Out.o_GetBytes(), o_Expected) << qccz_Rtf;
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    CT_RTF_ParseParagraph::sb_ParseFragment(o_Out.o_GetBytes(), &o_Stored, i_Language, po.get(), po.get(), nullptr, 1);
    EXPECT_EQ(o_Formatted(o_Stored).substr(o_Formatted(o_Stored).find(' ') + 1),
              o_Formatted(o_Document).substr(o_Formatted(o_Document).find(' ') + 1))
      << qccz_Rtf;
  }
}

TEST(RTFEmitDatabaseTest, TextAroundATagGroupStandsBare)
{
  // A group made by the internal-style pattern (ID TAG): the text outside
  // it loses its formatting groups, the text inside keeps them; without
  // such a group formatting is written as usual.
  const std::unique_ptr<CT_RTF_Header> po =
    po_Header("{\\rtf1\\ansi{\\stylesheet{Normal;}{\\*\\cs22\\cf2 quelixInternal;}}}");
  CT_RTF_GroupPatterns o_Patterns;
  CT_RTF_GroupPatterns::sv_AppendDefaults(&o_Patterns, po->pco_GetStyleSheet());
  const std::pair<const char*, std::string_view> aao[] = {
    {"{\\b x }{\\cs22\\cf2 <b>}{\\i y}", "x {\\cs22\\cf2 <b>}y"},
    {"{\\b x }{\\cs22\\cf2 <b>}{\\b y}{\\cs22\\cf2 </b>}", "x {\\cs22\\cf2 <b>}y{\\cs22\\cf2 </b>}"},
    {"{\\b x }{\\i y}", "{\\b x }{\\i y}"},
  };
  for (const auto& [qccz_Rtf, o_Expected] : aao)
  {
    CT_RTF_Text o_Text;
    const std::string o_Items = o_Read(qccz_Rtf, &o_Text, po.get(), &o_Patterns);
    CT_MemoryOutput o_Out;
    CT_RTF_EmitDatabase(o_Out, &o_Text, 2, o_Text.n_GetItems(), 0);
    EXPECT_EQ(o_Out.o_GetBytes(), o_Expected) << qccz_Rtf << "\n" << o_Items;
  }
}

TEST(RTFEmitDatabaseTest, OnlyMarkedStringsBecomeTheNotePlaceholder)
{
  // "a", "fn", "b" and "en" as string items (the words keep them apart).
  CT_RTF_Text o_Text;
  o_Read("a{\\b fn}{\\i b}{\\b en}", &o_Text);
  ASSERT_EQ(o_Text.n_GetItems(), 5u) << o_Formatted(o_Text);
  const auto o_Stored = [](const CT_RTF_Text* pcco) {
    CT_MemoryOutput o_Out;
    CT_RTF_EmitDatabase(o_Out, pcco, 2, pcco->n_GetItems(), 0);
    return std::string(o_Out.o_GetBytes());
  };
  EXPECT_EQ(o_Stored(&o_Text), "a{\\b fn}{\\i b}{\\b en}");
  // Marked by its maker: the placeholder, whatever the characters; a copy
  // of the text keeps the mark.
  static_cast<CT_RTF_StringItem*>(o_Text.pco_AtGetItem(3))->v_SetNotePlaceholder(true);
  static_cast<CT_RTF_StringItem*>(o_Text.pco_AtGetItem(4))->v_SetNotePlaceholder(true);
  const std::unique_ptr<CT_RTF_Text> po_Copy(o_Text.pco_Copy());
  for (const CT_RTF_Text* pcco : {&o_Text, po_Copy.get()})
    EXPECT_EQ(o_Stored(pcco), "a{\\chftn {\\footnote \\chftn fn}}{\\chftn {\\footnote \\chftn fn}}{\\b en}");
}
}  // namespace
