/*
 * Answers locale queries from a table of records, one per locale, whose values are text held in
 * numbered columns. Most queries turn the id into a record with pco_Resolve and then read a
 * column, found by pco_FieldOf for an et_Type or named by a k_ constant for the newline-separated
 * lists. This holds only while LocaleFields.inc, the k_ constants and the columns keep one order.
 * The only state that changes here is the pair of default ids, and their setters admit only ids
 * the table holds, so the code page and charset queries can fall back on the system locale's
 * record.
 */
#include "Platform/Basis/Locale/LocaleInfo.h"

#include "Platform/Basis/Locale/LocaleDataInt.h"
#include "Platform/Basis/Strings/String.h"

#include <algorithm>
#include <atomic>

using namespace qlx_locale;

namespace
{
// Relaxed access is enough for both defaults: each is a single independent value, and no other
// data is published through it.
std::atomic<unsigned> sn_UserLCID{0x0409};
std::atomic<unsigned> sn_SystemLCID{0x0409};

enum et_Kind : uint8_t
{
  eo_Text,
  eo_Number,
  eo_List
};

// What a column holds, by its position. List columns carry type 0, since no et_Type value names
// them; they are reached by their k_ constant instead.
struct st_FieldInfo
{
  unsigned n_Type;
  et_Kind eo_Kind;
};

// The include expands to one entry per field, so an entry's position here is also its index into
// aqcuz_Values.
constexpr st_FieldInfo sao_Fields[] = {
#define QLX_LOCALE_TEXT(name, type) {type, eo_Text},
#define QLX_LOCALE_NUMBER(name, type) {type, eo_Number},
#define QLX_LOCALE_LIST(name) {0, eo_List},
#include "Platform/Basis/Locale/LocaleFields.inc"
#undef QLX_LOCALE_TEXT
#undef QLX_LOCALE_NUMBER
#undef QLX_LOCALE_LIST
};
// Catches a missing or extra field, but not two fields swapped: the assertion compares counts
// only.
static_assert(std::size(sao_Fields) == k_FieldCount);

const st_FieldInfo* pco_FieldOf(unsigned n_Type, size_t* pn_Index)
{
  // List columns are skipped, as otherwise a request for type 0 would match the first of them.
  for (size_t i = 0; i < std::size(sao_Fields); ++i)
    if (sao_Fields[i].eo_Kind != eo_List && sao_Fields[i].n_Type == n_Type)
    {
      *pn_Index = i;
      return &sao_Fields[i];
    }
  return nullptr;
}

const st_LocaleRecord* pco_Exact(unsigned n_LanguageID)
{
  const st_LocaleRecord* pco_End = sao_LocaleRecords + sn_LocaleRecordCount;
  // The binary search needs the records sorted by ascending n_LCID. It yields the first record not
  // below the id, so an absent id lands on a neighbour or the end, hence the test that follows.
  const st_LocaleRecord* pco = std::lower_bound(sao_LocaleRecords, pco_End, n_LanguageID,
                                                [](const st_LocaleRecord& o, unsigned n) { return o.n_LCID < n; });
  return pco != pco_End && pco->n_LCID == n_LanguageID ? pco : nullptr;
}

// The record a locale id reads: defaults and neutral ids resolved.
const st_LocaleRecord* pco_Resolve(unsigned n_Locale)
{
  // Drops the sort id, so 0x00010407 reads the same record as 0x0407.
  unsigned n_LanguageID = n_Locale & 0xFFFFu;
  if (n_LanguageID == 0 || n_LanguageID == CT_LocaleInfo::sn_LOCALE_USER_DEFAULT)
    n_LanguageID = sn_UserLCID.load(std::memory_order_relaxed) & 0xFFFFu;
  else if (n_LanguageID == CT_LocaleInfo::sn_LOCALE_SYSTEM_DEFAULT)
    n_LanguageID = sn_SystemLCID.load(std::memory_order_relaxed) & 0xFFFFu;
  if (const st_LocaleRecord* pco = pco_Exact(n_LanguageID))
    return pco;
  // The bits from 10 up hold the sub-language. The exact search comes first, so a record stored
  // under the id itself would win over this step.
  if ((n_LanguageID >> 10) == 0)  // neutral: the language's default locale
  {
    const unsigned n_Primary = n_LanguageID & 0x3FFu;
    if (n_Primary == 0x56)
      return pco_Exact(0x0456);
    if (n_Primary == 0x52)
      return pco_Exact(0x0452);
    // Sub-language 1 is put above the primary language: 0x0007 becomes 0x0400 | 0x07 = 0x0407. The
    // result is still null when the table lacks that locale.
    return pco_Exact((1u << 10) | n_Primary);
  }
  return nullptr;
}

const st_LocaleRecord& ro_ResolveOrSystem(unsigned n_Locale)
{
  if (const st_LocaleRecord* pco = pco_Resolve(n_Locale))
    return *pco;
  // Dereferenced without a test, which relies on the system default being in the table: the setter
  // checks that for a new value, and the table must hold the initial 0x0409.
  return *pco_Resolve(CT_LocaleInfo::sn_LOCALE_SYSTEM_DEFAULT);
}

// Splits at newlines: "a\nb" gives "a" and "b", an empty list gives no items, and a newline at the
// very end adds no empty item. An empty line in the middle is kept as an empty string.
void v_Split(const char16_t* qcuz_List, std::vector<std::u16string>& o_Out)
{
  o_Out.clear();
  std::u16string_view o_Rest(qcuz_List);
  while (!o_Rest.empty())
  {
    size_t n = o_Rest.find(u'\n');
    // With no newline left, n is npos and substr takes the whole rest.
    o_Out.emplace_back(o_Rest.substr(0, n));
    o_Rest = n == std::u16string_view::npos ? std::u16string_view() : o_Rest.substr(n + 1);
  }
}

// Reads the leading decimal digits and stops at the first other character: "1252" runs through 1,
// 12, 125 to 1252. Text that is empty or starts with a non-digit gives 0.
unsigned n_Number(const char16_t* qcuz)
{
  unsigned n = 0;
  for (; *qcuz >= u'0' && *qcuz <= u'9'; ++qcuz)
    n = n * 10 + static_cast<unsigned>(*qcuz - u'0');
  return n;
}

// Windows character sets with their ANSI code page and the locale that stands for them.
struct st_Charset
{
  unsigned n_Charset;
  unsigned n_CodePage;
  unsigned n_Locale;
};

// Searched from either side, by character set or by code page; neither repeats in the table, so
// the order of the rows does not matter.
constexpr st_Charset sao_Charsets[] = {
  {0, 1252, 0x0409},   {238, 1250, 0x0405}, {204, 1251, 0x0419}, {161, 1253, 0x0408}, {162, 1254, 0x041F},
  {177, 1255, 0x040D}, {178, 1256, 0x0401}, {186, 1257, 0x0427}, {163, 1258, 0x042A}, {222, 874, 0x041E},
  {128, 932, 0x0411},  {134, 936, 0x0804},  {129, 949, 0x0412},  {136, 950, 0x0404},  {130, 1361, 0x0812},
};
}  // namespace

