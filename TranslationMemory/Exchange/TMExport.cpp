// The export loop and the drivers that pick an exchange format by its code
// (TranslationMemory.h, ExchangeFormats.h).
#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Database/FlatDataFile.h"
#include "Foundation/Text/RTF/Write/Text2Plain.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/Exchange/ExchangeFormats.h"
#include "TranslationMemory/Exchange/IBMTM2File.h"
#include "TranslationMemory/Exchange/TMDOSFile.h"
#include "TranslationMemory/Exchange/TMWINFile.h"
#include "TranslationMemory/Exchange/TMXFile.h"
#include "TranslationMemory/Exchange/TSVFile.h"
#include "TranslationMemory/TUFilter.h"
#include "TranslationMemory/TranslationMemory.h"

#include <string>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

constexpr unsigned sn_ProgressEvery = 250;
}  // namespace

// The caller owns the object returned. Null comes with error 50007 (import) or 50008 (export)
// pending, also for a known format asked for in a direction it does not support: those cases break
// out of the switch to the common error.
CT_TMFile* spco_MakeExchangeFile(CT_Database* pco_Database, CT_TranslationMemory* pco_TM,
                                 st_TMExchangeSettings* pso_Settings, int i_Format, bool b_Import)
{
  switch (i_Format)
  {
  case es_FormatTMDOS:
    return new CT_TMDOSFile(pco_Database, pco_TM, pso_Settings);
  case es_FormatLogos:
    return new CT_TMWINFile(pco_Database, pco_TM, pso_Settings, 1, CT_TMWINFile::sqccz_LogosText, 1);
  case es_FormatSystran:
    return new CT_TMWINFile(pco_Database, pco_TM, pso_Settings, 1,
                            b_Import ? CT_TMWINFile::sqccz_SystranImportText : CT_TMWINFile::sqccz_SystranExportText,
                            0);
  case es_FormatTM2:
    if (b_Import)
      return new CT_IBMTM2File(pco_Database, pco_TM, pso_Settings);
    break;
  case es_FormatTMWIN1:
    if (!b_Import)
      return new CT_TMWINFile(pco_Database, pco_TM, pso_Settings, 0, nullptr, 0);
    break;
  case es_FormatTMWIN:
    return new CT_TMWINFile(pco_Database, pco_TM, pso_Settings, 1, nullptr, 0);
  case es_FormatTMX:
    return new CT_TMXFile(pco_Database, pco_TM, pso_Settings);
  case es_FormatTSV:
    if (b_Import)
      return new CT_TSVFile(pco_Database, pco_TM, pso_Settings);
    break;
  default:
    break;
  }
  sv_RaiseAppError(b_Import ? 50007u : 50008u);
  QLX_ADD_LOCATION();
  return nullptr;
}

void CT_TranslationMemory::v_ExportFile(const st_TMExchangeSettings* pcso_Settings, bool b_Salvage)
{
  // The exchange file is built on this local database, so it must be deleted before the function
  // returns.
  CT_FlatFileDatabase o_Database(&pcso_Settings->o_File, 1, 0);
  CT_TMFile* pco_File = spco_MakeExchangeFile(&o_Database, this, nullptr, pcso_Settings->i_Format, false);
  if (pco_File == nullptr)
    return;
  pco_File->v_SetExportChoices(pcso_Settings->i_Lossy != 0, pcso_Settings->pco_Report);
  v_Export(pco_File, pcso_Settings->pco_Filter, b_Salvage);
  if (so_Errors.b_IsPending())
    QLX_ADD_LOCATION();
  // v_Export returns without closing when the format cannot write or the lock fails. After a
  // normal end, CT_TMFile::vv_Close finds m_b_Writing false and removes nothing.
  pco_File->vv_Close(0);
  delete pco_File;
}

namespace
{
// Tells the file's report (if any) of the TU the writer refused.
void sv_ReportNotExported(CT_TMFile* pco_File, CT_TURecord* pco_Record, unsigned n_Unit)
{
  CT_ExchangeReport* pco_Report = pco_File->pco_GetReport();
  if (pco_Report == nullptr)
    return;
  ++pco_Report->n_NotExported;
  CT_UString o_Source;
  if (const CT_RTF_Text* pcco_Text = pco_Record->pco_GetSourceText())
    CT_RTF_Text2Plain().v_Emit(pcco_Text, 1, 0, &o_Source, 0, 0);
  // Taking the source text may itself have failed. The note then goes out with what there is, and
  // the export is not stopped by it.
  so_Errors.v_ClearError();
  pco_Report->vv_Note(CT_ExchangeReport::es_NotExported, n_Unit, 0, o_Source.o_GetText(), pco_File->o_GetUnitProblem());
}

// Tells the file's report (if any) of damaged records the walk stepped over
// after n_Unit - 1 records, with the pending error's text, and clears it.
void sv_ReportDamaged(CT_TMFile* pco_File, unsigned n_Unit)
{
  CT_ExchangeReport* pco_Report = pco_File != nullptr ? pco_File->pco_GetReport() : nullptr;
  // The message is put together before the error is cleared, which would take its text away.
  // Clearing happens even without a report, because the walk cannot go on with an error pending.
  const std::string o_Reason = "a damaged record of the TM stepped over: " +
                               CT_WinFile::so_ToUtf8(CT_DatabaseError::so_DropTag(so_Errors.qcuz_GetErrorMessage()));
  so_Errors.v_ClearError();
  if (pco_Report == nullptr)
    return;
  ++pco_Report->n_Damaged;
  pco_Report->vv_Note(CT_ExchangeReport::es_NotExported, n_Unit, 0, std::u16string_view(), o_Reason);
}
}  // namespace

