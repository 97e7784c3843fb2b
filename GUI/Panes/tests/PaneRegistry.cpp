// The registry store's folder for the panes' tests (PaneTestSupport.h).
#include "Platform/Basis/Settings/Registry.h"

void sv_SetPaneRegistryFolder(const char* qccz_Folder)
{
  CT_Registry::sv_SetConfigFolder(qccz_Folder);
}
