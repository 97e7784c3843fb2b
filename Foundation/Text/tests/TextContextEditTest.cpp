// Editing the current unit of a text context: side texts, sentence moves,
// footnotes, the footnote style and the fonts and styles in use.
#include "Foundation/Text/RTF/Segment/BuildCoarse.h"
#include "Foundation/Text/RTF/Write/EmitDatabase.h"
#include "Foundation/Text/RTF/Read/ParseParagraph.h"
#include "Foundation/Text/tests/TextContextFixture.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Output.h"

#include <gtest/gtest.h>

using namespace context_test;

namespace
{
// A side of a TU as the TM gives it: stored text read with the target
// start type.
void v_ReadStored(CT_RTF_Text* pco_Text, std::string_view o_Rtf)
{
  ASSERT_TRUE(CT_RTF_ParseParagraph::sb_ParseFragment(o_Rtf, pco_Text, 1031, nullptr, nullptr, nullptr, 1));
  CT_RTF_BuildCoarseSegments(nullptr, pco_Text, CT_RTF_CoarseSegment::es_Target, 1, 0);
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
}

// The text of a context's side in stored segment form.
std::string o_Stored(const CT_RTF_Text* pcco_Text, const CT_RTF_CoarseSegment* pcco_Side)
{
  CT_MemoryOutput o_Output;
  CT_RTF_EmitDatabase(o_Output, pcco_Text, pcco_Side->n_InGetPosition(1) + 1, pcco_Side->n_InGetPosition(2) - 1, 0);
  return std::string(o_Output.o_GetBytes());
}

// Everything the walk and the edits can change: items, every position,
// and the segments' formattings.
std::string o_Trace(const CT_OpenContext& o, const CT_RTF_Text& o_Text)
{
  std::string o_Out = coarse_layout::o_Describe(o_Text);
  for (const CT_RTF_CoarseSegment* pcco : {o.pco_GetSource(), o.pco_GetTarget()})
    o_Out += " {" + item_layout::o_DescribePairs(pcco->pco_GetFormatting()->pcco_GetControls(), ",") + "}";
  return o_Out;
}
}  // namespace

TEST(TextContextEditTest, TargetAndSourceTexts)
{
  CT_OpenContext o;
  CT_RTF_Text o_Text;
  v_Read(&o_Text, "\\{0>Hallo.<\\}90\\{>Old.<0\\} Rest.");
  o.v_SetText(&o_Text);
  ASSERT_EQ(o.b_NextUnit(CT_RTF_CoarseSegment::es_None), 1);

  // Item 3 on: the TM text without its paragraph marker and start; its
  // sub-segment comes along whole.
  CT_RTF_Text o_TM;
  v_ReadStored(&o_TM, "Neu \\{1>{\\xe {x}}<1\\} hier.");
  o.v_SetTargetText(3, -1, &o_TM);
  EXPECT_EQ(o_View(o_Text), "^|(s|Hallo.|s)|(t|Neu |(t1|#xe|t1)| hier.|t)|(v| Rest.|v)");
  EXPECT_EQ(o.pco_GetTarget()->n_GetSubSegments(), 1u);
  o.v_SetSourceText(3, -1, &o_TM);
  EXPECT_EQ(o_View(o_Text), "^|(s|Neu |(t1|#xe|t1)| hier.|s)|(t|Neu |(t1|#xe|t1)| hier.|t)|(v| Rest.|v)");
  // Null empties the side.
  o.v_SetTargetText(3, -1, nullptr);
  EXPECT_EQ(o_View(o_Text), "^|(s|Neu |(t1|#xe|t1)| hier.|s)|(t|t)|(v| Rest.|v)");
  EXPECT_TRUE(o_Text.b_IsValid());
}

TEST(TextContextEditTest, SentenceMoves)
{
  CT_OpenContext o;
  CT_RTF_Text o_Text;
  v_Read(&o_Text, "First one here. Second one there. Third one now.");
  o.v_SetText(&o_Text);
  ASSERT_EQ(o.b_NextUnit(CT_RTF_CoarseSegment::es_None), 1);
  const std::string o_Start = o_Trace(o, o_Text);
  EXPECT_EQ(o_View(o_Text), "^|(v|v)|(s|First one here.|s)|(t|t)|(v| |Second one there.| |Third one now.|v)");

  // Refused: the source keeps a sentence; the virgin text has two
  // sentences and its end. Nothing changes.
  EXPECT_EQ(o.b_AlterSourceFineSegments(-1), 0);
  EXPECT_EQ(o.b_AlterSourceFineSegments(3), 0);
  EXPECT_EQ(o_Trace(o, o_Text), o_Start);

  ASSERT_EQ(o.b_AlterSourceFineSegments(1), 1);
  EXPECT_EQ(o_View(o_Text), "^|(v|v)|(s|First one here.| |Second one there.|s)|(t|t)|(v| |Third one now.|v)");
  ASSERT_EQ(o.b_AlterSourceFineSegments(1), 1);
  EXPECT_EQ(o_View(o_Text), "^|(v|v)|(s|First one here.| |Second one there.| |Third one now.|s)|(t|t)|(v|v)");
  EXPECT_EQ(o.b_AlterSourceFineSegments(1), 0);  // only the end is left
  // Shrinking by 0 moves the source's last sentence out again.
  ASSERT_EQ(o.b_AlterSourceFineSegments(0), 1);
  EXPECT_EQ(o_View(o_Text), "^|(v|v)|(s|First one here.| |Second one there.|s)|(t|t)|(v| |Third one now.|v)");
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  EXPECT_TRUE(o_Text.b_IsValid());
}

