// The tokens of the tool sets' tokenizers stay what they were: every text of
// the committed gettext extract and of the sentence pairs of bench/data,
// tokenized with the tools of its language and of a variant, is compared
// with a golden record of its tokens (golden/tokens-extract.txt). Speed work
// on the tokenizer must keep every token; a change of tokens that is meant
// (new rules, new data) writes the record again:
//   QUELIX_WRITE_GOLDEN=1 lingua_tests --gtest_filter='TokenizerGolden.*'
// A line of the record is "<text hash> <tokens hash>" (FNV-1a of the text's
// UTF-8 with its language and of the tokens' description below, cut to 32
// bits), in the order of the texts; a failure prints the texts whose tokens
// changed with their tokens.
//
// By hand, the same comparison runs over every catalog installed under
// /usr/share/locale (too slow and too machine-bound for CI):
//   QUELIX_INSTALLED_GOLDEN=/tmp/installed.txt lingua_tests
//     --gtest_filter='TokenizerGolden.InstalledCatalogs'
// writes the record when the file does not exist and compares with it when
// it does (keyed by the text, with hashes of 64 bits, so the catalogs may be
// read in any order).
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokens/AggregateToken.h"
#include "Foundation/Lingua/Tokens/FormattedToken.h"
#include "Foundation/Lingua/Tokens/NumericToken.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Foundation/Lingua/tests/GettextCorpus.h"
#include "Platform/Basis/Text/CodePage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
std::string so_Utf8(std::u16string_view o_Text)
{
  std::string o_Out;
  CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, o_Text.data(), o_Text.size(), o_Out);
  return o_Out;
}

