/*
 * Checks the locale table behind CT_LocaleInfo: date and time pictures, separators, names,
 * calendars, code pages and the default locales. A few locales are compared with exact values, and
 * then all listed locales are asked for each type the test names, so that a gap in the table shows
 * up. Reads come as text or as a number; a failed read must clear its output. The default locales
 * are shared by the whole process, so the test that changes them puts them back for the tests
 * after it.
 */
#include "Platform/Basis/Locale/LocaleInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using T = CT_LocaleInfo;

// Reads a value as text. A failed read is recorded with locale and type but does not stop the
// test, so one run reports all wrong values.
std::u16string o_Get(unsigned n_Locale, T::et_Type eo_Type)
{
  std::u16string o;
  EXPECT_TRUE(T::sb_GetLocaleInfo(n_Locale, eo_Type, o)) << std::hex << n_Locale << " " << eo_Type;
  return o;
}

// The same for the number form. 12345 is expected nowhere, so a call that reports success without
// writing is caught by the caller's comparison.
unsigned n_Get(unsigned n_Locale, T::et_Type eo_Type)
{
  unsigned n = 12345;
  EXPECT_TRUE(T::sb_GetLocaleInfo(n_Locale, eo_Type, &n)) << std::hex << n_Locale << " " << eo_Type;
  return n;
}

// One locale's expected answers; the texts are checked through o_Get and the numbers through
// n_Get.
struct st_Expected
{
  unsigned n_Locale;
  const char16_t* qcuz_ShortDate;
  const char16_t* qcuz_LongDate;
  const char16_t* qcuz_Time;
  const char16_t* qcuz_Decimal;
  const char16_t* qcuz_Thousand;
  const char16_t* qcuz_Monday;
  const char16_t* qcuz_January;
  const char16_t* qcuz_Am;
  const char16_t* qcuz_NativeDigits;
  unsigned n_Measure, n_Country, n_Calendar, n_OptionalCalendar, n_NegCurrency;
};

// The rows are chosen to differ: 0x0409 is the one with measure 1, 0x0411 has an optional calendar
// 3 beside its own, and 0x0401 has its own digits and calendar 6 with 1 as the optional one.
const st_Expected sao_Expected[] = {
  {0x0409, u"M/d/yyyy", u"dddd, MMMM d, yyyy", u"h:mm:ss tt", u".", u",", u"Monday", u"January", u"AM", u"0123456789",
   1, 1, 1, 0, 1},
  {0x0407, u"dd.MM.yyyy", u"dddd, d. MMMM yyyy", u"HH:mm:ss", u",", u".", u"Montag", u"Januar", u"AM", u"0123456789", 0,
   49, 1, 0, 8},
  {0x040C, u"dd/MM/yyyy", u"dddd d MMMM yyyy", u"HH:mm:ss", u",", u"\u202F", u"lundi", u"janvier", u"AM", u"0123456789",
   0, 33, 1, 0, 8},
  {0x0411, u"yyyy/MM/dd", u"yyyy\u5E74M\u6708d\u65E5dddd", u"H:mm:ss", u".", u",", u"\u6708\u66DC\u65E5", u"1\u6708",
   u"\u5348\u524D", u"0123456789", 0, 81, 1, 3, 1},
  {0x0419, u"dd.MM.yyyy", u"dddd, d MMMM yyyy '\u0433'.", u"HH:mm:ss", u",", u"\u00A0",
   u"\u043F\u043E\u043D\u0435\u0434\u0435\u043B\u044C\u043D\u0438\u043A", u"\u044F\u043D\u0432\u0430\u0440\u044C",
   u"AM", u"0123456789", 0, 7, 1, 0, 8},
  {0x0401, u"d\u200F/M\u200F/yyyy gg", u"dddd\u060C d MMMM yyyy gg", u"h:mm:ss tt", u".", u",",
   u"\u0627\u0644\u0627\u062B\u0646\u064A\u0646", u"\u0645\u062D\u0631\u0645", u"\u0635",
   u"\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669", 0, 966, 6, 1, 8},
};

