// The TM's style sheet and font table: the program's own styles added to a
// document sheet, group patterns from the non-translatable character
// styles, and resources 7 and 8 written and read back.
#include "TMFileTestSupport.h"

#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/GroupPatterns.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"

namespace
{
// A character style of the name appended to the sheet with its next number.
int si_AddCharStyle(CT_RTF_StyleSheet* pco_Sheet, const char16_t* qcuz_Name)
{
  // The sheet takes the new style over in v_AtTakeStyle, so nothing here deletes it.
  auto* pco = new CT_RTF_Style;
  const CT_UString o(qcuz_Name);
  pco->v_SetName(&o);
  // The free number is read before the style goes in and becomes the value of its "cs" control.
  // Callers keep the returned number to compare it with the patterns and with the sheet read back.
  const int i = pco_Sheet->i_GetFreeNumber();
  pco->v_SetStyleControlValue(CT_RTF_Control::sh_GetControl("cs"), i);
  pco_Sheet->v_AtTakeStyle(0, pco);
  return i;
}
}  // namespace

TEST(TMStyles, OwnStylesAddedToADocumentSheet)
{
  auto po_TM = spo_MakeTM();
  CT_RTF_StyleSheet o_Sheet;
  si_AddCharStyle(&o_Sheet, u"quelixMark");
  po_TM->v_AddOwnStyles(0, &o_Sheet);
  // Of the three styles one was there before: quelixMark is found by its name and only its use
  // count rises, while two others are added.
  ASSERT_EQ(o_Sheet.n_GetStyles(), 3u);
  EXPECT_EQ(o_Sheet.pco_GetStyle(u"quelixMark")->i_GetUse(), 1);
  // The TM's own definitions are copied.
  const CT_RTF_Style* pcco_Error = o_Sheet.pco_GetStyle(u"quelixError");
  ASSERT_NE(pcco_Error, nullptr);
  // A copied style keeps the number it has in the TM's own sheet.
  EXPECT_EQ(pcco_Error->i_GetNumber(), po_TM->pco_GetStyleSheet()->pco_GetStyle(u"quelixError")->i_GetNumber());
  EXPECT_EQ(pcco_Error->i_GetUse(), 1);
  // With 1 as first argument four more styles come in, 3 + 4 = 7. Those already present are
  // counted once more instead of being added twice, so quelixMark goes from 1 to 2.
  po_TM->v_AddOwnStyles(1, &o_Sheet);
  EXPECT_EQ(o_Sheet.n_GetStyles(), 7u);
  EXPECT_EQ(o_Sheet.pco_GetStyle(u"quelixMark")->i_GetUse(), 2);
}