bool CT_LocaleInfo::sb_LocaleIsInstalled(unsigned n_Locale)
{
  // Uses the exact search rather than pco_Resolve, so an id standing for a default is not replaced
  // by the locale it stands for.
  return pco_Exact(n_Locale & 0xFFFFu) != nullptr;
}

bool CT_LocaleInfo::sb_LocaleIsSupported(unsigned n_Locale)
{
  return sb_LocaleIsInstalled(n_Locale);
}

unsigned CT_LocaleInfo::sn_GetUserDefaultLCID()
{
  return sn_UserLCID.load(std::memory_order_relaxed);
}
unsigned CT_LocaleInfo::sn_GetUserDefaultLangID()
{
  return sn_GetUserDefaultLCID() & 0xFFFFu;
}
unsigned CT_LocaleInfo::sn_GetSystemDefaultLCID()
{
  return sn_SystemLCID.load(std::memory_order_relaxed);
}
unsigned CT_LocaleInfo::sn_GetSystemDefaultLangID()
{
  return sn_GetSystemDefaultLCID() & 0xFFFFu;
}

bool CT_LocaleInfo::sb_SetUserDefaultLCID(unsigned n_Locale)
{
  // Without this check a default could name a locale with no record, and ro_ResolveOrSystem would
  // have nothing to return.
  if (!sb_LocaleIsInstalled(n_Locale))
    return false;
  sn_UserLCID.store(n_Locale & 0xFFFFu, std::memory_order_relaxed);
  return true;
}

