// Module data of the QuelixDatabase library: its instance (load address),
// file name, version and build.
//
// The library's start-up (sv_Attach, run from its start-up table while the
// library loads) records the module data; the data never changes
// afterwards, so every accessor is thread-safe and cheap. Nothing here fails.
#pragma once

#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/Services/LibraryMain.h"

#define QLX_DATABASE_API QLX_EXPORT

class QLX_DATABASE_API CT_DatabaseDLLMain : public CT_LibraryMain<CT_DatabaseDLLMain>
{
public:
  // The library's start-up: the module data from the loaded file.
  static void sv_Attach();
};
extern template class CT_LibraryMain<CT_DatabaseDLLMain>;
