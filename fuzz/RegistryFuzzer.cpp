// Fuzz target for the registry's store file (docs/formats/registry.md).
//
// The input is put in place as the store and read through the registry
// calls: every key and value of every root. Then one value is written, which
// rewrites the store from what was read; every key and value must read the
// same afterwards (a damaged line is dropped on the first reading, so the
// rewritten file says exactly what the calls saw).
#include "FuzzSupport.h"
#include "Platform/Basis/Settings/Registry.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace
{
const std::filesystem::path& so_Folder()
{
  static const std::filesystem::path so = [] {
    const std::string& ro = so_FuzzFolder("qlx-registry-fuzz");
    CT_Registry::sv_SetConfigFolder(ro.c_str());
    return std::filesystem::path(ro);
  }();
  return so;
}

using t_Snapshot = std::map<std::u16string, std::pair<uint32_t, std::string>>;

void v_Walk(HKEY h_Key, const std::u16string& o_Path, t_Snapshot& ao_Seen)
{
  ao_Seen[o_Path] = {0xFFFFFFFF, ""};
  char16_t au_Name[1024];
  for (uint32_t i = 0;; ++i)
  {
    uint32_t n_Length = 1024;
    uint32_t n_Type = 0;
    uint32_t n_Size = 0;
    const int32_t i_Result = RegEnumValueW(h_Key, i, au_Name, &n_Length, nullptr, &n_Type, nullptr, &n_Size);
    if (i_Result == ERROR_NO_MORE_ITEMS)
      break;
    if (i_Result != ERROR_SUCCESS)
      continue;  // a name longer than the buffer
    std::string o_Data(n_Size, '\0');
    const std::u16string o_Name(au_Name, n_Length);
    sv_Check(RegQueryValueExW(h_Key, o_Name.c_str(), nullptr, nullptr, reinterpret_cast<uint8_t*>(o_Data.data()),
                              &n_Size) == ERROR_SUCCESS);
    ao_Seen[o_Path + u"|" + o_Name] = {n_Type, o_Data};
  }
  for (uint32_t i = 0;; ++i)
  {
    uint32_t n_Length = 1024;
    const int32_t i_Result = RegEnumKeyExW(h_Key, i, au_Name, &n_Length, nullptr, nullptr, nullptr, nullptr);
    if (i_Result == ERROR_NO_MORE_ITEMS)
      break;
    if (i_Result != ERROR_SUCCESS)
      continue;
    HKEY h_Sub = nullptr;
    sv_Check(RegOpenKeyExW(h_Key, std::u16string(au_Name, n_Length).c_str(), 0, KEY_READ, &h_Sub) == ERROR_SUCCESS);
    v_Walk(h_Sub, o_Path + u"\\" + std::u16string(au_Name, n_Length), ao_Seen);
    RegCloseKey(h_Sub);
  }
}

t_Snapshot ao_Snapshot()
{
  t_Snapshot ao_Seen;
  const HKEY ah_Roots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS};
  for (size_t i = 0; i < 4; ++i)
    v_Walk(ah_Roots[i], std::u16string(1, static_cast<char16_t>(u'0' + i)), ao_Seen);
  return ao_Seen;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  const std::filesystem::path o_Store = so_Folder() / "registry.txt";
  std::filesystem::remove(so_Folder() / "registry.damaged");
  std::ofstream(o_Store, std::ios::binary | std::ios::trunc)
    .write(reinterpret_cast<const char*>(pb_Data), static_cast<std::streamsize>(n_Size));
  t_Snapshot ao_Before = ao_Snapshot();
  ao_Before.erase(u"3\\fuzz");

  HKEY h_Key = nullptr;
  if (RegCreateKeyExW(HKEY_USERS, u"fuzz", 0, nullptr, 0, 0, nullptr, &h_Key, nullptr) != ERROR_SUCCESS)
    return 0;  // a store of a newer version is not rewritten
  RegCloseKey(h_Key);
  t_Snapshot ao_After = ao_Snapshot();
  ao_After.erase(u"3\\fuzz");
  sv_Check(ao_After == ao_Before);
  return 0;
}
