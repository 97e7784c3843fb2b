// The batch job file and its section readers (JobFile.h).
#include "Dialogs/JobFile.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Settings/IniFile.h"
#include "Platform/Basis/Strings/String.h"
#include "TranslationMemory/AppError.h"

#include <algorithm>
#include <string>

namespace
{
// One more than a value may hold, so that a longer one shows.
constexpr uint32_t sn_ReadBuffer = CT_JobFile::sn_MaxValue + 2;

// Builds key and section names such as "File3" from "File" and 3, without leading zeros. The
// digits are plain ASCII, so widening them one by one is enough.
std::u16string so_Numbered(const char16_t* qcuz_Stem, unsigned n)
{
  const std::string o = std::to_string(n);
  return std::u16string(qcuz_Stem) + std::u16string(o.begin(), o.end());
}

// A missing or empty "File" is an error here, unlike in b_GetText. b_Invalid returns false, so
// placing it after || both raises the error and makes the result false.
bool sb_ReadFileValue(const CT_JobFile& ro_File, const char16_t* qcuz_Section, std::u16string* po_Value)
{
  return ro_File.b_GetText(qcuz_Section, u"File", po_Value) && (!po_Value->empty() || ro_File.b_Invalid());
}

// The export tasks' "File", "FileType" (1; any number: the export maps
// unknown ones to its first format) and their limit.
bool sb_ReadExport(const CT_JobFile& ro_File, const char16_t* qcuz_Section, const char16_t* qcuz_LimitKey,
                   uint32_t n_Default, uint32_t n_Minimum, uint32_t n_Maximum, st_AnalyzeTask* pso_Task)
{
  // The chain stops at the first value that fails, with its error already raised; values read
  // before it stay in the task.
  return sb_ReadFileValue(ro_File, qcuz_Section, &pso_Task->o_File) &&
         ro_File.b_GetNumber(qcuz_Section, u"FileType", 1, 0, UINT32_MAX, &pso_Task->n_FileType) &&
         ro_File.b_GetNumber(qcuz_Section, qcuz_LimitKey, n_Default, n_Minimum, n_Maximum, &pso_Task->n_Limit);
}

// A switch of the dialog: any number is taken (a radio group maps the
// values it does not know to its "don't" button).
bool sb_GetSwitch(const CT_JobFile& ro_File, const char16_t* qcuz_Section, const char16_t* qcuz_Key, uint32_t n_Default,
                  uint32_t* pn_Value)
{
  return ro_File.b_GetNumber(qcuz_Section, qcuz_Key, n_Default, 0, UINT32_MAX, pn_Value);
}

// Any number but 0 counts as true, so "Replace=2" switches it on. On failure the caller's value is
// left as it was.
bool sb_GetCheck(const CT_JobFile& ro_File, const char16_t* qcuz_Section, const char16_t* qcuz_Key, bool b_Default,
                 bool* pb_Value)
{
  uint32_t n = 0;
  if (!sb_GetSwitch(ro_File, qcuz_Section, qcuz_Key, b_Default ? 1 : 0, &n))
    return false;
  *pb_Value = n != 0;
  return true;
}
}  // namespace

// A relative path is joined to the current folder once, here, so a later change of that folder
// does not redirect the reads. In "/home/work", "jobs/a.ini" becomes "/home/work/jobs/a.ini"; the
// test for a final slash avoids a double one when the folder is "/". An empty path stays empty.
CT_JobFile::CT_JobFile(std::u16string_view o_Path) : m_o_Path(o_Path)
{
  if (!m_o_Path.empty() && m_o_Path[0] != u'/')
  {
    CT_UString o_Folder;
    CT_FileSystem::sv_GetCurrentPath(&o_Folder);
    std::u16string o(o_Folder.o_GetText());
    if (o.empty() || o.back() != u'/')
      o += u'/';
    m_o_Path = o + m_o_Path;
  }
}

