// The substitution localisation page: formats offered in the locale of the
// open TM's target language, live samples of the fixed moment 2024-03-05
// 14:30:00, the groups greyed by the TM's substitution switches and the
// check boxes, and OK storing exactly what the controls show.
#include "Dialogs/tests/TMOptionsTestSupport.h"

#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "TranslationMemory/TranslationMemory.h"

#include <gtest/gtest.h>

namespace
{
// Index of the page within the options sheet, as sh_ShowPage takes it; the constants below are
// control ids.
constexpr int si_Substitutions = 2;
// si_Dates, si_Times, si_Numbers, si_Measurements and si_Names are the check boxes of their
// groups. The others are the controls and sample texts they govern, apart from si_Others, a line
// of plain text.
constexpr int si_Dates = 1101, si_Calendar = 1054, si_ShortDate = 1066, si_ShortSample = 1061;
constexpr int si_LongDate = 1067, si_LongSample = 1068, si_Times = 1098, si_TimeStyle = 1071, si_TimeSample = 1072;
constexpr int si_Numbers = 1093, si_Grouping = 1075, si_Decimal = 1078, si_NumberSample = 1076;
constexpr int si_Measurements = 1243, si_Measurement = 1081, si_Names = 1103, si_Others = 1069;

class SubstitutionPageTest : public TMOptionsTest
{
protected:
  // The base runs first, because its settings object is filled here. The German formats set here
  // are what the expected samples in the tests are built from.
  void SetUp() override
  {
    TMOptionsTest::SetUp();
    CT_LV_Settings& ro = *m_po_Settings;
    ro.o_ShortDate = u"dd.MM.yy";
    ro.o_LongDate = u"dddd, d. MMMM yyyy";
    ro.o_TimeStyle = u"HH:mm:ss";
    ro.c_GroupingSymbol = '.';
    ro.c_DecimalSymbol = ',';
  }

  // Runs the sheet on the substitution page; the script sees the page.
  INT_PTR i_RunPage(CT_TranslationMemory* pco_TM, const std::function<void(HWND h_Page)>& f, bool b_Ok = true)
  {
    // The sheet is ended after the script returns. An ASSERT that fails inside a script leaves
    // just that lambda, so the button is still pressed and the sheet does not stay open.
    return i_RunSheet(pco_TM, [&](HWND h_Sheet, CT_SheetTMOptions&) {
      f(sh_ShowPage(h_Sheet, si_Substitutions));
      sv_Press(h_Sheet, b_Ok ? PSBTN_OK : PSBTN_CANCEL);
    });
  }

