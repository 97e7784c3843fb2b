// The fast find: the rows that share enough weighted features with a query.
//
// Every query feature with a list contributes its weight w x 10000 (w its
// code width) to the score sum S of the rows in its list. The lists are read
// in row order through the block decoders, a window of rows at a time: the
// generating lists count their units (w) into the window's counters and
// mark their rows as candidates; the checking lists add their units to the
// rows already marked and to no other. The marked rows are then completed
// in ascending order. A window starts at the lowest row a generator has
// left, so windows without a generated row are never visited, and no list
// is read past the last generated row.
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
// A candidate is dropped without reading its row weight Rw (a table-file
// read) when the score's bound without Rw (S / D in mode 0, 10000 in mode
// 1, (10000 + S / D) >> 1 in mode 2, 2 S / (D + S / 10000) in mode 3)
// cannot reach the threshold or enter a full top-N heap. Every S is a whole
// number of units (10000), and the bound grows with that number in every
// mode; so the least number of units that can still enter (the need) is
// worked out once, and again whenever the full top-N heap's lowest score
// rises, and the test is one comparison. The pruning changes no result: the
// tests compare this find with a literal one and a brute-force one on
// random matrices.
//
// Several asks of one query (modes, thresholds, counts) share one pass: the
// lists are split for the ask with the lowest T, so every row that can reach
// any ask's threshold holds a generating list; each ask keeps its own top-N
// heap and need, a row is completed when it can enter one of them, and it is
// offered to each ask whose need it meets, in row order as alone. So every
// ask gets exactly what it finds alone.
#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Database/Matrix/FastTab.h"
#include "Foundation/Database/Matrix/FindScratch.h"
#include "Foundation/Database/Matrix/KVTMatrix.h"
#include "Foundation/Database/Matrix/MatrixImp.h"
#include "Foundation/Database/Matrix/TopHits.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

using namespace MatrixFormat;

namespace
{
constexpr uint32_t sn_End = 0xFFFFFFFF;
constexpr uint64_t sn_WeightUnit = CT_KVTMatrix::sn_FullScore;

using f_Statistics = CT_KVTMatrix::st_FindStatistics;

using st_List = KVTMatrix::st_FindList;
using st_Scoring = KVTMatrix::st_FindScoring;

constexpr uint32_t sn_WindowRows = KVTMatrix::st_FindScratch::sn_WindowRows;
constexpr uint32_t sn_WindowWords = KVTMatrix::st_FindScratch::sn_WindowWords;
// How many rows ahead a row weight is asked for (CT_Cache::v_Prefetch):
// the reads of a window's candidates are scattered over the table file, and
// each would otherwise wait on memory alone.
constexpr size_t sn_WeightsAhead = 8;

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

// The T of a mode and threshold (see above): rows below it never reach the
// threshold.
uint64_t sn_Least(unsigned n_Mode, uint64_t n_Threshold, uint64_t n_D)
{
  if (n_Mode == CT_KVTMatrix::et_ScoreQuery)
    return n_Threshold * n_D;
  if (n_Mode == CT_KVTMatrix::et_ScoreMean && n_Threshold > sn_WeightUnit / 2)
    return (2 * n_Threshold - sn_WeightUnit) * n_D;
  if (n_Mode == CT_KVTMatrix::et_ScoreDice)
    return n_Threshold * n_D * sn_WeightUnit / (2 * sn_WeightUnit - n_Threshold);
  return 0;
}

class CT_FastFind
{
public:
  // Asks with no room or a threshold above the full score find nothing and
  // take no part. The find works in the matrix's scratch (FindScratch.h).
  CT_FastFind(CT_MatrixImp& o_Imp, CT_KVTMatrix::st_FastAsk* paso_Asks, unsigned n_Asks)
    : m_o_Imp(o_Imp), m_o_Data(o_Imp.o_GetDataCache()), m_so(o_Imp.o_GetFindScratch())
  {
    // Emptied at every find's end; again here, should the last one have
    // failed before it began. The heaps first: the scorings refer to them.
    m_so.v_Finish();
    if (m_so.ao_Tops.size() < n_Asks)
      m_so.ao_Tops.resize(n_Asks);
    m_aso_Scorings.reserve(n_Asks);
    for (unsigned n = 0; n < n_Asks; ++n)
    {
      paso_Asks[n].n_Found = 0;
      m_b_Room |= paso_Asks[n].n_MaxHits != 0;
      if (paso_Asks[n].n_MaxHits != 0 && paso_Asks[n].n_Threshold <= sn_WeightUnit)
        m_aso_Scorings.emplace_back(paso_Asks[n], m_so.ao_Tops[n]);
    }
  }
  ~CT_FastFind() { m_so.v_Finish(); }
  CT_FastFind(const CT_FastFind&) = delete;
  CT_FastFind& operator=(const CT_FastFind&) = delete;

