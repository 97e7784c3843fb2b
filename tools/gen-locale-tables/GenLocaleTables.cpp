// qlx-gen-locale-tables: writes the locale tables of the foundation library
// from ICU.
//
//   qlx-gen-locale-tables <source root>
//
// writes <root>/Platform/Basis/Locale/LocaleTables.cpp: for every locale of the list
// below, the values of Platform/Basis/Locale/LocaleFields.inc in the shape Windows
// gives them (format pictures, numbers as decimal text, day names from
// Monday). The build compiles this program but never runs it: the tables are
// checked in so that the library answers the same whatever ICU is installed.
// Run it by hand with ICU 72 only and review the difference like code: the
// number, date and time recognisers are built from these values.
//
// What ICU does not hold comes from fixed tables here, following Windows
// conventions: code pages and character sets, telephone country codes, the
// list separator, the calendars a locale offers, IDIGITS.
#include <unicode/calendar.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/numsys.h>
#include <unicode/smpdtfmt.h>
#include <unicode/ucurr.h>
#include <unicode/ulocdata.h>
#include <unicode/uvernum.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
enum Kind
{
  Text,
  Number,
  List
};

struct Field
{
  const char* name;
  Kind kind;
};

const Field kFields[] = {
#define QLX_LOCALE_TEXT(name, type) {#name, Text},
#define QLX_LOCALE_NUMBER(name, type) {#name, Number},
#define QLX_LOCALE_LIST(name) {#name, List},
#include "Platform/Basis/Locale/LocaleFields.inc"
#undef QLX_LOCALE_TEXT
#undef QLX_LOCALE_NUMBER
#undef QLX_LOCALE_LIST
};

// The locales of the tables: every language and sub-language of CT_Language
// and every locale the linguistic library's currency table names.
struct LocaleRow
{
  uint32_t lcid;
  const char* tag;  // ICU locale id; the region is the Windows country
};

const LocaleRow kLocales[] = {
  {0x0401, "ar_SA"}, {0x0402, "bg_BG"},      {0x0403, "ca_ES"},      {0x0404, "zh_Hant_TW"}, {0x0405, "cs_CZ"},
  {0x0406, "da_DK"}, {0x0407, "de_DE"},      {0x0408, "el_GR"},      {0x0409, "en_US"},      {0x040A, "es_ES"},
  {0x040B, "fi_FI"}, {0x040C, "fr_FR"},      {0x040D, "he_IL"},      {0x040E, "hu_HU"},      {0x040F, "is_IS"},
  {0x0410, "it_IT"}, {0x0411, "ja_JP"},      {0x0412, "ko_KR"},      {0x0413, "nl_NL"},      {0x0414, "nb_NO"},
  {0x0415, "pl_PL"}, {0x0416, "pt_BR"},      {0x0417, "rm_CH"},      {0x0418, "ro_RO"},      {0x0419, "ru_RU"},
  {0x041A, "hr_HR"}, {0x041B, "sk_SK"},      {0x041C, "sq_AL"},      {0x041D, "sv_SE"},      {0x041E, "th_TH"},
  {0x041F, "tr_TR"}, {0x0420, "ur_PK"},      {0x0421, "id_ID"},      {0x0422, "uk_UA"},      {0x0423, "be_BY"},
  {0x0424, "sl_SI"}, {0x0425, "et_EE"},      {0x0426, "lv_LV"},      {0x0427, "lt_LT"},      {0x0429, "fa_IR"},
  {0x042A, "vi_VN"}, {0x042B, "hy_AM"},      {0x042C, "az_Latn_AZ"}, {0x042D, "eu_ES"},      {0x042F, "mk_MK"},
  {0x0436, "af_ZA"}, {0x0437, "ka_GE"},      {0x0438, "fo_FO"},      {0x0439, "hi_IN"},      {0x043E, "ms_MY"},
  {0x043F, "kk_KZ"}, {0x0441, "sw_KE"},      {0x0443, "uz_Latn_UZ"}, {0x0452, "cy_GB"},      {0x0456, "gl_ES"},
  {0x0801, "ar_IQ"}, {0x0804, "zh_Hans_CN"}, {0x0807, "de_CH"},      {0x0809, "en_GB"},      {0x080A, "es_MX"},
  {0x080C, "fr_BE"}, {0x0810, "it_CH"},      {0x0812, "ko_KR"},      {0x0813, "nl_BE"},      {0x0814, "nn_NO"},
  {0x0816, "pt_PT"}, {0x0818, "ro_MD"},      {0x0819, "ru_MD"},      {0x081A, "sr_Latn_RS"}, {0x081D, "sv_FI"},
  {0x0C01, "ar_EG"}, {0x0C04, "zh_Hant_HK"}, {0x0C07, "de_AT"},      {0x0C09, "en_AU"},      {0x0C0A, "es_ES"},
  {0x0C0C, "fr_CA"}, {0x0C1A, "sr_Cyrl_RS"}, {0x1001, "ar_LY"},      {0x1004, "zh_Hans_SG"}, {0x1007, "de_LU"},
  {0x1009, "en_CA"}, {0x100A, "es_GT"},      {0x100C, "fr_CH"},      {0x1401, "ar_DZ"},      {0x1407, "de_LI"},
  {0x1409, "en_NZ"}, {0x140A, "es_CR"},      {0x140C, "fr_LU"},      {0x1801, "ar_MA"},      {0x1809, "en_IE"},
  {0x180A, "es_PA"}, {0x1C01, "ar_TN"},      {0x1C09, "en_ZA"},      {0x1C0A, "es_DO"},      {0x2001, "ar_OM"},
  {0x2009, "en_JM"}, {0x200A, "es_VE"},      {0x2401, "ar_YE"},      {0x2409, "en_AG"},      {0x240A, "es_CO"},
  {0x2801, "ar_SY"}, {0x2809, "en_BZ"},      {0x280A, "es_PE"},      {0x2C01, "ar_JO"},      {0x2C09, "en_TT"},
  {0x2C0A, "es_AR"}, {0x3001, "ar_LB"},      {0x300A, "es_EC"},      {0x3401, "ar_KW"},      {0x340A, "es_CL"},
  {0x3801, "ar_AE"}, {0x380A, "es_UY"},      {0x3C01, "ar_BH"},      {0x3C0A, "es_PY"},      {0x4001, "ar_QA"},
  {0x400A, "es_BO"}, {0x440A, "es_SV"},      {0x480A, "es_HN"},      {0x4C0A, "es_NI"},      {0x500A, "es_PR"},
};

