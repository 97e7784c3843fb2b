#include "Foundation/Lingua/Locale/NumberFormatToRX.h"

#include "Foundation/Lingua/Locale/Currency.h"
#include "Foundation/Lingua/Locale/PatternTextInt.h"
#include "Foundation/Lingua/Locale/PhysicalUnit.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CharProperties.h"

#include <set>
#include <string>

namespace
{
using L = CT_LocaleInfo;

// A leading sign: "-" as itself, "+" dropped, dashes written as "-".
constexpr std::u16string_view so_Sign = u"(-|<+:>|<U+2013:->|<U+2212:->)";
// What may stand between a number and its symbol or unit; written as nothing.
constexpr std::u16string_view so_OptionalBlank = u"<[ U+00A0U+202F]:>?";
// Electrical and physical units outside the unit table, with a prefix.
// No bare K: "64K" is a size, not a temperature.
constexpr std::u16string_view so_OtherUnits = u"|([mMkKG]?(V|Hz|A|J|PS|N|Nm|cal|B)))#>";

bool sb_IsSpaceLike(char16_t u)
{
  return u == u' ' || u == u'\u00A0' || u == u'\u202F';
}

// The decimal part: the separator read, "." written (empty for none).
std::u16string so_DecimalPart(std::u16string_view o_Separator)
{
  CT_UString o_Part;
  for (size_t n = 0; n < o_Separator.size(); ++n)
    CT_PatternText::sv_AppendPair(&o_Part, o_Separator[n], n == 0 ? u'.' : 0);
  return std::u16string(o_Part.o_GetText());
}

// The group part: the separator read, nothing written (empty for none).
// A blank-like separator reads every kind of blank; the typographic
// apostrophe also reads the typed one.
std::u16string so_GroupPart(std::u16string_view o_Separator)
{
  if (o_Separator.size() == 1 && sb_IsSpaceLike(o_Separator[0]))
    return u"<[ U+00A0U+202F]:>";
  if (o_Separator == u"\u2019" || o_Separator == u"'")
    return u"<['U+2019]:>";
  CT_UString o_Part;
  for (char16_t u : o_Separator)
    CT_PatternText::sv_AppendPair(&o_Part, u, 0);
  return std::u16string(o_Part.o_GetText());
}

bool sb_ReadText(unsigned n_Locale, L::et_Type eo_Type, std::u16string* po_Out)
{
  return L::sb_GetLocaleInfo(n_Locale, eo_Type, *po_Out);
}

bool sb_ReadNumber(unsigned n_Locale, L::et_Type eo_Type, unsigned* pn_Out)
{
  return L::sb_GetLocaleInfo(n_Locale, eo_Type, pn_Out);
}

// Appends the locale's number expression; false when a value is missing.
bool sb_AppendNumber(CT_UString* pco_Pattern, unsigned n_Locale)
{
  std::u16string o_Native, o_Decimal, o_Thousand, o_Grouping;
  unsigned n_Digits = 0, n_LeadingZero = 0, n_Negative = 0;
  if (!L::sb_LocaleIsSupported(n_Locale) || !sb_ReadText(n_Locale, L::eo_SNATIVEDIGITS, &o_Native) ||
      !sb_ReadText(n_Locale, L::eo_SDECIMAL, &o_Decimal) || !sb_ReadText(n_Locale, L::eo_STHOUSAND, &o_Thousand) ||
      !sb_ReadText(n_Locale, L::eo_SGROUPING, &o_Grouping) || !sb_ReadNumber(n_Locale, L::eo_IDIGITS, &n_Digits) ||
      !sb_ReadNumber(n_Locale, L::eo_ILZERO, &n_LeadingZero) || !sb_ReadNumber(n_Locale, L::eo_INEGNUMBER, &n_Negative))
    return false;
  const std::u16string o_D = so_DecimalPart(o_Decimal);
  const std::u16string o_T = so_GroupPart(o_Thousand);
  const bool b_Grouping = (!o_Grouping.empty() && o_Grouping[0] == u'3') || !o_T.empty();

  if (n_Negative == 2)
    pco_Pattern->v_Append(u"(" + std::u16string(so_Sign) + u"< :>?)?");
  else
    pco_Pattern->v_Append(std::u16string(so_Sign) + u"?");

  std::u16string o_N = u"[0-9]";
  if (o_Native != u"0123456789")
  {
    CT_UString o_Digit(u"([0-9]");
    for (size_t n = 0; n < o_Native.size() && n < 10; ++n)
    {
      o_Digit.v_Append(u'|');
      CT_PatternText::sv_AppendPair(&o_Digit, o_Native[n], static_cast<char16_t>(u'0' + n));
    }
    o_Digit.v_Append(u')');
    o_N = o_Digit.o_GetText();
  }
  const std::u16string o_I = b_Grouping
                               ? u"(" + o_N + u"+|" + o_N + u"(" + o_N + o_N + u"?)?(" + o_T + o_N + o_N + o_N + u")*)"
                               : u"(" + o_N + u"+)";
  const std::u16string o_F = u"(" + o_D + o_N + u"+)";
  if (n_LeadingZero == 0)
    pco_Pattern->v_Append(u"(" + o_I + o_F + u"?|" + o_F + u")");
  else
    pco_Pattern->v_Append(o_I + o_F + u"?");
  return true;
}

// Appends the canonical number expression of all locales; false when the
// tables give no separators or digits.
bool sb_AppendCanonicalNumber(CT_UString* pco_Pattern)
{
  std::u16string o_AllDecimals, o_AllThousands, o_AllNative;
  L::sv_CollectValues(o_AllDecimals, L::eo_SDECIMAL, 0);
  L::sv_CollectValues(o_AllThousands, L::eo_STHOUSAND, 0);
  L::sv_CollectValues(o_AllNative, L::eo_SNATIVEDIGITS, u'\t');
  // Every character once: the repeats of ~120 locales add nothing but size.
  std::u16string o_Decimals, o_Thousands;
  for (char16_t u : o_AllDecimals)
    if (o_Decimals.find(u) == std::u16string::npos)
      o_Decimals += u;
  for (char16_t u : o_AllThousands)
    if (o_Thousands.find(u) == std::u16string::npos)
      o_Thousands += u;
  if (o_Thousands.find(u' ') == std::u16string::npos &&
      (o_Thousands.find(u'\u00A0') != std::u16string::npos || o_Thousands.find(u'\u202F') != std::u16string::npos))
    o_Thousands += u' ';
  if (o_Decimals.empty() || o_Thousands.empty() || o_AllNative.empty())
    return false;

  CT_UString o_Alternatives;
  std::u16string o_Seen = u"\t";
  size_t n_Start = 0;
  while (n_Start <= o_AllNative.size())
  {
    size_t n_End = o_AllNative.find(u'\t', n_Start);
    if (n_End == std::u16string::npos)
      n_End = o_AllNative.size();
    const std::u16string o_Segment = o_AllNative.substr(n_Start, n_End - n_Start);
    n_Start = n_End + 1;
    if (o_Segment.empty() || o_Seen.find(u'\t' + o_Segment + u'\t') != std::u16string::npos)
      continue;
    o_Seen += o_Segment + u'\t';
    if (o_Segment.compare(0, 10, u"0123456789") == 0)
    {
      o_Alternatives.v_Append(u"|[0-9]");
      continue;
    }
    for (size_t n = 0; n < o_Segment.size(); ++n)
    {
      o_Alternatives.v_Append(u'|');
      const size_t n_FromEnd = o_Segment.size() - n;
      CT_PatternText::sv_AppendPair(&o_Alternatives, o_Segment[n],
                                    n_FromEnd <= 10 ? static_cast<char16_t>(u'0' + 10 - n_FromEnd) : u'0');
    }
  }
  if (o_Alternatives.vb_IsEmpty())
    return false;
  o_Alternatives.v_SetAt(0, u'(');
  const std::u16string o_N = std::u16string(o_Alternatives.o_GetText()) + u")";

  std::u16string o_I = u"(" + o_N + u"+|(" + o_N + u"(" + o_N + o_N + u"?)?(";
  for (size_t n = 0; n < o_Thousands.size(); ++n)
  {
    if (n > 0)
      o_I += u'|';
    o_I += u"(\\";
    o_I += o_Thousands[n];
    o_I += o_N + o_N + o_N + u")*";
  }
  o_I += u")))";
  CT_UString o_DecimalSet;
  CT_PatternText::sv_AppendEscaped(&o_DecimalSet, o_Decimals);
  const std::u16string o_F = u"([" + std::u16string(o_DecimalSet.o_GetText()) + u"]" + o_N + u"+)";
  pco_Pattern->v_Append(u"(([-+U+2013U+2212]< :>?)?(" + o_I + o_F + u"?)|" + o_F + u")");
  return true;
}
}  // namespace

