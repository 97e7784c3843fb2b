// The items a fine segmentation leaves: where string items are split, where
// the pieces' positions stand, which item the cursor names afterwards and
// which piece the build answers. The expected layouts are those of the
// segmentation that split string items one piece at a time.
#include "Foundation/Text/tests/FineSegmentFixture.h"
#include "Foundation/Text/RTF/Contexts/TextContext.h"
#include "Foundation/Text/tests/ItemLayout.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <gtest/gtest.h>

namespace
{
struct st_Built
{
  std::string o_Layout;  // the text after the build, in layout form
  int i_Result = 0;      // the answer's place among the pieces (from 1), 0 none
  int i_Cursor = 0;      // the cursor item's index after the build, 0 none
};

// Appends a paragraph marker, the virgin segment's start, the layout's
// items and its end; answers the segment.
CT_RTF_CoarseSegment* pco_Paragraph(CT_RTF_Text* pco_Text, const std::string& o_Items)
{
  pco_Text->v_InTakeItem(0, new CT_RTF_Paragraph);
  auto* pco_Virgin = new CT_RTF_CoarseSegment;
  pco_Virgin->v_SetType(CT_RTF_CoarseSegment::es_Virgin);
  for (unsigned n_Slot = 1; n_Slot <= 2; ++n_Slot)
  {
    if (n_Slot == 2)
      item_layout::v_Build(pco_Text, o_Items);
    auto* pco = new CT_RTF_Position;
    pco_Text->v_InTakeItem(0, pco);
    pco_Virgin->v_AtTakePosition(n_Slot, pco);
  }
  return pco_Virgin;
}

// The paragraph of the layout's items, built with the standard stops; the
// cursor is the item at index n_Cursor (0: none) before the build.
st_Built so_Build(const std::string& o_Items, unsigned n_Cursor)
{
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  CT_RTF_Text o_Text;
  CT_RTF_CoarseSegment* pco_Virgin = pco_Paragraph(&o_Text, o_Items);
  CT_RTF_Item* pco_Cursor = n_Cursor ? o_Text.pco_AtGetItem(n_Cursor) : nullptr;
  const CT_UString o_Stops(u".\t:?!\n");
  CT_RTF_BuildFineSegments o_Build;
  o_Build.v_SetStopCharacters(&o_Stops);
  const CT_RTF_FineSegment* pcco_Result = o_Build.pco_Build(&o_Text, pco_Cursor, pco_Virgin);
  st_Built so;
  so.o_Layout = item_layout::o_Describe(o_Text);
  int i_Place = 0;
  for (CT_RTF_Mark* pco = o_Text.pco_OfGetMark(1, nullptr); pco; pco = o_Text.pco_OfGetMark(1, pco))
  {
    if (!pco_IsA<CT_RTF_FineSegment>(pco))
      continue;
    ++i_Place;
    if (pco == pcco_Result)
      so.i_Result = i_Place;
  }
  so.i_Cursor = pco_Cursor ? static_cast<int>(pco_Cursor->n_GetTextItem()) : 0;
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  return so;
}
}  // namespace

