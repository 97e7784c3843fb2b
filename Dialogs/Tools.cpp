// The batch tool dialog base (Tools.h).
#include "Dialogs/Tools.h"

#include "GUI/Batch/Counter.h"
#include "GUI/Batch/FileProcessing.h"
#include "GUI/Shell/BusyFlag.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"

#include "Foundation/Interface/CommonDlgFilename.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/IPC/DDEClient.h"
#include "Platform/Basis/Locale/LanguageNames.h"
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TranslationMemory.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

// Drives a batch job over a list of documents from a dialog. The list box holds the documents;
// v_Run copies them into the job, stores the log path and then calls the job on the same thread.
// The job answers through vv_Listen, which updates bars, status texts and counts, and through
// v_Pump, which lets queued commands run while v_Run is still on the stack. m_b_Running tells
// those nested commands that a run is on. v_SetJob has to come before a run, since v_Run uses
// m_pco_Job without a null test. Errors pass through CT_ErrorManager: shown in an interactive
// dialog, left pending with a job file.
extern char** environ;

QLX_DEFINE_TYPE(CT_DialogTools, CT_Dialog)

namespace
{
CT_DialogTools so_Prototype(&CT_DialogTools::sco_Type);

// Texts of the tool dialogs (ToolsStrings.str).
constexpr unsigned sn_ProcessingFileOf = 4068, sn_Processing = 4069, sn_FilesProcessed = 4076, sn_CancelText = 4122,
                   sn_CloseText = 4123, sn_Converting = 4080, sn_LogTitle = 4066, sn_LogFilter = 4067,
                   sn_NeedsWord = 4079;
// The help topic of the file dialogs.
constexpr unsigned sn_FileDialogHelp = 7001;
// For errors reported while the job goes on; the error a run ends with is shown with sn_Held
// instead.
constexpr unsigned sn_MessageSeconds = 8;
// The file dialogs' buffer, in characters (room for many chosen names).
constexpr unsigned sn_FileBuffer = 32767;
// The word-processor conversion's own error (its text is 4079).
constexpr uint32_t sn_WordNotLoaded = 50200;

// Starts the program with the arguments, without a shell; the child is
// reaped by a thread of its own so that it leaves no zombie.
bool sb_Spawn(const std::vector<std::string>& ao_Argv)
{
  // The pointers lead into the strings of ao_Argv, so nothing may change that vector before
  // posix_spawnp returns.
  std::vector<char*> apc;
  for (const std::string& o : ao_Argv)
    apc.push_back(const_cast<char*>(o.c_str()));
  // posix_spawnp finds the end of the arguments by this null entry.
  apc.push_back(nullptr);
  pid_t i_Pid = 0;
  // The "p" form searches PATH, so a bare program name is enough. Failure comes back as a nonzero
  // error number, not as -1.
  if (posix_spawnp(&i_Pid, apc[0], nullptr, nullptr, apc.data(), environ) != 0)
    return false;
  // The process id is captured by value because this function returns long before the child may
  // end. The thread is detached, as destroying a joinable std::thread would terminate the program.
  std::thread([i_Pid] {
    int i_Status = 0;
    waitpid(i_Pid, &i_Status, 0);
  }).detach();
  return true;
}

const char* sqccz_HelpFile()
{
  return CT_LV_Globals::spco_GetGlobals()->qccz_GetHelpFilePath();
}

// A static inside the function is built at its first use, so the launcher does not depend on the
// initialization order of other statics. An empty function stands for the default, sb_Spawn.
CT_DialogTools::f_Launcher& rf_Launcher()
{
  static CT_DialogTools::f_Launcher sf;
  return sf;
}

// Goes by the extension alone, in either case: setting bit 0x20 turns "D" (0x44) into "d" (0x64),
// so "A.DOC" passes, while "a.docx" fails on its length of 4.
bool sb_IsWordDocument(const std::u16string& o_Path)
{
  CT_WinFile::st_PathParts so_Parts;
  CT_WinFile::sv_SplitPath(o_Path, &so_Parts);
  const std::u16string& o = so_Parts.o_Extension;
  // The extension may come with or without its dot.
  const std::u16string o_Bare = !o.empty() && o[0] == u'.' ? o.substr(1) : o;
  return o_Bare.size() == 3 && (o_Bare[0] | 0x20) == u'd' && (o_Bare[1] | 0x20) == u'o' && (o_Bare[2] | 0x20) == u'c';
}
}  // namespace

