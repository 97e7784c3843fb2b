/*
 * Converts between a day counted from 1970-01-01 and its date in a calendar, and supplies calendar
 * names, eras and month names. sb_FromDays and sb_ToDays choose the path by calendar id: Hijri
 * uses integer formulas, Hebrew opens an ICU calendar for the conversion, and the rest go through
 * the Gregorian date and change only the year. For Hebrew dates and era years, sb_ToDays also
 * converts its result back and compares, which rejects dates that do not exist. Which calendar a
 * locale uses comes from the locale tables. The only shared data is constant, so calls need no
 * order.
 */
#include "Platform/Basis/Time/Calendar.h"

#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Strings/String.h"

#include <unicode/ucal.h>

#include <iterator>
#include <memory>

namespace
{
using T = CT_LocaleInfo;

// First days of the Japanese eras, in the order of the tables' era strings.
struct st_EraStart
{
  int i_Year, i_Month, i_Day;
};
// The index is st_Date::i_Era, so entries must match the order of the era strings. sb_FromDays
// also relies on ascending start days.
constexpr st_EraStart sao_JapaneseEras[] = {
  {1868, 1, 1}, {1912, 7, 30}, {1926, 12, 25}, {1989, 1, 8}, {2019, 5, 1},
};
constexpr int si_TaiwanBase = 1911;  // year 1 of the Taiwan calendar is 1912
// Added to the Gregorian year: 2024 is 4357 here and 2567 with the Thai offset below.
constexpr int si_KoreaOffset = 2333;
constexpr int si_ThaiOffset = 543;

// ---- Tabular Hijri: day 0 of the count is 1 Muharram 1 (16 July 622, Julian).
constexpr int64_t si_HijriEpoch = -492148;  // that day counted from 1970-01-01

bool sb_HijriLeap(int i_Year)
{
  // Picks 11 years in each 30. Year 2 gives 36 % 30 = 6 and is leap; year 1 gives 25 and is not.
  return (14 + 11 * i_Year) % 30 < 11;
}

int64_t si_HijriToDays(int i_Year, int i_Month, int i_Day)
{
  // Adds whole years of 354 days, the leap days of earlier years, and the days of earlier months.
  // For year 3 the second term is 36 / 30 = 1, the leap day of year 2. The month term gives 0, 30,
  // 59, 89, which matches months of 30 and 29 days in turn.
  return si_HijriEpoch + int64_t{i_Year - 1} * 354 + (3 + 11 * int64_t{i_Year}) / 30 + (59 * (i_Month - 1) + 1) / 2 +
         (i_Day - 1);
}

int si_HijriMonthLength(int i_Year, int i_Month)
{
  // The leap day is the 30th of month 12, so no other month start depends on the leap rule.
  if (i_Month == 12)
    return sb_HijriLeap(i_Year) ? 30 : 29;
  return i_Month % 2 == 1 ? 30 : 29;
}

void sv_HijriFromDays(int64_t i_Days, CT_Calendar::st_Date* pso)
{
  const int64_t i_Count = i_Days - si_HijriEpoch;
  // An estimate from the mean year of 10631 / 30 days. The two loops below then settle it against
  // the exact year starts.
  int i_Year = static_cast<int>((30 * i_Count + 10646) / 10631);
  while (si_HijriToDays(i_Year, 1, 1) > i_Days)
    --i_Year;
  while (si_HijriToDays(i_Year + 1, 1, 1) <= i_Days)
    ++i_Year;
  int i_Month = 1;
  // Stopping at 12 keeps a leap day in the last month instead of opening a 13th.
  while (i_Month < 12 && si_HijriToDays(i_Year, i_Month + 1, 1) <= i_Days)
    ++i_Month;
  pso->i_Year = i_Year;
  pso->i_Month = i_Month;
  pso->i_Day = static_cast<int>(i_Days - si_HijriToDays(i_Year, i_Month, 1)) + 1;
  pso->i_Era = 0;
}

// ---- Hebrew through ICU. ICU numbers the months 0..12 with Adar I (5)
// only in leap years; ours run through the year.
bool sb_HebrewLeap(int i_Year)
{
  // Picks 7 years in each 19: for 5784, 40489 % 19 is 0, so it is leap.
  return (7 * i_Year + 1) % 19 < 7;
}

struct st_CalendarCloser
{
  void operator()(UCalendar* p) const { ucal_close(p); }
};
using up_Calendar = std::unique_ptr<UCalendar, st_CalendarCloser>;

up_Calendar so_OpenHebrew()
{
  UErrorCode e = U_ZERO_ERROR;
  // UTC keeps the local time zone from moving a day count to a neighbouring date.
  up_Calendar o(ucal_open(u"UTC", -1, "he@calendar=hebrew", UCAL_DEFAULT, &e));
  return U_SUCCESS(e) ? std::move(o) : up_Calendar();
}

bool sb_HebrewFromDays(int64_t i_Days, CT_Calendar::st_Date* pso)
{
  up_Calendar o = so_OpenHebrew();
  if (!o)
    return false;
  UErrorCode e = U_ZERO_ERROR;
  ucal_setMillis(o.get(), static_cast<UDate>(i_Days) * 86400000.0, &e);
  const int i_Year = ucal_get(o.get(), UCAL_YEAR, &e);
  const int i_IcuMonth = ucal_get(o.get(), UCAL_MONTH, &e);
  const int i_Day = ucal_get(o.get(), UCAL_DATE, &e);
  if (U_FAILURE(e))
    return false;
  pso->i_Year = i_Year;
  // A common year skips ICU month 5, so from there on ICU's number already equals ours. Nisan is
  // ICU month 7: 7 in a common year, 8 in a leap year.
  pso->i_Month = sb_HebrewLeap(i_Year) || i_IcuMonth < 5 ? i_IcuMonth + 1 : i_IcuMonth;
  pso->i_Day = i_Day;
  pso->i_Era = 0;
  return true;
}

bool sb_HebrewToDays(const CT_Calendar::st_Date& o_Date, int64_t* pi_Days)
{
  const bool b_Leap = sb_HebrewLeap(o_Date.i_Year);
  // Day 30 passes here for every month; the check back below rejects it where the month has only
  // 29 days.
  if (o_Date.i_Month < 1 || o_Date.i_Month > (b_Leap ? 13 : 12) || o_Date.i_Day < 1 || o_Date.i_Day > 30)
    return false;
  up_Calendar o = so_OpenHebrew();
  if (!o)
    return false;
  UErrorCode e = U_ZERO_ERROR;
  // Clears the time of day left by opening the calendar, so the result is midnight and divides
  // evenly into days.
  ucal_clear(o.get());
  ucal_set(o.get(), UCAL_YEAR, o_Date.i_Year);
  // The inverse of the mapping in sb_HebrewFromDays: month 6 of a common year must skip ICU's 5
  // and stay 6.
  ucal_set(o.get(), UCAL_MONTH, b_Leap || o_Date.i_Month <= 5 ? o_Date.i_Month - 1 : o_Date.i_Month);
  ucal_set(o.get(), UCAL_DATE, o_Date.i_Day);
  const UDate d_Ms = ucal_getMillis(o.get(), &e);
  if (U_FAILURE(e))
    return false;
  const int64_t i_Days = static_cast<int64_t>(d_Ms / 86400000.0);
  // ICU rolls a 30th of a 29-day month into the next month: check back.
  CT_Calendar::st_Date o_Back;
  if (!sb_HebrewFromDays(i_Days, &o_Back) || o_Back.i_Month != o_Date.i_Month || o_Back.i_Day != o_Date.i_Day)
    return false;
  *pi_Days = i_Days;
  return true;
}

// The Latin names and saai_HebrewMonths below use the same index, so all three must change
// together.
constexpr const char16_t* saqcuz_HebrewNames[] = {
  u"\u05EA\u05E9\u05E8\u05D9",
  u"\u05D7\u05E9\u05D5\u05DF",
  u"\u05DB\u05E1\u05DC\u05D5",
  u"\u05D8\u05D1\u05EA",
  u"\u05E9\u05D1\u05D8",
  u"\u05D0\u05D3\u05E8 \u05D0",
  u"\u05D0\u05D3\u05E8 \u05D1",
  u"\u05D0\u05D3\u05E8",
  u"\u05E0\u05D9\u05E1\u05DF",
  u"\u05D0\u05D9\u05D9\u05E8",
  u"\u05E1\u05D9\u05D5\u05DF",
  u"\u05EA\u05DE\u05D5\u05D6",
  u"\u05D0\u05D1",
  u"\u05D0\u05DC\u05D5\u05DC",
};
constexpr const char16_t* saqcuz_HebrewLatinNames[] = {
  u"Tishri", u"Heshvan", u"Kislev", u"Tevet", u"Shevat", u"Adar I", u"Adar II",
  u"Adar",   u"Nisan",   u"Iyar",   u"Sivan", u"Tammuz", u"Av",     u"Elul",
};
// Leap-year month and common-year month of each name above.
constexpr int saai_HebrewMonths[14][2] = {
  {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 0}, {7, 0}, {0, 6}, {8, 7}, {9, 8}, {10, 9}, {11, 10}, {12, 11}, {13, 12},
};

// Month structure: the calendars that share Gregorian months, Hijri, Hebrew.
int si_MonthKind(unsigned n_Calendar)
{
  // An unknown id, or 0 for no calendar, also counts as the Gregorian kind; callers that care must
  // test for it.
  return n_Calendar == CT_Calendar::eo_Hijri ? 1 : n_Calendar == CT_Calendar::eo_Hebrew ? 2 : 0;
}

unsigned sn_ReadNumber(unsigned n_Locale, T::et_Type eo_Type)
{
  unsigned n = 0;
  return T::sb_GetLocaleInfo(n_Locale, eo_Type, &n) ? n : 0;
}

// The primary language of a locale (defaults resolved); 0 when unknown.
unsigned sn_PrimaryOf(unsigned n_Locale)
{
  std::u16string o_Id;
  if (!T::sb_GetLocaleInfo(n_Locale, T::eo_ILANGUAGE, o_Id))
    return 0;
  unsigned n = 0;
  // Reads the id as hexadecimal text: "0409" gives 0x0409, whose low ten bits, the primary
  // language, are 9.
  for (const char16_t u : o_Id)
    n = n * 16 + static_cast<unsigned>(u <= u'9' ? u - u'0' : (u | 0x20) - u'a' + 10);
  return n & 0x3FFu;
}

// A locale whose tables name the months of the calendar kind: the locale
// itself when its main calendar has that kind, else the first locale of the
// same language that does; the locale itself when there is none.
unsigned sn_NamesLocale(unsigned n_Locale, unsigned n_Calendar)
{
  const int i_Kind = si_MonthKind(n_Calendar);
  if (si_MonthKind(CT_Calendar::sn_GetCalendar(n_Locale)) == i_Kind)
    return n_Locale;
  const unsigned n_Primary = sn_PrimaryOf(n_Locale);
  // A calendar of 0 must be excluded by itself, since si_MonthKind would take it for Gregorian
  // months.
  for (const unsigned n_Other : T::sao_GetLocales())
    if ((n_Other & 0x3FFu) == n_Primary && CT_Calendar::sn_GetCalendar(n_Other) != 0 &&
        si_MonthKind(CT_Calendar::sn_GetCalendar(n_Other)) == i_Kind)
      return n_Other;
  return n_Locale;
}
}  // namespace

