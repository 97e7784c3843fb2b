// The field values base and the Edit TU dialog, driven by control id from
// inside the dialog's loop on a TM whose database calls are counted.
#include "Dialogs/EditTU.h"
#include "Dialogs/tests/EditTUTestSupport.h"
#include "Dialogs/tests/GoldenSupport.h"

#include "Platform/Win32/Controls/Controls.h"

#include <string>

namespace
{
using CT_EditTU = CT_Scripted<CT_DialogEditTU>;
using D = CT_DialogEditTU;

// The tests on this fixture share one pattern: v_MakeTM and n_Add prepare a TU, i_Run opens the
// dialog on it with a script that acts as the user, and the checks afterwards read the TM again.
// po_Read shows what was stored, while m_po_TU shows what the caller's own record became; a save
// has to get both right, and a refused save has to leave both alone.
class EditTUTest : public DialogsTMTest
{
protected:
  // Runs Edit TU on the TU under the reference as "anna"; the dialog's
  // result. The record the dialog changed stays in m_po_TU.
  INT_PTR i_Run(unsigned n_Reference, const CT_EditTU::f_Script& f, const char16_t* qcuz_User = u"anna")
  {
    // The dialog works on this record through a bare pointer, so the fixture owns it: it has to
    // outlive the dialog and still be there for the checks after the loop.
    m_po_TU = po_Read(n_Reference);
    const CT_UString o_User(qcuz_User);
    CT_EditTU o_Dialog(f, nullptr, nullptr, m_po_TU.get(), &o_User);
    // Zeroed only now, so that the locks and writes of v_MakeTM, n_Add and v_Rewrite don't count
    // as the dialog's. The failure flags are not touched by this.
    m_po_TM->v_Reset();
    // The result is 1 when OK saved and ended the dialog, and 77 when the script returned with the
    // dialog still open, which is how tests recognise a refused save.
    return o_Dialog.b_Dialog();
  }
  // Stores a record changed behind the dialog's back, to set up states the dialog is then opened
  // on. The assertion leaves only this helper, not the calling test.
  void v_Rewrite(CT_TURecord* pco_TU)
  {
    m_po_TM->vv_UpdateRecord(pco_TU);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  }