void CT_NumberFormatToRX::sv_NumberFormatToRX(CT_UString* pco_Pattern, unsigned n_Locale, bool b_EndOfWord)
{
  pco_Pattern->vv_Clear();
  if (!sb_AppendNumber(pco_Pattern, n_Locale))
  {
    pco_Pattern->vv_Clear();
    return;
  }
  if (b_EndOfWord)
    pco_Pattern->v_Append(u"#>");
}

namespace
{
// The currency symbols of the table, escaped, as three alternations: signs
// that hold a currency sign ($, €, £, J$, IR£), symbols of several letters
// (DM, CHF, kr, SFr., the ISO codes and EUR, the euro's code in texts) and
// single letters (R, Q, L). A single letter stands only after the amount and
// a blank (but where its own locale writes it), so that "C99" or "R2" are
// not read as money.
struct st_Symbols
{
  CT_UString o_Signs, o_Words, o_Letters;
};

st_Symbols sso_SplitSymbols()
{
  st_Symbols so;
  std::set<std::u16string> ao_Seen;
  auto v_Add = [&](std::u16string_view o_Symbol) {
    if (o_Symbol.empty() || !ao_Seen.emplace(o_Symbol).second)
      return;
    bool b_Sign = false;
    for (const char16_t u : o_Symbol)
      b_Sign = b_Sign || CT_CharProperties::seo_GetUnicodeProperty(u) == CT_CharProperties::es_Sc;
    CT_UString& o_List = b_Sign ? so.o_Signs : (o_Symbol.size() == 1 ? so.o_Letters : so.o_Words);
    o_List.v_Append(o_List.vb_IsEmpty() ? u'(' : u'|');
    CT_PatternText::sv_AppendEscaped(&o_List, o_Symbol);
  };
  for (unsigned n = 1; n <= CT_Currency::sn_NrCurrencies(); ++n)
  {
    const char16_t* qcuz_International = nullptr;
    const char16_t* qcuz_Local = nullptr;
    CT_Currency::sv_GetAt(n, nullptr, &qcuz_International, &qcuz_Local);
    v_Add(qcuz_International ? qcuz_International : u"");
    v_Add(qcuz_Local ? qcuz_Local : u"");
  }
  v_Add(u"EUR");
  for (CT_UString* pco : {&so.o_Signs, &so.o_Words, &so.o_Letters})
    if (!pco->vb_IsEmpty())
      pco->v_Append(u')');
  return so;
}
}  // namespace

