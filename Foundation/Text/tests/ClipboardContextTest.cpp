// The clipboard contexts: the unit at the cursor found or cut in the word
// processor's paragraph, every error, closing, and the paragraph written
// back.
#include "Foundation/Text/tests/ClipboardContextFixture.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

using namespace clipboard_test;

namespace
{
// The cursor marker as the macro writes it.
constexpr char sacc_Cursor[] = "\\_\\{\\}\\_";

// Builds a whole RTF document from a paragraph body in which a bar marks the cursor. A body
// without a bar gives a document without a cursor, which the error cases and the given-bytes test
// rely on.
std::string o_Document(std::string o_Body)
{
  // Searching from the start after each replacement ends because the marker itself holds no bar.
  // It also means that a body can't contain a literal bar.
  for (size_t n = o_Body.find('|'); n != std::string::npos; n = o_Body.find('|'))
    o_Body.replace(n, 1, sacc_Cursor);
  // The header leaves the outermost RTF group open, so the brace added here closes the document.
  return so_Header + o_Body + "}";
}

// Sentences one more than a paragraph may hold.
std::string so_PastTheBound()
{
  std::string o;
  // The loop adds exactly sn_MaxParagraphEnds sentences. The one above the bound is the "Hello."
  // that both callers put in front.
  for (unsigned n = 0; n < CT_TextContext::sn_MaxParagraphEnds; ++n)
    o += "A. ";
  return o;
}

// One run of text one character longer than the paragraph may hold.
std::string so_RunPastTheBound()
{
  // The run has no full stop or space, so it tests the character bound alone and not the bound on
  // sentence ends.
  return std::string(CT_TextContext::sn_MaxParagraphCharacters + 1, 'a');
}
}  // namespace

