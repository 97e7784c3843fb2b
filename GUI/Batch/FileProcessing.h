// CT_LV_FileProcessing: the engine of the batch tools (Analyse, Translate,
// Clean up, Trademark check). A tool derives from it, sets its counter and
// overrides the job's hooks; its dialog fills the file list, names the log
// and calls v_ProcessFiles, which runs the whole job inside the call.
//
// A run: the counter is reset; with a log named, its folder must exist
// (else 50104 and nothing is written), the text log grows at its end and
// the CSV log beside it (extension "csv") is made anew; every listed
// document is sized (a missing one ends the call with the stop flag, else
// it is passed over); vv_BeginJob; the start lines; vv_WriteCSVHeader; then
// each document in turn, while no abort is asked for: converted to a working
// RTF file when it is not RTF, walked paragraph by paragraph and unit by
// unit (vv_ProcessSegment with source and target of each unit), written
// back (modes 1 and 2), totals; then the job totals and the closing lines.
// A read-only document that modes 1 and 2 would replace is skipped with
// error 5 before it is read.
// Errors of the run's own steps end the call with the error pending. An
// error while a document is prepared, walked or finished skips it: the
// error is held, spoken (sn_NotifyError), written to both logs ("File
// skipped!") and the run goes on; the skipped document leaves no "$QLX"
// temporary file and no open context behind. A run that skipped documents
// closes its log with "finished with N document(s) skipped" instead of
// "finished successfully!" (n_GetSkipped tells how many). A TM that cannot be locked
// (31001: another process holds it, or the wait for it was given up) ends
// the run there instead, since every later document would wait as long
// again: the documents after it are left as they were, the log closes with
// "aborted!", and the call returns with 31001 pending. A document-marker error
// (33200..33249) skips only its paragraph ("Tagging error" in the log).
// The sub-documents of a master document (its file table; relative names
// from the master's folder) are processed after it, each once in the run
// (a listed document named in a file table is not walked again);
// their log entries start "SubDocument", and their CSV fields follow their
// master's on its line, after a ";".
//
// A document that is not RTF is first turned into a working "$QLX<hex>.RTF"
// file beside it: a word-processor document by the word processor
// (FileConversion.h), which after the walk (modes 1 and 2, no abort) turns
// it back into a "$QLX<hex>.<ext>" file renamed over the document; HTML,
// SGML and TMX documents through the conversion library
// (MarkupConversion.h), back into the bilingual file "<name>.bif" in mode 1
// and into markup (or RTF) in mode 2.
//
// Writing back (modes 1 and 2; mode 0 never writes a document): the
// processed document is assembled in a "$QLX<hex>.RTF" file in the
// document's own folder and renamed over the document in one step, so a
// crash at any point leaves either the original or the whole result. With
// "KeepBackup" a document replaced under its own name (RTF, a word-processor
// document, a page read directly in mode 2) is first copied to "<name>.BAK",
// or to "<name>.<ext>.BAK" when another document of the list has the same
// "<name>.BAK" (letter.rtf and letter.docx in one list: letter.rtf.BAK and
// letter.docx.BAK, in either order) or a sub-document meets a backup the
// run made of another document; paths are compared by the file they name.
// A document listed twice keeps its first backup, the document as it was
// before the run. Every run first removes the "$QLX<hex>.RTF"
// and "$QLX<hex>.$" files (and the "$QLX<hex>.<ext>" of a conversion) that a
// killed run left in the documents' folders (not those another process has
// open).
//
// Notifications to the listeners (the tool dialog), arguments after the code:
//   sn_NotifyError         the message (UTF-16 text)
//   sn_NotifyFileStart     1-based index of the document in the list
//   sn_NotifySegmentDone   the counter (pointer)
//   sn_NotifyProgress      file percent, job percent, the counter
//   sn_NotifyConversionStart, sn_NotifyConversionEnd   none
// Percentages are computed in 64 bits and never go back within a document.
//
// Log lines are UTF-8 (paths are the file system's own bytes) and end in CR
// LF; a CSV field that holds ";", a double quote or a line end is quoted
// with its quotes doubled.
//
// The message pump (set by the dialog, or a test) is called before every
// translation unit; it is the only place where the abort flag may be set
// during a run, apart from the job's own listeners.
// Threads: the GUI thread only.
#pragma once

#include "GUI/Batch/Counter.h"
#include "GUI/Batch/FileConversion.h"
#include "GUI/Batch/TMHold.h"

#include "Platform/Basis/Containers/StringMaps.h"
#include "Platform/Basis/Files/WinFile.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class CT_CString;
class CT_LV_Error;
class CT_LV_MarkupConversion;
class CT_LV_Settings;
class CT_LumivarMatch;
class CT_RTFFileContext;
class CT_RTF_CoarseSegment;
class CT_RTF_Formatting;
class CT_RTF_Text;
class CT_TMSet;
class CT_TokenArray;
class CT_TranslationMemory;
struct st_Error;

