// Drawing a layout: every pixel of the update rectangle written once, the
// colours of runs under marks, brackets, graphics and the 8-bit road.
#include "LayoutFixture.h"

#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/GDI/TestDC.h"
#include "Platform/Win32/User/SystemTables.h"

#include <algorithm>

namespace
{
// Draws formatted layouts into test DCs and checks what arrived there. A test builds the layout
// from a description with o_Format, takes its fields by number through pv, sets marks, graphics or
// colours on them and then calls v_Draw with an update rectangle. A counting DC tells how often a
// pixel was written, which shows gaps and overdrawing; a recording DC keeps the calls and the
// resulting pixels, which shows colours and how text was split into runs. The DCs and bitmaps made
// on the way belong to the fixture and last until TearDown.
constexpr COLORREF sn_Unset = static_cast<COLORREF>(-1);

// The first section has to be public: the table's lambdas reach pv and h_Bitmap through a
// LayoutDrawTest&, and a test class derived from this one may not use protected members through a
// reference to its base.
class LayoutDrawTest : public LayoutTest
{
public:
  // Fields count from 1, and the paragraph is a field too: with "paragraph, text, graphic", pv(2)
  // is the text and pv(3) the graphic.
  void* pv(unsigned n) const { return m_o_Layout.pv_GetField(n); }
  // A 32-bit bitmap of one colour (0x00RRGGBB pixels).
  HBITMAP h_Bitmap(int i_Width, int i_Height, uint32_t n_Pixel)
  {
    // The pixel order is the reverse of a COLORREF: 0xFF0000 is red here but blue as a COLORREF.
    // CreateBitmap copies the bits, so the vector may end with this function.
    std::vector<uint32_t> an(static_cast<size_t>(i_Width * i_Height), n_Pixel);
    // The fixture owns the bitmap and callers must not delete it; it has to outlive the drawing
    // that uses it.
    return m_ah_Bitmaps.emplace_back(CreateBitmap(i_Width, i_Height, 1, 32, an.data()));
  }

protected:
  // DCs go before the bitmaps because GDI does not delete a bitmap that is still selected into a
  // DC.
  void TearDown() override
  {
    for (HDC h : m_ah_DCs)
      DeleteDC(h);
    for (HBITMAP h : m_ah_Bitmaps)
      DeleteObject(h);
    LayoutTest::TearDown();
  }
  HDC h_Counting(int i_Width, int i_Height) { return m_ah_DCs.emplace_back(QLX_CreateCountingDC(i_Width, i_Height)); }
  HDC h_Recording(int i_Width, int i_Height) { return m_ah_DCs.emplace_back(QLX_CreateRecordingDC(i_Width, i_Height)); }
  // The first pixel of the rectangle not written exactly once, as "x,y count"; empty when there is none.
  static std::string so_CoverageFault(HDC h_DC, const RECT& ro)
  {
    // Right and bottom are exclusive, as in GDI. A count of 0 is a gap and 2 or more is
    // overdrawing: "12,3 2" means the pixel at x 12, y 3 was written twice.
    for (int y = ro.top; y < ro.bottom; ++y)
      for (int x = ro.left; x < ro.right; ++x)
        if (QLX_GetWriteCount(h_DC, x, y) != 1)
          return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(QLX_GetWriteCount(h_DC, x, y));
    return {};
  }
  static std::vector<std::string> ao_Calls(HDC h_DC, std::string_view o_Prefix)
  {
    // Keeps the recorded order, so an index into the result is the position of the run in drawing
    // order.
    std::vector<std::string> ao;
    for (const std::string& o : QLX_GetRecordedCalls(h_DC))
      if (o.compare(0, o_Prefix.size(), o_Prefix) == 0)
        ao.push_back(o);
    return ao;
  }