void CT_NumberFormatToRX::sv_CurrencyFormatToRX(CT_UString* pco_Pattern, unsigned n_Locale)
{
  pco_Pattern->vv_Clear();
  const st_Symbols so_Symbols = sso_SplitSymbols();
  std::u16string o_Decimal, o_Thousand, o_Grouping, o_Positive, o_Negative;
  unsigned n_Digits = 0, n_IntlDigits = 0, n_Position = 0, n_NegativeOrder = 0;
  if (!L::sb_LocaleIsSupported(n_Locale) || !sb_ReadText(n_Locale, L::eo_SMONDECIMALSEP, &o_Decimal) ||
      !sb_ReadText(n_Locale, L::eo_SMONTHOUSANDSEP, &o_Thousand) ||
      !sb_ReadText(n_Locale, L::eo_SMONGROUPING, &o_Grouping) ||
      !sb_ReadNumber(n_Locale, L::eo_ICURRDIGITS, &n_Digits) ||
      !sb_ReadNumber(n_Locale, L::eo_IINTLCURRDIGITS, &n_IntlDigits) ||
      !sb_ReadNumber(n_Locale, L::eo_ICURRENCY, &n_Position) ||
      !sb_ReadNumber(n_Locale, L::eo_INEGCURR, &n_NegativeOrder) ||
      !sb_ReadText(n_Locale, L::eo_SPOSITIVESIGN, &o_Positive) ||
      !sb_ReadText(n_Locale, L::eo_SNEGATIVESIGN, &o_Negative))
    return;
  const std::u16string o_D = so_DecimalPart(o_Decimal);
  const std::u16string o_T = so_GroupPart(o_Thousand);
  const bool b_Grouping = (!o_Grouping.empty() && o_Grouping[0] == u'3') || !o_T.empty();
  std::u16string o_A = u"([0-9]+";
  if (b_Grouping)
    o_A += u"|[0-9]([0-9][0-9]?)?(" + o_T + u"[0-9][0-9][0-9])*";
  o_A += u")(" + o_D + u"[0-9]+)?";
  const std::u16string o_Signs(so_Symbols.o_Signs.o_GetText());
  const std::u16string o_Words(so_Symbols.o_Words.o_GetText());
  const std::u16string o_Letters(so_Symbols.o_Letters.o_GetText());
  const std::u16string o_Blank(so_OptionalBlank);
  const std::u16string o_Space(so_OptionalBlank.substr(0, so_OptionalBlank.size() - 1));
  std::u16string o_Money = o_Signs + o_Blank + u"-?" + o_A + u"|-?" + o_A + o_Blank + o_Signs;
  if (!o_Words.empty())
    o_Money += u"|" + o_Words + o_Blank + u"-?" + o_A + u"|-?" + o_A + o_Blank + o_Words;
  if (!o_Letters.empty())
    o_Money += u"|-?" + o_A + o_Space + o_Letters;
  // The locale's own symbol stands where the locale writes it, a single
  // letter too (en-ZA R 1,234.56): before the amount for positions 0 and 2,
  // after it for 1 and 3.
  CT_UString o_Own;
  if (const char16_t* qcuz_Own = CT_Currency::sqcuz_GetLocalSymbol(n_Locale); qcuz_Own && *qcuz_Own)
    CT_PatternText::sv_AppendEscaped(&o_Own, std::u16string_view(qcuz_Own));
  const std::u16string o_OwnText(o_Own.o_GetText());
  if (!o_OwnText.empty())
    o_Money += n_Position % 2 == 0 ? u"|" + o_OwnText + o_Blank + u"-?" + o_A : u"|-?" + o_A + o_Blank + o_OwnText;
  pco_Pattern->v_Append(u"(" + o_Money + u")#>");
}

