// Speed of the character tables on the tokenizer's hot path: per-unit tests
// and block look-ups, and in-place case mapping of a text.
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CharProperties.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// Mixed text: Latin with accents, Greek, Cyrillic, CJK, punctuation and spaces.
std::u16string MixedText()
{
  const std::u16string o_Sample = u"Der Übersetzer prüft «Ἀθῆναι» и Москва, 東京の日本語テキスト — 42 € ½; ";
  std::u16string o_Text;
  while (o_Text.size() < 64 * 1024)
    o_Text += o_Sample;
  return o_Text;
}

void BM_ClassifyUnits(benchmark::State& o_State)
{
  const std::u16string o_Text = MixedText();
  for (auto _ : o_State)
  {
    unsigned n_Words = 0, n_Changes = 0;
    CT_CharProperties::et_UnicodeBlock eo_Previous = CT_CharProperties::es_NoBlock;
    for (char16_t u : o_Text)
    {
      n_Words += CT_CharProperties::sb_IsAlpha(u) | CT_CharProperties::sb_IsDigit(u);
      CT_CharProperties::et_UnicodeBlock eo_Block = CT_CharProperties::seo_GetUnicodeBlock(u);
      n_Changes += eo_Block != eo_Previous;
      eo_Previous = eo_Block;
    }
    benchmark::DoNotOptimize(n_Words);
    benchmark::DoNotOptimize(n_Changes);
  }
  o_State.SetBytesProcessed(static_cast<int64_t>(o_State.iterations()) * static_cast<int64_t>(o_Text.size() * 2));
}
BENCHMARK(BM_ClassifyUnits);

void BM_LowerAndBaseInPlace(benchmark::State& o_State)
{
  const std::u16string o_Text = MixedText();
  std::u16string o_Work;
  for (auto _ : o_State)
  {
    o_Work = o_Text;
    CT_CharMappings::sv_ToLower(o_Work.data(), o_Work.size());
    CT_CharMappings::sv_ToBase(o_Work.data(), o_Work.size());
    benchmark::DoNotOptimize(o_Work.data());
  }
  o_State.SetBytesProcessed(static_cast<int64_t>(o_State.iterations()) * static_cast<int64_t>(o_Text.size() * 2));
}
BENCHMARK(BM_LowerAndBaseInPlace);
}  // namespace