class CT_LV_FileProcessing : public CT_LV_FileConversion
{
public:
  static constexpr unsigned sn_NotifyError = 1000400;
  static constexpr unsigned sn_NotifyFileStart = 1000401;
  static constexpr unsigned sn_NotifySegmentDone = 1000402;
  static constexpr unsigned sn_NotifyProgress = 1000403;

  // The modes: 0 Analyse (no document is written), 1 Translate, 2 Clean up
  // and Trademark check.
  enum et_Mode : unsigned
  {
    es_ModeAnalyse = 0,
    es_ModeTranslate = 1,
    es_ModeCleanUp = 2,
  };

  // Borrows the settings and the set's main TM; makes the job's own match
  // controller (no display).
  CT_LV_FileProcessing(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, unsigned n_Mode, CT_TMSet* pco_TMSet);
  ~CT_LV_FileProcessing() override;

  // A non-empty path names the text log, and the CSV log the same name with
  // the extension "csv"; an empty path: no logs.
  void v_SetLogFile(const CT_String& o_Path);
  CT_StringOrdinalMap* pco_GetFileList() { return &m_o_FileList; }

  // What a job writes besides its documents (BatchOutputs.cpp): the log
  // and its CSV report, the analysis's phrase exports and its TMs. None may
  // be a file of the job's TM, a file of another TM (by its extension:
  // tmq, iix, mdf, mtf, mwf, any letter case) or a listed document; a TM
  // made anew (es_OutputNewTM) replaces an existing TM only after
  // v_SetReplaceTM(true). es_OutputKeptTM is a TM written into as it is
  // (a previous analysis). False with the refusal pending (5 for a file of
  // a TM or a document, 80 for an existing TM), naming the file.
  enum et_Output : unsigned
  {
    es_OutputFile,
    es_OutputNewTM,
    es_OutputKeptTM,
  };
  bool b_MayWrite(const CT_String& o_Path, et_Output eo_Kind) const;
  // Both logs named by v_SetLogFile (none: true).
  bool b_MayWriteLogs() const;
  void v_SetReplaceTM(bool b_Replace) { m_b_ReplaceTM = b_Replace; }
  void v_SetMessagePump(std::function<void()> f_Pump) { m_f_Pump = std::move(f_Pump); }
  void v_ProcessFiles(const char* qccz_Title, bool b_StopOnSizingError);

  void v_Abort() { m_b_Abort = true; }
  bool b_IsAborted() const { return m_b_Abort; }
  bool b_IsRunning() const { return m_b_Running; }
  unsigned n_GetMode() const { return m_n_Mode; }
  unsigned n_GetTaggingErrors() const { return m_n_TaggingErrors; }
  // Documents (and sub-documents) the last run skipped.
  unsigned n_GetSkipped() const { return m_n_Skipped; }
  CT_LV_Counter* pco_GetCounter() const { return m_pco_Counter; }
  // The job's hold on its TM (TMHold.h): how often the run took it.
  const CT_LV_TMHold& rco_GetTMHold() const { return m_o_Hold; }

  // How the blank before a unit changes between two languages.
  enum et_Blank : unsigned
  {
    es_BlankKeep = 0,
    es_BlankAdd = 1,     // a blank goes between two units that have none
    es_BlankRemove = 2,  // a blank-only text between two units goes
  };
  // Chinese, Japanese and Korean: scripts that set no blank between
  // sentences.
  static bool sb_IsCJK(unsigned n_Primary);

  // A CSV field as written: quoted when it holds ";", '"', CR or LF.
  static std::string so_CSVField(std::string_view o_Text);

protected:
  // The tool's hooks; all empty here.
  virtual void vv_ProcessSegment(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target);
  virtual void vv_BeginJob() {}
  virtual void vv_BeginFile(const CT_WinFile& o_Document);
  virtual void vv_FileReady() {}
  virtual void vv_EndText() {}
  virtual void vv_EndFile(const CT_WinFile& o_Document);
  virtual void vv_EndJob() {}
  virtual void vv_WriteCSVHeader() {}
  virtual void vv_WriteTotals(bool b_File);
  // The TM whose font table and style sheet each document is mapped onto,
  // so that its segments speak that TM's numbering: the job's TM, which
  // learns the document's fonts and character styles; none in mode 0,
  // which only reads it (the document keeps its own numbering).
  virtual CT_TranslationMemory* vpco_MappingTM() const { return m_n_Mode != es_ModeAnalyse ? m_pco_TM : nullptr; }
  // Whether the tool's units store in the TM: they then run in store
  // groups of the TM, else under its read lock (TMHold.h).
  virtual bool vb_StoresInTM() const { return false; }
  // The counts the tool adds up for the units it stores in the TM (of the
  // document, of the job; null: none): a store group whose commit fails
  // takes back what its units added.
  virtual st_LV_Counts* vpso_StoredCounts(bool b_Job)
  {
    (void)b_Job;
    return nullptr;
  }

