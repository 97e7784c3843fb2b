// Fonts built from their \fonttbl entries, font-table lookups, and header
// copies.
#include "Foundation/Text/tests/RtfReadFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace rtf_read_test;

namespace
{
// Checks how a font reads its number, character set, code page and name from a parsed font-table
// entry, how a font table finds its fonts, and how a header copies, resets and gives away that
// table. The helper makes a heap font for a table to own. Table lookups return one-based positions
// or 0, and inserting or giving away a font shifts the positions after it.
CT_RTF_Font* pco_Font(int i_Number, const char16_t* qcuz_Name)
{
  auto* pco = new CT_RTF_Font;
  pco->v_SetNumber(i_Number);
  pco->v_SetName(qcuz_Name, static_cast<unsigned>(std::u16string_view(qcuz_Name).size()));
  return pco;
}
}  // namespace

TEST(RTFFontTest, BuiltFromItsEntry)
{
  // The code page follows from the character set, for example 238 to 1250 and 128 to 932. Without
  // \f the number is 0. Of several names split by semicolons the last non-empty one counts, so
  // "Arial;Helvetica;;" gives Helvetica.
  const struct
  {
    const char* qccz_Entry;
    int i_Number;
    int i_CharacterSet;
    int i_CodePage;
    const char* qccz_Name;
    // What remains in the font's text once the number, character set and name have moved into
    // fields: the first row keeps only \froman.
    const char* qccz_Rest;
  } aso_Cases[] = {
    {R"(\f1\froman\fcharset238 Times New Roman CE;)", 1, 238, 1250, "Times New Roman CE", "[?:\\froman0]"},
    {R"(\f2\fswiss\fcharset204\fprq2{\*\panose 020b0604020202020204} Arial Cyr;)", 2, 204, 1251, "Arial Cyr",
     "[?:\\fswiss0 \\fprq2] {\\panose *: \"020b0604020202020204\"}"},
    {R"(\f3 Arial;Helvetica;;)", 3, 0, 1252, "Helvetica", ""},
    {R"(\fnil\fcharset128 \'82\'6c\'82\'72;)", 0, 128, 932, "\xE2\x80\x9Al\xE2\x80\x9Ar", "[?:\\fnil0]"},
    {R"(\f4\fcharset2 ;)", 4, 2, 0, "", ""},
  };
  for (const auto& so : aso_Cases)
  {
    const auto po_Text = po_ParseText(so.qccz_Entry);
    CT_RTF_Font o_Font;
    o_Font.v_Set(po_Text.get());
    EXPECT_EQ(o_Font.i_GetNumber(), so.i_Number) << so.qccz_Entry;
    EXPECT_EQ(o_Font.i_GetCharacterSet(), so.i_CharacterSet) << so.qccz_Entry;
    EXPECT_EQ(o_Font.i_GetCodePage(), so.i_CodePage) << so.qccz_Entry;
    EXPECT_EQ(o_Utf8(o_Font.qcuz_GetName()), so.qccz_Name) << so.qccz_Entry;
    EXPECT_EQ(o_Describe(*o_Font.pcco_GetText()), so.qccz_Rest) << so.qccz_Entry;
    EXPECT_EQ(o_Font.i_GetUse(), 0);
    // Built again from its own text, the font keeps what it has.
    CT_RTF_Font o_Copy(&o_Font);
    EXPECT_EQ(o_Utf8(o_Copy.qcuz_GetName()), so.qccz_Name);
    EXPECT_EQ(o_Describe(*o_Copy.pcco_GetText()), so.qccz_Rest);
  }
}

