// Writing and reading dates and times by Windows format pictures.
//
// A picture is a text of field letters and literals:
//   d  day, no leading zero        dd  day, two digits
//   ddd abbreviated day name       dddd (or longer) day name
//   M  month, no leading zero      MM  month, two digits
//   MMM abbreviated month name     MMMM (or longer) month name
//   y  year in the century, no leading zero; yy two digits; yyy or longer
//      the whole year (four digits at least in calendars without eras)
//   g, gg  era name of the calendar
//   h, hh  hour 1-12;  H, HH  hour 0-23;  m, mm minute;  s, ss second
//   t  first character of the AM/PM designator;  tt (or longer) the designator
//   'text' a literal ('' inside quotes is one quote; an unclosed literal
//      runs to the end); every other character is itself.
// In calendars that count years within eras (Japanese, Taiwan) every year
// form is the year of the era ("yy" with a leading zero below 10).
// Names, designators and era strings are the locale's (LocaleInfo.h) and
// the calendar's (Calendar.h); digits are ASCII.
//
// Writing: only the field letters of the kinds asked for count as fields
// (a date writer copies h, m, s and t as literal characters, as Windows'
// date and time formatters do). Time flags (Windows' TIME_*) may drop the
// minutes and seconds (1), the seconds (2) or the designator (4), or force
// 24-hour hours (8); a dropped field takes the literal before it along.
//
// Reading: every field letter counts unless the reader is told to read a
// time only, so one picture may hold a date and a time. Rules, chosen so that what the writer writes reads back:
//   - a numeric field reads one digit up to its width (two; four for whole
//     years), so "ddMMyyyy" reads fixed widths and "d.M.yy" short ones;
//   - two-digit years fall in the 100 years ending with 2049 (in other
//     calendars: ending with the calendar's year of 31 December 2049);
//   - names, designators and eras match case-blind, the longest one first;
//     a day name is read and not checked against the date;
//   - a blank in the picture (space, no-break spaces) matches any run of
//     blanks, also none; a direction mark (U+200E, U+200F) may be missing;
//     other literals must be there, case-blind; blanks around the text are
//     ignored, anything else left over fails;
//   - when the text ends where only time fields and literals are left in
//     the picture, the missing time fields are 0: "ddMMyyyy, HH:mm:ss"
//     reads "24122003" as midnight. A missing date field always fails;
//   - fields the picture lacks take their values from 1 January 1970,
//     00:00:00; a 12-hour hour without a designator is taken as written;
//   - without an era in the text, era years count in the latest era.
//
// Cost: linear in picture and text, plus the locale reads. Thread-safe.
// Failure: reading answers false and leaves its outputs unchanged; no
// pending error is set, because a text that is not a date is an ordinary
// answer for the callers (tokens, exchange-file readers, dialogs).
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstdint>
#include <string>
#include <string_view>

class QLX_BASIS_API CT_DatePicture
{
public:
  // Field kinds a writer treats as fields.
  static constexpr unsigned sn_DATE_FIELDS = 1, sn_TIME_FIELDS = 2, sn_ALL_FIELDS = 3;
  // Time flags of the writer.
  static constexpr unsigned sn_TIME_NOMINUTESORSECONDS = 1, sn_TIME_NOSECONDS = 2, sn_TIME_NOTIMEMARKER = 4,
                            sn_TIME_FORCE24HOURFORMAT = 8;

  // Appends the day i_Days (from 1970-01-01) at second n_SecondOfDay in the
  // picture to o_Out. n_Calendar must be a calendar id (Calendar.h); a day
  // the calendar cannot show is written in the Gregorian calendar.
  static void sv_Write(std::u16string& o_Out, std::u16string_view o_Picture, unsigned n_Locale, unsigned n_Calendar,
                       int64_t i_Days, unsigned n_SecondOfDay, unsigned n_Kinds, unsigned n_TimeFlags = 0);

  // Reads o_Text by the picture; true with the day and the second of the
  // day. Only the letters of n_Kinds are fields (a time reader takes d, M, y
  // and g as literal characters).
  static bool sb_Read(std::u16string_view o_Text, std::u16string_view o_Picture, unsigned n_Locale, unsigned n_Calendar,
                      int64_t* pi_Days, unsigned* pn_SecondOfDay, unsigned n_Kinds = sn_ALL_FIELDS);
};