bool CT_LocaleInfo::sb_SetSystemDefaultLCID(unsigned n_Locale)
{
  if (!sb_LocaleIsInstalled(n_Locale))
    return false;
  sn_SystemLCID.store(n_Locale & 0xFFFFu, std::memory_order_relaxed);
  return true;
}

unsigned CT_LocaleInfo::sn_GetDefaultANSICodePage(unsigned n_Locale)
{
  return ro_ResolveOrSystem(n_Locale).n_AnsiCodePage;
}
unsigned CT_LocaleInfo::sn_GetDefaultOEMCodePage(unsigned n_Locale)
{
  return ro_ResolveOrSystem(n_Locale).n_OemCodePage;
}
unsigned CT_LocaleInfo::sn_GetDefaultCharset(unsigned n_Locale)
{
  return ro_ResolveOrSystem(n_Locale).n_Charset;
}

unsigned CT_LocaleInfo::sn_GetDefaultCharsetLocale(unsigned n_Charset)
{
  for (const st_Charset& o : sao_Charsets)
    if (o.n_Charset == n_Charset)
      return o.n_Locale;
  return sn_GetSystemDefaultLCID();
}

unsigned CT_LocaleInfo::sn_GetDefaultCPLocale(unsigned n_CodePage)
{
  for (const st_Charset& o : sao_Charsets)
    if (o.n_CodePage == n_CodePage)
      return o.n_Locale;
  return sn_GetSystemDefaultLCID();
}

unsigned CT_LocaleInfo::sn_GetCodePageOfCharset(unsigned n_Charset)
{
  for (const st_Charset& o : sao_Charsets)
    if (o.n_Charset == n_Charset)
      return o.n_CodePage;
  return 0;
}

bool CT_LocaleInfo::sb_GetLocaleInfo(unsigned n_Locale, et_Type eo_Type, std::u16string& o_Out)
{
  o_Out.clear();
  size_t n_Index = 0;
  const st_LocaleRecord* pco = pco_Resolve(n_Locale);
  if (!pco || !pco_FieldOf(eo_Type, &n_Index))
    return false;
  o_Out = pco->aqcuz_Values[n_Index];
  return true;
}

bool CT_LocaleInfo::sb_GetLocaleInfo(unsigned n_Locale, et_Type eo_Type, unsigned* pn_Out)
{
  size_t n_Index = 0;
  const st_LocaleRecord* pco = pco_Resolve(n_Locale);
  const st_FieldInfo* pco_Field = pco_FieldOf(eo_Type, &n_Index);
  // A text type fails here even if its value happens to be digits. pn_Out may be null when the
  // caller only wants to know whether a number exists.
  const bool b_Ok = pco && pco_Field && pco_Field->eo_Kind == eo_Number;
  if (pn_Out)
    *pn_Out = b_Ok ? n_Number(pco->aqcuz_Values[n_Index]) : 0;
  return b_Ok;
}

void CT_LocaleInfo::sv_CollectValues(std::u16string& o_Out, et_Type eo_Type, char16_t u_Separator)
{
  o_Out.clear();
  size_t n_Index = 0;
  if (!pco_FieldOf(eo_Type, &n_Index))
    return;
  for (size_t i = 0; i < sn_LocaleRecordCount; ++i)
  {
    const char16_t* qcuz = sao_LocaleRecords[i].aqcuz_Values[n_Index];
    if (!*qcuz)
      continue;
    // Testing o_Out is enough to avoid a leading separator because empty values were skipped
    // above: "a", "", "b" with ';' gives "a;b".
    if (u_Separator && !o_Out.empty())
      o_Out += u_Separator;
    o_Out += qcuz;
  }
}

bool CT_LocaleInfo::sb_EnumDateFormats(unsigned n_Locale, unsigned n_Flags, std::vector<std::u16string>& o_Out)
{
  o_Out.clear();
  const st_LocaleRecord* pco = pco_Resolve(n_Locale);
  if (!pco)
    return false;
  // The short-date list alone decides whether the optional calendar is used, also when long dates
  // are asked for.
  const bool b_Alt = (n_Flags & sn_DATE_USE_ALT_CALENDAR) && *pco->aqcuz_Values[k_CAL2_SHORTDATES];
  const bool b_Long = (n_Flags & sn_DATE_LONGDATE) != 0;
  // Short dates are what remains when the long bit is clear; sn_DATE_SHORTDATE itself is not
  // tested. Flags 2 | 4 pick k_CAL2_LONGDATES if the optional calendar has formats, else
  // k_CAL1_LONGDATES.
  const et_Field eo_Field =
    b_Alt ? (b_Long ? k_CAL2_LONGDATES : k_CAL2_SHORTDATES) : (b_Long ? k_CAL1_LONGDATES : k_CAL1_SHORTDATES);
  v_Split(pco->aqcuz_Values[eo_Field], o_Out);
  return true;
}

