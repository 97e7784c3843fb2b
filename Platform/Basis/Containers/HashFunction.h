// Hash functions over texts, for hash tables and for the identity indexes
// stored on disk.
//
// Because stored indexes hold these values, the algorithm is fixed for good:
// 32-bit FNV-1a (offset basis 0x811C9DC5, prime 0x01000193) over the bytes
// of the code units, a UTF-16 unit as its low byte then its high byte
// (docs/strings.md gives worked values). The same text as UTF-16 and as
// 8-bit bytes hashes differently. "Case" forms are case-sensitive. Linear in
// the text; thread-safe.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstdint>

class QLX_BASIS_API CT_HashFunction
{
public:
  // pv points to a `const CT_UString*`; the hash of its whole text (0 units
  // included), equal to sn_HashCaseQUZ over the same units.
  static uint32_t sn_HashUStringPPCO(const void* pv);
  // i_Length units of the text; -1: up to the terminator. Null: the empty text.
  static uint32_t sn_HashCaseQUZ(const char16_t* qcu_Text, int i_Length = -1);
  static uint32_t sn_HashCaseQCZ(const char* qcc_Text, int i_Length = -1);
  // The same wide hash made a unit at a time: start from sn_WideStart and
  // step each unit in (sn_HashCaseQUZ of a text is its units stepped in).
  static constexpr uint32_t sn_WideStart = 0x811C9DC5u;
  static uint32_t sn_StepWide(uint32_t n_Hash, char16_t u);
};
