// The registry store of the main window's tests (FrameCommandsTestSupport.h).
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Settings/Registry.h"

#include <string>

void sv_UseFrameTestRegistry(const std::string& o_Folder)
{
  CT_Registry::sv_SetConfigFolder(o_Folder.c_str());
  if (!o_Folder.empty())
    CT_LocaleInfo::sb_SetUserDefaultLCID(0x0409);
}
