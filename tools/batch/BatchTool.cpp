// qlx-batch: runs a batch job over documents with a TM, as the batch tools
// do, without the dialogs.
//   qlx-batch TM --log LOG --mode MODE [--user NAME] [--password TEXT] FILES...
// Writes LOG (the text log, which grows run by run) and the CSV report
// beside it; prints each skipped document and the totals' line on standard
// error. Exit status 0 when the run ended (skipped documents are reported
// in the logs, not as a failure), 1 when it could not run, 2 for a wrong
// command line.
#include "GUI/Shell/Batch/CountingJob.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/TMSet.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Text/CodePage.h"
#include "TranslationMemory/TranslationMemory.h"
#include "tools/ToolHelp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr const char* sqccz_Help = "usage: qlx-batch TM --log LOG --mode MODE [--user NAME] [--password TEXT] "
                                   "FILES...\n"
                                   "Runs a batch job over the documents FILES with the translation memory TM\n"
                                   "(made with qlx-tm). RTF documents are read directly; Word and\n"
                                   "OpenDocument files (and other files) go through the word processor\n"
                                   "stand-in WinWord beside this program when LibreOffice is installed,\n"
                                   "else they are reported as skipped.\n"
                                   "  --log LOG        the text log (it grows run by run); the CSV report is\n"
                                   "                   LOG with the extension .csv, made anew, ';' separated\n"
                                   "  --mode MODE      count: counts the paragraphs and translation units of\n"
                                   "                   each document and changes nothing\n"
                                   "                   (analyse, translate, cleanup and trademark are the\n"
                                   "                   batch tools' modes; this build does not have them "
                                   "yet)\n"
                                   "  --user NAME      the TM user (default: $USER)\n"
                                   "  --password TEXT  the TM's password for reading, when it has one\n";

struct st_Arguments
{
  std::string o_TM, o_Log, o_Mode, o_User, o_Password;
  std::vector<std::string> ao_Files;
};

bool sb_Parse(int i_Count, char** aqccz, st_Arguments* pso)
{
  for (int i = 1; i < i_Count; ++i)
  {
    const std::string o = aqccz[i];
    std::string* po_Value = o == "--log" ? &pso->o_Log
      : o == "--mode"                    ? &pso->o_Mode
      : o == "--user"                    ? &pso->o_User
      : o == "--password"                ? &pso->o_Password
                                         : nullptr;
    if (po_Value)
    {
      if (++i == i_Count)
        return false;
      *po_Value = aqccz[i];
    }
    else if (o.rfind("--", 0) == 0)
      return false;
    else if (pso->o_TM.empty())
      pso->o_TM = o;
    else
      pso->ao_Files.push_back(o);
  }
  return !pso->o_TM.empty() && !pso->o_Mode.empty() && !pso->ao_Files.empty();
}

std::string so_Message()
{
  const CT_ErrorManager* pcco = CT_ErrorManager::spco_ErrorManager;
  return CT_WinFile::so_ToUtf8(pcco->qcuz_GetErrorMessage()) + " (" + std::to_string(pcco->n_GetErrorCode()) + ")";
}

// Prints each skipped document as it happens.
class CT_SkipReport final : public CT_Forum
{
public:
  explicit CT_SkipReport(const std::vector<std::string>* pcao_Files) : m_pcao_Files(pcao_Files) {}
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
  {
    if (n_Code == CT_LV_FileProcessing::sn_NotifyFileStart)
      m_n_Current = unsigned(o_Args.n_GetUnsigned(0));
    else if (n_Code == CT_LV_FileProcessing::sn_NotifyError && m_n_Current > 0 && m_n_Current <= m_pcao_Files->size())
      std::fprintf(stderr, "qlx-batch: %s: %s\n", (*m_pcao_Files)[m_n_Current - 1].c_str(),
                   CT_WinFile::so_ToUtf8(o_Args.qcuz_GetText16(0)).c_str());
  }

private:
  const std::vector<std::string>* m_pcao_Files;
  unsigned m_n_Current = 0;
};
}  // namespace

