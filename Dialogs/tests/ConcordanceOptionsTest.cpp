// The concordance options, as the stand-alone dialog and the sheet's
// Concordance page show them, and the Tools page: what OK stores, what a
// missing background TM does, and the file choosers.
#include "Dialogs/ConcordanceOptions.h"
#include "Dialogs/tests/TMOptionsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using CT_Options = CT_Scripted<CT_DialogConcordanceOptions>;
using B = CT_ConcordanceOptionsBinder;
// Page numbers for sh_ShowPage, which each sheet test calls first to get the window whose controls
// it then reads and clicks.
constexpr int si_ConcordancePage = 3, si_ToolsPage = 4;

// Every test starts from the same stored options: old.tmq as background TM, minimum 70, 30 hits,
// search-first off and info visibility 2. The values the tests expect are measured against these.
class ConcordanceOptionsTest : public TMOptionsTest
{
protected:
  void SetUp() override
  {
    TMOptionsTest::SetUp();
    // Both paths go through CT_UString, so they compare equal to the UTF-16 text of the controls
    // and the stored setting.
    m_o_Old = CT_UString(o_Path("old.tmq").c_str()).o_GetText();
    m_o_New = CT_UString(o_Path("new.tmq").c_str()).o_GetText();
    // Empty files are enough here: OK refuses a path whose file is missing, but accepts new.tmq
    // although it has no content.
    sv_WriteFile(o_Path("old.tmq"), "");
    sv_WriteFile(o_Path("new.tmq"), "");
    m_po_Settings->v_SetConcordanceTM(CT_UString(m_o_Old));
    m_po_Settings->n_ConcordanceMinMatch = 70;
    m_po_Settings->n_ConcordanceMaxHits = 30;
    m_po_Settings->i_SearchFirstConcordanceTM = 0;
    m_po_Settings->n_InfoVisibility = 2;
  }
  // Returns a copy, so a test compares the path's characters and not a reference into the
  // settings.
  std::u16string o_Stored() const { return std::u16string(m_po_Settings->o_GetConcordanceTM().o_GetText()); }

  std::u16string m_o_Old, m_o_New;
};

TEST_F(ConcordanceOptionsTest, TheDialogShowsTheSettingsAndStoresThemAtOk)
{
  // The script runs inside b_Dialog, while the window exists; the settings are compared after it
  // returns.
  CT_Options o_Dialog(
    [&](CT_Options& ro) {
      const HWND h = ro.h_GetWindow();
      EXPECT_EQ(so_Text(h, B::si_MinMatch), u"70");
      EXPECT_EQ(so_Text(h, B::si_Path), m_o_Old);
      EXPECT_TRUE(sb_Checked(h, B::si_InfoVisible));
      // 101 lies just above the upper limit of 100. The message appears on the change itself,
      // before OK is pressed, and 55 then replaces the bad value so that OK can succeed.
      sv_SetText(h, B::si_MinMatch, u"101");
      EXPECT_EQ(so_Strip(ro), u"Invalid value. Select a value in the range of 30 and 100.");
      sv_SetText(h, B::si_MinMatch, u"55");
      // One page step takes the trackbar from the 30 of SetUp to 49, and the number field must
      // follow it.
      sv_Scroll(h, B::si_MaxHitsTrackbar, TB_PAGEDOWN);
      EXPECT_EQ(so_Text(h, B::si_MaxHits), u"49");
      sv_SetText(h, B::si_Path, m_o_New);
      sv_Click(h, B::si_SearchFirst);
      sv_Click(h, B::si_InfoHidden);
      EXPECT_TRUE(ro.b_Press(IDOK));
    },
    nullptr, nullptr, m_po_Settings.get());
  EXPECT_EQ(o_Dialog.b_Dialog(), 1);
  EXPECT_EQ(m_po_Settings->n_ConcordanceMinMatch, 55u);
  EXPECT_EQ(m_po_Settings->n_ConcordanceMaxHits, 49u);
  EXPECT_EQ(o_Stored(), m_o_New);
  EXPECT_EQ(m_po_Settings->i_SearchFirstConcordanceTM, 1);
  // The visible choice was shown for a stored 2; the hidden one is stored as 1.
  EXPECT_EQ(m_po_Settings->n_InfoVisibility, 1u);
}