// The old launcher is moved out before the new one goes in, so a caller can restore it by passing
// the result back.
CT_DialogTools::f_Launcher CT_DialogTools::sf_SetViewerLauncher(f_Launcher f)
{
  f_Launcher f_Old = std::move(rf_Launcher());
  rf_Launcher() = std::move(f);
  return f_Old;
}

CT_DialogTools::CT_DialogTools(CT_Type* pco_Type) : CT_Dialog(pco_Type) {}

// The template name is kept as a bare pointer and handed to the job as the title of a run, so the
// string must outlive the dialog. The job is still null here, until v_SetJob.
CT_DialogTools::CT_DialogTools(const char* qccz_TemplateName, HINSTANCE h_Instance, HWND h_Parent,
                               CT_TranslationMemory* pco_TM, const CT_JobFile* pcco_JobFile)
  : CT_Dialog(qccz_TemplateName, h_Instance, h_Parent, 1),
    m_pco_Settings(CT_LV_Globals::spco_GetGlobals()->pco_GetSettings()), m_pco_TM(pco_TM), m_pcco_JobFile(pcco_JobFile),
    m_qccz_Template(qccz_TemplateName)
{
}

// Gives the busy flag back only when vb_InitDialog took it, so a dialog that was never shown
// leaves the flag as it is. The job is not touched: the derived destructor has already run by now.
CT_DialogTools::~CT_DialogTools()
{
  m_po_JobBar.reset();
  m_po_FileBar.reset();
  if (m_b_BusyTaken && m_pco_BusyFlag != nullptr)
    m_pco_BusyFlag->v_Give();
}

// The job is borrowed and must not be null. It keeps a listener and a callback that both lead to
// this dialog, so it must not run once the dialog is gone.
void CT_DialogTools::v_SetJob(CT_LV_FileProcessing* pco_Job)
{
  m_pco_Job = pco_Job;
  m_pco_Job->vv_AddListener(this);
  m_pco_Job->v_SetMessagePump([this] { v_Pump(); });
}

void CT_DialogTools::v_Pump()
{
  QLX_PumpPending();
}

