// Coarse segmentation on texts built in memory: the markers of a text read
// into source, target, sub-segment and virgin segments, the errors with the
// place of their « or », and the segment that holds an item.
#include "Foundation/Text/RTF/Segment/BuildCoarse.h"
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/tests/CoarseLayout.h"
#include "Foundation/Text/RTF/Model/Trace.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using coarse_layout::o_Describe;
using coarse_layout::v_Build;

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

constexpr auto es_None = CT_RTF_CoarseSegment::es_None;
constexpr auto es_Source = CT_RTF_CoarseSegment::es_Source;
constexpr auto es_Target = CT_RTF_CoarseSegment::es_Target;

struct st_Built
{
  std::string o_Text;
  unsigned n_Error = 0;
};

// Builds the layout, segments it with a bold error formatting and gives
// the description and the error code (cleared).
st_Built so_Build(const std::string& o_Layout, CT_RTF_CoarseSegment::et_Type eo_StartType = es_None, int i_First = 1,
                  int i_Last = 0)
{
  o_Errors.v_ClearError();
  CT_RTF_Text o_Text;
  v_Build(&o_Text, o_Layout);
  CT_RTF_Formatting o_Bold;
  o_Bold.n_TakeItem(CT_RTF_Control::sh_GetControl("b"), 1, nullptr);
  CT_RTF_BuildCoarseSegments(&o_Bold, &o_Text, eo_StartType, i_First, i_Last);
  st_Built so{o_Describe(o_Text), o_Errors.b_IsPending() ? o_Errors.n_GetErrorCode() : 0};
  o_Errors.v_ClearError();
  return so;
}

// The main segment of the type (the first in mark order); null when none.
CT_RTF_CoarseSegment* pco_Main(const CT_RTF_Text& o_Text, CT_RTF_CoarseSegment::et_Type eo_Type)
{
  for (CT_RTF_Mark* pco = o_Text.pco_OfGetMark(1, nullptr); pco; pco = o_Text.pco_OfGetMark(1, pco))
    if (CT_RTF_CoarseSegment* pco_Segment = CT_RTF_CoarseSegment::spco_OfPosition(pco->pco_InGetPosition(1)))
      if (pco_Segment->eo_GetType() == eo_Type && pco_Segment->n_GetNumber() == 0)
        return pco_Segment;
  return nullptr;
}

std::string o_Name(const CT_RTF_CoarseSegment* pcco)
{
  if (!pcco)
    return "null";
  return CT_RTF_CoarseSegment::sqccz_GetTypeName(pcco->eo_GetType()) + std::to_string(pcco->n_GetNumber());
}
}  // namespace

