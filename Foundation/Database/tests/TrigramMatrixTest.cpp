// CT_TrigramMatrix: texts keyed by their trigrams, added, found, deleted and
// learnt; texts without features; a custom alphabet; too few columns.
#include "Foundation/Database/Matrix/TrigramMatrix.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class TrigramMatrixTest : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    m_pco_Name = std::make_unique<CT_WinFile>(o_Path("names.tmq").c_str());
  }
  void TearDown() override
  {
    m_pco_Matrix.reset();
    FileTestFolder::TearDown();
  }
  // A new matrix of the encoder's feature count (or the given count),
  // write-locked.
  CT_TrigramMatrix& Create(const char* pc_Alphabet = nullptr, unsigned n_Columns = 0,
                           CT_Matrix::et_MatrixSource eo_Source = CT_Matrix::et_SourceRAM)
  {
    m_pco_Matrix = std::make_unique<CT_TrigramMatrix>(m_pco_Name.get(), pc_Alphabet);
    if (n_Columns == 0)
      n_Columns = m_pco_Matrix->n_GetFeatureCount();
    m_pco_Matrix->v_Create(eo_Source, n_Columns, 65536, 65536, 4, 1);
    EXPECT_FALSE(sb_Pending());
    return *m_pco_Matrix;
  }
  struct st_Hit
  {
    uint32_t n_Row, n_Score, n_User;
    bool operator==(const st_Hit&) const = default;
  };
  std::vector<st_Hit> Find(const char* qccz_Text, uint32_t n_Threshold = 50)
  {
    const CT_CString o_Text(qccz_Text);
    uint32_t an_Rows[8], an_Scores[8], an_Users[8];
    const uint32_t n =
      m_pco_Matrix->n_Find(&o_Text, CT_KVTMatrix::et_ScoreDice, n_Threshold, an_Rows, an_Scores, an_Users, 8);
    std::vector<st_Hit> aso_Hits;
    for (uint32_t k = 0; k < n; ++k)
      aso_Hits.push_back({an_Rows[k], an_Scores[k], an_Users[k]});
    return aso_Hits;
  }
  uint32_t Add(const char* qccz_Text, uint32_t n_User)
  {
    const CT_CString o_Text(qccz_Text);
    return m_pco_Matrix->n_Add(&o_Text, &n_User);
  }

  std::unique_ptr<CT_WinFile> m_pco_Name;
  std::unique_ptr<CT_TrigramMatrix> m_pco_Matrix;
};
}  // namespace

// Rows are added, found best first with their user records, survive a
// close and reopen, and go with their text; one letter is enough.
TEST_F(TrigramMatrixTest, AddFindDelete)
{
  CT_TrigramMatrix& o_Matrix = Create(nullptr, 0, CT_Matrix::et_SourceMapped);
  EXPECT_NE(o_Matrix.vpv_IsKindOf(CT_Matrix::spcco_GetType()), nullptr);
  EXPECT_EQ(Add("Hamburg", 101), 1u);
  EXPECT_EQ(Add("Hamborg", 102), 2u);
  EXPECT_EQ(Add("Lisboa", 103), 3u);
  // Leading boundary and overlap give a single letter one trigram (0, a, 0).
  EXPECT_EQ(Add("a", 104), 4u);

  o_Matrix.vv_Close();
  o_Matrix.vv_Open(CT_DatabaseFile::et_LockExclusive, CT_Matrix::et_SourceFile, 65536, 65536);
  ASSERT_FALSE(sb_Pending());

  // Case-blind with the built-in mapping.
  auto aso_Hits = Find("HAMBURG");
  ASSERT_EQ(aso_Hits.size(), 2u);
  EXPECT_EQ(aso_Hits[0], (st_Hit{1, 100, 101}));
  EXPECT_EQ(aso_Hits[1].n_Row, 2u);
  EXPECT_LT(aso_Hits[1].n_Score, 100u);
  EXPECT_EQ(Find("A"), (std::vector<st_Hit>{{4, 100, 104}}));

  const CT_CString o_Hamburg("Hamburg");
  o_Matrix.v_Delete(&o_Hamburg, 1);
  EXPECT_FALSE(sb_Pending());
  aso_Hits = Find("Hamburg");
  ASSERT_EQ(aso_Hits.size(), 1u);
  EXPECT_EQ(aso_Hits[0].n_Row, 2u);
  EXPECT_EQ(o_Matrix.n_GetRows(), 4u);
}

