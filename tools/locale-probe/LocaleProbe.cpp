// qlx-locale-probe: prints what the foundation library knows of a language.
//
//   qlx-locale-probe <language id or code>
//
// The argument is a Windows language id in decimal or 0x-hexadecimal
// ("1031", "0x0407") or anything CT_Language::sb_GetLanguages reads ("de-CH",
// "German"). Prints the language's numbers, names and codes, its code pages
// and character set, and the locale's date, time, number and currency data.
// Exit status 1 when the argument names no language, 2 on wrong usage.
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "tools/ToolHelp.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Turns one command-line argument into a primary language, a sub-language and a language id, then
// prints a labelled report on them to standard output. Two ways lead in, a number or a name, and
// both meet at one test for failure before anything is printed. After that a single locale id,
// made from the language id, drives each locale query. Small row printers fetch a value, a run of
// values or a ready list, pass the UTF-16 text through the escaping step and then to UTF-8, and
// pad the label so that values line up.
std::string s_Utf8(const std::u16string& o)
{
  std::string s;
  for (size_t i = 0; i < o.size(); ++i)
  {
    char32_t c = o[i];
    // A surrogate pair is joined into one code point, and the ++i steps over its second half. D83D
    // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The length test keeps a high surrogate
    // at the very end from reading past the string.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < o.size())
      c = 0x10000 + ((c - 0xD800) << 10) + (o[++i] - 0xDC00);
    // The value's size picks one to four bytes: the lead byte carries the top bits and each
    // further byte six more. U+00E9 takes the second branch and becomes C3 A9.
    if (c < 0x80)
      s += static_cast<char>(c);
    else if (c < 0x800)
      s += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    else if (c < 0x10000)
      s += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
    else
      s += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
  }
  return s;
}

// Shows invisible and blank characters of a value as <U+XXXX>.
std::string s_Show(const std::u16string& o)
{
  // Ordinary characters gather here and are converted as a run, not one by one, so that both
  // halves of a surrogate pair reach s_Utf8 together.
  std::u16string o_Plain;
  std::string s;
  for (char16_t u : o)
  {
    if (u == 0x00A0 || u == 0x202F || u == 0x200E || u == 0x200F || u == 0x061C || u < 0x20)
    {
      // The pending run goes out before the escape, which keeps the characters in their order.
      s += s_Utf8(o_Plain);
      o_Plain.clear();
      char acz[16];
      std::snprintf(acz, sizeof acz, "<U+%04X>", static_cast<unsigned>(u));
      s += acz;
    }
    else
      o_Plain += u;
  }
  // Text after the last escape is still pending, and without this it would be lost.
  return s + s_Utf8(o_Plain);
}

// Prints one row even when the value is empty, so the report keeps the same rows for each locale.
void v_Print(unsigned n_Locale, const char* qccz_Label, CT_LocaleInfo::et_Type eo_Type)
{
  std::u16string o;
  CT_LocaleInfo::sb_GetLocaleInfo(n_Locale, eo_Type, o);
  std::printf("  %-22s %s\n", qccz_Label, s_Show(o).c_str());
}

// Reads n_Count consecutive enumerators from n_First, so these must be numbered without gaps. A
// value that lies elsewhere goes in n_Extra, where 0 means none.
void v_PrintRange(unsigned n_Locale, const char* qccz_Label, unsigned n_First, unsigned n_Count, unsigned n_Extra = 0)
{
  std::string s;
  // The bound is inclusive to leave one last pass for n_Extra. With a count of 7 and no extra,
  // passes 0 to 6 read values and pass 7 breaks off; with 12 and an extra, pass 12 reads the
  // extra.
  for (unsigned i = 0; i <= n_Count; ++i)
  {
    if (i == n_Count && !n_Extra)
      break;
    std::u16string o;
    CT_LocaleInfo::sb_GetLocaleInfo(n_Locale, static_cast<CT_LocaleInfo::et_Type>(i < n_Count ? n_First + i : n_Extra),
                                    o);
    s += (i ? " | " : "") + s_Show(o);
  }
  std::printf("  %-22s %s\n", qccz_Label, s.c_str());
}

void v_PrintList(const char* qccz_Label, const std::vector<std::u16string>& ao)
{
  std::string s;
  for (size_t i = 0; i < ao.size(); ++i)
    s += (i ? " | " : "") + s_Show(ao[i]);
  std::printf("  %-22s %s\n", qccz_Label, s.c_str());
}
}  // namespace

