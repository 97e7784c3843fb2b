// qlx-win32-spy: opens one window of a class of its own and writes every
// message the window receives to standard output, one line each: the time
// in ticks, the nesting depth of the call, the message's name (or number),
// wParam and lParam. A developer moves, resizes, clicks and types into it to
// see what the window layer sends and in which order.
#include "Platform/Win32/Desktop/Application.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/Timer.h"
#include "Platform/Win32/User/Window.h"
#include "tools/ToolHelp.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const char sqccz_Help[] = "usage: qlx-win32-spy [--close-after MS]\n"
                          "Opens a window and writes every message it receives to standard output:\n"
                          "ticks, call depth, message, wParam, lParam. Closing the window ends the\n"
                          "program.\n"
                          "  --close-after MS  closes the window by itself MS milliseconds after it\n"
                          "                    opened (0: at once), for runs without a person\n";

// Pairs a message number with the text printed for it.
struct st_Name
{
  UINT n_Message;
  const char* qccz_Name;
};

// The # operator takes its argument before macro expansion, so QLX_NAME(WM_PAINT) yields the
// number of WM_PAINT and the text "WM_PAINT", not the text of its value.
#define QLX_NAME(m)                                                                                                    \
  st_Name                                                                                                              \
  {                                                                                                                    \
    m, #m                                                                                                              \
  }
// A message not listed here is still logged, but as a number. The order is free, since the lookup
// goes through the whole table.
const st_Name sao_Names[] = {
  QLX_NAME(WM_NULL),        QLX_NAME(WM_CREATE),        QLX_NAME(WM_DESTROY),     QLX_NAME(WM_MOVE),
  QLX_NAME(WM_SIZE),        QLX_NAME(WM_ACTIVATE),      QLX_NAME(WM_SETFOCUS),    QLX_NAME(WM_KILLFOCUS),
  QLX_NAME(WM_ENABLE),      QLX_NAME(WM_SETTEXT),       QLX_NAME(WM_GETTEXT),     QLX_NAME(WM_GETTEXTLENGTH),
  QLX_NAME(WM_PAINT),       QLX_NAME(WM_CLOSE),         QLX_NAME(WM_QUIT),        QLX_NAME(WM_ERASEBKGND),
  QLX_NAME(WM_SHOWWINDOW),  QLX_NAME(WM_ACTIVATEAPP),   QLX_NAME(WM_SETCURSOR),   QLX_NAME(WM_MOUSEACTIVATE),
  QLX_NAME(WM_NCCREATE),    QLX_NAME(WM_NCDESTROY),     QLX_NAME(WM_NCHITTEST),   QLX_NAME(WM_KEYDOWN),
  QLX_NAME(WM_KEYUP),       QLX_NAME(WM_CHAR),          QLX_NAME(WM_SYSKEYDOWN),  QLX_NAME(WM_SYSKEYUP),
  QLX_NAME(WM_SYSCHAR),     QLX_NAME(WM_COMMAND),       QLX_NAME(WM_SYSCOMMAND),  QLX_NAME(WM_TIMER),
  QLX_NAME(WM_HSCROLL),     QLX_NAME(WM_VSCROLL),       QLX_NAME(WM_MOUSEMOVE),   QLX_NAME(WM_LBUTTONDOWN),
  QLX_NAME(WM_LBUTTONUP),   QLX_NAME(WM_LBUTTONDBLCLK), QLX_NAME(WM_RBUTTONDOWN), QLX_NAME(WM_RBUTTONUP),
  QLX_NAME(WM_MBUTTONDOWN), QLX_NAME(WM_MBUTTONUP),     QLX_NAME(WM_MOUSEWHEEL),  QLX_NAME(WM_CAPTURECHANGED),
};
#undef QLX_NAME

// Identifies the timer that main sets for --close-after. A WM_TIMER with another id gets the
// default handling.
constexpr UINT_PTR sn_CloseTimer = 1;
// Number of i_SpyProc calls currently running. Handling one message can send others to the same
// window, which re-enters the procedure; each call must therefore lower the depth again before it
// returns.
int si_Depth = 0;

