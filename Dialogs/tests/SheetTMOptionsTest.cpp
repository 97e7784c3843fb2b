// The TM options sheet: pages made when first shown, what each page stores
// at OK, nothing stored at Cancel or by a page never shown, the sliders'
// ranges and steps, and the settings store after the program writes it.
#include "Dialogs/tests/TMOptionsTestSupport.h"

#include "Platform/Basis/Services/MessageBox.h"
#include "TranslationMemory/TranslationMemory.h"

#include <gtest/gtest.h>

namespace
{
// The values are the zero-based page positions given to sh_ShowPage, so their order has to follow
// the order of the sheet's tabs.
enum et_Page
{
  es_General,
  es_Penalties,
  es_Substitutions,
  es_Concordance,
  es_Tools
};

// Settings every page shows, none of them the default, so that a page that
// wrote without having been filled would be seen.
void sv_SetDistinctValues(CT_LV_Settings* pco)
{
  // The case table below depends on these numbers. A refused entry must fall back to them (70, 5,
  // 4, 60), and the page-down results are counted from them, so a change here means changing the
  // expected values there too.
  pco->n_MinMatch = 70;
  pco->n_MaxHits = 5;
  pco->i_DisplayTime = 0;
  pco->n_FormatMalus = 4;
  pco->n_AttrMalus = 5;
  pco->n_TagMalus = 6;
  pco->n_ParvolMalus = 7;
  pco->n_MTMalus = 8;
  pco->n_TagDifferPenalty = 1;
  pco->i_LocalizeDates = 0;
  pco->i_LocalizeNames = 1;
  pco->o_ShortDate = u"d/M/yyyy";
  pco->c_GroupingSymbol = '\'';
  pco->n_ConcordanceMinMatch = 60;
  pco->n_ConcordanceMaxHits = 30;
  pco->n_InfoVisibility = 2;
  pco->i_SearchFirstConcordanceTM = 1;
  pco->i_KeepBackup = 0;
  pco->i_StripUnusedFonts = 1;
  pco->o_SGMLSettingsFile = u"/opt/sgml.ini";
}

using SheetTMOptionsTest = TMOptionsTest;

TEST_F(SheetTMOptionsTest, TheSheetHasFiveTabsAndNoApplyButton)
{
  const INT_PTR i = i_RunSheet(nullptr, [&](HWND h_Sheet, CT_SheetTMOptions&) {
    WCHAR au[64] = {};
    GetWindowTextW(h_Sheet, au, 64);
    // WCHAR and char16_t are distinct types, so the buffer is cast before it can be compared with
    // a u"" literal.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(au)), u"Translation Memory Options");
    const HWND h_Tabs = reinterpret_cast<HWND>(SendMessageW(h_Sheet, PSM_GETTABCONTROL, 0, 0));
    EXPECT_EQ(SendMessageW(h_Tabs, TCM_GETITEMCOUNT, 0, 0), 5);
    // A null handle means that the button was never created, which is stricter than its being
    // hidden or disabled.
    EXPECT_EQ(GetDlgItem(h_Sheet, ID_APPLY_NOW), nullptr);
    EXPECT_NE(GetDlgItem(h_Sheet, IDHELP), nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h_Sheet, IDHELP)));
    sv_Press(h_Sheet, PSBTN_CANCEL);
  });
  EXPECT_EQ(i, IDCANCEL);
}

// The main frame's one call: true after OK, false after Cancel.
TEST_F(SheetTMOptionsTest, RunningTheSheetAnswersWhetherOkEndedIt)
{
  for (const WPARAM n_Button : {PSBTN_OK, PSBTN_CANCEL})
  {
    // The OK pass leaves 95 in the settings, so the value is set back before the Cancel pass,
    // which expects 70 to remain.
    m_po_Settings->n_MinMatch = 70;
    // b_RunTMOptions does not return until the sheet ends, so the script is queued first and runs
    // in the sheet's own loop.
    sv_RunInNextLoop([n_Button] {
      // The call under test hands out no window, so the sheet is found as the active window.
      const HWND h_Sheet = GetActiveWindow();
      const HWND h = sh_ShowPage(h_Sheet, es_General);
      sv_SetText(h, 1031, u"95");
      sv_Press(h_Sheet, n_Button);
    });
    EXPECT_EQ(b_RunTMOptions(nullptr, m_po_TM.get()), n_Button == PSBTN_OK);
    EXPECT_EQ(m_po_Settings->n_MinMatch, n_Button == PSBTN_OK ? 95u : 70u);
  }
}

