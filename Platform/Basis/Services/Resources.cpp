/*
 * Finds and lists resources by walking a module's tables through v_Visit, which holds the table
 * lock meanwhile. spso_Find checks the found bytes after that lock is released, and the
 * enumerations collect their matches before calling back. Only spso_Find goes on to the program's
 * tables; the enumerations stay in the module asked for.
 */
#include "Platform/Basis/Services/Resources.h"

#include "Platform/Basis/Services/ModuleTablesInt.h"
#include "Platform/Basis/Services/ResourceFormat.h"

#include <vector>

namespace
{
CT_ModuleTables<st_ResourceTable>& so_Tables()
{
  return CT_ModuleTables<st_ResourceTable>::so_Get();
}

bool b_IsNumber(const char16_t* qcuz_Name)
{
  // Only the pointer's value is compared; a number must never be dereferenced.
  return reinterpret_cast<uintptr_t>(qcuz_Name) < 0x10000;
}

char16_t u_Upper(char16_t u)
{
  return u >= u'a' && u <= u'z' ? static_cast<char16_t>(u - u'a' + u'A') : u;
}

// Stored names are upper-case ASCII; the asked name is compared without case.
bool b_NameMatches(const st_ResourceEntry& ro, const char16_t* qcuz_Name)
{
  // Number 7 matches only an unnamed entry with id 7, while the text "7" matches only an entry
  // named "7".
  if (b_IsNumber(qcuz_Name))
    return ro.qccz_Name == nullptr && ro.n_Id == reinterpret_cast<uintptr_t>(qcuz_Name);
  if (ro.qccz_Name == nullptr)
    return false;
  // The loop ends at the shorter name, so both must then be at their terminator: "MENU" does not
  // match "MENU2".
  const char* qcc = ro.qccz_Name;
  for (; *qcc != '\0' && *qcuz_Name != u'\0'; ++qcc, ++qcuz_Name)
    if (static_cast<char16_t>(static_cast<unsigned char>(*qcc)) != u_Upper(*qcuz_Name))
      return false;
  return *qcc == '\0' && *qcuz_Name == u'\0';
}
}  // namespace

void CT_Resources::sv_RegisterTable(const st_ResourceTable* pso_Table)
{
  so_Tables().v_Register(pso_Table);
}

void CT_Resources::sv_UnregisterTable(const st_ResourceTable* pso_Table)
{
  so_Tables().v_Unregister(pso_Table);
}

const st_ResourceEntry* CT_Resources::spso_Find(HINSTANCE h_Module, uint16_t n_Kind, const char16_t* qcuz_Name,
                                                uint32_t* pn_Error)
{
  // Stays at 1813 until an entry of the kind is seen, then becomes 1814. A null name skips the
  // search and so answers 1813.
  uint32_t n_Error = sn_ResourceKindNotFound;
  const st_ResourceEntry* pso_Found = nullptr;
  const auto fn_Find = [&](const st_ResourceTable& o) {
    for (uint32_t i = 0; i < o.n_Count && pso_Found == nullptr; ++i)
    {
      const st_ResourceEntry& ro = o.pso_Entries[i];
      if (ro.n_Kind != n_Kind)
        continue;
      n_Error = sn_ResourceNameNotFound;
      if (b_NameMatches(ro, qcuz_Name))
        pso_Found = &ro;
    }
    return pso_Found != nullptr;
  };
  if (qcuz_Name != nullptr)
  {
    so_Tables().v_Visit(h_Module, fn_Find);
    // n_Error carries over: a kind seen only in the language module still gives 1814. A null
    // module has already searched the program.
    if (pso_Found == nullptr && h_Module != nullptr && h_Module == CT_LoadString::sh_GetLanguageModule())
      so_Tables().v_Visit(nullptr, fn_Find);
  }
  // The check follows the fallback, so a damaged entry in the language module gives 1812 even if
  // the program holds a good one.
  if (pso_Found != nullptr && n_CheckResource(n_Kind, pso_Found->qcb_Bytes, pso_Found->n_Size) != 0)
  {
    pso_Found = nullptr;
    n_Error = sn_ResourceDataNotFound;
  }
  if (pso_Found == nullptr && pn_Error != nullptr)
    *pn_Error = n_Error;
  return pso_Found;
}

bool CT_Resources::sb_EnumNames(HINSTANCE h_Module, uint16_t n_Kind,
                                const std::function<bool(const st_ResourceEntry&)>& fn)
{
  std::vector<const st_ResourceEntry*> apso_Found;
  so_Tables().v_Visit(h_Module, [&](const st_ResourceTable& o) {
    for (uint32_t i = 0; i < o.n_Count; ++i)
      if (o.pso_Entries[i].n_Kind == n_Kind)
        apso_Found.push_back(&o.pso_Entries[i]);
    // Answering false keeps v_Visit going through the module's remaining tables.
    return false;
  });
  // Called outside the lock: the callback may look resources up itself.
  for (const st_ResourceEntry* pso : apso_Found)
    if (!fn(*pso))
      break;
  // Tells whether there were matches, even when fn stopped early.
  return !apso_Found.empty();
}

bool CT_Resources::sb_EnumLanguages(HINSTANCE h_Module, uint16_t n_Kind, const char16_t* qcuz_Name,
                                    const std::function<bool(uint16_t n_Language)>& fn, uint32_t* pn_Error)
{
  uint32_t n_Error = sn_ResourceKindNotFound;
  // One language per matching entry, so a language registered twice is reported twice.
  std::vector<uint16_t> an_Found;
  if (qcuz_Name != nullptr)
    so_Tables().v_Visit(h_Module, [&](const st_ResourceTable& o) {
      for (uint32_t i = 0; i < o.n_Count; ++i)
      {
        const st_ResourceEntry& ro = o.pso_Entries[i];
        if (ro.n_Kind != n_Kind)
          continue;
        n_Error = sn_ResourceNameNotFound;
        if (b_NameMatches(ro, qcuz_Name))
          an_Found.push_back(ro.n_Language);
      }
      return false;
    });
  if (an_Found.empty() && pn_Error != nullptr)
    *pn_Error = n_Error;
  // Called outside the lock, as sb_EnumNames does.
  for (uint16_t n : an_Found)
    if (!fn(n))
      break;
  return !an_Found.empty();
}
