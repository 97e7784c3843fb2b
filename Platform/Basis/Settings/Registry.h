// The registry: keys and values kept in a text file of our own, with the
// registry calls of the system it was written for and the application
// profile calls of its framework.
//
// Store: one file, $XDG_CONFIG_HOME/MORVEX/Quelix/registry.txt (default
// ~/.config/...), layout in docs/formats/registry.md. It holds every root
// (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT, HKEY_USERS); a
// key or value nobody wrote simply is not there. Key and value names are
// matched case-blind and keep the case they were created with. Values are
// typed bytes as the registry keeps them: REG_SZ, REG_EXPAND_SZ and
// REG_MULTI_SZ hold UTF-16 (little-endian) text, REG_DWORD four bytes.
//
// Every change is written through at once: the file is re-read under a lock
// on its folder, changed, written to a temporary file and renamed into place
// (SettingsFileInt.h), so another process's changes are never lost and a
// reader never sees half a file. Reads use an in-process copy that is
// reloaded whenever the file on disk changes. Costs: a read is a stat and a
// map look-up (a reload parses the whole file); a change rewrites the whole
// file. The store is small, so this stays cheap.
//
// Failures: the Reg* functions return the system's error codes (ERROR_*
// below) and leave the sticky error alone, as their callers expect; the
// profile calls never fail visibly (a read gives the default, a write
// returns false). A damaged line in the store is skipped; before the first
// write over a damaged store its old bytes are kept as registry.damaged
// (when they cannot be, the change fails with ERROR_CANTWRITE). A
// store of a newer version is read but never overwritten. A store that
// exists but cannot be read (permissions, I/O) reads as empty and every
// change fails with ERROR_CANTREAD, so it is never replaced by one made from
// nothing.
//
// Handles: opened keys are small objects that stay valid until
// RegCloseKey; an unknown handle is refused with ERROR_INVALID_HANDLE,
// never dereferenced. The predefined roots need no opening or closing.
// Access masks and options are accepted and ignored: every key can be read
// and written. Thread-safe: every function may be called from any thread.
//
// 8-bit ("A") forms take names in the system ANSI code page and convert
// string data to and from UTF-16 as the registry does.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstdint>

class CT_String;

struct st_RegistryKey;
using HKEY = st_RegistryKey*;

// The window layer takes these names from here.
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u));
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000003u));

inline constexpr int32_t ERROR_SUCCESS = 0;
inline constexpr int32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr int32_t ERROR_ACCESS_DENIED = 5;
inline constexpr int32_t ERROR_INVALID_HANDLE = 6;
inline constexpr int32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr int32_t ERROR_MORE_DATA = 234;
inline constexpr int32_t ERROR_NO_MORE_ITEMS = 259;
inline constexpr int32_t ERROR_CANTREAD = 1012;
inline constexpr int32_t ERROR_CANTWRITE = 1013;
inline constexpr int32_t ERROR_KEY_DELETED = 1018;

inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_MULTI_SZ = 7;
inline constexpr uint32_t REG_QWORD = 11;

inline constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr uint32_t KEY_WRITE = 0x20006;
inline constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;
inline constexpr uint32_t REG_OPTION_NON_VOLATILE = 0;
inline constexpr uint32_t REG_CREATED_NEW_KEY = 1;
inline constexpr uint32_t REG_OPENED_EXISTING_KEY = 2;

// Opens an existing key below hKey (a null or empty sub-key opens hKey
// again). ERROR_FILE_NOT_FOUND when it does not exist.
QLX_BASIS_API int32_t RegOpenKeyExW(HKEY hKey, const char16_t* qcuz_SubKey, uint32_t n_Options, uint32_t n_Access,
                                    HKEY* ph_Result);
QLX_BASIS_API int32_t RegOpenKeyExA(HKEY hKey, const char* qccz_SubKey, uint32_t n_Options, uint32_t n_Access,
                                    HKEY* ph_Result);
// Opens or creates the key and every missing key on its way. *pn_Disposition
// (when given) tells REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY. The class,
// options, access and security arguments are ignored.
QLX_BASIS_API int32_t RegCreateKeyExW(HKEY hKey, const char16_t* qcuz_SubKey, uint32_t n_Reserved,
                                      const char16_t* qcuz_Class, uint32_t n_Options, uint32_t n_Access,
                                      const void* pv_Security, HKEY* ph_Result, uint32_t* pn_Disposition);
QLX_BASIS_API int32_t RegCreateKeyExA(HKEY hKey, const char* qccz_SubKey, uint32_t n_Reserved, const char* qccz_Class,
                                      uint32_t n_Options, uint32_t n_Access, const void* pv_Security, HKEY* ph_Result,
                                      uint32_t* pn_Disposition);
QLX_BASIS_API int32_t RegCloseKey(HKEY hKey);

// Reads a value (null or empty name: the key's default value). With pb_Data
// null only the size is told. A buffer smaller than the value gives
// ERROR_MORE_DATA with the size needed in *pn_Size and the buffer untouched.
QLX_BASIS_API int32_t RegQueryValueExW(HKEY hKey, const char16_t* qcuz_Name, uint32_t* pn_Reserved, uint32_t* pn_Type,
                                       uint8_t* pb_Data, uint32_t* pn_Size);
