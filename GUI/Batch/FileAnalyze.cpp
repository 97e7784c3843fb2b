// CT_LV_FileAnalyze: the analysis TM and the look-up of each segment
// (FileAnalyze.h). The reports, the phrase exports and the project TM are
// in FileAnalyzeReport.cpp.
//
// One segment, in turn:
//   1. its text in stored form (a note or entry that is a unit of its own:
//      its content); an empty text is counted nowhere;
//   2. its tokens counted into the document's and the job's totals;
//   3. met before in the analysis TM (exact, 100): its use is counted
//      there and it is a repetition, or a 100% match when its best value
//      was 100 or it stems from a previous analysis;
//   4. else its best value v in the job's TM: exact from 95, else fuzzy
//      (the settings' minimum, the fuzzy index asked with the mean score);
//      also with a previous analysis, whose TM holds only what the earlier
//      documents needed of the job's TM;
//   5. the best TU of the job's TM goes into the analysis TM (once);
//   6. below 100 the segment itself goes into the analysis TM with v;
//   7. the band of v.
#include "GUI/Batch/FileAnalyze.h"

#include "GUI/Shell/LVSettings.h"

#include "Foundation/Database/Database/Database.h"
#include "Foundation/Database/Matrix/KVTMatrix.h"
#include "Foundation/Database/Matrix/SentenceMatrix.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Time/Time.h"
#include "TranslationMemory/AttributeValueSet.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <signal.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

// The target every segment entered into the analysis TM carries.
constexpr const char* sqccz_NoTarget = "n/a";

// Removes a file when it is there, keeping the caller's error as it was.
void sv_RemoveQuietly(const CT_String& o_Name)
{
  if (o_Name.vb_IsEmpty() || !CT_FileSystem::sb_IsExistent(o_Name))
    return;
  std::unique_ptr<st_Error> po_Kept = so_Errors.po_TakeError();
  CT_FileSystem::sb_Remove(o_Name);
  so_Errors.v_ClearError();
  so_Errors.v_PutError(std::move(po_Kept));
}

// A temporary file of an analysis (its scratch TM, the exchange file of a
// project TM) is named "$QLX<pid>_<random>" after the process that made it,
// so that the files a killed analysis left behind can be told from those of
// a running one.
constexpr std::string_view so_TemporaryPrefix = "$QLX";

