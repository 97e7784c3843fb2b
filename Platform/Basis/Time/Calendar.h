// Calendars: the Windows calendar ids a locale offers, their names, eras and
// month names, and the conversion between a day and its date in a calendar.
//
// Calendar ids are Windows' CALID numbers: 1 Gregorian (localised), 2
// Gregorian (US English), 3 Japanese emperor era, 4 Taiwan, 5 Korean Tangun
// era, 6 Hijri, 7 Thai Buddhist, 8 Hebrew. A locale has one calendar
// (LOCALE_ICALENDARTYPE) and at most one optional calendar
// (LOCALE_IOPTIONALCALENDAR, 0 when none, and not counted when it equals
// the first); both come from the locale tables (LocaleInfo.h).
//
// Dates: a day is counted from 1970-01-01 (day 0). Calendars 1 to 5 and 7
// share the Gregorian months and days and differ in the year: 3 and 4 count
// years within eras (Japanese eras by their start days, Taiwan from 1912),
// 5 adds 2333 and 7 adds 543. Hijri is the tabular (arithmetic) Islamic
// calendar, 12 months of 30 and 29 days with 11 leap years in 30. Hebrew is
// the arithmetic Hebrew calendar; its months are numbered from 1 (Tishri)
// through the year, 13 in a leap year, so Nisan is 7 in a common year and
// 8 in a leap year.
//
// Names: era strings are the tables' (CAL_SERASTRING), in the order the
// tables give (oldest era first). Month names are the locale's when its
// tables hold names of that calendar's months; the Hijri months of a
// locale whose main calendar is Gregorian (and the Gregorian months of one
// whose main calendar is Hijri) are taken from a locale of the same
// language that does use them; the Hebrew months are a fixed list, in
// Hebrew for Hebrew locales and transliterated otherwise.
//
// Cost: conversions are arithmetic (Hebrew goes through ICU's calendar,
// some microseconds). Thread-safe. Failures answer false, without a
// pending error.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstdint>
#include <string>
#include <vector>

class CT_String;

class QLX_BASIS_API CT_Calendar
{
public:
  enum et_Calendar : unsigned
  {
    eo_Gregorian = 1,
    eo_GregorianUS = 2,
    eo_Japan = 3,
    eo_Taiwan = 4,
    eo_Korea = 5,
    eo_Hijri = 6,
    eo_Thai = 7,
    eo_Hebrew = 8,
  };

  struct st_Date
  {
    int i_Year = 0;   // in the calendar; within its era for 3 and 4
    int i_Month = 0;  // from 1
    int i_Day = 0;    // from 1
    int i_Era = 0;    // index into the calendar's era strings (0 for one-era calendars)
  };

  // A month name together with the month it names in a leap and in a
  // common year (0: not a month of such a year). Only Hebrew has names that
  // belong to one kind of year.
  struct st_MonthName
  {
    std::u16string o_Name;
    int i_LeapMonth;
    int i_CommonMonth;
  };

  // The locale's calendar and its optional calendar (0 when it has none).
  // 0 for an unknown locale.
  static unsigned sn_GetCalendar(unsigned n_Locale);
  static unsigned sn_GetAlternateCalendar(unsigned n_Locale);
  // The calendar a date-format call uses: the optional one when b_Alternate
  // is set and the locale has one, else the locale's own.
  static unsigned sn_Resolve(unsigned n_Locale, bool b_Alternate);

  // The English name of the locale's calendar / optional calendar into
  // pco_Out; false (and an empty text) when the locale is unknown or has no
  // optional calendar.
  static bool sb_GetCalendarName(unsigned n_Locale, CT_String* pco_Out);
  static bool sb_GetAlternateCalendarName(unsigned n_Locale, CT_String* pco_Out);
  // The English name of a calendar id; null for an unknown id.
  static const char* sqccz_GetName(unsigned n_Calendar);

  // The date of a day in the calendar; false for an unknown calendar or a
  // day before the calendar's first era.
  static bool sb_FromDays(unsigned n_Calendar, int64_t i_Days, st_Date* pso_Date);
  // The day of a date; false when the date does not exist in the calendar.
  static bool sb_ToDays(unsigned n_Calendar, const st_Date& o_Date, int64_t* pi_Days);
  // Months in a year of the calendar (13 in a Hebrew leap year).
  static int si_GetMonthCount(unsigned n_Calendar, int i_Year);
  // True when the calendar counts years within eras that start on given days.
  static bool sb_HasEraYears(unsigned n_Calendar);

  // The calendar's era strings for the locale, oldest first; empty when
  // the tables have none.
  static std::vector<std::u16string> sao_GetEras(unsigned n_Locale, unsigned n_Calendar);
  // The month names of the calendar for the locale, full or abbreviated.
  static std::vector<st_MonthName> sao_GetMonthNames(unsigned n_Locale, unsigned n_Calendar, bool b_Abbreviated);

  // The Gregorian date of a day (proleptic) and the day of a Gregorian date.
  static void sv_CivilFromDays(int64_t i_Days, int* pi_Year, int* pi_Month, int* pi_Day);
  static int64_t si_DaysFromCivil(int i_Year, int i_Month, int i_Day);
};