  std::unique_ptr<CT_TURecord> m_po_TU;
};

// ---- the base

TEST_F(EditTUTest, SystemFieldsTheTMDoesNotKeepAreDisabledWithTheirLabels)
{
  // The mask replaces the default 0x3F, so of the system fields only the creation date and the
  // creation user are kept by this TM.
  v_MakeTM(CT_Language::eo_German, CT_Language::eo_GermanGermany,
           CT_TURecord::es_CreationDate | CT_TURecord::es_CreationUser);
  const unsigned n = n_Add("Hello.", "Hallo.");
  i_Run(n, [](CT_EditTU& ro) {
    for (const unsigned n_Id : {D::sn_CreationDate, D::sn_CreationUser, 4098u, 4102u})
      EXPECT_TRUE(ro.b_Enabled(n_Id)) << n_Id;
    for (const unsigned n_Id :
         {D::sn_ChangeDate, D::sn_UsageDate, D::sn_UsageCount, D::sn_ChangeUser, 4099u, 4100u, 4101u, 4103u})
      EXPECT_FALSE(ro.b_Enabled(n_Id)) << n_Id;
    EXPECT_EQ(ro.o_Text(D::sn_CreationUser), u"anna");
    CT_UString o_Date;
    // The expected text is built from the test's clock, which has not moved since n_Add, so it
    // equals the creation date of the TU.
    CT_Time::sv_Format(&o_Date, CT_Time::sn_GetTime(), ", ", CT_Time::sn_FORMAT_STANDARD);
    EXPECT_EQ(ro.o_Text(D::sn_CreationDate), o_Date.o_GetText());
  });
}

TEST_F(EditTUTest, UsageCountTakesTheLeadingNumberAndRefusesText)
{
  v_MakeTM();
  const unsigned n = n_Add("Hello.", "Hallo.");
  i_Run(n, [](CT_EditTU& ro) {
    struct st_Case
    {
      const char16_t* qcuz_Typed;
      int i_Kept;  // 1000: refused
    };
    // The order matters, since all cases run in one dialog: "5x" has to come right before "x5",
    // because the refused "x5" is checked by the count still being 5. Both an empty field and "0"
    // give -1.
    for (const st_Case& ro_Case : {st_Case{u"", -1}, {u"0", -1}, {u"7", 7}, {u"5x", 5}, {u"x5", 1000}})
    {
      // The message list only grows, so without clearing it a message from an earlier case could
      // satisfy the check for this one.
      ro.m_an_Messages.clear();
      ro.v_Type(D::sn_UsageCount, ro_Case.qcuz_Typed);
      if (ro_Case.i_Kept == 1000)
      {
        EXPECT_TRUE(ro.b_Shown(D::sn_NotNumericMessage));
        EXPECT_FALSE(ro.b_Enabled(IDOK));
        EXPECT_EQ(ro.i_GetUsageCount(), 5) << "the last valid count stays";
      }
      else
      {
        EXPECT_EQ(ro.i_GetUsageCount(), ro_Case.i_Kept);
        EXPECT_TRUE(ro.b_Enabled(IDOK));
      }
    }
  });
}

TEST_F(EditTUTest, AZeroCountEnteredShowsAsZeroAndAnEmptyCountAsNothing)
{
  v_MakeTM();
  const unsigned n = n_Add("Hello.", "Hallo.");
  i_Run(n, [](CT_EditTU& ro) { EXPECT_EQ(ro.o_Text(D::sn_UsageCount), u""); });
  auto po = po_Read(n);
  // 0xFFFFFFFF is the unsigned form of the -1 the dialog returns for a typed "0". Stored like this
  // it opens as "0", whereas the count of a newly added TU opens as an empty field.
  po->n_SetSystemField(CT_TURecord::es_UsageCount, 0xFFFFFFFFu);
  v_Rewrite(po.get());
  i_Run(n, [](CT_EditTU& ro) {
    EXPECT_EQ(ro.o_Text(D::sn_UsageCount), u"0");
    EXPECT_EQ(ro.i_GetUsageCount(), -1);
  });
}

TEST_F(EditTUTest, AnInvalidDateHoldsTheStartButtonUntilCorrected)
{
  v_MakeTM();
  const unsigned n = n_Add("Hello.", "Hallo.");
  i_Run(n, [](CT_EditTU& ro) {
    // There is no month 13. The message and the disabled OK come from typing alone, without a
    // press of OK.
    ro.v_Type(D::sn_UsageDate, u"2024-13-01");
    EXPECT_TRUE(ro.b_Shown(D::sn_InvalidDateMessage));
    EXPECT_FALSE(ro.b_Enabled(IDOK));
    ro.v_Type(D::sn_UsageDate, u"2024-12-01, 10:00:00");
    EXPECT_TRUE(ro.b_Enabled(IDOK));
    CT_Time o_Expected(0u);
    const CT_UString o_Text(u"2024-12-01, 10:00:00");
    // The expected value is parsed from the same text by CT_Time, so the test does not depend on
    // how a date is represented as a number.
    ASSERT_TRUE(o_Expected.b_Set(&o_Text));
    EXPECT_EQ(ro.n_GetDate(CT_TURecord::es_UsageDate), o_Expected.n_GetTime());
  });
}

TEST_F(EditTUTest, TextFieldsAreAddedReplacedAndRemoved)
{
  v_MakeTM();
  const unsigned n = n_Add("Hello.", "Hallo.");
  i_Run(n, [](CT_EditTU& ro) {
    // List items count from 0 and text fields from 1, so item 1 is field 2, the number looked up
    // below.
    ro.v_Choose(D::sn_TextFieldList, 1);  // "Client"
    ro.v_Type(D::sn_TextFieldContent, u"ACME");
    ASSERT_NE(ro.pcco_GetTextFields()->pcco_Get(2), nullptr);
    EXPECT_EQ(ro.pcco_GetTextFields()->pcco_Get(2)->o_GetText(), u"ACME");
    ro.v_Type(D::sn_TextFieldContent, u"Globex");
    EXPECT_EQ(ro.pcco_GetTextFields()->pcco_Get(2)->o_GetText(), u"Globex");
    EXPECT_EQ(ro.pcco_GetTextFields()->n_GetCount(), 1u);
    // Moving to the other field and back proves that the content is held per field: "Project"
    // shows nothing, and "Client" shows "Globex" again rather than what the edit last displayed.
    ro.v_Choose(D::sn_TextFieldList, 0);
    EXPECT_EQ(ro.o_Text(D::sn_TextFieldContent), u"");
    ro.v_Choose(D::sn_TextFieldList, 1);
    EXPECT_EQ(ro.o_Text(D::sn_TextFieldContent), u"Globex");
    // Emptying the content removes the field instead of keeping an empty one, so the count drops
    // from 1 to 0.
    ro.v_Type(D::sn_TextFieldContent, u"");
    EXPECT_EQ(ro.pcco_GetTextFields()->n_GetCount(), 0u);
  });
}

TEST_F(EditTUTest, AProtectedValueIsRefusedAloneAndHeldValuesOpenSelectedSilently)
{
  v_MakeTM();
  auto po = po_Read(n_Add("Hello.", "Hallo."));
  po->v_SetAttributeValue(1, 2, true);  // Domain: Medicine
  v_Rewrite(po.get());
  // Domain's "Medicine" and "Tax" are guarded by a project password not given.
  auto* pco_Protected = const_cast<CT_Array<uint32_t>*>(m_po_TM->pcco_GetProtectedValues());
  // An entry packs the attribute number in the low 16 bits and the value number above them:
  // attribute 1, value 2 gives 0x20001, and value 3 gives 0x30001.
  pco_Protected->v_Insert(1u | 2u << 16);
  pco_Protected->v_Insert(1u | 3u << 16);
  i_Run(po->n_GetReference(), [](CT_EditTU& ro) {
    EXPECT_FALSE(ro.b_Shown(D::sn_NoPermissionMessage));
    // Values count from 1 and list items from 0, so value 2, "Medicine", is item 1. It opens
    // selected although it is protected, because the TU already holds it.
    EXPECT_GT(ro.n_Send(D::sn_Picklist, LB_GETSEL, 1, 0), 0);
    // v_Pick clears the selection first, so this also gives up "Medicine". Only "Tax" is refused:
    // "Law" from the same click stays, leaving one value, number 1.
    ro.v_Pick(D::sn_Picklist, {0, 2});  // Law and Tax
    EXPECT_TRUE(ro.b_Shown(D::sn_NoPermissionMessage));
    EXPECT_GT(ro.n_Send(D::sn_Picklist, LB_GETSEL, 0, 0), 0);
    EXPECT_EQ(ro.n_Send(D::sn_Picklist, LB_GETSEL, 2, 0), 0);
    const st_AttributeValues* pcso = ro.pcco_GetAttributes()->pso_GetAttribute(1);
    ASSERT_NE(pcso, nullptr);
    EXPECT_EQ(pcso->n_GetCount(), 1u);
    EXPECT_TRUE(pcso->b_HasValue(1));
    // Deselecting the last value removes the attribute.
    ro.v_Pick(D::sn_Picklist, {});
    EXPECT_EQ(ro.pcco_GetAttributes()->pso_GetAttribute(1), nullptr);
  });
}

// ---- saving

TEST_F(EditTUTest, OpenedAndSavedUneditedWritesNothing)
{
  v_MakeTM();
  const unsigned n = n_Add("Hello.", "Hallo.");
  EXPECT_EQ(i_Run(n, [](CT_EditTU& ro) { EXPECT_TRUE(ro.b_Press(IDOK)); }), 1);
  // Not even a lock is taken, so an unedited save leaves the database alone entirely, yet the
  // dialog still ends with 1.
  EXPECT_EQ(m_po_TM->m_n_Locks, 0u);
  EXPECT_EQ(m_po_TM->n_Writes(), 0u);
}

TEST_F(EditTUTest, AUsageCountAloneRewritesTheHeaderOnly)
{
  v_MakeTM();
  const unsigned n = n_Add("Hello.", "Hallo.");
  const auto po_Before = po_Read(n);
  // Time has to pass between adding and saving; otherwise a wrongly stamped change date would
  // equal the old one and the comparison below could not fail.
  m_o_Clock.v_Advance(3600 * 1000);
  EXPECT_EQ(i_Run(n,
                  [](CT_EditTU& ro) {
                    ro.v_Type(D::sn_UsageCount, u"9");
                    EXPECT_TRUE(ro.b_Press(IDOK));
                  }),
            1);
  // The lock shows that the save did reach the TM, while no add, delete, replace or update was
  // called. The count is therefore written by a path the spy does not count as a write.
  EXPECT_GT(m_po_TM->m_n_Locks, 0u);
  EXPECT_EQ(m_po_TM->n_Writes(), 0u);
  const auto po_After = po_Read(n);
  EXPECT_EQ(po_After->n_GetSystemField(CT_TURecord::es_UsageCount), 9u);
  EXPECT_EQ(po_After->n_GetSystemField(CT_TURecord::es_ChangeDate),
            po_Before->n_GetSystemField(CT_TURecord::es_ChangeDate));
  EXPECT_EQ(po_After->n_GetSystemField(CT_TURecord::es_ChangeUser),
            po_Before->n_GetSystemField(CT_TURecord::es_ChangeUser));
}

TEST_F(EditTUTest, ATextFieldStampsTheCurrentUserAndTime)
{
  v_MakeTM();
  const unsigned n = n_Add("Hello.", "Hallo.");
  m_o_Clock.v_Advance(3600 * 1000);
  i_Run(n, [](CT_EditTU& ro) {
    ro.v_Type(D::sn_TextFieldContent, u"Spring");
    EXPECT_TRUE(ro.b_Press(IDOK));
  });
  // Unlike a usage count, a text field goes through one full record update, and that save also
  // stamps the change user and date.
  EXPECT_EQ(m_po_TM->m_n_Updates, 1u);
  const auto po = po_Read(n);
  CT_UString o_User;
  ASSERT_TRUE(po->b_GetUserName(CT_TURecord::es_ChangeUser, &o_User));
  EXPECT_EQ(o_User.o_GetText(), u"anna");
  EXPECT_EQ(po->n_GetSystemField(CT_TURecord::es_ChangeDate), CT_Time::sn_GetTime());
  CT_CString o_Field;
  EXPECT_TRUE(po->b_GetTextField(&o_Field, 1));
  EXPECT_EQ(o_Field.o_GetText(), "Spring");
}

TEST_F(EditTUTest, ATargetChangeRewritesTheTUAndTheCallerSeesIt)
{
  v_MakeTM();
  const unsigned n = n_Add("Hello.", "Hallo.");
  i_Run(n, [](CT_EditTU& ro) {
    ro.v_Type(D::sn_Target, u"Guten Tag.");
    EXPECT_TRUE(ro.b_Press(IDOK));
  });
  EXPECT_EQ(m_po_TM->m_n_Updates, 1u);
  EXPECT_STREQ(po_Read(n)->pc_GetTargetSegment(), "Guten Tag.");
  EXPECT_STREQ(m_po_TU->pc_GetTargetSegment(), "Guten Tag.");
}

TEST_F(EditTUTest, ASourceChangeStoresTheTUUnderItsNewSourceOnly)
{
  v_MakeTM();
  const unsigned n = n_Add("Hello there.", "Hallo.");
  i_Run(n, [](CT_EditTU& ro) {
    ro.v_Type(D::sn_Source, u"Hello again.");
    EXPECT_TRUE(ro.b_Press(IDOK));
  });
  // A new source goes through the single replace call, not a separate add and delete, so the TU is
  // found under exactly one source afterwards.
  EXPECT_EQ(m_po_TM->m_n_Replaces, 1u);
  EXPECT_EQ(n_Exact("Hello again."), 1u);
  EXPECT_EQ(n_Exact("Hello there."), 0u);
  EXPECT_EQ(m_po_TM->n_GetTUCount(), 1u);
  EXPECT_EQ(m_po_TM->n_CountStrayRows(), 0u);
  // The reference is taken from the caller's record rather than from n, since replacing the TU may
  // have given it another one.
  EXPECT_STREQ(po_Read(m_po_TU->n_GetReference())->pc_GetTargetSegment(), "Hallo.");
}

TEST_F(EditTUTest, ATUDeletedMeanwhileIsNotStoredAgain)
{
  // Both fields are tried because they save by different routes, a target through an update and a
  // source through a replace, and each has to notice that the TU is gone.
  for (const unsigned n_Edited : {D::sn_Target, D::sn_Source})
  {
    SCOPED_TRACE(n_Edited);
    v_MakeTM();
    const unsigned n = n_Add("Hello there.", "Hallo.");
    EXPECT_EQ(i_Run(n,
                    [this, n, n_Edited](CT_EditTU& ro) {
                      ro.v_Type(n_Edited, u"Changed.");
                      // Another user deletes the TU.
                      auto po = po_Read(n);
                      // The deletion goes through a separately read record, so the dialog's own
                      // copy still looks intact and only the TM can tell it that the TU has gone.
                      m_po_TM->vv_DeleteRecord(po.get());
                      ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
                      EXPECT_FALSE(ro.b_Press(IDOK));
                      EXPECT_TRUE(ro.b_Shown(D::sn_ChangedMeanwhileMessage));
                    }),
              77);
    EXPECT_EQ(m_po_TM->n_GetTUCount(), 0u);
    EXPECT_EQ(n_Exact("Changed."), 0u);
    // Each round creates its TM under the same path, so the old one is let go first.
    m_po_TM.reset();
  }
}

TEST_F(EditTUTest, AnUnknownCreationUserIsRefusedWithTheNameSelected)
{
  v_MakeTM();
  const unsigned n = n_Add("Hello.", "Hallo.");
  i_Run(n, [this](CT_EditTU& ro) {
    ro.v_Type(D::sn_CreationUser, u"nobody");
    EXPECT_FALSE(ro.b_Press(IDOK));
    EXPECT_TRUE(ro.b_Shown(D::sn_UnknownUserMessage));
    DWORD n_From = 0, n_To = 0;
    ro.n_Send(D::sn_CreationUser, EM_GETSEL, reinterpret_cast<WPARAM>(&n_From), reinterpret_cast<LPARAM>(&n_To));
    EXPECT_EQ(n_From, 0u);
    // The whole name is selected, positions 0 to 6 for the six letters of "nobody", ready to be
    // typed over. The refusal comes before any lock is taken.
    EXPECT_EQ(n_To, 6u);
    EXPECT_EQ(m_po_TM->m_n_Locks, 0u);
  });
}

// The change user written on a save is a name the TM's user list gets
// first; when that write fails (here its lock), the save stops with the
// error shown and stores nothing, rather than a TU stamped by nobody.
TEST_F(EditTUTest, AFailedUserFieldWriteIsReportedAndNothingStored)
{
  v_MakeTM();
  const unsigned n = n_Add("Hello.", "Hallo.");
  EXPECT_EQ(i_Run(
              n,
              [this](CT_EditTU& ro) {
                ro.v_Type(D::sn_Target, u"Guten Tag.");
                // Set inside the script, after the dialog has opened, so that the lock that fails
                // is the first one of the save. The spy clears the flag as it fails, so later
                // locks work.
                m_po_TM->m_b_FailLock = true;
                EXPECT_FALSE(ro.b_Press(IDOK));
                EXPECT_TRUE(CT_ErrorManager::spco_ErrorManager->b_IsHoldError());
                EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), es_AppNoWritePermission);
                // Cleared here so that the error is not still pending when the checks below read
                // the TM.
                CT_ErrorManager::spco_ErrorManager->v_ClearError();
              },
              u"bert"),
            77);
  EXPECT_EQ(m_po_TM->n_Writes(), 0u);
  EXPECT_STREQ(po_Read(n)->pc_GetTargetSegment(), "Hallo.");
  EXPECT_STREQ(m_po_TU->pc_GetTargetSegment(), "Hallo.") << "the caller's TU is unchanged";
}

