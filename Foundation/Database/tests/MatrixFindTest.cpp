// The fast find against the literal and the brute-force reference finds,
// the scoring modes on worked examples, and the general find.
#include "Foundation/Database/tests/MatrixFindReference.h"
#include "Foundation/Database/tests/MatrixTestSupport.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <random>
#include <set>

namespace
{
using t_Rows = std::vector<std::vector<uint32_t>>;

class MatrixFindTest : public MatrixEngineTest
{
protected:
  // The rows rebuilt by the two passes, numbered from 1.
  static void Learn(CT_KVTMatrix& o_Matrix, const t_Rows& aan_Rows)
  {
    o_Matrix.v_StartStatistics();
    for (const auto& an_Row : aan_Rows)
      o_Matrix.v_AddStatistic(an_Row.data(), unsigned(an_Row.size()));
    o_Matrix.v_StartLearn();
    for (const auto& an_Row : aan_Rows)
    {
      const uint32_t n_User = o_Matrix.n4_QueryRows() + 1;
      ASSERT_EQ(o_Matrix.n4_AddLearn(an_Row.data(), unsigned(an_Row.size()), &n_User), n_User);
    }
    o_Matrix.dt_EndLearn();
  }
  static uint32_t Add(CT_KVTMatrix& o_Matrix, const std::vector<uint32_t>& an_Row)
  {
    const uint32_t n_User = o_Matrix.n4_QueryRows() + 1;
    return o_Matrix.n4_Add(an_Row.data(), unsigned(an_Row.size()), &n_User);
  }
  // Writes the column's list as given, rows in any order (a damaged list
  // when they go down). Width 16: one base holds rows 0 to 65533.
  static void WriteList(CT_KVTMatrix& o_Matrix, uint32_t n_Column, const std::vector<uint32_t>& an_Rows)
  {
    CT_MatrixImp& o_Imp = *o_Matrix.pcco_GetMatrixImp();
    st_ColumnCursor so_Cursor;
    o_Imp.v_StartList(so_Cursor, n_Column, 16, 11);
    for (uint32_t n_Row : an_Rows)
      o_Imp.v_AppendRow(so_Cursor, n_Row);
    so_Cursor.n_Count = static_cast<uint32_t>(an_Rows.size());
    o_Imp.v_StoreCursor(so_Cursor, n_Column);
  }
  struct st_Result
  {
    std::vector<st_ReferenceHit> aso_Hits;
    std::vector<uint32_t> an_Users;
  };
  static st_Result Fast(CT_KVTMatrix& o_Matrix, const std::vector<uint32_t>& an_Features,
                        const std::vector<int>& ai_Required, unsigned n_Mode, uint32_t n_Threshold, unsigned n_MaxHits,
                        CT_KVTMatrix::st_FindStatistics* pso_Statistics = nullptr)
  {
    std::vector<uint32_t> an_Rows(n_MaxHits + 1, 0xDEAD), an_Scores(n_MaxHits + 1), an_Users(n_MaxHits + 1);
    const uint32_t n_Hits =
      o_Matrix.dt_FastFind(an_Features.data(), ai_Required.empty() ? nullptr : ai_Required.data(),
                           unsigned(an_Features.size()), CT_KVTMatrix::et_ScoringMode(n_Mode), n_Threshold,
                           an_Rows.data(), an_Scores.data(), an_Users.data(), n_MaxHits, pso_Statistics);
    st_Result so_Result;
    for (uint32_t n = 0; n < n_Hits; ++n)
      so_Result.aso_Hits.push_back({an_Rows[n], an_Scores[n]});
    so_Result.an_Users.assign(an_Users.begin(), an_Users.begin() + n_Hits);
    EXPECT_EQ(an_Rows[n_Hits], 0xDEADu) << "written past the hits";
    return so_Result;
  }
  // The fast and the literal find of the query against the brute-force
  // one, in every mode, at the thresholds where the pruning changes its
  // mind and a few others, with random max hits.
  static void CheckAgainstBruteForce(CT_KVTMatrix& o_Matrix, const std::vector<uint32_t>& an_Query,
                                     const std::vector<int>& ai_Required, std::mt19937& o_Random);
  static std::vector<st_ReferenceHit> Literal(CT_KVTMatrix& o_Matrix, const std::vector<uint32_t>& an_Features,
                                              const std::vector<int>& ai_Required, unsigned n_Mode,
                                              uint32_t n_Threshold, unsigned n_MaxHits,
                                              CT_KVTMatrix::st_FindStatistics* pso_Statistics = nullptr)
  {
    std::vector<uint32_t> an_Rows(n_MaxHits + 1), an_Scores(n_MaxHits + 1);
    const uint32_t n_Hits =
      sn_LiteralFind(*o_Matrix.pcco_GetMatrixImp(), an_Features.data(),
                     ai_Required.empty() ? nullptr : ai_Required.data(), unsigned(an_Features.size()), n_Mode,
                     n_Threshold, an_Rows.data(), an_Scores.data(), nullptr, n_MaxHits, pso_Statistics);
    std::vector<st_ReferenceHit> aso_Hits;
    for (uint32_t n = 0; n < n_Hits; ++n)
      aso_Hits.push_back({an_Rows[n], an_Scores[n]});
    return aso_Hits;
  }
};

std::string so_Text(const std::vector<st_ReferenceHit>& aso_Hits)
{
  std::string o_Text;
  for (const st_ReferenceHit& so : aso_Hits)
    o_Text += std::to_string(so.n_Row) + ":" + std::to_string(so.n_Score) + " ";
  return o_Text;
}

// The worked example's matrix: features F1 = 1 (width 8), F2 = 2 (width 4),
// F3 = 3 (no list), F4 = 4 (width 8), F5 = 5 (width 2) over 1024 rows. Row 1
// has F1, F2 and F4 (weight sum 20), row 2 F1 and F4, rows 3 to 33 F2 and F5,
// the rest F5.
t_Rows saan_WorkedExample()
{
  t_Rows aan_Rows = {{1, 2, 4}, {1, 4}};
  for (uint32_t n_Row = 3; n_Row <= 1024; ++n_Row)
    aan_Rows.push_back(n_Row <= 33 ? std::vector<uint32_t>{2, 5} : std::vector<uint32_t>{5});
  return aan_Rows;
}
}  // namespace

