// Fuzz target for the TMX reader (CT_TMXFile): the markup parser, the
// conversion of each unit into TU record bytes, the Att:: and Txt:: props
// through the name helpers.
//
// The input is a TMX file, read into a fresh TM (English (US) -> German,
// Japanese) unit by unit until the reader stops. Every delivered record must
// be whole (a TU record takes it without an error) and name only
// attributes and text fields the TM has; converting it back into a TMX
// unit must succeed. The reader's errors are input errors, not findings.
#include "Foundation/Database/Database/FlatDataFile.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Markup/TMXModel.h"
#include "TranslationMemory/Exchange/TMXConvert.h"
#include "TranslationMemory/Exchange/TMXFile.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

void sv_Check(bool b_Condition)
{
  if (!b_Condition)
    std::abort();
}

const std::string& so_Path()
{
  static const std::string o = "/tmp/qlx-tmx-reader-fuzz-" + std::to_string(getpid()) + ".tmx";
  return o;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pcb_Data, size_t n_Size)
{
  if (FILE* p = std::fopen(so_Path().c_str(), "wb"))
  {
    std::fwrite(pcb_Data, 1, n_Size, p);
    std::fclose(p);
  }
  const CT_UString o_User(u"fuzz");
  CT_TranslationMemory o_TM(nullptr, &o_User);
  st_TMSetup* pso = o_TM.pso_GetSetup();
  pso->n_SystemFields = 63;
  pso->so_Source = {CT_Language::eo_English, CT_Language::eo_EnglishUS, {}};
  pso->n_Targets = 2;
  pso->aso_Targets[0] = {CT_Language::eo_German, CT_Language::eo_GermanGermany, {}};
  pso->aso_Targets[1] = {CT_Language::eo_Japanese, 1, {}};

  st_TMExchangeSettings o_Settings;
  o_Settings.o_File = CT_WinFile(so_Path().c_str());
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
      sv_Check(CT_TURecordConverter::sb_TURecordToTMX(&o_Record, &o_TM, &o_Unit));
      sv_Check(!o_Errors.b_IsPending());
    }
    o_Errors.v_ClearError();
    o_File.vv_Close(0);
  }
  o_Errors.v_ClearError();
  std::remove(so_Path().c_str());
  return 0;
}
