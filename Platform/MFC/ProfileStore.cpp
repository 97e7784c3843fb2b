// Forwards the application's profile calls to CT_AppProfile.
#include "Platform/MFC/ProfileStore.h"

#include "Platform/Basis/Settings/Registry.h"

namespace qlx_mfc
{
// Passes calls straight on to the static functions of CT_AppProfile, so callers need not include
// the registry header. Only b_WriteProfileString does more: it wraps the text in a CT_UString.
void v_SetRegistryKey(const char* qccz_Company, const char* qccz_Application)
{
  CT_AppProfile::sv_SetRegistryKey(qccz_Company, qccz_Application);
}

uint32_t n_GetProfileInt(const char* qccz_Section, const char* qccz_Entry, uint32_t n_Default)
{
  return CT_AppProfile::sn_GetProfileInt(qccz_Section, qccz_Entry, n_Default);
}

bool b_WriteProfileInt(const char* qccz_Section, const char* qccz_Entry, uint32_t n_Value)
{
  return CT_AppProfile::sb_WriteProfileInt(qccz_Section, qccz_Entry, n_Value);
}

void v_GetProfileString(CT_UString* pco_Out, const char* qccz_Section, const char* qccz_Entry,
                        const char16_t* qcuz_Default)
{
  CT_AppProfile::sv_GetProfileString(pco_Out, qccz_Section, qccz_Entry, qcuz_Default);
}

bool b_WriteProfileString(const char* qccz_Section, const char* qccz_Entry, const char16_t* qcuz_Value)
{
  // Null must stay null, since it asks for deletion; wrapped in a CT_UString it would arrive as a
  // non-null pointer, like a text to store.
  if (qcuz_Value == nullptr)
    return CT_AppProfile::sb_WriteProfileString(qccz_Section, qccz_Entry, nullptr);
  const CT_UString o(qcuz_Value);
  return CT_AppProfile::sb_WriteProfileString(qccz_Section, qccz_Entry, &o);
}
}  // namespace qlx_mfc