  // Counts one segment's tokens into a block (Counter.h gives what each
  // count holds): the segments count becomes 1; each token counts by its
  // class; a note, index entry or contents entry that has a sub-segment
  // text counts one sub-segment, and the tokens of that text (by the TM's
  // source tokenizer) are counted into the same block by the same rules,
  // unless the text is just "fn" (a note's placeholder). A note's text is
  // not looked into for notes again. Tools call it with a block cleared for
  // the segment and add the block where it belongs (TokenCount.cpp).
  void v_CountTokens(const CT_TokenArray* pcco_Tokens, st_LV_Counts* pso_Counts);
  // The tokens of a coarse segment's text, by the TM's source tokenizer.
  void v_TokenizeSegment(const CT_RTF_CoarseSegment* pcco_Segment, CT_TokenArray* pco_Tokens);

  // Writes the bytes to the text log or the CSV log when it is open.
  void v_WriteLog(std::string_view o_Text);
  void v_WriteCSV(std::string_view o_Text);

  // ---- for the tools that edit units (UnitEdits.cpp)
  // The segment's text in the TM's stored form: a note or entry that is a
  // unit of its own gives its content; else the items between the
  // segment's positions, notes as the footnotes setting has them. False
  // when the text is empty (or a note has none).
  bool b_SegmentText(const CT_RTF_CoarseSegment* pcco_Segment, CT_CString* pco_Text) const;
  // A tool's first step on a unit: the source's text (into *pco_Text) goes
  // to the match controller, and its tokens are counted into *pso_Segment
  // (cleared first) and into the counter's document and run blocks. False
  // when there is nothing more to do: a unit without text is dissolved into
  // plain text, or an error is pending.
  bool b_LookUpUnit(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target, CT_CString* pco_Text,
                    st_LV_Counts* pso_Segment);
  // What stands before a unit's source in the same text. True when that
  // is a stretch of text of blanks only: *pn_Index is the index of its
  // item. Else *pn_Index is where a blank would go (right after the unit,
  // or the text, before it), and 0 where none goes: at a paragraph's start,
  // or after text that ends in a blank.
  bool b_GetBlankBeforeSegment(const CT_RTF_CoarseSegment* pcco_Source, unsigned* pn_Index) const;
  // Applies the blank rule before the current unit's source.
  void v_AdjustBlank(const CT_RTF_CoarseSegment* pcco_Source, et_Blank eo_Blank);
  // The rule between the TM's source and current target language by
  // script alone: the target Chinese, Japanese or Korean and the source
  // not removes, the other way round adds.
  et_Blank eo_ScriptBlankRule() const;
  // The fonts and character styles that items first..last of a TM text
  // (the TM's numbering) use, added to the document's header.
  void v_AddUsedFontsStyles(const CT_RTF_Text* pcco_Text, int i_First, int i_Last);
  // The target of the match controller's best hit, prepared for the
  // document (placeables filled in); null without a hit.
  const CT_RTF_Text* pcco_PreparedTarget() const;
  // That target against the document's (the target segment, or the
  // content of its note or entry); false without a hit.
  bool b_TargetAgrees(const CT_RTF_CoarseSegment* pcco_Target) const;
  // True when that target holds as many tags as the unit's source: the
  // tags the match could not carry into it (a TM target without them, or
  // with them as text) would be lost from the document. False without a
  // hit.
  bool b_TargetKeepsTags(const CT_RTF_CoarseSegment* pcco_Source) const;
  // Sets "cf" to the colour when it is not 0.
  static void sv_SetColour(CT_RTF_Formatting* pco_Formatting, unsigned n_Colour);
  // Sets one control of a formatting.
  static void sv_SetControl(CT_RTF_Formatting* pco_Formatting, const char* qccz_Control, int i_Value);
  int b_GetMultiSegmentFootnotes() const { return m_b_MultiSegmentFootnotes; }

