// Speed of the two similarity measures on the lookup road: token diff
// (pairs of segments per second) and word compare (pairs of words per
// second), on sentences from real translations (bench/data/README.md).
//
// Segments are cut into tokens here by a plain rule (runs of letters and
// digits are words, numbers or alphanumerics; any other visible character
// is punctuation), which is close enough to the tokenizer for timing.
#include "Foundation/Lingua/Compare/TokenDiff.h"
#include "Foundation/Lingua/Compare/WordCompare.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CharProperties.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct st_Pair
{
  CT_UString o_Source, o_Target;
};

const std::vector<st_Pair>& sao_Pairs()
{
  static const std::vector<st_Pair> sao = [] {
    std::vector<st_Pair> ao;
    const std::filesystem::path o_Path = so_SourcePath("bench/data/coreutils-de-pairs.tsv");
    std::ifstream o_File(o_Path);
    for (std::string o_Line; std::getline(o_File, o_Line);)
    {
      const size_t n_Tab = o_Line.find('\t');
      if (n_Tab == std::string::npos)
        continue;
      ao.push_back({CT_UString(o_Line.substr(0, n_Tab), 65001), CT_UString(o_Line.substr(n_Tab + 1), 65001)});
    }
    return ao;
  }();
  return sao;
}

void sv_Tokenize(std::u16string_view o_Text, CT_TokenArray* pco_Array)
{
  size_t n = 0;
  while (n < o_Text.size())
  {
    if (CT_CharProperties::sb_IsSpace(o_Text[n]))
    {
      ++n;
      continue;
    }
    size_t n_End = n;
    bool b_Letters = false;
    bool b_Digits = false;
    while (n_End < o_Text.size() && CT_CharProperties::sb_IsAlDig(o_Text[n_End]))
    {
      (CT_CharProperties::sb_IsDigit(o_Text[n_End]) ? b_Digits : b_Letters) = true;
      ++n_End;
    }
    CT_Token::et_Type eo_Type = b_Letters ? (b_Digits ? CT_Token::es_Alnum : CT_Token::es_Word) : CT_Token::es_Num;
    if (n_End == n)
    {
      n_End = n + 1;
      eo_Type = CT_Token::es_Punct;
    }
    const CT_UString o_Surface(o_Text.substr(n, n_End - n));
    CT_Token* pco_Token = new CT_Token(&o_Surface, nullptr, nullptr);
    pco_Token->v_SetType(eo_Type);
    pco_Array->v_Take(pco_Token);
    n = n_End;
  }
}

using at_Segments = std::vector<std::unique_ptr<CT_TokenArray>>;

at_Segments sao_Tokenize(bool b_Target)
{
  at_Segments ao;
  for (const st_Pair& o_Pair : sao_Pairs())
  {
    ao.push_back(std::make_unique<CT_TokenArray>());
    sv_Tokenize((b_Target ? o_Pair.o_Target : o_Pair.o_Source).o_GetText(), ao.back().get());
  }
  return ao;
}

// The source without its second token: a stored segment one edit away,
// the common case of a fuzzy hit.
at_Segments sao_Edited()
{
  at_Segments ao;
  for (const st_Pair& o_Pair : sao_Pairs())
  {
    ao.push_back(std::make_unique<CT_TokenArray>());
    sv_Tokenize(o_Pair.o_Source.o_GetText(), ao.back().get());
    if (ao.back()->n_GetCount() > 2)
      ao.back()->v_RemoveAt(2);
  }
  return ao;
}

void sv_RunDiffs(benchmark::State& o_State, const at_Segments& ao_1, const at_Segments& ao_2, size_t n_Offset)
{
  if (ao_1.empty())
  {
    o_State.SkipWithError("no benchmark data");
    return;
  }
  size_t n = 0;
  CT_TokenDiff o_Diff;
  for (auto _ : o_State)
  {
    o_Diff.v_Set(ao_1[n].get(), ao_2[(n + n_Offset) % ao_2.size()].get(), nullptr);
    benchmark::DoNotOptimize(o_Diff.n_Diff());
    n = (n + 1) % ao_1.size();
  }
  o_State.SetItemsProcessed(o_State.iterations());
}

// A segment against the same segment one token shorter.
void BM_TokenDiffOneEdit(benchmark::State& o_State)
{
  static const at_Segments sao_1 = sao_Tokenize(false);
  static const at_Segments sao_2 = sao_Edited();
  sv_RunDiffs(o_State, sao_1, sao_2, 0);
}
BENCHMARK(BM_TokenDiffOneEdit);

// Neighbouring messages of the catalog: related, often sharing their start.
void BM_TokenDiffNeighbours(benchmark::State& o_State)
{
  static const at_Segments sao_1 = sao_Tokenize(false);
  sv_RunDiffs(o_State, sao_1, sao_1, 1);
}
BENCHMARK(BM_TokenDiffNeighbours);

// A segment against its translation: mostly gaps, the expensive path.
void BM_TokenDiffTranslation(benchmark::State& o_State)
{
  static const at_Segments sao_1 = sao_Tokenize(false);
  static const at_Segments sao_2 = sao_Tokenize(true);
  sv_RunDiffs(o_State, sao_1, sao_2, 0);
}
BENCHMARK(BM_TokenDiffTranslation);

// Words of a message against the words at the same place in its
// translation and in the next message.
void BM_WordCompare(benchmark::State& o_State)
{
  static const std::vector<std::pair<CT_UString, CT_UString>> sao_Words = [] {
    std::vector<std::pair<CT_UString, CT_UString>> ao;
    const at_Segments ao_Source = sao_Tokenize(false);
    const at_Segments ao_Target = sao_Tokenize(true);
    for (size_t n = 0; n < ao_Source.size(); ++n)
      for (const CT_TokenArray* pcco_Other : {ao_Target[n].get(), ao_Source[(n + 1) % ao_Source.size()].get()})
        for (unsigned k = 1; k <= ao_Source[n]->n_GetCount() && k <= pcco_Other->n_GetCount(); ++k)
          if (ao_Source[n]->pcco_GetAt(k)->eo_GetType() == CT_Token::es_Word &&
              pcco_Other->pcco_GetAt(k)->eo_GetType() == CT_Token::es_Word)
            ao.emplace_back(*ao_Source[n]->pcco_GetAt(k)->vpcco_GetString(),
                            *pcco_Other->pcco_GetAt(k)->vpcco_GetString());
    return ao;
  }();
  if (sao_Words.empty())
  {
    o_State.SkipWithError("no benchmark data");
    return;
  }
  size_t n = 0;
  for (auto _ : o_State)
  {
    benchmark::DoNotOptimize(CT_WordCompare::sn_Diff(&sao_Words[n].first, &sao_Words[n].second, nullptr));
    n = (n + 1) % sao_Words.size();
  }
  o_State.SetItemsProcessed(o_State.iterations());
}
BENCHMARK(BM_WordCompare);
}  // namespace
