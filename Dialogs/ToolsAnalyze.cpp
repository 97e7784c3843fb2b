// The Analyse dialog (ToolsAnalyze.h).
#include "Dialogs/ToolsAnalyze.h"

#include "GUI/Batch/AnalyzeCounter.h"
#include "GUI/Batch/FileAnalyze.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Panes/LVUI.h"
#include "GUI/Shell/TMSet.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <string>

namespace
{
// Carries the analysis dialog from start to follow-up. A start prepares the analysis TM, runs the
// job and keeps the TM's row count, which later scales the job bar. Each follow-up runs between
// v_BeginFollowUp and b_EndFollowUp, while vv_Listen turns the TMs' notifications into percents
// and messages and records failures in m_b_FollowUpFailed. With a job file, v_RunJobFile and
// v_NextTask call each other until an analysis is posted or the dialog ends, and v_Analyse picks
// the chain up again after its run.
constexpr unsigned sn_Caption = 4072, sn_TMTitle = 4004, sn_TMFilter = 4002, sn_ExportTitle = 4032,
                   sn_ExportFilter = 4077, sn_ExportingOf = 4044, sn_ExportingFrequent = 4045,
                   sn_ExportingUnknown = 4046, sn_CreatingProjectTM = 4073, sn_ProjectTMDone = 4074,
                   sn_ExportDone = 4036;
// What the TMs speak while they export and reorganise.
constexpr unsigned sn_ReorganiseStep = 5001, sn_ReorganiseSort = 5003, sn_ReorganiseDone = 5004, sn_ImportStep = 5006,
                   sn_ExportStep = 5009, sn_ExportFinished = 5010;
// How long vv_Listen shows an error the job reports; other errors in this dialog use
// CT_MessageWindow::sn_Held instead.
constexpr unsigned sn_Seconds = 8;
// The exchange format of each export-filter entry, from 1.
constexpr int sai_Formats[] = {5, 4, 0, 2, 1};

// Rounds down and caps at 100: 150 of 200 gives 75, 250 of 200 gives 100. An empty whole counts as
// finished, which also avoids dividing by zero.
uint64_t sn_Percent(uint64_t n_Part, uint64_t n_Whole)
{
  return n_Whole == 0 ? 100 : std::min<uint64_t>(n_Part * 100 / n_Whole, 100);
}
}  // namespace

// The base is constructed first, so m_pco_Settings is already set when the job is built from it.
// The base gets only a plain pointer to the job; this class owns it.
CT_DialogAnalyze::CT_DialogAnalyze(HINSTANCE h_Instance, HWND h_Parent, CT_LV_Error* pco_Error, CT_TMSet* pco_TMSet,
                                   const CT_JobFile* pcco_JobFile)
  : CT_DialogTools("Analyze", h_Instance, h_Parent, pco_TMSet->pco_GetMainTM(), pcco_JobFile),
    m_po_Job(std::make_unique<CT_LV_FileAnalyze>(pco_Error, m_pco_Settings, pco_TMSet))
{
  v_SetJob(m_po_Job.get());
  v_SetStrings(4064, 4110, 4070, 4071);
}

CT_DialogAnalyze::~CT_DialogAnalyze()
{
  // The base destructor runs after this body, so its pointer is cleared before the job it names is
  // destroyed.
  m_pco_Job = nullptr;
  m_po_Job.reset();
}

int CT_DialogAnalyze::sn_FileTypeToFormat(unsigned n_FileType)
{
  // Entry 2 gives code 4 and entry 3 gives code 0; 0 or 6 lies outside the table and gives 5.
  return n_FileType >= 1 && n_FileType <= 5 ? sai_Formats[n_FileType - 1] : 5;
}

// Searches the table backwards from code to entry: code 2 gives entry 4, code 0 gives entry 3.
unsigned CT_DialogAnalyze::sn_FormatToFileType(int i_Format)
{
  // Codes 3 and 5 (and unknown ones) open on the first entry.
  for (unsigned n = 2; n <= 5; ++n)
    if (sai_Formats[n - 1] == i_Format)
      return n;
  return 1;
}

