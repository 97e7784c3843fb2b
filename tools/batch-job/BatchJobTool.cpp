// qlx-batch-job: runs a batch tool dialog modally and unattended with a
// batch job file, as the automation methods that run batch tools do.
//   qlx-batch-job TM JOBFILE TOOL [--user NAME] [--password TEXT]
//                 [--glossary FILE]
// TOOL is Analyze, Cleanup, Translate or TrademarkCheck. Prints the dialog's result, the
// pending error and the counts of the last run on standard output. Exit
// status 0 when the dialog ended with 1, skipped no document and asked
// nobody anything, 1 when it ended with 0 (the error printed), skipped a
// document (each named on standard error) or asked a question, or when the TM
// could not be opened (another process holding it: after the lock wait,
// with nothing read or written), 2 for a wrong command line.
#include "Dialogs/ToolsAnalyze.h"
#include "Dialogs/ToolsCleanup.h"
#include "Dialogs/ToolsTrademark.h"
#include "Dialogs/ToolsTranslate.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "GUI/Batch/AnalyzeCounter.h"
#include "GUI/Batch/FileAnalyze.h"
#include "GUI/Batch/FileCleanup.h"
#include "GUI/Batch/FileTranslate.h"
#include "GUI/Batch/TrademarkCheck.h"
#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Batch/FileConversion.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/TMSet.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Basis/Strings/CountText.h"
#include "Platform/Basis/Text/CodePage.h"
#include "Platform/Win32/Desktop/Application.h"
#include "StandIns/Glossary/GlossaryTerminology.h"
#include "TranslationMemory/TranslationMemory.h"
#include "tools/ToolHelp.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
constexpr const char* sqccz_Help = "usage: qlx-batch-job TM JOBFILE TOOL [--user NAME] [--password TEXT]\n"
                                   "                     [--glossary FILE]\n"
                                   "Runs the batch tool dialog TOOL with the batch job file JOBFILE\n"
                                   "(docs/formats/batch-job-file.md) over the translation memory TM, modally\n"
                                   "and without a user, as an automation client's AnalyzeFiles, CleanupFiles,\n"
                                   "TranslateFiles or TrademarkCheckFiles does. Without a display (neither\n"
                                   "DISPLAY nor WAYLAND_DISPLAY set) the dialog runs offscreen, as under\n"
                                   "QT_QPA_PLATFORM=offscreen; a QT_QPA_PLATFORM the caller sets is kept.\n"
                                   "  TOOL             Analyze, Cleanup, Translate or TrademarkCheck\n"
                                   "  --user NAME      the TM user (default: $USER)\n"
                                   "  --password TEXT  the TM's password, when it has one\n"
                                   "  --glossary FILE  serves the glossary FILE (tab-separated, as the\n"
                                   "                   terminology stand-in reads it) in this process as the\n"
                                   "                   terminology program and the term recognition server;\n"
                                   "                   without it the terminology program registered for the\n"
                                   "                   user is asked, and there is no term recognition (a\n"
                                   "                   Translate job with terms fails)\n"
                                   "A listed document that is no regular file (a FIFO, a device, a folder)\n"
                                   "is skipped with error 36003 before it is opened, and so is a working\n"
                                   "RTF file of more than 128 MiB (docs/limits.md).\n"
                                   "Prints \"result N\" (the dialog's result), \"error CODE TEXT\" or \"error\n"
                                   "none\", and the counts of the last run: segments and words per band of an\n"
                                   "analysis, per row of the Clean up and Translate dialogs (and the terms\n"
                                   "translated), the words per kind of a trademark check.\n"
                                   "Any question the dialog asks is printed and makes the run fail: a job\n"
                                   "file run must never wait for a person.\n"
                                   "A document the run skips is named with its error on standard error, and\n"
                                   "\"finished with N document(s) skipped\" follows the error line, as the\n"
                                   "log's closing line says it.\n"
                                   "Exit status: 0 done; 1 the dialog ended with 0, skipped a document or\n"
                                   "asked a question, or the TM could not be opened (a TM another process\n"
                                   "holds is waited for about 30 seconds, then nothing is read or written);\n"
                                   "2 a wrong command line.\n";