// Document texts (start type 0, range 1..0, so a bare item "$" bounds the
// scan and stays).
TEST(CoarseSegmentBuild, DocumentMarkersToSegments)
{
  const struct
  {
    const char* qccz_Layout;
    const char* qccz_Expected;
    unsigned n_Error;
  } aso_Cases[] = {
    // No marker: one virgin segment per stretch of non-unit items.
    {"Hallo", "(v|Hallo|v)|$", 0},
    {"^|a|^|b", "^|(v|a|^|b|v)|$", 0},
    {"", "(v|\"\"|v)|$", 0},
    // One TU in one string, and in the writers' layout: every marker in an
    // item of its own, hidden.
    {"{0>Hallo<}87{>Hello<0}", "(s=87|Hallo|s)|(t|Hello|t)|$", 0},
    {"^|{0>/v|Hallo/v|<}87{>/v|Hello|<0}/v", "^|(s=87|Hallo/v|s)|(t|Hello|t)|$", 0},
    {"x {0>a<}5{>b<0} y", "(v|x |v)|(s=5|a|s)|(t|b|t)|(v| y|v)|$", 0},
    {"{0>a<}1{>b<0}{0>c<}2{>d<0}", "(s=1|a|s)|(t|b|t)|(s=2|c|s)|(t|d|t)|$", 0},
    {"{0><}0{><0}", "(s=0|s)|(t|t)|$", 0},
    // Numbers: leading zeros, sub-segment 7, value 100, the largest value.
    {"{00>a<}080{>b<00}", "(s=80|a|s)|(t|b|t)|$", 0},
    {"{0>a{007>b<7}c<}100{>d<0}", "(s=100|a|(s7|b|s7)|c|s)|(t|d|t)|$", 0},
    {"{0>a<}4294967295{>b{4294967295>c<4294967295}<0}", "(s=4294967295|a|s)|(t|b|(t4294967295|c|t4294967295)|t)|$", 0},
    {"{0>{1>a<1}{2>b<2}<}9{>{1>c<1}<0}", "(s=9|(s1|a|s1)|(s2|b|s2)|s)|(t|(t1|c|t1)|t)|$", 0},
    // A number past 32 bits makes no marker: its characters stay text.
    {"{4294967296>x", "(v|{4294967296>x|v)|$", 0},
    {"{0>a<}4294967376{>b<0}", "{0>a<}4294967376{>b|«/b|<0}|$", 33206},
    // Near misses are text; the scan goes on at the character that broke
    // the marker.
    {"{{0>a<}1{>b<0}", "(v|{|v)|(s=1|a|s)|(t|b|t)|$", 0},
    {"<{0>a<}1{>b<0}", "(v|<|v)|(s=1|a|s)|(t|b|t)|$", 0},
    {"{x> <> <}{> {0x} <}5{0>", "(v|{x> <> <}{> {0x} <}5{0>|v)|$", 0},
    // Errors, each with the place of its mark (in the error formatting).
    {"x{1>y", "x|«/b|{1>y|$", 33203},
    {"a<}5{>b", "a|«/b|<}5{>b|$", 33203},
    {"a<0}", "a|«/b|<0}|$", 33203},
    {"{0>a{1>b{2>c", "{0>a{1>b|«/b|{2>c|$", 33204},
    {"{0>a{1>b<2}c", "{0>a{1>b|«/b|<2}c|$", 33202},
    {"<1}", "«/b|<1}|$", 33202},
    {"{0>a{0>b", "{0>a|«/b|{0>b|$", 33205},
    {"{0>a<0}", "{0>a|«/b|<0}|$", 33206},
    {"{0>a", "{0>|»/b|a|$", 33206},
    {"{0>a{1>b<1}c", "{0>|»/b|a{1>b<1}c|$", 33206},
    {"{0>a<}5{>b", "{0>a<}5{>|»/b|b|$", 33201},
    // An open sub-segment at the end comes before 33206 and 33201.
    {"{0>a{1>b", "{0>a{1>|»/b|b|$", 33200},
    {"{0>a<}5{>b{1>c", "{0>a<}5{>b{1>|»/b|c|$", 33200},
    // A sub-segment crosses neither the delimiter nor the TU's end.
    {"{0>a{1>b<}5{>c<1}<0}", "{0>a{1>|»/b|b<}5{>c<1}<0}|$", 33200},
    {"{0>a<}5{>b{1>c<0}", "{0>a<}5{>b{1>|»/b|c<0}|$", 33200},
    // A second delimiter in one TU.
    {"{0>a<}5{>b<}6{>c<0}", "{0>a<}5{>b|«/b|<}6{>c<0}|$", 33201},
    // TUs finished before an error keep their segments; nothing is virgin.
    {"{0>a<}5{>b<0}x{2>", "(s=5|a|s)|(t|b|t)|x|«/b|{2>|$", 33203},
  };
  for (const auto& so : aso_Cases)
  {
    const st_Built so_Result = so_Build(so.qccz_Layout);
    EXPECT_EQ(so_Result.o_Text, so.qccz_Expected) << so.qccz_Layout;
    EXPECT_EQ(so_Result.n_Error, so.n_Error) << so.qccz_Layout;
  }
}