// The scoring modes, the quotas, ties and the other worked examples, on the
// fast find and the literal one alike.
TEST_F(MatrixFindTest, WorkedExamples)
{
  CT_KVTMatrix& o_Matrix = New(et_Source::RAM, 16);
  Learn(o_Matrix, saan_WorkedExample());
  ASSERT_EQ(o_Matrix.n_GetWeight(1), 8u);
  ASSERT_EQ(o_Matrix.n_GetWeight(2), 4u);
  ASSERT_EQ(o_Matrix.n_GetWeight(3), 0xFFFFFFFFu);
  ASSERT_EQ(o_Matrix.n_GetWeight(4), 8u);
  ASSERT_EQ(o_Matrix.n_GetWeight(5), 2u);
  // Rows 1027, 1031 and 1033 tie at 5000 on a query of F6 (required) and F7,
  // width 8 each (lists made by adds after the learning); row 1025 lacks F6.
  for (uint32_t n_Row = 1025; n_Row <= 1034; ++n_Row)
    Add(o_Matrix, n_Row == 1027 || n_Row == 1031 || n_Row == 1033 ? std::vector<uint32_t>{6}
                  : n_Row == 1025                                 ? std::vector<uint32_t>{7}
                                                                  : std::vector<uint32_t>{8});

  const std::vector<uint32_t> an_Query = {1, 2, 3};
  struct st_Case
  {
    const char* qccz_Name;
    std::vector<uint32_t> an_Features;
    std::vector<int> ai_Required;
    unsigned n_Mode;
    uint32_t n_Threshold;
    unsigned n_MaxHits;
    std::string o_Expected;
  };
  const st_Case aso_Cases[] = {
    // D = 8 + 4 + 5 = 17; row 1: S = 120000, Rw = 20.
    {"mode 0", an_Query, {}, 0, 7000, 10, "1:7058 "},
    // Rows 3 to 33 score 6666 in mode 1 (S = 40000, Rw = 6): F1 required.
    {"mode 1", an_Query, {1, 0, 0}, 1, 6000, 10, "1:6000 "},
    {"mode 2", an_Query, {}, 2, 6500, 10, "1:6529 "},
    {"mode 3", an_Query, {}, 3, 6400, 10, "1:6486 "},
    // At 7000 in mode 0 row 2 (F1 alone) scores 4705 and is dropped.
    {"mode 0 below", an_Query, {}, 0, 4705, 2, "1:7058 2:4705 "},
    {"ties", {6, 7}, {1, 0}, 0, 0, 2, "1027:5000 1031:5000 "},
    {"ties, all", {6, 7}, {1, 0}, 0, 5000, 50, "1027:5000 1031:5000 1033:5000 "},
    {"ties, one above", {6, 7}, {1, 0}, 0, 5001, 50, ""},
    {"no lists", {3, 9, 10}, {}, 0, 0, 10, ""},
    {"max hits 0", an_Query, {}, 0, 0, 0, ""},
    // Row 1 lacks F5: excluded though it would score best.
    {"required", {1, 2, 5}, {0, 0, 1}, 0, 0, 3, "3:4285 4:4285 5:4285 "},
    {"required without a list", {1, 3}, {0, 1}, 0, 0, 3, ""},
    {"threshold above 10000", an_Query, {}, 1, 10001, 3, ""},
  };
  for (const st_Case& so_Case : aso_Cases)
  {
    SCOPED_TRACE(so_Case.qccz_Name);
    const st_Result so_Fast =
      Fast(o_Matrix, so_Case.an_Features, so_Case.ai_Required, so_Case.n_Mode, so_Case.n_Threshold, so_Case.n_MaxHits);
    EXPECT_EQ(so_Text(so_Fast.aso_Hits), so_Case.o_Expected);
    EXPECT_EQ(so_Text(Literal(o_Matrix, so_Case.an_Features, so_Case.ai_Required, so_Case.n_Mode, so_Case.n_Threshold,
                              so_Case.n_MaxHits)),
              so_Case.o_Expected);
    for (size_t n = 0; n < so_Fast.aso_Hits.size(); ++n)
      EXPECT_EQ(so_Fast.an_Users[n], so_Fast.aso_Hits[n].n_Row);
  }

  // Each hit's share of the query's weight is its mode-0 score, in any mode.
  {
    uint32_t an_Rows[3] = {}, an_Scores[3] = {}, an_Shares[3] = {0xDEAD, 0xDEAD, 0xDEAD};
    ASSERT_EQ(o_Matrix.dt_FastFind(an_Query.data(), nullptr, 3, CT_KVTMatrix::et_ScoreDice, 0, an_Rows, an_Scores,
                                   nullptr, 2, nullptr, an_Shares),
              2u);
    EXPECT_EQ(std::vector<uint32_t>(an_Scores, an_Scores + 2), (std::vector<uint32_t>{6486, 4848}));
    EXPECT_EQ(std::vector<uint32_t>(an_Shares, an_Shares + 3), (std::vector<uint32_t>{7058, 4705, 0xDEAD}));
  }

  // The quotas at 7000: F2 only checks, so the rows with F2 alone are never
  // candidates; only rows 1 and 2 (from F1's list) are.
  CT_KVTMatrix::st_FindStatistics so_Literal, so_Fast;
  Literal(o_Matrix, an_Query, {}, 0, 7000, 10, &so_Literal);
  Fast(o_Matrix, an_Query, {}, 0, 7000, 10, &so_Fast);
  EXPECT_EQ(so_Literal.n_Candidates, 2u);
  EXPECT_LE(so_Fast.n_Candidates, 2u);
}

