// The fast find: the rows that share enough weighted features with a query.
//
// Every query feature with a list contributes its weight w x 10000 (w its
// code width) to the score sum S of the rows in its list. The lists are read
// in row order through the block decoders; the rows of the generating lists
// are merged in a binary heap, and each row they propose (a candidate) is
// completed by the checking lists, which skip forward to it inside their
// decoded blocks instead of feeding the heap.
//
// Which lists check. A row reaching the threshold needs S >= T, with T from
// the mode (64-bit, in the units of S):
//   mode 0: T = threshold x D;
//   mode 2 above 5000: T = (2 threshold - 10000) x D, since S / Rw <= 10000;
//   mode 3: T = threshold x D x 10000 / (20000 - threshold), since
//           Rw >= S / 10000 bounds the score by 2 S / (D + S / 10000);
//   mode 1, and mode 2 up to 5000: T = 0.
// Checkers whose weights add up to less than T cannot make a row reach T
// between them, so every such row holds a generating list. The checkers are
// the lists with the most postings per unit of weight, taken while their
// weight stays below T. With required features, a single required list
// generating serves as well (every hit is in it); the cheaper choice wins.
//
// The checkers are consulted heaviest first, and a candidate is dropped as
// soon as the checkers left could not lift it to the threshold or into a
// full top-N heap;
// before the row weight Rw is read (a table-file read), when the score's
// bound without Rw (10000 in mode 1, (10000 + S / D) >> 1 in mode 2,
// 2 S / (D + S / 10000) in mode 3) says the same. The pruning changes no
// result: the tests compare this find with a literal one and a brute-force
// one on random matrices.
#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Database/Matrix/FastTab.h"
#include "Foundation/Database/Matrix/KVTMatrix.h"
#include "Foundation/Database/Matrix/MatrixImp.h"
#include "Foundation/Database/Matrix/TopHits.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

using namespace MatrixFormat;

namespace
{
constexpr uint32_t sn_End = 0xFFFFFFFF;
constexpr uint64_t sn_WeightUnit = CT_KVTMatrix::sn_FullScore;

using f_Statistics = CT_KVTMatrix::st_FindStatistics;

struct st_List
{
  std::unique_ptr<KVTMatrix::ct_FastTab> pco_Tab;
  uint32_t n_Weight = 0;  // width x 10000
  uint32_t n_Row = 0;     // a checker's row: 0 before its first, sn_End after its last
  uint32_t n_Last = 0;    // the last row a generator took
  bool b_Required = false;
};

// The merge heap of the generators: keys row << 32 | list, smallest on top.
class CT_MergeHeap
{
public:
  explicit CT_MergeHeap(size_t n_Room) { m_an_Keys.reserve(n_Room); }
  bool b_Empty() const { return m_an_Keys.empty(); }
  uint64_t n_Top() const { return m_an_Keys.front(); }
  void v_Push(uint64_t n_Key)
  {
    size_t n = m_an_Keys.size();
    m_an_Keys.push_back(n_Key);
    while (n > 0 && m_an_Keys[(n - 1) / 2] > n_Key)
    {
      m_an_Keys[n] = m_an_Keys[(n - 1) / 2];
      n = (n - 1) / 2;
    }
    m_an_Keys[n] = n_Key;
  }
  // Replaces the top by n_Key (one sift instead of a pop and a push).
  void v_ReplaceTop(uint64_t n_Key) { v_SiftDown(n_Key); }
  void v_PopTop()
  {
    const uint64_t n_Last = m_an_Keys.back();
    m_an_Keys.pop_back();
    if (!m_an_Keys.empty())
      v_SiftDown(n_Last);
  }

private:
  void v_SiftDown(uint64_t n_Key)
  {
    const size_t n_Size = m_an_Keys.size();
    size_t n = 0;
    for (;;)
    {
      size_t n_Child = 2 * n + 1;
      if (n_Child >= n_Size)
        break;
      if (n_Child + 1 < n_Size && m_an_Keys[n_Child + 1] < m_an_Keys[n_Child])
        ++n_Child;
      if (m_an_Keys[n_Child] >= n_Key)
        break;
      m_an_Keys[n] = m_an_Keys[n_Child];
      n = n_Child;
    }
    m_an_Keys[n] = n_Key;
  }
  std::vector<uint64_t> m_an_Keys;
};

// The score's bound when Rw is not known yet (Rw >= S / 10000).
uint64_t sn_Bound(unsigned n_Mode, uint64_t n_S, uint64_t n_D)
{
  switch (n_Mode)
  {
  case CT_KVTMatrix::et_ScoreQuery:
    return n_S / n_D;
  case CT_KVTMatrix::et_ScoreRow:
    return sn_WeightUnit;
  case CT_KVTMatrix::et_ScoreMean:
    return (sn_WeightUnit + n_S / n_D) >> 1;
  default:
    return 2 * n_S / (n_D + n_S / sn_WeightUnit);
  }
}

uint64_t sn_Score(unsigned n_Mode, uint64_t n_S, uint64_t n_D, uint64_t n_Rw)
{
  switch (n_Mode)
  {
  case CT_KVTMatrix::et_ScoreQuery:
    return n_S / n_D;
  case CT_KVTMatrix::et_ScoreRow:
    return n_S / n_Rw;
  case CT_KVTMatrix::et_ScoreMean:
    return (n_S / n_Rw + n_S / n_D) >> 1;
  default:
    return 2 * n_S / (n_D + n_Rw);
  }
}

class CT_FastFind
{
public:
  CT_FastFind(CT_MatrixImp& o_Imp, unsigned n_Mode, uint32_t n_Threshold, unsigned n_MaxHits)
      : m_o_Imp(o_Imp), m_o_Data(o_Imp.o_GetDataCache()), m_n_Mode(n_Mode), m_n_Threshold(n_Threshold),
        m_o_Top(n_MaxHits)
  {
  }

