#include "Platform/Basis/Core/Crc32.h"

#include <array>

namespace
{
using t_Tables = std::array<std::array<uint32_t, 256>, 8>;

// Table k gives the effect of a byte followed by k zero bytes, so eight
// bytes are folded with eight lookups that do not depend on each other.
constexpr t_Tables sao_MakeTables()
{
  t_Tables a{};
  for (uint32_t n = 0; n < 256; ++n)
  {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k)
      c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    a[0][n] = c;
  }
  for (uint32_t n = 0; n < 256; ++n)
    for (size_t k = 1; k < 8; ++k)
      a[k][n] = a[0][a[k - 1][n] & 0xFF] ^ (a[k - 1][n] >> 8);
  return a;
}
constexpr t_Tables sao_Tables = sao_MakeTables();
}  // namespace

uint32_t sn_Crc32(uint32_t n_Crc, const void* pv_Bytes, size_t n_Length)
{
  const unsigned char* pcb = static_cast<const unsigned char*>(pv_Bytes);
  uint32_t c = ~n_Crc;
  for (; n_Length >= 8; n_Length -= 8, pcb += 8)
  {
    // Assembled byte by byte: stored bytes may lie at any offset.
    const uint32_t n_Low = c ^ (uint32_t{pcb[0]} | uint32_t{pcb[1]} << 8 | uint32_t{pcb[2]} << 16 | uint32_t{pcb[3]} << 24);
    c = sao_Tables[7][n_Low & 0xFF] ^ sao_Tables[6][(n_Low >> 8) & 0xFF] ^ sao_Tables[5][(n_Low >> 16) & 0xFF] ^
        sao_Tables[4][n_Low >> 24] ^ sao_Tables[3][pcb[4]] ^ sao_Tables[2][pcb[5]] ^ sao_Tables[1][pcb[6]] ^
        sao_Tables[0][pcb[7]];
  }
  for (; n_Length > 0; --n_Length, ++pcb)
    c = sao_Tables[0][(c ^ *pcb) & 0xFF] ^ (c >> 8);
  return ~c;
}
