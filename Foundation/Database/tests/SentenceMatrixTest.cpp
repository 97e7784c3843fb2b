// CT_SentenceMatrix on the English tools: the row user record, the rebuild
// room, feature folding, rows with their references through add, find and
// delete, refused sentences, and who owns the tokenizer.
#include "Foundation/Database/Matrix/SentenceMatrix.h"
#include "Foundation/Database/Matrix/Encoders/WordMatrixEncoder.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
using SM = CT_SentenceMatrix;
using Hit = CT_DatabaseMatrix::st_MatrixHit;
constexpr auto eo_Dice = CT_KVTMatrix::et_ScoreDice;

TEST(SentenceMatrixRecord, GoldenBytes)
{
  struct
  {
    uint32_t n_Reference;
    unsigned n_Tokens;
    std::vector<unsigned char> ab;
  } const aso[] = {
    {0x04030201, 7, {1, 2, 3, 4, 7, 0, 0, 0}},
    {0, 0x1234, {0, 0, 0, 0, 0x34, 0x12, 0, 0}},
    {0xFFFFFFFE, 70000, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},  // the count is cut
  };
  for (const auto& so : aso)
  {
    std::vector<unsigned char> ab(SM::sn_UserRecordSize, 0xAA);
    SM::sv_MakeUserRecord(ab.data(), so.n_Reference, so.n_Tokens);
    EXPECT_EQ(ab, so.ab) << so.n_Reference;
  }
}

// The module's start-up makes both prototypes; a prototype has no hit
// buffers, a matrix made on a file has 64 of each.
TEST(SentenceMatrixTypes, PrototypesOfTheMatrixKinds)
{
  for (const CT_Type* pcco_Type : {CT_DatabaseMatrix::spcco_GetType(), SM::spcco_GetType()})
  {
    auto* pco = static_cast<CT_DatabaseMatrix*>(pcco_Type->pv_GetPrototype());
    ASSERT_NE(pco, nullptr) << pcco_Type->qccz_GetName();
    EXPECT_EQ(pco->vpcco_GetType(), pcco_Type);
    EXPECT_NE(pco->vpv_IsKindOf(CT_Matrix::spcco_GetType()), nullptr);
    EXPECT_EQ(pco->n_GetMaxHits(), 0u);
    EXPECT_FALSE(pco->b_IsOpen());
  }
  const CT_WinFile o_Name("unused.tmq");
  EXPECT_EQ(SM(&o_Name).n_GetMaxHits(), CT_DatabaseMatrix::sn_InitialHits);
}

TEST(SentenceMatrixSuggest, RebuildRoom)
{
  struct
  {
    unsigned n_Columns, n_Used, n_Recycled, n_Expected;
  } const aso[] = {
    {65536, 60000, 0, 98304},  // within a tenth of the columns: 0x8000 more
    {65536, 60000, 1, 98304},  // 65536 + 6553 + 49152, rounded down
    {65536, 1000, 0, 65536},   // room enough: as it is
    {65536, 1000, 3, 131072},  // 65536 + 19659 + 49152 = 134347
    {5, 100, 4, 32768},        // no tenth: 5 + 0x8000, rounded down
    {0, 0, 0, 32768},          // nothing at all gives one step
  };
  for (const auto& so : aso)
    EXPECT_EQ(SM::sn_SuggestAdditionalFeatures(so.n_Columns, so.n_Used, so.n_Recycled), so.n_Expected)
      << so.n_Columns << " " << so.n_Used << " " << so.n_Recycled;
}

