// The global changes dialog: what OK stores into the change record, what a
// second opening shows of it, the user check, and when the maintenance
// dialog counts a change as defined.
#include "Dialogs/GlobalChanges.h"
#include "Dialogs/Maintenance.h"
#include "Dialogs/tests/EditTUTestSupport.h"
#include "Dialogs/tests/GoldenSupport.h"

#include "GUI/Shell/TMSet.h"
#include "Platform/Win32/Controls/Controls.h"

#include <string>

namespace
{
using G = CT_DialogGlobalChanges;
using CT_Changes = CT_Scripted<CT_DialogGlobalChanges>;

// Runs the global changes dialog under a script and compares what the change record, or a later
// opening, then holds. The fixture makes a TM and a record on it, and i_Run shows the dialog with
// the test's script and returns its result. Nothing but the record carries over from one opening
// to the next, so a second run on the same record proves what the first one stored. The
// maintenance case works on the maintenance dialog's own record and hands the TM over to a TM set.
class GlobalChangesTest : public DialogsTMTest
{
protected:
  void SetUp() override
  {
    DialogsTMTest::SetUp();
    v_MakeTM();
    // The record is constructed with the TM's pointer, so the TM has to be made before it.
    m_po_Record = std::make_unique<CT_TURecord>(m_po_TM.get());
  }
  void TearDown() override
  {
    // The record goes while the TM it was built on still exists; the base class tears down after
    // it.
    m_po_Record.reset();
    DialogsTMTest::TearDown();
  }
  int i_Run(CT_TURecord* pco, const std::function<void(CT_Changes&)>& f)
  {
    CT_Changes o_Dialog([&](CT_Changes& ro) { f(ro); }, nullptr, nullptr, m_po_TM.get(), pco);
    return static_cast<int>(o_Dialog.b_Dialog());
  }
  // Keeps a segment that is not there (null) apart from an empty one, and avoids building a
  // std::string from a null pointer.
  static std::string so_Segment(const char* pcc) { return pcc != nullptr ? pcc : "<none>"; }
  std::unique_ptr<CT_TURecord> m_po_Record;
};

TEST_F(GlobalChangesTest, OKStoresTheChangeAndASecondOpeningShowsIt)
{
  EXPECT_EQ(i_Run(m_po_Record.get(),
                  [](CT_Changes& ro) {
                    EXPECT_TRUE(IsDlgButtonChecked(ro.h_GetWindow(), G::sn_Merge) == BST_CHECKED);
                    ro.v_Type(G::sn_SourceFind, u"open");
                    ro.v_Type(G::sn_SourceReplace, u"close");
                    ro.v_Type(G::sn_TargetFind, u"Datei");
                    ro.v_Type(G::sn_TargetReplace, u"File");
                    sv_Click(ro.h_GetWindow(), G::sn_Overwrite);
                    sv_Click(ro.h_GetWindow(), G::sn_MatchCase);
                    ro.v_Choose(G::sn_AttributeList, 1);
                    ro.v_Pick(G::sn_Picklist, {1});
                    ro.v_Type(G::sn_TextFieldContent, u"Spring");
                    ro.v_Type(G::sn_UsageCount, u"0");
                    EXPECT_TRUE(ro.b_Press(IDOK));
                  }),
            1);
  // Find and replace text share one segment, split by a line break: "open" and "close" become
  // "open\nclose".
  EXPECT_EQ(so_Segment(m_po_Record->pc_GetSourceSegment()), "open\nclose");
  EXPECT_EQ(so_Segment(m_po_Record->pc_GetTargetSegment()), "Datei\nFile");
  EXPECT_EQ(m_po_Record->n_GetSystemField(CT_TURecord::es_Field2048),
            CT_TURecord::sn_Replace | CT_TURecord::sn_MatchCase);
  // Entry 1 chosen in the attribute list and entry 1 picked in its picklist are found in the
  // record as 2 and 2.
  EXPECT_TRUE(m_po_Record->b_HasAttributeValue(2, 2));
  // A typed 0 needs a value of its own, since an empty field means no change; all bits set plays
  // that part, and the next opening shows it as "0" again.
  EXPECT_EQ(m_po_Record->n_GetSystemField(CT_TURecord::es_UsageCount), 0xFFFFFFFFu) << "a typed 0 sets 0";

  i_Run(m_po_Record.get(), [](CT_Changes& ro) {
    EXPECT_EQ(ro.o_Text(G::sn_SourceFind), u"open");
    EXPECT_EQ(ro.o_Text(G::sn_SourceReplace), u"close");
    EXPECT_EQ(ro.o_Text(G::sn_TargetFind), u"Datei");
    EXPECT_EQ(ro.o_Text(G::sn_TargetReplace), u"File");
    EXPECT_TRUE(IsDlgButtonChecked(ro.h_GetWindow(), G::sn_Overwrite) == BST_CHECKED);
    EXPECT_TRUE(IsDlgButtonChecked(ro.h_GetWindow(), G::sn_MatchCase) == BST_CHECKED);
    EXPECT_FALSE(IsDlgButtonChecked(ro.h_GetWindow(), G::sn_WholeWords) == BST_CHECKED);
    EXPECT_EQ(ro.o_Text(G::sn_TextFieldContent), u"Spring");
    EXPECT_EQ(ro.o_Text(G::sn_UsageCount), u"0");
    // The picklist is asked about its selection only once its attribute has been chosen again.
    ro.v_Choose(G::sn_AttributeList, 1);
    EXPECT_GT(ro.n_Send(G::sn_Picklist, LB_GETSEL, 1, 0), 0);
  });
}

TEST_F(GlobalChangesTest, AnUnknownUserIsRefusedAndNothingIsStored)
{
  i_Run(m_po_Record.get(), [](CT_Changes& ro) {
    ro.v_Type(G::sn_TargetFind, u"Datei");
    ro.v_Type(G::sn_ChangeUser, u"nobody");
    EXPECT_FALSE(ro.b_Press(IDOK));
    EXPECT_TRUE(ro.b_Shown(G::sn_UnknownUserMessage));
    // The refused OK left the dialog open, so the script has to leave it by Cancel.
    EXPECT_TRUE(ro.b_Press(IDCANCEL));
  });
  EXPECT_EQ(so_Segment(m_po_Record->pc_GetTargetSegment()), "<none>");
}

// An OK with no find text stores no segment, and an empty usage count
// leaves the counts alone: the maintenance dialog then
// has nothing to apply. A find text makes the change defined.
TEST_F(GlobalChangesTest, OnlyAFindTextMakesASegmentChange)
{
  CT_TMSet o_Set;
  o_Set.v_SetMainTM(m_po_TM.get());
  struct st_Case
  {
    std::u16string o_Find, o_Replace;
    bool b_Defined;
  };
  // All three cases run on this one record, so their order counts: the last, with an empty find
  // text, also shows that the "Datei" stored by the second is taken back.
  CT_DialogMaintenance o_Maintenance(nullptr, nullptr, &o_Set);
  for (const st_Case& rc : {st_Case{u"", u"File", false}, st_Case{u"Datei", u"", true}, st_Case{u"", u"", false}})
  {
    i_Run(o_Maintenance.pco_GetChangeRecord(), [&](CT_Changes& ro) {
      ro.v_Type(G::sn_TargetFind, rc.o_Find);
      ro.v_Type(G::sn_TargetReplace, rc.o_Replace);
      EXPECT_TRUE(ro.b_Press(IDOK));
    });
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    EXPECT_EQ(o_Maintenance.b_HasChanges(), rc.b_Defined) << CT_CString(CT_UString(rc.o_Find)).qccz_GetString();
  }
  // The fixture's record refers to the TM as well, so it is dropped before the set deletes the TM.
  m_po_Record.reset();
  o_Set.v_SetMainTM(nullptr);  // deletes the TM
  // Gives up the pointer without deleting; a reset here, or the fixture's own cleanup, would
  // delete the TM a second time.
  m_po_TM.release();
}

TEST_F(GlobalChangesTest, TheTemplateMatchesItsGoldenPicture)
{
  // Filled directly in the stored form, find text, line break, replace text, so the picture does
  // not depend on an earlier OK.
  m_po_Record->v_SetTargetSegment("Datei\nFile");
  i_Run(m_po_Record.get(), [this](CT_Changes& ro) {
    sv_CompareWithGolden(ro.h_GetWindow(), "global-changes");
    sv_ExpectSegmentFont(ro.h_GetWindow(), m_po_TM.get(), 1, {G::sn_SourceFind, G::sn_SourceReplace});
    sv_ExpectSegmentFont(ro.h_GetWindow(), m_po_TM.get(), 0, {G::sn_TargetFind, G::sn_TargetReplace});
  });
}
}  // namespace
