// Locales: locale ids, their data (names, number, currency, date and time
// formats, calendars), code pages and character sets.
//
// A locale id (LCID) is a Windows language id with a sort id above bit 15;
// the sort id is ignored. The data comes from tables checked into the
// library (generated once from ICU 72, see LocaleTables.cpp), never from the
// machine's locale settings, so every machine answers the same. A locale is
// "installed" and "supported" exactly when the tables hold it.
//
// Ids that stand for a default: 0 and LOCALE_USER_DEFAULT (0x0400) mean the
// user's locale, LOCALE_SYSTEM_DEFAULT (0x0800) the system's; both are 0x0409
// unless set (for tests, or by the program's locale set-up). A neutral
// language id (sub-language 0, e.g. 0x0007) reads the data of its language's
// default locale (0x0407), as Windows does. These defaults and neutral ids
// are never "installed" themselves.
//
// Values follow Windows: et_Type holds the Windows LCTYPE numbers; numbers
// are also answered as decimal text; pictures use Windows' letters (d dd ddd
// dddd M MM MMM MMMM y yy yyyy gg h hh H HH m mm s ss t tt, 'quoted'
// literals); day names count from Monday; the 13th month name is empty
// unless the calendar has one.
//
// Cost: a locale lookup is a binary search over ~120 records; a value is an
// array read. Thread-safe, except that setting the defaults must not race
// with readers. Failures report false (or 0) without a pending error:
// callers decide what a missing value means.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstdint>
#include <string>
#include <vector>

class CT_String;

class QLX_BASIS_API CT_LocaleInfo
{
public:
  enum et_Type : unsigned
  {
    eo_ILANGUAGE = 0x0001,
    eo_SLANGUAGE = 0x0002,
    eo_SNATIVELANGNAME = 0x0004,
    eo_ICOUNTRY = 0x0005,
    eo_SCOUNTRY = 0x0006,
    eo_SNATIVECTRYNAME = 0x0008,
    eo_IDEFAULTCODEPAGE = 0x000B,
    eo_SLIST = 0x000C,
    eo_IMEASURE = 0x000D,
    eo_SDECIMAL = 0x000E,
    eo_STHOUSAND = 0x000F,
    eo_SGROUPING = 0x0010,
    eo_IDIGITS = 0x0011,
    eo_ILZERO = 0x0012,
    eo_SNATIVEDIGITS = 0x0013,
    eo_SCURRENCY = 0x0014,
    eo_SINTLSYMBOL = 0x0015,
    eo_SMONDECIMALSEP = 0x0016,
    eo_SMONTHOUSANDSEP = 0x0017,
    eo_SMONGROUPING = 0x0018,
    eo_ICURRDIGITS = 0x0019,
    eo_IINTLCURRDIGITS = 0x001A,
    eo_ICURRENCY = 0x001B,
    eo_INEGCURR = 0x001C,
    eo_SDATE = 0x001D,
    eo_STIME = 0x001E,
    eo_SSHORTDATE = 0x001F,
    eo_SLONGDATE = 0x0020,
    eo_IDATE = 0x0021,
    eo_ILDATE = 0x0022,
    eo_ITIME = 0x0023,
    eo_ICENTURY = 0x0024,
    eo_ITLZERO = 0x0025,
    eo_IDAYLZERO = 0x0026,
    eo_IMONLZERO = 0x0027,
    eo_S1159 = 0x0028,
    eo_S2359 = 0x0029,
    eo_SDAYNAME1 = 0x002A,  // Monday; ..7 Sunday
    eo_SDAYNAME7 = 0x0030,
    eo_SABBREVDAYNAME1 = 0x0031,
    eo_SMONTHNAME1 = 0x0038,        // ..12 = 0x0043
    eo_SABBREVMONTHNAME1 = 0x0044,  // ..12 = 0x004F
    eo_SPOSITIVESIGN = 0x0050,
    eo_SNEGATIVESIGN = 0x0051,
    eo_SISO639LANGNAME = 0x0059,
    eo_SISO3166CTRYNAME = 0x005A,
    eo_SENGLANGUAGE = 0x1001,
    eo_SENGCOUNTRY = 0x1002,
    eo_STIMEFORMAT = 0x1003,
    eo_IDEFAULTANSICODEPAGE = 0x1004,
    eo_ITIMEMARKPOSN = 0x1005,
    eo_SYEARMONTH = 0x1006,
    eo_ICALENDARTYPE = 0x1009,
    eo_IOPTIONALCALENDAR = 0x100B,
    eo_IFIRSTDAYOFWEEK = 0x100C,
    eo_SMONTHNAME13 = 0x100E,
    eo_SABBREVMONTHNAME13 = 0x100F,
    eo_INEGNUMBER = 0x1010,
  };

