/*
 * Lets the user choose how dates, times, numbers, measurements and names are localised, with
 * samples that follow the choice. OnInitDialog first settles the locale and the TM's switches,
 * since the format lists, symbols, samples and greying rest on them. Commands then either redraw a
 * sample from the combo that changed or grey a group by its check box. The settings stay untouched
 * until OnOK, which reads the controls, except for the calendar, whose choice is kept in a member.
 */
#include "Dialogs/SheetTMOptionsPages.h"

#include "GUI/Shell/LVSettings.h"

#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Strings/StringTools.h"
#include "Platform/Basis/Text/CodePage.h"
#include "Platform/Basis/Time/Calendar.h"
#include "Platform/Basis/Time/Time.h"
#include "Platform/Win32/Controls/Controls.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <initializer_list>

namespace
{
// Controls: a check box per kind, the combos with their labels and samples.
constexpr int si_Dates = 1101, si_Calendar = 1054, si_CalendarLabel = 1057;
constexpr int si_ShortDate = 1066, si_ShortDateLabel = 1058, si_ShortDateSample = 1061;
constexpr int si_LongDate = 1067, si_LongDateLabel = 1059, si_LongDateSample = 1068;
constexpr int si_Times = 1098, si_TimeStyle = 1071, si_TimeStyleLabel = 1064, si_TimeSample = 1072;
constexpr int si_Numbers = 1093, si_Grouping = 1075, si_GroupingLabel = 1074;
constexpr int si_Decimal = 1078, si_DecimalLabel = 1077, si_NumberSample = 1076;
constexpr int si_Measurements = 1243, si_MeasurementSystem = 1081, si_MeasurementLabel = 1080;
constexpr int si_Names = 1103, si_Others = 1069;

// The TM's substitution switches.
constexpr unsigned sn_SwitchNumbers = 1, sn_SwitchAcronyms = 2, sn_SwitchDates = 4, sn_SwitchTimes = 8,
                   sn_SwitchMeasurements = 16, sn_SwitchNames = 32, sn_SwitchVariableLists = 64;
constexpr unsigned sn_Metric = 4196, sn_US = 4197;
constexpr unsigned sn_OtherSubstitutions = 6074, sn_Acronyms = 6072, sn_VariableLists = 6073;

// Pictures are kept to this many characters, symbols to one.
constexpr unsigned sn_MaxPicture = 63;
// The number the sample shows, in hundredths: 123456789.00.
constexpr int64_t si_SampleNumber = 12345678900;
// The code page of the stored symbols, and the byte written for a symbol
// that page lacks: the no-break space, which the word processor writes.
constexpr uint32_t sn_SymbolCodePage = 1252;
constexpr char sc_NoBreakSpace = static_cast<char>(0xA0);

// Cuts at UTF-16 units and leaves shorter text as it is. CB_LIMITTEXT restricts typing but not an
// item taken from the list, so OnOK needs this cut as well.
std::u16string so_Cut(std::u16string o, size_t n_Max)
{
  if (o.size() > n_Max)
    o.resize(n_Max);
  return o;
}
}  // namespace

CT_PageTMOptionsSubstitutions::CT_PageTMOptionsSubstitutions() : CT_PageTMOptions(sn_Template) {}

// Decodes one byte; a conversion that yields nothing gives 0, which v_FillSymbol takes as no
// symbol.
char16_t CT_PageTMOptionsSubstitutions::su_SymbolCharacter(char c_Stored)
{
  std::u16string o;
  CT_CodePage::sb_ToUnicode(sn_SymbolCodePage, &c_Stored, 1, o);
  return o.empty() ? u'\0' : o[0];
}

// Converts the first UTF-16 unit and ignores the rest, as the setting has room for one byte. A
// comma gives 0x2C; a conversion that used a default character, or gave anything but one byte,
// ends as the no-break space.
char CT_PageTMOptionsSubstitutions::sc_SymbolByte(const std::u16string& o_Text)
{
  if (o_Text.empty())
    return '\0';
  std::string o_Bytes;
  bool b_Default = false;
  CT_CodePage::sb_FromUnicode(sn_SymbolCodePage, o_Text.data(), 1, o_Bytes, &b_Default);
  if (b_Default || o_Bytes.size() != 1)
    return sc_NoBreakSpace;
  return o_Bytes[0];
}

