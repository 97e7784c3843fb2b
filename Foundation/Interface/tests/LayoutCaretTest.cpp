// Places in a layout: locating points, caret moves by character, line end
// and word, the text of a range, and find.
#include "LayoutFixture.h"

namespace
{
class LayoutCaretTest : public LayoutTest
{
protected:
  // Formats for a 200 x 200 view and records the view's boundings, as drawing does.
  void v_Build(const char* qccz_Description)
  {
    o_Format(qccz_Description);
    m_o_Layout.v_Size(m_o_Layout.n_GetOutputWidth(), 200);
    m_o_Layout.v_Format(nullptr);
    m_o_Layout.v_SetBoundings();
  }
  void* pv(unsigned n) const { return m_o_Layout.pv_GetField(n); }
  unsigned n_Index(const void* pv_Field) const { return m_o_Layout.n_GetFieldIndex(pv_Field); }
  std::u16string o_Selection(unsigned n_From, unsigned n_FromOffset, unsigned n_Upto, unsigned n_UptoOffset) const
  {
    CT_UString o;
    m_o_Layout.v_GetSelection(pv(n_From), n_FromOffset, pv(n_Upto), n_UptoOffset, &o);
    EXPECT_EQ(m_o_Layout.n_GetSelectionLength(pv(n_From), n_FromOffset, pv(n_Upto), n_UptoOffset), o.vn_GetLength());
    return std::u16string(o.qcuz_GetString(), o.vn_GetLength());
  }
  // "field:offset" of the first hit and its end, or "none".
  std::string o_Find(const char16_t* qcuz_What, bool b_WholeWord, unsigned n_From = 1, unsigned n_FromOffset = 0,
                     unsigned n_Last = static_cast<unsigned>(-1)) const
  {
    const CT_UString o_What(qcuz_What);
    void *pv_Hit = nullptr, *pv_End = nullptr;
    unsigned n_Hit = 0, n_End = 0;
    if (!m_o_Layout.b_Find(&o_What, b_WholeWord, n_From, n_FromOffset, n_Last, &pv_Hit, &n_Hit, &pv_End, &n_End))
      return "none";
    return std::to_string(n_Index(pv_Hit)) + ":" + std::to_string(n_Hit) + "-" + std::to_string(n_Index(pv_End)) + ":" +
           std::to_string(n_End);
  }
};

// Characters 8 pixels wide (12 points: ascent 13, descent 3); lines 16 high.
TEST_F(LayoutCaretTest, LocatePointTable)
{
  // Line 1: "abcdef" from x 20; line 2 (10 pixels lower): "xyz".
  v_Build("width 200\nfont points=12\nparagraph lm=20\ntext abcdef\nbreak\nparagraph top=10 lm=20\ntext xyz\n");
  const CT_MFL_Line* pcco_First = m_o_Layout.pcco_GetLine(1);
  const CT_MFL_Line* pcco_Second = m_o_Layout.pcco_GetLine(2);
  const LONG y_First = static_cast<LONG>(pcco_First->n_YTotal) + 5;
  // The gap between the lines goes to the lower line from its top less half the gap (rounded down).
  const LONG i_FirstBottom = static_cast<LONG>(pcco_First->n_YTotal + m_o_Layout.n_GetLineHeight(pcco_First));
  const LONG i_SecondTop = static_cast<LONG>(pcco_Second->n_YTotal);
  ASSERT_GT(i_SecondTop - i_FirstBottom, 4);
  const LONG i_GapMiddle = i_SecondTop - (i_SecondTop - i_FirstBottom) / 2;
  struct
  {
    const char* qccz_Case;
    POINT so_Point;
    const CT_MFL_Line* pcco_Line;
    unsigned n_Field, n_Offset;
    LONG x;
  } aso[] = {
    {"5 into c: before it", {20 + 16 + 5, y_First}, pcco_First, 2, 2, 36},
    {"6 into c: before it", {20 + 16 + 6, y_First}, pcco_First, 2, 2, 36},
    {"7 into c: after it", {20 + 16 + 7, y_First}, pcco_First, 2, 3, 44},
    {"on a character's left edge", {20 + 24, y_First}, pcco_First, 2, 3, 44},
    {"left of the line", {3, y_First}, pcco_First, 2, 0, 20},
    {"right of the line's end", {150, y_First}, pcco_First, 2, 6, 68},
    {"below the text", {21, 500}, pcco_Second, 5, 0, 20},
    {"above the gap's middle", {30, i_GapMiddle - 1}, pcco_First, 2, 1, 28},
    {"at the gap's middle", {30, i_GapMiddle}, pcco_Second, 5, 1, 28},
  };
  for (const auto& so : aso)
  {
    SCOPED_TRACE(so.qccz_Case);
    POINT so_Point = so.so_Point;
    void *pv_Line = nullptr, *pv_Field = nullptr, *pv_Bracket = &so_Point;
    unsigned n_Offset = 99;
    ASSERT_TRUE(m_o_Layout.b_LocatePoint(nullptr, true, &so_Point, &pv_Line, &pv_Field, &n_Offset, &pv_Bracket));
    EXPECT_EQ(pv_Line, so.pcco_Line);
    EXPECT_EQ(n_Index(pv_Field), so.n_Field);
    EXPECT_EQ(n_Offset, so.n_Offset);
    EXPECT_EQ(so_Point.x, so.x);
    EXPECT_EQ(so_Point.y, static_cast<LONG>(so.pcco_Line->n_YTotal + m_o_Layout.n_GetBaseline(so.pcco_Line)) - 6);
    EXPECT_EQ(pv_Bracket, nullptr);
  }
  // Nothing to locate without lines: the outputs stay.
  m_o_Layout.v_Set(true);
  POINT so_Point{5, 5};
  void *pv_Line = &so_Point, *pv_Field = &so_Point;
  unsigned n_Offset = 7;
  EXPECT_FALSE(m_o_Layout.b_LocatePoint(nullptr, false, &so_Point, &pv_Line, &pv_Field, &n_Offset, nullptr));
  EXPECT_EQ(pv_Line, &so_Point);
  EXPECT_EQ(n_Offset, 7u);
}

TEST_F(LayoutCaretTest, LocateFindsTheBracketOverThePoint)
{
  v_Build("width 200\nfont points=12\nparagraph\ntext abcdef\n");
  m_o_Layout.v_SetBracketDimensions(3, 1, 2, 2);
  void* pv_Top = m_o_Layout.pv_AddBracketMark(nullptr, 0, CT_MFL_Mark::es_Top);
  void* pv_Bottom = m_o_Layout.pv_AddBracketMark(nullptr, 0, 0);
  m_o_Layout.v_SetMark(nullptr, pv_Top, pv(2), 1, pv(2), 3);
  m_o_Layout.v_SetMark(nullptr, pv_Bottom, pv(2), 4, pv(2), 6);
  m_o_Layout.v_Format(nullptr);
  m_o_Layout.v_SetBoundings();
  const CT_MFL_Line* pcco_Line = m_o_Layout.pcco_GetFirstLine();
  const LONG i_Top = static_cast<LONG>(pcco_Line->n_YTotal);
  const LONG i_Bottom = i_Top + static_cast<LONG>(m_o_Layout.n_GetLineHeight(pcco_Line));
  struct
  {
    POINT so_Point;
    void* pv_Bracket;
    LONG y;
  } aso[] = {
    {{12, i_Top + 1}, pv_Top, i_Top},
    {{36, i_Bottom - 2}, pv_Bottom, i_Bottom},
    {{36, i_Top + 1}, nullptr, i_Top + static_cast<LONG>(m_o_Layout.n_GetBaseline(pcco_Line)) - 6},
    {{12, i_Top + 9}, nullptr, i_Top + static_cast<LONG>(m_o_Layout.n_GetBaseline(pcco_Line)) - 6},
  };
  for (const auto& so : aso)
  {
    POINT so_Point = so.so_Point;
    void *pv_Line = nullptr, *pv_Field = nullptr, *pv_Bracket = nullptr;
    unsigned n_Offset = 0;
    ASSERT_TRUE(m_o_Layout.b_LocatePoint(nullptr, true, &so_Point, &pv_Line, &pv_Field, &n_Offset, &pv_Bracket));
    EXPECT_EQ(pv_Bracket, so.pv_Bracket) << so.so_Point.x << "," << so.so_Point.y;
    EXPECT_EQ(so_Point.y, so.y) << so.so_Point.x << "," << so.so_Point.y;
  }
}

TEST_F(LayoutCaretTest, CharacterAndLineEndMoves)
{
  // Line 1: "ab" and "cd" meeting at x 16; line 2: "ef".
  v_Build("width 200\nfont points=12\nparagraph\ntext ab\ntext cd\nbreak\ntext ef\n");
  enum
  {
    e_Left,
    e_Right,
    e_Home,
    e_End
  };
  struct
  {
    int e_Move;
    bool b_Moved;
    unsigned n_Line, n_Field, n_Offset;
    LONG x;
  } aso[] = {
    {e_Right, true, 1, 2, 1, 8},   {e_Right, true, 1, 3, 0, 16},  // the end of "ab" is the start of "cd"
    {e_Right, true, 1, 3, 1, 24},  {e_Right, true, 1, 3, 2, 32},
    {e_Right, true, 2, 5, 0, 0},  // onto the next line
    {e_Left, true, 1, 3, 2, 32},  // back to the line's end
    {e_Left, true, 1, 3, 1, 24},   {e_Left, true, 1, 3, 0, 16},
    {e_Left, true, 1, 2, 1, 8},                                  // one character into "ab", not its end
    {e_Home, true, 1, 2, 0, 0},    {e_Home, false, 1, 2, 0, 0},  // nothing before the first line
    {e_Left, false, 1, 2, 0, 0},   {e_End, true, 1, 3, 2, 32},
    {e_End, true, 2, 5, 2, 16},     // at the end already: on to the next line's end
    {e_Right, false, 2, 5, 2, 16},  // the end of the text
  };
  POINT so_Point{0, 0};
  void* pv_Line = const_cast<CT_MFL_Line*>(m_o_Layout.pcco_GetFirstLine());
  void* pv_Field = pv(2);
  unsigned n_Offset = 0;
  int n_Step = 0;
  for (const auto& so : aso)
  {
    SCOPED_TRACE(++n_Step);
    bool b_Moved = false;
    if (so.e_Move == e_Left)
      b_Moved = m_o_Layout.b_CharacterLeft(nullptr, &so_Point, &pv_Line, &pv_Field, &n_Offset);
    else if (so.e_Move == e_Right)
      b_Moved = m_o_Layout.b_CharacterRight(nullptr, &so_Point, &pv_Line, &pv_Field, &n_Offset);
    else if (so.e_Move == e_Home)
      b_Moved = m_o_Layout.b_HomeOfLine(nullptr, &so_Point, &pv_Line, &pv_Field, &n_Offset);
    else
      b_Moved = m_o_Layout.b_EndOfLine(nullptr, &so_Point, &pv_Line, &pv_Field, &n_Offset);
    EXPECT_EQ(b_Moved, so.b_Moved);
    EXPECT_EQ(pv_Line, m_o_Layout.pcco_GetLine(so.n_Line));
    EXPECT_EQ(n_Index(pv_Field), so.n_Field);
    EXPECT_EQ(n_Offset, so.n_Offset);
    EXPECT_EQ(so_Point.x, so.x);
  }
  // A field of no layout's moves nothing.
  CT_MFL_TextField o_Stranger;
  void* pv_Stranger = static_cast<CT_MFL_Field*>(&o_Stranger);
  EXPECT_FALSE(m_o_Layout.b_CharacterRight(nullptr, &so_Point, &pv_Line, &pv_Stranger, &n_Offset));
}

TEST_F(LayoutCaretTest, WordMovesStopAtWordsAndDelimiters)
{
  v_Build("width 400\nfont points=12\nparagraph\ntext one, two  three.\n");
  auto n_Move = [&](bool b_Right, unsigned n_From, bool* pb_Moved) {
    POINT so_Point{0, 0};
    void* pv_Line = const_cast<CT_MFL_Line*>(m_o_Layout.pcco_GetFirstLine());
    void* pv_Field = pv(2);
    unsigned n_Offset = n_From;
    *pb_Moved = b_Right ? m_o_Layout.b_WordRight(nullptr, &so_Point, &pv_Line, &pv_Field, &n_Offset)
                        : m_o_Layout.b_WordLeft(nullptr, &so_Point, &pv_Line, &pv_Field, &n_Offset);
    return n_Offset;
  };
  bool b_Moved = false;
  // Right: before the comma, before "two", before "three", before the full stop, the end.
  for (auto [n_From, n_To] : {std::pair{0u, 3u}, {3u, 5u}, {5u, 10u}, {10u, 15u}, {15u, 16u}})
  {
    EXPECT_EQ(n_Move(true, n_From, &b_Moved), n_To) << n_From;
    EXPECT_TRUE(b_Moved);
  }
  n_Move(true, 16, &b_Moved);
  EXPECT_FALSE(b_Moved);
  for (auto [n_From, n_To] : {std::pair{16u, 15u}, {15u, 10u}, {10u, 5u}, {5u, 3u}, {3u, 0u}})
  {
    EXPECT_EQ(n_Move(false, n_From, &b_Moved), n_To) << n_From;
    EXPECT_TRUE(b_Moved);
  }
  n_Move(false, 0, &b_Moved);
  EXPECT_FALSE(b_Moved);

  // Every delimiter is a word of its own between letters; other signs are word characters.
  std::u16string o_Signs(CT_MultiFontLayout::sauz_Delimiter);
  ASSERT_EQ(o_Signs.size(), 27u);
  o_Signs += u"#'\u00E9";
  for (size_t n = 0; n < o_Signs.size(); ++n)
  {
    const std::u16string o_Text = std::u16string(u"a") + o_Signs[n] + u"b";
    m_o_Layout.v_Set(true);
    m_o_Layout.v_SetPoints(12);
    const CT_UString o(o_Text.c_str());
    m_o_Layout.pv_AddText(nullptr, &o, nullptr, nullptr, static_cast<COLORREF>(-1), static_cast<COLORREF>(-1), false);
    m_o_Layout.v_Size(400, 200);
    m_o_Layout.v_Format(nullptr);
    EXPECT_EQ(n_Move(true, 0, &b_Moved), n < 27 ? 1u : 3u) << n;
  }
}

TEST_F(LayoutCaretTest, SelectionTextJoinsParagraphsAndFields)
{
  v_Build("width 400\nfont points=12\nparagraph\ntext one two\nparagraph\ntext three\nparagraph top=4\ntext four\n"
          "graphic 8 8\nbreak\ntext five\n");
  struct
  {
    unsigned n_From, n_FromOffset, n_Upto, n_UptoOffset;
    const char16_t* qcuz_Text;
  } aso[] = {
    {2, 4, 2, 7, u"two"},        {2, 4, 4, 3, u"two thr"},  // no distance between the paragraphs: a space
    {4, 0, 6, 2, u"three\rfo"},                             // a distance above the paragraph: CR
    {6, 1, 9, 4, u"our \rfive"},                            // a graphic then a break after the first field
    {7, 0, 7, 1, u""},                                      // a graphic alone gives nothing
  };
  for (const auto& so : aso)
    EXPECT_EQ(o_Selection(so.n_From, so.n_FromOffset, so.n_Upto, so.n_UptoOffset), so.qcuz_Text)
      << so.n_From << ":" << so.n_FromOffset;
  // A paragraph field is no end of a range.
  EXPECT_EQ(o_Selection(1, 0, 2, 3), u"");
  // An 8-bit string without a code page takes the font's.
  CT_CString o_Bytes;
  m_o_Layout.v_GetSelection(pv(2), 0, pv(2), 3, &o_Bytes);
  EXPECT_EQ(o_Bytes.o_GetText(), "one");
  EXPECT_NE(o_Bytes.n_GetCodePage(), 0u);
}

TEST_F(LayoutCaretTest, FindWholeWordsAcrossFields)
{
  v_Build("width 400\nfont points=12\nparagraph\ntext This is\n");
  EXPECT_EQ(o_Find(u"is", true), "2:5-2:7");  // the whole word at the text's end
  EXPECT_EQ(o_Find(u"is", false), "2:2-2:4");
  EXPECT_EQ(o_Find(u"is", false, 2, 3), "2:5-2:7");
  EXPECT_EQ(o_Find(u"xyz", false), "none");

  // A hit that ends at a field's end is decided by the next field's first character.
  v_Build("width 400\nfont points=12\nparagraph\ntext is\ntext land\n");
  EXPECT_EQ(o_Find(u"is", true), "none");
  EXPECT_EQ(o_Find(u"is", true, 1, 0, 2), "2:0-2:2");  // the last field searched: nothing follows
  EXPECT_EQ(o_Find(u"sla", false), "2:1-3:2");
  v_Build("width 400\nfont points=12\nparagraph\ntext is\ntext , land\n");
  EXPECT_EQ(o_Find(u"is", true), "2:0-2:2");

  // A word split by a break: the break counts as one space.
  v_Build("width 400\nfont points=12\nparagraph\ntext a wo\nbreak\ntext rd b\n");
  EXPECT_EQ(o_Find(u"wo rd", true), "2:2-4:2");
  EXPECT_EQ(o_Find(u"rd", true, 3, 1), "4:0-4:2");
}
}  // namespace