  // Reads the query's lists; false when no row can be a hit.
  bool b_SetUp(const uint32_t* pn_Features, const int* pi_Required, unsigned n_Count);
  // Splits the lists into generators and checkers; false when no row can
  // reach the threshold.
  bool b_ChooseGenerators();
  template <bool b_Count>
  void v_Merge(f_Statistics* pso_Statistics);
  uint32_t n_Deliver(uint32_t* pn_Rows, uint32_t* pn_Scores, void* pv_UserRecords, uint32_t* pn_QueryShares)
  {
    return m_o_Top.n_Deliver(m_o_Imp, pn_Rows, pn_Scores, pv_UserRecords, pn_QueryShares);
  }

private:
  template <bool b_Count>
  uint32_t n_NextRow(st_List& so_List, f_Statistics* pso_Statistics);
  template <bool b_Count>
  void v_Advance(st_List& so_List, uint32_t n_Target, f_Statistics* pso_Statistics);
  template <bool b_Count>
  void v_Complete(uint32_t n_Row, uint64_t n_S, unsigned n_Matched, f_Statistics* pso_Statistics);
  // False when a score bounded by n_Bound cannot be a hit.
  bool b_CanEnter(uint64_t n_Bound) const
  {
    return n_Bound >= m_n_Threshold && (!m_o_Top.b_Full() || n_Bound > m_o_Top.n_MinScore());
  }