// An English sentence matrix named after "tm.tmq" in the test folder.
class SentenceMatrixTest : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    m_po_Name = std::make_unique<CT_WinFile>(o_Path("tm.tmq").c_str());
    m_po = std::make_unique<SM>(m_po_Name.get());
  }
  void TearDown() override
  {
    m_po.reset();
    o_Errors.v_ClearError();
    FileTestFolder::TearDown();
  }
  void Create()
  {
    m_po->vv_Create(1, CT_Language::eo_English, CT_Language::eo_SubDefault, CT_Matrix::et_SourceFile, 0);
    ASSERT_FALSE(sb_Pending());
  }
  void Open()
  {
    m_po->vv_Open(CT_DatabaseFile::et_LockExclusive, CT_Language::eo_English, CT_Language::eo_SubDefault,
                  CT_Matrix::et_SourceFile);
    ASSERT_FALSE(sb_Pending());
  }
  uint32_t Add(const std::u16string& o_Text, uint32_t n_Reference)
  {
    const CT_UString o(o_Text);
    return m_po->vn_Add(&o, n_Reference);
  }
  std::vector<Hit> Find(const std::u16string& o_Text, unsigned n_Max = 10, unsigned n_Threshold = 56)
  {
    const CT_UString o(o_Text);
    std::vector<Hit> ao(n_Max + 1, Hit{0xEE, 0xEE, 0xEE});
    ao.resize(m_po->vn_Find(&o, ao.data(), n_Max, n_Threshold, eo_Dice));
    return ao;
  }
  static uint32_t sn_Error()
  {
    const st_Error* pso = o_Errors.pso_GetError();
    return pso ? pso->n_Code : 0;
  }

  std::unique_ptr<CT_WinFile> m_po_Name;
  std::unique_ptr<SM> m_po;
};

const std::u16string so_Base = u"The printer driver could not load the paper tray settings";
// Five sentences that all share most words with the base, the base first.
const std::vector<std::u16string> sao_Near = {
  so_Base,
  u"The printer driver could not load the paper tray defaults",
  u"The scanner driver could not load the paper tray settings",
  u"A printer driver could not load the paper tray settings today",
  u"The printer driver could not read the paper tray settings file",
};

TEST_F(SentenceMatrixTest, FindsTheBestRowsWithTheirReferences)
{
  Create();
  std::vector<uint32_t> an_Rows;
  for (size_t n = 0; n < sao_Near.size(); ++n)
    an_Rows.push_back(Add(sao_Near[n], static_cast<uint32_t>(1001 + n)));
  Add(u"Compression ratio of the archive was unexpectedly high", 2000);
  ASSERT_FALSE(sb_Pending());
  ASSERT_EQ(an_Rows, (std::vector<uint32_t>{1, 2, 3, 4, 5}));

  // Every stored sentence finds itself first, at 100, with its reference.
  for (size_t n = 0; n < sao_Near.size(); ++n)
  {
    const std::vector<Hit> ao = Find(sao_Near[n], 10, 0);
    ASSERT_FALSE(ao.empty());
    EXPECT_EQ(ao[0].n_Score, 100u) << n;
    EXPECT_EQ(ao[0].n_Row, an_Rows[n]);
    EXPECT_EQ(ao[0].n_Reference, 1001 + n);
  }
  // Three of five that pass: the best three, best first, the rest of the
  // caller's array untouched.
  const CT_UString o_Base(so_Base);
  Hit aso[4] = {{0xEE, 0xEE, 0xEE}, {0xEE, 0xEE, 0xEE}, {0xEE, 0xEE, 0xEE}, {0xEE, 0xEE, 0xEE}};
  ASSERT_EQ(m_po->vn_Find(&o_Base, aso, 3, 50, eo_Dice), 3u);
  const std::vector<Hit> ao_All = Find(so_Base, 10, 50);
  ASSERT_EQ(ao_All.size(), 5u);
  for (unsigned n = 0; n < 3; ++n)
  {
    EXPECT_EQ(aso[n].n_Score, ao_All[n].n_Score);
    EXPECT_EQ(aso[n].n_Reference, ao_All[n].n_Reference);
    EXPECT_EQ(aso[n].n_Reference, 1000 + aso[n].n_Row);
    if (n > 0)
    {
      EXPECT_GE(aso[n - 1].n_Score, aso[n].n_Score);
    }
  }
  EXPECT_EQ(aso[3].n_Row, 0xEEu);
  // The threshold cuts: nothing of the unrelated row, no hit under 90 but the base.
  const std::vector<Hit> ao_High = Find(so_Base, 10, 90);
  for (const Hit& so : ao_High)
    EXPECT_GE(so.n_Score, 90u);
  EXPECT_EQ(ao_High.at(0).n_Reference, 1001u);
  EXPECT_GE(m_po->n_GetMaxHits(), 64u);
  EXPECT_FALSE(sb_Pending());
}

