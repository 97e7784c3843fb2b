// The layout fields: zoomed dimensions, scripts, graphic splits, lengths and
// the 8-bit copy of a text its font cannot show.
#include "LayoutFixture.h"

namespace
{
const CT_UString so_Face(u"DejaVu Sans");

TEST_F(LayoutTest, ParagraphDistancesFollowTheZoom)
{
  CT_MFL_ParagraphField o;
  o.v_Set();
  o.vv_SetNormFont(nullptr, &so_Face, 0, 15, false, false, false, false, CT_MFL_FontField::es_Normal, 0);
  o.v_SetNormTopDistance(3);
  o.v_SetNormBottomDistance(0);
  o.v_SetNormLeftMargin(-15);
  o.v_SetNormRightMargin(25);
  o.v_SetNormFirstIndent(-7);
  o.v_SetNormRelativeIndent(9);
  o.v_SetNormLineSpace(0);
  EXPECT_EQ(o.n_GetNormLineSpace(), 1u);  // a line space is never 0

  struct
  {
    unsigned n_Zoom;
    unsigned n_Top, n_Bottom;
    int i_Left, i_Right, i_First;
    unsigned n_Relative, n_LineSpace;
  } aso[] = {
    {10, 3, 0, -15, 25, -7, 9, 1},
    {2, 1, 0, -3, 5, -1, 1, 0},   // a top distance that was asked for stays at least 1
    {5, 1, 0, -7, 12, -3, 4, 0},  // signed values round toward zero
    {20, 6, 0, -30, 50, -14, 18, 2},
  };
  for (const auto& so : aso)
  {
    o.vv_UpdateDimensions(nullptr, so.n_Zoom);
    SCOPED_TRACE(so.n_Zoom);
    EXPECT_EQ(o.n_GetTopDistance(), so.n_Top);
    EXPECT_EQ(o.n_GetBottomDistance(), so.n_Bottom);
    EXPECT_EQ(o.i_GetLeftMargin(), so.i_Left);
    EXPECT_EQ(o.i_GetRightMargin(), so.i_Right);
    EXPECT_EQ(o.i_GetFirstIndent(), so.i_First);
    EXPECT_EQ(o.n_GetRelativeIndent(), so.n_Relative);
    EXPECT_EQ(o.n_GetLineSpace(), so.n_LineSpace);
    EXPECT_EQ(o.pcco_GetFont()->n_GetPoints(), std::max(15u * so.n_Zoom / 10, 1u));
  }
  o.vv_UpdateDimensions(nullptr, 10);
  EXPECT_EQ(o.pcco_GetFont(), o.pcco_GetNormFont());  // zoom 10 measures with the norm font itself
}

TEST_F(LayoutTest, SuperscriptAndSubscriptUseASmallerRaisedOrLoweredFont)
{
  const CT_LogicalFont* pcco_Full = CT_FontManager::spco_Hire(&so_Face, 0, 12, false, false, false, false);
  const CT_LogicalFont* pcco_Small = CT_FontManager::spco_Hire(&so_Face, 0, 8, false, false, false, false);
  ASSERT_GT(pcco_Full->n_GetAscent(), pcco_Small->n_GetAscent());

  CT_MFL_TextField o_Super, o_Sub;
  o_Super.vv_SetNormFont(nullptr, &so_Face, 0, 12, false, false, false, false, CT_MFL_FontField::es_Superscript, 0);
  o_Sub.vv_SetNormFont(nullptr, &so_Face, 0, 12, false, false, false, false, CT_MFL_FontField::es_Subscript, 0);
  o_Super.vv_UpdateDimensions(nullptr, 10);
  o_Sub.vv_UpdateDimensions(nullptr, 10);

  EXPECT_EQ(o_Super.pcco_GetFont(), pcco_Small);  // (2 * 12 + 1) / 3 = 8 points
  EXPECT_EQ(o_Super.i_GetScriptSize(), 12);
  EXPECT_EQ(o_Super.i_GetPosition(), static_cast<int>(pcco_Full->n_GetAscent() - pcco_Small->n_GetAscent()));
  EXPECT_EQ(o_Super.n_GetAscent(), pcco_Full->n_GetAscent());  // tops line up with the full-size text
  EXPECT_EQ(o_Sub.i_GetScriptSize(), -12);
  EXPECT_EQ(o_Sub.i_GetPosition(), -static_cast<int>(pcco_Small->n_GetDescent()));
  EXPECT_EQ(o_Sub.n_GetDescent(), 2 * pcco_Small->n_GetDescent());
  EXPECT_EQ(o_Sub.n_GetFontHeight(), pcco_Small->n_GetAscent() + 2 * pcco_Small->n_GetDescent());
  CT_FontManager::sv_Fire(pcco_Full);
  CT_FontManager::sv_Fire(pcco_Small);
}

TEST_F(LayoutTest, GraphicSplitsAroundTheBaselineByAlignment)
{
  struct
  {
    unsigned n_Alignment, n_RoomAbove, n_RoomBelow, n_Above, n_Below;
  } aso[] = {
    {2, 20, 4, 20, 10},                     // top: fills the room above, the rest below
    {2, 40, 4, 30, 0},  {3, 20, 4, 0, 30},  // hanging below the baseline
    {4, 20, 4, 26, 4},                      // bottom: fills the room below, the rest above
    {4, 20, 40, 0, 30}, {5, 20, 4, 30, 0},  // standing on the baseline
    {0, 12, 4, 23, 7},                      // any other value: in proportion to the room
    {32, 0, 0, 30, 0},                      // no room at all: on the baseline
  };
  CT_MFL_GraphicField o;
  o.v_SetBitmap(nullptr, 10, 30);
  for (const auto& so : aso)
  {
    o.v_SetAlignment(static_cast<CT_MFL_Field::et_Alignment>(so.n_Alignment));
    unsigned n_Above = so.n_RoomAbove, n_Below = so.n_RoomBelow;
    o.v_GetSize(&n_Above, &n_Below);
    EXPECT_EQ(n_Above, so.n_Above) << so.n_Alignment << " " << so.n_RoomAbove << "/" << so.n_RoomBelow;
    EXPECT_EQ(n_Below, so.n_Below) << so.n_Alignment << " " << so.n_RoomAbove << "/" << so.n_RoomBelow;
  }
  o.vv_UpdateDimensions(nullptr, 5);
  EXPECT_EQ(o.n_GetWidth(), 5u);
  EXPECT_EQ(o.vn_GetDataHeight(), 15u);
  EXPECT_EQ(o.n_GetNormHeight(), 30u);
}

TEST_F(LayoutTest, FieldKindsAndLengths)
{
  m_o_Layout.v_SetPoints(15);
  const CT_UString o_Text(u"twelve chars");
  void* pv_Text = m_o_Layout.pv_AddText(nullptr, &o_Text, nullptr, nullptr, static_cast<COLORREF>(-1),
                                        static_cast<COLORREF>(-1), false);
  void* pv_Graphic =
    m_o_Layout.pv_AddGraphic(nullptr, nullptr, 7, 9, nullptr, nullptr, CT_MFL_Field::es_OnBaseline, 0, false);
  void* pv_Break = m_o_Layout.pv_AddBreak(nullptr, nullptr);
  ASSERT_EQ(m_o_Layout.n_GetFieldsUsed(), 4u);
  const auto* pco_Paragraph = static_cast<CT_MFL_Field*>(m_o_Layout.pv_GetField(1));
  EXPECT_NE(pco_AsParagraphField(pco_Paragraph), nullptr);  // the default paragraph comes first
  EXPECT_EQ(pco_AsDataField(pco_Paragraph), nullptr);       // a paragraph has no length

  EXPECT_EQ(pco_AsDataField(static_cast<CT_MFL_Field*>(pv_Text))->vn_GetLength(), 12u);
  EXPECT_EQ(pco_AsDataField(static_cast<CT_MFL_Field*>(pv_Text))->n_GetWidth(), 120u);
  EXPECT_EQ(pco_AsDataField(static_cast<CT_MFL_Field*>(pv_Graphic))->vn_GetLength(), 1u);
  EXPECT_EQ(pco_AsDataField(static_cast<CT_MFL_Field*>(pv_Break))->vn_GetLength(), 0u);
  EXPECT_EQ(pco_AsDataField(static_cast<CT_MFL_Field*>(pv_Break))->n_GetWidth(), 1u);
  EXPECT_EQ(pco_AsDataField(static_cast<CT_MFL_Field*>(pv_Break))->vn_GetDataHeight(), 0u);
  // A break and a text share one field part between their data and font parts.
  EXPECT_NE(pco_AsFontField(static_cast<CT_MFL_Field*>(pv_Break)), nullptr);
  EXPECT_EQ(pco_AsFontField(static_cast<CT_MFL_Field*>(pv_Graphic)), nullptr);
}

TEST_F(LayoutTest, EightBitCopyOnlyForAFontThatCannotShowTheLocale)
{
  m_o_Layout.v_SetPoints(15);
  const CT_UString o_Latin(u"abc"), o_Japanese(u"\u65e5\u672c"), o_Changed(u"\u8a9e");
  void* pv_Latin = m_o_Layout.pv_AddText(nullptr, &o_Latin, nullptr, nullptr, 0, 0, false);
  m_o_Layout.v_SetLocale(0x411);  // the fake font covers nothing beyond U+0590
  void* pv_Japanese = m_o_Layout.pv_AddText(nullptr, &o_Japanese, nullptr, nullptr, 0, 0, false);

  const CT_MFL_TextField* pcco_Latin = pco_AsTextField(static_cast<CT_MFL_Field*>(pv_Latin));
  const CT_MFL_TextField* pcco_Japanese = pco_AsTextField(static_cast<CT_MFL_Field*>(pv_Japanese));
  EXPECT_TRUE(pcco_Latin->b_IsUnicodeSupported());
  EXPECT_EQ(pcco_Latin->pcco_GetDBCSText(), nullptr);
  ASSERT_FALSE(pcco_Japanese->b_IsUnicodeSupported());
  EXPECT_EQ(CT_UString(*pcco_Japanese->pcco_GetDBCSText()).o_GetText(), o_Japanese.o_GetText());

  m_o_Layout.v_ChangeText(nullptr, pv_Japanese, &o_Changed, 0, 0, false);
  ASSERT_NE(pcco_Japanese->pcco_GetDBCSText(), nullptr);
  EXPECT_EQ(CT_UString(*pcco_Japanese->pcco_GetDBCSText()).o_GetText(), o_Changed.o_GetText());
  // Widths are still measured on the UTF-16 text.
  EXPECT_EQ(pcco_Japanese->n_GetWidth(), 10u);

  // With the script covered the same text needs no copy.
  m_o_Backend.v_SetCoverage(0x3000, 0x9fff, true);
  void* pv_Covered = m_o_Layout.pv_AddText(nullptr, &o_Japanese, nullptr, nullptr, 0, 0, false);
  EXPECT_TRUE(pco_AsTextField(static_cast<CT_MFL_Field*>(pv_Covered))->b_IsUnicodeSupported());
}
}  // namespace
