// The tokenizer over real messages: every text is cut to its end, the
// tokens and the dropped blanks give back the input, and nothing crashes
// (the tests run under the sanitizers). The committed extract is always
// read; every catalog of the five languages installed on the machine is
// read through msgunfmt when it is there.
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Foundation/Lingua/tests/GettextCorpus.h"
#include "Foundation/Lingua/tests/TokenizerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The committed extract.
std::vector<std::u16string> sao_ReadExtract()
{
  const char* qccz_Root = std::getenv("QUELIX_TEST_DATA");
  return sao_ReadGettextExtract(std::string(qccz_Root ? qccz_Root : ".") +
                                "/Foundation/Lingua/tests/data/gettext-corpus.txt");
}

CT_TokenizerParameters* spco_Rules()
{
  auto* pco = new CT_TokenizerParameters;
  sv_AddRecogniser(pco, u"[0-9]+([.,][0-9]+)?", CT_Token::es_Num);
  // Kept non-deterministic: a deterministic automaton writes a class of
  // letters out as one record per letter.
  const CT_UString o_Letters(u"[[:alpha:]]+");
  pco->v_AddClassifier(&o_Letters, CT_Token::es_Word, 0, 0, 1, 0, 0);
  pco->v_TakeClassifier(spco_List({u"e.g.", u"z.B.", u"etc."}), CT_Token::es_Abbr, 0);
  return pco;
}

// Tokenizes every text with and without rules; returns the first failure.
std::string so_CheckAll(const std::vector<std::u16string>& ao_Texts)
{
  CT_Tokenizer o_Plain;
  CT_Tokenizer o_Ruled(spco_Rules());
  CT_TokenArray o_Tokens;
  CT_StringTokenStream o_Stream;
  for (const std::u16string& o_Text : ao_Texts)
  {
    const CT_UString o_String(o_Text);
    for (CT_Tokenizer* pco : {&o_Plain, &o_Ruled})
    {
      o_Stream.v_Set(&o_String);
      pco->n_Tokenize(&o_Tokens, &o_Stream);
      const std::string o_Fault = so_CheckCoverage(o_Text, &o_Tokens);
      if (!o_Fault.empty())
        return o_Fault + " in: " + std::string(CT_CString(o_String, 65001).o_GetText());
    }
  }
  return {};
}
}  // namespace

TEST(TokenizerCorpus, CommittedExtractIsCoveredWhole)
{
  std::vector<std::u16string> ao_Texts = sao_ReadExtract();
  ASSERT_GT(ao_Texts.size(), 6000u);
  // Segments with line feeds and other blanks inside and at both ends.
  ao_Texts.push_back(u"First line\nsecond line\n\nthird\u3000line.\n");
  ao_Texts.push_back(u"\n\t Ende.\r\n");
  ao_Texts.push_back(u"\u65E5\u672C\u8A9E\u306E\u6587\u3002\n\u6B21\u306E\u884C");
  EXPECT_EQ(so_CheckAll(ao_Texts), "");
}

// One test per language, so that CTest runs the languages in parallel.
class InstalledCatalogs : public testing::TestWithParam<const char*>
{
};

TEST_P(InstalledCatalogs, AreCoveredWhole)
{
  if (std::system("msgunfmt --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "msgunfmt is not installed";
  std::vector<std::u16string> ao_Texts;
  const size_t n_Catalogs = sn_ReadInstalledCatalogs(GetParam(), &ao_Texts);
  if (n_Catalogs == 0)
    GTEST_SKIP() << "no catalogs of this language are installed";
  EXPECT_EQ(so_CheckAll(ao_Texts), "") << n_Catalogs << " catalogs";
}

INSTANTIATE_TEST_SUITE_P(TokenizerCorpus, InstalledCatalogs, testing::Values("en", "en_GB", "de", "fr", "ja"),
                         [](const testing::TestParamInfo<const char*>& o) {
                           std::string o_Name = o.param;
                           std::erase(o_Name, '_');
                           return o_Name;
                         });
