// CT_LV_AnalyzeCounter: the counts of an analysis run. Besides the base's
// document and job blocks it keeps one block per match band for the
// current document and one per band for the job, in band order:
//
//   band  report name     a segment falls into it when
//   0     Repetitions     met before in this run, its best value then below 100
//   1     100% Matches    best value 100, or met before with 100 or more
//   2     95% - 99%       best value 95..99
//   3     85% - 94%       85..94
//   4     75% - 84%       75..84
//   5     50% - 74%       50..74
//   6     No Match        below 50, or nothing found
//
// Every segment counted lands in exactly one band, so per document and for
// the job the seven band blocks add up to the total block (paragraphs
// apart, which only the totals count). One thread at a time.
#pragma once

#include "GUI/Batch/Counter.h"

#include <array>

class CT_LV_AnalyzeCounter : public CT_LV_Counter
{
public:
  enum et_Band : unsigned
  {
    es_Repetitions,
    es_Exact,
    es_Band95,
    es_Band85,
    es_Band75,
    es_Band50,
    es_NoMatch,
    es_BandCount
  };

  // The band of a best value found in the TM (not a repetition).
  static constexpr et_Band seo_BandOf(unsigned n_Value)
  {
    return n_Value >= 100  ? es_Exact
           : n_Value >= 95 ? es_Band95
           : n_Value >= 85 ? es_Band85
           : n_Value >= 75 ? es_Band75
           : n_Value >= 50 ? es_Band50
                           : es_NoMatch;
  }

  void vv_Reset() override
  {
    for (st_LV_Counts& rso : m_aso_FileBands)
      rso.v_Clear();
    for (st_LV_Counts& rso : m_aso_JobBands)
      rso.v_Clear();
    CT_LV_Counter::vv_Reset();
  }
  void vv_ResetFile() override
  {
    for (st_LV_Counts& rso : m_aso_FileBands)
      rso.v_Clear();
    CT_LV_Counter::vv_ResetFile();
  }

  // One segment's block into its band of the document and of the job.
  void v_AddToBand(et_Band eo_Band, const st_LV_Counts& rso_Segment)
  {
    m_aso_FileBands[eo_Band].v_Add(rso_Segment);
    m_aso_JobBands[eo_Band].v_Add(rso_Segment);
  }

  std::array<st_LV_Counts, es_BandCount> m_aso_FileBands{};
  std::array<st_LV_Counts, es_BandCount> m_aso_JobBands{};
};