bool CT_LocaleInfo::sb_EnumTimeFormats(unsigned n_Locale, std::vector<std::u16string>& o_Out)
{
  o_Out.clear();
  const st_LocaleRecord* pco = pco_Resolve(n_Locale);
  if (!pco)
    return false;
  v_Split(pco->aqcuz_Values[k_TIMEFORMATS], o_Out);
  return true;
}

bool CT_LocaleInfo::sb_EnumCalendarInfo(unsigned n_Locale, unsigned n_Calendar, unsigned n_CalType,
                                        std::vector<std::u16string>& o_Out)
{
  o_Out.clear();
  const st_LocaleRecord* pco = pco_Resolve(n_Locale);
  if (!pco)
    return false;
  // Distance from a calendar's short-date column. It requires the short dates, long dates and era
  // strings to be adjacent and in that order, for CAL1 and CAL2 alike.
  int n_Offset = 0;
  switch (n_CalType)
  {
  case sn_CAL_SERASTRING:
    n_Offset = 2;
    break;
  case sn_CAL_SSHORTDATE:
    n_Offset = 0;
    break;
  case sn_CAL_SLONGDATE:
    n_Offset = 1;
    break;
  default:
    return false;
  }
  const unsigned n_Own = n_Number(pco->aqcuz_Values[k_ICALENDARTYPE]);
  const unsigned n_Optional = n_Number(pco->aqcuz_Values[k_IOPTIONALCALENDAR]);
  const bool b_First = n_Calendar == sn_ENUM_ALL_CALENDARS || n_Calendar == n_Own;
  // An optional calendar of 0 means the locale has none, so it must not match a request for
  // calendar 0.
  const bool b_Second = n_Optional != 0 && (n_Calendar == sn_ENUM_ALL_CALENDARS || n_Calendar == n_Optional);
  if (!b_First && !b_Second)
    return false;
  // v_Split empties its target, so the second calendar's items go through ao_Part; splitting
  // straight into o_Out would lose the first calendar's.
  std::vector<std::u16string> ao_Part;
  if (b_First)
  {
    v_Split(pco->aqcuz_Values[k_CAL1_SHORTDATES + n_Offset], o_Out);
  }
  if (b_Second)
  {
    v_Split(pco->aqcuz_Values[k_CAL2_SHORTDATES + n_Offset], ao_Part);
    o_Out.insert(o_Out.end(), ao_Part.begin(), ao_Part.end());
  }
  return true;
}

std::u16string CT_LocaleInfo::so_GetListSeparator()
{
  std::u16string o;
  // The default id is resolved at each call, so the answer follows the latest
  // sb_SetUserDefaultLCID.
  sb_GetLocaleInfo(sn_LOCALE_USER_DEFAULT, eo_SLIST, o);
  return o;
}

std::vector<unsigned> CT_LocaleInfo::sao_GetLocales()
{
  std::vector<unsigned> ao;
  // The ascending order comes from the table itself, which pco_Exact already needs sorted.
  for (size_t i = 0; i < sn_LocaleRecordCount; ++i)
    ao.push_back(sao_LocaleRecords[i].n_LCID);
  return ao;
}

// ---- The same through the foundation's strings (either width).

bool CT_LocaleInfo::sb_GetLocaleInfo(unsigned n_Locale, et_Type eo_Type, CT_String* pco_Out)
{
  std::u16string o_Value;
  // The std::u16string argument selects the text overload, so this does not call itself;
  // sv_CollectValues below works the same way.
  if (!sb_GetLocaleInfo(n_Locale, eo_Type, o_Value))
    return false;
  pco_Out->v_Set(o_Value.c_str(), o_Value.size());
  return true;
}

void CT_LocaleInfo::sv_CollectValues(CT_String* pco_Out, et_Type eo_Type, char16_t u_Separator)
{
  std::u16string o_Values;
  sv_CollectValues(o_Values, eo_Type, u_Separator);
  pco_Out->v_Set(o_Values.c_str(), o_Values.size());
}