unsigned CT_Calendar::sn_GetCalendar(unsigned n_Locale)
{
  return sn_ReadNumber(n_Locale, T::eo_ICALENDARTYPE);
}

unsigned CT_Calendar::sn_GetAlternateCalendar(unsigned n_Locale)
{
  const unsigned n_Alternate = sn_ReadNumber(n_Locale, T::eo_IOPTIONALCALENDAR);
  return n_Alternate == sn_GetCalendar(n_Locale) ? 0 : n_Alternate;
}

unsigned CT_Calendar::sn_Resolve(unsigned n_Locale, bool b_Alternate)
{
  const unsigned n_Alternate = b_Alternate ? sn_GetAlternateCalendar(n_Locale) : 0;
  return n_Alternate != 0 ? n_Alternate : sn_GetCalendar(n_Locale);
}

const char* CT_Calendar::sqccz_GetName(unsigned n_Calendar)
{
  // Indexed by calendar id. The null at 0 makes "no calendar" answer like an unknown id.
  static constexpr const char* saqccz_Names[] = {
    nullptr,
    "Gregorian Calendar",
    "Gregorian Calendar (U.S. English)",
    "Japanese Emperor Era Calendar",
    "Taiwan Calendar",
    "Korean Tangun Era Calendar",
    "Hijri Calendar",
    "Thai Buddhist Calendar",
    "Hebrew Calendar",
  };
  return n_Calendar < std::size(saqccz_Names) ? saqccz_Names[n_Calendar] : nullptr;
}

