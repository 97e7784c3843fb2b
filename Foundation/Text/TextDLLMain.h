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
#include "Platform/Basis/Services/LibraryMain.h"

#include <cstddef>

struct st_StartupHook;

class QLX_TEXT_API CT_TextDLLMain : public CT_LibraryMain<CT_TextDLLMain>
{
public:
  // The start-up hooks in the order they run (exit hooks run backwards).
  static const st_StartupHook* spcso_GetStartupHooks(size_t* pn_Count);

  // The last start-up hook: records the module data.
  static void sv_Attach();
};
extern template class CT_LibraryMain<CT_TextDLLMain>;