TEST(ClipboardContextTest, FindsTheUnitAtTheCursorAndWritesItOpen)
{
  // Each paragraph (| the cursor) is read from the clipboard, its unit is
  // translated (the source upper-cased) with the cursor left just inside
  // the target, and the paragraph goes back open in colours 3 and 4.
  const std::string o_Open = "[vis]{tag {0>}[hid]\\pard \\plain [box 3]{\\lang1033 ";
  // The middle of a unit that was already tagged: its match value 90 is kept, and the target
  // paragraph gets box colour 4 with the cursor at its start.
  const std::string o_Unit = "{tag <}90{>}[vis]\\pard \\plain [box 4]{[^]";
  // The middle of a unit newly cut from plain text: the match value is 0, and the target starts
  // with its language, 1031, ahead of the cursor.
  const std::string o_Cut = "{tag <}0{>}[vis]\\pard \\plain [box 4]{\\lang1031 [^]";
  const std::string o_Close = "[end]\\pard \\plain {tag <0}}";
  const std::string o_Tagged = "\\pard In. {\\v\\{0>}Hello.{\\v <\\}90\\{>}Hallo.{\\v <0\\}} Out.\\par";
  // Puts the cursor before character n of o_Tagged, counted after C++ unescaping. For example 21
  // gives "Hel|lo.", 40 gives "Hal|lo.", 10 is just before the opening marker, 24 just after
  // "Hello.", and 52 just after the closing marker. Editing o_Tagged shifts these offsets.
  auto o_At = [&](size_t n) {
    std::string o = o_Tagged.substr(0, n);
    o += '|';
    return o.append(o_Tagged, n);
  };
  // The one result shared by the four cursor places at 10, 21, 24 and 40: wherever the cursor
  // stands in or right before the unit, the same unit opens, and the text on both sides stays
  // plain.
  const std::string o_TaggedWritten = "\\pard \\plain {In. }" + o_Open + "Hello.[end]\\pard \\plain " + o_Unit +
                                      "HELLO." + o_Close + "[hid]{ Out.}\\par ";
  const struct
  {
    const char* qccz_What;
    std::string o_Body;
    // An empty target means that the text was not translated before, so the unit is cut from it
    // rather than found.
    std::string o_Source, o_Target;  // the unit found
    // Compared after o_Body and o_Compact have shortened the output, so the bracketed words here
    // are the helper's short forms and not RTF.
    std::string o_Written;           // compact
  } aso[] = {
    {"virgin text: the sentence at the cursor", "\\pard In. Hel|lo world. Out.\\par", "Hello world.", "",
     "\\pard \\plain {In. }" + o_Open + "Hello world.[end]\\pard \\plain " + o_Cut + "HELLO WORLD." + o_Close +
       "[hid]{ Out.}\\par "},
    {"in the source", o_At(21), "Hello.", "Hallo.", o_TaggedWritten},
    {"in the target", o_At(40), "Hello.", "Hallo.", o_TaggedWritten},
    {"before the source", o_At(10), "Hello.", "Hallo.", o_TaggedWritten},
    {"between source and target", o_At(24), "Hello.", "Hallo.", o_TaggedWritten},
    {"after the target: the next sentence", o_At(52), "Out.", "",
     "\\pard \\plain {In. }{tag {0>}{\\v Hello.}{tag <}90{>}{Hallo.}{tag <0}}{ }" + o_Open +
       "Out.[end]\\pard \\plain " + o_Cut + "OUT." + o_Close + "{}[hid]"},
    {"in a link's text: moved before the field",
     "\\pard See {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt the li|nk text.}} Then.\\par", " Then.", "",
     "\\pard \\plain {See }" + o_Open +
       "{\\f0 {\\field {\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt the link text.}}} Then.[end]\\pard \\plain " +
       o_Cut + "{\\f0 {\\field {\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt the link text.}}} THEN." + o_Close +
       "{}[hid]"},
    {"in a footnote: moved before the note",
     "\\pard Note\\chftn{\\footnote \\pard\\chftn A fo|otnote.} here. Next one.\\par", "", "",
     "\\pard \\plain {Note}" + o_Open +
       "\\chftn{\\footnote \\pard [box 3]\\plain \\chftn A footnote.}[end]\\pard \\plain " + o_Cut +
       "\\chftn{\\footnote \\pard [box 4]\\plain \\chftn A footnote.}" + o_Close + "[hid]{ here. Next one.}\\par "},
    {"at the head of a footnote's body: the note read again",
     "\\pard Note\\chftn{\\footnote \\chftn |A footnote.} here. Next one.\\par", "", "",
     "\\pard \\plain {Note}" + o_Open +
       "\\chftn{\\footnote \\s0 [box 3]\\plain \\chftn A footnote.}[end]\\pard \\plain " + o_Cut +
       "\\chftn{\\footnote \\s0 [box 4]\\plain \\chftn A footnote.}" + o_Close + "[hid]{ here. Next one.}\\par "},
    {"in a tagged source's footnote sub-segment",
     "\\pard {\\v\\{0>}He{\\v\\{1>}\\chftn{\\footnote \\pard\\chftn N|ote.}{\\v <1\\}}llo.{\\v <\\}90\\{>}Hallo.{\\v <0\\}}\\par",
     "Hello.", "Hallo.",
     "\\pard \\plain {tag {0>}[hid]\\pard \\plain [box 3]{\\lang1033 He{tag {1>}\\chftn{\\footnote \\pard \\plain "
     "\\chftn Note.}{tag <1}}llo.[end]\\pard \\plain " +
       o_Unit +
       "HE{tag {1>}\\chftn{\\footnote \\pard \\plain \\chftn "
       "Note.}{tag <1}}LLO." +
       o_Close + "[hid]"},
    {"in a closed source hidden run by run around a footnote and a link",
     "\\pard {\\v\\{0>}{\\v He}{\\super\\v \\chftn{\\footnote \\pard\\chftn Note.}}{\\v l|lo }"
     "{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt {\\v link}}}{\\v .}{\\v <\\}90\\{>}Hallo.{\\v <0\\}}\\par",
     "Hello .", "Hallo.",
     "\\pard \\plain {tag {0>}[hid]\\pard \\plain [box 3]{\\lang1033 He{\\super \\chftn{\\footnote \\pard [box 3]\\plain \\chftn Note.}}llo "
     "{\\f0 {\\field {\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}}.[end]\\pard \\plain " +
       o_Unit +
       "HE{\\super \\chftn{\\footnote \\pard [box 4]\\plain \\chftn Note.}}LLO {\\f0 {\\field {\\*\\fldinst "
       "HYPERLINK \"http://x\"}{\\fldrslt link}}}." +
       o_Close + "[hid]"},
    {"in a table cell's last paragraph", "\\pard\\intbl In a ce|ll.\\cell", "In a cell.", "",
     "\\pard\\intbl \\plain {}{tag {0>}[hid]\\pard\\intbl \\plain [box 3]{\\lang1033 In a cell.[end]\\pard\\intbl \\plain "
     "{tag <}0{>}[vis]\\pard\\intbl \\plain [box 4]{\\lang1031 [^]IN A CELL.[end]\\pard\\intbl \\plain {tag <0}}{}\\cell "},
    {"in a table cell's paragraph", "\\pard\\intbl In a ce|ll.\\par", "In a cell.", "",
     "\\pard\\intbl \\plain {}{tag {0>}[hid]\\pard\\intbl \\plain [box 3]{\\lang1033 In a cell.[end]\\pard\\intbl \\plain "
     "{tag <}0{>}[vis]\\pard\\intbl \\plain [box 4]{\\lang1031 [^]IN A CELL.[end]\\pard\\intbl \\plain {tag <0}}{}[hid]"},
  };
  for (const auto& so_Case : aso)
  {
    SCOPED_TRACE(so_Case.qccz_What);
    // A new context for each case, so that no unit or state from the case before can help or
    // disturb this one.
    CT_TestClipboardContext o;
    // The arguments after the document are whether the bytes are given directly, the source and
    // target box colours, and the translation to run on the unit found.
    const st_Result so = so_Request(&o, o_Document(so_Case.o_Body), false, 3, 4, v_TranslateUpper);
    EXPECT_EQ(so.n_Error, 0u);
    // Notes and link texts are not part of this string. A unit made of a note alone therefore has
    // an empty source, and "Hello ." is what remains around a link, while the written form still
    // holds both.
    EXPECT_EQ(so.o_Source, so_Case.o_Source);
    EXPECT_EQ(so.o_Target, so_Case.o_Target);
    EXPECT_EQ(o_Compact(o_Body(so.o_Written)), so_Case.o_Written);
    // The context has to end closed after a successful round, just as it does after an error.
    EXPECT_EQ(o.eo_GetState(), CT_ClipboardContext::es_Closed);
  }
}