// Copies the TM's matching units into the file under a read lock: create, head, records, tail,
// commit, close, unlock. Once the lock is held, errors that end the export leave through v_Finish,
// and a CT_TMFile closed without its commit drops what was written. Damaged records and refused
// units cost themselves, not the export.
void CT_TranslationMemory::v_Export(CT_DatabaseDataFile* pco_File, CT_TUFilter* pco_Filter, bool b_Salvage)
{
  // Null for a plain data file, which then gets the records without head, tail, refusal reasons or
  // commit.
  auto* pco_TMFile = static_cast<CT_TMFile*>(pco_File->vpv_IsKindOf(CT_TMFile::spcco_GetType()));
  if (pco_TMFile != nullptr && !pco_TMFile->vb_CanWrite())
    return;
  CT_DatabaseDataFile* pco_Data = pcco_GetDataFile();
  CT_TURecord o_Record(pco_Data, pco_File, this);
  vv_Lock(CT_DatabaseFile::et_LockRead, 0, 0);
  QLX_RETURN_IF_ERROR();
  // An exchange file is asked for its target, because vv_Create gives the file itself a temporary
  // name. Listeners are told the name the user chose.
  const CT_WinFile* pcco_Name = pco_TMFile ? pco_TMFile->pcco_GetTarget() : pco_File->vpcco_GetFile();
  const std::u16string o_Name = pcco_Name ? std::u16string(pcco_Name->o_GetPath().o_GetText()) : std::u16string();
  // The location is added while the error is pending, then the file is closed before the lock is
  // given up.
  const auto v_Finish = [&] {
    QLX_ADD_LOCATION();
    pco_File->vv_Close(0);
    vv_Unlock(0, 0);
  };

  pco_File->vv_Create(64, 64, 0);
  if (so_Errors.b_IsPending())
    return v_Finish();
  vv_Speak(nullptr, sn_NotifyExportStart, o_Name.c_str());
  if (pco_TMFile != nullptr)
    pco_TMFile->vv_WriteHead();
  if (so_Errors.b_IsPending())
    return v_Finish();

  const bool b_NeedsTarget = pco_TMFile != nullptr && pco_TMFile->vb_NeedsTarget();
  unsigned n_Read = 0, n_Exported = 0;
  CT_Buffer o_Bytes;
  // Id 0 asks for the first record and, when returned, ends the walk. Without a data file the loop
  // is skipped, but head and tail are still written.
  for (unsigned n_Id = 0; pco_Data != nullptr;)
  {
    // Kept because a failing read overwrites n_Id; the second attempt must start from the same
    // place.
    const unsigned n_Previous = n_Id;
    n_Id = pco_Data->vn_GetNextRecord(n_Previous, &o_Bytes, b_Salvage ? 1 : 0);
    if (so_Errors.b_IsPending() && so_Errors.n_GetErrorCode() == CT_DatabaseError::sn_Damaged)
    {
      // A damaged record costs itself, not the export: the walk steps over
      // what cannot be read, as salvage does, and the report names it.
      sv_ReportDamaged(pco_TMFile, n_Read + 1);
      n_Id = pco_Data->vn_GetNextRecord(n_Previous, &o_Bytes, 1);
    }
    if (so_Errors.b_IsPending())
      return v_Finish();
    if (n_Id == 0)
      break;
    ++n_Read;
    // Empty records count as read, so the unit numbers in the report follow the walk and not the
    // output.
    if (o_Bytes.n_GetSize() == 0)
      continue;
    o_Record.vv_SetRecord(&o_Bytes);
    if (so_Errors.b_IsPending())
    {
      // A record that is not a TU is left out.
      so_Errors.v_ClearError();
      continue;
    }
    // Units left out by the filter or for a missing text are neither counted as exported nor
    // reported.
    if ((pco_Filter == nullptr || pco_Filter->b_Matches(&o_Record)) && o_Record.pc_GetSourceSegment() != nullptr &&
        (!b_NeedsTarget || o_Record.pc_GetTargetSegment() != nullptr))
    {
      // The number moves on only after a unit was written, so a refusal leaves no gap: if unit 5
      // is refused, the next one is offered as 5 again.
      const unsigned n_Written = o_Record.vn_Add(n_Exported + 1);
      if (so_Errors.b_IsPending())
        return v_Finish();
      // A writer's refusal leaves the unit out of the count too; one it
      // gives a reason for is the report's.
      if (pco_TMFile == nullptr || n_Written != 0)
        ++n_Exported;
      else if (!pco_TMFile->o_GetUnitProblem().empty())
        sv_ReportNotExported(pco_TMFile, &o_Record, n_Read);
    }
    // Counts records read, not exported, so a filter that drops nearly everything still lets
    // messages through and listeners hear of progress.
    if (n_Read % sn_ProgressEvery == 0)
    {
      sv_PumpMessages();
      vv_Speak(nullptr, sn_NotifyExportProgress, n_Exported, n_Read);
      // A listener may have stopped the export.
      if (so_Errors.b_IsPending())
        return v_Finish();
    }
  }

  if (pco_TMFile != nullptr)
  {
    pco_TMFile->vv_WriteTail();
    // An error in the tail must keep the part file from replacing the target.
    if (!so_Errors.b_IsPending())
      pco_TMFile->v_CommitOutput();
  }
  else
    pco_File->vv_Close(0);
  // The file was committed or closed before this test, so a failure at that point is still treated
  // as one and the end is not announced.
  if (so_Errors.b_IsPending())
    return v_Finish();
  vv_Speak(nullptr, sn_NotifyExportDone, n_Exported, n_Read);
  pco_File->vv_Close(0);
  vv_Unlock(0, 0);
}