// The source's formatting is built anew from all its sentences: what only
// the old ones had stays in their items.
TEST(TextContextEditTest, SentenceMovesKeepEachSentencesFormatting)
{
  CT_OpenContext o;
  CT_RTF_Text o_Text;
  v_Read(&o_Text, "{\\b First one here.} Second one there.");
  o.v_SetText(&o_Text);
  ASSERT_EQ(o.b_NextUnit(CT_RTF_CoarseSegment::es_None), 1);
  EXPECT_EQ(item_layout::o_DescribePairs(o.pco_GetSource()->pco_GetFormatting()->pcco_GetControls(), ","), "b");
  ASSERT_EQ(o.b_AlterSourceFineSegments(1), 1);
  EXPECT_EQ(o_View(o_Text), "^|(v|v)|(s|First one here./b| |Second one there.|s)|(t|t)|(v|v)");
  EXPECT_EQ(item_layout::o_DescribePairs(o.pco_GetSource()->pco_GetFormatting()->pcco_GetControls(), ","), "");
}

TEST(TextContextEditTest, RefusedMovesOfATaggedUnitChangeNothing)
{
  // Units tagged before: one with a sub-segment and no virgin text after
  // its target, one whose source is one sentence.
  const struct
  {
    const char* qccz_Rtf;
    int n;
  } aso[] = {
    {"{\\b \\{0>One \\{1>{\\xe {x}}<1\\} a.<\\}90\\{>Eins.<0\\}}", 1},
    {"{\\b \\{0>One sentence.<\\}90\\{>Eins.<0\\}} Rest here.", -1},
  };
  for (const auto& so : aso)
  {
    CT_OpenContext o;
    CT_RTF_Text o_Text;
    v_Read(&o_Text, so.qccz_Rtf);
    o.v_SetText(&o_Text);
    ASSERT_EQ(o.b_NextUnit(CT_RTF_CoarseSegment::es_None), 1);
    const std::string o_Start = o_Trace(o, o_Text);
    const unsigned n_SubSegments = o.pco_GetSource()->n_GetSubSegments();
    EXPECT_EQ(o.b_AlterSourceFineSegments(so.n), 0) << so.qccz_Rtf;
    EXPECT_EQ(o_Trace(o, o_Text), o_Start) << so.qccz_Rtf;
    EXPECT_EQ(o.pco_GetSource()->n_GetSubSegments(), n_SubSegments);
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  }
}

TEST(TextContextEditTest, FootnotesPlacedAndRestored)
{
  CT_OpenContext o;
  CT_RTF_Text o_Text;
  v_Read(&o_Text, "\\{0>Text \\{1>\\chftn {\\footnote \\pard\\plain \\chftn  Body.}<1\\} en.<\\}90"
                  "\\{>Text \\{1>\\chftn {\\footnote \\pard\\plain \\chftn  Old.}<1\\} de.<0\\}");
  o.v_SetText(&o_Text);
  ASSERT_EQ(o.b_NextUnit(CT_RTF_CoarseSegment::es_None), 1);
  EXPECT_EQ(o_View(o_Text), "^|(s|Text |(s1|#FN|s1)| en.|s)|(t|Text |(t1|#FN|t1)| de.|t)");

  o.v_PlaceFootnotes();
  EXPECT_EQ(o_View(o_Text), "^|(s|Text |(s1|fn/super1|s1)| en.|s)|(t|Text |(t1|#FN|t1)| de.|t)");
  // The target's note holds the source's body now.
  EXPECT_EQ(o_Stored(&o_Text, o.pco_GetTarget()), "Text \\{1>\\chftn{\\footnote \\chftn  Body.}<1\\} de.");
  // The marked placeholder is stored as the note placeholder; the word
  // "en" after it stays text.
  EXPECT_EQ(o_Stored(&o_Text, o.pco_GetSource()), "Text \\{1>{\\chftn {\\footnote \\chftn fn}}<1\\} en.");

  // Back into the source's sub-segment 1, in place of the placeholder.
  o.v_RestoreFootnotes(0);
  EXPECT_EQ(o_View(o_Text), "^|(s|Text |(s1|#FN|s1)| en.|s)|(t|Text |(t1|t1)| de.|t)");
  EXPECT_EQ(o_Stored(&o_Text, o.pco_GetSource()), "Text \\{1>\\chftn{\\footnote \\chftn  Body.}<1\\} en.");
  EXPECT_TRUE(o_Text.b_IsValid());
}

