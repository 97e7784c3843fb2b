// Statistics and learning: list layouts, the passes and their refusals, and
// a rebuild that is abandoned.
#include "Foundation/Database/Matrix/KVTMatrix.h"
#include "Foundation/Database/tests/MatrixTestSupport.h"

namespace
{
class MatrixLearnTest : public MatrixEngineTest
{
};

uint32_t sn_AddLearn(CT_KVTMatrix& o_Matrix, std::vector<uint32_t> an_Features, uint32_t n_User)
{
  return o_Matrix.n4_AddLearn(an_Features.data(), unsigned(an_Features.size()), &n_User);
}

void sv_AddStatistic(CT_KVTMatrix& o_Matrix, std::vector<uint32_t> an_Features)
{
  o_Matrix.v_AddStatistic(an_Features.data(), unsigned(an_Features.size()));
}
}  // namespace

TEST(MatrixListLayout, WidthsEstimatesAndBlocks)
{
  struct st_Case
  {
    uint64_t n_Rows, n_Df;
    unsigned n_Width;
    uint64_t n_Estimate;
    unsigned n_BlockCode;
    uint64_t n_Blocks;
  };
  const st_Case aso_Cases[] = {
    // 2000 rows per posting: ((98 + 550 + 7) / 8) + 16 = 97 bytes in four 32-byte blocks.
    {100000, 50, 10, 97, 8, 4},
    {100000, 100000, 2, 41683, 14, 21},    // every row: the narrowest width
    {100000, 12500, 2, 8871, 14, 5},       // 1/8 still width 2
    {100000, 6250, 3, 4927, 14, 3},        // 1/16 gives width 3; E / 4 = 1231: 2048-byte blocks
    {uint64_t(1) << 20, 1, 16, 21, 8, 1},  // 1 in 2^20: 19, lowered to 16
    {1000000, 60000, 4, 45850, 14, 23},    // E >= 8192: 2048-byte blocks
    {1000, 200, 2, 133, 9, 3},             // E' = 132, E / 4 = 33: 64-byte blocks
    {1000, 195, 2, 131, 8, 5},             // E' = 128: 32-byte blocks
    {1, 2, 2, 17, 8, 1},                   // a feature given twice in one row
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(std::to_string(so.n_Df) + " of " + std::to_string(so.n_Rows));
    const st_ListLayout so_Layout = CT_MatrixImp::sso_LayOutList(so.n_Rows, so.n_Df);
    EXPECT_EQ(so_Layout.n_Width, so.n_Width);
    EXPECT_EQ(so_Layout.n_Estimate, so.n_Estimate);
    EXPECT_EQ(so_Layout.n_BlockCode, so.n_BlockCode);
    EXPECT_EQ(so_Layout.n_Blocks, so.n_Blocks);
  }
}

