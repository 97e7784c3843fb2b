// The counts of a batch run.
//
// st_LV_Counts: sixteen counts of one segment, one document, one job or one
// match band, in this order: paragraphs, segments, words, characters,
// sub-segments, placeables, popup and jump groups, fields, tags, numbers,
// acronyms, dates, times, measures, PN tokens, user-class tokens.
// CT_LV_Counter: the sizes and positions of a run (64-bit: a document or a
// job may be larger than 4 GB / 100, which a 32-bit percentage product
// cannot hold) and the counts of the current document and of the job. A
// tool derives its own counter, clears its own blocks in vv_Reset and
// vv_ResetFile and then calls the base's.
#pragma once

#include <array>
#include <cstdint>

struct st_LV_Counts
{
  enum et_Count : unsigned
  {
    es_Paragraphs,
    es_Segments,
    es_Words,
    es_Characters,
    es_SubSegments,
    es_Placeables,
    es_PopupJumps,
    es_Fields,
    es_Tags,
    es_Numbers,
    es_Acronyms,
    es_Dates,
    es_Times,
    es_Measures,
    es_PNTokens,
    es_UserClassTokens,
    es_CountOfCounts
  };

  void v_Add(const st_LV_Counts& o_Other)
  {
    for (unsigned n = 0; n < es_CountOfCounts; ++n)
      an_Counts[n] += o_Other.an_Counts[n];
  }
  void v_Clear() { an_Counts.fill(0); }

  std::array<uint32_t, es_CountOfCounts> an_Counts{};
};

class CT_LV_Counter
{
public:
  CT_LV_Counter() = default;
  virtual ~CT_LV_Counter() = default;
  CT_LV_Counter(const CT_LV_Counter&) = delete;
  CT_LV_Counter& operator=(const CT_LV_Counter&) = delete;

  // Every count of the run to 0.
  virtual void vv_Reset()
  {
    m_n_FileSize = m_n_JobSize = m_n_FilePosition = m_n_JobPosition = 0;
    m_o_File.v_Clear();
    m_o_Job.v_Clear();
  }
  // The current document's block to 0.
  virtual void vv_ResetFile() { m_o_File.v_Clear(); }

  uint64_t m_n_FileSize = 0;      // the document being processed (its working RTF file)
  uint64_t m_n_JobSize = 0;       // every document of the run, sub-documents added when met
  uint64_t m_n_FilePosition = 0;  // bytes of the current document done
  uint64_t m_n_JobPosition = 0;   // bytes of the run done
  st_LV_Counts m_o_File;
  st_LV_Counts m_o_Job;
};