TEST(TextContextEditTest, FootnoteStyleOfTheSourceGoesToTheTarget)
{
  CT_OpenContext o;
  CT_RTF_Text o_Text;
  v_Read(&o_Text, "\\{0>A\\chftn {\\footnote \\pard\\plain\\qc\\sb120 \\chftn  Body.}.<\\}90"
                  "\\{>B\\chftn {\\footnote \\pard\\plain \\chftn  Ziel.}.<0\\}");
  o.v_SetText(&o_Text);
  ASSERT_EQ(o.b_NextUnit(CT_RTF_CoarseSegment::es_None), 1);
  auto o_TargetParagraph = [&] {
    for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
      if (const auto* pcco = pco_IsA<const CT_RTF_Note>(o_Text.pco_AtGetItem(n)))
        if (n > o.pco_GetTarget()->n_InGetPosition(1))
          return coarse_layout::o_Describe(
            *static_cast<const CT_RTF_Group*>(pcco->pcco_GetContent()->pco_GetParagraph())->pcco_GetContent());
    return std::string("none");
  };
  EXPECT_EQ(o_TargetParagraph(), "[pard]");
  o.v_CopyFootnoteStyle();
  EXPECT_EQ(o_TargetParagraph(), "[pard qc sb120]");
}

TEST(TextContextEditTest, UsedFontsAndStylesGoToTheNewHeader)
{
  CT_OpenContext o;
  CT_RTF_FontTable* pco_NewFonts = new CT_RTF_FontTable;
  const CT_CString o_Rtf("{\\fonttbl{\\f1 Courier New;}}");
  CT_TextActors::sv_BuildFontTable(pco_NewFonts, &o_Rtf);
  o.pco_GetNewHeader()->v_TakeFontTable(pco_NewFonts);
  o.pco_GetNewHeader()->v_TakeStyleSheet(new CT_RTF_StyleSheet);

  CT_RTF_FontTable o_Fonts;
  const CT_CString o_TMFonts("{\\fonttbl{\\f1 Other;}{\\f3 Three;}{\\f4 Four;}{\\f5 Five;}{\\f6 Six;}{\\f7 Seven;}}");
  CT_TextActors::sv_BuildFontTable(&o_Fonts, &o_TMFonts);
  CT_RTF_StyleSheet o_Styles;
  const CT_CString o_TMStyles("{\\stylesheet{Normal;}{\\*\\cs7\\b Strong;}{\\*\\cs8 Other;}}");
  CT_TextActors::sv_BuildStyleSheet(&o_Styles, &o_TMStyles);

  // \f wins over \af; the new header's f1 stays its own.
  CT_RTF_Text o_Text;
  coarse_layout::v_Build(&o_Text, "^|@|a/f1|b/f3|c/af4|d/f5,af6|e/cs7|f/f7|@");
  o.v_AddUsedFontsStyles(&o_Fonts, &o_Styles, &o_Text, 3, -3);
  std::string o_Names;
  for (unsigned n = 1; n <= pco_NewFonts->n_GetFonts(); ++n)
    o_Names += rtf_read_test::o_Utf8(pco_NewFonts->pco_AtGetFont(n)->pcco_GetName()->o_GetText()) + ":" +
               std::to_string(pco_NewFonts->pco_AtGetFont(n)->i_GetUse()) + " ";
  EXPECT_EQ(o_Names, "Courier New:0 Three:1 Four:1 Five:1 ");
  ASSERT_EQ(o.pco_GetNewHeader()->pco_GetStyleSheet()->n_GetStyles(), 1u);
  EXPECT_EQ(o.pco_GetNewHeader()->pco_GetStyleSheet()->pco_AtGetStyle(1)->i_GetUse(), 1);
  // Again: nothing the header has is added twice.
  o.v_AddUsedFontsStyles(&o_Fonts, &o_Styles, &o_Text, 3, -3);
  EXPECT_EQ(pco_NewFonts->n_GetFonts(), 4u);
  // An empty range adds nothing.
  o.v_AddUsedFontsStyles(&o_Fonts, &o_Styles, &o_Text, 9, 8);
  EXPECT_EQ(pco_NewFonts->n_GetFonts(), 4u);
}