// A user number the TM's list lacks (a damaged list) shows as no name and
// leaves no error behind: the TU is edited and saved, stamped by the
// current user.
TEST_F(EditTUTest, AUserNumberTheListLacksShowsAsNoNameAndTheTUSaves)
{
  v_MakeTM();
  const unsigned n = n_Add("Hello.", "Hallo.");
  auto po = po_Read(n);
  po->n_SetSystemField(CT_TURecord::es_ChangeUser, 9u);
  v_Rewrite(po.get());
  i_Run(n, [](CT_EditTU& ro) {
    EXPECT_EQ(ro.o_Text(D::sn_ChangeUser), u"");
    EXPECT_EQ(ro.o_Text(D::sn_CreationUser), u"anna");
    ro.v_Type(D::sn_Target, u"Guten Tag.");
    EXPECT_TRUE(ro.b_Press(IDOK));
  });
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  const auto po_After = po_Read(n);
  EXPECT_STREQ(po_After->pc_GetTargetSegment(), "Guten Tag.");
  CT_UString o_User;
  ASSERT_TRUE(po_After->b_GetUserName(CT_TURecord::es_ChangeUser, &o_User));
  EXPECT_EQ(o_User.o_GetText(), u"anna");
}

TEST_F(EditTUTest, AFailedReplaceLeavesTheOldTU)
{
  v_MakeTM();
  const unsigned n = n_Add("Hello there.", "Hallo.");
  i_Run(n, [this](CT_EditTU& ro) {
    ro.v_Type(D::sn_Source, u"Hello again.");
    // The spy raises the error without passing the call on, so the stored TU is untouched by it.
    // What is tested is that the dialog stays open and does not leave the new source in the
    // caller's record.
    m_po_TM->m_b_FailReplace = true;
    EXPECT_FALSE(ro.b_Press(IDOK));
  });
  EXPECT_EQ(n_Exact("Hello there."), 1u);
  EXPECT_EQ(n_Exact("Hello again."), 0u);
  EXPECT_EQ(m_po_TM->n_GetTUCount(), 1u);
  EXPECT_STREQ(m_po_TU->pc_GetSourceSegment(), "Hello there.") << "the caller's TU is unchanged";
  EXPECT_STREQ(po_Read(n)->pc_GetSourceSegment(), "Hello there.");
}