TEST(LocaleInfoTest, LocalesAnswerTheirPicturesSeparatorsAndNames)
{
  for (const st_Expected& o : sao_Expected)
  {
    SCOPED_TRACE(testing::Message() << std::hex << o.n_Locale);
    EXPECT_EQ(o_Get(o.n_Locale, T::eo_SSHORTDATE), o.qcuz_ShortDate);
    EXPECT_EQ(o_Get(o.n_Locale, T::eo_SLONGDATE), o.qcuz_LongDate);
    EXPECT_EQ(o_Get(o.n_Locale, T::eo_STIMEFORMAT), o.qcuz_Time);
    EXPECT_EQ(o_Get(o.n_Locale, T::eo_SDECIMAL), o.qcuz_Decimal);
    EXPECT_EQ(o_Get(o.n_Locale, T::eo_STHOUSAND), o.qcuz_Thousand);
    EXPECT_EQ(o_Get(o.n_Locale, T::eo_SDAYNAME1), o.qcuz_Monday);
    EXPECT_EQ(o_Get(o.n_Locale, T::eo_SMONTHNAME1), o.qcuz_January);
    EXPECT_EQ(o_Get(o.n_Locale, T::eo_S1159), o.qcuz_Am);
    EXPECT_EQ(o_Get(o.n_Locale, T::eo_SNATIVEDIGITS), o.qcuz_NativeDigits);
    // The thirteenth month must be readable although it is empty in these locales; o_Get would
    // record a refused read.
    EXPECT_EQ(o_Get(o.n_Locale, T::eo_SMONTHNAME13), u"");
    EXPECT_EQ(o_Get(o.n_Locale, T::eo_SGROUPING), u"3;0");
    EXPECT_EQ(n_Get(o.n_Locale, T::eo_IMEASURE), o.n_Measure);
    EXPECT_EQ(n_Get(o.n_Locale, T::eo_ICOUNTRY), o.n_Country);
    EXPECT_EQ(n_Get(o.n_Locale, T::eo_ICALENDARTYPE), o.n_Calendar);
    EXPECT_EQ(n_Get(o.n_Locale, T::eo_IOPTIONALCALENDAR), o.n_OptionalCalendar);
    EXPECT_EQ(n_Get(o.n_Locale, T::eo_INEGCURR), o.n_NegCurrency);
    EXPECT_EQ(n_Get(o.n_Locale, T::eo_INEGNUMBER), 1u);
    EXPECT_EQ(n_Get(o.n_Locale, T::eo_ILZERO), 1u);
  }
  // Numbers read as text too, as Windows answers them.
  EXPECT_EQ(o_Get(0x0409, T::eo_IDEFAULTANSICODEPAGE), u"1252");
  // The language id reads as four hex digits without a prefix, whereas the code page above reads
  // as a decimal number.
  EXPECT_EQ(o_Get(0x0409, T::eo_ILANGUAGE), u"0409");
  EXPECT_EQ(o_Get(0x0407, T::eo_SCURRENCY), u"\u20AC");
  EXPECT_EQ(o_Get(0x0409, T::eo_SDAYNAME7), u"Sunday");
  // Days count from Monday as 0, so Sunday is 6. The day names follow the same order but start at
  // 1: eo_SDAYNAME7 is Sunday.
  EXPECT_EQ(n_Get(0x0409, T::eo_IFIRSTDAYOFWEEK), 6u);
  EXPECT_EQ(n_Get(0x0407, T::eo_IFIRSTDAYOFWEEK), 0u);
  // The groups are read from the right: three digits, then twos, the final 0 repeating the last
  // size, as in 12,34,567. With 3;0 the same number is 1,234,567.
  EXPECT_EQ(o_Get(0x0439, T::eo_SGROUPING), u"3;2;0");
  EXPECT_EQ(o_Get(0x0409, T::eo_SLIST), u",");
  EXPECT_EQ(o_Get(0x0407, T::eo_SLIST), u";");
}