TEST_F(MatrixFindTest, Refusals)
{
  CT_KVTMatrix& o_Matrix = New(et_Source::RAM, 16);
  Add(o_Matrix, {1, 2});
  const uint32_t an_Features[] = {1, 2};
  uint32_t an_Rows[4] = {}, an_Scores[4] = {};
  EXPECT_EQ(sn_CodeOf([&] {
              o_Matrix.dt_FastFind(an_Features, nullptr, 2, CT_KVTMatrix::et_ScoringMode(4), 0, an_Rows, an_Scores,
                                   nullptr, 4);
            }),
            22u);
  const uint32_t an_Outside[] = {16};
  EXPECT_EQ(sn_CodeOf([&] {
              o_Matrix.dt_FastFind(an_Outside, nullptr, 1, CT_KVTMatrix::et_ScoreQuery, 0, an_Rows, an_Scores, nullptr,
                                   4);
            }),
            22u);
  o_Matrix.v_Lock(CT_KVTMatrix::et_LockNone, 1);
  EXPECT_EQ(sn_CodeOf([&] {
              o_Matrix.dt_FastFind(an_Features, nullptr, 2, CT_KVTMatrix::et_ScoreQuery, 0, an_Rows, an_Scores, nullptr,
                                   4);
            }),
            32009u);
}

