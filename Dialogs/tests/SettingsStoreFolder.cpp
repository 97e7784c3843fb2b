// The registry's store folder for the dialog tests, set apart from the window
// layer's headers, whose error codes the registry's header also declares.
#include "Platform/Basis/Settings/Registry.h"

#include <string>

void sv_SetSettingsStoreFolder(const std::string& o_Folder)
{
  CT_Registry::sv_SetConfigFolder(o_Folder.c_str());
}