BOOL CT_PageTMOptionsSubstitutions::OnInitDialog()
{
  CT_PageTMOptions::OnInitDialog();
  const CT_LV_Settings& ro = *m_pco_Settings;
  for (const int i : {si_ShortDate, si_LongDate, si_TimeStyle})
    n_Send(i, CB_LIMITTEXT, sn_MaxPicture, 0);
  for (const int i : {si_Grouping, si_Decimal})
    n_Send(i, CB_LIMITTEXT, 1, 0);
  v_Check(si_Dates, ro.i_LocalizeDates != 0);
  v_Check(si_Times, ro.i_LocalizeTimes != 0);
  v_Check(si_Numbers, ro.i_LocalizeNumbers != 0);
  v_Check(si_Measurements, ro.i_LocalizeMeasurements != 0);
  v_Check(si_Names, ro.i_LocalizeNames != 0);

  // The locale and what the TM substitutes; without a TM nothing is greyed.
  m_n_Switches = ~0u;
  // The user's locale is the fallback and is replaced below by the TM's target language. The
  // switches are a bit mask: with 5, that is 1 + 4, the boxes for numbers and dates stay enabled
  // and the other kinds are greyed.
  m_n_Locale = CT_LocaleInfo::sn_GetUserDefaultLangID();
  if (m_pco_TM != nullptr)
  {
    const st_TMLanguage* pcso = m_pco_TM->pcso_GetCurrentTarget();
    m_n_Locale = CT_Language::sn_MakeLanguageID(pcso->n_Primary, pcso->n_Sub);
    m_n_Switches = m_pco_TM->pso_GetSetup()->n_Placeables;
    v_Enable(si_Dates, (m_n_Switches & sn_SwitchDates) != 0);
    v_Enable(si_Times, (m_n_Switches & sn_SwitchTimes) != 0);
    v_Enable(si_Numbers, (m_n_Switches & sn_SwitchNumbers) != 0);
    v_Enable(si_Measurements, (m_n_Switches & sn_SwitchMeasurements) != 0);
    v_Enable(si_Names, (m_n_Switches & sn_SwitchNames) != 0);
    // These kinds have no check box here and are just named in a text: 6074, a blank and the name
    // of the kind. With both, a comma follows the acronyms, then a blank and the variable lists.
    if ((m_n_Switches & (sn_SwitchAcronyms | sn_SwitchVariableLists)) != 0)
    {
      std::u16string o = so_LoadOptionsText(sn_OtherSubstitutions);
      if ((m_n_Switches & sn_SwitchAcronyms) != 0)
        o.append(1, u' ').append(so_LoadOptionsText(sn_Acronyms));
      if ((m_n_Switches & sn_SwitchAcronyms) != 0 && (m_n_Switches & sn_SwitchVariableLists) != 0)
        o += u",";
      if ((m_n_Switches & sn_SwitchVariableLists) != 0)
        o.append(1, u' ').append(so_LoadOptionsText(sn_VariableLists));
      v_SetText(si_Others, o);
    }
  }

  std::vector<std::u16string> ao;
  CT_LocaleInfo::sb_EnumDateFormats(m_n_Locale, CT_LocaleInfo::sn_DATE_SHORTDATE, ao);
  v_FillFormats(si_ShortDate, ao, std::u16string(ro.o_ShortDate.o_GetText()));
  CT_LocaleInfo::sb_EnumDateFormats(m_n_Locale, CT_LocaleInfo::sn_DATE_LONGDATE, ao);
  v_FillFormats(si_LongDate, ao, std::u16string(ro.o_LongDate.o_GetText()));
  CT_LocaleInfo::sb_EnumTimeFormats(m_n_Locale, ao);
  v_FillFormats(si_TimeStyle, ao, std::u16string(ro.o_TimeStyle.o_GetText()));

  // Calendars: the locale's, and its alternate one when it has one.
  n_Send(si_Calendar, CB_RESETCONTENT, 0, 0);
  CT_UString o_Name;
  CT_Calendar::sb_GetCalendarName(m_n_Locale, &o_Name);
  n_Send(si_Calendar, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o_Name.qcuz_GetString()));
  m_b_TwoCalendars = CT_Calendar::sb_GetAlternateCalendarName(m_n_Locale, &o_Name);
  // Keeps a stored alternate calendar as 1 even when this locale has a single calendar and the
  // combo shows index 0. OnOK writes the member and not the combo's index, so the choice is not
  // lost by opening the page for such a language.
  m_n_Calendar = ro.i_Calendar != 0 ? 1 : 0;
  if (m_b_TwoCalendars)
  {
    n_Send(si_Calendar, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o_Name.qcuz_GetString()));
    n_Send(si_Calendar, CB_SETCURSEL, m_n_Calendar, 0);
  }
  else
    n_Send(si_Calendar, CB_SETCURSEL, 0, 0);

  std::u16string o_Symbol;
  CT_LocaleInfo::sb_GetLocaleInfo(m_n_Locale, CT_LocaleInfo::eo_STHOUSAND, o_Symbol);
  // The trip through the stored byte and back offers the locale's symbol in the form that OK can
  // store. A symbol that the code page lacks is thus listed as the no-break space, and an empty
  // one becomes 0 and is left out.
  v_FillSymbol(si_Grouping, su_SymbolCharacter(sc_SymbolByte(o_Symbol)), ro.c_GroupingSymbol);
  CT_LocaleInfo::sb_GetLocaleInfo(m_n_Locale, CT_LocaleInfo::eo_SDECIMAL, o_Symbol);
  v_FillSymbol(si_Decimal, su_SymbolCharacter(sc_SymbolByte(o_Symbol)), ro.c_DecimalSymbol);

  n_Send(si_MeasurementSystem, CB_RESETCONTENT, 0, 0);
  // The order counts, because the setting is the index in this list: 0 for sn_Metric, 1 for sn_US.
  for (const unsigned n : {sn_Metric, sn_US})
  {
    const std::u16string o = so_LoadOptionsText(n);
    n_Send(si_MeasurementSystem, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o.c_str()));
  }
  n_Send(si_MeasurementSystem, CB_SETCURSEL, ro.i_MeasurementSystem != 0 ? 1 : 0, 0);

  v_DateSample(si_ShortDate, si_ShortDateSample, false);
  v_DateSample(si_LongDate, si_LongDateSample, false);
  v_TimeSample(false);
  // 0 is neither combo's id, so both symbols are read from the edit texts.
  v_NumberSample(0, false);
  // Must follow the v_Enable calls and the calendar search above, as it reads the enabled state of
  // the check boxes and m_b_TwoCalendars.
  v_EnableGroups();
  return TRUE;
}