uint64_t sn_Hash(std::string_view o)
{
  uint64_t n = 0xcbf29ce484222325ull;
  for (const char c : o)
    n = (n ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return n;
}

// Everything a token carries that a match or a feature reads: text, type,
// user class, how it was cut and classified, its stream positions, the
// format a recogniser wrote and a number's value; a group with its parts.
void sv_Describe(const CT_TokenArray* pcco_Tokens, std::string* po_Out)
{
  for (unsigned n = 1; n <= pcco_Tokens->n_GetCount(); ++n)
  {
    const CT_Token* pcco = pcco_Tokens->pcco_GetAt(n);
    const auto* pcco_From = static_cast<const CT_StringTokenStreamPosition*>(pcco->vpcco_GetFrom());
    const auto* pcco_Into = static_cast<const CT_StringTokenStreamPosition*>(pcco->vpcco_GetInto());
    *po_Out += so_Utf8(pcco->vpcco_GetString()->o_GetText()) + "\x1f" + std::to_string(pcco->eo_GetType()) + "/" +
               std::to_string(pcco->n_GetUserType()) + "/" + std::to_string(pcco->eo_GetTokenizationMethod()) + "/" +
               std::to_string(pcco->eo_GetClassificationMethod()) + "@" +
               std::to_string(pcco_From ? pcco_From->n_Get() : ~0u) + "-" +
               std::to_string(pcco_Into ? pcco_Into->n_Get() : ~0u);
    if (const auto* pcco_Formatted =
          static_cast<const CT_FormattedToken*>(pcco->vpv_IsKindOf(CT_FormattedToken::spcco_GetType())))
    {
      *po_Out += '{';
      *po_Out += so_Utf8(pcco_Formatted->pcco_GetFormat()->o_GetText());
      *po_Out += '}';
    }
    if (const auto* pcco_Number =
          static_cast<const CT_NumericToken*>(pcco->vpv_IsKindOf(CT_NumericToken::spcco_GetType())))
    {
      char ac[40];
      std::snprintf(ac, sizeof ac, "=%d:%.17g", pcco_Number->b_IsValid() ? 1 : 0, pcco_Number->r_GetValue());
      *po_Out += ac;
    }
    if (pcco->vpcco_GetType() == CT_AggregateToken::spcco_GetType())
    {
      *po_Out += "(";
      sv_Describe(static_cast<const CT_AggregateToken*>(pcco), po_Out);
      *po_Out += ")";
    }
    *po_Out += "\x1e";
  }
}

// A text and the tools to cut it with.
struct st_Text
{
  unsigned n_LanguageID;
  std::u16string o_Text;
};

// One line of a record per text: hashes of the text (with its language)
// and of its tokens.
struct st_Record
{
  uint64_t n_Text;
  uint64_t n_Tokens;
};

// Hands out the characters of a string one at a time only, as the stream
// of a document does: the tokenizer reads it item by item, with a position
// per character, instead of taking the text at once.
class CT_ItemByItemStream : public CT_TokenStream
{
public:
  explicit CT_ItemByItemStream(const CT_UString* pcco_String) : m_o_Inner(pcco_String) {}
  CT_TokenStreamPosition* vpco_GetNext(char16_t* pu_Char, CT_Token** ppco_Token) override
  {
    return m_o_Inner.vpco_GetNext(pu_Char, ppco_Token);
  }

private:
  CT_StringTokenStream m_o_Inner;
};

// Tokenizes the texts with one tokenizer per language, hired once.
class CT_GoldenRun
{
public:
  ~CT_GoldenRun()
  {
    for (auto& [n_LanguageID, o_Hired] : m_ao_Tokenizers)
    {
      // The tokens and the tokenizer go before the tools they were made with.
      o_Hired.po_Tokens.reset();
      o_Hired.po_Tokenizer.reset();
      CT_LinguisticToolsManager::spco_GetLinguisticToolsManager()->v_Fire(o_Hired.pco_Tools);
    }
  }

  // The tokens of the text, read at once or (b_ItemByItem) item by item;
  // b_WithText puts the array's text first. Read at once, the text goes
  // into the language's one array, which still holds the previous text's
  // tokens: the tokenizer reuses them, as a caller's loop over segments does.
  std::string o_Describe(const st_Text& o, bool b_ItemByItem = false, bool b_WithText = false)
  {
    auto it = m_ao_Tokenizers.find(o.n_LanguageID);
    if (it == m_ao_Tokenizers.end())
    {
      CT_LinguisticTools* pco_Tools =
        CT_LinguisticToolsManager::spco_GetLinguisticToolsManager()->pco_Hire(o.n_LanguageID);
      it =
        m_ao_Tokenizers
          .emplace(o.n_LanguageID, st_Hired{pco_Tools, std::unique_ptr<CT_Tokenizer>(pco_Tools->pco_CreateTokenizer()),
                                            std::make_unique<CT_TokenArray>()})
          .first;
    }
    const CT_UString o_String(o.o_Text);
    CT_StringTokenStream o_Stream(&o_String);
    CT_ItemByItemStream o_Items(&o_String);
    CT_TokenArray o_Fresh;
    CT_TokenArray* pco_Tokens = b_ItemByItem ? &o_Fresh : it->second.po_Tokens.get();
    it->second.po_Tokenizer->n_Tokenize(pco_Tokens, b_ItemByItem ? static_cast<CT_TokenStream*>(&o_Items) : &o_Stream);
    std::string o_Out = b_WithText ? so_Utf8(pco_Tokens->pcco_GetString()->o_GetText()) + "\x1d" : std::string();
    sv_Describe(pco_Tokens, &o_Out);
    return o_Out;
  }

  st_Record so_Record(const st_Text& o, uint64_t n_Mask)
  {
    return st_Record{sn_Hash(std::to_string(o.n_LanguageID) + ":" + so_Utf8(o.o_Text)) & n_Mask,
                     sn_Hash(o_Describe(o)) & n_Mask};
  }

private:
  struct st_Hired
  {
    CT_LinguisticTools* pco_Tools;
    std::unique_ptr<CT_Tokenizer> po_Tokenizer;
    std::unique_ptr<CT_TokenArray> po_Tokens;  // reused from text to text
  };
  std::map<unsigned, st_Hired> m_ao_Tokenizers;
};

std::string so_Root()
{
  const char* qccz_Root = std::getenv("QUELIX_TEST_DATA");
  return qccz_Root ? qccz_Root : ".";
}

// The extract's texts with the tools of their language and of a variant
// whose formats differ, then the sentence pairs (English and German).
std::vector<st_Text> sao_CommittedTexts()
{
  static const std::pair<const char*, std::vector<unsigned>> sao_Languages[] = {
    {"en", {0x0409, 0x0809}},         {"de", {0x0407, 0x0807}}, {"fr", {0x040C, 0x0C0C}},
    {"es", {0x0C0A, 0x080A, 0x0816}}, {"ja", {0x0411}},         {"zh", {0x0804, 0x0404}},
  };
  std::vector<st_Text> ao;
  const std::string o_Extract = so_Root() + "/Foundation/Lingua/tests/data/gettext-corpus.txt";
  for (const auto& [qccz_Code, an_IDs] : sao_Languages)
  {
    const std::vector<std::u16string> ao_Texts = sao_ReadGettextExtract(o_Extract, qccz_Code);
    for (const unsigned n_ID : an_IDs)
      for (const std::u16string& o : ao_Texts)
        ao.push_back(st_Text{n_ID, o});
  }
  std::ifstream o_Pairs(so_Root() + "/bench/data/coreutils-de-pairs.tsv");
  for (std::string o_Line; std::getline(o_Pairs, o_Line);)
  {
    const size_t n_Tab = o_Line.find('\t');
    if (n_Tab == std::string::npos)
      continue;
    ao.push_back(st_Text{0x0409, std::u16string(CT_UString(o_Line.substr(0, n_Tab), 65001).o_GetText())});
    ao.push_back(st_Text{0x0407, std::u16string(CT_UString(o_Line.substr(n_Tab + 1), 65001).o_GetText())});
  }
  return ao;
}

bool sb_ReadRecord(const std::string& o_Path, std::vector<st_Record>* pao)
{
  std::ifstream o_File(o_Path);
  if (!o_File)
    return false;
  for (std::string o_Line; std::getline(o_File, o_Line);)
  {
    std::istringstream o_Fields(o_Line);
    st_Record so{};
    o_Fields >> std::hex >> so.n_Text >> so.n_Tokens;
    if (o_Fields)
      pao->push_back(so);
  }
  return true;
}

void sv_WriteRecord(const std::string& o_Path, const std::vector<st_Record>& aso, int i_Digits)
{
  std::FILE* po_File = std::fopen(o_Path.c_str(), "w");
  ASSERT_NE(po_File, nullptr) << o_Path;
  for (const st_Record& so : aso)
    std::fprintf(po_File, "%0*llx %0*llx\n", i_Digits, static_cast<unsigned long long>(so.n_Text), i_Digits,
                 static_cast<unsigned long long>(so.n_Tokens));
  std::fclose(po_File);
}

// Compares the texts' tokens with the record at the path (keyed by text
// with 64-bit hashes when b_ByText, else line by line with 32-bit ones), or
// writes it when b_Write.
void sv_CheckOrWrite(const std::vector<st_Text>& ao_Texts, const std::string& o_Path, bool b_Write, bool b_ByText)
{
  CT_GoldenRun o_Run;
  std::vector<st_Record> aso_Now;
  aso_Now.reserve(ao_Texts.size());
  for (const st_Text& o : ao_Texts)
    aso_Now.push_back(o_Run.so_Record(o, b_ByText ? ~uint64_t{0} : 0xFFFFFFFFu));
  if (b_Write)
  {
    sv_WriteRecord(o_Path, aso_Now, b_ByText ? 16 : 8);
    GTEST_SKIP() << "wrote " << aso_Now.size() << " records to " << o_Path;
  }
  std::vector<st_Record> aso_Golden;
  ASSERT_TRUE(sb_ReadRecord(o_Path, &aso_Golden)) << "cannot read " << o_Path;
  std::map<uint64_t, uint64_t> ao_ByText;
  if (b_ByText)
    for (const st_Record& so : aso_Golden)
      ao_ByText[so.n_Text] = so.n_Tokens;
  else
    ASSERT_EQ(aso_Golden.size(), aso_Now.size()) << "the texts changed: write the record again";
  unsigned n_Changed = 0;
  for (size_t n = 0; n < aso_Now.size(); ++n)
  {
    uint64_t n_Expected = 0;
    if (b_ByText)
    {
      const auto it = ao_ByText.find(aso_Now[n].n_Text);
      if (it == ao_ByText.end())
        continue;
      n_Expected = it->second;
    }
    else
    {
      ASSERT_EQ(aso_Golden[n].n_Text, aso_Now[n].n_Text) << "text " << n + 1 << " changed: write the record again";
      n_Expected = aso_Golden[n].n_Tokens;
    }
    if (n_Expected == aso_Now[n].n_Tokens)
      continue;
    if (++n_Changed <= 20)
    {
      std::string o_Tokens = o_Run.o_Describe(ao_Texts[n]);
      for (char& c : o_Tokens)
        c = c == '\x1f' ? ' ' : c == '\x1e' ? '|' : c;
      ADD_FAILURE() << "tokens changed for language " << std::hex << ao_Texts[n].n_LanguageID << std::dec << ": "
                    << so_Utf8(ao_Texts[n].o_Text) << "\n  now: " << o_Tokens;
    }
  }
  EXPECT_EQ(n_Changed, 0u) << "of " << aso_Now.size() << " texts";
}
}  // namespace

