/*
 * Builds small texts, edits them and checks what the edits leave behind. A text is a list of
 * items, and positions are items that can fill the numbered slots of a mark. Many tests turn a
 * layout string into a text with v_Build, edit it, and turn it back with so_Describe, so one
 * comparison covers item order, marks and slots. Others look up items, positions and marks by
 * number or from a neighbour. A text deletes the items it has taken, so what pco_InGiveItem gives
 * out is the test's to delete or hand back.
 */
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Foundation/Text/tests/TextFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace text_test;

namespace
{
// A mark class of the tests' own, to see that copies keep the class and to
// count the marks alive.
class CT_TestMark : public CT_RTF_Mark
{
  // Belongs with QLX_DEFINE_TYPE below, which names the base class; the copy test asks vpv_IsA for
  // exactly this type.
  QLX_TYPE(CT_TestMark)
public:
  explicit CT_TestMark(unsigned n_Maximum) : CT_RTF_Mark(n_Maximum) { ++sn_Alive; }
  ~CT_TestMark() override { --sn_Alive; }
  // Hands on the maximum but no positions; v_InCopyItems fills the slots of the new mark
  // afterwards. Going through the constructor keeps sn_Alive right for copies too.
  CT_RTF_Mark* vpco_Copy() const override { return new CT_TestMark(n_GetMaxPositions()); }
  // Shared by all marks of the class, so a test that counts sets it to zero first.
  static inline int sn_Alive = 0;
};

// The two texts an operation works on, made anew for each case so that no case sees the edits of
// another.
struct st_Texts
{
  CT_RTF_Text o_Text;
  CT_RTF_Text o_Other;
};

struct st_Case
{
  const char* qccz_Name;
  const char* qccz_Text;
  const char* qccz_Other;
  std::function<void(st_Texts&)> f_Operation;
  // Compared with a fresh description, in which letters are given out in order of appearance.
  // After "1 a1 3 b1 5 b2" loses items 2 and 3, the mark once written b reads as a: "1 a1 5 a2".
  const char* qccz_ExpectedText;
  const char* qccz_ExpectedOther;
};

// The tag is kept as the item's data and is the number a layout shows. Tags start at 1 here,
// because an item without data is described as 0.
CT_RTF_Item* pco_Plain(uintptr_t n)
{
  auto* pco = new CT_RTF_Item;
  pco->v_SetData(pv_Tag(n));
  return pco;
}
}  // namespace

QLX_DEFINE_TYPE(CT_TestMark, CT_RTF_Mark)