// A missing background TM keeps the dialog open with 50009 and stores
// nothing, so Cancel afterwards leaves every setting as it was.
TEST_F(ConcordanceOptionsTest, AMissingPathStoresNothingAndCancelKeepsTheOldValues)
{
  const auto ao_Before = ao_Settings();
  CT_Options o_Dialog(
    [&](CT_Options& ro) {
      const HWND h = ro.h_GetWindow();
      // This edit and the next are valid on their own, so if OK stored anything before checking
      // the path, the comparison with ao_Before would show it.
      sv_SetText(h, B::si_MinMatch, u"40");
      sv_Click(h, B::si_InfoNo);
      const std::u16string o_Missing(CT_UString(o_Path("missing.tmq").c_str()).o_GetText());
      sv_SetText(h, B::si_Path, o_Missing);
      EXPECT_FALSE(ro.b_Press(IDOK));
      EXPECT_EQ(so_Strip(ro), u"File not found: " + o_Missing);
      EXPECT_EQ(ao_Settings(), ao_Before);
      EXPECT_TRUE(ro.b_Press(IDCANCEL));
    },
    nullptr, nullptr, m_po_Settings.get());
  EXPECT_EQ(o_Dialog.b_Dialog(), 0);
  EXPECT_EQ(ao_Settings(), ao_Before);
  // The error manager is shared by all tests in the process, so the error raised by the missing
  // path is cleared before the next one runs.
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
}

TEST_F(ConcordanceOptionsTest, AnEmptyPathClearsTheBackgroundTMAndACancelledBrowseChangesNothing)
{
  CT_Options o_Dialog(
    [&](CT_Options& ro) {
      const HWND h = ro.h_GetWindow();
      // The answer is set up before the click, because the click itself opens the file dialog and
      // needs it at once.
      sv_CancelFileDialog();
      sv_Click(h, B::si_Browse);
      EXPECT_EQ(so_Text(h, B::si_Path), m_o_Old);
      sv_AnswerFileDialog(o_Path("new.tmq"));
      sv_Click(h, B::si_Browse);
      EXPECT_EQ(so_Text(h, B::si_Path), m_o_New);
      // An empty path is no missing file: OK accepts it and clears the stored TM.
      sv_SetText(h, B::si_Path, u"");
      EXPECT_TRUE(ro.b_Press(IDOK));
    },
    nullptr, nullptr, m_po_Settings.get());
  EXPECT_EQ(o_Dialog.b_Dialog(), 1);
  EXPECT_EQ(o_Stored(), u"");
}

// The page: the same controls and results; a missing path is told in the
// main window's status line, the old path stays, the rest is stored and the
// sheet closes.
TEST_F(ConcordanceOptionsTest, ThePageGivesTheSameResultsAndReportsInTheStatusLine)
{
  const std::u16string o_Missing(CT_UString(o_Path("missing.tmq").c_str()).o_GetText());
  INT_PTR i = i_RunSheet(nullptr, [&](HWND h_Sheet, CT_SheetTMOptions&) {
    const HWND h = sh_ShowPage(h_Sheet, si_ConcordancePage);
    EXPECT_EQ(so_Text(h, B::si_Path), m_o_Old);
    EXPECT_TRUE(sb_Checked(h, B::si_InfoVisible));
    sv_CancelFileDialog();
    sv_Click(h, B::si_Browse);
    EXPECT_EQ(so_Text(h, B::si_Path), m_o_Old);
    sv_SetText(h, B::si_MinMatch, u"45");
    // Unlike in the stand-alone dialog, this path doesn't stop OK: the minimum of 45 is stored,
    // while the path setting stays at old.tmq.
    sv_SetText(h, B::si_Path, o_Missing);
    sv_Press(h_Sheet, PSBTN_OK);
  });
  EXPECT_EQ(i, IDOK);
  EXPECT_EQ(o_Stored(), m_o_Old);
  EXPECT_EQ(m_po_Settings->n_ConcordanceMinMatch, 45u);
  EXPECT_EQ(m_po_Error->n_GetLastCode(), 50009u);
  EXPECT_EQ(std::u16string(m_po_Error->o_GetLastText().o_GetText()), u"File not found: " + o_Missing);

  // The second run starts with old.tmq still stored, so an empty result can only come from
  // clearing the field.
  i = i_RunSheet(nullptr, [&](HWND h_Sheet, CT_SheetTMOptions&) {
    const HWND h = sh_ShowPage(h_Sheet, si_ConcordancePage);
    sv_SetText(h, B::si_Path, u"");
    sv_Press(h_Sheet, PSBTN_OK);
  });
  EXPECT_EQ(i, IDOK);
  EXPECT_EQ(o_Stored(), u"");
}