// Markers are read by their characters across items; positions between
// them are passed over, and lone positions (a cursor) that stood right
// before a marker fall inside the segment that marker bounds.
TEST(CoarseSegmentBuild, MarkersAcrossItemsAndPositions)
{
  const struct
  {
    const char* qccz_Layout;
    const char* qccz_Expected;
  } aso_Cases[] = {
    {"{/b|0/i|>/v|a|<}/v|8|7{>|b|<|0|}", "(s=87|a|s)|(t|b|t)|$"},
    {"x{|0|>y<}1{>z<0}", "(v|x|v)|(s=1|y|s)|(t|z|t)|$"},
    {"{0|@|>a<}5{>b<0}", "(s=5|@|a|s)|(t|b|t)|$"},
    {"{0>a<}5|@|{>b<0}", "(s=5|a|s)|(t|@|b|t)|$"},
    {"{0>a<}1{>|\"\"|b<0}", "(s=1|a|s)|(t|\"\"|b|t)|$"},
    // A cursor right before a marker falls inside the segment the marker
    // bounds: after a start position, inside the target at the delimiter,
    // before an end position (a cursor at the very end of a typed target
    // is still in it).
    {"x|@|{0>a<}1{>b<0}", "(v|x|v)|(s=1|@|a|s)|(t|b|t)|$"},
    {"{0>a|@|<}1{>b<0}", "(s=1|a|s)|(t|@|b|t)|$"},
    {"{0>a<}1{>b|@|<0}", "(s=1|a|s)|(t|b|@|t)|$"},
    {"{0>a<}1{>|@|<0}", "(s=1|a|s)|(t|@|t)|$"},
    {"{0>a{1>b|@|<1}c<}1{>d<0}", "(s=1|a|(s1|b|@|s1)|c|s)|(t|d|t)|$"},
    {"{0>a<}1{>b<0}|@|c", "(s=1|a|s)|(t|b|t)|(v|@|c|v)|$"},
    // A group, a control item or a special character breaks a marker.
    {"{0|#fldrslt|>a", "(v|{0|#fldrslt|>a|v)|$"},
    {"{|[pard]|0>a", "(v|{|[pard]|0>a|v)|$"},
    {"{0|~Tab|>a", "(v|{0|~Tab|>a|v)|$"},
    // Groups are items of the segments; their content is not read.
    {"{0>a|#footnote|b<}1{>c<0}", "(s=1|a|#footnote|b|s)|(t|c|t)|$"},
  };
  for (const auto& so : aso_Cases)
  {
    const st_Built so_Result = so_Build(so.qccz_Layout);
    EXPECT_EQ(so_Result.o_Text, so.qccz_Expected) << so.qccz_Layout;
    EXPECT_EQ(so_Result.n_Error, 0u) << so.qccz_Layout;
  }
}

// Texts that are one side of a TU, and ranges of a document.
TEST(CoarseSegmentBuild, StartTypesAndRanges)
{
  const struct
  {
    const char* qccz_Layout;
    CT_RTF_CoarseSegment::et_Type eo_StartType;
    int i_First;
    int i_Last;
    const char* qccz_Expected;
    unsigned n_Error;
  } aso_Cases[] = {
    {"a{1>b<1}c", es_Source, 1, -1, "(s=0|a|(s1|b|s1)|c|s)", 0},
    {"^|x{2>y<2}{3>z<3}", es_Target, 1, -1, "^|(t|x|(t2|y|t2)|(t3|z|t3)|t)", 0},
    {"", es_Source, 1, -1, "(s=0|\"\"|s)", 0},
    {"a{0>b", es_Source, 1, -1, "(s=0|a|«/b|{0>b|s)", 33205},
    {"a<}5{>b", es_Source, 1, -1, "(s=0|a|«/b|<}5{>b|s)", 33203},
    {"a<0}b", es_Target, 1, -1, "(t|a|«/b|<0}b|t)", 33203},
    {"a{1>b", es_Source, 1, -1, "(s=0|a{1>|»/b|b|s)", 33200},
    // The bound: an item of the text, or a bare item appended.
    {"a{1>b<1}", es_Source, 1, 0, "(s=0|a|(s1|b|s1)|s)|$", 0},
    {"x|{0>a<}1{>b<0}|y", es_None, 2, -1, "x|(s=1|a|s)|(t|b|t)|y", 0},
    {"x|y|z", es_None, 2, -1, "x|(v|y|v)|z", 0},
    {"x|y|{0>", es_None, 1, -1, "(v|x|y|v)|{0>", 0},
    {"x|y", es_None, 2, 1, "x|y", 0},
    // A cursor before the range stays before it.
    {"@|{0>a<}1{>b<0}", es_None, 2, 0, "@|(s=1|a|s)|(t|b|t)|$", 0},
  };
  for (const auto& so : aso_Cases)
  {
    const st_Built so_Result = so_Build(so.qccz_Layout, so.eo_StartType, so.i_First, so.i_Last);
    EXPECT_EQ(so_Result.o_Text, so.qccz_Expected) << so.qccz_Layout;
    EXPECT_EQ(so_Result.n_Error, so.n_Error) << so.qccz_Layout;
  }
}

