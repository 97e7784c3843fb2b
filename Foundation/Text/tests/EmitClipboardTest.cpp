// The clipboard writer: a paragraph with its TUs written closed, and the TU
// under the cursor laid open, as hand-checked bytes; the header's colours;
// the text left as it was.
#include "Foundation/Text/RTF/Write/EmitClipboard.h"

#include "Foundation/Text/RTF/Segment/BuildCoarse.h"
#include "Foundation/Text/RTF/Write/EmitHeader.h"
#include "Foundation/Text/RTF/Model/HeaderTables.h"
#include "Foundation/Text/tests/DocumentReader.h"
#include "Platform/Basis/Streams/Output.h"

#include <gtest/gtest.h>

namespace
{
// A one-paragraph document: no fonts, no colours, no styles.
constexpr char sac_Head[] = "{\\rtf1\\ansi\\deff0\\deflang1033";

// The colour table the writer completes an empty one to (0 automatic).
const std::string so_Colors =
  "\r\n{\\colortbl ;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;"
  "\\red0\\green255\\blue0;\\red255\\green0\\blue255;\\red255\\green0\\blue0;\\red255\\green255\\blue0;"
  "\\red255\\green255\\blue255;\\red0\\green0\\blue128;\\red0\\green128\\blue128;\\red0\\green128\\blue0;"
  "\\red128\\green0\\blue128;\\red128\\green0\\blue0;\\red128\\green128\\blue0;\\red128\\green128\\blue128;"
  "\\red192\\green192\\blue192;}";

// The document owns the paragraph; pco_Text only borrows it, so both must live in the same object.
// pco_Cursor stays null when the body holds no "|", and otherwise points to an item placed in that
// same text.
struct st_Paragraph
{
  rtf_document::st_Document so_Document;
  CT_RTF_Text* pco_Text = nullptr;
  CT_RTF_Position* pco_Cursor = nullptr;
};

// Reads the body (one paragraph) after a bare header, segments it and puts
// a position in place of the first "|" (none without one).
void v_Read(std::string_view o_Body, st_Paragraph* pso)
{
  // The single font gives the written header its one expected \f0 entry, and the last brace closes
  // the group that sac_Head opens.
  const std::string o_Rtf = std::string(sac_Head) + "{\\fonttbl{\\f0 Arial;}}" + std::string(o_Body) + "}";
  rtf_document::v_Read(o_Rtf, &pso->so_Document);
  // A failed ASSERT here leaves only this helper, not the test. pco_Cursor is then still null,
  // which the test checks before it writes anything.
  ASSERT_EQ(pso->so_Document.n_Error, 0u);
  ASSERT_EQ(pso->so_Document.apo_Paragraphs.size(), 1u);
  CT_RTF_Text* pco_Text = pso->pco_Text = pso->so_Document.apo_Paragraphs[0].get();
  // Items count from 1. The loop ends as soon as a cursor is set, so a second "|" would stay in
  // the text as an ordinary character.
  for (unsigned n = 1; n <= pco_Text->n_GetItems() && !pso->pco_Cursor; ++n)
  {
    auto* pco_String = pco_IsA<CT_RTF_StringItem>(pco_Text->pco_AtGetItem(n));
    // An item that is not a string counts as one without a mark.
    const size_t n_At = pco_String ? pco_String->pco_GetString()->o_GetText().find(u'|') : std::u16string_view::npos;
    if (n_At == std::u16string_view::npos)
      continue;
    // The mark goes first, so that its offset becomes the split point: "Hel|lo." has it at 3, the
    // string turns into "Hello." and splits into "Hel" and "lo.".
    pco_String->pco_GetString()->vv_Remove(n_At, 1);
    pco_String->pco_CreateSplitOf(static_cast<unsigned>(n_At));
    pso->pco_Cursor = new CT_RTF_Position;
    // Index n + 1 lies between the two halves, n being the one that keeps the start of the string.
    pco_Text->v_InTakeItem(static_cast<int>(n) + 1, pso->pco_Cursor);
  }
  // The closing mark stays outside the segments, as the clipboard context
  // builds them.
  CT_RTF_BuildCoarseSegments(nullptr, pco_Text, CT_RTF_CoarseSegment::es_None, 1,
                             static_cast<int>(pco_Text->n_GetItems()));
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
}

// The body the writer makes (after the header and its CR LF).
std::string o_Body(const st_Paragraph& so, unsigned n_Source, unsigned n_Target, bool b_Cursor = true)
{
  // The hidden-text control is the tag formatting handed to the writer; the expected marks show it
  // as "\plain \v".
  CT_RTF_Formatting o_Tag;
  o_Tag.n_TakeItem(CT_RTF_Control::sh_GetKnownControl("v"), 1, nullptr);
  CT_MemoryOutput o_Out;
  // The range covers the whole paragraph. Without b_Cursor the writer gets a null cursor although
  // the position item is still in the text, so the closed case also shows that this item leaves no
  // bytes between "Hel" and "lo.".
  CT_RTF_EmitClipboard(o_Out).v_Emit(&so.so_Document.o_Header, nullptr, nullptr, so.pco_Text, 1,
                                     so.pco_Text->n_GetItems(), b_Cursor ? so.pco_Cursor : nullptr, n_Source, n_Target,
                                     &o_Tag);
  const std::string o(o_Out.o_GetBytes());
  // The header does not come back byte for byte: \fcharset0 is added to the font, and the colour
  // table is written although the input has none.
  const std::string o_Header =
    std::string(sac_Head) + " \r\n{\\fonttbl \r\n{\\f0 \\fcharset0 Arial;}}" + so_Colors + "\r\n";
  EXPECT_EQ(o.substr(0, o_Header.size()), o_Header);
  EXPECT_EQ(o.substr(o.size() - 3), "}\r\n");
  // Cuts off the checked header in front and the three bytes "}", CR and LF at the end, so the
  // cases compare only the paragraph.
  return o.substr(o_Header.size(), o.size() - o_Header.size() - 3);
}

// Appends an empty virgin segment right before the closing mark, as the
// context leaves one after a unit cut at the paragraph's end.
void v_AppendEmptyVirgin(CT_RTF_Text* pco_Text)
{
  // The segment itself is not handed to the text; its two positions are what tie it there.
  auto* pco_Virgin = new CT_RTF_CoarseSegment;
  pco_Virgin->v_SetType(CT_RTF_CoarseSegment::es_Virgin);
  for (unsigned n_Slot : {1u, 2u})
  {
    auto* pco = new CT_RTF_Position;
    // Index -1 puts the item before the closing mark, so the second position lands directly after
    // the first and nothing stands between them. The writer shows this as "{}".
    pco_Text->v_InTakeItem(-1, pco);
    pco_Virgin->v_AtTakePosition(n_Slot, pco);
  }
}

// Pieces of the open layout.
const std::string so_Box = "\\box\\brdrs\\brdrw15\\brsp20\\brdrcf16\\brdrbtw\\brdrs\\brdrw15\\brsp20\\brdrcf16"
                           "\\shading2500\\cbpat8\\cfpat";
// A paragraph break inside an open unit, with its mark hidden by \v1 here and shown by \v0 in the
// next string.
const std::string so_Hidden = "{\\v1\\par }";
const std::string so_Visible = "{\\v0\\par }";
// The first closing brace ends this group, the second the one opened after the box colour, as in
// "3 {Hello.".
const std::string so_SideEnd = "{\\cs0\\sa0\\sb0\\sl1\\v0\\par}}";
const std::string so_Open = "\r\n{\\plain \\v \\{0>}";
const std::string so_Delimiter = "\r\n{\\plain \\v <\\}90\\{>}\r\n";
const std::string so_Close = "\r\n{\\plain \\v <0\\}}";
// What the writer puts at the cursor: an escaped pair of braces between two non-breaking hyphens.
const std::string so_Cursor = "\\_\\{\\}\\_";
}  // namespace

