// The TM properties dialog (its figures, the reorganisation advice and the
// growth) and the target language dialog, with their golden pictures.
#include "Dialogs/TMProperties.h"
#include "Dialogs/tests/GoldenSupport.h"
#include "Dialogs/tests/TMAccessTestSupport.h"

#include "Platform/Basis/Locale/Language.h"
#include "Platform/Win32/Controls/Controls.h"

#include <string>

namespace
{
using CT_Properties = CT_Scripted<CT_DialogTMProperties>;
using CT_Target = CT_Scripted<CT_DialogTargetLanguage>;
using P = CT_DialogTMProperties;

TEST(TMPropertiesAdvice, GrowthAndColumnsDecide)
{
  struct st_Case
  {
    bool b_FarEast;
    uint32_t n_Rows, n_Used, n_Columns, n_Growth;
    unsigned n_Advice;
  };
  const st_Case aso_Cases[] = {
    {false, 6000, 0, 1000, 1001, P::sn_AdviceYes},   // 15% of 6000 is 900
    {false, 6000, 0, 1000, 1000, P::sn_AdviceSoon},  // not past 1000
    {false, 6000, 0, 1000, 600, P::sn_AdviceSoon},   // 7% is 420
    {false, 6000, 0, 1000, 420, P::sn_AdviceNo},
    {false, 20000, 0, 1000, 1500, P::sn_AdviceSoon},  // past 1000 but not 15% (3000)
    {false, 100, 950, 1000, 0, P::sn_AdviceYes},      // U = K x 95 / 100
    {false, 100, 949, 1000, 0, P::sn_AdviceSoon},
    {false, 100, 900, 1000, 0, P::sn_AdviceSoon},
    {false, 100, 899, 1000, 0, P::sn_AdviceNo},
    {true, 100, 1000, 1000, 0, P::sn_AdviceNo},  // a Chinese source: growth alone
    {true, 6000, 1000, 1000, 1001, P::sn_AdviceYes},
    {true, 6000, 1000, 1000, 600, P::sn_AdviceSoon},
  };
  for (const st_Case& so : aso_Cases)
    EXPECT_EQ(P::sn_Advice(so.b_FarEast, so.n_Rows, so.n_Used, so.n_Columns, so.n_Growth), so.n_Advice)
      << so.b_FarEast << " R " << so.n_Rows << " U " << so.n_Used << " K " << so.n_Columns << " G " << so.n_Growth;
  // Fewer TUs than at the last reorganisation: no growth, not 4.29 billion.
  EXPECT_EQ(P::sn_Growth(90, 100), 0u);
  EXPECT_EQ(P::sn_Growth(100, 0), 100u);
}

class TMPropertiesTest : public DialogsTMTest
{
protected:
  void SetUp() override
  {
    DialogsTMTest::SetUp();
    v_MakeTM();
    for (const char* qccz : {"One.", "Two.", "Three."})
      n_Add(qccz, qccz);
  }
  std::u16string o_Field(unsigned n_Id)
  {
    std::u16string o;
    CT_Properties o_Dialog(
      [&](CT_Properties& ro) {
        o = ro.o_Text(n_Id);
        EXPECT_TRUE(ro.b_Press(IDCANCEL));
      },
      nullptr, nullptr, m_po_TM.get());
    EXPECT_EQ(o_Dialog.b_Dialog(), 1);
    return o;
  }
};

TEST_F(TMPropertiesTest, ANewTMShowsItsFiguresAndNoLimit)
{
  CT_Properties o_Dialog(
    [this](CT_Properties& ro) {
      EXPECT_EQ(ro.o_Text(P::sn_File), u"tm.tmq");
      EXPECT_EQ(ro.o_Text(P::sn_Location), CT_UString(CT_CString(m_o_Folder.string() + "/")).o_GetText());
      EXPECT_TRUE(ro.o_Text(P::sn_Size).ends_with(u" KB"));
      EXPECT_EQ(ro.o_Text(P::sn_Units), u"3");
      EXPECT_EQ(ro.o_Text(P::sn_Version), u"2.00");
      EXPECT_EQ(ro.o_Text(P::sn_Creator), u"anna");
      EXPECT_EQ(ro.o_Text(P::sn_Created), u"2023-11-14, 22:13:20");
      EXPECT_EQ(ro.o_Text(P::sn_Useable), u"No Limit");
      EXPECT_EQ(ro.o_Text(P::sn_Users), u"1");
      // Never reorganised: no time, and every TU is growth.
      EXPECT_EQ(ro.o_Text(P::sn_LastReorg), u"");
      EXPECT_EQ(ro.o_Text(P::sn_GrowthField), u"3");
      EXPECT_EQ(ro.o_Text(P::sn_AdviceField), u"No");
      // The test's folder has a random name; the picture shows a fixed one.
      SetDlgItemTextW(ro.h_GetWindow(), static_cast<int>(P::sn_Location),
                      reinterpret_cast<const WCHAR*>(u"/home/anna/"));
      ro.v_Type(P::sn_Size, u"12 KB");
      sv_CompareWithGolden(ro.h_GetWindow(), "tm-properties");
      EXPECT_TRUE(ro.b_Press(IDCANCEL));
    },
    nullptr, nullptr, m_po_TM.get());
  EXPECT_EQ(o_Dialog.b_Dialog(), 1);
}

// After a reorganisation of 13 TUs ten were deleted: growth 0, "No".
TEST_F(TMPropertiesTest, DeletionsSinceTheReorganisationAreNoGrowth)
{
  st_TMSetup* pso = m_po_TM->pso_GetSetup();
  pso->n_ReorganisationTime = 1700000000 + 3600;
  pso->n_ReorganisationRows = 13;
  pso->n_UseableUntil = 1800000000;
  std::strcpy(pso->ac_Name, "Legal");
  EXPECT_EQ(o_Field(P::sn_GrowthField), u"0");
  EXPECT_EQ(o_Field(P::sn_AdviceField), u"No");
  EXPECT_EQ(o_Field(P::sn_LastReorg), u"2023-11-14, 23:13:20");
  EXPECT_EQ(o_Field(P::sn_Useable), u"2027-01-15");
  EXPECT_EQ(o_Field(P::sn_Name), u"Legal");
}

// Three targets in the TM's order, the current one selected by its id; OK
// makes the chosen one current with its tools.
TEST_F(TMPropertiesTest, TheTargetLanguageIsChosenByItsId)
{
  for (const unsigned n_ID : {0x040Cu, 0x0410u})
  {
    unsigned n_Primary = 0, n_Sub = 0;
    CT_Language::sv_GetLanguages(n_ID, &n_Primary, &n_Sub);
    ASSERT_TRUE(m_po_TM->b_AddTargetLanguage(n_Primary, n_Sub, nullptr, 1));
  }
  ASSERT_TRUE(m_po_TM->b_SetCurrentTarget(CT_Language::eo_French, CT_Language::eo_FrenchFrance));
  CT_Target o_Dialog(
    [](CT_Target& ro) {
      EXPECT_EQ(sao_ListLines(ro, CT_DialogTargetLanguage::sn_List),
                (std::vector<std::u16string>{u"German (Germany)", u"French (France)", u"Italian (Italy)"}));
      EXPECT_EQ(ro.n_Send(CT_DialogTargetLanguage::sn_List, LB_GETCURSEL, 0, 0), 1);
      sv_CompareWithGolden(ro.h_GetWindow(), "target-language");
      ro.n_Send(CT_DialogTargetLanguage::sn_List, LB_SETCURSEL, 2, 0);
      EXPECT_TRUE(ro.b_Press(IDOK));
    },
    nullptr, nullptr, m_po_TM.get());
  EXPECT_EQ(o_Dialog.b_Dialog(), 1);
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  EXPECT_EQ(m_po_TM->pcso_GetCurrentTarget()->n_Primary, unsigned{CT_Language::eo_Italian});
  ASSERT_NE(m_po_TM->pcco_GetTargetTools(), nullptr);
  EXPECT_NE(m_po_TM->pco_GetTargetTokenizer(), nullptr);

  // Cancel changes nothing.
  CT_Target o_Cancel([](CT_Target& ro) { EXPECT_TRUE(ro.b_Press(IDCANCEL)); }, nullptr, nullptr, m_po_TM.get());
  EXPECT_EQ(o_Cancel.b_Dialog(), 0);
  EXPECT_EQ(m_po_TM->pcso_GetCurrentTarget()->n_Primary, unsigned{CT_Language::eo_Italian});
}
}  // namespace