// The tag written into the tables; Windows' own name for the few rows where
// ICU's locale id stands in for a Windows region or variant.
std::string PublicTag(uint32_t lcid, const std::string& icu)
{
  switch (lcid)
  {
  case 0x040A:
    return "es-ES-tradnl";
  case 0x0812:
    return "ko-KR-x-johab";
  case 0x2409:
    return "en-029";  // English (Caribbean): ICU has no such region; Antigua's data stands in
  default:
    break;
  }
  std::string s = icu;
  for (char& c : s)
    if (c == '_')
      c = '-';
  return s;
}

// Code pages and character set of a locale: the Windows defaults
// (IDEFAULTANSICODEPAGE, IDEFAULTCODEPAGE and the GDI charset of the ANSI
// page). Locales that Windows serves by Unicode only have ANSI and OEM page 0
// and DEFAULT_CHARSET (1).
struct CodePages
{
  uint16_t ansi;
  uint16_t oem;
  uint8_t charset;
};

CodePages CodePagesOf(uint32_t lcid)
{
  const CodePages western{1252, 850, 0}, central{1250, 852, 238}, cyrillic{1251, 866, 204}, baltic{1257, 775, 186},
    arabic{1256, 720, 178}, unicode{0, 1, 1};
  switch (lcid)
  {
  case 0x0409:
  case 0x1009:
  case 0x2409:
  case 0x2809:
  case 0x0C09:
  case 0x1409:
  case 0x1C09:
  case 0x2009:
  case 0x2C09:
  case 0x0413:
    return {1252, 437, 0};
  case 0x0816:
    return {1252, 860, 0};
  case 0x0C0C:
    return {1252, 863, 0};
  case 0x040F:
    return {1252, 861, 0};
  case 0x0414:
  case 0x0814:
  case 0x0406:
    return {1252, 865, 0};
  case 0x0C1A:
    return {1251, 855, 204};
  case 0x0404:
  case 0x0C04:
    return {950, 950, 136};
  case 0x0804:
  case 0x1004:
    return {936, 936, 134};
  case 0x0411:
    return {932, 932, 128};
  case 0x0412:
    return {949, 949, 129};
  case 0x0812:
    return {949, 949, 130};  // Johab: its own charset over the Korean page
  default:
    break;
  }
  switch (lcid & 0x3FF)
  {
  case 0x01:
  case 0x20:
  case 0x29:
    return arabic;
  case 0x02:
  case 0x19:
  case 0x22:
  case 0x23:
  case 0x2F:
  case 0x3F:
    return cyrillic;
  case 0x05:
  case 0x0E:
  case 0x15:
  case 0x18:
  case 0x1A:
  case 0x1B:
  case 0x1C:
  case 0x24:
    return central;
  case 0x08:
    return {1253, 737, 161};
  case 0x0D:
    return {1255, 862, 177};
  case 0x1E:
    return {874, 874, 222};
  case 0x1F:
  case 0x2C:
  case 0x43:
    return {1254, 857, 162};
  case 0x25:
  case 0x26:
  case 0x27:
    return baltic;
  case 0x2A:
    return {1258, 1258, 163};
  case 0x2B:
  case 0x37:
  case 0x39:
    return unicode;
  default:
    return western;
  }
}