TEST(ClipboardContextTest, EachErrorLeavesNothingWritten)
{
  const struct
  {
    const char* qccz_What;
    std::string o_Rtf;
    // The two ways in differ: text from the clipboard must bring its own \par and cursor, while
    // given bytes need neither, as GivenBytesGetAClosingMarkAndTheWholeVirginTextAsOneUnit shows.
    bool b_Given;
    unsigned n_Error;
  } aso[] = {
    {"empty paragraph", so_Header + "}", false, CT_TextContext::sn_EmptyParagraph},
    {"nothing after the cursor", o_Document("\\pard {\\v\\{0>}Hello.{\\v <\\}90\\{>}Hallo.{\\v <0\\}}|\\par"), false,
     CT_TextContext::sn_NothingToTranslate},
    {"no cursor marker", o_Document("\\pard Hello.\\par"), false, CT_TextContext::sn_CursorNotInTU},
    {"no closing \\par from the clipboard", o_Document("\\pard Hel|lo."), false, CT_TextContext::sn_NoEndingPar},
    {"a broken TU marker", o_Document("\\pard {\\v\\{0>}Hel|lo.\\par"), false, 33206},
    {"a paragraph past the bound", o_Document("\\pard Hel|lo. " + so_PastTheBound() + "\\par"), false,
     CT_TextContext::sn_ParagraphTooLong},
    {"given bytes past the bound", o_Document("\\pard Hello. " + so_PastTheBound() + "\\par"), true,
     CT_TextContext::sn_ParagraphTooLong},
    {"one run past the bound, refused as it is read", o_Document("\\pard Hel|lo. " + so_RunPastTheBound() + "\\par"),
     false, CT_TextContext::sn_ParagraphTooLong},
    {"no clipboard data", "", false, CT_Clipboard::sn_ErrorMissingFormat},
  };
  for (const auto& so_Case : aso)
  {
    SCOPED_TRACE(so_Case.qccz_What);
    CT_TestClipboardContext o;
    // An empty document stands for a clipboard without data. It can't be passed on as a request,
    // so this case makes the open, read and close calls itself.
    if (so_Case.o_Rtf.empty())
    {
      CT_Clipboard::sv_Empty();
      // Without given bytes the open turns to the clipboard, which was emptied just before, and
      // reports the missing format.
      o.vv_Open(nullptr);
      EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), so_Case.n_Error);
      // Cleared here so that the calls below start without the error that was just checked.
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
      // Asking for a unit after a failed open must return 0 rather than some earlier unit.
      EXPECT_EQ(o.vb_GetNextUnit(), 0);
      // The close is called although nothing was opened, and it must leave the clipboard as empty
      // as it was.
      o.vv_Close(3, 4);
      EXPECT_EQ(o_FromClipboard(), "");
      // The error manager is shared by all contexts, so an error left behind would show up in the
      // next case.
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
      continue;
    }
    const st_Result so = so_Request(&o, so_Case.o_Rtf, so_Case.b_Given, 3, 4, v_TranslateUpper);
    EXPECT_EQ(so.n_Error, so_Case.n_Error);
    // A close after the failed read only resets the context.
    EXPECT_EQ(so.o_Written, "");
    EXPECT_EQ(o.eo_GetState(), CT_ClipboardContext::es_Closed);
  }
}