int CT_DialogTools::vb_InitDialog()
{
  // The bars from the group box (job, at its top) and the static text
  // (document, under it), in client coordinates.
  RECT so_Group{}, so_Static{};
  GetWindowRect(GetDlgItem(m_h_Dialog, sn_JobStatus), &so_Group);
  GetWindowRect(GetDlgItem(m_h_Dialog, sn_FileStatus), &so_Static);
  // A RECT goes in as two points, hence the 2; the null window stands for screen coordinates,
  // which is what GetWindowRect returned.
  MapWindowPoints(nullptr, m_h_Dialog, reinterpret_cast<POINT*>(&so_Group), 2);
  MapWindowPoints(nullptr, m_h_Dialog, reinterpret_cast<POINT*>(&so_Static), 2);
  // Leaves 6 units free at each side: a group box 300 wide gives a bar of 288. Below 12 the width
  // stays 0 rather than wrapping to a huge unsigned value.
  const unsigned n_Width = static_cast<unsigned>(std::max(0L, static_cast<long>(so_Group.right - so_Group.left) - 12));
  m_po_JobBar = std::make_unique<CT_ProgressIndicator>();
  m_po_JobBar->v_Create(m_h_Instance, m_h_Dialog, so_Group.left + 6, so_Group.top + 18, n_Width, 24, 0xFF0000,
                        0xFFFFFF);
  m_po_FileBar = std::make_unique<CT_ProgressIndicator>();
  m_po_FileBar->v_Create(m_h_Instance, m_h_Dialog, so_Group.left + 6, so_Static.bottom + 5, n_Width, 24, 0xFF0000,
                         0xFFFFFF);

  RECT so_List{};
  GetClientRect(GetDlgItem(m_h_Dialog, sn_List), &so_List);
  // A list box does not work out its scroll width from its texts, so long paths need it set: a
  // list 200 wide scrolls over 600.
  n_Send(sn_List, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(3 * (so_List.right - so_List.left)), 0);
  v_EnableDragAndDrop(sn_List);

  // Done before the field is filled below, so that the field shows the path the settings now hold.
  if (m_pco_Settings != nullptr &&
      (m_pco_Settings->o_LogFile.vb_IsEmpty() || b_IsAnotherTMsLog(m_pco_Settings->o_LogFile.o_GetText())))
    m_pco_Settings->o_LogFile = CT_UString(o_DefaultLogFile());
  // The limit binds what the user types, not text set by the program; v_ChooseLogFile and
  // vv_JobLogFile therefore cut their paths themselves.
  n_Send(sn_LogFile, EM_LIMITTEXT, sn_MaxPath, 0);
  v_SetText(sn_LogFile,
            m_pco_Settings != nullptr ? std::u16string(m_pco_Settings->o_LogFile.o_GetText()) : o_DefaultLogFile());

  // Kept for v_PostStart, which names the button as the sender of its command.
  m_h_StartButton = GetDlgItem(m_h_Dialog, sn_Start);
  // The list starts out empty, so there is nothing to run yet; v_ReadyStart or v_PostStart enables
  // the button later.
  v_Enable(sn_Start, false);
  v_Enable(sn_ViewLog, false);
  v_ShowFile(-1);
  vv_ShowCounts(nullptr);

  m_pco_BusyFlag = CT_LV_Globals::spco_GetGlobals()->pco_GetBusyFlag();
  // The second test keeps this dialog to one hold, matching the single v_Give in the destructor.
  if (m_pco_BusyFlag != nullptr && !m_b_BusyTaken)
  {
    m_pco_BusyFlag->v_Take();
    m_b_BusyTaken = true;
  }
  return 1;
}

int CT_DialogTools::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  switch (n_Id)
  {
  case sn_Start:
    v_Run();
    return 1;
  case sn_Cancel:
    // During a run b_QueryCancel returns true even after a No, so the dialog cannot end while
    // v_Run is still on the stack.
    if (!b_QueryCancel())
      EndDialog(m_h_Dialog, 0);
    return 1;
  case sn_Add:
    v_AddFiles();
    return 1;
  case sn_Remove:
    v_RemoveFile();
    return 1;
  case sn_Clear:
    v_ClearFiles();
    return 1;
  case sn_LogFileButton:
    v_ChooseLogFile();
    return 1;
  case sn_ViewLog:
    v_ViewLogFile();
    return 1;
  default:
    return CT_Dialog::vb_Command(n_Id, n_NotifyCode, h_Control);
  }
}

int CT_DialogTools::vb_DropFiles(WPARAM w_Drop, LPARAM l)
{
  v_ReadyStart();
  return CT_Dialog::vb_DropFiles(w_Drop, l);
}

void CT_DialogTools::vv_ShowCounts(const CT_LV_Counter*) {}

// Cancel is not in the set: it has to stay usable during a run, when v_Run has switched these off.
void CT_DialogTools::vv_EnableControls(int b_Enable)
{
  for (const unsigned n : {sn_Start, sn_Add, sn_Remove, sn_Clear, sn_LogFileButton, sn_ViewLog})
    v_Enable(n, b_Enable != 0);
}

void CT_DialogTools::vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args)
{
  switch (n_Code)
  {
  case CT_LV_FileProcessing::sn_NotifyError:
    v_DisplayError(sn_MessageSeconds);
    break;
  case CT_LV_FileProcessing::sn_NotifyFileStart:
    // The job counts files from 1 and v_ShowFile from 0, so a report of file 1 selects row 0.
    v_ShowFile(static_cast<int>(o_Args.n_GetUnsigned(0)) - 1);
    break;
  case CT_LV_FileProcessing::sn_NotifyProgress:
    // Bars and counts on every report: a long document may report the
    // same file percent many times while its counts grow.
    m_po_FileBar->v_SetPercent(static_cast<unsigned>(o_Args.n_GetUnsigned(0)));
    m_po_JobBar->v_SetPercent(static_cast<unsigned>(o_Args.n_GetUnsigned(1)));
    vv_ShowCounts(static_cast<const CT_LV_Counter*>(o_Args.pv_GetPointer(2)));
    break;
  case CT_LV_FileConversion::sn_NotifyConversionStart:
    // Held, because the length of a conversion is not known; the end notification below takes the
    // message away.
    vv_Message(sn_Converting, CT_MessageWindow::es_Urgent, CT_MessageWindow::sn_Held);
    break;
  case CT_LV_FileConversion::sn_NotifyConversionEnd:
    v_ClearMessage();
    break;
  default:
    CT_Dialog::vv_Listen(pco_Speaker, n_Code, o_Args);
    break;
  }
}