// Tests the file by opening and closing it. No error may be pending on entry, since an older one
// would be taken for a failure of this file. When the result is false the error stays pending for
// the caller to report or clear.
bool CT_JobFile::b_CheckReadable() const
{
  CT_WinFile o_File{std::u16string_view(m_o_Path)};
  o_File.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareRead);
  if (!CT_ErrorManager::spco_ErrorManager->b_IsPending())
    o_File.vv_Close();
  // Asked a second time so that a failure to close is caught as well as one to open.
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

// Raises the error with the job file's path and returns false in every case, so that readers can
// end with "return b_Invalid()".
bool CT_JobFile::b_Invalid() const
{
  sv_RaiseAppError(sn_InvalidJobFile, m_o_Path.c_str());
  return false;
}

// A missing key gives an empty text and success; callers that need a value test for empty
// themselves. A value longer than sn_MaxValue is refused rather than cut, and *po_Value then keeps
// its old content.
bool CT_JobFile::b_GetText(const char16_t* qcuz_Section, const char16_t* qcuz_Key, std::u16string* po_Value) const
{
  std::u16string o_Buffer(sn_ReadBuffer, u'\0');
  const uint32_t n =
    GetPrivateProfileStringW(qcuz_Section, qcuz_Key, u"", o_Buffer.data(), sn_ReadBuffer, m_o_Path.c_str());
  // The buffer has room for sn_MaxValue + 1 characters and the terminator, so an overlong value
  // gives a count above the limit even though it was cut.
  if (n > sn_MaxValue)
    return b_Invalid();
  o_Buffer.resize(n);
  *po_Value = std::move(o_Buffer);
  return true;
}

bool CT_JobFile::b_GetNumber(const char16_t* qcuz_Section, const char16_t* qcuz_Key, uint32_t n_Default,
                             uint32_t n_Minimum, uint32_t n_Maximum, uint32_t* pn_Value) const
{
  // Room for one character and the terminator is enough to tell whether there is a value at all. A
  // missing or empty one takes the default, which is not tested against the range; the caller has
  // to pass a sensible one.
  char16_t au_Probe[2] = {};
  if (GetPrivateProfileStringW(qcuz_Section, qcuz_Key, u"", au_Probe, 2, m_o_Path.c_str()) == 0)
  {
    *pn_Value = n_Default;
    return true;
  }
  const uint32_t n = GetPrivateProfileIntW(qcuz_Section, qcuz_Key, static_cast<int32_t>(n_Default), m_o_Path.c_str());
  if (n < n_Minimum || n > n_Maximum)
    return b_Invalid();
  *pn_Value = n;
  return true;
}

// Reads "File1" to "FileN" with N from "Files", and allows no gaps: with Files=3 and no File2 the
// job is refused. Each path goes to the target as soon as it is read, so after a failure the
// target already holds the earlier ones.
bool CT_JobFile::b_ReadDocuments(const char16_t* qcuz_Section, CT_JobFileTarget* pco_Target) const
{
  uint32_t n_Files = 0;
  if (!b_GetNumber(qcuz_Section, u"Files", 0, 0, UINT32_MAX, &n_Files))
    return false;
  if (n_Files == 0)
    return b_Invalid();
  for (uint32_t n = 1; n <= n_Files; ++n)
  {
    std::u16string o_Path;
    if (!b_GetText(qcuz_Section, so_Numbered(u"File", n).c_str(), &o_Path))
      return false;
    if (o_Path.empty())
      return b_Invalid();
    pco_Target->vv_JobDocument(o_Path);
  }
  return true;
}

// A job without a log file is valid: the target is then called with an empty path.
bool CT_JobFile::b_ReadLogFile(const char16_t* qcuz_Section, CT_JobFileTarget* pco_Target) const
{
  std::u16string o_Path;
  if (!b_GetText(qcuz_Section, u"LogFile", &o_Path))
    return false;
  pco_Target->vv_JobLogFile(o_Path);
  return true;
}

