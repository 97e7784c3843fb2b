// The profile for the layout's tests (LayoutTestSupport.h).
#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/Strings/String.h"

#include <string>
#include <string_view>

// Wraps the registry's config folder and the profile's strings in plain standard types for the
// layout's tests.
void v_TestUseConfigFolder(const char* qccz_Folder)
{
  CT_Registry::sv_SetConfigFolder(qccz_Folder);
}

std::u16string so_TestProfileString(const char* qccz_Section, const char* qccz_Key)
{
  CT_UString o_Value;
  // A key that is absent reads as "<missing>", so a test can tell it from a key stored with an
  // empty text.
  CT_AppProfile::sv_GetProfileString(&o_Value, qccz_Section, qccz_Key, u"<missing>");
  return std::u16string(o_Value.o_GetText());
}

void v_TestWriteProfileString(const char* qccz_Section, const char* qccz_Key, std::u16string_view o_Value)
{
  const CT_UString o_Text(o_Value);
  CT_AppProfile::sb_WriteProfileString(qccz_Section, qccz_Key, &o_Text);
}