// Every type the recognisers and dialogs read must answer for every locale;
// numeric types also in the number form, text types never in it.
TEST(LocaleInfoTest, EveryTypeAnswersForEveryLocale)
{
  // These types must answer in both forms, and their text must not be empty.
  const T::et_Type ao_Numbers[] = {T::eo_ICOUNTRY,
                                   T::eo_IDEFAULTCODEPAGE,
                                   T::eo_IMEASURE,
                                   T::eo_IDIGITS,
                                   T::eo_ILZERO,
                                   T::eo_ICURRDIGITS,
                                   T::eo_IINTLCURRDIGITS,
                                   T::eo_ICURRENCY,
                                   T::eo_INEGCURR,
                                   T::eo_IDATE,
                                   T::eo_ILDATE,
                                   T::eo_ITIME,
                                   T::eo_ICENTURY,
                                   T::eo_ITLZERO,
                                   T::eo_IDAYLZERO,
                                   T::eo_IMONLZERO,
                                   T::eo_IDEFAULTANSICODEPAGE,
                                   T::eo_ITIMEMARKPOSN,
                                   T::eo_ICALENDARTYPE,
                                   T::eo_IOPTIONALCALENDAR,
                                   T::eo_IFIRSTDAYOFWEEK,
                                   T::eo_INEGNUMBER};
  // These must give a text that is not empty and must refuse the number form. The names of days
  // and months are added below.
  std::vector<T::et_Type> ao_Texts = {
    T::eo_ILANGUAGE,       T::eo_SLANGUAGE,        T::eo_SNATIVELANGNAME, T::eo_SCOUNTRY,      T::eo_SNATIVECTRYNAME,
    T::eo_SLIST,           T::eo_SDECIMAL,         T::eo_SGROUPING,       T::eo_SNATIVEDIGITS, T::eo_SCURRENCY,
    T::eo_SINTLSYMBOL,     T::eo_SMONDECIMALSEP,   T::eo_SMONGROUPING,    T::eo_SDATE,         T::eo_STIME,
    T::eo_SSHORTDATE,      T::eo_SLONGDATE,        T::eo_S1159,           T::eo_S2359,         T::eo_SNEGATIVESIGN,
    T::eo_SISO639LANGNAME, T::eo_SISO3166CTRYNAME, T::eo_SENGLANGUAGE,    T::eo_SENGCOUNTRY,   T::eo_STIMEFORMAT,
    T::eo_SYEARMONTH};
  // Relies on the seven day types having consecutive values, full and abbreviated names each in a
  // run of their own.
  for (unsigned i = 0; i < 7; ++i)
  {
    ao_Texts.push_back(static_cast<T::et_Type>(T::eo_SDAYNAME1 + i));
    ao_Texts.push_back(static_cast<T::et_Type>(T::eo_SABBREVDAYNAME1 + i));
  }
  // Stops at 12, because the thirteenth month may be empty and belongs to the list below.
  for (unsigned i = 0; i < 12; ++i)
  {
    ao_Texts.push_back(static_cast<T::et_Type>(T::eo_SMONTHNAME1 + i));
    ao_Texts.push_back(static_cast<T::et_Type>(T::eo_SABBREVMONTHNAME1 + i));
  }
  // May be empty, must be readable.
  const T::et_Type ao_Readable[] = {T::eo_STHOUSAND, T::eo_SMONTHOUSANDSEP, T::eo_SPOSITIVESIGN, T::eo_SMONTHNAME13,
                                    T::eo_SABBREVMONTHNAME13};

  const std::vector<unsigned> ao_Locales = T::sao_GetLocales();
  // Without a minimum, an empty list would skip the loop and let the test pass.
  ASSERT_GE(ao_Locales.size(), 120u);
  for (unsigned n_Locale : ao_Locales)
  {
    SCOPED_TRACE(testing::Message() << std::hex << n_Locale);
    for (T::et_Type eo : ao_Numbers)
    {
      unsigned n = 0;
      std::u16string o;
      EXPECT_TRUE(T::sb_GetLocaleInfo(n_Locale, eo, &n)) << eo;
      EXPECT_TRUE(T::sb_GetLocaleInfo(n_Locale, eo, o)) << eo;
      EXPECT_FALSE(o.empty()) << eo;
    }
    for (T::et_Type eo : ao_Texts)
    {
      std::u16string o;
      EXPECT_TRUE(T::sb_GetLocaleInfo(n_Locale, eo, o)) << eo;
      EXPECT_FALSE(o.empty()) << eo;
      // Starts at 7 to show that a refused read sets the number to 0 instead of leaving it.
      unsigned n = 7;
      EXPECT_FALSE(T::sb_GetLocaleInfo(n_Locale, eo, &n)) << eo;
      EXPECT_EQ(n, 0u);
    }
    for (T::et_Type eo : ao_Readable)
    {
      std::u16string o;
      EXPECT_TRUE(T::sb_GetLocaleInfo(n_Locale, eo, o)) << eo;
    }
    // Ten digits in ten UTF-16 units: no locale's digits may need a surrogate pair, so a digit's
    // value can serve as its index.
    EXPECT_EQ(o_Get(n_Locale, T::eo_SNATIVEDIGITS).size(), 10u);
    std::vector<std::u16string> ao;
    // The same vector is filled again by each call. The first format must be the one the locale
    // gives as its default, and further ones are alternatives.
    EXPECT_TRUE(T::sb_EnumDateFormats(n_Locale, T::sn_DATE_SHORTDATE, ao));
    ASSERT_FALSE(ao.empty());
    EXPECT_EQ(ao.front(), o_Get(n_Locale, T::eo_SSHORTDATE));
    EXPECT_TRUE(T::sb_EnumDateFormats(n_Locale, T::sn_DATE_LONGDATE, ao));
    ASSERT_FALSE(ao.empty());
    EXPECT_EQ(ao.front(), o_Get(n_Locale, T::eo_SLONGDATE));
    EXPECT_TRUE(T::sb_EnumTimeFormats(n_Locale, ao));
    ASSERT_FALSE(ao.empty());
    EXPECT_EQ(ao.front(), o_Get(n_Locale, T::eo_STIMEFORMAT));
    // Asks with the calendar number the locale itself reports, since a calendar it does not have
    // is refused.
    EXPECT_TRUE(T::sb_EnumCalendarInfo(n_Locale, n_Get(n_Locale, T::eo_ICALENDARTYPE), T::sn_CAL_SERASTRING, ao));
    EXPECT_FALSE(ao.empty());
  }
}

