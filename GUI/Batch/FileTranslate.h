// CT_LV_FileTranslate: the batch tool Translate. It pre-translates
// documents: every unit without a translation is looked up in the job's TM
// and, when a TU reaches the minimum value, gets the TU's target, coloured
// as an exact or a fuzzy match (the settings' SourceColor,
// ExactTargetColor, FuzzyTargetColor; 0 leaves the colour alone); units
// that have a translation can update the TM or the document. Documents are
// written back (mode 1 of the engine: HTML, SGML and TMX documents as the
// bilingual "<name>.bif").
//
// One unit (source S, target T):
//   - no stored text (an empty unit, a note without text): left as text;
//   - its tokens counted into the document's and the job's totals;
//   - S has no translation yet: a search from the minimum value. A hit:
//     its target (fonts and styles added to the document) becomes T, T
//     adapted to the target language, S's match value the hit's, S marked
//     "lang" 1024 and source-coloured, T exact- or fuzzy-coloured, the blank
//     between units set for the languages' scripts (none before a Chinese,
//     Japanese or Korean target from another script, one the other way);
//     counted as translated. No hit: with "segment unknown" T gets a copy
//     of the source (value 0, source-coloured), else the unit is left as
//     text; nothing counted;
//   - S has a translation: S source-coloured; update mode 0 colours T by
//     S's value; else an exact search: T equal to the TM's exact target is
//     exact-coloured; a different or new T is stored in the TM (mode 2) or
//     replaced by the TM's (mode 3, exact hits only) and counted as updated;
//     otherwise T is fuzzy-coloured and nothing counted.
// Terms (FileTranslateTerms.cpp), for a unit that found nothing, in its
// copied target (segment unknown) or else in its source: the terms the
// term recognition server finds in the source are either replaced by
// their approved target (mode 1; a term met more than once in the segment
// is left, and the replacement takes the document's quelixTerm style) or
// listed in one annotation per term right after the segment's start (mode
// 2: author "lv" and the user; the term bold, its targets and the
// terminology program's "A" fields in the target language's font). A run
// with terms connects to the terminology program first and does not start
// when it cannot (the DDE client's error, or 50150 without a link); a
// field walk stops after sn_MaxFields fields.
//
// Reports (docs/batch-reports.md): the CSV header ";;;Translated;;;Updated;;;
// Terms;", the totals table per document and for the job, and one CSV row
// per document.
//
// Errors: the sticky error. A search or a store that fails ends the unit
// with the error pending, which skips the document (the engine's rule); a
// TM that may not be written skips the document at the first store.
// Threads: the GUI thread only.
#pragma once

#include "GUI/Batch/Counter.h"
#include "GUI/Batch/FileProcessing.h"

#include "Platform/Basis/Strings/String.h"

#include <memory>
#include <string>

class CT_GlossariaInterface;
class CT_RecognizedTerm;
class CT_RTF_Formatting;

// The counts of a Translate run: the translated and updated blocks of the
// document and of the job, and the terms put in.
class CT_LV_TranslateCounter : public CT_LV_Counter
{
public:
  void vv_Reset() override
  {
    m_o_FileTranslated.v_Clear();
    m_o_FileUpdated.v_Clear();
    m_o_JobTranslated.v_Clear();
    m_o_JobUpdated.v_Clear();
    m_n_FileTerms = m_n_JobTerms = 0;
    CT_LV_Counter::vv_Reset();
  }
  void vv_ResetFile() override
  {
    m_o_FileTranslated.v_Clear();
    m_o_FileUpdated.v_Clear();
    m_n_FileTerms = 0;
    CT_LV_Counter::vv_ResetFile();
  }

  st_LV_Counts m_o_FileTranslated, m_o_FileUpdated;
  st_LV_Counts m_o_JobTranslated, m_o_JobUpdated;
  uint32_t m_n_FileTerms = 0, m_n_JobTerms = 0;
};

class CT_LV_FileTranslate : public CT_LV_FileProcessing
{
public:
  // The most fields of one entry an annotation takes.
  static constexpr unsigned sn_MaxFields = 1000;