  // False when no ask has room for a hit: nothing is to be read.
  bool b_HasRoom() const { return m_b_Room; }

  // Reads the query's lists; false when no row can be a hit.
  bool b_SetUp(const uint32_t* pn_Features, const int* pi_Required, unsigned n_Count);
  // Splits the lists into generators and checkers; false when no row can
  // reach the threshold.
  bool b_ChooseGenerators();
  template <bool b_Count>
  void v_Merge(f_Statistics* pso_Statistics);
  // Writes every ask's hits and count.
  void v_Deliver()
  {
    for (st_Scoring& so : m_aso_Scorings)
    {
      CT_KVTMatrix::st_FastAsk& so_Ask = *so.pso_Ask;
      so_Ask.n_Found =
        so.o_Top.n_Deliver(m_o_Imp, so_Ask.pn_Rows, so_Ask.pn_Scores, so_Ask.pv_UserRecords, so_Ask.pn_QueryShares);
    }
  }

private:
  // The lowest row the list has left (sn_End when none).
  uint32_t n_Peek(st_List& so_List);
  // Takes the list's rows below n_Stop: those from n_Base on add the list's
  // units to their counters (a checker's only to marked rows), a
  // generator's are marked.
  template <bool b_Generator, bool b_Count>
  void v_Gather(st_List& so_List, uint32_t n_Base, uint32_t n_Stop, f_Statistics* pso_Statistics);
  // Counts the rows [pn, pn_End) of one list, in the window [n_Base,
  // n_Stop) when they are in order, as v_Gather says; returns the last.
  // Rows out of order, or so out of order that one leaves the window, give
  // 32002 before anything is counted for them.
  template <bool b_Generator, bool b_Required>
  uint32_t n_Count(const uint32_t* pn, const uint32_t* pn_End, uint32_t n_Last, uint32_t n_Units, uint32_t n_Base,
                   uint32_t n_Stop);
  // Scores a row holding n_K units of shared weight (and every required
  // list) for each ask it can still enter.
  template <bool b_Count>
  void v_Complete(uint32_t n_Row, uint64_t n_K, f_Statistics* pso_Statistics);
  // Completes the window's marked rows (their counters back to 0).
  template <bool b_Count>
  void v_CompleteWindow(uint32_t n_Base, f_Statistics* pso_Statistics);
  // False when a score bounded by n_Bound cannot be a hit of the ask.
  static bool sb_CanEnter(const st_Scoring& so, uint64_t n_Bound)
  {
    return n_Bound >= so.n_Threshold && (!so.o_Top.b_Full() || n_Bound > so.o_Top.n_MinScore());
  }
  // Sets the ask's need: the fewest units of shared weight whose bound can
  // enter (m_n_Units + 1 when none can).
  void v_UpdateNeed(st_Scoring& so) const;
  // Sets m_n_Need: the least need of the asks.
  void v_UpdateLeastNeed();

