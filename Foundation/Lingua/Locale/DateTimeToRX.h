// CT_DateTimeToRX: regular expressions that recognise the dates and times
// of a locale, built from the locale's Windows format pictures.
//
// The expressions are transducers: every character of a date or time field
// is written as a one-letter field symbol, so what the automaton writes for
// a recognised token is a picture of it, one symbol per surface character
// (for "12.03.1999" the output "dd.MM.yyyy"). The date and time tokens turn
// that output back into a Windows picture and read the value with it.
//   d day digit      M month digit     y year digit      g era name
//   e abbreviated day name   E day name   n abbreviated month name
//   N month name     h 12-hour digit   H 24-hour digit   m minute digit
//   s second digit   t AM/PM designator   L character of a quoted literal
// Unquoted literal characters (separators) are written as themselves.
//
// Numeric fields accept an optional leading zero and years of two or four
// digits whatever the picture says; names are the locale's, each character
// read literally (a full stop in "janv." reads a full stop). A time picture
// also yields its shortened variants (without seconds, without minutes,
// without designator, 24-hour).
//
// Cost: linear in the pictures and names of the locale, a few kilobytes of
// pattern per kind. Thread-safe: no state outside the call. Nothing fails
// with an error: a locale without the data gives an empty pattern.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"

#include <cstdint>
#include <string_view>

class CT_UString;

class QLX_LINGUA_API CT_DateTimeToRX
{
public:
  // Codes of a parsed picture; values below 0x10000 are literal characters.
  enum et_DateTimeField : uint32_t
  {
    es_End = 0,
    es_Hour0To19 = 0x10000,
    es_Hour12 = 0x10001,
    es_Hour24NoZero = 0x10002,
    es_Hour24 = 0x10003,
    es_MinuteNoZero = 0x10004,
    es_Minute = 0x10005,
    es_SecondNoZero = 0x10006,
    es_Second = 0x10007,
    es_Designator = 0x10008,
    es_DesignatorShort = 0x10009,
    es_Day = 0x1000A,
    es_DayTwoDigits = 0x1000B,
    es_DayOptionalZero = 0x1000C,
    es_DayNameShort = 0x1000D,
    es_DayName = 0x1000E,
    es_Month = 0x1000F,
    es_MonthTwoDigits = 0x10010,
    es_MonthOptionalZero = 0x10011,
    es_MonthNameShort = 0x10012,
    es_MonthName = 0x10013,
    es_YearOneDigit = 0x10014,
    es_YearTwoDigits = 0x10015,
    es_YearFourDigits = 0x10016,
    es_YearTwoOrFour = 0x10017,
    es_Era = 0x10018,
    es_LiteralStart = 0x10019,
    es_LiteralEnd = 0x1001A,
  };
  // Time variants (Windows' TIME_* flags).
  static constexpr unsigned sn_NoMinutes = 1, sn_NoSeconds = 2, sn_NoDesignator = 4, sn_Force24Hour = 8;

  // Short and long dates of the locale's calendar and of its optional
  // calendar, each alternative followed by the end-of-word anchor; empty
  // when the locale has no calendar. The pattern the tokenizer uses.
  static void sv_CalendarDatePatternsToRX(CT_UString* pco_Pattern, unsigned n_Locale);
  // Short and long dates of the locale's default calendar.
  static void sv_DatePatternsToRX(CT_UString* pco_Pattern, unsigned n_Locale);
  // Times with their shortened variants.
  static void sv_TimePatternsToRX(CT_UString* pco_Pattern, unsigned n_Locale);
  // The same for a language pair of the system (Language.h).
  static void sv_CalendarDatePatternsToRX(CT_UString* pco_Pattern, unsigned n_Primary, unsigned n_Sub);
  static void sv_DatePatternsToRX(CT_UString* pco_Pattern, unsigned n_Primary, unsigned n_Sub);
  static void sv_TimePatternsToRX(CT_UString* pco_Pattern, unsigned n_Primary, unsigned n_Sub);

  // The building blocks, public for tools and tests.
  // Parses a picture into codes (date mode: d M y g are fields; time mode:
  // h H m s t), ending them with 0 when there is room; trailing blank
  // literals are dropped. Counts only when pn_Codes is null. Returns the
  // number of codes (n_Capacity when they filled the array).
  static unsigned sn_ParseDateTimePattern(std::u16string_view o_Picture, uint32_t* pn_Codes, unsigned n_Capacity,
                                          bool b_TimeMode);
  // The expression of a numeric field code; "" for the codes built from
  // locale texts and for 0; null for the literal codes and other values.
  static const char16_t* sqcuz_GetPattern(uint32_t n_Field);
  // One picture into one expression (calendar 0: the locale's own; another
  // must be the locale's or its optional calendar). Empty on failure.
  static void sv_DatePatternToRX(CT_UString* pco_Pattern, unsigned n_Locale, std::u16string_view o_Picture,
                                 unsigned n_Calendar);
  static void sv_TimePatternToRX(CT_UString* pco_Pattern, unsigned n_Locale, std::u16string_view o_Picture,
                                 unsigned n_Flags);
};