TEST_F(SheetTMOptionsTest, VisitingOnlyGeneralLeavesEveryOtherPageSettingAlone)
{
  sv_SetDistinctValues(m_po_Settings.get());
  // The snapshot is taken after the distinct values are set, so a page that stored defaults or
  // blanks at OK would make the final comparison fail.
  const auto ao_Before = ao_Settings();
  CT_SheetTMOptions* pco_Sheet = nullptr;
  const INT_PTR i = i_RunSheet(m_po_TM.get(), [&](HWND h_Sheet, CT_SheetTMOptions& ro) {
    // The pointer is only compared with null once the sheet has ended. It shows that the script
    // ran, since otherwise its checks would have been skipped unnoticed.
    pco_Sheet = &ro;
    const HWND h = sh_ShowPage(h_Sheet, es_General);
    EXPECT_EQ(so_Text(h, 1031), u"70");
    EXPECT_EQ(so_Text(h, 1032), u"5");
    // Pages never shown were never made.
    EXPECT_EQ(ro.pco_GetPenalties()->h_GetWindow(), nullptr);
    EXPECT_EQ(ro.pco_GetTools()->h_GetWindow(), nullptr);
    sv_Press(h_Sheet, PSBTN_OK);
  });
  EXPECT_EQ(i, IDOK);
  EXPECT_NE(pco_Sheet, nullptr);
  // General was shown and did store at OK, but it wrote back the values it had been filled with,
  // so the whole set of settings must be equal.
  EXPECT_EQ(ao_Settings(), ao_Before);
}

TEST_F(SheetTMOptionsTest, CancelAfterChangesOnEveryPageStoresNothing)
{
  sv_SetDistinctValues(m_po_Settings.get());
  const auto ao_Before = ao_Settings();
  const INT_PTR i = i_RunSheet(m_po_TM.get(), [&](HWND h_Sheet, CT_SheetTMOptions&) {
    HWND h = sh_ShowPage(h_Sheet, es_General);
    // The entries typed here lie within their ranges, such as 90 in 30 to 100 and 12 in 0 to 20.
    // OK would have stored them, so it is Cancel and not the range check that keeps them out.
    sv_SetText(h, 1031, u"90");
    sv_Click(h, 1064);
    // The handle is fetched anew for each page, because control numbers are unique only within a
    // page: 1031 is an edit on both General and Concordance.
    h = sh_ShowPage(h_Sheet, es_Penalties);
    sv_SetText(h, 1029, u"12");
    sv_Click(h, 1075);
    h = sh_ShowPage(h_Sheet, es_Substitutions);
    sv_Click(h, 1103);
    sv_SetText(h, 1066, u"yyyy");
    h = sh_ShowPage(h_Sheet, es_Concordance);
    sv_SetText(h, 1076, u"");
    sv_Click(h, 1050);
    h = sh_ShowPage(h_Sheet, es_Tools);
    sv_Click(h, 1071);
    sv_SetText(h, 1084, u"/tmp/other.ini");
    sv_Press(h_Sheet, PSBTN_CANCEL);
  });
  EXPECT_EQ(i, IDCANCEL);
  EXPECT_EQ(ao_Settings(), ao_Before);
}

// One action on one page, then OK: what the settings hold afterwards.
struct st_Case
{
  const char* qccz_Name;
  et_Page eo_Page;
  enum
  {
    es_Type,      // the text typed into the control, then the focus leaves
    es_PageDown,  // the trackbar's page-down
    es_Click,     // the button clicked
  } eo_Action;
  // The control acted on, looked up within eo_Page. When qcuz_Shown is set, the text is read from
  // this same control.
  int i_Id;
  // Used by es_Type only; the other actions leave it null.
  const char16_t* qcuz_Text;
  // Picks the one setting that the case is about and widens flags to uint32_t, so that a single
  // comparison serves every row.
  std::function<uint32_t(const CT_LV_Settings&)> f_Stored;
  uint32_t n_Expected;
  const char16_t* qcuz_Shown;  // the control's text after the action; null: not checked
};

