// The command table: which commands are enabled without a TM, at each
// access level, with one or several targets, with a Chinese, Japanese or
// Korean source and in busy mode; the check marks of the switches; and the
// small commands (Ctrl+M, Ctrl+F1, zoom, pin on top, About).
#include "GUI/Frame/tests/FrameCommandsTestSupport.h"

#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/AppError.h"

namespace
{
using C = CT_LV_FrameCommands;

// Enabled ('1') or not ('0') in the columns: no TM, level 2, 3, 4, 5, and
// level 5 in busy mode.
struct st_Rule
{
  // so_State hands this number to the command object as it stands, so a row may also name an
  // offset such as sn_FirstHistory + 1.
  unsigned n_Id;
  const char* qccz_States;
};
// A row needs six characters, since v_ExpectColumn indexes the string without checking its length.
// For example "001110" for sn_Maintenance reads: grey without a TM (column 0) and at level 2
// (column 1), enabled at levels 3, 4 and 5 (columns 2 to 4), grey again in busy mode (column 5).
constexpr st_Rule sao_Rules[] = {
  {C::sn_New, "111110"},
  {C::sn_Open, "111110"},
  {C::sn_Close, "011110"},
  {C::sn_Properties, "011110"},
  {C::sn_Setup, "000010"},
  {C::sn_Import, "000010"},
  {C::sn_Export, "000010"},
  {C::sn_Reorganise, "000110"},
  {C::sn_Maintenance, "001110"},  // the empty password grants 5
  {C::sn_Exit, "111110"},
  {C::sn_FirstHistory, "011110"},
  {C::sn_FirstHistory + 1, "000000"},
  {C::sn_ProjectSettings, "011110"},
  {C::sn_Filter, "011110"},
  {C::sn_TargetLanguage, "000000"},  // one target
  {C::sn_NonTranslatable, "011110"},
  {C::sn_Userid, "111110"},
  {C::sn_DialogLanguage, "111110"},
  {C::sn_ShowTranslation, "111110"},  // shows the match again from the TM
  {C::sn_BigWindows, "111111"},
  {C::sn_ToggleMenu, "111111"},
  {C::sn_FirstZoom, "111111"},
  {C::sn_PinOnTop, "111111"},
  {C::sn_TMOptions, "111110"},
  {C::sn_TermOptions, "111110"},
  {C::sn_TextColours, "111110"},
  {C::sn_TermRecognition, "111110"},
  {C::sn_MachineTranslation, "111111"},
  {C::sn_Analyse, "011110"},
  {C::sn_Translate, "011110"},
  {C::sn_CleanUp, "011110"},
  {C::sn_TrademarkCheck, "011110"},
  {C::sn_Concordance, "011110"},
  {C::sn_HelpTopics, "111111"},
  {C::sn_About, "111110"},          // a modal box would hold the operation still
  {C::sn_PreviousMatch, "000000"},  // no hits
  {C::sn_MatchValue, "000000"},
  {C::sn_NextMatch, "000000"},
  {C::sn_ErrorLocation, "111110"},
  {C::sn_PlaceableNext, "111110"},
  {C::sn_TermPrevious, "111110"},
};

class FrameCommandsTableTest : public FrameCommandsTest
{
protected:
  void SetUp() override
  {
    // The base builds m_so_Frame and the command object, so it has to run before the flag below is
    // touched.
    FrameCommandsTest::SetUp();
    // The commands were already built from m_so_Frame at this point; the tests count on them
    // seeing the flag as it is changed here and later.
    m_so_Frame.b_TermRecognitionAvailable = true;
  }
  // The column's state of every rule, as a string of the table's letters.
  void v_ExpectColumn(size_t n_Column, const char* qccz_Name)
  {
    // EXPECT lets the loop go on after a wrong row, so one run reports all the rows of the column
    // that differ.
    for (const st_Rule& ro : sao_Rules)
      EXPECT_EQ(so_State(ro.n_Id).b_Enabled, ro.qccz_States[n_Column] == '1') << qccz_Name << ", command " << ro.n_Id;
  }
};

TEST_F(FrameCommandsTableTest, EachCommandIsEnabledByItsRuleAtEveryLevelAndGreyedInBusyMode)
{
  // v_MakeTM closes the TM again after making it, so column 0 is still measured with nothing open.
  v_MakeTM();
  v_ExpectColumn(0, "no TM");
  // Indexed by the level itself; the first two entries are blank because the loop starts at 2.
  const char* const apc_Names[] = {"", "", "level 2", "level 3", "level 4", "level 5"};
  for (int i_Level = 2; i_Level <= 5; ++i_Level)
  {
    // The access mode is set before the TM is opened, because the level is a result of the
    // opening. The TM of the round before is left open for b_Open to replace.
    m_po_Settings->n_AccessMode = static_cast<uint32_t>(i_Level);
    ASSERT_TRUE(b_Open(o_Path("tm.tmq"))) << i_Level;
    // A fatal check: at any other level the comparison with this column would say nothing about
    // the rules.
    ASSERT_EQ(pco_Main()->i_GetOpenedLevel(), i_Level);
    v_ExpectColumn(static_cast<size_t>(i_Level - 1), apc_Names[i_Level]);
  }
  // Comes last because column 5 describes busy mode with the level 5 TM of the final round still
  // open.
  m_po_UI->v_SetBusy(true);
  v_ExpectColumn(5, "busy");
}

// Both passwords open the TM at level 3, so the level alone cannot explain why Maintenance is grey
// for "rw" and enabled for "pp".
TEST_F(FrameCommandsTableTest, MaintenanceNeedsAPasswordOfLevelFourOrAProjectPassword)
{
  const CT_UString o_Client(u"Client"), o_Acme(u"ACME");
  v_MakeTM({"The cat sleeps."}, {.qccz_Superuser = "su", .qccz_ReadWrite = "rw"}, [&](CT_TranslationMemory* po) {
    po->n_AddAttribute(&o_Client);
    po->n_AddAttributeValue(1, &o_Acme);
    // The shift binds tighter than the or, so the value is 1 + 65536 = 0x10001, a one in each
    // 16-bit half.
    po->pco_GetProjectPasswords()->v_Insert(u"pp", 1 | 1 << 16);
  });
  m_po_Settings->n_AccessMode = 3;
  // Any level but 0 makes the test's password dialog answer; 0 would count as cancelled.
  m_po_Commands->i_PasswordLevel = 3;
  for (const auto& [qcuz_Password, b_Maintenance] : {std::pair{u"rw", false}, std::pair{u"pp", true}})
  {
    m_po_Commands->o_Password = qcuz_Password;
    ASSERT_TRUE(b_Open(o_Path("tm.tmq")));
    EXPECT_EQ(pco_Main()->i_GetOpenedLevel(), 3);
    EXPECT_EQ(so_State(C::sn_Maintenance).b_Enabled, b_Maintenance) << so_Narrow(qcuz_Password);
    // Stays grey for both passwords, in line with the table, where Reorganise starts at level 4.
    EXPECT_FALSE(so_State(C::sn_Reorganise).b_Enabled);
  }
}

TEST_F(FrameCommandsTableTest, TargetLanguageNeedsSeveralTargets)
{
  v_MakeTM({"The cat sleeps."}, {}, [](CT_TranslationMemory* po) {
    // The edit runs inside po_Create, before the segments are added, so the second target is part
    // of the TM from the start.
    st_TMSetup* pso = po->pso_GetSetup();
    pso->n_Targets = 2;
    pso->aso_Targets[1].n_Primary = CT_Language::eo_French;
    pso->aso_Targets[1].n_Sub = CT_Language::eo_FrenchFrance;
  });
  // Only the file has two targets so far; with no TM open the command is grey whatever the file
  // holds.
  EXPECT_FALSE(so_State(C::sn_TargetLanguage).b_Enabled);
  ASSERT_TRUE(b_Open(o_Path("tm.tmq")));
  EXPECT_TRUE(so_State(C::sn_TargetLanguage).b_Enabled);
}

TEST_F(FrameCommandsTableTest, TermRecognitionIsOffForAFarEastSourceAndWithoutTheLink)
{
  {
    // Made by hand rather than with v_MakeTM, because v_Create has to be given Japanese as the
    // source. The block takes po out of scope before the file is opened below.
    auto po = po_New(u"ANNA");
    st_TMSetup* pso = po->pso_GetSetup();
    pso->n_SystemFields = 0x3F;
    pso->n_Targets = 1;
    pso->aso_Targets[0].n_Primary = CT_Language::eo_English;
    pso->aso_Targets[0].n_Sub = CT_Language::eo_EnglishUS;
    po->v_Create(CT_Language::eo_Japanese, CT_Language::eo_SubDefault);
    ASSERT_FALSE(sb_Pending());
  }
  EXPECT_TRUE(so_State(C::sn_TermRecognition).b_Enabled);
  // Switched on first, so that the 0 expected after the opening shows a real change.
  m_po_Settings->i_TermRecognition = 1;
  ASSERT_TRUE(b_Open(o_Path("tm.tmq")));
  EXPECT_FALSE(so_State(C::sn_TermRecognition).b_Enabled);
  // Opening the TM switched recognition off, as the command does.
  EXPECT_EQ(m_po_Settings->i_TermRecognition, 0);
  EXPECT_EQ(so_State(C::sn_TermRecognition).i_Check, 0);
  m_po_Commands->v_CloseTM();
  // With the TM closed, the Japanese source can no longer be the cause, so the grey state below
  // comes from this flag alone.
  m_so_Frame.b_TermRecognitionAvailable = false;
  EXPECT_FALSE(so_State(C::sn_TermRecognition).b_Enabled);
}

TEST_F(FrameCommandsTableTest, SwitchesToggleTheirSettingAndTheirCheckMark)
{
  struct st_Switch
  {
    unsigned n_Id;
    int* pi_Setting;
  } const ao[] = {
    {C::sn_ShowTranslation, &m_po_Settings->i_ShowTranslation},
    {C::sn_BigWindows, &m_po_Settings->i_BigWindows},
    {C::sn_PinOnTop, &m_po_Settings->i_PinOnTop},
    {C::sn_TermRecognition, &m_po_Settings->i_TermRecognition},
    {C::sn_MachineTranslation, &m_po_Settings->i_MachineTranslation},
  };
  for (const st_Switch& ro : ao)
  {
    // Reduces the setting to 0 or 1, so that any nonzero value counts as on: a setting of 1 must
    // become 0 after the run, and its check mark must go with it.
    const int i_Before = *ro.pi_Setting ? 1 : 0;
    EXPECT_EQ(so_State(ro.n_Id).i_Check, i_Before) << ro.n_Id;
    ASSERT_TRUE(b_Run(ro.n_Id));
    EXPECT_EQ(*ro.pi_Setting ? 1 : 0, 1 - i_Before) << ro.n_Id;
    EXPECT_EQ(so_State(ro.n_Id).i_Check, 1 - i_Before) << ro.n_Id;
  }
  // Pin on top made the window topmost, and again not.
  EXPECT_NE(GetWindowLongPtrW(m_pco_Window->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // The loop ran this command once, so this second run has to take the window style back.
  ASSERT_TRUE(b_Run(C::sn_PinOnTop));
  EXPECT_EQ(GetWindowLongPtrW(m_pco_Window->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(FrameCommandsTableTest, ZoomChecksTheItemOfTheCurrentValue)
{
  ASSERT_TRUE(b_Run(C::sn_FirstZoom + 3));
  EXPECT_EQ(m_po_Settings->n_Zoom, 150u);
  // Goes through all five entries, so a check mark left on a second item would be noticed too.
  for (unsigned n = 0; n < 5; ++n)
    EXPECT_EQ(so_State(C::sn_FirstZoom + n).i_Check, n == 3 ? 1 : 0) << n;
}

TEST_F(FrameCommandsTableTest, MachineTranslationSaysWhetherItIsOn)
{
  // Starts from off, which fixes the order of the two messages: the first run switches on, the
  // second off.
  m_po_Settings->i_MachineTranslation = 0;
  ASSERT_TRUE(b_Run(C::sn_MachineTranslation));
  EXPECT_EQ(o_LastMessage(), "Machine translation activated.");
  ASSERT_TRUE(b_Run(C::sn_MachineTranslation));
  EXPECT_EQ(o_LastMessage(), "No machine translation.");
  EXPECT_EQ(m_o_Status.ao_Calls.back(), "1:No machine translation.");
}

TEST_F(FrameCommandsTableTest, ErrorLocationShowsTheHeldErrorAndClearsIt)
{
  // Nothing held: no window.
  ASSERT_TRUE(b_Run(C::sn_ErrorLocation));
  EXPECT_TRUE(CT_MessageBox::sao_GetRecords().empty());
  sv_RaiseAppError(es_AppNoWritePermission);
  // Adds this place in the source to the pending error; the file name looked for in the box text
  // below comes from here.
  QLX_ADD_LOCATION();
  CT_ErrorManager::spco_ErrorManager->v_HoldError();
  ASSERT_TRUE(b_Run(C::sn_ErrorLocation));
  // Message boxes are read back from the records, which SetUp has emptied, so the single entry
  // belongs to this command.
  const auto ao = CT_MessageBox::sao_GetRecords();
  ASSERT_EQ(ao.size(), 1u);
  EXPECT_EQ(ao[0].o_Caption, u"");
  EXPECT_NE(ao[0].o_Text.find(u"50001"), std::u16string::npos);
  EXPECT_NE(ao[0].o_Text.find(u"FrameCommandsTableTest.cpp"), std::u16string::npos);
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 0u);
}

TEST_F(FrameCommandsTableTest, AboutShowsTheVersion)
{
  ASSERT_TRUE(b_Run(C::sn_About));
  const auto ao = CT_MessageBox::sao_GetRecords();
  ASSERT_EQ(ao.size(), 1u);
  EXPECT_EQ(ao[0].o_Caption, u"About MORVEX Lumivar");
  // The version and build are written out here, so this test has to change along with them.
  EXPECT_NE(ao[0].o_Text.find(u"2.2.4.78"), std::u16string::npos);
  EXPECT_NE(ao[0].o_Text.find(u"Build 78"), std::u16string::npos);
}

TEST_F(FrameCommandsTableTest, ToolsRunTheirDialogsOnlyWithATMOpen)
{
  // b_Run sends the command without asking for its state first, so commands that the menu shows
  // grey still reach the command object and must count as handled.
  for (const unsigned n : {C::sn_Translate, C::sn_CleanUp, C::sn_TrademarkCheck, C::sn_NonTranslatable})
    ASSERT_TRUE(b_Run(n));
  v_MakeTM();
  ASSERT_TRUE(b_Open(o_Path("tm.tmq")));
  // Drops what has been logged up to here, so the list compared below holds the second loop's
  // dialogs alone.
  m_po_Commands->ao_Asked.clear();
  for (const unsigned n : {C::sn_Translate, C::sn_CleanUp, C::sn_TrademarkCheck, C::sn_NonTranslatable})
    ASSERT_TRUE(b_Run(n));
  // The log keeps the order of the calls, so the comparison checks both which dialogs ran and
  // their sequence.
  EXPECT_EQ(m_po_Commands->ao_Asked,
            (std::vector<std::string>{"dialog 2145", "dialog 2147", "dialog 2148", "dialog 2068"}));
}
}  // namespace
