// Little-endian, unaligned reads and writes for the stored stemming rules.
// Internal to the library.
#pragma once

#include <cstdint>

inline uint32_t sn_ReadU32(const unsigned char* pb)
{
  return uint32_t{pb[0]} | uint32_t{pb[1]} << 8 | uint32_t{pb[2]} << 16 | uint32_t{pb[3]} << 24;
}

inline void sv_WriteU32(unsigned char* pb, uint32_t n)
{
  pb[0] = static_cast<unsigned char>(n);
  pb[1] = static_cast<unsigned char>(n >> 8);
  pb[2] = static_cast<unsigned char>(n >> 16);
  pb[3] = static_cast<unsigned char>(n >> 24);
}
