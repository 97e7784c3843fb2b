// Reading and writing the little-endian numbers of the stored automaton and
// character-set formats. Stored tables follow byte-sized blocks without
// alignment, so every read goes through memcpy.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the stored formats are read in place as little-endian");

inline uint32_t n_ReadU32(const unsigned char* pcb)
{
  uint32_t n;
  std::memcpy(&n, pcb, 4);
  return n;
}

inline char16_t u_ReadU16(const unsigned char* pcb)
{
  char16_t u;
  std::memcpy(&u, pcb, 2);
  return u;
}

inline void v_WriteU32(unsigned char* pb, uint32_t n)
{
  std::memcpy(pb, &n, 4);
}