// Logs the message first and handles it afterwards, so the line of an outer message stands above
// the indented lines of those sent while it is being handled.
LRESULT CALLBACK i_SpyProc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  const char* qccz_Name = nullptr;
  for (const st_Name& o_Name : sao_Names)
    if (o_Name.n_Message == n_Message)
      qccz_Name = o_Name.qccz_Name;
  // Declared outside the if because qccz_Name may point into it until the line is printed. The
  // longest text, 0x and eight digits, fits easily.
  char ac_Number[24];
  if (qccz_Name == nullptr)
  {
    std::snprintf(ac_Number, sizeof ac_Number, "0x%04X", n_Message);
    qccz_Name = ac_Number;
  }
  // The empty string padded to twice the depth makes the indent: depth 3 gives six spaces. Ten
  // columns hold the largest 32-bit tick count, 4294967295.
  std::printf("%10" PRIu32 " %*s%s w=0x%" PRIxPTR " l=0x%" PRIxPTR "\n", GetTickCount(), 2 * si_Depth, "", qccz_Name, w,
              static_cast<uintptr_t>(l));
  // Flushing each line shows messages as they arrive even through a pipe, and keeps the log
  // complete up to the last message if the program dies.
  std::fflush(stdout);
  ++si_Depth;
  LRESULT i_Result = 0;
  // A window timer repeats until killed, so it is stopped first. WM_CLOSE is posted, not sent, and
  // so arrives later from the queue as a message of its own instead of nested under WM_TIMER;
  // default handling then destroys the window.
  if (n_Message == WM_TIMER && w == sn_CloseTimer)
  {
    KillTimer(h_Window, sn_CloseTimer);
    PostMessageW(h_Window, WM_CLOSE, 0, 0);
  }
  else
    i_Result = DefWindowProcW(h_Window, n_Message, w, l);
  // WM_NCDESTROY is the last message a window receives, so ending the loop here leaves the whole
  // teardown in the log.
  if (n_Message == WM_NCDESTROY)
    PostQuitMessage(0);
  --si_Depth;
  return i_Result;
}
}  // namespace

int main(int i_Argc, char** aqcz_Argv)
{
  if (tool_help::sb_PrintHelp(i_Argc, aqcz_Argv, sqccz_Help))
    return tool_help::si_Done;
  // -1 stands for "no timer", because 0 is a valid delay.
  long i_CloseAfter = -1;
  if (i_Argc == 3 && std::strcmp(aqcz_Argv[1], "--close-after") == 0)
  {
    char* qc_End = nullptr;
    i_CloseAfter = std::strtol(aqcz_Argv[2], &qc_End, 10);
    if (*qc_End != '\0' || i_CloseAfter < 0)
      i_Argc = 0;
  }
  if (i_Argc != 1 && i_CloseAfter < 0)
  {
    std::fputs(sqccz_Help, stderr);
    return tool_help::si_Usage;
  }

  // The application is told of the program name alone; the spy's own option is not passed on.
  int i_QtArgc = 1;
  CT_Win32Application o_App(i_QtArgc, aqcz_Argv);
  WNDCLASSEXW so_Class{};
  so_Class.cbSize = sizeof(so_Class);
  // Without CS_DBLCLKS a double click would arrive as plain button-down messages and
  // WM_LBUTTONDBLCLK would never show. The two redraw styles repaint the whole window whenever its
  // width or height changes.
  so_Class.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  so_Class.lpfnWndProc = i_SpyProc;
  so_Class.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  so_Class.lpszClassName = u"QuelixWin32Spy";
  if (RegisterClassExW(&so_Class) == 0)
  {
    std::fprintf(stderr, "qlx-win32-spy: cannot register the window class (error %u)\n", GetLastError());
    return tool_help::si_Failed;
  }
  // The class name must match the registered one. Creation itself already sends messages to
  // i_SpyProc, so the log begins before this call returns.
  const HWND h_Window = CreateWindowExW(0, u"QuelixWin32Spy", u"Quelix window spy", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                        CW_USEDEFAULT, CW_USEDEFAULT, 480, 320, nullptr, nullptr, nullptr, nullptr);
  if (h_Window == nullptr)
  {
    std::fprintf(stderr, "qlx-win32-spy: cannot create the window (error %u)\n", GetLastError());
    return tool_help::si_Failed;
  }
  // The timer needs the window handle, hence its place after creation. With no callback given, it
  // reaches i_SpyProc as WM_TIMER once the loop below runs.
  if (i_CloseAfter >= 0)
    SetTimer(h_Window, sn_CloseTimer, static_cast<UINT>(i_CloseAfter), nullptr);
  // Runs until the quit message posted on WM_NCDESTROY, whose code 0 means success.
  return CT_Win32Application::si_Run() == 0 ? tool_help::si_Done : tool_help::si_Failed;
}