  std::vector<HDC> m_ah_DCs;
  std::vector<HBITMAP> m_ah_Bitmaps;
};

// Characters are 10 pixels wide, lines 20 high (ascent 16, descent 4).
TEST_F(LayoutDrawTest, EveryPixelOfTheUpdateRectangleWrittenOnce)
{
  struct st_Case
  {
    const char* qccz_Name;
    const char* qccz_Layout;
    // A plain function pointer, so the lambdas cannot capture and are handed the layout and the
    // test instead. Null means the case has no marks.
    void (*pf_Marks)(CT_MultiFontLayout& ro, LayoutDrawTest& ro_Test);
    RECT so_Update;
    unsigned n_YOffset;
  };
  const st_Case aso[] = {
    {"selection over three fields",
     "width 200\nfont points=15\nparagraph\ntext aaa\ntext bbb\ntext ccc ddd eee fff ggg\n",
     [](CT_MultiFontLayout& ro, LayoutDrawTest& ro_Test) {
       // The 25 characters need 250 pixels and wrap at 200, before "fff". Offset 14 of the third
       // text lies two characters into "fff", so the selection also crosses the line end.
       ro.v_SetMark(nullptr, ro.pv_AddSelectionMark(nullptr), ro_Test.pv(2), 1, ro_Test.pv(4), 14);
     },
     {0, 0, 200, 60},
     0},
    {"background mark over a gap",
     "width 300\nfont points=15\nparagraph\ntext aaa\nparagraph rel=25\ntext bbb\n",
     [](CT_MultiFontLayout& ro, LayoutDrawTest& ro_Test) {
       ro.v_SetMark(nullptr, ro.pv_AddBackgroundMark(nullptr, 0x00FF00), ro_Test.pv(2), 1, ro_Test.pv(4), 2);
     },
     {0, 0, 300, 30},
     0},
    {"two-line bracket, solid and dotted",
     "width 100\nfont points=15\nparagraph\ntext aaaa bbbb cccc dddd\n",
     [](CT_MultiFontLayout& ro, LayoutDrawTest& ro_Test) {
       ro.v_SetBracketDimensions(4, 1, 3, 3);
       ro.v_SetMark(nullptr, ro.pv_AddBracketMark(nullptr, 0xFF, CT_MFL_Mark::es_Top), ro_Test.pv(2), 2, ro_Test.pv(2),
                    12);
       ro.v_SetMark(nullptr, ro.pv_AddBracketMark(nullptr, 0xFF0000, CT_MFL_Mark::es_Dotted | CT_MFL_Mark::es_Selected),
                    ro_Test.pv(2), 5, ro_Test.pv(2), 17);
     },
     {0, 0, 100, 120},
     0},
    {"graphics with and without bitmaps, selected",
     "width 200\nfont points=15\nparagraph\ntext a\ngraphic 12 30\ntext b\ngraphic 8 8 align=2\n",
     [](CT_MultiFontLayout& ro, LayoutDrawTest& ro_Test) {
       // The bitmap is 6 x 15 for a field of 12 x 30, so drawing has to fill four times the
       // bitmap's pixels. The second graphic, field 5, gets no bitmap.
       ro.v_ChangeGraphic(nullptr, ro_Test.pv(3), ro_Test.h_Bitmap(6, 15, 0xFF0000), 12, 30,
                          CT_MFL_Field::es_OnBaseline, sn_Unset, false);
       ro.v_SetMark(nullptr, ro.pv_AddSelectionMark(nullptr), ro_Test.pv(3), 0, ro_Test.pv(4), 1);
     },
     {0, 0, 200, 70},
     0},
    {"empty lines and a CR line",
     "width 200\nfont points=15\nparagraph\ntext aa\nbreak\nbreak\ntext b\\r\\rc\nparagraph top=7\ntext dd\n",
     nullptr,
     {0, 0, 200, 200},
     0},
    {"rectangle across a line's end, scrolled",
     "width 200\nfont points=15\nparagraph\ntext aaaa bbbb cccc dddd eeee ffff gggg\n",
     [](CT_MultiFontLayout& ro, LayoutDrawTest& ro_Test) {
       ro.v_SetMark(nullptr, ro.pv_AddBackgroundMark(nullptr, 0x00FFFF), ro_Test.pv(2), 3, ro_Test.pv(2), 30);
     },
     {35, 3, 190, 45},
     7},
    {"rectangle below the text", "width 200\nfont points=15\nparagraph\ntext aa\n", nullptr, {10, 40, 150, 90}, 0},
  };
  for (const st_Case& ro : aso)
  {
    SCOPED_TRACE(ro.qccz_Name);
    // Must come before the marks, which are set on fields this call creates.
    o_Format(ro.qccz_Layout);
    if (ro.pf_Marks)
      ro.pf_Marks(m_o_Layout, *this);
    m_o_Layout.v_Size(m_o_Layout.n_GetOutputWidth(), 200);
    m_o_Layout.v_SetYOffset(ro.n_YOffset);
    // A new DC for each case, so that counts start from nothing. It is larger than the update
    // rectangles, and only pixels inside them are checked.
    HDC h_DC = h_Counting(320, 220);
    m_o_Layout.v_Draw(h_DC, &ro.so_Update);
    EXPECT_EQ(so_CoverageFault(h_DC, ro.so_Update), "");
  }
}

TEST_F(LayoutDrawTest, SelectedRunsAreInverted)
{
  o_Format("width 200\nfont points=15\nparagraph\ntext aaa bbb\ngraphic 4 4\n");
  m_o_Layout.v_ChangeGraphic(nullptr, pv(3), h_Bitmap(4, 4, 0xFF0000), 4, 4, CT_MFL_Field::es_OnBaseline, sn_Unset,
                             false);
  // Fixed colours instead of the system's, so that the inverted pair is known exactly: white on
  // black.
  m_o_Layout.v_SetDefaultTextColor(0);
  m_o_Layout.v_SetDefaultBackgroundColor(0xFFFFFF);
  // Starts at the second word (x 40) and ends behind the graphic, so one text field has to be
  // drawn as two runs.
  m_o_Layout.v_SetMark(nullptr, m_o_Layout.pv_AddSelectionMark(nullptr), pv(2), 4, pv(3), 1);
  HDC h_DC = h_Recording(200, 40);
  const RECT so{0, 0, 200, 40};
  m_o_Layout.v_Draw(h_DC, &so);
  const std::vector<std::string> ao_Text = ao_Calls(h_DC, "TextOut");
  ASSERT_EQ(ao_Text.size(), 2u);
  EXPECT_NE(ao_Text[0].find("\"aaa \" text=000000 bk=FFFFFF"), std::string::npos) << ao_Text[0];
  EXPECT_NE(ao_Text[1].find("\"bbb\" text=FFFFFF bk=000000"), std::string::npos) << ao_Text[1];
  // The selected text's cell is black; the red graphic shows cyan.
  EXPECT_EQ(GetPixel(h_DC, 45, 10), 0x000000u);
  // The text takes 7 x 10 = 70 pixels and the baseline is at 16, so the 4 x 4 graphic covers x 70
  // to 73 and y 12 to 15. The point lies inside it.
  const int x_Graphic = 70 + 1, y_Graphic = 16 - 2;
  EXPECT_EQ(GetPixel(h_DC, x_Graphic, y_Graphic), 0xFFFF00u);
}

TEST_F(LayoutDrawTest, ColoursInheritFieldParagraphLayoutSystem)
{
  struct
  {
    // Each row unsets one more level, so the expected colour comes from the next one out.
    COLORREF n_Field, n_Paragraph, n_Layout, n_Expected;
  } aso[] = {
    {0x0000FF, 0x00FF00, 0xFF0000, 0x0000FF},
    {sn_Unset, 0x00FF00, 0xFF0000, 0x00FF00},
    {sn_Unset, sn_Unset, 0xFF0000, 0xFF0000},
    {sn_Unset, sn_Unset, sn_Unset, GetSysColor(COLOR_WINDOW)},
  };
  for (const auto& so : aso)
  {
    o_Format("width 100\nfont points=15\nparagraph\ntext aa\n");
    // pv gives a void* to the CT_MFL_Field base, so the cast must go to that type first and only
    // then to the paragraph or data field.
    pco_AsParagraphField(static_cast<CT_MFL_Field*>(pv(1)))->v_SetBackgroundColor(so.n_Paragraph);
    pco_AsDataField(static_cast<CT_MFL_Field*>(pv(2)))->v_SetBackgroundColor(so.n_Field);
    m_o_Layout.v_SetDefaultBackgroundColor(so.n_Layout);
    HDC h_DC = h_Recording(100, 30);
    const RECT so_Rect{0, 0, 100, 30};
    m_o_Layout.v_Draw(h_DC, &so_Rect);
    EXPECT_EQ(GetPixel(h_DC, 5, 5), so.n_Expected)
      << std::hex << so.n_Field << " " << so.n_Paragraph << " " << so.n_Layout;
    // The room right of the text takes the layout's default, or the window's.
    EXPECT_EQ(GetPixel(h_DC, 50, 5), so.n_Layout == sn_Unset ? GetSysColor(COLOR_WINDOW) : so.n_Layout);
  }
}

TEST_F(LayoutDrawTest, BracketEndsOnTheirLinesAndDotsFromTheRunsLeft)
{
  // Line 1 "aaaa bbbb " holds the bracket's opening end, line 2 "cccc" its closing end.
  o_Format("width 100\nfont points=15\nparagraph\ntext aaaa bbbb cccc\n");
  m_o_Layout.v_SetBracketDimensions(4, 1, 3, 3);
  m_o_Layout.v_SetDefaultBackgroundColor(0xFFFFFF);
  m_o_Layout.v_SetMark(nullptr, m_o_Layout.pv_AddBracketMark(nullptr, 0, CT_MFL_Mark::es_Top), pv(2), 2, pv(2), 13);
  HDC h_DC = h_Recording(100, 60);
  const RECT so{0, 0, 100, 60};
  m_o_Layout.v_Draw(h_DC, &so);
  // Line 1: top 3 (room and spacing), the bracket from x 20; line 2 top 30 (26 high, 1 space + ...).
  const CT_MFL_Line* pcco_First = m_o_Layout.pcco_GetLine(1);
  const CT_MFL_Line* pcco_Second = m_o_Layout.pcco_GetLine(2);
  const int y1 = static_cast<int>(pcco_First->n_YTotal), y2 = static_cast<int>(pcco_Second->n_YTotal);
  // Opening end: down the left edge on line 1 only.
  EXPECT_EQ(GetPixel(h_DC, 20, y1 + 3), 0u);
  EXPECT_EQ(GetPixel(h_DC, 21, y1 + 3), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(h_DC, 0, y2 + 3), 0xFFFFFFu);
  // The strip along both lines, the closing end on line 2 only (x 30).
  EXPECT_EQ(GetPixel(h_DC, 60, y1), 0u);
  EXPECT_EQ(GetPixel(h_DC, 10, y2), 0u);
  // The end at 30 is exclusive, so the closing stroke is column 29, one pixel wide.
  EXPECT_EQ(GetPixel(h_DC, 29, y2 + 3), 0u);
  EXPECT_EQ(GetPixel(h_DC, 28, y2 + 3), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(h_DC, 99, y1 + 3), 0xFFFFFFu);

  // Dotted: the pattern starts at the run's left whatever its column, at two origins.
  for (unsigned n_From : {0u, 3u})
  {
    SCOPED_TRACE(n_From);
    // Removes the solid bracket, and then the first pass's dotted one, which would otherwise be
    // drawn as well.
    m_o_Layout.v_ClearMark(nullptr);
    m_o_Layout.v_SetMark(nullptr,
                         m_o_Layout.pv_AddBracketMark(nullptr, 0, CT_MFL_Mark::es_Top | CT_MFL_Mark::es_Dotted), pv(2),
                         n_From, pv(2), 9);
    HDC h_Dotted = h_Recording(100, 60);
    m_o_Layout.v_Draw(h_Dotted, &so);
    // The second origin is x 30, which is no multiple of 8: a pattern counted from column 0 would
    // show up shifted there and fail the comparison.
    const int x = static_cast<int>(n_From) * 10;
    // The strip is one pixel high, on pattern row (y - 7) mod 8: the brush's y origin is 7.
    const unsigned char ac_Rows[8] = {0x77, 0, 0x88, 0, 0x77, 0, 0x88, 0};
    // The remainder of a negative number is negative in C++, hence the added 8. With a top of 3,
    // -4 % 8 is -4, which becomes row 4.
    const unsigned char c_Row = ac_Rows[((y1 - 7) % 8 + 8) % 8];
    std::string o_Row, o_Expected;
    for (int k = 0; k < 8; ++k)
    {
      o_Row += GetPixel(h_Dotted, x + k, y1) == 0 ? '#' : '.';
      // A set bit is background and a clear bit is the bracket's colour: 0x77 gives "#...#...".
      o_Expected += (c_Row & (0x80 >> k)) ? '.' : '#';
    }
    EXPECT_EQ(o_Row, o_Expected);
  }
}

TEST_F(LayoutDrawTest, EightBitCopyWalksLeadBytesAndStopsAtItsEnd)
{
  // The fake font without Japanese glyphs: the text gets a Shift-JIS copy.
  m_o_Backend.v_SetCoverage(0x3000, 0x9FFF, false);
  o_Format("width 300\nfont points=15 locale=0x411\nparagraph\ntext a\\u3042\\u3044b\\u3046\n");
  const auto* pcco_Text = pco_AsTextField(static_cast<CT_MFL_Field*>(pv(2)));
  // Without the copy the text would not be drawn by the 8-bit road, and the checks below would
  // prove nothing about it.
  ASSERT_NE(pcco_Text->pcco_GetDBCSText(), nullptr);
  // Offsets count characters, not bytes. Characters 2 to 4 are bytes 3 to 6 of the copy, since
  // each kana takes two bytes and the letters one.
  m_o_Layout.v_SetMark(nullptr, m_o_Layout.pv_AddSelectionMark(nullptr), pv(2), 2, pv(2), 4);
  // The recording decodes the bytes in the code page of the DC's font.
  HFONT h_Font = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, u"");
  HDC h_DC = h_Recording(300, 30);
  SelectObject(h_DC, h_Font);
  const RECT so{0, 0, 300, 30};
  m_o_Layout.v_Draw(h_DC, &so);
  const std::vector<std::string> ao = ao_Calls(h_DC, "TextOut");
  ASSERT_EQ(ao.size(), 3u);
  EXPECT_NE(ao[0].find("\"a\xe3\x81\x82\""), std::string::npos) << ao[0];
  // The literal is split because "b" is a hex digit and would be read as part of the \x84 escape.
  EXPECT_NE(ao[1].find("\"\xe3\x81\x84"
                       "b\""),
            std::string::npos)
    << ao[1];
  EXPECT_NE(ao[2].find("\"\xe3\x81\x86\""), std::string::npos) << ao[2];

