// Real message boxes for a person at the screen: the hook the layer's
// start-up gives the message-box service (Platform/Basis/Services/
// MessageBox.h) when the program runs on a desktop. Headless runs never get
// it, so they keep the service's scripted answers.
//
// The box is a Qt dialog with the buttons, icon, default button and caption
// of the MB_* type (a null caption reads "Error"); it answers the ID* of the
// button chosen, IDCANCEL (or the only button) when it is closed otherwise.
// While it is open the GUI loop keeps running (posted messages, timers and
// sockets are served) and the owner window is disabled; the owner is
// enabled and made the active window again as the box ends, before the box
// hides, so the keyboard goes straight back to it (also with no window
// manager). Called from another
// thread than the GUI thread it answers 0: no box can be shown there.
#pragma once

#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Win32/Win32Export.h"

class QLX_WIN32_API CT_QtMessageBoxHook : public CT_MessageBoxHook
{
public:
  int vi_Show(const void* pv_Owner, const std::u16string& o_Text, const std::u16string& o_Caption,
              uint32_t n_Type) override;
  void vv_Beep(uint32_t n_Type) override;
};