namespace
{
bool sb_WriteName(const char* qccz_Name, CT_String* pco_Out)
{
  // The answer depends on the name alone, so a null pco_Out just asks whether there is one.
  if (pco_Out != nullptr)
    pco_Out->v_Set(qccz_Name, CT_String::sn_ToEnd, 1252);
  return qccz_Name != nullptr;
}
}  // namespace

bool CT_Calendar::sb_GetCalendarName(unsigned n_Locale, CT_String* pco_Out)
{
  return sb_WriteName(sqccz_GetName(sn_GetCalendar(n_Locale)), pco_Out);
}

bool CT_Calendar::sb_GetAlternateCalendarName(unsigned n_Locale, CT_String* pco_Out)
{
  return sb_WriteName(sqccz_GetName(sn_GetAlternateCalendar(n_Locale)), pco_Out);
}

bool CT_Calendar::sb_HasEraYears(unsigned n_Calendar)
{
  return n_Calendar == eo_Japan || n_Calendar == eo_Taiwan;
}

void CT_Calendar::sv_CivilFromDays(int64_t i_Days, int* pi_Year, int* pi_Month, int* pi_Day)
{
  // Eras of 400 years (146097 days) starting on 1 March 0000.
  const int64_t i_Z = i_Days + 719468;
  // Subtracting 146096 first makes the division round down for days before the epoch of the count,
  // so the day of the era stays in 0 to 146096.
  const int64_t i_Era = (i_Z >= 0 ? i_Z : i_Z - 146096) / 146097;
  const int64_t i_DayOfEra = i_Z - i_Era * 146097;
  // Takes out the leap days so that dividing by 365 gives the year. Day 0 is day 135080 of era 4:
  // year 369, day 306 from March, so 1 January 1970.
  const int64_t i_YearOfEra = (i_DayOfEra - i_DayOfEra / 1460 + i_DayOfEra / 36524 - i_DayOfEra / 146096) / 365;
  const int64_t i_DayOfYear = i_DayOfEra - (365 * i_YearOfEra + i_YearOfEra / 4 - i_YearOfEra / 100);
  const int64_t i_MonthIndex = (5 * i_DayOfYear + 2) / 153;  // from March
  *pi_Day = static_cast<int>(i_DayOfYear - (153 * i_MonthIndex + 2) / 5 + 1);
  *pi_Month = static_cast<int>(i_MonthIndex < 10 ? i_MonthIndex + 3 : i_MonthIndex - 9);
  *pi_Year = static_cast<int>(i_YearOfEra + i_Era * 400 + (*pi_Month <= 2 ? 1 : 0));
}