// Telephone country codes (LOCALE_ICOUNTRY); Windows gives Canada 2.
int CountryCode(const std::string& region)
{
  static const std::map<std::string, int> codes = {
    {"AE", 971}, {"AF", 93},  {"AG", 1},   {"AL", 355}, {"AM", 374}, {"AR", 54},  {"AT", 43},  {"AU", 61},  {"AZ", 994},
    {"BE", 32},  {"BG", 359}, {"BH", 973}, {"BO", 591}, {"BR", 55},  {"BY", 375}, {"BZ", 501}, {"CA", 2},   {"CH", 41},
    {"CL", 56},  {"CN", 86},  {"CO", 57},  {"CR", 506}, {"CZ", 420}, {"DE", 49},  {"DK", 45},  {"DO", 1},   {"DZ", 213},
    {"EC", 593}, {"EE", 372}, {"EG", 20},  {"ES", 34},  {"FI", 358}, {"FO", 298}, {"FR", 33},  {"GB", 44},  {"GE", 995},
    {"GR", 30},  {"GT", 502}, {"HK", 852}, {"HN", 504}, {"HR", 385}, {"HU", 36},  {"ID", 62},  {"IE", 353}, {"IL", 972},
    {"IN", 91},  {"IQ", 964}, {"IR", 98},  {"IS", 354}, {"IT", 39},  {"JM", 1},   {"JO", 962}, {"JP", 81},  {"KE", 254},
    {"KR", 82},  {"KW", 965}, {"KZ", 7},   {"LB", 961}, {"LI", 41},  {"LT", 370}, {"LU", 352}, {"LV", 371}, {"LY", 218},
    {"MA", 212}, {"MD", 373}, {"MK", 389}, {"MX", 52},  {"MY", 60},  {"NI", 505}, {"NL", 31},  {"NO", 47},  {"NZ", 64},
    {"OM", 968}, {"PA", 507}, {"PE", 51},  {"PK", 92},  {"PL", 48},  {"PR", 1},   {"PT", 351}, {"PY", 595}, {"QA", 974},
    {"RO", 40},  {"RS", 381}, {"RU", 7},   {"SA", 966}, {"SE", 46},  {"SG", 65},  {"SI", 386}, {"SK", 421}, {"SV", 503},
    {"SY", 963}, {"TH", 66},  {"TN", 216}, {"TR", 90},  {"TT", 1},   {"TW", 886}, {"UA", 380}, {"US", 1},   {"UY", 598},
    {"UZ", 998}, {"VE", 58},  {"VN", 84},  {"YE", 967}, {"ZA", 27},
  };
  auto it = codes.find(region);
  if (it == codes.end())
  {
    std::fprintf(stderr, "no telephone code for region %s\n", region.c_str());
    std::exit(1);
  }
  return it->second;
}

// Windows calendar ids and the ICU calendars that supply their data.
const char* IcuCalendar(int calendar)
{
  switch (calendar)
  {
  case 1:
    return "gregorian";
  case 3:
    return "japanese";
  case 4:
    return "roc";
  case 6:
    return "islamic";
  case 7:
    return "buddhist";
  case 8:
    return "hebrew";
  default:
    return nullptr;
  }
}

// The locale's calendar (LOCALE_ICALENDARTYPE) and its optional one
// (LOCALE_IOPTIONALCALENDAR, 0 for none), as Windows offers them.
std::pair<int, int> CalendarsOf(uint32_t lcid)
{
  switch (lcid)
  {
  case 0x0401:
    return {6, 1};
  case 0x0411:
    return {1, 3};
  case 0x0404:
    return {1, 4};
  case 0x041E:
    return {7, 1};
  case 0x040D:
    return {1, 8};
  default:
    return {1, (lcid & 0x3FF) == 0x01 ? 6 : 0};
  }
}

void Check(UErrorCode status, const char* what)
{
  if (U_FAILURE(status))
  {
    std::fprintf(stderr, "%s: %s\n", what, u_errorName(status));
    std::exit(1);
  }
}

bool IsBlank(char16_t c)
{
  return c == u' ' || c == 0x00A0 || c == 0x202F;
}

