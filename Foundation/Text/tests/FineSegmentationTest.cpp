// Fine segmentation and sentence determination on paragraphs built in
// memory, with a tools set of fixed lists so that changes of the real
// word lists move none of these tables.
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Language.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/tests/ItemLayout.h"
#include "Foundation/Text/tests/FineSegmentFixture.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <gtest/gtest.h>

using namespace fine_test;
using S = CT_RTF_SpecialItem;

namespace
{
// The default stop set of these tests. It has no semicolon, so "Wait; then" stays one piece unless
// a test passes another set.
const CT_UString so_StandardStops(u".\t:?!\n");

// Runs the builder and the sentence rules over small paragraphs described as lists of parts. The
// helpers turn pieces and sentences into strings, so that a failed comparison shows the whole cut
// and not just a count.
class FineSegmentation : public ::testing::Test
{
protected:
  // The error manager is shared by the whole process, and a pending error makes a build answer
  // null without pieces. Clearing it before and after keeps one test's error out of the next,
  // which matters for the test that sets error 87 on purpose.
  void SetUp() override { CT_ErrorManager::spco_ErrorManager->v_ClearError(); }
  void TearDown() override { CT_ErrorManager::spco_ErrorManager->v_ClearError(); }

  // Builds the pieces with the stops; answers the build's result.
  CT_RTF_FineSegment* pco_Build(st_Paragraph* po, const CT_UString& o_Stops = so_StandardStops)
  {
    // The builder lives for this one call, so the borrowed tools and stop characters need to last
    // no longer than that. This is why callers may pass a temporary string as the stops.
    CT_RTF_BuildFineSegments o_Builder;
    // The tools stay the fixture's property; the builder gets a plain pointer. They must be set
    // before pco_Build runs, since abbreviations and ordinal followers are looked up in them.
    o_Builder.TESTING_ONLY_v_SetTools(m_po_Tools.get());
    o_Builder.v_SetStopCharacters(&o_Stops);
    return o_Builder.pco_Build(&po->o_Text, po->pco_Cursor, po->pco_Segment);
  }
  // Builds a fresh paragraph from the parts and describes its pieces in text order. The build's
  // answer is ignored here, because it depends on a cursor and these tables look at the whole cut.
  std::vector<std::string> ao_Pieces(const std::vector<st_Part>& ao_Parts, const CT_UString& o_Stops = so_StandardStops)
  {
    st_Paragraph o(ao_Parts);
    pco_Build(&o, o_Stops);
    EXPECT_TRUE(o.o_Text.b_IsValid());
    std::vector<std::string> ao;
    for (const CT_RTF_FineSegment* pcco : o.ao_Pieces())
      ao.push_back(o_Describe(pcco));
    return ao;
  }
  // Cuts the parts into sentences in two steps: the pieces are built first, then the language's
  // rules join them. 0x0409 is the Windows language identifier of US English, 0x0411 that of
  // Japanese.
  std::vector<std::string> ao_Cut(const std::vector<st_Part>& ao_Parts, unsigned n_Language = 0x0409)
  {
    const CT_RTF_Segmentator o_Rules(n_Language);
    st_Paragraph o(ao_Parts);
    // The stops come from the same rules that later judge the pieces, not from the fixture's
    // standard set. With another set the pieces could end at places the rules do not expect, or
    // run past places where they do.
    pco_Build(&o, *o_Rules.pcco_GetStopCharacters());
    return ao_Sentences(o, o_Rules);
  }

  // The first list holds abbreviations in lower case, yet "Mr." in a text matches "mr.". The
  // second list holds words that may follow an ordinal number and is matched as written: "3. May"
  // finds its follower, "3. may" does not.
  std::unique_ptr<CT_LinguisticTools> m_po_Tools = po_FakeTools({u"dr.", u"mr.", u"etc."}, {u"May", u"Mai"});
};
}  // namespace