// Every question fails the run: it is printed and answered as its default
// button would be.
class CT_NoQuestions final : public CT_MessageBoxHook
{
public:
  int vi_Show(const void*, const std::u16string& o_Text, const std::u16string& o_Caption, uint32_t n_Type) override
  {
    std::fprintf(stderr, "qlx-batch-job: asked: %s: %s\n", CT_WinFile::so_ToUtf8(o_Caption).c_str(),
                 CT_WinFile::so_ToUtf8(o_Text).c_str());
    b_Asked = true;
    return CT_MessageBox::si_GetDefaultAnswer(n_Type);
  }
  void vv_Beep(uint32_t) override {}
  bool b_Asked = false;
};

// Tells each error the run speaks on standard error as the job speaks it,
// with the listed document being processed: a skipped document's
// ("skipped PATH: message") or a skipped paragraph's ("PATH: message").
// Counts the skipped documents over every run of the dialog (the job's own
// count starts anew with each run).
class CT_SkippedDocuments final : public CT_Forum
{
public:
  explicit CT_SkippedDocuments(CT_LV_FileProcessing* pco_Job) : m_pco_Job(pco_Job) {}
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
  {
    if (n_Code == CT_LV_FileProcessing::sn_NotifyFileStart)
    {
      m_n_Current = o_Args.n_GetUnsigned(0);
      if (m_n_Current == 1)
        m_n_Seen = 0;
    }
    if (n_Code != CT_LV_FileProcessing::sn_NotifyError)
      return;
    // The job counts a skipped document before it speaks of it.
    const bool b_Document = m_pco_Job->n_GetSkipped() > m_n_Seen;
    m_n_Seen = m_pco_Job->n_GetSkipped();
    n_Skipped += b_Document ? 1 : 0;
    const CT_UString* pcco_Path = m_n_Current != 0 ? m_pco_Job->pco_GetFileList()->pcco_Get(m_n_Current) : nullptr;
    const std::string o_Path = pcco_Path != nullptr ? CT_WinFile::so_ToUtf8(pcco_Path->o_GetText()) : "a document";
    // A message that names the document itself (a file that cannot be
    // opened) is not prefixed with its name once more.
    std::string o_Message = CT_WinFile::so_ToUtf8(o_Args.qcuz_GetText16(0));
    if (o_Message.starts_with(o_Path + ": "))
      o_Message.erase(0, o_Path.size() + 2);
    std::fprintf(stderr, "qlx-batch-job: %s%s: %s\n", b_Document ? "skipped " : "", o_Path.c_str(), o_Message.c_str());
  }
  unsigned n_Skipped = 0;

private:
  CT_LV_FileProcessing* m_pco_Job;
  unsigned m_n_Current = 0;  // 1-based index of the listed document in hand
  unsigned m_n_Seen = 0;     // the job's count at the last error
};

// Term recognition over a glossary served in this process, or (without a
// glossary) none: the link then only talks to the terminology program.
struct st_Terminology
{
  // False (told on standard error) when the glossary cannot be read.
  bool b_Make(const std::string& o_File, const CT_LV_Settings* pcco_Settings)
  {
    if (!o_File.empty())
    {
      std::string o_Error;
      if (!o_Served.ro_GetGlossary().b_ReadFile(o_File, &o_Error))
      {
        std::fprintf(stderr, "qlx-batch-job: %s: %s\n", o_File.c_str(), o_Error.c_str());
        return false;
      }
      o_Served.v_Serve(true);
    }
    else
      o_Served.v_ServeNoRecognition();
    pco_Link = o_Served.pco_MakeLink(0, pcco_Settings->n_TermMinMatch, pcco_Settings->n_TermSearchDepth);
    // Without a glossary there is no term recognition, as said.
    if (o_File.empty())
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
    if (!CT_ErrorManager::spco_ErrorManager->b_IsPending())
      return true;
    std::fprintf(stderr, "qlx-batch-job: term recognition: %s\n",
                 CT_WinFile::so_ToUtf8(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage()).c_str());
    return false;
  }

