// CT_LV_FileCleanup: the batch tool Clean up. It turns translated documents
// into clean target documents: each translated unit loses its source and
// its markers, so that only the translation stays; on the way the TM and
// the document can be brought into line. Documents are written back (mode 2
// of the engine, a backup beside them as "KeepBackup" says).
//
// One unit (source S, target T):
//   - no stored text: left as text; a unit not translated yet: left as it
//     stands (its source stays, nothing counted);
//   - its tokens counted into the document's and the job's totals;
//   - the blank before it set for the target language: added where the
//     settings list it among the add-space languages (or the source is
//     Chinese, Japanese or Korean and the target is not), removed where
//     they list it among the remove-space languages (or the target is one
//     of those and the source is not);
//   - update mode 0: cleaned. Otherwise the TM is searched for S exactly,
//     users' penalties left out. An exact hit whose target equals T, by a
//     user without a penalty, is unchanged: cleaned. A different target, a
//     hit by a machine-translation or alignment user, or no exact hit at
//     all, makes the unit changed:
//       mode 1 (don't clean up): the unit stays, S source-coloured and T
//         fuzzy-coloured, nothing counted;
//       mode 2 (update TM): T (when it has text) is stored in the TM and
//         the unit counted as updated (a TM that may not be written:
//         after an exact hit the unit still counts as updated, nothing
//         stored; without one the document is skipped with 50001);
//       mode 3 (update document): after an exact hit the TM's target
//         replaces T, counted as updated; without one the unit is cleaned.
//   - cleaned or updated: the source and the markers go.
// At the end of a document, with "StripQuelixStyles" set, the program's own
// styles (those whose name begins with "quelix") leave its style sheet.
//
// Reports (docs/batch-reports.md): ";;;Cleaned;;;Updated" and the totals
// table per document and for the job, one CSV row per document.
//
// Errors: the sticky error; a search or a store that fails ends the unit
// with the error pending, which skips the document. The TM's switch that
// leaves out the users' penalties is set only around the search, on every
// way out. Threads: the GUI thread only.
#pragma once

#include "GUI/Batch/Counter.h"
#include "GUI/Batch/FileProcessing.h"

#include "Platform/Basis/Strings/String.h"

#include <string>

// The counts of a Clean up run: the cleaned and updated blocks of the
// document and of the job.
class CT_LV_CleanupCounter : public CT_LV_Counter
{
public:
  void vv_Reset() override
  {
    m_o_FileCleaned.v_Clear();
    m_o_FileUpdated.v_Clear();
    m_o_JobCleaned.v_Clear();
    m_o_JobUpdated.v_Clear();
    CT_LV_Counter::vv_Reset();
  }
  void vv_ResetFile() override
  {
    m_o_FileCleaned.v_Clear();
    m_o_FileUpdated.v_Clear();
    CT_LV_Counter::vv_ResetFile();
  }

  st_LV_Counts m_o_FileCleaned, m_o_FileUpdated;
  st_LV_Counts m_o_JobCleaned, m_o_JobUpdated;
};

// Leaves the TM's user penalties out of its lookups while it lives.
class CT_LV_NoUserPenalties
{
public:
  explicit CT_LV_NoUserPenalties(CT_TranslationMemory* pco_TM);
  ~CT_LV_NoUserPenalties();
  CT_LV_NoUserPenalties(const CT_LV_NoUserPenalties&) = delete;
  CT_LV_NoUserPenalties& operator=(const CT_LV_NoUserPenalties&) = delete;

private:
  CT_TranslationMemory* m_pco_TM;
};

class CT_LV_FileCleanup : public CT_LV_FileProcessing
{
public:
  enum et_Update : unsigned
  {
    es_UpdateNone = 0,      // "D&on't Update"
    es_NoCleanup = 1,       // "Don't Cl&ean Up" a unit that differs from the TM
    es_UpdateTM = 2,        // "&Update TM"
    es_UpdateDocument = 3,  // "Update Docu&ment"
  };

  CT_LV_FileCleanup(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_TMSet* pco_TMSet);
  ~CT_LV_FileCleanup() override;

  // Set before the run; another value is taken as 0.
  void v_SetOptions(unsigned n_Update) { m_n_Update = n_Update <= es_UpdateDocument ? n_Update : es_UpdateNone; }
  et_Blank eo_GetBlankMode() const { return m_eo_Blank; }

  const CT_LV_CleanupCounter* pcco_GetCleanupCounter() const { return &m_o_Counter; }
  std::string o_TotalsTable(bool b_File) const;
  std::string o_CSVFields() const;

protected:
  void vv_ProcessSegment(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target) override;
  void vv_EndText() override;
  void vv_WriteCSVHeader() override;
  void vv_WriteTotals(bool b_File) override;
  // With the TM updated, the units run in store groups of the TM.
  bool vb_StoresInTM() const override { return m_n_Update == es_UpdateTM; }
  st_LV_Counts* vpso_StoredCounts(bool b_Job) override
  {
    return b_Job ? &m_o_Counter.m_o_JobUpdated : &m_o_Counter.m_o_FileUpdated;
  }

private:
  enum et_Outcome
  {
    es_Cleaned,
    es_Updated,
    es_Changed,  // differs from the TM and stays (update mode 1)
  };
  // Compares the unit with the TM and updates TM or document as the mode
  // says; with an error pending the answer does not count.
  et_Outcome eo_Compare(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target);
  // Whether the exact hit's TU was stored by a user the TM charges a
  // penalty (a machine-translation or alignment user).
  bool b_HitByPenalisedUser() const;
  // Removes the source and the markers: the unit becomes its translation.
  void v_Clean(CT_RTF_CoarseSegment* pco_Target);

  CT_LV_CleanupCounter m_o_Counter;
  unsigned m_n_Update = es_UpdateNone;
  et_Blank m_eo_Blank;
  CT_CString m_o_Text;        // the current segment in stored form
  CT_CString m_o_TargetText;  // the document's translation in stored form
};
