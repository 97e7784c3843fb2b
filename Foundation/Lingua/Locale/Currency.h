// CT_Currency: the currency of each Windows locale the library knows, with
// its international three-letter code and its local symbol, and a regular
// expression that matches every known currency sign.
//
// The table is constant: 104 rows in a fixed order, one per locale (the
// first row, the euro, under the pseudo-locale 0xFFFFFFFF), then an end row
// with locale 0. A currency may stand in several rows and rows may share a
// local symbol; every lookup scans from the first row and takes the first
// row that fits. The money recogniser builds its symbol alternatives from
// here; the money token keeps the sign it found as text and does not look
// here.
//
// Cost: every lookup is a scan of at most 105 rows; the symbol expression is
// built in O(rows^2) over short texts. Thread-safe (constant data only).
// Nothing fails or reports an error: a row that is not there gives null or 0.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"

#include <cstdint>

class CT_UString;

class QLX_LINGUA_API CT_Currency
{
public:
  // Each value is named by the international symbol of its rows: 1 the
  // euro, then the rest in alphabetical order of that code. 0: none.
  enum et_Currency : uint32_t
  {
    es_None = 0,
    es_XEU,
    es_AED,
    es_ALL,
    es_ARS,
    es_ATS,
    es_AUD,
    es_BEF,
    es_BGL,
    es_BHD,
    es_BOB,
    es_BRC,
    es_BYB,
    es_BZE,
    es_CAD,
    es_CHF,
    es_CLP,
    es_CNY,
    es_COP,
    es_CRC,
    es_CZK,
    es_DEM,
    es_DKK,
    es_DOP,
    es_DZD,
    es_ECS,
    es_EEK,
    es_EGP,
    es_ESP,
    es_FIM,
    es_FRF,
    es_GBP,
    es_GRD,
    es_GTQ,
    es_HNL,
    es_HRK,
    es_HTG,
    es_HUF,
    es_IDR,
    es_IEP,
    es_IQD,
    es_ISK,
    es_ITL,
    es_JOD,
    es_JPY,
    es_KRW,
    es_KWD,
    es_LBP,
    es_LTL,
    es_LUF,
    es_LVL,
    es_LYD,
    es_MAD,
    es_MXN,
    es_NIO,
    es_NLG,
    es_NOK,
    es_NZD,
    es_OMR,
    es_PAB,
    es_PES,
    es_PLN,
    es_PTE,
    es_PYG,
    es_QAR,
    es_ROL,
    es_RUR,
    es_SAR,
    es_SEK,
    es_SGD,
    es_SIT,
    es_SKK,
    es_SVC,
    es_SYP,
    es_THB,
    es_TND,
    es_TRL,
    es_TTO,
    es_TWD,
    es_UAK,
    es_USD,
    es_UYU,
    es_VEB,
    es_VND,
    es_YER,
    es_YUD,
    es_ZAR,
  };

  // One row: symbols of up to 7 units, zero-terminated.
  struct st_Row
  {
    et_Currency eo_Currency;
    uint32_t n_Locale;
    char16_t au_International[8];
    char16_t au_Local[8];
  };

  // The symbols and the currency of the row with that locale; null or 0
  // when no row has it.
  static const char16_t* sqcuz_GetInternationalSymbol(unsigned n_Locale);
  static const char16_t* sqcuz_GetLocalSymbol(unsigned n_Locale);
  static et_Currency seo_GetCurrency(unsigned n_Locale);
  // The symbols and the locale of the first row of a currency (USD: 0x0409
  // and "$"); null or 0 when no row has it.
  static const char16_t* sqcuz_GetInternationalSymbol(et_Currency eo_Currency);
  static const char16_t* sqcuz_GetLocalSymbol(et_Currency eo_Currency);
  static unsigned sn_GetLocale(et_Currency eo_Currency);

  // The number of rows before the end row (104).
  static unsigned sn_NrCurrencies();
  // Row n_Index, counted from 1; each given out-parameter gets the row's
  // value, or 0 / null for index 0 or past the last row.
  static void sv_GetAt(unsigned n_Index, unsigned* pn_Locale, const char16_t** pqcuz_International,
                       const char16_t** pqcuz_Local);

  // Replaces *pco_Pattern by an expression matching any symbol of the table:
  // "(" alternatives ")" in table order, per row the international symbol
  // (when b_International) before the local one (when b_Local); a symbol
  // already written for an earlier row in the same kind, or empty, is left
  // out; each is escaped. Both flags false: the pattern becomes empty.
  static void sv_GetSymbolsRX(CT_UString* pco_Pattern, bool b_Local, bool b_International);

private:
  static const st_Row saso_Rows[];
  static const st_Row* spcso_FindLocale(unsigned n_Locale);
  static const st_Row* spcso_FindCurrency(et_Currency eo_Currency);
};