TEST(TMStyles, GroupPatternsOfNonTranslatableStyles)
{
  auto po_TM = spo_MakeTM();
  CT_RTF_StyleSheet* pco_Sheet = po_TM->pco_GetStyleSheet();
  const int i_Code = si_AddCharStyle(pco_Sheet, u"Code,Tag");
  const int i_Comma = si_AddCharStyle(pco_Sheet, u"Keys,");
  const int i_Plain = si_AddCharStyle(pco_Sheet, u"Menu");
  const int i_Ext = si_AddCharStyle(pco_Sheet, u"Product,Name");
  // The first character of an entry is a type mark and the rest is the style name. "0Missing"
  // names a style the sheet doesn't have.
  for (const char16_t* qcuz : {u"0Code,Tag", u"2Keys,", u"xMenu", u"1Product,Name", u"0Missing"})
    po_TM->pco_GetNonXlatableCharStyles()->v_Insert(qcuz);
  CT_RTF_GroupPatterns o_Builtin;
  // The built-in patterns are loaded separately to learn how many precede those made from the
  // entries.
  CT_TextActors::sv_LoadLumivarGroupPatterns(&o_Builtin, pco_Sheet);
  CT_RTF_GroupPatterns o_List;
  po_TM->v_MakeGroupPatterns(&o_List);
  // Patterns are counted from 1, so the first one after the built-in ones is at their count plus
  // 1.
  const unsigned n_First = o_Builtin.n_GetPatterns() + 1;
  // Five entries give four patterns, as an entry without a style in the sheet is passed over.
  ASSERT_EQ(o_List.n_GetPatterns(), o_Builtin.n_GetPatterns() + 4);
  const struct
  {
    const char* qccz_ID;
    int i_Value;
    // The ID is the upper-case text after the comma, "Code,Tag" giving TAG. With nothing after the
    // comma, or no comma, the whole name is used: "KEYS,", "MENU". The mark 1 gives EXTERNAL with
    // value 0 whatever the name; the other marks here give 3.
    int i_Style;
  } aso_Expected[] = {{"TAG", 3, i_Code}, {"KEYS,", 3, i_Comma}, {"MENU", 3, i_Plain}, {"EXTERNAL", 0, i_Ext}};
  for (unsigned n = 0; n < 4; ++n)
  {
    const CT_RTF_GroupPattern* pcco = o_List.pcco_AtGetPattern(n_First + n);
    EXPECT_EQ(pcco->pco_GetID()->o_GetText(), aso_Expected[n].qccz_ID);
    EXPECT_EQ(pcco->i_GetValue(), aso_Expected[n].i_Value);
    EXPECT_EQ(pcco->i_GetGroupCS(), aso_Expected[n].i_Style);
    int i = 0;
    // The style number must also stand as a "cs" control inside the group, not only in
    // i_GetGroupCS.
    EXPECT_NE(pcco->pco_GetGroup()->pcco_GetControls()->n_GetItem(CT_RTF_Control::sh_GetControl("cs"), &i), 0u);
    EXPECT_EQ(i, aso_Expected[n].i_Style);
  }
}

class TMStyleResources : public TMFileTest
{
};

TEST_F(TMStyleResources, TablesAndNonTranslatableStylesReadBack)
{
  auto po_TM = po_Create(u"anna");
  ASSERT_FALSE(sb_Pending());
  // A new TM has the built-in tables.
  EXPECT_NE(po_TM->pco_GetFontTable()->pco_GetFont(u"Courier New"), nullptr);
  EXPECT_NE(po_TM->pco_GetStyleSheet()->pco_GetStyle(u"quelixMark"), nullptr);
  const CT_UString o_Font(u"Arial CE");
  EXPECT_TRUE(po_TM->b_AddFont(&o_Font, 0x0415));
  // A font already in the table is not entered again, and the call returns false.
  EXPECT_FALSE(po_TM->b_AddFont(&o_Font, 0x0415));
  po_TM->v_WriteFontTable();
  po_TM->pco_GetNonXlatableCharStyles()->v_Insert(u"0Code,Tag");
  // Read before the update, because the style made for "Code,Tag" takes this number; it is
  // compared after reopening.
  const int i_Free = po_TM->pco_GetStyleSheet()->i_GetFreeNumber();
  po_TM->v_UpdateNonXlatableStyles();
  ASSERT_FALSE(sb_Pending());
  po_TM->vv_Close();

  // A second object under another user name must find the font, the style and the list entry in
  // the stored resources.
  auto po = po_Open(u"ben", 3, "");
  ASSERT_FALSE(sb_Pending());
  const CT_RTF_Font* pcco_Font = po->pco_GetFontTable()->pco_GetFont(u"Arial CE");
  ASSERT_NE(pcco_Font, nullptr);
  // 0x0415 is Polish, which leads to the East European character set 238.
  EXPECT_EQ(pcco_Font->i_GetCharacterSet(), 238);
  const CT_RTF_Style* pcco_Style = po->pco_GetStyleSheet()->pco_GetStyle(u"Code,Tag");
  ASSERT_NE(pcco_Style, nullptr);
  EXPECT_EQ(pcco_Style->i_GetNumber(), i_Free);
  EXPECT_EQ(pcco_Style->h_GetControl(), CT_RTF_Control::sh_GetControl("cs"));
  ASSERT_EQ(po->pco_GetNonXlatableCharStyles()->n_GetCount(), 1u);
  // The TM's own patterns end with the TAG pattern of the new style.
  CT_RTF_GroupPatterns o_List;
  po->v_MakeGroupPatterns(&o_List);
  ASSERT_GT(o_List.n_GetPatterns(), 0u);
  EXPECT_EQ(o_List.pcco_AtGetPattern(o_List.n_GetPatterns())->pco_GetID()->o_GetText(), "TAG");
}

