// The base RTF writer on parsed fragments: formatting groups, special
// items, groups, paragraphs and notes, as bytes.
#include "Foundation/Text/RTF/Write/Emit.h"
#include "Foundation/Text/tests/DocumentReader.h"
#include "Foundation/Text/tests/ParagraphFixture.h"
#include "Platform/Basis/Streams/Output.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

using namespace rtf_paragraph_test;

namespace
{
// The fragment parsed, then written from item n_From on.
std::string o_Written(std::string_view o_Rtf, unsigned n_From = 1)
{
  CT_RTF_Text o_Text;
  o_Read(o_Rtf, &o_Text);
  CT_MemoryOutput o_Out;
  CT_RTF_Emit(o_Out).vv_Emit(&o_Text, n_From, o_Text.n_GetItems());
  return std::string(o_Out.o_GetBytes());
}

TEST(RTFEmitTest, WritesTheBaseRulesAndReadsBackSimilar)
{
  const std::pair<const char*, const char*> aao[] = {
    // Formatting groups: equal formatting shares one, none stands outside.
    {"a{\\b b}c", "\\plain a{\\b b}c"},
    {"{\\b x}{\\b y}z\\par", "\\plain {\\b xy}z\\par "},
    // The reader takes the formatting all items share into the paragraph.
    {"{\\b\\i x}{\\b y}", "\\plain \\b {\\i x}y"},
    // Syntax characters and control characters as escapes.
    {"a\\{b\\}", "\\plain a\\'7bb\\'7d"},
    {"x\\'e4", "\\plain x\\'e4"},
    // Special items: words with a blank, symbols, inline destinations.
    {"\\tab x\\~y\\emdash{\\emspace}", "\\plain \\tab x\\~y\\emdash {\\emspace  }"},
    // Index entries are hidden; other groups keep word, \* and content.
    {"{\\xe {\\txe x}}", "\\plain {\\xe\\v {\\txe x}}"},
    // An entry's words and page text go to its end; the text around them
    // is one string, as it reads back.
    {"{\\xe a\\bxe b{\\txe p}c}", "\\plain {\\xe\\v abc{\\txe p}\\bxe }"},
    {"{\\tc a\\tcl2 b}", "\\plain {\\tc\\v ab\\tcl2 }"},
    // Groups inside a list level's text stay groups.
    {"{\\leveltext\\'02{\\*\\p x}{\\b y}.;}", "{\\leveltext \\'02{\\*\\p x}{\\b y}.;}"},
    {"x{\\*\\bkmkstart a}y", "\\plain x{\\*\\bkmkstart a}y"},
    {"{\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}", "\\plain {\\field {\\*\\fldinst PAGE}{\\fldrslt 3}}"},
    // A footnote: its mark, the note group, the text after the mark.
    {"a\\chftn{\\footnote \\chftn note}b", "\\plain a\\chftn{\\footnote \\plain \\chftn note}b"},
    // A mark keeps its formatting, around the note as LibreOffice writes it.
    {"a{\\super\\chftn}{\\footnote \\chftn note}b", "\\plain a{\\super \\chftn{\\footnote \\plain \\chftn note}}b"},
    {"a{\\super \\chftn{\\footnote \\chftn note}}b", "\\plain a{\\super \\chftn{\\footnote \\plain \\chftn note}}b"},
    {"a{\\super *}{\\footnote * note}b", "\\plain a{\\super *{\\footnote \\plain * note}}b"},
    // A mark without a word is written as its character.
    {"a\\'01{\\footnote note}b", "\\plain a\\'01{\\footnote \\plain note}b"},
  };
  for (const auto& [qccz_Rtf, qccz_Written] : aao)
  {
    CT_RTF_Text o_Text;
    o_Read(qccz_Rtf, &o_Text);
    CT_MemoryOutput o_Out;
    CT_RTF_Emit(o_Out).vv_Emit(&o_Text, 1, o_Text.n_GetItems());
    EXPECT_EQ(o_Out.o_GetBytes(), qccz_Written) << qccz_Rtf;
    CT_RTF_Text o_Again;
    o_Read(o_Out.o_GetBytes(), &o_Again);
    EXPECT_TRUE(o_Text.b_IsSimilar(&o_Again, CT_RTF_Text::es_CompareAll)) << qccz_Rtf << "\n"
                                                                          << o_Formatted(o_Text) << "\n"
                                                                          << o_Formatted(o_Again);
  }
}

TEST(RTFEmitTest, GroupsInPlainTextSettleAfterOneWriting)
{
  // An entry or a field standing in plain text (a bookmark name, a document
  // property) has no formatting of its own, as nothing there has: the
  // writer could only put it in a formatting group, which reads back there
  // as a plain group. Its content keeps its words. From the first reading
  // of written text on, writing and reading change nothing.
  for (const char* qccz_Rtf : {"x{\\*\\bkmkstart m{\\tc\\b y}}", "\\plain x{\\author {\\tc\\v }}",
                               "x{\\*\\bkmkstart {\\field{\\*\\fldinst\\i PAGE}{\\fldrslt\\i 1}}}"})
  {
    CT_RTF_Text o_Text;
    o_Read(qccz_Rtf, &o_Text);
    std::string o_Bytes;
    CT_RTF_Text ao_Read[2];
    const CT_RTF_Text* pcco = &o_Text;
    for (CT_RTF_Text& o_Again : ao_Read)
    {
      CT_MemoryOutput o_Out;
      CT_RTF_Emit(o_Out).vv_Emit(pcco, 1, pcco->n_GetItems());
      o_Bytes = o_Out.o_GetBytes();
      o_Read(o_Bytes, &o_Again);
      pcco = &o_Again;
    }
    EXPECT_TRUE(ao_Read[1].b_IsSimilar(&ao_Read[0], CT_RTF_Text::es_CompareAll)) << qccz_Rtf << "\n"
                                                                                 << o_Bytes << "\n"
                                                                                 << o_Formatted(ao_Read[0]) << "\n"
                                                                                 << o_Formatted(ao_Read[1]);
  }
}

TEST(RTFEmitTest, DocumentParagraphsSettleAfterOneWriting)
{
  // From the first reading of written text on, writing and reading change
  // nothing: strings of a field result that the group's formatting leaves
  // alike are one string; entries that a upr's part hands into an entry
  // hold only where they differ from the words in force around them; the
  // reference items of an annotation in a upr's part take the words in
  // force around the upr, as the part's other items do.
  for (const std::string_view o_Rtf : {std::string_view("{\\rtf\x0c{\\fldrslt{d\\f0c"),
                                       std::string_view("{\\rtf{\\xe{\\*\\o{\\upr{\\o{\\xe\xfd}\\plain\\}"),
                                       std::string_view("{\\rtf{\\xe{\\*\\d{\\upr{\\*\\x{\\xe{\\tc s\\f0h"),
                                       std::string_view("{\\rtf x{\\xe{\\*\\o{\\upr{a}\\chatn{\\*\\annotation b}")})
  {
    CT_RTF_Control::sv_ResetRunTimeWords();
    rtf_document::st_Document so;
    rtf_document::v_Read(o_Rtf, &so);
    ASSERT_FALSE(so.apo_Paragraphs.empty()) << o_Rtf;
    CT_RTF_Text ao_Read[2];
    const CT_RTF_Text* pcco = so.apo_Paragraphs.front().get();
    for (CT_RTF_Text& o_Again : ao_Read)
    {
      CT_MemoryOutput o_Out;
      CT_RTF_Emit(o_Out).vv_Emit(pcco, 1, pcco->n_GetItems());
      CT_RTF_ParseParagraph::sb_ParseFragment(o_Out.o_GetBytes(), &o_Again, 0, &so.o_Header, &so.o_Header,
                                              &so.o_Patterns, 0);
      pcco = &o_Again;
    }
    EXPECT_TRUE(ao_Read[1].b_IsSimilar(&ao_Read[0], CT_RTF_Text::es_CompareAll)) << o_Rtf << "\n"
                                                                                 << o_Formatted(ao_Read[0]) << "\n"
                                                                                 << o_Formatted(ao_Read[1]);
  }
  CT_RTF_Control::sv_ResetRunTimeWords();
}

TEST(RTFEmitTest, RangeLeavesNoGroupOpen)
{
  // Only the formatted item: its group is closed at the range's end.
  EXPECT_EQ(o_Written("a{\\b b}c", 3), "{\\b b}c");
  EXPECT_EQ(o_Written("a{\\b b}{\\b c}", 3), "{\\b bc}");
}
}  // namespace