// Texts whose bytes the mapping drops, and the empty text, have no key:
// every operation does nothing, reports nothing and returns 0.
TEST_F(TrigramMatrixTest, TextWithoutFeatures)
{
  CT_TrigramMatrix& o_Matrix = Create();
  EXPECT_EQ(Add("Rom", 1), 1u);
  // 0x20, 0x40 and 0x60 all map to the dropped symbol 0.
  for (const char* qccz : {"", " @`", "   "})
  {
    SCOPED_TRACE(qccz);
    const CT_CString o_Text(qccz);
    uint32_t n_User = 7;
    EXPECT_EQ(o_Matrix.n_Add(&o_Text, &n_User), 0u);
    o_Matrix.v_Delete(&o_Text, 1);
    o_Matrix.v_AddStatistic(&o_Text);
    EXPECT_EQ(o_Matrix.n_AddLearn(&o_Text, &n_User), 0u);
    EXPECT_TRUE(Find(qccz, 0).empty());
    EXPECT_FALSE(sb_Pending());
    EXPECT_EQ(o_Matrix.n_GetRows(), 1u);
  }
  EXPECT_EQ(Find("Rom"), (std::vector<st_Hit>{{1, 100, 1}}));
}

// The learning passes by text: rows in the order learnt, every text found
// as its own best hit; a featureless text is skipped by both passes.
TEST_F(TrigramMatrixTest, LearningPasses)
{
  CT_TrigramMatrix& o_Matrix = Create();
  const std::vector<std::string> ao_Texts = {"Berlin", "Bern", "", "Bergen", "Dublin", "Lyon", "x"};
  o_Matrix.v_StartStatistics();
  for (const auto& o : ao_Texts)
  {
    const CT_CString o_Text(o.c_str());
    o_Matrix.v_AddStatistic(&o_Text);
  }
  o_Matrix.v_StartLearn();
  uint32_t n_User = 0;
  std::vector<uint32_t> an_Rows;
  for (const auto& o : ao_Texts)
  {
    const CT_CString o_Text(o.c_str());
    ++n_User;
    an_Rows.push_back(o_Matrix.n_AddLearn(&o_Text, &n_User));
  }
  o_Matrix.n_EndLearn();
  ASSERT_FALSE(sb_Pending());
  EXPECT_EQ(an_Rows, (std::vector<uint32_t>{1, 2, 0, 3, 4, 5, 6}));
  for (size_t k = 0; k < ao_Texts.size(); ++k)
  {
    if (ao_Texts[k].empty())
      continue;
    SCOPED_TRACE(ao_Texts[k]);
    const auto aso_Hits = Find(ao_Texts[k].c_str());
    ASSERT_FALSE(aso_Hits.empty());
    EXPECT_EQ(aso_Hits[0], (st_Hit{an_Rows[k], 100, uint32_t(k + 1)}));
  }
}

// A custom alphabet of three symbols (b = 4, 64 features): only its letters
// count, and a matrix narrower than the encoder refuses rows with 32014.
TEST_F(TrigramMatrixTest, AlphabetAndColumns)
{
  char ac_Alphabet[256] = {};
  ac_Alphabet['a'] = 'x';
  ac_Alphabet['b'] = 'y';
  ac_Alphabet['c'] = 'z';
  CT_TrigramMatrix& o_Matrix = Create(ac_Alphabet);
  EXPECT_EQ(o_Matrix.n_GetColumns(), 64u);
  EXPECT_EQ(Add("abc", 1), 1u);
  EXPECT_EQ(Add("ABC", 2), 0u);  // upper case maps to nothing here
  EXPECT_FALSE(sb_Pending());
  // "a-b-c" drops the hyphens: the same key as "abc".
  EXPECT_EQ(Find("a-b-c"), (std::vector<st_Hit>{{1, 100, 1}}));

  // The built-in mapping needs 32768 columns; 64 are too few.
  o_Matrix.v_SetMapping(nullptr);
  EXPECT_EQ(Add("abc", 3), 0u);
  EXPECT_EQ(sn_Code(), CT_Matrix::sn_FeatureOutside);
  EXPECT_EQ(o_Matrix.n_GetRows(), 1u);
}