TEST_F(EditTUTest, ATMTheUserMayNotChangeOpensReadOnly)
{
  v_MakeTM();
  const unsigned n = n_Add("Hello.", "Hallo.");
  // The TU has to be added before this, while the TM can still be written. The same object is then
  // opened again at the read-only level.
  m_po_TM->vv_Close();
  const CT_CString o_Password("");
  m_po_TM->v_Open(CT_TranslationMemory::si_LevelReadOnly, &o_Password);
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  i_Run(n, [](CT_EditTU& ro) {
    for (const unsigned n_Id : {static_cast<unsigned>(IDOK), D::sn_Source, D::sn_Target, D::sn_TextFieldContent,
                                D::sn_Picklist, D::sn_UsageCount})
      EXPECT_FALSE(ro.b_Enabled(n_Id)) << n_Id;
    EXPECT_TRUE(ro.b_Enabled(IDCANCEL));
  });
}

TEST_F(EditTUTest, EmptyingASegmentDisablesSave)
{
  v_MakeTM();
  const unsigned n = n_Add("Hello.", "Hallo.");
  i_Run(n, [](CT_EditTU& ro) {
    ro.v_Type(D::sn_Target, u"");
    EXPECT_FALSE(ro.b_Enabled(IDOK));
    ro.v_Type(D::sn_Target, u"x");
    EXPECT_TRUE(ro.b_Enabled(IDOK));
  });
}

