// The stored-data checksum over a linguistic resource file's size (13.3 MB),
// beside the one-table byte-at-a-time loop it replaced.
#include "Platform/Basis/Core/Crc32.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

namespace
{
// Runs two checksum routines over the same pseudo-random block and reports bytes per second for
// each. The block is filled on first use and then shared, and both benchmarks fetch it before
// their timed loops, so filling it never counts.
constexpr size_t sn_ResourceFileSize = 13'300'000;

const std::vector<unsigned char>& sab_Data()
{
  static const std::vector<unsigned char> sab = [] {
    std::vector<unsigned char> ab(sn_ResourceFileSize);
    uint32_t n = 1;
    // Keeps the top byte of each 32-bit state, since the low byte of such a sequence repeats after
    // at most 256 steps.
    for (unsigned char& b : ab)
      b = static_cast<unsigned char>((n = n * 1664525u + 1013904223u) >> 24);
    return ab;
  }();
  return sab;
}

uint32_t sn_ByteAtATime(const unsigned char* pcb, size_t n_Length)
{
  // Built at compile time, so no call pays for it. Each entry is its index after eight reflected
  // CRC steps: 128 shifts down to 1 in seven, and the eighth gives 0xEDB88320.
  static constexpr std::array<uint32_t, 256> san_Table = [] {
    std::array<uint32_t, 256> a{};
    for (uint32_t n = 0; n < 256; ++n)
    {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      a[n] = c;
    }
    return a;
  }();
  // Starts from all ones and complements at the end, so empty input yields 0. Each step needs the
  // previous c, so the bytes are handled strictly in turn.
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n_Length; ++i)
    c = san_Table[(c ^ pcb[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

void BM_Crc32(benchmark::State& o_State)
{
  const std::vector<unsigned char>& ab = sab_Data();
  for (auto _ : o_State)
    benchmark::DoNotOptimize(sn_Crc32(0, ab.data(), ab.size()));
  o_State.SetBytesProcessed(static_cast<int64_t>(o_State.iterations() * ab.size()));
}

void BM_Crc32ByteAtATime(benchmark::State& o_State)
{
  const std::vector<unsigned char>& ab = sab_Data();
  for (auto _ : o_State)
    benchmark::DoNotOptimize(sn_ByteAtATime(ab.data(), ab.size()));
  o_State.SetBytesProcessed(static_cast<int64_t>(o_State.iterations() * ab.size()));
}
}  // namespace

BENCHMARK(BM_Crc32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32ByteAtATime)->Unit(benchmark::kMillisecond);