  CT_MatrixImp& m_o_Imp;
  CT_Cache& m_o_Data;
  KVTMatrix::st_FindScratch& m_so;
  std::vector<st_Scoring>& m_aso_Scorings = m_so.aso_Scorings;
  bool m_b_Room = false;
  std::vector<st_List>& m_aso_Lists = m_so.aso_Lists;
  std::vector<unsigned>& m_an_Generators = m_so.an_Generators;
  std::vector<unsigned>& m_an_Checkers = m_so.an_Checkers;
  std::vector<uint32_t>& m_an_Units = m_so.an_Units;
  std::vector<uint32_t>& m_an_Matched = m_so.an_Matched;
  std::vector<uint64_t>& m_an_Marked = m_so.an_Marked;
  std::vector<std::pair<uint32_t, uint32_t>>& m_aso_Ready = m_so.aso_Ready;
  bool m_b_NeedsWeights = false;  // an ask scores by the row weight
  uint64_t m_n_D = 0;
  uint64_t m_n_Units = 0;  // the weight of all lists, in units
  uint64_t m_n_Need = 0;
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
    so_List.pco_Tab =
      KVTMatrix::pco_CreateFastTab(m_o_Data, n_First, m_o_Imp.n_GetBlockSpaceStart(), m_o_Imp.n_GetSlot(sn_EndSlot));
    const unsigned n_Width = so_List.pco_Tab->n_GetWidth();
    m_n_D += n_Width;
    if (so_List.pco_Tab->n_Remaining() == 0)
    {
      b_Possible &= !b_Required;
      continue;
    }
    so_List.n_Weight = static_cast<uint32_t>(n_Width * sn_WeightUnit);
    so_List.n_Units = n_Width;
    so_List.b_Required = b_Required;
    m_n_Units += n_Width;
    m_aso_Lists.push_back(std::move(so_List));
  }
  return b_Possible && !m_aso_Lists.empty() && !m_aso_Scorings.empty();
}

bool CT_FastFind::b_ChooseGenerators()
{
  // The loosest ask decides: its generators cover every other ask's rows.
  uint64_t n_T = UINT64_MAX;
  for (const st_Scoring& so : m_aso_Scorings)
    n_T = std::min(n_T, sn_Least(so.n_Mode, so.n_Threshold, m_n_D));
  uint64_t n_Total = 0;
  for (const st_List& so : m_aso_Lists)
    n_Total += so.n_Weight;
  if (n_T > n_Total)
    return false;

  // Most postings per unit of weight first.
  std::vector<unsigned>& an_Order = m_so.an_Order;
  an_Order.resize(m_aso_Lists.size());
  std::iota(an_Order.begin(), an_Order.end(), 0u);
  std::stable_sort(an_Order.begin(), an_Order.end(), [&](unsigned a, unsigned b) {
    const st_List& so_A = m_aso_Lists[a];
    const st_List& so_B = m_aso_Lists[b];
    return uint64_t(so_A.pco_Tab->n_Remaining()) * so_B.n_Weight >
           uint64_t(so_B.pco_Tab->n_Remaining()) * so_A.n_Weight;
  });
  std::vector<bool>& ab_Checker = m_so.ab_Checker;
  ab_Checker.assign(m_aso_Lists.size(), false);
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
    if (m_aso_Lists[n].b_Required && (n_Alone == m_aso_Lists.size() || m_aso_Lists[n].pco_Tab->n_Remaining() <
                                                                         m_aso_Lists[n_Alone].pco_Tab->n_Remaining()))
      n_Alone = n;
  if (n_Alone < m_aso_Lists.size() && m_aso_Lists[n_Alone].pco_Tab->n_Remaining() < n_GeneratedPostings)
    for (unsigned n = 0; n < m_aso_Lists.size(); ++n)
      ab_Checker[n] = n != n_Alone;

  for (unsigned n = 0; n < m_aso_Lists.size(); ++n)
    (ab_Checker[n] ? m_an_Checkers : m_an_Generators).push_back(n);
  for (st_Scoring& so : m_aso_Scorings)
    v_UpdateNeed(so);
  v_UpdateLeastNeed();
  return true;
}