// Taking, copying, moving and deleting, each on a small text described
// before and after (TextFixture.h gives the layout form).
TEST(TextModel, EditsGiveTheExpectedLayouts)
{
  // Items count from 1, -1 is the last item and 0 stands for the place past the end. Copy and move
  // take the target, the first and last item of the range, and the source, where null means the
  // text itself. The range goes in front of the target as numbered before the edit: moving 2 to 3
  // before 5 in "1 2 3 4 5 6" gives "1 4 2 3 5 6".
  const st_Case ast_Cases[] = {
    {"take 0 appends", "1 2 3", "", [](st_Texts& o) { o.o_Text.v_InTakeItem(0, pco_Plain(9)); }, "1 2 3 9", ""},
    {"take 1 prepends", "1 2 3", "", [](st_Texts& o) { o.o_Text.v_InTakeItem(1, pco_Plain(9)); }, "9 1 2 3", ""},
    {"take -1 goes before the last", "1 2 3", "", [](st_Texts& o) { o.o_Text.v_InTakeItem(-1, pco_Plain(9)); },
     "1 2 9 3", ""},
    {"a position taken keeps list order", "1 a1 3 a2", "",
     [](st_Texts& o) { o.o_Text.v_InTakeItem(3, new CT_RTF_Position); }, "1 a1 . 3 a2", ""},
    {"give removes and renumbers", "1 2 3", "", [](st_Texts& o) { delete o.o_Text.pco_InGiveItem(2); }, "1 3", ""},
    {"copy skips a mark reaching outside", "1 2 a1 4 5 6 a2", "",
     [](st_Texts& o) { o.o_Other.v_InCopyItems(0, 2, 5, &o.o_Text); }, "1 2 a1 4 5 6 a2", "2 4 5"},
    {"copy takes a mark wholly inside", "1 2 a1 4 a2 6", "7",
     [](st_Texts& o) { o.o_Other.v_InCopyItems(1, 2, 5, &o.o_Text); }, "1 2 a1 4 a2 6", "2 a1 4 a2 7"},
    {"copy keeps slot numbers", "1 A2 3", "", [](st_Texts& o) { o.o_Other.v_InCopyItems(0, 1, -1, &o.o_Text); },
     "1 A2 3", "1 A2 3"},
    {"copy within the text makes a second mark", "1 a1 a2", "",
     [](st_Texts& o) { o.o_Text.v_InCopyItems(1, 2, 3, nullptr); }, "a1 a2 1 b1 b2", ""},
    {"copy of an empty range does nothing", "1 2", "", [](st_Texts& o) { o.o_Text.v_InCopyItems(0, 2, 1, nullptr); },
     "1 2", ""},
    {"move forward within the text", "1 2 3 4 5 6", "", [](st_Texts& o) { o.o_Text.v_InMoveItems(5, 2, 3, nullptr); },
     "1 4 2 3 5 6", ""},
    {"move backward within the text", "1 2 3 4 5 6", "", [](st_Texts& o) { o.o_Text.v_InMoveItems(1, 4, 6, nullptr); },
     "4 5 6 1 2 3", ""},
    {"move to the end", "1 2 3 4", "", [](st_Texts& o) { o.o_Text.v_InMoveItems(0, 1, 2, nullptr); }, "3 4 1 2", ""},
    {"move into its own range changes nothing", "1 2 3 4 5", "",
     [](st_Texts& o) { o.o_Text.v_InMoveItems(3, 2, 4, nullptr); }, "1 2 3 4 5", ""},
    {"move carries a whole mark across", "1 a1 3 a2 5", "",
     [](st_Texts& o) { o.o_Other.v_InMoveItems(0, 2, 4, &o.o_Text); }, "1 5", "a1 3 a2"},
    {"move leaves a position whose mark reaches outside", "1 a1 3 4 a2", "8",
     [](st_Texts& o) { o.o_Other.v_InMoveItems(1, 2, 3, &o.o_Text); }, "1 a1 4 a2", "3 8"},
    {"move carries unmarked positions", "1 . 3", "", [](st_Texts& o) { o.o_Other.v_InMoveItems(0, 2, 3, &o.o_Text); },
     "1", ". 3"},
    {"move of only staying positions does nothing", "a1 2 a2", "",
     [](st_Texts& o) { o.o_Other.v_InMoveItems(0, 1, 1, &o.o_Text); }, "a1 2 a2", ""},
    {"delete drops the only position and its mark", "1 a1 3 b1 5 b2", "",
     [](st_Texts& o) { o.o_Text.v_DeleteItemsMarks(2, 3); }, "1 a1 5 a2", ""},
    {"delete of one of two positions keeps the mark", "1 a1 3 a2", "",
     [](st_Texts& o) { o.o_Text.v_DeleteItemsMarks(2, 2); }, "1 3 a2", ""},
    {"delete with ends counted from the end", "1 2 3 4", "", [](st_Texts& o) { o.o_Text.v_DeleteItemsMarks(-2, 0); },
     "1 2", ""},
    {"refill from another text", "1 a1", "5 B1 B2", [](st_Texts& o) { o.o_Text.v_Set(&o.o_Other); }, "5 A1 A2",
     "5 A1 A2"},
  };
  // The cases also fix how marks travel. A mark goes along when its positions all lie in the
  // range; otherwise a copy skips its positions and a move leaves them behind. Moving items 2 to 3
  // of "1 a1 3 4 a2" therefore takes just the 3, since a2 is outside.
  for (const st_Case& so : ast_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    st_Texts o;
    v_Build(&o.o_Text, so.qccz_Text);
    v_Build(&o.o_Other, so.qccz_Other);
    so.f_Operation(o);
    EXPECT_EQ(so_Describe(o.o_Text), so.qccz_ExpectedText);
    // The second text is compared in every case, so a copy that changed its source or a move that
    // left items behind would show.
    EXPECT_EQ(so_Describe(o.o_Other), so.qccz_ExpectedOther);
  }
}

