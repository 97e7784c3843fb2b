// Tokens per second of the tokenizer on real messages: the keyboard-layout
// catalogs of English, German, French and Japanese
// (Foundation/Lingua/tests/data/gettext-corpus.README.md). One iteration
// tokenizes every message once; the counter "tokens" is the rate.
//   NoRules       fall-back rules and the default classifier only
//   Recognisers   a number automaton and a letter automaton (set labels),
//                 a word-list classifier of abbreviations
//   ToolSet/<language id>  the tokenizer of the language's tool set, with
//                 the rules of the linguistic resource file (abbreviations,
//                 number, date, time, measure and money recognisers)
// LongText/<compact> tokenizes the whole corpus as one text (fall-back
// rules), where the tokenizer's input buffer has to grow far beyond a
// segment, and reads every token's text once, as a key does: into a plain
// array (0) or a compact one (1), whose tokens are made when read.
// CreateToolSetTokenizer/<language id> times making (and deleting) one
// tokenizer of a hired tool set, which copies the set's rules.
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Regex/RX.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Foundation/Lingua/tests/GettextCorpus.h"
#include "Platform/Basis/Containers/CompList.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
const std::vector<CT_UString>& sao_Messages()
{
  static const std::vector<CT_UString> sao = [] {
    const std::filesystem::path o_Path = so_SourcePath("Foundation/Lingua/tests/data/gettext-corpus.txt");
    std::vector<CT_UString> ao;
    for (const std::u16string& o : sao_ReadGettextExtract(o_Path.string()))
      ao.emplace_back(o);
    return ao;
  }();
  return sao;
}

CT_TokenizerParameters* spco_Recognisers()
{
  auto* pco = new CT_TokenizerParameters;
  const CT_UString o_Numbers(u"[0-9]+([.,][0-9]+)?");
  pco->v_AddClassifier(&o_Numbers, CT_Token::es_Num, 0, 0, 1, 0, 1);
  const CT_UString o_Letters(u"[[:alpha:]]+");
  pco->v_AddClassifier(&o_Letters, CT_Token::es_Word, 0, 0, 1, 0, 0);
  CT_CompList* pco_List = new CT_CompList(2, 0, 0, 0, 128, 0);
  for (const char16_t* qcuz : {u"e.g.", u"z.B.", u"etc.", u"Ctrl"})
    pco_List->b_Add(qcuz, 0);
  pco->v_TakeClassifier(pco_List, CT_Token::es_Abbr, 0);
  return pco;
}

void sv_Run(benchmark::State& o_State, CT_Tokenizer& o_Tokenizer)
{
  const std::vector<CT_UString>& ao = sao_Messages();
  if (ao.empty())
  {
    o_State.SkipWithError("no corpus");
    return;
  }
  CT_TokenArray o_Tokens;
  CT_StringTokenStream o_Stream;
  size_t n_Tokens = 0;
  size_t n_Characters = 0;
  for (auto _ : o_State)
    for (const CT_UString& o : ao)
    {
      o_Stream.v_Set(&o);
      n_Tokens += o_Tokenizer.n_Tokenize(&o_Tokens, &o_Stream);
      n_Characters += o.vn_GetLength();
    }
  o_State.counters["tokens"] = benchmark::Counter(static_cast<double>(n_Tokens), benchmark::Counter::kIsRate);
  o_State.counters["chars"] = benchmark::Counter(static_cast<double>(n_Characters), benchmark::Counter::kIsRate);
}

void BM_TokenizeNoRules(benchmark::State& o_State)
{
  CT_Tokenizer o_Tokenizer;
  sv_Run(o_State, o_Tokenizer);
}
BENCHMARK(BM_TokenizeNoRules)->Unit(benchmark::kMillisecond);

void BM_TokenizeRecognisers(benchmark::State& o_State)
{
  CT_Tokenizer o_Tokenizer(spco_Recognisers());
  sv_Run(o_State, o_Tokenizer);
}
BENCHMARK(BM_TokenizeRecognisers)->Unit(benchmark::kMillisecond);

void BM_TokenizeToolSet(benchmark::State& o_State)
{
  CT_LinguisticToolsManager* pco_Manager = CT_LinguisticToolsManager::spco_GetLinguisticToolsManager();
  CT_LinguisticTools* pco_Tools = pco_Manager->pco_Hire(static_cast<unsigned>(o_State.range(0)));
  {
    const std::unique_ptr<CT_Tokenizer> po_Tokenizer(pco_Tools->pco_CreateTokenizer());
    sv_Run(o_State, *po_Tokenizer);
  }
  pco_Manager->v_Fire(pco_Tools);
}
BENCHMARK(BM_TokenizeToolSet)->Arg(0x0409)->Arg(0x0407)->Unit(benchmark::kMillisecond);

void BM_TokenizeLongText(benchmark::State& o_State)
{
  std::u16string o_All;
  for (const CT_UString& o : sao_Messages())
    o_All.append(o.o_GetText()).push_back(u' ');
  const CT_UString o_Text(o_All);
  CT_Tokenizer o_Tokenizer;
  o_Tokenizer.v_SetCompactFrom(o_State.range(0) ? 0 : UINT_MAX);
  CT_TokenArray o_Tokens;
  CT_StringTokenStream o_Stream;
  for (auto _ : o_State)
  {
    o_Stream.v_Set(&o_Text);
    const unsigned n_Tokens = o_Tokenizer.n_Tokenize(&o_Tokens, &o_Stream);
    size_t n_Read = 0;
    for (unsigned n = 1; n <= n_Tokens; ++n)
      n_Read += o_Tokens.pcco_GetAt(n)->vpcco_GetString()->vn_GetLength();
    benchmark::DoNotOptimize(n_Read);
  }
  o_State.counters["chars"] = benchmark::Counter(
    static_cast<double>(o_All.size()) * static_cast<double>(o_State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TokenizeLongText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CreateToolSetTokenizer(benchmark::State& o_State)
{
  CT_LinguisticToolsManager* pco_Manager = CT_LinguisticToolsManager::spco_GetLinguisticToolsManager();
  CT_LinguisticTools* pco_Tools = pco_Manager->pco_Hire(static_cast<unsigned>(o_State.range(0)));
  for (auto _ : o_State)
  {
    const std::unique_ptr<CT_Tokenizer> po_Tokenizer(pco_Tools->pco_CreateTokenizer());
    benchmark::DoNotOptimize(po_Tokenizer.get());
  }
  pco_Manager->v_Fire(pco_Tools);
}
BENCHMARK(BM_CreateToolSetTokenizer)->Arg(0x0409)->Arg(0x0407)->Unit(benchmark::kMicrosecond);
}  // namespace