TEST(TokenizerGolden, CommittedTextsKeepTheirTokens)
{
  const std::vector<st_Text> ao = sao_CommittedTexts();
  ASSERT_GT(ao.size(), 10000u) << "the extract or the pairs are missing";
  sv_CheckOrWrite(ao, so_Root() + "/Foundation/Lingua/tests/golden/tokens-extract.txt",
                  std::getenv("QUELIX_WRITE_GOLDEN") != nullptr, false);
}

// Both ways of reading a stream give the same tokens, positions and text
// (read at once into an array reused from text to text, item by item into a
// new one).
TEST(TokenizerGolden, TextTakenAtOnceCutsAsItemByItem)
{
  std::vector<st_Text> ao = sao_CommittedTexts();
  ASSERT_GT(ao.size(), 10000u) << "the extract or the pairs are missing";
  // Blanks, a blank 0, an ideographic space and CJK marks beside the corpus.
  static const std::u16string_view sao_Edges[] = {
    u"", u" ", u"\t a  b \n", std::u16string_view(u"x\0y \0", 5), u"Mr.\u3000Smith", u"12.5 %s", u"\u300C\u6587\u300D"};
  for (const unsigned n_ID : {0x0409u, 0x0411u})
    for (const std::u16string_view o : sao_Edges)
      ao.push_back(st_Text{n_ID, std::u16string(o)});
  CT_GoldenRun o_Run;
  unsigned n_Differ = 0;
  for (const st_Text& o : ao)
  {
    const std::string o_AtOnce = o_Run.o_Describe(o, false, true);
    const std::string o_ByItem = o_Run.o_Describe(o, true, true);
    if (o_AtOnce != o_ByItem && ++n_Differ <= 10)
      ADD_FAILURE() << std::hex << o.n_LanguageID << std::dec << ": " << so_Utf8(o.o_Text)
                    << "\n  at once: " << o_AtOnce << "\n  by item: " << o_ByItem;
  }
  EXPECT_EQ(n_Differ, 0u) << "of " << ao.size() << " texts";
}

