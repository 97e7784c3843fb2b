// CT_DialogTrademarkCheck: the tool dialog of the Trademark check batch
// tool (template "TrademarkChecker"). On the base of Tools.h it runs the
// Trademark check job over the listed documents (unsorted: the order in
// which they were given), against two indexes of the terminology program,
// chosen in 1229 (trademarks) and 1228 (approved words), and writes the
// word lists per document (1237 "&Per File") and per run (1238 "Per &Job").
//
// At initialisation the dialog asks the terminology program for its
// indexes: "gl_setindex#n" for n = 1, 2, ... until "gl_no", and the name of
// each ("gl_getindexname") goes into both lists; entry 0 of the trademark
// list and entry 1 of the approved-words list are selected. The job gets
// the selected entries plus 1, the terminology program's 1-based index
// numbers: with one index the approved-words list has no selection and the
// job gets 0 for it; with none, 0 for both.
//
// When the terminology program does not answer (or no link is given): an
// interactive dialog shows the error for 8 seconds and stays open with
// empty lists; a dialog run from a job file ends at once with 0, the error
// left pending for the caller, so an unattended run never waits for a
// person. An index request that fails ends the list with its error pending:
// shown for 8 seconds, or with a job file the dialog ends with 0.
//
// With a batch job file (JobFile.h, section "Trademark Check") the indexes
// "Trademarks" and "ApprovedWords" are chosen by their whole name, without
// regard to case; a name not listed makes the file invalid (50100). The
// dialog then posts itself the start and ends with 1 after the run, or 0
// when the run ended with an error (left pending).
//
// Counts: normal words (without the frequent ones), potential trademarks,
// trademarks and all words of the run, in 1231 to 1234. The terminology
// link is borrowed. GUI thread only.
#pragma once

#include "Dialogs/Tools.h"

#include <memory>
#include <vector>

class CT_GlossariaInterface;
class CT_LV_Error;
class CT_LV_TrademarkCheck;
class CT_TMSet;

class CT_DialogTrademarkCheck : public CT_DialogTools
{
public:
  static constexpr unsigned sn_HelpContext = 2148;
  static constexpr unsigned sn_Trademarks = 1229, sn_ApprovedWords = 1228, sn_PerFile = 1237, sn_PerJob = 1238;
  static constexpr unsigned sn_FirstCount = 1231;
  // The most indexes listed: a terminology program that never answers
  // "gl_no" cannot hold the dialog.
  static constexpr unsigned sn_MaxIndexes = 999;

  // The link and the job file are borrowed (null job file: interactive).
  CT_DialogTrademarkCheck(HINSTANCE h_Instance, HWND h_Parent, CT_LV_Error* pco_Error, CT_TMSet* pco_TMSet,
                          CT_GlossariaInterface* pco_Glossaria, const CT_JobFile* pcco_JobFile);
  ~CT_DialogTrademarkCheck() override;

  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;
  void vv_ShowCounts(const CT_LV_Counter* pcco_Counter) override;
  void vv_EnableControls(int b_Enable) override;

  // The terminology program's number of the index selected in the list
  // (1-based; 0 when none is selected).
  int i_SelectedIndex(unsigned n_List) const;

  CT_LV_TrademarkCheck* pco_GetTrademarkJob() const { return m_po_Job.get(); }

protected:
  bool vb_JobSelectIndex(bool b_Approved, const std::u16string& o_Name) override;

private:
  // Fills both lists with the terminology program's index names; false
  // with the error pending when the program does not answer or a request
  // fails.
  bool b_ListIndexes();
  // The start command: the options into the job, then the run.
  void v_Check();

  std::unique_ptr<CT_LV_TrademarkCheck> m_po_Job;
  CT_GlossariaInterface* m_pco_Glossaria;
};