void CT_DialogTools::v_Run()
{
  // Comes before the job can pump messages, so that a click on Start or Remove cannot begin a
  // nested run or change the list under this one.
  vv_EnableControls(0);
  if (CT_MessageWindow* pco = pco_GetMessageWindow())
    pco->v_SetColors(1, 0, static_cast<COLORREF>(-1));
  v_ClearMessage();
  v_ShowFile(-1);
  vv_ShowCounts(nullptr);
  m_po_JobBar->v_SetPercent(0);
  m_po_FileBar->v_SetPercent(0);

  CT_StringOrdinalMap* pco_Files = m_pco_Job->pco_GetFileList();
  pco_Files->v_Set(pco_Files->n_GetGrowth());
  // Read once: the count also goes into the closing text after the run.
  const LRESULT i_Count = n_Send(sn_List, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < i_Count; ++i)
  {
    CT_UString o_Path;
    v_GetListText(&o_Path, sn_List, static_cast<unsigned>(i));
    // Inserted in list order, so row 0 becomes entry 1 of the job's file list. v_ShowFile relies
    // on this pairing to find the path of a row.
    pco_Files->v_Insert(&o_Path);
  }

  // Nothing has run yet, so the controls come back and Start gets the focus for another try.
  if (!b_CheckWordProcessor())
  {
    vv_EnableControls(1);
    v_ReadyStart();
    return;
  }
  // Must come before v_SetLogFile, which takes the path from the settings that this call fills
  // from the field.
  v_TakeLogFile();
  m_pco_Job->v_SetLogFile(m_pco_Settings != nullptr ? m_pco_Settings->o_LogFile : CT_UString(o_DefaultLogFile()));
  v_SetTextId(sn_Cancel, sn_CancelText);

  // b_QueryCancel tells an abort from a plain close by this flag, so it has to enclose the whole
  // call of the job.
  m_b_Running = true;
  // The second argument is true for an interactive dialog and false with a job file.
  vv_ProcessFiles(m_qccz_Template, m_pcco_JobFile == nullptr);
  m_b_Running = false;

  // With a job file the error stays pending for whoever ran the job.
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending() && m_pcco_JobFile == nullptr)
    v_DisplayError(CT_MessageWindow::sn_Held);
  v_SetText(sn_FileStatus, u"");
  v_SetText(sn_JobStatus, o_Format(sn_FilesProcessed, static_cast<int>(i_Count)));
  // Set directly, since v_ShowFile(-1) would wipe the count of processed files just written.
  m_i_CurrentFile = -1;
  vv_ShowCounts(m_pco_Job->pco_GetCounter());
  vv_EnableControls(1);
  v_SetTextId(sn_Cancel, sn_CloseText);
  // With focus and default on this button, Enter now closes the dialog rather than starting the
  // job again.
  v_SetFocus(sn_Cancel);
  v_SetDefaultButton(sn_Cancel);
}

void CT_DialogTools::vv_ProcessFiles(const char* qccz_Title, bool b_StopOnSizingError)
{
  m_pco_Job->v_ProcessFiles(qccz_Title, b_StopOnSizingError);
}

