// Small text tools over the foundation strings: searching for characters of
// a set, and rendering numbers with digit grouping.
//
// Positions count code units from 0, as in String.h; a set given in the
// other width is converted into the text's width first. Cost is linear in
// the text times the set size. Thread-safe: no state. Failures follow the
// sticky-error rules of String.h.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstdint>

class CT_String;

class QLX_BASIS_API CT_StringTools
{
public:
  // Position of the first unit at or after i_Start that is in o_Set
  // (sn_FindAny) or not in it (sn_FindNotAny); -1 when there is none.
  static int sn_FindAny(const CT_String& o_Text, const CT_String& o_Set, int i_Start = 0);
  static int sn_FindNotAny(const CT_String& o_Text, const CT_String& o_Set, int i_Start = 0);

  // What sv_FormatNumber makes of its value. The value is a fixed-point
  // number: with decimals it counts hundredths (or tenths), so 523 with
  // en_TwoDecimals reads "5.23".
  enum et_NumberFormat : unsigned
  {
    en_Integer = 0,           // 1234567 -> "1,234,567"
    en_OneDecimal = 1,        // 12345 -> "1,234.5"
    en_TwoDecimals = 2,       // 123456789 -> "1,234,567.89"
    en_TwoDecimalsPlain = 3,  // 123456 -> "1234.56": no grouping, for data files
  };

  // Sets *pco_Out to i_Value rendered by n_Format (et_NumberFormat) with
  // u_Grouping between groups of three integer digits (0: none) and
  // u_Decimal before the decimals (0: '.'), a leading '-' when negative,
  // right-aligned with blanks to n_Width characters (never cut). An unknown
  // format sets error 87 and empties the output.
  static void sv_FormatNumber(CT_String* pco_Out, int64_t i_Value, unsigned n_Width, unsigned n_Format,
                              char16_t u_Grouping, char16_t u_Decimal);
};
