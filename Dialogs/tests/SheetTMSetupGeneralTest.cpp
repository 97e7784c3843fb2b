// The TM setup sheet and its General page, driven by control id.
#include "Dialogs/tests/SheetTMSetupTestSupport.h"

#include "Dialogs/SheetTMSetupGeneral.h"
#include "GUI/Shell/LVGlobals.h"
#include "Platform/Basis/Locale/Language.h"

#include <cstring>

namespace
{
using G = CT_PageGeneral;

// The help function set below is a lambda without captures, so it can record the topics only in a
// variable at namespace level.
std::vector<unsigned> san_HelpShown;

// Gives the time for a full hour, in the form in which the setup stores the date. Fields that make
// no valid date fail the test but do not end it.
unsigned sn_Date(int i_Year, int i_Month, int i_Day, int i_Hour)
{
  CT_Time o(0);
  EXPECT_TRUE(o.b_SetFields({i_Year, i_Month, i_Day, i_Hour, 0, 0, 0}));
  return o.n_GetTime();
}
}  // namespace

TEST_F(SheetTMSetupTest, SheetHasNoApplyAndMakesOnlyShownPages)
{
  v_MakeTM();
  // The help function belongs to the global object and not to the sheet. It is set back to null
  // after the run, so that later tests do not call it.
  CT_LV_Globals::spco_GetGlobals()->v_SetHelp("", [](unsigned n) { san_HelpShown.push_back(n); });
  const INT_PTR i = i_Run([&](CT_SheetDriver& ro) {
    EXPECT_EQ(GetDlgItem(ro.m_pco_Sheet->m_hWnd, ID_APPLY_NOW), nullptr);
    EXPECT_NE(GetDlgItem(ro.m_pco_Sheet->m_hWnd, IDHELP), nullptr);
    EXPECT_TRUE(ro.m_pco_Sheet->pco_GetTab(CT_SheetTMSetup::es_General)->b_IsMade());
    // Starts after the General page, which is the one shown at first and so already made. A tab
    // may have no page at all, hence the test for null.
    for (unsigned n = 1; n < CT_SheetTMSetup::es_TabCount; ++n)
    {
      if (const CT_SheetTMSetupPage* pcco = ro.m_pco_Sheet->pco_GetTab(static_cast<CT_SheetTMSetup::et_Tab>(n)))
      {
        EXPECT_FALSE(pcco->b_IsMade()) << n;
      }
    }
    ro.v_Press(PSBTN_HELP);
    ro.v_Press(PSBTN_OK);
  });
  EXPECT_EQ(i, IDOK);
  CT_LV_Globals::spco_GetGlobals()->v_SetHelp("", nullptr);
  // Help is asked for by the template id of the page on view, and exactly once for one press.
  EXPECT_EQ(san_HelpShown, std::vector<unsigned>{G::sn_Template});
}

// Which entries a TM's targets select: its own variants, and an entry with a
// sub-language below 3 (a language of one variant) for any target of its
// primary language; the source never. OK without an edit adds nothing.
TEST_F(SheetTMSetupTest, GeneralSelectsTheTargetsBySubLanguageRule)
{
  struct st_Case
  {
    unsigned n_Primary, n_Sub;
    std::vector<std::u16string> ao_Selected;
  };
  // A German target selects only its own variant. Japanese is one entry for the whole language, so
  // both the default and the system default sub-language select it.
  const st_Case kao_Cases[] = {
    {CT_Language::eo_German, CT_Language::seo_GetSubAt(CT_Language::eo_German, 3), {u"German (Austria)"}},
    {CT_Language::eo_German, CT_Language::eo_GermanGermany, {u"German (Germany)"}},
    {CT_Language::eo_French, CT_Language::eo_FrenchFrance, {u"French (France)"}},
    {CT_Language::eo_Japanese, CT_Language::eo_SubDefault, {u"Japanese"}},
    {CT_Language::eo_Japanese, CT_Language::eo_SubSystemDefault, {u"Japanese"}},
  };
  for (const st_Case& ro_Case : kao_Cases)
  {
    v_MakeTM(ro_Case.n_Primary, ro_Case.n_Sub);
    // A copy of the whole setup, taken before the sheet opens. The byte comparison after OK then
    // shows a change in any field, not just in the number of targets.
    const st_TMSetup so_Before = *m_po_TM->pcso_GetSetup();
    const INT_PTR i = i_Run([&](CT_SheetDriver& ro) {
      std::vector<std::u16string> ao_Selected;
      const std::vector<std::u16string> ao_All = ro.ao_Items(G::si_Targets);
      for (size_t n = 0; n < ao_All.size(); ++n)
        if (ro.b_Selected(G::si_Targets, static_cast<int>(n)))
          ao_Selected.push_back(ao_All[n]);
      EXPECT_EQ(ao_Selected, ro_Case.ao_Selected) << ro_Case.n_Primary << "/" << ro_Case.n_Sub;
      // Arabic and Hebrew must not be offered as targets at all.
      for (const std::u16string& o : ao_All)
        EXPECT_TRUE(o.find(u"Arabic") == std::u16string::npos && o.find(u"Hebrew") == std::u16string::npos);
      EXPECT_EQ(ro.o_Text(G::si_Source), u"English (United States)");
      ro.v_Press(PSBTN_OK);
    });
    EXPECT_EQ(i, IDOK);
    // The pre-selected entries are refused as targets the TM has.
    EXPECT_EQ(m_po_TM->pcso_GetSetup()->n_Targets, 1u);
    EXPECT_EQ(std::memcmp(&so_Before, m_po_TM->pcso_GetSetup(), sizeof so_Before), 0);
    m_po_TM.reset();
  }
}

