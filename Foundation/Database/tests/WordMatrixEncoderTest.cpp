// The word encoders on the English tools: the strings that stand for a
// sentence, the word n-gram key in adds and finds, the recycle count, the
// word match table, injected word list failures, and every message of the
// installed English and German catalogs.
#include "Foundation/Database/Matrix/Encoders/WordMatrixEncoder.h"
#include "Foundation/Lingua/Compare/WordCompare.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Foundation/Lingua/tests/GettextCorpus.h"
#include "Platform/Basis/Core/LittleEndian.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Features = std::vector<unsigned>;
using M = CT_LinguisticToolsManager;
using T = CT_Token;

struct st_Token
{
  std::u16string o_Text;
  CT_Token::et_Type eo_Type;
  const char16_t* qcuz_Class = nullptr;
};

std::unique_ptr<CT_TokenArray> spo_Tokens(const std::vector<st_Token>& ao)
{
  auto po = std::make_unique<CT_TokenArray>();
  for (const st_Token& o : ao)
  {
    const CT_UString o_String(o.o_Text);
    auto* pco_Token = new CT_Token(&o_String, nullptr, nullptr);
    pco_Token->v_SetType(o.eo_Type);
    if (o.qcuz_Class)
      pco_Token->v_SetClass(o.qcuz_Class);
    po->v_Take(pco_Token);
  }
  po->v_Update();
  return po;
}

// Words of a sentence, all of type WORD.
std::vector<st_Token> sao_Words(std::initializer_list<const char16_t*> ao)
{
  std::vector<st_Token> ao_Out;
  for (const char16_t* qcuz : ao)
    ao_Out.push_back({qcuz, T::es_Word});
  return ao_Out;
}

// n distinct plain words that are no frequent English words.
std::vector<st_Token> sao_PlainWords(unsigned n, const char16_t* qcuz_Prefix = u"zorb")
{
  std::vector<st_Token> ao;
  for (unsigned k = 0; k < n; ++k)
  {
    std::u16string o = qcuz_Prefix;
    o += static_cast<char16_t>(u'a' + k % 26);
    o += static_cast<char16_t>(u'a' + k / 26);
    ao.push_back({o, T::es_Word});
  }
  return ao;
}