void CT_PageTMOptionsSubstitutions::v_FillFormats(int i_Combo, const std::vector<std::u16string>& ao_Offered,
                                                  const std::u16string& o_Stored)
{
  n_Send(i_Combo, CB_RESETCONTENT, 0, 0);
  for (const std::u16string& o : ao_Offered)
    n_Send(i_Combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o.c_str()));
  // The selected first format becomes the combo's text, so OK stores it in place of the empty
  // setting.
  if (o_Stored.empty())
  {
    n_Send(i_Combo, CB_SETCURSEL, 0, 0);
    return;
  }
  // The combo box's own searches ignore case and take prefixes, so that
  // "dd.mm.yy" (minutes) would select "dd.MM.yy": compare whole texts here.
  const auto it = std::find(ao_Offered.begin(), ao_Offered.end(), o_Stored);
  // The place in the vector serves as the combo index, which holds as long as the combo lists the
  // items in the order they were added.
  WPARAM n_Index = static_cast<WPARAM>(it - ao_Offered.begin());
  if (it == ao_Offered.end())
  {
    // CB_INSERTSTRING puts the text at the given index without sorting. With two formats offered
    // and a third stored, the list has three entries and the stored one is at 0.
    n_Send(i_Combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(o_Stored.c_str()));
    n_Index = 0;
  }
  n_Send(i_Combo, CB_SETCURSEL, n_Index, 0);
}

// Offers the locale's symbol first, then comma and point unless the locale's symbol is that very
// one. For a locale with a point the list is point, comma; for one with a no-break space it has
// all three. A stored symbol outside the list, such as a semicolon, is put in front and selected,
// so that OK does not change it.
void CT_PageTMOptionsSubstitutions::v_FillSymbol(int i_Combo, char16_t u_Locale, char c_Stored)
{
  n_Send(i_Combo, CB_RESETCONTENT, 0, 0);
  std::vector<std::u16string> ao;
  if (u_Locale != u'\0')
    ao.emplace_back(1, u_Locale);
  for (const char16_t u : {u',', u'.'})
    if (u_Locale != u)
      ao.emplace_back(1, u);
  for (const std::u16string& o : ao)
    n_Send(i_Combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o.c_str()));
  // A stored 0 is no symbol: the combo stays empty and OK keeps it.
  if (c_Stored == '\0')
    return;
  const std::u16string o_Stored(1, su_SymbolCharacter(c_Stored));
  const auto it = std::find(ao.begin(), ao.end(), o_Stored);
  WPARAM n_Index = static_cast<WPARAM>(it - ao.begin());
  if (it == ao.end())
  {
    n_Send(i_Combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(o_Stored.c_str()));
    n_Index = 0;
  }
  n_Send(i_Combo, CB_SETCURSEL, n_Index, 0);
}

