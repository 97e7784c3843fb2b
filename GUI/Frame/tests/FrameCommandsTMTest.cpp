// Opening, creating and closing the main TM: the user id, the dialogs asked
// (or not) on the way to the level, the messages of a TM held elsewhere, a
// failed open that keeps the open TM, the history, the title, and the
// automation's open.
#include "GUI/Frame/tests/FrameCommandsTestSupport.h"

#include "GUI/Shell/LVError.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Time/Clock.h"
#include "Platform/Win32/User/Window.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
using C = CT_LV_FrameCommands;
using TM = CT_TranslationMemory;

class FrameCommandsTMTest : public FrameCommandsTest
{
protected:
  std::string o_History(unsigned n) const
  {
    const CT_UString* pcco = m_po_UI->pcco_GetHistory(n);
    return pcco ? so_Narrow(pcco->o_GetText()) : std::string("<none>");
  }
  // Another user's TM object on the same files, open at the level.
  std::unique_ptr<TM> po_Other(int i_Level) const
  {
    const CT_WinFile o_Name(o_Path("tm.tmq").c_str());
    const CT_UString o_User(u"BERT"), o_None;
    auto po = std::make_unique<TM>(&o_Name, &o_User);
    po->v_Open(i_Level, &o_None);
    EXPECT_FALSE(sb_Pending());
    return po;
  }
};

TEST_F(FrameCommandsTMTest, AnUnprotectedTMOpensReadWriteWithoutAnyDialog)
{
  v_MakeTM();
  m_po_Settings->n_AccessMode = 3;
  ASSERT_TRUE(b_Open(o_Path("tm.tmq")));
  EXPECT_TRUE(m_po_Commands->ao_Asked.empty());
  EXPECT_TRUE(m_so_Frame.b_TMOpen);
  EXPECT_EQ(pco_Main()->i_GetOpenedLevel(), TM::si_LevelReadWrite);
  EXPECT_EQ(m_po_Settings->n_AccessMode, 3u);
  EXPECT_EQ(o_LastMessage(), "Translation Memory tm.tmq is open.");
  EXPECT_EQ(o_Title(), u" MORVEX Lumivar - tm.tmq (Read-Write)");
  EXPECT_EQ(o_History(1), o_Path("tm.tmq"));
  // The hub hears the TM.
  EXPECT_EQ(pco_Main()->n_GetListenerCount(), 1u);
}

TEST_F(FrameCommandsTMTest, AnExclusiveOpenSaysSo)
{
  v_MakeTM();
  m_po_Settings->n_AccessMode = 5;
  ASSERT_TRUE(b_Open(o_Path("tm.tmq")));
  EXPECT_EQ(pco_Main()->i_GetOpenedLevel(), TM::si_LevelSuperuser);
  EXPECT_EQ(o_LastMessage(), "Translation Memory tm.tmq has been opened exclusively.");
  // Once the message has gone, the title still tells why nothing is grey.
  EXPECT_EQ(o_Title(), u" MORVEX Lumivar - tm.tmq (Exclusive)");
}

TEST_F(FrameCommandsTMTest, AnEmptyUserIDWithATMOpenChangesNothing)
{
  v_MakeTM();
  ASSERT_TRUE(b_Open(o_Path("tm.tmq")));
  m_po_Settings->v_SetUserID(CT_UString());
  m_po_Commands->o_File = o_Path("tm.tmq");
  ASSERT_TRUE(b_Run(C::sn_Open));
  EXPECT_TRUE(m_po_Commands->ao_Asked.empty());
  EXPECT_EQ(o_LastMessage(), "No change of userid while a translation memory is open.");
  EXPECT_TRUE(m_so_Frame.b_TMOpen);
  EXPECT_NE(pco_Main(), nullptr);
}