void CT_FastFind::v_UpdateNeed(st_Scoring& so) const
{
  // The least k in [0, units + 1) whose bound enters; the bound grows with k.
  uint64_t n_Low = 0, n_High = m_n_Units + 1;
  while (n_Low < n_High)
  {
    const uint64_t n_Middle = (n_Low + n_High) / 2;
    if (sb_CanEnter(so, sn_Bound(so.n_Mode, n_Middle * sn_WeightUnit, m_n_D)))
      n_High = n_Middle;
    else
      n_Low = n_Middle + 1;
  }
  so.n_Need = n_Low;
}

void CT_FastFind::v_UpdateLeastNeed()
{
  m_n_Need = m_n_Units + 1;
  for (const st_Scoring& so : m_aso_Scorings)
    m_n_Need = std::min(m_n_Need, so.n_Need);
}

uint32_t CT_FastFind::n_Peek(st_List& so_List)
{
  KVTMatrix::ct_FastTab& o_Tab = *so_List.pco_Tab;
  uint32_t& n_Remaining = o_Tab.n_Remaining();
  while (n_Remaining != 0 && o_Tab.n_Available() == 0)
    if (!o_Tab.b_NextBlock(m_o_Data))
      n_Remaining = 0;
  return n_Remaining != 0 ? *o_Tab.pn_Begin() : sn_End;
}

template <bool b_Generator, bool b_Count>
void CT_FastFind::v_Gather(st_List& so_List, uint32_t n_Base, uint32_t n_Stop, f_Statistics* pso_Statistics)
{
  KVTMatrix::ct_FastTab& o_Tab = *so_List.pco_Tab;
  uint32_t& n_Remaining = o_Tab.n_Remaining();
  uint32_t n_Last = so_List.n_Last;
  for (;;)
  {
    const uint32_t n_Here = std::min(o_Tab.n_Available(), n_Remaining);
    if (n_Here == 0)
    {
      if (n_Remaining == 0 || !o_Tab.b_NextBlock(m_o_Data))
      {
        n_Remaining = 0;
        break;
      }
      continue;
    }
    const uint32_t* const pn_Begin = o_Tab.pn_Begin();
    const uint32_t* const pn_End = pn_Begin + n_Here;
    // The block's rows below the window's end. A damaged list out of order
    // is caught as its rows are taken, in this window or a later one.
    const uint32_t* const pn_Cut = pn_End[-1] < n_Stop ? pn_End : std::lower_bound(pn_Begin, pn_End, n_Stop);
    const uint32_t* pn = pn_Begin;
    // Only a checker has rows below the window (a generator's lowest set it).
    if constexpr (!b_Generator)
      for (; pn != pn_Cut && *pn < n_Base; ++pn)
      {
        if (*pn <= n_Last)
          sv_ThrowMatrix(CT_ExcBase::sn_Corrupt);
        n_Last = *pn;
      }
    if (so_List.b_Required)
      n_Last = n_Count<b_Generator, true>(pn, pn_Cut, n_Last, so_List.n_Units, n_Base, n_Stop);
    else
      n_Last = n_Count<b_Generator, false>(pn, pn_Cut, n_Last, so_List.n_Units, n_Base, n_Stop);
    const uint32_t n_Taken = static_cast<uint32_t>(pn_Cut - pn_Begin);
    o_Tab.v_Take(n_Taken);
    n_Remaining -= n_Taken;
    if constexpr (b_Count)
      pso_Statistics->n_Postings += n_Taken;
    if (pn_Cut != pn_End)
      break;
  }
  so_List.n_Last = n_Last;
}