// Deleted postings, rows above the row count and rows lighter than what they
// share are never hits.
TEST_F(MatrixFindTest, RowsThatAreNeverHits)
{
  for (et_Source eo_Source : {et_Source::FileOnePage, et_Source::RAM})
  {
    SCOPED_TRACE(sqccz_SourceName(eo_Source));
    CT_KVTMatrix& o_Matrix = New(eo_Source, 16);
    for (uint32_t n_Row = 1; n_Row <= 6; ++n_Row)
      Add(o_Matrix, {1, 2, 3});
    const uint32_t an_Delete[] = {1, 2, 3};
    o_Matrix.v_Delete(an_Delete, 3, 2);
    CT_MatrixImp& o_Imp = *o_Matrix.pcco_GetMatrixImp();
    // Row 4's record claims a weight below what it shares; row 5's is 0
    // (a zeroed or cut page of the table file).
    o_Imp.v_WriteRowRecord(4, 23, "\4\0\0\0");
    o_Imp.v_WriteRowRecord(5, 0, "\5\0\0\0");
    Close();
    // The header forgets row 6: its postings lie above the row count.
    std::string o_Data = DataBytes();
    o_Data[64] = 5;
    sv_WriteFile(o_Path("pair.mdf"), o_Data);
    o_Matrix = so_OpenMatrix(eo_Source, DataName(), TableName(), false);
    o_Matrix.v_Lock(CT_KVTMatrix::et_LockRead, 1);
    const std::vector<uint32_t> an_Query = {1, 2, 3};
    // The share of the query reads no weight: rows 4 and 5 are hits.
    const std::string o_Expected = "1:10000 3:10000 4:10000 5:10000 ";
    EXPECT_EQ(so_Text(Fast(o_Matrix, an_Query, {}, 0, 0, 10).aso_Hits), o_Expected);
    EXPECT_EQ(so_Text(Literal(o_Matrix, an_Query, {}, 0, 0, 10)), o_Expected);
    // The modes that weigh the row meet the damage and say so, rather
    // than drop the rows as if they did not match.
    for (unsigned n_Mode = 1; n_Mode < 4; ++n_Mode)
    {
      SCOPED_TRACE(n_Mode);
      EXPECT_EQ(sn_CodeOf([&] { Fast(o_Matrix, an_Query, {}, n_Mode, 0, 10); }), CT_ExcBase::sn_Corrupt);
    }
    // Sound weights again: rows 1, 3, 4 and 5 and never the others.
    o_Matrix.v_Lock(CT_KVTMatrix::et_LockNone, 1);
    o_Matrix.v_Lock(CT_KVTMatrix::et_LockWrite, 1);
    CT_MatrixImp& o_Reopened = *o_Matrix.pcco_GetMatrixImp();
    o_Reopened.v_WriteRowRecord(4, 24, "\4\0\0\0");
    o_Reopened.v_WriteRowRecord(5, 24, "\5\0\0\0");
    for (unsigned n_Mode = 1; n_Mode < 4; ++n_Mode)
    {
      SCOPED_TRACE(n_Mode);
      EXPECT_EQ(so_Text(Fast(o_Matrix, an_Query, {}, n_Mode, 0, 10).aso_Hits), o_Expected);
      EXPECT_EQ(so_Text(Literal(o_Matrix, an_Query, {}, n_Mode, 0, 10)), o_Expected);
    }
  }
}

// A damaged list whose rows go down: the find refuses it with 32002, also
// when a row far past the others comes first (it must not be counted
// anywhere before the refusal).
TEST_F(MatrixFindTest, ListsOutOfOrder)
{
  CT_KVTMatrix& o_Matrix = New(et_Source::RAM, 16);
  for (uint32_t n_Row = 1; n_Row <= 20000; ++n_Row)
    Add(o_Matrix, {0});
  WriteList(o_Matrix, 1, {1});
  WriteList(o_Matrix, 2, {19999, 4});
  WriteList(o_Matrix, 3, {30, 20});
  const std::vector<std::vector<uint32_t>> aan_Queries = {{1, 2}, {2}, {3}, {0, 3}};
  for (const auto& an_Query : aan_Queries)
    for (unsigned n_Mode = 0; n_Mode < 4; ++n_Mode)
    {
      SCOPED_TRACE("query of " + std::to_string(an_Query.size()) + " features from " + std::to_string(an_Query[0]) +
                   ", mode " + std::to_string(n_Mode));
      EXPECT_EQ(sn_CodeOf([&] { Fast(o_Matrix, an_Query, {}, n_Mode, 0, 10); }), 32002u);
    }
}