// Pieces with the standard stops: where they end and what their ends are.
TEST_F(FineSegmentation, PiecesAndTheirStopProperties)
{
  struct
  {
    const char* qccz_Case;
    std::vector<st_Part> ao_Parts;
    // Written as text, stop, characters/words and properties. "Hello world." gives 11/2 with d1
    // b1: eleven characters before the closing stop, two words, one dot and one blank after it.
    // Numbers are not words, so "It is 3." counts 7/2. A word that goes on after a group is not
    // counted again, hence 4/0 for "more". Every row ends with the empty piece of the paragraph
    // end, even when there is no text.
    std::vector<std::string> ao_Pieces;
  } const ao_Cases[] = {
    {"a sentence and the next",
     {so_Text(u"Hello world. Next")},
     {"Hello world.|.|11/2|d1 b1", "Next|-|4/1|", "|LF|0/0|"}},
    {"an ordinal number and its follower",
     {so_Text(u"It is 3. May")},
     {"It is 3.|.|7/2|d1 b1 od ns of", "May|-|3/1|", "|LF|0/0|"}},
    {"followers are matched as written",
     {so_Text(u"It is 3. may be")},
     {"It is 3.|.|7/2|d1 b1 od ns lc", "may be|-|6/2|", "|LF|0/0|"}},
    {"a decimal number is no stop",
     {so_Text(u"It costs 3.50 dollars. Then")},
     {"It costs 3.50 dollars.|.|21/3|d1 b1", "Then|-|4/1|", "|LF|0/0|"}},
    {"a listed abbreviation", {so_Text(u"Mr. Smith")}, {"Mr.|.|2/1|d1 b1 fa", "Smith|-|5/1|", "|LF|0/0|"}},
    {"a chain of single letters",
     {so_Text(u"U. S. Army")},
     {"U.|.|1/1|d1 b1 ld ga", "S.|.|1/1|d1 b1 ld ga", "Army|-|4/1|", "|LF|0/0|"}},
    {"a second blank breaks the chain",
     {so_Text(u"U. S.  Army")},
     {"U.|.|1/1|d1 b1 ld ga", "S.|.|1/1|d1 b2 ld", "Army|-|4/1|", "|LF|0/0|"}},
    {"inner dots", {so_Text(u"e.g. this")}, {"e.g.|.|3/2|d1 b1 ga lc", "this|-|4/1|", "|LF|0/0|"}},
    {"a stop after an opening bracket", {so_Text(u"(?) yes")}, {"(?) yes|-|7/1|", "|LF|0/0|"}},
    {"a closing quote after the stop",
     {so_Text(u"\u201CStop.\u201D Then")},
     {"\u201CStop.\u201D|.|6/1|d1 b1", "Then|-|4/1|", "|LF|0/0|"}},
    {"three dots", {so_Text(u"Wait... what")}, {"Wait...|.|6/1|d3 b1 lc", "what|-|4/1|", "|LF|0/0|"}},
    {"a full stop before a tab is not examined",
     {so_Text(u"Dr.\tNext")},
     {"Dr.|.|2/1|d1 b1 t1", "Next|-|4/1|", "|LF|0/0|"}},
    {"a tab without a stop", {so_Text(u"Name\tValue")}, {"Name|TAB|4/1|t1", "Value|-|5/1|", "|LF|0/0|"}},
    {"a tab as a special item",
     {so_Text(u"Name"), so_Special(S::es_Tab), so_Text(u"Value")},
     {"Name|TAB|4/1|t1", "Value|-|5/1|", "|LF|0/0|"}},
    {"a picture in mid-sentence",
     {so_Text(u"See "), so_Destination(u"pict"), so_Text(u" here. Next")},
     {"See|-|4/1|", "{}|-|0/0|b1", "here.|.|4/1|d1 b1", "Next|-|4/1|", "|LF|0/0|"}},
    {"pattern groups (a word goes on across a group)",
     {so_Text(u"Text"), so_Pattern(u"TAG", 3), so_Text(u"more"), so_Pattern(u"EXTERNAL", 0), so_Pattern(u"POPUP", 1)},
     {"Text|-|4/1|", "{TAG}|-|0/0|g25", "more|-|4/0|", "{EXTERNAL}|LF|0/0|g6", "{POPUP}|-|0/0|g8", "|LF|0/0|"}},
    {"a stop right before a group",
     {so_Text(u"Done."), so_Pattern(u"TAG", 3), so_Text(u" Next")},
     {"Done.|.|4/1|d1", "{TAG}|-|0/0|b1 g25", "Next|-|4/1|", "|LF|0/0|"}},
    {"a non-breaking space item joins",
     {so_Text(u"Chapter 3."), so_Special(S::es_NonBreakingSpace), so_Text(u"Next")},
     {"Chapter 3.~Next|-|15/2|d1", "|LF|0/0|"}},
    {"a non-breaking space in a string joins",
     {so_Text(u"Chapter 3.\u00A0Next 5\u2011km")},
     {"Chapter 3.\u00A0Next 5\u2011km|-|20/3|d1", "|LF|0/0|"}},
    {"a plain space after the same stop ends",
     {so_Text(u"Chapter 3. Next")},
     {"Chapter 3.|.|9/1|d1 b1 od ns", "Next|-|4/1|", "|LF|0/0|"}},
    {"a page break is a sure stop",
     {so_Text(u"Page"), so_Special(S::es_PageBreak), so_Text(u"Next")},
     {"Page^|LF|4/1|", "Next|-|4/1|", "|LF|0/0|"}},
    {"white space only", {so_Text(u"  \t ")}, {"|LF|0/0|"}},
    {"nothing", {}, {"|LF|0/0|"}},
  };
  // The check is a non-fatal one, so a row that fails does not hide the rows after it; the case's
  // name tells which one it was.
  for (const auto& so : ao_Cases)
    EXPECT_EQ(ao_Pieces(so.ao_Parts), so.ao_Pieces) << so.qccz_Case;
}