int64_t CT_Calendar::si_DaysFromCivil(int i_Year, int i_Month, int i_Day)
{
  // January and February belong to the previous March-based year, which puts the leap day at the
  // year's end.
  const int64_t i_Y = int64_t{i_Year} - (i_Month <= 2 ? 1 : 0);
  const int64_t i_Era = (i_Y >= 0 ? i_Y : i_Y - 399) / 400;
  const int64_t i_YearOfEra = i_Y - i_Era * 400;
  // Days before each month, from March: 0, 31, 61, 92 and so on. The day is not checked against
  // the month; sb_ToDays does that first.
  const int64_t i_DayOfYear = (153 * (i_Month > 2 ? i_Month - 3 : i_Month + 9) + 2) / 5 + i_Day - 1;
  const int64_t i_DayOfEra = i_YearOfEra * 365 + i_YearOfEra / 4 - i_YearOfEra / 100 + i_DayOfYear;
  return i_Era * 146097 + i_DayOfEra - 719468;
}

namespace
{
bool sb_GregorianLeap(int i_Year)
{
  return (i_Year % 4 == 0 && i_Year % 100 != 0) || i_Year % 400 == 0;
}

int si_GregorianMonthLength(int i_Year, int i_Month)
{
  // i_Month must be 1 to 12. sb_ToDays tests this earlier in the same condition.
  static constexpr int sai_Lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return i_Month == 2 && sb_GregorianLeap(i_Year) ? 29 : sai_Lengths[i_Month - 1];
}

// The Gregorian year of a calendar year, for the calendars with Gregorian months.
bool sb_GregorianYear(unsigned n_Calendar, const CT_Calendar::st_Date& o, int* pi_Year)
{
  switch (n_Calendar)
  {
  case CT_Calendar::eo_Gregorian:
  case CT_Calendar::eo_GregorianUS:
    *pi_Year = o.i_Year;
    return true;
  case CT_Calendar::eo_Japan:
    // Guards the table index, since i_Era comes from the caller. Era 4, year 2 gives 2019 + 2 - 1
    // = 2020.
    if (o.i_Era < 0 || o.i_Era >= static_cast<int>(std::size(sao_JapaneseEras)))
      return false;
    *pi_Year = sao_JapaneseEras[o.i_Era].i_Year + o.i_Year - 1;
    return true;
  case CT_Calendar::eo_Taiwan:
    *pi_Year = o.i_Year + si_TaiwanBase;
    return true;
  case CT_Calendar::eo_Korea:
    *pi_Year = o.i_Year - si_KoreaOffset;
    return true;
  case CT_Calendar::eo_Thai:
    *pi_Year = o.i_Year - si_ThaiOffset;
    return true;
  default:
    return false;
  }
}
}  // namespace

