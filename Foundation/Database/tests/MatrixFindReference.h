// Reference finds of the fuzzy index, for tests and benchmarks only: never
// used by the library.
//
// sn_LiteralFind is the fast find as first designed, step by step: quotas
// per code width (the narrowest lists of the query check, in query order),
// every list generating in modes 1 and 3, the row weight read for every
// candidate of modes 1 to 3, checkers advanced one row at a time, an end
// marker in the merge heap. The engine's dt_FastFind must return exactly
// what it returns; the benchmark measures the two side by side.
//
// sao_BruteForceFind reads every list of the query whole with the bitwise
// reader and scores every row: the obvious answer.
//
// Both follow the engine's contract: modes above 3 throw 22, max hits 0 and
// thresholds above 10000 give nothing, rows above the row count and rows
// lighter than the weight they share are never hits, equal scores come out
// by ascending row.
#pragma once

#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Database/Matrix/FastTab.h"
#include "Foundation/Database/Matrix/KVTMatrix.h"
#include "Foundation/Database/Matrix/MatrixImp.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <vector>

struct st_ReferenceHit
{
  uint32_t n_Row;
  uint32_t n_Score;
  bool operator==(const st_ReferenceHit&) const = default;
};

namespace MatrixFindReference
{
constexpr uint32_t sn_End = 0xFFFFFFFF;

inline uint64_t sn_Score(unsigned n_Mode, uint64_t n_S, uint64_t n_D, uint64_t n_Rw)
{
  switch (n_Mode)
  {
  case 0:
    return n_S / n_D;
  case 1:
    return n_S / n_Rw;
  case 2:
    return (n_S / n_Rw + n_S / n_D) >> 1;
  default:
    return 2 * n_S / (n_D + n_Rw);
  }
}

inline uint32_t sn_RowWeight(CT_MatrixImp& o_Imp, uint32_t n_Row)
{
  uint32_t n_Rw;
  o_Imp.o_GetTableCache().v_ReadBytes(n_Row * o_Imp.n_GetRowRecordSize(), &n_Rw, 4);
  return n_Rw;
}

// The hits sorted by score descending, then row ascending, cut to n_MaxHits.
inline std::vector<st_ReferenceHit> sao_Best(std::vector<st_ReferenceHit> aso_Hits, unsigned n_MaxHits)
{
  std::sort(aso_Hits.begin(), aso_Hits.end(), [](const st_ReferenceHit& a, const st_ReferenceHit& b) {
    return a.n_Score != b.n_Score ? a.n_Score > b.n_Score : a.n_Row < b.n_Row;
  });
  if (aso_Hits.size() > n_MaxHits)
    aso_Hits.resize(n_MaxHits);
  return aso_Hits;
}
}  // namespace MatrixFindReference

