// Text actors on whole texts: sub-segment text, cleaning the unit markers,
// parsing, and sentences at plain-text offsets.
#include "Foundation/Text/RTF/Segment/BuildCoarse.h"
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/GroupPatterns.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Read/ParseParagraph.h"
#include "Foundation/Text/RTF/Segment/Segmentator.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Foundation/Text/tests/CoarseLayout.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Input.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
CT_ErrorManager* pco_Errors()
{
  return CT_ErrorManager::spco_ErrorManager;
}

// Parses RTF as the actors do (default header and patterns).
void v_Parse(CT_RTF_Text* pco_Text, std::string_view o_Rtf, unsigned n_Language = 0)
{
  CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size());
  CT_TextActors::sv_ParseRTF(&o_Input, pco_Text, n_Language, nullptr, nullptr);
}

// The first group of the class at the top level of the text.
template <class T>
T* pco_Find(const CT_RTF_Text& o_Text)
{
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
    if (auto* pco = pco_IsA<T>(o_Text.pco_AtGetItem(n)))
      return pco;
  return nullptr;
}

std::string o_SubSegmentText(const CT_RTF_Item* pcco_Item)
{
  unsigned n_From = 99, n_To = 99;
  CT_CString o_Text("old");
  if (!CT_TextActors::spco_GetSubSegmentText(pcco_Item, &n_From, &n_To, &o_Text))
    return "none";
  return std::to_string(n_From) + ".." + std::to_string(n_To) + ":" + std::string(o_Text.o_GetText());
}
}  // namespace

TEST(TextActorsSubSegmentTest, GetAndSetTheTextOfEachKind)
{
  CT_RTF_Text o_Text;
  v_Parse(&o_Text, "A{\\xe {Main\\:Sub}}B{\\tc Chapter}C\\chftn {\\footnote \\pard\\plain \\chftn  Note body.}D");
  ASSERT_FALSE(pco_Errors()->b_IsPending());
  auto* pco_Index = pco_Find<CT_RTF_IndexEntry>(o_Text);
  auto* pco_Contents = pco_Find<CT_RTF_ContentsEntry>(o_Text);
  auto* pco_Note = pco_Find<CT_RTF_Note>(o_Text);
  ASSERT_TRUE(pco_Index && pco_Contents && pco_Note);
  // The levels of an index entry, a contents entry's level, a note's body
  // (after its paragraph marker and repeated reference mark).
  EXPECT_EQ(o_SubSegmentText(pco_Index), "1..3:Main\\:Sub");
  EXPECT_EQ(o_SubSegmentText(pco_Contents), "1..1:Chapter");
  EXPECT_EQ(o_SubSegmentText(pco_Note), "4..4:Note body.");
  // Any other item: null, and the outputs are untouched.
  EXPECT_EQ(o_SubSegmentText(o_Text.pco_AtGetItem(o_Text.n_GetItems() - 1)), "none");

  // The new text's items 3..-3: its content without paragraph marker,
  // virgin marks and end item.
  CT_RTF_Text o_New;
  v_Parse(&o_New, "new {\\b text}");
  for (CT_RTF_Group* pco : {static_cast<CT_RTF_Group*>(pco_Index), static_cast<CT_RTF_Group*>(pco_Contents),
                            static_cast<CT_RTF_Group*>(pco_Note)})
    EXPECT_EQ(CT_TextActors::sb_SetSubSegmentText(pco, &o_New, 3, -3), 1);
  EXPECT_EQ(o_SubSegmentText(pco_Index), "1..2:new {\\b text}");
  EXPECT_EQ(o_SubSegmentText(pco_Contents), "1..2:new {\\b text}");
  EXPECT_EQ(o_SubSegmentText(pco_Note), "4..5:new {\\b text}");

  // An empty text: one blank in an index entry, an empty body in a note.
  for (CT_RTF_Group* pco : {static_cast<CT_RTF_Group*>(pco_Index), static_cast<CT_RTF_Group*>(pco_Note)})
    EXPECT_EQ(CT_TextActors::sb_SetSubSegmentText(pco, nullptr, 1, -1), 1);
  EXPECT_EQ(o_SubSegmentText(pco_Index), "1..1: ");
  EXPECT_EQ(o_SubSegmentText(pco_Note), "4..0:");
  EXPECT_TRUE(o_Text.b_IsValid());
  EXPECT_EQ(CT_TextActors::sb_SetSubSegmentText(o_Text.pco_AtGetItem(1), &o_New, 1, -1), 0);
}