// One notification carries two wrong changes at once, a target of the TM taken away and the source
// added. The page has to undo both.
TEST_F(SheetTMSetupTest, GeneralKeepsTargetsAndNeverTheSource)
{
  v_MakeTM();
  i_Run([&](CT_SheetDriver& ro) {
    const int i_German = ro.i_Find(G::si_Targets, u"German (Germany)");
    const int i_English = ro.i_Find(G::si_Targets, u"English (United States)");
    // A missing entry must stop the test here, because LB_SETSEL takes the index -1 to mean all
    // entries of the list.
    ASSERT_GE(i_German, 0);
    ASSERT_GE(i_English, 0);
    ro.n_Send(G::si_Targets, LB_SETSEL, FALSE, i_German);
    ro.n_Send(G::si_Targets, LB_SETSEL, TRUE, i_English);
    // LB_SETSEL changes the selection without telling the parent window, so the page learns of it
    // only through this notification.
    ro.v_Notify(G::si_Targets, LBN_SELCHANGE);
    EXPECT_TRUE(ro.b_Selected(G::si_Targets, i_German));
    EXPECT_FALSE(ro.b_Selected(G::si_Targets, i_English));
    EXPECT_EQ(m_o_Reporter.n_GetLastCode(), G::sn_CannotDeselect);
  });
}

// The field shows only the day while the setup stores a time as well. Writing the shown text back
// on each OK would turn 18:00 into midnight, so an untouched field must leave the stored value
// alone.
TEST_F(SheetTMSetupTest, GeneralStoresTextsTargetsAndTheDateOnlyWhenEdited)
{
  v_MakeTM();
  m_po_TM->pso_GetSetup()->n_UseableUntil = sn_Date(2030, 6, 30, 18);
  m_po_TM->v_WriteSetup(2);
  // No edit: the stored time of day survives.
  EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
              EXPECT_EQ(ro.o_Text(G::si_UseableUntil), u"2030-06-30");
              ro.v_Press(PSBTN_OK);
            }),
            IDOK);
  EXPECT_EQ(m_po_TM->pcso_GetSetup()->n_UseableUntil, sn_Date(2030, 6, 30, 18));
  // An edit: the name cut to 79, new targets with "Arial", the date at midnight.
  EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
              // One character more than the 79 that are kept, so the cut shows in the stored name.
              ro.v_Type(G::si_Name, std::u16string(80, u'n'));
              ro.v_Type(G::si_Copyright, u"(c) Anna");
              ro.v_Type(G::si_Description, u"Legal texts");
              ro.v_Type(G::si_UseableUntil, u"2031-01-02");
              for (const char16_t* qcuz : {u"French (France)", u"Japanese"})
                ro.n_Send(G::si_Targets, LB_SETSEL, TRUE, ro.i_Find(G::si_Targets, qcuz));
              ro.v_Notify(G::si_Targets, LBN_SELCHANGE);
              ro.v_Press(PSBTN_OK);
            }),
            IDOK);
  v_Apply(2);
  v_Reopen();
  const st_TMSetup* pcso = m_po_TM->pcso_GetSetup();
  EXPECT_EQ(std::string(pcso->ac_Name), std::string(79, 'n'));
  EXPECT_STREQ(pcso->ac_Copyright, "(c) Anna");
  EXPECT_STREQ(pcso->ac_Description, "Legal texts");
  EXPECT_EQ(pcso->n_UseableUntil, sn_Date(2031, 1, 2, 0));
  // The target the TM already had stays at index 0, and the two new ones are appended after it.
  ASSERT_EQ(pcso->n_Targets, 3u);
  // In list order: French before Japanese.
  EXPECT_EQ(pcso->aso_Targets[1].n_Primary, unsigned{CT_Language::eo_French});
  EXPECT_EQ(pcso->aso_Targets[2].n_Primary, unsigned{CT_Language::eo_Japanese});
  EXPECT_EQ(std::u16string(pcso->aso_Targets[2].au_Font), u"Arial");
  EXPECT_EQ(std::u16string(pcso->aso_Targets[1].au_Font), u"Arial");
}

