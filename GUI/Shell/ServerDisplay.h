// CT_LV_ServerDisplay: what the command server shows in the main window
// besides the match controller's panes.
//
// The main window layout supplies it. The command server resets the panes
// when a unit is closed, greys or enables the target-language menu item,
// and asks whether the program's window is the active application (an
// exact match is then answered -3 instead of -4). Without a display (batch
// use, tests) nothing is shown and the program counts as not active.
//
// None of the calls fails or sets an error. One thread (the GUI thread).
#pragma once

#include "GUI/Shell/MatchDisplay.h"

class CT_LV_ServerDisplay : public CT_LV_MatchDisplay
{
public:
  // The main menu item that opens the target-language choice.
  static constexpr unsigned sn_MenuTargetLanguage = 2067;

  // Source, TM and term panes emptied, the info pane laid out for the
  // system fields, the match buttons without hits, status fields 1 and 3
  // emptied.
  virtual void vv_ClearPanes(unsigned n_SystemFields) = 0;
  // Enables or greys a main menu item.
  virtual void vv_EnableMenuItem(unsigned n_Item, bool b_Enable) = 0;
  // True while the program's window is the active application.
  virtual bool vb_IsActiveApplication() const = 0;
};