TEST_F(SheetTMOptionsTest, EachControlStoresItsKeyWithinItsRange)
{
  // Each row starts from sv_SetDistinctValues. A typed 85 lies within 30 to 100 and is stored,
  // while 20 is refused and 70 stays. The same 25 is refused for formatting, which ends at 20, but
  // taken for alignment. The page-down steps differ by slider: hits go from 5 to 15, machine
  // translation from 8 to 14 and concordance hits from 30 to 49.
  const st_Case aso_Cases[] = {
    {"min match below range", es_General, st_Case::es_Type, 1031, u"20",
     [](const CT_LV_Settings& ro) { return ro.n_MinMatch; }, 70, u"70"},
    {"min match in range", es_General, st_Case::es_Type, 1031, u"85",
     [](const CT_LV_Settings& ro) { return ro.n_MinMatch; }, 85, u"85"},
    {"hits not a number", es_General, st_Case::es_Type, 1032, u"x",
     [](const CT_LV_Settings& ro) { return ro.n_MaxHits; }, 5, u"5"},
    {"hits page down", es_General, st_Case::es_PageDown, 1041, nullptr,
     [](const CT_LV_Settings& ro) { return ro.n_MaxHits; }, 15, nullptr},
    {"used merge", es_General, st_Case::es_Click, 1063, nullptr, [](const CT_LV_Settings& ro) { return ro.n_WhenUsed; },
     1, nullptr},
    {"changed overwrite", es_General, st_Case::es_Click, 1067, nullptr,
     [](const CT_LV_Settings& ro) { return ro.n_WhenChanged; }, 2, nullptr},
    {"display time", es_General, st_Case::es_Click, 1053, nullptr,
     [](const CT_LV_Settings& ro) { return static_cast<uint32_t>(ro.i_DisplayTime); }, 1, nullptr},
    {"formatting above range", es_Penalties, st_Case::es_Type, 1029, u"25",
     [](const CT_LV_Settings& ro) { return ro.n_FormatMalus; }, 4, u"4"},
    {"alignment in range", es_Penalties, st_Case::es_Type, 1037, u"25",
     [](const CT_LV_Settings& ro) { return ro.n_ParvolMalus; }, 25, u"25"},
    {"machine translation page down", es_Penalties, st_Case::es_PageDown, 1049, nullptr,
     [](const CT_LV_Settings& ro) { return ro.n_MTMalus; }, 14, nullptr},
    {"source tags differ", es_Penalties, st_Case::es_Click, 1075, nullptr,
     [](const CT_LV_Settings& ro) { return ro.n_TagDifferPenalty; }, 0, nullptr},
    {"concordance min match above range", es_Concordance, st_Case::es_Type, 1031, u"101",
     [](const CT_LV_Settings& ro) { return ro.n_ConcordanceMinMatch; }, 60, u"60"},
    {"concordance hits page down", es_Concordance, st_Case::es_PageDown, 1041, nullptr,
     [](const CT_LV_Settings& ro) { return ro.n_ConcordanceMaxHits; }, 49, nullptr},
    {"info hidden", es_Concordance, st_Case::es_Click, 1051, nullptr,
     [](const CT_LV_Settings& ro) { return ro.n_InfoVisibility; }, 1, nullptr},
    {"search first off", es_Concordance, st_Case::es_Click, 1083, nullptr,
     [](const CT_LV_Settings& ro) { return static_cast<uint32_t>(ro.i_SearchFirstConcordanceTM); }, 0, nullptr},
    {"names off", es_Substitutions, st_Case::es_Click, 1103, nullptr,
     [](const CT_LV_Settings& ro) { return static_cast<uint32_t>(ro.i_LocalizeNames); }, 0, nullptr},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    // The previous row's OK has changed the settings, so they are set again before each row;
    // otherwise a result would depend on the order of the table.
    sv_SetDistinctValues(m_po_Settings.get());
    const INT_PTR i = i_RunSheet(m_po_TM.get(), [&](HWND h_Sheet, CT_SheetTMOptions&) {
      const HWND h = sh_ShowPage(h_Sheet, so.eo_Page);
      switch (so.eo_Action)
      {
      case st_Case::es_Type:
        sv_SetText(h, so.i_Id, so.qcuz_Text);
        // A refused entry is put back when the edit loses the focus, here to the control with the
        // next number. Without this step the first row would still read "20" and not "70".
        sv_Leave(h, so.i_Id, so.i_Id + 1);
        break;
      case st_Case::es_PageDown:
        sv_Scroll(h, so.i_Id, TB_PAGEDOWN);
        break;
      case st_Case::es_Click:
        sv_Click(h, so.i_Id);
        break;
      }
      // Null marks a row whose control has no text worth checking, and comparing a string with a
      // null pointer would read through it.
      if (so.qcuz_Shown != nullptr)
      {
        EXPECT_EQ(so_Text(h, so.i_Id), so.qcuz_Shown);
      }
      sv_Press(h_Sheet, PSBTN_OK);
    });
    EXPECT_EQ(i, IDOK);
    // Read only after the sheet has ended, since the pages store at OK and not while they are
    // edited.
    EXPECT_EQ(so.f_Stored(*m_po_Settings), so.n_Expected);
  }
}

