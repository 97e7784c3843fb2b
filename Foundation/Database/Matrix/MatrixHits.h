// CT_MatrixHits: a list of search hits of fixed capacity, which exact and
// fuzzy lookups fill and the translation-memory engine merges, sorts and
// cuts; st_MatrixHit: one hit.
//
// Positions count from 1: position n is array slot n - 1. A getter outside
// 1..count (the hits counted) reads 0; a setter, v_SetHits and v_SetCurrent
// outside 1..capacity (0..capacity for the counts) change nothing, so a
// stale position can never reach past the array. The array always has all
// `capacity` slots; slots past the count are zero unless a caller wrote
// them (v_Sort sorts every slot, then n_ComputeHits counts the leading
// nonzero scores).
//
// Costs: v_Sort O(capacity log capacity), v_DeleteHit and n_GetHit
// O(count); the rest O(1). Ownership: the list owns its array and its copy
// of the search text. One thread at a time.
#pragma once

#include "Foundation/Database/DatabaseDLLMain.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>
#include <memory>
#include <vector>

// One hit; the fuzzy index's find fills arrays of them.
struct st_MatrixHit
{
  uint32_t n_Score;      // 0 to 100; exact candidates carry 100
  uint32_t n_Row;        // row of the fuzzy index; 0 for exact candidates
  uint32_t n_Reference;  // the record's id in the TM data file
};
static_assert(sizeof(st_MatrixHit) == 12);

class QLX_DATABASE_API CT_MatrixHits
{
public:
  explicit CT_MatrixHits(unsigned n_Capacity);
  CT_MatrixHits(unsigned n_Capacity, const CT_String* pcco_Search);
  ~CT_MatrixHits();
  CT_MatrixHits(const CT_MatrixHits&) = delete;
  CT_MatrixHits& operator=(const CT_MatrixHits&) = delete;

  // Keeps a copy of the text: a CT_CString when it is one, else a
  // CT_UString; null keeps none.
  void v_SetSearch(const CT_String* pcco_Search);
  const CT_String* pcco_GetSearch() const { return m_pco_Search.get(); }

  // Zeroes every slot, the count and the position.
  void v_Set();
  // Sorts every slot, highest score first and zero scores last; hits of
  // equal score keep their order. The position becomes 0.
  void v_Sort();
  // qsort-style order of v_Sort: 0 for equal scores, -1 when the first
  // goes first (the second's score is 0 or below the first's), else 1.
  static int si_CompareHit(const void* pv_First, const void* pv_Second);
  // Counts the leading slots with a nonzero score; the count becomes that.
  unsigned n_ComputeHits();
  // Removes hit n (1..count): later hits move up, the freed slot is zeroed,
  // the count drops by one and a position past the new count with it.
  void v_DeleteHit(unsigned n);
  // The position of the first hit (1..count) with that reference; 0 when none.
  unsigned n_GetHit(unsigned n_Reference) const;

  // The fields of hit n (all 0 outside 1..count).
  void v_GetAt(unsigned n, unsigned* pn_Reference, unsigned* pn_Row, unsigned* pn_Score) const;
  unsigned n_GetScoreAt(unsigned n) const { return b_Counted(n) ? m_aso_Hits[n - 1].n_Score : 0; }
  unsigned n_GetRowAt(unsigned n) const { return b_Counted(n) ? m_aso_Hits[n - 1].n_Row : 0; }
  unsigned n_GetReferenceAt(unsigned n) const { return b_Counted(n) ? m_aso_Hits[n - 1].n_Reference : 0; }
  // Value first, position second (1..capacity).
  void v_SetScoreAt(unsigned n_Value, unsigned n);
  void v_SetRowAt(unsigned n_Value, unsigned n);
  void v_SetReferenceAt(unsigned n_Value, unsigned n);

  unsigned n_GetHits() const { return m_n_Count; }
  // Sets the count (0..capacity).
  void v_SetHits(unsigned n_Count);
  unsigned n_GetMaxHits() const { return static_cast<unsigned>(m_aso_Hits.size()); }
  unsigned n_GetCurrent() const { return m_n_Current; }
  void v_SetCurrent(unsigned n_Current);
  // Which reading of the data file the references name: the find stamps
  // its list with the set's record generation under its lock
  // (CT_MatrixDatabase::n_GetRecordGeneration), and a record is read by a
  // hit only while the set still has that generation; 0 (a list no find
  // stamped) reads as it stands. v_Set makes it 0.
  uint64_t n_GetGeneration() const { return m_n_Generation; }
  void v_SetGeneration(uint64_t n) { m_n_Generation = n; }
  st_MatrixHit* paso_GetHits() { return m_aso_Hits.data(); }
  const st_MatrixHit* paso_GetHits() const { return m_aso_Hits.data(); }

private:
  bool b_Counted(unsigned n) const { return n >= 1 && n <= m_n_Count; }
  st_MatrixHit* pso_Slot(unsigned n) { return n >= 1 && n <= m_aso_Hits.size() ? &m_aso_Hits[n - 1] : nullptr; }

  std::unique_ptr<CT_String> m_pco_Search;
  std::vector<st_MatrixHit> m_aso_Hits;
  unsigned m_n_Count = 0;
  unsigned m_n_Current = 0;
  uint64_t m_n_Generation = 0;
};