// Collects a pointer per row first, the bands from row 0 and the whole job in row 7. A row without
// a pointer counts as 0, so a null counter needs no path of its own.
std::array<CT_DialogAnalyze::st_Row, CT_DialogAnalyze::sn_Rows>
CT_DialogAnalyze::sao_CountRows(const CT_LV_AnalyzeCounter* pcco_Counter)
{
  std::array<st_Row, sn_Rows> aso{};
  std::array<const st_LV_Counts*, sn_Rows> apcso{};
  for (unsigned n = 0; n < CT_LV_AnalyzeCounter::es_BandCount && pcco_Counter != nullptr; ++n)
    apcso[n] = &pcco_Counter->m_aso_JobBands[n];
  if (pcco_Counter != nullptr)
    apcso[7] = &pcco_Counter->m_o_Job;
  const auto n_Count = [&](unsigned n_Row, unsigned n_Which) -> uint64_t {
    return apcso[n_Row] != nullptr ? apcso[n_Row]->an_Counts[n_Which] : 0;
  };
  const uint64_t n_Total = n_Count(7, st_LV_Counts::es_Words);
  uint64_t n_Sum = 0;
  for (unsigned n = 0; n < sn_Rows; ++n)
  {
    const uint64_t n_Words = n_Count(n, st_LV_Counts::es_Words);
    // Band percents are rounded down, so No Match takes what is left to 100 instead of its own
    // quotient. With 3 words, one each in two bands and one in No Match, the rows show 33%, 33%
    // and 34%. A No Match row without words shows 0%. This relies on the other bands coming before
    // es_NoMatch, since n_Sum must be complete by then.
    uint64_t n_Percent = 0;
    if (n == CT_LV_AnalyzeCounter::es_NoMatch)
      n_Percent = n_Words != 0 ? 100 - std::min<uint64_t>(n_Sum, 100) : 0;
    else
      n_Percent = n_Total != 0 ? n_Words * 100 / n_Total : 0;
    if (n < CT_LV_AnalyzeCounter::es_NoMatch)
      n_Sum += n_Percent;
    aso[n] = {so_Decimal(n_Count(n, st_LV_Counts::es_Segments)), so_Decimal(n_Words), so_Decimal(n_Percent) + u"%"};
  }
  return aso;
}

// The project TM's bar has four equal quarters: export, import, reorganise, sort. With 200
// exported units and n_First at 100, the import gives 300 / 800 = 37, the reorganise step 500 /
// 800 = 62 and the sort 700 / 800 = 87. An export step at 500 of 1000 rows gives 12 there, but 50
// when the export runs alone.
int CT_DialogAnalyze::si_FollowUpPercent(unsigned n_Code, bool b_Project, uint64_t n_Exported, uint64_t n_Rows,
                                         uint64_t n_First, uint64_t n_Second)
{
  switch (n_Code)
  {
  case sn_ReorganiseStep:
  case sn_ReorganiseSort:
  {
    // k selects the half of the reorganisation. Outside the project road each half weighs n_Rows:
    // at 500 of 1000 rows the first step gives 25 and the sort 75.
    const uint64_t k = n_Code == sn_ReorganiseStep ? 0 : 1;
    if (b_Project)
      return static_cast<int>(sn_Percent(n_First + (k + 2) * n_Exported, 4 * n_Exported));
    return static_cast<int>(sn_Percent(n_First + k * n_Rows, 2 * n_Rows));
  }
  case sn_ReorganiseDone:
    return b_Project ? 100 : -1;
  case sn_ImportStep:
    return static_cast<int>(sn_Percent(n_Exported + n_First, 4 * n_Exported));
  case sn_ExportStep:
    return static_cast<int>(sn_Percent(n_Second, (b_Project ? 4 : 1) * n_Rows));
  // Within the project road a finished export is only the first quarter, so the bar stays; for an
  // export alone it is the end. es_ReorganiseDone's case above is the mirror image.
  case sn_ExportFinished:
    return b_Project ? -1 : 100;
  default:
    return -1;
  }
}