// The texts of notes are not the paragraph's: a note longer than the
// paragraph bound is read whole and its paragraph opened.
TEST(ClipboardContextTest, ALongNoteIsNoLongParagraph)
{
  CT_TestClipboardContext o;
  // The note holds the same overlong run that EachErrorLeavesNothingWritten sees refused in the
  // paragraph's own text. Only its place inside the footnote makes the difference.
  const st_Result so = so_Request(
    &o, o_Document("\\pard He|llo\\chftn{\\footnote \\pard\\chftn " + so_RunPastTheBound() + "} there.\\par"), false, 3,
    4);
  EXPECT_EQ(so.n_Error, 0u);
  EXPECT_NE(so.o_Written, "");
}

TEST(ClipboardContextTest, GivenBytesGetAClosingMarkAndTheWholeVirginTextAsOneUnit)
{
  CT_TestClipboardContext o;
  // There is neither a cursor nor a closing \par in this input, and both colours are 0, so the
  // unit is written inline without boxes.
  const st_Result so = so_Request(&o, o_Document("\\pard One. Two."), true, 0, 0, v_TranslateUpper);
  EXPECT_EQ(so.n_Error, 0u);
  // Given text is not cut at sentence ends: both sentences come back as a single unit.
  EXPECT_EQ(so.o_Source, "One. Two.");
  // The result ends in a \par that the input lacked. The source is hidden in text colour 1, the
  // target has text colour 2, and the cursor stands at the target's start.
  EXPECT_EQ(
    o_Compact(o_Body(so.o_Written)),
    "\\pard \\plain {}{tag {0>}{\\v {\\lang1024\\cf1 One. Two.}}{tag <}0{>}{[^]{\\lang1031\\cf2 ONE. TWO.}}{tag <0}}{}\\par ");
}

