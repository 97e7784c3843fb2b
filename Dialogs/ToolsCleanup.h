// CT_DialogCleanup: the tool dialog of the Clean up batch tool (template
// "Cleanup"). On the base of Tools.h it runs the Clean up job, which turns
// translated documents into clean target documents and, as the "Changed
// Translations" choice says, brings the TM or the document into line where
// a translation differs from the TM:
//
//   radio button            mode   stored in "CleanupChangedTranslations"
//   1177 "D&on't Update"     0
//   1178 "Don't Cl&ean Up"   1      (also when no button is checked)
//   1179 "&Update TM"        2
//   1180 "Update Docu&ment"  3
//
// A stored value outside 0..3 checks no button; a start then runs mode 1,
// the mildest (units that differ from the TM stay as they are).
//
// CT_DialogTools is a virtual base, so a class derived from this one
// constructs it itself: t_ToolsBase(sqccz_Template, instance, parent,
// spco_MainTM(set), job file), as this constructor does.
//
// With a batch job file (JobFile.h, section "Cleanup") the dialog reads the
// section in its initialisation, checks the button "WhenChanged" names
// (2 is "&Update TM" here), posts itself the start and ends with 1 after
// the run, or with 0 when the file is invalid or the run ended with an
// error (the error then stays pending for the caller).
//
// Counts: segments and words "Cleaned" (1167, 1168), "Cleaned and Updated"
// (1169, 1170) and of the whole run (1171, 1172). GUI thread only.
#pragma once

#include "Dialogs/Tools.h"

#include <memory>

class CT_LV_CleanupCounter;
class CT_LV_Error;
class CT_LV_FileCleanup;
class CT_TMSet;

class CT_DialogCleanup : public virtual CT_DialogTools
{
public:
  static constexpr const char* sqccz_Template = "Cleanup";
  static constexpr unsigned sn_DontUpdate = 1177, sn_DontCleanUp = 1178, sn_UpdateTM = 1179, sn_UpdateDocument = 1180;
  static constexpr unsigned sn_FirstCount = 1167;
  static constexpr unsigned sn_HelpContext = 2147;

  using t_ToolsBase = CT_DialogTools;

  // The job file is borrowed (null: interactive).
  CT_DialogCleanup(HINSTANCE h_Instance, HWND h_Parent, CT_LV_Error* pco_Error, CT_TMSet* pco_TMSet,
                   const CT_JobFile* pcco_JobFile);
  ~CT_DialogCleanup() override;

  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;
  void vv_ShowCounts(const CT_LV_Counter* pcco_Counter) override;
  void vv_EnableControls(int b_Enable) override;

  // The update mode the radio buttons give (1 when none is checked).
  unsigned n_CheckedMode() const;
  // The button a job file's "WhenChanged" checks.
  static unsigned sn_JobFileButton(uint32_t n_WhenChanged);

  CT_LV_FileCleanup* pco_GetCleanupJob() const { return m_po_Job.get(); }
  // The TM the dialog works on: the set's main TM.
  static CT_TranslationMemory* spco_MainTM(CT_TMSet* pco_TMSet);

private:
  // The start command: the mode into the settings and the job, then the run.
  void v_CleanUp();

  std::unique_ptr<CT_LV_FileCleanup> m_po_Job;
};
