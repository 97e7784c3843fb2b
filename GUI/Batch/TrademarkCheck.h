// CT_LV_TrademarkCheck: the batch tool Trademark check. It reads source
// documents and finds the words that are, or may be, trademarks, against two
// indexes of the terminology program: an index of trademarks (an entry with
// an approved wording has a target term in the approved-words index) and an
// index of approved words. Documents are written back (mode 2 of the
// engine) with the findings marked in two character styles the document
// gets, quelixTrademark (bold, colour 5) and quelixPotential (colour 2);
// their units become plain text again.
//
// One unit (source S): its plain text goes to the match controller, whose
// source tokens are counted (the totals' words); then the tokens of S, and
// of each note or entry of S that has text, are examined:
//   1. the terms the term recognition server finds in the trademarks index:
//      one whose first entry has a target (an approved wording) counts as a
//      normal word; one that has none ("No target term") is a trademark:
//      marked, listed, counted. A recognised term that is not an entry of
//      the trademarks index (or may not be read) is no trademark: its
//      tokens go on to the steps below;
//   2. every other candidate word (not a number, date, time, measure, money,
//      punctuation or placeable, longer than one character, not a frequent
//      word) that is not in the base vocabulary as it stands is looked up
//      in the trademarks index: with an approved target a normal word,
//      without one a trademark;
//   3. the candidate words left: an ordinary word of the language (the base
//      vocabulary, after the case rule and the plural and verb-ending rules
//      of sb_IsOrdinaryWord) or an entry of the approved-words index is a
//      normal word; anything else is a potential trademark: marked, listed,
//      counted.
// A mark takes the next occurrence of the word's text in the segment from
// where the previous mark of the same step ended.
//
// Lists (docs/batch-reports.md): tab-separated text in the default ANSI code
// page of the TM's source language, a header line and one line per word:
//   "<name>.ptl"  POTENTIAL\tCONTEXT\tCHANGE\tCATEGORY   word, segment text
//   "<name>.tm"   TM\tCONTEXT\tCHANGE\tOWNER             entry, segment text,
//                                                        the entry's owner
// Per job (switch) named after the text log, per document (switch) after
// the listed document. A word stands in each list at most once: a key
// index of what was listed, per job "<log>.ix1" and per document
// "<log>.ix2" (without a log: "<document>.ix2"), deleted when its lists
// are closed. A run without a log writes no per-job lists.
//
// Terminology: the job holds one conversation with the terminology program
// from vv_BeginJob to vv_EndJob. Without a link, or when the program does
// not answer, the run ends before it starts with the error pending (50150,
// or the DDE client's own code). The owner of a trademark is the content
// of its entry's field named "OWNER" or "Owner"; the field walk stops after
// sn_MaxFields fields.
//
// Errors: a per-job list or key index that cannot be made ends the run
// before the first document; a per-document one skips the document. An
// error of the terminology program other than the three answers above ends
// the unit with the error pending, which skips the document.
// Threads: the GUI thread only.
#pragma once

#include "GUI/Batch/Counter.h"
#include "GUI/Batch/FileProcessing.h"

#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Strings/String.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CT_GlossariaInterface;
class CT_IndexFile;
class CT_LinguisticTools;
class CT_RTF_Formatting;
class CT_RTF_Text;

// The counts of a Trademark check run: the words of each kind, for the job
// and for the current document.
class CT_LV_TrademarkCheckCounter : public CT_LV_Counter
{
public:
  enum et_Kind : unsigned
  {
    es_Normal,
    es_Potential,
    es_Trademark,
    es_Total,  // every word of the units' source tokens
    es_Kinds
  };

  void vv_Reset() override
  {
    m_an_Job.fill(0);
    m_an_File.fill(0);
    CT_LV_Counter::vv_Reset();
  }
  void vv_ResetFile() override
  {
    m_an_File.fill(0);
    CT_LV_Counter::vv_ResetFile();
  }
  void v_Count(et_Kind eo, uint32_t n = 1)
  {
    m_an_Job[eo] += n;
    m_an_File[eo] += n;
  }

  std::array<uint32_t, es_Kinds> m_an_Job{};
  std::array<uint32_t, es_Kinds> m_an_File{};
};

class CT_LV_TrademarkCheck : public CT_LV_FileProcessing
{
public:
  // The most fields of one entry the owner walk reads.
  static constexpr unsigned sn_MaxFields = 1000;

  // The terminology link is borrowed; null: the run does not start (50150).
  CT_LV_TrademarkCheck(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_TMSet* pco_TMSet,
                       CT_GlossariaInterface* pco_Glossaria);
  ~CT_LV_TrademarkCheck() override;

  // Set before the run: the 1-based numbers of the trademarks index and of
  // the approved-words index in the terminology program, and which lists
  // are written. All 0 until then.
  void v_SetOptions(int i_TrademarkIndex, int i_ApprovedIndex, bool b_FileLists, bool b_JobLists);