int main(int i_Count, char** aqccz_Arguments)
{
  if (tool_help::sb_PrintHelp(i_Count, aqccz_Arguments, sqccz_Help))
    return tool_help::si_Done;
  st_Arguments so;
  if (!sb_Parse(i_Count, aqccz_Arguments, &so) || so.o_Log.empty())
  {
    std::fputs(sqccz_Help, stderr);
    return tool_help::si_Usage;
  }
  if (so.o_Mode != "count")
  {
    const bool b_Known =
      so.o_Mode == "analyse" || so.o_Mode == "translate" || so.o_Mode == "cleanup" || so.o_Mode == "trademark";
    std::fprintf(stderr, "qlx-batch: mode %s %s; the modes this build has: count\n", so.o_Mode.c_str(),
                 b_Known ? "is not available in this build yet" : "does not exist");
    return b_Known ? tool_help::si_Failed : tool_help::si_Usage;
  }

  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  CT_LV_Settings o_Settings(CT_LV_Settings::es_ReadOnly);
  CT_LV_Error o_Error(static_cast<CT_LV_StatusLine*>(nullptr));
  CT_TMSet o_Set;
  {
    const CT_WinFile o_Name(so.o_TM.c_str());
    const char* qccz_User = !so.o_User.empty() ? so.o_User.c_str() : std::getenv("USER");
    const CT_UString o_User(CT_WinFile::so_FromUtf8(qccz_User ? qccz_User : ""));
    auto* pco_TM = new CT_TranslationMemory(&o_Name, &o_User);
    o_Set.v_SetMainTM(pco_TM);
    const CT_UString o_Password(CT_WinFile::so_FromUtf8(so.o_Password));
    pco_TM->v_Open(CT_TranslationMemory::si_LevelReadOnly, &o_Password);
  }
  if (pco_Errors->b_IsPending())
  {
    std::fprintf(stderr, "qlx-batch: %s: %s\n", so.o_TM.c_str(), so_Message().c_str());
    return tool_help::si_Failed;
  }

  // The word-processor stand-in beside this program, or the one of the
  // build tree this program comes from.
  std::string o_Folder;
  CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, CT_LV_Settings::so_GetProgramFolder().c_str(), SIZE_MAX, o_Folder);
  if (access((o_Folder + "WinWord").c_str(), X_OK) != 0)
    o_Folder = QUELIX_STAND_IN_FOLDER;
  CT_LV_FileConversion::sv_RegisterWordProcessor(o_Folder);

  CT_LV_CountingJob o_Job(&o_Error, &o_Settings, CT_LV_FileProcessing::es_ModeAnalyse, &o_Set);
  CT_SkipReport o_Report(&so.ao_Files);
  o_Job.vv_AddListener(&o_Report);
  for (const std::string& o_File : so.ao_Files)
    o_Job.pco_GetFileList()->v_Insert(CT_WinFile::so_FromUtf8(o_File));
  o_Job.v_SetLogFile(CT_UString(CT_WinFile::so_FromUtf8(so.o_Log)));
  o_Job.v_ProcessFiles("Count", false);
  if (pco_Errors->b_IsPending())
  {
    std::fprintf(stderr, "qlx-batch: %s\n", so_Message().c_str());
    return tool_help::si_Failed;
  }
  const st_LV_Counts& rso = o_Job.pco_GetCounter()->m_o_Job;
  std::fprintf(stderr, "qlx-batch: %zu documents: %u paragraphs, %u segments; log %s\n", so.ao_Files.size(),
               rso.an_Counts[st_LV_Counts::es_Paragraphs], rso.an_Counts[st_LV_Counts::es_Segments], so.o_Log.c_str());
  return tool_help::si_Done;
}
