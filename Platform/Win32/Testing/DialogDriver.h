// Drives a dialog as a person would, for tests: controls found by id, real
// Qt clicks and keys (CT_TestInput) on the offscreen platform, and the
// dialog's loop run after each action (IsDialogMessage first, then
// translation and dispatch), so Tab, Enter, Esc and mnemonics work as in
// a modeless dialog's loop.
//
// GUI thread only, with a CT_Win32TestApp alive. The calls answer false
// when the control (or the item) is not there; nothing is done then.
#pragma once

#include "Platform/Win32/Types.h"
#include "Platform/Win32/Win32Export.h"

#include <QString>
#include <Qt>

#include <string>

class QLX_WIN32_API CT_DialogDriver
{
public:
  explicit CT_DialogDriver(HWND h_Dialog) : m_h_Dialog(h_Dialog) {}

  HWND h_Control(int i_Id) const;
  // A left click in the middle of the control.
  bool b_Click(int i_Id) const;
  // Focuses the control as Tab does (an edit's text all selected, so what
  // is typed replaces it) and types the text.
  bool b_Type(int i_Id, const QString& o_Text) const;
  // Chooses the item with this text (case-blind, whole): a click on it in a
  // list box; in a combo box, the list dropped with F4, the arrows to the
  // item and Enter.
  bool b_Choose(int i_Id, const std::u16string& o_Item) const;
  // A key pressed and released wherever the focus is.
  void v_Key(int i_QtKey, Qt::KeyboardModifiers n_Modifiers = Qt::NoModifier) const;
  // Runs what waits through the dialog's loop.
  void v_Pump() const;

private:
  HWND m_h_Dialog;
};
