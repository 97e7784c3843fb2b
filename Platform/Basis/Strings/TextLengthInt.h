// The one rule for "length up to the terminator" (internal to QuelixBasis).
//
// Every function of the library that takes a raw text with a length reads
// any length of 2^31 or more as "up to the first 0 unit": SIZE_MAX (what -1
// converts to), an unsigned 32-bit -1 (0xFFFFFFFF) and the string classes'
// sn_ToEnd all mean the same, so a caller never has to know which spelling
// one module expects. No text of the library is that long (strings stop at
// CT_String::sn_MaxLength units), so no real length is lost.
//
// Cost: O(1) for a given length, a scan to the terminator otherwise.
// Thread-safe: no state. A null text has length 0.
#pragma once

#include <cstddef>
#include <string>

inline constexpr size_t sn_TextToTerminator = 0x80000000u;

// The units the text has for a length argument: n_Length itself, or the
// distance to the first 0 unit for a length that means "to the terminator".
template <class T>
size_t sn_TextLength(const T* q_Text, size_t n_Length)
{
  if (q_Text == nullptr)
    return 0;
  return n_Length >= sn_TextToTerminator ? std::char_traits<T>::length(q_Text) : n_Length;
}