TEST(CoarseSegmentBuild, ErrorTextsAndMarksWithoutFormatting)
{
  o_Errors.v_ClearError();
  CT_RTF_Text o_Text;
  v_Build(&o_Text, "{0>a");
  CT_RTF_BuildCoarseSegments(nullptr, &o_Text, es_None, 1, 0);
  ASSERT_TRUE(o_Errors.b_IsPending());
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 33206u);
  EXPECT_EQ(std::u16string(o_Errors.pso_GetError()->o_Text), u"Source/target delimiter not found");
  EXPECT_FALSE(o_Errors.pso_GetError()->ao_Locations.empty());
  EXPECT_EQ(o_Describe(o_Text), "{0>|»|a|$");
  o_Errors.v_ClearError();

  // An error pending on entry: the text is left as it was.
  o_Errors.v_SetErrorText(1, u"earlier");
  CT_RTF_Text o_Other;
  v_Build(&o_Other, "{1>a");
  CT_RTF_BuildCoarseSegments(nullptr, &o_Other, es_Source, 1, 0);
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 1u);
  EXPECT_EQ(o_Describe(o_Other), "{1>a");
  o_Errors.v_ClearError();

  const char16_t* aqcuz_Texts[] = {
    CT_RTF_BuildCoarseSegments::sauz_NoEndOfSubsegment,      CT_RTF_BuildCoarseSegments::sauz_NoEndOfMainsegment,
    CT_RTF_BuildCoarseSegments::sauz_NoStartOfSubsegment,    CT_RTF_BuildCoarseSegments::sauz_NoStartOfMainsegment,
    CT_RTF_BuildCoarseSegments::sauz_SubsegmentAlreadyOpen,  CT_RTF_BuildCoarseSegments::sauz_MainsegmentAlreadyOpen,
    CT_RTF_BuildCoarseSegments::sauz_NoSourceTargetDelimiter};
  const char16_t* aqcuz_Expected[] = {u"End of subsegment not found",      u"End of mainsegment not found",
                                      u"Start of subsegment not found",    u"Start of mainsegment not found",
                                      u"Subsegment already open",          u"Mainsegment already open",
                                      u"Source/target delimiter not found"};
  for (size_t n = 0; n < std::size(aqcuz_Texts); ++n)
    EXPECT_EQ(std::u16string(aqcuz_Texts[n]), aqcuz_Expected[n]);
}

// The segment that holds an item, and the sub-segments of a main segment.
TEST(CoarseSegmentFind, SegmentOfAnItem)
{
  o_Errors.v_ClearError();
  CT_RTF_Text o_Text;
  v_Build(&o_Text, "x|{0>a{1>b|@|c<1}d<}5{>e|@|f<0}|^|g");
  CT_RTF_BuildCoarseSegments(nullptr, &o_Text, es_None, 1, 0);
  ASSERT_FALSE(o_Errors.b_IsPending());
  ASSERT_EQ(o_Describe(o_Text), "(v|x|v)|(s=5|a|(s1|b|@|c|s1)|d|s)|(t|e|@|f|t)|^|(v|g|v)|$");

  const struct
  {
    const char* qccz_Item;
    unsigned n_Occurrence;  // of the description, 1-based
    const char* qccz_Segment;
  } aso_Cases[] = {
    {"x", 1, "virgin0"},
    {"a", 1, "source0"},
    {"b", 1, "source1"},
    {"@", 1, "source1"},
    {"d", 1, "source0"},
    {"e", 1, "target0"},
    {"@", 2, "target0"},
    {"f", 1, "target0"},
    {"g", 1, "virgin0"},
    // Between a target's end and the next start: none.
    {"^", 1, "null"},
    // A sub-segment's positions belong to the main segment around it; a
    // main segment's own positions to none.
    {"(s1", 1, "source0"},
    {"s1)", 1, "source0"},
    {"(s=5", 1, "null"},
    {"t)", 1, "null"},
  };
  for (const auto& so : aso_Cases)
  {
    CT_RTF_Item* pco = nullptr;
    for (unsigned n = 1, k = 0; n <= o_Text.n_GetItems() && !pco; ++n)
    {
      CT_RTF_Text o_One;
      CT_RTF_Item* pco_Item = o_Text.pco_AtGetItem(n);
      const auto* pcco_Position =
        static_cast<const CT_RTF_Position*>(pco_Item->vpv_IsA(CT_RTF_Position::spcco_GetType()));
      const std::string o =
        pcco_Position ? coarse_layout::o_DescribePosition(pcco_Position)
                      : (o_One.v_InCopyItems(0, static_cast<int>(n), static_cast<int>(n), &o_Text), o_Describe(o_One));
      if (o == so.qccz_Item && ++k == so.n_Occurrence)
        pco = pco_Item;
    }
    ASSERT_NE(pco, nullptr) << so.qccz_Item;
    EXPECT_EQ(o_Name(CT_RTF_CoarseSegment::spco_GetCoarseSegment(pco)), so.qccz_Segment)
      << so.qccz_Item << " #" << so.n_Occurrence;
  }
  EXPECT_EQ(CT_RTF_CoarseSegment::spco_GetCoarseSegment(nullptr), nullptr);
  CT_RTF_StringItem o_Free;
  EXPECT_EQ(CT_RTF_CoarseSegment::spco_GetCoarseSegment(&o_Free), nullptr);

  // The nearest coarse position at an index or before it.
  EXPECT_EQ(o_Name(CT_RTF_CoarseSegment::spco_GetSubSegment(&o_Text, 1)), "virgin0");
  EXPECT_EQ(o_Name(CT_RTF_CoarseSegment::spco_GetSubSegment(&o_Text, 7)), "source1");
  EXPECT_EQ(o_Name(CT_RTF_CoarseSegment::spco_GetSubSegment(&o_Text, 9)), "source1");
  EXPECT_EQ(o_Name(CT_RTF_CoarseSegment::spco_GetSubSegment(&o_Text, 100)), "virgin0");
  EXPECT_EQ(CT_RTF_CoarseSegment::spco_GetSubSegment(&o_Text, 0), nullptr);
}

