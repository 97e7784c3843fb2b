// Module data of the QuelixInterface library: its file name, version and build.
//
// The data is recorded once when the library is loaded and never changes;
// every accessor is thread-safe and cheap.
#pragma once

#include "Platform/Basis/Core/Export.h"

#define QLX_INTERFACE_API QLX_EXPORT

class QLX_INTERFACE_API CT_InterfaceDLLMain
{
public:
  // Full path of the loaded library file; empty when it cannot be found.
  static const char* sqccz_GetModuleName();
  static unsigned sn_GetVersion() { return 2; }
  static unsigned sn_GetBuild() { return 78; }
};