  const CT_LV_TrademarkCheckCounter* pcco_GetTrademarkCounter() const { return &m_o_Counter; }
  // The totals (b_File: the current document's) as the text log gets them,
  // and the document's CSV fields.
  std::string o_Totals(bool b_File) const;
  std::string o_CSVFields() const;

  // Whether the word is an ordinary word of the language: in the base
  // vocabulary as it stands, lower-cased when it starts with a capital and
  // the rest is not mixed ("Hello", "NASDA"; not "McDonald"), or, from four
  // letters on, in a form without its ending (suffix rules: "-s", "-es",
  // "-ies", "-ed", "-er", "-ied", "-est", "-ing" and doubled consonants).
  static bool sb_IsOrdinaryWord(const CT_LinguisticTools* pcco_Tools, std::u16string_view o_Word);
  // The forms the suffix rules give for a word (in the order they are
  // tried); none below four letters or for an ending without a rule.
  static std::vector<std::u16string> sao_SuffixForms(std::u16string_view o_Word);

protected:
  void vv_ProcessSegment(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment* pco_Target) override;
  void vv_BeginJob() override;
  void vv_BeginFile(const CT_WinFile& o_Document) override;
  void vv_FileReady() override;
  void vv_EndFile(const CT_WinFile& o_Document) override;
  void vv_EndJob() override;
  void vv_WriteCSVHeader() override;
  void vv_WriteTotals(bool b_File) override;

private:
  // One set of lists: the potential and trademark lists and the key index
  // of the words listed in them.
  struct st_Lists
  {
    CT_WinFile o_Potential, o_Trademarks;
    std::unique_ptr<CT_IndexFile> po_Keys;
    bool b_Open() const { return po_Keys != nullptr; }
  };
  // Makes the key index and the two lists with their headers; on failure
  // closes and removes what it made and leaves the error pending.
  void v_OpenLists(st_Lists* pso, const CT_WinFile& o_Named, const CT_WinFile& o_KeysNamed,
                   std::u16string_view o_KeysExtension);
  // Closes both lists and deletes the key index; keeps a pending error.
  static void sv_CloseLists(st_Lists* pso);
  // Adds the key to the lists' key index: true when it was not there (the
  // word goes into these lists), false when it was, when the lists are
  // not open, or with an error pending.
  static bool sb_AddKey(st_Lists* pso, const std::string& o_Key);
  // The text as a list field: 8-bit, tabs and line ends as blanks.
  std::string o_ListField(std::u16string_view o) const;
  // The word's line in the open lists that do not hold it yet.
  void v_ListPotential(std::u16string_view o_Word);
  void v_ListTrademark(std::u16string_view o_Entry);
  // The owner of the terminology program's current entry ("" when none).
  std::u16string o_Owner();
  std::string o_To8(std::u16string_view o) const;

  // Examines the tokens of the match controller's current document TU
  // against the text from item i_From on: up to the segment's end (taken
  // anew after each mark), or to the text's end without a segment.
  void v_Examine(CT_RTF_Text* pco_Text, int i_From, const CT_RTF_CoarseSegment* pcco_Segment);
  // The two passes of v_Examine; false with an error pending.
  bool b_TrademarkPass(CT_RTF_Text* pco_Text, int i_From, const CT_RTF_CoarseSegment* pcco_Segment);
  bool b_PotentialPass(CT_RTF_Text* pco_Text, int i_From, const CT_RTF_CoarseSegment* pcco_Segment);
  bool b_IsCandidate(unsigned n_Token) const;
  // Marks the next occurrence of the text from *pi_From on with the
  // formatting; *pi_From moves behind it.
  static void sv_Mark(CT_RTF_Text* pco_Text, int* pi_From, const CT_RTF_CoarseSegment* pcco_Segment,
                      const CT_UString& o_Word, const CT_RTF_Formatting* pcco_Formatting);
  // The formatting of a character style of the document: its "cs" and its
  // own formatting; null when the document has no such style.
  std::unique_ptr<CT_RTF_Formatting> po_StyleFormatting(const char16_t* qcuz_Name) const;

  CT_LV_TrademarkCheckCounter m_o_Counter;
  CT_GlossariaInterface* m_pco_Glossaria;
  int m_i_TrademarkIndex = 0;
  int m_i_ApprovedIndex = 0;
  bool m_b_FileLists = false;
  bool m_b_JobLists = false;
  bool m_b_Connected = false;
  const CT_LinguisticTools* m_pcco_Tools = nullptr;
  uint32_t m_n_CodePage = 0;  // of the lists: the TM source language's ANSI page
  std::unique_ptr<CT_RTF_Formatting> m_po_Trademark, m_po_Potential;
  // Per token of the text being examined (index 0 unused): its offset in
  // the tokens' plain text, and whether a pass has dealt with it.
  std::vector<size_t> m_an_Offsets;
  std::vector<bool> m_ab_Handled;
  std::u16string m_o_Context;  // the plain text of the segment being examined
  CT_CString m_o_Text;         // the current segment in stored form
  st_Lists m_so_JobLists, m_so_FileLists;
};
