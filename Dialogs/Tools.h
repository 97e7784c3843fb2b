// CT_DialogTools: the base of the four batch tool dialogs (Analyse, Clean
// up, Trademark check, Translate). It owns what they share: the list of
// documents (1129), the log file field (1131), the job and file progress
// bars, the start of a run, the cancel question, the reaction to the job's
// notifications, and the "Settings" section of a batch job file.
//
// A derived dialog makes its tool's job in its constructor, hands its
// file-processing part to v_SetJob (which makes the dialog a listener of
// the job) and sets its four string ids; it deletes the job in its
// destructor. Every tool template has the controls below; the progress
// bars are placed from the group box 1181 (job bar at its top) and the
// static text 1140 (file bar under it), so every template keeps those two.
//
// A run happens inside the start command on the GUI thread: the job pumps
// the dialog's queue before every translation unit (QLX_PumpPending, in
// the order messages were queued), so Cancel (2) stays usable and only
// sets the job's abort flag after a Yes to the cancel question.
//
// The list: paths are compared whole and case-sensitively, so "doc.htm"
// is added beside "doc.html" and a path is never listed twice (Add, drop
// and job file alike).
//
// The word-processor link's busy flag (GUI/Shell/BusyFlag.h) gets one hold
// from vb_InitDialog until the destructor; word-processor requests are
// refused meanwhile. Another owner's hold is left alone.
//
// "&View Log File..." hands the log's path as one argument to the viewer
// launcher ("xdg-open" by default, spawned without a shell); tests set
// their own with sv_SetViewerLauncher.
//
// Result of b_Dialog: 0 when the user closes the dialog; the derived
// dialogs end a job-file run with 1, or 0 when the job file is invalid or
// a step of the job failed (the error then stays pending). GUI thread only.
#pragma once

#include "Dialogs/JobFile.h"

#include "Foundation/Interface/Dialog.h"
#include "Foundation/Interface/ProgressIndicator.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class CT_LV_BusyFlag;
class CT_LV_Counter;
class CT_LV_FileProcessing;
class CT_LV_Settings;
class CT_TranslationMemory;
struct st_LV_Counts;

class CT_DialogTools : public CT_Dialog, protected CT_JobFileTarget
{
  QLX_TYPE(CT_DialogTools)
public:
  // The controls every tool template has.
  static constexpr unsigned sn_Start = 1, sn_Cancel = 2, sn_Help = 1005, sn_Add = 1017, sn_Remove = 1185,
                            sn_Clear = 1023, sn_List = 1129, sn_LogFileButton = 1130, sn_LogFile = 1131,
                            sn_ViewLog = 1136, sn_JobStatus = 1181, sn_FileStatus = 1140;
  // Characters of a list text or a job-file value; a path field holds one
  // less than the settings' 260 with its terminator.
  static constexpr unsigned sn_TextSize = 512, sn_MaxPath = 259;

  // Starts the viewer with the argument vector (argv[0] the program); true
  // when it could be started.
  using f_Launcher = std::function<bool(const std::vector<std::string>& ao_Argv)>;
  // Replaces the viewer launcher (null: the default, xdg-open); returns the
  // previous one.
  static f_Launcher sf_SetViewerLauncher(f_Launcher f);

  // The prototype object of the type record.
  explicit CT_DialogTools(CT_Type* pco_Type);
  ~CT_DialogTools() override;

  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;
  int vb_DropFiles(WPARAM w_Drop, LPARAM l) override;
  void vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override;
  // The counts of the tool's counter (null: zeros); nothing here.
  virtual void vv_ShowCounts(const CT_LV_Counter* pcco_Counter);
  // Enables or disables the start button, Add, Remove, Clear, Log File and
  // View Log File; the derived dialogs then switch their own controls.
  virtual void vv_EnableControls(int b_Enable);

  // The common part of a run; the derived start command stores its options
  // in the job and calls it. A ".doc" document while the word processor
  // does not answer: 4079 in the message field and nothing is run (with a
  // job file 50200 is left pending). An error the run ended with is shown
  // in the message field, or with a job file left pending.
  void v_Run();
  // The cancel question; false when no job runs.
  bool b_QueryCancel();
  // Shows the document with the 0-based index as the one being processed;
  // -1 clears the status texts.
  void v_ShowFile(int i_Index);
  // The caption from the string with three "%s": the TM's file name
  // without folder and extension, its source and current target language.
  void v_SetCaption(unsigned n_StringId, const CT_TranslationMemory* pcco_TM);
  // Appends the path to the list unless it is listed already; true when it
  // was added.
  bool b_AddDocument(const std::u16string& o_Path);

