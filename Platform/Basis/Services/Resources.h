// The resource table: the dialog layouts, menus, accelerator tables,
// pictures and cursors of a module, by kind and by name or number.
//
// A module's resources are written in a text file (docs/formats/resources.md)
// that the build compiles into a C++ source of the module (qlx-rc, CMake
// function quelix_resources). The compiled table registers itself here while
// the module's static objects are constructed (program start, or dlopen of a
// dialog-language module) and withdraws when they are destroyed (exit or
// dlclose), exactly as string tables do (LoadString.h), so a module is named
// by the same HINSTANCE and a null module means the program.
//
// Names: a resource is named by a number (1 to 65535, passed as a pointer
// value below 0x10000, as MAKEINTRESOURCE makes it) or by a text compared
// without case. Kinds are numbers only (the RT_ constants below). A module
// may hold one kind and name in several languages (a Windows language id
// each); a look-up by name finds the first registered. A look-up in the
// dialog-language module in force (CT_LoadString::sv_SetLanguageModule) that
// finds nothing goes on in the program's tables.
//
// Errors are returned, never thrown: 1813 (no resource of that kind in the
// module), 1814 (no resource of that name), 1812 (the bytes are damaged: the
// reader checks every field against the kind's layout and never reads past
// the end). The Win32-shaped calls (FindResource and friends) set them as
// the thread's last error.
//
// Cost: a look-up walks the module's tables (a few dozen entries each) and
// checks the found bytes once. Thread-safe: tables may register while other
// threads look up; found bytes stay valid while their module is loaded.
#pragma once

#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/Core/ModuleHandle.h"

#include <cstdint>
#include <functional>

constexpr uint16_t sn_ResourceCursor = 1;
constexpr uint16_t sn_ResourceBitmap = 2;
constexpr uint16_t sn_ResourceIcon = 3;
constexpr uint16_t sn_ResourceMenu = 4;
constexpr uint16_t sn_ResourceDialog = 5;
constexpr uint16_t sn_ResourceAccelerators = 9;

constexpr uint32_t sn_ResourceDataNotFound = 1812;
constexpr uint32_t sn_ResourceKindNotFound = 1813;
constexpr uint32_t sn_ResourceNameNotFound = 1814;

// One compiled resource (written by qlx-rc).
struct st_ResourceEntry
{
  uint16_t n_Kind;
  uint16_t n_Id;          // 0 when named
  const char* qccz_Name;  // upper-case ASCII, or null when numbered
  const unsigned char* qcb_Bytes;
  uint32_t n_Size;
  uint16_t n_Language;  // Windows language id (0x0409 unless the text says otherwise)
};

struct st_ResourceTable
{
  const st_ResourceEntry* pso_Entries;
  uint32_t n_Count;
  const char* qccz_Source;  // the text file it came from, for diagnostics
};

class QLX_BASIS_API CT_Resources
{
public:
  // The resource of that kind and name in the module, its bytes checked
  // against the kind's layout; null with *pn_Error set (1812, 1813, 1814)
  // when there is none or it is damaged. qcuz_Name is a number below 0x10000
  // cast to a pointer, or a terminated text.
  static const st_ResourceEntry* spso_Find(HINSTANCE h_Module, uint16_t n_Kind, const char16_t* qcuz_Name,
                                           uint32_t* pn_Error);

  // Calls fn with each resource of the kind in the module, in registration
  // order, until it answers false. Answers false when the module has none of
  // the kind (1813).
  static bool sb_EnumNames(HINSTANCE h_Module, uint16_t n_Kind, const std::function<bool(const st_ResourceEntry&)>& fn);
  // Calls fn with the language of each resource of that kind and name in
  // the module, in registration order, until it answers false. Answers
  // false with *pn_Error set (1813, 1814) when there is none.
  static bool sb_EnumLanguages(HINSTANCE h_Module, uint16_t n_Kind, const char16_t* qcuz_Name,
                               const std::function<bool(uint16_t n_Language)>& fn, uint32_t* pn_Error);

  // Called by the compiled tables as their module starts and ends.
  static void sv_RegisterTable(const st_ResourceTable* pso_Table);
  static void sv_UnregisterTable(const st_ResourceTable* pso_Table);
};