// A find cut short by a damaged list, after a sound list had counted its
// rows, leaves nothing behind in the matrix's working memory: the next
// find scores as it would have alone (in the window's counters and heaps
// the cut find's rows would add to its scores or take its places).
TEST_F(MatrixFindTest, FindAfterDamageScoresAsAlone)
{
  CT_KVTMatrix& o_Matrix = New(et_Source::RAM, 16);
  for (uint32_t n_Row = 1; n_Row <= 100; ++n_Row)
    Add(o_Matrix, {0});
  std::vector<uint32_t> an_Sound(50);
  std::iota(an_Sound.begin(), an_Sound.end(), 1u);
  WriteList(o_Matrix, 1, an_Sound);
  WriteList(o_Matrix, 2, {40, 30});
  // The sound list alone, in the mode that reads no row weight (the rows'
  // records hold only column 0's).
  const std::string o_Alone = so_Text(Literal(o_Matrix, {1}, {}, 0, 0, 10));
  ASSERT_EQ(o_Alone, "1:10000 2:10000 3:10000 4:10000 5:10000 6:10000 7:10000 8:10000 9:10000 10:10000 ");
  for (unsigned n_Mode = 0; n_Mode < 4; ++n_Mode)
  {
    SCOPED_TRACE(n_Mode);
    EXPECT_EQ(sn_CodeOf([&] { Fast(o_Matrix, {1, 2}, {}, n_Mode, 0, 10); }), 32002u);
    EXPECT_EQ(so_Text(Fast(o_Matrix, {1}, {}, 0, 0, 10).aso_Hits), o_Alone);
    EXPECT_EQ(so_Text(Fast(o_Matrix, {1}, {}, 0, 0, 3).aso_Hits), "1:10000 2:10000 3:10000 ");
    // Both required: the damaged list generates alone, its rows counted
    // as holding a required feature when it breaks.
    EXPECT_EQ(sn_CodeOf([&] { Fast(o_Matrix, {1, 2}, {1, 1}, n_Mode, 0, 10); }), 32002u);
    EXPECT_EQ(so_Text(Fast(o_Matrix, {1}, {1}, 0, 0, 10).aso_Hits), o_Alone);
  }
}

namespace
{
// Thresholds where the pruning changes its mind for a query: for each prefix
// of its weights, smallest first, the thresholds whose T meets that sum.
std::vector<uint32_t> san_Boundaries(CT_KVTMatrix& o_Matrix, const std::vector<uint32_t>& an_Features, unsigned n_Mode)
{
  std::vector<uint64_t> an_Weights;
  uint64_t n_D = 0;
  for (uint32_t n_Feature : an_Features)
  {
    const uint32_t n_Width = o_Matrix.n_GetWeight(n_Feature);
    n_D += n_Width == 0xFFFFFFFF ? 5 : n_Width;
    if (n_Width != 0xFFFFFFFF)
      an_Weights.push_back(n_Width * 10000ull);
  }
  std::sort(an_Weights.begin(), an_Weights.end());
  std::vector<uint32_t> an_Thresholds;
  uint64_t n_K = 0;
  for (uint64_t n_Weight : an_Weights)
  {
    n_K += n_Weight;
    uint64_t n_Exact = 0, n_Divisor = 1;
    if (n_Mode == 0)
      n_Exact = n_K, n_Divisor = n_D;
    else if (n_Mode == 2)
      n_Exact = n_K + 10000 * n_D, n_Divisor = 2 * n_D;
    else if (n_Mode == 3)
      n_Exact = 20000 * n_K, n_Divisor = n_D * 10000 + n_K;
    else
      continue;
    for (uint64_t n : {n_Exact / n_Divisor, (n_Exact + n_Divisor - 1) / n_Divisor})
      if (n <= 10000)
        an_Thresholds.push_back(static_cast<uint32_t>(n));
  }
  return an_Thresholds;
}
}  // namespace

