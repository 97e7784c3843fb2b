#include "StandIns/WordSpell/WordSpellRegistration.h"

#include "Platform/Automation/ClassRegistry.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Settings/Registry.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Folders can pass the execute test too, so the path must also be a regular file.
bool b_IsProgram(const std::string& qco_Path)
{
  return !qco_Path.empty() && ::access(qco_Path.c_str(), X_OK) == 0 && fs::is_regular_file(qco_Path);
}

// Empty PATH entries are skipped instead of being taken as the current folder. With
// "/usr/bin:/bin" the parts start at 0 and 9, and the next start, 14, lies past the size of 13 and
// ends the loop.
bool b_OnPath(const char* qccz_Name)
{
  const char* qccz_Path = std::getenv("PATH");
  std::string o_Path = qccz_Path != nullptr ? qccz_Path : "/usr/bin:/bin";
  for (size_t n_Start = 0; n_Start <= o_Path.size();)
  {
    size_t n_End = o_Path.find(':', n_Start);
    if (n_End == std::string::npos)
      n_End = o_Path.size();
    std::string o_Folder = o_Path.substr(n_Start, n_End - n_Start);
    if (!o_Folder.empty() && b_IsProgram(o_Folder + "/" + qccz_Name))
      return true;
    n_Start = n_End + 1;
  }
  return false;
}

std::u16string u_Widen(const std::string& qco_Text)
{
  return fs::path(qco_Text).u16string();
}

// The code is stored as the error's number and also put into its text.
void v_ReportRegistry(int32_t i_Rc)
{
  CT_ErrorManager::spco_ErrorManager->v_SetError(static_cast<uint32_t>(i_Rc),
                                                 u"Could not register the spelling stand-in (%d)", i_Rc);
  QLX_ADD_LOCATION();
}

// Makes the proofing-tools key hold exactly one subkey per language id.
bool b_WriteLanguages(const std::vector<unsigned>& qcv_Ids)
{
  HKEY h_Key = nullptr;
  int32_t i_Rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, CT_WordSpellRegistration::sqcuz_ProofingKey, 0, nullptr, 0, 0,
                                 nullptr, &h_Key, nullptr);
  if (i_Rc != ERROR_SUCCESS)
  {
    v_ReportRegistry(i_Rc);
    return false;
  }
  // Names are gathered before anything is deleted, because deleting during the enumeration would
  // shift the indexes and skip subkeys.
  std::vector<std::u16string> v_Old;
  for (uint32_t n_Index = 0;; ++n_Index)
  {
    char16_t au_Name[257];
    // Set again on each pass: the call takes the buffer size here and gives back the name's
    // length.
    uint32_t n_Length = 257;
    if (RegEnumKeyExW(h_Key, n_Index, au_Name, &n_Length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    v_Old.emplace_back(au_Name, n_Length);
  }
  std::vector<std::u16string> v_New;
  for (unsigned n_Id : qcv_Ids)
    v_New.push_back(u_Widen(std::to_string(n_Id)));
  // From the first failure on, i_Rc turns the remaining deletions and creations into no-ops, so
  // the key is still closed and that first code is the one reported. With 1031 and 1033 present
  // and 1033 and 2055 wanted, 1031 is deleted, 1033 merely opened and 2055 created.
  for (const std::u16string& qcu_Name : v_Old)
    if (std::find(v_New.begin(), v_New.end(), qcu_Name) == v_New.end() && i_Rc == ERROR_SUCCESS)
      i_Rc = RegDeleteKeyW(h_Key, qcu_Name.c_str());
  for (const std::u16string& qcu_Name : v_New)
  {
    HKEY h_Language = nullptr;
    if (i_Rc == ERROR_SUCCESS)
      i_Rc = RegCreateKeyExW(h_Key, qcu_Name.c_str(), 0, nullptr, 0, 0, nullptr, &h_Language, nullptr);
    if (h_Language != nullptr)
      RegCloseKey(h_Language);
  }
  RegCloseKey(h_Key);
  if (i_Rc != ERROR_SUCCESS)
    v_ReportRegistry(i_Rc);
  return i_Rc == ERROR_SUCCESS;
}
}  // namespace

