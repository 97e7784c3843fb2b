// The Substitutions page of the TM setup sheet, driven by control id.
#include "Dialogs/tests/FileDialogAnswer.h"
#include "Dialogs/tests/SheetTMSetupTestSupport.h"

#include "Dialogs/SheetTMSetupSubstitutions.h"

#include <filesystem>

namespace
{
using S = CT_PageSubstitutions;
constexpr auto es_Substitutions = CT_SheetTMSetup::es_Substitutions;

// Add File... with the path typed into the open-file dialog.
void sv_AddFile(CT_SheetDriver& ro, const std::string& o_Path)
{
  // The answer is set up before the click, because the click is what opens the file dialog.
  sv_AnswerFileDialog(o_Path);
  ro.v_Click(S::si_AddFile);
}
}  // namespace

// Walks four stored values through show, edit, OK, apply and reopen. The names bit 0x20 has to
// come back as it was stored, while the other six switches come back inverted.
TEST_F(SheetTMSetupTest, SubstitutionsSwitchesRoundTripAndNamesKeepsItsValue)
{
  for (const uint32_t n_Stored : {0x00u, 0x20u, 0x7Fu, 0x15u})
  {
    v_MakeTM();
    // Set in memory before the sheet opens, so the page has this value to show.
    m_po_TM->pso_GetSetup()->n_Placeables = n_Stored;
    EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
                ro.h_Show(es_Substitutions);
                for (size_t n = 0; n < std::size(S::sai_Switches); ++n)
                  EXPECT_EQ(ro.n_Send(S::sai_Switches[n], BM_GETCHECK, 0, 0) == BST_CHECKED,
                            (n_Stored & S::san_SwitchBits[n]) != 0)
                    << n_Stored << " " << n;
                // The names box is greyed, so the loop below leaves it out and its bit must
                // survive OK unchanged.
                EXPECT_FALSE(ro.b_Enabled(S::si_Names));
                // Every switch but names turned over, variables by a click.
                for (size_t n = 0; n < std::size(S::sai_Switches); ++n)
                  if (S::sai_Switches[n] != S::si_Names && S::sai_Switches[n] != S::si_Variables)
                    ro.n_Send(S::sai_Switches[n], BM_SETCHECK,
                              (n_Stored & S::san_SwitchBits[n]) != 0 ? BST_UNCHECKED : BST_CHECKED, 0);
                // BM_SETCHECK sends the page no notification, which is enough for the boxes above.
                // This one is pressed like a user's click, so that the page hears of it.
                ro.v_Click(S::si_Variables);
                ro.v_Press(PSBTN_OK);
              }),
              IDOK);
    // Written to the files and read back, so the check below sees what was stored and not what was
    // left in memory.
    v_Apply(2);
    v_Reopen();
    // 0x5F is the seven switch bits 0x7F without the names bit 0x20. So 0x00 becomes 0x5F, 0x20
    // becomes 0x7F, 0x7F becomes 0x20 and 0x15 becomes 0x4A.
    EXPECT_EQ(m_po_TM->pcso_GetSetup()->n_Placeables, (n_Stored ^ 0x5Fu)) << n_Stored;
    m_po_TM.reset();
  }
}

// A bare name is expected just for a file lying directly in the TM's folder. A subfolder, the
// parent folder and a folder differing in case all keep the full path.
TEST_F(SheetTMSetupTest, SubstitutionsEntryTextIsTheNameInTheTMsFolderElseThePath)
{
  const CT_UString o_Folder(u"/data/tm/");
  struct st_Case
  {
    const char16_t* qcuz_Path;
    const char16_t* qcuz_Entry;
  } const kao_Cases[] = {
    {u"/data/tm/vars.txt", u"vars.txt"},
    {u"/data/tm/sub/vars.txt", u"/data/tm/sub/vars.txt"},
    {u"/data/vars.txt", u"/data/vars.txt"},
    {u"/data/TM/vars.txt", u"/data/TM/vars.txt"},
  };
  for (const st_Case& ro : kao_Cases)
    EXPECT_EQ(S::so_EntryText(CT_UString(ro.qcuz_Path), o_Folder), ro.qcuz_Entry);
}

