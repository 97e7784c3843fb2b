/*
 * Gathers the interface library's start and exit functions in one table, which both the static
 * so_Startup object and spcso_GetStartupHooks hand out. The attach hook, last in the table, finds
 * the library's own module handle and passes it to the multi-font control and the bitmap manager.
 */
#include "Foundation/Interface/InterfaceDLLMain.h"

#include "Foundation/Interface/BitmapManager.h"
#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Platform/Basis/Core/Init.h"
#include "Platform/Basis/Services/LibraryMainInt.h"
#include "Platform/Basis/Services/LoadString.h"

#include <iterator>

namespace
{
// The multi-font control's class pool, made at load so that its cost stays
// out of the first control's creation.
void sv_InitPools()
{
  // Called for its side effect alone; the returned pool is not needed here.
  CT_MultiFontControl::spso_GetMemPool();
}

// A null third member means the entry has no exit function.
const st_StartupHook sast_Hooks[] = {
  {"pools", &sv_InitPools, nullptr},
  {"CT_MultiFontLayout", &CT_MultiFontLayout::sv_Init, &CT_MultiFontLayout::sv_Exit},
  {"CT_BitmapManager", &CT_BitmapManager::sv_Init, &CT_BitmapManager::sv_Exit},
  {"CT_InterfaceDLLMain", &CT_InterfaceDLLMain::sv_Attach, nullptr},
};
CT_ModuleStartup so_Startup("QuelixInterface", sast_Hooks);
}  // namespace

const st_StartupHook* CT_InterfaceDLLMain::spcso_GetStartupHooks(size_t* pn_Count)
{
  *pn_Count = std::size(sast_Hooks);
  return sast_Hooks;
}

void CT_InterfaceDLLMain::sv_Attach()
{
  sv_AttachModule();
  // Looked up from the address of a function in this library, so the handle is the library's and
  // not the program's.
  HINSTANCE h_Instance =
    CT_LoadString::sh_GetModuleOfAddress(reinterpret_cast<const void*>(&CT_InterfaceDLLMain::sv_Attach));
  CT_MultiFontControl::sv_Init(h_Instance);
  CT_BitmapManager::sv_SetInstance(h_Instance);
}

template class CT_LibraryMain<CT_InterfaceDLLMain>;