TEST(TextModel, CopiedMarkIsANewMarkOfTheSameClass)
{
  CT_RTF_Text o_Text, o_Copy;
  CT_TestMark::sn_Alive = 0;
  // With nothing but positions in the text, item numbers and position numbers agree, so the range
  // 2 to 3 below means the same positions the mark takes.
  for (int n = 0; n < 4; ++n)
    o_Text.v_InTakeItem(0, new CT_RTF_Position);
  auto* pco_Mark = new CT_TestMark(3);
  // Slot 2 stays empty on purpose: the copy must read "A1 A3", which shows that slots are kept and
  // not closed up.
  pco_Mark->v_AtTakePosition(1, o_Text.pco_AtGetPosition(2));
  pco_Mark->v_AtTakePosition(3, o_Text.pco_AtGetPosition(3));
  o_Copy.v_InCopyItems(0, 2, 3, &o_Text);
  // Must stop the test on failure, because the next line reads the mark of the copy's first
  // position without a check.
  ASSERT_EQ(so_Describe(o_Copy), "A1 A3");
  const CT_RTF_Mark* pcco_Copy = o_Copy.pco_AtGetPosition(1)->pco_GetMark();
  EXPECT_NE(pcco_Copy, pco_Mark);
  EXPECT_NE(pcco_Copy->vpv_IsA(CT_TestMark::spcco_GetType()), nullptr);
  EXPECT_TRUE(pcco_Copy->vb_IsSimilar(pco_Mark));
  EXPECT_TRUE(o_Copy.b_ItemsSimilar(1, 2, &o_Text, 2, 3, CT_RTF_Text::es_CompareAll));
  EXPECT_EQ(CT_TestMark::sn_Alive, 2);

  // Deleting the positions of a mark deletes it; emptying a text too.
  o_Text.v_DeleteItemsMarks(1, 3);
  // Items 1 to 3 include both positions of the original mark, so it goes and the copy in the other
  // text remains.
  EXPECT_EQ(CT_TestMark::sn_Alive, 1);
  o_Copy.v_Set();
  EXPECT_EQ(CT_TestMark::sn_Alive, 0);
}