namespace
{
// A random paragraph in RTF: runs of text under random character words,
// with syntax characters, 8-bit and Cyrillic characters, special
// characters, fields and footnotes among them. The reader makes the
// canonical text of it (equal formatting merged, the paragraph item first,
// no empty strings).
std::string o_RandomParagraph(std::mt19937& o_Random)
{
  static const char* const saqccz_Words[] = {"\\b",   "\\i", "\\ul",       "\\f1",   "\\fs20",
                                             "\\cf1", "\\v", "\\lang1049", "\\super"};
  static const char* const saqccz_Pieces[] = {"word ",
                                              "a\\{b\\}",
                                              "c\\\\d",
                                              "\\'e4\\'f6",
                                              "\\u1046?\\u1078?",
                                              "\\tab ",
                                              "\\emdash ",
                                              "x\\~y",
                                              " ",
                                              "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}",
                                              "\\chftn{\\footnote \\chftn note}",
                                              "{\\*\\bkmkstart m}"};
  std::string o = "\\pard\\plain ";
  const unsigned n_Runs = 1 + o_Random() % 6;
  for (unsigned n = 0; n < n_Runs; ++n)
  {
    std::string o_Run;
    for (unsigned n_Piece = 1 + o_Random() % 3; n_Piece > 0; --n_Piece)
      o_Run += saqccz_Pieces[o_Random() % std::size(saqccz_Pieces)];
    std::string o_Words;
    for (const char* qccz : saqccz_Words)
      if (o_Random() % 4 == 0)
        o_Words += qccz;
    o += o_Words.empty() ? o_Run : "{" + o_Words + " " + o_Run + "}";
  }
  return o + "\\par ";
}
}  // namespace

TEST(RTFEmitTest, GeneratedTextsReadBackSimilar)
{
  const std::unique_ptr<CT_RTF_Header> po =
    po_Header("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}"
              "{\\colortbl;\\red255\\green0\\blue0;}}");
  std::mt19937 o_Random(36);
  for (int i = 0; i < 300; ++i)
  {
    const std::string o_Rtf = o_RandomParagraph(o_Random);
    CT_RTF_Text o_Text, o_Again;
    o_Read(o_Rtf, &o_Text, po.get());
    CT_MemoryOutput o_Out;
    CT_RTF_Emit(o_Out).vv_Emit(&o_Text, 1, o_Text.n_GetItems());
    o_Read(o_Out.o_GetBytes(), &o_Again, po.get());
    ASSERT_TRUE(o_Text.b_IsSimilar(&o_Again, CT_RTF_Text::es_CompareAll)) << o_Rtf << "\n"
                                                                          << o_Out.o_GetBytes() << "\n"
                                                                          << o_Formatted(o_Text) << "\n"
                                                                          << o_Formatted(o_Again);
  }
}