// ICU pattern -> Windows picture. Fields Windows has no letter for (time
// zones, week numbers, fractions of seconds, quarters) are dropped with the
// blanks before them. Blanks become plain blanks, as Windows writes them (ICU
// 72 puts U+202F before AM/PM, which typed text never has). A calendar that
// counts years within an era (`eraYears`) keeps the year without leading
// digits ("y"); elsewhere a year is four digits unless ICU asks for two.
icu::UnicodeString ToWindowsPicture(const icu::UnicodeString& p, bool eraYears = false)
{
  icu::UnicodeString out;
  int32_t i = 0, n = p.length();
  while (i < n)
  {
    char16_t c = p.charAt(i);
    if (c == u'\'')
    {
      int32_t j = i + 1;
      icu::UnicodeString lit;
      if (j < n && p.charAt(j) == u'\'')
      {
        out.append(u"''");
        i += 2;
        continue;
      }
      while (j < n)
      {
        if (p.charAt(j) == u'\'')
        {
          if (j + 1 < n && p.charAt(j + 1) == u'\'')
          {
            lit.append(u"''");
            j += 2;
            continue;
          }
          break;
        }
        lit.append(p.charAt(j++));
      }
      out.append(u'\'').append(lit).append(u'\'');
      i = j + 1;
      continue;
    }
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
    {
      out.append(IsBlank(c) ? u' ' : c);
      ++i;
      continue;
    }
    int32_t run = 1;
    while (i + run < n && p.charAt(i + run) == c)
      ++run;
    i += run;
    const char16_t* w = nullptr;
    switch (c)
    {
    case u'd':
      w = run == 1 ? u"d" : u"dd";
      break;
    case u'E':
    case u'e':
    case u'c':
      w = run == 4 ? u"dddd" : u"ddd";
      break;
    case u'M':
    case u'L':
      w = run == 1 ? u"M" : run == 2 ? u"MM" : run == 3 ? u"MMM" : u"MMMM";
      break;
    case u'y':
    case u'u':
    case u'r':
      w = run == 2 ? u"yy" : eraYears ? u"y" : u"yyyy";
      break;
    case u'G':
      w = u"gg";
      break;
    case u'h':
    case u'K':
      w = run == 1 ? u"h" : u"hh";
      break;
    case u'H':
    case u'k':
      w = run == 1 ? u"H" : u"HH";
      break;
    case u'm':
      w = run == 1 ? u"m" : u"mm";
      break;
    case u's':
      w = run == 1 ? u"s" : u"ss";
      break;
    case u'a':
    case u'b':
    case u'B':
      w = u"tt";
      break;
    default:
      break;
    }
    if (w)
      out.append(w);
    else
      while (out.length() > 0 && IsBlank(out.charAt(out.length() - 1)))
        out.truncate(out.length() - 1);
  }
  while (out.length() > 0 && IsBlank(out.charAt(out.length() - 1)))
    out.truncate(out.length() - 1);
  return out;
}

// A picture's short year turned into a four-digit year (Windows' default short date).
icu::UnicodeString WithLongYear(const icu::UnicodeString& picture)
{
  icu::UnicodeString out;
  bool quoted = false;
  for (int32_t i = 0; i < picture.length(); ++i)
  {
    char16_t c = picture.charAt(i);
    if (c == u'\'')
      quoted = !quoted;
    if (!quoted && c == u'y')
    {
      int32_t run = 1;
      while (i + run < picture.length() && picture.charAt(i + run) == u'y')
        ++run;
      out.append(u"yyyy");
      i += run - 1;
      continue;
    }
    out.append(c);
  }
  return out;
}

icu::UnicodeString DatePattern(const icu::Locale& loc, icu::DateFormat::EStyle style)
{
  std::unique_ptr<icu::DateFormat> f(icu::DateFormat::createDateInstance(style, loc));
  icu::UnicodeString p;
  dynamic_cast<icu::SimpleDateFormat&>(*f).toPattern(p);
  return p;
}

icu::UnicodeString TimePattern(const icu::Locale& loc, icu::DateFormat::EStyle style)
{
  std::unique_ptr<icu::DateFormat> f(icu::DateFormat::createTimeInstance(style, loc));
  icu::UnicodeString p;
  dynamic_cast<icu::SimpleDateFormat&>(*f).toPattern(p);
  return p;
}

void AddUnique(std::vector<icu::UnicodeString>& list, const icu::UnicodeString& s)
{
  if (s.isEmpty())
    return;
  for (const auto& t : list)
    if (t == s)
      return;
  list.push_back(s);
}

icu::UnicodeString Join(const std::vector<icu::UnicodeString>& list)
{
  icu::UnicodeString out;
  for (size_t i = 0; i < list.size(); ++i)
  {
    if (i)
      out.append(u'\n');
    out.append(list[i]);
  }
  return out;
}

// Picture letters in order of appearance, outside quotes.
std::u16string PictureLetters(const icu::UnicodeString& picture)
{
  std::u16string out;
  bool quoted = false;
  for (int32_t i = 0; i < picture.length(); ++i)
  {
    char16_t c = picture.charAt(i);
    if (c == u'\'')
      quoted = !quoted;
    else if (!quoted)
      out += c;
  }
  return out;
}

int DateOrder(const icu::UnicodeString& picture)  // 0 MDY, 1 DMY, 2 YMD
{
  for (char16_t c : PictureLetters(picture))
  {
    if (c == u'M')
      return 0;
    if (c == u'd')
      return 1;
    if (c == u'y')
      return 2;
  }
  return 0;
}