int CT_DialogAnalyze::vb_InitDialog()
{
  CT_DialogTools::vb_InitDialog();
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  // The malus sets the default match limit: 15 gives 85. It is capped at 100 below because the
  // unsigned subtraction would wrap for anything larger.
  const unsigned n_Malus = m_pco_Settings != nullptr ? m_pco_Settings->n_MTMalus : 0;
  v_RegisterNumericEditField(sn_Occurrences, sn_OccurrencesMinimum, sn_OccurrencesMaximum, sn_OccurrencesDefault,
                             sn_ExportFrequent);
  v_RegisterNumericEditField(sn_MaxMatch, sn_MaxMatchMinimum, sn_MaxMatchMaximum, 100 - std::min(n_Malus, 100u),
                             sn_ExportUnknown);
  // These stay off until an analysis has run. v_RunJobFile relies on it: it takes a disabled
  // export button as the sign that no analysis came before the task.
  for (const unsigned n : {sn_ExportUnknown, sn_ExportFrequent, sn_Occurrences, sn_MaxMatch, sn_CreateProjectTM,
                           sn_ResultsGroup, sn_UsePrevious})
    v_Enable(n, false);
  v_SetAnalyseCaption();
  if (m_pcco_JobFile == nullptr)
    return 1;
  st_AnalyzeJob so_Job;
  if (!m_pcco_JobFile->b_CheckReadable() || !sb_ReadAnalyzeSection(*m_pcco_JobFile, this, &so_Job))
  {
    EndDialog(m_h_Dialog, 0);
    return 1;
  }
  // Both numbers must be set before v_RunJobFile, which reads the task m_n_CurrentTask names and
  // may go straight on to v_NextTask.
  m_n_TaskCount = so_Job.n_Tasks;
  m_n_CurrentTask = 1;
  v_RunJobFile();
  return 1;
}

// Names the previous analysis TM only when the box is checked and such a TM exists; otherwise the
// main TM, so a checked box without an earlier analysis is harmless to the caption.
void CT_DialogAnalyze::v_SetAnalyseCaption()
{
  const CT_TranslationMemory* pcco_TM = m_pco_TM;
  if (IsDlgButtonChecked(m_h_Dialog, sn_UsePrevious) == BST_CHECKED && m_po_Job->pco_GetAnalysisTM() != nullptr)
    pcco_TM = m_po_Job->pco_GetAnalysisTM();
  v_SetCaption(sn_Caption, pcco_TM);
}

int CT_DialogAnalyze::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  // Stored before the command runs, because vv_Listen compares it with sn_CreateProjectTM to
  // choose between the project TM's percents and messages and those of an export.
  m_n_LastCommand = n_Id;
  switch (n_Id)
  {
  case sn_Start:
    v_Analyse();
    return 1;
  case sn_Help:
    CT_LV_Globals::spco_GetGlobals()->v_ShowHelp(sn_HelpContext);
    return 1;
  case sn_CreateProjectTM:
  {
    CT_WinFile o_File;
    if (CT_LV_UI::sb_GetFilename(m_h_Dialog, sn_TMTitle, true, sn_TMTitle, sn_TMFilter, "tmq", &o_File))
    {
      // The save dialog asked before it named an existing TM.
      v_CreateProjectTM(o_File.o_GetPath(), true);
      // The operation disabled this button along with the other controls, so the focus is put back
      // on it afterwards.
      v_SetFocus(sn_CreateProjectTM);
    }
    return 1;
  }
  // The null file makes v_Export ask for one; the format only decides which filter entry that
  // dialog opens on.
  case sn_ExportFrequent:
    v_ExportFrequent(nullptr, si_ButtonFormat);
    v_SetFocus(sn_ExportFrequent);
    return 1;
  case sn_ExportUnknown:
    v_ExportUnknown(nullptr, si_ButtonFormat);
    v_SetFocus(sn_ExportUnknown);
    return 1;
  // Only the caption changes here. The box itself is read when the next analysis starts.
  case sn_UsePrevious:
    v_SetAnalyseCaption();
    return 1;
  default:
    return CT_DialogTools::vb_Command(n_Id, n_NotifyCode, h_Control);
  }
}

void CT_DialogAnalyze::v_Analyse()
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  // The analysis TM has to be ready before v_Run. If preparing it leaves an error pending, no run
  // takes place: a job file ends the dialog with 0 and the error stays for the caller, otherwise
  // it is shown.
  m_po_Job->v_PrepareAnalysisTM(this, IsDlgButtonChecked(m_h_Dialog, sn_UsePrevious) == BST_CHECKED);
  if (pco_Errors->b_IsPending())
  {
    if (m_pcco_JobFile != nullptr)
      EndDialog(m_h_Dialog, 0);
    else
      v_DisplayError(CT_MessageWindow::sn_Held);
    return;
  }
  v_Run();
  const CT_TranslationMemory* pcco_Analysis = m_po_Job->pco_GetAnalysisTM();
  // Kept as the divisor for the export percents of later follow-ups; 0 without an analysis TM,
  // which si_FollowUpPercent shows as 100.
  m_n_AnalysisRows = pcco_Analysis != nullptr ? pcco_Analysis->n_GetRows() : 0;
  if (m_pcco_JobFile == nullptr)
    return;
  if (pco_Errors->b_IsPending())
  {
    EndDialog(m_h_Dialog, 0);
    return;
  }
  v_NextTask();
}

