// Help: WinHelp opens the program's help pages, and records every call so
// tests can see what the program asked for.
//
// The help file named is a folder of HTML pages, or a file whose folder
// holds them (the program's help path may name a file beside its pages):
//   HELP_CONTEXT n          <folder>/<n>.html   (n in decimal)
//   HELP_CONTENTS, HELP_FINDER   <folder>/index.html
//   HELP_QUIT               nothing to open
// The page opens in the desktop's browser through xdg-open, which runs
// apart: WinHelp never waits for it. A headless run (tests, the offscreen
// platform) opens nothing. WinHelp answers FALSE (ERROR_FILE_NOT_FOUND)
// when the page asked for does not exist, FALSE (ERROR_NO_ASSOCIATION) when
// no viewer can be started (the viewer program is not on PATH, or starting
// it fails), else TRUE; either way the call is recorded. A headless run
// starts the viewer only when one was named by QLX_SetHelpViewer, so tests
// can stand for a desktop without one, or with one that fails. GUI thread
// only.
//
// A viewer that starts but ends with a failure (xdg-open on a desktop with
// no browser able to show the page ends with status 3) is told to the user
// when it ends, from the message loop: a box over the window that asked
// (or the active one, when that has gone), naming the page, the viewer and
// its status.
//
// QLX_ShowHelp is WinHelp for the program's Help buttons and menus: where
// WinHelp fails it tells the user so through the message-box service,
// naming the page's file, and answers what WinHelp answered. Every box is
// in the dialog language (the language module's texts, the layer's own
// English ones where it has none).
#pragma once

#include "Platform/Win32/LastError.h"
#include "Platform/Win32/Types.h"
#include "Platform/Win32/Win32Export.h"

#include <string>
#include <vector>

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_INDEX = 0x0003;
constexpr UINT HELP_FINDER = 0x000B;

QLX_WIN32_API BOOL WinHelpW(HWND h_Window, const WCHAR* qcuz_HelpFile, UINT n_Command, ULONG_PTR n_Data);
QLX_WIN32_API BOOL WinHelpA(HWND h_Window, const char* qccz_HelpFile, UINT n_Command, ULONG_PTR n_Data);
inline BOOL WinHelp(HWND h_Window, const WCHAR* qcuz_HelpFile, UINT n_Command, ULONG_PTR n_Data)
{
  return WinHelpW(h_Window, qcuz_HelpFile, n_Command, n_Data);
}

// One WinHelp call as recorded: the page is the one it opened or would have
// opened (empty for HELP_QUIT or a missing page).
struct st_HelpCall
{
  HWND h_Window = nullptr;
  std::u16string o_HelpFile;
  UINT n_Command = 0;
  ULONG_PTR n_Data = 0;
  std::u16string o_Page;
};

QLX_WIN32_API BOOL QLX_ShowHelp(HWND h_Window, const WCHAR* qcuz_HelpFile, UINT n_Command, ULONG_PTR n_Data);
QLX_WIN32_API BOOL QLX_ShowHelpA(HWND h_Window, const char* qccz_HelpFile, UINT n_Command, ULONG_PTR n_Data);

// The program pages open with, found on PATH; empty returns to "xdg-open".
QLX_WIN32_API void QLX_SetHelpViewer(const std::u16string& o_Program);

// The calls since the process started or the last clear.
QLX_WIN32_API std::vector<st_HelpCall> QLX_GetHelpCalls();
QLX_WIN32_API void QLX_ClearHelpCalls();
