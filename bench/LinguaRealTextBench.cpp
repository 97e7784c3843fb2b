// The linguistic components on real text, beside ICU as a yardstick, in one
// run: the messages of each language of the committed gettext extract
// (Foundation/Lingua/tests/data/gettext-corpus.README.md).
//   RealTextTokenize/<language id>  the tokenizer of the language's tool set
//                 (every rule of the linguistic resource file); counters
//                 "tokens" and "chars" per second
//   RealTextIcuWords/<language id>  ICU's word BreakIterator of the same
//                 locale over the same texts; "tokens" counts the pieces
//                 that are not blank
//   RealTextTokenDiffUnrelated/<language id>  token diff with the language's
//                 tools of each message against an unrelated one (the
//                 message a third of the corpus further on), the common case
//                 of a fuzzy lookup that scores candidates; pairs per second
//   SentenceTokenDiffUnrelated/<language id>  the same on the longer
//                 sentences of bench/data/coreutils-de-pairs.tsv (English
//                 originals for 0x0409, German translations for 0x0407)
#include "Foundation/Lingua/Compare/TokenDiff.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Foundation/Lingua/tests/GettextCorpus.h"
#include "Platform/Basis/Locale/Language.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The extract's messages of the language of a language id.
const std::vector<CT_UString>& sao_Messages(unsigned n_LanguageID)
{
  static std::map<unsigned, std::vector<CT_UString>> sao_ByLanguage;
  std::vector<CT_UString>& ao = sao_ByLanguage[n_LanguageID];
  if (ao.empty())
  {
    const std::filesystem::path o_Path = so_SourcePath("Foundation/Lingua/tests/data/gettext-corpus.txt");
    unsigned n_Primary = 0;
    unsigned n_Sub = 0;
    CT_Language::sv_GetLanguages(n_LanguageID, &n_Primary, &n_Sub);
    for (const std::u16string& o :
         sao_ReadGettextExtract(o_Path.string(), CT_Language::sqccz_GetLanguageCode(n_Primary)))
      ao.emplace_back(o);
  }
  return ao;
}

// A tool set hired for the length of one benchmark.
struct st_HiredTools
{
  explicit st_HiredTools(unsigned n_LanguageID)
    : pco_Tools(CT_LinguisticToolsManager::spco_GetLinguisticToolsManager()->pco_Hire(n_LanguageID))
  {
  }
  ~st_HiredTools() { CT_LinguisticToolsManager::spco_GetLinguisticToolsManager()->v_Fire(pco_Tools); }
  st_HiredTools(const st_HiredTools&) = delete;
  st_HiredTools& operator=(const st_HiredTools&) = delete;
  CT_LinguisticTools* pco_Tools;
};

void sv_Rates(benchmark::State& o_State, size_t n_Tokens, size_t n_Characters)
{
  o_State.counters["tokens"] = benchmark::Counter(static_cast<double>(n_Tokens), benchmark::Counter::kIsRate);
  o_State.counters["chars"] = benchmark::Counter(static_cast<double>(n_Characters), benchmark::Counter::kIsRate);
}

void BM_RealTextTokenize(benchmark::State& o_State)
{
  const unsigned n_LanguageID = static_cast<unsigned>(o_State.range(0));
  const std::vector<CT_UString>& ao = sao_Messages(n_LanguageID);
  if (ao.empty())
  {
    o_State.SkipWithError("no corpus");
    return;
  }
  const st_HiredTools o_Hired(n_LanguageID);
  const std::unique_ptr<CT_Tokenizer> po_Tokenizer(o_Hired.pco_Tools->pco_CreateTokenizer());
  CT_TokenArray o_Tokens;
  CT_StringTokenStream o_Stream;
  size_t n_Tokens = 0;
  size_t n_Characters = 0;
  for (auto _ : o_State)
    for (const CT_UString& o : ao)
    {
      o_Stream.v_Set(&o);
      n_Tokens += po_Tokenizer->n_Tokenize(&o_Tokens, &o_Stream);
      n_Characters += o.vn_GetLength();
    }
  sv_Rates(o_State, n_Tokens, n_Characters);
}

