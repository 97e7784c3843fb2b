#include "Foundation/Text/TextDLLMain.h"

#include "Platform/Basis/Core/Module.h"

const char* CT_TextDLLMain::sqccz_GetModuleName()
{
  static const CT_ModulePath so_Path(reinterpret_cast<const void*>(&CT_TextDLLMain::sqccz_GetModuleName));
  return so_Path.qccz_Get();
}