class WordEncoderTest : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    m_pco_Tools = M::spco_GetLinguisticToolsManager()->pco_Hire(CT_Language::eo_English, CT_Language::eo_SubDefault);
    ASSERT_FALSE(sb_Pending());
    m_po_Encoder = po_NewEncoder("tm.mdf");
    ASSERT_NE(m_po_Encoder, nullptr);
    ASSERT_EQ(m_po_Encoder->vpcco_GetType(), CT_WordNGramMatrixEncoder::spcco_GetType());
    ASSERT_FALSE(sb_Pending());
    F = m_po_Encoder->CT_NGramMatrixEncoder::vn_GetUsedFeatures();
  }
  // The English encoder with a new word list beside the data file named.
  std::unique_ptr<CT_WordNGramMatrixEncoder> po_NewEncoder(const char* qccz_Data)
  {
    std::unique_ptr<CT_WordNGramMatrixEncoder> po(dynamic_cast<CT_WordNGramMatrixEncoder*>(
      CT_MatrixEncoder::spco_CreateCompatibleEncoder(CT_Language::eo_English, CT_Language::eo_SubDefault)));
    if (!po)
      return po;
    po->vv_SetLingTool(m_pco_Tools);
    const CT_WinFile o_Data(o_Path(qccz_Data).c_str());
    po->v_SetFile(&o_Data);
    char c_Low, c_High;
    m_pco_Tools->v_GetLowerBaseCharRange(&c_Low, &c_High);
    po->v_Create(0, c_Low, c_High, nullptr, 0, 4, 1, m_pco_Tools->n_GetDefaultCodePage());
    return po;
  }
  void TearDown() override
  {
    m_po_Encoder.reset();
    M::spco_GetLinguisticToolsManager()->v_Fire(m_pco_Tools);
    FileTestFolder::TearDown();
  }

  std::vector<std::string> Strings(const std::vector<st_Token>& ao, int i_All = 0, unsigned* pn_Positions = nullptr)
  {
    const auto po = spo_Tokens(ao);
    CT_Array<CT_CString*>* pco = m_po_Encoder->pco_MakeStringArray(po.get(), i_All, 0, pn_Positions);
    std::vector<std::string> ao_Out;
    for (unsigned n = 1; n <= pco->n_GetCount(); ++n)
      ao_Out.emplace_back(pco->o_GetAt(n)->o_GetText());
    CT_WordMatrixEncoder::sv_DeleteStringArray(pco);
    return ao_Out;
  }
  std::string Stem(const char16_t* qcuz)
  {
    CT_UString o(qcuz);
    m_pco_Tools->v_Stem(&o);
    return std::string(CT_CString(o, 1252).o_GetText());
  }
  Features Key(const std::vector<st_Token>& ao, bool b_Find, unsigned n_Limit = CT_MatrixEncoder::sn_NoLimit)
  {
    const auto po = spo_Tokens(ao);
    m_po_Encoder->v_SetNewFeaturesAllowed(b_Find ? 0 : 1);
    Features an(512);
    an.resize(m_po_Encoder->vn_ComputeKey(po.get(), an.data(), 512, n_Limit, 1));
    m_po_Encoder->v_SetNewFeaturesAllowed(1);
    return an;
  }

  CT_LinguisticTools* m_pco_Tools = nullptr;
  std::unique_ptr<CT_WordNGramMatrixEncoder> m_po_Encoder;
  unsigned F = 0;  // the bigrams' feature count: word features start at F + 10
};
}  // namespace

TEST_F(WordEncoderTest, StringsOfASentence)
{
  std::vector<st_Token> ao_Twenty = sao_PlainWords(20);
  ao_Twenty.push_back({u"12", T::es_Num});
  std::vector<st_Token> ao_Four = sao_PlainWords(4);
  ao_Four.push_back({u"12", T::es_Num});
  std::vector<st_Token> ao_Dated = sao_PlainWords(20);
  ao_Dated.push_back({u"1.2.2003", T::es_Date});

  std::vector<std::string> ao_TwentyStems;
  for (const st_Token& o : sao_PlainWords(20))
    ao_TwentyStems.push_back(Stem(o.o_Text.c_str()));
  std::vector<std::string> ao_FourStems(ao_TwentyStems.begin(), ao_TwentyStems.begin() + 4);

  struct st_Case
  {
    const char* qccz_Name;
    std::vector<st_Token> ao_Tokens;
    std::vector<std::string> ao_Strings;
  };
  const st_Case ao_Cases[] = {
    // N = 3, the two stop words have a share of 66: kept, lower-case.
    {"five words, two frequent",
     sao_Words({u"The", u"houses", u"saw", u"a", u"dog"}),
     {"the", Stem(u"houses"), Stem(u"saw"), "a", Stem(u"dog")}},
    // N = 4, share 25: the stop word goes.
    {"a capitalised frequent word first",
     sao_Words({u"The", u"houses", u"saw", u"dogs", u"running"}),
     {Stem(u"houses"), Stem(u"saw"), Stem(u"dogs"), Stem(u"running")}},
    {"the same word later",
     sao_Words({u"houses", u"saw", u"The", u"dogs", u"running"}),
     {Stem(u"houses"), Stem(u"saw"), Stem(u"The"), Stem(u"dogs"), Stem(u"running")}},
    {"20 words and a number", ao_Twenty, ao_TwentyStems},
    {"4 words and a number", ao_Four,
     [&] {
       auto ao = ao_FourStems;
       ao.push_back("xtknum");
       return ao;
     }()},
    {"a date, always", ao_Dated,
     [&] {
       auto ao = ao_TwentyStems;
       ao.push_back("xtkdte");
       return ao;
     }()},
    {"other tokens",
     {{u"ACME", T::es_Acr},
      {u"etc.", T::es_Abbr},
      {u"A4", T::es_Alnum},
      {u",", T::es_Punct},
      {u"%s", T::es_Predefined, u"PLACEHOLDER"},
      {u"\u2603", T::es_Unknown},
      {u"1-3", T::es_Nrng}},
     {"ACME", "etc.", "A4", "xtkPLACEHOLDER", "xtkrng"}},
  };
  for (const st_Case& o : ao_Cases)
    EXPECT_EQ(Strings(o.ao_Tokens), o.ao_Strings) << o.qccz_Name;

  // With every token: one string each, punctuation and unknown tokens too.
  EXPECT_EQ(Strings(ao_Cases[6].ao_Tokens, 1),
            (std::vector<std::string>{"ACME", "etc.", "A4", ",", "xtkPLACEHOLDER", "?", "xtkrng"}));
  // Positions: the alphanumeric and unclassified strings, 1-based.
  unsigned an_Positions[CT_WordMatrixEncoder::sn_MaxPositions + 1] = {};
  EXPECT_EQ(Strings(ao_Cases[6].ao_Tokens, 0, an_Positions).size(), 6u);
  EXPECT_EQ(std::vector<unsigned>(an_Positions, an_Positions + 3), (std::vector<unsigned>{2, 3, 5}));
}

