// Little-endian numbers in stored bytes: the one reader and writer of every
// binary format of the system (docs/formats/).
//
// Stored numbers may lie at any byte offset, so they are put together byte
// by byte (the compiler makes one load or store of it); never read a stored
// number by casting a pointer. The caller has checked that the bytes are
// there. Pure functions: thread-safe, nothing fails.
#pragma once

#include <cstdint>
#include <vector>

inline uint16_t n_ReadU16(const unsigned char* pcb)
{
  return static_cast<uint16_t>(pcb[0] | pcb[1] << 8);
}

// A UTF-16 code unit stored as a 16-bit number.
inline char16_t u_ReadU16(const unsigned char* pcb)
{
  return static_cast<char16_t>(n_ReadU16(pcb));
}

inline uint32_t n_ReadU32(const unsigned char* pcb)
{
  return uint32_t{pcb[0]} | uint32_t{pcb[1]} << 8 | uint32_t{pcb[2]} << 16 | uint32_t{pcb[3]} << 24;
}

inline uint64_t n_ReadU64(const unsigned char* pcb)
{
  return uint64_t{n_ReadU32(pcb)} | uint64_t{n_ReadU32(pcb + 4)} << 32;
}

inline void v_WriteU16(unsigned char* pb, uint16_t n)
{
  pb[0] = static_cast<unsigned char>(n);
  pb[1] = static_cast<unsigned char>(n >> 8);
}

inline void v_WriteU32(unsigned char* pb, uint32_t n)
{
  for (int k = 0; k < 4; ++k)
    pb[k] = static_cast<unsigned char>(n >> (8 * k));
}

inline void v_WriteU64(unsigned char* pb, uint64_t n)
{
  v_WriteU32(pb, static_cast<uint32_t>(n));
  v_WriteU32(pb + 4, static_cast<uint32_t>(n >> 32));
}

inline void v_AppendU16(std::vector<unsigned char>* pab, uint16_t n)
{
  pab->push_back(static_cast<unsigned char>(n));
  pab->push_back(static_cast<unsigned char>(n >> 8));
}

inline void v_AppendU32(std::vector<unsigned char>* pab, uint32_t n)
{
  for (int k = 0; k < 4; ++k)
    pab->push_back(static_cast<unsigned char>(n >> (8 * k)));
}
