// Comparison functions for sorted arrays, hash tables and plain texts.
//
// Results are <0, 0 or >0. Order is by code unit (UTF-16 units, or bytes
// taken as unsigned), a proper prefix first; "NoCase" forms compare through
// CT_CharMappings::su_ToLower. A null text compares as the empty text. The
// PPCO forms take pointers to the string pointers an array holds (what a
// sorted array or hash table hands its compare function). Linear in the
// shorter text; thread-safe.
#pragma once

#include "Platform/Basis/Core/Export.h"

class QLX_BASIS_API CT_Compare
{
public:
  // a and b point to `const CT_UString*`.
  static int si_CompareUStringPPCO(const void* a, const void* b);
  static int si_CompareCaseQUZ(const char16_t* a, const char16_t* b);
  static int si_CompareNoCaseQUZ(const char16_t* a, const char16_t* b);
  static int si_CompareCaseQCZ(const char* a, const char* b);
};
