// Shared by the dialog tests that go through an open-file dialog: arms the
// next one, which the button about to be pressed opens. From inside that
// dialog's loop the text is typed into its file name field and OK is
// pressed (or, for sv_CancelFileDialog, Cancel); a dialog still shown then
// (the name was refused) is cancelled, so the test never hangs on it.
// Another dialog armed at the same time (a password asked after the file)
// keeps its turn: the answer waits until a file dialog is the active one.
#pragma once

#include "Platform/Win32/CommonDialog/FileDialog.h"
#include "Platform/Win32/Testing/DialogDriver.h"

#include <QTimer>

#include <optional>
#include <string>

namespace file_dialog_answer
{
// Answers the file dialog once it is active; std::nullopt cancels it.
inline void sv_Answer(std::optional<std::string> o_Typed, int i_Delay)
{
  QTimer::singleShot(i_Delay, [o_Typed] {
    const HWND h_Dialog = GetActiveWindow();
    if (GetDlgItem(h_Dialog, edt1) == nullptr)
    {
      sv_Answer(o_Typed, 10);  // not shown yet, or another dialog first
      return;
    }
    const CT_DialogDriver o_Driver(h_Dialog);
    o_Driver.v_Pump();
    if (o_Typed)
      o_Driver.b_Type(edt1, QString::fromStdString(*o_Typed));
    o_Driver.b_Click(o_Typed ? IDOK : IDCANCEL);
    if (IsWindowVisible(h_Dialog))
      PostMessageW(h_Dialog, WM_COMMAND, IDCANCEL, 0);
    else
      PostMessageW(h_Dialog, WM_NULL, 0, 0);  // wakes the dialog's loop to end
  });
}
}  // namespace file_dialog_answer

inline void sv_AnswerFileDialog(const std::string& o_Typed)
{
  file_dialog_answer::sv_Answer(o_Typed, 0);
}

inline void sv_CancelFileDialog()
{
  file_dialog_answer::sv_Answer(std::nullopt, 0);
}
