// Module data of the QuelixText library: its instance (load address), file
// name, version and build, and the table of its start-up hooks.
//
// While the library loads, its start-up table runs in this order: the
// control-word dictionary, the type records' prototypes with the tables of
// the formatting side effects, special characters and marker words, the
// class pools, and last the module data (sv_Attach). Unloading runs the exit hooks in
// the reverse order, so the developer outputs close last. The data never
// changes afterwards: every accessor is thread-safe and cheap. Nothing here
// fails.
#pragma once

#include "Foundation/Text/TextExport.h"

#include <cstddef>

class CT_CString;
class CT_ModuleVersion;
struct st_StartupHook;

class QLX_TEXT_API CT_TextDLLMain
{
public:
  // The module's load address; null before the library has started.
  static const void* sh_GetInstance();
  static void sv_SetInstance(const void* h_Instance);

  // Full path of the loaded library file; empty when it cannot be found.
  static const CT_CString* spcco_GetModuleName();
  static const char* sqccz_GetModuleName();
  // Stores the path and sets the version to 2 and the build to 78.
  static void sv_SetModuleName(const char* qccz_Path);
  // 2 and 78 once the module name has been set, 0 before.
  static unsigned sn_GetVersion();
  static unsigned sn_GetBuild();
  // The module's version resource and its product version: the library has
  // none, so both are null.
  static const CT_ModuleVersion* spcco_GetVersion() { return nullptr; }
  static const CT_CString* spcco_GetProductVersion() { return nullptr; }

  // The start-up hooks in the order they run (exit hooks run backwards).
  static const st_StartupHook* spcso_GetStartupHooks(size_t* pn_Count);

  // The last start-up hook: records the module data.
  static void sv_Attach();
};
