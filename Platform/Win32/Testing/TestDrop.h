// A drop from the file manager, for tests: what Qt's window does with an
// XDND drop (the widget under the point, or its nearest parent that takes
// drops, gets the enter event and, when it accepts, the drop), done with
// Qt's own drag events on the offscreen platform.
//
// GUI thread only, with a CT_Win32TestApp alive. Nothing is pumped: a
// WM_DROPFILES comes when the test pumps.
#pragma once

#include "Platform/Win32/Types.h"
#include "Platform/Win32/Win32Export.h"

#include <QList>
#include <QUrl>

class QLX_WIN32_API CT_TestDrop
{
public:
  // Drops the URLs at a client point of the window; true when a widget
  // took the drop.
  static bool sb_Drop(HWND h_Window, int x, int y, const QList<QUrl>& ao_Urls);
};
