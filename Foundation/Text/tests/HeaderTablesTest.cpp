// Colour and file tables, the default colour table, free numbers, font
// renumbering across tables, and header copies with all four tables.
#include "Foundation/Text/RTF/Read/Defaults.h"
#include "Foundation/Text/tests/RtfReadFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using namespace rtf_read_test;

namespace
{
// Checks the colour, file and font tables of an RTF header, and how a header translates and copies
// them. The helpers build numbered entries on the heap; the tests hand them to a table, which owns
// them until a Give call passes one back. Entries have two keys: a one-based position, used by the
// At calls, and their own number, used by the plain lookups, where position 0 means not found. The
// later tests put such tables into a header, renumber fonts by name against an older table, and
// copy or reset the header.
CT_RTF_Color* pco_Color(int i_Number, int i_Red, int i_Green, int i_Blue)
{
  auto* pco = new CT_RTF_Color(i_Red, i_Green, i_Blue);
  pco->v_SetNumber(i_Number);
  return pco;
}

CT_RTF_Font* pco_NamedFont(int i_Number, std::u16string_view o_Name)
{
  auto* pco = new CT_RTF_Font;
  pco->v_SetNumber(i_Number);
  pco->v_SetName(o_Name.data(), static_cast<unsigned>(o_Name.size()));
  return pco;
}

unsigned long n_RGB(int r, int g, int b)
{
  // Red is the low byte and blue the third, so pure red is 0xFF and (1, 2, 3) is 0x030201, the
  // same order n4_GetRGB() returns.
  return static_cast<unsigned long>(r | g << 8 | b << 16);
}
}  // namespace

TEST(RTFHeaderTablesTest, DefaultColorTableHasSeventeenColours)
{
  const CT_RTF_ColorTable* pcco = CT_RTF_Defaults::spcco_GetColorTable();
  const int aai_Expected[17][3] = {{0, 0, 0},       {0, 0, 0},      {0, 0, 255},   {0, 255, 255},   {0, 255, 0},
                                   {255, 0, 255},   {255, 0, 0},    {255, 255, 0}, {255, 255, 255}, {0, 0, 128},
                                   {0, 128, 128},   {0, 128, 0},    {128, 0, 128}, {128, 0, 0},     {128, 128, 0},
                                   {128, 128, 128}, {192, 192, 192}};
  ASSERT_EQ(pcco->n_GetColors(), 17u);
  for (int i = 0; i < 17; ++i)
  {
    const CT_RTF_Color* pcco_Color = pcco->pco_GetColor(i);
    ASSERT_NE(pcco_Color, nullptr) << i;
    // Numbers start at 0 and positions at 1, so colour number i sits at position i + 1.
    EXPECT_EQ(pcco->n_GetColor(i), static_cast<unsigned>(i + 1));
    EXPECT_EQ(pcco_Color->i_GetRed(), aai_Expected[i][0]) << i;
    EXPECT_EQ(pcco_Color->i_GetGreen(), aai_Expected[i][1]) << i;
    EXPECT_EQ(pcco_Color->i_GetBlue(), aai_Expected[i][2]) << i;
  }
  // The numbers in use are 0 to 16, so 17 finds no colour and is also the next free number.
  EXPECT_EQ(pcco->pco_GetColor(17), nullptr);
  EXPECT_EQ(pcco->i_GetFreeNumber(), 17);
  EXPECT_EQ(pcco->pco_GetColor(6)->n4_GetRGB(), 0xFFu);

  // Closest colours: black is the automatic colour 0 (the first of two),
  // pure red 6, the greys 16 and 15; near values snap to them.
  const struct
  {
    unsigned long n_RGB;
    unsigned n_Number;
  } aso_Closest[] = {{n_RGB(0, 0, 0), 0},        {n_RGB(255, 0, 0), 6},  {n_RGB(192, 192, 192), 16},
                     {n_RGB(128, 128, 128), 15}, {n_RGB(250, 10, 5), 6}, {n_RGB(0, 0, 140), 9},
                     {n_RGB(255, 255, 250), 8}};
  for (const auto& so : aso_Closest)
    EXPECT_EQ(pcco->n_GetClosestColor(so.n_RGB), so.n_Number) << std::hex << so.n_RGB;
  // Only the start is compared: the 11 characters run up to the semicolon that closes the empty
  // first entry.
  EXPECT_EQ(std::string_view(CT_RTF_Defaults::sqccz_GetColorTable()).substr(0, 11), "{\\colortbl;");
}

