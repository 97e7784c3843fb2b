// Fuzz target for the user settings read from the registry store.
//
// The input is put in place as the store; the settings are read, written
// back and read again. Reading never leaves an error pending, every number
// lies in its range, the user id and the pictures keep their limits, no
// language list holds 0, and the second reading sees exactly what the first
// one wrote.
#include "FuzzSupport.h"
#include "GUI/Shell/LVSettings.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Settings/Registry.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
const std::filesystem::path& so_Folder()
{
  static const std::filesystem::path so = [] {
    const std::string& ro = so_FuzzFolder("qlx-settings-fuzz", true);
    CT_Registry::sv_SetConfigFolder(ro.c_str());
    return std::filesystem::path(ro);
  }();
  return so;
}

std::vector<std::u16string> ao_Values(const CT_LV_Settings& o)
{
  std::vector<std::u16string> ao;
  for (const CT_LV_Settings::st_Line& so : o.ao_Describe())
    ao.push_back(so.o_Value);
  return ao;
}

bool sb_NoZero(const std::vector<unsigned>& an)
{
  return std::find(an.begin(), an.end(), 0u) == an.end();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  if (n_Size > 4096)
    return 0;
  std::filesystem::remove(so_Folder() / "registry.damaged");
  std::ofstream(so_Folder() / "registry.txt", std::ios::binary | std::ios::trunc)
    .write(reinterpret_cast<const char*>(pb_Data), static_cast<std::streamsize>(n_Size));

  std::vector<std::u16string> ao_First;
  {
    const CT_LV_Settings o;
    sv_Check(!CT_ErrorManager::spco_ErrorManager->b_IsPending());
    sv_Check(o.n_MinMatch >= 30 && o.n_MinMatch <= 100 && o.n_MaxHits >= 1 && o.n_MaxHits <= 50);
    sv_Check(o.n_TermSearchDepth >= 10 && o.n_TermSearchDepth <= 999 && o.n_ConcordanceMaxHits <= 99);
    sv_Check(o.n_TranslateChangedTranslations != 1 && o.n_TranslateTerms <= 2 && o.i_TermRecognition <= 1);
    sv_Check(o.o_GetUserID().vn_GetLength() <= CT_LV_Settings::sn_MaxUserID && o.o_ShortDate.vn_GetLength() <= 63 &&
             o.o_LongDate.vn_GetLength() <= 63 && o.o_TimeStyle.vn_GetLength() <= 63);
    sv_Check(sb_NoZero(o.an_GetSourceLanguages()) && sb_NoZero(o.an_GetTargetLanguages()) &&
             sb_NoZero(o.an_GetAddSpaceLanguages()) && sb_NoZero(o.an_GetRemoveSpaceLanguages()));
    ao_First = ao_Values(o);
  }
  // A store of a newer version is never overwritten; nothing to compare then.
  CT_UString o_Probe(u"1");
  if (!CT_AppProfile::sb_WriteProfileString("Fuzz", "Probe", &o_Probe))
    return 0;
  sv_Check(ao_Values(CT_LV_Settings(CT_LV_Settings::es_ReadOnly)) == ao_First);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  return 0;
}
