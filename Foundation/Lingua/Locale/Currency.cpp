/*
 * Answers currency lookups from one constant table that ties a locale to a currency, its
 * international code and its local symbol. The getters scan the table from the top until the end
 * row with locale 0 and return one field of the first row that fits, so the order of the rows is
 * part of the behaviour. sv_GetAt gives access by position, and sv_GetSymbolsRX joins the symbols
 * into one regular expression. Returned pointers lead into the table itself: they stay valid and
 * must not be freed.
 */
#include "Foundation/Lingua/Locale/Currency.h"

#include "Foundation/Lingua/Locale/PatternTextInt.h"
#include "Platform/Basis/Strings/String.h"

#include <string_view>

// Rows in their fixed order; the Arabic local symbols end with a
// right-to-left mark.
const CT_Currency::st_Row CT_Currency::saso_Rows[] = {
  {es_XEU, 0xFFFFFFFFu, u"XEU", u"\u20AC"},
  {es_USD, 0x0409, u"USD", u"$"},
  {es_GBP, 0x0809, u"GBP", u"\u00A3"},
  {es_AUD, 0x0C09, u"AUD", u"$"},
  {es_CAD, 0x1009, u"CAD", u"$"},
  {es_NZD, 0x1409, u"NZD", u"$"},
  {es_IEP, 0x1809, u"IEP", u"IR\u00A3"},
  {es_ZAR, 0x1C09, u"ZAR", u"R"},
  {es_USD, 0x2009, u"USD", u"J$"},
  {es_USD, 0x2409, u"USD", u"$"},
  {es_BZE, 0x2809, u"BZE", u"BZ$"},
  {es_TTO, 0x2C09, u"TTO", u"TT$"},
  {es_BGL, 0x0402, u"BGL", u"\u043B\u0432"},
  {es_CZK, 0x0405, u"CZK", u"K\u010D"},
  {es_DKK, 0x0406, u"DKK", u"kr"},
  {es_DEM, 0x0407, u"DEM", u"DM"},
  {es_CHF, 0x0807, u"CHF", u"SFr."},
  {es_ATS, 0x0C07, u"ATS", u"\u00F6S"},
  {es_LUF, 0x1007, u"LUF", u"F"},
  {es_CHF, 0x1407, u"CHF", u"CHF"},
  {es_GRD, 0x0408, u"GRD", u"\u0394\u03C1\u03C7"},
  {es_ESP, 0x040A, u"ESP", u"Pts"},
  {es_MXN, 0x080A, u"MXN", u"$"},
  {es_ESP, 0x0C0A, u"ESP", u"Pts"},
  {es_GTQ, 0x100A, u"GTQ", u"Q"},
  {es_CRC, 0x140A, u"CRC", u"C"},
  {es_PAB, 0x180A, u"PAB", u"B"},
  {es_DOP, 0x1C0A, u"DOP", u"RD$"},
  {es_VEB, 0x200A, u"VEB", u"Bs"},
  {es_COP, 0x240A, u"COP", u"C$"},
  {es_PES, 0x280A, u"PES", u"S/"},
  {es_ARS, 0x2C0A, u"ARS", u"$"},
  {es_ECS, 0x300A, u"ECS", u"S/"},
  {es_CLP, 0x340A, u"CLP", u"Ch$"},
  {es_UYU, 0x380A, u"UYU", u"NU$"},
  {es_PYG, 0x3C0A, u"PYG", u"G"},
  {es_BOB, 0x400A, u"BOB", u"Bs"},
  {es_SVC, 0x440A, u"SVC", u"C"},
  {es_HNL, 0x480A, u"HNL", u"L"},
  {es_NIO, 0x4C0A, u"NIO", u"$C"},
  {es_USD, 0x500A, u"USD", u"$"},
  {es_FIM, 0x040B, u"FIM", u"mk"},
  {es_FRF, 0x040C, u"FRF", u"F"},
  {es_BEF, 0x080C, u"BEF", u"FB"},
  {es_CAD, 0x0C0C, u"CAD", u"$"},
  {es_CHF, 0x100C, u"CHF", u"SFr."},
  {es_LUF, 0x140C, u"LUF", u"F"},
  {es_HUF, 0x040E, u"HUF", u"Ft"},
  {es_ISK, 0x040F, u"ISK", u"kr."},
  {es_ITL, 0x0410, u"ITL", u"L."},
  {es_CHF, 0x0810, u"CHF", u"SFr."},
  {es_NLG, 0x0413, u"NLG", u"fl"},
  {es_BEF, 0x0813, u"BEF", u"BF"},
  {es_NOK, 0x0414, u"NOK", u"kr"},
  {es_NOK, 0x0814, u"NOK", u"kr"},
  {es_PLN, 0x0415, u"PLN", u"z\u0142"},
  {es_BRC, 0x0416, u"BRC", u"R$"},
  {es_PTE, 0x0816, u"PTE", u"Esc."},
  {es_ROL, 0x0418, u"ROL", u"LEI"},
  {es_RUR, 0x0419, u"RUR", u"\u0440."},
  {es_HRK, 0x041A, u"HRK", u"Kn"},
  {es_YUD, 0x081A, u"YUD", u"Din."},
  {es_YUD, 0x0C1A, u"YUD", u"Din."},
  {es_SKK, 0x041B, u"SKK", u"Sk"},
  {es_SEK, 0x041D, u"SEK", u"kr"},
  {es_FIM, 0x081D, u"FIM", u"mk"},
  {es_TRL, 0x041F, u"TRL", u"TL"},
  {es_SIT, 0x0424, u"SIT", u"SIT"},
  {es_ZAR, 0x0436, u"ZAR", u"R"},
  {es_ALL, 0x041C, u"ALL", u"Lek"},
  {es_ESP, 0x042D, u"ESP", u"pta."},
  {es_BYB, 0x0423, u"BYB", u"\u0440."},
  {es_ESP, 0x0403, u"ESP", u"PTA"},
  {es_EEK, 0x0425, u"EEK", u"kr"},
  {es_DKK, 0x0438, u"DKK", u"kr"},
  {es_IDR, 0x0421, u"IDR", u"Rp"},
  {es_LVL, 0x0426, u"LVL", u"Ls"},
  {es_LTL, 0x0427, u"LTL", u"Lt"},
  {es_UAK, 0x0422, u"UAK", u"\u043A."},
  {es_SAR, 0x0401, u"SAR", u"\u0631.\u0633.\u200F"},
  {es_IQD, 0x0801, u"IQD", u"\u062F.\u0639.\u200F"},
  {es_EGP, 0x0C01, u"EGP", u"\u062C.\u0645.\u200F"},
  {es_LYD, 0x1001, u"LYD", u"\u062F.\u0644.\u200F"},
  {es_DZD, 0x1401, u"DZD", u"\u062F.\u062C.\u200F"},
  {es_MAD, 0x1801, u"MAD", u"\u062F.\u0645.\u200F"},
  {es_TND, 0x1C01, u"TND", u"\u062F.\u062A.\u200F"},
  {es_OMR, 0x2001, u"OMR", u"\u0631.\u0639.\u200F"},
  {es_YER, 0x2401, u"YER", u"\u0631.\u064A.\u200F"},
  {es_SYP, 0x2801, u"SYP", u"\u0644.\u0633.\u200F"},
  {es_JOD, 0x2C01, u"JOD", u"\u062F.\u0627.\u200F"},
  {es_LBP, 0x3001, u"LBP", u"\u0644.\u0644.\u200F"},
  {es_KWD, 0x3401, u"KWD", u"\u062F.\u0643.\u200F"},
  {es_AED, 0x3801, u"AED", u"\u062F.\u0625.\u200F"},
  {es_BHD, 0x3C01, u"BHD", u"\u062F.\u0628.\u200F"},
  {es_QAR, 0x4001, u"QAR", u"\u0631.\u0642.\u200F"},
  {es_JPY, 0x0411, u"JPY", u"\u00A5"},
  {es_KRW, 0x0412, u"KRW", u"\u20A9"},
  {es_KRW, 0x0812, u"KRW", u"\u20A9"},
  {es_CNY, 0x0804, u"CNY", u"\uFFE5"},
  {es_SGD, 0x1004, u"SGD", u"$"},
  {es_THB, 0x041E, u"THB", u"\u0E3F"},
  {es_TWD, 0x0404, u"TWD", u"NT$"},
  {es_HTG, 0x0C04, u"HTG", u"HK$"},
  {es_VND, 0x042A, u"VND", u"\u20AB"},
  {es_None, 0, u"", u""},
};

