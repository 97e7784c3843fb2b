// CT_LV_FileAnalyze: the reports of an analysis, the phrase exports and
// the project TM (FileAnalyze.h; docs/batch-reports.md gives the layouts).
//
// Percentages are worked out in 64 bits (ReportFormat.h).
#include "GUI/Batch/FileAnalyze.h"
#include "GUI/Batch/ReportFormat.h"

#include "GUI/Shell/LVText.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Strings/StringTools.h"
#include "TranslationMemory/Exchange/TMFile.h"
#include "TranslationMemory/TUFilter.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <memory>

using namespace QuelixReport;

namespace
{
// The methods below share the one pending error kept here: they test it after steps that can fail,
// set it aside while files are closed, and report it last.
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

// Texts of the program's string table.
constexpr unsigned sn_TextExportDone = 4036;
constexpr unsigned sn_TextProjectTMDone = 4074;

// The rows of the totals table, each name twelve characters wide.
constexpr const char* sqccz_RowNames[] = {" Repetitions", " 100%       ", " 95% - 99%  ", " 85% - 94%  ",
                                          " 75% - 84%  ", " 50% - 74%  ", " No Match   ", " Total      "};
// o_TotalsTable uses one index for the names and the bands and ends with the total, so a new band
// needs a name here too.
static_assert(std::size(sqccz_RowNames) == CT_LV_AnalyzeCounter::es_BandCount + 1);

std::string so_Utf8(std::u16string_view o_Text)
{
  return CT_WinFile::so_ToUtf8(o_Text);
}

// A path as the log shows it.
std::string so_Path(const CT_String& o_Name)
{
  return so_Utf8(CT_WinFile(o_Name).o_GetPath().o_GetText());
}

uint32_t sn_Count(const st_LV_Counts& rso, st_LV_Counts::et_Count eo_Count)
{
  return rso.an_Counts[eo_Count];
}
}  // namespace

std::string CT_LV_FileAnalyze::o_TotalsTable(bool b_File) const
{
  const auto& raso_Bands = b_File ? m_o_Counter.m_aso_FileBands : m_o_Counter.m_aso_JobBands;
  const st_LV_Counts& rso_Total = b_File ? m_o_Counter.m_o_File : m_o_Counter.m_o_Job;
  const uint64_t n_TotalWords = sn_Count(rso_Total, st_LV_Counts::es_Words);
  std::string o = " Match Types  Segments        Words Percent Placeables\r\n";
  // Bands 0 to 5 are truncated each; No Match takes the rest, so that the
  // seven add up to 100 whenever No Match has words.
  uint64_t n_Sum = 0;
  // The index runs one past the last band; that extra pass prints the total row.
  for (unsigned n_Row = 0; n_Row <= CT_LV_AnalyzeCounter::es_BandCount; ++n_Row)
  {
    const st_LV_Counts& rso = n_Row < CT_LV_AnalyzeCounter::es_BandCount ? raso_Bands[n_Row] : rso_Total;
    // The count is widened before it is multiplied: in 32 bits n_Words * 100 would overflow from
    // 42,949,673 words on.
    const uint64_t n_Words = sn_Count(rso, st_LV_Counts::es_Words);
    uint64_t n_Percent = 0;
    // With 300 words split evenly over Repetitions, 100% and No Match, the first two show 33 each
    // and No Match shows 100 - 66 = 34. The cap at 100 keeps the unsigned subtraction from
    // wrapping.
    if (n_Row == CT_LV_AnalyzeCounter::es_NoMatch)
      n_Percent = n_Words != 0 ? 100 - std::min<uint64_t>(n_Sum, 100) : 0;
    else
    {
      // Without words there is nothing to divide by, and the row shows 0. The total row passes
      // here as well and gets 100, but stays out of n_Sum.
      n_Percent = n_TotalWords != 0 ? n_Words * 100 / n_TotalWords : 0;
      if (n_Row < CT_LV_AnalyzeCounter::es_NoMatch)
        n_Sum += n_Percent;
    }
    o += sqccz_RowNames[n_Row];
    // The widths 10, 13, 8 and 11 are those of the heading's columns after the twelve characters
    // of the name; change both together.
    o += so_Number(sn_Count(rso, st_LV_Counts::es_Segments), 10);
    o += so_Number(n_Words, 13);
    o += so_Number(n_Percent, 8);
    o += so_Number(sn_Count(rso, st_LV_Counts::es_Placeables), 11);
    o += "\r\n";
  }
  o += "\r\n Chars/Word ";
  // Without words there is no average, and the label stands alone.
  if (n_TotalWords != 0)
    o += so_Number(sn_CharsPerWord(rso_Total), 13, true);
  return o + "\r\n\r\n\r\n";
}

