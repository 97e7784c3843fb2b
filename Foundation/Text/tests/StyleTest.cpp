// Styles built from their entries in both notations, style-sheet lookups,
// free numbers and copies.
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/tests/RtfReadFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using namespace rtf_read_test;

namespace
{
// Looks up a control word given without its backslash. The result is the form in which styles hold
// their kind, so the tests can write "s" or "cs" and still compare with h_GetControl.
unsigned h(const char* qccz_Word)
{
  return CT_RTF_Control::sh_GetControl(qccz_Word);
}

// Walks the pairs by position, from 1 to the item count, and puts a blank before each one but the
// first. An empty formatting therefore gives "", and bold with size 28 gives "\b1 \fs28".
std::string o_Pairs(const CT_RTF_Formatting* pcco)
{
  std::string o;
  for (unsigned n = 1; n <= pcco->pcco_GetControls()->n_GetItems(); ++n)
  {
    unsigned h_Control = 0;
    int i_Value = 0;
    pcco->pcco_GetControls()->v_AtGetItem(n, &h_Control, &i_Value);
    if (n > 1)
      o += ' ';
    o += o_Word(h_Control, true, i_Value);
  }
  return o;
}

// Returns a new style that nothing here deletes; each call below hands it straight to
// v_AtTakeStyle. The name goes over with its length, since a string view need not end in a 0.
CT_RTF_Style* pco_Style(const char* qccz_Kind, int i_Number, std::u16string_view o_Name)
{
  auto* pco = new CT_RTF_Style;
  pco->v_SetStyleControlValue(h(qccz_Kind), i_Number);
  pco->v_SetName(o_Name.data(), static_cast<unsigned>(o_Name.size()));
  return pco;
}
}  // namespace