// The items are a section, a position, a paragraph and a plain item. The third argument of the
// search is 1 to ask for the exact class and 0 to accept derived classes as well.
TEST(TextModel, TypedSearchTriesEachTypeAndParagraphIsFoundAtTheHead)
{
  CT_RTF_Text o;
  o.v_InTakeItem(0, new CT_RTF_Section);
  o.v_InTakeItem(0, new CT_RTF_Position);
  o.v_InTakeItem(0, new CT_RTF_Paragraph);
  o.v_InTakeItem(0, pco_Plain(4));
  const CT_Type* pcco_Paragraph = CT_RTF_Paragraph::spcco_GetType();
  const CT_Type* pcco_Group = CT_RTF_Group::spcco_GetType();
  const CT_Type* pcco_Position = CT_RTF_Position::spcco_GetType();

  // The position matches only the second type asked for.
  EXPECT_EQ(o.pco_InGetItem(2, -1, 1, {pcco_Paragraph, pcco_Position}), o.pco_AtGetItem(2));
  EXPECT_EQ(o.pco_InGetItem(1, -1, 0, {pcco_Group}), o.pco_AtGetItem(1)) << "a unit is a kind of group";
  EXPECT_EQ(o.pco_InGetItem(1, -1, 1, {pcco_Group}), nullptr) << "but not exactly one";
  EXPECT_EQ(o.pco_InGetItem(-1, 1, 0, {pcco_Group}), o.pco_AtGetItem(3)) << "backward";
  // Item 3 is itself a group, yet the range 3 to 9 is refused as a whole because the text has four
  // items.
  EXPECT_EQ(o.pco_InGetItem(3, 9, 0, {pcco_Group}), nullptr) << "an end outside the text";
  EXPECT_EQ(o.pco_InGetItem(3, 3, 0, {}), o.pco_AtGetItem(3));
  // The search begins beside the given item, not at it: item 1 is a group too, but item 3 is
  // found.
  EXPECT_EQ(o.pco_OfGetItem(1, o.pco_AtGetItem(1), 0, {pcco_Group}), o.pco_AtGetItem(3));
  EXPECT_EQ(o.pco_OfGetItem(-1, o.pco_AtGetItem(3), 0, {pcco_Group}), o.pco_AtGetItem(1));
  // Without an item, -1 starts at the last one and goes backward past the plain item and the
  // paragraph.
  EXPECT_EQ(o.pco_OfGetItem(-1, nullptr, 0, {pcco_Position}), o.pco_AtGetItem(2));
  EXPECT_EQ(o.pco_OfGetItem(0, nullptr, 0, {pcco_Position}), nullptr) << "starts past the end";

  // A position before the paragraph is no unit: no paragraph at the head.
  EXPECT_EQ(o.pco_GetParagraph(), nullptr);
  delete o.pco_InGiveItem(2);
  // With the position gone, the section is passed over as a unit and the paragraph behind it
  // counts as standing at the head.
  EXPECT_EQ(o.pco_GetParagraph(), o.pco_AtGetItem(2));
  delete o.pco_InGiveItem(1);
  EXPECT_EQ(o.pco_GetParagraph(), o.pco_AtGetItem(1));
}

TEST(TextModel, SimilarityComparesRangesItemByItem)
{
  CT_RTF_Text o_First, o_Second;
  v_Build(&o_First, "1 2 a1 a2");
  v_Build(&o_Second, "7 . b1 b2 A1");
  const auto eo_All = CT_RTF_Text::es_CompareAll;
  EXPECT_TRUE(o_First.b_ItemsSimilar(2, 1, &o_Second, 5, 4, eo_All)) << "two empty ranges";
  EXPECT_FALSE(o_First.b_ItemsSimilar(1, 2, &o_Second, 1, 3, eo_All)) << "different lengths";
  // The tags 1 and 7 differ, so the data of plain items plays no part in similarity.
  EXPECT_TRUE(o_First.b_ItemsSimilar(1, 1, &o_Second, 1, 1, eo_All)) << "plain items of one class";
  EXPECT_FALSE(o_First.b_ItemsSimilar(1, 2, &o_Second, 1, 2, eo_All)) << "an item against a position";
  EXPECT_TRUE(o_First.b_ItemsSimilar(3, 4, &o_Second, 3, 4, eo_All)) << "marks of one class and size";
  EXPECT_FALSE(o_First.b_ItemsSimilar(3, 3, &o_Second, 5, 5, eo_All)) << "unbounded against bounded";
  EXPECT_FALSE(o_First.b_ItemsSimilar(4, 4, &o_Second, 3, 3, eo_All)) << "another slot";
  // Four items against five.
  EXPECT_FALSE(o_First.b_IsSimilar(&o_Second, eo_All));
  CT_RTF_Text o_Copy(&o_First);
  EXPECT_TRUE(o_First.b_IsSimilar(&o_Copy, eo_All));
}