// Moves on by one and compares with the count: after task 3 of 3 the number is 4 and the dialog
// ends. Tasks that need no posted start come back here from v_RunJobFile, so the calls nest one
// level deeper per such task.
void CT_DialogAnalyze::v_NextTask()
{
  ++m_n_CurrentTask;
  if (m_n_CurrentTask > m_n_TaskCount)
    v_EndJobFile();
  else
    v_RunJobFile();
}

// While a task is being read its documents are only gathered. The list box can then be emptied and
// refilled afterwards, once the task's kind is known; at other times the base handles the path.
void CT_DialogAnalyze::vv_JobDocument(const std::u16string& o_Path)
{
  if (m_b_CollectDocuments)
    m_ao_TaskDocuments.push_back(o_Path);
  else
    CT_DialogTools::vv_JobDocument(o_Path);
}

void CT_DialogAnalyze::v_RunJobFile()
{
  // The same default limit as the edit field gets in vb_InitDialog, for a task that gives none.
  const unsigned n_Default = 100 - std::min(m_pco_Settings != nullptr ? m_pco_Settings->n_MTMalus : 0u, 100u);
  st_AnalyzeTask so_Task;
  m_ao_TaskDocuments.clear();
  m_b_CollectDocuments = true;
  const bool b_Read = sb_ReadAnalyzeTask(*m_pcco_JobFile, m_n_CurrentTask, n_Default, this, &so_Task);
  m_b_CollectDocuments = false;
  // A task read without error replaces the list even if it names no documents; a failed one does
  // so only if some were gathered before the failure.
  if (so_Task.eo_Kind == st_AnalyzeTask::es_Analyze && (b_Read || !m_ao_TaskDocuments.empty()))
  {
    // The list gets the task's documents, also those read before an
    // invalid entry.
    n_Send(sn_List, LB_RESETCONTENT, 0, 0);
    for (const std::u16string& o_Path : m_ao_TaskDocuments)
      b_AddDocument(o_Path);
  }
  if (!b_Read)
  {
    EndDialog(m_h_Dialog, 0);
    return;
  }
  const CT_UString o_File(so_Task.o_File);
  switch (so_Task.eo_Kind)
  {
  case st_AnalyzeTask::es_Analyze:
    CheckDlgButton(m_h_Dialog, sn_UsePrevious, so_Task.b_UsePrevious ? BST_CHECKED : BST_UNCHECKED);
    // Returns without v_NextTask: the posted start leads to v_Analyse, which moves on itself once
    // the run is over. Calling it here too would skip ahead of the analysis.
    v_PostStart();
    return;
  case st_AnalyzeTask::es_CreateProjectTM:
    v_CreateProjectTM(o_File, so_Task.b_Replace);
    break;
  case st_AnalyzeTask::es_ExportUnknown:
  case st_AnalyzeTask::es_ExportFrequent:
  {
    const bool b_Frequent = so_Task.eo_Kind == st_AnalyzeTask::es_ExportFrequent;
    // An export needs an analysis: its button is enabled only after one.
    if (!IsWindowEnabled(GetDlgItem(m_h_Dialog, b_Frequent ? sn_ExportFrequent : sn_ExportUnknown)))
    {
      m_pcco_JobFile->b_Invalid();
      EndDialog(m_h_Dialog, 0);
      return;
    }
    // The limit goes through the edit field because v_Export reads it from there, just as it does
    // for the buttons.
    SetDlgItemInt(m_h_Dialog, b_Frequent ? sn_Occurrences : sn_MaxMatch, so_Task.n_Limit, FALSE);
    v_Export(&o_File, sn_FileTypeToFormat(so_Task.n_FileType), b_Frequent);
    break;
  }
  }
  // b_EndFollowUp's result is not passed up, so the pending error is the only sign of failure
  // here. That is why b_EndFollowUp makes a held error pending again when there is a job file.
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    EndDialog(m_h_Dialog, 0);
    return;
  }
  v_NextTask();
}

void CT_DialogAnalyze::v_ExportFrequent(const CT_UString* pcco_File, int i_Format)
{
  v_Export(pcco_File, i_Format, true);
}

