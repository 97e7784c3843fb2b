// The layout model: marks, line lookups, field counting and the hook that
// tells a window its mark is gone.
#include "LayoutFixture.h"

namespace
{
// Fields are numbered from 1, and the paragraph that heads a layout takes number 1, so the first
// text, graphic or break of a description is field 2.
void* pv_Field(CT_MultiFontLayout& ro, unsigned n)
{
  return ro.pv_GetField(n);
}

// The layout hands its marks out as void*. The cast checks nothing, so pv must come from one of
// the calls that add a mark, and that mark must still exist when the result is read.
const CT_MFL_Mark* pcco_Mark(const void* pv)
{
  return static_cast<const CT_MFL_Mark*>(pv);
}

TEST_F(LayoutTest, SetMarkPlacesBothPositions)
{
  // A character is 10 wide in this font, so offset 3 lies at x total 30 and the end of the 12
  // characters at 120.
  o_Format("font points=15\ntext twelve chars\n");
  void* pv_Mark = m_o_Layout.pv_AddSelectionMark(nullptr);
  // Upto -1 is the field's length.
  m_o_Layout.v_SetMark(nullptr, pv_Mark, pv_Field(m_o_Layout, 2), 3, pv_Field(m_o_Layout, 2),
                       static_cast<unsigned>(-1));
  EXPECT_EQ(pcco_Mark(pv_Mark)->pcco_GetFrom()->n_XTotal, 30u);
  EXPECT_EQ(pcco_Mark(pv_Mark)->pcco_GetUpto()->n_Offset, 12u);
  EXPECT_EQ(pcco_Mark(pv_Mark)->pcco_GetUpto()->n_XTotal, 120u);

  // An unplaced mark given only one field takes it for both ends.
  void* pv_Other = m_o_Layout.pv_AddBackgroundMark(nullptr, 5);
  m_o_Layout.v_SetMark(nullptr, pv_Other, nullptr, 1, pv_Field(m_o_Layout, 2), 2);
  EXPECT_EQ(pcco_Mark(pv_Other)->pcco_GetFrom()->pcco_Field, pcco_Mark(pv_Other)->pcco_GetUpto()->pcco_Field);
  // A paragraph is no place for a mark.
  void* pv_Unplaced = m_o_Layout.pv_AddBracketMark(nullptr, static_cast<COLORREF>(-1), CT_MFL_Mark::es_Top);
  // The upto end alone would be a good place; the paragraph at the from end is enough to leave the
  // from position without a field.
  m_o_Layout.v_SetMark(nullptr, pv_Unplaced, pv_Field(m_o_Layout, 1), 0, pv_Field(m_o_Layout, 2), 1);
  EXPECT_EQ(pcco_Mark(pv_Unplaced)->pcco_GetFrom()->pcco_Field, nullptr);
  EXPECT_EQ(pcco_Mark(pv_Unplaced)->n_GetColor(), 0u);  // a bracket without a colour is black

  // Placing a mark in a formatted layout keeps the positions sorted.
  std::string o_Why;
  EXPECT_TRUE(m_o_Layout.b_IsValid(&o_Why)) << o_Why;
  // A mark owns two positions, and the unplaced one keeps its pair as well: 3 marks make 6.
  EXPECT_EQ(m_o_Layout.n_GetPositionCount(), 6u);
}

TEST_F(LayoutTest, ChangingAFieldClearsTheMarksThatTouchIt)
{
  // aaaa (field 2, x total 0..40), bbbb (3, 40..80), cccc (4, 80..120); field 3 changes.
  struct
  {
    const char* qccz_Name;
    unsigned n_FromField, n_FromOffset, n_UptoField, n_UptoOffset;
    // A mark is lost when its range meets 40..80, both ends included. "touching its start" runs
    // 10..40 and "touching its end" 80..100, so both go; "before" stops at 20 and "after" starts
    // at 90, so they stay.
    bool b_Survives;
  } aso[] = {
    {"before", 2, 0, 2, 2, true},  {"touching its start", 2, 1, 2, 4, false}, {"inside", 3, 1, 3, 2, false},
    {"around", 2, 1, 4, 2, false}, {"touching its end", 4, 0, 4, 2, false},   {"after", 4, 1, 4, 3, true},
  };
  o_Format("font points=15\ntext aaaa\ntext bbbb\ntext cccc\n");
  std::vector<void*> apv_Marks;
  for (const auto& so : aso)
  {
    apv_Marks.push_back(m_o_Layout.pv_AddBackgroundMark(nullptr, 1));
    m_o_Layout.v_SetMark(nullptr, apv_Marks.back(), pv_Field(m_o_Layout, so.n_FromField), so.n_FromOffset,
                         pv_Field(m_o_Layout, so.n_UptoField), so.n_UptoOffset);
  }
  const CT_UString o_New(u"new text");
  m_o_Layout.v_ChangeText(nullptr, pv_Field(m_o_Layout, 3), &o_New, 0, 0, false);
  for (size_t n = 0; n < std::size(aso); ++n)
  {
    bool b_Found = false;
    // Some of these marks are deleted by now. The search therefore only compares addresses with
    // the marks that positions still name, and never reads through apv_Marks[n].
    for (size_t k = 0; k < m_o_Layout.n_GetPositionCount(); ++k)
      b_Found = b_Found || m_o_Layout.pcco_GetPosition(k)->pco_GetMark() == apv_Marks[n];
    EXPECT_EQ(b_Found, aso[n].b_Survives) << aso[n].qccz_Name;
  }
  // The new text has 8 characters where bbbb had 4, so formatting moves cccc and the mark inside
  // it. The check then covers the positions that survived.
  m_o_Layout.v_Format(nullptr);
  std::string o_Why;
  EXPECT_TRUE(m_o_Layout.b_IsValid(&o_Why)) << o_Why;
}

TEST_F(LayoutTest, FindLineByYSplitsTheGapInTheMiddle)
{
  // Lines 20 high with a line space of 10: tops 10 and 40, the gap 30..40.
  o_Format("font points=15\nparagraph space=10\ntext a\\rb\n");
  ASSERT_EQ(m_o_Layout.n_GetLineCount(), 2u);
  ASSERT_EQ(m_o_Layout.pcco_GetLine(2)->n_YTotal, 40u);
  struct
  {
    int i_Y;
    unsigned n_Line;
  } aso[] = {{-5, 1}, {0, 1}, {29, 1}, {34, 1}, {35, 2}, {39, 2}, {1000, 2}};
  for (const auto& so : aso)
    EXPECT_EQ(m_o_Layout.pcco_FindLine(so.i_Y)->n_Index, so.n_Line) << so.i_Y;
}

TEST_F(LayoutTest, FindLineByFieldGivesAPointAtABreakToTheUpperLine)
{
  o_Format("font points=15\nbreak\ntext a\\rb\n");
  ASSERT_EQ(m_o_Layout.n_GetLineCount(), 3u);
  struct
  {
    unsigned n_Field, n_Offset, n_Line;
  } aso[] = {{2, 0, 1}, {3, 0, 2}, {3, 1, 2}, {3, 2, 3}, {3, 3, 3}, {9, 0, 3}};
  for (const auto& so : aso)
    EXPECT_EQ(m_o_Layout.pcco_FindLine(so.n_Field, so.n_Offset)->n_Index, so.n_Line)
      << so.n_Field << "," << so.n_Offset;
}

TEST_F(LayoutTest, FieldAndOffsetCountsTextCharactersAndGraphics)
{
  o_Format("font points=15\ngraphic 5 5\ntext abc\ngraphic 5 5\nbreak\ntext de\n");
  struct
  {
    // From the start, n = 0 is graphic 2, 1 to 4 are the offsets 0 to 3 of "abc", and 5 to 7 are
    // the offsets 0 to 2 of "de" in field 6. Graphic 4 and break 5 take no number there, but
    // graphic 4 does when counting begins right after field 3.
    unsigned n_From, n, n_Field, n_Offset;
  } aso[] = {
    {0, 0, 2, 0},                // the first graphic
    {0, 1, 3, 0}, {0, 4, 3, 3},  // a text holds its end
    {0, 5, 6, 0},                // the graphic after a text's end is passed over
    {0, 7, 6, 2}, {0, 8, 0, 0},  // beyond the end: none
    {3, 0, 4, 0},                // counting after field 3
    {4, 2, 6, 2},
  };
  for (const auto& so : aso)
  {
    void* pv = nullptr;
    unsigned n_Offset = 0;
    // A from of 0 is passed as null, which counts from the start of the layout.
    m_o_Layout.v_GetFieldAndOffset(so.n_From ? pv_Field(m_o_Layout, so.n_From) : nullptr, so.n, &pv, &n_Offset);
    EXPECT_EQ(pv, so.n_Field ? pv_Field(m_o_Layout, so.n_Field) : nullptr) << so.n_From << "," << so.n;
    if (pv)
    {
      EXPECT_EQ(n_Offset, so.n_Offset) << so.n_From << "," << so.n;
    }
  }
}

TEST_F(LayoutTest, MarkRectanglesCoverWholeFieldsOrWholeLines)
{
  // Line 1: "xx" "yy aaaa" (0..90), line 2: "bbbb".
  o_Format("width 100\nfont points=15\ntext xx\ntext yy aaaa bbbb\n");
  // "xx" takes 20 and "yy aaaa" 70, together 90. The blank and "bbbb" would need 50 more, over the
  // width of 100, so "bbbb" wraps.
  ASSERT_EQ(m_o_Layout.n_GetLineCount(), 2u);
  // Two lines of 20 need 40, so a height of 30 cuts into the second.
  m_o_Layout.v_Size(100, 30);
  m_o_Layout.v_Format(nullptr);
  void* pv_OneLine = m_o_Layout.pv_AddSelectionMark(nullptr);
  // The mark itself covers only x 10..20, but its rectangle starts at 0, where the field starts.
  m_o_Layout.v_SetMark(nullptr, pv_OneLine, pv_Field(m_o_Layout, 2), 1, pv_Field(m_o_Layout, 2), 2);
  void* pv_TwoLines = m_o_Layout.pv_AddSelectionMark(nullptr);
  m_o_Layout.v_SetMark(nullptr, pv_TwoLines, pv_Field(m_o_Layout, 2), 1, pv_Field(m_o_Layout, 3), 9);
  RECT so{};
  m_o_Layout.v_ComputeMarkRectangle(&so, pv_OneLine);
  EXPECT_EQ(so.left, 0);
  EXPECT_EQ(so.right, 20);
  EXPECT_EQ(so.top, 0);
  EXPECT_EQ(so.bottom, 20);
  m_o_Layout.v_ComputeMarkRectangle(&so, pv_TwoLines);
  EXPECT_EQ(so.left, 0);
  EXPECT_EQ(so.right, 100);
  EXPECT_EQ(so.top, 0);
  EXPECT_EQ(so.bottom, 30);  // cut at the output's height
  // Scrolling by 25 moves the lines from 0..40 to -25..15; the top is then cut at 0.
  m_o_Layout.v_SetYOffset(25);
  m_o_Layout.v_ComputeMarkRectangle(&so, pv_TwoLines);
  EXPECT_EQ(so.top, 0);
  EXPECT_EQ(so.bottom, 15);
}

TEST_F(LayoutTest, OnlyAParagraphMayComeFirst)
{
  void* pv_Paragraph = m_o_Layout.pv_AddParagraph(nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, CT_MFL_Field::es_Left, 0, 0);
  EXPECT_EQ(m_o_Layout.n_GetFieldsUsed(), 1u);
  EXPECT_EQ(pco_AsParagraphField(static_cast<CT_MFL_Field*>(pv_Paragraph))->n_GetLineSpace(),
            1u);  // never 0 when added
  m_o_Layout.v_Set(false);
  // On an emptied layout the break can't be first, so a paragraph is put in front of it and the
  // break becomes field 2.
  void* pv_Break = m_o_Layout.pv_AddBreak(nullptr, nullptr);
  ASSERT_EQ(m_o_Layout.n_GetFieldsUsed(), 2u);
  EXPECT_EQ(m_o_Layout.pv_GetField(2), pv_Break);
  EXPECT_NE(pco_AsParagraphField(static_cast<CT_MFL_Field*>(m_o_Layout.pv_GetField(1))), nullptr);
}

TEST_F(LayoutTest, BracketRoomsAppearWithTheZoom)
{
  // v_Zoom works out the rooms: before it they are 0, and after it even dimensions of 0 give 1.
  m_o_Layout.v_SetBracketDimensions(0, 0, 0, 0);
  EXPECT_EQ(m_o_Layout.n_GetRoomAbove(), 0u);
  m_o_Layout.v_Zoom(nullptr, 100);
  EXPECT_EQ(m_o_Layout.n_GetRoomAbove(), 1u);
  EXPECT_EQ(m_o_Layout.n_GetRoomBelow(), 1u);
  // The last two arguments are the rooms above and below. At zoom 200 they double, 5 to 10 and 4
  // to 8.
  m_o_Layout.v_SetBracketDimensions(3, 2, 5, 4);
  m_o_Layout.v_Zoom(nullptr, 200);
  EXPECT_EQ(m_o_Layout.n_GetRoomAbove(), 10u);
  EXPECT_EQ(m_o_Layout.n_GetRoomBelow(), 8u);
}

// A window keeps a pointer to its selection mark; the layout must tell it
// when it deletes that mark, or the next extension of the selection writes
// freed memory.
struct st_Window
{
  const void* pv_Selection = nullptr;
  // The layout calls this with the window pointer given to v_SetMarkGoneHook. pv_Mark is only
  // compared, never read, and the loss of some other mark leaves the selection alone.
  static void sv_MarkGone(void* pv_Window, const void* pv_Mark)
  {
    auto* pso = static_cast<st_Window*>(pv_Window);
    if (pv_Mark == pso->pv_Selection)
      pso->pv_Selection = nullptr;
  }
};

TEST_F(LayoutTest, TheWindowForgetsASelectionTheLayoutDeletes)
{
  const CT_UString o_New(u"changed");
  struct
  {
    const char* qccz_Name;
    // The lambdas capture nothing, which lets them convert to a plain function pointer; the layout
    // and the text must come in as arguments.
    void (*pf_Act)(CT_MultiFontLayout&, const CT_UString&);
  } aso[] = {
    {"change text",
     [](CT_MultiFontLayout& ro, const CT_UString& o) { ro.v_ChangeText(nullptr, ro.pv_GetField(2), &o, 0, 0, false); }},
    {"delete field", [](CT_MultiFontLayout& ro, const CT_UString&) { ro.v_DeleteField(ro.pv_GetField(2)); }},
    {"delete fields", [](CT_MultiFontLayout& ro, const CT_UString&) { ro.v_DeleteFields(nullptr, nullptr); }},
    {"clear all marks", [](CT_MultiFontLayout& ro, const CT_UString&) { ro.v_ClearMark(nullptr); }},
    {"empty the layout", [](CT_MultiFontLayout& ro, const CT_UString&) { ro.v_Set(false); }},
  };
  for (const auto& so : aso)
  {
    // Every case lays its text out again, because the case before it has changed or deleted field
    // 2.
    o_Format("font points=15\ntext some words to select\n");
    st_Window so_Window;
    m_o_Layout.v_SetMarkGoneHook(&st_Window::sv_MarkGone, &so_Window);
    so_Window.pv_Selection = m_o_Layout.pv_AddSelectionMark(nullptr);
    m_o_Layout.v_SetMark(nullptr, const_cast<void*>(so_Window.pv_Selection), pv_Field(m_o_Layout, 2), 2,
                         pv_Field(m_o_Layout, 2), 8);
    so.pf_Act(m_o_Layout, o_New);
    EXPECT_EQ(so_Window.pv_Selection, nullptr) << so.qccz_Name;
    // What the window does next: extend and copy the selection, if it still has one.
    if (so_Window.pv_Selection && m_o_Layout.pv_GetField(2))
      m_o_Layout.v_SetMark(nullptr, const_cast<void*>(so_Window.pv_Selection), nullptr, 0, pv_Field(m_o_Layout, 2), 5);
    // The deleted mark must take both its positions along, or they would still point to it.
    EXPECT_EQ(m_o_Layout.n_GetPositionCount(), 0u) << so.qccz_Name;
    // so_Window ends with this pass of the loop, so the hook must let go of its address first.
    m_o_Layout.v_SetMarkGoneHook(nullptr, nullptr);
  }
}
}  // namespace
