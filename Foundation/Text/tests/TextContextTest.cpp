// The text context base: configuration, the current position, segments,
// bookmarks, sub-segments, the unit walk and external formattings.
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/GroupPatterns.h"
#include "Foundation/Text/tests/TextContextFixture.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"

#include <gtest/gtest.h>

#include <random>

using namespace context_test;

namespace
{
CT_ErrorManager* pco_Errors()
{
  return CT_ErrorManager::spco_ErrorManager;
}

// Walks every unit of the text; the units' sources in view form.
std::string o_WalkSources(CT_OpenContext* pco_Context)
{
  std::string o;
  while (pco_Context->b_NextUnit(CT_RTF_CoarseSegment::es_None))
  {
    CT_RTF_Text o_Source;
    const CT_RTF_CoarseSegment* pcco = pco_Context->pco_GetSource();
    o_Source.v_InCopyItems(0, static_cast<int>(pcco->n_InGetPosition(1)) + 1,
                           static_cast<int>(pcco->n_InGetPosition(2)) - 1, pco_Context->pco_GetText());
    o += '[';
    o += rtf_read_test::o_Utf8(o_Plain(o_Source));
    o += ']';
  }
  return o;
}
}  // namespace

TEST(TextContextConfigTest, DefaultsCopiesAndReset)
{
  CT_TextContext o;
  EXPECT_EQ(o.i_GetSourceDEFLANG(), 1024);
  EXPECT_EQ(o.i_GetTargetDEFLANG(), 1024);
  EXPECT_EQ(o.n_GetSourceTextColor() + o.n_GetExactTargetTextColor() + o.n_GetFuzzyTargetTextColor(), 0u);
  ASSERT_NE(o.pco_GetOldHeader()->pco_GetStyleSheet(), nullptr);
  EXPECT_NE(o.pco_GetOldHeader()->pco_GetColorTable(), nullptr);
  EXPECT_NE(o.pco_GetOldHeader()->pco_GetFontTable(), nullptr);
  EXPECT_NE(o.pco_GetOldHeader()->pco_GetFileTable(), nullptr);
  EXPECT_EQ(o.pco_GetNewHeader()->pco_GetStyleSheet(), nullptr);
  EXPECT_EQ(o.n_GetGroupPatterns(), 0u);
  EXPECT_EQ(o.vn_GetOffset(), 0u);
  EXPECT_EQ(o.pcco_GetTagFormatting(), nullptr);

  // Configured as the word-processor link does it.
  o.v_SetTextColors(5, 6, 7);
  o.v_SetSourceDEFLANG(1033);
  o.pco_GetNewHeader()->v_TakeStyleSheet(new CT_RTF_StyleSheet(CT_TextActors::spcco_GetDefaultStyleSheet()));
  const CT_RTF_StyleSheet* pcco_Sheet = o.pco_GetNewHeader()->pco_GetStyleSheet();
  o.v_SetTagFormatting(pcco_Sheet->pco_GetStyle(u"quelixMark"));
  EXPECT_EQ(item_layout::o_DescribePairs(o.pcco_GetTagFormatting()->pcco_GetControls(), ","),
            "cs1,v,f1,fs24,sub1,cf12");
  o.v_AddTagSupportPatterns(pcco_Sheet);
  ASSERT_EQ(o.n_GetGroupPatterns(), 2u);
  EXPECT_EQ(o.pcco_AtGetGroupPattern(1)->pco_GetID()->o_GetText(), "EXTERNAL");
  EXPECT_EQ(o.pcco_AtGetGroupPattern(1)->i_GetGroupCS(), 5);
  EXPECT_EQ(o.pcco_AtGetGroupPattern(2)->pco_GetID()->o_GetText(), "TAG");
  EXPECT_EQ(o.pcco_AtGetGroupPattern(2)->i_GetValue(), 3);
  EXPECT_EQ(o.pcco_AtGetGroupPattern(2)->i_GetGroupCS(), 6);
  // A sheet without the two styles adds nothing.
  CT_RTF_StyleSheet o_Bare;
  o.v_AddTagSupportPatterns(&o_Bare);
  EXPECT_EQ(o.n_GetGroupPatterns(), 2u);
  o.v_SetOutputFile(u"/tmp/out.rtf");
  ASSERT_NE(o.pcco_GetOutputFile(), nullptr);

  // A copy takes the configuration, deep, and no output file.
  CT_TextContext o_Copy(&o);
  EXPECT_EQ(o_Copy.n_GetSourceTextColor(), 5u);
  EXPECT_EQ(o_Copy.n_GetFuzzyTargetTextColor(), 7u);
  EXPECT_EQ(o_Copy.i_GetSourceDEFLANG(), 1033);
  EXPECT_EQ(o_Copy.n_GetGroupPatterns(), 2u);
  EXPECT_NE(o_Copy.pcco_AtGetGroupPattern(1), o.pcco_AtGetGroupPattern(1));
  ASSERT_NE(o_Copy.pcco_GetTagFormatting(), nullptr);
  EXPECT_NE(o_Copy.pcco_GetTagFormatting(), o.pcco_GetTagFormatting());
  ASSERT_NE(o_Copy.pco_GetNewHeader()->pco_GetStyleSheet(), nullptr);
  EXPECT_EQ(o_Copy.pco_GetNewHeader()->pco_GetStyleSheet()->n_GetStyles(), 8u);
  EXPECT_EQ(o_Copy.pcco_GetOutputFile(), nullptr);

  // Reset: the default state again.
  o.v_Set();
  EXPECT_EQ(o.n_GetGroupPatterns(), 0u);
  EXPECT_EQ(o.pcco_GetTagFormatting(), nullptr);
  EXPECT_EQ(o.pcco_GetOutputFile(), nullptr);
  EXPECT_EQ(o.n_GetSourceTextColor(), 0u);
  EXPECT_EQ(o.pco_GetNewHeader()->pco_GetStyleSheet(), nullptr);
  EXPECT_NE(o.pco_GetOldHeader()->pco_GetStyleSheet(), nullptr);
  o.v_Set(&o_Copy);
  EXPECT_EQ(o.n_GetGroupPatterns(), 2u);
  EXPECT_EQ(o.i_GetSourceDEFLANG(), 1033);
}