TEST(CoarseSegmentFind, SubSegmentsAndTheirTextItems)
{
  o_Errors.v_ClearError();
  CT_RTF_Text o_Text;
  v_Build(&o_Text, "{0>a{1>|N|<1}b{2>|@|I|@|<2}{3>c<3}{4>|^|N|<4}{5>|N|x<5}<}5{>d{1>|C|<1}<0}");
  // The placeholders become a footnote, an index entry, a contents entry.
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
  {
    const auto* pcco =
      static_cast<const CT_RTF_StringItem*>(o_Text.pco_AtGetItem(n)->vpv_IsA(CT_RTF_StringItem::spcco_GetType()));
    if (!pcco)
      continue;
    const std::u16string_view o = pcco->pco_GetString()->o_GetText();
    CT_RTF_Item* pco_Group = o == u"N"   ? static_cast<CT_RTF_Item*>(new CT_RTF_Note)
                             : o == u"I" ? static_cast<CT_RTF_Item*>(new CT_RTF_IndexEntry)
                             : o == u"C" ? static_cast<CT_RTF_Item*>(new CT_RTF_ContentsEntry)
                                         : nullptr;
    if (pco_Group)
    {
      delete o_Text.pco_InGiveItem(static_cast<int>(n));
      o_Text.v_InTakeItem(static_cast<int>(n), pco_Group);
    }
  }
  CT_RTF_BuildCoarseSegments(nullptr, &o_Text, es_None, 1, 0);
  ASSERT_FALSE(o_Errors.b_IsPending());

  CT_RTF_CoarseSegment* pco_Source = pco_Main(o_Text, es_Source);
  ASSERT_NE(pco_Source, nullptr);
  EXPECT_EQ(pco_Source->n_GetSubSegments(), 5u);
  EXPECT_EQ(o_Name(pco_Source->pco_GetSubSegmentAt(3)), "source3");
  EXPECT_EQ(pco_Source->pco_GetSubSegmentAt(6), nullptr) << "the target is no sub-segment of the source";
  EXPECT_EQ(pco_Source->pco_GetSubSegmentAt(0), nullptr);
  EXPECT_EQ(o_Name(pco_Source->pco_GetSubSegment(2)), "source2");
  EXPECT_EQ(pco_Source->pco_GetSubSegment(6), nullptr);

  // One group alone (positions and unit groups before it allowed), else none.
  EXPECT_NE(pco_Source->pco_GetSubSegmentTextItem(1), nullptr);
  EXPECT_TRUE(pco_Source->pco_GetSubSegmentTextItem(1)->vpv_IsA(CT_RTF_Note::spcco_GetType()));
  EXPECT_TRUE(pco_Source->pco_GetSubSegmentTextItemAt(2)->vpv_IsA(CT_RTF_IndexEntry::spcco_GetType()));
  EXPECT_EQ(pco_Source->pco_GetSubSegmentTextItem(3), nullptr) << "text";
  EXPECT_NE(pco_Source->pco_GetSubSegmentTextItem(4), nullptr) << "a paragraph marker before the note";
  EXPECT_EQ(pco_Source->pco_GetSubSegmentTextItem(5), nullptr) << "text after the note";
  EXPECT_EQ(pco_Source->pco_GetSubSegmentTextItem(9), nullptr);
  EXPECT_EQ(pco_Source->pco_GetSubSegmentTextItem(), nullptr);

  CT_RTF_CoarseSegment* pco_Target = pco_Main(o_Text, es_Target);
  ASSERT_NE(pco_Target, nullptr);
  EXPECT_EQ(pco_Target->n_GetSubSegments(), 1u);
  EXPECT_TRUE(pco_Target->pco_GetSubSegmentTextItem(1)->vpv_IsA(CT_RTF_ContentsEntry::spcco_GetType()));
}