TEST(EditTUBraces, UnmatchedBracesAreFoundPastEscapesAndTrailBytes)
{
  struct st_Case
  {
    std::string o_Text;
    unsigned n_CodePage;
    // The byte offset of the offending brace, or -1 when all are matched. In "{a}}" the brace at 0
    // is closed at 2, so the extra one at 3 is reported. In the last case two braces open, at 3
    // and 4, and one closes; the later opening, 4, is expected.
    int i_Expected;
  };
  const st_Case aso[] = {
    {"", 0, -1},
    {"{\\b bold}", 1252, -1},
    {"an {unclosed group", 1252, 3},
    {"a}b", 1252, 1},
    {"{a}}", 1252, 3},
    {"\\{escaped\\}", 1252, -1},
    {"ends in \\", 1252, -1},
    // Shift-JIS characters whose trail bytes are "\" and "{": balanced.
    {"\x95\x5c\x88\x7b{x}", 932, -1},
    // The same bytes read as single bytes: the "\" escapes the lead byte of
    // the next character, and its trail byte "{" leaves the last "{" open.
    {"\x95\x5c\x88\x7b{x}", 1252, 4},
  };
  for (const st_Case& ro : aso)
    EXPECT_EQ(D::si_FindUnmatchedBrace(ro.o_Text, ro.n_CodePage), ro.i_Expected) << ro.o_Text;
}