  // Asks the locale layer for the formats the page should offer, so the tests don't depend on one
  // system's list. Flags of 0 stand for time formats, other values go to the date enumeration.
  static std::vector<std::u16string> sao_Formats(unsigned n_Locale, unsigned n_Flags)
  {
    std::vector<std::u16string> ao;
    if (n_Flags == 0)
      CT_LocaleInfo::sb_EnumTimeFormats(n_Locale, ao);
    else
      CT_LocaleInfo::sb_EnumDateFormats(n_Locale, n_Flags, ao);
    return ao;
  }
};

TEST_F(SubstitutionPageTest, GermanTargetOffersTheLocaleFormatsWithSamplesOfTheFixedMoment)
{
  v_MakeTM();
  i_RunPage(m_po_TM.get(), [&](HWND h) {
    std::vector<std::u16string> ao_Short = sao_Formats(0x0407, CT_LocaleInfo::sn_DATE_SHORTDATE);
    ASSERT_FALSE(ao_Short.empty());
    std::vector<std::u16string> ao_Shown = sao_Items(h, si_ShortDate);
    // The page lists a stored format first when the locale lacks it, so the expected list gets the
    // same treatment before the two are compared.
    if (std::find(ao_Short.begin(), ao_Short.end(), u"dd.MM.yy") == ao_Short.end())
      ao_Short.insert(ao_Short.begin(), u"dd.MM.yy");
    EXPECT_EQ(ao_Shown, ao_Short);
    EXPECT_EQ(so_Text(h, si_ShortDate), u"dd.MM.yy");
    EXPECT_EQ(so_Text(h, si_ShortSample), u"05.03.24");
    EXPECT_EQ(so_Text(h, si_LongSample), u"Dienstag, 5. März 2024");
    EXPECT_EQ(so_Text(h, si_TimeSample), u"14:30:00");
    // Built from the stored symbols, '.' for grouping and ',' for decimals.
    EXPECT_EQ(so_Text(h, si_NumberSample), u"123.456.789,00");
    // One item more than the locale offers if "HH:mm:ss" had to be added, otherwise the same
    // number.
    EXPECT_EQ(sao_Items(h, si_TimeStyle).size(),
              sao_Formats(0x0407, 0).size() + (std::ranges::count(sao_Formats(0x0407, 0), u"HH:mm:ss") ? 0 : 1));
    // German has one calendar: the combo holds it, greyed.
    EXPECT_EQ(sao_Items(h, si_Calendar).size(), 1u);
    EXPECT_FALSE(sb_Enabled(h, si_Calendar));
    EXPECT_EQ(sao_Items(h, si_Measurement), (std::vector<std::u16string>{u"Metric", u"U.S."}));
  });
}

TEST_F(SubstitutionPageTest, SamplesFollowTypingAndChoosingButNotSelectionsByCode)
{
  v_MakeTM();
  i_RunPage(m_po_TM.get(), [&](HWND h) {
    const CT_DialogDriver o_Driver(h);
    // Typing a picture: CBN_EDITCHANGE, the edit text.
    EXPECT_TRUE(o_Driver.b_Type(si_ShortDate, "yyyy-MM-dd"));
    // The edit text is used as the picture at once, though the format need not be in the list.
    EXPECT_EQ(so_Text(h, si_ShortSample), u"2024-03-05");
    // A selection by code tells nobody: the sample stays.
    const std::vector<std::u16string> ao = sao_Items(h, si_ShortDate);
    const auto it = std::find(ao.begin(), ao.end(), u"dd.MM.yyyy");
    ASSERT_NE(it, ao.end());
    // CB_SETCURSEL sends the parent no notification, so the page cannot know of it and the old
    // sample has to remain.
    SendDlgItemMessageW(h, si_ShortDate, CB_SETCURSEL, static_cast<WPARAM>(it - ao.begin()), 0);
    EXPECT_EQ(so_Text(h, si_ShortSample), u"2024-03-05");
    // Choosing from the list: CBN_CLOSEUP, the chosen item.
    EXPECT_TRUE(o_Driver.b_Choose(si_ShortDate, u"dd.MM.yyyy"));
    EXPECT_EQ(so_Text(h, si_ShortSample), u"05.03.2024");
    EXPECT_TRUE(o_Driver.b_Type(si_TimeStyle, "HH 'Uhr' mm"));
    // Text in single quotes is copied literally into the result: "HH 'Uhr' mm" at 14:30 gives "14
    // Uhr 30".
    EXPECT_EQ(so_Text(h, si_TimeSample), u"14 Uhr 30");
    EXPECT_TRUE(o_Driver.b_Type(si_Grouping, "'"));
    EXPECT_EQ(so_Text(h, si_NumberSample), u"123'456'789,00");
  });
  // Checked after the run, since the settings are stored by the OK that i_RunPage presses once the
  // script is done. The last choice wins over the typed "yyyy-MM-dd".
  EXPECT_EQ(m_po_Settings->o_ShortDate.o_GetText(), u"dd.MM.yyyy");
  EXPECT_EQ(m_po_Settings->o_TimeStyle.o_GetText(), u"HH 'Uhr' mm");
  EXPECT_EQ(m_po_Settings->c_GroupingSymbol, '\'');
}

TEST_F(SubstitutionPageTest, NumbersCheckBoxGreysTheSymbolsAndAnEmptySymbolIsKept)
{
  v_MakeTM();
  i_RunPage(m_po_TM.get(), [&](HWND h) {
    // The box starts checked, so the first click greys the group and the second brings it back.
    sv_Click(h, si_Numbers);
    for (const int i : {si_Grouping, si_Decimal, si_NumberSample})
      EXPECT_FALSE(sb_Enabled(h, i)) << i;
    sv_Click(h, si_Numbers);
    for (const int i : {si_Grouping, si_Decimal, si_NumberSample})
      EXPECT_TRUE(sb_Enabled(h, i)) << i;
    // The decimal symbol emptied, as Backspace in its field would leave it.
    sv_SetText(h, si_Decimal, u"");
    // Sent by hand, as the page recalculates its sample on this notification.
    sv_Notify(h, si_Decimal, CBN_EDITCHANGE);
    EXPECT_EQ(so_Text(h, si_NumberSample), u"-");
  });
  // An emptied field has no character to store, so the former ',' stays. The two clicks cancel
  // out, which leaves the flag at 1.
  EXPECT_EQ(m_po_Settings->c_DecimalSymbol, ',');
  EXPECT_EQ(m_po_Settings->i_LocalizeNumbers, 1);
}

// Stored formats are found by exact comparison; one the locale does not
// offer is listed first; OK without edits changes no key.
TEST_F(SubstitutionPageTest, StoredFormatsAreKeptExactlyAndOkWithoutEditsChangesNothing)
{
  v_MakeTM();
  struct st_Stored
  {
    const char16_t* qcuz_Short;
    char c_Grouping;
  };
  // The cases are a usual German format, one that differs from it only in the case of "mm", one
  // with slashes, and an empty one. The cast is needed because 0xA0 does not fit a signed char and
  // would be a narrowing error in braces.
  for (const st_Stored& so : {st_Stored{u"dd.MM.yy", '.'}, st_Stored{u"dd.mm.yy", '\''},
                              st_Stored{u"d/M/yyyy", static_cast<char>(0xA0)}, st_Stored{u"", '.'}})
  {
    const std::u16string o_Stored(so.qcuz_Short);
    SCOPED_TRACE(std::string(o_Stored.begin(), o_Stored.end()));
    m_po_Settings->o_ShortDate = so.qcuz_Short;
    m_po_Settings->c_GroupingSymbol = so.c_Grouping;
    // Taken after the case's values are set, so it holds what OK without edits must preserve.
    const auto ao_Before = ao_Settings();
    i_RunPage(m_po_TM.get(), [&](HWND h) {
      const std::vector<std::u16string> ao_Offered = sao_Formats(0x0407, CT_LocaleInfo::sn_DATE_SHORTDATE);
      const std::vector<std::u16string> ao_Shown = sao_Items(h, si_ShortDate);
      const bool b_Offered = std::find(ao_Offered.begin(), ao_Offered.end(), o_Stored) != ao_Offered.end();
      EXPECT_EQ(so_Text(h, si_ShortDate), o_Stored.empty() ? ao_Offered[0] : o_Stored);
      // The condition groups as (b_Offered || empty) ? first offered : stored. A format that is
      // offered keeps its place in the list, and an empty one adds no item.
      EXPECT_EQ(ao_Shown[0], b_Offered || o_Stored.empty() ? ao_Offered[0] : o_Stored);
      EXPECT_EQ(ao_Shown.size(), ao_Offered.size() + (b_Offered || o_Stored.empty() ? 0 : 1));
    });
    // With nothing stored the page shows the locale's first format instead, so an unchanged result
    // cannot be expected after OK.
    if (o_Stored.empty())
      continue;
    EXPECT_EQ(ao_Settings(), ao_Before);
  }
}

TEST_F(SubstitutionPageTest, JapaneseOffersTheEraCalendarAndEnglishOneCalendar)
{
  v_MakeTM(CT_Language::eo_Japanese, 1);
  // "gg" is the era in a date picture and "y" the year, so the sample depends on the calendar
  // chosen.
  m_po_Settings->o_LongDate = u"gg y";
  i_RunPage(m_po_TM.get(), [&](HWND h) {
    EXPECT_EQ(sao_Items(h, si_Calendar).size(), 2u);
    EXPECT_TRUE(sb_Enabled(h, si_Calendar));
    const std::u16string o_Gregorian = so_Text(h, si_LongSample);
    const CT_DialogDriver o_Driver(h);
    // Item 1 is the second calendar, the era one; the long date sample must change without the
    // format being touched.
    EXPECT_TRUE(o_Driver.b_Choose(si_Calendar, sao_Items(h, si_Calendar)[1]));
    const std::u16string o_Era = so_Text(h, si_LongSample);
    EXPECT_NE(o_Era, o_Gregorian);
    // 2024 lies in the Reiwa era, so its name has to appear in the sample.
    EXPECT_NE(o_Era.find(u"令和"), std::u16string::npos) << std::string(o_Era.begin(), o_Era.end());
  });
  // The second calendar is stored as 1.
  EXPECT_EQ(m_po_Settings->i_Calendar, 1);

  // No TM: the user's locale, English (United States).
  i_RunPage(nullptr, [&](HWND h) {
    EXPECT_EQ(sao_Items(h, si_Calendar).size(), 1u);
    EXPECT_FALSE(sb_Enabled(h, si_Calendar));
    // Item 0 is the stored "dd.MM.yy", which this locale does not offer; its own formats therefore
    // begin at item 1.
    EXPECT_EQ(sao_Items(h, si_ShortDate)[1], sao_Formats(0x0409, CT_LocaleInfo::sn_DATE_SHORTDATE)[0]);
  });
}

TEST_F(SubstitutionPageTest, ASymbolCodePage1252LacksIsOfferedAsNoBreakSpace)
{
  v_MakeTM(CT_Language::eo_French, CT_Language::eo_FrenchFrance);
  std::u16string o_Locale;
  // Asked of the system, because the French thousands separator may be a plain or a narrow
  // no-break space depending on its locale data.
  CT_LocaleInfo::sb_GetLocaleInfo(0x040C, CT_LocaleInfo::eo_STHOUSAND, o_Locale);
  i_RunPage(m_po_TM.get(), [&](HWND h) {
    const std::vector<std::u16string> ao = sao_Items(h, si_Grouping);
    // U+202F has no place in code page 1252, so U+00A0 is expected in its stead; other separators
    // are expected unchanged.
    const std::u16string o_Expected = o_Locale == u"\u00A0" || o_Locale == u"\u202F" ? u"\u00A0" : o_Locale;
    EXPECT_NE(std::find(ao.begin(), ao.end(), o_Expected), ao.end());
    const CT_DialogDriver o_Driver(h);
    EXPECT_TRUE(o_Driver.b_Choose(si_Grouping, u"\u00A0"));
  });
  // The setting is a single char, and 0xA0 is the no-break space in code page 1252. The cast makes
  // the comparison hold where char is signed.
  EXPECT_EQ(m_po_Settings->c_GroupingSymbol, static_cast<char>(0xA0));
}

// Each kind of substitution the TM does not perform greys its check box and
// controls; a performed kind follows its check box.
TEST_F(SubstitutionPageTest, GroupsFollowTheTMSwitchesAndTheCheckBoxes)
{
  v_MakeTM();
  // Ties a bit of the TM's setup to a check box, one control of its group and the option behind
  // the box. A control of 0 and a null flag mean that the group has none to test.
  struct st_Group
  {
    unsigned n_Switch;
    int i_Check;
    int i_Control;
    int CT_TMOptions::*pi_Flag;
  };
  const st_Group aso_Groups[] = {
    {4, si_Dates, si_ShortDate, &CT_TMOptions::i_LocalizeDates},
    {8, si_Times, si_TimeStyle, &CT_TMOptions::i_LocalizeTimes},
    {1, si_Numbers, si_Decimal, &CT_TMOptions::i_LocalizeNumbers},
    {16, si_Measurements, si_Measurement, &CT_TMOptions::i_LocalizeMeasurements},
    {32, si_Names, 0, nullptr},
  };
  // No switch, five single ones and the full set, each with the options off and on: fourteen runs.
  // A single switch shows that it doesn't open another group.
  for (const unsigned n_Switches : {0u, 4u, 8u, 1u, 16u, 32u, 0x7Fu})
    for (const int i_Flag : {0, 1})
    {
      SCOPED_TRACE(testing::Message() << "switches " << n_Switches << " flags " << i_Flag);
      m_po_TM->pso_GetSetup()->n_Placeables = n_Switches;
      for (const st_Group& so : aso_Groups)
        if (so.pi_Flag != nullptr)
          m_po_Settings.get()->*so.pi_Flag = i_Flag;
      i_RunPage(
        m_po_TM.get(),
        [&](HWND h) {
          for (const st_Group& so : aso_Groups)
          {
            const bool b_Performed = (n_Switches & so.n_Switch) != 0;
            // The box depends on the TM's switch alone, not on whether it is checked.
            EXPECT_EQ(sb_Enabled(h, so.i_Check), b_Performed) << so.i_Check;
            if (so.i_Control != 0)
            {
              // The control needs both. With switches 4 and flags 0 the dates box can be clicked,
              // yet the short date stays greyed.
              EXPECT_EQ(sb_Enabled(h, so.i_Control), b_Performed && i_Flag != 0) << so.i_Control;
            }
          }
        },
        false);
    }

  struct st_Others
  {
    unsigned n_Switches;
    const char16_t* qcuz_Text;
  };
  // Bits 2 and 64 have no group of their own and are named in one line of text. 66 is both
  // together, joined by a comma; 0 gives "None".
  for (const st_Others& so :
       {st_Others{0, u"Other Substitutions: None"}, st_Others{2, u"Other Substitutions: Acronyms"},
        st_Others{64, u"Other Substitutions: Variable Lists"},
        st_Others{66, u"Other Substitutions: Acronyms, Variable Lists"}})
  {
    m_po_TM->pso_GetSetup()->n_Placeables = so.n_Switches;
    i_RunPage(
      m_po_TM.get(), [&](HWND h) { EXPECT_EQ(so_Text(h, si_Others), so.qcuz_Text); }, false);
  }
}
}  // namespace