  CT_GlossaryTerminology o_Served;
  CT_GlossariaInterface* pco_Link = nullptr;  // owned by o_Served
};

// The analysis as the dialog shows it, a row a band and the total, the
// nouns agreeing with the counts.
void sv_PrintAnalyzeCounts(const CT_LV_AnalyzeCounter* pcco)
{
  static const char* const saqccz_Rows[] = {"Repetitions", "100%",      "95% - 99%", "85% - 94%",
                                            "75% - 84%",   "50% - 74%", "No Match",  "Total"};
  const auto aso = CT_DialogAnalyze::sao_CountRows(pcco);
  for (unsigned n = 0; n < aso.size(); ++n)
  {
    const st_LV_Counts* pcso = pcco == nullptr                          ? nullptr
                               : n < CT_LV_AnalyzeCounter::es_BandCount ? &pcco->m_aso_JobBands[n]
                                                                        : &pcco->m_o_Job;
    const auto n_Count = [&](st_LV_Counts::et_Count eo) { return pcso != nullptr ? pcso->an_Counts[eo] : 0u; };
    std::printf("%-12s %10s %-8s %10s %-5s %5s\n", saqccz_Rows[n], CT_WinFile::so_ToUtf8(aso[n].o_Segments).c_str(),
                so_CountNoun(n_Count(st_LV_Counts::es_Segments), "segment").c_str(),
                CT_WinFile::so_ToUtf8(aso[n].o_Words).c_str(),
                so_CountNoun(n_Count(st_LV_Counts::es_Words), "word").c_str(),
                CT_WinFile::so_ToUtf8(aso[n].o_Percent).c_str());
  }
}

void sv_PrintRow(const char* qccz_Row, const st_LV_Counts& rso)
{
  const unsigned n_Segments = rso.an_Counts[st_LV_Counts::es_Segments];
  const unsigned n_Words = rso.an_Counts[st_LV_Counts::es_Words];
  std::printf("%-20s %10u %-8s %10u %s\n", qccz_Row, n_Segments, so_CountNoun(n_Segments, "segment").c_str(), n_Words,
              so_CountNoun(n_Words, "word").c_str());
}

// Runs the dialog; its result, and the pending error, printed. A run that
// skipped a document counts as failed: its result is printed, but 0 is
// returned.
int si_RunDialog(CT_DialogTools* pco_Dialog)
{
  CT_SkippedDocuments o_Skipped(pco_Dialog->pco_GetJob());
  pco_Dialog->pco_GetJob()->vv_AddListener(&o_Skipped);
  const INT_PTR i_Result = pco_Dialog->b_Dialog();
  pco_Dialog->pco_GetJob()->vv_RemoveListener(&o_Skipped);
  std::printf("result %d\n", static_cast<int>(i_Result));
  const CT_ErrorManager* pcco_Errors = CT_ErrorManager::spco_ErrorManager;
  if (pcco_Errors->b_IsPending())
    std::printf("error %u %s\n", pcco_Errors->n_GetErrorCode(),
                CT_WinFile::so_ToUtf8(pcco_Errors->qcuz_GetErrorMessage()).c_str());
  else
    std::printf("error none\n");
  // As the log's closing line has it: a paragraph skipped for a tagging
  // error leaves its document done.
  const unsigned n_Skipped = o_Skipped.n_Skipped;
  if (n_Skipped != 0)
    std::printf("finished with %s skipped\n", so_Counted(n_Skipped, "document").c_str());
  return n_Skipped == 0 ? static_cast<int>(i_Result) : 0;
}