TEST(RTFHeaderTablesTest, ColourNumbersNotPositions)
{
  // A table numbered out of order: the closest colour's number, the free
  // number ignores negatives, lookups find the last of a repeated number.
  CT_RTF_ColorTable o_Table;
  // An empty table offers 1 as its free number, and 0 as the closest colour because there is
  // nothing to compare.
  EXPECT_EQ(o_Table.i_GetFreeNumber(), 1);
  EXPECT_EQ(o_Table.n_GetClosestColor(n_RGB(1, 2, 3)), 0u);
  // Position 0 appends, so the numbers end up in the order 5, 3, -4, 3.
  o_Table.v_AtTakeColor(0, pco_Color(5, 255, 0, 0));
  o_Table.v_AtTakeColor(0, pco_Color(3, 0, 0, 255));
  o_Table.v_AtTakeColor(0, pco_Color(-4, 0, 255, 0));
  o_Table.v_AtTakeColor(0, pco_Color(3, 10, 10, 10));
  // The blue at position 2 is closest, and its number 3 is returned; the next line likewise gets 5
  // for the red at position 1.
  EXPECT_EQ(o_Table.n_GetClosestColor(n_RGB(0, 0, 250)), 3u);
  EXPECT_EQ(o_Table.n_GetClosestColor(n_RGB(240, 0, 0)), 5u);
  EXPECT_EQ(o_Table.n_GetColor(3), 4u);
  // Colours take the lowest unused number from 1 up: 1 is free here although 3 and 5 are taken.
  // Font tables count on from their largest number instead.
  EXPECT_EQ(o_Table.i_GetFreeNumber(), 1);

  CT_RTF_ColorTable o_Gap;
  for (int i : {0, 1, 3})
    o_Gap.v_AtTakeColor(0, pco_Color(i, 0, 0, 0));
  EXPECT_EQ(o_Gap.i_GetFreeNumber(), 2);

  // Copies are deep; Give hands the colour out.
  CT_RTF_ColorTable o_Copy(&o_Table);
  o_Copy.pco_AtGetColor(1)->v_SetRed(1);
  EXPECT_EQ(o_Table.pco_AtGetColor(1)->i_GetRed(), 255);
  // The colour leaves the table with its ownership, so the count drops from four to three and the
  // unique_ptr must free it.
  std::unique_ptr<CT_RTF_Color> po(o_Copy.pco_AtGiveColor(1));
  EXPECT_EQ(o_Copy.n_GetColors(), 3u);
  EXPECT_EQ(po->i_GetNumber(), 5);
}

// A font table normally offers its largest number plus one, so {0, 5, 2} gives 6 even though 1 is
// unused. An empty table, or one with only negative numbers, gives 1.
TEST(RTFHeaderTablesTest, FreeFontNumbers)
{
  const struct
  {
    std::vector<int> ai_Numbers;
    int i_Free;
  } aso_Cases[] = {
    {{}, 1},
    {{0, 5, 2}, 6},
    {{-7}, 1},
    // The largest number in use: the lowest free number from 0 up, not an
    // overflow.
    {{INT_MAX}, 0},
    {{0, 1, INT_MAX, 3}, 2},
  };
  for (const auto& so : aso_Cases)
  {
    CT_RTF_FontTable o_Table;
    for (int i : so.ai_Numbers)
      o_Table.v_AtTakeFont(0, pco_NamedFont(i, u"F"));
    const int i_Free = o_Table.i_GetFreeNumber();
    EXPECT_EQ(i_Free, so.i_Free);
    // Whichever rule produced the number, no font in the table may already have it; position 0
    // confirms that.
    EXPECT_EQ(o_Table.n_GetFont(i_Free), 0u);
  }
}

TEST(RTFHeaderTablesTest, FileTableLookups)
{
  CT_RTF_FileTable o_Table;
  const char* aqccz_Names[] = {"a.doc", "b.doc", "a.doc"};
  int i_FID = 1;
  for (const char* qccz : aqccz_Names)
  {
    auto* pco = new CT_RTF_File;
    pco->v_SetFID(i_FID++);
    const CT_CString o_Name(qccz);
    // o_Name lasts for one pass of the loop, while the lookups below still compare names, so the
    // file has to keep its own text.
    pco->v_SetFile(&o_Name);
    o_Table.v_AtTakeFile(0, pco);
  }
  const CT_CString o_A("a.doc"), o_C("c.doc"), o_Prefix("a.do");
  // Names must match in full and the last match wins: "a.doc" is at positions 1 and 3 and gives 3,
  // while "a.do" finds nothing.
  EXPECT_EQ(o_Table.n_GetFile(&o_A), 3u);
  EXPECT_EQ(o_Table.n_GetFile(&o_C), 0u);
  EXPECT_EQ(o_Table.n_GetFile(&o_Prefix), 0u);
  EXPECT_EQ(o_Table.n_GetFile(2), 2u);
  EXPECT_EQ(o_Table.pco_GetFile(9), nullptr);
  CT_RTF_FileTable o_Copy(&o_Table);
  EXPECT_EQ(o_Copy.pco_GetFile(&o_A)->i_GetFID(), 3);
  EXPECT_NE(o_Copy.pco_AtGetFile(1), o_Table.pco_AtGetFile(1));
}

