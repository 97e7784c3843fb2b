// A sample dialog for window tests and pictures: a label and an edit, a
// check box, a drop-down list, two radio groups, a list box, a multi-line
// edit, and OK (the
// default), Cancel and Help, in an 8-point DejaVu Sans template of
// 200 x 130 dialog units. CT_SampleDialog::so_Grab draws any top-level
// window as the screen shows it, frame included.
#pragma once

#include "Platform/Win32/Dialog/Dialog.h"
#include "Platform/Win32/Win32Export.h"

#include <QImage>

class QLX_WIN32_API CT_SampleDialog
{
public:
  enum : WORD
  {
    kn_Label = 50,
    kn_Name = 10,
    kn_Verbose = 11,
    kn_Left = 20,
    kn_Right = 21,
    kn_Top = 30,
    kn_Bottom = 31,
    kn_List = 40,
    kn_Notes = 41,
    kn_Kind = 60,
  };
  static const DLGTEMPLATE& sro_Template();
  // Puts the sample items into the list box and the drop-down list (its
  // dialog procedure calls it at WM_INITDIALOG).
  static void sv_Fill(HWND h_Dialog);
  static QImage so_Grab(HWND h_Window);
};
