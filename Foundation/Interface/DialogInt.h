// Helpers shared by the dialog base's sources (Dialog.h); not for callers.
#pragma once

#include "Platform/Win32/Types.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace dialog_int
{
// The leading decimal number of a text (an optional sign, then digits;
// nothing else before them), and whether the text is exactly "0".
struct st_Number
{
  int64_t i_Value = 0;
  bool b_IsZeroText = false;
};
// At most 15 characters count, so the value always fits.
st_Number so_ParseLeading(std::u16string_view o_Text);

// The first 15 characters of a control's text: all a numeric field reads.
std::u16string so_ControlText(HWND h_Dialog, int i_Id);

// Whether a list box holds exactly this text (case-sensitive, whole).
bool sb_ListHolds(HWND h_Dialog, int i_Id, std::u16string_view o_Text);
// The whole text of a list-box item; empty for a bad index.
std::u16string so_ListText(HWND h_Dialog, int i_Id, unsigned n_Index);
}  // namespace dialog_int
