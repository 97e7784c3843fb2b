// Token diff keeps its results: scores, statuses and partners of many pairs
// of real segments are compared with a golden record
// (golden/token-diff-extract.txt). Speed work on token diff or word compare
// must keep every one; a change that is meant (new rules, new tokens) writes
// the record again:
//   QUELIX_WRITE_GOLDEN=1 lingua_tests --gtest_filter='TokenDiffGolden.*'
// The pairs: the messages of each language of the committed gettext extract
// and the sentences of bench/data/coreutils-de-pairs.tsv (English, German),
// each segment against the one a third of the set further on (unrelated, as
// most candidates of a fuzzy lookup are), that pair the other way round,
// against its neighbour (often related: one catalog's messages follow each
// other) with and without the tools, and against the one two further on.
// A line of the record is "<set> <first pair> <hash>" for a block of 16
// pairs: FNV-1a of each pair's score and of every status and partner of both
// arrays; a failure names the block's pairs with their scores now.
#include "Foundation/Lingua/Compare/TokenDiff.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Foundation/Lingua/tests/GettextCorpus.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Text/CodePage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr size_t sn_Block = 16;

std::string so_Root()
{
  const char* qccz_Root = std::getenv("QUELIX_TEST_DATA");
  return qccz_Root ? qccz_Root : ".";
}

std::string so_Utf8(std::u16string_view o_Text)
{
  std::string o_Out;
  CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, o_Text.data(), o_Text.size(), o_Out);
  return o_Out;
}

// The texts of one set: the extract's messages of a language, or a column
// of the sentence pairs (0 English, 1 German).
std::vector<std::u16string> sao_Texts(unsigned n_LanguageID, bool b_Sentences)
{
  std::vector<std::u16string> ao;
  if (b_Sentences)
  {
    std::ifstream o_Pairs(so_Root() + "/bench/data/coreutils-de-pairs.tsv");
    for (std::string o_Line; std::getline(o_Pairs, o_Line);)
    {
      const size_t n_Tab = o_Line.find('\t');
      if (n_Tab != std::string::npos)
        ao.emplace_back(
          CT_UString(n_LanguageID == 0x0407 ? o_Line.substr(n_Tab + 1) : o_Line.substr(0, n_Tab), 65001).o_GetText());
    }
    return ao;
  }
  unsigned n_Primary = 0;
  unsigned n_Sub = 0;
  CT_Language::sv_GetLanguages(n_LanguageID, &n_Primary, &n_Sub);
  return sao_ReadGettextExtract(so_Root() + "/Foundation/Lingua/tests/data/gettext-corpus.txt",
                                CT_Language::sqccz_GetLanguageCode(n_Primary));
}

struct st_Line
{
  std::string o_Set;
  size_t n_First;
  uint32_t n_Hash;
  bool operator==(const st_Line&) const = default;
};

class CT_FNV
{
public:
  void v_Add(uint32_t n)
  {
    for (int i = 0; i < 4; ++i, n >>= 8)
      m_n = (m_n ^ (n & 0xFF)) * 16777619u;
  }
  uint32_t n_Get() const { return m_n; }

private:
  uint32_t m_n = 2166136261u;
};

// Every pair of a set, in blocks; the pairs' texts and scores of each block
// for a failure message.
struct st_SetRun
{
  std::vector<st_Line> ao_Lines;
  std::vector<std::string> ao_Described;
};