// Random matrices, learnt and grown by adds, with deleted rows: the fast
// find, the literal find and the brute force agree on every query, mode,
// threshold (quota boundaries and hit scores among them), required flags
// and number of hits. The finds of all modes and thresholds asked at once,
// in one pass, give each ask the same.
void MatrixFindTest::CheckAgainstBruteForce(CT_KVTMatrix& o_Matrix, const std::vector<uint32_t>& an_Query,
                                            const std::vector<int>& ai_Required, std::mt19937& o_Random)
{
  const auto n_Below = [&](uint32_t n) { return uint32_t(o_Random() % n); };
  struct st_Asked
  {
    unsigned n_Mode;
    uint32_t n_Threshold;
    unsigned n_MaxHits;
    std::vector<st_ReferenceHit> aso_Expected;
  };
  std::vector<st_Asked> aso_Asked;
  for (unsigned n_Mode = 0; n_Mode < 4; ++n_Mode)
  {
    const std::vector<st_ReferenceHit> aso_All =
      sao_BruteForceFind(*o_Matrix.pcco_GetMatrixImp(), an_Query, ai_Required, n_Mode, 0, 0xFFFFFFFF);
    std::vector<uint32_t> an_Thresholds = san_Boundaries(o_Matrix, an_Query, n_Mode);
    an_Thresholds.push_back(0);
    an_Thresholds.push_back(n_Below(10001));
    if (!aso_All.empty())
    {
      const uint32_t n_Score = aso_All[n_Below(unsigned(aso_All.size()))].n_Score;
      an_Thresholds.push_back(n_Score);
      an_Thresholds.push_back(n_Score + 1);
    }
    for (uint32_t n_Threshold : an_Thresholds)
    {
      const unsigned n_MaxHits = n_Below(4) == 0 ? n_Below(51) : std::array{0u, 1u, 2u, 3u, 50u}[n_Below(5)];
      SCOPED_TRACE("mode " + std::to_string(n_Mode) + ", threshold " + std::to_string(n_Threshold) + ", max hits " +
                   std::to_string(n_MaxHits));
      std::vector<st_ReferenceHit> aso_Expected;
      for (const st_ReferenceHit& so : aso_All)
        if (so.n_Score >= n_Threshold)
          aso_Expected.push_back(so);
      aso_Expected = MatrixFindReference::sao_Best(aso_Expected, n_MaxHits);
      const st_Result so_Fast = Fast(o_Matrix, an_Query, ai_Required, n_Mode, n_Threshold, n_MaxHits);
      ASSERT_EQ(so_Text(so_Fast.aso_Hits), so_Text(aso_Expected));
      ASSERT_EQ(so_Text(Literal(o_Matrix, an_Query, ai_Required, n_Mode, n_Threshold, n_MaxHits)),
                so_Text(aso_Expected));
      for (size_t n = 0; n < so_Fast.aso_Hits.size(); ++n)
        ASSERT_EQ(so_Fast.an_Users[n], so_Fast.aso_Hits[n].n_Row);
      aso_Asked.push_back({n_Mode, n_Threshold, n_MaxHits, aso_Expected});
    }
  }

  // Every ask at once, and a random few of them (the loosest of the few
  // then splits the lists).
  for (unsigned n_Round = 0; n_Round < 2; ++n_Round)
  {
    std::vector<const st_Asked*> apco_Asks;
    for (const st_Asked& so : aso_Asked)
      if (n_Round == 0 || n_Below(4) == 0)
        apco_Asks.push_back(&so);
    SCOPED_TRACE("asked at once: " + std::to_string(apco_Asks.size()));
    std::vector<std::vector<uint32_t>> aan_Rows, aan_Scores, aan_Users, aan_Shares;
    std::vector<CT_KVTMatrix::st_FastAsk> aso_Fast;
    for (const st_Asked* pco : apco_Asks)
    {
      aan_Rows.emplace_back(pco->n_MaxHits + 1, 0xDEAD);
      aan_Scores.emplace_back(pco->n_MaxHits + 1);
      aan_Users.emplace_back(pco->n_MaxHits + 1);
      aan_Shares.emplace_back(pco->n_MaxHits + 1);
    }
    for (size_t k = 0; k < apco_Asks.size(); ++k)
      aso_Fast.push_back({CT_KVTMatrix::et_ScoringMode(apco_Asks[k]->n_Mode), apco_Asks[k]->n_Threshold,
                          apco_Asks[k]->n_MaxHits, aan_Rows[k].data(), aan_Scores[k].data(), aan_Users[k].data(),
                          aan_Shares[k].data(), 0xBAD});
    o_Matrix.dt_FastFindEach(an_Query.data(), ai_Required.empty() ? nullptr : ai_Required.data(),
                             unsigned(an_Query.size()), aso_Fast.data(), unsigned(aso_Fast.size()));
    for (size_t k = 0; k < apco_Asks.size(); ++k)
    {
      const st_Asked& so = *apco_Asks[k];
      SCOPED_TRACE("mode " + std::to_string(so.n_Mode) + ", threshold " + std::to_string(so.n_Threshold) +
                   ", max hits " + std::to_string(so.n_MaxHits));
      std::vector<st_ReferenceHit> aso_Hits;
      for (uint32_t n = 0; n < aso_Fast[k].n_Found; ++n)
      {
        aso_Hits.push_back({aan_Rows[k][n], aan_Scores[k][n]});
        ASSERT_EQ(aan_Users[k][n], aan_Rows[k][n]);
      }
      ASSERT_EQ(so_Text(aso_Hits), so_Text(so.aso_Expected));
      ASSERT_EQ(aan_Rows[k][aso_Fast[k].n_Found], 0xDEADu) << "written past the hits";
    }
  }
}