TEST(TextContextPositionTest, CurrentPositionIsPlacedMovedAndRemoved)
{
  CT_OpenContext o;
  CT_RTF_Text o_Text, o_Other;
  coarse_layout::v_Build(&o_Text, "ab|cd|ef");
  coarse_layout::v_Build(&o_Other, "x");
  o.v_SetCurrent(nullptr, 0);  // none: nothing happens
  o.v_SetCurrent(&o_Text, 2);
  EXPECT_EQ(coarse_layout::o_Describe(o_Text), "ab|@|cd|ef");
  o.v_SetCurrent(&o_Text, 4);  // moved within the text: before "ef"
  EXPECT_EQ(coarse_layout::o_Describe(o_Text), "ab|cd|@|ef");
  CT_RTF_Text* pco_At = nullptr;
  unsigned n_At = 0;
  o.v_GetCurrent(&pco_At, &n_At);
  EXPECT_EQ(pco_At, &o_Text);
  EXPECT_EQ(n_At, 3u);
  o.v_SetCurrent(&o_Other, 1);  // into another text
  EXPECT_EQ(coarse_layout::o_Describe(o_Text), "ab|cd|ef");
  EXPECT_EQ(coarse_layout::o_Describe(o_Other), "@|x");
  o.v_SetCurrent(&o_Text, 2);
  o.v_SetCurrent(nullptr, 0);  // deleted; the strings around it merge
  EXPECT_EQ(coarse_layout::o_Describe(o_Text), "abcd|ef");
  EXPECT_EQ(o.pco_GetCurrentPosition(), nullptr);
}

