// The Create TM dialog: a TM made from the dialog and read back, the rules
// that keep source and target apart, Copy... from a protected TM, a failed
// Copy, Create over a TM that is in use, and the golden picture.
#include "Dialogs/CreateTM.h"
#include "Dialogs/Logon.h"
#include "Dialogs/tests/FileDialogAnswer.h"
#include "Dialogs/tests/GoldenSupport.h"
#include "Dialogs/tests/TMAccessTestSupport.h"
#include "Dialogs/tests/TestRegistry.h"

#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/TMSet.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/Testing/DialogDriver.h"
#include "Platform/Win32/User/Input.h"
#include "TranslationMemory/TMSetupBlock.h"

#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace
{
using CT_Create = CT_Scripted<CT_DialogCreateTM>;
using C = CT_DialogCreateTM;
constexpr unsigned sn_EnglishUS = 0x0409, sn_German = 0x0407, sn_French = 0x040C, sn_Italian = 0x0410;

class CreateTMTest : public DialogsTMTest
{
protected:
  void SetUp() override
  {
    DialogsTMTest::SetUp();
    sv_UseTestRegistry(m_o_Folder);
    CT_MessageBox::sv_ClearAnswers();
    v_MakeSettings();
  }
  void TearDown() override
  {
    CT_LV_Globals::spco_GetGlobals()->v_Set(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    m_o_Set.v_DeleteAll();
    m_po_Settings.reset();
    CT_MessageBox::sv_ClearAnswers();
    sv_LeaveTestRegistry();
    DialogsTMTest::TearDown();
  }
  // Settings read from the test's store (the language lists may be set
  // there first), user "ANNA".
  void v_MakeSettings()
  {
    CT_LV_Globals::spco_GetGlobals()->v_Set(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    m_po_Settings.reset();
    m_po_Settings = std::make_unique<CT_LV_Settings>(CT_LV_Settings::es_ReadOnly);
    m_po_Settings->v_SetUserID(CT_UString(u"ANNA"));
    CT_LV_Globals::spco_GetGlobals()->v_Set(m_po_Settings.get(), nullptr, nullptr, nullptr, nullptr, nullptr, &m_o_Set,
                                            nullptr);
  }

  // Runs the dialog; the created TM lands in m_po_Created.
  int i_Run(const CT_Create::f_Script& f)
  {
    CT_TranslationMemory* pco_Created = nullptr;
    CT_Create o_Dialog(f, nullptr, nullptr, &pco_Created);
    const int i = static_cast<int>(o_Dialog.b_Dialog());
    m_po_Created.reset(pco_Created);
    return i;
  }

  // The password dialog that opens next gets the password and OK.
  static void sv_AnswerPassword(const std::u16string& o_Password)
  {
    QTimer::singleShot(10, [o_Password] {
      const HWND h_Password = GetActiveWindow();
      if (GetDlgItem(h_Password, static_cast<int>(CT_DialogPassword::sn_Password)) == nullptr)
      {
        sv_AnswerPassword(o_Password);
        return;
      }
      SetDlgItemTextW(h_Password, static_cast<int>(CT_DialogPassword::sn_Password),
                      reinterpret_cast<const WCHAR*>(o_Password.c_str()));
      PostMessageW(h_Password, WM_COMMAND, IDOK, 0);
    });
  }

  static int si_Entry(const CT_Create& ro, unsigned n_List, unsigned n_Language)
  {
    const LRESULT i_Count = ro.n_Send(static_cast<int>(n_List), LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < i_Count; ++i)
      if (static_cast<unsigned>(ro.n_Send(static_cast<int>(n_List), LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) ==
          n_Language)
        return static_cast<int>(i);
    return -1;
  }
  // The selected languages of the target list, in list order.
  static std::vector<unsigned> san_Targets(const CT_Create& ro)
  {
    std::vector<unsigned> an;
    const LRESULT i_Count = ro.n_Send(C::sn_Targets, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < i_Count; ++i)
      if (ro.n_Send(C::sn_Targets, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
        an.push_back(static_cast<unsigned>(ro.n_Send(C::sn_Targets, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    return an;
  }
  static int si_Source(const CT_Create& ro) { return static_cast<int>(ro.n_Send(C::sn_Sources, LB_GETCURSEL, 0, 0)); }
  // A click on a source entry.
  static void sv_ClickSource(CT_Create& ro, int i)
  {
    ro.n_Send(C::sn_Sources, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    ro.n_Command(C::sn_Sources, LBN_SELCHANGE);
  }
  // A click (only that entry), a Ctrl-click (toggles it) or a shift-click
  // (the range from the anchor) on a target entry.
  enum et_Click
  {
    es_Plain,
    es_Ctrl,
    es_Shift,
  };
  static void sv_ClickTarget(CT_Create& ro, int i, et_Click eo_Click, int i_Anchor = 0)
  {
    if (eo_Click == es_Plain)
      ro.n_Send(C::sn_Targets, LB_SETSEL, FALSE, -1);
    if (eo_Click == es_Shift)
      for (int n = std::min(i, i_Anchor); n <= std::max(i, i_Anchor); ++n)
        ro.n_Send(C::sn_Targets, LB_SETSEL, TRUE, n);
    else
      ro.n_Send(C::sn_Targets, LB_SETSEL,
                eo_Click == es_Ctrl && ro.n_Send(C::sn_Targets, LB_GETSEL, i, 0) > 0 ? FALSE : TRUE, i);
    ro.n_Send(C::sn_Targets, LB_SETCARETINDEX, static_cast<WPARAM>(i), 0);
    ro.n_Command(C::sn_Targets, LBN_SELCHANGE);
  }

  std::unique_ptr<CT_TranslationMemory> po_Reopen(const char* qccz_Name)
  {
    auto po = po_New(u"ANNA", qccz_Name);
    const CT_CString o_Empty;
    po->v_Open(CT_TranslationMemory::si_LevelSuperuser, &o_Empty);
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    return po;
  }

  // The files of the TM "tm" with their bytes (the settings' store beside
  // them changes with every file dialog).
  std::map<std::string, std::string> ao_TMFiles() const
  {
    auto ao = o_Files();
    std::erase_if(ao, [](const auto& ro) { return ro.first.rfind("tm.", 0) != 0; });
    return ao;
  }

  CT_TMSet m_o_Set;
  std::unique_ptr<CT_LV_Settings> m_po_Settings;
  std::unique_ptr<CT_TranslationMemory> m_po_Created;
};

std::u16string so_Names(const CT_StringOrdinalMap* pcco)
{
  std::u16string o;
  for (unsigned n = 1; pcco != nullptr && n <= pcco->n_GetCount(); ++n)
    o += std::u16string(pcco->pcco_Get(n)->o_GetText()) + u";";
  return o;
}

TEST_F(CreateTMTest, CreateWithoutCopyMakesTheTMOfTheDialog)
{
  const std::string o_Target = o_Path("fresh.tmq");
  EXPECT_EQ(i_Run([&](CT_Create& ro) {
              EXPECT_EQ(ro.n_Send(C::sn_Sources, LB_GETITEMDATA, static_cast<WPARAM>(si_Source(ro)), 0), sn_EnglishUS);
              EXPECT_EQ(san_Targets(ro), std::vector<unsigned>{sn_German});
              // The default 51: creation and change date, creation and change user.
              for (const unsigned n : {C::sn_CreationDate, C::sn_ChangeDate, C::sn_CreationUser, C::sn_ChangeUser})
                EXPECT_EQ(ro.n_Send(static_cast<int>(n), BM_GETCHECK, 0, 0), BST_CHECKED) << n;
              sv_ClickTarget(ro, si_Entry(ro, C::sn_Targets, sn_French), es_Ctrl);
              ro.n_Send(C::sn_CreationDate, BM_SETCHECK, BST_UNCHECKED, 0);
              ro.n_Send(C::sn_ChangeDate, BM_SETCHECK, BST_UNCHECKED, 0);
              ro.n_Send(C::sn_CreationUser, BM_SETCHECK, BST_UNCHECKED, 0);
              ro.v_Type(C::sn_Name, std::u16string(80, u'n'));
              ro.v_Type(C::sn_Copyright, std::u16string(85, u'c'));
              ro.v_Type(C::sn_Description, std::u16string(600, u'd'));
              sv_AnswerFileDialog(o_Target);
              EXPECT_TRUE(ro.b_Press(IDOK));
            }),
            1);
  ASSERT_NE(m_po_Created, nullptr);
  EXPECT_TRUE(m_po_Created->b_IsOpen());
  m_po_Created.reset();

  auto po = po_Reopen("fresh");
  const st_TMSetup* pcso = po->pcso_GetSetup();
  EXPECT_EQ(pcso->so_Source.n_Primary, unsigned{CT_Language::eo_English});
  EXPECT_EQ(pcso->so_Source.n_Sub, unsigned{CT_Language::eo_EnglishUS});
  ASSERT_EQ(pcso->n_Targets, 2u);
  std::vector<unsigned> an_Targets;
  for (unsigned n = 0; n < 2; ++n)
    an_Targets.push_back(CT_Language::sn_MakeLanguageID(pcso->aso_Targets[n].n_Primary, pcso->aso_Targets[n].n_Sub));
  EXPECT_EQ(an_Targets, (std::vector<unsigned>{sn_French, sn_German}));  // list order: French sorts first
  // Change user (1012) is 32, not 16.
  EXPECT_EQ(pcso->n_SystemFields, 32u | 64u | 128u);
  EXPECT_EQ(so_Names(po->pco_GetAttributeNames()), u"Status;");
  EXPECT_EQ(so_Names(po->pcco_GetValueMap(1)), u"New;Approved;Read Only;");
  EXPECT_EQ(so_Names(po->pco_GetTextFieldNames()), u"Text Field;");
  EXPECT_EQ(std::string(pcso->ac_Name), std::string(79, 'n'));
  EXPECT_EQ(std::string(pcso->ac_Copyright), std::string(79, 'c'));
  EXPECT_EQ(std::string(pcso->ac_Description), std::string(511, 'd'));
  EXPECT_EQ(std::u16string(po->pco_GetUsers()->pcco_Get(1)->o_GetText()), u"ANNA");
  EXPECT_EQ(m_po_Settings->n_CreateSourceLanguage, sn_EnglishUS);
  EXPECT_EQ(m_po_Settings->n_CreateTargetLanguage, sn_German);
  EXPECT_EQ(m_po_Settings->n_CreateSystemFields, 32u);
}

// The source may not be the target list's caret entry, nor a target the
// source; at least one target stays selected; a shift range over the
// source makes no target of it.
TEST_F(CreateTMTest, SourceAndTargetsAreKeptApart)
{
  const std::string o_Target = o_Path("apart.tmq");
  i_Run([&](CT_Create& ro) {
    const int i_Count = static_cast<int>(ro.n_Send(C::sn_Sources, LB_GETCOUNT, 0, 0));
    const int i_German = si_Entry(ro, C::sn_Sources, sn_German);
    // Clicking the target's language in the source list moves down from
    // a higher previous selection, up from a lower one.
    sv_ClickSource(ro, i_German - 3);
    sv_ClickSource(ro, i_German);
    EXPECT_EQ(si_Source(ro), i_German - 1);
    sv_ClickSource(ro, i_German + 3);
    sv_ClickSource(ro, i_German);
    EXPECT_EQ(si_Source(ro), i_German + 1);
    // On the last entry it moves up.
    const unsigned n_Last =
      static_cast<unsigned>(ro.n_Send(C::sn_Sources, LB_GETITEMDATA, static_cast<WPARAM>(i_Count - 1), 0));
    sv_ClickTarget(ro, si_Entry(ro, C::sn_Targets, n_Last), es_Plain);
    sv_ClickSource(ro, i_Count - 1);
    EXPECT_EQ(si_Source(ro), i_Count - 2);

    // Back to English (US) -> German; a click on the source's language in
    // the target list goes to its neighbour instead.
    sv_ClickTarget(ro, si_Entry(ro, C::sn_Targets, sn_German), es_Plain);
    sv_ClickSource(ro, si_Entry(ro, C::sn_Sources, sn_EnglishUS));
    const int i_English = si_Entry(ro, C::sn_Targets, sn_EnglishUS);
    sv_ClickTarget(ro, i_English, es_Plain);
    const std::vector<unsigned> an = san_Targets(ro);
    ASSERT_EQ(an.size(), 1u);
    EXPECT_NE(an[0], sn_EnglishUS);

    // Deselecting the only target selects it again.
    sv_ClickTarget(ro, si_Entry(ro, C::sn_Targets, sn_German), es_Plain);
    sv_ClickTarget(ro, si_Entry(ro, C::sn_Targets, sn_German), es_Ctrl);
    EXPECT_EQ(san_Targets(ro), std::vector<unsigned>{sn_German});

    // A range from Dutch to French reaches over English (US).
    const int i_French = si_Entry(ro, C::sn_Targets, sn_French);
    sv_ClickTarget(ro, i_English - 1, es_Plain);
    sv_ClickTarget(ro, i_French, es_Shift, i_English - 1);
    EXPECT_GT(san_Targets(ro).size(), 2u);
    sv_AnswerFileDialog(o_Target);
    EXPECT_TRUE(ro.b_Press(IDOK));
  });
  ASSERT_NE(m_po_Created, nullptr);
  const st_TMSetup* pcso = m_po_Created->pcso_GetSetup();
  for (unsigned n = 0; n < pcso->n_Targets; ++n)
    EXPECT_NE(CT_Language::sn_MakeLanguageID(pcso->aso_Targets[n].n_Primary, pcso->aso_Targets[n].n_Sub), sn_EnglishUS);
  EXPECT_GE(pcso->n_Targets, 2u);
}

// Copy... from a TM protected by a superuser password, with its
// maintenance password: the copy has the source's fields, texts and fonts,
// no superuser password and no user but its creator. A target the list
// does not offer is skipped.
TEST_F(CreateTMTest, CopyWithTheMaintenancePasswordDropsTheSuperuserPassword)
{
  ASSERT_TRUE(sb_WriteTestProfileString("TranslationMemory", "TargetLanguages", u"0x0407 0x040C 0x0409"));
  v_MakeSettings();
  {
    auto po = po_Create(u"OTTO", st_Passwords{"super", "maint", "", ""}, [](CT_TranslationMemory* pco) {
      st_TMSetup* pso = pco->pso_GetSetup();
      pso->n_SystemFields = 8 | 64 | 128;
      std::strcpy(pso->ac_Name, "Fixture");
      std::strcpy(pso->ac_Description, "Protected");
      unsigned n_Primary = 0, n_Sub = 0;
      CT_Language::sv_GetLanguages(sn_Italian, &n_Primary, &n_Sub);
      pco->b_AddTargetLanguage(n_Primary, n_Sub, nullptr, 0);
      const CT_UString o_Courier(u"Courier New");
      pco->v_SetTargetFont(0, &o_Courier);
      const CT_UString o_Field(u"Client");
      pco->n_AddTextField(&o_Field);
    });
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  }
  const std::string o_Copy = o_Path("copy.tmq");
  i_Run([&](CT_Create& ro) {
    // The file dialog first, then the password dialog.
    sv_AnswerFileDialog(o_Path("tm.tmq"));
    sv_AnswerPassword(u"maint");
    ro.b_Press(C::sn_Copy);
    ASSERT_NE(ro.pcco_GetCopySource(), nullptr);
    EXPECT_EQ(ro.o_Text(C::sn_Name), u"Fixture");
    EXPECT_EQ(ro.o_Text(C::sn_Description), u"Protected");
    EXPECT_EQ(ro.n_Send(C::sn_UsageCounter, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(ro.n_Send(C::sn_CreationDate, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(san_Targets(ro), std::vector<unsigned>{sn_German}) << "Italian is not offered";
    ASSERT_NE(ro.pcco_GetCopyFont(sn_German), nullptr);
    EXPECT_EQ(ro.pcco_GetCopyFont(sn_German)->o_GetText(), u"Courier New");
    sv_AnswerFileDialog(o_Copy);
    EXPECT_TRUE(ro.b_Press(IDOK));
  });
  ASSERT_NE(m_po_Created, nullptr);
  m_po_Created.reset();
  auto po = po_Reopen("copy");
  const st_TMSetup* pcso = po->pcso_GetSetup();
  EXPECT_EQ(pcso->ac_SuperuserPassword[0], '\0');
  EXPECT_EQ(std::string(pcso->ac_ExclusivePassword), "maint");
  EXPECT_EQ(so_Names(po->pco_GetUsers()), u"ANNA;");
  EXPECT_EQ(so_Names(po->pco_GetTextFieldNames()), u"Client;");
  EXPECT_EQ(so_Names(po->pco_GetAttributeNames()), u"");
  EXPECT_EQ(pcso->n_SystemFields, 8u | 64u | 128u);
  ASSERT_EQ(pcso->n_Targets, 1u);
  EXPECT_EQ(std::u16string(pcso->aso_Targets[0].au_Font), u"Courier New");
  EXPECT_EQ(std::string(pcso->ac_Name), "Fixture");
}

TEST_F(CreateTMTest, AFailedCopyLeavesNoCopySource)
{
  {
    auto po = po_Create(u"OTTO");
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    std::vector<uint8_t> ab(CT_TMSetupBlock::sn_SetupBlockSize);
    CT_TMSetupBlock::sv_Write(po->pcso_GetSetup(), ab.data());
    CT_Buffer o_Short(ab.data(), CT_TMSetupBlock::sn_SetupBlockSize - 1);
    CT_TranslationMemory::v_Scramble(&o_Short);
    po->pcco_GetDataFile()->vv_UpdateResource(1, &o_Short);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  }
  i_Run([&](CT_Create& ro) {
    sv_AnswerFileDialog(o_Path("tm.tmq"));
    ro.b_Press(C::sn_Copy);
    EXPECT_EQ(ro.pcco_GetCopySource(), nullptr);
    EXPECT_EQ(ro.pcco_GetCopyFont(sn_German), nullptr);
    EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 50052u);
    EXPECT_NE(so_StripText(ro), u"");
  });
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
}

// Create over the files of the open main TM, and of a TM another process
// holds exclusively: refused with "in use", the files unchanged, the
// dialog open.
TEST_F(CreateTMTest, CreateOverATMInUseIsRefusedAndChangesNothing)
{
  // Open read-write, it holds no lock between its operations.
  po_Create(u"OTTO")->vv_Close();
  m_o_Set.v_SetMainTM(po_Open(u"OTTO", CT_TranslationMemory::si_LevelReadWrite, "").release());
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  const auto o_Before = ao_TMFiles();
  CT_MessageBox::sv_QueueAnswers({IDYES});
  i_Run([&](CT_Create& ro) {
    sv_AnswerFileDialog(o_Path("tm.tmq"));
    EXPECT_FALSE(ro.b_Press(IDOK));
    EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 32u);
  });
  EXPECT_EQ(m_po_Created, nullptr);
  EXPECT_TRUE(ao_TMFiles() == o_Before);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  m_o_Set.v_DeleteAll();

  // Another process holds it exclusively.
  int ah_ToChild[2], ah_ToParent[2];
  ASSERT_EQ(::pipe(ah_ToChild), 0);
  ASSERT_EQ(::pipe(ah_ToParent), 0);
  const pid_t i_Child = ::fork();
  ASSERT_GE(i_Child, 0);
  if (i_Child == 0)
  {
    auto po = po_New(u"BERT");
    const CT_CString o_Empty;
    po->v_Open(CT_TranslationMemory::si_LevelExclusive, &o_Empty);
    char c = CT_ErrorManager::spco_ErrorManager->b_IsPending() ? 'E' : 'H';
    if (::write(ah_ToParent[1], &c, 1) != 1 || ::read(ah_ToChild[0], &c, 1) != 1)
      ::_exit(2);
    po->vv_Close();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ah_ToParent[0], &c, 1), 1);
  ASSERT_EQ(c, 'H');
  const auto o_Held = ao_TMFiles();
  CT_MessageBox::sv_QueueAnswers({IDYES});
  i_Run([&](CT_Create& ro) {
    sv_AnswerFileDialog(o_Path("tm.tmq"));
    EXPECT_FALSE(ro.b_Press(IDOK));
    EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 32u);
  });
  EXPECT_EQ(m_po_Created, nullptr);
  EXPECT_TRUE(ao_TMFiles() == o_Held);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  ASSERT_EQ(::write(ah_ToChild[1], "G", 1), 1);
  int i_Status = 0;
  ASSERT_EQ(::waitpid(i_Child, &i_Status, 0), i_Child);
  EXPECT_TRUE(WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0);
  for (int h : {ah_ToChild[0], ah_ToChild[1], ah_ToParent[0], ah_ToParent[1]})
    ::close(h);
}

TEST_F(CreateTMTest, TheDialogMatchesItsGoldenPicture)
{
  i_Run([](CT_Create& ro) { sv_CompareWithGolden(ro.h_GetWindow(), "create-tm"); });
}
}  // namespace