// Translation goes from the old number to its name in the old table, then to that name's number in
// the header's table. The two tables swap Arial and Symbol, so a number translated twice would
// return to its old value and fail the test.
TEST(RTFHeaderTablesTest, XlateFontsRenumbersByName)
{
  CT_RTF_FontTable o_Old;
  o_Old.v_AtTakeFont(0, pco_NamedFont(0, u"Arial"));
  o_Old.v_AtTakeFont(0, pco_NamedFont(1, u"Symbol"));
  o_Old.v_AtTakeFont(0, pco_NamedFont(2, u"Courier"));  // not in the new table

  CT_RTF_Header o_Header;
  o_Header.v_TakeFontTable(new CT_RTF_FontTable);
  o_Header.pco_GetFontTable()->v_AtTakeFont(0, pco_NamedFont(0, u"Symbol"));
  o_Header.pco_GetFontTable()->v_AtTakeFont(0, pco_NamedFont(1, u"Arial"));
  o_Header.v_SetDEFF(0);
  const std::string o_Rtf = R"({{\b\f1\i x}}{\f7 y}{\f2 z}\f0 w)";
  CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size());
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  CT_RTF_ParseText o_Parser;
  o_Parser.v_Set(&o_Scanner, -1, nullptr);
  o_Parser.b_Parse(o_Header.pco_GetText());
  // Pins the parsed text first, so that a later difference can only come from the translation.
  ASSERT_EQ(o_Describe(*o_Header.pcco_GetText()),
            R"({: {: [c:\b1 \f1 \i1] "x"}} {: [c:\f7] "y"} {: [c:\f2] "z"} [c:\f0] "w")");

  o_Header.v_XlateFonts(&o_Old);
  // \f1 (Symbol) two levels deep becomes 0 at its place; unknown numbers
  // and names stay; \deff0 (Arial) becomes 1.
  EXPECT_EQ(o_Describe(*o_Header.pcco_GetText()),
            R"({: {: [c:\b1 \f0 \i1] "x"}} {: [c:\f7] "y"} {: [c:\f2] "z"} [c:\f1] "w")");
  EXPECT_EQ(o_Header.i_GetDEFF(), 1);
  // Font 2 is known to the old table but its name is missing from the new one, and 9 is missing
  // from the old table; both come back unchanged.
  EXPECT_EQ(o_Header.i_XlateFont(&o_Old, 2), 2);
  EXPECT_EQ(o_Header.i_XlateFont(&o_Old, 9), 9);

  // A header without a font table keeps its numbers.
  CT_RTF_Header o_Bare;
  o_Bare.v_SetDEFF(1);
  o_Bare.v_XlateFonts(&o_Old);
  EXPECT_EQ(o_Bare.i_GetDEFF(), 1);
}

TEST(RTFHeaderTablesTest, HeaderCopiesEachTableItHas)
{
  CT_RTF_Header o_Header;
  o_Header.v_SetANSICPG(1251);
  o_Header.v_SetDEFSize(20);
  o_Header.v_TakeColorTable(new CT_RTF_ColorTable);
  o_Header.pco_GetColorTable()->v_AtTakeColor(0, pco_Color(0, 1, 2, 3));
  // The file and font tables stay empty, and the copy must still get tables of its own rather than
  // null pointers.
  o_Header.v_TakeFileTable(new CT_RTF_FileTable);
  o_Header.v_TakeFontTable(new CT_RTF_FontTable);

  CT_RTF_Header o_Copy(&o_Header);
  EXPECT_EQ(o_Copy.pco_GetStyleSheet(), nullptr);  // the source has none
  ASSERT_NE(o_Copy.pco_GetColorTable(), nullptr);
  EXPECT_NE(o_Copy.pco_GetColorTable(), o_Header.pco_GetColorTable());
  EXPECT_EQ(o_Copy.pco_GetColorTable()->pco_AtGetColor(1)->n4_GetRGB(), 0x030201u);
  EXPECT_NE(o_Copy.pco_GetFileTable(), nullptr);
  EXPECT_NE(o_Copy.pco_GetFontTable(), nullptr);
  EXPECT_EQ(o_Copy.i_GetDEFSize(), 20);

  o_Header.v_TakeStyleSheet(new CT_RTF_StyleSheet);
  // Setting an existing header from another brings over the style sheet added since the first
  // copy.
  o_Copy.v_Set(&o_Header);
  EXPECT_NE(o_Copy.pco_GetStyleSheet(), nullptr);
  std::unique_ptr<CT_RTF_StyleSheet> po_Sheet(o_Copy.pco_GiveStyleSheet());
  EXPECT_EQ(o_Copy.pco_GetStyleSheet(), nullptr);

  o_Copy.pco_GetText()->v_InTakeItem(0, new CT_RTF_ControlItem);
  o_Copy.v_Set();
  EXPECT_EQ(o_Copy.pco_GetColorTable(), nullptr);
  EXPECT_EQ(o_Copy.pco_GetFileTable(), nullptr);
  // After a reset the code page is 1, not 0, while the default size is 0 and the text keeps its
  // item.
  EXPECT_EQ(o_Copy.i_GetANSICPG(), 1);
  EXPECT_EQ(o_Copy.i_GetDEFSize(), 0);
  EXPECT_EQ(o_Copy.pcco_GetText()->n_GetItems(), 1u);
}