TEST_F(FrameCommandsTMTest, WithoutAUserIDTheUseridDialogComesFirst)
{
  v_MakeTM();
  m_po_Settings->v_SetUserID(CT_UString());
  // Cancel: nothing else is asked.
  ASSERT_TRUE(b_Run(C::sn_Open));
  EXPECT_EQ(m_po_Commands->ao_Asked, (std::vector<std::string>{"userid"}));
  EXPECT_FALSE(m_so_Frame.b_TMOpen);
  // An id: stored, then the file is asked for.
  m_po_Commands->ao_Asked.clear();
  m_po_Commands->o_NewUserID = u"CARLA";
  m_po_Commands->o_File = o_Path("tm.tmq");
  ASSERT_TRUE(b_Run(C::sn_Open));
  EXPECT_EQ(m_po_Commands->ao_Asked, (std::vector<std::string>{"userid", "file"}));
  EXPECT_EQ(m_po_Settings->o_GetUserID().o_GetText(), u"CARLA");
  EXPECT_TRUE(m_so_Frame.b_TMOpen);
}

TEST_F(FrameCommandsTMTest, TheExclusiveBoxStartsFromAccessModeAndDecidesTheLevel)
{
  v_MakeTM();
  struct st_Case
  {
    uint32_t n_AccessMode;
    bool b_Tick;
    int i_Shown;
    int i_Level;
  } const ao[] = {
    {3, false, 0, 3},
    {2, false, 0, 2},
    {4, false, 1, 3},  // unticked caps at 3
    {2, true, 0, 5},   // ticked asks 5
  };
  for (const st_Case& ro : ao)
  {
    m_po_Settings->n_AccessMode = ro.n_AccessMode;
    m_po_Commands->o_File = o_Path("tm.tmq");
    m_po_Commands->b_TickExclusive = ro.b_Tick;
    ASSERT_TRUE(b_Run(C::sn_Open));
    EXPECT_EQ(m_po_Commands->i_ExclusiveShown, ro.i_Shown) << ro.n_AccessMode;
    ASSERT_NE(pco_Main(), nullptr);
    EXPECT_EQ(pco_Main()->i_GetOpenedLevel(), ro.i_Level) << ro.n_AccessMode << " " << ro.b_Tick;
  }
}

TEST_F(FrameCommandsTMTest, ExclusiveWhileAnotherUserIsLoggedOnAsksAndCancelOpensReadWrite)
{
  v_MakeTM();
  const auto po_Bert = po_Other(TM::si_LevelReadWrite);
  m_po_Commands->o_File = o_Path("tm.tmq");
  m_po_Commands->b_TickExclusive = true;
  ASSERT_TRUE(b_Run(C::sn_Open));
  EXPECT_EQ(m_po_Commands->ao_Asked, (std::vector<std::string>{"file", "users"}));
  ASSERT_NE(pco_Main(), nullptr);
  EXPECT_EQ(pco_Main()->i_GetOpenedLevel(), TM::si_LevelReadWrite);
  EXPECT_EQ(m_po_Settings->n_AccessMode, 3u);
}

TEST_F(FrameCommandsTMTest, ProtectedTMAsksForThePasswordAndCancelOpensNothing)
{
  v_MakeTM({"The cat sleeps."}, {.qccz_Superuser = "su", .qccz_ReadWrite = "rw"});
  m_po_Settings->n_AccessMode = 3;
  EXPECT_FALSE(b_Open(o_Path("tm.tmq")));
  EXPECT_EQ(m_po_Commands->ao_Asked, (std::vector<std::string>{"password"}));
  EXPECT_FALSE(m_so_Frame.b_TMOpen);
  EXPECT_EQ(pco_Main(), nullptr);
  EXPECT_EQ(o_History(1), "<none>");
}