// A rebuild on every source: counts, widths, rows numbered from 1 in the
// order learnt, lists reserved ahead and the block space whole; adds after
// it go on in the learnt lists.
TEST_F(MatrixLearnTest, RebuildOnEverySource)
{
  for (et_Source eo_Source : sae_Sources)
  {
    SCOPED_TRACE(sqccz_SourceName(eo_Source));
    CT_KVTMatrix& o_Matrix = New(eo_Source);
    const uint32_t an_Old[] = {9};
    uint32_t n_User = 0;
    o_Matrix.n4_Add(an_Old, 1, &n_User);
    // 64 rows: feature 1 in every row, 2 in every 8th, 3 in row 5 only.
    const auto an_Row = [](uint32_t n_Row) {
      std::vector<uint32_t> an = {1};
      if (n_Row % 8 == 0)
        an.push_back(2);
      if (n_Row == 5)
        an.push_back(3);
      return an;
    };
    o_Matrix.v_StartStatistics();
    for (uint32_t n_Row = 1; n_Row <= 64; ++n_Row)
      sv_AddStatistic(o_Matrix, an_Row(n_Row));
    uint32_t n_Rows = 0;
    std::vector<uint32_t> an_Counts(16);
    o_Matrix.v_GetCounts(n_Rows, an_Counts.data());
    EXPECT_EQ(n_Rows, 64u);
    EXPECT_EQ(an_Counts[1], 64u);
    EXPECT_EQ(an_Counts[2], 8u);
    EXPECT_EQ(an_Counts[3], 1u);
    EXPECT_EQ(an_Counts[9], 0u);
    o_Matrix.v_StartLearn();
    for (uint32_t n_Row = 1; n_Row <= 64; ++n_Row)
      ASSERT_EQ(sn_AddLearn(o_Matrix, an_Row(n_Row), n_Row * 10), n_Row);
    EXPECT_EQ(o_Matrix.dt_EndLearn(), 3u);
    EXPECT_EQ(o_Matrix.n4_QueryRows(), 64u);
    EXPECT_EQ(o_Matrix.n_GetWeight(1), 2u);
    EXPECT_EQ(o_Matrix.n_GetWeight(2), 2u);  // 8 / 64 = 0.5 x 2^-2
    EXPECT_EQ(o_Matrix.n_GetWeight(3), 5u);
    EXPECT_EQ(o_Matrix.n_GetWeight(9), 0xFFFFFFFFu);  // the old list is gone
    EXPECT_TRUE(o_Matrix.b_Verify());
    CT_MatrixImp& o_Imp = *o_Matrix.pcco_GetMatrixImp();
    EXPECT_EQ(sao_ReadList(o_Imp, 2), (std::vector<uint32_t>{8, 16, 24, 32, 40, 48, 56, 64}));
    EXPECT_EQ(sao_ReadList(o_Imp, 3), (std::vector<uint32_t>{5}));
    uint32_t n_Weight = 0;
    o_Imp.v_ReadRowRecord(5, &n_Weight, &n_User);
    EXPECT_EQ(n_Weight, 2u + 5u);
    EXPECT_EQ(n_User, 50u);
    // Feature 1's list: E = (22 + 64 x 3 + 7) / 8 + 16 = 43 bytes in 32-byte
    // blocks.
    st_ColumnCursor so_Cursor;
    o_Imp.n_OpenCursor(so_Cursor, o_Imp.n_GetListStart(1), 2, 0);
    EXPECT_EQ(so_Cursor.n_BlockCode, 8u);

    const uint32_t an_New[] = {2, 3, 4};
    n_User = 650;
    EXPECT_EQ(o_Matrix.n4_Add(an_New, 3, &n_User), 65u);
    EXPECT_EQ(sao_ReadList(o_Imp, 2).back(), 65u);
    EXPECT_EQ(o_Matrix.n_GetWeight(4), 8u);
    EXPECT_TRUE(o_Matrix.b_Verify());
    Close();
    // What was written reads back whole.
    o_Matrix = so_OpenMatrix(eo_Source, DataName(), TableName(), true);
    o_Matrix.v_Lock(CT_KVTMatrix::et_LockRead, 1);
    EXPECT_EQ(sao_ReadList(*o_Matrix.pcco_GetMatrixImp(), 1).size(), 64u);
  }
}