// Three runs on one TM: Reload then Cancel, an edit undone by hand then OK, and a Delete then
// Cancel. The list read after reopening must be the same after the first and the last.
TEST_F(SheetTMSetupTest, SubstitutionsAddDeleteAndReloadEndInTheTMsFile)
{
  v_MakeTM();
  const std::string o_Other = o_Path("lists");
  std::filesystem::create_directory(o_Other);
  // The names are chosen to collide under a loose search: "vars.txt" is a prefix of "vars.txt2"
  // and differs from "Vars.txt" in case alone. The file system must tell case apart, or the third
  // write would replace the second file.
  sv_WriteFile(o_Path("vars.txt2"), "Alpha\n");
  sv_WriteFile(o_Path("vars.txt"), "Beta\n");
  sv_WriteFile(o_Path("Vars.txt"), "Gamma\n");
  sv_WriteFile(o_Other + "/names.txt", "Delta\n");
  // Cancel after Reload keeps what Reload stored.
  i_Run([&](CT_SheetDriver& ro) {
    ro.h_Show(es_Substitutions);
    // The click checks the box.
    ro.n_Send(S::si_Variables, BM_SETCHECK, BST_UNCHECKED, 0);
    ro.v_Click(S::si_Variables);
    EXPECT_TRUE(ro.b_Enabled(S::si_AddFile));
    // Nothing is listed yet, so there is nothing to delete.
    EXPECT_FALSE(ro.b_Enabled(S::si_Delete));
    sv_AddFile(ro, o_Path("vars.txt2"));
    // Listed entries are compared whole and with case.
    sv_AddFile(ro, o_Path("vars.txt"));
    sv_AddFile(ro, o_Path("Vars.txt"));
    // Already listed, so it adds no entry: five adds leave four items.
    sv_AddFile(ro, o_Path("vars.txt"));
    sv_AddFile(ro, o_Other + "/names.txt");
    EXPECT_EQ(ro.ao_Items(S::si_Lists),
              (std::vector<std::u16string>{u"vars.txt2", u"vars.txt", u"Vars.txt",
                                           std::u16string(CT_UString(o_Other + "/names.txt").o_GetText())}));
    // The entry added last is the selected one, which makes it the one Delete removes next.
    EXPECT_EQ(ro.n_Send(S::si_Lists, LB_GETCURSEL, 0, 0), 3);
    // Deleting the last entry selects the one before.
    ro.v_Click(S::si_Delete);
    EXPECT_EQ(ro.n_Send(S::si_Lists, LB_GETCURSEL, 0, 0), 2);
    // Stores the three entries left. The script ends without OK, so the reopened TM can have them
    // from this step alone.
    ro.v_Click(S::si_Reload);
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    // Unchecking keeps the list, its controls disabled.
    ro.v_Click(S::si_Variables);
    EXPECT_NE(ro.n_Send(S::si_Variables, BM_GETCHECK, 0, 0), BST_CHECKED);
    for (int i_Id : {S::si_AddFile, S::si_Delete, S::si_Reload, S::si_Lists, S::si_ListLabel})
      EXPECT_FALSE(ro.b_Enabled(i_Id)) << i_Id;
    EXPECT_EQ(ro.ao_Items(S::si_Lists).size(), 3u);
  });
  v_Reopen();
  EXPECT_EQ(ao_Map(m_po_TM->pco_GetVariableLists()),
            (std::vector<std::u16string>{u"vars.txt2", u"vars.txt", u"Vars.txt"}));

  // Add then Delete leaves the list as it was, and OK still reloads.
  m_po_TM->pso_GetSetup()->n_Placeables = 0x40;
  // Filled inside the script just before OK, so locks taken by opening the sheet or editing the
  // list don't count.
  unsigned n_LocksBefore = 0;
  EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
              ro.h_Show(es_Substitutions);
              EXPECT_EQ(ro.n_Send(S::si_Lists, LB_GETCURSEL, 0, 0), 0);
              EXPECT_TRUE(ro.b_Enabled(S::si_Delete));
              // Added at the end and deleted again, which brings the list back to its three stored
              // entries.
              sv_AddFile(ro, o_Other + "/names.txt");
              ro.v_Click(S::si_Delete);
              n_LocksBefore = m_po_TM->m_n_Locks;
              ro.v_Press(PSBTN_OK);
            }),
            IDOK);
  // More locks than before show that OK worked on the TM although the list ended up equal to the
  // stored one.
  EXPECT_GT(m_po_TM->m_n_Locks, n_LocksBefore);
  // Cancel without Reload changes nothing.
  i_Run([&](CT_SheetDriver& ro) {
    ro.h_Show(es_Substitutions);
    // The first entry is selected when the page opens, so this removes "vars.txt2" from the list
    // box. The runner then cancels, and the file still holds three.
    ro.v_Click(S::si_Delete);
    EXPECT_EQ(ro.ao_Items(S::si_Lists).size(), 2u);
  });
  v_Reopen();
  EXPECT_EQ(ao_Map(m_po_TM->pco_GetVariableLists()),
            (std::vector<std::u16string>{u"vars.txt2", u"vars.txt", u"Vars.txt"}));
}

// A list file that cannot be read is shown at once and the error cleared,
// so the next one is shown too; the lists stay changed and OK tries again.
TEST_F(SheetTMSetupTest, SubstitutionsUnreadableListIsShownAtOnceAndTheNextErrorToo)
{
  v_MakeTM();
  m_po_TM->pso_GetSetup()->n_Placeables = 0x40;
  // Both files exist while they are added and are removed before Reload, so the failure arises in
  // reading them and not in choosing them.
  sv_WriteFile(o_Path("gone.txt"), "Alpha\n");
  sv_WriteFile(o_Path("lost.txt"), "Beta\n");
  i_Run([&](CT_SheetDriver& ro) {
    ro.h_Show(es_Substitutions);
    sv_AddFile(ro, o_Path("gone.txt"));
    std::filesystem::remove(o_Path("gone.txt"));
    ro.v_Click(S::si_Reload);
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    EXPECT_NE(m_o_Reporter.n_GetLastCode(), 0u);
    EXPECT_NE(std::u16string(m_o_Reporter.o_GetLastText().o_GetText()).find(u"gone.txt"), std::u16string::npos)
      << CT_CString(m_o_Reporter.o_GetLastText()).qccz_GetString();
    // The failed Reload must not mark the lists as stored, or OK would have no reason to try
    // again.
    EXPECT_TRUE(static_cast<S*>(ro.m_pco_Sheet->pco_GetTab(es_Substitutions))->b_IsChanged());
    // Takes the first missing file off the list, so the next Reload can fail on "lost.txt" alone.
    ro.v_Click(S::si_Delete);
    sv_AddFile(ro, o_Path("lost.txt"));
    std::filesystem::remove(o_Path("lost.txt"));
    // Without this, text left from the first failure could be mistaken for the second report.
    m_o_Reporter.v_ClearMessage();
    ro.v_Click(S::si_Reload);
    EXPECT_NE(std::u16string(m_o_Reporter.o_GetLastText().o_GetText()).find(u"lost.txt"), std::u16string::npos);
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  });
}