template <bool b_Generator, bool b_Required>
uint32_t CT_FastFind::n_Count(const uint32_t* pn, const uint32_t* pn_End, uint32_t n_Last, uint32_t n_Units,
                              uint32_t n_Base, uint32_t n_Stop)
{
  uint32_t* const pn_Units = m_an_Units.data();
  uint32_t* const pn_Matched = m_an_Matched.data();
  uint64_t* const pn_Marked = m_an_Marked.data();
  for (; pn != pn_End; ++pn)
  {
    const uint32_t n_Row = *pn;
    const uint32_t n_At = n_Row - n_Base;
    if (n_Row <= n_Last || n_At >= n_Stop - n_Base)
      sv_ThrowMatrix(CT_ExcBase::sn_Corrupt);
    n_Last = n_Row;
    uint32_t n_Counts = 1;
    if constexpr (b_Generator)
      pn_Marked[n_At / 64] |= uint64_t(1) << (n_At % 64);
    else
      n_Counts = static_cast<uint32_t>(pn_Marked[n_At / 64] >> (n_At % 64)) & 1;
    pn_Units[n_At] += n_Units & (0u - n_Counts);
    if constexpr (b_Required)
      pn_Matched[n_At] += n_Counts;
  }
  return n_Last;
}

template <bool b_Count>
void CT_FastFind::v_CompleteWindow(uint32_t n_Base, f_Statistics* pso_Statistics)
{
  m_aso_Ready.clear();
  for (uint32_t n_Word = 0; n_Word < sn_WindowWords; ++n_Word)
  {
    for (uint64_t n_Bits = m_an_Marked[n_Word]; n_Bits != 0; n_Bits &= n_Bits - 1)
    {
      const uint32_t n_At = n_Word * 64 + static_cast<uint32_t>(std::countr_zero(n_Bits));
      const unsigned n_Matched = m_n_Required != 0 ? std::exchange(m_an_Matched[n_At], 0) : 0;
      const uint32_t n_K = std::exchange(m_an_Units[n_At], 0);
      if constexpr (b_Count)
        ++pso_Statistics->n_Candidates;
      if (n_K >= m_n_Need && n_Matched == m_n_Required)
        m_aso_Ready.emplace_back(n_Base + n_At, n_K);
    }
    m_an_Marked[n_Word] = 0;
  }
  // The need only rises while the rows are scored: a row taken here that
  // no longer meets it is passed over by v_Complete.
  const size_t n_Ready = m_aso_Ready.size();
  if (m_b_NeedsWeights)
    for (size_t n = 0; n < std::min(n_Ready, sn_WeightsAhead); ++n)
      m_o_Imp.v_PrefetchRow(m_aso_Ready[n].first);
  for (size_t n = 0; n < n_Ready; ++n)
  {
    if (m_b_NeedsWeights && n + sn_WeightsAhead < n_Ready)
      m_o_Imp.v_PrefetchRow(m_aso_Ready[n + sn_WeightsAhead].first);
    v_Complete<b_Count>(m_aso_Ready[n].first, m_aso_Ready[n].second, pso_Statistics);
  }
}

template <bool b_Count>
void CT_FastFind::v_Complete(uint32_t n_Row, uint64_t n_K, f_Statistics* pso_Statistics)
{
  if (n_K < m_n_Need)
    return;
  const uint64_t n_S = n_K * sn_WeightUnit;
  const uint64_t n_Share = n_S / m_n_D;
  uint32_t n_Rw = 0;  // read once, when an ask needs it
  bool b_HaveRw = false;
  bool b_Raised = false;
  for (st_Scoring& so : m_aso_Scorings)
  {
    if (n_K < so.n_Need)
      continue;
    uint64_t n_Score = n_Share;
    if (so.n_Mode != CT_KVTMatrix::et_ScoreQuery)
    {
      if (!b_HaveRw)
      {
        b_HaveRw = true;
        n_Rw = m_o_Imp.n_ReadWeightSum(n_Row);
        if constexpr (b_Count)
          ++pso_Statistics->n_RowWeightReads;
        // A row lighter than what it shares exists only in a damaged table
        // file (a zeroed or cut page reads as weight 0): refused, never
        // dropped silently, so the damage shows instead of a missing match.
        if (n_Rw < n_K)
          sv_ThrowMatrix(CT_ExcBase::sn_Corrupt);
      }
      n_Score = sn_Score(so.n_Mode, n_S, m_n_D, n_Rw);
    }
    if (n_Score < so.n_Threshold)
      continue;
    const unsigned n_Operations =
      so.o_Top.n_Offer(static_cast<uint32_t>(n_Score), n_Row, static_cast<uint32_t>(n_Share));
    if (n_Operations != 0 && so.o_Top.b_Full())
    {
      v_UpdateNeed(so);
      b_Raised = true;
    }
    if constexpr (b_Count)
      pso_Statistics->n_HeapOperations += n_Operations;
  }
  if (b_Raised)
    v_UpdateLeastNeed();
}

