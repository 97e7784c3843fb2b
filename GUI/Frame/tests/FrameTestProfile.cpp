// The profile for the frame's tests (FrameTestSupport.h), in a unit of its
// own: the registry's header and the window layer's both name the system
// error codes.
#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/Strings/String.h"

#include <string>

void v_FrameTestUseConfigFolder(const char* qccz_Folder)
{
  CT_Registry::sv_SetConfigFolder(qccz_Folder);
}

uint32_t n_FrameTestProfileInt(const char* qccz_Section, const char* qccz_Key, uint32_t n_Default)
{
  return CT_AppProfile::sn_GetProfileInt(qccz_Section, qccz_Key, n_Default);
}

void v_FrameTestWriteProfileInt(const char* qccz_Section, const char* qccz_Key, uint32_t n_Value)
{
  CT_AppProfile::sb_WriteProfileInt(qccz_Section, qccz_Key, n_Value);
}

std::u16string so_FrameTestProfileString(const char* qccz_Section, const char* qccz_Key)
{
  CT_UString o_Value;
  CT_AppProfile::sv_GetProfileString(&o_Value, qccz_Section, qccz_Key, u"<missing>");
  return std::u16string(o_Value.o_GetText());
}
