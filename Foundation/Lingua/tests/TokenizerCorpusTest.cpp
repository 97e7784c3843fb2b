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

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Every msgid, msgid_plural and msgstr of a catalog, through msgunfmt.
bool sb_ReadCatalog(const std::filesystem::path& o_Path, std::vector<std::u16string>* pao_Texts)
{
  const std::string o_Command = "msgunfmt --no-wrap '" + o_Path.string() + "' 2>/dev/null";
  std::FILE* po_Pipe = popen(o_Command.c_str(), "r");
  if (!po_Pipe)
    return false;
  std::string o_Po;
  char ac[65536];
  for (size_t n; (n = std::fread(ac, 1, sizeof ac, po_Pipe)) > 0;)
    o_Po.append(ac, n);
  if (pclose(po_Pipe) != 0)
    return false;
  std::string o_Current;
  bool b_Message = false;
  auto v_Flush = [&]() {
    if (b_Message && !o_Current.empty())
      pao_Texts->emplace_back(CT_UString(o_Current, 65001).o_GetText());
    o_Current.clear();
    b_Message = false;
  };
  size_t n_Start = 0;
  while (n_Start < o_Po.size())
  {
    size_t n_End = o_Po.find('\n', n_Start);
    if (n_End == std::string::npos)
      n_End = o_Po.size();
    const std::string_view o_Line(o_Po.data() + n_Start, n_End - n_Start);
    n_Start = n_End + 1;
    const size_t n_Quote = o_Line.find('"');
    if (o_Line.empty() || o_Line[0] == '#' || n_Quote == std::string_view::npos || o_Line.back() != '"')
      continue;
    const std::string_view o_Body = o_Line.substr(n_Quote + 1, o_Line.size() - n_Quote - 2);
    if (n_Quote != 0)
    {
      v_Flush();
      b_Message = o_Line.starts_with("msgid") || o_Line.starts_with("msgstr");
    }
    o_Current += so_Unescape(o_Body);
  }
  v_Flush();
  return true;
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
  ASSERT_GT(ao_Texts.size(), 7000u);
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
  size_t n_Catalogs = 0;
  const std::filesystem::path o_Folder = std::filesystem::path("/usr/share/locale") / GetParam() / "LC_MESSAGES";
  std::error_code o_Error;
  for (const auto& o_Entry : std::filesystem::directory_iterator(o_Folder, o_Error))
    if (o_Entry.path().extension() == ".mo" && sb_ReadCatalog(o_Entry.path(), &ao_Texts))
      ++n_Catalogs;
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
