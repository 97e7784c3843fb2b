// CT_DialogAnalyze: the tool dialog of the Analyse batch tool (template
// "Analyze"). On the base of Tools.h it runs the Analyse job, which sorts
// every segment of the listed documents into match bands against the main
// TM, shows the counts of the last run (segments, words and percent of the
// words per band), and offers three follow-up operations on the analysis
// TM of the last run: export the frequent segments (at least 1137
// occurrences), export the unknown segments (best match at most 1139 per
// cent) and create a project TM.
//
// With a batch job file (JobFile.h, section "Analyze") the dialog runs the
// tasks one after another and ends itself: with 1 after the last task,
// with 0 on the first invalid entry, a failing preparation or a task that
// failed (its error then stays pending for the caller; tasks that ran keep
// their results). An analysis task starts through the posted start command,
// which the dialog's loop runs once it shows; the next task follows when
// the analysis has finished.
//
// Percents are computed in 64 bits, so totals past 2^32 / 100 words do not
// wrap. GUI thread only.
#pragma once

#include "Dialogs/Tools.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CT_LV_AnalyzeCounter;
class CT_LV_Error;
class CT_LV_FileAnalyze;
class CT_TMSet;

class CT_DialogAnalyze : public CT_DialogTools
{
public:
  static constexpr unsigned sn_CreateProjectTM = 1132, sn_ExportFrequent = 1134, sn_ExportUnknown = 1135,
                            sn_Occurrences = 1137, sn_MaxMatch = 1139, sn_ResultsGroup = 1165, sn_UsePrevious = 1184;
  static constexpr unsigned sn_FirstSegments = 1141, sn_FirstWords = 1149, sn_FirstPercent = 1157, sn_Rows = 8;
  static constexpr unsigned sn_HelpContext = 2146;
  // The format code the export buttons give (the filter's first entry).
  static constexpr int si_ButtonFormat = 5;

  // The job file is borrowed (null: interactive).
  CT_DialogAnalyze(HINSTANCE h_Instance, HWND h_Parent, CT_LV_Error* pco_Error, CT_TMSet* pco_TMSet,
                   const CT_JobFile* pcco_JobFile);
  ~CT_DialogAnalyze() override;

  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;
  void vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override;
  void vv_ShowCounts(const CT_LV_Counter* pcco_Counter) override;
  void vv_EnableControls(int b_Enable) override;

  // The follow-up operations; a null file asks for one.
  void v_ExportFrequent(const CT_UString* pcco_File, int i_Format);
  void v_ExportUnknown(const CT_UString* pcco_File, int i_Format);
  // b_Replace: a TM there may be replaced (the save dialog asked, or the
  // job file's task said so).
  void v_CreateProjectTM(const CT_UString& o_File, bool b_Replace);
  // Runs the job file's tasks from the current one until an analysis is
  // started or the dialog ends.
  void v_RunJobFile();

  CT_LV_FileAnalyze* pco_GetAnalyzeJob() const { return m_po_Job.get(); }
  unsigned n_GetCurrentTask() const { return m_n_CurrentTask; }

  // The exchange format of an export-filter entry or "FileType" (1..5;
  // any other gives 5, TM-WIN 2.x).
  static int sn_FileTypeToFormat(unsigned n_FileType);
  // The filter entry (1-based) an export dialog opens on for a format code.
  static unsigned sn_FormatToFileType(int i_Format);
  // The eight rows of counts as shown: segments, words and percent (with
  // its "%") of Repetitions .. No Match and Total. A null counter gives 0.
  struct st_Row
  {
    std::u16string o_Segments, o_Words, o_Percent;
  };
  static std::array<st_Row, sn_Rows> sao_CountRows(const CT_LV_AnalyzeCounter* pcco_Counter);
  // The job bar's percent for a follow-up notification (5001, 5003, 5006,
  // 5009; and 5004 and 5010, which fill it), or -1 when the bar stays: the
  // project TM's road (b_Project) runs through an export and a
  // reorganisation, so it weighs its parts by the exported count; an export
  // alone by the analysis rows. A zero divisor gives 100.
  static int si_FollowUpPercent(unsigned n_Code, bool b_Project, uint64_t n_Exported, uint64_t n_Rows, uint64_t n_First,
                                uint64_t n_Second);

protected:
  void vv_JobDocument(const std::u16string& o_Path) override;

private:
  void v_Analyse();
  void v_SetAnalyseCaption();
  bool b_ChooseExportFile(CT_UString* pco_File, int* pi_Format);
  // The common steps of both exports.
  void v_Export(const CT_UString* pcco_File, int i_Format, bool b_Frequent);
  // Before and after a follow-up operation: controls off and on; after
  // it, an error is shown (interactive) or ends the job (job file).
  void v_BeginFollowUp();
  bool b_EndFollowUp();
  // After a task: the next one, or the dialog's end.
  void v_NextTask();
  // The error the job reported (held) is pending again for the caller.
  static void sv_ReleaseHeldError();

  std::unique_ptr<CT_LV_FileAnalyze> m_po_Job;
  unsigned m_n_LastCommand = 0;
  uint64_t m_n_AnalysisRows = 0;
  uint64_t m_n_Exported = 0;
  unsigned m_n_TaskCount = 0, m_n_CurrentTask = 0;  // current: 1..count, 0 without a job file
  bool m_b_InFollowUp = false;
  bool m_b_FollowUpFailed = false;
  // An Analyze task's documents as its section is read.
  bool m_b_CollectDocuments = false;
  std::vector<std::u16string> m_ao_TaskDocuments;
};
