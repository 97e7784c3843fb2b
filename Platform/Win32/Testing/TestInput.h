// Real input for window tests: Qt key, mouse, wheel and input-method events
// sent through the application to the widgets of windows, as a person's
// would arrive, so the layer turns them into messages by its own rules.
//
// Keys go to the widget of the focus window (else the active window); the
// layer routes them by its focus whatever widget Qt delivers to. Mouse
// positions are client coordinates of the window named (outside the client
// area: its bars and frame); the event reaches that window's widget, as
// Qt's implicit grab would deliver it. Nothing here pumps or moves the
// clock: presses made one after the other happen at the same moment until
// the test advances the harness's clock, and the messages come when the
// test pumps (CT_Win32TestApp::sv_PumpUntilIdle).
//
// GUI thread only, with a CT_Win32TestApp alive.
#pragma once

#include "Platform/Win32/Types.h"
#include "Platform/Win32/Win32Export.h"

#include <QString>
#include <Qt>

class QLX_WIN32_API CT_TestInput
{
public:
  // A key pressed and released. Without o_Text the key types what it types
  // on a plain keyboard (letters, digits, space, Tab, Return, Escape,
  // Backspace; a control character with Ctrl; nothing for the others).
  static void sv_Key(int i_QtKey, Qt::KeyboardModifiers n_Modifiers = Qt::NoModifier,
                     const QString& o_Text = QString());
  static void sv_KeyDown(int i_QtKey, Qt::KeyboardModifiers n_Modifiers = Qt::NoModifier,
                         const QString& o_Text = QString());
  static void sv_KeyUp(int i_QtKey, Qt::KeyboardModifiers n_Modifiers = Qt::NoModifier);
  // Text in any script, committed as an input method commits it.
  static void sv_Type(const QString& o_Text);

  static void sv_MouseMove(HWND h_Window, int x, int y, Qt::MouseButtons n_Held = Qt::NoButton,
                           Qt::KeyboardModifiers n_Modifiers = Qt::NoModifier);
  static void sv_MouseDown(HWND h_Window, int x, int y, Qt::MouseButton e_Button = Qt::LeftButton,
                           Qt::KeyboardModifiers n_Modifiers = Qt::NoModifier);
  static void sv_MouseUp(HWND h_Window, int x, int y, Qt::MouseButton e_Button = Qt::LeftButton,
                         Qt::KeyboardModifiers n_Modifiers = Qt::NoModifier);
  static void sv_Click(HWND h_Window, int x, int y, Qt::MouseButton e_Button = Qt::LeftButton,
                       Qt::KeyboardModifiers n_Modifiers = Qt::NoModifier);
  // A click in the middle of the control with this id.
  static void sv_ClickControl(HWND h_Parent, int i_Id, Qt::MouseButton e_Button = Qt::LeftButton);
  // Two clicks as Qt reports them: press, release, double-click press,
  // release.
  static void sv_DoubleClick(HWND h_Window, int x, int y);
  // Press at one point, moves in i_Steps steps, release at the other.
  static void sv_Drag(HWND h_Window, POINT so_From, POINT so_To, int i_Steps = 4,
                      Qt::KeyboardModifiers n_Modifiers = Qt::NoModifier);
  // Notches of the wheel: positive away from the user (up), negative
  // towards (down).
  static void sv_Wheel(HWND h_Window, int x, int y, int i_Notches, Qt::KeyboardModifiers n_Modifiers = Qt::NoModifier);
};
