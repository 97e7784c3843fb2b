// The general find: caller-given weights and a score hook, no pruning.
//
// Every list of the query is read with a bitwise cursor and merged by row;
// every row of any list is a candidate. Slower than the fast find (one bit
// test per code bit, a heap operation per posting) and kept for callers
// that need their own weights or scoring.
#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Database/Matrix/KVTMatrix.h"
#include "Foundation/Database/Matrix/MatrixImp.h"
#include "Foundation/Database/Matrix/TopHits.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>
#include <vector>

namespace
{
struct st_Reader
{
  st_ColumnCursor so_Cursor;
  uint32_t n_Remaining = 0;  // postings still to take after the current one
  int64_t i_Weight = 0;
  bool b_Required = false;
};

int32_t si_Clamp(int64_t i)
{
  return static_cast<int32_t>(
    std::clamp<int64_t>(i, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

uint32_t CT_KVTMatrix::dt_Find(const uint32_t* pn_Features, unsigned n_Count, uint32_t* pn_Rows, uint32_t* pn_Scores,
                               void* pv_UserRecords, unsigned n_MaxHits, int i_Normalise, int i_Dice,
                               const int16_t* pi_Weights, pf_FindCallback pf_Callback) const
{
  CT_MatrixImp& o_Imp = o_Check(et_NeedFind);
  if (n_MaxHits == 0)
    return 0;
  std::vector<st_Reader> aso_Readers;
  using t_Entry = std::pair<uint32_t, unsigned>;  // row, reader
  std::priority_queue<t_Entry, std::vector<t_Entry>, std::greater<>> ao_Heap;
  unsigned n_Required = 0;
  for (unsigned n = 0; n < n_Count; ++n)
  {
    const bool b_Required = pi_Weights != nullptr && pi_Weights[n] == -1;
    n_Required += b_Required;
    const int64_t i_Given = pi_Weights == nullptr || b_Required ? 128 : pi_Weights[n];
    const uint32_t n_First = o_Imp.n_GetListStart(pn_Features[n]);
    if (n_First == 0 || i_Given == 0)
      continue;
    st_Reader so_Reader;
    o_Imp.n_OpenCursor(so_Reader.so_Cursor, n_First, 0, 0);
    if (so_Reader.so_Cursor.n_Count == 0)
      continue;
    so_Reader.n_Remaining = so_Reader.so_Cursor.n_Count - 1;
    so_Reader.i_Weight = i_Given * so_Reader.so_Cursor.n_Width;
    so_Reader.b_Required = b_Required;
    const uint32_t n_Row = o_Imp.n_NextRow(so_Reader.so_Cursor);
    aso_Readers.push_back(so_Reader);
    ao_Heap.push({n_Row, unsigned(aso_Readers.size() - 1)});
  }

  CT_TopHits o_Top(n_MaxHits);
  const uint32_t n_UserRecordSize = o_Imp.n_GetUserRecordSize();
  std::vector<uint8_t> ab_UserRecord(n_UserRecordSize);
  const auto v_Score = [&](uint32_t n_Row, int64_t i_S, unsigned n_Matched) {
    int64_t i_Rw = 0;
    if (i_Dice || i_Normalise || pf_Callback)
    {
      i_Rw = o_Imp.n_ReadWeightSum(n_Row);
    }
    if (i_Dice)
      i_S = std::max<int64_t>(2 * i_S - i_Rw, 0);
    if (i_Normalise && i_Rw != 0)
      i_S = i_S * 10000 / (i_Rw * 128);
    if (n_Matched < n_Required)
      i_S = 0;
    int32_t i_Score = si_Clamp(i_S);
    if (pf_Callback)
    {
      if (n_UserRecordSize != 0)
        o_Imp.v_ReadUserRecord(n_Row, ab_UserRecord.data(), n_UserRecordSize);
      pf_Callback(i_Score, si_Clamp(i_Rw), pn_Features, n_Count, ab_UserRecord.data(), i_Dice, i_Normalise);
    }
    if (i_Score > 0)
      o_Top.n_Offer(static_cast<uint32_t>(i_Score), n_Row);
  };

  const uint32_t n_Rows = o_Imp.n_GetRows();
  uint32_t n_Current = 0;
  int64_t i_S = 0;
  unsigned n_Matched = 0;
  while (!ao_Heap.empty())
  {
    const auto [n_Row, n_Reader] = ao_Heap.top();
    ao_Heap.pop();
    st_Reader& so_Reader = aso_Readers[n_Reader];
    if (n_Row != n_Current)
    {
      if (n_Current != 0)
        v_Score(n_Current, i_S, n_Matched);
      // Rows come in ascending order: from one above the count on, none is a
      // row (nor is row 0, which only a damaged list holds).
      n_Current = 0;
      if (n_Row == 0 || n_Row > n_Rows)
        break;
      n_Current = n_Row;
      i_S = 0;
      n_Matched = 0;
    }
    i_S += so_Reader.i_Weight;
    n_Matched += so_Reader.b_Required;
    if (so_Reader.n_Remaining != 0)
    {
      --so_Reader.n_Remaining;
      const uint32_t n_Next = o_Imp.n_NextRow(so_Reader.so_Cursor);
      if (n_Next <= n_Row)
        sv_ThrowMatrix(CT_ExcBase::sn_Corrupt);
      ao_Heap.push({n_Next, n_Reader});
    }
  }
  if (n_Current != 0)
    v_Score(n_Current, i_S, n_Matched);
  return o_Top.n_Deliver(o_Imp, pn_Rows, pn_Scores, pv_UserRecords);
}