TEST_F(EditTUTest, AnUnmatchedBraceIsSelectedAndNothingStored)
{
  v_MakeTM();
  const unsigned n = n_Add("Hello.", "Hallo.");
  i_Run(n, [this](CT_EditTU& ro) {
    ro.v_Type(D::sn_Target, u"Ein {Test");
    EXPECT_FALSE(ro.b_Press(IDOK));
    EXPECT_TRUE(ro.b_Shown(D::sn_BracesMessage));
    DWORD n_From = 0, n_To = 0;
    ro.n_Send(D::sn_Target, EM_GETSEL, reinterpret_cast<WPARAM>(&n_From), reinterpret_cast<LPARAM>(&n_To));
    // "Ein " takes positions 0 to 3, so the brace is at 4 and the selection 4 to 5 covers just
    // that character.
    EXPECT_EQ(n_From, 4u);
    EXPECT_EQ(n_To, 5u);
    EXPECT_EQ(m_po_TM->m_n_Locks, 0u);
  });
}

TEST_F(EditTUTest, ALongSegmentSavedAfterAFieldEditKeepsAllItsCharacters)
{
  v_MakeTM();
  // Only a text field is edited, but the save rewrites the TU, so a length limit anywhere on the
  // target's way through the dialog would cut the stored text.
  const std::string o_Long(6000, 'a');
  const unsigned n = n_Add("Hello.", o_Long.c_str());
  i_Run(n, [](CT_EditTU& ro) {
    ro.v_Type(D::sn_TextFieldContent, u"Spring");
    EXPECT_TRUE(ro.b_Press(IDOK));
  });
  EXPECT_EQ(std::string(po_Read(n)->pc_GetTargetSegment()), o_Long);
}

