// CT_LV_FileAnalyze: the batch tool Analyse. It tells, before a job is
// translated, how much of its documents the job's TM already covers: every
// source segment is looked up, first among the segments already met in
// this run (repetitions), then in the TM, and its words, characters and
// placeables go into one of seven match bands (AnalyzeCounter.h). Per
// document and for the job the text log gets a table of the bands and the
// CSV report one row per document (docs/batch-reports.md gives both
// layouts). No document is written (mode 0 of the engine).
//
// The analysis TM: a TM of the job's own, "$QLX<8 hex digits>.TMQ" in the
// folder of the job's TM, made with a copy of its setup. It holds
//   - each segment not found at 100: source the segment, target "n/a",
//     field 1024 the best value found (0 for nothing), usage count the
//     times the segment occurred;
//   - each TU of the job's TM that was a segment's best hit: a copy of it,
//     field 1024 = 200, usage count 1.
// It serves the repetition test and, after a run, the frequent-phrase and
// unknown-phrase exports and the project TM (the TUs of the job's TM the
// documents need, each once). It lives from v_PrepareAnalysisTM to the next
// preparation that does not keep it, or to the job's destruction, which
// deletes its files (also when the run ended through an error). The job's
// TM is only read.
//
// A previous analysis: a second batch of documents counted against the
// first, whose segments will have been translated by then. Every segment
// the analysis TM held before the run counts as a 100% match; a new one is
// looked up in the job's TM as in a fresh run (and its repetitions count as
// repetitions). A kept analysis TM (v_SetAnalysisTMName: a named one, which
// the job neither deletes nor replaces when asked to use it again) lets a
// later job, in another process, do the same.
//
// Errors: the sticky error. A lookup or write that fails ends the segment
// with the error pending, which skips the document (the engine's rule);
// only a segment that gives the fuzzy index no features (32013) is counted
// without entering the analysis TM. The exports and the project TM hold
// their error, write its message to the text log and speak it
// (sn_NotifyError). Every output is looked at before anything is written
// (b_MayWrite): a refused one writes nothing, the log included, and is
// reported as a failed export is. A named analysis TM and the project TM
// replace an existing TM only after v_SetReplaceTM(true). Threads: the
// GUI thread only.
#pragma once

#include "GUI/Batch/AnalyzeCounter.h"
#include "GUI/Batch/FileProcessing.h"

#include "Foundation/Database/Matrix/MatrixHits.h"
#include "Platform/Basis/Strings/String.h"

#include <memory>
#include <string>
#include <string_view>

class CT_TUMatch;
class CT_TURecord;
struct st_LV_Counts;

class CT_LV_FileAnalyze : public CT_LV_FileProcessing
{
public:
  // The value of field 1024 that marks a copy of a TU of the job's TM.
  static constexpr unsigned sn_CopiedTU = 200;
  // The hits a lookup keeps.
  static constexpr unsigned sn_Hits = 10;

  CT_LV_FileAnalyze(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_TMSet* pco_TMSet);
  // Deletes the analysis TM's files unless it is a named one (kept).
  ~CT_LV_FileAnalyze() override;

  // Names the analysis TM (a path; empty: a temporary one beside the job's
  // TM, deleted with the job). A named analysis TM is kept after the job.
  void v_SetAnalysisTMName(const CT_UString& o_Path) { m_o_AnalysisName = o_Path; }
  // Readies the analysis TM for the next run (v_ProcessFiles does it itself
  // when nobody did). With b_UsePrevious and an analysis TM from an earlier
  // run (of this job, or the named one on disk) that TM is kept, its
  // segments counting as 100% matches; else a new one is made (the old
  // one's files deleted); a kept one of another source language than the
  // job's TM is refused (the job's TM may have changed since, or the named
  // one be another TM's). The listener (may be null) and the job hear the
  // analysis TM. On an error no analysis TM is left.
  void v_PrepareAnalysisTM(CT_Forum* pco_Listener, bool b_UsePrevious);
  // The analysis TM's TUs that occurred at least n_Minimum times (usage
  // count above n_Minimum - 1), into the file in the exchange format.
  void v_ExportFrequentPhrases(unsigned n_Minimum, const CT_String& o_File, int i_Format);
  // The analysis TM's TUs whose best value was at most n_Maximum (field 1024
  // below n_Maximum + 1): the segments nothing good was found for.
  void v_ExportUnknownPhrases(unsigned n_Maximum, const CT_String& o_File, int i_Format);
  // A new TM in the file with a copy of the job TM's setup that holds
  // exactly the TUs of the job's TM that were a segment's best hit, each
  // once, as they are stored (targets, users, dates, attributes).
  void v_CreateProjectTM(CT_Forum* pco_Listener, const CT_String& o_File);