// Copies of a segmented text keep their segments; a reset segment is empty.
TEST(CoarseSegmentFind, CopiesAndResets)
{
  o_Errors.v_ClearError();
  CT_RTF_Text o_Text;
  v_Build(&o_Text, "{0>a{1>b<1}<}42{>c<0}");
  CT_RTF_BuildCoarseSegments(nullptr, &o_Text, es_None, 1, 0);
  const std::unique_ptr<CT_RTF_Text> po_Copy(o_Text.pco_Copy());
  EXPECT_EQ(o_Describe(*po_Copy), "(s=42|a|(s1|b|s1)|s)|(t|c|t)|$");
  EXPECT_TRUE(po_Copy->b_IsSimilar(&o_Text, CT_RTF_Text::es_CompareAll));

  CT_RTF_CoarseSegment* pco_Source = pco_Main(o_Text, es_Source);
  ASSERT_NE(pco_Source, nullptr);
  pco_Source->pco_GetFormatting()->n_TakeItem(CT_RTF_Control::sh_GetControl("i"), 1, nullptr);
  const std::unique_ptr<CT_RTF_Mark> po_Mark(pco_Source->vpco_Copy());
  auto* pco_Copy = static_cast<CT_RTF_CoarseSegment*>(po_Mark->vpv_IsA(CT_RTF_CoarseSegment::spcco_GetType()));
  ASSERT_NE(pco_Copy, nullptr);
  EXPECT_EQ(pco_Copy->n_GetPositions(), 0u);
  EXPECT_EQ(pco_Copy->n_GetMaxPositions(), 2u);
  EXPECT_EQ(pco_Copy->n_GetSimilarity(), 42u);
  EXPECT_EQ(pco_Copy->pco_GetFormatting()->pcco_GetControls()->n_GetItems(), 1u);
  pco_Copy->vv_Set();
  EXPECT_EQ(o_Name(pco_Copy), "none0");
  EXPECT_EQ(pco_Copy->n_GetSimilarity(), 0u);
  EXPECT_EQ(pco_Copy->pco_GetFormatting()->pcco_GetControls()->n_GetItems(), 0u);
}

// The trace of a segmented text: each position with its segment.
TEST(CoarseSegmentFind, TracePrintsTypeNumberAndSimilarity)
{
  o_Errors.v_ClearError();
  CT_RTF_Text o_Text;
  v_Build(&o_Text, "{0>a{2>b<2}<}87{>c<0}");
  CT_RTF_BuildCoarseSegments(nullptr, &o_Text, es_None, 1, 0);
  pco_Main(o_Text, es_Target)->pco_GetFormatting()->n_TakeItem(CT_RTF_Control::sh_GetControl("b"), 1, nullptr);
  char* qc_Memory = nullptr;
  size_t n_Memory = 0;
  CT_RTF_Out::sv_Init(open_memstream(&qc_Memory, &n_Memory));
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
    if (const CT_RTF_Mark* pcco = CT_RTF_CoarseSegment::spco_OfPosition(
          static_cast<const CT_RTF_Position*>(o_Text.pco_AtGetItem(n)->vpv_IsA(CT_RTF_Position::spcco_GetType()))))
      if (pcco->n_InGetPosition(1) == n)
        pcco->vv_Print();
  CT_RTF_Out::sv_Exit();
  const std::string o(qc_Memory, n_Memory);
  free(qc_Memory);
  EXPECT_EQ(o, "<mark:1:6><coarse:source:0(87)> <mark:3:5><coarse:source:2(0)> <mark:7:9><coarse:target:0(0)> \\b ");
}