TEST(TextActorsSubSegmentTest, HasSubSegmentsAsksTheFirstMark)
{
  const struct
  {
    const char* qccz_Rtf;
    int b_Has;
  } aso[] = {
    {"\\{0>Hallo \\{1>{\\xe {x}}<1\\}<\\}87\\{>Hello \\{1>{\\xe {x}}<1\\}<0\\}", 1},
    {"\\{0>Hallo<\\}87\\{>Hello<0\\}", 0},
    {"Plain text.", 0},  // a virgin segment first
  };
  for (const auto& so : aso)
  {
    CT_RTF_Text o_Text;
    v_Parse(&o_Text, so.qccz_Rtf);
    ASSERT_FALSE(pco_Errors()->b_IsPending()) << so.qccz_Rtf;
    EXPECT_EQ(CT_TextActors::sb_HasSubSegments(&o_Text), so.b_Has) << so.qccz_Rtf;
  }
  CT_RTF_Text o_Empty;
  EXPECT_EQ(CT_TextActors::sb_HasSubSegments(&o_Empty), 0);
}

TEST(TextActorsCleanTest, KeepsOneSideOfEachUnit)
{
  // A unit as the word processor leaves it: the source hidden and coloured
  // (colour 5), then the target in colour 5; virgin text and a sub-segment
  // around an index entry in the source.
  const char* qccz_Rtf = "Before {\\v\\cf5 \\{0>Hallo \\{1>{\\xe {x}}<1\\}<\\}87\\{>}{\\cf5 Hello}{\\v <0\\}} after";
  const struct
  {
    CT_TextActors::et_CleanMode eo_Mode;
    unsigned n_Colour;
    const char* qccz_Text;
  } aso[] = {
    // The source shown and uncoloured; the target gone.
    {CT_TextActors::es_KeepSources, 5, "^|Before |Hallo |#xe| after"},
    // The target uncoloured; the source gone with its hidden text.
    {CT_TextActors::es_KeepTargets, 5, "^|Before |Hello| after"},
    // Only the given colour goes.
    {CT_TextActors::es_KeepSources, 0, "^|Before |Hallo /cf5|#xe| after"},
  };
  for (const auto& so : aso)
  {
    // The markers still characters, as in a paragraph just read.
    CT_RTF_Text o_Text;
    ASSERT_TRUE(CT_RTF_ParseParagraph::sb_ParseFragment(qccz_Rtf, &o_Text, 0, nullptr, nullptr, nullptr, 0));
    CT_TextActors::sv_CleanText(&o_Text, so.eo_Mode, so.n_Colour);
    EXPECT_FALSE(pco_Errors()->b_IsPending());
    EXPECT_EQ(coarse_layout::o_Describe(o_Text), so.qccz_Text) << so.eo_Mode << " " << so.n_Colour;
  }
}

TEST(TextActorsCleanTest, DamagedMarkersLeaveTheErrorPending)
{
  CT_RTF_Text o_Text;
  ASSERT_TRUE(
    CT_RTF_ParseParagraph::sb_ParseFragment("\\{0>Hallo<\\}87\\{>Hello", &o_Text, 0, nullptr, nullptr, nullptr, 0));
  CT_TextActors::sv_CleanText(&o_Text, CT_TextActors::es_KeepSources, 0);
  EXPECT_EQ(pco_Errors()->n_GetErrorCode(), CT_RTF_BuildCoarseSegments::sn_NoEndOfMainsegment);
  pco_Errors()->v_ClearError();
}