// Failure must be visible twice: the call gives false and the output is empty or 0, whatever it
// held before.
TEST(LocaleInfoTest, UnknownLocalesAndTypesFail)
{
  std::u16string o = u"x";
  EXPECT_FALSE(T::sb_GetLocaleInfo(0x0428, T::eo_SDECIMAL, o));
  EXPECT_EQ(o, u"");
  EXPECT_FALSE(T::sb_GetLocaleInfo(0x0409, static_cast<T::et_Type>(0x7777), o));
  unsigned n = 5;
  EXPECT_FALSE(T::sb_GetLocaleInfo(0x0428, T::eo_IMEASURE, &n));
  EXPECT_EQ(n, 0u);
  std::vector<std::u16string> ao{u"x"};
  EXPECT_FALSE(T::sb_EnumDateFormats(0x0428, T::sn_DATE_SHORTDATE, ao));
  EXPECT_TRUE(ao.empty());
  // A calendar the locale does not have, and a calendar-info type it does not hold.
  EXPECT_FALSE(T::sb_EnumCalendarInfo(0x0409, 3, T::sn_CAL_SERASTRING, ao));
  // The calendar exists here, but 2 is not a kind of information the table holds.
  EXPECT_FALSE(T::sb_EnumCalendarInfo(0x0409, 1, 2, ao));

  EXPECT_FALSE(T::sb_LocaleIsInstalled(0x0428));
  // A neutral id is not an installed locale, although reading a value through 0x0007 works, as the
  // next test shows.
  EXPECT_FALSE(T::sb_LocaleIsInstalled(0x0007));
  EXPECT_FALSE(T::sb_LocaleIsInstalled(T::sn_LOCALE_SYSTEM_DEFAULT));
  // A sort id does not matter: 0x10407 counts as installed because 0x0407 is.
  EXPECT_TRUE(T::sb_LocaleIsInstalled(T::sn_MakeLocaleID(0x0407, 1)));
  EXPECT_TRUE(T::sb_LocaleIsSupported(0x0436));
}

