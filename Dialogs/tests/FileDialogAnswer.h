// Shared by the dialog tests that go through an open-file dialog: arms the
// next one, which the button about to be pressed opens. From inside that
// dialog's loop the text is typed into its file name field and OK is
// pressed; a dialog still shown then (the name was refused) is cancelled,
// so the test never hangs on it.
#pragma once

#include "Platform/Win32/CommonDialog/FileDialog.h"
#include "Platform/Win32/Testing/DialogDriver.h"

#include <QTimer>

#include <string>

inline void sv_AnswerFileDialog(const std::string& o_Typed)
{
  QTimer::singleShot(0, [o_Typed] {
    const HWND h_Dialog = GetActiveWindow();
    const CT_DialogDriver o_Driver(h_Dialog);
    o_Driver.v_Pump();
    o_Driver.b_Type(edt1, QString::fromStdString(o_Typed));
    o_Driver.b_Click(IDOK);
    if (IsWindowVisible(h_Dialog))
      PostMessageW(h_Dialog, WM_COMMAND, IDCANCEL, 0);
    else
      PostMessageW(h_Dialog, WM_NULL, 0, 0);  // wakes the dialog's loop to end
  });
}