// When a list closes, the edit part may still show the previous text, so the selected item is read
// from the list instead. If nothing is selected or the item's length cannot be had, the edit text
// is used.
std::u16string CT_PageTMOptionsSubstitutions::o_ComboText(int i_Combo, bool b_Chosen) const
{
  const LRESULT i_Selected = n_Send(i_Combo, CB_GETCURSEL, 0, 0);
  if (!b_Chosen || i_Selected == CB_ERR)
    return o_Text(i_Combo);
  const LRESULT i_Length = n_Send(i_Combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i_Selected), 0);
  if (i_Length == CB_ERR)
    return o_Text(i_Combo);
  // One unit more than the length, since CB_GETLBTEXT also writes a terminating null; the resize
  // below takes it off again.
  std::u16string o(static_cast<size_t>(i_Length) + 1, u'\0');
  n_Send(i_Combo, CB_GETLBTEXT, static_cast<WPARAM>(i_Selected), reinterpret_cast<LPARAM>(o.data()));
  o.resize(static_cast<size_t>(i_Length));
  return o;
}

// Formats with the combo's present text and not the stored picture, so the sample follows typing.
// The calendar comes from m_n_Calendar, which must be up to date before the call.
void CT_PageTMOptionsSubstitutions::v_DateSample(int i_Combo, int i_Sample, bool b_Chosen)
{
  const CT_UString o_Picture(o_ComboText(i_Combo, b_Chosen));
  CT_UString o_Out;
  CT_Time().v_GetDate(&o_Out, &o_Picture, m_n_Locale, m_n_Calendar != 0 ? CT_Time::sn_DATE_USE_ALT_CALENDAR : 0);
  v_SetText(i_Sample, o_Out.o_GetText());
}

void CT_PageTMOptionsSubstitutions::v_TimeSample(bool b_Chosen)
{
  const CT_UString o_Picture(o_ComboText(si_TimeStyle, b_Chosen));
  CT_UString o_Out;
  CT_Time().v_GetTime(&o_Out, &o_Picture, m_n_Locale);
  v_SetText(si_TimeSample, o_Out.o_GetText());
}

// Needs both symbols although one notification concerns one combo. i_Changed names that combo: if
// the grouping list has closed, its symbol is taken from the list and the decimal symbol from its
// edit text.
void CT_PageTMOptionsSubstitutions::v_NumberSample(int i_Changed, bool b_Chosen)
{
  const std::u16string o_Grouping = o_ComboText(si_Grouping, b_Chosen && i_Changed == si_Grouping);
  const std::u16string o_Decimal = o_ComboText(si_Decimal, b_Chosen && i_Changed == si_Decimal);
  // An empty symbol would end the number in the document: no sample.
  if (o_Grouping.empty() || o_Decimal.empty())
  {
    v_SetText(si_NumberSample, u"-");
    return;
  }
  CT_UString o_Out;
  CT_StringTools::sv_FormatNumber(&o_Out, si_SampleNumber, 0, CT_StringTools::en_TwoDecimals, o_Grouping[0],
                                  o_Decimal[0]);
  v_SetText(si_NumberSample, o_Out.o_GetText());
}

// Greys the controls that belong to a check box. The box must be both checked and enabled: a kind
// that the TM does not substitute may keep its check from the settings, but its group is greyed
// all the same. Names have no dependent controls and so do not appear here.
void CT_PageTMOptionsSubstitutions::v_EnableGroups()
{
  const auto pf_On = [&](int i_Check) {
    return b_Checked(i_Check) && ::IsWindowEnabled(::GetDlgItem(m_h_Dialog, i_Check)) != 0;
  };
  const bool b_Dates = pf_On(si_Dates);
  // With a single calendar there is nothing to choose, so the combo stays greyed even when dates
  // are on.
  v_Enable(si_Calendar, b_Dates && m_b_TwoCalendars);
  for (const int i : {si_CalendarLabel, si_ShortDate, si_ShortDateLabel, si_ShortDateSample, si_LongDate,
                      si_LongDateLabel, si_LongDateSample})
    v_Enable(i, b_Dates);
  const bool b_Times = pf_On(si_Times);
  for (const int i : {si_TimeStyle, si_TimeStyleLabel, si_TimeSample})
    v_Enable(i, b_Times);
  const bool b_Numbers = pf_On(si_Numbers);
  for (const int i : {si_Grouping, si_GroupingLabel, si_Decimal, si_DecimalLabel, si_NumberSample})
    v_Enable(i, b_Numbers);
  const bool b_Measurements = pf_On(si_Measurements);
  for (const int i : {si_MeasurementSystem, si_MeasurementLabel})
    v_Enable(i, b_Measurements);
}