bool CT_Calendar::sb_FromDays(unsigned n_Calendar, int64_t i_Days, st_Date* pso_Date)
{
  if (n_Calendar == eo_Hijri)
  {
    // Writes *pso_Date even when the year turns out to be below 1 and the answer is false.
    sv_HijriFromDays(i_Days, pso_Date);
    return pso_Date->i_Year >= 1;
  }
  if (n_Calendar == eo_Hebrew)
    return sb_HebrewFromDays(i_Days, pso_Date);
  st_Date o;
  sv_CivilFromDays(i_Days, &o.i_Year, &o.i_Month, &o.i_Day);
  switch (n_Calendar)
  {
  case eo_Gregorian:
  case eo_GregorianUS:
    break;
  case eo_Japan:
  {
    int i_Era = -1;
    for (int i = 0; i < static_cast<int>(std::size(sao_JapaneseEras)); ++i)
    {
      const st_EraStart& o_Start = sao_JapaneseEras[i];
      // The last start not after the day wins: 7 January 1989 is year 64 of era 2, and the next
      // day is year 1 of era 3.
      if (si_DaysFromCivil(o_Start.i_Year, o_Start.i_Month, o_Start.i_Day) <= i_Days)
        i_Era = i;
    }
    if (i_Era < 0)
      return false;
    o.i_Year = o.i_Year - sao_JapaneseEras[i_Era].i_Year + 1;
    o.i_Era = i_Era;
    break;
  }
  case eo_Taiwan:
    o.i_Year -= si_TaiwanBase;
    if (o.i_Year < 1)
      return false;
    break;
  case eo_Korea:
    o.i_Year += si_KoreaOffset;
    break;
  case eo_Thai:
    o.i_Year += si_ThaiOffset;
    break;
  default:
    return false;
  }
  *pso_Date = o;
  return true;
}

