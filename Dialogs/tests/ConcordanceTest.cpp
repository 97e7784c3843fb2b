// The concordance dialog on a real TM: when Search may be pressed, the
// history, what no hits and hits do, and the background TM the options set.
#include "Dialogs/Concordance.h"
#include "Dialogs/ConcordanceOptions.h"
#include "Dialogs/tests/GoldenSupport.h"
#include "Dialogs/tests/TMOptionsTestSupport.h"

#include "GUI/Panes/ConcordanceWindow.h"
#include "GUI/Panes/LVForum.h"
#include "GUI/Panes/LVUI.h"
#include "GUI/Shell/TMSet.h"

#include <gtest/gtest.h>

namespace
{
using CT_Concordance = CT_Scripted<CT_DialogConcordance>;
using D = CT_DialogConcordance;

class ConcordanceDialogTest : public TMOptionsTest
{
protected:
  void SetUp() override
  {
    TMOptionsTest::SetUp();
    v_MakeTM();
    n_Add("The pump delivers water to the tank.", "Die Pumpe fördert Wasser in den Tank.");
    n_Add("Close the valve before service.", "Schließen Sie das Ventil vor der Wartung.");
    m_o_Set.v_SetMainTM(m_po_TM.release());
    // A hub over a layout without windows: its own status line is none.
    m_po_Hub = std::make_unique<CT_LV_Forum>(m_po_Error.get(), m_po_Settings.get(), &m_o_UI);
    CT_LV_Globals::spco_GetGlobals()->v_Set(m_po_Settings.get(), nullptr, nullptr, &m_o_UI, m_po_Error.get(),
                                            m_po_Hub.get(), &m_o_Set, nullptr);
    m_n_WindowsBefore = CT_ConcordanceWindow::sn_GetCount();
  }
  void TearDown() override
  {
    m_o_Set.v_DeleteAll();
    m_po_Hub.reset();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    TMOptionsTest::TearDown();
  }

  // Runs the dialog with the script; its result.
  // While the dialog runs the hub writes into its message window; after
  // it the hub has its own status line back.
  INT_PTR i_Run(const std::function<void(CT_Concordance&)>& f)
  {
    INT_PTR i = 0;
    {
      CT_Concordance o(
        [&](CT_Concordance& ro) {
          EXPECT_EQ(m_po_Hub->pco_GetStatusLine(), ro.pco_GetMessageWindow());
          f(ro);
        },
        nullptr, nullptr, &m_o_Set, m_po_Settings.get());
      i = o.b_Dialog();
    }
    EXPECT_EQ(m_po_Hub->pco_GetStatusLine(), nullptr);
    return i;
  }
  // What the user's typing leaves: the text, then the combo's notification.
  static void sv_Type(CT_Concordance& ro, std::u16string_view o_Text)
  {
    sv_SetText(ro.h_GetWindow(), D::sn_Text, o_Text);
    ro.n_Command(D::sn_Text, CBN_EDITCHANGE);
  }
  static bool sb_SearchEnabled(const CT_Concordance& ro) { return ro.b_Enabled(D::sn_Search); }
  std::vector<std::u16string> ao_History() const
  {
    std::vector<std::u16string> ao;
    for (const CT_UString& ro : m_po_Settings->ao_GetConcordanceHistory())
      ao.emplace_back(ro.o_GetText());
    return ao;
  }

