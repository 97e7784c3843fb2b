// Throughput of code page conversion, both ways, for a single-byte page
// (1252, by table) and a double-byte page (932, through ICU), on about 6 KB
// of text each.
#include "Platform/Basis/Text/CodePage.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// Converts one text per code page in both directions, each timed as a benchmark whose argument is
// the page number. The text uses characters suited to the page, and for the decoding run it is
// encoded once before timing starts. Output strings live outside the loops and are cleared each
// round, so later rounds mostly reuse their storage.
std::u16string s_Text(uint32_t n_CodePage)
{
  const char16_t* qcuz_Line = n_CodePage == 932
                                ? u"翻訳メモリは、以前に翻訳した文を検索して再利用します。Segment 42.\r\n"
                                : u"Übersetzungsspeicher: déjà vu, naïve café — “quoted” 42 €.\r\n";
  std::u16string o_Text;
  // Whole lines only, so the text ends a little past 4000 units: the 60-unit Latin line is
  // appended 67 times, giving 4020.
  while (o_Text.size() < 4000)
    o_Text += qcuz_Line;
  return o_Text;
}

void sv_ToUnicode(benchmark::State& o_State)
{
  const uint32_t n_CodePage = static_cast<uint32_t>(o_State.range(0));
  const std::u16string o_Text = s_Text(n_CodePage);
  std::string o_Bytes;
  CT_CodePage::sb_FromUnicode(n_CodePage, o_Text.data(), o_Text.size(), o_Bytes);
  std::u16string o_Out;
  for (auto _ : o_State)
  {
    o_Out.clear();
    CT_CodePage::sb_ToUnicode(n_CodePage, o_Bytes.data(), o_Bytes.size(), o_Out);
    benchmark::DoNotOptimize(o_Out.data());
  }
  o_State.SetBytesProcessed(static_cast<int64_t>(o_State.iterations()) * static_cast<int64_t>(o_Bytes.size()));
}

void sv_FromUnicode(benchmark::State& o_State)
{
  const uint32_t n_CodePage = static_cast<uint32_t>(o_State.range(0));
  const std::u16string o_Text = s_Text(n_CodePage);
  std::string o_Out;
  for (auto _ : o_State)
  {
    o_Out.clear();
    CT_CodePage::sb_FromUnicode(n_CodePage, o_Text.data(), o_Text.size(), o_Out);
    benchmark::DoNotOptimize(o_Out.data());
  }
  // Counts the UTF-16 input, two bytes a unit, whereas sv_ToUnicode counts code page bytes; for
  // 1252 that is 8040 against 4020 a round, so compare times, not rates, across directions.
  o_State.SetBytesProcessed(static_cast<int64_t>(o_State.iterations()) *
                            static_cast<int64_t>(o_Text.size() * sizeof(char16_t)));
}
}  // namespace

BENCHMARK(sv_ToUnicode)->Arg(1252)->Arg(932);
BENCHMARK(sv_FromUnicode)->Arg(1252)->Arg(932);