QLX_BASIS_API int32_t RegQueryValueExA(HKEY hKey, const char* qccz_Name, uint32_t* pn_Reserved, uint32_t* pn_Type,
                                       uint8_t* pb_Data, uint32_t* pn_Size);
// Sets a value to n_Size bytes of the type; stored as given.
QLX_BASIS_API int32_t RegSetValueExW(HKEY hKey, const char16_t* qcuz_Name, uint32_t n_Reserved, uint32_t n_Type,
                                     const uint8_t* pb_Data, uint32_t n_Size);
QLX_BASIS_API int32_t RegSetValueExA(HKEY hKey, const char* qccz_Name, uint32_t n_Reserved, uint32_t n_Type,
                                     const uint8_t* pb_Data, uint32_t n_Size);
// Sets the default value of a sub-key (created when missing) to text; the
// type must be REG_SZ, the size is ignored.
QLX_BASIS_API int32_t RegSetValueA(HKEY hKey, const char* qccz_SubKey, uint32_t n_Type, const char* qccz_Data,
                                   uint32_t n_Size);
QLX_BASIS_API int32_t RegDeleteValueW(HKEY hKey, const char16_t* qcuz_Name);
QLX_BASIS_API int32_t RegDeleteValueA(HKEY hKey, const char* qccz_Name);
// Deletes a sub-key with its values; ERROR_ACCESS_DENIED while it has sub-keys.
QLX_BASIS_API int32_t RegDeleteKeyW(HKEY hKey, const char16_t* qcuz_SubKey);
QLX_BASIS_API int32_t RegDeleteKeyA(HKEY hKey, const char* qccz_SubKey);

// The n-th sub-key (from 0, in case-blind name order). *pn_Name holds the
// buffer size in characters and receives the name's length;
// ERROR_MORE_DATA when the name and its terminator do not fit;
// ERROR_NO_MORE_ITEMS past the last. Class and time are not kept: a class
// buffer receives an empty text, a time is left alone.
QLX_BASIS_API int32_t RegEnumKeyExW(HKEY hKey, uint32_t n_Index, char16_t* qu_Name, uint32_t* pn_Name,
                                    uint32_t* pn_Reserved, char16_t* qu_Class, uint32_t* pn_Class, void* pv_LastWrite);
QLX_BASIS_API int32_t RegEnumKeyExA(HKEY hKey, uint32_t n_Index, char* qc_Name, uint32_t* pn_Name,
                                    uint32_t* pn_Reserved, char* qc_Class, uint32_t* pn_Class, void* pv_LastWrite);
// The n-th value (from 0, in the order the values were created), with the
// name as for RegEnumKeyExW and the data as for RegQueryValueExW.
QLX_BASIS_API int32_t RegEnumValueW(HKEY hKey, uint32_t n_Index, char16_t* qu_Name, uint32_t* pn_Name,
                                    uint32_t* pn_Reserved, uint32_t* pn_Type, uint8_t* pb_Data, uint32_t* pn_Size);
QLX_BASIS_API int32_t RegEnumValueA(HKEY hKey, uint32_t n_Index, char* qc_Name, uint32_t* pn_Name,
                                    uint32_t* pn_Reserved, uint32_t* pn_Type, uint8_t* pb_Data, uint32_t* pn_Size);

// The application's profile: values under the key
// HKEY_CURRENT_USER\Software\<company>\<application>\<section>, with
// "MORVEX" and "Quelix" unless set otherwise.
// Section and entry names are in the system ANSI code page.
class QLX_BASIS_API CT_AppProfile
{
public:
  static void sv_SetRegistryKey(const char* qccz_Company, const char* qccz_Application);

  // A REG_DWORD value; the default when it is missing or of another type.
  static uint32_t sn_GetProfileInt(const char* qccz_Section, const char* qccz_Entry, uint32_t n_Default);
  // A REG_SZ value into *pco_Out (converted for an 8-bit string); the
  // default (null: empty) when it is missing or of another type.
  static void sv_GetProfileString(CT_String* pco_Out, const char* qccz_Section, const char* qccz_Entry,
                                  const char16_t* qcuz_Default = nullptr);
  // Writes a REG_DWORD value, creating the section. False when the store
  // cannot be written, or without a section (null or empty).
  static bool sb_WriteProfileInt(const char* qccz_Section, const char* qccz_Entry, uint32_t n_Value);
  // Writes a REG_SZ value. A null value deletes the entry; a null entry
  // deletes the whole section. A null or empty section is refused (false,
  // nothing changed), so no call deletes the application's every setting.
  static bool sb_WriteProfileString(const char* qccz_Section, const char* qccz_Entry, const CT_String* pcco_Value);
};

// The store's location, for tests and tools.
class QLX_BASIS_API CT_Registry
{
public:
  // The store file's full path.
  static void sv_GetStorePath(CT_String* pco_Out);
  // Uses a folder in place of $XDG_CONFIG_HOME/MORVEX/Quelix for every
  // settings file (the registry and bare INI names); empty restores it.
  static void sv_SetConfigFolder(const char* qccz_Folder);
};