// The settings are optional, so this reader reports no failure. If the job file cannot be opened,
// the error is cleared and the target is not called; otherwise it gets both paths in one call,
// empty where a key is missing.
void CT_JobFile::v_ReadSettingsSection(CT_JobFileTarget* pco_Target) const
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  if (!b_CheckReadable())
  {
    pco_Errors->v_ClearError();
    return;
  }
  std::u16string ao_Paths[2];
  const char16_t* const aqcuz_Keys[2] = {u"SGMLSettingsFile", u"HTMLSettingsFile"};
  for (unsigned n = 0; n < 2; ++n)
  {
    std::u16string o_Buffer(sn_MaxValue + 1, u'\0');
    const uint32_t n_Length =
      GetPrivateProfileStringW(u"Settings", aqcuz_Keys[n], u"", o_Buffer.data(), sn_MaxValue + 1, m_o_Path.c_str());
    // An overlong path is cut to sn_MaxSettingsPath here, where b_GetText would refuse the job.
    o_Buffer.resize(std::min<uint32_t>(n_Length, sn_MaxSettingsPath));
    ao_Paths[n] = std::move(o_Buffer);
  }
  pco_Target->vv_JobSettings(ao_Paths[0], ao_Paths[1]);
}

// Reads only the frame of the job: the number of tasks, the log file and the settings. The tasks
// themselves are read one at a time by sb_ReadAnalyzeTask.
bool sb_ReadAnalyzeSection(const CT_JobFile& ro_File, CT_JobFileTarget* pco_Target, st_AnalyzeJob* pso_Job)
{
  if (!ro_File.b_GetNumber(u"Analyze", u"Tasks", 0, 0, UINT32_MAX, &pso_Job->n_Tasks))
    return false;
  if (pso_Job->n_Tasks == 0)
    return ro_File.b_Invalid();
  if (!ro_File.b_ReadLogFile(u"Analyze", pco_Target))
    return false;
  ro_File.v_ReadSettingsSection(pco_Target);
  return true;
}

// Reads section "Task2" for n_Task 2; the key "Task" inside it selects the kind. The task is reset
// first, so fields that its kind does not use hold their defaults and nothing is carried over from
// the task before.
bool sb_ReadAnalyzeTask(const CT_JobFile& ro_File, unsigned n_Task, uint32_t n_DefaultMaxMatch,
                        CT_JobFileTarget* pco_Target, st_AnalyzeTask* pso_Task)
{
  *pso_Task = st_AnalyzeTask{};
  const std::u16string o_Section = so_Numbered(u"Task", n_Task);
  const char16_t* qcuz_Section = o_Section.c_str();
  std::u16string o_Kind;
  if (!ro_File.b_GetText(qcuz_Section, u"Task", &o_Kind))
    return false;
  // The kinds are compared exactly, including case. The documents go to the target, not into the
  // task structure.
  if (o_Kind == u"Analyze")
  {
    pso_Task->eo_Kind = st_AnalyzeTask::es_Analyze;
    if (!ro_File.b_ReadDocuments(qcuz_Section, pco_Target))
      return false;
    return sb_GetCheck(ro_File, qcuz_Section, u"UseTMFromPreviousAnalysis", false, &pso_Task->b_UsePrevious);
  }
  if (o_Kind == u"CreateProjectTM")
  {
    pso_Task->eo_Kind = st_AnalyzeTask::es_CreateProjectTM;
    return sb_ReadFileValue(ro_File, qcuz_Section, &pso_Task->o_File) &&
           sb_GetCheck(ro_File, qcuz_Section, u"Replace", false, &pso_Task->b_Replace);
  }
  if (o_Kind == u"ExportUnknown")
  {
    pso_Task->eo_Kind = st_AnalyzeTask::es_ExportUnknown;
    return sb_ReadExport(ro_File, qcuz_Section, u"MaxMatch", n_DefaultMaxMatch, sn_MaxMatchMinimum, sn_MaxMatchMaximum,
                         pso_Task);
  }
  if (o_Kind == u"ExportFrequent")
  {
    pso_Task->eo_Kind = st_AnalyzeTask::es_ExportFrequent;
    return sb_ReadExport(ro_File, qcuz_Section, u"Occurrences", sn_OccurrencesDefault, sn_OccurrencesMinimum,
                         sn_OccurrencesMaximum, pso_Task);
  }
  // Reached by an unknown kind and also by a missing one, which b_GetText returns as an empty
  // text.
  return ro_File.b_Invalid();
}