// The literal find; the same arguments and results as dt_FastFind (the
// matrix must be open and locked for reading).
inline uint32_t sn_LiteralFind(CT_MatrixImp& o_Imp, const uint32_t* pn_Features, const int* pi_Required,
                               unsigned n_Count, unsigned n_Mode, uint32_t n_Threshold, uint32_t* pn_Rows,
                               uint32_t* pn_Scores, void* pv_UserRecords, unsigned n_MaxHits,
                               CT_KVTMatrix::st_FindStatistics* pso_Statistics = nullptr)
{
  using namespace MatrixFindReference;
  CT_KVTMatrix::st_FindStatistics so_Ignored;
  CT_KVTMatrix::st_FindStatistics& so_Count = pso_Statistics ? *pso_Statistics : so_Ignored;
  if (n_Mode > 3)
    sv_ThrowMatrix(CT_ExcBase::sn_BadArgument);
  if (n_MaxHits == 0 || n_Threshold > 10000)
    return 0;
  CT_Cache& o_Data = o_Imp.o_GetDataCache();
  struct st_Position
  {
    std::unique_ptr<KVTMatrix::ct_FastTab> pco_Tab;
    uint32_t n_Remaining = 0;
    uint32_t n_Weight = 0;
    bool b_Required = false;
    bool b_Generates = false;
  };
  // 1. Set-up.
  std::vector<st_Position> aso_Positions(n_Count);
  unsigned n_Required = 0;
  uint64_t n_D = 0;
  unsigned an_Histogram[17] = {};
  bool b_Any = false;
  for (unsigned p = 0; p < n_Count; ++p)
  {
    st_Position& so = aso_Positions[p];
    so.b_Required = pi_Required != nullptr && pi_Required[p] != 0;
    n_Required += so.b_Required;
    const uint32_t n_First = o_Imp.n_GetListStart(pn_Features[p]);
    if (n_First == 0)
    {
      n_D += 5;
      continue;
    }
    so.pco_Tab = KVTMatrix::pco_CreateFastTab(o_Data, n_First, o_Imp.n_GetBlockSpaceStart(),
                                              o_Imp.n_GetSlot(MatrixFormat::sn_EndSlot));
    const unsigned n_Width = so.pco_Tab->n_GetWidth();
    n_D += n_Width;
    if (so.pco_Tab->n_Remaining() == 0)
    {
      so.pco_Tab.reset();
      continue;
    }
    so.n_Remaining = so.pco_Tab->n_Remaining();
    so.n_Weight = n_Width * 10000;
    ++an_Histogram[n_Width];
    b_Any = true;
  }
  if (!b_Any)
    return 0;

  // 2. Quotas per width.
  unsigned an_Quota[17];
  std::copy(std::begin(an_Histogram), std::end(an_Histogram), an_Quota);
  const auto v_Quotas = [&](uint64_t n_T, uint64_t n_Unit) {
    uint64_t n_K = 0;
    for (unsigned w = 1; w <= 16; ++w)
    {
      const uint64_t n_Class = uint64_t(an_Histogram[w]) * w * n_Unit;
      if (n_T > n_K + n_Class)
      {
        an_Quota[w] = 0;
        n_K += n_Class;
        continue;
      }
      uint64_t n = 1;
      while (n_K + n * w * n_Unit < n_T)
        ++n;
      an_Quota[w] = static_cast<unsigned>(an_Histogram[w] - n + 1);
      return;
    }
  };
  if (n_Mode == 0)
    v_Quotas(uint64_t(n_Threshold) * n_D, 10000);
  else if (n_Mode == 2 && n_Threshold > 5000)
    v_Quotas(uint64_t(n_Threshold - 5000) * n_D, 5000);
  unsigned an_Taken[17] = {};
  for (st_Position& so : aso_Positions)
    if (so.pco_Tab)
    {
      const unsigned w = so.pco_Tab->n_GetWidth();
      so.b_Generates = an_Taken[w] < an_Quota[w];
      an_Taken[w] += so.b_Generates;
    }

  const auto n_Take = [&](st_Position& so) -> uint32_t {
    if (so.n_Remaining == 0)
      return sn_End;
    while (so.pco_Tab->n_Available() == 0)
      if (!so.pco_Tab->b_NextBlock(o_Data))
        return sn_End;
    const uint32_t n_Row = *so.pco_Tab->pn_Begin();
    so.pco_Tab->v_Take(1);
    --so.n_Remaining;
    ++so_Count.n_Postings;
    return n_Row;
  };

  // 3. Start.
  using t_Entry = std::pair<uint32_t, unsigned>;
  std::priority_queue<t_Entry, std::vector<t_Entry>, std::greater<>> ao_Merge;
  struct st_Checker
  {
    unsigned p;
    uint32_t n_Row;
  };
  std::vector<st_Checker> aso_Checkers;
  for (unsigned p = 0; p < n_Count; ++p)
  {
    st_Position& so = aso_Positions[p];
    if (!so.pco_Tab)
      continue;
    const uint32_t n_Row = n_Take(so);
    if (!so.b_Generates)
      aso_Checkers.push_back({p, n_Row});
    else if (n_Row != sn_End)
    {
      ao_Merge.push({n_Row, p});
      ++so_Count.n_HeapOperations;
    }
  }
  if (ao_Merge.empty())
    return 0;
  ao_Merge.push({sn_End, 0});

  // Top-N: smallest score on top, and among equal scores the highest row.
  using t_Kept = std::pair<uint32_t, uint32_t>;  // score, ~row
  std::priority_queue<t_Kept, std::vector<t_Kept>, std::greater<>> ao_Top;
  const uint32_t n_Rows = o_Imp.n_GetRows();

  // 4. Merge.
  uint32_t n_Current = sn_End;
  uint64_t n_S = 0;
  unsigned n_Matched = 0;
  for (;;)
  {
    const auto [n_Row, p] = ao_Merge.top();
    ao_Merge.pop();
    ++so_Count.n_HeapOperations;
    if (n_Row == n_Current)
    {
      n_S += aso_Positions[p].n_Weight;
      n_Matched += aso_Positions[p].b_Required;
    }
    else
    {
      if (n_S != 0)
      {
        for (st_Checker& so_Checker : aso_Checkers)
        {
          st_Position& so = aso_Positions[so_Checker.p];
          while (so_Checker.n_Row < n_Current)
            so_Checker.n_Row = n_Take(so);
          if (so_Checker.n_Row == n_Current)
          {
            n_S += so.n_Weight;
            n_Matched += so.b_Required;
          }
        }
        ++so_Count.n_Candidates;
        if (n_Matched == n_Required && n_Current <= n_Rows)
        {
          uint64_t n_Score = 0;
          bool b_Scored = true;
          if (n_Mode == 0)
            n_Score = n_S / n_D;
          else
          {
            const uint32_t n_Rw = sn_RowWeight(o_Imp, n_Current);
            ++so_Count.n_RowWeightReads;
            b_Scored = n_Rw >= n_S / 10000;
            if (b_Scored)
              n_Score = sn_Score(n_Mode, n_S, n_D, n_Rw);
          }
          if (b_Scored && n_Score >= n_Threshold)
          {
            // 5. Top-N.
            const t_Kept so_New{static_cast<uint32_t>(n_Score), ~n_Current};
            if (ao_Top.size() < n_MaxHits)
            {
              ao_Top.push(so_New);
              ++so_Count.n_HeapOperations;
            }
            else if (so_New.first > ao_Top.top().first)
            {
              ao_Top.pop();
              ao_Top.push(so_New);
              so_Count.n_HeapOperations += 2;
            }
          }
        }
      }
      if (n_Row == sn_End)
        break;
      n_Current = n_Row;
      n_S = aso_Positions[p].n_Weight;
      n_Matched = aso_Positions[p].b_Required;
    }
    st_Position& so = aso_Positions[p];
    if (so.n_Remaining != 0)
    {
      const uint32_t n_Next = n_Take(so);
      if (n_Next != sn_End)
      {
        ao_Merge.push({n_Next, p});
        ++so_Count.n_HeapOperations;
      }
    }
  }

  // 6. Output from the end.
  const uint32_t n_Hits = static_cast<uint32_t>(ao_Top.size());
  const uint32_t n_UserRecordSize = o_Imp.n_GetUserRecordSize();
  for (uint32_t k = 1; k <= n_Hits; ++k)
  {
    const uint32_t n_Row = ~ao_Top.top().second;
    pn_Rows[n_Hits - k] = n_Row;
    pn_Scores[n_Hits - k] = ao_Top.top().first;
    ao_Top.pop();
    if (pv_UserRecords != nullptr && n_UserRecordSize != 0)
      o_Imp.o_GetTableCache().v_ReadBytes(n_Row * o_Imp.n_GetRowRecordSize() + 4,
                                          static_cast<uint8_t*>(pv_UserRecords) + (n_Hits - k) * n_UserRecordSize,
                                          n_UserRecordSize);
  }
  return n_Hits;
}

