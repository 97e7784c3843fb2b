/*
 * Finds an address's module through dladdr, and stores its path, version and build before the
 * instance, all through the two setters here.
 */
#include "Platform/Basis/Services/ModuleData.h"

#include <dlfcn.h>

void CT_ModuleData::v_Attach(const void* pv_CodeAddress)
{
  Dl_info so_Info{};
  const bool b_Found = dladdr(pv_CodeAddress, &so_Info) != 0;
  v_SetName(b_Found && so_Info.dli_fname ? so_Info.dli_fname : "");
  v_SetInstance(b_Found ? so_Info.dli_fbase : nullptr);
}

void CT_ModuleData::v_SetName(const char* qccz_Path)
{
  m_o_Name = qccz_Path ? qccz_Path : "";
  m_n_Version.store(2);
  m_n_Build.store(78);
}