TEST_F(TMStyleResources, SetupWrittenAgainEntersItsFontsAndKeepsOthersStyles)
{
  po_Create(u"anna").reset();
  // Both objects are open before either writes, so po_A's setup is written after po_B has changed
  // the stored tables. Product and Gill Sans would be lost if po_A simply replaced them.
  auto po_A = po_Open(u"ben", 3, "");
  auto po_B = po_Open(u"carl", 3, "");
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  // Another user stores a new style and a new font meanwhile.
  const int i_Style = si_AddCharStyle(po_B->pco_GetStyleSheet(), u"Product");
  po_B->v_WriteStyleSheet();
  const CT_UString o_Gill(u"Gill Sans");
  po_B->b_AddFont(&o_Gill, 0x0409);
  po_B->v_WriteFontTable();
  ASSERT_FALSE(sb_Pending()) << sn_Code();

  // The first user adds a Polish target with its own default font and a
  // font pair, and writes the setup.
  st_TMSetup* pso = po_A->pso_GetSetup();
  pso->n_Targets = 2;
  // Primary language 21 (0x15) and sublanguage 1 make 1 << 10 | 0x15 = 0x0415, Polish, hence
  // character set 238 for Tahoma below.
  pso->aso_Targets[1].n_Primary = 21;
  pso->aso_Targets[1].n_Sub = 1;
  std::u16string_view o_Tahoma(u"Tahoma"), o_Optima(u"Optima");
  std::copy(o_Tahoma.begin(), o_Tahoma.end(), pso->aso_Targets[1].au_Font);
  std::copy(o_Optima.begin(), o_Optima.end(), pso->so_Source.au_Font);
  po_A->pco_GetSourceFonts()->v_Insert(u"Verdana");
  po_A->pco_GetTargetFonts()->v_Insert(u"Georgia");
  po_A->v_WriteSetup(po_A->pcso_GetSetup()->n_Attributes);
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  po_A->vv_Close();
  po_B->vv_Close();

  auto po = po_Open(u"dora", 3, "");
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  const CT_RTF_FontTable* pcco_Fonts = po->pco_GetFontTable();
  // Gill Sans comes from po_B; the others were only named in po_A's setup and font pair, and
  // v_WriteSetup entered them in the table.
  for (const char16_t* qcuz : {u"Gill Sans", u"Tahoma", u"Verdana", u"Georgia", u"Optima"})
    EXPECT_NE(pcco_Fonts->pco_GetFont(qcuz), nullptr) << std::u16string_view(qcuz).size();
  EXPECT_EQ(pcco_Fonts->pco_GetFont(u"Tahoma")->i_GetCharacterSet(), 238);
  // The setup keeps the source's default font by its number.
  EXPECT_EQ(static_cast<int>(po->pcso_GetSetup()->n_SourceFont), pcco_Fonts->pco_GetFont(u"Optima")->i_GetNumber());
  const CT_RTF_Style* pcco_Style = po->pco_GetStyleSheet()->pco_GetStyle(u"Product");
  ASSERT_NE(pcco_Style, nullptr);
  // The style also keeps the number po_B gave it.
  EXPECT_EQ(pcco_Style->i_GetNumber(), i_Style);
}
