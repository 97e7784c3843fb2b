// Splits a text into items between separator characters.
//
// Items count from 1; consecutive separators give empty items, and an item
// past the end is empty, so callers read items 1, 2, ... until the first
// empty one. The separator is a code unit: a UTF-16 unit in a CT_UString, a
// byte value in a CT_CString. Each call scans the text from its start
// (linear in the text up to the item). The object keeps no state, so it
// costs nothing as a member and may be shared by threads.
#pragma once

#include "Platform/Basis/Core/Export.h"

class CT_String;

class QLX_BASIS_API CT_StringScanner
{
public:
  // Sets *pco_Out to item n_Item of o_Text (converted to its width; an 8-bit
  // receiver of 8-bit text takes the text's code page).
  void v_Item(CT_String* pco_Out, const CT_String& o_Text, char16_t u_Separator, unsigned n_Item) const;
};
