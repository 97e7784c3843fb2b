#include "Platform/Basis/Core/Crc32.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// The register (inverted form) carried over n_Length bytes, eight at a time.
uint32_t sn_Slices(uint32_t c, const unsigned char* pcb, size_t n_Length)
{
  for (; n_Length >= 8; n_Length -= 8, pcb += 8)
  {
    // Assembled byte by byte: stored bytes may lie at any offset.
    const uint32_t n_Low =
      c ^ (uint32_t{pcb[0]} | uint32_t{pcb[1]} << 8 | uint32_t{pcb[2]} << 16 | uint32_t{pcb[3]} << 24);
    c = sao_Tables[7][n_Low & 0xFF] ^ sao_Tables[6][(n_Low >> 8) & 0xFF] ^ sao_Tables[5][(n_Low >> 16) & 0xFF] ^
        sao_Tables[4][n_Low >> 24] ^ sao_Tables[3][pcb[4]] ^ sao_Tables[2][pcb[5]] ^ sao_Tables[1][pcb[6]] ^
        sao_Tables[0][pcb[7]];
  }
  for (; n_Length > 0; --n_Length, ++pcb)
    c = sao_Tables[0][(c ^ *pcb) & 0xFF] ^ (c >> 8);
  return c;
}

#if defined(__x86_64__)
// Carry-less multiplication: sn_Folds carries the register over a multiple
// of 16 bytes, at least 64: four 128-bit lanes are folded 64 bytes ahead
// at a time, then into one lane, which sn_Reduce takes to 64 and 32 bits
// (Barrett); sn_Lane takes one 16-byte piece as that last lane. The
// constants are powers of x modulo the reflected polynomial: x^(4*128+-32)
// and x^(128+-32) for the folds, x^64 for the last fold, the polynomial
// and floor(x^64 / P) for the reduction.
// a times k (low halves and high halves) folded onto b.
__attribute__((target("pclmul,sse4.1"))) inline __m128i so_Fold(__m128i a, __m128i k, __m128i b)
{
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x00), _mm_clmulepi64_si128(a, k, 0x11)), b);
}

// The register from the last lane x1: to 64 bits by x^64, then to 32 by
// Barrett reduction.
__attribute__((target("pclmul,sse4.1"))) inline uint32_t sn_Reduce(__m128i x1)
{
  const __m128i o_K3K4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  const __m128i o_K5 = _mm_set_epi64x(0, 0x0163cd6124);
  const __m128i o_Poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
  const __m128i o_Low32 = _mm_setr_epi32(~0, 0, ~0, 0);
  __m128i x2 = _mm_clmulepi64_si128(x1, o_K3K4, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
  x2 = _mm_srli_si128(x1, 4);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, o_Low32), o_K5, 0x00), x2);
  x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, o_Low32), o_Poly, 0x10);
  x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, o_Low32), o_Poly, 0x00);
  return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, x2), 1));
}

__attribute__((target("pclmul,sse4.1"))) uint32_t sn_Folds(uint32_t c, const unsigned char* pcb, size_t n_Length)
{
  const __m128i o_K1K2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  const __m128i o_K3K4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  const auto o_Load = [&](size_t n) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pcb + n)); };
  __m128i x1 = _mm_xor_si128(o_Load(0), _mm_cvtsi32_si128(static_cast<int>(c)));
  __m128i x2 = o_Load(16), x3 = o_Load(32), x4 = o_Load(48);
  pcb += 64;
  n_Length -= 64;
  for (; n_Length >= 64; n_Length -= 64, pcb += 64)
  {
    x1 = so_Fold(x1, o_K1K2, o_Load(0));
    x2 = so_Fold(x2, o_K1K2, o_Load(16));
    x3 = so_Fold(x3, o_K1K2, o_Load(32));
    x4 = so_Fold(x4, o_K1K2, o_Load(48));
  }
  x1 = so_Fold(x1, o_K3K4, x2);
  x1 = so_Fold(x1, o_K3K4, x3);
  x1 = so_Fold(x1, o_K3K4, x4);
  for (; n_Length >= 16; n_Length -= 16, pcb += 16)
    x1 = so_Fold(x1, o_K3K4, o_Load(0));
  return sn_Reduce(x1);
}

// The register carried over 16 bytes: the bytes with the register on
// their first four are the last lane.
__attribute__((target("pclmul,sse4.1"))) uint32_t sn_Lane(uint32_t c, const unsigned char* pcb)
{
  return sn_Reduce(
    _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pcb)), _mm_cvtsi32_si128(static_cast<int>(c))));
}

const bool sb_HasFolds = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
#endif
}  // namespace

uint32_t sn_Crc32(uint32_t n_Crc, const void* pv_Bytes, size_t n_Length)
{
  const unsigned char* pcb = static_cast<const unsigned char*>(pv_Bytes);
  uint32_t c = ~n_Crc;
#if defined(__x86_64__)
  // Short pieces (record headers) stay with the tables.
  if (n_Length >= 256 && sb_HasFolds)
  {
    const size_t n_Folded = n_Length & ~size_t{15};
    c = sn_Folds(c, pcb, n_Folded);
    pcb += n_Folded;
    n_Length -= n_Folded;
  }
#endif
  return ~sn_Slices(c, pcb, n_Length);
}

uint32_t sn_Crc32Of16(const void* pv_Bytes)
{
  const unsigned char* pcb = static_cast<const unsigned char*>(pv_Bytes);
#if defined(__x86_64__)
  if (sb_HasFolds)
    return ~sn_Lane(~0u, pcb);
#endif
  return ~sn_Slices(~0u, pcb, 16);
}