// The score favours the short row: both hold "print" and "document", the
// longer one also "allow". The find returns the row of the query's length
// (one word replaced) before the one that lacks two of the query's words,
// each with its own score.
TEST_F(SentenceMatrixTest, NearerRowBeforeShorterOne)
{
  Create();
  const uint32_t n_Short = Add(u"Print document", 1);
  const uint32_t n_Near = Add(u"Allow printing the document", 2);
  Add(so_Base, 3);
  ASSERT_FALSE(sb_Pending());
  const std::u16string o_Query = u"Refuse printing the document";
  const std::vector<Hit> ao_Both = Find(o_Query, 2, 30);
  ASSERT_EQ(ao_Both.size(), 2u);
  EXPECT_EQ(ao_Both[0].n_Row, n_Near);
  EXPECT_EQ(ao_Both[1].n_Row, n_Short);
  EXPECT_LT(ao_Both[0].n_Score, ao_Both[1].n_Score);
  // Asked for one, the find still chooses among the rows it gathers.
  const std::vector<Hit> ao_One = Find(o_Query, 1, 30);
  ASSERT_EQ(ao_One.size(), 1u);
  EXPECT_EQ(ao_One[0].n_Reference, 2u);
  EXPECT_EQ(ao_One[0].n_Score, ao_Both[0].n_Score);
  // The threshold still holds on the score: above the near row's, only the
  // short row is left.
  const std::vector<Hit> ao_High = Find(o_Query, 2, ao_Both[0].n_Score + 1);
  ASSERT_EQ(ao_High.size(), 1u);
  EXPECT_EQ(ao_High[0].n_Row, n_Short);
  EXPECT_FALSE(sb_Pending());
}

// Several finds of one sentence in one pass give each what it finds alone,
// whatever their counts, thresholds and modes: the rows a smaller or
// stricter ask of a mode gathers lead the rows of the largest, loosest one.
TEST_F(SentenceMatrixTest, FindEachGivesEveryAskWhatItFindsAlone)
{
  Create();
  static const char16_t* const sapc_Words[] = {u"printer", u"driver",  u"paper",   u"tray",    u"settings", u"load",
                                               u"could",   u"scanner", u"network", u"archive", u"default",  u"file"};
  for (uint32_t n = 1; n <= 150; ++n)
  {
    std::u16string o;
    for (unsigned w = 0; w < std::size(sapc_Words); ++w)
      if (((n * 2654435761u) >> (w + 7)) & 1)
        o += std::u16string(sapc_Words[w]) + u" ";
    Add(o + u"item", 5000 + n);
  }
  ASSERT_FALSE(sb_Pending());
  const CT_UString o_Query(so_Base);
  const std::unique_ptr<CT_TokenArray> po_Tokens(m_po->pco_MakeTokenArray(&o_Query));
  struct
  {
    unsigned n_Max, n_Threshold;
  } const aso_Counts[] = {{1, 60}, {3, 40}, {0, 10}, {10, 20}, {50, 5}, {4, 90}};
  struct st_Ask
  {
    unsigned n_Max, n_Threshold;
    CT_KVTMatrix::et_ScoringMode eo_Mode;
  };
  // Each mode alone, and the modes mixed in one call.
  std::vector<std::vector<st_Ask>> aaso_Calls(3);
  for (const auto& so : aso_Counts)
    for (const auto eo_Mode : {eo_Dice, CT_KVTMatrix::et_ScoreQuery})
    {
      aaso_Calls[eo_Mode == eo_Dice ? 0 : 1].push_back({so.n_Max, so.n_Threshold, eo_Mode});
      aaso_Calls[2].push_back({so.n_Max, so.n_Threshold, eo_Mode});
    }
  for (const std::vector<st_Ask>& aso_Asks : aaso_Calls)
  {
    std::vector<std::vector<Hit>> aao_Lists;
    for (const st_Ask& so : aso_Asks)
      aao_Lists.emplace_back(so.n_Max + 1, Hit{0xEE, 0xEE, 0xEE});
    std::vector<CT_DatabaseMatrix::st_FindAsk> aso_Each;
    for (size_t k = 0; k < aso_Asks.size(); ++k)
      aso_Each.push_back({aao_Lists[k].data(), aso_Asks[k].n_Max, aso_Asks[k].n_Threshold, aso_Asks[k].eo_Mode, 99});
    m_po->vv_FindEach(po_Tokens.get(), aso_Each.data(), static_cast<unsigned>(aso_Each.size()), nullptr);
    ASSERT_FALSE(sb_Pending());
    for (size_t k = 0; k < aso_Asks.size(); ++k)
    {
      const st_Ask& so = aso_Asks[k];
      // The loosest asks reach past what the small ones gather.
      if (so.n_Max == 50)
      {
        EXPECT_GT(aso_Each[k].n_Found, 20u) << so.eo_Mode;
      }
      std::vector<Hit> ao_Alone(so.n_Max + 1, Hit{0xEE, 0xEE, 0xEE});
      const unsigned n_Alone = m_po->vn_Find(po_Tokens.get(), ao_Alone.data(), so.n_Max, so.n_Threshold, so.eo_Mode);
      ASSERT_EQ(aso_Each[k].n_Found, n_Alone) << so.eo_Mode << " ask " << k;
      for (unsigned i = 0; i <= so.n_Max; ++i)
      {
        const Hit& a = aao_Lists[k][i];
        const Hit& b = ao_Alone[i];
        EXPECT_TRUE(a.n_Score == b.n_Score && a.n_Row == b.n_Row && a.n_Reference == b.n_Reference)
          << so.eo_Mode << " ask " << k << " hit " << i << ": " << a.n_Row << " against " << b.n_Row;
      }
    }
  }
  EXPECT_FALSE(sb_Pending());
}

