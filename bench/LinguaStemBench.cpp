// Speed of the stemmer's rule loop, without any cache: every word of the
// committed gettext extract (Foundation/Lingua/tests/data/gettext-corpus.txt)
// of a language, stemmed by the language's rules as data/lingua holds them
// (words per second). Lookups stem every word of every candidate they
// score that a cache does not hold, so this is the cost of a cache miss.
//   Stem/<language id>  English 0x0409, German 0x0407, French 0x040C
#include "Foundation/Lingua/Stemmer/Stemmer.h"
#include "Foundation/Lingua/Stemmer/StemmingRuleSet.h"
#include "Foundation/Lingua/Stemmer/StemmingRuleText.h"
#include "Foundation/Lingua/tests/GettextCorpus.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CharProperties.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
struct st_Words
{
  std::unique_ptr<CT_StemmingRuleSet> po_Rules;
  std::vector<CT_UString> ao_Words;
};

// The language's rules and the words (runs of letters) of its messages.
st_Words so_Load(unsigned n_LanguageID)
{
  unsigned n_Primary = 0;
  unsigned n_Sub = 0;
  CT_Language::sv_GetLanguages(n_LanguageID, &n_Primary, &n_Sub);
  const std::string o_Code = CT_Language::sqccz_GetLanguageCode(n_Primary);
  st_Words so;
  so.po_Rules = std::make_unique<CT_StemmingRuleSet>();
  const std::string o_Rules = so_SourcePath(("data/lingua/" + o_Code + "/stemming.txt").c_str()).string();
  if (!CT_StemmingRuleIOAsText::sb_ReadFile(so.po_Rules.get(), o_Rules.c_str()))
    return so;
  const std::string o_Corpus = so_SourcePath("Foundation/Lingua/tests/data/gettext-corpus.txt").string();
  for (const std::u16string& o_Message : sao_ReadGettextExtract(o_Corpus, o_Code.c_str()))
  {
    size_t n = 0;
    while (n < o_Message.size())
    {
      size_t n_End = n;
      while (n_End < o_Message.size() && CT_CharProperties::sb_IsAlpha(o_Message[n_End]))
        ++n_End;
      if (n_End > n)
        so.ao_Words.emplace_back(std::u16string_view(o_Message).substr(n, n_End - n));
      n = n_End + 1;
    }
  }
  return so;
}

void BM_Stem(benchmark::State& o_State)
{
  const st_Words so = so_Load(static_cast<unsigned>(o_State.range(0)));
  if (so.ao_Words.empty())
  {
    o_State.SkipWithError("no rules or no words");
    return;
  }
  CT_UString o_Stem;
  size_t n = 0;
  for (auto _ : o_State)
  {
    CT_Stemmer::sv_Stem(so.po_Rules.get(), &so.ao_Words[n], &o_Stem);
    benchmark::DoNotOptimize(o_Stem.o_GetText().data());
    n = (n + 1) % so.ao_Words.size();
  }
  o_State.SetItemsProcessed(o_State.iterations());
}
BENCHMARK(BM_Stem)->Arg(0x0409)->Arg(0x0407)->Arg(0x040C);
}  // namespace