// Starts at the second column of the header, Tagging Errors; the file's name is not part of this
// string. The blocks follow in band order, which the header's titles must match.
std::string CT_LV_FileAnalyze::o_CSVFields() const
{
  std::string o = std::to_string(n_GetTaggingErrors()) + ";" + so_CSVCharsPerWord(m_o_Counter.m_o_File) + ";";
  for (const st_LV_Counts& rso : m_o_Counter.m_aso_FileBands)
    o += so_CSVBlock(rso);
  return o;
}

void CT_LV_FileAnalyze::vv_WriteCSVHeader()
{
  // The first three columns have no group title, and each title stands over the first of its
  // band's three columns. Seven bands give 3 + 7 * 3 = 24 columns.
  std::string o = ";;;Repetitions;;;100% Matches;;;95% - 99%;;;85% - 94%;;;75% - 84%;;;50% - 74%;;;No Match\r\n"
                  "File;Tagging Errors;Chars/Word";
  for (unsigned n = 0; n < CT_LV_AnalyzeCounter::es_BandCount; ++n)
    o += ";Segments; Words;Placeables";
  v_WriteCSV(o);
}

void CT_LV_FileAnalyze::vv_WriteTotals(bool b_File)
{
  // The open log decides for both reports: while it is closed, no CSV row is written either.
  if (!pco_GetTextLog()->b_IsOpen())
    return;
  v_WriteLog(o_TotalsTable(b_File));
  // The job's totals go to the log only, so that the CSV file keeps one row per document.
  if (b_File)
    v_WriteCSV(o_CSVFields());
}

void CT_LV_FileAnalyze::vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args)
{
  // The codes below are those of a TM's database, so a message from another kind of speaker is
  // dropped before its code is looked at.
  if (pco_Speaker == nullptr || pco_Speaker->vpv_IsKindOf(CT_TranslationMemory::spcco_GetType()) == nullptr)
    return;
  CT_UString o_Text;
  // The argument count is tested before an argument is read: this message needs one number, the
  // export's needs two. A message with fewer falls through to the return and logs nothing.
  if (n_Code == CT_MatrixDatabase::sn_NotifyReorganizeDone && o_Args.n_GetCount() >= 1)
    CT_LoadString::sv_LoadStringVA(&o_Text, sh_LV_TextModule(sn_TextProjectTMDone), sn_TextProjectTMDone,
                                   static_cast<long>(o_Args.n_GetUnsigned(0)));
  else if (n_Code == CT_MatrixDatabase::sn_NotifyExportDone && o_Args.n_GetCount() >= 2)
    CT_LoadString::sv_LoadStringVA(&o_Text, sh_LV_TextModule(sn_TextExportDone), sn_TextExportDone,
                                   static_cast<long>(o_Args.n_GetUnsigned(0)),
                                   static_cast<long>(o_Args.n_GetUnsigned(1)));
  else
    return;
  v_WriteLog(so_Utf8(o_Text.o_GetText()) + "\r\n");
}

// A log without a path counts as success, so exports also run when no log is wanted. False means
// that opening failed and the error is still pending for the caller to report.
bool CT_LV_FileAnalyze::b_ReopenLog()
{
  CT_WinFile* pco_Log = pco_GetTextLog();
  if (pco_Log->o_GetPath().vb_IsEmpty() || pco_Log->b_IsOpen())
    return true;
  // Opened for appending, so that the lines of the analysis stay and the export's follow them.
  pco_Log->vv_Open(2, CT_File::et_Append, CT_File::et_ShareRead);
  QLX_RETURN_IF_ERROR(false);
  return true;
}