TEST(ClipboardContextTest, ClosingWithoutColours)
{
  // An empty target: the unit is plain text again.
  {
    CT_TestClipboardContext o;
    // No translation is passed, so the target is still empty when the unit is closed.
    const st_Result so = so_Request(&o, o_Document("\\pard In. Hel|lo. Out.\\par"), false, 0, 0);
    EXPECT_EQ(so.o_Source, "Hello.");
    // No markers are left, and the cursor is back inside the word where it was read, "Hel[^]lo.".
    EXPECT_EQ(o_Compact(o_Body(so.o_Written)), "\\pard \\plain {In. }{\\lang1033 Hel[^]lo.}{ Out.}\\par ");
  }
  // A target: the languages, the text colours and for a Hebrew target no
  // \ltrch baked into the items.
  const std::string o_Rtf = o_Document("\\pard {\\v\\{0>}He|llo.{\\v <\\}90\\{>}{\\ltrch Hallo.}{\\v <0\\}}\\par");
  const struct
  {
    // The target language handed to the context. The same document is closed once for each value,
    // so the expected strings differ only through it.
    int i_Target;
    const char* qccz_Written;
  } aso[] = {
    {1031,
     "\\pard \\plain {tag {0>}{\\v {\\lang1024\\cf1 He[^]llo.}}{tag <}90{>}{{\\ltrch\\lang1031\\cf2 Hallo.}}{tag <0}}\\par "},
    {1037,
     "\\pard \\plain {tag {0>}{\\v {\\lang1024\\cf1 He[^]llo.}}{tag <}90{>}{{\\lang1037\\cf2 Hallo.}}{tag <0}}\\par "},
  };
  for (const auto& so_Case : aso)
  {
    CT_TestClipboardContext o(so_Case.i_Target);
    // Without a translation the cursor stays where it was in the source, "He[^]llo.", instead of
    // moving to the target.
    const st_Result so = so_Request(&o, o_Rtf, false, 0, 0);
    EXPECT_EQ(o_Compact(o_Body(so.o_Written)), so_Case.qccz_Written) << so_Case.i_Target;
  }
}

TEST(ClipboardContextTest, BookmarksAreMovedOutOfTheUnitNotDeleted)
{
  CT_TestClipboardContext o;
  const st_Result so = so_Request(
    &o,
    o_Document("\\pard {\\*\\bkmkstart _Toc1}Title {\\*\\bkmkstart b}wo|rd{\\*\\bkmkend b}.{\\*\\bkmkend _Toc1}\\par"),
    false, 3, 4, v_TranslateUpper);
  // The bookmark groups inside the title leave no trace in the text to be translated.
  EXPECT_EQ(so.o_Source, "Title word.");
  const std::string o_Written = o_Compact(o_Body(so.o_Written));
  // Both starts now stand before the unit in their old order, although "b" began in the middle of
  // it. The comparison stops at the first [vis], ahead of the target.
  EXPECT_EQ(
    o_Written.substr(0, o_Written.find("[vis]")),
    "\\pard {\\*\\bkmkstart _Toc1}\\plain {\\*\\bkmkstart b}{}{tag {0>}[hid]\\pard \\plain [box 3]{\\lang1033 Title "
    "word.[end]\\pard \\plain {tag <}0{>}");
  // Searching from the back finds the unit's closing marker. Both bookmark ends must follow it, so
  // each bookmark still encloses the whole unit.
  EXPECT_EQ(o_Written.substr(o_Written.rfind("{tag <0}}")), "{tag <0}}{}{\\*\\bkmkend b}{\\*\\bkmkend _Toc1}[hid]");
}