TEST(TextContextSegmentTest, CreatedSegmentsAndTheirPartners)
{
  CT_OpenContext o;
  CT_RTF_Text o_Text;
  coarse_layout::v_Build(&o_Text, "a|b|c");
  o.v_SetText(&o_Text);
  CT_RTF_CoarseSegment* pco_Source = o.pco_CreateCoarseSegment(1, 2);
  pco_Source->v_SetType(CT_RTF_CoarseSegment::es_Source);
  EXPECT_EQ(coarse_layout::o_Describe(o_Text), "(s=0|a|b|s)|c");
  // first - 1 as last: an empty segment at first.
  CT_RTF_CoarseSegment* pco_Target = o.pco_CreateCoarseSegment(5, 4);
  pco_Target->v_SetType(CT_RTF_CoarseSegment::es_Target);
  EXPECT_EQ(coarse_layout::o_Describe(o_Text), "(s=0|a|b|s)|(t|t)|c");
  EXPECT_EQ(o.pco_GetMatchingCoarseSegment(pco_Source), pco_Target);
  EXPECT_EQ(o.pco_GetMatchingCoarseSegment(pco_Target), pco_Source);
  pco_Target->v_SetType(CT_RTF_CoarseSegment::es_Virgin);
  EXPECT_EQ(o.pco_GetMatchingCoarseSegment(pco_Target), nullptr);
}

TEST(TextContextBookmarkTest, BookmarksLeaveTheRange)
{
  // {bkmkstart} and {bkmkend} groups around and inside a range.
  const struct
  {
    const char* qccz_Layout;
    unsigned n_First, n_Last;
    const char* qccz_Text;
    unsigned n_NewFirst, n_NewLast;
  } aso[] = {
    // Bookmarks and a paragraph marker at the start, bookmarks at the end.
    {"^|#bkmkstart|a|b|#bkmkend|#atrfend", 1, 7, "^|#bkmkstart|a|b|#bkmkend|#atrfend", 3, 5},
    // Inside: a start goes before the range, an end after it.
    {"a|#bkmkstart|b|#bkmkend|c", 1, 6, "#bkmkstart|a|b|c|#bkmkend", 2, 5},
    // Starts are taken from the back, each put before the range.
    {"a|#atrfstart|#bkmkstart|b", 1, 5, "#bkmkstart|#atrfstart|a|b", 3, 5},
    {"a|b", 1, 3, "a|b", 1, 3},
  };
  for (const auto& so : aso)
  {
    CT_RTF_Text o_Text;
    coarse_layout::v_Build(&o_Text, so.qccz_Layout);
    unsigned n_First = so.n_First, n_Last = so.n_Last;
    CT_OpenContext().v_SkipMoveBookmarks(&o_Text, &n_First, &n_Last);
    EXPECT_EQ(coarse_layout::o_Describe(o_Text), so.qccz_Text) << so.qccz_Layout;
    EXPECT_EQ(n_First, so.n_NewFirst) << so.qccz_Layout;
    EXPECT_EQ(n_Last, so.n_NewLast) << so.qccz_Layout;
  }
  CT_RTF_Text o_Text;
  coarse_layout::v_Build(&o_Text, "#bkmkstart|a|#bkmkend|b|#field");
  unsigned n_First = 1, n_Last = 6;
  CT_OpenContext().v_ZapBookmarks(&o_Text, &n_First, &n_Last);
  EXPECT_EQ(coarse_layout::o_Describe(o_Text), "a|b|#field");
  EXPECT_EQ(n_Last, 4u);
}