void BM_RealTextIcuWords(benchmark::State& o_State)
{
  const unsigned n_LanguageID = static_cast<unsigned>(o_State.range(0));
  const std::vector<CT_UString>& ao = sao_Messages(n_LanguageID);
  unsigned n_Primary = 0;
  unsigned n_Sub = 0;
  CT_Language::sv_GetLanguages(n_LanguageID, &n_Primary, &n_Sub);
  UErrorCode i_Status = U_ZERO_ERROR;
  const std::unique_ptr<icu::BreakIterator> po_Words(
    icu::BreakIterator::createWordInstance(icu::Locale(CT_Language::sqccz_GetLanguageCode(n_Primary)), i_Status));
  if (ao.empty() || U_FAILURE(i_Status))
  {
    o_State.SkipWithError("no corpus or no ICU word iterator");
    return;
  }
  std::vector<icu::UnicodeString> ao_Texts;
  for (const CT_UString& o : ao)
    ao_Texts.emplace_back(o.qcuz_GetString(), static_cast<int32_t>(o.vn_GetLength()));
  size_t n_Tokens = 0;
  size_t n_Characters = 0;
  for (auto _ : o_State)
    for (const icu::UnicodeString& o : ao_Texts)
    {
      po_Words->setText(o);
      int32_t i_Start = po_Words->first();
      for (int32_t i_End = po_Words->next(); i_End != icu::BreakIterator::DONE;
           i_Start = i_End, i_End = po_Words->next())
        n_Tokens += u_isUWhiteSpace(o.char32At(i_Start)) ? 0 : 1;
      n_Characters += static_cast<size_t>(o.length());
    }
  sv_Rates(o_State, n_Tokens, n_Characters);
}

// The English (column 0) or German (column 1) sentences of the pairs file.
std::vector<CT_UString> sao_Sentences(unsigned n_Column)
{
  std::vector<CT_UString> ao;
  std::ifstream o_File(so_SourcePath("bench/data/coreutils-de-pairs.tsv"));
  for (std::string o_Line; std::getline(o_File, o_Line);)
  {
    const size_t n_Tab = o_Line.find('\t');
    if (n_Tab != std::string::npos)
      ao.emplace_back(n_Column == 0 ? o_Line.substr(0, n_Tab) : o_Line.substr(n_Tab + 1), 65001);
  }
  return ao;
}

void sv_RunUnrelatedDiffs(benchmark::State& o_State, unsigned n_LanguageID, const std::vector<CT_UString>& ao)
{
  if (ao.size() < 3)
  {
    o_State.SkipWithError("no corpus");
    return;
  }
  const st_HiredTools o_Hired(n_LanguageID);
  std::vector<std::unique_ptr<CT_TokenArray>> ao_Segments;
  {
    const std::unique_ptr<CT_Tokenizer> po_Tokenizer(o_Hired.pco_Tools->pco_CreateTokenizer());
    CT_StringTokenStream o_Stream;
    for (const CT_UString& o : ao)
    {
      ao_Segments.push_back(std::make_unique<CT_TokenArray>());
      o_Stream.v_Set(&o);
      po_Tokenizer->n_Tokenize(ao_Segments.back().get(), &o_Stream);
    }
  }
  const size_t n_Offset = ao_Segments.size() / 3;
  CT_TokenDiff o_Diff;
  size_t n = 0;
  for (auto _ : o_State)
  {
    o_Diff.v_Set(ao_Segments[n].get(), ao_Segments[(n + n_Offset) % ao_Segments.size()].get(), o_Hired.pco_Tools);
    benchmark::DoNotOptimize(o_Diff.n_Diff());
    n = (n + 1) % ao_Segments.size();
  }
  o_State.SetItemsProcessed(o_State.iterations());
}

void BM_RealTextTokenDiffUnrelated(benchmark::State& o_State)
{
  const unsigned n_LanguageID = static_cast<unsigned>(o_State.range(0));
  sv_RunUnrelatedDiffs(o_State, n_LanguageID, sao_Messages(n_LanguageID));
}

void BM_SentenceTokenDiffUnrelated(benchmark::State& o_State)
{
  const unsigned n_LanguageID = static_cast<unsigned>(o_State.range(0));
  static const std::vector<CT_UString> sao_English = sao_Sentences(0);
  static const std::vector<CT_UString> sao_German = sao_Sentences(1);
  sv_RunUnrelatedDiffs(o_State, n_LanguageID, n_LanguageID == 0x0407 ? sao_German : sao_English);
}

void sv_Languages(benchmark::internal::Benchmark* pco_Bench)
{
  // English, German, French, Spanish, Japanese, Chinese (PRC).
  for (const int i_LanguageID : {0x0409, 0x0407, 0x040C, 0x0C0A, 0x0411, 0x0804})
    pco_Bench->Arg(i_LanguageID);
}

BENCHMARK(BM_RealTextTokenize)->Apply(sv_Languages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealTextIcuWords)->Apply(sv_Languages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealTextTokenDiffUnrelated)->Apply(sv_Languages);
BENCHMARK(BM_SentenceTokenDiffUnrelated)->Arg(0x0409)->Arg(0x0407);
}  // namespace