  CT_TMSet m_o_Set;
  CT_LV_UI m_o_UI;
  std::unique_ptr<CT_LV_Forum> m_po_Hub;
  unsigned m_n_WindowsBefore = 0;
};

// Typing and picking from the history both decide; a refill by code after
// a search leaves the button as it was.
TEST_F(ConcordanceDialogTest, SearchIsEnabledExactlyWhileThereIsText)
{
  i_Run([&](CT_Concordance& ro) {
    EXPECT_FALSE(sb_SearchEnabled(ro));
    sv_Type(ro, u"x");
    EXPECT_TRUE(sb_SearchEnabled(ro));
    sv_Type(ro, u"");
    EXPECT_FALSE(sb_SearchEnabled(ro));
    sv_Type(ro, u"zebra crossing");
    EXPECT_FALSE(ro.b_Press(D::sn_Search));
    EXPECT_TRUE(sb_SearchEnabled(ro));
    EXPECT_EQ(sao_Items(ro.h_GetWindow(), D::sn_Text), std::vector<std::u16string>{u"zebra crossing"});
    sv_Type(ro, u"");
    EXPECT_FALSE(sb_SearchEnabled(ro));
    ro.n_Send(D::sn_Text, CB_SETCURSEL, 0, 0);
    ro.n_Command(D::sn_Text, CBN_SELCHANGE);
    EXPECT_TRUE(sb_SearchEnabled(ro));
    ro.b_Press(IDCANCEL);
  });
}

// The search text is a segment of the main TM's source language: in the
// TM's display font of that language.
TEST_F(ConcordanceDialogTest, TheSearchTextIsInTheMainTMsSourceFont)
{
  i_Run([&](CT_Concordance& ro) {
    sv_ExpectSegmentFont(ro.h_GetWindow(), m_o_Set.pco_GetMainTM(), 1, {D::sn_Text});
    ro.b_Press(IDCANCEL);
  });
}

// No hits: 6001 with the minimum for 5 seconds, the dialog open, the text
// selected and first in the history.
TEST_F(ConcordanceDialogTest, NoHitsKeepsTheDialogOpenWithTheTextSelected)
{
  m_po_Settings->i_SearchFirstConcordanceTM = 1;
  const INT_PTR i = i_Run([&](CT_Concordance& ro) {
    CheckDlgButton(ro.h_GetWindow(), D::sn_SearchFirst, BST_UNCHECKED);
    sv_Type(ro, u"zebra crossing");
    EXPECT_FALSE(ro.b_Press(D::sn_Search));
    EXPECT_EQ(so_Strip(ro), u"No concordance found (minimum similarity=70%).");
    EXPECT_TRUE(ro.b_Shown(D::sn_TextSearching));
    EXPECT_EQ(ro.pco_GetMessageWindow()->pcco_GetField(1)->n_GetRemaining(), D::sn_NotFoundSeconds);
    DWORD n_Start = 1, n_End = 0;
    ro.n_Send(D::sn_Text, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&n_Start), reinterpret_cast<LPARAM>(&n_End));
    EXPECT_EQ(n_Start, 0u);
    EXPECT_EQ(n_End, 14u);
    ro.b_Press(IDCANCEL);
  });
  EXPECT_EQ(i, 0);
  EXPECT_EQ(ao_History(), std::vector<std::u16string>{u"zebra crossing"});
  EXPECT_EQ(m_po_Settings->i_SearchFirstConcordanceTM, 0);
  EXPECT_EQ(CT_ConcordanceWindow::sn_GetCount(), m_n_WindowsBefore);
}

// A repeated string moves to the front; a 21st drops the oldest. Texts
// outside any 8-bit code page stay as typed.
TEST_F(ConcordanceDialogTest, TheHistoryKeepsTwentyNewestFirstWithoutDuplicates)
{
  for (int n = 1; n <= 20; ++n)
    m_po_Settings->v_AddConcordanceString(CT_UString(u"word " + std::u16string(1, static_cast<char16_t>(u'@' + n))));
  i_Run([&](CT_Concordance& ro) {
    EXPECT_EQ(ro.o_Text(D::sn_Text), u"word T");
    EXPECT_TRUE(sb_SearchEnabled(ro));
    sv_Type(ro, u"word C");
    ro.b_Press(D::sn_Search);
    sv_Type(ro, u"ポンプ");
    ro.b_Press(D::sn_Search);
    EXPECT_EQ(ro.o_Text(D::sn_Text), u"ポンプ");
    ro.b_Press(IDCANCEL);
  });
  const std::vector<std::u16string> ao = ao_History();
  ASSERT_EQ(ao.size(), 20u);
  EXPECT_EQ(ao[0], u"ポンプ");
  EXPECT_EQ(ao[1], u"word C");
  EXPECT_EQ(ao[2], u"word T");
  EXPECT_EQ(ao[19], u"word B");
  EXPECT_EQ(std::count(ao.begin(), ao.end(), u"word C"), 1);
}

// Hits end the dialog with 1 and open a concordance window; the hub gets
// its status line back.
TEST_F(ConcordanceDialogTest, HitsOpenAConcordanceWindowAndEndTheDialog)
{
  const INT_PTR i = i_Run([&](CT_Concordance& ro) {
    sv_Type(ro, u"pump delivers water");
    EXPECT_TRUE(ro.b_Press(D::sn_Search));
  });
  EXPECT_EQ(i, 1);
  ASSERT_EQ(CT_ConcordanceWindow::sn_GetCount(), m_n_WindowsBefore + 1);
  // The new window is the active one; closing it deletes its object.
  DestroyWindow(GetActiveWindow());
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(CT_ConcordanceWindow::sn_GetCount(), m_n_WindowsBefore);
}