// A stop that is not one of '.', '!', '?', ':' ends a piece at once.
TEST_F(FineSegmentation, SureStops)
{
  // No white space is needed after a sure stop: "3;x" is cut between the semicolon and the x,
  // whereas the full stop in "3.50" leaves the number whole.
  EXPECT_EQ(ao_Pieces({so_Text(u"Wait; then 3;x")}, CT_UString(u".\t:?!\n;")),
            (std::vector<std::string>{"Wait;|;|4/1|b1 lc", "then 3;|;|6/1|ns lc", "x|-|1/1|", "|LF|0/0|"}));
  // Without ';' among the stops it is an ordinal character.
  EXPECT_EQ(ao_Pieces({so_Text(u"Wait; then")}), (std::vector<std::string>{"Wait; then|-|10/2|", "|LF|0/0|"}));
  // Full-width marks of the Far-Eastern rules are sure stops.
  const CT_RTF_Segmentator o_FarEastern(0x0411);
  // Two sentences written without a blank between them still give two pieces, and neither has a
  // blank in its properties. The stops are taken from the Japanese rules, as the standard set has
  // no full-width marks.
  EXPECT_EQ(ao_Pieces({so_Text(u"\u4ECA\u65E5\u3002\u660E\u65E5\uFF01")}, *o_FarEastern.pcco_GetStopCharacters()),
            (std::vector<std::string>{"\u4ECA\u65E5\u3002|\u3002|2/1|", "\u660E\u65E5\uFF01|\uFF01|2/1|", "|LF|0/0|"}));
}

// The build answers the piece at the cursor; pieces start before a cursor
// that stands right before their first character.
TEST_F(FineSegmentation, PieceAtTheCursor)
{
  {
    // The cursor is an item of its own between the two strings, so the second piece could start on
    // either side of it. The start must go before the cursor, or the cursor would lie outside the
    // piece that the build answers.
    st_Paragraph o({so_Text(u"One. "), so_Cursor(), so_Text(u"Two. Three.")});
    const CT_RTF_FineSegment* pcco = pco_Build(&o);
    ASSERT_NE(pcco, nullptr);
    EXPECT_EQ(o_Describe(pcco), "Two.|.|3/1|d1 b1 ga") << "one-word pieces in a row chain up";
    EXPECT_LT(pcco->n_InGetPosition(1), o.pco_Cursor->n_GetTextItem());
  }
  {
    // Nothing follows the cursor, so the answer is the empty piece that closes the paragraph and
    // not "Two.", the last one with text.
    st_Paragraph o({so_Text(u"One. Two."), so_Cursor()});
    const CT_RTF_FineSegment* pcco = pco_Build(&o);
    EXPECT_EQ(pcco, o.ao_Pieces().back()) << "a cursor after the text is in the paragraph end";
  }
  // Without a cursor there is no piece to answer, but the build still does its work: "One.",
  // "Two." and the paragraph end are there. A null answer alone is therefore no sign of failure;
  // the error manager has to be asked.
  st_Paragraph o({so_Text(u"One. Two.")});
  EXPECT_EQ(pco_Build(&o), nullptr) << "no cursor";
  EXPECT_EQ(o.ao_Pieces().size(), 3u);
}