  CT_MatrixImp& m_o_Imp;
  CT_Cache& m_o_Data;
  unsigned m_n_Mode;
  uint64_t m_n_Threshold;
  CT_TopHits m_o_Top;
  std::vector<st_List> m_aso_Lists;
  std::vector<unsigned> m_an_Generators;
  std::vector<unsigned> m_an_Checkers;     // heaviest first
  std::vector<uint64_t> m_an_RestWeight;   // [n]: the weight of checkers n and after
  uint64_t m_n_D = 0;
  unsigned m_n_Required = 0;
};

bool CT_FastFind::b_SetUp(const uint32_t* pn_Features, const int* pi_Required, unsigned n_Count)
{
  bool b_Possible = true;
  m_aso_Lists.reserve(n_Count);
  for (unsigned n = 0; n < n_Count; ++n)
  {
    const bool b_Required = pi_Required != nullptr && pi_Required[n] != 0;
    m_n_Required += b_Required;
    const uint32_t n_First = m_o_Imp.n_GetListStart(pn_Features[n]);
    if (n_First == 0)
    {
      m_n_D += 5;
      b_Possible &= !b_Required;
      continue;
    }
    st_List so_List;
    so_List.pco_Tab = KVTMatrix::pco_CreateFastTab(m_o_Data, n_First, m_o_Imp.n_GetBlockSpaceStart(),
                                                   m_o_Imp.n_GetSlot(sn_EndSlot));
    const unsigned n_Width = so_List.pco_Tab->n_GetWidth();
    m_n_D += n_Width;
    if (so_List.pco_Tab->n_Remaining() == 0)
    {
      b_Possible &= !b_Required;
      continue;
    }
    so_List.n_Weight = static_cast<uint32_t>(n_Width * sn_WeightUnit);
    so_List.b_Required = b_Required;
    m_aso_Lists.push_back(std::move(so_List));
  }
  return b_Possible && !m_aso_Lists.empty() && m_n_Threshold <= sn_WeightUnit;
}

bool CT_FastFind::b_ChooseGenerators()
{
  uint64_t n_T = 0;
  if (m_n_Mode == CT_KVTMatrix::et_ScoreQuery)
    n_T = m_n_Threshold * m_n_D;
  else if (m_n_Mode == CT_KVTMatrix::et_ScoreMean && m_n_Threshold > sn_WeightUnit / 2)
    n_T = (2 * m_n_Threshold - sn_WeightUnit) * m_n_D;
  else if (m_n_Mode == CT_KVTMatrix::et_ScoreDice)
    n_T = m_n_Threshold * m_n_D * sn_WeightUnit / (2 * sn_WeightUnit - m_n_Threshold);
  uint64_t n_Total = 0;
  for (const st_List& so : m_aso_Lists)
    n_Total += so.n_Weight;
  if (n_T > n_Total)
    return false;

  // Most postings per unit of weight first.
  std::vector<unsigned> an_Order(m_aso_Lists.size());
  std::iota(an_Order.begin(), an_Order.end(), 0u);
  std::stable_sort(an_Order.begin(), an_Order.end(), [&](unsigned a, unsigned b) {
    const st_List& so_A = m_aso_Lists[a];
    const st_List& so_B = m_aso_Lists[b];
    return uint64_t(so_A.pco_Tab->n_Remaining()) * so_B.n_Weight >
           uint64_t(so_B.pco_Tab->n_Remaining()) * so_A.n_Weight;
  });
  std::vector<bool> ab_Checker(m_aso_Lists.size(), false);
  uint64_t n_CheckerWeight = 0;
  uint64_t n_GeneratedPostings = 0;
  for (unsigned n : an_Order)
  {
    if (n_CheckerWeight + m_aso_Lists[n].n_Weight < n_T)
    {
      n_CheckerWeight += m_aso_Lists[n].n_Weight;
      ab_Checker[n] = true;
    }
    else
      n_GeneratedPostings += m_aso_Lists[n].pco_Tab->n_Remaining();
  }
  // The shortest required list alone, when that generates fewer rows.
  unsigned n_Alone = unsigned(m_aso_Lists.size());
  for (unsigned n = 0; n < m_aso_Lists.size(); ++n)
    if (m_aso_Lists[n].b_Required &&
        (n_Alone == m_aso_Lists.size() ||
         m_aso_Lists[n].pco_Tab->n_Remaining() < m_aso_Lists[n_Alone].pco_Tab->n_Remaining()))
      n_Alone = n;
  if (n_Alone < m_aso_Lists.size() && m_aso_Lists[n_Alone].pco_Tab->n_Remaining() < n_GeneratedPostings)
    for (unsigned n = 0; n < m_aso_Lists.size(); ++n)
      ab_Checker[n] = n != n_Alone;

  for (unsigned n = 0; n < m_aso_Lists.size(); ++n)
    (ab_Checker[n] ? m_an_Checkers : m_an_Generators).push_back(n);
  std::stable_sort(m_an_Checkers.begin(), m_an_Checkers.end(),
                   [&](unsigned a, unsigned b) { return m_aso_Lists[a].n_Weight > m_aso_Lists[b].n_Weight; });
  m_an_RestWeight.resize(m_an_Checkers.size());
  uint64_t n_Rest = 0;
  for (size_t n = m_an_Checkers.size(); n-- > 0;)
    m_an_RestWeight[n] = n_Rest += m_aso_Lists[m_an_Checkers[n]].n_Weight;
  return true;
}

template <bool b_Count>
uint32_t CT_FastFind::n_NextRow(st_List& so_List, f_Statistics* pso_Statistics)
{
  KVTMatrix::ct_FastTab& o_Tab = *so_List.pco_Tab;
  uint32_t& n_Remaining = o_Tab.n_Remaining();
  if (n_Remaining == 0)
    return sn_End;
  while (o_Tab.n_Available() == 0)
    if (!o_Tab.b_NextBlock(m_o_Data))
    {
      n_Remaining = 0;
      return sn_End;
    }
  const uint32_t n_Row = *o_Tab.pn_Begin();
  o_Tab.v_Take(1);
  --n_Remaining;
  if constexpr (b_Count)
    ++pso_Statistics->n_Postings;
  if (n_Row <= so_List.n_Last)
    sv_ThrowMatrix(CT_ExcBase::sn_Corrupt);
  so_List.n_Last = n_Row;
  return n_Row;
}

template <bool b_Count>
void CT_FastFind::v_Advance(st_List& so_List, uint32_t n_Target, f_Statistics* pso_Statistics)
{
  if (so_List.n_Row >= n_Target)
    return;
  KVTMatrix::ct_FastTab& o_Tab = *so_List.pco_Tab;
  uint32_t& n_Remaining = o_Tab.n_Remaining();
  for (;;)
  {
    const uint32_t n_Here = std::min(o_Tab.n_Available(), n_Remaining);
    if (n_Here == 0)
    {
      if (n_Remaining == 0 || !o_Tab.b_NextBlock(m_o_Data))
      {
        n_Remaining = 0;
        so_List.n_Row = sn_End;
        return;
      }
      continue;
    }
    const uint32_t* pn_Begin = o_Tab.pn_Begin();
    const uint32_t* pn_End = pn_Begin + n_Here;
    const uint32_t* pn_At = pn_End[-1] < n_Target ? pn_End : std::lower_bound(pn_Begin, pn_End, n_Target);
    uint32_t n_Taken = static_cast<uint32_t>(pn_At - pn_Begin);
    const bool b_Found = pn_At != pn_End;
    if (b_Found)
    {
      so_List.n_Row = *pn_At;
      ++n_Taken;
    }
    o_Tab.v_Take(n_Taken);
    n_Remaining -= n_Taken;
    if constexpr (b_Count)
      pso_Statistics->n_Postings += n_Taken;
    if (b_Found)
      return;
  }
}

template <bool b_Count>
void CT_FastFind::v_Complete(uint32_t n_Row, uint64_t n_S, unsigned n_Matched, f_Statistics* pso_Statistics)
{
  if constexpr (b_Count)
    ++pso_Statistics->n_Candidates;
  // The heaviest checkers first: after each, the candidate is dropped as
  // soon as the ones left could not lift it far enough.
  for (size_t n = 0; n < m_an_Checkers.size(); ++n)
  {
    if (!b_CanEnter(sn_Bound(m_n_Mode, n_S + m_an_RestWeight[n], m_n_D)))
      return;
    st_List& so_Checker = m_aso_Lists[m_an_Checkers[n]];
    v_Advance<b_Count>(so_Checker, n_Row, pso_Statistics);
    if (so_Checker.n_Row == n_Row)
    {
      n_S += so_Checker.n_Weight;
      n_Matched += so_Checker.b_Required;
    }
  }
  if (n_Matched != m_n_Required)
    return;
  uint64_t n_Score;
  if (m_n_Mode == CT_KVTMatrix::et_ScoreQuery)
    n_Score = n_S / m_n_D;
  else
  {
    if (!b_CanEnter(sn_Bound(m_n_Mode, n_S, m_n_D)))
      return;
    uint32_t n_Rw;
    m_o_Imp.o_GetTableCache().v_ReadBytes(n_Row * m_o_Imp.n_GetRowRecordSize(), &n_Rw, 4);
    if constexpr (b_Count)
      ++pso_Statistics->n_RowWeightReads;
    // A row lighter than what it shares exists only in a damaged table file
    // (a zeroed or cut page reads as weight 0): refused, never dropped
    // silently, so the damage shows instead of a missing match.
    if (n_Rw < n_S / sn_WeightUnit)
      sv_ThrowMatrix(CT_ExcBase::sn_Corrupt);
    n_Score = sn_Score(m_n_Mode, n_S, m_n_D, n_Rw);
  }
  if (n_Score < m_n_Threshold)
    return;
  const unsigned n_Operations =
    m_o_Top.n_Offer(static_cast<uint32_t>(n_Score), n_Row, static_cast<uint32_t>(n_S / m_n_D));
  if constexpr (b_Count)
    pso_Statistics->n_HeapOperations += n_Operations;
}

template <bool b_Count>
void CT_FastFind::v_Merge(f_Statistics* pso_Statistics)
{
  CT_MergeHeap o_Heap(m_an_Generators.size());
  for (unsigned n : m_an_Generators)
  {
    const uint32_t n_Row = n_NextRow<b_Count>(m_aso_Lists[n], pso_Statistics);
    if (n_Row != sn_End)
      o_Heap.v_Push(uint64_t(n_Row) << 32 | n);
  }
  if constexpr (b_Count)
    pso_Statistics->n_HeapOperations += m_an_Generators.size();
  const uint32_t n_Rows = m_o_Imp.n_GetRows();
  uint32_t n_Current = sn_End;
  uint64_t n_S = 0;
  unsigned n_Matched = 0;
  while (!o_Heap.b_Empty())
  {
    const uint64_t n_Key = o_Heap.n_Top();
    const uint32_t n_Row = static_cast<uint32_t>(n_Key >> 32);
    st_List& so_List = m_aso_Lists[static_cast<uint32_t>(n_Key)];
    if (n_Row != n_Current)
    {
      if (n_Current != sn_End)
        v_Complete<b_Count>(n_Current, n_S, n_Matched, pso_Statistics);
      // Rows come in ascending order: from here on all lie above the count.
      n_Current = sn_End;
      if (n_Row > n_Rows)
        break;
      n_Current = n_Row;
      n_S = 0;
      n_Matched = 0;
    }
    n_S += so_List.n_Weight;
    n_Matched += so_List.b_Required;
    const uint32_t n_Next = n_NextRow<b_Count>(so_List, pso_Statistics);
    if (n_Next != sn_End)
      o_Heap.v_ReplaceTop(uint64_t(n_Next) << 32 | static_cast<uint32_t>(n_Key));
    else
      o_Heap.v_PopTop();
    if constexpr (b_Count)
      ++pso_Statistics->n_HeapOperations;
  }
  if (n_Current != sn_End)
    v_Complete<b_Count>(n_Current, n_S, n_Matched, pso_Statistics);
}
}  // namespace

uint32_t CT_KVTMatrix::dt_FastFind(const uint32_t* pn_Features, const int* pi_Required, unsigned n_Count,
                                   et_ScoringMode eo_Mode, uint32_t n_Threshold, uint32_t* pn_Rows,
                                   uint32_t* pn_Scores, void* pv_UserRecords, unsigned n_MaxHits,
                                   st_FindStatistics* pso_Statistics, uint32_t* pn_QueryShares) const
{
  CT_MatrixImp& o_Imp = o_Check(et_NeedFind);
  if (eo_Mode > et_ScoreDice)
    sv_ThrowMatrix(CT_ExcBase::sn_BadArgument);
  if (n_MaxHits == 0)
    return 0;
  CT_FastFind o_Find(o_Imp, eo_Mode, n_Threshold, n_MaxHits);
  if (!o_Find.b_SetUp(pn_Features, pi_Required, n_Count) || !o_Find.b_ChooseGenerators())
    return 0;
  if (pso_Statistics != nullptr)
    o_Find.v_Merge<true>(pso_Statistics);
  else
    o_Find.v_Merge<false>(nullptr);
  return o_Find.n_Deliver(pn_Rows, pn_Scores, pv_UserRecords, pn_QueryShares);
}