void CT_LV_FileAnalyze::v_CloseLog()
{
  CT_WinFile* pco_Log = pco_GetTextLog();
  if (!pco_Log->b_IsOpen())
    return;
  // The pending error is set aside during the close and put back afterwards. An error of the close
  // itself is dropped, so it can't replace the one that matters to the caller.
  std::unique_ptr<st_Error> po_Kept = so_Errors.po_TakeError();
  pco_Log->vv_Close();
  so_Errors.v_ClearError();
  so_Errors.v_PutError(std::move(po_Kept));
}

// Expects a pending error and sends its message both to the log and to the listeners. Callers that
// have opened the log call this before v_CloseLog, or the message would miss it.
void CT_LV_FileAnalyze::v_ReportError()
{
  so_Errors.v_HoldError();
  // The text is copied first, so that writing the log and calling listeners can't change it.
  const std::u16string o_Message(so_Errors.qcuz_GetErrorMessage());
  v_WriteLog(so_Utf8(o_Message) + "\r\n");
  vv_Speak(nullptr, sn_NotifyError, o_Message.c_str());
}

// Only sets the error; the caller still has to report it.
void CT_LV_FileAnalyze::v_RaiseNoAnalysis()
{
  so_Errors.v_SetError(1, u"No analysis has been run: there are no phrases to export");
  QLX_ADD_LOCATION();
}

void CT_LV_FileAnalyze::v_ExportPhrases(const std::string& o_Line, int i_Operator, unsigned n_Field, unsigned n_Value,
                                        const CT_String& o_File, int i_Format)
{
  // An error pending from before ends the call unreported: it does not belong to this export.
  QLX_RETURN_IF_ERROR();
  if (!b_MayWrite(o_File, es_OutputFile))
    return v_ReportError();
  if (b_ReopenLog())
  {
    v_WriteLog(o_Line);
    // The heading is already in the log here, so the message that no analysis was run appears
    // below it.
    if (!m_po_AnalysisTM)
      v_RaiseNoAnalysis();
    else
    {
      CT_TUFilter o_Filter;
      auto* pso = new st_FilterCondition;
      pso->i_Operator = i_Operator;
      pso->i_Field = static_cast<int>(n_Field);
      pso->i_Value = static_cast<int>(n_Value);
      o_Filter.v_Take(pso);
      st_TMExchangeSettings so;
      so.i_Format = i_Format;
      so.o_File = CT_WinFile(o_File);
      so.o_UserName = m_o_User;
      // The settings only point to the filter, which therefore has to live until the export
      // returns.
      so.pco_Filter = &o_Filter;
      m_po_AnalysisTM->v_ExportFile(&so);
    }
  }
  // Reached after a failed log opening, a missing analysis and a failed export alike, so each is
  // reported once.
  if (so_Errors.b_IsPending())
    v_ReportError();
  v_CloseLog();
}

// The filter knows "greater", not "at least", so the limit is lowered by one: a minimum of 3
// becomes "> 2". Zero is left alone, as the unsigned subtraction would wrap; 0 and 1 thus both
// select "> 0".
void CT_LV_FileAnalyze::v_ExportFrequentPhrases(unsigned n_Minimum, const CT_String& o_File, int i_Format)
{
  v_ExportPhrases(
    "\r\nExport Frequent Phrases (>= " + std::to_string(n_Minimum) + " occurrences) into " + so_Path(o_File) + "\r\n",
    st_FilterCondition::es_Greater, CT_TURecord::es_UsageCount, n_Minimum == 0 ? 0 : n_Minimum - 1, o_File, i_Format);
}

// "At most" is turned into "less than" by adding one: a maximum of 50 becomes "< 51", which still
// takes in 50. v_CreateProjectTM tests the same field for sn_CopiedTU.
void CT_LV_FileAnalyze::v_ExportUnknownPhrases(unsigned n_Maximum, const CT_String& o_File, int i_Format)
{
  v_ExportPhrases("\r\nExport Unknown Phrases (<=" + std::to_string(n_Maximum) + "%) into " + so_Path(o_File) + "\r\n",
                  st_FilterCondition::es_Less, CT_TURecord::es_Field1024, n_Maximum + 1, o_File, i_Format);
}

