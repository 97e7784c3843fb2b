// The user-id and password dialogs: what they hand back, the buttons they
// allow, the access levels of every password and mode, the attempts, the
// captions and their golden pictures.
#include "Dialogs/Logon.h"
#include "Dialogs/tests/GoldenSupport.h"
#include "Dialogs/tests/TMAccessTestSupport.h"

#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/Dialog/Dialog.h"
#include "Platform/Win32/Testing/DialogDriver.h"
#include "Platform/Win32/Testing/PressControl.h"
#include "Platform/Win32/User/Input.h"

#include <functional>
#include <string>
#include <utility>

namespace
{
using CT_Userid = CT_Scripted<CT_DialogUserid>;
using CT_Password = CT_FrameworkScripted<CT_DialogPassword>;
using P = CT_DialogPassword;
// What a password script is handed.
using CT_PasswordScript = CT_Scripted<CT_DialogPassword>;

// Drives the user-id and password dialogs by scripts and checks what they write back through the
// caller's pointers: the id in one, the password and access level in the other. The user-id tests
// need no TM of their own, only a flag that says whether one is open. The password tests create a
// TM with four passwords, close it, open it again and run the dialog on that copy, with the data
// file's read-only attribute switched as needed. Variables start with recognizable values, so that
// an unwanted write is seen as well as a missing one.
class UseridTest : public DialogsTMTest
{
protected:
  // po_UserID is both the id first shown and the place for the new one. The result is 1 when OK
  // has taken an id and 0 when the dialog was left without a change.
  int i_Run(CT_UString* po_UserID, bool b_TMOpen, const CT_Userid::f_Script& f)
  {
    CT_Userid o_Dialog(f, nullptr, nullptr, po_UserID, 20, b_TMOpen);
    return static_cast<int>(o_Dialog.b_Dialog());
  }
};

TEST_F(UseridTest, ATypedIdComesBackInCapitals)
{
  CT_UString o_UserID(u"anna");
  EXPECT_EQ(i_Run(&o_UserID, false,
                  [](CT_Userid& ro) {
                    // The given id is shown as it is, in small letters; capitals are made only on
                    // the way back.
                    EXPECT_EQ(ro.o_Text(CT_DialogUserid::sn_Field), u"anna");
                    EXPECT_TRUE(ro.b_Enabled(IDOK));
                    EXPECT_TRUE(ro.b_Enabled(IDCANCEL));
                    ro.v_Type(CT_DialogUserid::sn_Field, u"bernd müller");
                    EXPECT_TRUE(ro.b_Press(IDOK));
                  }),
            1);
  // Letters outside ASCII are raised too: ü comes back as Ü.
  EXPECT_EQ(o_UserID.o_GetText(), u"BERND MÜLLER");
}

// Without an id an empty field disables OK and says why; OK takes a typed
// id. Esc, Cancel and the close box leave the dialog all the same, the
// caller still without an id: nobody is held in a dialog.
TEST_F(UseridTest, WithoutAnIdOKWantsTextAndEveryWayOutLeaves)
{
  CT_UString o_UserID;
  EXPECT_EQ(i_Run(&o_UserID, false,
                  [](CT_Userid& ro) {
                    EXPECT_FALSE(ro.b_Enabled(IDOK));
                    EXPECT_TRUE(ro.b_Enabled(IDCANCEL));
                    EXPECT_TRUE(ro.b_Shown(CT_DialogUserid::sn_NoUseridMessage));
                    EXPECT_EQ(so_StripText(ro), u"No userid specified.");
                    ro.v_Type(CT_DialogUserid::sn_Field, u"x");
                    EXPECT_TRUE(ro.b_Enabled(IDOK));
                    EXPECT_TRUE(ro.b_Enabled(IDCANCEL));
                    EXPECT_EQ(so_StripText(ro), u"");
                    // Emptying the field again shows that OK is judged anew at each change and
                    // does not stay enabled after the first text.
                    ro.v_Type(CT_DialogUserid::sn_Field, u"");
                    EXPECT_FALSE(ro.b_Enabled(IDOK));
                    ro.v_Type(CT_DialogUserid::sn_Field, u"eva");
                    EXPECT_TRUE(sb_PressControl(ro.h_GetWindow(), IDOK));
                  }),
            1);
  EXPECT_EQ(o_UserID.o_GetText(), u"EVA");

  const std::pair<const char*, std::function<void(CT_Userid&)>> aso_Ways[] = {
    {"Esc", [](CT_Userid& ro) { CT_DialogDriver(ro.h_GetWindow()).v_Key(Qt::Key_Escape); }},
    {"Cancel", [](CT_Userid& ro) { EXPECT_TRUE(sb_PressControl(ro.h_GetWindow(), IDCANCEL)); }},
    {"the close box", [](CT_Userid& ro) { SendMessageW(ro.h_GetWindow(), WM_CLOSE, 0, 0); }},
  };
  for (const auto& [qccz_Way, f_Leave] : aso_Ways)
  {
    SCOPED_TRACE(qccz_Way);
    CT_UString o_None;
    EXPECT_EQ(i_Run(&o_None, false,
                    [&](CT_Userid& ro) {
                      // Text is typed first, so that each way out has something to discard; with
                      // an empty field, an id wrongly taken over would go unnoticed.
                      ro.v_Type(CT_DialogUserid::sn_Field, u"half");
                      f_Leave(ro);
                      EXPECT_FALSE(IsWindowVisible(ro.h_GetWindow()));
                    }),
              0);
    // The caller's id is still empty, so "half" was not handed back.
    EXPECT_TRUE(o_None.vb_IsEmpty());
  }
}

TEST_F(UseridTest, WithATMOpenNeitherButtonChangesTheId)
{
  // With a TM open, OK gives the same result as Cancel, 0, so a caller cannot take it for a new
  // id.
  for (const int i_Button : {IDOK, IDCANCEL})
  {
    CT_UString o_UserID(u"ANNA");
    EXPECT_EQ(i_Run(&o_UserID, true,
                    [i_Button](CT_Userid& ro) {
                      EXPECT_FALSE(ro.b_Enabled(CT_DialogUserid::sn_Field));
                      EXPECT_EQ(so_StripText(ro), u"No change of userid while a translation memory is open.");
                      // The field is disabled and cannot hold the focus, so OK has it from the
                      // start.
                      EXPECT_EQ(GetFocus(), ro.h(IDOK));
                      EXPECT_TRUE(ro.b_Press(static_cast<unsigned>(i_Button)));
                    }),
              0);
    EXPECT_EQ(o_UserID.o_GetText(), u"ANNA");
  }
}

TEST_F(UseridTest, TheDialogMatchesItsGoldenPicture)
{
  CT_UString o_UserID(u"anna");
  i_Run(&o_UserID, false, [](CT_Userid& ro) { sv_CompareWithGolden(ro.h_GetWindow(), "userid"); });
}

// ---------------------------------------------------------------- password

constexpr const char* sqccz_Superuser = "super";
// The four passwords all differ, so the level handed back tells which one was recognized.
constexpr const char* sqccz_Maintenance = "maint";
constexpr const char* sqccz_ReadWrite = "rw";
constexpr const char* sqccz_ReadOnly = "ro";

// Gives each test a newly made TM with all four passwords, already opened again and ready for the
// dialog.
class PasswordTest : public DialogsTMTest
{
protected:
  void SetUp() override
  {
    DialogsTMTest::SetUp();
    // Mind the order: read-only comes before read-write. All four are plain strings, so a swap
    // would compile and only show as wrong levels.
    v_MakeProtected(st_Passwords{sqccz_Superuser, sqccz_Maintenance, sqccz_ReadOnly, sqccz_ReadWrite});
  }
  void TearDown() override
  {
    // A test may end with the data file still read-only; the attribute is taken off before the TM
    // is let go and the base class tears down.
    sv_SetReadOnly(o_DataFile(), false);
    m_po_Protected.reset();
    DialogsTMTest::TearDown();
  }
  void v_MakeProtected(const st_Passwords& so)
  {
    // Null on the first call; a test that calls again for other passwords lets go of the earlier
    // TM here.
    m_po_Protected.reset();
    // The creating object is closed and a new one opened below, so the dialog works with what was
    // stored and not with what the creator still held.
    po_Create(u"anna", so)->vv_Close();
    // A fatal check ends only this function, and needs it to return void; the calling test goes
    // on.
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    m_po_Protected = po_New(u"anna");
    m_po_Protected->v_ReadSetupRecord();
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  }
  // Runs the dialog on the protected TM with the caller's level.
  int i_Run(int* pi_Level, CT_CString* po_Password, bool b_LockMode, const CT_Password::f_Script& f)
  {
    // The level works both ways. On entry it decides the mode first selected, for example 2 for
    // read-only and 4 for exclusive; on return it holds the level granted.
    CT_Password o_Dialog(f, m_po_Protected.get(), po_Password, pi_Level, b_LockMode);
    return static_cast<int>(o_Dialog.DoModal());
  }
  static void sv_Choose(CT_PasswordScript& ro, P::et_Mode eo_Mode)
  {
    // The mode's number is used as the list index, so the enumeration and the entries of the list
    // must keep the same order.
    ro.n_Send(P::sn_Mode, CB_SETCURSEL, static_cast<WPARAM>(eo_Mode), 0);
    // CB_SETCURSEL does not notify the parent, so the notification that a user's choice would
    // cause is sent by hand; the dialog's caption and message follow the mode through it.
    ro.n_Command(P::sn_Mode, CBN_SELCHANGE);
  }
  static void sv_TypePassword(CT_PasswordScript& ro, const char* qccz)
  {
    // Braces are needed here: with parentheses this line would declare a function taking a
    // CT_CString.
    const CT_UString o{CT_CString(qccz)};
    ro.v_Type(P::sn_Password, o.o_GetText());
  }