TEST(TextActorsParseTest, HeadersFragmentsAndAPendingError)
{
  // A whole document into a header without tables: the header is read.
  {
    CT_RTF_Header o_Header;
    CT_RTF_Text o_Text;
    const std::string_view o_Rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{Normal;}}\\pard Hello.\\par}";
    CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size());
    CT_TextActors::sv_ParseRTF(&o_Input, &o_Text, 0, &o_Header, nullptr);
    EXPECT_FALSE(pco_Errors()->b_IsPending());
    ASSERT_NE(o_Header.pco_GetFontTable(), nullptr);
    EXPECT_EQ(o_Header.pco_GetFontTable()->n_GetFonts(), 1u);
    ASSERT_NE(o_Header.pco_GetColorTable(), nullptr);
    ASSERT_NE(o_Header.pco_GetFileTable(), nullptr);
    EXPECT_EQ(coarse_layout::o_Describe(o_Text), "^|(v|Hello.|~ParagraphBreak|v)|$");
  }
  // A fragment into such a header: the failed header read is dropped and
  // the whole fragment read as the body;
  // given empty patterns are filled from the header's sheet.
  {
    CT_RTF_Header o_Header;
    CT_RTF_GroupPatterns o_Patterns;
    CT_RTF_Text o_Text;
    const std::string_view o_Rtf = "Just text.";
    CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size());
    CT_TextActors::sv_ParseRTF(&o_Input, &o_Text, 1031, &o_Header, &o_Patterns);
    EXPECT_FALSE(pco_Errors()->b_IsPending());
    EXPECT_EQ(coarse_layout::o_Describe(o_Text), "^|(v|Just text.|v)|$");
    EXPECT_EQ(o_Patterns.n_GetPatterns(), 0u);  // the read sheet has no system styles
  }
  // With an error pending nothing is read and the error stays the caller's.
  {
    pco_Errors()->v_SetError(4711, u"earlier");
    CT_RTF_Header o_Header;
    CT_RTF_Text o_Text;
    v_Parse(&o_Text, "kept");
    const std::string_view o_Rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}new}";
    CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size());
    CT_TextActors::sv_ParseRTF(&o_Input, &o_Text, 0, &o_Header, nullptr);
    EXPECT_EQ(pco_Errors()->n_GetErrorCode(), 4711u);
    EXPECT_EQ(o_Header.pco_GetFontTable(), nullptr);
    pco_Errors()->v_ClearError();
  }
}

TEST(TextActorsSentenceTest, SentenceAtAnOffset)
{
  const CT_RTF_Segmentator o_Rules(1033);
  const struct
  {
    const char* qccz_Rtf;
    unsigned n_Offset;
    int b_Found;
    unsigned n_Start, n_End;
  } aso[] = {
    {"Hello world. Next one here.", 0, 1, 0, 12},   {"Hello world. Next one here.", 14, 1, 13, 27},
    {"Hello world. Next one here.", 13, 1, 13, 27},  // at a sentence's start
    {"Hello {\\b world}. Next one.", 8, 1, 0, 12},   // inside a formatted string
    {"Hello world. Next one here.", 27, 0, 0, 0},    // at the end: no sentence starts
    {"Hello world. Next one here.", 28, 0, 0, 0},    // beyond the text
  };
  for (const auto& so : aso)
  {
    const CT_CString o_Rtf(so.qccz_Rtf);
    unsigned n_Start = 0, n_End = 0;
    EXPECT_EQ(CT_TextActors::sb_Segment(&o_Rtf, so.n_Offset, &o_Rules, 1033, &n_Start, &n_End), so.b_Found)
      << so.qccz_Rtf << " " << so.n_Offset;
    EXPECT_EQ(n_Start, so.n_Start) << so.qccz_Rtf << " " << so.n_Offset;
    EXPECT_EQ(n_End, so.n_End) << so.qccz_Rtf << " " << so.n_Offset;
  }
  EXPECT_FALSE(pco_Errors()->b_IsPending());
}

TEST(TextActorsSentenceTest, ResizeFindsTheNeighbouringEnd)
{
  const CT_RTF_Segmentator o_Rules(1033);
  const CT_CString o_Rtf("One two. Three four. Five six.");  // ends at 8, 20, 30
  const struct
  {
    int i_Direction;
    unsigned n_Offset, n_Result;
  } aso[] = {
    {0, 17, 17},                                         // not parsed
    {1, 0, 8},   {1, 8, 20},   {1, 10, 20}, {1, 30, 0},  // no end after the last
    {1, 35, 0},                                          // nor beyond the text
    {-1, 20, 8}, {-1, 21, 20}, {-1, 8, 0},               // none before the first
  };
  for (const auto& so : aso)
    EXPECT_EQ(CT_TextActors::sn_ResizeSegment(so.i_Direction, &o_Rtf, so.n_Offset, &o_Rules, 1033), so.n_Result)
      << so.i_Direction << " " << so.n_Offset;
  const CT_CString o_Bad("{\\rtf1 {\\bin5 x}");
  EXPECT_EQ(CT_TextActors::sn_ResizeSegment(0, &o_Bad, 17, &o_Rules, 1033), 17u);
}