TEST(TokenizerGolden, InstalledCatalogs)
{
  const char* qccz_Path = std::getenv("QUELIX_INSTALLED_GOLDEN");
  if (!qccz_Path)
    GTEST_SKIP() << "by hand: QUELIX_INSTALLED_GOLDEN names the record";
  static const std::pair<const char*, unsigned> sao_Catalogs[] = {
    {"de", 0x0407}, {"fr", 0x040C}, {"es", 0x0C0A}, {"ja", 0x0411}, {"zh_CN", 0x0804},
  };
  std::vector<st_Text> ao;
  for (const auto& [qccz_Folder, n_ID] : sao_Catalogs)
  {
    std::vector<std::u16string> ao_Texts;
    sn_ReadInstalledCatalogs(qccz_Folder, &ao_Texts, ek_Translations);
    for (std::u16string& o : ao_Texts)
      ao.push_back(st_Text{n_ID, std::move(o)});
  }
  std::vector<std::u16string> ao_English;
  sn_ReadInstalledCatalogs("de", &ao_English, ek_Originals);
  for (std::u16string& o : ao_English)
    ao.push_back(st_Text{0x0409, std::move(o)});
  ASSERT_FALSE(ao.empty()) << "no catalogs installed";
  const bool b_Write = !std::ifstream(qccz_Path).good();
  sv_CheckOrWrite(ao, qccz_Path, b_Write, true);
}