bool CT_DialogTools::b_CheckWordProcessor()
{
  CT_StringOrdinalMap* pco_Files = m_pco_Job->pco_GetFileList();
  bool b_Word = false;
  // Entries count from 1; the first ".doc" found ends the search, and without one the word
  // processor is not asked at all.
  for (unsigned n = 1; n <= pco_Files->n_GetCount() && !b_Word; ++n)
    b_Word = sb_IsWordDocument(std::u16string(pco_Files->pcco_Get(n)->o_GetText()));
  if (!b_Word)
    return true;
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  CT_DDEClient o_Client;
  // The conversation is opened merely to see whether the word processor answers, and is ended at
  // once.
  if (CT_DDEConversation* h = o_Client.h_DDEInitiate("WinWord", "System"))
  {
    o_Client.v_DDETerminate(h);
    return true;
  }
  // Cleared first, so that with a job file 50200 is the error the caller finds.
  pco_Errors->v_ClearError();
  if (m_pcco_JobFile != nullptr)
    sv_RaiseAppError(sn_WordNotLoaded);
  vv_ErrorMessage(sn_NeedsWord);
  return false;
}

// True means that a run is on and the dialog must stay, not that the user said Yes. The question
// is asked from inside the job's pump, so the job waits for the answer; after a Yes, v_Run still
// goes on until the job returns.
bool CT_DialogTools::b_QueryCancel()
{
  if (!m_b_Running)
    return false;
  const std::u16string o_Text = o_Format(m_n_CancelText), o_Caption = o_Format(m_n_CancelCaption);
  if (MessageBoxW(m_h_Dialog, o_Text.c_str(), o_Caption.c_str(), MB_ICONQUESTION | MB_YESNO) == IDYES)
    m_pco_Job->v_Abort();
  return true;
}

void CT_DialogTools::v_ShowFile(int i_Index)
{
  // The same index again changes nothing, which spares rewriting the texts and moving the
  // selection.
  if (i_Index == m_i_CurrentFile)
    return;
  m_i_CurrentFile = i_Index < 0 ? -1 : i_Index;
  if (i_Index < 0)
  {
    v_SetText(sn_JobStatus, u"");
    v_SetText(sn_FileStatus, u"");
    return;
  }
  const int i_Count = static_cast<int>(n_Send(sn_List, LB_GETCOUNT, 0, 0));
  // For index 2 in a list of 5 the text gets 3 and 5, and the path comes from entry 3 of the job's
  // file list.
  v_SetText(sn_JobStatus, o_Format(sn_ProcessingFileOf, i_Index + 1, i_Count));
  const CT_StringOrdinalMap* pcco_Files = m_pco_Job->pco_GetFileList();
  const CT_UString* pcco_Path = pcco_Files->pcco_Get(static_cast<unsigned>(i_Index) + 1);
  const std::u16string o_Path = pcco_Path != nullptr ? std::u16string(pcco_Path->o_GetText()) : std::u16string();
  v_SetText(sn_FileStatus, o_Format(sn_Processing, so_Shorten(o_Path, 30).c_str()));
  n_Send(sn_List, LB_SETCURSEL, static_cast<WPARAM>(i_Index), 0);
}

// Without a TM the template's caption stays; without a current target language the third name is
// empty.
void CT_DialogTools::v_SetCaption(unsigned n_StringId, const CT_TranslationMemory* pcco_TM)
{
  if (pcco_TM == nullptr)
    return;
  CT_WinFile::st_PathParts so_Parts;
  CT_WinFile::sv_SplitPath(pcco_TM->pcco_GetFile()->o_GetPath().o_GetText(), &so_Parts);
  const st_TMLanguage* pcso_Target = pcco_TM->pcso_GetCurrentTarget();
  const std::u16string o_Source = CT_LanguageNames::so_GetLanguage(pcco_TM->n_GetSourcePrimary());
  const std::u16string o_Target =
    pcso_Target != nullptr ? CT_LanguageNames::so_GetLanguage(pcso_Target->n_Primary) : std::u16string();
  const std::u16string o_Caption = o_Format(n_StringId, so_Parts.o_Name.c_str(), o_Source.c_str(), o_Target.c_str());
  SetWindowTextW(m_h_Dialog, o_Caption.c_str());
}