TEST_F(WordEncoderTest, KeysOfAddsAndFinds)
{
  // An add gives every word its number; word n is feature F + 9 + n.
  const std::vector<st_Token> ao_Sentence = sao_Words({u"houses", u"stand", u"still"});
  EXPECT_EQ(Key(ao_Sentence, false), (Features{F + 10, F + 11, F + 12}));
  EXPECT_EQ(Key(ao_Sentence, false), (Features{F + 10, F + 11, F + 12}));
  EXPECT_EQ(m_po_Encoder->vn_GetUsedFeatures(), F + 13);
  // A find knows them, and gives unknown words 0, 1, ...
  EXPECT_EQ(Key(sao_Words({u"still", u"houses", u"fall"}), true), (Features{0, F + 10, F + 12}));
  // Twelve unknown words: ten features, no more, and nothing was added.
  EXPECT_EQ(Key(sao_PlainWords(12), true), (Features{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(m_po_Encoder->pcco_GetWordListDB()->n_GetNrEntries(), 3u);
  // A one-character alphanumeric token: no bigram and no unknown word.
  EXPECT_EQ(Key({{u"x", T::es_Alnum}}, true), Features{});
  EXPECT_EQ(Key({{u"x", T::es_Alnum}, {u"still", T::es_Word}}, true), Features{F + 12});
  // Alphanumeric tokens give bigrams, below F.
  const Features an_Bigrams = Key({{u"A4B7", T::es_Alnum}}, true);
  EXPECT_EQ(an_Bigrams.size(), 2u);
  EXPECT_LT(an_Bigrams.back(), F);
  // The limit counts strings.
  EXPECT_EQ(Key(ao_Sentence, true, 2), (Features{F + 10, F + 11}));
  EXPECT_FALSE(sb_Pending());

  // The same numbers after close and reopen; the plain word encoder's key
  // of the same strings has them without the move by F.
  m_po_Encoder->vv_Close();
  m_po_Encoder->vv_Open(CT_DatabaseFile::et_LockWrite);
  EXPECT_EQ(Key(ao_Sentence, true), (Features{F + 10, F + 11, F + 12}));
  const auto po = spo_Tokens(ao_Sentence);
  unsigned an[8];
  EXPECT_EQ(m_po_Encoder->CT_WordMatrixEncoder::vn_ComputeKey(po.get(), an, 8, CT_MatrixEncoder::sn_NoLimit, 1, false),
            3u);
  EXPECT_EQ(Features(an, an + 3), (Features{10, 11, 12}));
}

// A sentence of thousands of strings: the key made string by string from
// the tokens, the planned key of an add (a plan cut after its first
// strings) or of a whole plan (its first strings prepared, the rest made
// as taken) and, for the plain word encoder, the key of every string made
// at once agree, in adds (each into a new word list, so that the words
// are numbered in the same order) and in finds that reach past the
// prepared strings. An add's plan holds the strings of twice the key and
// answers no find.
TEST_F(WordEncoderTest, LongSentenceKeysAgree)
{
  // Words (a stop word among them), alphanumeric tokens (n-gram
  // positions), numbers and punctuation.
  std::vector<st_Token> ao_Long;
  for (unsigned k = 0; k < 3000; ++k)
  {
    std::u16string o = u"zorb";
    for (unsigned n = k; n != 0 || o.size() == 4; n /= 26)
      o += static_cast<char16_t>(u'a' + n % 26);
    ao_Long.push_back({o, T::es_Word});
    if (k % 7 == 0)
      ao_Long.push_back({u"the", T::es_Word});
    if (k % 11 == 0)
      ao_Long.push_back({u"A4B" + o.substr(4), T::es_Alnum});
    if (k % 13 == 0)
      ao_Long.push_back({u"12", T::es_Num});
    if (k % 5 == 0)
      ao_Long.push_back({u",", T::es_Punct});
  }
  const auto po_Tokens = spo_Tokens(ao_Long);
  ASSERT_GT(m_po_Encoder->po_PlanStrings(po_Tokens.get(), 0, true)->ao_Strings.size(), 2 * CT_WordKeyPlan::sn_Prepared);
  const auto an_Planned = [&](CT_WordMatrixEncoder* pco, bool b_New, bool b_Plain = false) {
    // An add's plan, a find's the whole one.
    const std::unique_ptr<CT_KeyPlan> po_Plan =
      b_New ? (b_Plain ? pco->CT_WordMatrixEncoder::vpo_PlanKey(po_Tokens.get()) : pco->vpo_PlanKey(po_Tokens.get()))
            : pco->po_PlanStrings(po_Tokens.get(), 0, !b_Plain);
    po_Plan->vv_Prepare();
    EXPECT_TRUE(po_Plan->vb_Answers(512, b_New));
    Features an(512);
    an.resize(b_Plain
                ? pco->CT_WordMatrixEncoder::vn_ComputePlannedKey(po_Plan.get(), an.data(), 512,
                                                                  CT_MatrixEncoder::sn_NoLimit, 1, b_New)
                : pco->vn_ComputePlannedKey(po_Plan.get(), an.data(), 512, CT_MatrixEncoder::sn_NoLimit, 1, b_New));
    return an;
  };
  const auto an_Streamed = [&](CT_WordMatrixEncoder* pco, bool b_New, bool b_Plain = false) {
    Features an(512);
    an.resize(b_Plain ? pco->CT_WordMatrixEncoder::vn_ComputeKey(po_Tokens.get(), an.data(), 512,
                                                                 CT_MatrixEncoder::sn_NoLimit, 1, b_New)
                      : pco->vn_ComputeKey(po_Tokens.get(), an.data(), 512, CT_MatrixEncoder::sn_NoLimit, 1, b_New));
    return an;
  };
  const auto po_Other = po_NewEncoder("other.mdf");
  ASSERT_NE(po_Other, nullptr);
  const Features an_Add = an_Streamed(m_po_Encoder.get(), true);
  EXPECT_GT(an_Add.size(), 400u);  // full, less the repeated bigrams and stems
  EXPECT_EQ(an_Planned(po_Other.get(), true), an_Add);
  EXPECT_EQ(po_Other->pcco_GetWordListDB()->n_GetNrEntries(), m_po_Encoder->pcco_GetWordListDB()->n_GetNrEntries());
  EXPECT_EQ(an_Planned(m_po_Encoder.get(), false, true), an_Streamed(m_po_Encoder.get(), false, true));
  const auto po_Plain = po_NewEncoder("plain.mdf");
  const auto po_PlainToo = po_NewEncoder("plain2.mdf");
  ASSERT_TRUE(po_Plain && po_PlainToo);
  EXPECT_EQ(an_Planned(po_Plain.get(), true, true), an_Streamed(po_PlainToo.get(), true, true));

  // The add's plan: its strings up to the 1024th that can give a word
  // feature; asked for a find's key, or a larger one, it fails with 87.
  const std::unique_ptr<CT_KeyPlan> po_Add = m_po_Encoder->vpo_PlanKey(po_Tokens.get());
  const auto* pcco_Add = static_cast<const CT_WordKeyPlan*>(po_Add.get());
  EXPECT_TRUE(pcco_Add->b_Cut);
  EXPECT_LE(pcco_Add->ao_Strings.size(), CT_WordKeyPlan::sn_Prepared + CT_WordMatrixEncoder::sn_MaxPositions);
  EXPECT_LT(pcco_Add->o_Texts.size(), 16 * CT_WordKeyPlan::sn_Prepared);
  po_Add->vv_Prepare();
  EXPECT_FALSE(pcco_Add->b_HasTail());
  EXPECT_FALSE(po_Add->vb_Answers(512, false));
  EXPECT_FALSE(po_Add->vb_Answers(2048, true));
  Features an(2048);
  for (const auto& [n_Max, b_New] : {std::pair{512u, false}, std::pair{2048u, true}})
  {
    EXPECT_EQ(
      m_po_Encoder->vn_ComputePlannedKey(po_Add.get(), an.data(), n_Max, CT_MatrixEncoder::sn_NoLimit, 1, b_New), 0u);
    EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 87u);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
  // A plan whose kept strings turn out to give no feature (texts that end
  // at a NUL) cannot stand for the key of the words after them.
  std::vector<st_Token> ao_Empty(1100, st_Token{std::u16string(u"\0z", 2), T::es_Abbr});
  const std::vector<st_Token> ao_Words = sao_PlainWords(600);
  ao_Empty.insert(ao_Empty.end(), ao_Words.begin(), ao_Words.end());
  const auto po_Empty = spo_Tokens(ao_Empty);
  const std::unique_ptr<CT_KeyPlan> po_Short = m_po_Encoder->vpo_PlanKey(po_Empty.get());
  po_Short->vv_Prepare();
  EXPECT_FALSE(po_Short->vb_Answers(512, true));
  EXPECT_GT(m_po_Encoder->vn_ComputeKey(po_Empty.get(), an.data(), 512, CT_MatrixEncoder::sn_NoLimit, 1, true), 400u);

  // A find whose first strings are all unknown: the known words come from
  // the strings past the prepared ones.
  std::vector<st_Token> ao_Find = sao_PlainWords(1500, u"quux");
  ao_Find.insert(ao_Find.end(), ao_Long.begin(), ao_Long.end());
  const auto po_Find = spo_Tokens(ao_Find);
  for (CT_WordMatrixEncoder* pco :
       {static_cast<CT_WordMatrixEncoder*>(m_po_Encoder.get()), static_cast<CT_WordMatrixEncoder*>(po_Other.get())})
  {
    const std::unique_ptr<CT_KeyPlan> po_Plan = pco->po_PlanStrings(po_Find.get(), 0, true);
    po_Plan->vv_Prepare();
    Features an_Plan(512), an_Stream(512);
    an_Plan.resize(
      pco->vn_ComputePlannedKey(po_Plan.get(), an_Plan.data(), 512, CT_MatrixEncoder::sn_NoLimit, 1, false));
    an_Stream.resize(pco->vn_ComputeKey(po_Find.get(), an_Stream.data(), 512, CT_MatrixEncoder::sn_NoLimit, 1, false));
    EXPECT_EQ(an_Plan, an_Stream);
    EXPECT_GT(an_Plan.size(), CT_WordMatrixEncoder::sn_UnknownWords + 100);
  }
  EXPECT_FALSE(sb_Pending());
}

TEST_F(WordEncoderTest, RecycleCountOnlyGrowsAndIsKept)
{
  EXPECT_EQ(m_po_Encoder->vn_GetRecycled(), 0u);
  m_po_Encoder->vv_SetRecycled(3);
  m_po_Encoder->vv_SetRecycled(2);  // smaller: nothing changes
  EXPECT_EQ(m_po_Encoder->vn_GetRecycled(), 3u);
  m_po_Encoder->vv_Close();
  m_po_Encoder->vv_Open(CT_DatabaseFile::et_LockRead);
  EXPECT_EQ(m_po_Encoder->vn_GetRecycled(), 3u);
  CT_Buffer o;
  ASSERT_TRUE(m_po_Encoder->pcco_GetWordListDB()->b_GetUserSegment(&o));
  EXPECT_EQ(std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize()), std::string("\x03\0\0\0", 4));
  EXPECT_FALSE(sb_Pending());
}

// The word list follows the matrix's files: renamed with them (and still
// serving), deleted with them.
TEST_F(WordEncoderTest, FilesFollowTheMatrix)
{
  const std::vector<st_Token> ao_Sentence = sao_Words({u"houses", u"stand", u"still"});
  const Features an_Added = Key(ao_Sentence, false);
  const CT_UString o_NewName(o_Path16("renamed.mdf"));
  m_po_Encoder->vv_RenameFiles(&o_NewName);
  EXPECT_FALSE(sb_Pending());
  EXPECT_FALSE(std::filesystem::exists(o_Path("tm.mwf")));
  EXPECT_TRUE(std::filesystem::exists(o_Path("renamed.mwf")));
  EXPECT_EQ(Key(ao_Sentence, true), an_Added);
  m_po_Encoder->vv_DeleteFiles();
  EXPECT_FALSE(sb_Pending());
  EXPECT_FALSE(std::filesystem::exists(o_Path("renamed.mwf")));
}

// The word match table: equal strings score as in the default table; the
// value is the m-th best score less (unmatched source strings) x (70 / S).
TEST_F(WordEncoderTest, MatchTable)
{
  struct st_Case
  {
    const char* qccz_Name;
    std::vector<st_Token> ao_Source, ao_Target;
    unsigned n_Minimum;
    unsigned n_Result;
    std::vector<unsigned> an_Table;
  };
  const CT_UString o_Houses(u"houses"), o_House(u"house");
  const st_Case ao_Cases[] = {
    {"all matched",
     sao_Words({u"the", u"cat", u"sat"}),
     sao_Words({u"the", u"cat", u"sat", u"down"}),
     0,
     110,
     {1, 2, 3}},
    // One of four source strings unmatched: 110 - 1 x (70 / 4).
    {"one unmatched",
     sao_Words({u"the", u"cat", u"sat", u"quietly"}),
     sao_Words({u"the", u"cat", u"sat", u"down"}),
     0,
     93,
     {1, 2, 3}},
    // Equal stems: the words' similarity (at least 85), less 10 for a
    // match without a matched neighbour.
    {"by stem",
     sao_Words({u"houses"}),
     sao_Words({u"house", u"stood"}),
     0,
     std::max(CT_WordCompare::sn_Diff(&o_Houses, &o_House, nullptr), 85u) - 10,
     {1}},
    {"nothing matched", sao_Words({u"cat"}), sao_Words({u"dog"}), 0, 0, {}},
    {"minimum", sao_Words({u"the", u"cat", u"sat"}), sao_Words({u"the", u"cat", u"sat", u"down"}), 111, 0, {}},
  };
  for (const st_Case& o : ao_Cases)
  {
    const auto po_Source = spo_Tokens(o.ao_Source);
    const auto po_Target = spo_Tokens(o.ao_Target);
    CT_Array<unsigned> o_Table;
    o_Table.v_Insert(99);
    EXPECT_EQ(m_po_Encoder->vn_MakeMatchTable(&o_Table, o.n_Minimum, po_Source.get(), po_Target.get()), o.n_Result)
      << o.qccz_Name;
    std::vector<unsigned> an;
    for (unsigned n = 1; n <= o_Table.n_GetCount(); ++n)
      an.push_back(o_Table.o_GetAt(n));
    EXPECT_EQ(an, o.an_Table) << o.qccz_Name;
  }
}

// A failed read or write of the word list fails the key with the error
// pending; the next key works.
TEST_F(WordEncoderTest, WordListFailuresFailTheKey)
{
  const std::vector<st_Token> ao_Sentence = sao_Words({u"houses", u"stand", u"still"});
  EXPECT_EQ(Key(ao_Sentence, false).size(), 3u);
  for (const bool b_Write : {false, true})
  {
    SCOPED_TRACE(b_Write ? "write" : "read");
    // Opened anew, so that lexicons are read when first needed.
    m_po_Encoder->vv_Close();
    m_po_Encoder->vv_Open(CT_DatabaseFile::et_LockWrite);
    struct st_Fail
    {
      bool b_Write;
      bool b_Done = false;
      static bool sb_Spy(void* pv, bool b_Write, unsigned n_Resource)
      {
        auto* pso = static_cast<st_Fail*>(pv);
        if (pso->b_Done || b_Write != pso->b_Write || n_Resource < CT_WordListDB::sn_FirstLetterLexicon)
          return true;
        pso->b_Done = true;
        CT_ErrorManager::spco_ErrorManager->v_SetErrorText(b_Write ? 29 : 30, u"injected");
        return false;
      }
    } so_Fail{b_Write};
    CT_WordListDB* pco_List = m_po_Encoder->pcco_GetWordListDB();
    pco_List->v_SetResourceSpyForTesting(&st_Fail::sb_Spy, &so_Fail);
    const std::vector<st_Token> ao_New =
      sao_Words(b_Write ? std::initializer_list<const char16_t*>{u"stand", u"apart"}
                        : std::initializer_list<const char16_t*>{u"stand", u"still"});
    EXPECT_EQ(Key(ao_New, false), Features{});
    EXPECT_TRUE(so_Fail.b_Done);
    EXPECT_EQ(sn_Code(), b_Write ? 29u : 30u);
    sv_Clear();
    const Features an = Key(ao_New, false);
    EXPECT_EQ(an.size(), 2u);
    EXPECT_FALSE(sb_Pending());
    pco_List->v_SetResourceSpyForTesting(nullptr, nullptr);
  }
  EXPECT_EQ(Key(sao_Words({u"apart"}), true), Features{F + 13});  // one number, given once
}

// The English sources (msgids) and German translations (msgstrs) of every
// installed catalog, tokenized by the real tools and added: every feature
// lies below the used features, a key comes out the same twice, and the
// same after close and reopen in a find.
class WordEncoderCatalogs : public FileTestFolder, public ::testing::WithParamInterface<int>
{
protected:
  static constexpr size_t sn_Messages = 8000;
};

TEST_P(WordEncoderCatalogs, EveryMessageEncodes)
{
  if (std::system("msgunfmt --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "msgunfmt is not installed";
  const bool b_German = GetParam() == 1;
  std::vector<std::u16string> ao_Texts;
  sn_ReadInstalledCatalogs("de", &ao_Texts, b_German ? ek_Translations : ek_Originals);
  if (ao_Texts.empty())
    GTEST_SKIP() << "no German catalogs are installed";
  // Every message would take a minute under the sanitizers; the first
  // 8000 make a word list of several thousand words.
  std::cout << "[          ] " << (b_German ? "German msgstrs: " : "English msgids: ") << ao_Texts.size()
            << " installed, the first " << std::min<size_t>(ao_Texts.size(), sn_Messages) << " used\n";
  EXPECT_GE(ao_Texts.size(), 5000u);
  if (ao_Texts.size() > sn_Messages)
    ao_Texts.resize(sn_Messages);

  M* pco_Manager = M::spco_GetLinguisticToolsManager();
  const auto eo_Language = b_German ? CT_Language::eo_German : CT_Language::eo_English;
  CT_LinguisticTools* pco_Tools = pco_Manager->pco_Hire(eo_Language, CT_Language::eo_SubDefault);
  ASSERT_FALSE(sb_Pending());
  const std::unique_ptr<CT_Tokenizer> po_Tokenizer(pco_Tools->pco_CreateTokenizer());
  std::unique_ptr<CT_MatrixEncoder> po(
    CT_MatrixEncoder::spco_CreateCompatibleEncoder(eo_Language, CT_Language::eo_SubDefault));
  auto* pco_Encoder = dynamic_cast<CT_WordMatrixEncoder*>(po.get());
  ASSERT_NE(pco_Encoder, nullptr);
  pco_Encoder->vv_SetLingTool(pco_Tools);
  const CT_WinFile o_Data(o_Path("tm.mdf").c_str());
  pco_Encoder->v_SetFile(&o_Data);
  char c_Low, c_High;
  pco_Tools->v_GetLowerBaseCharRange(&c_Low, &c_High);
  pco_Encoder->v_Create(1, c_Low, c_High, nullptr, 0, 4, 1, pco_Tools->n_GetDefaultCodePage());
  ASSERT_FALSE(sb_Pending());

  std::vector<std::unique_ptr<CT_TokenArray>> apo_Tokens;
  for (const std::u16string& o_Text : ao_Texts)
  {
    const CT_UString o_String(o_Text);
    CT_StringTokenStream o_Stream;
    o_Stream.v_Set(&o_String);
    apo_Tokens.push_back(std::make_unique<CT_TokenArray>());
    po_Tokenizer->n_Tokenize(apo_Tokens.back().get(), &o_Stream);
  }
  auto f_Keys = [&] {
    std::vector<Features> ao_Keys;
    for (const auto& po_Tokens : apo_Tokens)
    {
      Features an(512);
      an.resize(po->vn_ComputeKey(po_Tokens.get(), an.data(), 512, CT_MatrixEncoder::sn_NoLimit, 1));
      ao_Keys.push_back(std::move(an));
    }
    return ao_Keys;
  };
  const std::vector<Features> ao_Added = f_Keys();
  ASSERT_FALSE(sb_Pending());
  const unsigned n_Used = po->vn_GetUsedFeatures();
  size_t n_Empty = 0;
  for (const Features& an : ao_Added)
  {
    n_Empty += an.empty();
    ASSERT_TRUE(std::is_sorted(an.begin(), an.end()));
    ASSERT_TRUE(an.empty() || an.back() < n_Used) << an.back() << " >= " << n_Used;
  }
  std::cout << "[          ] " << pco_Encoder->pcco_GetWordListDB()->n_GetNrEntries() << " words, " << n_Empty
            << " messages without a feature\n";
  EXPECT_EQ(f_Keys(), ao_Added);
  po->vv_Close();
  ASSERT_FALSE(sb_Pending());
  po->vv_Open(CT_DatabaseFile::et_LockRead);
  po->v_SetNewFeaturesAllowed(0);
  EXPECT_EQ(f_Keys(), ao_Added);
  EXPECT_FALSE(sb_Pending());
  po.reset();
  pco_Manager->v_Fire(pco_Tools);
}

INSTANTIATE_TEST_SUITE_P(Catalogs, WordEncoderCatalogs, ::testing::Values(0, 1),
                         [](const auto& o_Info) { return std::string(o_Info.param ? "German" : "English"); });