// Changes the user and the system default and restores both to 0x0409. Other tests here rely on
// that value, so a new step must keep the restoring calls.
TEST(LocaleInfoTest, DefaultsAndNeutralIdsResolve)
{
  EXPECT_EQ(T::sn_GetSystemDefaultLangID(), 0x0409u);
  EXPECT_EQ(T::sn_GetUserDefaultLCID(), 0x0409u);
  EXPECT_EQ(o_Get(0x0007, T::eo_SDECIMAL), u",");  // neutral German reads de-DE
  EXPECT_EQ(o_Get(0, T::eo_SDECIMAL), u".");

  // From here locale 0 and the user default read German, while the system default still reads
  // English: the two are separate settings.
  ASSERT_TRUE(T::sb_SetUserDefaultLCID(0x0407));
  EXPECT_EQ(o_Get(0, T::eo_SDECIMAL), u",");
  EXPECT_EQ(o_Get(T::sn_LOCALE_USER_DEFAULT, T::eo_SDECIMAL), u",");
  EXPECT_EQ(o_Get(T::sn_LOCALE_SYSTEM_DEFAULT, T::eo_SDECIMAL), u".");
  EXPECT_EQ(T::so_GetListSeparator(), u";");
  EXPECT_FALSE(T::sb_SetUserDefaultLCID(0x0428));
  // The refused call just above must leave the earlier default in force.
  EXPECT_EQ(T::sn_GetUserDefaultLangID(), 0x0407u);
  ASSERT_TRUE(T::sb_SetUserDefaultLCID(0x0409));
  EXPECT_EQ(T::so_GetListSeparator(), u",");

  // An unknown locale's code pages are the system locale's.
  ASSERT_TRUE(T::sb_SetSystemDefaultLCID(0x0419));
  // The unknown locale 0x0428 has no code page of its own, so the answer moves with the system
  // default: 1251 under 0x0419, 1252 under 0x0409.
  EXPECT_EQ(T::sn_GetDefaultANSICodePage(0x0428), 1251u);
  ASSERT_TRUE(T::sb_SetSystemDefaultLCID(0x0409));
  EXPECT_EQ(T::sn_GetDefaultANSICodePage(0x0428), 1252u);
}

TEST(LocaleInfoTest, CodePagesAndCharsets)
{
  struct
  {
    // 0x0439 has no ANSI code page, which shows as 0 with OEM page 1 and charset 1, so the way
    // back from charset to page is not tried for it.
    unsigned n_Locale, n_Ansi, n_Oem, n_Charset;
  } const ao_Cases[] = {
    {0x0409, 1252, 437, 0},   {0x0407, 1252, 850, 0},    {0x0405, 1250, 852, 238}, {0x0419, 1251, 866, 204},
    {0x0408, 1253, 737, 161}, {0x041F, 1254, 857, 162},  {0x040D, 1255, 862, 177}, {0x0401, 1256, 720, 178},
    {0x0427, 1257, 775, 186}, {0x042A, 1258, 1258, 163}, {0x041E, 874, 874, 222},  {0x0411, 932, 932, 128},
    {0x0804, 936, 936, 134},  {0x0412, 949, 949, 129},   {0x0404, 950, 950, 136},  {0x0439, 0, 1, 1},
    {0x0C1A, 1251, 855, 204},
  };
  for (const auto& o : ao_Cases)
  {
    SCOPED_TRACE(testing::Message() << std::hex << o.n_Locale);
    EXPECT_EQ(T::sn_GetDefaultANSICodePage(o.n_Locale), o.n_Ansi);
    EXPECT_EQ(T::sn_GetDefaultOEMCodePage(o.n_Locale), o.n_Oem);
    EXPECT_EQ(T::sn_GetDefaultCharset(o.n_Locale), o.n_Charset);
    EXPECT_EQ(n_Get(o.n_Locale, T::eo_IDEFAULTANSICODEPAGE), o.n_Ansi);
    EXPECT_EQ(n_Get(o.n_Locale, T::eo_IDEFAULTCODEPAGE), o.n_Oem);
    if (o.n_Ansi != 0)
    {
      // Several locales share a page, such as 0x0419 and 0x0C1A with 1251. The way back therefore
      // compares code pages, not locales.
      EXPECT_EQ(T::sn_GetCodePageOfCharset(o.n_Charset), o.n_Ansi);
      // The locale standing for the charset and the code page writes that page.
      EXPECT_EQ(T::sn_GetDefaultANSICodePage(T::sn_GetDefaultCharsetLocale(o.n_Charset)), o.n_Ansi);
      EXPECT_EQ(T::sn_GetDefaultANSICodePage(T::sn_GetDefaultCPLocale(o.n_Ansi)), o.n_Ansi);
    }
  }
  EXPECT_EQ(T::sn_GetCodePageOfCharset(1), 0u);
  // A charset or code page the table does not know gives 0x0409 instead of failing.
  EXPECT_EQ(T::sn_GetDefaultCharsetLocale(77), 0x0409u);
  EXPECT_EQ(T::sn_GetDefaultCPLocale(12345), 0x0409u);
}