void CT_DialogAnalyze::v_ExportUnknown(const CT_UString* pcco_File, int i_Format)
{
  v_Export(pcco_File, i_Format, false);
}

// pi_Format works both ways: it picks the entry the dialog opens on and receives the chosen one's
// format. Code 5 opens on entry 1, and choosing entry 4 returns code 2. On cancel both outputs
// keep their values.
bool CT_DialogAnalyze::b_ChooseExportFile(CT_UString* pco_File, int* pi_Format)
{
  CT_WinFile o_File;
  unsigned n_Entry = sn_FormatToFileType(*pi_Format);
  if (!CT_LV_UI::sb_GetFilename(m_h_Dialog, sn_ExportTitle, true, sn_ExportTitle, sn_ExportFilter, "txt", &o_File, 0,
                                nullptr, &n_Entry))
    return false;
  *pco_File = o_File.o_GetPath();
  *pi_Format = sn_FileTypeToFormat(n_Entry);
  return true;
}

void CT_DialogAnalyze::v_Export(const CT_UString* pcco_File, int i_Format, bool b_Frequent)
{
  CT_UString o_File;
  if (pcco_File != nullptr)
    o_File = *pcco_File;
  else if (!b_ChooseExportFile(&o_File, &i_Format))
    return;
  // Begins only once a file is known, so a cancelled file dialog leaves controls, bars and status
  // text untouched.
  v_BeginFollowUp();
  v_SetText(sn_JobStatus, o_Format(b_Frequent ? sn_ExportingFrequent : sn_ExportingUnknown,
                                   so_Shorten(std::u16string(o_File.o_GetText()), 24).c_str()));
  if (b_Frequent)
    m_po_Job->v_ExportFrequentPhrases(n_GetValue(sn_Occurrences), o_File, i_Format);
  else
    m_po_Job->v_ExportUnknownPhrases(n_GetValue(sn_MaxMatch), o_File, i_Format);
  b_EndFollowUp();
}

// The replace flag is handed to the job before the operation starts. Unlike an export, this one
// also resets the file bar.
void CT_DialogAnalyze::v_CreateProjectTM(const CT_UString& o_File, bool b_Replace)
{
  m_po_Job->v_SetReplaceTM(b_Replace);
  v_BeginFollowUp();
  pco_GetFileBar()->v_SetPercent(0);
  v_SetText(sn_JobStatus, o_Format(sn_CreatingProjectTM, so_Shorten(std::u16string(o_File.o_GetText()), 24).c_str()));
  m_po_Job->v_CreateProjectTM(this, o_File);
  b_EndFollowUp();
}

// Clears the failure flag so that an earlier follow-up cannot make this one look failed, and sets
// m_b_InFollowUp, without which vv_Listen would not record errors. Cancel is switched off
// separately and b_EndFollowUp must switch it on again.
void CT_DialogAnalyze::v_BeginFollowUp()
{
  vv_EnableControls(0);
  v_Enable(sn_Cancel, false);
  v_SetText(sn_FileStatus, u"");
  pco_GetJobBar()->v_SetPercent(0);
  m_b_InFollowUp = true;
  m_b_FollowUpFailed = false;
}

bool CT_DialogAnalyze::b_EndFollowUp()
{
  m_b_InFollowUp = false;
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  // The job reports its own failures (held, and spoken); with a job file
  // the error goes back to the caller.
  if (m_pcco_JobFile != nullptr && m_b_FollowUpFailed && !pco_Errors->b_IsPending())
    sv_ReleaseHeldError();
  // Taken before the error is shown, so the result does not depend on what showing it does to the
  // pending state.
  const bool b_Failed = pco_Errors->b_IsPending() || m_b_FollowUpFailed;
  if (pco_Errors->b_IsPending() && m_pcco_JobFile == nullptr)
    v_DisplayError(CT_MessageWindow::sn_Held);
  vv_EnableControls(1);
  v_Enable(sn_Cancel, true);
  return !b_Failed;
}

void CT_DialogAnalyze::sv_ReleaseHeldError()
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  // Taking the error transfers ownership here; it is changed while nobody else holds it and then
  // moved back. With no error stored there is nothing to release.
  std::unique_ptr<st_Error> po = pco_Errors->po_TakeError();
  if (po == nullptr)
    return;
  po->b_Held = false;
  pco_Errors->v_PutError(std::move(po));
}

