/*
 * Serves registry-style calls and an application profile from one text file, registry.txt in the
 * settings folder. A call on an open key passes through i_OnKey, which locks the one process-wide
 * state, brings the in-memory store up to date with the file and turns the handle into a path.
 * Changes go on through i_Change, which takes the folder lock, refreshes again, runs a callback on
 * the store and replaces the file. Results are copied out under the mutex, and the caller's
 * buffers are filled afterwards. The 8-bit entry points convert text and share the same helpers as
 * the wide ones.
 */
#include "Platform/Basis/Settings/Registry.h"

#include "Platform/Basis/Settings/RegistryStoreInt.h"
#include "Platform/Basis/Settings/SettingsFileInt.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CodePage.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_set>

// What a handle points to: only a path, not a pointer into the store, so it stays usable when a
// refresh throws the store's contents away and parses them anew.
struct st_RegistryKey
{
  t_RegistryPath ao_Path;
};

namespace
{
// The state shared by all calls; o_Mutex guards the other members.
struct st_RegistryState
{
  std::mutex o_Mutex;
  // The handles given out and not yet closed. A handle is looked up here before it is
  // dereferenced, so an unknown value gives an error and not a wild read.
  std::unordered_set<st_RegistryKey*> ao_Handles;
  CT_RegistryStore o_Store;
  // Empty forces the next v_Refresh to read, since a store path is never empty.
  std::string o_LoadedPath;  // the store file o_Store was read from
  st_FileIdentity o_Identity;
  // While this is set, reads see an empty store and i_Change refuses to write.
  bool b_Unreadable = false;  // the store file exists but could not be read
  // These two name the key below HKEY_CURRENT_USER\Software that the profile calls use, until
  // sv_SetRegistryKey replaces them.
  std::string o_Company = "MORVEX";
  std::string o_Application = "Quelix";
};

// The static is built on the first call, which the language makes thread-safe, so it is also ready
// for calls made during static initialisation.
st_RegistryState& so_State()
{
  static st_RegistryState so;
  return so;
}

std::string so_StorePath()
{
  return CT_SettingsFile::so_GetConfigFolder() + "/registry.txt";
}

// Brings the store up to date with the file. Caller holds the mutex.
void v_Refresh(st_RegistryState& o_State)
{
  // Built on each call because the settings folder can be changed at run time; a different path
  // then forces a reload.
  const std::string o_Path = so_StorePath();
  if (o_Path == o_State.o_LoadedPath && CT_SettingsFile::so_GetIdentity(o_Path) == o_State.o_Identity)
    return;
  std::string o_Bytes;
  bool b_Missing = false;
  st_FileIdentity o_Identity;
  // Cleared before the read, so that a missing or unreadable file leaves an empty store and not
  // the contents of the previous one.
  o_State.o_Store.v_Clear();
  // The identity comes from the read itself and not from a later query, which could describe a
  // newer file than the bytes parsed here.
  o_State.b_Unreadable = !CT_SettingsFile::sb_Read(o_Path, o_Bytes, &b_Missing, &o_Identity);
  // A successful read with b_Missing set leaves the store empty but not unreadable, so the first
  // change can still create the file.
  if (!o_State.b_Unreadable && !b_Missing)
    o_State.o_Store.v_Parse(o_Bytes);
  o_State.o_LoadedPath = o_Path;
  o_State.o_Identity = o_Identity;
}

// Converts from the ANSI code page (0). Null gives an empty string, so after this call a null name
// and an empty one are the same.
std::u16string so_Wide(const char* qccz_Text)
{
  std::u16string o_Wide;
  if (qccz_Text != nullptr)
    CT_CodePage::sb_ToUnicode(0, qccz_Text, SIZE_MAX, o_Wide);
  return o_Wide;
}

// Adds the components of a sub-key path ('\'-separated; empty parts skipped).
void v_AppendSubKey(t_RegistryPath& ao_Path, const char16_t* qcuz_SubKey)
{
  // Null leaves the path as it is, so opening a null sub-key gives another handle to the same key.
  if (qcuz_SubKey == nullptr)
    return;
  std::u16string_view o_Rest(qcuz_SubKey);
  while (!o_Rest.empty())
  {
    // For "\A\\B" the passes see an empty part, "A", an empty part and "B", and the path grows by
    // A and B only.
    const size_t n_End = o_Rest.find(u'\\');
    const std::u16string_view o_Name = o_Rest.substr(0, n_End);
    if (!o_Name.empty())
      ao_Path.emplace_back(o_Name);
    // The last part has no separator after it. There n_End + 1 would wrap to 0, nothing would be
    // removed and the loop would not end.
    o_Rest.remove_prefix(n_End == std::u16string_view::npos ? o_Rest.size() : n_End + 1);
  }
}

// The path of a handle; caller holds the mutex.
int32_t i_PathOf(const st_RegistryState& o_State, HKEY h_Key, t_RegistryPath& ao_Path)
{
  static constexpr const char16_t* sqcuz_Roots[] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER", u"HKEY_LOCAL_MACHINE",
                                                    u"HKEY_USERS"};
  const auto n_Value = reinterpret_cast<uintptr_t>(h_Key);
  // The predefined roots are constants and not pointers, so they must be recognised before the
  // handle set is asked. The offset picks the name: 0x80000002 gives index 2, HKEY_LOCAL_MACHINE.
  if (n_Value >= 0x80000000u && n_Value <= 0x80000003u)
  {
    ao_Path.assign(1, sqcuz_Roots[n_Value - 0x80000000u]);
    return ERROR_SUCCESS;
  }
  // Must come before h_Key is dereferenced below.
  if (o_State.ao_Handles.count(h_Key) == 0)
    return ERROR_INVALID_HANDLE;
  ao_Path = h_Key->ao_Path;
  // The key may have been deleted since the handle was opened, by another process too. Such a
  // handle can still be closed.
  return o_State.o_Store.b_HasKey(ao_Path) ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// Runs a change on the up-to-date store and writes it through. The change
// returns an error code and sets *pb_Changed when it changed something.
int32_t i_Change(st_RegistryState& o_State, const std::function<int32_t(CT_RegistryStore&, bool&)>& pf_Change)
{
  const std::string o_Folder = CT_SettingsFile::so_GetConfigFolder();
  // The folder has to exist before the lock on it can be taken.
  if (!CT_SettingsFile::sb_MakeFolders(o_Folder))
    return ERROR_CANTWRITE;
  // Held until the function returns, so that reading, changing and replacing the file form one
  // step for other processes that take the same lock.
  CT_FolderLock o_Lock(o_Folder);
  // The caller's refresh, if any, ran before the folder lock was held. Without this second one, a
  // write by another process in between would be overwritten with older contents.
  v_Refresh(o_State);
  if (o_State.b_Unreadable)
    return ERROR_CANTREAD;  // a store made from nothing would replace the user's
  if (o_State.o_Store.b_IsNewer())
    return ERROR_ACCESS_DENIED;  // written by a newer program: not ours to rewrite
  bool b_Changed = false;
  // On failure or no change the function returns without forcing a reload, so a callback reporting
  // either is expected to have left the store as it was.
  const int32_t i_Result = pf_Change(o_State.o_Store, b_Changed);
  if (i_Result != ERROR_SUCCESS || !b_Changed)
    return i_Result;
  const std::string o_Path = so_StorePath();
  // Re-read next time: after a failure the store must show the file again,
  // after success the re-read clears the damage mark.
  o_State.o_LoadedPath.clear();
  if (o_State.o_Store.b_IsDamaged())
  {
    // What could not be parsed survives only in the old bytes: without a
    // kept copy of them the store is not rewritten.
    std::string o_Old;
    // The copy has a fixed name, so it replaces the copy of an earlier damage. It must succeed
    // before the store file itself is touched.
    if (!CT_SettingsFile::sb_Read(o_Path, o_Old) || !CT_SettingsFile::sb_Replace(o_Folder + "/registry.damaged", o_Old))
      return ERROR_CANTWRITE;
  }
  return CT_SettingsFile::sb_Replace(o_Path, o_State.o_Store.o_Write()) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// The caller holds the mutex. The object belongs to the handle set until RegCloseKey deletes it;
// opening one key twice gives two handles, each to be closed.
int32_t i_NewHandle(st_RegistryState& o_State, t_RegistryPath ao_Path, HKEY* ph_Result)
{
  auto* pso_Key = new st_RegistryKey{std::move(ao_Path)};
  o_State.ao_Handles.insert(pso_Key);
  *ph_Result = pso_Key;
  return ERROR_SUCCESS;
}

// On entry *pn_Size is the room in characters including the terminator, on success the length
// without it. "Tools" needs 6 and returns 5; with room for 5 the result is ERROR_MORE_DATA and
// *pn_Size stays unchanged.
template <class T>
int32_t i_CopyName(std::basic_string_view<T> o_Name, T* q_Buffer, uint32_t* pn_Size)
{
  if (q_Buffer == nullptr || pn_Size == nullptr)
    return ERROR_INVALID_PARAMETER;
  if (o_Name.size() + 1 > *pn_Size)
    return ERROR_MORE_DATA;
  std::copy(o_Name.begin(), o_Name.end(), q_Buffer);
  q_Buffer[o_Name.size()] = T(0);
  *pn_Size = static_cast<uint32_t>(o_Name.size());
  return ERROR_SUCCESS;
}

// Sizes are in bytes. A null buffer asks for the size only, and null for both just tests that the
// value exists. With 10 bytes of data and room for 4, nothing is copied, *pn_Size becomes 10 and
// the result is ERROR_MORE_DATA.
int32_t i_CopyData(std::string_view o_Data, uint8_t* pb_Data, uint32_t* pn_Size)
{
  if (pn_Size == nullptr)
    return pb_Data == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
  const auto n_Needed = static_cast<uint32_t>(o_Data.size());
  if (pb_Data != nullptr && *pn_Size < n_Needed)
  {
    *pn_Size = n_Needed;
    return ERROR_MORE_DATA;
  }
  if (pb_Data != nullptr && !o_Data.empty())
    std::memcpy(pb_Data, o_Data.data(), o_Data.size());
  *pn_Size = n_Needed;
  return ERROR_SUCCESS;
}

// Data of these types is held as UTF-16 units and converted for the 8-bit calls; data of other
// types passes through byte for byte.
bool sb_IsTextType(uint32_t n_Type)
{
  return n_Type == REG_SZ || n_Type == REG_EXPAND_SZ || n_Type == REG_MULTI_SZ;
}

// String data as the 8-bit forms see it: the UTF-16 units converted to the ANSI page.
std::string so_DataToAnsi(const st_RegistryValue& o_Value)
{
  if (!sb_IsTextType(o_Value.n_Type))
    return o_Value.o_Data;
  // An odd last byte is dropped by the division. The bytes are copied, not cast, because a byte
  // string promises no alignment for char16_t.
  std::u16string o_Text(o_Value.o_Data.size() / 2, u'\0');
  std::memcpy(o_Text.data(), o_Value.o_Data.data(), o_Text.size() * 2);
  std::string o_Ansi;
  // The length is passed explicitly because REG_MULTI_SZ data has zero units between its strings.
  CT_CodePage::sb_FromUnicode(0, o_Text.data(), o_Text.size(), o_Ansi);
  return o_Ansi;
}

// The inverse of so_DataToAnsi. Null data gives an empty string. No terminator is added here, so
// the caller's n_Size has to count one if the value is to hold it.
std::string so_AnsiToData(uint32_t n_Type, const uint8_t* pb_Data, uint32_t n_Size)
{
  const auto* qcc_Bytes = reinterpret_cast<const char*>(pb_Data);
  if (!sb_IsTextType(n_Type) || pb_Data == nullptr)
    return std::string(qcc_Bytes == nullptr ? "" : qcc_Bytes, qcc_Bytes == nullptr ? 0 : n_Size);
  std::u16string o_Text;
  CT_CodePage::sb_ToUnicode(0, qcc_Bytes, n_Size, o_Text);
  return std::string(reinterpret_cast<const char*>(o_Text.data()), o_Text.size() * 2);
}

// Stores the text with a terminating zero unit: "Hi" becomes 6 bytes.
std::string so_TextToData(std::u16string_view o_Text)
{
  std::string o_Data(reinterpret_cast<const char*>(o_Text.data()), o_Text.size() * 2);
  o_Data.append(2, '\0');
  return o_Data;
}

// The caller holds the mutex, as company and application are read here. Each of those two is a
// single path component even when empty, while the section is split at its backslashes, so "A\B"
// names two levels.
t_RegistryPath ao_SectionPath(const st_RegistryState& o_State, const char* qccz_Section)
{
  t_RegistryPath ao_Path{u"HKEY_CURRENT_USER", u"Software"};
  ao_Path.push_back(so_Wide(o_State.o_Company.c_str()));
  ao_Path.push_back(so_Wide(o_State.o_Application.c_str()));
  v_AppendSubKey(ao_Path, so_Wide(qccz_Section).c_str());
  return ao_Path;
}

// The preamble of every call on an open key: takes the mutex, reloads the
// store when the file changed, resolves the handle to its path and runs
// f_Call(state, path) under the mutex; a bad handle's error otherwise.
template <class F>
int32_t i_OnKey(HKEY hKey, F&& f_Call)
{
  st_RegistryState& o_State = so_State();
  // The mutex is not recursive and stays locked during f_Call, so f_Call must not call any
  // function that takes it again, such as another Reg call.
  std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
  v_Refresh(o_State);
  t_RegistryPath ao_Path;
  if (const int32_t i = i_PathOf(o_State, hKey, ao_Path); i != ERROR_SUCCESS)
    return i;
  // The path is a local copy handed over by reference; callers extend it with a sub-key or move it
  // into a new handle.
  return f_Call(o_State, ao_Path);
}
}  // namespace

// ---- Keys

int32_t RegOpenKeyExW(HKEY hKey, const char16_t* qcuz_SubKey, uint32_t, uint32_t, HKEY* ph_Result)
{
  if (ph_Result == nullptr)
    return ERROR_INVALID_PARAMETER;
  return i_OnKey(hKey, [&](st_RegistryState& o_State, t_RegistryPath& ao_Path) -> int32_t {
    v_AppendSubKey(ao_Path, qcuz_SubKey);
    if (!o_State.o_Store.b_HasKey(ao_Path))
      return ERROR_FILE_NOT_FOUND;
    return i_NewHandle(o_State, std::move(ao_Path), ph_Result);
  });
}

int32_t RegOpenKeyExA(HKEY hKey, const char* qccz_SubKey, uint32_t n_Options, uint32_t n_Access, HKEY* ph_Result)
{
  // The temporary wide string lives until the end of the full expression, so its pointer stays
  // valid throughout the call.
  return RegOpenKeyExW(hKey, so_Wide(qccz_SubKey).c_str(), n_Options, n_Access, ph_Result);
}

int32_t RegCreateKeyExW(HKEY hKey, const char16_t* qcuz_SubKey, uint32_t, const char16_t*, uint32_t, uint32_t,
                        const void*, HKEY* ph_Result, uint32_t* pn_Disposition)
{
  if (ph_Result == nullptr)
    return ERROR_INVALID_PARAMETER;
  return i_OnKey(hKey, [&](st_RegistryState& o_State, t_RegistryPath& ao_Path) -> int32_t {
    v_AppendSubKey(ao_Path, qcuz_SubKey);
    bool b_New = false;
    // An existing key goes through i_Change as well, so this call can fail where RegOpenKeyExW may
    // succeed, for example when the settings folder cannot be created or the store is from a newer
    // program.
    const int32_t i_Result = i_Change(o_State, [&](CT_RegistryStore& o_Store, bool& b_Changed) {
      // Tested inside the callback, under the folder lock and after the refresh, so that of two
      // processes creating the same key only one is told that it is new.
      b_New = !o_Store.b_HasKey(ao_Path);
      if (b_New)
        o_Store.b_CreateKey(ao_Path);
      b_Changed = b_New;
      return ERROR_SUCCESS;
    });
    if (i_Result != ERROR_SUCCESS)
      return i_Result;
    // Reached only once the file is written, so a failed creation sets neither the disposition nor
    // the handle.
    if (pn_Disposition != nullptr)
      *pn_Disposition = b_New ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return i_NewHandle(o_State, std::move(ao_Path), ph_Result);
  });
}

int32_t RegCreateKeyExA(HKEY hKey, const char* qccz_SubKey, uint32_t n_Reserved, const char*, uint32_t n_Options,
                        uint32_t n_Access, const void* pv_Security, HKEY* ph_Result, uint32_t* pn_Disposition)
{
  return RegCreateKeyExW(hKey, so_Wide(qccz_SubKey).c_str(), n_Reserved, nullptr, n_Options, n_Access, pv_Security,
                         ph_Result, pn_Disposition);
}

int32_t RegCloseKey(HKEY hKey)
{
  const auto n_Value = reinterpret_cast<uintptr_t>(hKey);
  // The roots are not allocated, so closing one does nothing and succeeds.
  if (n_Value >= 0x80000000u && n_Value <= 0x80000003u)
    return ERROR_SUCCESS;
  st_RegistryState& o_State = so_State();
  std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
  // Erasing first makes a second close of the same handle return an error and not delete the
  // object twice. The store is not consulted, so closing works for a deleted key as well.
  if (o_State.ao_Handles.erase(hKey) == 0)
    return ERROR_INVALID_HANDLE;
  delete hKey;
  return ERROR_SUCCESS;
}

int32_t RegDeleteKeyW(HKEY hKey, const char16_t* qcuz_SubKey)
{
  return i_OnKey(hKey, [&](st_RegistryState& o_State, t_RegistryPath& ao_Path) -> int32_t {
    const size_t n_Depth = ao_Path.size();
    v_AppendSubKey(ao_Path, qcuz_SubKey);
    // An unchanged depth means that the sub-key was null, empty or made of separators only.
    if (ao_Path.size() == n_Depth)
      return ERROR_INVALID_PARAMETER;  // a key is deleted through its parent
    return i_Change(o_State, [&](CT_RegistryStore& o_Store, bool& b_Changed) {
      if (!o_Store.b_HasKey(ao_Path))
        return ERROR_FILE_NOT_FOUND;
      // A key that still has sub-keys is refused, so a caller has to delete from the bottom up.
      if (!o_Store.apso_GetSubKeys(ao_Path).empty())
        return ERROR_ACCESS_DENIED;
      o_Store.v_DeleteTree(ao_Path);
      b_Changed = true;
      return ERROR_SUCCESS;
    });
  });
}

int32_t RegDeleteKeyA(HKEY hKey, const char* qccz_SubKey)
{
  return RegDeleteKeyW(hKey, so_Wide(qccz_SubKey).c_str());
}

// ---- Values

namespace
{
// Reads a value under the mutex; the value is copied out.
int32_t i_GetValue(HKEY hKey, std::u16string_view o_Name, st_RegistryValue& o_Value)
{
  return i_OnKey(hKey, [&](st_RegistryState& o_State, t_RegistryPath& ao_Path) -> int32_t {
    const st_RegistryValue* pso_Value = o_State.o_Store.pso_GetValue(ao_Path, o_Name);
    if (pso_Value == nullptr)
      return ERROR_FILE_NOT_FOUND;
    // Copied because the pointer leads into the store, which the next refresh may clear.
    o_Value = *pso_Value;
    return ERROR_SUCCESS;
  });
}

// ao_Below is appended to the handle's path. With b_CreateKey false, a key that is gone is
// reported and not created again.
int32_t i_SetValue(HKEY hKey, const t_RegistryPath& ao_Below, std::u16string_view o_Name, uint32_t n_Type,
                   std::string o_Data, bool b_CreateKey)
{
  return i_OnKey(hKey, [&](st_RegistryState& o_State, t_RegistryPath& ao_Path) -> int32_t {
    ao_Path.insert(ao_Path.end(), ao_Below.begin(), ao_Below.end());
    return i_Change(o_State, [&](CT_RegistryStore& o_Store, bool& b_Changed) {
      if (b_CreateKey)
        o_Store.b_CreateKey(ao_Path);
      // The key can vanish between the check in i_OnKey and the refresh under the folder lock.
      // Moving o_Data is fine because i_Change runs its callback at most once.
      if (!o_Store.b_SetValue(ao_Path, o_Name, n_Type, std::move(o_Data)))
        return ERROR_KEY_DELETED;
      b_Changed = true;
      return ERROR_SUCCESS;
    });
  });
}

int32_t i_DeleteValue(HKEY hKey, std::u16string_view o_Name)
{
  return i_OnKey(hKey, [&](st_RegistryState& o_State, t_RegistryPath& ao_Path) -> int32_t {
    return i_Change(o_State, [&](CT_RegistryStore& o_Store, bool& b_Changed) {
      // A missing value is an error to the caller and leaves the file unwritten.
      b_Changed = o_Store.b_DeleteValue(ao_Path, o_Name);
      return b_Changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
  });
}

// Null stands for the empty name, the key's default value. The view borrows the caller's text.
std::u16string_view so_View(const char16_t* qcuz_Text)
{
  return qcuz_Text == nullptr ? u"" : qcuz_Text;
}
}  // namespace

int32_t RegQueryValueExW(HKEY hKey, const char16_t* qcuz_Name, uint32_t*, uint32_t* pn_Type, uint8_t* pb_Data,
                         uint32_t* pn_Size)
{
  st_RegistryValue o_Value;
  if (const int32_t i = i_GetValue(hKey, so_View(qcuz_Name), o_Value); i != ERROR_SUCCESS)
    return i;
  // The type is set before the data is copied, so a caller whose buffer is too small still learns
  // it.
  if (pn_Type != nullptr)
    *pn_Type = o_Value.n_Type;
  return i_CopyData(o_Value.o_Data, pb_Data, pn_Size);
}

int32_t RegQueryValueExA(HKEY hKey, const char* qccz_Name, uint32_t*, uint32_t* pn_Type, uint8_t* pb_Data,
                         uint32_t* pn_Size)
{
  st_RegistryValue o_Value;
  if (const int32_t i = i_GetValue(hKey, so_Wide(qccz_Name), o_Value); i != ERROR_SUCCESS)
    return i;
  if (pn_Type != nullptr)
    *pn_Type = o_Value.n_Type;
  // The size is counted after conversion, so it can differ from the wide call's: "Hi" with its
  // terminator is 6 bytes there and 3 here.
  return i_CopyData(so_DataToAnsi(o_Value), pb_Data, pn_Size);
}

int32_t RegSetValueExW(HKEY hKey, const char16_t* qcuz_Name, uint32_t, uint32_t n_Type, const uint8_t* pb_Data,
                       uint32_t n_Size)
{
  // Null data with size 0 is allowed and stores an empty value.
  if (pb_Data == nullptr && n_Size != 0)
    return ERROR_INVALID_PARAMETER;
  std::string o_Data(pb_Data == nullptr ? "" : reinterpret_cast<const char*>(pb_Data), n_Size);
  return i_SetValue(hKey, {}, so_View(qcuz_Name), n_Type, std::move(o_Data), false);
}

int32_t RegSetValueExA(HKEY hKey, const char* qccz_Name, uint32_t, uint32_t n_Type, const uint8_t* pb_Data,
                       uint32_t n_Size)
{
  if (pb_Data == nullptr && n_Size != 0)
    return ERROR_INVALID_PARAMETER;
  return i_SetValue(hKey, {}, so_Wide(qccz_Name), n_Type, so_AnsiToData(n_Type, pb_Data, n_Size), false);
}

// Sets the default value of the sub-key, creating the key if needed. The size argument is ignored:
// the text is taken as a terminated string, and a wide terminator is stored with it.
int32_t RegSetValueA(HKEY hKey, const char* qccz_SubKey, uint32_t n_Type, const char* qccz_Data, uint32_t)
{
  if (n_Type != REG_SZ || qccz_Data == nullptr)
    return ERROR_INVALID_PARAMETER;
  t_RegistryPath ao_Below;
  v_AppendSubKey(ao_Below, so_Wide(qccz_SubKey).c_str());
  return i_SetValue(hKey, ao_Below, u"", REG_SZ, so_TextToData(so_Wide(qccz_Data)), true);
}

int32_t RegDeleteValueW(HKEY hKey, const char16_t* qcuz_Name)
{
  return i_DeleteValue(hKey, so_View(qcuz_Name));
}

int32_t RegDeleteValueA(HKEY hKey, const char* qccz_Name)
{
  return i_DeleteValue(hKey, so_Wide(qccz_Name));
}

// ---- Enumeration

namespace
{
// The n-th sub-key's name, or the n-th value, copied out under the mutex.
int32_t i_GetSubKeyName(HKEY hKey, uint32_t n_Index, std::u16string& o_Name)
{
  return i_OnKey(hKey, [&](st_RegistryState& o_State, t_RegistryPath& ao_Path) -> int32_t {
    const auto apso_Keys = o_State.o_Store.apso_GetSubKeys(ao_Path);
    if (n_Index >= apso_Keys.size())
      return ERROR_NO_MORE_ITEMS;
    o_Name = apso_Keys[n_Index]->ao_Path.back();
    return ERROR_SUCCESS;
  });
}

int32_t i_GetValueAt(HKEY hKey, uint32_t n_Index, st_RegistryValue& o_Value)
{
  return i_OnKey(hKey, [&](st_RegistryState& o_State, t_RegistryPath& ao_Path) -> int32_t {
    const st_RegistryKeyData* pso_Key = o_State.o_Store.pso_GetKey(ao_Path);
    // A root handle resolves even when the store has no entry for it; it then simply has no
    // values.
    if (pso_Key == nullptr || n_Index >= pso_Key->ao_Values.size())
      return ERROR_NO_MORE_ITEMS;
    o_Value = pso_Key->ao_Values[n_Index];
    return ERROR_SUCCESS;
  });
}

// Key classes are not stored, so an empty one is reported.
template <class T>
void v_EmptyClass(T* q_Class, uint32_t* pn_Class)
{
  if (q_Class != nullptr && pn_Class != nullptr && *pn_Class > 0)
    q_Class[0] = T(0);
  if (pn_Class != nullptr)
    *pn_Class = 0;
}
}  // namespace

int32_t RegEnumKeyExW(HKEY hKey, uint32_t n_Index, char16_t* qu_Name, uint32_t* pn_Name, uint32_t*, char16_t* qu_Class,
                      uint32_t* pn_Class, void*)
{
  std::u16string o_Name;
  if (const int32_t i = i_GetSubKeyName(hKey, n_Index, o_Name); i != ERROR_SUCCESS)
    return i;
  const int32_t i_Result = i_CopyName<char16_t>(o_Name, qu_Name, pn_Name);
  // Done only on success, so that after ERROR_MORE_DATA the caller's class size still states its
  // room for the retry.
  if (i_Result == ERROR_SUCCESS)
    v_EmptyClass(qu_Class, pn_Class);
  return i_Result;
}

int32_t RegEnumKeyExA(HKEY hKey, uint32_t n_Index, char* qc_Name, uint32_t* pn_Name, uint32_t*, char* qc_Class,
                      uint32_t* pn_Class, void*)
{
  std::u16string o_Name;
  if (const int32_t i = i_GetSubKeyName(hKey, n_Index, o_Name); i != ERROR_SUCCESS)
    return i;
  std::string o_Ansi;
  CT_CodePage::sb_FromUnicode(0, o_Name.data(), o_Name.size(), o_Ansi);
  // Room is checked against the converted name, whose length in bytes can differ from the number
  // of UTF-16 units.
  const int32_t i_Result = i_CopyName<char>(o_Ansi, qc_Name, pn_Name);
  if (i_Result == ERROR_SUCCESS)
    v_EmptyClass(qc_Class, pn_Class);
  return i_Result;
}

int32_t RegEnumValueW(HKEY hKey, uint32_t n_Index, char16_t* qu_Name, uint32_t* pn_Name, uint32_t*, uint32_t* pn_Type,
                      uint8_t* pb_Data, uint32_t* pn_Size)
{
  st_RegistryValue o_Value;
  if (const int32_t i = i_GetValueAt(hKey, n_Index, o_Value); i != ERROR_SUCCESS)
    return i;
  // If the name does not fit, type and data are left untouched. If only the data does not fit,
  // *pn_Name already holds the name's length, so the caller has to set it back to the room
  // available before trying again.
  if (const int32_t i = i_CopyName<char16_t>(o_Value.o_Name, qu_Name, pn_Name); i != ERROR_SUCCESS)
    return i;
  if (pn_Type != nullptr)
    *pn_Type = o_Value.n_Type;
  return i_CopyData(o_Value.o_Data, pb_Data, pn_Size);
}

int32_t RegEnumValueA(HKEY hKey, uint32_t n_Index, char* qc_Name, uint32_t* pn_Name, uint32_t*, uint32_t* pn_Type,
                      uint8_t* pb_Data, uint32_t* pn_Size)
{
  st_RegistryValue o_Value;
  if (const int32_t i = i_GetValueAt(hKey, n_Index, o_Value); i != ERROR_SUCCESS)
    return i;
  std::string o_Ansi;
  CT_CodePage::sb_FromUnicode(0, o_Value.o_Name.data(), o_Value.o_Name.size(), o_Ansi);
  if (const int32_t i = i_CopyName<char>(o_Ansi, qc_Name, pn_Name); i != ERROR_SUCCESS)
    return i;
  if (pn_Type != nullptr)
    *pn_Type = o_Value.n_Type;
  return i_CopyData(so_DataToAnsi(o_Value), pb_Data, pn_Size);
}

// ---- The application profile

void CT_AppProfile::sv_SetRegistryKey(const char* qccz_Company, const char* qccz_Application)
{
  st_RegistryState& o_State = so_State();
  std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
  o_State.o_Company = qccz_Company != nullptr ? qccz_Company : "";
  o_State.o_Application = qccz_Application != nullptr ? qccz_Application : "";
}

namespace
{
// There is no handle here, so the lock and refresh of i_OnKey are repeated. A null or empty
// section reads from the application's own key, which sb_ChangeProfile refuses to change.
bool sb_GetProfileValue(const char* qccz_Section, const char* qccz_Entry, st_RegistryValue& o_Value)
{
  st_RegistryState& o_State = so_State();
  std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
  v_Refresh(o_State);
  const st_RegistryValue* pso_Value =
    o_State.o_Store.pso_GetValue(ao_SectionPath(o_State, qccz_Section), so_Wide(qccz_Entry));
  if (pso_Value == nullptr)
    return false;
  o_Value = *pso_Value;
  return true;
}

bool sb_ChangeProfile(const char* qccz_Section,
                      const std::function<bool(CT_RegistryStore&, const t_RegistryPath&)>& pf_Change)
{
  // Without a section the change would reach the application's key itself:
  // a null entry would then delete every setting.
  if (qccz_Section == nullptr || *qccz_Section == '\0')
    return false;
  st_RegistryState& o_State = so_State();
  std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
  const t_RegistryPath ao_Path = ao_SectionPath(o_State, qccz_Section);
  // The callback's false means that nothing changed, not that it failed, so deleting an entry that
  // does not exist returns true and leaves the file alone.
  return i_Change(o_State, [&](CT_RegistryStore& o_Store, bool& b_Changed) {
           b_Changed = pf_Change(o_Store, ao_Path);
           return ERROR_SUCCESS;
         }) == ERROR_SUCCESS;
}
}  // namespace

uint32_t CT_AppProfile::sn_GetProfileInt(const char* qccz_Section, const char* qccz_Entry, uint32_t n_Default)
{
  st_RegistryValue o_Value;
  // Only a four-byte REG_DWORD counts; a number stored as text gives the default.
  if (!sb_GetProfileValue(qccz_Section, qccz_Entry, o_Value) || o_Value.n_Type != REG_DWORD ||
      o_Value.o_Data.size() != 4)
    return n_Default;
  uint32_t n_Result = 0;
  // Built from the last byte to the first, as the data is little-endian: 2A 01 00 00 gives 0x12A,
  // 298. The cast to uint8_t keeps bytes from 0x80 up from being sign-extended.
  for (int i = 3; i >= 0; --i)
    n_Result = (n_Result << 8) | static_cast<uint8_t>(o_Value.o_Data[static_cast<size_t>(i)]);
  return n_Result;
}

void CT_AppProfile::sv_GetProfileString(CT_String* pco_Out, const char* qccz_Section, const char* qccz_Entry,
                                        const char16_t* qcuz_Default)
{
  if (pco_Out == nullptr)
    return;
  st_RegistryValue o_Value;
  if (!sb_GetProfileValue(qccz_Section, qccz_Entry, o_Value) ||
      (o_Value.n_Type != REG_SZ && o_Value.n_Type != REG_EXPAND_SZ))
  {
    pco_Out->v_Set(qcuz_Default == nullptr ? u"" : qcuz_Default);
    return;
  }
  // The string adds a terminator of its own, so v_Set below finds an end even if the stored data
  // has none.
  std::u16string o_Text(o_Value.o_Data.size() / 2, u'\0');
  std::memcpy(o_Text.data(), o_Value.o_Data.data(), o_Text.size() * 2);
  pco_Out->v_Set(o_Text.c_str());  // up to the terminator
}

bool CT_AppProfile::sb_WriteProfileInt(const char* qccz_Section, const char* qccz_Entry, uint32_t n_Value)
{
  std::string o_Data(4, '\0');
  // Lowest byte first on any machine, the order that sn_GetProfileInt reads: 298 is stored as 2A
  // 01 00 00.
  for (size_t i = 0; i < 4; ++i)
    o_Data[i] = static_cast<char>((n_Value >> (8 * i)) & 0xFF);
  return sb_ChangeProfile(qccz_Section, [&](CT_RegistryStore& o_Store, const t_RegistryPath& ao_Path) {
    // The key has to exist first, as b_SetValue does not succeed on a missing one.
    o_Store.b_CreateKey(ao_Path);
    return o_Store.b_SetValue(ao_Path, so_Wide(qccz_Entry), REG_DWORD, o_Data);
  });
}

bool CT_AppProfile::sb_WriteProfileString(const char* qccz_Section, const char* qccz_Entry, const CT_String* pcco_Value)
{
  return sb_ChangeProfile(qccz_Section, [&](CT_RegistryStore& o_Store, const t_RegistryPath& ao_Path) {
    // Tested before the value, because so_Wide would turn a null entry into the empty name and the
    // default value would be changed in place of the section.
    if (qccz_Entry == nullptr)
    {
      // Looked up before the deletion, so that the file is rewritten only if the section was
      // there.
      const bool b_Had = o_Store.b_HasKey(ao_Path);
      o_Store.v_DeleteTree(ao_Path);
      return b_Had;
    }
    if (pcco_Value == nullptr)
      return o_Store.b_DeleteValue(ao_Path, so_Wide(qccz_Entry));
    CT_UString o_Wide;
    o_Wide.v_Set(pcco_Value);
    o_Store.b_CreateKey(ao_Path);
    return o_Store.b_SetValue(ao_Path, so_Wide(qccz_Entry), REG_SZ, so_TextToData(o_Wide.o_GetText()));
  });
}

void CT_Registry::sv_GetStorePath(CT_String* pco_Out)
{
  // 65001 is the UTF-8 code page: the path is converted as UTF-8 and not as ANSI text.
  if (pco_Out != nullptr)
    pco_Out->v_Set(so_StorePath().c_str(), CT_String::sn_ToEnd, 65001);
}

// Null counts as empty. The next call that refreshes sees another store path and reloads; open
// handles keep their paths and are then resolved in the new store.
void CT_Registry::sv_SetConfigFolder(const char* qccz_Folder)
{
  CT_SettingsFile::sv_SetConfigFolder(qccz_Folder != nullptr ? qccz_Folder : "");
}