int si_RunTool(const std::string& o_Tool, CT_LV_Error* pco_Error, CT_TMSet* pco_Set, CT_GlossariaInterface* pco_Link,
               const CT_JobFile* pcco_JobFile)
{
  if (o_Tool == "Cleanup")
  {
    CT_DialogCleanup o_Dialog(nullptr, nullptr, pco_Error, pco_Set, pcco_JobFile);
    const int i = si_RunDialog(&o_Dialog);
    const CT_LV_CleanupCounter* pcco = o_Dialog.pco_GetCleanupJob()->pcco_GetCleanupCounter();
    sv_PrintRow("Cleaned", pcco->m_o_JobCleaned);
    sv_PrintRow("Cleaned and Updated", pcco->m_o_JobUpdated);
    sv_PrintRow("Total", pcco->m_o_Job);
    return i;
  }
  if (o_Tool == "Translate")
  {
    CT_DialogTranslate o_Dialog(nullptr, nullptr, pco_Error, pco_Set, pco_Link, pcco_JobFile);
    const int i = si_RunDialog(&o_Dialog);
    const CT_LV_TranslateCounter* pcco = o_Dialog.pco_GetTranslateJob()->pcco_GetTranslateCounter();
    sv_PrintRow("Translated", pcco->m_o_JobTranslated);
    sv_PrintRow("Updated", pcco->m_o_JobUpdated);
    sv_PrintRow("Total", pcco->m_o_Job);
    std::printf("%-20s %10u\n", "Terms Translated", pcco->m_n_JobTerms);
    return i;
  }
  if (o_Tool == "TrademarkCheck")
  {
    CT_DialogTrademarkCheck o_Dialog(nullptr, nullptr, pco_Error, pco_Set, pco_Link, pcco_JobFile);
    const int i = si_RunDialog(&o_Dialog);
    using K = CT_LV_TrademarkCheckCounter;
    static const char* const saqccz_Rows[] = {"Normal Words", "Potential Trademarks", "Trademarks!", "Total"};
    const K* pcco = o_Dialog.pco_GetTrademarkJob()->pcco_GetTrademarkCounter();
    for (unsigned n = 0; n < K::es_Kinds; ++n)
      std::printf("%-20s %10u %s\n", saqccz_Rows[n], pcco->m_an_Job[n],
                  so_CountNoun(pcco->m_an_Job[n], "word").c_str());
    return i;
  }
  CT_DialogAnalyze o_Dialog(nullptr, nullptr, pco_Error, pco_Set, pcco_JobFile);
  const int i = si_RunDialog(&o_Dialog);
  sv_PrintAnalyzeCounts(o_Dialog.pco_GetAnalyzeJob()->pco_GetAnalyzeCounter());
  return i;
}
}  // namespace

