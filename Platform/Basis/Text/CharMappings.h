// Character mappings of UTF-16 code units: case, base letter and the folding
// of compatibility forms, one unit to one unit.
//
// Every mapping comes from frozen tables (CharTables.cpp, generated from ICU
// 72, Unicode 15.0), BMP only; a unit without a mapping, a surrogate among
// them, maps to itself. Because each unit maps to exactly one unit, a text
// keeps its length and can be mapped in place.
//
//   su_ToLower, su_ToUpper  the simple case mappings of the Unicode character
//       database: 'A'->'a', Σ->σ, ς->Σ, İ (U+0130)->'i', ß stays ß (its upper
//       case "SS" is two characters), ẞ (U+1E9E)->ß. A mapping whose
//       result lies outside the BMP is not taken.
//   su_ToBase  the base letter: the first character of the full canonical
//       decomposition when that is a letter (é->e, Å->A, ǻ->a, Ω U+2126->Ω,
//       CJK compatibility ideograph U+F900->U+8C48, が->か). Letters without a
//       canonical decomposition stay as they are, among them ligatures and
//       letters with a bar or stroke (æ, ﬁ, ø, ł, đ); so do Hangul syllables,
//       whose decomposition into jamo is their spelling, not a diacritic, and
//       characters whose decomposition starts with a non-letter (≠ U+2260).
//       Case is kept: apply su_ToLower as well to compare case-blind.
//   su_FoldCZone  folds the compatibility zone (U+F900..U+FFFF) and the
//       ideographic space: full-width ASCII U+FF01..U+FF5E -> U+0021..U+007E,
//       U+3000 -> U+0020, half-width katakana -> katakana (ｶ U+FF76 -> カ,
//       the half-width sound marks to the combining U+3099/U+309A),
//       half-width Hangul -> compatibility jamo, full-width signs (U+FFE0..)
//       to their usual forms, presentation forms and small, vertical and
//       CJK compatibility forms to the character they stand for. In general
//       a unit of the zone maps to its NFKC form when that is one unit, else
//       to its one-step compatibility decomposition when that is one unit
//       (U+FFE3 -> U+00AF), else to itself (ligatures such as U+FB00 "ff").
//
// Cost: each mapping is two array reads and an add, inline, no branch. The
// text forms cost one mapping per unit. Everything is thread-safe and none
// can fail.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstddef>
#include <cstdint>

class CT_String;

class QLX_BASIS_API CT_CharMappings
{
public:
  static char16_t su_ToLower(char16_t u) { return su_Apply(sab_LowerPage, san_LowerData, u); }
  static char16_t su_ToUpper(char16_t u) { return su_Apply(sab_UpperPage, san_UpperData, u); }
  static char16_t su_ToBase(char16_t u) { return su_Apply(sab_BasePage, san_BaseData, u); }
  static char16_t su_FoldCZone(char16_t u) { return su_Apply(sab_FoldPage, san_FoldData, u); }

  // Map `n_Length` units of a text in place (SIZE_MAX, or any length from
  // 2^31 up: up to the terminating 0). A null text is left alone.
  static void sv_ToLower(char16_t* qu_Text, size_t n_Length);
  static void sv_ToUpper(char16_t* qu_Text, size_t n_Length);
  static void sv_ToBase(char16_t* qu_Text, size_t n_Length);

  // Map a string of the string classes in place; an 8-bit string is mapped
  // through its code page. Defined with the string classes.
  static void sv_ToLower(CT_String* pco_Text);
  static void sv_ToUpper(CT_String* pco_Text);
  static void sv_ToBase(CT_String* pco_Text);

private:
  // Two-stage tables (generated): the page index picks a 256-entry page of
  // the data array for the high byte of the unit; a data entry holds the
  // difference (mapped - unit) modulo 65536, so runs of letters that map
  // alike share pages. Equal pages are stored once.
  static const uint8_t sab_LowerPage[256];
  static const uint16_t san_LowerData[];
  static const uint8_t sab_UpperPage[256];
  static const uint16_t san_UpperData[];
  static const uint8_t sab_BasePage[256];
  static const uint16_t san_BaseData[];
  static const uint8_t sab_FoldPage[256];
  static const uint16_t san_FoldData[];

  static char16_t su_Apply(const uint8_t* qab_Page, const uint16_t* qan_Data, char16_t u)
  {
    return static_cast<char16_t>(u + qan_Data[(size_t{qab_Page[u >> 8]} << 8) | (u & 0xFFu)]);
  }
};