// The first separator after a field letter in `fields`.
icu::UnicodeString Separator(const icu::UnicodeString& picture, const char16_t* fields)
{
  std::u16string letters = PictureLetters(picture);
  std::u16string f(fields);
  size_t i = 0;
  while (i < letters.size() && f.find(letters[i]) == std::u16string::npos)
    ++i;
  while (i < letters.size() && f.find(letters[i]) != std::u16string::npos)
    ++i;
  icu::UnicodeString sep;
  while (i < letters.size() &&
         !((letters[i] >= u'a' && letters[i] <= u'z') || (letters[i] >= u'A' && letters[i] <= u'Z')))
  {
    if (letters[i] != 0x200F && letters[i] != 0x200E && letters[i] != 0x061C)
      sep.append(letters[i]);
    ++i;
  }
  return sep;
}

// Windows grouping text from ICU group sizes: "3;0", Indian "3;2;0".
icu::UnicodeString Grouping(const icu::DecimalFormat& f)
{
  int p = f.getGroupingSize(), s = f.getSecondaryGroupingSize();
  if (p <= 0)
    return u"0";
  std::string g = std::to_string(p);
  if (s > 0 && s != p)
    g.append(";").append(std::to_string(s));
  g += ";0";
  return icu::UnicodeString::fromUTF8(g);
}

// A pattern's positive and negative parts reduced to the signs Windows'
// number-order tables use: "$" currency, "-" minus, "N" number, " " blank,
// parentheses.
std::u16string Shape(const icu::UnicodeString& part)
{
  std::u16string s;
  bool inNumber = false;
  for (int32_t i = 0; i < part.length(); ++i)
  {
    char16_t c = part.charAt(i);
    if (c == u'#' || c == u'0' || c == u',' || c == u'.' || (c >= u'1' && c <= u'9'))
    {
      if (!inNumber)
        s += u'N';
      inNumber = true;
      continue;
    }
    inNumber = false;
    if (c == 0x00A4)
      s += u'$';
    else if (c == u'-')
      s += u'-';
    else if (IsBlank(c))
      s += u' ';
    else if (c == u'(' || c == u')')
      s += c;
  }
  return s;
}

void SplitPattern(const icu::UnicodeString& pattern, icu::UnicodeString& pos, icu::UnicodeString& neg)
{
  int32_t semi = pattern.indexOf(u';');
  if (semi < 0)
  {
    pos = pattern;
    neg = icu::UnicodeString(u"-") + pattern;
  }
  else
  {
    pos = pattern.tempSubString(0, semi);
    neg = pattern.tempSubString(semi + 1);
  }
}

int Lookup(const std::u16string& shape, const std::vector<std::u16string>& table, int fallback)
{
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] == shape)
      return static_cast<int>(i);
  return fallback;
}

int NegativeNumberOrder(const icu::UnicodeString& pattern)
{
  icu::UnicodeString pos, neg;
  SplitPattern(pattern, pos, neg);
  return Lookup(Shape(neg), {u"(N)", u"-N", u"- N", u"N-", u"N -"}, 1);
}

int PositiveCurrencyOrder(const icu::UnicodeString& pattern)
{
  icu::UnicodeString pos, neg;
  SplitPattern(pattern, pos, neg);
  return Lookup(Shape(pos), {u"$N", u"N$", u"$ N", u"N $"}, 0);
}

int NegativeCurrencyOrder(const icu::UnicodeString& pattern)
{
  icu::UnicodeString pos, neg;
  SplitPattern(pattern, pos, neg);
  return Lookup(Shape(neg),
                {u"($N)", u"-$N", u"$-N", u"$N-", u"(N$)", u"-N$", u"N-$", u"N$-", u"-N $", u"-$ N", u"N $-", u"$ N-",
                 u"$ -N", u"N- $", u"($ N)", u"(N $)"},
                1);
}

icu::UnicodeString Decimal(long v)
{
  return icu::UnicodeString::fromUTF8(std::to_string(v));
}

icu::UnicodeString Digits(const icu::Locale& loc)
{
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale native(loc);
  native.setKeywordValue("numbers", "native", status);
  std::unique_ptr<icu::NumberingSystem> ns(icu::NumberingSystem::createInstance(native, status));
  Check(status, "numbering system");
  // Ideographic numerals are words of the text, not digits, in Chinese and Japanese.
  if (ns->isAlgorithmic() || ns->getRadix() != 10 || std::string(ns->getName()) == "hanidec")
    return u"0123456789";
  return ns->getDescription();
}

struct CalendarData
{
  std::vector<icu::UnicodeString> shortDates, longDates, eras;
};