TEST(FineSegmentLayout, SplitsPositionsCursorAndAnswer)
{
  const struct
  {
    const char* qccz_Case;
    std::string o_Items;
    unsigned n_Cursor;
    st_Built so_Expected;
  } aso[] = {
    {"sentences in one string, no cursor",
     "One. Two three.  Four?\tFive",
     0,
     {"^|@A1|@B1|One.|@B2| |@C1|Two three.|@C2|  |@D1|Four?|@D2|\t|@E1|Five|@E2|@F1|@F2|@A2", 0, 0}},
    {"the cursor on the string that is split",
     "One. Two. Three",
     3,
     {"^|@A1|@B1|One.|@B2| |@C1|Two.|@C2| |@D1|Three|@D2|@E1|@E2|@A2", 1, 4}},
    {"the cursor on a later string",
     "Alpha one. Al/b|pha two. Beta|. Gamma",
     4,
     {"^|@A1|@B1|Alpha one./b|@B2| /b|@C1|Al/b|pha two.|@C2| |@D1|Beta|.|@D2| |@E1|Gamma|@E2|@F1|@F2|@A2", 2, 9}},
    {"a plain cursor position inside a string's pieces",
     "Hello there. |@|World. Bye",
     4,
     {"^|@A1|@B1|Hello there.|@B2| |@C1|@|World.|@C2| |@D1|Bye|@D2|@E1|@E2|@A2", 2, 8}},
    {"special items, a group and white space at the ends",
     "  Lead. |<Tab>|Mid|{pict}|  Tail.  ",
     0,
     {"^|@A1|  |@B1|Lead.|@B2| |<Tab>|@C1|Mid|@C2|@D1|{pict}|@D2|  |@E1|Tail.|@E2|  |@F1|@F2|@A2", 0, 0}},
    {"a piece across strings of other formatting",
     "Bold start /b|and plain end. Next/i|. Last",
     3,
     {"^|@A1|@B1|Bold start /b|and plain end./i|@B2| /i|@C1|Next/i|.|@C2| |@D1|Last|@D2|@E1|@E2|@A2", 1, 4}},
    {"a sure stop and abbreviations",
     "A page\nnew. U. S. Army e.g. this",
     3,
     {"^|@A1|@B1|A page\n|@B2|@C1|new.|@C2| |@D1|U.|@D2| |@E1|S.|@E2| |@F1|Army e.g.|@F2| |@G1|this|@G2|@H1|@H2|@A2", 1,
      4}},
  };
  for (const auto& so : aso)
  {
    SCOPED_TRACE(so.qccz_Case);
    const st_Built so_Built = so_Build(so.o_Items, so.n_Cursor);
    EXPECT_EQ(so_Built.o_Layout, so.so_Expected.o_Layout);
    EXPECT_EQ(so_Built.i_Result, so.so_Expected.i_Result);
    EXPECT_EQ(so_Built.i_Cursor, so.so_Expected.i_Cursor);
  }
}

// A long paragraph in one string comes out as the same paragraph built of
// one string per piece and its white space.
TEST(FineSegmentLayout, LongStringAsItsPiecesWritten)
{
  std::string o_Items;
  std::string o_Expected = "^|@A1";
  char c_Mark = 'B';
  for (unsigned n = 0; n < 20; ++n)
  {
    const std::string o_Sentence = "Sentence " + std::to_string(n) + (n % 3 ? "." : "?");
    o_Items += o_Sentence + (n % 4 == 3 ? "\t" : " ");
    o_Expected += std::string("|@") + c_Mark + "1|" + o_Sentence + "|@" + c_Mark + "2|" + (n % 4 == 3 ? "\t" : " ");
    ++c_Mark;
  }
  const st_Built so = so_Build(o_Items, 3);
  EXPECT_EQ(so.o_Layout.substr(0, o_Expected.size()), o_Expected);
  EXPECT_EQ(so.i_Result, 1);
  EXPECT_EQ(so.i_Cursor, 4);
}

namespace
{
// The characters of the text's string items, in order.
std::u16string o_Strings(const CT_RTF_Text& o_Text)
{
  std::u16string o;
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
    if (const auto* pcco = pco_IsA<const CT_RTF_StringItem>(o_Text.pco_AtGetItem(n)))
      o += pcco->pco_GetString()->o_GetText();
  return o;
}
}  // namespace