// Two 4-byte numbers and two arrays of 8 units of 2 bytes: 4 + 4 + 16 + 16 = 40. A symbol of more
// than 7 units would leave no room for its terminator.
static_assert(sizeof(CT_Currency::st_Row) == 40, "a row keeps its stored field sizes");

// Locale 0 marks the end of the table, so a search for 0 finds nothing. 0xFFFFFFFF is an ordinary
// key here and finds the euro row.
const CT_Currency::st_Row* CT_Currency::spcso_FindLocale(unsigned n_Locale)
{
  for (const st_Row* pcso = saso_Rows; pcso->n_Locale != 0; ++pcso)
    if (pcso->n_Locale == n_Locale)
      return pcso;
  return nullptr;
}

// The loop still ends on the locale, not on the currency. es_None stands only in the end row and
// so gives null. For es_CHF the first row is 0x0807 with "SFr.", although the row for 0x1407 has
// "CHF" as its local symbol; moving rows would change such answers.
const CT_Currency::st_Row* CT_Currency::spcso_FindCurrency(et_Currency eo_Currency)
{
  for (const st_Row* pcso = saso_Rows; pcso->n_Locale != 0; ++pcso)
    if (pcso->eo_Currency == eo_Currency)
      return pcso;
  return nullptr;
}

const char16_t* CT_Currency::sqcuz_GetInternationalSymbol(unsigned n_Locale)
{
  const st_Row* pcso = spcso_FindLocale(n_Locale);
  return pcso ? pcso->au_International : nullptr;
}