CalendarData CalendarOf(const icu::Locale& base, int calendar)
{
  CalendarData d;
  if (!calendar)
    return d;
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale loc(base);
  loc.setKeywordValue("calendar", IcuCalendar(calendar), status);
  Check(status, "calendar keyword");
  const bool eraYears = calendar == 3 || calendar == 4;
  icu::UnicodeString shortPic = ToWindowsPicture(DatePattern(loc, icu::DateFormat::kShort), eraYears);
  if (!eraYears)
    AddUnique(d.shortDates, WithLongYear(shortPic));
  AddUnique(d.shortDates, shortPic);
  AddUnique(d.longDates, ToWindowsPicture(DatePattern(loc, icu::DateFormat::kFull), eraYears));
  AddUnique(d.longDates, ToWindowsPicture(DatePattern(loc, icu::DateFormat::kLong), eraYears));
  std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, loc));
  const icu::DateFormatSymbols& symbols = *dynamic_cast<icu::SimpleDateFormat&>(*format).getDateFormatSymbols();
  int32_t count = 0;
  const icu::UnicodeString* eras = symbols.getEras(count);
  // The eras a date of the calendar is written with: the current one, and for
  // the Japanese calendar every era since Meiji.
  int32_t first = calendar == 3 ? 232 : count - 1;
  for (int32_t i = first; i < count; ++i)
    AddUnique(d.eras, eras[i]);
  return d;
}

struct Values
{
  std::vector<icu::UnicodeString> v = std::vector<icu::UnicodeString>(std::size(kFields));
  void Set(const char* name, const icu::UnicodeString& s)
  {
    for (size_t i = 0; i < std::size(kFields); ++i)
      if (std::string(kFields[i].name) == name)
      {
        v[i] = s;
        return;
      }
    std::fprintf(stderr, "unknown field %s\n", name);
    std::exit(1);
  }
  void Set(const char* name, long n) { Set(name, Decimal(n)); }
};