TEST_F(FrameCommandsTMTest, ATMHeldExclusivelyElsewhereSaysSoWithItsPathShortened)
{
  v_MakeTM();
  const auto po_Bert = po_Other(TM::si_LevelSuperuser);
  m_po_UI->v_AddHistory(CT_UString(CT_WinFile::so_FromUtf8(o_Path("tm.tmq"))));
  // The lock wait gives up by itself after the wait every program waits,
  // asking nobody.
  CT_FakeClock o_Clock;
  CT_ScopedClock o_Scope(&o_Clock);
  EXPECT_FALSE(b_Open(o_Path("tm.tmq")));
  EXPECT_TRUE(CT_MessageBox::sao_GetRecords().empty());
  EXPECT_GE(o_Clock.n_GetSleptMilliseconds(), uint64_t{CT_MatrixDatabase::sn_LockRounds - 1} *
                                                CT_MatrixDatabase::sn_LockAttempts *
                                                CT_MatrixDatabase::sn_LockAttemptMs);
  CT_UString o_Short;
  CT_FileSystem::sv_MakeDisplayString(&o_Short, CT_UString(CT_WinFile::so_FromUtf8(o_Path("tm.tmq"))), 25);
  EXPECT_LE(o_Short.vn_GetLength(), 25u);
  // Who holds it, from the note the holder left.
  EXPECT_EQ(o_LastMessage(), "Couldn't open " + so_Narrow(o_Short.o_GetText()) +
                               ": it is held by BERT at level 5 (superuser, exclusive) in " +
                               program_invocation_short_name + ", process " + std::to_string(::getpid()) + ".");
  EXPECT_FALSE(m_so_Frame.b_TMOpen);
  // The TM is there, only busy: it stays in the history.
  EXPECT_EQ(o_History(1), o_Path("tm.tmq"));
}

TEST_F(FrameCommandsTMTest, AHistoryEntryThatFailsToOpenLeavesTheHistory)
{
  v_MakeTM();
  m_po_UI->v_AddHistory(CT_UString(CT_WinFile::so_FromUtf8(o_Path("gone.tmq"))));
  m_po_UI->v_AddHistory(CT_UString(CT_WinFile::so_FromUtf8(o_Path("tm.tmq"))));
  ASSERT_EQ(o_History(2), o_Path("gone.tmq"));
  ASSERT_TRUE(b_Run(C::sn_FirstHistory + 1));
  EXPECT_FALSE(m_so_Frame.b_TMOpen);
  EXPECT_EQ(o_History(1), o_Path("tm.tmq"));
  EXPECT_EQ(o_History(2), "<none>");
  EXPECT_TRUE(CT_ErrorManager::spco_ErrorManager->b_IsHoldError());
  // The first entry opens and stays first.
  ASSERT_TRUE(b_Run(C::sn_FirstHistory));
  EXPECT_TRUE(m_so_Frame.b_TMOpen);
  EXPECT_EQ(o_History(1), o_Path("tm.tmq"));
}

// Opening another file while a TM is open: a file that is no TM, or a name
// that does not exist, fails and leaves the open TM open and working; the
// same TM asked for again is closed first and opens.
TEST_F(FrameCommandsTMTest, AFailedOpenLeavesTheOpenTMOpen)
{
  v_MakeTM();
  ASSERT_TRUE(b_Open(o_Path("tm.tmq")));
  std::ofstream(o_Path("fake.tmq")) << "not a translation memory\n";
  for (const char* qccz : {"fake.tmq", "missing.tmq"})
  {
    SCOPED_TRACE(qccz);
    EXPECT_FALSE(b_Open(o_Path(qccz)));
    EXPECT_TRUE(CT_ErrorManager::spco_ErrorManager->b_IsHoldError()) << "the failure is shown";
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    EXPECT_TRUE(m_so_Frame.b_TMOpen);
    ASSERT_NE(pco_Main(), nullptr);
    EXPECT_EQ(pco_Main()->i_GetOpenedLevel(), TM::si_LevelReadWrite);
    EXPECT_EQ(pco_Main()->n_GetTUCount(), 1u);
    EXPECT_FALSE(sb_Pending());
    EXPECT_EQ(o_Title(), u" MORVEX Lumivar - tm.tmq (Read-Write)");
    EXPECT_EQ(o_History(1), o_Path("tm.tmq"));
  }
  ASSERT_TRUE(b_Open(o_Path("tm.tmq")));
  EXPECT_TRUE(m_so_Frame.b_TMOpen);
  EXPECT_EQ(pco_Main()->i_GetOpenedLevel(), TM::si_LevelReadWrite);
}

