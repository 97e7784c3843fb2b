// The application's profile in the registry store, apart from the window
// layer's headers (the store's error constants have types of their own).
#pragma once

#include "Platform/Basis/Strings/String.h"

#include <cstdint>

namespace qlx_mfc
{
void v_SetRegistryKey(const char* qccz_Company, const char* qccz_Application);
uint32_t n_GetProfileInt(const char* qccz_Section, const char* qccz_Entry, uint32_t n_Default);
bool b_WriteProfileInt(const char* qccz_Section, const char* qccz_Entry, uint32_t n_Value);
void v_GetProfileString(CT_UString* pco_Out, const char* qccz_Section, const char* qccz_Entry,
                        const char16_t* qcuz_Default);
// A null value deletes the entry, a null entry the section.
bool b_WriteProfileString(const char* qccz_Section, const char* qccz_Entry, const char16_t* qcuz_Value);
}  // namespace qlx_mfc