TEST(RTFEmitClipboardTest, WritesUnitsClosedAndTheOneAtTheCursorOpen)
{
  // Text on both sides of the unit, and spacing to follow: written closed, it all stays after
  // \pard; written open, only \sa120 comes back, just before the last \par.
  const char* qccz_Middle =
    "\\pard\\sa120\\sb60\\sl240\\slmult1 In. {\\v\\{0>}Hel|lo.{\\v <\\}90\\{>}Hallo.{\\v <0\\}} Out.\\par";
  const char* qccz_Alone = "\\pard {\\v\\{0>}Hello.{\\v <\\}90\\{>}Hal|lo.{\\v <0\\}}\\par";
  const char* qccz_Note =
    "\\pard {\\v\\{0>}He{\\v\\{1>}|\\chftn{\\footnote \\pard\\chftn Note.}{\\v <1\\}}llo.{\\v <\\}90\\{>}Hallo.{\\v <0\\}}\\par";
  // The two note cases share this start and o_NoteRest. They differ only in where the cursor
  // stands around the \{1> mark and in whether the note's paragraph gets the box.
  const std::string o_NoteSource = "\\pard \\plain " + so_Open + so_Hidden + "\\pard \\plain " + so_Box + "3 {He";
  const std::string o_NoteRest = "\r\n{\\plain \\v <1\\}}llo." + so_SideEnd + "\\pard \\plain " + so_Delimiter +
                                 so_Visible + "\\pard \\plain " + so_Box + "4 {Hallo." + so_SideEnd +
                                 "\\pard \\plain " + so_Close + so_Hidden;
  struct st_Case
  {
    const char* qccz_What;
    std::string o_Body;
    bool b_Cursor;
    bool b_EmptyVirginAfter;
    // Colour table indices, written after the \cfpat that ends so_Box: 3 is cyan for the source
    // and 4 green for the target. With source 0 the last mark is a plain "\par " instead of a
    // hidden one.
    unsigned n_Source, n_Target;
    std::string o_Expected;
  } aso[] = {
    {"no cursor: closed, spacing kept", qccz_Middle, false, false, 3, 4,
     "\\pard\\sa120\\sb60\\sl240\\slmult1 \\plain \r\n{In. }\r\n" + so_Open + "{\\v Hel" + "lo.}" + so_Delimiter +
       "{Hallo.}" + so_Close + "\r\n{ Out.}\r\n\\par "},
    {"open in mid-paragraph: breaks on both sides, \\sa before the mark", qccz_Middle, true, false, 3, 4,
     "\\pard \\plain \r\n{In. }\r\n" + so_Visible + so_Open + so_Hidden + "\\pard \\plain " + so_Box + "3 {Hel" +
       so_Cursor + "lo." + so_SideEnd + "\\pard \\plain " + so_Delimiter + so_Visible + "\\pard \\plain " + so_Box +
       "4 {Hallo." + so_SideEnd + "\\pard \\plain " + so_Close + so_Hidden + "\r\n{ Out.}\r\n\\sa120\\par "},
    {"alone in the paragraph: no leading break, the mark hidden", qccz_Alone, true, false, 3, 4,
     "\\pard \\plain " + so_Open + so_Hidden + "\\pard \\plain " + so_Box + "3 {Hello." + so_SideEnd +
       "\\pard \\plain " + so_Delimiter + so_Visible + "\\pard \\plain " + so_Box + "4 {Hal" + so_Cursor + "lo." +
       so_SideEnd + "\\pard \\plain " + so_Close + so_Hidden},
    {"an empty virgin segment after it: no trailing break", qccz_Alone, true, true, 3, 4,
     "\\pard \\plain " + so_Open + so_Hidden + "\\pard \\plain " + so_Box + "3 {Hello." + so_SideEnd +
       "\\pard \\plain " + so_Delimiter + so_Visible + "\\pard \\plain " + so_Box + "4 {Hal" + so_Cursor + "lo." +
       so_SideEnd + "\\pard \\plain " + so_Close + "\r\n{}\r\n" + so_Hidden},
    {"no \\pard in the paragraph: each split paragraph starts with one",
     "In. {\\v\\{0>}Hel|lo.{\\v <\\}90\\{>}Hallo.{\\v <0\\}}\\par", true, false, 3, 4,
     "\\plain \r\n{In. }\r\n" + so_Visible + so_Open + so_Hidden + "\\pard\\plain " + so_Box + "3 {Hel" + so_Cursor +
       "lo." + so_SideEnd + "\\pard\\plain " + so_Delimiter + so_Visible + "\\pard\\plain " + so_Box + "4 {Hallo." +
       so_SideEnd + "\\pard\\plain " + so_Close + so_Hidden},
    {"colour 0: the mark written plainly", qccz_Alone, true, false, 0, 4,
     "\\pard \\plain " + so_Open + so_Hidden + "\\pard \\plain " + so_Box + "0 {Hello." + so_SideEnd +
       "\\pard \\plain " + so_Delimiter + so_Visible + "\\pard \\plain " + so_Box + "4 {Hal" + so_Cursor + "lo." +
       so_SideEnd + "\\pard \\plain " + so_Close + "\\par "},
    {"cursor in the note's sub-segment: the note's paragraph boxed too", qccz_Note, true, false, 3, 4,
     o_NoteSource + "\r\n{\\plain \\v \\{1>}" + so_Cursor + "\\chftn{\\footnote \\pard " + so_Box +
       "3 \\plain \\chftn Note.}" + o_NoteRest},
    {"cursor in the source outside the sub-segment: the note's paragraph plain",
     "\\pard {\\v\\{0>}He|{\\v\\{1>}\\chftn{\\footnote \\pard\\chftn Note.}{\\v <1\\}}llo.{\\v <\\}90\\{>}Hallo.{\\v "
     "<0\\}}\\par",
     true, false, 3, 4,
     o_NoteSource + so_Cursor + "\r\n{\\plain \\v \\{1>}\\chftn{\\footnote \\pard \\plain \\chftn Note.}" + o_NoteRest},
  };
  for (const st_Case& so_Case : aso)
  {
    SCOPED_TRACE(so_Case.qccz_What);
    // Each case reads its own document, since v_Read puts a cursor into the text and a case may
    // append a segment.
    st_Paragraph so;
    v_Read(so_Case.o_Body, &so);
    // Holds for the case without a cursor too: its body has a "|" as well, and only o_Body leaves
    // the cursor out.
    ASSERT_NE(so.pco_Cursor, nullptr);
    if (so_Case.b_EmptyVirginAfter)
      v_AppendEmptyVirgin(so.pco_Text);
    // Copied after the last change made by the test, so a difference found later comes from
    // writing.
    const CT_RTF_Text o_Before(so.pco_Text);
    const std::string o_Written = o_Body(so, so_Case.n_Source, so_Case.n_Target, so_Case.b_Cursor);
    EXPECT_EQ(o_Written, so_Case.o_Expected);
    // The text is as it was: a second write gives the same bytes.
    EXPECT_TRUE(so.pco_Text->b_IsSimilar(&o_Before, CT_RTF_Text::et_CompareFlags{}));
    EXPECT_EQ(o_Body(so, so_Case.n_Source, so_Case.n_Target, so_Case.b_Cursor), o_Written);
  }
}