  // Calendar information (EnumCalendarInfo) and date-format flags (EnumDateFormats).
  static constexpr unsigned sn_CAL_SERASTRING = 4, sn_CAL_SSHORTDATE = 5, sn_CAL_SLONGDATE = 6;
  static constexpr unsigned sn_ENUM_ALL_CALENDARS = 0xFFFFFFFFu;
  static constexpr unsigned sn_DATE_SHORTDATE = 1, sn_DATE_LONGDATE = 2, sn_DATE_USE_ALT_CALENDAR = 4;
  static constexpr unsigned sn_LOCALE_USER_DEFAULT = 0x0400, sn_LOCALE_SYSTEM_DEFAULT = 0x0800;

  // MAKELCID: the sort id above the language id.
  static unsigned sn_MakeLocaleID(unsigned n_LanguageID, unsigned n_SortID)
  {
    return (n_SortID << 16) | (n_LanguageID & 0xFFFFu);
  }

  // True when the tables hold the locale itself (not a default or neutral id).
  static bool sb_LocaleIsInstalled(unsigned n_Locale);
  static bool sb_LocaleIsSupported(unsigned n_Locale);

  // The user's and the system's locale and language id (0x0409 unless set).
  static unsigned sn_GetUserDefaultLCID();
  static unsigned sn_GetUserDefaultLangID();
  static unsigned sn_GetSystemDefaultLCID();
  static unsigned sn_GetSystemDefaultLangID();
  // Sets a default; false (nothing changed) when the locale is not installed.
  static bool sb_SetUserDefaultLCID(unsigned n_Locale);
  static bool sb_SetSystemDefaultLCID(unsigned n_Locale);

  // Code pages and character set of a language id or locale id (defaults
  // and neutral ids resolved as above). Unicode-only locales have ANSI and
  // OEM page 0 and charset 1 (DEFAULT_CHARSET), as in Windows; an unknown
  // locale answers the system locale's values.
  static unsigned sn_GetDefaultANSICodePage(unsigned n_Locale);
  static unsigned sn_GetDefaultOEMCodePage(unsigned n_Locale);
  static unsigned sn_GetDefaultCharset(unsigned n_Locale);
  // The locale that stands for a Windows character set (238 -> Czech
  // 0x0405) or an ANSI code page (1250 -> 0x0405); for an unknown one the
  // system locale.
  static unsigned sn_GetDefaultCharsetLocale(unsigned n_Charset);
  static unsigned sn_GetDefaultCPLocale(unsigned n_CodePage);
  // The ANSI code page of a Windows character set (0 -> 1252, 128 -> 932);
  // 0 (the system ANSI page) for DEFAULT_CHARSET and unknown sets.
  static unsigned sn_GetCodePageOfCharset(unsigned n_Charset);

  // One value of a locale. The text form answers every type (numbers as
  // decimal text); the number form answers numeric types only (I...).
  // False when the locale or the type is unknown; the output is then empty / 0.
  static bool sb_GetLocaleInfo(unsigned n_Locale, et_Type eo_Type, std::u16string& o_Out);
  static bool sb_GetLocaleInfo(unsigned n_Locale, et_Type eo_Type, CT_String* pco_Out);
  static bool sb_GetLocaleInfo(unsigned n_Locale, et_Type eo_Type, unsigned* pn_Out);

  // The values of one type over every locale of the tables, in locale-id
  // order, appended to o_Out after emptying it; u_Separator (0: none) goes
  // between two values. Empty values are left out; repeated values are kept.
  static void sv_CollectValues(std::u16string& o_Out, et_Type eo_Type, char16_t u_Separator);
  static void sv_CollectValues(CT_String* pco_Out, et_Type eo_Type, char16_t u_Separator);

  // The Win32 enumerations over the tables; each replaces the contents of
  // o_Out and is false when the locale is unknown (o_Out then empty).
  // Date formats: n_Flags DATE_SHORTDATE or DATE_LONGDATE, with
  // DATE_USE_ALT_CALENDAR the optional calendar's formats (the locale's own
  // when it has none). The first format is the locale's default.
  static bool sb_EnumDateFormats(unsigned n_Locale, unsigned n_Flags, std::vector<std::u16string>& o_Out);
  static bool sb_EnumTimeFormats(unsigned n_Locale, std::vector<std::u16string>& o_Out);
  // Calendar info of CAL_SERASTRING, CAL_SSHORTDATE or CAL_SLONGDATE for a
  // calendar the locale has (its LOCALE_ICALENDARTYPE or
  // LOCALE_IOPTIONALCALENDAR), or for both with ENUM_ALL_CALENDARS. False
  // for another calendar or type.
  static bool sb_EnumCalendarInfo(unsigned n_Locale, unsigned n_Calendar, unsigned n_CalType,
                                  std::vector<std::u16string>& o_Out);

  // The list separator of the user's locale (Windows' "sList"): "," for 0x0409.
  static std::u16string so_GetListSeparator();

  // Every locale id of the tables, ascending.
  static std::vector<unsigned> sao_GetLocales();
};
