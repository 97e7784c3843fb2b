// qlx-batch-job: runs a batch tool dialog modally and unattended with a
// batch job file, as the automation methods that run batch tools do.
//   qlx-batch-job TM JOBFILE TOOL [--user NAME] [--password TEXT]
// TOOL is Analyze, Cleanup or Translate. Prints the dialog's result, the
// pending error and the counts of the last run on standard output. Exit
// status 0 when the dialog ended with 1 and asked nobody anything, 1 when
// it ended with 0 (the error printed) or asked a question, 2 for a wrong
// command line.
#include "Dialogs/ToolsAnalyze.h"
#include "Dialogs/ToolsCleanup.h"
#include "Dialogs/ToolsTranslate.h"

#include "GUI/Shell/Batch/AnalyzeCounter.h"
#include "GUI/Shell/Batch/FileAnalyze.h"
#include "GUI/Shell/Batch/FileCleanup.h"
#include "GUI/Shell/Batch/FileTranslate.h"
#include "GUI/Shell/Batch/FileConversion.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/TMSet.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Basis/Text/CodePage.h"
#include "Platform/Win32/Desktop/Application.h"
#include "TranslationMemory/TranslationMemory.h"
#include "tools/ToolHelp.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
constexpr const char* sqccz_Help =
  "usage: qlx-batch-job TM JOBFILE TOOL [--user NAME] [--password TEXT]\n"
  "Runs the batch tool dialog TOOL with the batch job file JOBFILE\n"
  "(docs/formats/batch-job-file.md) over the translation memory TM, modally\n"
  "and without a user, as an automation client's AnalyzeFiles, CleanupFiles\n"
  "or TranslateFiles does. The dialog runs headless under\n"
  "QT_QPA_PLATFORM=offscreen.\n"
  "  TOOL             Analyze, Cleanup or Translate (Translate runs without\n"
  "                   terms: a job that asks for them fails)\n"
  "  --user NAME      the TM user (default: $USER)\n"
  "  --password TEXT  the TM's password, when it has one\n"
  "Prints \"result N\" (the dialog's result), \"error CODE TEXT\" or \"error\n"
  "none\", and the counts of the last run: segments and words per band of an\n"
  "analysis, per row of the Clean up and Translate dialogs (and the terms\n"
  "translated).\n"
  "Any question the dialog asks is printed and makes the run fail: a job\n"
  "file run must never wait for a person.\n";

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

void sv_PrintAnalyzeCounts(const CT_LV_AnalyzeCounter* pcco)
{
  static const char* const saqccz_Rows[] = {"Repetitions", "100%",      "95% - 99%", "85% - 94%",
                                            "75% - 84%",   "50% - 74%", "No Match",  "Total"};
  const auto aso = CT_DialogAnalyze::sao_CountRows(pcco);
  for (unsigned n = 0; n < aso.size(); ++n)
    std::printf("%-12s %10s segments %10s words %5s\n", saqccz_Rows[n],
                CT_WinFile::so_ToUtf8(aso[n].o_Segments).c_str(), CT_WinFile::so_ToUtf8(aso[n].o_Words).c_str(),
                CT_WinFile::so_ToUtf8(aso[n].o_Percent).c_str());
}

void sv_PrintRow(const char* qccz_Row, const st_LV_Counts& rso)
{
  std::printf("%-20s %10u segments %10u words\n", qccz_Row, rso.an_Counts[st_LV_Counts::es_Segments],
              rso.an_Counts[st_LV_Counts::es_Words]);
}

// Runs the dialog; its result, and the pending error, printed.
int si_RunDialog(CT_Dialog* pco_Dialog)
{
  const INT_PTR i_Result = pco_Dialog->b_Dialog();
  std::printf("result %d\n", static_cast<int>(i_Result));
  const CT_ErrorManager* pcco_Errors = CT_ErrorManager::spco_ErrorManager;
  if (pcco_Errors->b_IsPending())
    std::printf("error %u %s\n", pcco_Errors->n_GetErrorCode(),
                CT_WinFile::so_ToUtf8(pcco_Errors->qcuz_GetErrorMessage()).c_str());
  else
    std::printf("error none\n");
  return static_cast<int>(i_Result);
}

int si_RunTool(const std::string& o_Tool, CT_LV_Error* pco_Error, CT_TMSet* pco_Set, const CT_JobFile* pcco_JobFile)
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
    CT_DialogTranslate o_Dialog(nullptr, nullptr, pco_Error, pco_Set, nullptr, pcco_JobFile);
    const int i = si_RunDialog(&o_Dialog);
    const CT_LV_TranslateCounter* pcco = o_Dialog.pco_GetTranslateJob()->pcco_GetTranslateCounter();
    sv_PrintRow("Translated", pcco->m_o_JobTranslated);
    sv_PrintRow("Updated", pcco->m_o_JobUpdated);
    sv_PrintRow("Total", pcco->m_o_Job);
    std::printf("%-20s %10u\n", "Terms Translated", pcco->m_n_JobTerms);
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
  std::string o_User, o_Password;
  std::vector<std::string> ao_Positional;
  bool b_Wrong = false;
  for (int i = 1; i < i_Argc && !b_Wrong; ++i)
  {
    const std::string o = aqcz_Argv[i];
    if ((o == "--user" || o == "--password") && i + 1 < i_Argc)
      (o == "--user" ? o_User : o_Password) = aqcz_Argv[++i];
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
  if (o_Tool != "Analyze" && o_Tool != "Cleanup" && o_Tool != "Translate")
  {
    std::fprintf(stderr, "qlx-batch-job: %s: not a tool (Analyze, Cleanup, Translate)\n", o_Tool.c_str());
    return tool_help::si_Usage;
  }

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
    // Analyse only reads the TM; Clean up and Translate may write to it.
    pco_TM->v_Open(o_Tool == "Analyze" ? CT_TranslationMemory::si_LevelReadOnlyFile
                                       : CT_TranslationMemory::si_LevelReadWrite,
                   &o_Secret);
    if (pco_Errors->b_IsPending())
    {
      std::fprintf(stderr, "qlx-batch-job: %s: %s (%u)\n", ao_Positional[0].c_str(),
                   CT_WinFile::so_ToUtf8(pco_Errors->qcuz_GetErrorMessage()).c_str(), pco_Errors->n_GetErrorCode());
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

    CT_LV_Globals* pco_Globals = CT_LV_Globals::spco_GetGlobals();
    pco_Globals->v_Set(&o_Settings, nullptr, nullptr, nullptr, &o_Error, nullptr, &o_Set, nullptr);
    {
      const CT_JobFile o_JobFile(CT_WinFile::so_FromUtf8(ao_Positional[1]));
      if (si_RunTool(o_Tool, &o_Error, &o_Set, &o_JobFile) == 1 && !o_Questions.b_Asked)
        i_Status = tool_help::si_Done;
    }
    pco_Globals->v_Set(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    o_Set.v_DeleteAll();
  }
  CT_MessageBox::spco_SetHook(pco_OldHook);
  return i_Status;
}
