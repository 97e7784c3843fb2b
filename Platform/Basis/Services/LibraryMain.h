// The module data of one shared library of the tree (CT_ModuleData, in
// ModuleData.h) behind static functions of the library's own class: its
// instance (load address), file name, version and build.
//
// A library's class derives from CT_LibraryMain<its class> and gives a
// static sv_Attach, the last hook of its start-up table, which calls
// sv_AttachModule before anything else it does. The library's start-up file
// includes LibraryMainInt.h and instantiates the template once, so every
// caller, in the library or outside it, reaches the library's one copy of
// the data. The data never changes after the start-up: every accessor is
// thread-safe and cheap. Nothing here fails.
#pragma once

#include "Platform/Basis/Core/Export.h"

class CT_CString;
class CT_ModuleData;
class CT_ModuleVersion;

template <class t_Library>
class QLX_EXPORT CT_LibraryMain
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
  // The module's version resource and its product version: the libraries
  // have none, so both are null.
  static const CT_ModuleVersion* spcco_GetVersion() { return nullptr; }
  static const CT_CString* spcco_GetProductVersion() { return nullptr; }

protected:
  // Records the module data from the file that holds t_Library::sv_Attach.
  static void sv_AttachModule();

private:
  // Made on first use and never destroyed: exit hooks still read it while
  // statics are torn down.
  static CT_ModuleData& sro_Module();
};