// The check from an item on refuses a text from the first item that another
// text took without its being given out, and accepts the part before it.
TEST(TextModel, CheckFromAnItemRefusesAStolenItem)
{
  CT_RTF_Text o, o_Thief;
  v_Build(&o, "1 . 2 . 3");
  // Six is one past the last of the five items; there is nothing left to check from there, and
  // that counts as valid.
  for (unsigned n = 1; n <= 6; ++n)
    EXPECT_TRUE(o.b_IsValidFrom(n)) << n;
  CT_RTF_Item* pco_Item = o.pco_AtGetItem(3);
  // The first text still lists the item, but the item now belongs to the other text; that mismatch
  // is what the check must find.
  o_Thief.v_InTakeItem(0, pco_Item);
  EXPECT_FALSE(o.b_IsValid());
  EXPECT_FALSE(o.b_IsValidFrom(1));
  EXPECT_FALSE(o.b_IsValidFrom(3));
  // From item 4 on, the position and the last plain item are still the text's own.
  EXPECT_TRUE(o.b_IsValidFrom(4));
  // Position 2 is item 4, so taking it makes the check from 4 fail as well.
  CT_RTF_Position* pco_Position = o.pco_AtGetPosition(2);
  o_Thief.v_InTakeItem(0, pco_Position);
  EXPECT_FALSE(o.b_IsValidFrom(4));
  EXPECT_TRUE(o_Thief.b_IsValid());
  // Given back out of the thief, the items are the first text's to delete.
  EXPECT_EQ(o_Thief.pco_InGiveItem(1), pco_Item);
  EXPECT_EQ(o_Thief.pco_InGiveItem(1), pco_Position);
}

TEST(TextModel, MarkSlotsAndPositionLookups)
{
  CT_RTF_Text o;
  // Positions 1, 2 and 3 are items 1, 3 and 5. Lookups named "At" here count positions, while
  // those named "In" on the text count items.
  v_Build(&o, ". 2 . 4 .");
  auto* pco_Mark = new CT_RTF_Mark(2);
  EXPECT_EQ(pco_Mark->n_InGetPosition(-1), 0u) << "slot 2 is empty";
  EXPECT_TRUE(pco_Mark->b_IsValidAtPosition(2, o.pco_AtGetPosition(2)));
  // Slot 2 is filled before slot 1, so the checks below can test slot 1 against a later neighbour.
  // Position 2 is item 3, the number n_InGetPosition gives back.
  pco_Mark->v_InTakePosition(-1, o.pco_AtGetPosition(2));
  EXPECT_EQ(pco_Mark->n_InGetPosition(-1), 3u);
  EXPECT_EQ(pco_Mark->pco_GetText(), &o);
  EXPECT_FALSE(pco_Mark->b_IsValidAtPosition(1, o.pco_AtGetPosition(3))) << "a later position before slot 2's";
  EXPECT_TRUE(pco_Mark->b_IsValidAtPosition(1, o.pco_AtGetPosition(1)));
  pco_Mark->v_InTakePosition(1, o.pco_AtGetPosition(1));
  EXPECT_EQ(so_Describe(o), "A1 2 A2 4 .");
  EXPECT_FALSE(pco_Mark->b_IsEmpty()) << "item 2 lies between";
  EXPECT_TRUE(pco_Mark->b_IsInRange(1, 3));
  // Item 1 holds slot 1 and lies outside 2 to 5, so the mark is not in that range.
  EXPECT_FALSE(pco_Mark->b_IsInRange(2, 5));

  EXPECT_EQ(o.pco_InGetPosition(1, -1), o.pco_AtGetPosition(1));
  EXPECT_EQ(o.pco_InGetPosition(-1, 1), o.pco_AtGetPosition(3));
  EXPECT_EQ(o.pco_InGetPosition(2, 2), nullptr);
  // A start behind the end searches backward: item 4 is plain, and item 3 is position 2.
  EXPECT_EQ(o.pco_InGetPosition(4, 2), o.pco_AtGetPosition(2));
  EXPECT_EQ(o.pco_OfGetPosition(-1, nullptr), o.pco_AtGetPosition(3));
  EXPECT_EQ(o.pco_OfGetPosition(1, o.pco_AtGetPosition(1)), o.pco_AtGetPosition(2));
  EXPECT_EQ(o.pco_OfGetPosition(-1, o.pco_AtGetPosition(1)), nullptr);
  EXPECT_EQ(o.pco_OfGetPosition(1, o.pco_AtGetPosition(3)), nullptr);
  EXPECT_EQ(o.pco_OfGetPosition(0, nullptr), nullptr);

  // Only positions and unit groups between the two slots: empty.
  delete o.pco_InGiveItem(2);
  o.v_InTakeItem(2, new CT_RTF_Section);
  EXPECT_TRUE(pco_Mark->b_IsEmpty());

  // Giving a slot keeps it; the mark forgets its text with its last position.
  CT_RTF_Position* pco_First = pco_Mark->pco_InGivePosition(1);
  EXPECT_EQ(pco_First, o.pco_AtGetPosition(1));
  EXPECT_EQ(pco_Mark->n_GetSlots(), 2u);
  // The result is the slot the position was given out of, or 0 if the mark does not hold it, as
  // here after the call above.
  EXPECT_EQ(pco_Mark->n_GivePosition(pco_First), 0u);
  EXPECT_EQ(pco_Mark->n_GivePosition(o.pco_AtGetPosition(2)), 2u);
  EXPECT_EQ(pco_Mark->pco_GetText(), nullptr);
  EXPECT_EQ(so_Describe(o), ". 0 . 4 .") << "a section carries no data";
  // The mark holds no position any more, so no text will delete it.
  delete pco_Mark;
}