// A closed list and a typed text both redraw a sample, and b_Chosen tells o_ComboText which of the
// two to read. Other notifications of the controls listed here return 0 without reaching the page
// base; controls not listed go to it.
int CT_PageTMOptionsSubstitutions::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  const int i_Id = static_cast<int>(n_Id);
  const bool b_Chosen = n_NotifyCode == CBN_CLOSEUP;
  const bool b_Text = b_Chosen || n_NotifyCode == CBN_EDITCHANGE;
  switch (i_Id)
  {
  case si_Dates:
  case si_Times:
  case si_Numbers:
  case si_Measurements:
    if (n_NotifyCode != BN_CLICKED)
      return 0;
    v_EnableGroups();
    return 1;
  case si_ShortDate:
  case si_LongDate:
    if (!b_Text)
      return 0;
    v_DateSample(i_Id, i_Id == si_ShortDate ? si_ShortDateSample : si_LongDateSample, b_Chosen);
    return 1;
  case si_TimeStyle:
    if (!b_Text)
      return 0;
    v_TimeSample(b_Chosen);
    return 1;
  case si_Grouping:
  case si_Decimal:
    if (!b_Text)
      return 0;
    v_NumberSample(i_Id, b_Chosen);
    return 1;
  case si_Calendar:
    if (!b_Chosen)
      return 0;
    {
      const LRESULT i = n_Send(si_Calendar, CB_GETCURSEL, 0, 0);
      // The index is the value itself, 0 for the locale's calendar and 1 for the alternate. It is
      // set before the samples are redrawn, because v_DateSample reads it.
      m_n_Calendar = i == CB_ERR ? 0 : static_cast<unsigned>(i);
    }
    // false, as the list that closed was the calendar's and the date combos' edit texts are
    // current.
    v_DateSample(si_ShortDate, si_ShortDateSample, false);
    v_DateSample(si_LongDate, si_LongDateSample, false);
    return 1;
  default:
    return CT_PageTMOptions::vb_Command(n_Id, n_NotifyCode, h_Control);
  }
}

// Stores greyed groups too, so a kind that this TM does not substitute keeps its check and formats
// for the next one.
void CT_PageTMOptionsSubstitutions::OnOK()
{
  CT_LV_Settings& ro = *m_pco_Settings;
  ro.i_LocalizeDates = b_Checked(si_Dates) ? 1 : 0;
  ro.i_LocalizeTimes = b_Checked(si_Times) ? 1 : 0;
  ro.i_LocalizeNumbers = b_Checked(si_Numbers) ? 1 : 0;
  ro.i_LocalizeMeasurements = b_Checked(si_Measurements) ? 1 : 0;
  ro.i_LocalizeNames = b_Checked(si_Names) ? 1 : 0;
  ro.i_Calendar = static_cast<int>(m_n_Calendar);
  ro.o_ShortDate = CT_UString(so_Cut(o_Text(si_ShortDate), sn_MaxPicture));
  ro.o_LongDate = CT_UString(so_Cut(o_Text(si_LongDate), sn_MaxPicture));
  ro.o_TimeStyle = CT_UString(so_Cut(o_Text(si_TimeStyle), sn_MaxPicture));
  // An emptied symbol combo keeps the stored symbol.
  if (const char c = sc_SymbolByte(o_Text(si_Grouping)); c != '\0')
    ro.c_GroupingSymbol = c;
  if (const char c = sc_SymbolByte(o_Text(si_Decimal)); c != '\0')
    ro.c_DecimalSymbol = c;
  // With no selection the stored system stays; a CB_ERR must not get into the setting.
  if (const LRESULT i = n_Send(si_MeasurementSystem, CB_GETCURSEL, 0, 0); i != CB_ERR)
    ro.i_MeasurementSystem = static_cast<int>(i);
  CT_PageTMOptions::OnOK();
}
