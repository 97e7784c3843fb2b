// CT_NumberFormatToRX: regular expressions that recognise the numbers,
// amounts of money and measures of a locale, built from its number settings.
//
// The expressions are transducers that write what they read in one
// canonical form: an optional "-", ASCII digits, optionally "." and more
// digits. The locale's decimal separator is written as ".", its thousands
// separators and a plus sign as nothing, the en dash and the minus sign as
// "-", native digits as ASCII digits. A money expression writes the currency
// symbol as it stands and the amount canonically; a measure expression the
// number canonically and the unit as it stands. Blanks between number and
// symbol or unit are written as nothing.
//
// Separators people type in place of the locale's are read as well: any
// blank (space, no-break space, narrow no-break space) where the locale
// groups with a blank, and the apostrophe where it groups with U+2019.
//
// The "canonical" expressions accept the separators and digits of all
// locales together; nothing in the system uses them but tools.
//
// Cost: linear in the locale values; the canonical ones scan all locales.
// Thread-safe. Nothing fails with an error: an unsupported locale gives an
// empty number and money pattern (a measure pattern keeps its unit part).
#pragma once

#include "Foundation/Lingua/LinguaExport.h"

class CT_UString;

class QLX_LINGUA_API CT_NumberFormatToRX
{
public:
  // Numbers of the locale; with b_EndOfWord followed by the end-of-word anchor.
  static void sv_NumberFormatToRX(CT_UString* pco_Pattern, unsigned n_Locale, bool b_EndOfWord);
  // Amounts with a currency symbol of the currency table (or EUR) before or
  // after, with an optional blank; a single letter (R) only after the amount
  // and a blank, or where the locale's own symbol stands.
  static void sv_CurrencyFormatToRX(CT_UString* pco_Pattern, unsigned n_Locale);
  // Numbers followed by a unit of the unit table (after an optional blank;
  // not the units that are common words, "a" and "in") or by an electrical
  // or physical unit with an optional prefix (directly; no bare K).
  static void sv_MeasureFormatToRX(CT_UString* pco_Pattern, unsigned n_Locale);

  static void sv_GetCanonicalNumberFormat(CT_UString* pco_Pattern, bool b_EndOfWord);
  static void sv_GetCanonicalCurrencyFormat(CT_UString* pco_Pattern);
  static void sv_GetCanonicalMeasureFormat(CT_UString* pco_Pattern);
};