// Removes from the folder of o_Name the temporary files of analyses whose
// owner process no longer runs.
void sv_SweepDeadTemporaries(const CT_String& o_Name)
{
  namespace fs = std::filesystem;
  const fs::path o_Folder = fs::path(CT_WinFile::so_ToUtf8(CT_WinFile::so_GetText(o_Name))).parent_path();
  std::error_code o_Error;
  std::vector<fs::path> ao_Dead;
  for (const fs::directory_entry& ro : fs::directory_iterator(o_Folder, o_Error))
  {
    const std::string o_Leaf = ro.path().filename().string();
    if (!o_Leaf.starts_with(so_TemporaryPrefix))
      continue;
    const size_t n_Digits = so_TemporaryPrefix.size();
    const size_t n_Mark = o_Leaf.find('_', n_Digits);
    if (n_Mark == std::string::npos || n_Mark == n_Digits ||
        !std::all_of(o_Leaf.begin() + static_cast<std::ptrdiff_t>(n_Digits),
                     o_Leaf.begin() + static_cast<std::ptrdiff_t>(n_Mark), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const pid_t i_Owner = static_cast<pid_t>(std::stol(o_Leaf.substr(n_Digits, n_Mark - n_Digits)));
    if (i_Owner > 0 && ::kill(i_Owner, 0) != 0 && errno == ESRCH)
      ao_Dead.push_back(ro.path());
  }
  for (const fs::path& ro : ao_Dead)
    fs::remove(ro, o_Error);
}

// The segments are tokenized by the analysis TM's tools and looked up in
// the job's TM with those tokens: a kept analysis TM of another source
// language than the job's TM is another TM's, refused rather than used.
bool sb_OtherSource(const CT_TranslationMemory& ro_Kept, const CT_TranslationMemory& ro_Job)
{
  return ro_Kept.n_GetSourcePrimary() != ro_Job.n_GetSourcePrimary() ||
         ro_Kept.n_GetSourceSub() != ro_Job.n_GetSourceSub();
}

void sv_RefuseOtherSource(const CT_UString& o_Name)
{
  so_Errors.v_SetError(CT_FileSystem::sn_AccessDenied,
                       u"%s is the analysis TM of a TM of another source language: the job does not use it",
                       o_Name.qcuz_GetString());
  QLX_ADD_LOCATION();
}
}  // namespace

void CT_LV_FileAnalyze::sv_MakeProcessTemporaryName(CT_UString* pco_Name, std::u16string_view o_Extension)
{
  const std::u16string o_Prefix =
    CT_WinFile::so_FromUtf8(std::string(so_TemporaryPrefix) + std::to_string(::getpid()) + "_");
  CT_FileSystem::sv_MakeTemporaryName(pco_Name, o_Prefix, o_Extension, 0);
  if (!so_Errors.b_IsPending())
    sv_SweepDeadTemporaries(*pco_Name);
}

CT_LV_FileAnalyze::CT_LV_FileAnalyze(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_TMSet* pco_TMSet)
  : CT_LV_FileProcessing(pco_Error, pco_Settings, es_ModeAnalyse, pco_TMSet), m_o_User(pco_Settings->o_GetUserID())
{
  v_SetCounter(&m_o_Counter);
}

CT_LV_FileAnalyze::~CT_LV_FileAnalyze()
{
  // The job ends: a temporary analysis TM goes with it, whatever error
  // the caller has pending.
  std::unique_ptr<st_Error> po_Kept = so_Errors.po_TakeError();
  v_DeleteAnalysisTM();
  so_Errors.v_ClearError();
  so_Errors.v_PutError(std::move(po_Kept));
}

void CT_LV_FileAnalyze::v_DeleteAnalysisTM()
{
  m_po_Match.reset();
  m_po_LookupMatch.reset();
  m_po_CopyMatch.reset();
  m_b_Prepared = false;
  m_b_Previous = false;
  if (!m_po_AnalysisTM)
    return;
  if (m_o_AnalysisName.vb_IsEmpty())
  {
    const CT_UString o_Name(m_po_AnalysisTM->pcco_GetFile()->o_GetPath());
    m_po_AnalysisTM->vv_Delete();
    // The name reserved for it, should the set have been made elsewhere.
    sv_RemoveQuietly(o_Name);
  }
  else
    m_po_AnalysisTM->vv_Close();
  m_po_AnalysisTM.reset();
}

void CT_LV_FileAnalyze::v_MakeMatches()
{
  CT_TranslationMemory* pco_Analysis = m_po_AnalysisTM.get();
  CT_TranslationMemory* pco_Job = pco_GetTM();
  m_po_Match = std::make_unique<CT_TUMatch>(new CT_TURecord(pco_Analysis), new CT_TURecord(pco_Analysis));
  // The lookup borrows the segment's document TU (n_BestValue): its found
  // TU is read from the job's TM.
  m_po_LookupMatch = std::make_unique<CT_TUMatch>(nullptr, new CT_TURecord(pco_Job));
  m_po_CopyMatch = std::make_unique<CT_TUMatch>(new CT_TURecord(pco_Analysis), new CT_TURecord(pco_Analysis));
}

void CT_LV_FileAnalyze::v_PrepareAnalysisTM(CT_Forum* pco_Listener, bool b_UsePrevious)
{
  QLX_RETURN_IF_ERROR();
  CT_TranslationMemory* pco_Job = pco_GetTM();
  m_b_Prepared = false;
  // A kept analysis TM of an earlier job, from its file.
  if (b_UsePrevious && !m_po_AnalysisTM && !m_o_AnalysisName.vb_IsEmpty())
  {
    // Written into as it is: never the job's TM or a document.
    if (!b_MayWrite(m_o_AnalysisName, es_OutputKeptTM))
      return;
    const CT_WinFile o_File(m_o_AnalysisName);
    auto po = std::make_unique<CT_TranslationMemory>(&o_File, pco_Job->pcco_GetUserName());
    // None kept yet: this run makes it.
    const CT_DatabaseDataFile* pcco_Data = po->pco_GetDataFile();
    if (pcco_Data == nullptr || !CT_FileSystem::sb_IsExistent(pcco_Data->vpcco_GetFile()->o_GetPath()))
      return v_PrepareAnalysisTM(pco_Listener, false);
    po->v_ReadSetupRecord();
    // Looked at before it is opened: an open writes its logon.
    if (!so_Errors.b_IsPending() && sb_OtherSource(*po, *pco_Job))
      return sv_RefuseOtherSource(m_o_AnalysisName);
    if (!so_Errors.b_IsPending())
    {
      const CT_CString o_Password(po->pcso_GetSetup()->ac_SuperuserPassword);
      po->v_Open(CT_TranslationMemory::si_LevelSuperuser, &o_Password);
    }
    QLX_RETURN_IF_ERROR();
    m_po_AnalysisTM = std::move(po);
  }
  m_b_Previous = b_UsePrevious && m_po_AnalysisTM;
  if (m_b_Previous && sb_OtherSource(*m_po_AnalysisTM, *pco_Job))
  {
    const CT_UString o_Name(m_po_AnalysisTM->pcco_GetFile()->o_GetPath());
    v_DeleteAnalysisTM();
    return sv_RefuseOtherSource(o_Name);
  }
  if (!m_b_Previous)
  {
    // A named analysis TM that this job has not made yet is another's: it
    // is replaced only when asked.
    if (!m_po_AnalysisTM && !m_o_AnalysisName.vb_IsEmpty() && !b_MayWrite(m_o_AnalysisName, es_OutputNewTM))
      return;
    v_DeleteAnalysisTM();
    CT_UString o_Name(m_o_AnalysisName);
    if (o_Name.vb_IsEmpty())
    {
      o_Name = CT_UString(pco_Job->pcco_GetFile()->o_GetPath());
      sv_MakeProcessTemporaryName(&o_Name, u"TMQ");
      QLX_RETURN_IF_ERROR();
    }
    const CT_WinFile o_File(o_Name);
    auto po = std::make_unique<CT_TranslationMemory>(&o_File, pco_Job);
    po->vv_Create(static_cast<CT_Language::et_Primary>(pco_Job->n_GetSourcePrimary()),
                  static_cast<CT_Language::et_Sub>(pco_Job->n_GetSourceSub()), CT_Matrix::et_SourceMapped, 0,
                  CT_TranslationMemory::sn_RecordHeaderSize, CT_TranslationMemory::sn_BlockSize,
                  CT_TranslationMemory::sn_ResourceCount);
    if (!so_Errors.b_IsPending())
    {
      // A temporary one goes when the job ends, and a killed job's is swept
      // away by the next: its changes need neither undo journals nor
      // durability.
      if (m_o_AnalysisName.vb_IsEmpty())
        po->v_MakeScratch();
      pco_GetSettings()->pso_GetPenalties(po->pso_GetPenalties());
      // Lookups in it score targets of the job's current target language.
      if (const st_TMLanguage* pcso = pco_Job->pcso_GetCurrentTarget())
        po->b_SetCurrentTarget(pcso->n_Primary, pcso->n_Sub);
    }
    if (so_Errors.b_IsPending())
    {
      QLX_ADD_LOCATION();
      po.reset();
      if (m_o_AnalysisName.vb_IsEmpty())
        sv_RemoveQuietly(o_Name);
      return;
    }
    m_po_AnalysisTM = std::move(po);
  }
  m_po_AnalysisTM->vv_RemoveListener(this);
  if (pco_Listener)
  {
    m_po_AnalysisTM->vv_RemoveListener(pco_Listener);
    m_po_AnalysisTM->vv_AddListener(pco_Listener);
  }
  m_po_AnalysisTM->vv_AddListener(this);
  v_MakeMatches();
  m_n_StartRows = m_po_AnalysisTM->n_GetRows();
  m_b_Prepared = true;
}

void CT_LV_FileAnalyze::vv_BeginJob()
{
  if (!m_b_Prepared)
    v_PrepareAnalysisTM(nullptr, false);
  QLX_RETURN_IF_ERROR();
}

void CT_LV_FileAnalyze::vv_EndJob()
{
  // The next run prepares anew (the dialog does so on Start).
  m_b_Prepared = false;
  if (m_po_AnalysisTM)
    m_po_AnalysisTM->vv_Flush();
}

void CT_LV_FileAnalyze::vv_ProcessSegment(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment*)
{
  if (!m_po_AnalysisTM || pco_Source == nullptr || !b_SegmentText(pco_Source, &m_o_Text))
    return;
  m_po_Match->v_Reset();
  CT_TURecord* pco_Document = m_po_Match->pco_GetDocument();
  pco_Document->v_SetSourceSegment(&m_o_Text);
  const CT_TokenArray* pcco_Tokens = pco_Document->pcco_GetSourceTokens();
  QLX_RETURN_IF_ERROR();
  st_LV_Counts so_Segment;
  v_CountTokens(pcco_Tokens, &so_Segment);
  QLX_RETURN_IF_ERROR();
  m_o_Counter.m_o_File.v_Add(so_Segment);
  m_o_Counter.m_o_Job.v_Add(so_Segment);

  CT_LV_AnalyzeCounter::et_Band eo_Band = CT_LV_AnalyzeCounter::es_NoMatch;
  if (!b_IsRepetition(&eo_Band))
  {
    QLX_RETURN_IF_ERROR();
    const unsigned v = n_BestValue();
    QLX_RETURN_IF_ERROR();
    if (v < 100)
      v_AddSegment(v);
    QLX_RETURN_IF_ERROR();
    eo_Band = CT_LV_AnalyzeCounter::seo_BandOf(v);
  }
  QLX_RETURN_IF_ERROR();
  m_o_Counter.v_AddToBand(eo_Band, so_Segment);
}

bool CT_LV_FileAnalyze::b_IsRepetition(CT_LV_AnalyzeCounter::et_Band* peo_Band)
{
  CT_TranslationMemory* pco_Analysis = m_po_AnalysisTM.get();
  if (pco_Analysis->n_FindExact(m_po_Match.get(), &m_o_Hits, 100, sn_Hits) == 0)
    return false;
  CT_TURecord* pco_Found = m_po_Match->pco_GetFound();
  pco_Analysis->vv_GetRecordAt(pco_Found, &m_o_Hits, 1);
  QLX_RETURN_IF_ERROR(false);
  const unsigned n_Best = pco_Found->n_GetSystemField(CT_TURecord::es_Field1024);
  if (n_Best < 100)
  {
    pco_Found->n_SetSystemField(CT_TURecord::es_UsageCount,
                                pco_Found->n_GetSystemField(CT_TURecord::es_UsageCount) + 1);
    pco_Analysis->vv_UpdateRecord(pco_Found);
    QLX_RETURN_IF_ERROR(false);
  }
  // A segment of a previous analysis counts as a 100% match.
  const bool b_Earlier = m_b_Previous && pco_Found->vn_GetMatrixRow() <= m_n_StartRows;
  *peo_Band = n_Best < 100 && !b_Earlier ? CT_LV_AnalyzeCounter::es_Repetitions : CT_LV_AnalyzeCounter::es_Exact;
  return true;
}

unsigned CT_LV_FileAnalyze::n_BestValue()
{
  const CT_LV_Settings* pcco_Settings = pco_GetSettings();
  CT_TranslationMemory* pco_Job = pco_GetTM();
  CT_TUMatch* pco_Match = m_po_LookupMatch.get();
  pco_Match->v_Reset();
  // The segment as the repetition test parsed and tokenized it: the
  // analysis TM has the job TM's source language (a kept one of another is
  // refused), so its tokens are the job TM's.
  pco_Match->v_SwapDocuments(m_po_Match.get());
  struct st_Return
  {
    ~st_Return() { pco_Lookup->v_SwapDocuments(pco_Segment); }
    CT_TUMatch* pco_Lookup;
    CT_TUMatch* pco_Segment;
  } so_Return{pco_Match, m_po_Match.get()};
  unsigned n_Hits = pco_Job->n_FindExact(pco_Match, &m_o_Hits, 95, sn_Hits);
  QLX_RETURN_IF_ERROR(0);
  if (n_Hits == 0)
  {
    n_Hits = pco_Job->n_FindFuzzy(pco_Match, &m_o_Hits, pcco_Settings->n_MinMatch, sn_Hits,
                                  pcco_Settings->n_MaxFuzzySearchLength, CT_KVTMatrix::et_ScoreMean);
    QLX_RETURN_IF_ERROR(0);
  }
  if (n_Hits == 0)
    return 0;
  const unsigned v = m_o_Hits.n_GetScoreAt(1);
  v_CopyBestTU();
  QLX_RETURN_IF_ERROR(0);
  return v;
}

void CT_LV_FileAnalyze::v_CopyBestTU()
{
  CT_TURecord* pco_Best = m_po_LookupMatch->pco_GetFound();
  pco_GetTM()->vv_GetRecordAt(pco_Best, &m_o_Hits, 1);
  QLX_RETURN_IF_ERROR();
  m_po_CopyMatch->v_Reset();
  CT_TURecord* pco_Copy = m_po_CopyMatch->pco_GetDocument();
  pco_Copy->vv_SetRecord(pco_Best->pcco_GetRecord());
  QLX_RETURN_IF_ERROR();
  CT_MatrixHits o_Hits(sn_Hits);
  if (m_po_AnalysisTM->n_FindExact(m_po_CopyMatch.get(), &o_Hits, 100, sn_Hits) != 0)
    return;
  QLX_RETURN_IF_ERROR();
  pco_Copy->n_SetSystemField(CT_TURecord::es_Field1024, sn_CopiedTU);
  pco_Copy->n_SetSystemField(CT_TURecord::es_UsageCount, 1);
  v_AddToAnalysis(pco_Copy);
}

void CT_LV_FileAnalyze::v_AddSegment(unsigned n_Value)
{
  CT_TURecord* pco_Document = m_po_Match->pco_GetDocument();
  const CT_TranslationMemory* pcco_Lookup = pco_GetTM();
  const uint32_t n_Keeps = pcco_Lookup->pcso_GetSetup()->n_SystemFields;
  pco_Document->n_SetSystemField(CT_TURecord::es_Field1024, n_Value);
  pco_Document->v_SetTargetSegment(sqccz_NoTarget);
  pco_Document->n_SetSystemField((n_Keeps & CT_TURecord::es_CreationDate) != 0 ? CT_TURecord::es_CreationDate
                                                                               : CT_TURecord::es_ChangeDate,
                                 CT_Time::sn_GetTime());
  pco_Document->n_SetSystemField((n_Keeps & CT_TURecord::es_CreationUser) != 0 ? CT_TURecord::es_CreationUser
                                                                               : CT_TURecord::es_ChangeUser,
                                 &m_o_User);
  QLX_RETURN_IF_ERROR();
  CT_AttributeValueSet o_None;
  const CT_AttributeValueSet* pcco_Project = pcco_Lookup->pco_GetProjectValues();
  pco_Document->v_SetAttributes(pcco_Project != nullptr ? pcco_Project : &o_None);
  pco_Document->v_SetTextFields(pcco_Lookup->pco_GetProjectTextFields(), false);
  pco_Document->n_SetSystemField(CT_TURecord::es_UsageCount, 1);
  QLX_RETURN_IF_ERROR();
  v_AddToAnalysis(pco_Document);
}

void CT_LV_FileAnalyze::v_AddToAnalysis(CT_TURecord* pco_Record)
{
  m_po_AnalysisTM->vv_AddRecord(pco_Record);
  if (so_Errors.b_IsPending() && so_Errors.n_GetErrorCode() == CT_SentenceMatrix::sn_ErrorNoFeatures)
    so_Errors.v_ClearError();
  QLX_RETURN_IF_ERROR();
}