TEST(RTFStyleTest, BuiltFromEntriesInBothNotations)
{
  // One source entry and what each part of the style must hold after v_Set. The on text keeps all
  // controls taken as formatting, while the on formatting has the character ones only: \ql \li0
  // shows up as [p:\ql0 \li0] in the first and as "" in the second.
  const struct
  {
    const char* qccz_Entry;
    const char* qccz_Kind;
    int i_Number;
    // The name comes without its closing semicolon and outer blanks: "  Section ;" gives
    // "Section".
    const char* qccz_Name;
    const char* qccz_On;
    const char* qccz_OnFormatting;
    const char* qccz_Off;
    const char* qccz_OffFormatting;
    // What is neither kind, name nor formatting is kept here, such as \sbasedon0, \additive0 or a
    // \keycode group.
    const char* qccz_Other;
    const char* qccz_Description;
  } aso_Cases[] = {
    // RTF notation.
    {R"(\sbasedon0 Plain;)", "s", 0, "Plain", "", "", "", "", R"([h:\sbasedon0])", ""},
    {R"(\cs10\additive \b Strong;)", "cs", 10, "Strong", R"([c:\b1])", R"(\b1)", "", "", R"([h:\additive0])", ""},
    {R"(\s2\sbasedon0 \snext0 \b\fs28 heading 2;)", "s", 2, "heading 2", R"([c:\b1 \fs28])", R"(\b1 \fs28)", "", "",
     R"([h:\sbasedon0 \snext0])", ""},
    {R"(\s1\ql \li0{\*\keycode \shift\ctrl n} Normal;)", "s", 1, "Normal", R"([p:\ql0 \li0])", "", "", "",
     R"({\keycode *: [?:\shift0 \ctrl0] "n"})", ""},
    {R"(\ds3\sbknone  Section ;)", "ds", 3, "Section", R"([s:\sbknone0])", "", "", "", "", ""},
    // A destination word outside its group is no formatting.
    {R"(\s5\annotation\b Odd;)", "s", 5, "Odd", R"([c:\annotation0 \b1])", R"(\b1)", "", "", "", ""},
    // Own notation: name, description with its blanks, on and off.
    {R"(\St \cs7 {\StB \cf2 }{\StE \cf0 }{\StD  Marks a term; shown blue }{\StN quelixTerm;})", "cs", 7, "quelixTerm",
     R"([c:\cf2])", R"(\cf2)", R"([c:\cf0])", R"(\cf0)", "", " Marks a term; shown blue "},
    {R"(\Style \s4\sbasedon0 {\StyleOn \b }{\StyleName  Heading ;}{\*\other x})", "s", 4, "Heading", R"([c:\b1])",
     R"(\b1)", "", "", R"([h:\sbasedon0] {\other1 *: "x"})", ""},
  };
  for (const auto& so : aso_Cases)
  {
    // The parsed entry must outlive both v_Set calls of this round, the one on the style and the
    // later one on its copy.
    const auto po_Entry = po_ParseText(so.qccz_Entry);
    CT_RTF_Style o_Style;
    o_Style.v_Set(po_Entry.get());
    EXPECT_EQ(o_Style.h_GetControl(), h(so.qccz_Kind)) << so.qccz_Entry;
    EXPECT_EQ(o_Style.i_GetNumber(), so.i_Number) << so.qccz_Entry;
    EXPECT_EQ(o_Utf8(o_Style.qcuz_GetName()), so.qccz_Name) << so.qccz_Entry;
    EXPECT_EQ(o_Describe(*o_Style.pcco_GetOnText()), so.qccz_On) << so.qccz_Entry;
    EXPECT_EQ(o_Pairs(o_Style.pcco_GetOnFormatting()), so.qccz_OnFormatting) << so.qccz_Entry;
    EXPECT_EQ(o_Describe(*o_Style.pcco_GetOffText()), so.qccz_Off) << so.qccz_Entry;
    EXPECT_EQ(o_Pairs(o_Style.pcco_GetOffFormatting()), so.qccz_OffFormatting) << so.qccz_Entry;
    EXPECT_EQ(o_Describe(*o_Style.pcco_GetOtherText()), so.qccz_Other) << so.qccz_Entry;
    EXPECT_EQ(o_Utf8(o_Style.qcuz_GetDescription()), so.qccz_Description) << so.qccz_Entry;

    // A copy is the same style; building again empties it first.
    CT_RTF_Style o_Copy(&o_Style);
    EXPECT_EQ(o_Describe(*o_Copy.pcco_GetOtherText()), so.qccz_Other);
    EXPECT_EQ(o_Pairs(o_Copy.pcco_GetOnFormatting()), so.qccz_OnFormatting);
    o_Copy.v_Set(po_Entry.get());
    EXPECT_EQ(o_Describe(*o_Copy.pcco_GetOnText()), so.qccz_On);
  }

  CT_RTF_Style o_Empty;
  // The temporary text lives until the end of this statement, so the raw pointer holds for the
  // whole call. An entry without controls leaves kind 0 and an empty name.
  o_Empty.v_Set(po_ParseText("").get());
  EXPECT_EQ(o_Empty.h_GetControl(), 0u);
  EXPECT_EQ(o_Empty.qcuz_GetName(), std::u16string_view());
}

TEST(RTFStyleTest, NameSplitOverTwoStringsTakesTheLast)
{
  CT_RTF_Text o_Entry;
  auto* pco_Controls = new CT_RTF_ControlItem;
  pco_Controls->v_SetScope(CT_RTF_Control::es_ScopeParagraph);
  pco_Controls->pco_GetControls()->v_AtTakeItem(0, h("s"), 5);
  o_Entry.v_InTakeItem(0, pco_Controls);
  // The strings are not joined to "Heading five". The last one with a name in it counts: " five;"
  // loses its blank and semicolon, and the lone ";" after it does not replace "five" with nothing.
  for (const char16_t* qcuz : {u"Heading", u" five;", u";"})
  {
    auto* pco = new CT_RTF_StringItem;
    *pco->pco_GetString() = qcuz;
    o_Entry.v_InTakeItem(0, pco);
  }
  CT_RTF_Style o_Style;
  o_Style.v_Set(&o_Entry);
  EXPECT_EQ(o_Utf8(o_Style.qcuz_GetName()), "five");
  EXPECT_EQ(o_Style.i_GetNumber(), 5);
  // The passed-over "Heading" is dropped, not moved to the other text.
  EXPECT_EQ(o_Describe(*o_Style.pcco_GetOtherText()), "");
}

