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
#include "Platform/Basis/Services/LibraryMain.h"

class QLX_LINGUA_API CT_LinguaDLLMain : public CT_LibraryMain<CT_LinguaDLLMain>
{
public:
  // The library's start-up: module data, then the linguistic tools.
  static void sv_Attach();
};
extern template class CT_LibraryMain<CT_LinguaDLLMain>;