TEST_F(SentenceMatrixTest, AKeptQueryKeyIsMadeOnceAndThenTakenAsItIs)
{
  Create();
  Add(so_Base, 7);
  Add(u"Close the scanner window and open the archive", 8);
  ASSERT_FALSE(sb_Pending());
  const auto o_Tokens = [&](const char16_t* qcuz) {
    const CT_UString o(qcuz);
    return std::unique_ptr<CT_TokenArray>(m_po->pco_MakeTokenArray(&o));
  };
  const auto ao_Find = [&](const CT_TokenArray* pcco, CT_DatabaseMatrix::st_QueryKey* pso_Key) {
    std::vector<Hit> ao(5, Hit{0xEE, 0xEE, 0xEE});
    CT_DatabaseMatrix::st_FindAsk so{ao.data(), 4, 20, eo_Dice, 0};
    m_po->vv_FindEach(pcco, &so, 1, pso_Key);
    ao.resize(so.n_Found);
    return ao;
  };
  const auto b_Same = [](const std::vector<Hit>& a, const std::vector<Hit>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Hit& x, const Hit& y) {
      return x.n_Score == y.n_Score && x.n_Row == y.n_Row && x.n_Reference == y.n_Reference;
    });
  };
  const auto po_Printer = o_Tokens(u"The printer could not load the settings");
  const auto po_Scanner = o_Tokens(u"Close the scanner window");
  const std::vector<Hit> ao_Printer = ao_Find(po_Printer.get(), nullptr);
  const std::vector<Hit> ao_Scanner = ao_Find(po_Scanner.get(), nullptr);
  ASSERT_FALSE(ao_Printer.empty());
  ASSERT_FALSE(ao_Scanner.empty());
  ASSERT_NE(ao_Printer.front().n_Reference, ao_Scanner.front().n_Reference);

  // The first find makes the key and finds what a find without one finds.
  CT_DatabaseMatrix::st_QueryKey so_Key;
  EXPECT_TRUE(b_Same(ao_Find(po_Printer.get(), &so_Key), ao_Printer));
  EXPECT_TRUE(so_Key.b_Made);
  EXPECT_FALSE(so_Key.an_Features.empty());
  // A later find takes the key as it is, whatever tokens it is given.
  EXPECT_TRUE(b_Same(ao_Find(po_Scanner.get(), &so_Key), ao_Printer));
  EXPECT_FALSE(sb_Pending());

  // A query without features makes no key and is refused as without one.
  CT_DatabaseMatrix::st_QueryKey so_None;
  const auto po_Empty = o_Tokens(u"");
  EXPECT_TRUE(ao_Find(po_Empty.get(), &so_None).empty());
  EXPECT_EQ(sn_Error(), SM::sn_ErrorNoFeatures);
  o_Errors.v_ClearError();
  EXPECT_FALSE(so_None.b_Made);
}