void CT_DialogAnalyze::vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args)
{
  const bool b_Project = m_n_LastCommand == sn_CreateProjectTM;
  // Notifications differ in how many arguments they carry; one that is absent reads as 0.
  const auto n_Arg = [&](size_t n) -> uint64_t { return n < o_Args.n_GetCount() ? o_Args.n_GetUnsigned(n) : 0; };
  switch (n_Code)
  {
  case sn_ReorganiseStep:
  case sn_ReorganiseSort:
  case sn_ImportStep:
  case sn_ExportStep:
  case sn_ReorganiseDone:
  case sn_ExportFinished:
  {
    // Stored before the percent is computed, since the import and reorganise steps that follow
    // divide by it.
    if (n_Code == sn_ExportFinished && b_Project)
      m_n_Exported = n_Arg(0);
    const int i_Percent = si_FollowUpPercent(n_Code, b_Project, m_n_Exported, m_n_AnalysisRows, n_Arg(0), n_Arg(1));
    if (i_Percent >= 0)
      pco_GetJobBar()->v_SetPercent(static_cast<unsigned>(i_Percent));
    // Each road reports its own end: the project TM when the reorganisation is done, an export
    // when it finishes. The project's intermediate export therefore gives no message.
    if (n_Code == sn_ReorganiseDone && b_Project)
      vv_Message(sn_ProjectTMDone, CT_MessageWindow::es_BeepOk, CT_MessageWindow::sn_Held, static_cast<long>(n_Arg(0)));
    else if (n_Code == sn_ExportStep && !b_Project)
      vv_Message(sn_ExportingOf, CT_MessageWindow::es_Urgent, CT_MessageWindow::sn_Held, static_cast<long>(n_Arg(0)),
                 static_cast<long>(n_Arg(1)));
    else if (n_Code == sn_ExportFinished && !b_Project)
      vv_Message(sn_ExportDone, CT_MessageWindow::es_BeepOk, CT_MessageWindow::sn_Held, static_cast<long>(n_Arg(0)),
                 static_cast<long>(n_Arg(1)));
    return;
  }
  case CT_LV_FileProcessing::sn_NotifyError:
    if (m_b_InFollowUp)
      m_b_FollowUpFailed = true;
    v_DisplayError(sn_Seconds);
    return;
  default:
    CT_DialogTools::vv_Listen(pco_Speaker, n_Code, o_Args);
    return;
  }
}

// The cast yields null for a null counter or one of another kind, and the rows then show zeros.
// Each column has consecutive control numbers: the total, row 7, is at 1148, 1156 and 1164.
void CT_DialogAnalyze::vv_ShowCounts(const CT_LV_Counter* pcco_Counter)
{
  const auto aso_Rows = sao_CountRows(dynamic_cast<const CT_LV_AnalyzeCounter*>(pcco_Counter));
  for (unsigned n = 0; n < sn_Rows; ++n)
  {
    v_SetText(sn_FirstSegments + n, aso_Rows[n].o_Segments);
    v_SetText(sn_FirstWords + n, aso_Rows[n].o_Words);
    v_SetText(sn_FirstPercent + n, aso_Rows[n].o_Percent);
  }
}

void CT_DialogAnalyze::vv_EnableControls(int b_Enable)
{
  CT_DialogTools::vv_EnableControls(b_Enable);
  for (const unsigned n :
       {sn_ExportUnknown, sn_ExportFrequent, sn_Occurrences, sn_MaxMatch, sn_UsePrevious, sn_ResultsGroup})
    v_Enable(n, b_Enable != 0);
  // A project TM needs material: its button comes on only if at least one segment fell into the
  // bands from es_Exact to es_Band50. Counts in other bands do not matter, and without a counter
  // it stays off.
  bool b_Matches = false;
  const CT_LV_AnalyzeCounter* pcco_Counter = m_po_Job != nullptr ? m_po_Job->pco_GetAnalyzeCounter() : nullptr;
  for (unsigned n = CT_LV_AnalyzeCounter::es_Exact; pcco_Counter != nullptr && n <= CT_LV_AnalyzeCounter::es_Band50;
       ++n)
    b_Matches = b_Matches || pcco_Counter->m_aso_JobBands[n].an_Counts[st_LV_Counts::es_Segments] != 0;
  v_Enable(sn_CreateProjectTM, b_Enable != 0 && b_Matches);
}