// A null from the memory manager at any request of the build (a piece, a
// position, a split string) is error 8: the build answers null, the pieces
// built so far stay, and the text stays valid with every character in its
// place.
TEST(FineSegmentLayout, NullFromTheMemoryManagerIsErrorEight)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  bool b_Whole = false;
  for (unsigned n_Budget = 0; n_Budget < 100 && !b_Whole; ++n_Budget)
  {
    SCOPED_TRACE(n_Budget);
    pco_Errors->v_ClearError();
    CT_RTF_Text o_Text;
    o_Text.v_InTakeItem(0, new CT_RTF_Paragraph);
    CT_RTF_CoarseSegment* pco_Virgin = pco_Paragraph(&o_Text, "  One. Two/b| three.|@|<Tab>|Four|{pict}|Five?  Six");
    const std::u16string o_Before = o_Strings(o_Text);
    const CT_UString o_Stops(u".\t:?!\n");
    CT_RTF_BuildFineSegments o_Build;
    o_Build.v_SetStopCharacters(&o_Stops);
    o_Build.TESTING_ONLY_v_SetAllocations(n_Budget);
    const CT_RTF_FineSegment* pcco = o_Build.pco_Build(&o_Text, o_Text.pco_AtGetItem(6), pco_Virgin);
    EXPECT_TRUE(o_Text.b_IsValid());
    EXPECT_EQ(rtf_read_test::o_Utf8(o_Strings(o_Text)), rtf_read_test::o_Utf8(o_Before));
    b_Whole = !pco_Errors->b_IsPending();
    if (b_Whole)
      EXPECT_NE(pcco, nullptr) << "the budget sufficed: the build is whole";
    else
    {
      EXPECT_EQ(pco_Errors->n_GetErrorCode(), 8u);
      EXPECT_EQ(pcco, nullptr);
    }
  }
  EXPECT_TRUE(b_Whole);
  pco_Errors->v_ClearError();
}

// The paragraph bound: characters, and places where a sentence may end
// (stop characters, tabs, items that are no text; paragraph markers and
// positions are not counted).
TEST(ParagraphBound, CountsUpToTheBound)
{
  constexpr unsigned n_Characters = CT_TextContext::sn_MaxParagraphCharacters;
  constexpr unsigned n_Ends = CT_TextContext::sn_MaxParagraphEnds;
  const struct
  {
    const char* qccz_Case;
    std::u16string o_String;
    unsigned n_Groups;
    const char* qccz_Refused;  // null: within the bound
  } aso[] = {
    {"characters at the bound", std::u16string(n_Characters, u'a'), 0, nullptr},
    {"a character past it", std::u16string(n_Characters + 1, u'a'), 0,
     "paragraph too long: more than 1048576 characters"},
    {"stops at the bound", std::u16string(n_Ends, u'.'), 0, nullptr},
    {"a stop past it", std::u16string(n_Ends, u'?') + u":", 0,
     "paragraph too long: more than 8192 places where a sentence may end"},
    {"tabs and groups count", std::u16string(n_Ends - 1, u'\t'), 2,
     "paragraph too long: more than 8192 places where a sentence may end"},
    {"other characters do not", std::u16string(n_Ends * 4, u';'), 1, nullptr},
  };
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  const CT_UString o_Stops(u".\t:?!\n");
  for (const auto& so : aso)
  {
    SCOPED_TRACE(so.qccz_Case);
    pco_Errors->v_ClearError();
    CT_RTF_Text o_Text;
    o_Text.v_InTakeItem(0, new CT_RTF_Paragraph);
    o_Text.v_InTakeItem(0, new CT_RTF_Position);
    auto* pco_String = new CT_RTF_StringItem;
    pco_String->pco_GetString()->v_Set(so.o_String.c_str(), so.o_String.size());
    o_Text.v_InTakeItem(0, pco_String);
    for (unsigned n = 0; n < so.n_Groups; ++n)
      o_Text.v_InTakeItem(0, new CT_RTF_Group);
    const bool b_Within = CT_TextContext::sb_CheckParagraphSize(&o_Text, 1, o_Text.n_GetItems() + 1, &o_Stops);
    EXPECT_EQ(b_Within, so.qccz_Refused == nullptr);
    if (so.qccz_Refused)
    {
      EXPECT_EQ(pco_Errors->n_GetErrorCode(), CT_TextContext::sn_ParagraphTooLong);
      EXPECT_EQ(rtf_read_test::o_Utf8(pco_Errors->qcuz_GetErrorMessage()), so.qccz_Refused);
    }
    else
      EXPECT_FALSE(pco_Errors->b_IsPending());
  }
  pco_Errors->v_ClearError();
}