// An unbounded mark keeps its positions in item order whatever order they
// are taken in; deleting the mark deletes its positions out of the text.
TEST(TextModel, UnboundedMarkOrdersPositionsAndOwnsThem)
{
  CT_RTF_Text o;
  v_Build(&o, ". 2 . 4 .");
  // A maximum of 0 means no bound, and the layouts write such a mark in small letters.
  auto* pco_Mark = new CT_RTF_Mark(0u);
  pco_Mark->v_TakePosition(o.pco_AtGetPosition(2));
  pco_Mark->v_TakePosition(o.pco_AtGetPosition(3));
  pco_Mark->v_TakePosition(o.pco_AtGetPosition(1));
  EXPECT_EQ(so_Describe(o), "a1 2 a2 4 a3");
  EXPECT_EQ(pco_Mark->pco_InGetPosition(-1, 1), o.pco_AtGetPosition(3));
  delete pco_Mark->pco_InGivePosition(1);  // the position leaves the text too
  // The remaining positions keep slots 2 and 3; an emptied slot is not closed up.
  EXPECT_EQ(so_Describe(o), "2 a2 4 a3");
  EXPECT_EQ(pco_Mark->pco_InGetPosition(1, -1), o.pco_AtGetPosition(1)) << "found past the emptied slot";
  EXPECT_EQ(pco_Mark->n_InGetPosition(-1), 4u);
  // The emptied first slot must not take a position behind slot 2's.
  o.v_InTakeItem(0, new CT_RTF_Position);
  EXPECT_FALSE(pco_Mark->b_IsValidAtPosition(1, o.pco_AtGetPosition(3)));
  // Slot 4 is one past the last slot. An unbounded mark may grow by it, and item 5 lies behind
  // slot 3's item 4.
  EXPECT_TRUE(pco_Mark->b_IsValidAtPosition(4, o.pco_AtGetPosition(3)));
  delete pco_Mark;
  // The position added last was never taken by the mark, so it stays.
  EXPECT_EQ(so_Describe(o), "2 4 .");
}