st_WordSpellPlaces CT_WordSpellRegistration::sso_DefaultPlaces()
{
  st_WordSpellPlaces so_Places;
  std::error_code o_Error;
  // If the link cannot be read, o_Program stays empty, and sb_CanRun then answers false.
  fs::path o_Self = fs::read_symlink("/proc/self/exe", o_Error);
  if (!o_Error)
    so_Places.o_Program = (o_Self.parent_path() / "quelix-wordspell").string();
  return so_Places;
}

bool CT_WordSpellRegistration::sb_CanRun(const st_WordSpellPlaces& qco_Places)
{
  // A given office path is tested itself, with no fallback to the PATH.
  const bool b_Office = qco_Places.o_OfficePath.empty() ? b_OnPath("soffice") : b_IsProgram(qco_Places.o_OfficePath);
  return b_Office && b_IsProgram(qco_Places.o_Program) && b_IsProgram(qco_Places.o_Python) &&
         fs::is_regular_file(qco_Places.o_UnoModule);
}

// A folder that cannot be opened sets o_Error, so the loop never starts and the list is empty.
std::vector<unsigned> CT_WordSpellRegistration::sv_DictionaryLanguages(const std::string& qco_Folder)
{
  std::vector<unsigned> v_Ids;
  std::error_code o_Error;
  for (fs::directory_iterator o_Entry(qco_Folder, o_Error), o_End; !o_Error && o_Entry != o_End;
       o_Entry.increment(o_Error))
  {
    const fs::path& qco_Path = o_Entry->path();
    if (qco_Path.extension() != ".dic")
      continue;
    fs::path o_Affixes = qco_Path;
    o_Affixes.replace_extension(".aff");
    std::string o_Name = qco_Path.stem().string();
    unsigned n_Primary = 0;
    unsigned n_Sub = 0;
    // Only "<language>_<REGION>" names: hyphenation and thesaurus files
    // and bare language codes name no single spelling locale.
    const std::size_t n_Cut = o_Name.find('_');
    // The affix test may leave an error in o_Error, but the increment overwrites it before the
    // loop condition looks at it again.
    if (n_Cut == std::string::npos || !fs::is_regular_file(o_Affixes, o_Error))
      continue;
    // The language lookup is given the hyphen form: "en_US" becomes "en-US", primary 9 and
    // sub-language 1, which make 1 * 1024 + 9 = 1033.
    o_Name[n_Cut] = '-';
    if (!CT_Language::sb_GetLanguages(std::string_view(o_Name), &n_Primary, &n_Sub))
      continue;
    v_Ids.push_back(CT_Language::sn_MakeLanguageID(n_Primary, n_Sub));
  }
  // Sorting comes first because std::unique drops only neighbouring repeats.
  std::sort(v_Ids.begin(), v_Ids.end());
  v_Ids.erase(std::unique(v_Ids.begin(), v_Ids.end()), v_Ids.end());
  return v_Ids;
}

bool CT_WordSpellRegistration::sb_Register(const st_WordSpellPlaces& qco_Places)
{
  CLSID o_Clsid;
  CLSIDFromString(sqcuz_ClassId, &o_Clsid);
  if (!sb_CanRun(qco_Places))
  {
    CT_ClassRegistry::shr_Unregister(u"Word.Application", o_Clsid);
    // An empty list removes the language subkeys, but the proofing key itself remains.
    b_WriteLanguages({});
    return false;
  }
  const HRESULT hr = CT_ClassRegistry::shr_RegisterLocalServer(u"Word.Application", o_Clsid,
                                                               u_Widen(qco_Places.o_Program), u"/Automation");
  if (FAILED(hr))
  {
    v_ReportRegistry(static_cast<int32_t>(hr));
    return false;
  }
  return b_WriteLanguages(sv_DictionaryLanguages(qco_Places.o_HunspellFolder));
}
