// String tables: the numbered texts of a module (the program, a library or a
// dialog-language module), and CT_LoadString, which reads them.
//
// A module's texts are written in a text file (docs/formats/string-table.md)
// that the build compiles into a C++ source of the module
// (tools/rc-strings, CMake function quelix_string_table). The compiled table
// registers itself with CT_LoadString while the module's static objects are
// constructed (at program start, or at dlopen for a module loaded later) and
// withdraws when they are destroyed (exit or dlclose). A module is named by
// its HINSTANCE: the address its image was mapped at, as the system the
// program was written for names it, so the handle of the module that
// contains some code or data is found by address, and the handle of a module
// opened with dlopen through sh_GetModuleOfHandle. A module may link several
// tables; they are searched in the order they registered.
//
// Look-up: sv_LoadString gives the text of an id, or an empty text when the
// module has no text for it (or no table at all) -- never an error. A null
// module means the program. The dialog-language module in force
// (sv_SetLanguageModule) stands in for the program: a text it lacks is the
// program's own, and so is a resource it lacks (CT_Resources::spso_Find), so
// a module that translates only some texts leaves no text or dialog empty. The "VA" forms load and then format with the
// printf conventions of Format.h into the output string's width.
//
// Cost: a load is a binary search in each of the module's tables plus the
// copy. Thread-safe: tables may register while other threads load; a text
// stays valid while its module is loaded. Nothing sets the sticky error.
#pragma once

#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/Core/ModuleHandle.h"
#include "Platform/Basis/Text/Format.h"

#include <cstdint>

class CT_String;

// The compiled form of one table (written by tools/rc-strings).
struct st_StringTableEntry
{
  uint32_t n_Id;
  uint32_t n_Length;  // UTF-16 units, without the terminator
  const char16_t* qcuz_Text;
};

struct st_StringTable
{
  const st_StringTableEntry* pso_Entries;  // rising ids
  uint32_t n_Count;
  const char* qccz_Source;  // the text file it came from, for diagnostics
};

class QLX_BASIS_API CT_LoadString
{
public:
  // Sets *pco_Out to the text of n_Id in the module (converted to an 8-bit
  // string's code page), or empties it when there is none.
  static void sv_LoadString(CT_String* pco_Out, HINSTANCE h_Module, unsigned n_Id);

  // Loads the text of n_Id and formats the arguments with it.
  template <class... A>
  static void sv_LoadStringVA(CT_String* pco_Out, HINSTANCE h_Module, unsigned n_Id, const A&... args)
  {
    sv_LoadStringVaList(pco_Out, h_Module, n_Id, CT_ArgPack<A...>(args...));
  }
  static void sv_LoadStringVaList(CT_String* pco_Out, HINSTANCE h_Module, unsigned n_Id, CT_ArgList o_Args);

  // The text of n_Id (UTF-16, terminated) and its length, or null. Valid
  // while the module stays loaded.
  static const char16_t* sqcuz_FindString(HINSTANCE h_Module, unsigned n_Id, uint32_t* pn_Length = nullptr);

  // The program itself.
  static HINSTANCE sh_GetProgramModule();
  // The dialog-language module in force (null: none), set by the language
  // switch before it closes the module it replaces. Look-ups in this module
  // that find nothing go on in the program's tables; enumerations do not.
  static void sv_SetLanguageModule(HINSTANCE h_Module);
  static HINSTANCE sh_GetLanguageModule();
  // The module whose image contains the address (code or data); null for an
  // address no module holds.
  static HINSTANCE sh_GetModuleOfAddress(const void* pv_Address);
  // The module of a handle dlopen returned; null for null.
  static HINSTANCE sh_GetModuleOfHandle(void* pv_DlHandle);

  // Called by the compiled tables as their module starts and ends.
  static void sv_RegisterTable(const st_StringTable* pso_Table);
  static void sv_UnregisterTable(const st_StringTable* pso_Table);
};
