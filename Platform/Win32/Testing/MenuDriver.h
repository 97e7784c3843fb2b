// Drives menus as a person would, for tests: real Qt mouse events on the
// open pop-up menu and on a window's menu bar, under the offscreen
// platform. Keys (F10, Alt+letter, arrows, Esc, Enter) go through
// CT_TestInput, which sends them to the open pop-up while one is open.
//
// Items are named by their text as shown, compared without case and
// without the "&" marks and the shortcut text after "\t". The calls answer
// false when there is no such item (or no menu open); nothing is done
// then. Nothing here pumps: the test pumps (CT_Win32TestApp) to see the
// messages the menu posted.
//
// GUI thread only, with a CT_Win32TestApp alive.
#pragma once

#include "Platform/Win32/Types.h"
#include "Platform/Win32/Win32Export.h"

#include <QString>

class QLX_WIN32_API CT_MenuDriver
{
public:
  // Whether a pop-up menu is open, and the texts of its items (the
  // innermost open pop-up's; separators as empty texts).
  static bool sb_PopupOpen();
  static QStringList sao_PopupItems();
  // The pointer moves onto the item of the innermost open pop-up.
  static bool sb_Hover(const QString& o_Item);
  // A left click on the item of the innermost open pop-up.
  static bool sb_Choose(const QString& o_Item);
  // A left click on the bar item of the window's menu bar.
  static bool sb_ClickBar(HWND h_Window, const QString& o_Item);
};