// The brute-force find: every list read whole, every row scored.
inline std::vector<st_ReferenceHit> sao_BruteForceFind(CT_MatrixImp& o_Imp, const std::vector<uint32_t>& an_Features,
                                                       const std::vector<int>& ai_Required, unsigned n_Mode,
                                                       uint32_t n_Threshold, unsigned n_MaxHits)
{
  using namespace MatrixFindReference;
  if (n_Threshold > 10000)
    return {};
  struct st_Sum
  {
    uint64_t n_S = 0;
    unsigned n_Matched = 0;
  };
  std::map<uint32_t, st_Sum> ao_Rows;
  uint64_t n_D = 0;
  unsigned n_Required = 0;
  for (size_t p = 0; p < an_Features.size(); ++p)
  {
    const bool b_Required = !ai_Required.empty() && ai_Required[p] != 0;
    n_Required += b_Required;
    const uint32_t n_First = o_Imp.n_GetListStart(an_Features[p]);
    if (n_First == 0)
    {
      n_D += 5;
      continue;
    }
    st_ColumnCursor so_Cursor;
    o_Imp.n_OpenCursor(so_Cursor, n_First, 0, 0);
    n_D += so_Cursor.n_Width;
    for (uint32_t n = 0; n < so_Cursor.n_Count; ++n)
    {
      st_Sum& so = ao_Rows[o_Imp.n_NextRow(so_Cursor)];
      so.n_S += so_Cursor.n_Width * 10000u;
      so.n_Matched += b_Required;
    }
  }
  std::vector<st_ReferenceHit> aso_Hits;
  for (const auto& [n_Row, so] : ao_Rows)
  {
    if (n_Row > o_Imp.n_GetRows() || so.n_Matched != n_Required)
      continue;
    uint64_t n_Rw = 0;
    if (n_Mode != 0)
    {
      n_Rw = sn_RowWeight(o_Imp, n_Row);
      if (n_Rw < so.n_S / 10000)
        continue;
    }
    const uint64_t n_Score = sn_Score(n_Mode, so.n_S, n_D, n_Rw);
    if (n_Score >= n_Threshold)
      aso_Hits.push_back({n_Row, static_cast<uint32_t>(n_Score)});
  }
  return sao_Best(std::move(aso_Hits), n_MaxHits);
}