// A TM whose fuzzy index cannot be used opens for reading, and says so at
// once: the message names the file that is gone (not the data file beside
// it) and the repair; the refusal a fuzzy lookup meets later says the same.
TEST_F(FrameCommandsTMTest, ATMWithoutItsFuzzyIndexTableSaysSoAtOpenAndNamesTheRepair)
{
  v_MakeTM();
  ASSERT_TRUE(std::filesystem::remove(o_Path("tm.mtf")));
  const auto pf_Before = CT_ErrorManager::spco_ErrorManager->v_SetMapFunction(&sb_LV_MapErrorMessage, 0);
  const bool b_Opened = b_Open(o_Path("tm.tmq"));
  const std::string o_AtOpen = o_LastMessage();
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  ASSERT_TRUE(b_Opened);
  EXPECT_TRUE(m_so_Frame.b_TMOpen);
  EXPECT_TRUE(pco_Main()->b_IsIndexDamaged());
  EXPECT_TRUE(pco_Main()->b_RefuseForIndexDamage());
  const std::string o_AtLookup = so_Narrow(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage());
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  CT_ErrorManager::spco_ErrorManager->v_SetMapFunction(pf_Before, 0);
  for (const std::string& ro : {o_AtOpen, o_AtLookup})
  {
    // The repair first: a status line too narrow for the rest still shows it.
    EXPECT_EQ(ro.rfind("Run qlx-tm check on the TM to rebuild its indexes: its fuzzy index " + o_Path("tm.mtf") +
                         " cannot be used",
                       0),
              0u)
      << ro;
    EXPECT_NE(ro.find("the file " + o_Path("tm.mtf") + " is missing"), std::string::npos) << ro;
  }
}

// A path given relative to the current folder is kept absolute, so that
// the history entry opens whatever folder the program starts in next.
TEST_F(FrameCommandsTMTest, ARelativePathIsKeptAbsoluteInTheHistory)
{
  v_MakeTM();
  const std::filesystem::path o_Started = std::filesystem::current_path();
  std::filesystem::current_path(m_o_Folder);
  const bool b_Opened = b_Open("./tm.tmq");
  std::filesystem::current_path(o_Started);
  ASSERT_TRUE(b_Opened);
  EXPECT_EQ(o_History(1), o_Path("tm.tmq"));
  ASSERT_TRUE(b_Run(C::sn_Close));
  ASSERT_TRUE(b_Run(C::sn_FirstHistory));
  EXPECT_TRUE(m_so_Frame.b_TMOpen);
  EXPECT_EQ(o_History(1), o_Path("tm.tmq"));
}

TEST_F(FrameCommandsTMTest, ShowSettingsOpensTheProjectSettingsAfterTheTM)
{
  v_MakeTM();
  m_po_Settings->i_ShowSettings = 1;
  ASSERT_TRUE(b_Open(o_Path("tm.tmq")));
  EXPECT_EQ(m_po_Commands->ao_Asked, (std::vector<std::string>{"dialog 2065"}));
}

TEST_F(FrameCommandsTMTest, CloseSaysSoAndPutsTheTitleBack)
{
  v_MakeTM();
  ASSERT_TRUE(b_Open(o_Path("tm.tmq")));
  ASSERT_TRUE(b_Run(C::sn_Close));
  EXPECT_EQ(o_LastMessage(), "Translation Memory tm.tmq has been closed.");
  EXPECT_EQ(o_Title(), u" MORVEX Lumivar");
  EXPECT_FALSE(m_so_Frame.b_TMOpen);
  EXPECT_EQ(pco_Main(), nullptr);
  EXPECT_FALSE(so_State(C::sn_Close).b_Enabled);
  // The TM was closed properly: another user opens it exclusively.
  const auto po_Bert = po_Other(TM::si_LevelSuperuser);
  EXPECT_EQ(po_Bert->i_GetOpenedLevel(), TM::si_LevelSuperuser);
}

