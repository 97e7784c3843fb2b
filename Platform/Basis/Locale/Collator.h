// CT_Collator: the order of texts under a locale, for sorted string indexes.
//
// The order is ICU's collation of the locale (tertiary strength, canonical
// equivalents equal), with one change: hyphen-minus (U+002D) and apostrophe
// (U+0027) are ignored, as word sorting does, so "co-op" and "coop", or
// "its" and "it's", compare equal. An index that refuses duplicate keys
// therefore takes only one of them. The order is a total preorder and the
// same on every machine (ICU's data is built in); it is not any other
// program's order, so an index sorted by it must be sorted by it again.
//
// Narrow texts are compared through their UTF-16 form in the code page the
// caller gives.
//
// Cost: one ICU comparison per call plus a copy of each text when it holds
// a hyphen or apostrophe. Thread-safety: one object is used by one thread at
// a time. Failures: b_Open returns false (no pending error) for a locale
// the locale tables do not hold.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstddef>
#include <cstdint>
#include <string>

class QLX_BASIS_API CT_Collator
{
public:
  CT_Collator() = default;
  ~CT_Collator();
  CT_Collator(const CT_Collator&) = delete;
  CT_Collator& operator=(const CT_Collator&) = delete;

  // Opens the order of a locale id (the sort id is ignored); false when the
  // locale tables do not hold it. A collator opened before is closed first.
  bool b_Open(unsigned n_Locale);
  bool b_IsOpen() const { return m_pv_Collator != nullptr; }

  // Below 0, 0 or above 0 as the first text sorts before, with or after
  // the second. Lengths are in UTF-16 units.
  int i_Compare(const char16_t* qcu_First, size_t n_First, const char16_t* qcu_Second, size_t n_Second) const;

private:
  void v_Close();

  void* m_pv_Collator = nullptr;  // UCollator*
  mutable std::u16string m_o_First, m_o_Second;
};