// Leaves the start button alone; whoever adds documents enables it afterwards.
bool CT_DialogTools::b_AddDocument(const std::u16string& o_Path)
{
  const LRESULT i_Count = n_Send(sn_List, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < i_Count; ++i)
  {
    CT_UString o_Listed;
    v_GetListText(&o_Listed, sn_List, static_cast<unsigned>(i));
    if (o_Listed.o_GetText() == o_Path)
      return false;
  }
  n_Send(sn_List, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o_Path.c_str()));
  return true;
}

void CT_DialogTools::v_AddFiles()
{
  CT_CommonDlgFilename o_Dialog(m_h_Instance, sqccz_HelpFile(), sn_FileDialogHelp, sn_FileBuffer);
  CT_UString o_Folder;
  int i_Filter = 1;
  if (m_pco_Settings != nullptr)
  {
    // Folder and filter are remembered under the id of the dialog's title, so tools with different
    // titles keep their own.
    m_pco_Settings->v_GetLastDirectory(&o_Folder, m_n_FileTitle);
    // Filters count from 1 in the file dialog, so a stored 0 or less is raised to 1 in the call
    // below.
    i_Filter = m_pco_Settings->i_GetLastFilter(m_n_FileTitle);
  }
  if (!o_Dialog.b_GetFilename(m_h_Dialog, 0, m_n_FileTitle, m_n_FileFilter, nullptr, OFN_ALLOWMULTISELECT,
                              o_Folder.vb_IsEmpty() ? nullptr : &o_Folder, 0, 0,
                              static_cast<unsigned>(std::max(i_Filter, 1))))
    return;
  const unsigned n_Chosen = o_Dialog.n_GetSelectedFileCount();
  CT_UString o_Path;
  for (unsigned n = 1; n <= n_Chosen; ++n)
  {
    o_Dialog.v_GetFilenameAt(&o_Path, n);
    b_AddDocument(std::u16string(o_Path.o_GetText()));
  }
  if (m_pco_Settings != nullptr && n_Chosen > 0)
  {
    // After the loop o_Path holds the last chosen file, which is why this needs at least one
    // selection.
    m_pco_Settings->v_SetLastDirectory(o_Path, m_n_FileTitle);
    m_pco_Settings->v_SetLastFilter(m_n_FileTitle, static_cast<int>(o_Dialog.n_GetFilterIndex()));
  }
  v_ReadyStart();
}