TEST_F(ConcordanceOptionsTest, ToolsPageSwitchesAndSettingsFilesRoundTrip)
{
  // Pairs a check box with the setting behind it. The member pointer lets the same loops set,
  // check and read back all the switches.
  struct st_Switch
  {
    int i_Id;
    int CT_LV_Settings::*pi_Setting;
  };
  const st_Switch aso_Switches[] = {
    {1052, &CT_LV_Settings::i_StripUnusedFonts},      {1069, &CT_LV_Settings::i_StripUnusedStyles},
    {1070, &CT_LV_Settings::i_StripQuelixStyles},     {1071, &CT_LV_Settings::i_KeepBackup},
    {1073, &CT_LV_Settings::i_MultiSegmentFootnotes},
  };
  // Two passes, from all off and from all on, test each switch in both directions. A box that
  // ignored its setting, or a setting stuck at one value, would fail in one of them.
  for (const int i_Start : {0, 1})
  {
    for (const st_Switch& so : aso_Switches)
      m_po_Settings.get()->*so.pi_Setting = i_Start;
    m_po_Settings->o_HTMLSettingsFile = u"/opt/html.ini";
    m_po_Settings->o_SGMLSettingsFile = u"/opt/sgml.ini";
    const INT_PTR i = i_RunSheet(nullptr, [&](HWND h_Sheet, CT_SheetTMOptions&) {
      const HWND h = sh_ShowPage(h_Sheet, si_ToolsPage);
      for (const st_Switch& so : aso_Switches)
      {
        EXPECT_EQ(sb_Checked(h, so.i_Id), i_Start != 0) << so.i_Id;
        // Each click flips the box, so a start of 0 must be stored as 1 and a start of 1 as 0,
        // which is the 1 - i_Start expected below.
        sv_Click(h, so.i_Id);
      }
      EXPECT_EQ(so_Text(h, 1084), u"/opt/html.ini");
      sv_CancelFileDialog();
      sv_Click(h, 1085);
      EXPECT_EQ(so_Text(h, 1084), u"/opt/html.ini");
      sv_SetText(h, 1084, u"/srv/HTML4.ini");
      // An overlong path: of the 300 characters, 258 are expected in the setting after OK.
      sv_SetText(h, 1086, std::u16string(300, u'x'));
      sv_Press(h_Sheet, PSBTN_OK);
    });
    EXPECT_EQ(i, IDOK);
    for (const st_Switch& so : aso_Switches)
      EXPECT_EQ(m_po_Settings.get()->*so.pi_Setting, 1 - i_Start) << so.i_Id;
    EXPECT_EQ(m_po_Settings->o_HTMLSettingsFile.o_GetText(), u"/srv/HTML4.ini");
    EXPECT_EQ(m_po_Settings->o_SGMLSettingsFile.o_GetText(), std::u16string(258, u'x'));
    m_po_Settings->v_Write();
    // A second settings object, made after v_Write, reads the stored values back, so these checks
    // cover the round trip and not just the object in memory.
    const CT_LV_Settings o_Next(CT_LV_Settings::es_ReadOnly);
    for (const st_Switch& so : aso_Switches)
      EXPECT_EQ(o_Next.*so.pi_Setting, 1 - i_Start) << so.i_Id;
    EXPECT_EQ(o_Next.o_HTMLSettingsFile.o_GetText(), u"/srv/HTML4.ini");
  }
}
}  // namespace
