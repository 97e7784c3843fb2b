// Module data of the QuelixLingua library: its instance (load address),
// file name, version and build.
//
// The library's start-up (sv_Attach, run from its start-up table while the
// library loads) records the module data, then opens the linguistic
// resource file beside the library and loads the shared automata
// (CT_LinguisticToolsManager::sv_Init). The data never changes afterwards:
// every accessor is thread-safe and cheap. Nothing here fails; a missing
// resource file is reported by the first tool-set load.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"

class CT_CString;
class CT_ModuleVersion;

class QLX_LINGUA_API CT_LinguaDLLMain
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

  // The library's start-up: module data, then the linguistic tools.
  static void sv_Attach();
};
