/*
 * Hands the tests' chosen folder to CT_Registry and returns the store's path as a std::string.
 */
#include "ProfileFolder.h"

#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/Strings/String.h"

void v_UseConfigFolder(const char* qccz_Folder)
{
  CT_Registry::sv_SetConfigFolder(qccz_Folder);
}

std::string o_RegistryStorePath()
{
  CT_CString o;
  CT_Registry::sv_GetStorePath(&o);
  return std::string(o.o_GetText());
}
