#include "Foundation/Database/DatabaseDLLMain.h"

#include "Platform/Basis/Core/Module.h"

const char* CT_DatabaseDLLMain::sqccz_GetModuleName()
{
  static const CT_ModulePath so_Path(reinterpret_cast<const void*>(&CT_DatabaseDLLMain::sqccz_GetModuleName));
  return so_Path.qccz_Get();
}