bool sb_ReadCleanupSection(const CT_JobFile& ro_File, CT_JobFileTarget* pco_Target, st_CleanupJob* pso_Job)
{
  // The count is checked before anything else is read.
  uint32_t n_Files = 0;
  // b_ReadDocuments makes the same test again, but only after the settings and the log file have
  // gone to the target; testing here refuses an empty job before the target is called.
  if (!ro_File.b_GetNumber(u"Cleanup", u"Files", 0, 0, UINT32_MAX, &n_Files))
    return false;
  if (n_Files == 0)
    return ro_File.b_Invalid();
  ro_File.v_ReadSettingsSection(pco_Target);
  return ro_File.b_ReadLogFile(u"Cleanup", pco_Target) && ro_File.b_ReadDocuments(u"Cleanup", pco_Target) &&
         sb_GetSwitch(ro_File, u"Cleanup", u"WhenChanged", 0, &pso_Job->n_WhenChanged);
}

bool sb_ReadTrademarkSection(const CT_JobFile& ro_File, CT_JobFileTarget* pco_Target, st_TrademarkJob* pso_Job)
{
  const char16_t* qcuz_Section = u"Trademark Check";
  // Documents come first here, so their own test for a count of 0 already precedes every other
  // call to the target.
  if (!ro_File.b_ReadDocuments(qcuz_Section, pco_Target))
    return false;
  // The first pass selects the index named by "Trademarks", the second the one named by
  // "ApprovedWords". Both are required, and a name the target does not accept makes the job file
  // invalid.
  for (const bool b_Approved : {false, true})
  {
    std::u16string o_Name;
    if (!ro_File.b_GetText(qcuz_Section, b_Approved ? u"ApprovedWords" : u"Trademarks", &o_Name))
      return false;
    if (o_Name.empty() || !pco_Target->vb_JobSelectIndex(b_Approved, o_Name))
      return ro_File.b_Invalid();
  }
  // Both switches are on when their keys are missing, unlike the other check values read here,
  // which default to off.
  if (!sb_GetCheck(ro_File, qcuz_Section, u"PerJob", true, &pso_Job->b_PerJob) ||
      !sb_GetCheck(ro_File, qcuz_Section, u"PerFile", true, &pso_Job->b_PerFile))
    return false;
  ro_File.v_ReadSettingsSection(pco_Target);
  return ro_File.b_ReadLogFile(qcuz_Section, pco_Target);
}

bool sb_ReadTranslateSection(const CT_JobFile& ro_File, CT_JobFileTarget* pco_Target, st_TranslateJob* pso_Job)
{
  uint32_t n_Files = 0;
  if (!ro_File.b_GetNumber(u"Translate", u"Files", 0, 0, UINT32_MAX, &n_Files))
    return false;
  if (n_Files == 0)
    return ro_File.b_Invalid();
  ro_File.v_ReadSettingsSection(pco_Target);
  // The order of the chain is the order in which the target is called: log file, then documents. A
  // bad value further on, such as a MinMatch out of range, is found only after these calls, so a
  // false result does not mean that the target is unchanged. Without the key, MinMatch is 100.
  return ro_File.b_ReadLogFile(u"Translate", pco_Target) && ro_File.b_ReadDocuments(u"Translate", pco_Target) &&
         sb_GetSwitch(ro_File, u"Translate", u"WhenChanged", 0, &pso_Job->n_WhenChanged) &&
         sb_GetSwitch(ro_File, u"Translate", u"TranslateTerms", 0, &pso_Job->n_TranslateTerms) &&
         ro_File.b_GetNumber(u"Translate", u"MinMatch", 100, sn_MinMatchMinimum, sn_MinMatchMaximum,
                             &pso_Job->n_MinMatch) &&
         sb_GetCheck(ro_File, u"Translate", u"SegmentUnknown", false, &pso_Job->b_SegmentUnknown);
}