  enum et_Update : unsigned
  {
    es_UpdateNone = 0,
    es_UpdateTM = 2,
    es_UpdateDocument = 3,
  };
  enum et_Terms : unsigned
  {
    es_TermsNone = 0,
    es_TermsReplace = 1,
    es_TermsAnnotate = 2,
  };

  // The terminology link may be null: the job then runs without terms.
  CT_LV_FileTranslate(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_TMSet* pco_TMSet,
                      CT_GlossariaInterface* pco_Glossaria);
  ~CT_LV_FileTranslate() override;

  // Set before the run. The minimum is 1..100 (other values are taken as
  // 100).
  void v_SetOptions(unsigned n_Update, unsigned n_Terms, unsigned n_Minimum, bool b_SegmentUnknown);

  const CT_LV_TranslateCounter* pcco_GetTranslateCounter() const { return &m_o_Counter; }
  // The totals table (b_File: the current document's) as the text log gets
  // it, and the document's CSV fields.
  std::string o_TotalsTable(bool b_File) const;
  std::string o_CSVFields() const;

protected:
  void vv_ProcessSegment(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target) override;
  void vv_BeginJob() override;
  void vv_FileReady() override;
  void vv_EndJob() override;
  void vv_WriteCSVHeader() override;
  void vv_WriteTotals(bool b_File) override;
  // With the TM updated, the units run in store groups of the TM.
  bool vb_StoresInTM() const override { return m_n_Update == es_UpdateTM; }
  st_LV_Counts* vpso_StoredCounts(bool b_Job) override
  {
    return b_Job ? &m_o_Counter.m_o_JobUpdated : &m_o_Counter.m_o_FileUpdated;
  }

private:
  // The steps of one unit; each leaves an error pending when it fails.
  void v_Pretranslate(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target,
                      const st_LV_Counts& rso_Segment);
  void v_PutHit(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target);
  void v_CopySource(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target);
  void v_CheckTranslation(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target,
                          const st_LV_Counts& rso_Segment);
  void v_AddUpdated(const st_LV_Counts& rso_Segment);

  // Terms (FileTranslateTerms.cpp).
  void v_BeginTerms();
  void v_EndTerms();
  // The terms of the document TU's source, handled in the segment (a note
  // or entry that is a unit of its own: in its content).
  void v_HandleTerms(CT_RTF_CoarseSegment* pco_Segment);
  void v_ReplaceTerms(CT_RTF_CoarseSegment* pco_Segment, CT_RTF_Text* pco_Text, bool b_Content);
  void v_AnnotateTerms(CT_RTF_CoarseSegment* pco_Segment, CT_RTF_Text* pco_Text);
  // One annotation for the term from its entries' index entries; nothing
  // when none has a usable target.
  void v_AnnotateTerm(const CT_RecognizedTerm* pcco_Term, CT_RTF_Text* pco_Text, unsigned n_At);
  // The entry's field lines ("A" and "T") appended to the annotation text.
  void v_AppendFields(CT_RTF_Text* pco_Content);
  // A string item of the text with the formatting, appended.
  static void sv_AppendString(CT_RTF_Text* pco_Content, std::u16string_view o_Text,
                              const CT_RTF_Formatting& ro_Formatting);
  void v_CountTerm();

  CT_LV_TranslateCounter m_o_Counter;
  CT_GlossariaInterface* m_pco_Glossaria;
  unsigned m_n_Update = es_UpdateNone;
  unsigned m_n_Terms = es_TermsNone;
  unsigned m_n_Minimum = 100;
  bool m_b_SegmentUnknown = false;
  et_Blank m_eo_Blank = es_BlankKeep;
  CT_CString m_o_Text;        // the current segment in stored form
  CT_CString m_o_TargetText;  // the document's translation in stored form
  // The document's quelixTerm style as a formatting ("cs" and its own);
  // null when the document has none.
  std::unique_ptr<CT_RTF_Formatting> m_po_TermFormatting;
  bool m_b_TargetFonts = false;  // the TM defines target fonts
  int m_i_TargetFont = 0;        // the TM's font of the current target language
  std::string m_o_User;          // the user id of the settings, 8-bit
};