// Sentences under the standard rules.
TEST_F(FineSegmentation, SentencesUnderTheStandardRules)
{
  struct
  {
    const char* qccz_Case;
    std::vector<st_Part> ao_Parts;
    // The sentences in text order, with inner blanks kept and outer ones dropped; the empty piece
    // of the paragraph end gives no entry. What follows a stop can decide: "On 3. May we met."
    // goes on because May is a listed follower, while "On 3. Then." ends after the number. In the
    // same way "Is it? yes" goes on and "Is it? Yes." is cut.
    std::vector<std::string> ao_Sentences;
  } const ao_Cases[] = {
    {"a decimal number", {so_Text(u"It costs 3.50 dollars. Then we go.")}, {"It costs 3.50 dollars.", "Then we go."}},
    {"a listed abbreviation", {so_Text(u"Ask Dr. Smith today. Fine.")}, {"Ask Dr. Smith today.", "Fine."}},
    {"a guessed abbreviation", {so_Text(u"Use e.g. this one. Next.")}, {"Use e.g. this one.", "Next."}},
    {"single letters", {so_Text(u"The U. S. Army came. Then.")}, {"The U. S. Army came.", "Then."}},
    {"a number before the stop", {so_Text(u"On 3. May we met. On 3. Then.")}, {"On 3. May we met.", "On 3. Then."}},
    {"question marks",
     {so_Text(u"What (?) yes. Is it? yes it is. Is it? Yes.")},
     {"What (?) yes.", "Is it? yes it is.", "Is it?", "Yes."}},
    {"a closing quote",
     {so_Text(u"He said \u201CStop.\u201D Then left.")},
     {"He said \u201CStop.\u201D", "Then left."}},
    {"a semicolon never ends one", {so_Text(u"One; two. Three: four")}, {"One; two.", "Three:", "four"}},
    {"a colon inside brackets does not end one",
     {so_Text(u"Simple Example (libffi: the library). Note (a): Next (b) c: d.")},
     {"Simple Example (libffi: the library).", "Note (a):", "Next (b) c:", "d."}},
    {"a picture in mid-sentence",
     {so_Text(u"See "), so_Destination(u"pict"), so_Text(u" here. Next.")},
     {"See {} here.", "Next."}},
    {"an external group ends the sentence before it",
     {so_Text(u"Some text "), so_Pattern(u"EXTERNAL", 0), so_Text(u" more text. End.")},
     {"Some text", "more text.", "End."}},
    {"a sentence wrapped in two tags",
     {so_Pattern(u"TAG", 3), so_Text(u"Hello world."), so_Pattern(u"TAG", 3), so_Text(u" Next.")},
     {"Hello world.", "{TAG} Next."}},
    {"a tag glued to the stop stays in the sentence",
     {so_Text(u"Hello world."), so_Pattern(u"TAG", 3), so_Text(u" Next.")},
     {"Hello world.{TAG}", "Next."}},
    {"a full stop before a tab", {so_Text(u"See Dr.\tNext one.")}, {"See Dr.", "Next one."}},
    {"the paragraph end", {so_Text(u"No stop here")}, {"No stop here"}},
    {"a sticky group after a blank goes with the next sentence",
     {so_Text(u"See this. "), so_Pattern(u"POPUP", 1), so_Text(u" Next.")},
     {"See this.", "Next."}},
    {"a non-breaking space never ends one",
     {so_Text(u"Chapter 3."), so_Special(S::es_NonBreakingSpace), so_Text(u"Then 5\u00A0km. Next.")},
     {"Chapter 3.~Then 5\u00A0km.", "Next."}},
  };
  for (const auto& so : ao_Cases)
    EXPECT_EQ(ao_Cut(so.ao_Parts), so.ao_Sentences) << so.qccz_Case;
}

