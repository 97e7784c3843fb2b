// CT_Time: a point in time as the system stores it.
//
// The value is "seconds since 1970 counted in local time": the reading of
// the local wall clock, encoded as if it were UTC. 2024-03-05 14:30:00 on
// the clock of the machine is 1709649000 wherever the machine stands.
// Stored dates of translation units, set-up blocks and exchange files are
// such values, 32 bits unsigned, so the range is 1970-01-01 00:00:00 to
// 2106-02-07 06:28:15; 0 means "not set" to the callers.
//
// Local time and real moments: the machine's time zone and daylight saving
// (the TZ variable, looked at again at each conversion) only matter where a real
// moment turns into a wall-clock reading (now, a file's time) and back.
// On a spring day the hour that the clocks skip can still be stored and
// turns into the real moment one hour later; on an autumn day the repeated
// hour is one stored value for both moments, and turns back into the first
// of them. docs/time.md tells the whole story.
//
// Formatting and reading by Windows pictures is DatePicture.h's, with the
// locale's names and calendars (Calendar.h). The program's own display
// (sv_Format) is fixed and locale-free: "2024-03-05, 14:30:00"; the
// picture-less b_Set reads it back and sv_GetInputMask describes it.
//
// Cost: a value is 4 bytes; formatting and reading are linear plus locale
// reads; conversions with the time zone cost a localtime_r each. Threads: a
// CT_Time is a plain value; the statics are thread-safe, except that the
// TZ variable must not change while another thread converts. Failure: b_Set
// answers false and keeps the value; nothing sets a pending error.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <compare>
#include <cstdint>

class CT_String;

class QLX_BASIS_API CT_Time
{
public:
  // sv_Format styles: bits for the date, the time of day and its seconds.
  static constexpr unsigned sn_FORMAT_DATE = 2, sn_FORMAT_TIME = 4, sn_FORMAT_SECONDS = 8;
  static constexpr unsigned sn_FORMAT_STANDARD = sn_FORMAT_DATE | sn_FORMAT_TIME | sn_FORMAT_SECONDS;  // 14
  // v_GetDate flags (Windows' DATE_*), for a null or empty picture and the calendar.
  static constexpr unsigned sn_DATE_SHORTDATE = 1, sn_DATE_LONGDATE = 2, sn_DATE_USE_ALT_CALENDAR = 4;
  // v_GetTime flags (Windows' TIME_*).
  static constexpr unsigned sn_TIME_NOMINUTESORSECONDS = 1, sn_TIME_NOSECONDS = 2, sn_TIME_NOTIMEMARKER = 4,
                            sn_TIME_FORCE24HOURFORMAT = 8;
  static constexpr unsigned sn_Max = 0xFFFFFFFFu;

  // Broken-down local time (Gregorian).
  struct st_Fields
  {
    int i_Year, i_Month, i_Day;      // month and day from 1
    int i_Hour, i_Minute, i_Second;  // 24-hour clock
    int i_Weekday;                   // 0 Monday .. 6 Sunday; ignored by b_SetFields
  };

  // The current time.
  CT_Time() : m_n_Seconds(sn_GetTime()) {}
  explicit CT_Time(unsigned n_Seconds) : m_n_Seconds(n_Seconds) {}

  // Now, in local seconds, read from the process clock (Clock.h). Moves
  // back by an hour when daylight saving ends: durations use the clock's ticks.
  static unsigned sn_GetTime();

  unsigned n_GetTime() const { return m_n_Seconds; }
  void v_SetTime(unsigned n_Seconds) { m_n_Seconds = n_Seconds; }
  void v_SetNow() { m_n_Seconds = sn_GetTime(); }
  friend bool operator==(const CT_Time&, const CT_Time&) = default;
  friend auto operator<=>(const CT_Time&, const CT_Time&) = default;

  st_Fields o_GetFields() const;
  // False (value kept) for a date that does not exist or lies out of range.
  bool b_SetFields(const st_Fields& o_Fields);

