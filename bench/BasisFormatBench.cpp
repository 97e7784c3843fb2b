// Formatting speed: a typical status message and an export line, in both
// output widths. The output string is reused, as callers with a scratch
// string do.
#include "Platform/Basis/Text/Format.h"

#include <benchmark/benchmark.h>

namespace
{
// Formats a four-number message and a short word line, each once into UTF-16 and once into bytes,
// with equal values so that the pairs differ in character width. Argument packs are built inside
// the loop and count towards the time, while the output string stays outside and is cleared each
// round.
void BM_FormatMessage16(benchmark::State& o_State)
{
  std::u16string o_Out;
  long n_Read = 120345;
  for (auto _ : o_State)
  {
    o_Out.clear();
    // All four values are long, as %ld expects, and they add up: 2031 + 118000 + 314 = 120345.
    CT_ArgPack o_Args(n_Read, 2031l, 118000l, 314l);
    v_FormatArgs(o_Out, u"Import finished successfully. %ld TUs read: %ld updated, %ld added, %ld invalid.",
                 CT_ArgList(o_Args).ao_Get());
    benchmark::DoNotOptimize(o_Out.data());
  }
}
BENCHMARK(BM_FormatMessage16);

void BM_FormatMessage8(benchmark::State& o_State)
{
  std::string o_Out;
  long n_Read = 120345;
  for (auto _ : o_State)
  {
    o_Out.clear();
    CT_ArgPack o_Args(n_Read, 2031l, 118000l, 314l);
    // The temporary CT_ArgList lives until the whole call ends, so what ao_Get returns can be used
    // throughout the formatting.
    v_FormatArgs(o_Out, "Import finished successfully. %ld TUs read: %ld updated, %ld added, %ld invalid.",
                 CT_ArgList(o_Args).ao_Get());
    benchmark::DoNotOptimize(o_Out.data());
  }
}
BENCHMARK(BM_FormatMessage8);

void BM_FormatWordLine16(benchmark::State& o_State)
{
  std::u16string o_Out;
  for (auto _ : o_State)
  {
    o_Out.clear();
    CT_ArgPack o_Args(u"terminology", 42);
    // The result is 14 characters: eleven letters, a tab and "42".
    v_FormatArgs(o_Out, u"%s\t%d", CT_ArgList(o_Args).ao_Get());
    benchmark::DoNotOptimize(o_Out.data());
  }
}
BENCHMARK(BM_FormatWordLine16);

void BM_FormatWordLine8(benchmark::State& o_State)
{
  std::string o_Out;
  for (auto _ : o_State)
  {
    o_Out.clear();
    // The string's character type follows the output's, char here and char16_t in the wide twin.
    CT_ArgPack o_Args("terminology", 42);
    v_FormatArgs(o_Out, "%s\t%d", CT_ArgList(o_Args).ao_Get());
    benchmark::DoNotOptimize(o_Out.data());
  }
}
BENCHMARK(BM_FormatWordLine8);
}  // namespace
