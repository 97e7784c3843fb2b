// Figures for the string classes: compare, shared copies, append growth and
// code-page conversion. Run build/bench/basis_bench --benchmark_filter=String.
#include "Platform/Basis/Strings/String.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// Texts of one length differ only in their last unit, so a comparison from the front must pass
// over all the rest first. An empty text is left alone, since back() on an empty string is
// undefined.
std::u16string o_Text(size_t n_Length, char16_t u_Last)
{
  std::u16string o(n_Length, u'a');
  if (n_Length)
    o.back() = u_Last;
  return o;
}

void BM_StringCompare(benchmark::State& o_State)
{
  const size_t n_Length = static_cast<size_t>(o_State.range(0));
  const bool b_Equal = o_State.range(1) != 0;
  const CT_UString a(o_Text(n_Length, u'x'));
  // Length 8 with equal 0 compares aaaaaaax with aaaaaaay; with equal 1 both are aaaaaaax, but
  // built separately.
  const CT_UString b(o_Text(n_Length, b_Equal ? u'x' : u'y'));
  for (auto _ : o_State)
    benchmark::DoNotOptimize(a.vi_Compare(b, 0, -1, 0));
  // Counts one operand only, at two bytes a unit: length 8 gives 16 bytes per iteration.
  o_State.SetBytesProcessed(static_cast<int64_t>(o_State.iterations() * n_Length * 2));
}
BENCHMARK(BM_StringCompare)->ArgsProduct({{8, 1024}, {0, 1}})->ArgNames({"length", "equal"});

void BM_StringCompareNoCase(benchmark::State& o_State)
{
  const size_t n_Length = static_cast<size_t>(o_State.range(0));
  const CT_UString a(o_Text(n_Length, u'x'));
  const CT_UString b(o_Text(n_Length, u'X'));
  for (auto _ : o_State)
    benchmark::DoNotOptimize(a.vi_Compare(b, 0, -1, CT_String::sn_IgnoreCase));
}
BENCHMARK(BM_StringCompareNoCase)->Arg(8)->Arg(1024);

void BM_StringCopyShared(benchmark::State& o_State)
{
  const CT_UString o_Source(o_Text(static_cast<size_t>(o_State.range(0)), u'x'));
  for (auto _ : o_State)
  {
    // The copy lives for one pass, so the time includes its destruction.
    CT_UString o_Copy(o_Source);
    benchmark::DoNotOptimize(o_Copy.qcuz_GetString());
  }
}
BENCHMARK(BM_StringCopyShared)->Arg(8)->Arg(4096);

void BM_StringAppendGrowth(benchmark::State& o_State)
{
  const int64_t n_Count = o_State.range(0);
  for (auto _ : o_State)
  {
    // Made anew in each pass so that growth starts from empty; kept outside the loop, it would go
    // on growing from pass to pass.
    CT_UString o;
    for (int64_t i = 0; i < n_Count; ++i)
      o.v_Append(u'x');
    benchmark::DoNotOptimize(o.qcuz_GetString());
  }
  o_State.SetItemsProcessed(o_State.iterations() * n_Count);
}
BENCHMARK(BM_StringAppendGrowth)->Arg(64)->Arg(65536);

void BM_StringConvertToWide(benchmark::State& o_State)
{
  const CT_CString o_Source(std::string(static_cast<size_t>(o_State.range(0)), '\xE9'), 1252);
  CT_UString o_Target;
  for (auto _ : o_State)
  {
    o_Target = o_Source;
    benchmark::DoNotOptimize(o_Target.qcuz_GetString());
  }
  o_State.SetBytesProcessed(o_State.iterations() * o_State.range(0));
}
BENCHMARK(BM_StringConvertToWide)->Arg(16)->Arg(4096);

void BM_StringConvertToCodePage(benchmark::State& o_State)
{
  const CT_UString o_Source(std::u16string(static_cast<size_t>(o_State.range(0)), u'é'));
  CT_CString o_Target("", CT_String::sn_ToEnd, 1252);
  for (auto _ : o_State)
  {
    o_Target = o_Source;
    benchmark::DoNotOptimize(o_Target.qccz_GetString());
  }
  // The range is a number of characters and so the bytes of the 1252 result, where é takes one
  // byte; the UTF-16 source is twice that.
  o_State.SetBytesProcessed(o_State.iterations() * o_State.range(0));
}
BENCHMARK(BM_StringConvertToCodePage)->Arg(16)->Arg(4096);
}  // namespace
