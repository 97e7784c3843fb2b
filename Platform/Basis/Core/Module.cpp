#include "Platform/Basis/Core/Module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

CT_ModulePath::CT_ModulePath(const void* pv_CodeAddress)
{
  Dl_info o_Info{};
  if (dladdr(pv_CodeAddress, &o_Info) == 0 || o_Info.dli_fname == nullptr)
    return;
  // The loader reports the name the module was opened under; make it absolute.
  char acz_Resolved[PATH_MAX];
  m_Path = realpath(o_Info.dli_fname, acz_Resolved) != nullptr ? acz_Resolved : o_Info.dli_fname;
}