// An entry that is not taken says why while it is typed, in the sheet
// (its message field, left of its buttons, which no page covers) and in the
// main window's status line, and again when leaving the edit puts the last
// good value back: then also in a box over the sheet, which lies over the
// status line. A good entry clears the sheet's message. Never silently.
TEST_F(SheetTMOptionsTest, AnEntryNotTakenSaysWhyWhenTypedAndWhenPutBack)
{
  // The common start of the range messages; each row adds its own limits, as in "30 and 100.".
  const std::u16string o_Range = u"Invalid value. Select a value in the range of ";
  const struct
  {
    const char* qccz_Name;
    et_Page eo_Page;
    int i_Id;
    const char16_t* qcuz_Typed;
    const char16_t* qcuz_PutBack;
    // Held as a string and not as a pointer, because the joined text is a temporary that would be
    // gone after the initialiser.
    std::u16string o_Why;
  } aso_Cases[] = {
    {"min match above the range", es_General, 1031, u"150", u"70", o_Range + u"30 and 100."},
    {"hits not a number", es_General, 1032, u"x", u"5", u"Value is not numeric."},
    {"formatting penalty above the range", es_Penalties, 1029, u"25", u"4", o_Range + u"0 and 20."},
  };
  for (const auto& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.qccz_Name);
    sv_SetDistinctValues(m_po_Settings.get());
    // An ASSERT that fails inside this lambda leaves only the lambda, so the loop still goes on to
    // the remaining rows.
    i_RunSheet(m_po_TM.get(), [&](HWND h_Sheet, CT_SheetTMOptions&) {
      const HWND h = sh_ShowPage(h_Sheet, rso.eo_Page);
      sv_SetText(h, rso.i_Id, rso.qcuz_Typed);
      EXPECT_EQ(std::u16string(m_po_Error->o_GetLastText().o_GetText()), rso.o_Why) << "while typed";
      // The field is looked up in the sheet and not in the page h, as it belongs to the frame
      // around the pages.
      const HWND h_Field = GetDlgItem(h_Sheet, CT_PageTMOptions::si_MessageField);
      ASSERT_NE(h_Field, nullptr) << "no message in the sheet while typed";
      EXPECT_EQ(so_Text(h_Sheet, CT_PageTMOptions::si_MessageField), rso.o_Why) << "in the sheet while typed";
      EXPECT_TRUE(IsWindowVisible(h_Field));
      RECT so_Field{}, so_Ok{};
      GetWindowRect(h_Field, &so_Field);
      GetWindowRect(GetDlgItem(h_Sheet, IDOK), &so_Ok);
      // GetWindowRect gives screen coordinates for both windows, so their edges can be compared
      // directly. Touching edges are allowed, overlapping ones are not.
      EXPECT_LE(so_Field.right, so_Ok.left) << "the message lies under the buttons";
      // The status line still holds the reason from the typing. Other text is put over it so that
      // the check after leaving the edit proves the reason was written a second time.
      m_po_Error->v_ShowText(0, CT_UString(u"something else"), CT_LV_StatusLine::es_ModeNormal, 0);
      // Cleared just before the focus leaves, so that the count of one below covers only the box
      // caused by putting the value back.
      CT_MessageBox::sv_ClearRecords();
      sv_Leave(h, rso.i_Id, rso.i_Id + 1);
      EXPECT_EQ(so_Text(h, rso.i_Id), rso.qcuz_PutBack);
      EXPECT_EQ(std::u16string(m_po_Error->o_GetLastText().o_GetText()), rso.o_Why) << "when put back";
      const auto ao_Boxes = CT_MessageBox::sao_GetRecords();
      // The size is asserted, not just expected, because the next checks read element 0.
      ASSERT_EQ(ao_Boxes.size(), 1u) << "one box when put back";
      EXPECT_EQ(ao_Boxes[0].o_Text, rso.o_Why);
      EXPECT_EQ(ao_Boxes[0].pv_Owner, h_Sheet);
      // The edit already shows this value again, but setting it counts as a new, good entry. That
      // must both empty the message field and hide it.
      sv_SetText(h, rso.i_Id, rso.qcuz_PutBack);
      EXPECT_EQ(so_Text(h_Sheet, CT_PageTMOptions::si_MessageField), u"") << "a good entry clears it";
      EXPECT_FALSE(IsWindowVisible(h_Field));
    });
  }
}