// The options' background TM takes effect at once: a path makes a new,
// unopened background TM and enables the switch; an empty one removes it.
TEST_F(ConcordanceDialogTest, OptionsSetAndRemoveTheBackgroundTM)
{
  sv_WriteFile(o_Path("bg.tmq"), "");
  const std::u16string o_Background(CT_UString(o_Path("bg.tmq").c_str()).o_GetText());
  const auto f_Options = [](std::u16string o_Path) {
    sv_RunInNextLoop([o_Path] {
      const HWND h = GetActiveWindow();
      sv_SetText(h, CT_ConcordanceOptionsBinder::si_Path, o_Path);
      sv_Click(h, IDOK);
    });
  };
  i_Run([&](CT_Concordance& ro) {
    EXPECT_FALSE(ro.b_Enabled(D::sn_SearchFirst));
    f_Options(o_Background);
    ro.b_Press(D::sn_Options);
    EXPECT_TRUE(ro.b_Enabled(D::sn_SearchFirst));
    ASSERT_NE(m_o_Set.pco_GetBackgroundTM(), nullptr);
    EXPECT_FALSE(m_o_Set.pco_GetBackgroundTM()->b_IsOpen());
    EXPECT_EQ(m_o_Set.pco_GetBackgroundTM()->n_GetListenerCount(), 1u);
    f_Options(u"");
    ro.b_Press(D::sn_Options);
    EXPECT_FALSE(ro.b_Enabled(D::sn_SearchFirst));
    EXPECT_EQ(m_o_Set.pco_GetBackgroundTM(), nullptr);
    ro.b_Press(IDCANCEL);
  });
  EXPECT_EQ(m_po_Settings->o_GetConcordanceTM().o_GetText(), u"");
}

// The main TM holds 30 TUs with the words, the background TM 10: the TM
// searched first is the one whose hits the window shows.
TEST_F(ConcordanceDialogTest, SearchFirstInTheBackgroundTMDecidesWhoseHitsComeFirst)
{
  {
    const CT_WinFile o_Name(o_Path("bg").c_str());
    const CT_UString o_User(u"anna");
    CT_TranslationMemory o_Background(&o_Name, &o_User);
    st_TMSetup* pso = o_Background.pso_GetSetup();
    pso->n_Targets = 1;
    pso->aso_Targets[0].n_Primary = CT_Language::eo_German;
    pso->aso_Targets[0].n_Sub = CT_Language::eo_GermanGermany;
    o_Background.v_Create(CT_Language::eo_English, CT_Language::eo_EnglishUS);
    for (int n = 1; n <= 10; ++n)
      sn_AddTU(&o_Background, ("Check the oil pressure of pump " + std::to_string(n) + ".").c_str(),
               ("Prüfen Sie den Öldruck der Pumpe " + std::to_string(n) + ".").c_str());
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  }
  for (int n = 1; n <= 30; ++n)
    sn_AddTU(m_o_Set.pco_GetMainTM(), ("Check the oil pressure of pump " + std::to_string(n + 100) + ".").c_str(),
             ("Prüfen Sie den Öldruck der Pumpe " + std::to_string(n + 100) + ".").c_str());
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  // The setting names the data file, as the options' file dialog gives it.
  m_po_Settings->v_SetConcordanceTM(CT_UString(o_Path("bg.tmq").c_str()));
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  m_o_Set.v_SetBackgroundTM(&m_po_Settings->o_GetConcordanceTM(), &m_po_Settings->o_GetUserID());
  m_po_Settings->n_ConcordanceMaxHits = 99;

  for (const bool b_BackgroundFirst : {true, false})
  {
    SCOPED_TRACE(b_BackgroundFirst);
    m_po_Settings->i_SearchFirstConcordanceTM = b_BackgroundFirst ? 0 : 1;
    EXPECT_EQ(i_Run([&](CT_Concordance& ro) {
                EXPECT_TRUE(ro.b_Enabled(D::sn_SearchFirst));
                CheckDlgButton(ro.h_GetWindow(), D::sn_SearchFirst, b_BackgroundFirst ? BST_CHECKED : BST_UNCHECKED);
                sv_Type(ro, u"check the oil pressure of pump");
                EXPECT_TRUE(ro.b_Press(D::sn_Search)) << QString::fromStdU16String(so_Strip(ro)).toStdString();
              }),
              1);
    EXPECT_EQ(m_po_Settings->i_SearchFirstConcordanceTM, b_BackgroundFirst ? 1 : 0);
    const HWND h_Window = GetActiveWindow();
    WCHAR au[100] = {};
    GetWindowTextW(h_Window, au, 100);
    const std::u16string o_Caption(reinterpret_cast<const char16_t*>(au));
    EXPECT_NE(o_Caption.find(b_BackgroundFirst ? u"(10 " : u"(30 "), std::u16string::npos)
      << QString::fromStdU16String(o_Caption).toStdString();
    DestroyWindow(h_Window);
    CT_Win32TestApp::sv_PumpUntilIdle();
  }
}
}  // namespace