void CT_DialogTools::v_RemoveFile()
{
  const LRESULT i_Selected = n_Send(sn_List, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL gives a negative value when no row is selected.
  if (i_Selected < 0)
    return;
  n_Send(sn_List, LB_DELETESTRING, static_cast<WPARAM>(i_Selected), 0);
  const LRESULT i_Count = n_Send(sn_List, LB_GETCOUNT, 0, 0);
  if (i_Count == 0)
  {
    v_Enable(sn_Start, false);
    return;
  }
  // The row that moved up takes the selection, so repeated clicks remove one after the other.
  // Removing row 2 of 0..2 leaves two rows, and min(2, 1) selects the new last one.
  n_Send(sn_List, LB_SETCURSEL, static_cast<WPARAM>(std::min(i_Selected, i_Count - 1)), 0);
}

void CT_DialogTools::v_ClearFiles()
{
  n_Send(sn_List, LB_RESETCONTENT, 0, 0);
  v_Enable(sn_Start, false);
}

// Changes the field alone; the settings take the path in v_TakeLogFile when a run starts, so
// closing the dialog without a run does not store the choice.
void CT_DialogTools::v_ChooseLogFile()
{
  CT_CommonDlgFilename o_Dialog(m_h_Instance, sqccz_HelpFile(), sn_FileDialogHelp, sn_FileBuffer);
  if (!o_Dialog.b_GetFilename(m_h_Dialog, 1, sn_LogTitle, sn_LogFilter, "log", 0, nullptr, 0, 0, 1))
    return;
  CT_UString o_Path;
  o_Dialog.v_GetFilename(&o_Path);
  v_SetText(sn_LogFile, o_Path.o_GetText().substr(0, sn_MaxPath));
  v_Select(sn_LogFile);
  v_SetDefaultButton(static_cast<int>(sn_LogFileButton));
}

void CT_DialogTools::v_ViewLogFile()
{
  // Taken from the field, not the settings, so the viewer gets the path as it stands in the dialog
  // now.
  const std::u16string o_Path = o_GetText(sn_LogFile).substr(0, sn_TextSize - 1);
  if (o_Path.empty())
    return;
  // The path is one element of the vector, so spaces in it need no quoting.
  const std::vector<std::string> ao_Argv{"xdg-open", CT_WinFile::so_GetSystemPath(CT_UString(o_Path))};
  const bool b_Started = rf_Launcher() ? rf_Launcher()(ao_Argv) : sb_Spawn(ao_Argv);
  (void)b_Started;  // a viewer that cannot start shows nothing, as a missing one would
}

void CT_DialogTools::v_TakeLogFile()
{
  std::u16string o_Path = o_GetText(sn_LogFile).substr(0, sn_MaxPath);
  if (o_Path.empty())
  {
    // The default is written back to the field as well, so dialog and settings agree. Without a TM
    // the default is itself empty, and an empty path is stored.
    o_Path = o_DefaultLogFile();
    v_SetText(sn_LogFile, o_Path);
  }
  if (m_pco_Settings != nullptr)
    m_pco_Settings->o_LogFile = CT_UString(o_Path);
}

// A TM at "/data/demo.tm" gives "/data/demo.log"; without a TM the result is empty.
std::u16string CT_DialogTools::o_DefaultLogFile() const
{
  if (m_pco_TM == nullptr)
    return {};
  CT_WinFile::st_PathParts so_Parts;
  CT_WinFile::sv_SplitPath(m_pco_TM->pcco_GetFile()->o_GetPath().o_GetText(), &so_Parts);
  return so_Parts.o_Drive + so_Parts.o_Folder + so_Parts.o_Name + u".log";
}

// A log named after another TM (its name with ".log" in place of the TM's
// extension, and that TM beside it) is that TM's default: the log follows
// the TM opened now instead. A log the user named otherwise stays.
bool CT_DialogTools::b_IsAnotherTMsLog(std::u16string_view o_Log) const
{
  static constexpr std::u16string_view so_Log = u".log";
  // The length test also turns away a bare ".log", which has no TM name in front.
  if (m_pco_TM == nullptr || o_Log.size() <= so_Log.size() || !o_Log.ends_with(so_Log))
    return false;
  const std::u16string_view o_TM = m_pco_TM->pcco_GetFile()->o_GetPath().o_GetText();
  CT_WinFile::st_PathParts so_Parts;
  CT_WinFile::sv_SplitPath(o_TM, &so_Parts);
  std::u16string o_Other(o_Log.substr(0, o_Log.size() - so_Log.size()));
  if (!so_Parts.o_Extension.empty())
    o_Other += u'.' + so_Parts.o_Extension;
  // The log belongs to the TM that is open now and stays.
  if (o_Other == o_TM)
    return false;
  std::error_code o_Error;
  // With the error_code overload a path that cannot be examined counts as no file instead of
  // throwing.
  return std::filesystem::is_regular_file(CT_WinFile::so_GetSystemPath(CT_UString(o_Other)), o_Error);
}

// Works because v_Run leaves its error pending when there is a job file; the error is read here
// and not cleared.
void CT_DialogTools::v_EndJobFile()
{
  EndDialog(m_h_Dialog, CT_ErrorManager::spco_ErrorManager->b_IsPending() ? 0 : 1);
}

void CT_DialogTools::v_ReadyStart()
{
  // Enabled before the focus is set, since a disabled window cannot take the keyboard focus.
  v_Enable(sn_Start, true);
  v_SetFocus(sn_Start);
  v_SetDefaultButton(static_cast<int>(sn_Start));
}

void CT_DialogTools::v_PostStart()
{
  v_Enable(sn_Start, true);
  // Has the form of a real click: id in the low word, BN_CLICKED in the high word, the button's
  // handle as the sender. vb_InitDialog must have stored that handle before.
  PostMessageW(m_h_Dialog, WM_COMMAND, MAKEWPARAM(sn_Start, BN_CLICKED), reinterpret_cast<LPARAM>(m_h_StartButton));
}

void CT_DialogTools::v_ShowSegmentsAndWords(unsigned n_FirstId, std::initializer_list<const st_LV_Counts*> apcso_Blocks)
{
  unsigned n_Id = n_FirstId;
  // A null block still uses up its two ids, so the blocks after it keep their places: from id 100,
  // the second block goes to 102 and 103 either way.
  for (const st_LV_Counts* pcso : apcso_Blocks)
  {
    v_SetText(n_Id++, so_Decimal(pcso != nullptr ? pcso->an_Counts[st_LV_Counts::es_Segments] : 0));
    v_SetText(n_Id++, so_Decimal(pcso != nullptr ? pcso->an_Counts[st_LV_Counts::es_Words] : 0));
  }
}

std::u16string CT_DialogTools::so_Decimal(uint64_t n)
{
  const std::string o = std::to_string(n);
  // Decimal digits are plain ASCII, so widening them one by one is exact.
  return std::u16string(o.begin(), o.end());
}

std::u16string CT_DialogTools::o_GetText(unsigned n_Id) const
{
  const HWND h = GetDlgItem(m_h_Dialog, static_cast<int>(n_Id));
  const int i = GetWindowTextLengthW(h);
  // One character more than the text, for the terminator GetWindowTextW writes; a text of 5 needs
  // 6, and the resize below drops the extra one.
  std::u16string o(static_cast<size_t>(i) + 1, u'\0');
  GetWindowTextW(h, o.data(), i + 1);
  o.resize(static_cast<size_t>(std::max(i, 0)));
  return o;
}

void CT_DialogTools::v_SetText(unsigned n_Id, std::u16string_view o_Text)
{
  // A string_view need not end in a null character, which SetDlgItemTextW requires, hence the
  // copy.
  const std::u16string o(o_Text);
  SetDlgItemTextW(m_h_Dialog, static_cast<int>(n_Id), o.c_str());
}

void CT_DialogTools::v_SetTextId(unsigned n_Id, unsigned n_StringId)
{
  v_SetText(n_Id, o_Format(n_StringId));
}

void CT_DialogTools::v_Enable(unsigned n_Id, bool b_Enable) const
{
  EnableWindow(GetDlgItem(m_h_Dialog, static_cast<int>(n_Id)), b_Enable ? TRUE : FALSE);
}

std::u16string CT_DialogTools::so_Shorten(const std::u16string& o_Path, unsigned n_Length)
{
  CT_UString o_Short;
  CT_FileSystem::sv_MakeDisplayString(&o_Short, CT_UString(o_Path), n_Length);
  return std::u16string(o_Short.o_GetText());
}

std::u16string CT_DialogTools::o_FormatVA(unsigned n_StringId, CT_ArgList o_Args) const
{
  HINSTANCE h_Module = CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle();
  // The resource module comes first; an id it lacks is looked up in the program's own module.
  if (CT_LoadString::sqcuz_FindString(h_Module, n_StringId) == nullptr)
    h_Module = CT_LoadString::sh_GetProgramModule();
  CT_UString o_Text;
  CT_LoadString::sv_LoadStringVaList(&o_Text, h_Module, n_StringId, o_Args);
  return std::u16string(o_Text.o_GetText());
}

// An empty value means that the job file says nothing about it, so the setting stays as it was.
void CT_DialogTools::vv_JobSettings(const std::u16string& o_SGMLSettingsFile, const std::u16string& o_HTMLSettingsFile)
{
  if (m_pco_Settings == nullptr)
    return;
  if (!o_SGMLSettingsFile.empty())
    m_pco_Settings->o_SGMLSettingsFile = CT_UString(o_SGMLSettingsFile);
  if (!o_HTMLSettingsFile.empty())
    m_pco_Settings->o_HTMLSettingsFile = CT_UString(o_HTMLSettingsFile);
}

// Fills the field alone; v_TakeLogFile carries the path into the settings when the run starts.
void CT_DialogTools::vv_JobLogFile(const std::u16string& o_Path)
{
  v_SetText(sn_LogFile, o_Path.substr(0, sn_MaxPath));
}

void CT_DialogTools::vv_JobDocument(const std::u16string& o_Path)
{
  // The result is dropped on purpose: a document named twice in the job file is listed once,
  // without an error.
  b_AddDocument(o_Path);
}
