// The registry's store folder for the automation tests, set apart from the
// window layer's headers, whose error codes the registry's header also
// declares.
#include "Platform/Basis/Settings/Registry.h"

#include <string>

void sv_UseOLESettingsFolder(const std::string& o_Folder)
{
  CT_Registry::sv_SetConfigFolder(o_Folder.c_str());
}