void CT_NumberFormatToRX::sv_MeasureFormatToRX(CT_UString* pco_Pattern, unsigned n_Locale)
{
  sv_NumberFormatToRX(pco_Pattern, n_Locale, false);
  CT_UString o_Units;
  // The unit abbreviations that are words of the locale's language stay out.
  CT_PhysicalUnit::sv_GetUnitsRX(&o_Units, (n_Locale ? n_Locale : L::sn_GetUserDefaultLCID()) & 0x3FF);
  pco_Pattern->v_Append(u"((" + std::u16string(so_OptionalBlank) + std::u16string(o_Units.o_GetText()) + u")" +
                        std::u16string(so_OtherUnits));
}

void CT_NumberFormatToRX::sv_GetCanonicalNumberFormat(CT_UString* pco_Pattern, bool b_EndOfWord)
{
  pco_Pattern->vv_Clear();
  if (sb_AppendCanonicalNumber(pco_Pattern) && b_EndOfWord)
    pco_Pattern->v_Append(u"#>");
}

void CT_NumberFormatToRX::sv_GetCanonicalCurrencyFormat(CT_UString* pco_Pattern)
{
  CT_UString o_Symbols;
  CT_Currency::sv_GetSymbolsRX(&o_Symbols, true, false);
  pco_Pattern->vv_Clear();
  pco_Pattern->v_Append(u'(');
  pco_Pattern->v_Append(o_Symbols);
  sb_AppendCanonicalNumber(pco_Pattern);
  pco_Pattern->v_Append(u")#>");
}

void CT_NumberFormatToRX::sv_GetCanonicalMeasureFormat(CT_UString* pco_Pattern)
{
  pco_Pattern->vv_Clear();
  sb_AppendCanonicalNumber(pco_Pattern);
  CT_UString o_Units;
  CT_PhysicalUnit::sv_GetUnitsRX(&o_Units);
  pco_Pattern->v_Append(u"(( ?" + std::u16string(o_Units.o_GetText()) + u")" + std::u16string(so_OtherUnits));
}