  CT_ProgressIndicator* pco_GetJobBar() const { return m_po_JobBar.get(); }
  CT_ProgressIndicator* pco_GetFileBar() const { return m_po_FileBar.get(); }
  CT_LV_FileProcessing* pco_GetJob() const { return m_pco_Job; }
  const CT_JobFile* pcco_GetJobFile() const { return m_pcco_JobFile; }
  // The text of a control.
  std::u16string o_GetText(unsigned n_Id) const;

protected:
  // The job file is borrowed (null: an interactive dialog).
  CT_DialogTools(const char* qccz_TemplateName, HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM,
                 const CT_JobFile* pcco_JobFile);
  // The tool's job (its file-processing part), and the dialog as its
  // listener.
  void v_SetJob(CT_LV_FileProcessing* pco_Job);
  void v_SetStrings(unsigned n_FileTitle, unsigned n_FileFilter, unsigned n_CancelCaption, unsigned n_CancelText)
  {
    m_n_FileTitle = n_FileTitle;
    m_n_FileFilter = n_FileFilter;
    m_n_CancelCaption = n_CancelCaption;
    m_n_CancelText = n_CancelText;
  }
  // Runs the job over the listed documents; the tests' fake job replaces
  // it to speak a scripted run.
  virtual void vv_ProcessFiles(const char* qccz_Title, bool b_StopOnSizingError);
  // A job-file run ends: the dialog ends with 1, or with 0 when an error is
  // pending (which stays pending for the caller).
  void v_EndJobFile();
  void v_SetText(unsigned n_Id, std::u16string_view o_Text);
  void v_SetTextId(unsigned n_Id, unsigned n_StringId);
  void v_Enable(unsigned n_Id, bool b_Enable) const;
  // Enables, focuses and makes default the start button.
  void v_ReadyStart();
  // A job file's section was read: the start button is enabled and the
  // start command posted, so the run begins once the dialog's loop runs.
  void v_PostStart();
  // Count pairs: segments into n_FirstId + 2i and words into the next id,
  // in decimal, for the i-th block (null: zeros).
  void v_ShowSegmentsAndWords(unsigned n_FirstId, std::initializer_list<const st_LV_Counts*> apcso_Blocks);
  static std::u16string so_Decimal(uint64_t n);
  // Shortens a path for display.
  static std::u16string so_Shorten(const std::u16string& o_Path, unsigned n_Length);
  // A string-table text formatted with the arguments.
  template <class... A>
  std::u16string o_Format(unsigned n_StringId, const A&... args) const
  {
    return o_FormatVA(n_StringId, CT_ArgPack<A...>(args...));
  }
  std::u16string o_FormatVA(unsigned n_StringId, CT_ArgList o_Args) const;

  // CT_JobFileTarget: what the section readers hand over.
  void vv_JobSettings(const std::u16string& o_SGMLSettingsFile, const std::u16string& o_HTMLSettingsFile) override;
  void vv_JobLogFile(const std::u16string& o_Path) override;
  void vv_JobDocument(const std::u16string& o_Path) override;

  CT_LV_Settings* m_pco_Settings = nullptr;
  CT_TranslationMemory* m_pco_TM = nullptr;
  CT_LV_FileProcessing* m_pco_Job = nullptr;
  const CT_JobFile* m_pcco_JobFile = nullptr;
  HWND m_h_StartButton = nullptr;

private:
  void v_AddFiles();
  void v_RemoveFile();
  void v_ClearFiles();
  void v_ChooseLogFile();
  void v_ViewLogFile();
  // The log path from the field (the TM's path with "log" when empty) into
  // the settings.
  void v_TakeLogFile();
  // The TM's data-file path with the extension "log".
  std::u16string o_DefaultLogFile() const;
  bool b_IsAnotherTMsLog(std::u16string_view o_Log) const;
  // False (4079 shown) when a ".doc" document is listed and the word
  // processor does not answer.
  bool b_CheckWordProcessor();
  // Runs what waits in the queue, in order (the job's pump).
  void v_Pump();

  std::unique_ptr<CT_ProgressIndicator> m_po_JobBar, m_po_FileBar;
  int m_i_CurrentFile = -1;
  unsigned m_n_FileTitle = 0, m_n_FileFilter = 0, m_n_CancelCaption = 0, m_n_CancelText = 0;
  unsigned m_n_FilterIndex = 1;
  CT_LV_BusyFlag* m_pco_BusyFlag = nullptr;  // the flag holding our hold
  bool m_b_BusyTaken = false;
  bool m_b_Running = false;  // inside the job's run
  const char* m_qccz_Template = "";
};
