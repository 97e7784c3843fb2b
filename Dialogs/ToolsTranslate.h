// CT_DialogTranslate: the tool dialog of the Translate batch tool (template
// "Translate"). On the base of Tools.h it runs the Translate job, which
// pre-translates documents from the TM from the minimum match value in
// 1031 (30..100, guarding the start button), copies the source of units
// without a match when 1173 "&Segment Unknown Sentences" is checked, and
// replaces or annotates terms through the terminology link. Its choices:
//
//   update mode ("TranslateChangedTranslations")  terms ("TranslateTerms")
//   1177 "D&on't"            0                     1174 "Do&n't"    0
//   1179 "&Update TM"        2                     1175 "R&eplace"  1
//   1180 "Update &Document"  3                     1176 "&Insert"   2
//
// A stored value that names no button checks the group's "don't" button,
// so what a start runs is what the dialog shows. The choices, the minimum
// match value and the check box are stored in the settings at each start.
//
// With a batch job file (JobFile.h, section "Translate") the dialog reads
// the section in its initialisation ("WhenChanged" 1 is "&Update TM" and 2
// "Update &Document" here; "MinMatch" is written into 1031, which checks
// it), posts itself the start and ends with 1 after the run, or with 0 when
// the file is invalid or the run ended with an error (left pending).
//
// Counts: segments and words "Translated" (1167, 1168), "Updated" (1169,
// 1170) and of the whole run (1171, 1172); terms translated in 1166.
// The terminology link is borrowed and may be null (no terms then).
// GUI thread only.
#pragma once

#include "Dialogs/Tools.h"

#include <memory>

class CT_GlossariaInterface;
class CT_LV_Error;
class CT_LV_FileTranslate;
class CT_TMSet;

class CT_DialogTranslate : public CT_DialogTools
{
public:
  static constexpr unsigned sn_MinMatch = 1031, sn_SegmentUnknown = 1173;
  static constexpr unsigned sn_DontUpdate = 1177, sn_UpdateTM = 1179, sn_UpdateDocument = 1180;
  static constexpr unsigned sn_TermsNone = 1174, sn_TermsReplace = 1175, sn_TermsInsert = 1176;
  static constexpr unsigned sn_FirstCount = 1167, sn_Terms = 1166;
  static constexpr unsigned sn_HelpContext = 2145;

  // The link and the job file are borrowed (null job file: interactive).
  CT_DialogTranslate(HINSTANCE h_Instance, HWND h_Parent, CT_LV_Error* pco_Error, CT_TMSet* pco_TMSet,
                     CT_GlossariaInterface* pco_Glossaria, const CT_JobFile* pcco_JobFile);
  ~CT_DialogTranslate() override;

  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;
  void vv_ShowCounts(const CT_LV_Counter* pcco_Counter) override;
  void vv_EnableControls(int b_Enable) override;

  // The modes the checked radio buttons give.
  unsigned n_CheckedUpdateMode() const;
  unsigned n_CheckedTermMode() const;
  // The button of a stored update mode or term mode (the "don't" button
  // for a value without one).
  static unsigned sn_UpdateButton(uint32_t n_Mode);
  static unsigned sn_TermButton(uint32_t n_Mode);
  // The update button a job file's "WhenChanged" checks.
  static unsigned sn_JobFileUpdateButton(uint32_t n_WhenChanged);

  CT_LV_FileTranslate* pco_GetTranslateJob() const { return m_po_Job.get(); }

private:
  // The start command: the options into the settings and the job, then
  // the run.
  void v_Translate();

  std::unique_ptr<CT_LV_FileTranslate> m_po_Job;
};