st_SetRun so_RunSet(unsigned n_LanguageID, bool b_Sentences)
{
  st_SetRun so_Run;
  const std::vector<std::u16string> ao_Texts = sao_Texts(n_LanguageID, b_Sentences);
  if (ao_Texts.size() < 3)
    return so_Run;
  CT_LinguisticToolsManager* pco_Manager = CT_LinguisticToolsManager::spco_GetLinguisticToolsManager();
  CT_LinguisticTools* pco_Tools = pco_Manager->pco_Hire(n_LanguageID);
  {
    std::vector<std::unique_ptr<CT_TokenArray>> ao_Segments;
    {
      const std::unique_ptr<CT_Tokenizer> po_Tokenizer(pco_Tools->pco_CreateTokenizer());
      for (const std::u16string& o : ao_Texts)
      {
        const CT_UString o_String(o);
        CT_StringTokenStream o_Stream(&o_String);
        ao_Segments.push_back(std::make_unique<CT_TokenArray>());
        po_Tokenizer->n_Tokenize(ao_Segments.back().get(), &o_Stream);
      }
    }
    char ac_Set[32];
    std::snprintf(ac_Set, sizeof ac_Set, "%04x%s", n_LanguageID, b_Sentences ? "s" : "m");
    const size_t n_Count = ao_Segments.size();
    const size_t n_Third = n_Count / 3;
    // One diff object for the whole set: its kept stems are part of what is tested.
    CT_TokenDiff o_Diff;
    size_t n_Pair = 0;
    CT_FNV o_Hash;
    std::string o_Described;
    for (unsigned n_Kind = 0; n_Kind < 5; ++n_Kind)
      for (size_t n = 0; n < n_Count; ++n, ++n_Pair)
      {
        size_t n1 = n;
        size_t n2 = (n + (n_Kind == 0 || n_Kind == 1 ? n_Third : n_Kind == 4 ? 2 : 1)) % n_Count;
        if (n_Kind == 1)
          std::swap(n1, n2);
        const CT_TokenArray* pcco_1 = ao_Segments[n1].get();
        const CT_TokenArray* pcco_2 = ao_Segments[n2].get();
        o_Diff.v_Set(pcco_1, pcco_2, n_Kind == 3 ? nullptr : pco_Tools);
        const unsigned n_Score = o_Diff.n_Diff();
        o_Hash.v_Add(n_Score);
        for (unsigned i = 1; i <= pcco_1->n_GetCount(); ++i)
        {
          unsigned n_Partner = 0;
          o_Hash.v_Add(o_Diff.eo_GetDiff1At(i, &n_Partner));
          o_Hash.v_Add(n_Partner);
        }
        for (unsigned i = 1; i <= pcco_2->n_GetCount(); ++i)
        {
          unsigned n_Partner = 0;
          o_Hash.v_Add(o_Diff.eo_GetDiff2At(i, &n_Partner));
          o_Hash.v_Add(n_Partner);
        }
        o_Described += "  " + std::to_string(n_Score) + (n_Kind == 3 ? " without tools: " : ": ") +
                       so_Utf8(ao_Texts[n1]) + " / " + so_Utf8(ao_Texts[n2]) + "\n";
        if ((n_Pair + 1) % sn_Block == 0 || n + 1 == n_Count)
        {
          so_Run.ao_Lines.push_back(st_Line{ac_Set, n_Pair - n_Pair % sn_Block, o_Hash.n_Get()});
          so_Run.ao_Described.push_back(o_Described);
          o_Hash = CT_FNV();
          o_Described.clear();
        }
      }
  }
  pco_Manager->v_Fire(pco_Tools);
  return so_Run;
}
}  // namespace

TEST(TokenDiffGolden, RealSegmentsKeepScoresAndStatuses)
{
  struct st_Set
  {
    unsigned n_LanguageID;
    bool b_Sentences;
  };
  static const st_Set saso_Sets[] = {{0x0409, false}, {0x0407, false}, {0x040C, false}, {0x0C0A, false},
                                     {0x0411, false}, {0x0804, false}, {0x0409, true},  {0x0407, true}};
  std::vector<st_Line> ao_Now;
  std::vector<std::string> ao_Described;
  for (const st_Set& so : saso_Sets)
  {
    st_SetRun so_Run = so_RunSet(so.n_LanguageID, so.b_Sentences);
    ASSERT_FALSE(so_Run.ao_Lines.empty()) << "the extract or the pairs are missing";
    ao_Now.insert(ao_Now.end(), so_Run.ao_Lines.begin(), so_Run.ao_Lines.end());
    ao_Described.insert(ao_Described.end(), so_Run.ao_Described.begin(), so_Run.ao_Described.end());
  }
  const std::string o_Path = so_Root() + "/Foundation/Lingua/tests/golden/token-diff-extract.txt";
  if (std::getenv("QUELIX_WRITE_GOLDEN"))
  {
    std::FILE* po_File = std::fopen(o_Path.c_str(), "w");
    ASSERT_NE(po_File, nullptr) << o_Path;
    for (const st_Line& so : ao_Now)
      std::fprintf(po_File, "%s %zu %08x\n", so.o_Set.c_str(), so.n_First, so.n_Hash);
    std::fclose(po_File);
    GTEST_SKIP() << "wrote " << ao_Now.size() << " blocks to " << o_Path;
  }
  std::vector<st_Line> ao_Golden;
  std::ifstream o_File(o_Path);
  ASSERT_TRUE(o_File) << "cannot read " << o_Path;
  for (std::string o_Text; std::getline(o_File, o_Text);)
  {
    std::istringstream o_Fields(o_Text);
    st_Line so{};
    o_Fields >> so.o_Set >> so.n_First >> std::hex >> so.n_Hash;
    if (o_Fields)
      ao_Golden.push_back(so);
  }
  ASSERT_EQ(ao_Golden.size(), ao_Now.size()) << "the texts changed: write the record again";
  unsigned n_Changed = 0;
  for (size_t n = 0; n < ao_Now.size(); ++n)
  {
    ASSERT_EQ(ao_Golden[n].o_Set, ao_Now[n].o_Set) << "the texts changed: write the record again";
    ASSERT_EQ(ao_Golden[n].n_First, ao_Now[n].n_First) << "the texts changed: write the record again";
    if (ao_Golden[n].n_Hash != ao_Now[n].n_Hash && ++n_Changed <= 5)
      ADD_FAILURE() << "a result changed in set " << ao_Now[n].o_Set << ", pairs " << ao_Now[n].n_First << " on:\n"
                    << ao_Described[n];
  }
  EXPECT_EQ(n_Changed, 0u) << "of " << ao_Now.size() << " blocks";
}