TEST_F(FrameCommandsTMTest, NewMakesTheCreatedTMTheOpenOne)
{
  v_MakeTM();
  ASSERT_TRUE(b_Open(o_Path("tm.tmq")));
  // Cancel in the dialog keeps the open TM.
  ASSERT_TRUE(b_Run(C::sn_New));
  EXPECT_EQ(so_Narrow(pco_Main()->pco_GetDataFile()->vpcco_GetFile()->o_GetPath().o_GetText()), o_Path("tm.tmq"));
  m_po_Commands->f_Create = [this] { return po_Create(u"ANNA", {}, {}, "new.tmq").release(); };
  ASSERT_TRUE(b_Run(C::sn_New));
  ASSERT_NE(pco_Main(), nullptr);
  EXPECT_EQ(so_Narrow(pco_Main()->pco_GetDataFile()->vpcco_GetFile()->o_GetPath().o_GetText()), o_Path("new.tmq"));
  EXPECT_TRUE(m_so_Frame.b_TMOpen);
  EXPECT_EQ(o_LastMessage(), "Translation Memory new.tmq has been created.");
  EXPECT_EQ(o_Title(), u" MORVEX Lumivar - new.tmq (Exclusive)");
  EXPECT_EQ(o_History(1), o_Path("new.tmq"));
  EXPECT_EQ(o_History(2), o_Path("tm.tmq"));
  // The old TM was closed: another user holds it alone now.
  const auto po_Bert = po_Other(TM::si_LevelSuperuser);
  EXPECT_EQ(po_Bert->i_GetOpenedLevel(), TM::si_LevelSuperuser);
}

TEST_F(FrameCommandsTMTest, TheAutomationOpenTakesTheLevelFromTheModeAndTheUserIDInCapitals)
{
  v_MakeTM({"The cat sleeps."}, {.qccz_Superuser = "su", .qccz_ReadOnly = "ro", .qccz_ReadWrite = "rw"});
  const CT_UString o_Path16(CT_WinFile::so_FromUtf8(o_Path("tm.tmq")));
  struct st_Case
  {
    const char16_t* qcuz_Password;
    const char16_t* qcuz_Mode;
    bool b_Opened;
    int i_Level;
    uint32_t n_Code;
  } const ao[] = {
    {u"rw", u"r", true, 2, 0},        {u"rw", nullptr, true, 3, 0},
    {u"su", u"x", true, 5, 0},        {u"rw", u"M", false, 0, 50003},  // the password grants less than the mode asks
    {u"nope", u"r", false, 0, 50000},                                  // the password grants nothing
  };
  for (const st_Case& ro : ao)
  {
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    const CT_UString o_Password(ro.qcuz_Password);
    const CT_UString o_Mode(ro.qcuz_Mode ? ro.qcuz_Mode : u"");
    const bool b = m_po_Commands->b_OpenTMForClient(o_Path16, CT_UString(u"automation client number one"), &o_Password,
                                                    ro.qcuz_Mode ? &o_Mode : nullptr);
    EXPECT_EQ(b, ro.b_Opened) << so_Narrow(ro.qcuz_Password);
    EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), ro.n_Code) << so_Narrow(ro.qcuz_Password);
    EXPECT_FALSE(sb_Pending());
    if (ro.b_Opened)
    {
      EXPECT_EQ(pco_Main()->i_GetOpenedLevel(), ro.i_Level);
    }
    EXPECT_EQ(m_so_Frame.b_TMOpen, ro.b_Opened);
  }
  EXPECT_TRUE(m_po_Commands->ao_Asked.empty());
  EXPECT_EQ(m_po_Settings->o_GetUserID().o_GetText(), u"AUTOMATION CLIENT NU");
  EXPECT_EQ(C::si_LevelOfMode(nullptr), 3);
  const CT_UString o_Other(u"q");
  EXPECT_EQ(C::si_LevelOfMode(&o_Other), 3);
  const CT_UString o_ReadOnlyFile(u"o");
  EXPECT_EQ(C::si_LevelOfMode(&o_ReadOnlyFile), 1);
}

