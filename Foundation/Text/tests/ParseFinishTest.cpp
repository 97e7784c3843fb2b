// Finishing a parsed paragraph: Unicode alternatives, paragraph words after
// the text, pictures, list texts, note and annotation references, and group
// patterns applied while finishing.
#include "Foundation/Text/RTF/Write/Emit.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Foundation/Text/tests/ParagraphFixture.h"
#include "Foundation/Text/tests/RtfParseFixture.h"
#include "Platform/Basis/Streams/Output.h"

#include <gtest/gtest.h>

using namespace rtf_paragraph_test;

namespace
{
using RTFParseFinishTest = RTFParseFixture;

constexpr std::string_view co_Header =
  "{\\rtf1\\ansi\\ansicpg1252\\deff1{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss Arial;}}"
  "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}"
  "{\\stylesheet{\\fs20 Normal;}{\\*\\cs15\\super Footnote mark;}{\\*\\cs20 quelixPopup;}"
  "{\\*\\cs21 quelixJump;}{\\*\\cs22\\cf2 quelixInternal;}}}";

struct st_Case
{
  const char* qccz_Rtf;
  const char* qccz_Items;
};

constexpr const char* cqccz_Para = "{S \\s0: [p:\\pard0]}/\\fs20\\f1/ ";

void v_Check(const st_Case* pso, size_t n, CT_RTF_Header* pco_Header, const CT_RTF_GroupPatterns* pcco_Patterns)
{
  for (size_t k = 0; k < n; ++k)
    EXPECT_EQ(o_Read(pso[k].qccz_Rtf, pco_Header, pcco_Patterns), cqccz_Para + std::string(pso[k].qccz_Items))
      << pso[k].qccz_Rtf;
}

TEST_F(RTFParseFinishTest, AlternativesWordsPicturesLists)
{
  const auto po = po_Header(co_Header);
  const st_Case aso[] = {
    // The ud part's group replaces the upr group.
    {"\\pard{\\upr{\\*\\atnauthor A}{\\*\\ud{\\*\\atnauthor B}}}x\\par",
     "{ATNAUTHOR \\atnauthor: \"B\"} \"x\" <ParagraphBreak>"},
    // Where ud offers no group (its bookmark is inside its paragraph item),
    // the upr's own first part stays: the bookmark, or the text.
    {"\\pard{\\upr{\\*\\bkmkstart x}{\\*\\ud{\\*\\bkmkstart x}}}y\\par",
     "{BKMKSTART \\bkmkstart: \"x\"} \"y\" <ParagraphBreak>"},
    {"\\pard{\\upr{\\b ansi}{\\*\\ud{\\b \\u1055?}}}after\\par", "\"ansi\"/\\b1/ \"after\" <ParagraphBreak>"},
    {"\\pard{\\upr{\\b ansi}}after\\par", "\"ansi\"/\\b1/ \"after\" <ParagraphBreak>"},
    // A kept part in the formatting of the text around it joins that text.
    {"\\pard x{\\upr ansi}y\\par", "\"xansiy\" <ParagraphBreak>"},
    // Shape picture and its fall-back: one PICT group.
    {"\\pard{\\*\\shppict{\\pict\\pngblip 0a}}{\\nonshppict{\\pict\\wmetafile8 0b}}x\\par",
     "{PICT 4: {SHPPICT \\shppict: {PICT \\pict: [?:\\pngblip0] \"0a\"}} {NONSHPPICT \\nonshppict: {PICT \\pict: "
     "[?:\\wmetafile8] \"0b\"}}} \"x\" <ParagraphBreak>"},
  };
  v_Check(aso, std::size(aso), po.get(), nullptr);

  // The \qc in the paragraph item, and the text around it one string, as
  // written and read again; in an index entry (which has no paragraph item)
  // it stays where it stands.
  EXPECT_EQ(o_Read("\\pard some words\\qc more\\par", po.get()),
            "{S \\s0: [p:\\pard0] [p:\\qc0]}/\\fs20\\f1/ \"some wordsmore\" <ParagraphBreak>");
  // Words on both sides of it become one item, as they read back once
  // written together.
  EXPECT_EQ(o_Read("\\pard x\\foo1\\qc\\bar2 y\\par", po.get()),
            "{S \\s0: [p:\\pard0] [p:\\qc0]}/\\fs20\\f1/ \"x\" [?:\\foo1 \\bar2] \"y\" <ParagraphBreak>");
  // So do words on both sides of a list text removed from a field
  // instruction.
  EXPECT_EQ(
    o_Read("\\pard x{\\field{\\*\\fldinst a\\foo1{\\listtext 1.}\\bar2 b}}\\par", po.get()),
    "{S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"x\" {A \\field: {\\fldinst: \"a\" [?:\\foo1 \\bar2] \"b\"}} <ParagraphBreak>");
  // A destination word inside a run is no formatting of the text after it.
  EXPECT_EQ(o_Read("\\pard x{\\b y\\field z}\\par", po.get()),
            "{S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"x\" \"y\"/\\b1/ [c:\\field0] \"z\"/\\b1/ <ParagraphBreak>");
  EXPECT_EQ(o_Read("\\pard x{\\xe {\\v hidden}\\qc entry}\\par", po.get()),
            "{S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"x\" {XE \\xe: \"hidden\"/\\v1/ \"entry\" [p:\\qc0]} <ParagraphBreak>");
  // A list paragraph: the list text after the paragraph words goes into the
  // paragraph item; one after the first text is removed, and the text
  // around it joined.
  CT_RTF_Text o_Text;
  EXPECT_EQ(o_Read("\\pard\\ls1 {\\listtext 1.\\tab}Text {\\listtext 2.}more\\par", &o_Text, po.get()),
            "{S \\s0: [p:\\pard0 \\ls1] {\\listtext: {S \\s0: [?:\\s0]}/\\fs20\\f1/ \"1.\" <Tab>}}/\\fs20\\f1/ "
            "\"Text more\" <ParagraphBreak>");
  EXPECT_EQ(static_cast<const CT_RTF_Paragraph*>(o_Text.pco_AtGetItem(1))->n_GetListLevel(), 1u);
}

TEST_F(RTFParseFinishTest, NoteAndAnnotationReferences)
{
  const auto po = po_Header(co_Header);
  const st_Case aso[] = {
    // A literal mark in a character style takes the strings after the note
    // in that style; the note takes the mark's formatting, in which the
    // writer writes both.
    {"\\pard {\\cs15 see*}{\\footnote \\pard {\\cs15 *} body}{\\cs15 12}more\\par",
     "\"see\"/\\cs15/ {FN \\footnote ref(\"*12\"/\\cs15/): {S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"*\"/\\cs15/ \" body\"}/\\cs15/ "
     "\"more\" <ParagraphBreak>"},
    // Without a character style the mark is one character.
    {"\\pard word*{\\footnote \\pard * body} more text\\par",
     "\"word\" {FN \\footnote ref(\"*\"): {S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"*\" \" \" \"body\"} \" more text\" "
     "<ParagraphBreak>"},
    // At most 10 characters; the rest stays.
    {"\\pard x{\\cs15 a}{\\footnote \\pard a body}{\\cs15 123456789012}\\par",
     "\"x\" {FN \\footnote ref(\"a123456789\"/\\cs15/): {S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"a body\"}/\\cs15/ \"012\"/\\cs15/ "
     "<ParagraphBreak>"},
    // A note kept from a upr group has its mark already.
    {"\\pard x{\\xe s2{\\upr *{\\footnote \\pard * body}}}\\par",
     "\"x\" {XE \\xe: \"s2\" {FN \\footnote ref(\"*\"): {S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"*\" \" \" \"body\"}} "
     "<ParagraphBreak>"},
    // A note without a mark before it leaves the text alone: its content
    // does not repeat the character before it.
    {"\\pard ready{\\footnote \\pard A laser printer.}. Close\\par",
     "\"ready\" {FN \\footnote ref(): {S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"A laser printer.\"} \". Close\" "
     "<ParagraphBreak>"},
    // LibreOffice's marks: \chftn or a literal mark in a superscript group
    // around the note, the literal one repeated at the head of the note.
    {"\\pard ready{{\\super \\chftn{\\*\\footnote \\chftn\\pard\\plain A laser printer.}}}. Close\\par",
     "\"ready\" {FN \\footnote ref(<NoteReference>/\\super1/): {S \\s0: [?:\\s0]}/\\fs20\\f1/ <NoteReference> "
     "{S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"A laser printer.\"}/\\super1/ \". Close\" <ParagraphBreak>"},
    {"\\pard here{{\\super *{\\*\\footnote *\\pard\\plain Custom mark.}}} and more\\par",
     "\"here\" {FN \\footnote ref(\"*\"/\\super1/): {S \\s0: [?:\\s0]}/\\fs20\\f1/ \"*\" {S \\s0: [p:\\pard0]}/\\fs20\\f1/ "
     "\"Custom mark.\"}/\\super1/ \" and more\" <ParagraphBreak>"},
    // \chftn moves alone.
    {"\\pard x\\chftn{\\footnote \\pard\\chftn body}{\\cs15 12}\\par",
     "\"x\" {FN \\footnote ref(<NoteReference>): {S \\s0: [p:\\pard0]}/\\fs20\\f1/ <NoteReference> \"body\"} "
     "\"12\"/\\cs15/ <ParagraphBreak>"},
    // An annotation takes the reference kinds before it, not the word.
    {"\\pard word{\\*\\atnid AB}{\\*\\atnauthor Ann}\\chatn{\\*\\annotation \\pard \\chatn note}\\par",
     "\"word\" {AN \\annotation ref({ATNID \\atnid: \"AB\"} {ATNAUTHOR \\atnauthor: \"Ann\"} <AnnotationReference>): "
     "{S \\s0: [p:\\pard0]}/\\fs20\\f1/ <AnnotationReference> \"note\"} <ParagraphBreak>"},
  };
  v_Check(aso, std::size(aso), po.get(), nullptr);
}

TEST_F(RTFParseFinishTest, PatternGroups)
{
  const auto po = po_Header(co_Header);
  CT_RTF_GroupPatterns o_Patterns;
  CT_RTF_GroupPatterns::sv_AppendDefaults(&o_Patterns, po->pco_GetStyleSheet());
  const st_Case aso[] = {
    // Underlined text, then hidden text: the hidden run is a POPUP group;
    // the prefix run and the follower stay outside.
    {"\\pard {\\ul under}{\\v target} rest\\par",
     "\"under\"/\\ul1/ {POPUP 1: \"target\"/\\v1\\cs20/}/\\v1/ \" rest\" <ParagraphBreak>"},
    // Double underline is a JUMP, not a POPUP.
    {"\\pard {\\uldb under}{\\v target} rest\\par",
     "\"under\"/\\uldb1/ {JUMP 1: \"target\"/\\v1\\cs21/}/\\v1/ \" rest\" <ParagraphBreak>"},
    // Underlined text up to the paragraph break: no group.
    {"\\pard x{\\ul under\\par}", "\"x\" \"under\"/\\ul1/ <ParagraphBreak>/\\ul1/"},
    // Hidden underlined text before hidden text: no group.
    {"\\pard {\\ul\\v under}{\\v target} rest\\par",
     "\"under\"/\\ul1\\v1/ \"target\"/\\v1/ \" rest\" <ParagraphBreak>"},
    // Text in the internal style is a TAG with the style's formatting.
    {"\\pard a {\\cs22 tag} b\\par", "\"a \" {TAG 3: \"tag\"/\\cs22\\cf2/}/\\cs22/ \" b\" <ParagraphBreak>"},
  };
  v_Check(aso, std::size(aso), po.get(), &o_Patterns);

  // Without the style in the new header the TAG's items carry only the
  // pattern's group formatting.
  const auto po_New = po_Header("{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss Arial;}}"
                                "{\\stylesheet{\\fs20 Normal;}}}");
  CT_RTF_Text o_Text;
  EXPECT_EQ(o_Read("\\pard a {\\cs22 tag} b\\par", &o_Text, po.get(), &o_Patterns, po_New.get()),
            "{S \\s0: [p:\\pard0]}/\\fs20\\f1/ \"a \" {TAG 3: \"tag\"/\\cs22/}/\\cs22/ \" b\" <ParagraphBreak>");
}

TEST_F(RTFParseFinishTest, HoistedFormatting)
{
  // Without a paragraph style the formatting in force at the paragraph's
  // end is hoisted only as far as every item holds its words: text before
  // a bold paragraph mark stays without bold.
  const st_Case aso[] = {
    {"x{\\b y\\par}", "{S \\s:} \"x\" \"y\"/\\b1/ <ParagraphBreak>/\\b1/"},
    {"\\plain x{\\b\\i y\\par}", "{S \\s:} \"x\" \"y\"/\\b1\\i1/ <ParagraphBreak>/\\b1\\i1/"},
    // What all items hold is still hoisted.
    {"{\\b x}{\\b y\\par}", "{S \\s:}/\\b1/ \"xy\" <ParagraphBreak>"},
    // An entry holding only words stands in the formatting around it, as
    // an empty one does, and does not keep the paragraph from sharing it.
    {"{\\b x{\\xe\\bxe}y\\par}", "{S \\s:}/\\b1/ \"x\" {XE \\xe: [?:\\bxe0]} \"y\" <ParagraphBreak>"},
  };
  for (const st_Case& so : aso)
    EXPECT_EQ(o_Read(so.qccz_Rtf), so.qccz_Items) << so.qccz_Rtf;
}

TEST_F(RTFParseFinishTest, StyleWordsInShapeText)
{
  // Under a paragraph style the paragraph item holds the style's words even
  // where "\plain" left them out of force. Text inside a shape property
  // holds its formatting whole; it is a name or a value, written without
  // formatting groups (a reader would lose the shape to them), so it reads
  // back as the same text.
  const auto po = po_Header("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}{\\stylesheet{\\cf2 Normal;}}}");
  const struct
  {
    const char* qccz_Rtf;
    const char* qccz_Items;
    const char* qccz_Written;
  } aso[] = {
    {"\\pard\\plain x{\\sp{\\sn name}{\\sv {\\b v}}}\\par",
     "{S \\s0: [p:\\pard0]}/\\cf2/ \"x\" {\\sp: {\\sn: \"name\"/\\cf2/}/\\cf2/ {\\sv: \"v\"/\\cf2\\b1/}/\\cf2/} "
     "<ParagraphBreak>",
     "\\pard \\plain \\cf2 x{\\sp {\\sn name}{\\sv v}}\\par "},
    {"\\pard\\plain x{\\sp{\\sn \\cf1 name}}\\par",
     "{S \\s0: [p:\\pard0]}/\\cf2/ \"x\" {\\sp: {\\sn: \"name\"/\\cf1/}/\\cf2/} <ParagraphBreak>",
     "\\pard \\plain \\cf2 x{\\sp {\\sn name}}\\par "},
  };
  for (const auto& so : aso)
  {
    CT_RTF_Text o_Text;
    EXPECT_EQ(o_Read(so.qccz_Rtf, &o_Text, po.get()), so.qccz_Items) << so.qccz_Rtf;
    CT_MemoryOutput o_Written;
    CT_RTF_Emit(o_Written).vv_Emit(&o_Text, 1, o_Text.n_GetItems());
    EXPECT_EQ(std::string(o_Written.o_GetBytes()), so.qccz_Written) << so.qccz_Rtf;
  }

  // A paragraph written without words of its own ("\plain" alone) takes the
  // style's on reading. A shape's text, written bare, reads back holding
  // them, so it holds them from the first reading on: what is read is
  // written and read again alike.
  for (const char* qccz : {"\\pard \\plain x{\\sp {\\sn name}{\\sv v}}\\par ",
                           "\\pard \\plain x{\\shp {\\*\\shpinst {\\sp {\\sn name}{\\sv v}}}}\\par "})
  {
    CT_RTF_Text o_Text;
    const std::string o_Items = o_Read(qccz, &o_Text, po.get());
    CT_MemoryOutput o_Written;
    CT_RTF_Emit(o_Written).vv_Emit(&o_Text, 1, o_Text.n_GetItems());
    EXPECT_EQ(o_Read(o_Written.o_GetBytes(), po.get()), o_Items) << qccz;
  }
}

TEST_F(RTFParseFinishTest, UPRPartReadsAsWhereItStands)
{
  // What a upr keeps (its first part, or the group its ud part offers) was
  // read as paragraphs of its own; it reads as the same text standing
  // where the upr stood would: in an index entry an unknown destination's
  // content is finished on its own (its shared words go into the group),
  // and the words in force around the upr reach into that content.
  const auto po = po_Header(co_Header);
  const char* const aqccz[][2] = {
    {"\\pard x{\\xe {\\upr{\\b a{\\*\\fo 4x}}}}\\par", "\\pard x{\\xe {\\b a{\\*\\fo 4x}}}\\par"},
    {"\\pard x{\\xe {\\upr{\\b a{\\*\\fo {\\*\\bar\\i 4x}y}}}}\\par",
     "\\pard x{\\xe {\\b a{\\*\\fo {\\*\\bar\\i 4x}y}}}\\par"},
    {"\\pard x{\\tc {\\upr{\\b a{\\*\\fo 4x}}}}\\par", "\\pard x{\\tc {\\b a{\\*\\fo 4x}}}\\par"},
    {"\\pard x{\\xe\\v {\\upr{a}{\\*\\ud{\\*\\fo 4x}}}}\\par", "\\pard x{\\xe\\v {\\*\\fo 4x}}\\par"},
    {"\\pard\\v x{\\upr{a}{\\*\\ud{\\*\\fo 4x}}}y\\par", "\\pard\\v x{\\*\\fo 4x}y\\par"},
    {"\\pard x{\\xe\\b a{\\*\\fo{\\upr{\\xe\\y}}}}\\par", "\\pard x{\\xe\\b a{\\*\\fo{\\xe\\y}}}\\par"},
    // The part's own character style replaces the one around the upr.
    {"\\pard x{\\cs20 {\\upr{\\cs21 a}}}\\par", "\\pard x{\\cs20 {\\cs21 a}}\\par"},
  };
  for (const auto& aqccz_Case : aqccz)
    EXPECT_EQ(o_Read(aqccz_Case[0], po.get()), o_Read(aqccz_Case[1], po.get())) << aqccz_Case[0];
}
}  // namespace
