// Closes that wait for the commands and calls under way.
//
// A handler that waits on another program, on a lock or on a dialog pumps
// messages meanwhile, and what it pumps may be a close of the main window
// (the user's, File, Exit, a script's Quit). Carried out there, the close
// would delete what the handler still uses once its wait is over. So the
// queue counts the runs under way: every message dispatched
// (DispatchMessage) and every ready socket served (a link request: a DDE
// command, an automation call, an atom request) is one for as long as it
// runs, and a CT_RunHold makes one for code that waits outside them.
//
// QLX_HoldClose is asked by a window's WM_CLOSE handler before it tears
// anything down. While a run other than the dispatch of this very close is
// under way, it keeps the close and answers true (the handler returns at
// once); when the last run has returned, WM_CLOSE is posted once to every
// window kept, however many closes came meanwhile, and the handler, asked
// again from the outer loop, finds nothing under way. Otherwise it answers
// false and the handler closes now. A close sent by a command (File, Exit)
// is kept as well: it is carried out as soon as the command returns.
//
// GUI thread only, like dispatching.
#pragma once

#include "Platform/Win32/Types.h"
#include "Platform/Win32/Win32Export.h"

QLX_WIN32_API bool QLX_HoldClose(HWND h_Window);

// One run for the lifetime of the object.
class QLX_WIN32_API CT_RunHold
{
public:
  CT_RunHold();
  ~CT_RunHold();
  CT_RunHold(const CT_RunHold&) = delete;
  CT_RunHold& operator=(const CT_RunHold&) = delete;
};