// An invalid date blocks OK for the whole sheet, and an empty field is valid again and means no
// date.
TEST_F(SheetTMSetupTest, GeneralInvalidDateDisablesOkUntilCorrectedOrEmptied)
{
  v_MakeTM();
  // The TM starts with a date, so the 0 found at the end must come from emptying the field.
  m_po_TM->pso_GetSetup()->n_UseableUntil = sn_Date(2030, 6, 30, 18);
  EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
              ro.v_Type(G::si_UseableUntil, u"30 June 2030");
              EXPECT_FALSE(ro.b_OkEnabled());
              EXPECT_EQ(m_o_Reporter.n_GetLastCode(), G::sn_InvalidDate);
              ro.v_Type(G::si_UseableUntil, u"");
              EXPECT_TRUE(ro.b_OkEnabled());
              ro.v_Press(PSBTN_OK);
            }),
            IDOK);
  EXPECT_EQ(m_po_TM->pcso_GetSetup()->n_UseableUntil, 0u);
}

// The date forms people type are read as the program's own; a form that
// names no day of the calendar greys OK with the reason.
TEST_F(SheetTMSetupTest, GeneralReadsTheUsualDateForms)
{
  v_MakeTM();
  // With dots the day comes first: 1.2.2028 is 1 February. With slashes a number above 12 must be
  // the day, so 2/13/2028 is 13 February. 05/06/2027 could be either of two days and is refused,
  // while 5/05/2028 names the same day both ways.
  const struct
  {
    const char* qccz_Case;
    const char16_t* qcuz_Typed;
    uint32_t n_Stored;  // 0: refused
  } aso_Cases[] = {
    {"the program's own", u"2027-12-31", sn_Date(2027, 12, 31, 0)},
    {"day first with dots", u"31.12.2027", sn_Date(2027, 12, 31, 0)},
    {"month first with slashes", u"12/31/2027", sn_Date(2027, 12, 31, 0)},
    {"one digit, blanks around", u" 1.2.2028 ", sn_Date(2028, 2, 1, 0)},
    {"day first with slashes", u"31/12/2027", sn_Date(2027, 12, 31, 0)},
    {"one digit with slashes, the day above 12", u"2/13/2028", sn_Date(2028, 2, 13, 0)},
    {"slashes, day and month equal", u"5/05/2028", sn_Date(2028, 5, 5, 0)},
    {"slashes, day or month either way", u"05/06/2027", 0},
    {"a two-digit year", u"31.12.27", 0},
    {"a dot too many", u"31.12.2027.", 0},
  };
  for (const auto& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.qccz_Case);
    // All cases share one TM, so the date is cleared first. Otherwise the date of an earlier case
    // could remain for a refused one, which expects 0.
    m_po_TM->pso_GetSetup()->n_UseableUntil = 0;
    i_Run([&](CT_SheetDriver& ro) {
      // The last code may still be the one from an earlier refusal. Only a higher count shows that
      // this text was reported too.
      const uint32_t n_Told = m_o_Reporter.n_GetToldCount();
      ro.v_Type(G::si_UseableUntil, rso.qcuz_Typed);
      EXPECT_EQ(ro.b_OkEnabled(), rso.n_Stored != 0);
      if (rso.n_Stored == 0)
      {
        EXPECT_GT(m_o_Reporter.n_GetToldCount(), n_Told);
        EXPECT_EQ(m_o_Reporter.n_GetLastCode(), G::sn_InvalidDate);
        // OK is greyed while the refused text stands, so the field is emptied to let the sheet
        // close by OK in these cases as well.
        ro.v_Type(G::si_UseableUntil, u"");
      }
      ro.v_Press(PSBTN_OK);
    });
    EXPECT_EQ(m_po_TM->pcso_GetSetup()->n_UseableUntil, rso.n_Stored);
  }
}
