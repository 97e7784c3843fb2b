// Line breaking, as line dumps written by hand. Every character of the fake
// font is 10 pixels wide at 15 points, a line 20 high (16 + 4); the output
// is 200 pixels wide unless a case says otherwise.
#include "LayoutFixture.h"

namespace
{
// One row of the table: LineDumps hands the description to o_Format, which builds and formats it,
// and compares the dump that comes back with the expected one as a whole string. A single changed
// offset, width or top therefore fails the row.
struct st_GoldenCase
{
  // Shown only when the row fails. It says which layout rule the numbers of the dump follow from.
  const char* qccz_Name;
  const char* qccz_Description;
  // Has to match to the last character, so each line, ytotal included, ends with a newline.
  const char* qccz_Dump;
};

// Offsets are a start and an exclusive end: the start counts in the first field of the line, the
// end in the last one. Field 1 is the paragraph, so the first text is field 2 whether or not the
// row writes a paragraph. The x total counts what w leaves out: in "aaa   bbbbb cc" at width 100,
// three blanks and "bbbbb" would bring the first line to 110, so it breaks, w stays 30 and the
// next xt is 30 + 30 = 60. Line space goes above a line: with space=7 the tops are 7 and 7 + 20 +
// 7 = 34, and ytotal is 34 + 20 = 54.
const st_GoldenCase sao_Cases[] = {
  {"a CR CR b gives three lines, the middle one holding the second CR", "font points=15\ntext a\\r\\rb\n",
   "1: fields 2-2 offsets 0..1 x=0 w=10 xt=0 top=0 a=16 d=4\n"
   "2: fields 2-2 offsets 2..3 x=0 w=10 xt=20 top=20 a=16 d=4\n"
   "3: fields 2-2 offsets 3..4 x=0 w=10 xt=30 top=40 a=16 d=4\n"
   "ytotal=60\n"},
  {"a CR b gives two lines", "font points=15\ntext a\\rb\n",
   "1: fields 2-2 offsets 0..1 x=0 w=10 xt=0 top=0 a=16 d=4\n"
   "2: fields 2-2 offsets 2..3 x=0 w=10 xt=20 top=20 a=16 d=4\n"
   "ytotal=40\n"},
  {"a CR at the start of a field ends the line of the fields before", "font points=15\ntext xx\ntext \\rb\n",
   "1: fields 2-3 offsets 0..1 x=0 w=30 xt=0 top=0 a=16 d=4\n"
   "2: fields 3-3 offsets 1..2 x=0 w=10 xt=30 top=20 a=16 d=4\n"
   "ytotal=40\n"},
  {"blanks dropped at a break count in the next line's x total", "width 100\nfont points=15\ntext aaa   bbbbb cc\n",
   "1: fields 2-2 offsets 0..3 x=0 w=30 xt=0 top=0 a=16 d=4\n"
   "2: fields 2-2 offsets 6..14 x=0 w=80 xt=60 top=20 a=16 d=4\n"
   "ytotal=40\n"},
  {"LF is a blank, not a line end", "width 300\nfont points=15\ntext ab\\ncd\n",
   "1: fields 2-2 offsets 0..5 x=0 w=50 xt=0 top=0 a=16 d=4\n"
   "ytotal=20\n"},
  {"a 300-pixel word stands alone on a 200-pixel line and overhangs",
   "font points=15\ntext aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa b\n",
   "1: fields 2-2 offsets 0..30 x=0 w=300 xt=0 top=0 a=16 d=4\n"
   "2: fields 2-2 offsets 31..32 x=0 w=10 xt=310 top=20 a=16 d=4\n"
   "ytotal=40\n"},
  {"a 300-pixel word after other text goes to a line of its own",
   "font points=15\ntext x\ntext aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n",
   "1: fields 2-2 offsets 0..1 x=0 w=10 xt=0 top=0 a=16 d=4\n"
   "2: fields 3-3 offsets 0..30 x=0 w=300 xt=10 top=20 a=16 d=4\n"
   "ytotal=40\n"},
  {"a 300-pixel graphic does the same", "font points=15\ntext x\ngraphic 300 10\ntext y\n",
   "1: fields 2-2 offsets 0..1 x=0 w=10 xt=0 top=0 a=16 d=4\n"
   "2: fields 3-3 offsets 0..0 x=0 w=300 xt=10 top=20 a=16 d=4\n"
   "3: fields 4-4 offsets 0..1 x=0 w=10 xt=310 top=40 a=16 d=4\n"
   "ytotal=60\n"},
  {"a tall graphic raises its line", "font points=15\ntext x\ngraphic 10 30 align=5\n",
   "1: fields 2-3 offsets 0..1 x=0 w=20 xt=0 top=0 a=30 d=4\n"
   "ytotal=34\n"},
  {"Japanese breaks after every character",
   "width 35\nfont points=15 locale=0x411\ntext \\u65e5\\u672c\\u8a9e\\u65e5\n",
   "1: fields 2-2 offsets 0..3 x=0 w=30 xt=0 top=0 a=16 d=4\n"
   "2: fields 2-2 offsets 3..4 x=0 w=10 xt=30 top=20 a=16 d=4\n"
   "ytotal=40\n"},
  {"Chinese breaks after every character", "width 25\nfont points=15 locale=0x804\ntext \\u4e2d\\u6587\\u5b57\n",
   "1: fields 2-2 offsets 0..2 x=0 w=20 xt=0 top=0 a=16 d=4\n"
   "2: fields 2-2 offsets 2..3 x=0 w=10 xt=20 top=20 a=16 d=4\n"
   "ytotal=40\n"},
  {"Korean breaks after every character", "width 15\nfont points=15 locale=0x412\ntext \\ud55c\\uae00\n",
   "1: fields 2-2 offsets 0..1 x=0 w=10 xt=0 top=0 a=16 d=4\n"
   "2: fields 2-2 offsets 1..2 x=0 w=10 xt=10 top=20 a=16 d=4\n"
   "ytotal=40\n"},
  {"Latin text in the same width keeps its word whole", "width 25\nfont points=15\ntext abc\n",
   "1: fields 2-2 offsets 0..3 x=0 w=30 xt=0 top=0 a=16 d=4\n"
   "ytotal=20\n"},
  {"two paragraphs without distances share a line at max(x + indent, first x)",
   "width 400\nfont points=15\nparagraph\ntext ab\nparagraph rel=30 lm=20\ntext cd\nparagraph lm=100\ntext ef\n",
   "1: fields 2-6 offsets 0..2 x=0 w=120 xt=0 top=1 a=16 d=4\n"
   "ytotal=21\n"},
  {"left margin -100 in 400 pixels starts at 300; right margin -250 ends at 250",
   "width 400\nfont points=15\nparagraph lm=-100\ntext ab\nparagraph top=5 rm=-250\ntext aaaaaaaaaaaaaaaaaaaaaa aaaaaaaaaa\n",
   "1: fields 2-2 offsets 0..2 x=300 w=20 xt=0 top=1 a=16 d=4\n"
   "2: fields 4-4 offsets 0..22 x=0 w=220 xt=20 top=26 a=16 d=4\n"
   "3: fields 4-4 offsets 23..33 x=0 w=100 xt=250 top=47 a=16 d=4\n"
   "ytotal=67\n"},
  {"a centred line with 60 pixels left over moves 30, a right-aligned one 60",
   "font points=15\nparagraph centre\ntext 14 chars here!\nparagraph right top=1\ntext 14 chars here!\n",
   "1: fields 2-2 offsets 0..14 x=30 w=140 xt=0 top=1 a=16 d=4\n"
   "2: fields 4-4 offsets 0..14 x=60 w=140 xt=140 top=22 a=16 d=4\n"
   "ytotal=42\n"},
  {"a paragraph that begins mid-line moves only its own fields",
   "width 300\nfont points=15\nparagraph\ntext ab\nparagraph right\ntext cd\n",
   "1: fields 2-4 offsets 0..2 x=0 w=300 xt=0 top=1 a=16 d=4\n"
   "ytotal=21\n"},
  {"no line space below the last line, also after a break", "font points=15\nparagraph space=7\ntext a\nbreak\n",
   "1: fields 2-2 offsets 0..1 x=0 w=10 xt=0 top=7 a=16 d=4\n"
   "ytotal=27\n"},
  {"a break alone forms a line", "font points=15\nparagraph space=7\nbreak\ntext a\n",
   "1: fields 2-2 offsets 0..0 x=0 w=1 xt=0 top=7 a=16 d=4\n"
   "2: fields 3-3 offsets 0..1 x=0 w=10 xt=1 top=34 a=16 d=4\n"
   "ytotal=54\n"},
  {"an inner NUL ends its word and the text still advances", "width 60\nfont points=15\ntext ab\\0cd\\0\\0ef gh\n",
   "1: fields 2-2 offsets 0..5 x=0 w=50 xt=0 top=0 a=16 d=4\n"
   "2: fields 2-2 offsets 7..12 x=0 w=50 xt=70 top=20 a=16 d=4\n"
   "ytotal=40\n"},
  {"a text of NULs alone", "width 60\nfont points=15\ntext \\0\\0\\0\\0\\0\\0\\0\\0\n",
   "1: fields 2-2 offsets 0..8 x=0 w=80 xt=0 top=0 a=16 d=4\n"
   "ytotal=20\n"},
  {"overhanging centred and right-aligned lines stay at their left edge",
   "width 100\nfont points=15\nparagraph centre\ntext aaaaaaaaaaaaaaaaaaaa\nparagraph right top=1\ntext bbbbbbbbbbbbbbbbbbbb\n",
   "1: fields 2-2 offsets 0..20 x=0 w=200 xt=0 top=1 a=16 d=4\n"
   "2: fields 4-4 offsets 0..20 x=0 w=200 xt=200 top=22 a=16 d=4\n"
   "ytotal=42\n"},
  {"blanks before a CR at the start of a text still advance", "font points=15\ntext  \\rb\n",
   "1: fields 2-2 offsets 0..1 x=0 w=10 xt=0 top=0 a=16 d=4\n"
   "2: fields 2-2 offsets 2..3 x=0 w=10 xt=20 top=20 a=16 d=4\n"
   "ytotal=40\n"},
  {"blanks after a CR are dropped with it", "font points=15\ntext a\r  b\n",
   "1: fields 2-2 offsets 0..1 x=0 w=10 xt=0 top=0 a=16 d=4\n"
   "2: fields 2-2 offsets 4..5 x=0 w=10 xt=40 top=20 a=16 d=4\n"
   "ytotal=40\n"},
  {"hidden fields take no room", "font points=15\ntext aa\ntext bb\nhide\ntext cc\n",
   "1: fields 2-4 offsets 0..2 x=0 w=40 xt=0 top=0 a=16 d=4\n"
   "ytotal=20\n"},
  {"zoom 200 doubles widths and the font; a zoom brings 1-pixel rooms", "zoom 200\nfont points=15\ntext ab cd\n",
   "1: fields 2-2 offsets 0..5 x=0 w=100 xt=0 top=0 a=32 d=8\n"
   "ytotal=42\n"},
  {"a right margin wider than the output leaves a line of no room",
   "width 100\nfont points=15\nparagraph rm=150\ntext ab cd\n",
   "1: fields 2-2 offsets 0..2 x=0 w=20 xt=0 top=1 a=16 d=4\n"
   "2: fields 2-2 offsets 3..5 x=0 w=20 xt=30 top=22 a=16 d=4\n"
   "ytotal=42\n"},
};

// All rows share the fixture's one layout. They stay independent because o_Format calls v_Set,
// puts the zoom back to 100 and the bracket rooms to 0 before it builds. The row after the zoom
// 200 one relies on this: it expects characters 10 pixels wide again.
TEST_F(LayoutTest, LineDumps)
{
  // EXPECT instead of ASSERT lets the remaining rows run after a mismatch. o_Format adds its own
  // checks for a description that does not build and a layout that is not valid.
  for (const st_GoldenCase& so : sao_Cases)
    EXPECT_EQ(o_Format(so.qccz_Description), so.qccz_Dump) << so.qccz_Name;
}

// Works on the untouched layout of the fixture and does not go through o_Format, so no field
// exists when v_Format runs.
TEST_F(LayoutTest, FormattingAnEmptyLayoutLeavesTheFlag)
{
  // The flag has to be seen set beforehand, or the same answer after v_Format would not show that
  // formatting left it alone.
  EXPECT_TRUE(m_o_Layout.b_ToFormat());
  m_o_Layout.v_Format(nullptr);
  EXPECT_TRUE(m_o_Layout.b_ToFormat());
  EXPECT_EQ(m_o_Layout.n_GetLineCount(), 0u);
  const CT_UString o_Empty;
  // An empty text is refused with null. It must not bring in the default paragraph either, which
  // the first real text does, so the count of fields below stays 0 and not 1.
  EXPECT_EQ(m_o_Layout.pv_AddText(nullptr, &o_Empty, nullptr, nullptr, 0, 0, false), nullptr);
  EXPECT_EQ(m_o_Layout.n_GetFieldsUsed(), 0u);
  EXPECT_EQ(m_o_Layout.pcco_FindLine(0), nullptr);
  // In a formatted layout a field index past the end answers the last line. Here there is no last
  // line, so the answer has to be null.
  EXPECT_EQ(m_o_Layout.pcco_FindLine(1, 0), nullptr);
}

// Checks what formatting records in the data fields themselves, which the line dumps do not show.
TEST_F(LayoutTest, FieldsGetTheirParagraphAndXTotal)
{
  // Gives the fields 1 paragraph, 2 text, 3 graphic, 4 paragraph, 5 text. The returned dump is
  // dropped: the call is made for the formatted layout it leaves behind. Width 100 forces a break
  // inside field 2, whose 12 characters need 120 pixels.
  o_Format("width 100\nfont points=15\nparagraph\ntext aaa bbbbbbbb\ngraphic 5 5\nparagraph top=2\ntext c\n");
  struct
  {
    // Field indexes start at 1 and paragraphs are counted too. The paragraph of a field is the
    // nearest one before it: 1 for fields 2 and 3, 4 for field 5.
    unsigned n_Index, n_Paragraph, n_XTotal;
  } aso[] = {{2, 1, 0}, {3, 1, 120}, {5, 4, 125}};
  for (const auto& so : aso)
  {
    // The rows must name data fields only. For a paragraph, here 1 or 4, the cast answers null and
    // the checks below would dereference it.
    const CT_MFL_DataField* pcco = pco_AsDataField(static_cast<CT_MFL_Field*>(m_o_Layout.pv_GetField(so.n_Index)));
    EXPECT_EQ(pcco->n_GetParagraph(), so.n_Paragraph) << so.n_Index;
    // The total runs on across lines and paragraphs. Field 3 gets 12 * 10 = 120, with the blank at
    // the line break still counted, and field 5 gets 120 + 5 = 125 after the 5-pixel graphic.
    EXPECT_EQ(pcco->n_GetXTotal(), so.n_XTotal) << so.n_Index;
  }
}
}  // namespace
