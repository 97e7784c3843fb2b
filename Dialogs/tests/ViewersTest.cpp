// The font-table and style-sheet viewers: their lists, the samples, an
// empty table, closing, and their golden pictures.
#include "Dialogs/Viewers.h"
#include "Dialogs/tests/EditTUTestSupport.h"
#include "Dialogs/tests/GoldenSupport.h"

#include "Foundation/Interface/MultiFont/LayoutFields.h"
#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Win32/Controls/Controls.h"

#include <string>
#include <vector>

namespace
{
using CT_Fonts = CT_Scripted<CT_DialogFontTable>;
using CT_Styles = CT_Scripted<CT_DialogStyleSheet>;

// The sample's text fields with their point sizes: "text@points".
std::vector<std::u16string> sao_Sample(const CT_DialogTableViewer& ro)
{
  // Fields are numbered from 1 up to and including the used count. Those that are not text fields
  // give null and are skipped, and each entry is the field's text alone.
  std::vector<std::u16string> ao;
  const CT_MultiFontControl* pcco = ro.pco_GetSampleView();
  for (unsigned n = 1; n <= pcco->n_GetFieldsUsed(); ++n)
    if (const CT_MFL_TextField* pcco_Text = pco_AsTextField(static_cast<const CT_MFL_Field*>(pcco->pv_GetField(n))))
      ao.push_back(std::u16string(pcco_Text->pcco_GetText()->o_GetText()));
  return ao;
}

class ViewersTest : public DialogsTMTest
{
protected:
  void SetUp() override
  {
    DialogsTMTest::SetUp();
    v_MakeTM();
    CT_RTF_FontTable* pco_Table = m_po_TM->pco_GetFontTable();
    // Starts from an empty table, so that the list holds just the three fonts added below.
    pco_Table->v_Set();
    struct st_Font
    {
      int i_Number;
      const char16_t* qcuz_Name;
      int i_Charset;
    };
    // The third font has character set 161, Greek, where the others have 0; this is what makes its
    // sample differ.
    for (const st_Font& ro : {st_Font{0, u"Arial", 0}, {1, u"Courier New", 0}, {2, u"Arial Greek", 161}})
    {
      auto* pco = new CT_RTF_Font;
      pco->v_SetNumber(ro.i_Number);
      const CT_UString o_Name(ro.qcuz_Name);
      pco->v_SetName(&o_Name);
      pco->v_SetCharacterSet(ro.i_Charset);
      // The table takes over the font, so it is not deleted here. Every font is passed with 0 as
      // its position, and the list is still expected in the order 0, 1, 2.
      pco_Table->v_AtTakeFont(0, pco);
    }
  }
};

TEST_F(ViewersTest, TheFontTableListsEveryFontAndSamplesTheSelectedOne)
{
  CT_Fonts o_Dialog(
    [](CT_Fonts& ro) {
      EXPECT_EQ(sao_ListLines(ro, CT_DialogFontTable::sn_List),
                (std::vector<std::u16string>{u"0\tArial", u"1\tCourier New", u"2\tArial Greek"}));
      CT_UString o_Western, o_Greek;
      // The expected samples come from the font manager by character set, so the test does not fix
      // their wording.
      CT_FontManager::sv_GetFontSampleText(&o_Western, 0);
      CT_FontManager::sv_GetFontSampleText(&o_Greek, 161);
      const std::u16string o_W(o_Western.o_GetText()), o_G(o_Greek.o_GetText());
      EXPECT_EQ(sao_Sample(ro), (std::vector<std::u16string>{u"10", o_W, u"14", o_W, u"18", o_W}));
      // The selection is zero-based: 2 is Arial Greek. Before this line the first font is selected
      // without any click, hence the Western text.
      ro.v_Choose(CT_DialogFontTable::sn_List, 2);
      EXPECT_EQ(sao_Sample(ro), (std::vector<std::u16string>{u"10", o_G, u"14", o_G, u"18", o_G}));
      EXPECT_TRUE(ro.b_Press(IDCANCEL));
    },
    nullptr, nullptr, m_po_TM.get());
  EXPECT_EQ(o_Dialog.b_Dialog(), 1);
}

TEST_F(ViewersTest, AnEmptyStyleSheetGivesAnEmptyListAndSample)
{
  // With no styles there is no line to select, so the sample must have no text fields either.
  m_po_TM->pco_GetStyleSheet()->v_Set();
  CT_Styles o_Dialog(
    [](CT_Styles& ro) {
      EXPECT_TRUE(sao_ListLines(ro, CT_DialogStyleSheet::sn_List).empty());
      EXPECT_TRUE(sao_Sample(ro).empty());
      EXPECT_TRUE(ro.b_Press(IDCANCEL));
    },
    nullptr, nullptr, m_po_TM.get());
  EXPECT_EQ(o_Dialog.b_Dialog(), 1);
}

TEST_F(ViewersTest, AStyleShowsItsNameBetweenTwoRules)
{
  CT_RTF_StyleSheet* pco_Sheet = m_po_TM->pco_GetStyleSheet();
  pco_Sheet->v_Set();
  auto* pco = new CT_RTF_Style;
  // The 10 set here is the number that the list shows before the tab.
  pco->v_SetStyleControlValue(0, 10);
  const CT_UString o_Name(u"Emphasis");
  pco->v_SetName(&o_Name);
  pco_Sheet->v_AtTakeStyle(0, pco);
  CT_Styles o_Dialog(
    [](CT_Styles& ro) {
      EXPECT_EQ(sao_ListLines(ro, CT_DialogStyleSheet::sn_List), (std::vector<std::u16string>{u"10\tEmphasis"}));
      // The rules are text fields of underscores, so they count as entries around the name.
      EXPECT_EQ(sao_Sample(ro), (std::vector<std::u16string>{u"_____", u"Emphasis", u"_____"}));
      sv_CompareWithGolden(ro.h_GetWindow(), "style-sheet");
    },
    nullptr, nullptr, m_po_TM.get());
  o_Dialog.b_Dialog();
}

TEST_F(ViewersTest, TheFontTableMatchesItsGoldenPicture)
{
  // The script presses no button and chooses no line, so the picture shows the dialog as it opens,
  // and the result of b_Dialog is not checked.
  CT_Fonts o_Dialog([](CT_Fonts& ro) { sv_CompareWithGolden(ro.h_GetWindow(), "font-table"); }, nullptr, nullptr,
                    m_po_TM.get());
  o_Dialog.b_Dialog();
}
}  // namespace