int main(int argc, char** argv)
{
  // Comes before the argument count and the parsing, so that a request for help is not looked up
  // as a language.
  if (tool_help::sb_PrintHelp(
        argc, argv,
        "usage: qlx-locale-probe <language id or code>\n"
        "Prints the language's numbers, names, codes, code pages and the locale's date, time, number\n"
        "and currency data.\n"
        "  <language id or code>  1031, 0x0407, de-CH or German\n"
        "Exit status: 0 done; 1 no such language; 2 a wrong command line.\n"))
    return 0;
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: qlx-locale-probe <language id or code>\n");
    return 2;
  }
  unsigned n_Primary = 0, n_Sub = 0, n_LanguageID = 0;
  char* qc_End = nullptr;
  // Base 0 lets the prefix choose the radix: "1031" and "0x0407" both give 1031.
  const unsigned long n_Number = std::strtoul(argv[1], &qc_End, 0);
  // A number must use up the whole argument, so "de-CH" goes to the lookup by name. The first test
  // is needed because an empty argument also leaves qc_End at a terminator.
  if (*argv[1] && !*qc_End)
  {
    // Only the low 16 bits form a language id: 0x10407 becomes 0x0407.
    n_LanguageID = static_cast<unsigned>(n_Number) & 0xFFFFu;
    CT_Language::sv_GetLanguages(n_LanguageID, &n_Primary, &n_Sub);
  }
  else if (CT_Language::sb_GetLanguages(std::string_view(argv[1]), &n_Primary, &n_Sub))
    n_LanguageID = CT_Language::sn_MakeLanguageID(n_Primary, n_Sub);
  // Serves both forms of the argument, since a primary language of 0 stands for none.
  if (n_Primary == 0)
  {
    std::fprintf(stderr, "qlx-locale-probe: no language \"%s\"\n", argv[1]);
    return 1;
  }
  const unsigned n_Locale = CT_LocaleInfo::sn_MakeLocaleID(n_LanguageID, 0);
  std::u16string o_Name, o_Code;
  CT_Language::sv_MakeLanguageString(o_Name, n_Primary, n_Sub);
  CT_Language::sv_MakeLanguageCode(o_Code, n_Primary, n_Sub);
  std::printf("Language\n");
  std::printf("  %-22s %s\n", "name", s_Utf8(o_Name).c_str());
  std::printf("  %-22s primary %u (%s, %s), sub-language %u (country %s), default sub-language %u\n", "numbers",
              n_Primary, CT_Language::sqccz_GetLanguage(n_Primary), CT_Language::sqccz_GetLanguageCode(n_Primary),
              n_Sub, CT_Language::sqccz_GetCountryCode(n_Sub), CT_Language::seo_GetDefaultSub(n_Primary));
  std::printf("  %-22s %s\n", "code", s_Utf8(o_Code).c_str());
  std::printf("  %-22s 0x%04X%s\n", "language id", n_LanguageID,
              CT_LocaleInfo::sb_LocaleIsInstalled(n_Locale) ? "" : " (locale not installed: default locale's data)");
  std::printf("  %-22s ANSI %u, OEM %u, charset %u\n", "code pages", CT_LocaleInfo::sn_GetDefaultANSICodePage(n_Locale),
              CT_LocaleInfo::sn_GetDefaultOEMCodePage(n_Locale), CT_LocaleInfo::sn_GetDefaultCharset(n_Locale));

  using T = CT_LocaleInfo;
  std::printf("Names\n");
  v_Print(n_Locale, "language", T::eo_SLANGUAGE);
  v_Print(n_Locale, "native language", T::eo_SNATIVELANGNAME);
  v_Print(n_Locale, "country", T::eo_SENGCOUNTRY);
  v_Print(n_Locale, "native country", T::eo_SNATIVECTRYNAME);
  v_Print(n_Locale, "ISO codes", T::eo_SISO639LANGNAME);
  // The empty label is still padded to 22 columns, which sets the country code right under the
  // language code.
  v_Print(n_Locale, "", T::eo_SISO3166CTRYNAME);
  v_Print(n_Locale, "telephone code", T::eo_ICOUNTRY);
  v_Print(n_Locale, "measure (0 metric)", T::eo_IMEASURE);
  v_Print(n_Locale, "list separator", T::eo_SLIST);

  std::printf("Dates and times\n");
  v_Print(n_Locale, "calendar", T::eo_ICALENDARTYPE);
  v_Print(n_Locale, "optional calendar", T::eo_IOPTIONALCALENDAR);
  v_Print(n_Locale, "short date", T::eo_SSHORTDATE);
  v_Print(n_Locale, "long date", T::eo_SLONGDATE);
  v_Print(n_Locale, "year and month", T::eo_SYEARMONTH);
  v_Print(n_Locale, "time", T::eo_STIMEFORMAT);
  v_Print(n_Locale, "date separator", T::eo_SDATE);
  v_Print(n_Locale, "time separator", T::eo_STIME);
  // Shared by the enumerations below, so each list has to be printed before the next call is given
  // the vector.
  std::vector<std::u16string> ao;
  CT_LocaleInfo::sb_EnumDateFormats(n_Locale, T::sn_DATE_SHORTDATE, ao);
  v_PrintList("short dates", ao);
  CT_LocaleInfo::sb_EnumDateFormats(n_Locale, T::sn_DATE_LONGDATE, ao);
  v_PrintList("long dates", ao);
  CT_LocaleInfo::sb_EnumDateFormats(n_Locale, T::sn_DATE_SHORTDATE | T::sn_DATE_USE_ALT_CALENDAR, ao);
  v_PrintList("short dates (alt)", ao);
  CT_LocaleInfo::sb_EnumTimeFormats(n_Locale, ao);
  v_PrintList("times", ao);
  CT_LocaleInfo::sb_EnumCalendarInfo(n_Locale, T::sn_ENUM_ALL_CALENDARS, T::sn_CAL_SERASTRING, ao);
  v_PrintList("eras", ao);
  v_PrintRange(n_Locale, "AM / PM", T::eo_S1159, 2);
  v_Print(n_Locale, "first day (0 Monday)", T::eo_IFIRSTDAYOFWEEK);
  v_PrintRange(n_Locale, "days", T::eo_SDAYNAME1, 7);
  v_PrintRange(n_Locale, "abbreviated days", T::eo_SABBREVDAYNAME1, 7);
  // The thirteenth month, which some calendars have, is passed as the extra value. Where it is
  // empty the row ends in a bare " | ".
  v_PrintRange(n_Locale, "months", T::eo_SMONTHNAME1, 12, T::eo_SMONTHNAME13);
  v_PrintRange(n_Locale, "abbreviated months", T::eo_SABBREVMONTHNAME1, 12, T::eo_SABBREVMONTHNAME13);

  std::printf("Numbers\n");
  v_Print(n_Locale, "decimal separator", T::eo_SDECIMAL);
  v_Print(n_Locale, "thousands separator", T::eo_STHOUSAND);
  // Shown in the raw Windows form, where a final 0 repeats the group before it: "3;0" groups as
  // 1,234,567 and "3;2;0" as 12,34,567.
  v_Print(n_Locale, "grouping", T::eo_SGROUPING);
  v_Print(n_Locale, "fraction digits", T::eo_IDIGITS);
  v_Print(n_Locale, "leading zero", T::eo_ILZERO);
  // A Windows format number, not a text: 1 stands for -1.1 and 2 for - 1.1.
  v_Print(n_Locale, "negative order", T::eo_INEGNUMBER);
  v_Print(n_Locale, "signs", T::eo_SPOSITIVESIGN);
  v_Print(n_Locale, "", T::eo_SNEGATIVESIGN);
  v_Print(n_Locale, "native digits", T::eo_SNATIVEDIGITS);
  std::printf("Currency\n");
  v_Print(n_Locale, "symbol", T::eo_SCURRENCY);
  v_Print(n_Locale, "international", T::eo_SINTLSYMBOL);
  v_Print(n_Locale, "digits", T::eo_ICURRDIGITS);
  v_Print(n_Locale, "positive order", T::eo_ICURRENCY);
  v_Print(n_Locale, "negative order", T::eo_INEGCURR);
  v_Print(n_Locale, "decimal separator", T::eo_SMONDECIMALSEP);
  v_Print(n_Locale, "thousands separator", T::eo_SMONTHOUSANDSEP);
  v_Print(n_Locale, "grouping", T::eo_SMONGROUPING);
  return 0;
}