TEST(RTFEmitClipboardTest, HeaderHoldsTheDefaultColoursUpTo16)
{
  // Three colours, as pandoc writes them: 1 and 2 keep theirs, 3..16 come
  // from the defaults.
  rtf_document::st_Document so;
  // The empty entry before the first ";" is index 0, which makes the two given colours entries 1
  // and 2.
  rtf_document::v_Read("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;"
                       "\\red4\\green5\\blue6;}\\pard Text.\\par}",
                       &so);
  CT_RTF_Header o_Header(&so.o_Header);
  CT_RTF_EmitClipboard::sv_CompleteColors(&o_Header);
  CT_MemoryOutput o_Out;
  CT_RTF_EmitColorTable(o_Out, o_Header.pco_GetColorTable());
  std::string o_Expected = so_Colors;
  // The first two defaults take 19 and 21 characters, 40 together; the entries from 3 on stay as
  // they are in so_Colors.
  o_Expected.replace(o_Expected.find("\\red0\\green0\\blue0;\\red0\\green0\\blue255;"), 40,
                     "\\red1\\green2\\blue3;\\red4\\green5\\blue6;");
  EXPECT_EQ(std::string(o_Out.o_GetBytes()), o_Expected);
  // A header without a colour table gets one, after the font table.
  rtf_document::st_Document so_Bare;
  rtf_document::v_Read("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard Text.\\par}", &so_Bare);
  CT_RTF_Header o_Bare(&so_Bare.o_Header);
  // The header gives up its table and the test deletes it, so that the completion starts from a
  // header with none at all.
  delete o_Bare.pco_GiveColorTable();
  CT_RTF_EmitClipboard::sv_CompleteColors(&o_Bare);
  CT_MemoryOutput o_BareOut;
  // This call writes no "{\rtf1" in front, and the missing \deflang of the input comes out as
  // \deflang0.
  CT_RTF_EmitHeader(o_BareOut, &o_Bare, 0, 0);
  EXPECT_EQ(std::string(o_BareOut.o_GetBytes()),
            "\\ansi\\deff0\\deflang0 \r\n{\\fonttbl \r\n{\\f0 \\fcharset0 Arial;}}" + so_Colors);
}