  void v_SetCounter(CT_LV_Counter* pco_Counter) { m_pco_Counter = pco_Counter; }
  // The text log's file: named by v_SetLogFile, open during a run only.
  CT_WinFile* pco_GetTextLog() { return &m_o_TextLog; }
  CT_LV_Settings* pco_GetSettings() const { return m_pco_Settings; }
  CT_TranslationMemory* pco_GetTM() const { return m_pco_TM; }
  CT_LumivarMatch* pco_GetMatch() const { return m_po_Match.get(); }
  CT_RTFFileContext* pco_GetContext() const { return m_po_Context.get(); }

private:
  // One document, its steps in turn; false with the error pending.
  bool b_ProcessDocument() { return b_Prepare() && b_Open() && b_Walk() && b_Finish(); }
  // The sub-documents a master document lists, each processed once in the
  // run, depth first: a sub-document's own sub-documents come before the
  // rest of its master's.
  void v_ProcessSubDocuments(std::vector<std::u16string> ao_Table);
  // The steps of one document; false with the error pending.
  bool b_Prepare();
  bool b_Open();
  bool b_Walk();
  bool b_WalkParagraphs();
  // The hold on the TM taken before a unit, ended after one (b_AfterUnit)
  // or for good (b_Release); a store group whose commit fails takes the
  // stored counts back to what they were when it was taken.
  void v_HoldUnit();
  void v_EndHold(bool b_AfterUnit);
  bool b_Finish();
  // Holds the pending error of a skipped document, tells the listeners and
  // writes both logs, and removes what the document left behind; a lock
  // failure of the TM is kept as the run's error and ends the run.
  void v_SkipDocument();
  // Modes 1 and 2: the document's fonts and character styles take the
  // TM's numbers (so that TM texts fit into it), its colour table gets the
  // default colour of each number 1..16 it lacks, and it gets the
  // program's own styles; the markers and error marks take theirs.
  void v_MapOntoTM(CT_TranslationMemory* pco_TM);
  // The file table of the document just opened, as paths.
  void v_CollectSubDocuments();
  void v_RemoveTemporaries();
  void v_MakeContext();
  void v_SpeakProgress(uint64_t n_FilePercent);
  bool b_MakeBackup();
  // Whether "KeepBackup" backs this document up: one that is replaced
  // under its own name (RTF, a word-processor document, and a page read
  // directly as HTML or SGML in mode 2).
  bool b_BacksUp() const;
  // Turns the listed document into the working RTF file (a "$QLX" name in
  // its folder); false with the error pending.
  bool b_ConvertToRTF();
  // Writes the processed working RTF file back into the document's own
  // format; false with the error pending.
  bool b_WriteBack();
  void v_WriteTime();
  static unsigned sn_Percent(uint64_t n_Part, uint64_t n_Whole);

  CT_LV_Settings* m_pco_Settings;
  CT_TranslationMemory* m_pco_TM;
  unsigned m_n_Mode;
  std::unique_ptr<CT_LumivarMatch> m_po_Match;
  CT_LV_Counter* m_pco_Counter = nullptr;
  CT_WinFile m_o_TextLog, m_o_CSVLog, m_o_Working, m_o_Listed, m_o_Output;
  CT_StringOrdinalMap m_o_FileList;
  unsigned m_n_Type = 0;
  uint64_t m_n_ListedSize = 0;  // the document's size before conversion; 0 for RTF
  uint64_t m_n_DoneBefore = 0;
  unsigned m_n_TaggingErrors = 0;
  unsigned m_n_Skipped = 0;
  bool m_b_Abort = false;
  bool m_b_Running = false;
  bool m_b_ReplaceTM = false;  // a TM made anew may replace an existing one
  bool m_b_Converted = false;  // the working document is a temporary RTF file
  bool m_b_ContextOpen = false;
  std::unique_ptr<CT_RTFFileContext> m_po_Context;
  std::unique_ptr<CT_LV_MarkupConversion> m_po_Markup;  // HTML, SGML and TMX, and their state
  int m_b_MultiSegmentFootnotes;
  std::function<void()> m_f_Pump;
  std::map<std::string, std::string> m_ao_Backups;  // backups made in this run: the file each holds
  std::set<std::string> m_ao_SharedBackups;         // "<name>.BAK" names two listed documents share
  bool m_b_SubDocument = false;                     // the current document came from a file table
  std::vector<std::u16string> m_ao_SubDocuments;    // the file table of the document just opened
  std::set<std::u16string> m_ao_Processed;          // documents walked in this run
  // The TM held across units: in mode 0 (nothing else of the run writes
  // it) from document to document, but not through a document's
  // conversion to RTF; else for the walk of a document, so that a document
  // is written back only after what its units stored is in the TM, and the
  // TM is free while documents are converted and mapped onto it.
  CT_LV_TMHold m_o_Hold;
  st_LV_Counts m_aso_BeforeGroup[2];        // the stored counts (document, job) when the store group was taken
  std::unique_ptr<st_Error> m_po_RunError;  // the error that ended the run early, pending again at its end
};
