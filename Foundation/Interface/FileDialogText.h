// CT_FileDialogText: the texts the Open and Save dialogs (CommonDlgFilename.h)
// exchange with the file dialog, read and written apart from any window, so
// they can be tested and fuzzed on their own. The buffer and the filter come
// back from the dialog, so nothing here trusts a length or an offset: every
// read stays inside the view it was given.
//
// Filter lists: the program writes "desc|pat|desc|pat|" (the last character
// is the separator); the dialog's record wants each item NUL-ended and one
// more NUL at the end ("desc\0pat\0...\0\0"); items stop at the first empty one,
// and the program's text at a NUL.
//
// Results: the dialog's buffer holds one path up to its first NUL, or, when
// that first part ends before the file offset the dialog gave (a multiple
// selection), the folder, NUL, the names each NUL-ended and one more NUL. The
// program keeps a result as text: the path, or the folder and the names each
// on its own line ("\n").
#pragma once

#include "Foundation/Interface/InterfaceDLLMain.h"

#include <cstddef>
#include <string>
#include <string_view>

class QLX_INTERFACE_API CT_FileDialogText
{
public:
  // The program's filter list in the record's form.
  static std::u16string so_FilterBuffer(std::u16string_view o_Filter);
  // The extension filter n (from 1) of a record-form list gives a name typed
  // without one: its first pattern from the second character up to the
  // first ";" ("*.rtf;*.doc" gives ".rtf"); empty when that part holds a
  // wildcard ("*.*"), is shorter than two characters, or there is no such
  // filter.
  static std::u16string so_FilterExtension(std::u16string_view o_Filter, unsigned n_Index);
  // The buffer as a result text; *pb_Multiple tells whether it was a
  // multiple selection (false: the one path, to be completed by the caller).
  static std::u16string so_ResultText(std::u16string_view o_Buffer, size_t n_FileOffset, bool* pb_Multiple);
  // 0 for an empty result, 1 for one path, else the number of names.
  static unsigned sn_FileCount(std::u16string_view o_Result);
  // The full path of file n (from 1): the path itself, or the folder and
  // the name joined with "/"; empty when there is no such file.
  static std::u16string so_FileAt(std::u16string_view o_Result, unsigned n);
};