TEST_F(SentenceMatrixTest, QueriesThatFindNothing)
{
  Create();
  Add(so_Base, 7);
  const uint32_t n_Rows = m_po->n_GetRows();
  // Unknown words: no hit, no error, and the word list does not grow.
  const unsigned n_Used = m_po->pco_GetEncoder()->vn_GetUsedFeatures();
  EXPECT_TRUE(Find(u"Zyxwvut qwertzuiop asdfghjkl", 10, 1).empty());
  EXPECT_FALSE(sb_Pending());
  EXPECT_EQ(m_po->pco_GetEncoder()->vn_GetUsedFeatures(), n_Used);
  // No hits asked: 0, and the sentence is not even looked at.
  const CT_UString o_Empty(u"");
  Hit so{};
  EXPECT_EQ(m_po->vn_Find(&o_Empty, &so, 0, 0, eo_Dice), 0u);
  EXPECT_FALSE(sb_Pending());
  EXPECT_EQ(m_po->n_GetRows(), n_Rows);
}

TEST_F(SentenceMatrixTest, SentenceWithoutFeaturesIsRefused)
{
  Create();
  const uint32_t n_Row = Add(so_Base, 7);
  const CT_UString o_Empty(u"");
  const std::vector<std::pair<const char*, std::function<void()>>> ao_Calls = {
    {"add", [&] { EXPECT_EQ(m_po->vn_Add(&o_Empty, 9), 0u); }},
    {"learn", [&] { EXPECT_EQ(m_po->vn_AddLearn(&o_Empty, 9), 0u); }},
    {"delete", [&] { m_po->vv_Delete(&o_Empty, n_Row); }},
    {"statistics", [&] { m_po->vv_AddStatistic(&o_Empty); }},
    {"find",
     [&] {
       Hit so{};
       EXPECT_EQ(m_po->vn_Find(&o_Empty, &so, 1, 0, eo_Dice), 0u);
     }},
  };
  for (const auto& [qccz_Name, f] : ao_Calls)
  {
    f();
    EXPECT_EQ(sn_Error(), SM::sn_ErrorNoFeatures) << qccz_Name;
    o_Errors.v_ClearError();
    EXPECT_EQ(m_po->n_GetRows(), 1u) << qccz_Name;
    EXPECT_TRUE(m_po->b_RowExists(n_Row)) << qccz_Name;
  }
}

TEST_F(SentenceMatrixTest, DeleteNeedsTheSentenceOfTheRow)
{
  Create();
  const uint32_t n_Keep = Add(sao_Near[1], 1);
  const uint32_t n_Row = Add(so_Base, 2);
  // Another sentence is refused and changes nothing: one of another row
  // (a column without this row), one with a word no row holds (an empty
  // column).
  const std::pair<std::u16string, uint32_t> ao_Other[] = {{sao_Near[1], 32004}, {sao_Near[2], 22}};
  for (const auto& [o_Text, n_Code] : ao_Other)
  {
    const CT_UString o_Other(o_Text);
    m_po->vv_Delete(&o_Other, n_Row);
    EXPECT_EQ(sn_Error(), n_Code);
    o_Errors.v_ClearError();
    EXPECT_TRUE(m_po->b_RowExists(n_Row));
    EXPECT_EQ(Find(so_Base, 10, 100).size(), 1u);
    EXPECT_EQ(Find(sao_Near[1], 10, 100).size(), 1u);
  }

  const CT_UString o_Base(so_Base);
  m_po->vv_Delete(&o_Base, n_Row);
  ASSERT_FALSE(sb_Pending());
  EXPECT_FALSE(m_po->b_RowExists(n_Row));
  for (const Hit& so : Find(so_Base, 10, 0))
    EXPECT_EQ(so.n_Row, n_Keep);
}

TEST_F(SentenceMatrixTest, RowsSurviveReopeningAndRebuild)
{
  Create();
  for (size_t n = 0; n < sao_Near.size(); ++n)
    Add(sao_Near[n], static_cast<uint32_t>(500 + n));
  m_po->vv_Close();
  Open();
  EXPECT_EQ(Find(sao_Near[3], 1, 100).at(0).n_Reference, 503u);

  // A combined rebuild of the same sentences numbers rows in walk order.
  m_po->vv_StartCombined();
  for (size_t n = 0; n < sao_Near.size(); ++n)
  {
    const CT_UString o(sao_Near[n]);
    EXPECT_EQ(m_po->vn_AddCombined(&o, static_cast<uint32_t>(700 + n)), n + 1);
  }
  EXPECT_EQ(m_po->vn_EndCombined(), sao_Near.size());
  ASSERT_FALSE(sb_Pending());
  const std::vector<Hit> ao = Find(sao_Near[2], 10, 100);
  ASSERT_EQ(ao.size(), 1u);
  EXPECT_EQ(ao[0].n_Row, 3u);
  EXPECT_EQ(ao[0].n_Reference, 702u);
}