TEST_F(EditTUTest, SegmentsRoundTripInTheirLanguagesCodePage)
{
  struct st_Case
  {
    unsigned n_Primary, n_Sub;
    const char* qccz_Stored;
    std::u16string o_Shown;
  };
  // Japanese in 932 (characters whose trail byte is a backslash or "{" escaped, as
  // stored text keeps them), Russian in 1251.
  const st_Case aso[] = {
    {CT_Language::eo_Japanese, CT_Language::eo_SubDefault, "\\'95\\'5c\x93\xfa\\'96\\'7b", u"\u8868\u65e5\u672c"},
    {CT_Language::eo_Russian, CT_Language::eo_SubDefault, "\xcf\xf0\xe8\xe2\xe5\xf2",
     u"\u041f\u0440\u0438\u0432\u0435\u0442"},
  };
  for (const st_Case& ro_Case : aso)
  {
    SCOPED_TRACE(ro_Case.qccz_Stored);
    v_MakeTM(ro_Case.n_Primary, ro_Case.n_Sub);
    const unsigned n = n_Add("Hello.", ro_Case.qccz_Stored);
    i_Run(n, [&](CT_EditTU& ro) {
      EXPECT_EQ(ro.o_Text(D::sn_Target), ro_Case.o_Shown);
      // An edit to another field forces a save while the target stays as loaded, so any difference
      // in the stored bytes comes from the conversion to and from the control.
      ro.v_Type(D::sn_TextFieldContent, u"Spring");
      EXPECT_TRUE(ro.b_Press(IDOK));
    });
    EXPECT_STREQ(po_Read(n)->pc_GetTargetSegment(), ro_Case.qccz_Stored);
    m_po_TM.reset();
  }
}

