// Fuzz target for the TMX reader (CT_TMXFile): the markup parser, the
// conversion of each unit into TU record bytes, the Att:: and Txt:: props
// through the name helpers.
//
// The input is a TMX file, read into a fresh TM (English (US) -> German,
// Japanese) unit by unit until the reader stops. Every delivered record must
// be whole (a TU record takes it without an error) and name only
// attributes and text fields the TM has; converting it back into a TMX
// unit must succeed. The reader's errors are input errors, not findings.
#include "FuzzTMSupport.h"
#include "Foundation/Database/Database/FlatDataFile.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Markup/TMXModel.h"
#include "TranslationMemory/Exchange/TMXConvert.h"
#include "TranslationMemory/Exchange/TMXFile.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pcb_Data, size_t n_Size)
{
  const std::string o_Path = so_WriteFuzzFile("qlx-tmx-reader-fuzz", ".tmx", pcb_Data, n_Size);
  if (o_Path.empty())
    return 0;
  const std::unique_ptr<CT_TranslationMemory> po_TM = spo_MakeExchangeFuzzTM();
  CT_TranslationMemory& o_TM = *po_TM;

  st_TMExchangeSettings o_Settings;
  o_Settings.o_File = CT_WinFile(o_Path.c_str());
  o_Settings.o_UserName = u"importer";
  o_Settings.i_CheckSubLanguages = n_Size % 2;
  {
    CT_FlatFileDatabase o_Database(&o_Settings.o_File, 1, 0);
    CT_TMXFile o_File(&o_Database, &o_TM, &o_Settings);
    o_File.vv_Open(CT_DatabaseFile::et_LockRead, 1);
    CT_Buffer o_Bytes;
    for (unsigned n_Id = 1; !o_Errors.b_IsPending(); ++n_Id)
    {
      o_File.vv_GetRecord(n_Id, &o_Bytes);
      if (o_Errors.b_IsPending())
      {
        // 50051 (an empty segment) leaves the next unit readable.
        if (o_Errors.n_GetErrorCode() != 50051)
          break;
        o_Errors.v_ClearError();
        continue;
      }
      sv_Check(o_Bytes.n_GetSize() != 0);
      CT_TURecord o_Record(&o_TM);
      o_Record.vv_SetRecord(&o_Bytes);
      sv_Check(!o_Errors.b_IsPending());
      o_Record.v_ReadAttributes();
      const CT_AttributeValueSet* pcco_Set = o_Record.pcco_GetAttributes();
      for (unsigned n = 1; n <= pcco_Set->n_GetCount(); ++n)
        sv_Check(static_cast<unsigned>(pcco_Set->pcso_GetAt(n)->i_Attribute) <=
                 o_TM.pco_GetAttributeNames()->n_GetCount());
      unsigned n_Field = 0;
      const char* pcc_Cursor = nullptr;
      while (o_Record.b_GetNextTextField(&n_Field, &pcc_Cursor))
        sv_Check(n_Field <= o_TM.pco_GetTextFieldNames()->n_GetCount());
      CT_TMXTU o_Unit;
      sv_Check(CT_TURecordConverter::b_TURecordToTMX(&o_Record, &o_TM, &o_Unit));
      sv_Check(!o_Errors.b_IsPending());
    }
    o_Errors.v_ClearError();
    o_File.vv_Close(0);
  }
  o_Errors.v_ClearError();
  std::remove(o_Path.c_str());
  return 0;
}