TEST(RTFStyleTest, SheetLookupsFreeNumbersAndCopies)
{
  CT_RTF_StyleSheet o_Sheet;
  // Numbering starts at 1 in an empty sheet; 0 is not offered.
  EXPECT_EQ(o_Sheet.i_GetFreeNumber(), 1);
  // Position 0 appends: the second style lands at position 2, as the lookups below show.
  o_Sheet.v_AtTakeStyle(0, pco_Style("s", 1, u"Normal"));
  o_Sheet.v_AtTakeStyle(0, pco_Style("cs", 2, u"Strong"));
  // Kind 0 matches a style of whatever kind. Positions count from 1, so a result of 0 means not
  // found, as for an "s" style numbered 2 here.
  EXPECT_EQ(o_Sheet.n_GetStyle(0, 2), 2u);
  EXPECT_EQ(o_Sheet.n_GetStyle(h("s"), 2), 0u);
  EXPECT_EQ(o_Sheet.n_GetStyle(h("cs"), 2), 2u);
  EXPECT_EQ(o_Sheet.pco_GetStyle(u"Normal")->i_GetNumber(), 1);
  // Names are compared with their case, and a miss gives null, so a caller has to check before
  // using the result.
  EXPECT_EQ(o_Sheet.pco_GetStyle(u"normal"), nullptr);
  o_Sheet.v_AtTakeStyle(0, pco_Style("s", 2, u"Strong"));
  EXPECT_EQ(o_Sheet.n_GetStyle(0, 2), 3u);  // the later one
  EXPECT_EQ(o_Sheet.n_GetStyle(u"Strong"), 3u);

  CT_RTF_StyleSheet o_Numbers;
  for (int i = 0; i <= 15; ++i)
    o_Numbers.v_AtTakeStyle(0, pco_Style("s", i, u"P"));
  o_Numbers.v_AtTakeStyle(0, pco_Style("cs", 40, u"C"));
  // The free number is one above the highest, across kinds: 40 gives 41, although 16 is unused.
  EXPECT_EQ(o_Numbers.i_GetFreeNumber(), 41);
  o_Numbers.v_AtTakeStyle(0, pco_Style("ds", INT_MAX, u"D"));
  // One above INT_MAX would overflow, so the lowest unused number is taken instead: 0 to 15 are in
  // use, which gives 16.
  EXPECT_EQ(o_Numbers.i_GetFreeNumber(), 16);

  // Copies keep every style's code page, use and description.
  o_Sheet.pco_AtGetStyle(1)->v_SetCodePage(1251);
  o_Sheet.pco_AtGetStyle(1)->v_SetUse(3);
  // The length of 3 counts both blanks, and unlike a name the description keeps them.
  o_Sheet.pco_AtGetStyle(1)->v_SetDescription(u" d ", 3);
  CT_RTF_StyleSheet o_Copy(&o_Sheet);
  ASSERT_EQ(o_Copy.n_GetStyles(), 3u);
  // The copy has style objects of its own, so taking one out of it below leaves the first sheet as
  // it was.
  EXPECT_NE(o_Copy.pco_AtGetStyle(1), o_Sheet.pco_AtGetStyle(1));
  EXPECT_EQ(o_Copy.pco_AtGetStyle(1)->i_GetCodePage(), 1251);
  EXPECT_EQ(o_Copy.pco_AtGetStyle(1)->i_GetUse(), 3);
  EXPECT_EQ(o_Utf8(o_Copy.pco_AtGetStyle(1)->qcuz_GetDescription()), " d ");
  // Giving a style takes it out of the sheet and passes it to the caller, who must delete it; the
  // unique_ptr does so here.
  std::unique_ptr<CT_RTF_Style> po(o_Copy.pco_AtGiveStyle(1));
  EXPECT_EQ(o_Copy.n_GetStyles(), 2u);
}