TEST(ClipboardContextTest, AUnitShownOpenIsClosedAgainAndWritesTheSameBytes)
{
  const std::string o_Rtf = o_Document(
    "\\pard\\plain One {\\v\\{0>}{\\v Hel|lo.}{\\v <\\}90\\{>}Hallo.{\\v <0\\}} two {\\v\\{0>}{\\v Good.}{\\v "
    "<\\}80\\{>}Gut.{\\v <0\\}} three.\\par");
  CT_TestClipboardContext o;
  // Opens the first unit in colours 3 and 4. The rounds below all start from this output or from
  // one made from it.
  const st_Result so_First = so_Request(&o, o_Rtf, false, 3, 4, v_TranslateUpper);
  // The open paragraph read again, the cursor where the first paste put it.
  const st_Result so_Second = so_Request(&o, so_First.o_Written, false, 3, 4, v_TranslateUpper);
  EXPECT_EQ(so_Second.n_Error, 0u);
  EXPECT_EQ(so_Second.o_Source, "Hello.");
  // The target is now the first round's translation and no longer "Hallo.", so the boxed
  // paragraphs were read back as one unit.
  EXPECT_EQ(so_Second.o_Target, "HELLO.");
  // The first reading makes the paragraph's formatting explicit; from then
  // on each round gives the same bytes.
  const st_Result so_Third = so_Request(&o, so_Second.o_Written, false, 3, 4, v_TranslateUpper);
  // Compares the third round with the second, since the second may still differ from the first.
  EXPECT_EQ(so_Third.o_Written, so_Second.o_Written);
  // Closed now: the unit inline again, no box, no break.
  const st_Result so_Closed = so_Request(&o, so_First.o_Written, false, 0, 0);
  // Only the unit at the cursor gets languages and text colours. The other keeps its match value
  // 80 and its plain "Gut.".
  EXPECT_EQ(o_Compact(o_Body(so_Closed.o_Written)),
            "\\pard \\plain {One }{tag {0>}{\\v {\\lang1024\\cf1 Hello.}}{tag <}90{>}{[^]{\\lang1031\\cf2 HELLO.}}"
            "{tag <0}}{ two }{tag {0>}{\\v {\\v Good.}}{tag <}80{>}{Gut.}{tag <0}}{ three.}\\par ");
  // The cursor moved into the other unit while this one is shown open.
  std::string o_Other = so_First.o_Written;
  // The old marker is taken out before the new one goes in, so the paragraph never holds two
  // cursors.
  o_Other.erase(o_Other.find(sacc_Cursor), std::string(sacc_Cursor).size());
  o_Other.insert(o_Other.find("Gut."), sacc_Cursor);
  const st_Result so_Wrong = so_Request(&o, o_Other, false, 3, 4);
  // The context refuses this instead of switching units, because another unit is still shown open.
  EXPECT_EQ(so_Wrong.n_Error, CT_TextContext::sn_CursorNotInTU);
  EXPECT_EQ(so_Wrong.o_Written, "");
}

TEST(ClipboardContextTest, RepeatedHeaderTablesAreWrittenOnceAndTheBytesSettle)
{
  // A document with its colour table and style sheet twice: each table is
  // written once, so reading and writing it again gives the same bytes
  // instead of a colour table that doubles at every paste.
  const std::string o_Rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                            "{\\stylesheet{\\s0 Normal;}}{\\colortbl;\\red255\\green0\\blue0;}"
                            "{\\stylesheet{\\s0 Normal;}{\\*\\cs10 \\additive\\v quelixMark;}}"
                            "\\pard In. Hel\\_\\{\\}\\_lo world. Out.\\par}";
  // One context serves all three rounds, so it must also start afresh after each close.
  CT_TestClipboardContext o;
  const st_Result so_First = so_Request(&o, o_Rtf, false, 3, 4, v_TranslateUpper);
  ASSERT_EQ(so_First.n_Error, 0u);
  // The space at the end of each pattern belongs to the written form. The input has none there, as
  // in "{\colortbl;".
  for (const char* qccz_Table : {"{\\colortbl ", "{\\stylesheet "})
  {
    const size_t n_At = so_First.o_Written.find(qccz_Table);
    ASSERT_NE(n_At, std::string::npos) << qccz_Table;
    // Searching again from one character past the first hit must find nothing, which proves that
    // the table appears exactly once.
    EXPECT_EQ(so_First.o_Written.find(qccz_Table, n_At + 1), std::string::npos) << qccz_Table;
  }
  const st_Result so_Second = so_Request(&o, so_First.o_Written, false, 3, 4);
  const st_Result so_Third = so_Request(&o, so_Second.o_Written, false, 3, 4);
  // The second round passes no translation, so these texts come purely from reading the open form
  // back.
  EXPECT_EQ(so_Second.o_Source, "Hello world.");
  EXPECT_EQ(so_Second.o_Target, "HELLO WORLD.");
  EXPECT_EQ(so_Third.o_Written, so_Second.o_Written);
  // Equal bytes alone would also pass if both rounds had lost text, so the sentence after the unit
  // is looked for as well.
  EXPECT_NE(so_Third.o_Written.find(" Out."), std::string::npos);
}

