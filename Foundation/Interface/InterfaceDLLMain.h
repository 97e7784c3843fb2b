// Module data of the QuelixInterface library: its instance (load address),
// file name, version 2 and build 78, and the table of its start-up hooks.
//
// While the library loads, its start-up table runs in this order: the class
// pool of the multi-font control, the multi-font layout's drawing brushes,
// the bitmap manager (with room for 256 bitmaps), and last the module data
// (sv_Attach), which also hands the library's instance to the multi-font
// control (its hand cursors) and to the bitmap manager (the module its
// pictures load from). The type records and prototype objects are plain
// constants of their own files and need no order. Unloading runs the exit
// hooks backwards: the bitmap manager deletes every cached bitmap, then the
// brushes go. The library's window classes are registered lazily by the
// first object that makes such a window, in the instance that object was
// given. The data never changes afterwards: every accessor is thread-safe
// and cheap. Nothing here fails.
#pragma once

#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/Services/LibraryMain.h"

#include <cstddef>

#define QLX_INTERFACE_API QLX_EXPORT

struct st_StartupHook;

class QLX_INTERFACE_API CT_InterfaceDLLMain : public CT_LibraryMain<CT_InterfaceDLLMain>
{
public:
  // The start-up hooks in the order they run (exit hooks run backwards).
  static const st_StartupHook* spcso_GetStartupHooks(size_t* pn_Count);

  // The last start-up hook: records the module data and hands the instance on.
  static void sv_Attach();
};
extern template class CT_LibraryMain<CT_InterfaceDLLMain>;