// What the pages store reaches the store the next run reads, and the
// engine's view of the options, which the next lookup uses.
TEST_F(SheetTMOptionsTest, StoredChoicesReachTheStoreAndTheEngine)
{
  const std::string o_Background = o_Path("background.tmq");
  // The file is created before the sheet runs, so the path typed on the concordance page names one
  // that exists.
  sv_WriteFile(o_Background, "");
  const INT_PTR i = i_RunSheet(m_po_TM.get(), [&](HWND h_Sheet, CT_SheetTMOptions&) {
    HWND h = sh_ShowPage(h_Sheet, es_General);
    sv_SetText(h, 1031, u"88");
    h = sh_ShowPage(h_Sheet, es_Penalties);
    // This penalty is the one the engine reports as n_Placeable, which the check after OK reads
    // back as 9.
    sv_SetText(h, 1038, u"9");
    h = sh_ShowPage(h_Sheet, es_Substitutions);
    sv_SetText(h, 1066, u"yyyy-MM-dd");
    h = sh_ShowPage(h_Sheet, es_Concordance);
    sv_SetText(h, 1076, CT_UString(o_Background.c_str()).o_GetText());
    sv_Press(h_Sheet, PSBTN_OK);
  });
  EXPECT_EQ(i, IDOK);
  st_MatchPenalties so_Penalties{};
  // The engine is asked before v_Write, so this shows that OK alone is enough for the next lookup
  // and that no trip through the store is needed.
  CT_LV_Globals::spco_GetGlobals()->pcco_GetSettings()->pso_GetPenalties(&so_Penalties);
  EXPECT_EQ(so_Penalties.n_Placeable, 9u);
  // The store is written before o_Next is built. As a separate object, o_Next can only know 88 and
  // the other choices by reading them from the store, not from m_po_Settings.
  m_po_Settings->v_Write();
  const CT_LV_Settings o_Next(CT_LV_Settings::es_ReadOnly);
  EXPECT_EQ(o_Next.n_MinMatch, 88u);
  EXPECT_EQ(o_Next.o_ShortDate.o_GetText(), u"yyyy-MM-dd");
  EXPECT_EQ(o_Next.o_GetConcordanceTM().o_GetText(), CT_UString(o_Background.c_str()).o_GetText());
}
}  // namespace
