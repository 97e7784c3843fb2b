/*
 * Orders two texts unit by unit, with or without regard to case. Each public function turns its
 * arguments into views, and one template compares them for both unit widths. A bare pointer is
 * read up to its zero unit, while a string object brings its own length.
 */
#include "Platform/Basis/Containers/Compare.h"

#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CharMappings.h"

#include <string_view>
#include <type_traits>

namespace
{
template <class T, bool b_NoCase>
int i_CompareUnits(const T* a, size_t na, const T* b, size_t nb)
{
  const size_t n = na < nb ? na : nb;
  for (size_t i = 0; i < n; ++i)
  {
    // Without the unsigned step a byte such as 0xE9 could count as -23 and sort before 'a' (97);
    // as 233 it sorts after.
    unsigned ca = static_cast<std::make_unsigned_t<T>>(a[i]);
    unsigned cb = static_cast<std::make_unsigned_t<T>>(b[i]);
    if constexpr (b_NoCase)
    {
      ca = CT_CharMappings::su_ToLower(static_cast<char16_t>(ca));
      cb = CT_CharMappings::su_ToLower(static_cast<char16_t>(cb));
    }
    if (ca != cb)
      return ca < cb ? -1 : 1;
  }
  return na < nb ? -1 : na > nb ? 1 : 0;
}

template <class T, bool b_NoCase>
int i_CompareTexts(const T* a, const T* b)
{
  // A view must not be built from a null pointer, so null becomes an empty view here.
  std::basic_string_view<T> o_A = a ? a : std::basic_string_view<T>();
  std::basic_string_view<T> o_B = b ? b : std::basic_string_view<T>();
  return i_CompareUnits<T, b_NoCase>(o_A.data(), o_A.size(), o_B.data(), o_B.size());
}
}  // namespace

int CT_Compare::si_CompareUStringPPCO(const void* a, const void* b)
{
  // The slot itself must not be null; only the string pointer inside it may be.
  const CT_UString* pcco_A = *static_cast<const CT_UString* const*>(a);
  const CT_UString* pcco_B = *static_cast<const CT_UString* const*>(b);
  const std::u16string_view o_A = pcco_A ? pcco_A->o_GetText() : std::u16string_view();
  const std::u16string_view o_B = pcco_B ? pcco_B->o_GetText() : std::u16string_view();
  return i_CompareUnits<char16_t, false>(o_A.data(), o_A.size(), o_B.data(), o_B.size());
}

int CT_Compare::si_CompareCaseQUZ(const char16_t* a, const char16_t* b)
{
  return i_CompareTexts<char16_t, false>(a, b);
}

int CT_Compare::si_CompareNoCaseQUZ(const char16_t* a, const char16_t* b)
{
  return i_CompareTexts<char16_t, true>(a, b);
}

int CT_Compare::si_CompareCaseQCZ(const char* a, const char* b)
{
  return i_CompareTexts<char, false>(a, b);
}