TEST(LocaleInfoTest, CalendarsAndDateFormats)
{
  std::vector<std::u16string> ao;
  ASSERT_TRUE(T::sb_EnumDateFormats(0x0409, T::sn_DATE_SHORTDATE, ao));
  // Whole lists are compared, so both the order and the number of formats count.
  EXPECT_EQ(ao, (std::vector<std::u16string>{u"M/d/yyyy", u"M/d/yy"}));
  // Without an optional calendar the alternative asks for the locale's own.
  ASSERT_TRUE(T::sb_EnumDateFormats(0x0409, T::sn_DATE_SHORTDATE | T::sn_DATE_USE_ALT_CALENDAR, ao));
  EXPECT_EQ(ao.front(), u"M/d/yyyy");

  ASSERT_TRUE(T::sb_EnumDateFormats(0x0411, T::sn_DATE_SHORTDATE | T::sn_DATE_USE_ALT_CALENDAR, ao));
  // With an optional calendar the flag replaces the list: the formats of the locale's own calendar
  // must not appear.
  EXPECT_EQ(ao, (std::vector<std::u16string>{u"ggy/M/d"}));
  ASSERT_TRUE(T::sb_EnumCalendarInfo(0x0411, 3, T::sn_CAL_SERASTRING, ao));
  // Calendar 3 has one name per era, oldest first.
  EXPECT_EQ(ao, (std::vector<std::u16string>{u"\u660E\u6CBB", u"\u5927\u6B63", u"\u662D\u548C", u"\u5E73\u6210",
                                             u"\u4EE4\u548C"}));
  ASSERT_TRUE(T::sb_EnumCalendarInfo(0x0411, T::sn_ENUM_ALL_CALENDARS, T::sn_CAL_SSHORTDATE, ao));
  // Asking for all calendars joins their lists, the locale's own calendar first and the optional
  // one after it.
  EXPECT_EQ(ao, (std::vector<std::u16string>{u"yyyy/MM/dd", u"ggy/M/d"}));
  ASSERT_TRUE(T::sb_EnumCalendarInfo(0x0409, 1, T::sn_CAL_SLONGDATE, ao));
  EXPECT_EQ(ao, (std::vector<std::u16string>{u"dddd, MMMM d, yyyy", u"MMMM d, yyyy"}));
  ASSERT_TRUE(T::sb_EnumTimeFormats(0x0409, ao));
  EXPECT_EQ(ao, (std::vector<std::u16string>{u"h:mm:ss tt", u"h:mm tt"}));
}

TEST(LocaleInfoTest, CollectValuesJoinsEveryLocale)
{
  const size_t n_Locales = T::sao_GetLocales().size();
  std::u16string o;
  T::sv_CollectValues(o, T::eo_SDECIMAL, 0);
  // Separator 0 puts nothing between the values, so the length equals the number of locales.
  EXPECT_EQ(o.size(), n_Locales);  // every decimal separator is one character
  EXPECT_NE(o.find(u'.'), std::u16string::npos);
  EXPECT_NE(o.find(u','), std::u16string::npos);

  T::sv_CollectValues(o, T::eo_SNATIVEDIGITS, u'\t');
  // Each locale adds ten digits and a tab, and the last has no tab: 120 locales would give 120 *
  // 11 - 1 = 1319 characters.
  EXPECT_EQ(o.size(), n_Locales * 11 - 1);
  EXPECT_EQ(o.substr(0, 11), u"\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669\t");  // 0x0401 first
  EXPECT_NE(o.find(u"\u0E50\u0E51"), std::u16string::npos);

  // Empty values leave no separator behind; an unknown type collects nothing.
  T::sv_CollectValues(o, T::eo_SMONTHNAME13, u'\t');
  // A separator between all values regardless of content would leave a row of tabs here, one fewer
  // than there are locales.
  EXPECT_EQ(o, u"");
  T::sv_CollectValues(o, static_cast<T::et_Type>(0x7777), u'\t');
  EXPECT_EQ(o, u"");
}
}  // namespace