TEST_F(MatrixLearnTest, RefusalsChangeNothing)
{
  CT_KVTMatrix& o_Matrix = New(et_Source::RAM);
  const uint32_t an_One[] = {1};
  uint32_t n_Rows = 0, an_Counts[16], n_User = 1;
  EXPECT_EQ(sn_CodeOf([&] { o_Matrix.n4_AddLearn(an_One, 1, &n_User); }), 32005u);
  EXPECT_EQ(sn_CodeOf([&] { o_Matrix.v_AddStatistic(an_One, 1); }), 32005u);
  EXPECT_EQ(sn_CodeOf([&] { o_Matrix.v_GetCounts(n_Rows, an_Counts); }), 32005u);
  EXPECT_EQ(sn_CodeOf([&] { o_Matrix.v_StartLearn(); }), 32005u);
  EXPECT_EQ(sn_CodeOf([&] { o_Matrix.dt_EndLearn(); }), 32005u);
  o_Matrix.v_Lock(CT_KVTMatrix::et_LockWrite, 1);
  EXPECT_EQ(sn_CodeOf([&] { o_Matrix.v_StartStatistics(); }), 32009u);
  o_Matrix.v_Lock(CT_KVTMatrix::et_LockExclusive, 1);

  o_Matrix.v_StartStatistics();
  EXPECT_EQ(sn_CodeOf([&] { o_Matrix.v_StartStatistics(); }), 32005u);
  EXPECT_EQ(sn_CodeOf([&] { o_Matrix.n4_Add(an_One, 1, &n_User); }), 32005u);
  const uint32_t an_Outside[] = {16};
  EXPECT_EQ(sn_CodeOf([&] { o_Matrix.v_AddStatistic(an_Outside, 1); }), 22u);
  sv_AddStatistic(o_Matrix, {1, 2});
  sv_AddStatistic(o_Matrix, {});
  o_Matrix.v_StartLearn();
  // A feature the statistics did not count, or one given twice: refused,
  // and the row is not taken.
  for (std::vector<uint32_t> an_Bad : {std::vector<uint32_t>{1, 3}, {2, 2}, {1, 16}})
    EXPECT_EQ(sn_CodeOf([&] { sn_AddLearn(o_Matrix, an_Bad, 7); }), 22u);
  EXPECT_EQ(sn_AddLearn(o_Matrix, {2, 1}, 7), 1u);
  EXPECT_EQ(sn_AddLearn(o_Matrix, {}, 8), 2u);
  EXPECT_EQ(o_Matrix.dt_EndLearn(), 2u);
  EXPECT_EQ(sao_ReadList(*o_Matrix.pcco_GetMatrixImp(), 1), (std::vector<uint32_t>{1}));

  // A statistics pass without features gives no lists.
  o_Matrix.v_StartStatistics();
  sv_AddStatistic(o_Matrix, {});
  o_Matrix.v_StartLearn();
  EXPECT_EQ(o_Matrix.dt_EndLearn(), 0u);
  EXPECT_EQ(o_Matrix.n_GetUsedColumns(), 0u);
  EXPECT_TRUE(o_Matrix.b_Verify());

  Close();
  o_Matrix = so_OpenMatrix(et_Source::RAM, DataName(), TableName(), true);
  o_Matrix.v_Lock(CT_KVTMatrix::et_LockRead, 1);
  EXPECT_EQ(sn_CodeOf([&] { o_Matrix.v_StartStatistics(); }), 32006u);
}

// A pass that will not be finished: from the statistics the matrix is as it
// was; from the learning it is empty and whole. Either way it takes adds.
TEST_F(MatrixLearnTest, AbandonedPasses)
{
  for (unsigned n_Pass : {2u, 3u})
  {
    SCOPED_TRACE(n_Pass);
    CT_KVTMatrix& o_Matrix = New(et_Source::FileOnePage);
    const uint32_t an_Row[] = {1, 2};
    uint32_t n_User = 5;
    o_Matrix.n4_Add(an_Row, 2, &n_User);
    o_Matrix.v_StartStatistics();
    o_Matrix.v_AddStatistic(an_Row, 2);
    if (n_Pass == 3)
    {
      o_Matrix.v_StartLearn();
      o_Matrix.n4_AddLearn(an_Row, 2, &n_User);
    }
    o_Matrix.v_AbandonPasses();
    EXPECT_EQ(o_Matrix.n4_QueryRows(), n_Pass == 2 ? 1u : 0u);
    EXPECT_EQ(sao_ReadList(*o_Matrix.pcco_GetMatrixImp(), 1).size(), n_Pass == 2 ? 1u : 0u);
    EXPECT_TRUE(o_Matrix.b_Verify());
    EXPECT_EQ(o_Matrix.n4_Add(an_Row, 2, &n_User), n_Pass == 2 ? 2u : 1u);
    EXPECT_TRUE(o_Matrix.b_Verify());
    Close();
    o_Matrix = so_OpenMatrix(et_Source::FileOnePage, DataName(), TableName(), true);
    o_Matrix.v_Lock(CT_KVTMatrix::et_LockRead, 1);
    EXPECT_EQ(o_Matrix.n4_QueryRows(), n_Pass == 2 ? 2u : 1u);
  }
}