TEST_F(MatrixFindTest, DifferentialAgainstBruteForce)
{
  for (unsigned n_Seed = 0; n_Seed < 8; ++n_Seed)
  {
    const et_Source eo_Source = n_Seed == 6 ? et_Source::FileOnePage : n_Seed == 7 ? et_Source::Mapped : et_Source::RAM;
    SCOPED_TRACE("seed " + std::to_string(n_Seed) + ", " + sqccz_SourceName(eo_Source));
    std::mt19937 o_Random(n_Seed);
    const auto n_Below = [&](uint32_t n) { return uint32_t(o_Random() % n); };
    const unsigned n_Columns = 40 + n_Below(200);
    // Frequent features have small numbers: x^3 of a uniform x.
    const auto n_Feature = [&] {
      const double x = std::uniform_real_distribution<double>(0, 1)(o_Random);
      return std::min<uint32_t>(uint32_t(x * x * x * n_Columns), n_Columns - 1);
    };
    const auto an_Row = [&] {
      std::set<uint32_t> ao_Features;
      const unsigned n_Count = 1 + n_Below(14);
      while (ao_Features.size() < n_Count)
        ao_Features.insert(n_Feature());
      std::vector<uint32_t> an(ao_Features.begin(), ao_Features.end());
      std::shuffle(an.begin(), an.end(), o_Random);
      return an;
    };

    CT_KVTMatrix& o_Matrix = New(eo_Source, n_Columns);
    t_Rows aan_Rows;
    const unsigned n_Learnt = (eo_Source == et_Source::FileOnePage ? 100 : 200) + n_Below(800);
    for (unsigned n = 0; n < n_Learnt; ++n)
      aan_Rows.push_back(an_Row());
    if (n_Seed % 4 == 3)
      for (const auto& an : aan_Rows)
        Add(o_Matrix, an);
    else
      Learn(o_Matrix, aan_Rows);
    for (unsigned n = n_Below(100); n > 0; --n)
    {
      aan_Rows.push_back(an_Row());
      ASSERT_EQ(Add(o_Matrix, aan_Rows.back()), aan_Rows.size());
    }
    for (unsigned n = unsigned(aan_Rows.size()) / 20; n > 0; --n)
    {
      auto& an = aan_Rows[n_Below(unsigned(aan_Rows.size()))];
      if (an.empty())
        continue;
      o_Matrix.v_Delete(an.data(), unsigned(an.size()), uint32_t(&an - aan_Rows.data()) + 1);
      an.clear();
    }
    ASSERT_TRUE(o_Matrix.b_Verify());

    for (unsigned n_Query = 0; n_Query < 50; ++n_Query)
    {
      // Some of a stored row's features and a few others, some without a list.
      std::set<uint32_t> ao_Features;
      const auto& an_Base = aan_Rows[n_Below(unsigned(aan_Rows.size()))];
      for (uint32_t n : an_Base)
        if (n_Below(3) != 0)
          ao_Features.insert(n);
      for (unsigned n = n_Below(5); n > 0; --n)
        ao_Features.insert(n_Below(3) == 0 ? n_Below(n_Columns) : n_Feature());
      if (ao_Features.empty())
        ao_Features.insert(n_Feature());
      std::vector<uint32_t> an_Query(ao_Features.begin(), ao_Features.end());
      std::shuffle(an_Query.begin(), an_Query.end(), o_Random);
      std::vector<int> ai_Required;
      if (n_Below(4) == 0)
      {
        ai_Required.assign(an_Query.size(), 0);
        for (unsigned n = 1 + n_Below(2); n > 0; --n)
          ai_Required[n_Below(unsigned(an_Query.size()))] = 1;
      }
      SCOPED_TRACE("query " + std::to_string(n_Query));
      CheckAgainstBruteForce(o_Matrix, an_Query, ai_Required, o_Random);
      if (HasFatalFailure())
        return;
    }
  }
}

