// Shared body of the exchange-file reader fuzz targets.
//
// The input is an exchange file. It is written to a private file and read
// unit by unit (ids 1, 2, 3, ...) into a TM without files until the reader
// gives no unit or sets an error. Every unit delivered must be a record
// that the TU record takes (or a record without items), readable in every
// part; a file can hold no more units than it has bytes, so the reading
// ends. The first input byte picks the settings (sub-languages checked,
// new fields ignored) and, for TM-WIN, the variant.
#pragma once

#include "FuzzTMSupport.h"
#include "Foundation/Database/Database/FlatDataFile.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "TranslationMemory/Exchange/ExchangeFormats.h"
#include "TranslationMemory/Exchange/TMWINFile.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

inline int si_FuzzExchangeReader(const uint8_t* pcb_Data, size_t n_Size, const int* pai_Formats, size_t n_Formats)
{
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  if (n_Size == 0)
    return 0;
  const uint8_t b_Choice = pcb_Data[0];
  const std::string o_Path = so_WriteFuzzFile("quelix-exchange-fuzz", "", pcb_Data + 1, n_Size - 1);
  if (o_Path.empty())
    return 0;

  const std::unique_ptr<CT_TranslationMemory> po_TM = spo_MakeExchangeFuzzTM();
  CT_TranslationMemory& o_TM = *po_TM;
  const st_TMSetup* pso = o_TM.pso_GetSetup();
  sv_AddFuzzFields(&o_TM, {u"Client", u"Note"});
  st_TMExchangeSettings so;
  so.o_UserName = u"importer";
  so.i_CheckSubLanguages = b_Choice & 1;
  so.i_IgnoreNewFields = (b_Choice >> 1) & 1;
  const CT_WinFile o_File(o_Path.c_str());
  CT_FlatFileDatabase o_Database(&o_File, 1, 0);
  std::unique_ptr<CT_TMFile> po(
    spco_MakeExchangeFile(&o_Database, &o_TM, &so, pai_Formats[(b_Choice >> 2) % n_Formats], true));
  sv_Check(po != nullptr);
  po->vv_Open(CT_DatabaseFile::et_LockRead, 0);
  CT_Buffer o_Bytes;
  CT_TURecord o_Record(&o_TM);
  // A TM-WIN file's preamble: its tables mapped onto the TM (a TM without
  // a data file may refuse to store what the mapping adds).
  if (auto* pco_WIN = static_cast<CT_TMWINFile*>(po->vpv_IsKindOf(CT_TMWINFile::spcco_GetType())))
  {
    o_TM.v_ReadRTFPreamble(&o_Record, pco_WIN->pco_GetFile());
    o_Errors.v_ClearError();
  }
  for (unsigned n = 1; !o_Errors.b_IsPending(); ++n)
  {
    sv_Check(n <= n_Size + 1);
    po->vv_GetRecord(n, &o_Bytes);
    if (o_Errors.b_IsPending() || o_Bytes.n_GetSize() == 0)
      break;
    o_Record.vv_SetRecord(&o_Bytes);
    sv_Check(!o_Errors.b_IsPending());
    for (const st_TMLanguage* pcso : {&pso->so_Source, &pso->aso_Targets[0], &pso->aso_Targets[1]})
    {
      const char* pcc = o_Record.pc_GetSegment(pcso->n_Primary, pcso->n_Sub);
      sv_Check(pcc == nullptr || std::strlen(pcc) > 0);
    }
    unsigned n_Field = 0;
    const char* pcc_Cursor = nullptr;
    while (o_Record.b_GetNextTextField(&n_Field, &pcc_Cursor))
      sv_Check(n_Field >= 1 && n_Field <= CT_TranslationMemory::sn_MaxTextFields);
  }
  o_Errors.v_ClearError();
  po->vv_Close(0);
  o_Errors.v_ClearError();
  return 0;
}
