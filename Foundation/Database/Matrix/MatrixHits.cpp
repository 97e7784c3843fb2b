/*
 * Keeps search hits in an array whose size never changes, with a separate count that says how many
 * leading slots the getters may read. Writing a slot does not move the count, so a caller fills
 * slots, runs v_Sort to push the zero scores to the back, then n_ComputeHits (or v_SetHits) to
 * make the hits readable.
 */
#include "Foundation/Database/Matrix/MatrixHits.h"

#include <algorithm>

CT_MatrixHits::CT_MatrixHits(unsigned n_Capacity) : m_aso_Hits(n_Capacity, st_MatrixHit{0, 0, 0}) {}

CT_MatrixHits::CT_MatrixHits(unsigned n_Capacity, const CT_String* pcco_Search) : CT_MatrixHits(n_Capacity)
{
  v_SetSearch(pcco_Search);
}

CT_MatrixHits::~CT_MatrixHits() = default;

void CT_MatrixHits::v_SetSearch(const CT_String* pcco_Search)
{
  if (pcco_Search == nullptr)
    m_pco_Search.reset();
  else if (const auto* pcco_Narrow = dynamic_cast<const CT_CString*>(pcco_Search))
    m_pco_Search = std::make_unique<CT_CString>(*pcco_Narrow);
  else if (const auto* pcco_Wide = dynamic_cast<const CT_UString*>(pcco_Search))
    m_pco_Search = std::make_unique<CT_UString>(*pcco_Wide);
  else
  {
    auto pco = std::make_unique<CT_UString>();
    pco->vv_Append(*pcco_Search);
    m_pco_Search = std::move(pco);
  }
}

// The search text stays; only the hits and their counters are reset.
void CT_MatrixHits::v_Set()
{
  std::fill(m_aso_Hits.begin(), m_aso_Hits.end(), st_MatrixHit{0, 0, 0});
  m_n_Count = 0;
  m_n_Current = 0;
  m_n_Generation = 0;
}

int CT_MatrixHits::si_CompareHit(const void* pv_First, const void* pv_Second)
{
  const auto* pso_A = static_cast<const st_MatrixHit*>(pv_First);
  const auto* pso_B = static_cast<const st_MatrixHit*>(pv_Second);
  if (pso_A->n_Score == pso_B->n_Score)
    return 0;
  // The scores differ here, so a zero second score means the first is nonzero: 80 against 0 gives
  // -1, 0 against 80 gives 1.
  return pso_B->n_Score == 0 || pso_A->n_Score > pso_B->n_Score ? -1 : 1;
}

void CT_MatrixHits::v_Sort()
{
  std::stable_sort(m_aso_Hits.begin(), m_aso_Hits.end(),
                   [](const st_MatrixHit& a, const st_MatrixHit& b) { return si_CompareHit(&a, &b) < 0; });
  m_n_Current = 0;
}

unsigned CT_MatrixHits::n_ComputeHits()
{
  unsigned n = 0;
  // Stops at the first zero, so unsorted scores 90, 0, 70 count as 1.
  while (n < m_aso_Hits.size() && m_aso_Hits[n].n_Score != 0)
    ++n;
  return m_n_Count = n;
}

void CT_MatrixHits::v_DeleteHit(unsigned n)
{
  if (!b_Counted(n))
    return;
  // Moves every slot up to the capacity, not just the counted ones; the target starts before the
  // source, so the overlapping forward copy is sound.
  std::copy(m_aso_Hits.begin() + n, m_aso_Hits.end(), m_aso_Hits.begin() + (n - 1));
  m_aso_Hits.back() = st_MatrixHit{0, 0, 0};
  --m_n_Count;
  // A position still within the count keeps its number and so may now name the next hit.
  if (m_n_Current > m_n_Count)
    --m_n_Current;
}

unsigned CT_MatrixHits::n_GetHit(unsigned n_Reference) const
{
  for (unsigned n = 1; n <= m_n_Count; ++n)
    if (m_aso_Hits[n - 1].n_Reference == n_Reference)
      return n;
  return 0;
}

void CT_MatrixHits::v_GetAt(unsigned n, unsigned* pn_Reference, unsigned* pn_Row, unsigned* pn_Score) const
{
  *pn_Reference = n_GetReferenceAt(n);
  *pn_Row = n_GetRowAt(n);
  *pn_Score = n_GetScoreAt(n);
}

void CT_MatrixHits::v_SetScoreAt(unsigned n_Value, unsigned n)
{
  if (st_MatrixHit* pso = pso_Slot(n))
    pso->n_Score = n_Value;
}

void CT_MatrixHits::v_SetRowAt(unsigned n_Value, unsigned n)
{
  if (st_MatrixHit* pso = pso_Slot(n))
    pso->n_Row = n_Value;
}

void CT_MatrixHits::v_SetReferenceAt(unsigned n_Value, unsigned n)
{
  if (st_MatrixHit* pso = pso_Slot(n))
    pso->n_Reference = n_Value;
}

void CT_MatrixHits::v_SetHits(unsigned n_Count)
{
  // A count above the capacity is ignored, not clamped.
  if (n_Count <= m_aso_Hits.size())
    m_n_Count = n_Count;
}

void CT_MatrixHits::v_SetCurrent(unsigned n_Current)
{
  // Checked against the capacity, so the position may lie past the count.
  if (n_Current <= m_aso_Hits.size())
    m_n_Current = n_Current;
}