template <bool b_Count>
void CT_FastFind::v_Merge(f_Statistics* pso_Statistics)
{
  m_so.v_Begin(m_n_Required != 0);
  m_b_NeedsWeights = std::any_of(m_aso_Scorings.begin(), m_aso_Scorings.end(),
                                 [](const st_Scoring& so) { return so.n_Mode != CT_KVTMatrix::et_ScoreQuery; });
  const uint32_t n_Rows = m_o_Imp.n_GetRows();
  for (;;)
  {
    uint32_t n_First = sn_End;
    for (unsigned n : m_an_Generators)
      n_First = std::min(n_First, n_Peek(m_aso_Lists[n]));
    // Rows above the row count are never hits. Every window so far has
    // been completed, its counters cleared.
    if (n_First == sn_End || n_First > n_Rows || m_n_Need > m_n_Units)
    {
      m_so.v_EndClean();
      return;
    }
    const uint32_t n_Base = n_First - n_First % sn_WindowRows;
    const uint32_t n_Stop =
      static_cast<uint32_t>(std::min<uint64_t>(uint64_t(n_Base) + sn_WindowRows, uint64_t(n_Rows) + 1));
    for (unsigned n : m_an_Generators)
      v_Gather<true, b_Count>(m_aso_Lists[n], n_Base, n_Stop, pso_Statistics);
    for (unsigned n : m_an_Checkers)
      v_Gather<false, b_Count>(m_aso_Lists[n], n_Base, n_Stop, pso_Statistics);
    v_CompleteWindow<b_Count>(n_Base, pso_Statistics);
  }
}
}  // namespace

uint32_t CT_KVTMatrix::dt_FastFind(const uint32_t* pn_Features, const int* pi_Required, unsigned n_Count,
                                   et_ScoringMode eo_Mode, uint32_t n_Threshold, uint32_t* pn_Rows, uint32_t* pn_Scores,
                                   void* pv_UserRecords, unsigned n_MaxHits, st_FindStatistics* pso_Statistics,
                                   uint32_t* pn_QueryShares) const
{
  st_FastAsk so_Ask{eo_Mode, n_Threshold, n_MaxHits, pn_Rows, pn_Scores, pv_UserRecords, pn_QueryShares, 0};
  dt_FastFindEach(pn_Features, pi_Required, n_Count, &so_Ask, 1, pso_Statistics);
  return so_Ask.n_Found;
}

void CT_KVTMatrix::dt_FastFindEach(const uint32_t* pn_Features, const int* pi_Required, unsigned n_Count,
                                   st_FastAsk* paso_Asks, unsigned n_Asks, st_FindStatistics* pso_Statistics) const
{
  CT_MatrixImp& o_Imp = o_Check(et_NeedFind);
  for (unsigned n = 0; n < n_Asks; ++n)
  {
    paso_Asks[n].n_Found = 0;
    if (paso_Asks[n].eo_Mode > et_ScoreDice)
      sv_ThrowMatrix(CT_ExcBase::sn_BadArgument);
  }
  CT_FastFind o_Find(o_Imp, paso_Asks, n_Asks);
  if (!o_Find.b_HasRoom() || !o_Find.b_SetUp(pn_Features, pi_Required, n_Count) || !o_Find.b_ChooseGenerators())
    return;
  if (pso_Statistics != nullptr)
    o_Find.v_Merge<true>(pso_Statistics);
  else
    o_Find.v_Merge<false>(nullptr);
  o_Find.v_Deliver();
}