TEST(ClipboardContextTest, ANoteShownOpenLosesItsBoxesWhenReadAgain)
{
  // The paragraphs of a note inside the open unit are boxed as the unit's
  // side; reading the unit again takes the boxes off every one of them,
  // also when the note's content does not start with its paragraph, so the
  // bytes settle instead of gaining a box at each paste.
  const struct
  {
    std::string o_Rtf;
    // True for the document that has no cursor and no closing \par, which would be refused if it
    // came from the clipboard.
    bool b_Given;
  } aso[] = {
    {o_Document("\\pard He|llo\\chftn{\\footnote \\pard\\chftn A note.} world.\\par"), false},
    {o_Document("\\pard He|llo\\chftn{\\footnote \\pard\\chftn A note.\\par\\pard And more.} world.\\par"), false},
    {"{\\rtf1\\chftn{\\footnote\\p A note.}}", true},
  };
  for (const auto& so : aso)
  {
    SCOPED_TRACE(so.o_Rtf);
    CT_TestClipboardContext o;
    const st_Result so_First = so_Request(&o, so.o_Rtf, so.b_Given, 3, 4);
    ASSERT_EQ(so_First.n_Error, 0u);
    // Read from the clipboard even where the first bytes were given, since what was written can be
    // read back that way.
    const st_Result so_Second = so_Request(&o, so_First.o_Written, false, 3, 4);
    const st_Result so_Third = so_Request(&o, so_Second.o_Written, false, 3, 4);
    EXPECT_EQ(so_Third.o_Written, so_Second.o_Written);
    // Guards against a note that settles only because its text was dropped.
    EXPECT_NE(so_Third.o_Written.find("A note."), std::string::npos);
  }
}

TEST(ClipboardContextTest, WritesToTheOutputFileAndLeavesTheClipboard)
{
  // The process number in the name keeps test runs at the same time from sharing a file.
  const std::string o_Path = ::testing::TempDir() + "clipboard-context-" + std::to_string(::getpid()) + ".rtf";
  CT_TestClipboardContext o;
  // The path is widened one byte to one character, which presumes an ASCII temporary folder.
  o.v_SetOutputFile(std::u16string(o_Path.begin(), o_Path.end()).c_str());
  const st_Result so = so_Request(&o, o_Document("\\pard Hel|lo.\\par"), false, 3, 4, v_TranslateUpper);
  // With an output file set, nothing may arrive on the clipboard.
  EXPECT_EQ(so.o_Written, "");
  std::FILE* pso_File = std::fopen(o_Path.c_str(), "rb");
  ASSERT_NE(pso_File, nullptr);
  std::string o_File(4096, '\0');
  // Cuts the buffer down to the bytes really read. At most 4096 are taken, so the text searched
  // for below has to lie within them.
  o_File.resize(std::fread(o_File.data(), 1, o_File.size(), pso_File));
  std::fclose(pso_File);
  // The file can go before the last check, which works on the copy in memory.
  std::remove(o_Path.c_str());
  EXPECT_NE(o_Compact(o_File).find("[box 4]{\\lang1031 [^]HELLO."), std::string::npos);
}

TEST(ClipboardContextTest, ThePandocColourTableGetsTheBoxColours)
{
  // Three colours: 8 and 16 are added from the defaults.
  CT_TestClipboardContext o;
  const st_Result so = so_Request(&o,
                                  "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;"
                                  "\\red0\\green0\\blue255;}\\pard Hel\\_\\{\\}\\_lo.\\par}",
                                  false, 3, 4, v_TranslateUpper);
  // The three entries present, the empty one at 0 and those at 1 and 2, stay in front. The first
  // entry added is therefore number 3, the colour asked for the source box.
  EXPECT_NE(so.o_Written.find("{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;"
                              "\\red0\\green255\\blue255;"),
            std::string::npos);
  EXPECT_NE(so.o_Written.find("\\red255\\green255\\blue255;\\red0\\green0\\blue128;"), std::string::npos);
  // The brace in the pattern makes this grey the last entry, so the table is filled up to there
  // and not beyond.
  EXPECT_NE(so.o_Written.find("\\red192\\green192\\blue192;}"), std::string::npos);
}
