// The text a multi-font layout shows, as a test compares it: every field's
// text in field order, joined with nothing between.
#pragma once

#include "Foundation/Interface/MultiFont/LayoutModel.h"
#include "Platform/Basis/Strings/String.h"

#include <string>

inline std::u16string so_ShownText(const CT_MultiFontLayout& ro)
{
  std::u16string o_All;
  for (unsigned n = 1; n <= ro.n_GetFieldsUsed(); ++n)
  {
    CT_UString o_Text;
    ro.v_GetText(&o_Text, ro.pv_GetField(n));
    o_All += o_Text.o_GetText();
  }
  return o_All;
}