int main(int i_Argc, char** aqcz_Argv)
{
  if (tool_help::sb_PrintHelp(i_Argc, aqcz_Argv, sqccz_Help))
    return tool_help::si_Done;
  std::string o_User, o_Password, o_Glossary;
  std::vector<std::string> ao_Positional;
  bool b_Wrong = false;
  for (int i = 1; i < i_Argc && !b_Wrong; ++i)
  {
    const std::string o = aqcz_Argv[i];
    if ((o == "--user" || o == "--password" || o == "--glossary") && i + 1 < i_Argc)
      (o == "--user" ? o_User : o == "--password" ? o_Password : o_Glossary) = aqcz_Argv[++i];
    else if (o.rfind("--", 0) == 0)
      b_Wrong = true;
    else
      ao_Positional.push_back(o);
  }
  if (b_Wrong || ao_Positional.size() != 3)
  {
    std::fputs(sqccz_Help, stderr);
    return tool_help::si_Usage;
  }
  const std::string& o_Tool = ao_Positional[2];
  if (o_Tool != "Analyze" && o_Tool != "Cleanup" && o_Tool != "Translate" && o_Tool != "TrademarkCheck")
  {
    std::fprintf(stderr, "qlx-batch-job: %s: not a tool (Analyze, Cleanup, Translate, TrademarkCheck)\n",
                 o_Tool.c_str());
    return tool_help::si_Usage;
  }

  // A job file run is unattended: without a display (no DISPLAY, no
  // WAYLAND_DISPLAY) the dialog runs offscreen rather than aborting for
  // want of a platform; a platform the caller chose stays.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  CT_Win32Application o_App(i_Argc, aqcz_Argv);
  CT_NoQuestions o_Questions;
  CT_MessageBoxHook* pco_OldHook = CT_MessageBox::spco_SetHook(&o_Questions);
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  int i_Status = tool_help::si_Failed;
  {
    CT_LV_Settings o_Settings(CT_LV_Settings::es_ReadOnly);
    CT_LV_Error o_Error(static_cast<CT_LV_StatusLine*>(nullptr));
    CT_TMSet o_Set;
    const char* qccz_User = !o_User.empty() ? o_User.c_str() : std::getenv("USER");
    const CT_UString o_UserId(CT_WinFile::so_FromUtf8(qccz_User ? qccz_User : ""));
    o_Settings.v_SetUserID(o_UserId);
    const CT_WinFile o_Name(ao_Positional[0].c_str());
    auto* pco_TM = new CT_TranslationMemory(&o_Name, &o_UserId);
    o_Set.v_SetMainTM(pco_TM);
    const CT_UString o_Secret(CT_WinFile::so_FromUtf8(o_Password));
    // Analyse and Trademark check only read the TM; Clean up and Translate
    // may write to it.
    pco_TM->v_Open(o_Tool == "Analyze" || o_Tool == "TrademarkCheck" ? CT_TranslationMemory::si_LevelReadOnlyFile
                                                                     : CT_TranslationMemory::si_LevelReadWrite,
                   &o_Secret);
    if (pco_Errors->b_IsPending())
    {
      // The open waits for a TM another process holds (about 30 s) before
      // it gives up; nothing is read or written then.
      const uint32_t n_Code = pco_Errors->n_GetErrorCode();
      std::fprintf(stderr, "qlx-batch-job: %s: %s%s (%u)\n", ao_Positional[0].c_str(),
                   n_Code == CT_DatabaseError::sn_LockFailed ? "gave up waiting for the TM, another process holds it: "
                                                             : "",
                   CT_WinFile::so_ToUtf8(pco_Errors->qcuz_GetErrorMessage()).c_str(), n_Code);
      CT_MessageBox::spco_SetHook(pco_OldHook);
      return tool_help::si_Failed;
    }
    // The word-processor stand-in beside this program, or the build tree's.
    std::string o_Folder;
    CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, CT_LV_Settings::so_GetProgramFolder().c_str(), SIZE_MAX,
                                o_Folder);
    if (access((o_Folder + "WinWord").c_str(), X_OK) != 0)
      o_Folder = QUELIX_STAND_IN_FOLDER;
    CT_LV_FileConversion::sv_RegisterWordProcessor(o_Folder);

    st_Terminology so_Terminology;
    if (!so_Terminology.b_Make(o_Glossary, &o_Settings))
    {
      o_Set.v_DeleteAll();
      CT_MessageBox::spco_SetHook(pco_OldHook);
      return tool_help::si_Failed;
    }
    CT_LV_Globals* pco_Globals = CT_LV_Globals::spco_GetGlobals();
    pco_Globals->v_Set(&o_Settings, nullptr, nullptr, nullptr, &o_Error, nullptr, &o_Set, nullptr);
    {
      const CT_JobFile o_JobFile(CT_WinFile::so_FromUtf8(ao_Positional[1]));
      const int i_Result = si_RunTool(o_Tool, &o_Error, &o_Set, so_Terminology.pco_Link, &o_JobFile);
      if (i_Result == 1 && !o_Questions.b_Asked)
        i_Status = tool_help::si_Done;
    }
    pco_Globals->v_Set(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    o_Set.v_DeleteAll();
  }
  CT_MessageBox::spco_SetHook(pco_OldHook);
  return i_Status;
}
