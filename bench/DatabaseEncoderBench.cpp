// Sentences per second of the fuzzy index's encoders, on the messages of
// the coreutils catalogs installed on the machine (msgunfmt; a benchmark
// whose catalog is missing is skipped). One iteration makes the key of
// every message once: at most 512 features, sorted and collapsed, as the
// sentence matrix asks for them. The counter "sentences" is the rate.
//   NGram/Bigrams    the bigrams of the factory's encoder for German:
//                    side by side, over the 1252 alphabet; 8-bit text
//   NGram/Trigrams   overlapping trigrams with a leading boundary over the
//                    built-in mapping; 8-bit text
//   Japanese, Chinese  the script encoders on UTF-16 text
#include "Foundation/Database/Matrix/Encoders/MatrixEncoder.h"
#include "Foundation/Database/Matrix/Encoders/NGramMatrixEncoder.h"
#include "Foundation/Database/Matrix/Encoders/ScriptMatrixEncoders.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/tests/GettextCorpus.h"
#include "Platform/Basis/Strings/String.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
const std::vector<std::u16string>& sao_Catalog(const std::string& o_Locale)
{
  static std::map<std::string, std::vector<std::u16string>> sao_Read;
  auto it = sao_Read.find(o_Locale);
  if (it == sao_Read.end())
  {
    std::vector<std::u16string> ao;
    sb_ReadGettextCatalog("/usr/share/locale/" + o_Locale + "/LC_MESSAGES/coreutils.mo", &ao);
    it = sao_Read.emplace(o_Locale, std::move(ao)).first;
  }
  return it->second;
}

template <class Text>
void sv_Run(benchmark::State& o_State, CT_MatrixEncoder* pco_Encoder, const std::vector<Text>& ao_Texts)
{
  if (ao_Texts.empty())
  {
    o_State.SkipWithError("catalog not installed");
    return;
  }
  unsigned an_Features[512];
  size_t n_Sentences = 0;
  size_t n_Features = 0;
  for (auto _ : o_State)
  {
    for (const Text& o : ao_Texts)
      n_Features += pco_Encoder->vn_ComputeKey(&o, an_Features, 512, CT_MatrixEncoder::sn_NoLimit, 1);
    n_Sentences += ao_Texts.size();
  }
  benchmark::DoNotOptimize(n_Features);
  o_State.counters["sentences"] = benchmark::Counter(static_cast<double>(n_Sentences), benchmark::Counter::kIsRate);
}

std::vector<CT_CString> sao_EightBit(const std::vector<std::u16string>& ao)
{
  std::vector<CT_CString> ao_Out;
  for (const std::u16string& o : ao)
    ao_Out.emplace_back(o, 1252);
  return ao_Out;
}

std::vector<CT_UString> sao_Wide(const std::vector<std::u16string>& ao)
{
  return std::vector<CT_UString>(ao.begin(), ao.end());
}

void BM_NGramBigrams(benchmark::State& o_State)
{
  CT_LinguisticToolsManager* pco_Manager = CT_LinguisticToolsManager::spco_GetLinguisticToolsManager();
  const CT_LinguisticTools* pcco_Tools = pco_Manager->pco_Hire(CT_Language::eo_German, CT_Language::eo_SubDefault);
  if (!pcco_Tools)
  {
    o_State.SkipWithError("no tools for German");
    return;
  }
  char ac_Alphabet[256];
  CT_NGramMatrixEncoder::sv_GetBuiltInMapping(ac_Alphabet);
  pcco_Tools->v_GetMatrixAlphabet(ac_Alphabet);
  pco_Manager->v_Fire(pcco_Tools);
  CT_NGramMatrixEncoder o_Encoder(2, 0, 0);
  o_Encoder.v_SetMapping(ac_Alphabet);
  sv_Run(o_State, &o_Encoder, sao_EightBit(sao_Catalog("de")));
}
BENCHMARK(BM_NGramBigrams)->Name("NGram/Bigrams");

void BM_NGramTrigrams(benchmark::State& o_State)
{
  CT_NGramMatrixEncoder o_Encoder(3, 1, 1);
  o_Encoder.v_SetMapping(nullptr);
  sv_Run(o_State, &o_Encoder, sao_EightBit(sao_Catalog("de")));
}
BENCHMARK(BM_NGramTrigrams)->Name("NGram/Trigrams");

void BM_Japanese(benchmark::State& o_State)
{
  CT_JapaneseMatrixEncoder o_Encoder;
  sv_Run(o_State, &o_Encoder, sao_Wide(sao_Catalog("ja")));
}
BENCHMARK(BM_Japanese)->Name("Japanese");

void BM_Chinese(benchmark::State& o_State)
{
  CT_ChineseMatrixEncoder o_Encoder;
  sv_Run(o_State, &o_Encoder, sao_Wide(sao_Catalog("zh_CN")));
}
BENCHMARK(BM_Chinese)->Name("Chinese");
}  // namespace
