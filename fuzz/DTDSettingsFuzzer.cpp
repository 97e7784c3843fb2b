// Fuzz target for DTD settings files.
//
// The input is the file, read with every switch on (strict included) and
// then loose. Invariants: a read succeeds or fails with the settings error
// alone, and a failed read leaves the settings at their defaults; a file
// read strictly reads loosely too, to the same classes.
#include "FuzzSupport.h"
#include "Convert/Settings/SGMLSettings.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const std::string so_File = so_FuzzFolder("qlx-dtd-fuzz") + "/fuzz.ini";
  std::ofstream(so_File, std::ios::binary | std::ios::trunc)
    .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  CT_Convert_SGMLSettings o_Strict;
  const bool b_Strict =
    CT_Convert_SGMLSettingsFunctions::sb_InitializeSettings(&o_Strict, so_File.c_str(), 0, nullptr, 1, 1, 1);
  if (!b_Strict)
  {
    sv_Check(pco_Errors->pso_GetError()->n_Code == CT_Convert_SGMLSettingsFunctions::sn_SettingsError);
    sv_Check(o_Strict.o_GetFileName().empty() && o_Strict.ro_GetReaderSettings().o_GetVersion().empty());
    pco_Errors->v_ClearError();
  }
  CT_Convert_SGMLSettings o_Loose;
  const bool b_Loose =
    CT_Convert_SGMLSettingsFunctions::sb_InitializeSettings(&o_Loose, so_File.c_str(), 0, nullptr, 1, 1, 0);
  sv_Check(b_Loose || !b_Strict);
  if (b_Strict)
  {
    const CT_Convert_ReaderSettings& ro_S = o_Strict.ro_GetReaderSettings();
    const CT_Convert_ReaderSettings& ro_L = o_Loose.ro_GetReaderSettings();
    sv_Check(ro_S.eo_GetMarkup() == ro_L.eo_GetMarkup() && ro_S.o_GetVersion() == ro_L.o_GetVersion());
    for (const char16_t* qcuz : {u"p", u"b", u"script", u"pre"})
      sv_Check(ro_S.eo_GetClass(qcuz) == ro_L.eo_GetClass(qcuz));
  }
  pco_Errors->v_ClearError();
  return 0;
}
