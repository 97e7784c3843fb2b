// Eight threads hire, fire, stem and tokenize at once through one manager
// with a cache smaller than the languages they ask for, so that sets are
// built, shared, stemmed through one stem cache, evicted and built again
// while others hold them, and pooled tokenizer objects and tokens are made
// on one thread and dropped on another. Run under ThreadSanitizer by
// scripts/test.sh.
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The text of each token of the sentence, as the set's tokenizer cuts it.
std::vector<std::u16string> sao_Tokens(const CT_LinguisticTools& o_Tools)
{
  const std::unique_ptr<CT_Tokenizer> po_Tokenizer(o_Tools.pco_CreateTokenizer());
  const CT_UString o_Text(u"On 12/24/2003 it costs $12.50, am 24.12.2003 12,50 DM.");
  CT_StringTokenStream o_Stream(&o_Text);
  CT_TokenArray o_Tokens;
  po_Tokenizer->n_Tokenize(&o_Tokens, &o_Stream);
  std::vector<std::u16string> ao_Out;
  for (unsigned n = 1; n <= o_Tokens.n_GetCount(); ++n)
    ao_Out.emplace_back(o_Tokens.pcco_GetAt(n)->vpcco_GetString()->o_GetText());
  return ao_Out;
}
}  // namespace

TEST(ToolsManagerThreads, EightThreadsHireFireAndStem)
{
  static constexpr CT_Language::et_Primary sao_Languages[] = {
    CT_Language::eo_German,  CT_Language::eo_English, CT_Language::eo_French,
    CT_Language::eo_Spanish, CT_Language::eo_Dutch,   CT_Language::eo_Russian,
  };
  static constexpr const char16_t* saqcuz_Words[] = {u"connections", u"Häuser", u"chanteuses", u"casas",
                                                     u"huizen",      u"столы",  u"connected",  u"Hauses"};
  CT_LinguisticToolsManager o_Manager(4);

  // The stems one thread alone gets, to compare with.
  std::vector<std::vector<std::u16string>> aao_Expected;
  std::vector<std::vector<std::u16string>> aao_ExpectedTokens;
  for (const CT_Language::et_Primary eo : sao_Languages)
  {
    CT_LinguisticTools* pco = o_Manager.pco_Hire(eo, CT_Language::eo_SubDefault);
    aao_ExpectedTokens.push_back(sao_Tokens(*pco));
    aao_Expected.emplace_back();
    for (const char16_t* qcuz : saqcuz_Words)
    {
      const CT_UString o_Word(qcuz);
      const std::unique_ptr<CT_UString> po(pco->pco_Stem(&o_Word));
      aao_Expected.back().emplace_back(po->o_GetText());
    }
    o_Manager.v_Fire(pco);
  }
  o_Manager.v_Flush();

  std::atomic<int> i_Faults{0};
  std::vector<std::thread> ao_Threads;
  for (unsigned t = 0; t < 8; ++t)
  {
    ao_Threads.emplace_back([&, t] {
      for (unsigned i = 0; i < 60; ++i)
      {
        const unsigned n_Language = (t + i) % std::size(sao_Languages);
        CT_LinguisticTools* pco = o_Manager.pco_Hire(sao_Languages[n_Language], CT_Language::eo_SubDefault);
        CT_LinguisticTools* pco_Again = o_Manager.pco_Hire(pco->n_GetLanguageID());
        for (unsigned w = 0; w < std::size(saqcuz_Words); ++w)
        {
          CT_UString o_Word(saqcuz_Words[(w + t) % std::size(saqcuz_Words)]);
          pco->v_Stem(&o_Word);
          if (o_Word.o_GetText() != aao_Expected[n_Language][(w + t) % std::size(saqcuz_Words)])
            ++i_Faults;
        }
        if (!pco->b_IsFrequentWord(u"und") && sao_Languages[n_Language] == CT_Language::eo_German)
          ++i_Faults;
        if (i % 7 == 0)
          pco->v_ClearStemmerCache();
        if (i % 3 == 0 && sao_Tokens(*pco) != aao_ExpectedTokens[n_Language])
          ++i_Faults;
        if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
          ++i_Faults;
        o_Manager.v_Fire(pco_Again);
        o_Manager.v_Fire(pco);
      }
    });
  }
  for (std::thread& o : ao_Threads)
    o.join();
  EXPECT_EQ(i_Faults.load(), 0);
  EXPECT_GT(aao_ExpectedTokens[0].size(), 5u);
  EXPECT_LE(o_Manager.n_GetCount(), o_Manager.n_GetMaximum());
  EXPECT_GE(o_Manager.n_GetMaximum(), 4u);
}
