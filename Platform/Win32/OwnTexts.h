// The window layer's own texts: the buttons of a property sheet, the
// buttons, labels and titles of the file dialog, and the help boxes.
//
// Each is the text of its id in the module the dialog's resources come from
// (the property sheet header's or the file request's hInstance: the
// dialog-language module in use gives it in that language, the program's
// tables stand in for a text it lacks), else the layer's own English table
// (Win32Strings.str). Never empty. Thread-safe as the string tables are.
#pragma once

#include "Platform/Basis/Core/ModuleHandle.h"

#include <string>

namespace qlx_win32
{
enum et_OwnText : unsigned
{
  es_TextSheetOk = 6200,
  es_TextSheetCancel = 6201,
  es_TextSheetApply = 6202,
  es_TextSheetHelp = 6203,
  es_TextFileOpen = 6204,
  es_TextFileSave = 6205,
  es_TextFileCancel = 6206,
  es_TextFileHelp = 6207,
  es_TextFileOpenTitle = 6208,
  es_TextFileSaveTitle = 6209,
  es_TextFileLookIn = 6210,
  es_TextFileName = 6211,
  es_TextFileType = 6212,
  es_TextFileReadOnly = 6213,
  es_TextHelpNotInstalled = 6214,
  es_TextHelpNoViewer = 6215,
  es_TextHelpViewerFailed = 6216,
  es_TextHelpCaption = 6217,
};

std::u16string o_OwnText(HINSTANCE h_Module, et_OwnText e_Id);
}  // namespace qlx_win32
