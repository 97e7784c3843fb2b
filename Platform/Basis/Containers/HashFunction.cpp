/*
 * Hashes texts by folding their bytes one at a time into a 32-bit value. Whole-text functions and
 * the public single-unit step share the same inner steps, so hashing in pieces gives the same
 * result as hashing at once. No state is kept between calls.
 */
#include "Platform/Basis/Containers/HashFunction.h"

#include "Platform/Basis/Strings/String.h"

#include <string_view>

namespace
{
constexpr uint32_t sn_Basis = 0x811C9DC5u;
constexpr uint32_t sn_Prime = 0x01000193u;

// The xor comes before the multiplication, and the unsigned product wraps modulo 2^32; either
// change would alter every stored hash.
uint32_t n_Step(uint32_t h, uint8_t c)
{
  return (h ^ c) * sn_Prime;
}

uint32_t n_StepWide(uint32_t h, char16_t u)
{
  return n_Step(n_Step(h, static_cast<uint8_t>(u & 0xFF)), static_cast<uint8_t>(u >> 8));
}

uint32_t n_HashWide(std::u16string_view o_Text)
{
  uint32_t h = sn_Basis;
  for (const char16_t u : o_Text)
    h = n_StepWide(h, u);
  return h;
}
}  // namespace

static_assert(CT_HashFunction::sn_WideStart == sn_Basis);

uint32_t CT_HashFunction::sn_StepWide(uint32_t n_Hash, char16_t u)
{
  return n_StepWide(n_Hash, u);
}

uint32_t CT_HashFunction::sn_HashUStringPPCO(const void* pv)
{
  const CT_UString* pcco = *static_cast<const CT_UString* const*>(pv);
  return n_HashWide(pcco ? pcco->o_GetText() : std::u16string_view());
}

uint32_t CT_HashFunction::sn_HashCaseQUZ(const char16_t* qcu_Text, int i_Length)
{
  // Same result as hashing no units, whatever i_Length says.
  if (!qcu_Text)
    return sn_Basis;
  // Any negative length reads to the terminator; a given length also hashes zero units inside it.
  return n_HashWide(i_Length < 0 ? std::u16string_view(qcu_Text)
                                 : std::u16string_view(qcu_Text, static_cast<size_t>(i_Length)));
}

uint32_t CT_HashFunction::sn_HashCaseQCZ(const char* qcc_Text, int i_Length)
{
  uint32_t h = sn_Basis;
  if (!qcc_Text)
    return h;
  const std::string_view o_Text =
    i_Length < 0 ? std::string_view(qcc_Text) : std::string_view(qcc_Text, static_cast<size_t>(i_Length));
  for (const char c : o_Text)
    h = n_Step(h, static_cast<uint8_t>(c));
  return h;
}
