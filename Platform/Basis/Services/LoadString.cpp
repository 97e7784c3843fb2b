/*
 * Finds numbered texts in the tables that modules register, and works out the handles that name
 * those modules. Loading and formatting both go through sqcuz_FindString, which visits a module's
 * tables and searches each by id. When the language module lacks a text, the search goes on in the
 * program's tables. Handles are image base addresses obtained from dladdr, so the different ways
 * of naming one module give equal values.
 */
#include "Platform/Basis/Services/LoadString.h"

#include "Platform/Basis/Services/ModuleTablesInt.h"
#include "Platform/Basis/Strings/String.h"

#include <algorithm>
#include <atomic>
#include <dlfcn.h>
#include <link.h>
#include <sys/auxv.h>

namespace
{
CT_ModuleTables<st_StringTable>& so_Tables()
{
  return CT_ModuleTables<st_StringTable>::so_Get();
}

// Needs entries sorted by rising id. lower_bound stops at the first id not below n_Id: with ids
// 10, 20, 30, asking for 20 finds it, 25 stops at 30 and fails the equality test, and 40 reaches
// the end, which must not be dereferenced.
const st_StringTableEntry* pso_Find(const st_StringTable* pso_Table, unsigned n_Id)
{
  const st_StringTableEntry* pso_End = pso_Table->pso_Entries + pso_Table->n_Count;
  const st_StringTableEntry* pso_Entry = std::lower_bound(
    pso_Table->pso_Entries, pso_End, n_Id, [](const st_StringTableEntry& o, unsigned n) { return o.n_Id < n; });
  return pso_Entry != pso_End && pso_Entry->n_Id == n_Id ? pso_Entry : nullptr;
}

std::atomic<HINSTANCE> sh_LanguageModule{nullptr};
}  // namespace

void CT_LoadString::sv_SetLanguageModule(HINSTANCE h_Module)
{
  sh_LanguageModule.store(h_Module);
}

HINSTANCE CT_LoadString::sh_GetLanguageModule()
{
  return sh_LanguageModule.load();
}

HINSTANCE CT_LoadString::sh_GetModuleOfAddress(const void* pv_Address)
{
  Dl_info o_Info{};
  if (pv_Address == nullptr || dladdr(pv_Address, &o_Info) == 0)
    return nullptr;
  return static_cast<HINSTANCE>(o_Info.dli_fbase);
}

// AT_PHDR describes the executable even when this code runs in a shared library, where an address
// of its own would name the library instead. The result is worked out once and kept.
HINSTANCE CT_LoadString::sh_GetProgramModule()
{
  // The program's own program headers lie in its first mapped page.
  static const HINSTANCE sh_Program = sh_GetModuleOfAddress(reinterpret_cast<const void*>(getauxval(AT_PHDR)));
  return sh_Program;
}

HINSTANCE CT_LoadString::sh_GetModuleOfHandle(void* pv_DlHandle)
{
  link_map* pso_Map = nullptr;
  if (pv_DlHandle == nullptr || dlinfo(pv_DlHandle, RTLD_DI_LINKMAP, &pso_Map) != 0 || pso_Map == nullptr)
    return nullptr;
  // The dynamic section lies inside the module's image.
  return sh_GetModuleOfAddress(pso_Map->l_ld);
}

void CT_LoadString::sv_RegisterTable(const st_StringTable* pso_Table)
{
  so_Tables().v_Register(pso_Table);
}

void CT_LoadString::sv_UnregisterTable(const st_StringTable* pso_Table)
{
  so_Tables().v_Unregister(pso_Table);
}

const char16_t* CT_LoadString::sqcuz_FindString(HINSTANCE h_Module, unsigned n_Id, uint32_t* pn_Length)
{
  const st_StringTableEntry* pso_Found = nullptr;
  // A true result has to end the visit, or a later table would overwrite pso_Found.
  const auto fn_Find = [&](const st_StringTable& o) { return (pso_Found = pso_Find(&o, n_Id)) != nullptr; };
  so_Tables().v_Visit(h_Module, fn_Find);
  // The null test matters when no language module is set: null would then equal it, and the
  // program's tables would be searched twice.
  if (pso_Found == nullptr && h_Module != nullptr && h_Module == sh_GetLanguageModule())
    so_Tables().v_Visit(nullptr, fn_Find);
  if (pso_Found == nullptr)
    return nullptr;
  // Written only on success; a failed search leaves the caller's value as it was.
  if (pn_Length != nullptr)
    *pn_Length = pso_Found->n_Length;
  return pso_Found->qcuz_Text;
}

void CT_LoadString::sv_LoadString(CT_String* pco_Out, HINSTANCE h_Module, unsigned n_Id)
{
  if (pco_Out == nullptr)
    return;
  uint32_t n_Length = 0;
  const char16_t* qcuz_Text = sqcuz_FindString(h_Module, n_Id, &n_Length);
  if (qcuz_Text == nullptr)
    pco_Out->vv_Clear();
  else
    pco_Out->v_Set(qcuz_Text, n_Length);
}

void CT_LoadString::sv_LoadStringVaList(CT_String* pco_Out, HINSTANCE h_Module, unsigned n_Id, CT_ArgList o_Args)
{
  if (pco_Out == nullptr)
    return;
  // No length is asked for, as formatting relies on the terminator. The text may come from the
  // language module or the program, so both versions must suit the same arguments.
  const char16_t* qcuz_Text = sqcuz_FindString(h_Module, n_Id);
  if (qcuz_Text == nullptr)
    pco_Out->vv_Clear();
  else
    pco_Out->vv_FormatArgs(qcuz_Text, o_Args);
}