// Japanese text has no blanks between sentences, so the ideographic full stop has to end the first
// one by itself. The input is one string whose literal is merely written in two parts.
TEST_F(FineSegmentation, SentencesUnderTheFarEasternRules)
{
  EXPECT_EQ(ao_Cut({so_Text(u"\u4ECA\u65E5\u306F\u6674\u308C\u3067\u3059\u3002\u660E\u65E5\u306F"
                            u"\u96E8\u3067\u3059\u3002")},
                   0x0411),
            (std::vector<std::string>{"\u4ECA\u65E5\u306F\u6674\u308C\u3067\u3059\u3002",
                                      "\u660E\u65E5\u306F\u96E8\u3067\u3059\u3002"}));
}

// Determining a sentence leaves the pieces' own white space as it was,
// whichever branch it took (a piece glued to a tag borrows the tag's
// blanks only while its rules are checked).
TEST_F(FineSegmentation, DeterminingKeepsThePiecesWhiteSpace)
{
  const CT_RTF_Segmentator o_Rules(0x0409);
  // Makes six pieces: "Glued.", the tag, "Spaced.", the popup group, "Next." and the paragraph
  // end. The tag touches the stop before it and has the tab and the blank behind it, which is the
  // layout where white space is borrowed.
  st_Paragraph o(
    {so_Text(u"Glued."), so_Pattern(u"TAG", 3), so_Text(u"\t Spaced. "), so_Pattern(u"POPUP", 1), so_Text(u" Next.")});
  pco_Build(&o, *o_Rules.pcco_GetStopCharacters());
  // Reads the counts from the pieces anew at each call and returns them by value, so the list
  // taken before the sentences are determined cannot change along with the pieces.
  const auto ao_WhiteSpace = [&] {
    std::vector<std::pair<unsigned, unsigned>> ao;
    for (const CT_RTF_FineSegment* pcco : o.ao_Pieces())
      ao.emplace_back(pcco->pso_GetStopProperties()->n_BlanksAfter, pcco->pso_GetStopProperties()->n_TabsAfter);
    return ao;
  };
  const auto ao_Before = ao_WhiteSpace();
  // Pairs of blanks and tabs. "Glued." has {0, 0} because the tag follows at once, and the tag has
  // {1, 1} from the tab and the blank in front of "Spaced.". Fixing the values here also proves
  // that there is something to borrow.
  EXPECT_EQ(ao_Before, (std::vector<std::pair<unsigned, unsigned>>{{0, 0}, {1, 1}, {1, 0}, {1, 0}, {0, 0}, {0, 0}}));
  // This call has to stand between the two readings, since it is what runs the rules over the
  // pieces.
  EXPECT_EQ(ao_Sentences(o, o_Rules), (std::vector<std::string>{"Glued.{TAG}", "Spaced.", "Next."}));
  EXPECT_EQ(ao_WhiteSpace(), ao_Before);
}

