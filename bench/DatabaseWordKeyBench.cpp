// Keys per second of the word n-gram encoder in a find, over the German
// messages of the coreutils catalog (msgunfmt; skipped when the catalog is
// missing), tokenized once with the German tools. The word list holds
// every word of the messages. One iteration makes the key of every message.
//   WordKeys/resident  the list read at open and held to the end
//   WordKeys/shared    the list closed between keys: each key opens the
//                      file, reads its header and holds a read lock for
//                      the whole sentence
// The two run side by side in one program; compare their rates.
#include "Foundation/Database/Matrix/Encoders/WordMatrixEncoder.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Foundation/Lingua/tests/GettextCorpus.h"
#include "Platform/Basis/Files/WinFile.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

namespace
{
void BM_WordKeys(benchmark::State& o_State)
{
  const bool b_Resident = o_State.range(0) != 0;
  std::vector<std::u16string> ao_Texts;
  sb_ReadGettextCatalog("/usr/share/locale/de/LC_MESSAGES/coreutils.mo", &ao_Texts, ek_Translations);
  if (sb_IsSmokeRun() && ao_Texts.size() > 200)
    ao_Texts.resize(200);
  CT_LinguisticToolsManager* pco_Manager = CT_LinguisticToolsManager::spco_GetLinguisticToolsManager();
  CT_LinguisticTools* pco_Tools = pco_Manager->pco_Hire(CT_Language::eo_German, CT_Language::eo_SubDefault);
  std::unique_ptr<CT_MatrixEncoder> po(
    CT_MatrixEncoder::spco_CreateCompatibleEncoder(CT_Language::eo_German, CT_Language::eo_SubDefault));
  auto* pco_Encoder = dynamic_cast<CT_WordMatrixEncoder*>(po.get());
  if (ao_Texts.empty() || !pco_Tools || !pco_Encoder)
  {
    o_State.SkipWithError("no catalog or no German tools");
    return;
  }
  std::string o_Folder = (std::filesystem::temp_directory_path() / "qlx-wordkey-bench-XXXXXX").string();
  if (!::mkdtemp(o_Folder.data()))
  {
    o_State.SkipWithError("no temporary folder");
    return;
  }
  const std::unique_ptr<CT_Tokenizer> po_Tokenizer(pco_Tools->pco_CreateTokenizer());
  std::vector<std::unique_ptr<CT_TokenArray>> apo_Tokens;
  for (const std::u16string& o_Text : ao_Texts)
  {
    const CT_UString o_String(o_Text);
    CT_StringTokenStream o_Stream;
    o_Stream.v_Set(&o_String);
    apo_Tokens.push_back(std::make_unique<CT_TokenArray>());
    po_Tokenizer->n_Tokenize(apo_Tokens.back().get(), &o_Stream);
  }
  pco_Encoder->vv_SetLingTool(pco_Tools);
  const CT_WinFile o_Data((o_Folder + "/tm.mdf").c_str());
  pco_Encoder->v_SetFile(&o_Data);
  char c_Low, c_High;
  pco_Tools->v_GetLowerBaseCharRange(&c_Low, &c_High);
  pco_Encoder->v_Create(1, c_Low, c_High, nullptr, 0, 4, 1, pco_Tools->n_GetDefaultCodePage());
  unsigned an_Features[512];
  for (const auto& po_Tokens : apo_Tokens)
    po->vn_ComputeKey(po_Tokens.get(), an_Features, 512, CT_MatrixEncoder::sn_NoLimit, 1);
  po->vv_Close();
  po->vv_Open(b_Resident ? CT_DatabaseFile::et_LockExclusive : CT_DatabaseFile::et_LockRead);
  po->v_SetNewFeaturesAllowed(0);

  size_t n_Sentences = 0;
  size_t n_Features = 0;
  for (auto _ : o_State)
  {
    for (const auto& po_Tokens : apo_Tokens)
      n_Features += po->vn_ComputeKey(po_Tokens.get(), an_Features, 512, CT_MatrixEncoder::sn_NoLimit, 1);
    n_Sentences += apo_Tokens.size();
  }
  benchmark::DoNotOptimize(n_Features);
  o_State.counters["sentences"] = benchmark::Counter(static_cast<double>(n_Sentences), benchmark::Counter::kIsRate);
  po.reset();
  pco_Manager->v_Fire(pco_Tools);
  std::filesystem::remove_all(o_Folder);
}
BENCHMARK(BM_WordKeys)->Name("WordKeys/shared")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WordKeys)->Name("WordKeys/resident")->Arg(1)->Unit(benchmark::kMillisecond);
}  // namespace
