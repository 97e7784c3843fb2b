// The settings folder of the tool dialogs' tests (ToolsTestSupport.h).
#include "Platform/Basis/Settings/Registry.h"

#include <string>

void sv_UseSettingsFolder(const std::string& o_Folder)
{
  CT_Registry::sv_SetConfigFolder(o_Folder.c_str());
}