  // Reads o_Text by a Windows picture (DatePicture.h) in the locale (0: the
  // user's; an unknown locale reads as the user's). n_Calendar 0 is the
  // locale's calendar, otherwise it must be the locale's or its optional
  // calendar. i_TimeMode 0 reads a date (every field letter of the picture
  // counts, so a date with a time reads too); 1 reads a time of day, whose
  // value is its seconds on 1 January 1970. Fields the picture lacks come
  // from 1970-01-01 00:00:00; time fields missing at the end of the text
  // are 0. False keeps the value.
  bool b_Set(const CT_String* pcco_Text, const CT_String* pcco_Picture, unsigned n_Locale, unsigned n_Calendar,
             int i_TimeMode);
  // Reads the program's own form, as sv_GetInputMask shows it: a date
  // "YYYY-MM-DD" (month and day also with one digit), optionally followed by
  // ", ", a blank or "T" and a time "HH:MM" or "HH:MM:SS" (hour also with
  // one digit); blanks around the text are ignored.
  bool b_Set(const CT_String* pcco_Text);

  // Writes the date by a picture (null or empty: the calendar's short date,
  // or its long date with DATE_LONGDATE) in the locale (unknown: the
  // user's). DATE_USE_ALT_CALENDAR uses the optional calendar where the
  // locale has one. Only d, M, y and g are fields. Replaces pco_Out.
  void v_GetDate(CT_String* pco_Out, const CT_String* pcco_Picture, unsigned n_Locale, unsigned n_Flags) const;
  // Writes the time of day by a picture (null or empty: the locale's time
  // format); only h, H, m, s and t are fields; TIME_* flags as Windows'.
  void v_GetTime(CT_String* pco_Out, const CT_String* pcco_Picture, unsigned n_Locale, unsigned n_Flags = 0) const;
  // Writes by a picture in which every field letter counts (date and time).
  void v_Format(CT_String* pco_Out, const CT_String* pcco_Picture, unsigned n_Locale, unsigned n_Calendar = 0) const;

  // The program's own display of a stored time, replacing pco_Out: the date
  // "yyyy-MM-dd" (style bit 2), then, when a separator is given and not
  // empty and style bit 4 is set, the separator and "HH:mm", with ":ss" for
  // style bit 8. Style 14 with ", " gives "2024-03-05, 14:30:00"; with no
  // separator "2024-03-05". Without the date bit only the time is written.
  static void sv_Format(CT_String* pco_Out, unsigned n_Seconds, const char* qccz_Separator,
                        unsigned n_Style = sn_FORMAT_STANDARD);
  // A record's date stamp as sv_Format shows it, except 0, a date never set
  // (a TU imported without one, not yet changed or used): empty.
  static void sv_FormatStamp(CT_String* pco_Out, unsigned n_Seconds, const char* qccz_Separator,
                             unsigned n_Style = sn_FORMAT_STANDARD);
  // The form the picture-less b_Set reads, for messages: "YYYY-MM-DD[, HH:MM[:SS]]".
  static void sv_GetInputMask(CT_String* pco_Out);
  // The C runtime's ctime layout without line end, in English:
  // "Tue Mar  5 14:30:00 2024" (24 characters).
  static void sv_FormatCTime(CT_String* pco_Out, unsigned n_Seconds);

  // Real moments (seconds since 1970 UTC) and local seconds, by the
  // machine's time zone and daylight saving. Out-of-range results are
  // clamped to 0 .. sn_Max.
  static unsigned sn_FromUniversal(int64_t i_UniversalSeconds);
  // The skipped hour maps forward (02:30 on a spring day is the moment of
  // 03:30 after the change); the repeated hour maps to its first moment.
  static int64_t si_ToUniversal(unsigned n_Seconds);
  // Seconds of UTC minus local standard time (no daylight saving), as the
  // time zone gives it now: -3600 in Berlin, 18000 in New York, all year.
  static int si_GetStandardOffset();

private:
  uint32_t m_n_Seconds;
};