  // A pair the code page lacks is one '?' in the copy: the copy is shorter
  // than the text, and drawing the tail reads nothing past it.
  o_Format("width 300\nfont points=15 locale=0x411\nparagraph\ntext \\u3042\\uD83D\\uDE00\\u3044xyz\n");
  ASSERT_NE(pco_AsTextField(static_cast<CT_MFL_Field*>(pv(2)))->pcco_GetDBCSText(), nullptr);
  // The text has 7 UTF-16 units, the pair taking two, but the copy has 6 characters. Offsets 4 to
  // 6 therefore pick "yz" from the copy, although they are "xy" in the text.
  m_o_Layout.v_SetMark(nullptr, m_o_Layout.pv_AddSelectionMark(nullptr), pv(2), 4, pv(2), 6);
  HDC h_Pair = h_Recording(300, 30);
  // A font is selected per DC, so the new one needs it again.
  SelectObject(h_Pair, h_Font);
  m_o_Layout.v_Draw(h_Pair, &so);
  const std::vector<std::string> ao_Pair = ao_Calls(h_Pair, "TextOut");
  ASSERT_EQ(ao_Pair.size(), 3u);
  EXPECT_NE(ao_Pair[0].find("\"\xe3\x81\x82?\xe3\x81\x84"
                            "x\""),
            std::string::npos)
    << ao_Pair[0];
  EXPECT_NE(ao_Pair[1].find("\"yz\""), std::string::npos) << ao_Pair[1];
  // One unit of text is left after the mark but the copy is used up, so the last run is an empty
  // string.
  EXPECT_NE(ao_Pair[2].find("\"\""), std::string::npos) << ao_Pair[2];
  // The font is still selected into both DCs, so they have to go before it can be deleted.
  // Clearing the list keeps TearDown from deleting them a second time.
  DeleteDC(h_DC);
  DeleteDC(h_Pair);
  m_ah_DCs.clear();
  DeleteObject(h_Font);
}
}  // namespace
