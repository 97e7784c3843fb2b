// The open and save dialogs' texts from arbitrary input: a filter list in
// the program's form and a buffer as the file dialog fills it. Input: two
// bytes of filter index, two of file offset, then UTF-16 units (little
// endian); a U+FFFF unit divides the filter text from the buffer.
#include "FuzzSupport.h"

#include "Foundation/Interface/FileDialogText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace
{
// No character of a file name's extension may be a wildcard, a separator
// of patterns or the end of the item.
void sv_CheckExtension(std::u16string_view o)
{
  sv_Check(o.find_first_of(std::u16string_view(u"*?;\0", 4)) == std::u16string_view::npos);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  if (n_Size < 4)
    return 0;
  const unsigned n_Index = pb_Data[0] | (pb_Data[1] << 8);
  const size_t n_FileOffset = pb_Data[2] | (pb_Data[3] << 8);
  std::u16string o_Units;
  for (size_t n = 4; n + 1 < n_Size; n += 2)
    o_Units.push_back(static_cast<char16_t>(pb_Data[n] | (pb_Data[n + 1] << 8)));
  const size_t n_Split = std::min(o_Units.find(u'\xFFFF'), o_Units.size());
  const std::u16string_view o_Filter = std::u16string_view(o_Units).substr(0, n_Split);
  const std::u16string_view o_Buffer = std::u16string_view(o_Units).substr(std::min(n_Split + 1, o_Units.size()));

  // The record's form: NUL-ended items, none empty, one more NUL.
  const std::u16string o_Record = CT_FileDialogText::so_FilterBuffer(o_Filter);
  sv_Check(!o_Record.empty() && o_Record.back() == u'\0');
  sv_Check(o_Record.size() == 1 ||
           (o_Record.size() >= 3 && o_Record.find(std::u16string_view(u"\0\0", 2)) == o_Record.size() - 2));
  sv_CheckExtension(CT_FileDialogText::so_FilterExtension(o_Record, n_Index));
  // A list from elsewhere, not ended as the record's form.
  sv_CheckExtension(CT_FileDialogText::so_FilterExtension(o_Buffer, n_Index));

  bool b_Multiple = false;
  const std::u16string o_Result = CT_FileDialogText::so_ResultText(o_Buffer, n_FileOffset, &b_Multiple);
  sv_Check(o_Result.find(u'\0') == std::u16string::npos);
  const unsigned n_Count = CT_FileDialogText::sn_FileCount(o_Result);
  sv_Check(n_Count <= o_Buffer.size() + 1);
  for (unsigned n = 0; n <= std::min(n_Count + 1, 64u); ++n)
  {
    const std::u16string o_Path = CT_FileDialogText::so_FileAt(o_Result, n);
    sv_Check(o_Path.size() <= o_Result.size() + 1);
    if (n == 0 || n > n_Count)
      sv_Check(o_Path.empty());
  }
  return 0;
}