TEST(TextContextWalkTest, UnitsCutFromVirginTextSentenceBySentence)
{
  CT_OpenContext o;
  CT_RTF_Text o_Text;
  v_Read(&o_Text, "Hello world. Next one here.");
  ASSERT_FALSE(pco_Errors()->b_IsPending());
  o.v_SetText(&o_Text);
  // The first sentence becomes a source with an empty target after it;
  // the virgin text around them stays virgin.
  ASSERT_EQ(o.b_NextUnit(CT_RTF_CoarseSegment::es_None), 1);
  EXPECT_EQ(o.b_IsVirginSource(), 1);
  EXPECT_EQ(o_View(o_Text), "^|(v|v)|(s|Hello world.|s)|(t|t)|(v| |Next one here.|v)");
  // A new target takes the source's formatting in the target language.
  EXPECT_EQ(item_layout::o_DescribePairs(o.pco_GetTarget()->pco_GetFormatting()->pcco_GetControls(), ","), "lang1031");
  // The next walk goes on after that target.
  ASSERT_EQ(o.b_NextUnit(CT_RTF_CoarseSegment::es_None), 1);
  EXPECT_EQ(o_View(o_Text), "^|(v|v)|(s|Hello world.|s)|(t|t)|(v| |v)|(s|Next one here.|s)|(t|t)|(v|v)");
  EXPECT_EQ(o.b_NextUnit(CT_RTF_CoarseSegment::es_None), 0);
  EXPECT_FALSE(pco_Errors()->b_IsPending());
}

TEST(TextContextWalkTest, TaggedUnitsAndBlankVirginText)
{
  CT_OpenContext o;
  CT_RTF_Text o_Text;
  v_Read(&o_Text, "\\{0>One.<\\}90\\{>Eins.<0\\} \\{0>Two.<\\}75\\{>Zwei.<0\\}Three.");
  o.v_SetText(&o_Text);
  EXPECT_EQ(o_WalkSources(&o), "[One.][Two.][Three.]");
  // Only targets: the target segments start no unit of their own.
  CT_OpenContext o_Targets;
  o_Targets.v_SetText(&o_Text);
  EXPECT_EQ(o_Targets.b_NextUnit(CT_RTF_CoarseSegment::es_Target), 0);
}

// Generated paragraphs of tagged units and virgin sentences: the walk meets
// every tagged unit once and makes every virgin sentence a unit of its own,
// in text order, and leaves the paragraph's text as it was.
TEST(TextContextWalkTest, ModelOfGeneratedParagraphs)
{
  std::mt19937 o_Random(38);
  for (int i_Round = 0; i_Round < 40; ++i_Round)
  {
    std::string o_Rtf;
    std::string o_Expected;
    const int n_Parts = 1 + static_cast<int>(o_Random() % 6);
    for (int n = 0; n < n_Parts; ++n)
    {
      const std::string o_Number = std::to_string(n + 1);
      if (!o_Rtf.empty())
        o_Rtf += " ";
      if (o_Random() % 2)
      {
        o_Rtf += "\\{0>Tagged sentence " + o_Number + ".<\\}" + std::to_string(o_Random() % 101) + "\\{>Ziel " +
                 o_Number + ".<0\\}";
        o_Expected += "[Tagged sentence " + o_Number + ".]";
        continue;
      }
      const int n_Sentences = 1 + static_cast<int>(o_Random() % 3);
      for (int k = 0; k < n_Sentences; ++k)
      {
        const std::string o_Sentence = "Plain words in part " + o_Number + " go on" + std::string(k + 1, '!');
        o_Rtf += (k ? " " : "") + (o_Random() % 3 ? o_Sentence : "{\\b " + o_Sentence + "}");
        o_Expected += "[" + o_Sentence + "]";
      }
    }
    CT_RTF_Text o_Text;
    v_Read(&o_Text, o_Rtf);
    ASSERT_FALSE(pco_Errors()->b_IsPending()) << o_Rtf;
    const std::u16string o_Before = o_Plain(o_Text);
    CT_OpenContext o;
    o.v_SetText(&o_Text);
    EXPECT_EQ(o_WalkSources(&o), o_Expected) << o_Rtf;
    EXPECT_FALSE(pco_Errors()->b_IsPending()) << o_Rtf;
    EXPECT_EQ(o_Plain(o_Text), o_Before) << o_Rtf;
    EXPECT_TRUE(o_Text.b_IsValid()) << o_Rtf;
    o.v_SetCurrent(nullptr, 0);
  }
}