// A mode the client gives is the level asked for whether a password comes
// with it or not, and the open fails rather than give less: the password
// dialog's lower level and the current users dialog's Cancel refuse it.
TEST_F(FrameCommandsTMTest, TheAutomationModeHoldsWithoutAPassword)
{
  const CT_UString o_User(u"carl"), o_Empty;
  struct st_Case
  {
    const char* qccz_What;
    bool b_Protected;
    bool b_OtherUser;
    const CT_UString* pcco_Password;
    const char16_t* qcuz_Mode;
    int i_DialogLevel;
    int i_Level;  // 0: not opened (50003)
    std::vector<std::string> ao_Asked;
  } const ao[] = {
    {"M without a password", false, false, nullptr, u"M", 0, 4, {}},
    {"M with an empty one", false, false, &o_Empty, u"M", 0, 4, {}},
    {"X without a password", false, false, nullptr, u"x", 0, 5, {}},
    {"R without a password", false, false, nullptr, u"R", 0, 2, {}},
    {"M on a protected TM: the dialog's exclusive level", true, false, nullptr, u"M", 5, 5, {"password"}},
    {"M on a protected TM: the dialog's read-write", true, false, nullptr, u"M", 3, 0, {"password"}},
    {"M while another user is logged on: Cancel", false, true, nullptr, u"M", 0, 0, {"users"}},
  };
  unsigned n_Case = 0;
  for (const st_Case& ro : ao)
  {
    SCOPED_TRACE(ro.qccz_What);
    const std::string o_Name = "mode" + std::to_string(++n_Case);
    v_MakeTM({"The cat sleeps."}, {.qccz_Superuser = ro.b_Protected ? "su" : ""}, {}, o_Name.c_str());
    const CT_UString o_Path16(CT_WinFile::so_FromUtf8(o_Path(o_Name + ".tmq")));
    std::unique_ptr<TM> po_Bert;
    if (ro.b_OtherUser)
    {
      const CT_UString o_Bert(u"BERT");
      const CT_WinFile o_File(o_Path(o_Name + ".tmq").c_str());
      po_Bert = std::make_unique<TM>(&o_File, &o_Bert);
      po_Bert->v_Open(TM::si_LevelReadWrite, &o_Empty);
      ASSERT_FALSE(sb_Pending());
    }
    m_po_Settings->n_AccessMode = 3;
    m_po_Commands->ao_Asked.clear();
    m_po_Commands->i_PasswordLevel = ro.i_DialogLevel;
    m_po_Commands->o_Password = u"su";
    m_po_Commands->b_UsersOK = false;
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    const CT_UString o_Mode(ro.qcuz_Mode);
    EXPECT_EQ(m_po_Commands->b_OpenTMForClient(o_Path16, o_User, ro.pcco_Password, &o_Mode), ro.i_Level != 0);
    EXPECT_EQ(m_po_Commands->ao_Asked, ro.ao_Asked);
    EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), ro.i_Level != 0 ? 0u : 50003u);
    ASSERT_EQ(m_so_Frame.b_TMOpen, ro.i_Level != 0);
    if (ro.i_Level != 0)
    {
      EXPECT_EQ(pco_Main()->i_GetOpenedLevel(), ro.i_Level);
      EXPECT_EQ(pco_Main()->b_IsExclusive(), ro.i_Level > TM::si_LevelReadWrite);
    }
    m_po_Commands->v_CloseTM();
  }
}

TEST_F(FrameCommandsTMTest, AutomationSwitchesReachTheWindow)
{
  m_po_Commands->v_SetPinOnTop(true);
  EXPECT_EQ(m_po_Settings->i_PinOnTop, 1);
  EXPECT_NE(GetWindowLongPtrW(m_pco_Window->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  m_po_Commands->v_SetInteraction(false);
  EXPECT_EQ(m_po_Settings->i_InteractionEnabled, 0);
  EXPECT_FALSE(m_po_UI->b_IsMenuShown());
  EXPECT_EQ(GetMenu(m_pco_Window->GetSafeHwnd()), nullptr);
  m_po_Commands->v_SetInteraction(false);
  EXPECT_FALSE(m_po_UI->b_IsMenuShown());
  m_po_Commands->v_SetInteraction(true);
  EXPECT_TRUE(m_po_UI->b_IsMenuShown());
}
}  // namespace