TEST(RTFFontTest, TableLookupsFromTheEnd)
{
  CT_RTF_FontTable o_Table;
  EXPECT_EQ(o_Table.i_GetFreeNumber(), 1);
  o_Table.v_AtTakeFont(0, pco_Font(0, u"Arial"));
  o_Table.v_AtTakeFont(0, pco_Font(5, u"Symbol"));
  o_Table.v_AtTakeFont(0, pco_Font(2, u"Arial"));
  // Inserting at position 1 moves the others up, so the numbers now read -3, 0, 5, 2 and the
  // second Arial is at position 4.
  o_Table.v_AtTakeFont(1, pco_Font(-3, u"Courier"));
  EXPECT_EQ(o_Table.n_GetFonts(), 4u);
  // The largest number is 5, so 6 is offered although 1, 3 and 4 are unused.
  EXPECT_EQ(o_Table.i_GetFreeNumber(), 6);
  EXPECT_EQ(o_Table.n_GetFont(-3), 1u);
  EXPECT_EQ(o_Table.n_GetFont(u"Arial"), 4u);  // the later of two
  EXPECT_EQ(o_Table.n_GetFont(u"Arial Black"), 0u);
  EXPECT_EQ(o_Table.n_GetFont(7), 0u);
  EXPECT_EQ(o_Table.pco_GetFont(5)->i_GetNumber(), 5);
  EXPECT_EQ(o_Table.pco_GetFont(9), nullptr);

  std::unique_ptr<CT_RTF_Font> po_Given(o_Table.pco_AtGiveFont(1));
  EXPECT_EQ(po_Given->i_GetNumber(), -3);
  // With the first font gone the rest move down one, and Symbol goes from position 3 to 2.
  EXPECT_EQ(o_Table.n_GetFont(u"Symbol"), 2u);

  // Only negative numbers: the free number is 1.
  CT_RTF_FontTable o_Negative;
  o_Negative.v_AtTakeFont(0, pco_Font(-1, u"X"));
  EXPECT_EQ(o_Negative.i_GetFreeNumber(), 1);
}

TEST(RTFFontTest, HeaderCopiesAreDeep)
{
  CT_RTF_Header o_Header;
  EXPECT_EQ(o_Header.i_GetANSICPG(), 1);
  o_Header.v_SetRTF(1);
  o_Header.v_SetANSICPG(1250);
  o_Header.v_SetDEFF(3);
  o_Header.v_SetDEFLANG(1029);
  o_Header.pco_GetText()->v_InTakeItem(0, new CT_RTF_ControlItem);

  // Without a font table the copy has none.
  CT_RTF_Header o_Bare(&o_Header);
  EXPECT_EQ(o_Bare.pco_GetFontTable(), nullptr);
  EXPECT_EQ(o_Bare.i_GetANSICPG(), 1250);

  o_Header.v_TakeFontTable(new CT_RTF_FontTable);
  o_Header.pco_GetFontTable()->v_AtTakeFont(0, pco_Font(3, u"Arial CE"));
  CT_RTF_Header o_Copy(&o_Header);
  ASSERT_NE(o_Copy.pco_GetFontTable(), nullptr);
  EXPECT_NE(o_Copy.pco_GetFontTable(), o_Header.pco_GetFontTable());
  // Changes the copy's font only; a shared font would show 9 in the source as well.
  o_Copy.pco_GetFontTable()->pco_AtGetFont(1)->v_SetNumber(9);
  EXPECT_EQ(o_Header.pco_GetFontTable()->pco_AtGetFont(1)->i_GetNumber(), 3);
  EXPECT_EQ(o_Copy.i_GetDEFF(), 3);
  EXPECT_EQ(o_Copy.i_GetDEFLANG(), 1029);
  EXPECT_EQ(o_Copy.pcco_GetText()->n_GetItems(), 1u);

  // v_Set() drops the table and the numbers, not the text.
  o_Copy.v_Set();
  EXPECT_EQ(o_Copy.pco_GetFontTable(), nullptr);
  EXPECT_EQ(o_Copy.i_GetANSICPG(), 1);
  EXPECT_EQ(o_Copy.i_GetDEFF(), 0);
  EXPECT_EQ(o_Copy.pcco_GetText()->n_GetItems(), 1u);

  // Giving the table away leaves the header without one, and the unique_ptr now frees it together
  // with its font.
  std::unique_ptr<CT_RTF_FontTable> po_Given(o_Header.pco_GiveFontTable());
  EXPECT_EQ(o_Header.pco_GetFontTable(), nullptr);
  EXPECT_EQ(po_Given->n_GetFonts(), 1u);
}
