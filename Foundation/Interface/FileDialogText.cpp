// The file dialog's texts (FileDialogText.h).
#include "Foundation/Interface/FileDialogText.h"

#include <algorithm>
#include <cstdint>

std::u16string CT_FileDialogText::so_FilterBuffer(std::u16string_view o_Filter)
{
  // A NUL ends the text: one inside an item would end it early in the record.
  o_Filter = o_Filter.substr(0, o_Filter.find(u'\0'));
  std::u16string o_Buffer;
  if (!o_Filter.empty())
  {
    // The text names its own separator by its last character, so "Text|*.txt|" becomes "Text",
    // NUL, "*.txt", NUL and the final NUL.
    const char16_t u_Separator = o_Filter.back();
    size_t n_Start = 0;
    while (n_Start < o_Filter.size())
    {
      const size_t n_End = std::min(o_Filter.find(u_Separator, n_Start), o_Filter.size());
      const std::u16string_view o_Item = o_Filter.substr(n_Start, n_End - n_Start);
      // An empty item would write a second NUL in a row, which ends the list for the dialog
      // anyway.
      if (o_Item.empty())
        break;
      o_Buffer.append(o_Item);
      o_Buffer.push_back(u'\0');
      n_Start = n_End + 1;
    }
  }
  // An empty filter yields just this one NUL.
  o_Buffer.push_back(u'\0');
  return o_Buffer;
}

std::u16string CT_FileDialogText::so_FilterExtension(std::u16string_view o_Filter, unsigned n_Index)
{
  if (n_Index == 0)
    return {};
  // Items alternate description and pattern: the pattern of filter n is item 2n.
  size_t n_Start = 0;
  // Skips 2n - 1 items: for filter 2 it passes three and stops at the fourth, its pattern. The
  // 64-bit product keeps a large index from wrapping.
  for (uint64_t n = 1; n < 2 * uint64_t{n_Index}; ++n)
  {
    const size_t n_End = o_Filter.find(u'\0', n_Start);
    // An empty item marks the end of the list, so the index asks for a filter that is not there.
    if (n_End == std::u16string_view::npos || n_End == n_Start)
      return {};
    n_Start = n_End + 1;
  }
  std::u16string_view o_Pattern = o_Filter.substr(std::min(n_Start, o_Filter.size()));
  o_Pattern = o_Pattern.substr(0, std::min(o_Pattern.find(u'\0'), o_Pattern.find(u';')));
  if (o_Pattern.size() < 2)
    return {};
  const std::u16string_view o_Extension = o_Pattern.substr(1);
  if (o_Extension.find_first_of(u"*?") != std::u16string_view::npos)
    return {};
  return std::u16string(o_Extension);
}

std::u16string CT_FileDialogText::so_ResultText(std::u16string_view o_Buffer, size_t n_FileOffset, bool* pb_Multiple)
{
  // For one path the file offset lies inside the first part. With "C:/dir", NUL, "a.txt" the first
  // part has length 6 and the offset is 7, which marks a multiple selection.
  const size_t n_Length = std::min(o_Buffer.find(u'\0'), o_Buffer.size());
  std::u16string o_Text(o_Buffer.substr(0, n_Length));
  *pb_Multiple = n_Length < n_FileOffset;
  if (!*pb_Multiple)
    return o_Text;
  size_t n_Start = n_Length + 1;
  // Ends at the empty name that closes the list, or at the end of the view if that NUL is absent.
  while (n_Start < o_Buffer.size() && o_Buffer[n_Start] != u'\0')
  {
    const size_t n_End = std::min(o_Buffer.find(u'\0', n_Start), o_Buffer.size());
    o_Text += u'\n';
    o_Text.append(o_Buffer.substr(n_Start, n_End - n_Start));
    n_Start = n_End + 1;
  }
  return o_Text;
}

unsigned CT_FileDialogText::sn_FileCount(std::u16string_view o_Result)
{
  if (o_Result.empty())
    return 0;
  // The folder takes the first line, so the line breaks equal the names: a folder with two names
  // has two.
  const auto n_Lines = static_cast<unsigned>(std::count(o_Result.begin(), o_Result.end(), u'\n'));
  return n_Lines == 0 ? 1 : n_Lines;
}

std::u16string CT_FileDialogText::so_FileAt(std::u16string_view o_Result, unsigned n)
{
  const size_t n_FolderEnd = o_Result.find(u'\n');
  if (n_FolderEnd == std::u16string_view::npos)
    return n == 1 ? std::u16string(o_Result) : std::u16string();
  // This check also guards the loop below: with n in range every find succeeds, whereas a miss
  // would wrap npos + 1 to 0.
  if (n == 0 || n > sn_FileCount(o_Result))
    return {};
  size_t n_Start = n_FolderEnd + 1;
  for (unsigned k = 1; k < n; ++k)
    n_Start = o_Result.find(u'\n', n_Start) + 1;
  const size_t n_End = std::min(o_Result.find(u'\n', n_Start), o_Result.size());
  std::u16string o_Path(o_Result.substr(0, n_FolderEnd));
  // A folder that already ends in "/", such as "C:/", gets no second one.
  if (o_Path.empty() || o_Path.back() != u'/')
    o_Path += u'/';
  o_Path.append(o_Result.substr(n_Start, n_End - n_Start));
  return o_Path;
}