TEST(TextContextSubSegmentTest, GroupsInAMainSegmentAreNumbered)
{
  const struct
  {
    const char* qccz_Rtf;
    const char* qccz_Source;  // the source after tagging
  } aso[] = {
    {"\\{0>One{\\xe {x}} two{\\tc y}.<\\}80\\{>Eins.<0\\}", "(s|One|(s1|#xe|s1)| two|(s2|#tc|s2)|.|s)"},
    // Nothing but one such group: no sub-segment.
    {"\\{0>{\\xe {x}}<\\}80\\{>Eins.<0\\}", "(s|#xe|s)"},
    {"\\{0>Plain.<\\}80\\{>Eins.<0\\}", "(s|Plain.|s)"},
  };
  for (const auto& so : aso)
  {
    CT_OpenContext o;
    CT_RTF_Text o_Text;
    v_Read(&o_Text, so.qccz_Rtf);
    o.v_SetText(&o_Text);
    ASSERT_EQ(o.b_NextUnit(CT_RTF_CoarseSegment::es_None), 1) << so.qccz_Rtf;
    CT_RTF_CoarseSegment* pco_Source = o.pco_GetSource();
    o.v_TagSubSegments(pco_Source);
    const std::string o_View_ = o_View(o_Text);
    EXPECT_EQ(o_View_.substr(o_View_.find("(s"), o_View_.find("s)|(t") + 2 - o_View_.find("(s")), so.qccz_Source)
      << so.qccz_Rtf;
    EXPECT_EQ(o.pco_GetMatchingCoarseSegment(pco_Source), o.pco_GetTarget());
    o.v_UntagSubSegments(pco_Source);
    EXPECT_EQ(pco_Source->n_GetSubSegments(), 0u);
    EXPECT_TRUE(o_Text.b_IsValid());
  }
}

// A colour that writing gave a side is taken from its items on reading;
// without colours the common formatting, colour included, moves out of
// the items into the segment.
TEST(TextContextFormattingTest, ExternalFormattingsWithAndWithoutTextColours)
{
  const char* qccz_Rtf = "{\\v\\cf5 \\{0>Hallo {\\b Welt}<\\}90\\{>}{\\cf6 Hello {\\b world}}{\\v <0\\}}";
  const struct
  {
    unsigned n_Source, n_Exact, n_Fuzzy;
    const char* qccz_Text;
    const char* qccz_Source;
    const char* qccz_Target;
  } aso[] = {
    {5, 6, 7, "^|(s|Hallo |Welt/b|s)|(t|Hello |world/b|t)", "", ""},
    {5, 8, 6, "^|(s|Hallo |Welt/b|s)|(t|Hello |world/b|t)", "", ""},  // the fuzzy colour counts too
    // \v leaves a source tagged before in every case.
    {0, 0, 0, "^|(s|Hallo |Welt/b|s)|(t|Hello |world/b|t)", "cf5", "cf6"},
  };
  for (const auto& so : aso)
  {
    CT_OpenContext o;
    o.v_SetTextColors(so.n_Source, so.n_Exact, so.n_Fuzzy);
    CT_RTF_Text o_Text;
    v_Read(&o_Text, qccz_Rtf);
    o.v_SetText(&o_Text);
    ASSERT_EQ(o.b_NextUnit(CT_RTF_CoarseSegment::es_None), 1);
    EXPECT_EQ(o.b_IsVirginSource(), 0);
    EXPECT_EQ(o_View(o_Text), so.qccz_Text) << so.n_Source;
    EXPECT_EQ(item_layout::o_DescribePairs(o.pco_GetSource()->pco_GetFormatting()->pcco_GetControls(), ","),
              so.qccz_Source)
      << so.n_Source;
    EXPECT_EQ(item_layout::o_DescribePairs(o.pco_GetTarget()->pco_GetFormatting()->pcco_GetControls(), ","),
              so.qccz_Target)
      << so.n_Source;
  }
}