// A bounded mark keeps its slot count: a position taken in order fills the
// room an empty last slot leaves, and a full mark takes nothing.
TEST(TextModel, BoundedMarkTakesInOrderWithinItsSlots)
{
  CT_RTF_Text o;
  v_Build(&o, ". 2 . 4 .");
  auto* pco_Mark = new CT_RTF_Mark(2);
  pco_Mark->v_TakePosition(o.pco_AtGetPosition(2));
  EXPECT_EQ(so_Describe(o), ". 2 A1 4 .");
  // The earlier position goes into slot 1 and pushes the one there to slot 2, which was free.
  pco_Mark->v_TakePosition(o.pco_AtGetPosition(1));
  EXPECT_EQ(so_Describe(o), "A1 2 A2 4 .");
  pco_Mark->v_TakePosition(o.pco_AtGetPosition(3));
  EXPECT_EQ(so_Describe(o), "A1 2 A2 4 .") << "full";
  EXPECT_EQ(pco_Mark->n_GetSlots(), 2u);
  delete pco_Mark->pco_InGivePosition(-1);
  // After the deletion, position 2 is the former third one, now item 4, and it fits into the
  // emptied slot 2.
  pco_Mark->v_TakePosition(o.pco_AtGetPosition(2));
  EXPECT_EQ(so_Describe(o), "A1 2 4 A2");
}

// The marks are walked in the order of their first positions, each once,
// also when marks overlap or nest; backward by their last positions.
TEST(TextModel, MarkWalkVisitsEveryMarkOnce)
{
  CT_RTF_Text o;
  v_Build(&o, "a1 b1 1 a2 c1 c2 2 b2 d1");
  std::vector<CT_RTF_Mark*> apco_Forward, apco_Backward;
  // The limit of 10 ends a walk that would go round in circles, so the test fails on the
  // comparison instead of hanging.
  for (CT_RTF_Mark* pco = o.pco_OfGetMark(1, nullptr); pco && apco_Forward.size() < 10; pco = o.pco_OfGetMark(1, pco))
    apco_Forward.push_back(pco);
  for (CT_RTF_Mark* pco = o.pco_OfGetMark(-1, nullptr); pco && apco_Backward.size() < 10;
       pco = o.pco_OfGetMark(-1, pco))
    apco_Backward.push_back(pco);
  const auto pco_MarkAt = [&o](unsigned n) { return o.pco_AtGetPosition(n)->pco_GetMark(); };
  EXPECT_EQ(apco_Forward, (std::vector<CT_RTF_Mark*>{pco_MarkAt(1), pco_MarkAt(2), pco_MarkAt(4), pco_MarkAt(7)}));
  // Last positions: d at 9, b at 8, c at 6, a at 4.
  EXPECT_EQ(apco_Backward, (std::vector<CT_RTF_Mark*>{pco_MarkAt(7), pco_MarkAt(2), pco_MarkAt(4), pco_MarkAt(1)}));
  EXPECT_EQ(o.pco_OfGetMark(2, nullptr), pco_MarkAt(2));
  // The number counts marks from the given one in the order of first positions: a, then b, then c.
  // Zero gives the mark itself, and a count beyond the four marks gives null.
  EXPECT_EQ(o.pco_OfGetMark(2, pco_MarkAt(1)), pco_MarkAt(4));
  EXPECT_EQ(o.pco_OfGetMark(0, pco_MarkAt(4)), pco_MarkAt(4));
  EXPECT_EQ(o.pco_OfGetMark(0, nullptr), nullptr);
  EXPECT_EQ(o.pco_OfGetMark(5, nullptr), nullptr);
}