Values Collect(const LocaleRow& row)
{
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale loc(row.tag);
  icu::Locale english("en");
  Values out;
  icu::UnicodeString s;

  char hex[8];
  std::snprintf(hex, sizeof hex, "%04x", row.lcid & 0xFFFF);
  out.Set("ILANGUAGE", icu::UnicodeString(hex));
  out.Set("SLANGUAGE", loc.getDisplayName(english, s));
  out.Set("SNATIVELANGNAME", loc.getDisplayLanguage(loc, s));
  out.Set("SCOUNTRY", loc.getDisplayCountry(english, s));
  out.Set("SNATIVECTRYNAME", loc.getDisplayCountry(loc, s));
  out.Set("SENGLANGUAGE", loc.getDisplayLanguage(english, s));
  out.Set("SENGCOUNTRY", loc.getDisplayCountry(english, s));
  out.Set("SISO639LANGNAME", icu::UnicodeString(loc.getLanguage()));
  std::string region = row.lcid == 0x2409 ? "029" : loc.getCountry();
  out.Set("SISO3166CTRYNAME", icu::UnicodeString::fromUTF8(region));
  out.Set("ICOUNTRY", CountryCode(loc.getCountry()));
  CodePages cp = CodePagesOf(row.lcid);
  out.Set("IDEFAULTANSICODEPAGE", cp.ansi);
  out.Set("IDEFAULTCODEPAGE", cp.oem);

  UMeasurementSystem ms = ulocdata_getMeasurementSystem(row.tag, &status);
  Check(status, "measurement system");
  out.Set("IMEASURE", ms == UMS_US ? 1 : 0);

  // Separators and signs of the Latin digits, which Windows writes numbers
  // with whatever the native digits are.
  icu::Locale latn(loc);
  latn.setKeywordValue("numbers", "latn", status);
  icu::DecimalFormatSymbols sym(latn, status);
  Check(status, "number symbols");
  icu::UnicodeString decimal = sym.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
  out.Set("SDECIMAL", decimal);
  out.Set("STHOUSAND", sym.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
  out.Set("SPOSITIVESIGN", sym.getSymbol(icu::DecimalFormatSymbols::kPlusSignSymbol));
  out.Set("SNEGATIVESIGN", sym.getSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol));
  out.Set("SMONDECIMALSEP", sym.getSymbol(icu::DecimalFormatSymbols::kMonetarySeparatorSymbol));
  out.Set("SMONTHOUSANDSEP", sym.getSymbol(icu::DecimalFormatSymbols::kMonetaryGroupingSeparatorSymbol));
  out.Set("SCURRENCY", sym.getSymbol(icu::DecimalFormatSymbols::kCurrencySymbol));
  icu::UnicodeString intl = sym.getSymbol(icu::DecimalFormatSymbols::kIntlCurrencySymbol);
  out.Set("SINTLSYMBOL", intl);
  out.Set("SNATIVEDIGITS", Digits(loc));
  // The list separator follows Windows: ";" where the comma is the decimal separator.
  const bool arabicScript = (row.lcid & 0x3FF) == 0x01 || (row.lcid & 0x3FF) == 0x20 || (row.lcid & 0x3FF) == 0x29;
  out.Set("SLIST", arabicScript      ? icu::UnicodeString(u"\u061B")
                   : decimal == u"," ? icu::UnicodeString(u";")
                                     : icu::UnicodeString(u","));

  std::unique_ptr<icu::NumberFormat> nf(icu::NumberFormat::createInstance(latn, UNUM_DECIMAL, status));
  Check(status, "number format");
  auto& df = dynamic_cast<icu::DecimalFormat&>(*nf);
  out.Set("SGROUPING", Grouping(df));
  df.toPattern(s);
  out.Set("INEGNUMBER", NegativeNumberOrder(s));
  out.Set("ILZERO", df.getMinimumIntegerDigits() > 0 ? 1 : 0);
  out.Set("IDIGITS", 2);  // Windows' default number of fraction digits; ICU has no such setting

  std::unique_ptr<icu::NumberFormat> cf(icu::NumberFormat::createInstance(latn, UNUM_CURRENCY, status));
  Check(status, "currency format");
  auto& dcf = dynamic_cast<icu::DecimalFormat&>(*cf);
  out.Set("SMONGROUPING", Grouping(dcf));
  dcf.toPattern(s);
  out.Set("ICURRENCY", PositiveCurrencyOrder(s));
  out.Set("INEGCURR", NegativeCurrencyOrder(s));
  int32_t fraction = ucurr_getDefaultFractionDigits(intl.getTerminatedBuffer(), &status);
  Check(status, "currency digits");
  out.Set("ICURRDIGITS", fraction);
  out.Set("IINTLCURRDIGITS", fraction);

  auto [calendar, optional] = CalendarsOf(row.lcid);
  out.Set("ICALENDARTYPE", calendar);
  out.Set("IOPTIONALCALENDAR", optional);
  CalendarData cal1 = CalendarOf(loc, calendar), cal2 = CalendarOf(loc, optional);
  out.Set("CAL1_SHORTDATES", Join(cal1.shortDates));
  out.Set("CAL1_LONGDATES", Join(cal1.longDates));
  out.Set("CAL1_ERAS", Join(cal1.eras));
  out.Set("CAL2_SHORTDATES", Join(cal2.shortDates));
  out.Set("CAL2_LONGDATES", Join(cal2.longDates));
  out.Set("CAL2_ERAS", Join(cal2.eras));
  const icu::UnicodeString& shortDate = cal1.shortDates.front();
  const icu::UnicodeString& longDate = cal1.longDates.front();
  out.Set("SSHORTDATE", shortDate);
  out.Set("SLONGDATE", longDate);
  out.Set("SDATE", Separator(shortDate, u"dMy"));
  out.Set("IDATE", DateOrder(shortDate));
  out.Set("ILDATE", DateOrder(longDate));
  std::u16string shortLetters = PictureLetters(shortDate);
  out.Set("ICENTURY", shortLetters.find(u"yyyy") != std::u16string::npos ? 1 : 0);
  out.Set("IDAYLZERO", shortLetters.find(u"dd") != std::u16string::npos ? 1 : 0);
  out.Set("IMONLZERO", shortLetters.find(u"MM") != std::u16string::npos ? 1 : 0);

  icu::Locale calLoc(loc);
  calLoc.setKeywordValue("calendar", IcuCalendar(calendar), status);
  std::vector<icu::UnicodeString> times;
  AddUnique(times, ToWindowsPicture(TimePattern(calLoc, icu::DateFormat::kMedium)));
  AddUnique(times, ToWindowsPicture(TimePattern(calLoc, icu::DateFormat::kShort)));
  out.Set("TIMEFORMATS", Join(times));
  const icu::UnicodeString& time = times.front();
  std::u16string timeLetters = PictureLetters(time);
  out.Set("STIMEFORMAT", time);
  out.Set("STIME", Separator(time, u"hH"));
  out.Set("ITIME", timeLetters.find(u'H') != std::u16string::npos ? 1 : 0);
  out.Set("ITLZERO",
          timeLetters.find(u"hh") != std::u16string::npos || timeLetters.find(u"HH") != std::u16string::npos);
  size_t mark = timeLetters.find(u't'), hour = timeLetters.find_first_of(u"hH");
  out.Set("ITIMEMARKPOSN", mark != std::u16string::npos && mark < hour ? 1 : 0);

  UErrorCode genStatus = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> gen(icu::DateTimePatternGenerator::createInstance(calLoc, genStatus));
  Check(genStatus, "pattern generator");
  out.Set("SYEARMONTH", ToWindowsPicture(gen->getBestPattern(u"yMMMM", genStatus)));
  Check(genStatus, "year-month pattern");

  // Names of the locale's own calendar (Hijri months in Saudi Arabia).
  std::unique_ptr<icu::DateFormat> calFormat(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, calLoc));
  const icu::DateFormatSymbols& dfs = *dynamic_cast<icu::SimpleDateFormat&>(*calFormat).getDateFormatSymbols();
  int32_t count = 0;
  const icu::UnicodeString* days =
    dfs.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::WIDE);
  const icu::UnicodeString* abbrevDays =
    dfs.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::ABBREVIATED);
  for (int i = 0; i < 7; ++i)  // Windows counts from Monday, ICU from Sunday at index 1
  {
    int icu = i == 6 ? 1 : i + 2;
    out.Set(("SDAYNAME" + std::to_string(i + 1)).c_str(), days[icu]);
    out.Set(("SABBREVDAYNAME" + std::to_string(i + 1)).c_str(), abbrevDays[icu]);
  }
  const icu::UnicodeString* months =
    dfs.getMonths(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::WIDE);
  int32_t abbrevCount = 0;
  const icu::UnicodeString* abbrevMonths =
    dfs.getMonths(abbrevCount, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::ABBREVIATED);
  for (int i = 0; i < 13; ++i)
  {
    out.Set(("SMONTHNAME" + std::to_string(i + 1)).c_str(), i < count ? months[i] : icu::UnicodeString());
    out.Set(("SABBREVMONTHNAME" + std::to_string(i + 1)).c_str(),
            i < abbrevCount ? abbrevMonths[i] : icu::UnicodeString());
  }
  const icu::UnicodeString* ampm = dfs.getAmPmStrings(count);
  out.Set("S1159", ampm[0]);
  out.Set("S2359", ampm[1]);

  std::unique_ptr<icu::Calendar> c(icu::Calendar::createInstance(loc, status));
  Check(status, "calendar");
  out.Set("IFIRSTDAYOFWEEK", (static_cast<int>(c->getFirstDayOfWeek(status)) + 5) % 7);
  return out;
}