// The result does not identify a currency: 0x0409 and 0x0C09 both give "$".
const char16_t* CT_Currency::sqcuz_GetLocalSymbol(unsigned n_Locale)
{
  const st_Row* pcso = spcso_FindLocale(n_Locale);
  return pcso ? pcso->au_Local : nullptr;
}

CT_Currency::et_Currency CT_Currency::seo_GetCurrency(unsigned n_Locale)
{
  const st_Row* pcso = spcso_FindLocale(n_Locale);
  return pcso ? pcso->eo_Currency : es_None;
}

// The argument type selects the overload: an et_Currency value is looked up as a currency, a plain
// unsigned number as a locale.
const char16_t* CT_Currency::sqcuz_GetInternationalSymbol(et_Currency eo_Currency)
{
  const st_Row* pcso = spcso_FindCurrency(eo_Currency);
  return pcso ? pcso->au_International : nullptr;
}

const char16_t* CT_Currency::sqcuz_GetLocalSymbol(et_Currency eo_Currency)
{
  const st_Row* pcso = spcso_FindCurrency(eo_Currency);
  return pcso ? pcso->au_Local : nullptr;
}

// Not the inverse of seo_GetCurrency: locale 0x100C gives es_CHF, and es_CHF gives back 0x0807.
unsigned CT_Currency::sn_GetLocale(et_Currency eo_Currency)
{
  const st_Row* pcso = spcso_FindCurrency(eo_Currency);
  return pcso ? pcso->n_Locale : 0;
}

unsigned CT_Currency::sn_NrCurrencies()
{
  // One is taken off for the end row, so the count follows the table when rows are added.
  return static_cast<unsigned>(sizeof(saso_Rows) / sizeof(saso_Rows[0])) - 1;
}

void CT_Currency::sv_GetAt(unsigned n_Index, unsigned* pn_Locale, const char16_t** pqcuz_International,
                           const char16_t** pqcuz_Local)
{
  // Index 1 is saso_Rows[0]. Zero has to be excluded first, because n_Index - 1 would wrap around
  // to a huge unsigned number.
  const st_Row* pcso = n_Index >= 1 && n_Index <= sn_NrCurrencies() ? &saso_Rows[n_Index - 1] : nullptr;
  // A requested value is written even when there is no such row, so a caller can count up from 1
  // and stop at locale 0.
  if (pn_Locale)
    *pn_Locale = pcso ? pcso->n_Locale : 0;
  if (pqcuz_International)
    *pqcuz_International = pcso ? pcso->au_International : nullptr;
  if (pqcuz_Local)
    *pqcuz_Local = pcso ? pcso->au_Local : nullptr;
}

namespace
{
// True when a row before pcso_Row has the same symbol of the same kind.
bool sb_WrittenBefore(const CT_Currency::st_Row* pcso_First, const CT_Currency::st_Row* pcso_Row, bool b_Local)
{
  // Views compare the text. Comparing the pointers would find no duplicates, since each row holds
  // its own copy of a symbol.
  const std::u16string_view o_Symbol = b_Local ? pcso_Row->au_Local : pcso_Row->au_International;
  for (const CT_Currency::st_Row* pcso = pcso_First; pcso != pcso_Row; ++pcso)
    if (o_Symbol == (b_Local ? pcso->au_Local : pcso->au_International))
      return true;
  return false;
}
}  // namespace

void CT_Currency::sv_GetSymbolsRX(CT_UString* pco_Pattern, bool b_Local, bool b_International)
{
  pco_Pattern->vv_Clear();
  if (!b_Local && !b_International)
    return;
  pco_Pattern->v_Append(u'(');
  // The separator depends on what was written, not on the row number. Otherwise a skipped symbol
  // would leave an empty alternative, which matches the empty text.
  bool b_First = true;
  for (const st_Row* pcso = saso_Rows; pcso->n_Locale != 0; ++pcso)
  {
    // Kind 0 is the international symbol, kind 1 the local one.
    for (int i_Kind = 0; i_Kind < 2; ++i_Kind)
    {
      const bool b_KindLocal = i_Kind == 1;
      if (b_KindLocal ? !b_Local : !b_International)
        continue;
      const char16_t* qcuz_Symbol = b_KindLocal ? pcso->au_Local : pcso->au_International;
      // For the row 0x0C09 "AUD" is added, but its "$" is left out because the row 0x0409 wrote
      // it. The kinds are compared separately, so with both flags "SIT" stands twice, which does
      // not change what is matched.
      if (!*qcuz_Symbol || sb_WrittenBefore(saso_Rows, pcso, b_KindLocal))
        continue;
      if (!b_First)
        pco_Pattern->v_Append(u'|');
      b_First = false;
      // Symbols such as "$" contain characters that an expression can read as operators, hence the
      // escaping.
      CT_PatternText::sv_AppendEscaped(pco_Pattern, qcuz_Symbol);
    }
  }
  // The first row has both symbols, so there is at least one alternative between the brackets.
  pco_Pattern->v_Append(u')');
}