// Tens of thousands of rows: lists that run the whole matrix beside lists
// that hold a few rows far from the start, or only the last rows, and long
// stretches where no list of a query has a row.
TEST_F(MatrixFindTest, LongMatricesAgainstBruteForce)
{
  std::mt19937 o_Random(58);
  const auto n_Below = [&](uint32_t n) { return uint32_t(o_Random() % n); };
  t_Rows aan_Rows;
  for (uint32_t n_Row = 1; n_Row <= 26000; ++n_Row)
  {
    std::vector<uint32_t> an{0};
    if (n_Row % 3 == 0)
      an.push_back(1);
    if (n_Row >= 17000 && n_Row < 17040)
      an.push_back(2);
    if (n_Below(10) == 0)
      an.push_back(3);
    if (n_Row > 25000)
      an.push_back(4);
    if (n_Row % 1000 == 7)
      an.push_back(5);
    for (uint32_t n_Feature = 6; n_Feature < 12; ++n_Feature)
      if (n_Below(50) == 0)
        an.push_back(n_Feature);
    aan_Rows.push_back(an);
  }
  CT_KVTMatrix& o_Matrix = New(et_Source::RAM, 16);
  Learn(o_Matrix, aan_Rows);
  for (unsigned n = 0; n < 200; ++n)
  {
    auto& an = aan_Rows[n_Below(unsigned(aan_Rows.size()))];
    if (!an.empty())
    {
      o_Matrix.v_Delete(an.data(), unsigned(an.size()), uint32_t(&an - aan_Rows.data()) + 1);
      an.clear();
    }
  }
  for (unsigned n_Query = 0; n_Query < 25; ++n_Query)
  {
    std::set<uint32_t> ao_Features;
    for (unsigned n = 2 + n_Below(5); n > 0; --n)
      ao_Features.insert(n_Below(13));
    std::vector<uint32_t> an_Query(ao_Features.begin(), ao_Features.end());
    std::vector<int> ai_Required;
    if (n_Below(4) == 0)
    {
      ai_Required.assign(an_Query.size(), 0);
      ai_Required[n_Below(unsigned(an_Query.size()))] = 1;
    }
    SCOPED_TRACE("query " + std::to_string(n_Query));
    CheckAgainstBruteForce(o_Matrix, an_Query, ai_Required, o_Random);
    if (HasFatalFailure())
      return;
  }
}

// The general find: caller weights, required features, dice and
// normalisation, and the score hook.
TEST_F(MatrixFindTest, GeneralFind)
{
  CT_KVTMatrix& o_Matrix = New(et_Source::RAM, 16);
  Add(o_Matrix, {1, 2});     // row 1: Rw 16
  Add(o_Matrix, {1});        // row 2: Rw 8
  Add(o_Matrix, {2, 3, 4});  // row 3: Rw 24
  const uint32_t an_Query[] = {1, 2, 5};
  uint32_t an_Rows[4], an_Scores[4], an_Users[4];
  const auto o_Find = [&](int i_Normalise, int i_Dice, const int16_t* pi_Weights,
                          CT_KVTMatrix::pf_FindCallback pf_Callback) {
    const uint32_t n_Hits =
      o_Matrix.dt_Find(an_Query, 3, an_Rows, an_Scores, an_Users, 4, i_Normalise, i_Dice, pi_Weights, pf_Callback);
    std::vector<st_ReferenceHit> aso;
    for (uint32_t n = 0; n < n_Hits; ++n)
      aso.push_back({an_Rows[n], an_Scores[n]});
    return so_Text(aso);
  };
  // Width 8 x 128 = 1024 a feature.
  EXPECT_EQ(o_Find(0, 0, nullptr, nullptr), "1:2048 2:1024 3:1024 ");
  // Dice: 2 S - Rw; normalised: S x 10000 / (Rw x 128).
  EXPECT_EQ(o_Find(0, 1, nullptr, nullptr), "1:4080 2:2040 3:2024 ");
  EXPECT_EQ(o_Find(1, 0, nullptr, nullptr), "1:10000 2:10000 3:3333 ");
  const int16_t ai_Weights[] = {-1, 3, 7};
  EXPECT_EQ(o_Find(0, 0, ai_Weights, nullptr), "1:1048 2:1024 ");
  const int16_t ai_Without[] = {0, 1, 1};
  EXPECT_EQ(o_Find(0, 0, ai_Without, nullptr), "1:8 3:8 ");
  EXPECT_EQ(o_Find(0, 0, nullptr,
                   [](int32_t& i_Score, int32_t, const uint32_t*, unsigned, const void* pv_User, int, int) {
                     i_Score = *static_cast<const uint32_t*>(pv_User) == 2 ? 0 : i_Score;
                   }),
            "1:2048 3:1024 ");
}
