// Pressing a dialog's button as a person does, for tests: through the
// control itself, so that its own state counts. A button that is missing,
// hidden or disabled is not pressed: the test fails there, where a command
// sent straight to the dialog would have "pressed" it anyway.
//
// sb_PressControl(dialog, id): BM_CLICK to the button (which checks an
// automatic check box or radio button and tells the dialog BN_CLICKED);
// false, with a failure added, when the button cannot be pressed.
//
// GUI thread only, with a CT_Win32TestApp alive.
#pragma once

#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"

#include <gtest/gtest.h>

inline bool sb_PressControl(HWND h_Dialog, int i_Id)
{
  const HWND h_Button = GetDlgItem(h_Dialog, i_Id);
  if (h_Button == nullptr || !IsWindowVisible(h_Button) || !IsWindowEnabled(h_Button))
  {
    ADD_FAILURE() << "button " << i_Id << (h_Button == nullptr ? " is missing" : " cannot be pressed");
    return false;
  }
  SendMessageW(h_Button, BM_CLICK, 0, 0);
  return true;
}
