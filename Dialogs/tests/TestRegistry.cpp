// The registry store of the dialogs' tests (TestRegistry.h).
#include "Dialogs/tests/TestRegistry.h"

#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/Strings/String.h"

namespace
{
// The user locale found by sv_UseTestRegistry, held until sv_LeaveTestRegistry puts it back. There
// is one slot, so the two calls must alternate: a second start would save 0x0409 over it.
unsigned sn_Locale = 0;
}  // namespace

void sv_UseTestRegistry(const std::string& o_Folder)
{
  CT_Registry::sv_SetConfigFolder(o_Folder.c_str());
  // Has to be read before the next line replaces it.
  sn_Locale = CT_LocaleInfo::sn_GetUserDefaultLCID();
  CT_LocaleInfo::sb_SetUserDefaultLCID(0x0409);
}

void sv_LeaveTestRegistry()
{
  CT_LocaleInfo::sb_SetUserDefaultLCID(sn_Locale);
  CT_Registry::sv_SetConfigFolder("");
}

bool sb_WriteTestProfileString(const char* qccz_Section, const char* qccz_Key, const std::u16string& o_Value)
{
  const CT_UString o(o_Value);
  return CT_AppProfile::sb_WriteProfileString(qccz_Section, qccz_Key, &o);
}