// Folding over a word encoder's matrix of 1000 columns.
TEST_F(SentenceMatrixTest, FoldsWordFeaturesIntoTheTopTenth)
{
  Create();
  m_po->vv_Close();
  {
    CT_Matrix o_Small(m_po_Name.get());
    o_Small.v_Create(CT_Matrix::et_SourceFile, 1000, 0x10000, 0x10000, SM::sn_UserRecordSize, 0);
    ASSERT_FALSE(sb_Pending());
  }
  Open();
  ASSERT_EQ(m_po->n_GetColumns(), 1000u);
  struct
  {
    std::vector<unsigned> an_In, an_Out;
    unsigned n_Recycled;
  } const aso[] = {
    {{5, 1000, 1101}, {5, 900, 901}, 2},
    {{3, 900, 1000}, {3, 900}, 2},  // 1000 folds onto 900: one posting
    {{7, 999}, {7, 999}, 2},
    {{1, 1350}, {1, 950}, 4},
  };
  for (const auto& so : aso)
  {
    std::vector<unsigned> an = so.an_In;
    an.resize(m_po->n_CheckFeatureSpace(an.data(), static_cast<unsigned>(an.size())));
    EXPECT_EQ(an, so.an_Out);
    EXPECT_EQ(m_po->n_FeatureSpaceRecycled(), so.n_Recycled);
  }
  // The count is kept with the word list, and a rebuild makes room for it.
  m_po->vv_Close();
  Open();
  EXPECT_EQ(m_po->n_FeatureSpaceRecycled(), 4u);
  EXPECT_EQ(m_po->n_SuggestAdditionalFeatures(), 32768u);
  // Real sentences whose word features pass the columns still find themselves.
  for (size_t n = 0; n < sao_Near.size(); ++n)
    EXPECT_NE(Add(sao_Near[n], static_cast<uint32_t>(n + 1)), 0u);
  ASSERT_FALSE(sb_Pending());
  const std::vector<Hit> ao = Find(sao_Near[4], 1, 100);
  ASSERT_EQ(ao.size(), 1u);
  EXPECT_EQ(ao[0].n_Reference, 5u);
}

TEST_F(SentenceMatrixTest, TokenizerOwnership)
{
  CT_LinguisticToolsManager* pco_Manager = CT_LinguisticToolsManager::spco_GetLinguisticToolsManager();
  CT_LinguisticTools* pco_Tools = pco_Manager->pco_Hire(CT_Language::eo_English, CT_Language::eo_SubDefault);
  const std::unique_ptr<CT_Tokenizer> po_Mine(pco_Tools->pco_CreateTokenizer());
  pco_Manager->v_Fire(pco_Tools);

  m_po->v_SetTokenizer(po_Mine.get());
  Create();
  EXPECT_EQ(m_po->pcco_GetTokenizer(), po_Mine.get());
  EXPECT_FALSE(m_po->b_OwnsTokenizer());
  EXPECT_EQ(m_po->pco_GiveTokenizer(), nullptr);
  EXPECT_NE(Add(so_Base, 1), 0u);

  m_po->vv_Close();
  Open();
  EXPECT_NE(m_po->pcco_GetTokenizer(), po_Mine.get());
  EXPECT_TRUE(m_po->b_OwnsTokenizer());
  const std::unique_ptr<CT_Tokenizer> po_Given(m_po->pco_GiveTokenizer());
  EXPECT_NE(po_Given, nullptr);
  EXPECT_EQ(m_po->pcco_GetTokenizer(), nullptr);
  EXPECT_TRUE(Find(so_Base).empty());  // no tokenizer: no tokens, no hits

  m_po->v_TakeTokenizer(nullptr);
  EXPECT_TRUE(m_po->b_OwnsTokenizer());
  EXPECT_EQ(Find(so_Base, 1, 100).at(0).n_Reference, 1u);
}
}  // namespace
