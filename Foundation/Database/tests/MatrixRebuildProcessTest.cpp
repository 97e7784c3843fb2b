// A rebuild killed at any point leaves a pair that is refused (to be built
// again) or holds exactly the matrix of the last rebuild it unlocked.
#include "Foundation/Database/Matrix/KVTMatrix.h"
#include "Foundation/Database/tests/MatrixTestSupport.h"
#include "Platform/Basis/tests/KillHarness.h"

#include <random>

#include <unistd.h>

namespace
{
constexpr uint32_t sn_Columns = 24;
constexpr uint32_t sn_Rows = 400;

class MatrixRebuildProcessTest : public MatrixPairTest
{
};

// The rows of rebuild k (k from 1): features that depend on k, so that two
// rebuilds give different matrices.
std::vector<uint32_t> san_Row(uint32_t k, uint32_t n_Row)
{
  std::vector<uint32_t> an = {n_Row % 3, 3 + (n_Row * k) % 7};
  if ((n_Row + k) % 5 == 0)
    an.push_back(10 + (n_Row + k) % (sn_Columns - 10));
  return an;
}

void sv_Rebuild(CT_KVTMatrix& o_Matrix, uint32_t k)
{
  o_Matrix.v_Lock(CT_KVTMatrix::et_LockExclusive, 100);
  o_Matrix.v_StartStatistics();
  for (uint32_t n_Row = 1; n_Row <= sn_Rows; ++n_Row)
  {
    const std::vector<uint32_t> an = san_Row(k, n_Row);
    o_Matrix.v_AddStatistic(an.data(), unsigned(an.size()));
  }
  o_Matrix.v_StartLearn();
  for (uint32_t n_Row = 1; n_Row <= sn_Rows; ++n_Row)
  {
    const std::vector<uint32_t> an = san_Row(k, n_Row);
    o_Matrix.n4_AddLearn(an.data(), unsigned(an.size()), &n_Row);
  }
  o_Matrix.dt_EndLearn();
  o_Matrix.v_Lock(CT_KVTMatrix::et_LockNone, 100);
}

// True when the matrix holds exactly the rows of rebuild k (none for 0).
bool sb_Holds(CT_KVTMatrix& o_Matrix, uint32_t k)
{
  if (o_Matrix.n4_QueryRows() != (k == 0 ? 0 : sn_Rows))
    return false;
  std::vector<std::vector<uint32_t>> aan_Lists(sn_Columns);
  for (uint32_t n_Row = 1; k != 0 && n_Row <= sn_Rows; ++n_Row)
    for (uint32_t n : san_Row(k, n_Row))
      aan_Lists[n].push_back(n_Row);
  for (uint32_t n_Column = 0; n_Column < sn_Columns; ++n_Column)
    if (sao_ReadList(*o_Matrix.pcco_GetMatrixImp(), n_Column) != aan_Lists[n_Column])
      return false;
  return true;
}
}  // namespace

TEST_F(MatrixRebuildProcessTest, KilledRebuildLeavesOneWholeMatrix)
{
  std::mt19937 o_Points(23);
  unsigned n_Refused = 0, n_Checked = 0;
  for (int i_Try = 0; i_Try < 12; ++i_Try)
  {
    const unsigned n_DelayMicroseconds = o_Points() % 60000;
    SCOPED_TRACE("kill after " + std::to_string(n_DelayMicroseconds) + " us");
    CT_KVTMatrix::sco_FileCreate(DataName(), TableName(), sn_Columns, 8192, 8192, 4).v_Close();
    kill_test::CT_KillChild o_Child([&](kill_test::CT_Reporter& o_Reports) {
      CT_KVTMatrix o_Matrix = CT_KVTMatrix::sco_FileOpen(DataName(), TableName(), false, 8192, 8192);
      for (uint32_t k = 1;; ++k)
      {
        sv_Rebuild(o_Matrix, k);
        if (!o_Reports.b_Send('U'))  // one more rebuild unlocked
          return 1;
        // A pause between rebuilds, so that kills find the pair whole too.
        ::usleep(1000);
      }
    });
    // Every other pause counts from the first rebuild's end: on a loaded
    // machine a first rebuild can outlast every pause, and then no kill
    // would leave a pair to check.
    uint32_t n_Unlocked = 0;
    char c;
    if (i_Try % 2 == 1 && o_Child.b_Receive(&c))
      ++n_Unlocked;
    o_Child.v_KillAfter(std::chrono::microseconds(n_DelayMicroseconds));
    while (o_Child.b_Receive(&c))
      ++n_Unlocked;
    ASSERT_TRUE(o_Child.so_Wait().b_Killed) << "the child stopped by itself";

    CT_KVTMatrix o_Matrix;
    const uint32_t n_Code = sn_CodeOf([&] {
      o_Matrix = CT_KVTMatrix::sco_FileOpen(DataName(), TableName(), false, 8192, 8192);
      o_Matrix.v_Lock(CT_KVTMatrix::et_LockExclusive, 1);
    });
    if (n_Code != 0)
    {
      EXPECT_EQ(n_Code, 32002u);
      ++n_Refused;
      if (!o_Matrix.b_IsEmpty())
        o_Matrix.v_Close();
      continue;
    }
    ++n_Checked;
    EXPECT_TRUE(o_Matrix.b_Verify());
    // The last rebuild reported, or the one after it when the kill came
    // between its unlock and its report.
    EXPECT_TRUE(sb_Holds(o_Matrix, n_Unlocked) || sb_Holds(o_Matrix, n_Unlocked + 1))
      << n_Unlocked << " rebuilds unlocked";
    o_Matrix.v_Lock(CT_KVTMatrix::et_LockNone, 1);
    o_Matrix.v_Close();
  }
  // Some kills must leave a pair that is checked, not only refused ones.
  EXPECT_GT(n_Checked, 0u) << n_Refused << " refused";
}