bool CT_Calendar::sb_ToDays(unsigned n_Calendar, const st_Date& o_Date, int64_t* pi_Days)
{
  // The upper limit also keeps the int products in the leap-year helpers, such as 11 * i_Year,
  // from overflowing.
  if (o_Date.i_Month < 1 || o_Date.i_Day < 1 || o_Date.i_Year < 1 || o_Date.i_Year > 99999)
    return false;
  if (n_Calendar == eo_Hijri)
  {
    if (o_Date.i_Month > 12 || o_Date.i_Day > si_HijriMonthLength(o_Date.i_Year, o_Date.i_Month))
      return false;
    *pi_Days = si_HijriToDays(o_Date.i_Year, o_Date.i_Month, o_Date.i_Day);
    return true;
  }
  if (n_Calendar == eo_Hebrew)
    return sb_HebrewToDays(o_Date, pi_Days);
  int i_Year = 0;
  // The converted year is tested too: Thai year 543 would be Gregorian year 0. The month test must
  // precede the length lookup.
  if (!sb_GregorianYear(n_Calendar, o_Date, &i_Year) || i_Year < 1 || o_Date.i_Month > 12 ||
      o_Date.i_Day > si_GregorianMonthLength(i_Year, o_Date.i_Month))
    return false;
  const int64_t i_Days = si_DaysFromCivil(i_Year, o_Date.i_Month, o_Date.i_Day);
  // A year within an era must lie in that era.
  if (sb_HasEraYears(n_Calendar))
  {
    st_Date o_Back;
    // 7 January of year 1 in era 3 converts to a day that still lies in era 2, so it is refused.
    // Taiwan dates come back with era 0, so another era index fails.
    if (!sb_FromDays(n_Calendar, i_Days, &o_Back) || o_Back.i_Era != o_Date.i_Era)
      return false;
  }
  *pi_Days = i_Days;
  return true;
}

int CT_Calendar::si_GetMonthCount(unsigned n_Calendar, int i_Year)
{
  return n_Calendar == eo_Hebrew && sb_HebrewLeap(i_Year) ? 13 : 12;
}

std::vector<std::u16string> CT_Calendar::sao_GetEras(unsigned n_Locale, unsigned n_Calendar)
{
  std::vector<std::u16string> ao_Eras;
  // Drops whatever a failed enumeration may have left in the list.
  if (!T::sb_EnumCalendarInfo(n_Locale, n_Calendar, T::sn_CAL_SERASTRING, ao_Eras))
    ao_Eras.clear();
  return ao_Eras;
}

std::vector<CT_Calendar::st_MonthName> CT_Calendar::sao_GetMonthNames(unsigned n_Locale, unsigned n_Calendar,
                                                                      bool b_Abbreviated)
{
  std::vector<st_MonthName> ao_Names;
  if (n_Calendar == eo_Hebrew)
  {
    // 0x0D is the primary language id of Hebrew. The list holds 14 names for both kinds of year,
    // so a caller picks by i_LeapMonth or i_CommonMonth and skips zeros; b_Abbreviated has no
    // effect here.
    const bool b_Hebrew = sn_PrimaryOf(n_Locale) == 0x0D;
    for (size_t i = 0; i < std::size(saai_HebrewMonths); ++i)
      ao_Names.push_back({b_Hebrew ? saqcuz_HebrewNames[i] : saqcuz_HebrewLatinNames[i], saai_HebrewMonths[i][0],
                          saai_HebrewMonths[i][1]});
    return ao_Names;
  }
  const unsigned n_Source = sn_NamesLocale(n_Locale, n_Calendar);
  const unsigned n_First = b_Abbreviated ? T::eo_SABBREVMONTHNAME1 : T::eo_SMONTHNAME1;
  for (int i = 0; i < 12; ++i)
  {
    std::u16string o_Name;
    // Relies on the twelve month-name constants being consecutive in et_Type, for both the full
    // and the abbreviated set.
    T::sb_GetLocaleInfo(n_Source, static_cast<T::et_Type>(n_First + static_cast<unsigned>(i)), o_Name);
    ao_Names.push_back({o_Name, i + 1, i + 1});
  }
  return ao_Names;
}
