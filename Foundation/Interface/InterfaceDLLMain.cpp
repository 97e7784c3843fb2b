#include "Foundation/Interface/InterfaceDLLMain.h"

#include "Platform/Basis/Core/Module.h"

const char* CT_InterfaceDLLMain::sqccz_GetModuleName()
{
  static const CT_ModulePath so_Path(reinterpret_cast<const void*>(&CT_InterfaceDLLMain::sqccz_GetModuleName));
  return so_Path.qccz_Get();
}
