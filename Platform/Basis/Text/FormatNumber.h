// Numbers written for people: digit grouping and decimals in the separators
// of a locale.
//
// CT_FormatString gathers the foundation's text formatters; this file holds
// its number formatter. sb_FormatNumber(out, value, decimals, locale, group)
// writes a number with `decimals` fraction digits (rounded half away from
// zero, padded with zeros), its integer digits grouped by `group` (0: no
// grouping) with the locale's thousands separator (LOCALE_STHOUSAND) and the
// fraction after its decimal separator (LOCALE_SDECIMAL). Locale 0 is the
// user's locale. So sb_FormatNumber(out, 1234567, 0, 0, 3) writes "1,234,567"
// for the default user locale 0x0409. Negative numbers start with "-".
//
// Cost: linear in the number of digits. Thread-safe. Failures return false
// with an empty output and error 87 ("The parameter is incorrect.") pending:
// a locale the tables do not hold, or a text form that is not a plain
// decimal number.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstdint>
#include <string>
#include <string_view>

class QLX_BASIS_API CT_FormatString
{
public:
  static bool sb_FormatNumber(std::u16string& o_Out, int64_t i_Value, unsigned n_Decimals, unsigned n_Locale,
                              unsigned n_GroupSize);
  // A number given as text: an optional '-', ASCII digits, optionally '.' and
  // more digits ("-1234.567"); at least one digit.
  static bool sb_FormatNumber(std::u16string& o_Out, std::u16string_view qcu_Number, unsigned n_Decimals,
                              unsigned n_Locale, unsigned n_GroupSize);
};