  CT_LV_AnalyzeCounter* pco_GetAnalyzeCounter() { return &m_o_Counter; }
  const CT_LV_AnalyzeCounter* pco_GetAnalyzeCounter() const { return &m_o_Counter; }
  CT_TranslationMemory* pco_GetAnalysisTM() const { return m_po_AnalysisTM.get(); }

  // The job's totals table (b_File: the current document's) as the text log
  // gets it, and the document's CSV fields; for the reports and their tests.
  std::string o_TotalsTable(bool b_File) const;
  std::string o_CSVFields() const;

protected:
  void vv_ProcessSegment(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target) override;
  void vv_BeginJob() override;
  void vv_EndJob() override;
  // The job's TM is only read: the documents are mapped onto the analysis
  // TM (made with the job TM's tables, so the numbers the job TM gives stay
  // the same), whose TUs, exports and project TM then name the fonts and
  // character styles their texts use.
  CT_TranslationMemory* vpco_MappingTM() const override
  {
    return m_po_AnalysisTM ? m_po_AnalysisTM.get() : CT_LV_FileProcessing::vpco_MappingTM();
  }
  void vv_WriteCSVHeader() override;
  void vv_WriteTotals(bool b_File) override;
  // 5004 (a reorganisation done: the project TM's TUs) and 5010 (an export
  // done) go to the text log.
  void vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override;

private:
  // The repetition test; true with *peo_Band set when the segment was met
  // before in this run (or, with a previous analysis, before it).
  bool b_IsRepetition(CT_LV_AnalyzeCounter::et_Band* peo_Band);
  // The best value the job's TM gives the segment (0: nothing); the best
  // TU is copied into the analysis TM.
  unsigned n_BestValue();
  void v_CopyBestTU();
  // The document TU, completed, into the analysis TM with the value.
  void v_AddSegment(unsigned n_Value);
  // Adds the record to the analysis TM; a record without features for the
  // fuzzy index (32013) is left out without an error.
  void v_AddToAnalysis(CT_TURecord* pco_Record);
  void v_DeleteAnalysisTM();
  void v_MakeMatches();
  // Exports the analysis TM's TUs that pass one condition (the phrase
  // exports), with the log around it.
  void v_ExportPhrases(const std::string& o_Line, int i_Operator, unsigned n_Field, unsigned n_Value,
                       const CT_String& o_File, int i_Format);
  // The text log opened again for appending (a run closes it; false with
  // the error pending), and closed again.
  bool b_ReopenLog();
  void v_CloseLog();
  // Turns *pco_Name (a path) into a free name "$QLX<pid>_<8 hex digits>" with
  // the extension in its folder, and removes there the ones of processes
  // that no longer run (an analysis killed while it had them); the error
  // pending when no name is free.
  static void sv_MakeProcessTemporaryName(CT_UString* pco_Name, std::u16string_view o_Extension);
  // Error 1 for an export asked of a job that has no analysis TM.
  static void v_RaiseNoAnalysis();
  // Holds the pending error, writes its message to the text log and speaks it.
  void v_ReportError();

  CT_LV_AnalyzeCounter m_o_Counter;
  std::unique_ptr<CT_TranslationMemory> m_po_AnalysisTM;
  // Three pairs of document and found TU: the segment against the analysis
  // TM, the segment against the job's TM (records read through a TU are
  // read from the data file it is bound to; this pair borrows the first
  // pair's document TU for the lookup, so that the segment is parsed and
  // tokenized once), and a TU of the job's TM looked up in the analysis TM
  // before it is copied there.
  std::unique_ptr<CT_TUMatch> m_po_Match;
  std::unique_ptr<CT_TUMatch> m_po_LookupMatch;
  std::unique_ptr<CT_TUMatch> m_po_CopyMatch;
  CT_MatrixHits m_o_Hits{sn_Hits};
  CT_UString m_o_User;          // the user id of the settings at construction
  CT_UString m_o_AnalysisName;  // empty: a temporary analysis TM
  CT_CString m_o_Text;          // the current segment in stored form
  unsigned m_n_StartRows = 0;   // the analysis TM's fuzzy-index rows when it was prepared
  bool m_b_Prepared = false;    // v_PrepareAnalysisTM ran for the next run
  bool m_b_Previous = false;    // the analysis TM's rows up to m_n_StartRows are a previous analysis
};
