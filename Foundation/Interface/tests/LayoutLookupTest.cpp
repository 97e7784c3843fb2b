// The layout's lookups over one formatted fixture: fields by handle and data,
// the line walkers, points on lines, the view and the rectangles to repaint,
// and bracket selection.
#include "LayoutFixture.h"

namespace
{
// Fields: 1 paragraph, 2 "aaa bbb", 3 a 30-pixel graphic, 4 "cc   dddddd",
// 5 break, 6 paragraph with 10 above, 7 "ee". Lines (20 high, 1 apart):
//   1: fields 2-3 offsets 0..7  x 0..100 top 1
//   2: field 4    offsets 0..2  x 0..20  top 22
//   3: field 4    offsets 5..11 x 0..60  top 43 (three blanks dropped)
//   4: field 7    offsets 0..2  x 0..20  top 94
constexpr const char* sqccz_Fixture =
  "width 100\nfont points=15\nparagraph\ntext aaa bbb\ngraphic 30 10\ntext cc   dddddd\nbreak\nparagraph top=10\ntext ee\n";

class LayoutLookupTest : public LayoutTest
{
protected:
  void SetUp() override
  {
    LayoutTest::SetUp();
    ASSERT_EQ(o_Format(sqccz_Fixture), "1: fields 2-3 offsets 0..7 x=0 w=100 xt=0 top=1 a=16 d=4\n"
                                       "2: fields 4-4 offsets 0..2 x=0 w=20 xt=100 top=22 a=16 d=4\n"
                                       "3: fields 4-4 offsets 5..11 x=0 w=60 xt=150 top=43 a=16 d=4\n"
                                       "4: fields 7-7 offsets 0..2 x=0 w=20 xt=210 top=94 a=16 d=4\n"
                                       "ytotal=114\n");
  }
  void* pv(unsigned n) const { return m_o_Layout.pv_GetField(n); }
  const CT_MFL_DataField* pcco_Data(unsigned n) const { return pco_AsDataField(static_cast<CT_MFL_Field*>(pv(n))); }
  const CT_MFL_Line* pcco_Line(unsigned n) const { return m_o_Layout.pcco_GetLine(n); }
  void v_View(unsigned n_Height, unsigned n_YOffset)
  {
    m_o_Layout.v_Size(100, n_Height);
    m_o_Layout.v_Format(nullptr);
    m_o_Layout.v_SetYOffset(n_YOffset);
  }
};

TEST_F(LayoutLookupTest, FieldWalkTextAndData)
{
  const CT_MFL_TextField o_Stranger;
  const void* pv_Stranger = static_cast<const CT_MFL_Field*>(&o_Stranger);
  struct
  {
    const void* pv_Field;
    const void* pv_Next;
    unsigned n_Length;
    const char16_t* qcuz_Text;
  } aso[] = {
    {pv(1), pv(2), 0, u""},
    {pv(2), pv(3), 7, u"aaa bbb"},
    {pv(3), pv(4), 0, u""},
    {pv(4), pv(6), 11, u"cc   dddddd"},  // the break is passed over
    {pv(7), pv(7), 2, u"ee"},            // the last field answers itself
    {pv_Stranger, pv_Stranger, 0, u""},  // so does a field of no layout's
    {nullptr, nullptr, 0, u""},
  };
  for (const auto& so : aso)
  {
    const size_t n_Row = static_cast<size_t>(&so - aso);
    EXPECT_EQ(m_o_Layout.pv_GetNextField(so.pv_Field), so.pv_Next) << n_Row;
    EXPECT_EQ(m_o_Layout.n_GetTextLength(so.pv_Field), so.n_Length) << n_Row;
    CT_UString o_Text(u"what the caller held before");
    m_o_Layout.v_GetText(&o_Text, so.pv_Field);
    EXPECT_EQ(o_Text.o_GetText(), std::u16string_view(so.qcuz_Text)) << n_Row;
  }

  // Data lives on data fields only; a search by data starts at an index.
  int i_First = 0, i_Second = 0;
  m_o_Layout.v_SetFieldData(pv(3), &i_First);
  m_o_Layout.v_SetFieldData(pv(7), &i_First);
  m_o_Layout.v_SetFieldData(pv(4), &i_Second);
  m_o_Layout.v_SetFieldData(pv(1), &i_Second);
  m_o_Layout.v_SetFieldData(const_cast<void*>(pv_Stranger), &i_Second);
  EXPECT_EQ(m_o_Layout.pv_GetFieldData(pv(1)), nullptr);
  EXPECT_EQ(m_o_Layout.pv_GetFieldData(pv(4)), &i_Second);
  EXPECT_EQ(o_Stranger.pv_GetData(), nullptr);
  struct
  {
    const void* pv_Data;
    unsigned n_From;
    const void* pv_Field;
  } aso_Search[] = {
    {&i_First, 0, pv(3)},  {&i_First, 3, pv(3)}, {&i_First, 4, pv(7)},      {&i_First, 8, nullptr},
    {&i_Second, 0, pv(4)}, {nullptr, 0, pv(2)},  {&o_Stranger, 1, nullptr},
  };
  for (const auto& so : aso_Search)
    EXPECT_EQ(m_o_Layout.pv_GetField(so.pv_Data, so.n_From), so.pv_Field) << static_cast<size_t>(&so - aso_Search);
  EXPECT_FALSE(m_o_Layout.b_IsSelectable(pv(2)));
  EXPECT_FALSE(m_o_Layout.b_IsSelectable(pv(1)));
}

TEST_F(LayoutLookupTest, EmptiedTextStaysFindable)
{
  const CT_UString o_Empty;
  m_o_Layout.v_ChangeText(nullptr, pv(7), &o_Empty, 0, 0, true);
  m_o_Layout.v_Format(nullptr);
  EXPECT_EQ(m_o_Layout.n_GetTextLength(pv(7)), 0u);
  EXPECT_TRUE(m_o_Layout.b_IsSelectable(pv(7)));
  // It sits on no line: its point belongs to the last one.
  EXPECT_EQ(m_o_Layout.n_GetFieldYTotal(pv(7), 0), m_o_Layout.pcco_GetLastLine()->n_YTotal);
  EXPECT_EQ(m_o_Layout.i_FieldVisible(pv(7), true), 0);
}

TEST_F(LayoutLookupTest, ChangeGraphicRemeasuresAndDropsItsMarks)
{
  void* pv_Mark = m_o_Layout.pv_AddSelectionMark(nullptr);
  m_o_Layout.v_SetMark(nullptr, pv_Mark, pv(2), 5, pv(3), 1);
  m_o_Layout.v_ChangeGraphic(nullptr, pv(3), nullptr, 50, 40, CT_MFL_Field::es_Top, 7, true);
  EXPECT_EQ(m_o_Layout.n_GetPositionCount(), 0u);
  EXPECT_TRUE(m_o_Layout.b_ToFormat());
  EXPECT_EQ(pcco_Data(3)->n_GetWidth(), 50u);
  EXPECT_EQ(pcco_Data(3)->n_GetBackgroundColor(), 7u);
  EXPECT_TRUE(m_o_Layout.b_IsSelectable(pv(3)));
  m_o_Layout.v_Format(nullptr);
  EXPECT_EQ(pcco_Line(1)->n_IntoField, 2u);  // no more room for it on the first line

  // A text field keeps its text; only its marks go.
  pv_Mark = m_o_Layout.pv_AddSelectionMark(nullptr);
  m_o_Layout.v_SetMark(nullptr, pv_Mark, pv(2), 0, pv(2), 2);
  m_o_Layout.v_ChangeGraphic(nullptr, pv(2), nullptr, 50, 40, CT_MFL_Field::es_Top, 7, true);
  EXPECT_EQ(m_o_Layout.n_GetPositionCount(), 0u);
  EXPECT_EQ(m_o_Layout.n_GetTextLength(pv(2)), 7u);
  EXPECT_EQ(pcco_Data(2)->n_GetWidth(), 70u);
}

TEST_F(LayoutLookupTest, LineWalkers)
{
  struct
  {
    unsigned n_Line, n_Previous, n_Next, n_Top;
  } aso[] = {{1, 0, 2, 1}, {2, 1, 3, 22}, {3, 2, 4, 43}, {4, 3, 0, 94}};
  EXPECT_EQ(m_o_Layout.pcco_GetFirstLine(), pcco_Line(1));
  EXPECT_EQ(m_o_Layout.pcco_GetLastLine(), pcco_Line(4));
  for (const auto& so : aso)
  {
    const CT_MFL_Line* pcco = pcco_Line(so.n_Line);
    EXPECT_EQ(m_o_Layout.pcco_GetPreviousLine(pcco), pcco_Line(so.n_Previous)) << so.n_Line;
    EXPECT_EQ(m_o_Layout.pcco_GetNextLine(pcco), pcco_Line(so.n_Next)) << so.n_Line;
    EXPECT_EQ(m_o_Layout.n_GetLineIndex(pcco), so.n_Line);
    EXPECT_EQ(m_o_Layout.n_GetLineYOffset(pcco), so.n_Top);
    EXPECT_EQ(m_o_Layout.n_GetLineHeight(pcco), 20u);
    EXPECT_EQ(m_o_Layout.n_GetBaseline(pcco), 16u);
  }
  // A line of no layout's has no neighbours here.
  CT_MFL_Line o_Stranger;
  o_Stranger.n_Index = 2;
  EXPECT_EQ(m_o_Layout.pcco_GetNextLine(&o_Stranger), nullptr);
  EXPECT_EQ(m_o_Layout.pcco_GetPreviousLine(&o_Stranger), nullptr);
  // The rooms kept for brackets lower the baseline and heighten the line.
  m_o_Layout.v_SetBracketDimensions(0, 0, 2, 3);
  m_o_Layout.v_Format(nullptr);
  EXPECT_EQ(m_o_Layout.n_GetBaseline(pcco_Line(1)), 18u);
  EXPECT_EQ(m_o_Layout.n_GetLineHeight(pcco_Line(1)), 25u);

  m_o_Layout.v_Set(false);
  m_o_Layout.v_Format(nullptr);
  EXPECT_EQ(m_o_Layout.pcco_GetFirstLine(), nullptr);
  EXPECT_EQ(m_o_Layout.pcco_GetLastLine(), nullptr);
  EXPECT_EQ(m_o_Layout.pcco_GetTopLine(), nullptr);
}

TEST_F(LayoutLookupTest, PointsOnLines)
{
  struct
  {
    unsigned n_Field, n_Offset;
    unsigned n_Line;  // pcco_FindLine
  } aso_Find[] = {
    {2, 0, 1},  {2, 7, 1}, {3, 1, 1},  // after the graphic that ends line 1
    {4, 2, 2},                         // the end of a line's piece is on that line
    {4, 3, 3},  {4, 4, 3},             // among the dropped blanks: the lower line
    {4, 11, 3}, {7, 0, 4}, {7, 2, 4}, {9, 0, 4},
  };
  for (const auto& so : aso_Find)
  {
    EXPECT_EQ(m_o_Layout.pcco_FindLine(so.n_Field, so.n_Offset), pcco_Line(so.n_Line))
      << so.n_Field << "," << so.n_Offset;
    if (so.n_Field <= m_o_Layout.n_GetFieldsUsed())
    {
      EXPECT_EQ(m_o_Layout.n_GetFieldYTotal(pv(so.n_Field), so.n_Offset), pcco_Line(so.n_Line)->n_YTotal)
        << so.n_Field << "," << so.n_Offset;
    }
  }
  EXPECT_EQ(m_o_Layout.n_GetFieldYTotal(pv(6), 0), 0u);  // a paragraph has no place

  struct
  {
    unsigned n_Line, n_Field;
    unsigned n_From, n_Upto, n_XFrom, n_XUpto;
    unsigned an_Offset[3], an_X[3];  // n_GetCharacterXOffset
  } aso[] = {
    {1, 2, 0, 7, 0, 70, {0, 3, 7}, {0, 30, 70}},   {1, 3, 0, 1, 70, 100, {0, 1, 5}, {70, 100, 100}},
    {2, 4, 0, 2, 0, 20, {1, 2, 4}, {10, 20, 20}},   // past the piece: its end
    {3, 4, 5, 11, 0, 60, {2, 8, 99}, {0, 30, 60}},  // before the piece: its start
    {4, 7, 0, 2, 0, 20, {0, 1, 2}, {0, 10, 20}},
  };
  for (const auto& so : aso)
  {
    const CT_MFL_Line* pcco = pcco_Line(so.n_Line);
    const CT_MFL_DataField* pcco_Field = pcco_Data(so.n_Field);
    EXPECT_EQ(m_o_Layout.n_GetFieldFromOffset(pcco, pcco_Field), so.n_From) << so.n_Line << "/" << so.n_Field;
    EXPECT_EQ(m_o_Layout.n_GetFieldUptoOffset(pcco, pcco_Field), so.n_Upto) << so.n_Line << "/" << so.n_Field;
    EXPECT_EQ(m_o_Layout.n_GetFieldXFromOffset(pcco, pcco_Field), so.n_XFrom) << so.n_Line << "/" << so.n_Field;
    EXPECT_EQ(m_o_Layout.n_GetFieldXUptoOffset(pcco, pcco_Field), so.n_XUpto) << so.n_Line << "/" << so.n_Field;
    for (size_t k = 0; k < 3; ++k)
      EXPECT_EQ(m_o_Layout.n_GetCharacterXOffset(nullptr, pcco, pcco_Field, so.an_Offset[k]), so.an_X[k])
        << so.n_Line << "/" << so.n_Field << " offset " << so.an_Offset[k];
  }
  // A break field ends where it starts.
  EXPECT_EQ(m_o_Layout.n_GetFieldUptoOffset(pcco_Line(3), pcco_Data(5)), 0u);
}

TEST_F(LayoutLookupTest, AGraphicAloneOnItsLineHoldsThePointAfterIt)
{
  o_Format("font points=15\ntext x\ngraphic 300 10\ntext y\n");
  ASSERT_EQ(m_o_Layout.n_GetLineCount(), 3u);
  EXPECT_EQ(m_o_Layout.pcco_FindLine(3, 1), pcco_Line(2));
  EXPECT_EQ(m_o_Layout.n_GetFieldYTotal(pv(3), 1), pcco_Line(2)->n_YTotal);
}

TEST_F(LayoutLookupTest, Boundings)
{
  struct
  {
    unsigned n_Height, n_YOffset;
    unsigned n_Top, n_TopLeftField, n_TopLeftOffset, n_Bottom;
  } aso[] = {
    {100, 0, 1, 2, 0, 4},   {43, 0, 1, 2, 0, 2},    // line 3 begins at the view's bottom
    {44, 0, 1, 2, 0, 3},    {100, 21, 2, 4, 0, 4},  // line 1 ends at the view's top
    {10, 50, 3, 4, 5, 3},                           // a line cut at both ends
    {100, 200, 0, 0, 0, 4},                         // below the text
  };
  for (const auto& so : aso)
  {
    v_View(so.n_Height, so.n_YOffset);
    m_o_Layout.v_SetBoundings();
    EXPECT_EQ(m_o_Layout.pcco_GetTopLine(), pcco_Line(so.n_Top)) << so.n_Height << "/" << so.n_YOffset;
    EXPECT_EQ(m_o_Layout.pcco_GetBottomLine(), pcco_Line(so.n_Bottom)) << so.n_Height << "/" << so.n_YOffset;
    void* pv_Field = &pv_Field;
    unsigned n_Offset = 99;
    m_o_Layout.v_GetTopLeftField(&pv_Field, &n_Offset);
    EXPECT_EQ(pv_Field, pv(so.n_TopLeftField)) << so.n_Height << "/" << so.n_YOffset;
    EXPECT_EQ(n_Offset, so.n_TopLeftOffset) << so.n_Height << "/" << so.n_YOffset;
  }
  // Lines of a new formatting may be fewer: a recorded index past them answers none.
  m_o_Layout.v_Size(1000, 100);
  m_o_Layout.v_Format(nullptr);
  EXPECT_EQ(m_o_Layout.pcco_GetBottomLine(), nullptr);
}

TEST_F(LayoutLookupTest, FieldVisibility)
{
  // Field 2 spans 1..21, field 4 22..63, field 7 94..114.
  struct
  {
    unsigned n_Height, n_YOffset, n_Field;
    bool b_StartFirst;
    int i_Where;
  } aso[] =
    {
      {40, 0, 2, true, 0},   {40, 0, 4, false, 1},   {40, 0, 4, true, 1},     {40, 21, 4, true, 0},
      {40, 30, 4, true, -1}, {40, 30, 4, false, -1}, {40, 25, 4, false, 0},   {40, 0, 7, true, 1},
      {10, 0, 2, true, 0},  // starts at the top and ends below: stays, its start shows
      {10, 0, 2, false, 1},  {40, 0, 1, true, 0},    {40, 200, 2, false, -1},
    };
  for (const auto& so : aso)
  {
    v_View(so.n_Height, so.n_YOffset);
    EXPECT_EQ(m_o_Layout.i_FieldVisible(pv(so.n_Field), so.b_StartFirst), so.i_Where)
      << so.n_Height << "/" << so.n_YOffset << " field " << so.n_Field << (so.b_StartFirst ? " start" : " end");
  }
}

TEST_F(LayoutLookupTest, UpdateRectangles)
{
  struct
  {
    unsigned n_Height, n_YOffset, n_FromField, n_FromOffset, n_UptoField, n_UptoOffset;
    RECT so_Rect;
  } aso[] = {
    {100, 0, 2, 1, 2, 3, {0, 1, 70, 21}},  // whole fields on one line
    {100, 0, 2, 0, 3, 1, {0, 1, 100, 21}},
    {100, 0, 3, 1, 2, 0, {0, 1, 100, 21}},  // the ends in either order
    {100, 0, 2, 5, 4, 8, {0, 1, 100, 63}},  // whole lines over several
    {100, 0, 4, 8, 2, 5, {0, 1, 100, 63}},
    {100, 0, 4, 1, 7, 1, {0, 22, 100, 100}},  // across paragraphs, cut at the view's bottom
    {100, 30, 4, 1, 4, 8, {0, 0, 100, 33}},
    {100, 120, 2, 0, 2, 3, {0, 0, 70, 0}},  // above the view: empty
    {50, 0, 7, 0, 7, 1, {0, 50, 20, 50}},   // below it: empty too
    {100, 0, 1, 0, 2, 3, {0, 0, 0, 0}},     // a paragraph is no end
  };
  for (const auto& so : aso)
  {
    v_View(so.n_Height, so.n_YOffset);
    RECT so_Rect{-1, -1, -1, -1};
    m_o_Layout.v_ComputeUpdateRectangle(&so_Rect, pv(so.n_FromField), so.n_FromOffset, pv(so.n_UptoField),
                                        so.n_UptoOffset);
    const size_t n_Row = static_cast<size_t>(&so - aso);
    EXPECT_EQ(so_Rect.left, so.so_Rect.left) << n_Row;
    EXPECT_EQ(so_Rect.top, so.so_Rect.top) << n_Row;
    EXPECT_EQ(so_Rect.right, so.so_Rect.right) << n_Row;
    EXPECT_EQ(so_Rect.bottom, so.so_Rect.bottom) << n_Row;
  }

  // A mark across the paragraphs repaints the same as its range.
  v_View(100, 0);
  void* pv_Mark = m_o_Layout.pv_AddBackgroundMark(nullptr, 3);
  m_o_Layout.v_SetMark(nullptr, pv_Mark, pv(4), 1, pv(7), 1);
  RECT so_Rect{};
  m_o_Layout.v_ComputeMarkRectangle(&so_Rect, pv_Mark);
  EXPECT_EQ(so_Rect.top, 22);
  EXPECT_EQ(so_Rect.bottom, 100);
  EXPECT_EQ(so_Rect.right, 100);
  // Until the layout is formatted again there is nothing to repaint.
  m_o_Layout.v_HideField(pv(2));
  m_o_Layout.v_ComputeMarkRectangle(&so_Rect, pv_Mark);
  EXPECT_EQ(so_Rect.bottom, 0);
}

TEST_F(LayoutLookupTest, SelectingNestedBrackets)
{
  int i_Outer = 0, i_Inner = 0, i_Other = 0, i_Lone = 0;
  struct st_Bracket
  {
    const char* qccz_Name;
    void* pv_Data;
    unsigned n_Attributes, n_From, n_Upto;
    void* pv_Mark = nullptr;
  } aso_Brackets[] = {
    {"outer", &i_Outer, CT_MFL_Mark::es_Top, 0, 7},
    {"inner", &i_Inner, CT_MFL_Mark::es_Top | CT_MFL_Mark::es_Dotted, 2, 5},
    {"inner's twin", &i_Inner, CT_MFL_Mark::es_Group2, 1, 6},
    {"other", &i_Other, CT_MFL_Mark::es_Group2, 4, 7},
    {"lone", &i_Lone, 0, 3, 3},
  };
  for (st_Bracket& so : aso_Brackets)
  {
    so.pv_Mark = m_o_Layout.pv_AddBracketMark(so.pv_Data, 0, so.n_Attributes);
    m_o_Layout.v_SetMark(nullptr, so.pv_Mark, pv(2), so.n_From, pv(2), so.n_Upto);
  }
  // A selection mark with the outer bracket's data is no bracket.
  void* pv_Selection = m_o_Layout.pv_AddSelectionMark(&i_Outer);
  m_o_Layout.v_SetMark(nullptr, pv_Selection, pv(2), 0, pv(2), 1);
  CT_MultiFontLayout o_OtherLayout;
  void* pv_Foreign = o_OtherLayout.pv_AddBracketMark(&i_Outer, 0, CT_MFL_Mark::es_Top);

  struct
  {
    void* pv_Mark;
    unsigned n_Groups;
    const char* qccz_Selected;  // one letter a bracket, in the order above
  } aso_Steps[] = {
    {aso_Brackets[1].pv_Mark, CT_MFL_Mark::es_Top, "-II--"},  // the twin shares the data
    {aso_Brackets[0].pv_Mark, CT_MFL_Mark::es_Top, "O-I--"},  // the twin's group stays
    {aso_Brackets[3].pv_Mark, CT_MFL_Mark::es_Group2, "O--X-"},
    {aso_Brackets[4].pv_Mark, CT_MFL_Mark::es_Top | CT_MFL_Mark::es_Group2, "----L"},
    {nullptr, CT_MFL_Mark::es_Top | CT_MFL_Mark::es_Group2, "----L"},  // a bracket in no group keeps it
    {aso_Brackets[0].pv_Mark, CT_MFL_Mark::es_Top, "O---L"},
    {pv_Foreign, CT_MFL_Mark::es_Top, "----L"},  // not this layout's: clears only
  };
  for (const auto& so : aso_Steps)
  {
    m_o_Layout.v_SelectBracket(so.pv_Mark, so.n_Groups);
    std::string o_Selected;
    for (size_t n = 0; n < std::size(aso_Brackets); ++n)
    {
      const unsigned n_Attributes = m_o_Layout.n_GetBracketAttributes(aso_Brackets[n].pv_Mark);
      EXPECT_EQ(n_Attributes & ~unsigned{CT_MFL_Mark::es_Selected}, aso_Brackets[n].n_Attributes)
        << aso_Brackets[n].qccz_Name;
      o_Selected += n_Attributes & CT_MFL_Mark::es_Selected ? "OIIXL"[n] : '-';
    }
    EXPECT_EQ(o_Selected, so.qccz_Selected) << static_cast<size_t>(&so - aso_Steps);
  }
  EXPECT_EQ(m_o_Layout.n_GetBracketAttributes(pv_Selection), 0u);
  EXPECT_EQ(m_o_Layout.n_GetBracketAttributes(nullptr), 0u);
  EXPECT_EQ(o_OtherLayout.n_GetBracketAttributes(pv_Foreign), unsigned{CT_MFL_Mark::es_Top});

  // Marks by data come in position order: the twin starts before the inner bracket.
  EXPECT_EQ(m_o_Layout.pv_GetMark(&i_Inner), aso_Brackets[2].pv_Mark);
  EXPECT_EQ(m_o_Layout.pv_GetMark(&i_Outer), aso_Brackets[0].pv_Mark);
  EXPECT_EQ(m_o_Layout.pv_GetMark(&aso_Steps), nullptr);
  EXPECT_EQ(m_o_Layout.pv_GetMarkData(aso_Brackets[3].pv_Mark), &i_Other);
  EXPECT_EQ(m_o_Layout.pv_GetMarkData(nullptr), nullptr);
}
}  // namespace
