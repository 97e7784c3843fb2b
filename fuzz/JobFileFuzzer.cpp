// Fuzz target for batch job files.
//
// The input is the job file. It is read through every section reader with
// a fake dialog, the way the four tool dialogs read it: the Analyse header
// and each of its tasks until one is invalid, then the Clean up, Trademark
// check and Translate sections. A reader that answers false must have left
// an error pending, one that answers true none; what it read must keep the
// limits of the fields it fills.
#include "FuzzSupport.h"

#include "Dialogs/JobFile.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace
{
class CT_FakeDialog final : public CT_JobFileTarget
{
public:
  void vv_JobSettings(const std::u16string& o_SGML, const std::u16string& o_HTML) override
  {
    sv_Check(o_SGML.size() <= CT_JobFile::sn_MaxSettingsPath && o_HTML.size() <= CT_JobFile::sn_MaxSettingsPath);
  }
  void vv_JobLogFile(const std::u16string& o_Path) override { sv_Check(o_Path.size() <= CT_JobFile::sn_MaxValue); }
  void vv_JobDocument(const std::u16string& o_Path) override
  {
    sv_Check(!o_Path.empty() && o_Path.size() <= CT_JobFile::sn_MaxValue);
    ++m_n_Documents;
  }
  bool vb_JobSelectIndex(bool, const std::u16string& o_Name) override
  {
    sv_Check(!o_Name.empty());
    return o_Name[0] != u'x';
  }
  unsigned m_n_Documents = 0;
};

// A reader's answer agrees with the sticky error; the error is cleared.
void sv_Settle(bool b_Read)
{
  CT_ErrorManager* pco = CT_ErrorManager::spco_ErrorManager;
  sv_Check(b_Read != pco->b_IsPending());
  if (!b_Read)
    sv_Check(pco->n_GetErrorCode() == CT_JobFile::sn_InvalidJobFile);
  pco->v_ClearError();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  static const std::string so_Path = so_FuzzFolder("qlx-job-fuzz") + "/job.ini";
  std::ofstream(so_Path, std::ios::binary | std::ios::trunc)
    .write(reinterpret_cast<const char*>(pb_Data), static_cast<std::streamsize>(n_Size));
  const CT_JobFile o_File(std::u16string(so_Path.begin(), so_Path.end()));
  CT_FakeDialog o_Dialog;

  st_AnalyzeJob so_Job;
  const bool b_Header = sb_ReadAnalyzeSection(o_File, &o_Dialog, &so_Job);
  sv_Settle(b_Header);
  // Tasks until the first invalid one, and no more than a job file of this
  // size can name.
  for (unsigned n = 1; b_Header && n <= so_Job.n_Tasks && n <= n_Size; ++n)
  {
    st_AnalyzeTask so_Task;
    const bool b_Task = sb_ReadAnalyzeTask(o_File, n, 85, &o_Dialog, &so_Task);
    sv_Settle(b_Task);
    if (!b_Task)
      break;
    if (so_Task.eo_Kind == st_AnalyzeTask::es_ExportUnknown)
      sv_Check(so_Task.n_Limit == 85 ||
               (so_Task.n_Limit >= sn_MaxMatchMinimum && so_Task.n_Limit <= sn_MaxMatchMaximum));
    if (so_Task.eo_Kind == st_AnalyzeTask::es_ExportFrequent)
      sv_Check(so_Task.n_Limit >= sn_OccurrencesMinimum && so_Task.n_Limit <= sn_OccurrencesMaximum);
    if (so_Task.eo_Kind != st_AnalyzeTask::es_Analyze)
      sv_Check(!so_Task.o_File.empty());
  }

  st_CleanupJob so_Cleanup;
  sv_Settle(sb_ReadCleanupSection(o_File, &o_Dialog, &so_Cleanup));
  st_TrademarkJob so_Trademark;
  sv_Settle(sb_ReadTrademarkSection(o_File, &o_Dialog, &so_Trademark));
  st_TranslateJob so_Translate;
  const bool b_Translate = sb_ReadTranslateSection(o_File, &o_Dialog, &so_Translate);
  sv_Settle(b_Translate);
  if (b_Translate)
    sv_Check(so_Translate.n_MinMatch >= sn_MinMatchMinimum && so_Translate.n_MinMatch <= sn_MinMatchMaximum);
  return 0;
}