std::string Literal(const icu::UnicodeString& s)
{
  std::ostringstream o;
  o << "u\"";
  for (int32_t i = 0; i < s.length(); ++i)
  {
    char16_t c = s.charAt(i);
    if (c == u'"' || c == u'\\')
      o << '\\' << static_cast<char>(c);
    else if (c == u'\n')
      o << "\\n";
    else if (c >= 0x20 && c < 0x7F)
      o << static_cast<char>(c);
    else
    {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      o << buf;
    }
  }
  o << '"';
  return o.str();
}
}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: qlx-gen-locale-tables <source root>\n");
    return 2;
  }
  std::ostringstream o;
  o << "// generated by tools/gen-locale-tables from ICU " << U_ICU_VERSION_MAJOR_NUM << " — do not edit\n"
    << "// Source: ICU " << U_ICU_VERSION << " locale data (CLDR), read through ICU's C++ interface.\n"
    << "// The values of every locale of the tables (see LocaleDataInt.h and LocaleFields.inc). Names, numbers,\n"
    << "// dates and times come from ICU's locale data, converted to Windows pictures and orders; code pages,\n"
    << "// character sets, telephone country codes, list separators and calendar choices follow Windows\n"
    << "// conventions (fixed tables of the generator).\n"
    << "#include \"Platform/Basis/Locale/LocaleDataInt.h\"\n\n"
    << "namespace qlx_locale\n{\nnamespace\n{\n";
  std::vector<std::pair<uint32_t, std::string>> records;
  for (const LocaleRow& row : kLocales)
  {
    Values v = Collect(row);
    char name[32];
    std::snprintf(name, sizeof name, "sau_L%04X", row.lcid);
    o << "const char16_t* const " << name << "[] = {\n";
    for (size_t i = 0; i < std::size(kFields); ++i)
      o << "  " << Literal(v.v[i]) << ",  // " << kFields[i].name << "\n";
    o << "};\n";
    CodePages cp = CodePagesOf(row.lcid);
    char rec[160];
    std::snprintf(rec, sizeof rec, "  {0x%04X, \"%s\", %u, %u, %u, %s},\n", row.lcid,
                  PublicTag(row.lcid, row.tag).c_str(), cp.ansi, cp.oem, cp.charset, name);
    records.emplace_back(row.lcid, rec);
  }
  std::sort(records.begin(), records.end());
  o << "}  // namespace\n\nconst st_LocaleRecord sao_LocaleRecords[] = {\n";
  for (const auto& r : records)
    o << r.second;
  o << "};\n\nconst size_t sn_LocaleRecordCount = sizeof sao_LocaleRecords / sizeof sao_LocaleRecords[0];\n"
    << "}  // namespace qlx_locale\n";

  std::string path = std::string(argv[1]) + "/Platform/Basis/Locale/LocaleTables.cpp";
  std::ofstream f(path, std::ios::binary);
  f << o.str();
  if (!f)
  {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