// A note, an annotation or an entry with text is a sentence of its own; a
// note whose mark is one of the help compiler's non-translatable footnote
// marks is passed over. A field stays inside its sentence, and a hyperlink
// that shows a text may start one.
TEST_F(FineSegmentation, NotesEntriesAndFields)
{
  // Answers a function that makes a new note when it is called. The reference is captured by
  // value, because the parameter is gone by the time the paragraph asks for its item.
  const auto pf_Note = [](std::string o_Reference) {
    return [o_Reference] {
      auto* pco = new CT_RTF_Note;
      // The bar separates items in the layout form, so a reference "K" gives a content of two
      // strings, "K" and " Body text.". The mark thus stands at the head of the note's content as
      // well as in the text reference set below.
      item_layout::v_Build(pco->pcco_GetContent(), o_Reference + "| Body text.");
      CT_RTF_Text o_Reference_Text;
      item_layout::v_Build(&o_Reference_Text, o_Reference);
      pco->v_SetTextReference(&o_Reference_Text);
      pco->vv_SetContent(pco->pcco_GetContent());
      // The cast fixes the lambda's return type as the base item, so that notes, fields and
      // entries can all be handed to so_Item in the same form.
      return static_cast<CT_RTF_Item*>(pco);
    };
  };
  // Captures the bare pointer and not a copy, which holds because the callers pass string
  // literals. Anything shorter-lived would have to be captured as a string.
  const auto pf_Field = [](const char* qccz_Content) {
    return [qccz_Content] {
      auto* pco = new CT_RTF_Field;
      item_layout::v_Build(pco->pcco_GetContent(), qccz_Content);
      pco->vv_SetContent(pco->pcco_GetContent());
      return static_cast<CT_RTF_Item*>(pco);
    };
  };
  // Takes no argument and is the making function itself, so the table passes pf_Entry without
  // calling it, unlike pf_Note(...) and pf_Field(...).
  const auto pf_Entry = [] {
    auto* pco = new CT_RTF_IndexEntry;
    item_layout::v_Build(pco->pcco_GetContent(), "Entry");
    pco->vv_SetContent(pco->pcco_GetContent());
    return static_cast<CT_RTF_Item*>(pco);
  };
  struct
  {
    const char* qccz_Case;
    std::vector<st_Part> ao_Parts;
    // Notes and entries show up as {FN} and {XE}, fields by their instruction. The footnote marked
    // K gives three sentences, the one marked # just two, as it is passed over. A hyperlink with a
    // result opens its sentence; without one it is left out and the sentence starts at "is".
    std::vector<std::string> ao_Sentences;
  } const ao_Cases[] = {
    {"a footnote",
     {so_Text(u"Text. "), so_Item(pf_Note("<NoteReference>")), so_Text(u" More.")},
     {"Text.", "{FN}", "More."}},
    {"a footnote marked by hand",
     {so_Text(u"Text. "), so_Item(pf_Note("*1*")), so_Text(u" More.")},
     {"Text.", "{FN}", "More."}},
    {"a help compiler's keyword footnote",
     {so_Text(u"Text. "), so_Item(pf_Note("K")), so_Text(u" More.")},
     {"Text.", "{FN}", "More."}},
    {"a help compiler's topic footnote",
     {so_Text(u"Text. "), so_Item(pf_Note("#")), so_Text(u" More.")},
     {"Text.", "More."}},
    {"an index entry", {so_Text(u"Text. "), so_Item(pf_Entry), so_Text(u" More.")}, {"Text.", "{XE}", "More."}},
    // A field in mid-sentence is a piece of its own inside the sentence.
    {"a page field",
     {so_Text(u"See page "), so_Item(pf_Field("{fldinst:PAGE}|{fldrslt:3}")), so_Text(u" for more. Next.")},
     {"See page {PAGE} for more.", "Next."}},
    // A hyperlink that shows a text starts the sentence it opens.
    {"a hyperlink at the start",
     {so_Item(pf_Field("{fldinst:HYPERLINK \"a\"}|{fldrslt:This}")), so_Text(u" is a link. Next.")},
     {"{HYPERLINK} is a link.", "Next."}},
    {"a hyperlink without text",
     {so_Item(pf_Field("{fldinst:HYPERLINK \"a\"}")), so_Text(u" is a link. Next.")},
     {"is a link.", "Next."}},
  };
  for (const auto& so : ao_Cases)
    EXPECT_EQ(ao_Cut(so.ao_Parts), so.ao_Sentences) << so.qccz_Case;
}

// Two tags with nothing between them stay one sentence: taking the pair
// off would leave its last piece before its first.
TEST_F(FineSegmentation, TwoTagsAloneAreNotStripped)
{
  // Made without a language: the rules come from the string below, and they have to be read before
  // the stop characters are asked for.
  CT_RTF_Segmentator o_Rules;
  const CT_UString o_Text(u"\r\r\fEnd of Paragraph\r\n\r0\r0\r0\r0\r022222222\f");
  o_Rules.v_ReadRules(&o_Text);
  st_Paragraph o({so_Pattern(u"TAG", 3), so_Pattern(u"TAG", 3), so_Text(u" ")});
  pco_Build(&o, *o_Rules.pcco_GetStopCharacters());
  CT_RTF_FineSegment* pco_First = o.ao_Pieces().front();
  // Takes the address of the first piece because determining may move the start of the sentence,
  // as it does when a pair of tags is taken off. The checks below therefore use pco_First as it
  // stands after the call.
  const CT_RTF_FineSegment* pcco_Last = o_Rules.pco_DetermineSegment(&pco_First, 0);
  ASSERT_NE(pcco_Last, nullptr);
  // Compares the start position of the first piece with the end position of the last. If both tags
  // were taken off, the start would move to the second tag and the end back to the first, and the
  // span would run backwards.
  EXPECT_LT(pco_First->n_InGetPosition(1), pcco_Last->n_InGetPosition(2));
  EXPECT_EQ(o_Span(pco_First, pcco_Last), "{TAG}{TAG}");
}