TEST_F(EditTUTest, ACharacterThePageLacksIsStoredAsUnicodeEscape)
{
  v_MakeTM(CT_Language::eo_Russian, CT_Language::eo_SubDefault);
  const unsigned n = n_Add("Hello.", "\xcf\xf0\xe8\xe2\xe5\xf2");
  i_Run(n, [](CT_EditTU& ro) {
    // U+2713 is 10003 in decimal, the number in the stored escape; the "?" after it is the
    // substitute for readers that don't know the escape. The Russian letters keep their single
    // bytes.
    ro.v_Type(D::sn_Target, u"\u041f\u0440\u0438\u0432\u0435\u0442 \u2713");
    EXPECT_TRUE(ro.b_Press(IDOK));
  });
  EXPECT_STREQ(po_Read(n)->pc_GetTargetSegment(), "\xcf\xf0\xe8\xe2\xe5\xf2 \\u10003?");
}
}  // namespace

namespace
{
TEST_F(EditTUTest, TheTemplateMatchesItsGoldenPictures)
{
  struct st_Case
  {
    unsigned n_Primary, n_Sub;
    const char* qccz_Target;
    const char* qccz_Name;
  };
  // The targets cover a formatted group and double-byte text. In the Japanese one only the
  // character with trail byte 7b is escaped, since a raw "{" would look like the start of a group.
  const st_Case aso[] = {
    {CT_Language::eo_German, CT_Language::eo_GermanGermany, "Hallo {\\b Welt}.", "edit-tu"},
    {CT_Language::eo_Japanese, CT_Language::eo_SubDefault, "\x93\xfa\\'96\\'7b\x8c\xea", "edit-tu-japanese"},
  };
  for (const st_Case& ro_Case : aso)
  {
    v_MakeTM(ro_Case.n_Primary, ro_Case.n_Sub);
    const unsigned n = n_Add("Hello {\\b world}.", ro_Case.qccz_Target);
    i_Run(n, [&](CT_EditTU& ro) {
      // The picture and the fonts are checked inside the script because the window exists only
      // while the dialog's loop runs.
      sv_CompareWithGolden(ro.h_GetWindow(), ro_Case.qccz_Name);
      sv_ExpectSegmentFont(ro.h_GetWindow(), m_po_TM.get(), 1, {D::sn_Source});
      sv_ExpectSegmentFont(ro.h_GetWindow(), m_po_TM.get(), 0, {D::sn_Target});
    });
    m_po_TM.reset();
  }
}
}  // namespace