void CT_LV_FileAnalyze::v_CreateProjectTM(CT_Forum* pco_Listener, const CT_String& o_File)
{
  QLX_RETURN_IF_ERROR();
  // The order matters: the log is not opened when the target may not be written. Either failure is
  // reported once, here.
  if (!b_MayWrite(o_File, es_OutputNewTM) || !b_ReopenLog())
  {
    v_ReportError();
    return;
  }
  v_WriteLog("\r\nCreate Project TM " + so_Path(o_File) + "\r\n");
  if (!m_po_AnalysisTM)
  {
    v_RaiseNoAnalysis();
    v_ReportError();
    v_CloseLog();
    return;
  }
  // The TUs of the job's TM that the documents need travel through a
  // TM-WIN file beside the analysis TM, which is removed on every way out:
  // it holds the TM's translations. A killed job's is swept by the next.
  CT_UString o_Exchange(m_po_AnalysisTM->pcco_GetFile()->o_GetPath());
  sv_MakeProcessTemporaryName(&o_Exchange, u"TXT");
  // o_Exchange starts out as the analysis TM's own path. Only when the naming succeeded may the
  // removal below run, or it could hit that TM.
  const bool b_Named = !so_Errors.b_IsPending();
  if (b_Named)
  {
    CT_TUFilter o_Filter;
    auto* pso = new st_FilterCondition;
    pso->i_Operator = st_FilterCondition::es_Equal;
    pso->i_Field = CT_TURecord::es_Field1024;
    pso->i_Value = sn_CopiedTU;
    o_Filter.v_Take(pso);
    st_TMExchangeSettings so;
    so.i_ExistingTUMode = 2;
    so.i_LargeImport = 1;
    so.o_UserName = m_o_User;
    so.i_Format = es_FormatTMWIN;
    so.o_File = CT_WinFile(o_Exchange);
    so.pco_Filter = &o_Filter;
    m_po_AnalysisTM->v_ExportFile(&so);
    // After a failed export no project TM is created from a missing or partial exchange file.
    if (!so_Errors.b_IsPending())
    {
      // The analysis TM stays open: the dialog's phrase exports use it
      // after the project TM, whether it was made or not.
      const CT_WinFile o_Name(o_File);
      auto po_Project = std::make_unique<CT_TranslationMemory>(&o_Name, m_po_AnalysisTM.get());
      if (pco_Listener)
        po_Project->vv_AddListener(pco_Listener);
      // This object listens too, so that vv_Listen writes the new TM's messages to the log.
      po_Project->vv_AddListener(this);
      // The source language comes from the job's TM, not from the analysis TM.
      po_Project->v_Create(static_cast<CT_Language::et_Primary>(pco_GetTM()->n_GetSourcePrimary()),
                           static_cast<CT_Language::et_Sub>(pco_GetTM()->n_GetSourceSub()));
      // The same settings serve the import, but without the filter: the exchange file already
      // holds just the selected TUs.
      so.pco_Filter = nullptr;
      if (!so_Errors.b_IsPending())
        po_Project->v_Import(&so);
      if (so_Errors.b_IsPending())
        QLX_ADD_LOCATION();
      // As in v_CloseLog, the error of creating or importing outlives the close.
      std::unique_ptr<st_Error> po_Kept = so_Errors.po_TakeError();
      po_Project->vv_Close();
      so_Errors.v_ClearError();
      so_Errors.v_PutError(std::move(po_Kept));
    }
  }
  if (b_Named)
  {
    std::unique_ptr<st_Error> po_Kept = so_Errors.po_TakeError();
    // The export may have failed before the file was made, hence the test. A failed removal is not
    // reported; the earlier error, if there was one, is put back.
    if (CT_FileSystem::sb_IsExistent(o_Exchange))
      CT_FileSystem::sb_Remove(o_Exchange);
    so_Errors.v_ClearError();
    so_Errors.v_PutError(std::move(po_Kept));
  }
  if (so_Errors.b_IsPending())
    v_ReportError();
  v_CloseLog();
}