// AbiWord writes two ignorable groups after every table cell, which read
// as a paragraph without a paragraph marker: no sentence and no error.
TEST_F(FineSegmentation, CellGroupsWithoutParagraphMarker)
{
  const CT_RTF_Segmentator o_Rules(0x0409);
  // The false leaves out the paragraph marker, so the builder meets two groups and no text at all.
  st_Paragraph o({so_Destination(u"abiendcell"), so_Destination(u"abicellprops")}, false);
  CT_RTF_BuildFineSegments o_Builder;
  o_Builder.v_SetStopCharacters(o_Rules.pcco_GetStopCharacters());
  // Null is expected here because no cursor is given; the check of the error manager that follows
  // tells this apart from a failed build.
  EXPECT_EQ(o_Builder.pco_Build(&o.o_Text, nullptr, o.pco_Segment), nullptr);
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  // One piece more than there are groups. The pieces do exist, so the empty list of sentences
  // comes from the rules and not from a build that gave up.
  EXPECT_EQ(o.ao_Pieces().size(), 3u);
  EXPECT_TRUE(ao_Sentences(o, o_Rules).empty());
}

// A pending error ends the build with a null answer.
TEST_F(FineSegmentation, PendingErrorEndsTheBuild)
{
  st_Paragraph o({so_Text(u"One. Two.")});
  // Set after the paragraph is made and right before the build, so that the build is the first to
  // meet it.
  CT_ErrorManager::spco_ErrorManager->v_SetError(87, u"%S", "earlier");
  EXPECT_EQ(pco_Build(&o), nullptr);
  // The earlier code must survive: the build reports nothing of its own over it, and the caller
  // still sees what went wrong first.
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 87u);
  // The error was there from the start, so no piece may have been put into the text.
  EXPECT_TRUE(o.ao_Pieces().empty());
  EXPECT_TRUE(o.o_Text.b_IsValid());
}

// Languages are shared and counted: hiring the same identifier again answers the same object, and
// each hire needs its own fire. The count for English goes 1, 2, 1 and then to nothing, while
// German stays at 1 throughout.
TEST(RTFLanguagePlaceholder, HireCountsAndFireDeletes)
{
  const CT_RTF_Language* pcco_English = CT_RTF_Language::spcco_Hire(0x0409);
  const CT_RTF_Language* pcco_German = CT_RTF_Language::spcco_Hire(0x0407);
  EXPECT_EQ(CT_RTF_Language::spcco_Hire(0x0409), pcco_English);
  EXPECT_EQ(pcco_English->n_GetReferences(), 2u);
  // The placeholder does not know "dr.", and May is no follower for it. The fixture's tools say
  // the opposite on both, so results found with one do not carry over to the other.
  EXPECT_FALSE(pcco_English->b_IsAbbreviation(u"dr."));
  EXPECT_TRUE(pcco_English->b_IsOrdinalFollower(u".x"));
  EXPECT_FALSE(pcco_English->b_IsOrdinalFollower(u"May"));
  CT_RTF_Language::sv_Fire(pcco_English);
  EXPECT_EQ(pcco_English->n_GetReferences(), 1u);
  // Gives back the last reference; pcco_English must not be used from here on.
  CT_RTF_Language::sv_Fire(pcco_English);
  // Firing null is allowed, so a caller need not check whether it ever hired a language.
  CT_RTF_Language::sv_Fire(nullptr);
  // Firing English twice has not touched the German count, which shows that each language keeps
  // its own.
  EXPECT_EQ(pcco_German->n_GetReferences(), 1u);
  CT_RTF_Language::sv_Fire(pcco_German);
}