  // The TM as opened again after its creation, on which i_Run shows the dialog.
  std::unique_ptr<CT_TranslationMemory> m_po_Protected;
};

// Every password in every mode, on a writable and on a read-only data
// file: the dialog's result and the level handed back. 77: the dialog
// stayed open (the script closed it) with the message shown.
TEST_F(PasswordTest, EveryPasswordInEveryModeGivesItsLevel)
{
  struct st_Case
  {
    bool b_ReadOnlyFile;
    P::et_Mode eo_Mode;
    const char* qccz_Password;
    int i_Result;
    // The level expected in the caller's variable, also for an attempt that was refused.
    int i_Level;
    unsigned n_Message;  // shown when it stays open
  };
  const char* qccz_Wrong = "nope";
  // On a writable file the level is what the password grants, limited by the mode: the superuser
  // password gives 2, 3 or 5, the maintenance password 2, 3 or 4. OK closes the dialog if that
  // reaches 2 for read-only, 3 for read-write and 4 for exclusive. So the read-only password in
  // read-write mode gives 2, less than 3: the dialog stays open, yet the 2 is handed back. A
  // caller must therefore look at the result before it uses the level.
  const st_Case aso_Cases[] = {
    {false, P::es_ReadOnly, sqccz_Superuser, IDOK, 2, 0},
    {false, P::es_ReadOnly, sqccz_Maintenance, IDOK, 2, 0},
    {false, P::es_ReadOnly, sqccz_ReadWrite, IDOK, 2, 0},
    {false, P::es_ReadOnly, sqccz_ReadOnly, IDOK, 2, 0},
    {false, P::es_ReadOnly, qccz_Wrong, 77, 0, P::sn_InvalidPasswordMessage},
    {false, P::es_ReadWrite, sqccz_Superuser, IDOK, 3, 0},
    {false, P::es_ReadWrite, sqccz_Maintenance, IDOK, 3, 0},
    {false, P::es_ReadWrite, sqccz_ReadWrite, IDOK, 3, 0},
    {false, P::es_ReadWrite, sqccz_ReadOnly, 77, 2, P::sn_InvalidPasswordMessage},
    {false, P::es_ReadWrite, qccz_Wrong, 77, 0, P::sn_InvalidPasswordMessage},
    {false, P::es_Exclusive, sqccz_Superuser, IDOK, 5, 0},
    {false, P::es_Exclusive, sqccz_Maintenance, IDOK, 4, 0},
    {false, P::es_Exclusive, sqccz_ReadWrite, 77, 3, P::sn_InvalidPasswordMessage},
    {false, P::es_Exclusive, sqccz_ReadOnly, 77, 2, P::sn_InvalidPasswordMessage},
    {false, P::es_Exclusive, qccz_Wrong, 77, 0, P::sn_InvalidPasswordMessage},
    // A read-only data file grants 1 to the read-only password only.
    {true, P::es_ReadOnly, sqccz_ReadOnly, IDOK, 1, 0},
    {true, P::es_ReadOnly, sqccz_Superuser, 77, 0, P::sn_InvalidPasswordMessage},
    {true, P::es_ReadOnly, qccz_Wrong, 77, 0, P::sn_InvalidPasswordMessage},
    // More than reading is refused before any password is judged.
    {true, P::es_ReadWrite, sqccz_ReadOnly, 77, 3, P::sn_SelectReadOnlyMessage},
    {true, P::es_ReadWrite, sqccz_Superuser, 77, 3, P::sn_SelectReadOnlyMessage},
    {true, P::es_Exclusive, sqccz_Superuser, 77, 3, P::sn_SelectReadOnlyMessage},
    {true, P::es_Exclusive, sqccz_Maintenance, 77, 3, P::sn_SelectReadOnlyMessage},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(std::string(so.b_ReadOnlyFile ? "read-only file, mode " : "mode ") + std::to_string(so.eo_Mode) +
                 ", password " + so.qccz_Password);
    // Set in both directions for each row, so that no row depends on the one before it.
    sv_SetReadOnly(o_DataFile(), so.b_ReadOnlyFile);
    // Rows refused before the password is judged expect this 3 back unchanged, while a wrong
    // password sets 0.
    int i_Level = 3;
    CT_CString o_Password("untouched");
    // No row expects 99, so a failure branch that the script never reached is noticed below.
    unsigned n_Failures = 99;
    const int i_Result = i_Run(&i_Level, &o_Password, false, [&](CT_PasswordScript& ro) {
      sv_Choose(ro, so.eo_Mode);
      sv_TypePassword(ro, so.qccz_Password);
      // After a successful press the dialog is closed, and there is no message left to look at.
      if (ro.b_Press(IDOK))
        return;
      EXPECT_TRUE(ro.b_Shown(so.n_Message));
      // Read inside the script, because the dialog is a local of i_Run and gone once that returns.
      n_Failures = ro.n_GetFailures();
    });
    EXPECT_EQ(i_Result, so.i_Result);
    EXPECT_EQ(i_Level, so.i_Level);
    if (so.i_Result == IDOK)
      EXPECT_EQ(o_Password.o_GetText(), so.qccz_Password);
    else
    {
      // A refused attempt writes the level but never the password.
      EXPECT_EQ(o_Password.o_GetText(), "untouched");
      // Asking for more than reading on a read-only file does not use up an attempt; a wrong
      // password counts as one.
      EXPECT_EQ(n_Failures, so.n_Message == P::sn_SelectReadOnlyMessage ? 0u : 1u);
    }
  }
}

TEST_F(PasswordTest, ThreeWrongPasswordsMayBeFollowedByTheRightOneButNotFour)
{
  for (const bool b_RightLast : {true, false})
  {
    int i_Level = 3;
    CT_CString o_Password;
    const int i_Result = i_Run(&i_Level, &o_Password, false, [b_RightLast](CT_PasswordScript& ro) {
      // Three failures leave the dialog open with its message; the count goes on within the same
      // opening.
      for (int i = 0; i < 3; ++i)
      {
        sv_TypePassword(ro, "wrong");
        EXPECT_FALSE(ro.b_Press(IDOK));
        EXPECT_EQ(so_StripText(ro), u"Invalid password!");
      }
      sv_TypePassword(ro, b_RightLast ? sqccz_ReadWrite : "wrong");
      // The fourth press closes the dialog whichever password was typed; only the result and the
      // level tell success from giving up.
      EXPECT_TRUE(ro.b_Press(IDOK));
    });
    EXPECT_EQ(i_Result, b_RightLast ? IDOK : IDCANCEL);
    // The right password gives the read-write level 3, the fourth wrong one leaves 0.
    EXPECT_EQ(i_Level, b_RightLast ? 3 : 0);
  }
}

// The caption and message follow the mode; on a read-only data file the
// read-only caption stays through later mode changes.
TEST_F(PasswordTest, CaptionAndMessageFollowTheModeAndTheFile)
{
  // Joins caption and message with a bar, so that one comparison checks both.
  const auto pf_Texts = [](CT_PasswordScript& ro) {
    return so_WindowText(ro.h_GetWindow()) + u"|" + ro.o_Text(P::sn_Message);
  };
  int i_Level = 2;
  CT_CString o_Password;
  i_Run(&i_Level, &o_Password, false, [&](CT_PasswordScript& ro) {
    EXPECT_EQ(ro.n_Send(P::sn_Mode, CB_GETCURSEL, 0, 0), P::es_ReadOnly);
    EXPECT_EQ(ro.o_Text(P::sn_User), u"anna");
    EXPECT_EQ(pf_Texts(ro), u"User Password|Translation memory \"tm\" is password protected. Enter your password.");
    sv_Choose(ro, P::es_Exclusive);
    EXPECT_EQ(ro.n_GetCaption(), P::sn_CaptionExclusive);
    // The blank before the bar belongs to the caption. The message is the same as in read-only
    // mode; only the caption has changed.
    EXPECT_EQ(
      pf_Texts(ro),
      u"Exclusive Open - Superuser Password |Translation memory \"tm\" is password protected. Enter your password.");
  });
  // A read-only data file: Read-Only is offered whatever was asked for, the
  // caption says so whatever is selected, and OK with the password opens.
  sv_SetReadOnly(o_DataFile(), true);
  // Level 3 asks for read-write, so the read-only entry found selected below comes from the file's
  // attribute and not from the caller.
  i_Level = 3;
  EXPECT_EQ(i_Run(&i_Level, &o_Password, false,
                  [&](CT_PasswordScript& ro) {
                    EXPECT_EQ(ro.n_Send(P::sn_Mode, CB_GETCURSEL, 0, 0), P::es_ReadOnly);
                    const std::u16string o_ReadOnly =
                      u"Read-Only|Translation Memory \"tm\" has read-only attributes. Select read-only access.";
                    EXPECT_EQ(pf_Texts(ro), o_ReadOnly);
                    sv_Choose(ro, P::es_Exclusive);
                    EXPECT_EQ(pf_Texts(ro), o_ReadOnly);
                    sv_Choose(ro, P::es_ReadOnly);
                    EXPECT_EQ(pf_Texts(ro), o_ReadOnly);
                    sv_TypePassword(ro, "wrong");
                    EXPECT_TRUE(sb_PressControl(ro.h_GetWindow(), IDOK));
                    // The failed attempt must leave the dialog open, as the right password is
                    // typed into the same one next.
                    EXPECT_TRUE(IsWindowVisible(ro.h_GetWindow())) << "a wrong password";
                    EXPECT_EQ(ro.n_GetCaption(), P::sn_CaptionReadOnly) << "after a failed attempt too";
                    sv_TypePassword(ro, sqccz_ReadOnly);
                    EXPECT_TRUE(sb_PressControl(ro.h_GetWindow(), IDOK));
                    EXPECT_FALSE(IsWindowVisible(ro.h_GetWindow()));
                  }),
            IDOK);
  // The level for a read-only file, not the 2 that the same password gives on a writable one.
  EXPECT_EQ(i_Level, CT_TranslationMemory::si_LevelReadOnlyFile);
}

TEST_F(PasswordTest, LevelZeroSelectsExclusiveAndTheLockModeFixesIt)
{
  for (const int i_Start : {0, -1, 4, 5})
  {
    int i_Level = i_Start;
    CT_CString o_Password;
    // The start level 4 doubles as the case with the lock mode on, so the mode list is expected to
    // be disabled for that one alone.
    i_Run(&i_Level, &o_Password, i_Start == 4, [i_Start](CT_PasswordScript& ro) {
      EXPECT_EQ(ro.n_Send(P::sn_Mode, CB_GETCURSEL, 0, 0), P::es_Exclusive) << i_Start;
      EXPECT_EQ(ro.b_Enabled(P::sn_Mode), i_Start != 4);
      EXPECT_EQ(ro.n_GetCaption(), P::sn_CaptionExclusive);
    });
  }
}

TEST_F(PasswordTest, OnlyTheFirstFourteenCharactersAreCheckedAndHandedBack)
{
  // Exactly fourteen characters, the longest password that is compared in full.
  v_MakeProtected(st_Passwords{"abcdefghijklmn", "", "", ""});
  int i_Level = 4;
  CT_CString o_Password;
  EXPECT_EQ(i_Run(&i_Level, &o_Password, true,
                  [](CT_PasswordScript& ro) {
                    // Seventeen characters are typed; the last three, "XYZ", are ignored by the
                    // check and are missing from the password handed back.
                    sv_TypePassword(ro, "abcdefghijklmnXYZ");
                    EXPECT_TRUE(ro.b_Press(IDOK));
                  }),
            IDOK);
  EXPECT_EQ(o_Password.o_GetText(), "abcdefghijklmn");
  // The level went in as 4 and comes back as 5: in exclusive mode the superuser password grants
  // more than was asked for.
  EXPECT_EQ(i_Level, 5);
}

TEST_F(PasswordTest, TheDialogMatchesItsGoldenPicture)
{
  int i_Level = 3;
  CT_CString o_Password;
  // The script types and chooses nothing, so the picture shows the dialog as it first opens for
  // level 3 on a writable file.
  i_Run(&i_Level, &o_Password, false,
        [](CT_PasswordScript& ro) { sv_CompareWithGolden(ro.h_GetWindow(), "password"); });
}
}  // namespace