// Indexes are not renumbered on each edit but found again when read: read
// after edits on both sides of an item, some read in between and some not,
// every item's index and every position's list place are still exact.
TEST(TextModel, IndexesStayExactAfterEditsOnEitherSide)
{
  CT_RTF_Text o;
  // Every fourth item is a position, which makes ten among the forty, so the edits shift item
  // numbers and list places by different amounts.
  for (uintptr_t n = 1; n <= 40; ++n)
    o.v_InTakeItem(0, n % 4 == 0 ? static_cast<CT_RTF_Item*>(new CT_RTF_Position) : pco_Plain(n));
  // The steps run in this order on one text, and their numbers refer to the text as the earlier
  // steps left it.
  const std::function<void()> af_Steps[] = {
    [&] { o.v_InTakeItem(10, pco_Plain(91)); },
    [&] { delete o.pco_InGiveItem(30); },
    [&] { o.v_InTakeItem(5, new CT_RTF_Position); },
    [&] { o.v_InTakeItem(-1, pco_Plain(92)); },
    [&] { o.v_InMoveItems(3, 20, 24, nullptr); },
    [&] { o.v_InMoveItems(35, 6, 8, nullptr); },
    [&] { delete o.pco_InGiveItem(4); },
    [&] { delete o.pco_InGiveItem(8); },
    [&] { o.v_DeleteItemsMarks(12, 13); },
  };
  // Reads the indexes of just those items whose number leaves n_Offset when divided by n_Every.
  // Step 1 reads items 1, 4, 7 and so on, step 2 reads 2, 5, 8, so other items go into the next
  // edit unread.
  const auto v_Check = [&o](unsigned n_Every, unsigned n_Offset) {
    unsigned n_Listed = 0;
    for (unsigned n = 1; n <= o.n_GetItems(); ++n)
    {
      const auto* pcco = o.pco_AtGetItem(n)->vpv_IsA(CT_RTF_Position::spcco_GetType());
      // Must count before the skip below, or the expected list place would miss the positions
      // passed over.
      n_Listed += pcco ? 1 : 0;
      if (n % n_Every != n_Offset)
        continue;
      EXPECT_EQ(o.pco_AtGetItem(n)->n_GetTextItem(), n);
      if (pcco)
      {
        EXPECT_EQ(static_cast<const CT_RTF_Position*>(pcco)->n_GetTextPosition(), n_Listed);
      }
    }
  };
  unsigned n_Step = 0;
  for (const std::function<void()>& f : af_Steps)
  {
    SCOPED_TRACE("step " + std::to_string(++n_Step));
    f();
    v_Check(3, n_Step % 3);
    EXPECT_TRUE(o.b_IsValid());
  }
  // Any number divided by 1 leaves 0, so this last pass reads all items.
  v_Check(1, 0);
}

// The paragraph an item stands in: the last paragraph group at or before
// it, found again after one enters, leaves or moves.
TEST(TextModel, ParagraphAtFollowsParagraphsInAndOut)
{
  CT_RTF_Text o;
  o.v_InTakeItem(0, pco_Plain(1));
  o.v_InTakeItem(0, new CT_RTF_Paragraph);
  o.v_InTakeItem(0, pco_Plain(3));
  o.v_InTakeItem(0, new CT_RTF_Paragraph);
  o.v_InTakeItem(0, pco_Plain(5));
  // Kept as pointers because the item numbers change with the edits below.
  const CT_RTF_Item* pcco_First = o.pco_AtGetItem(2);
  const CT_RTF_Item* pcco_Second = o.pco_AtGetItem(4);
  EXPECT_EQ(o.pco_GetParagraphAt(1), nullptr);
  EXPECT_EQ(o.pco_GetParagraphAt(3), pcco_First);
  EXPECT_EQ(o.pco_GetParagraphAt(-1), pcco_Second);
  EXPECT_EQ(o.pco_GetParagraphAt(0), nullptr) << "past the end";
  // The text becomes the second paragraph, 1, the first paragraph, 3, 5, so the last item now
  // stands in the first paragraph.
  o.v_InMoveItems(1, 4, 4, nullptr);
  EXPECT_EQ(o.pco_GetParagraphAt(-1), pcco_First) << "the second moved to the head";
  // Item 3 is the first paragraph after the move; pcco_First must not be read from here on.
  delete o.pco_InGiveItem(3);
  EXPECT_EQ(o.pco_GetParagraphAt(-1), pcco_Second);
  o.v_InTakeItem(0, new CT_RTF_Paragraph);
  // A paragraph group stands in itself, while the item before it still belongs to the earlier
  // paragraph.
  EXPECT_EQ(o.pco_GetParagraphAt(-1), o.pco_AtGetItem(o.n_GetItems()));
  EXPECT_EQ(o.pco_GetParagraphAt(-2), pcco_Second);
}
