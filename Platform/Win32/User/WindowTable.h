// Internal: the window table, the class table and the GUI thread's queue,
// shared by the window, message, paint and timer code of the layer.
//
// The table owns every window record; an HWND is only a key into it, so a
// stale handle finds nothing. Records are reached by handle again after
// every call that runs a window procedure, since the procedure may destroy
// its window (or any other): no pointer to a record is held across a
// procedure call.
//
// Threads: only the GUI thread changes the table and the records; it reads
// them without a lock. Other threads may ask IsWindow and post, which take
// the lock (the GUI thread takes it to insert and erase).
#pragma once

#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/Window.h"

#include <QRegion>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QImage;
class QWidget;

namespace qlx_win32
{
struct st_Class
{
  ATOM n_Atom = 0;
  std::u16string o_Name;
  HINSTANCE h_Instance = nullptr;
  UINT n_Style = 0;
  WNDPROC pf_Proc = nullptr;
  HBRUSH h_Background = nullptr;
  HCURSOR h_Cursor = nullptr;
  HICON h_Icon = nullptr;
  size_t n_WindowExtraWords = 0;
  std::vector<LONG_PTR> ai_Extra;
  int n_Windows = 0;  // live windows of the class
};

// One scroll bar of a window (whether it shows is the window's style).
struct st_ScrollBar
{
  int i_Min = 0;
  int i_Max = 100;
  UINT n_Page = 0;
  int i_Pos = 0;
  int i_TrackPos = 0;
  bool b_Disabled = false;
};

// The state of every key and button by virtual key (bit 0x80: down, bit 1:
// toggled).
using st_KeyTable = std::array<BYTE, 256>;

// Frame widths around the client area.
struct st_Insets
{
  int i_Left = 0;
  int i_Top = 0;
  int i_Right = 0;
  int i_Bottom = 0;
};

struct st_Window
{
  HWND h_Self = nullptr;
  std::shared_ptr<st_Class> pso_Class;
  WNDPROC pf_Proc = nullptr;
  HINSTANCE h_Instance = nullptr;
  DWORD n_Style = 0;
  DWORD n_ExStyle = 0;
  HWND h_Parent = nullptr;        // a child's parent
  HWND h_Owner = nullptr;         // a top-level window's owner
  std::vector<HWND> ah_Children;  // top of the z-order first
  LONG_PTR i_Id = 0;
  LONG_PTR i_UserData = 0;
  std::vector<LONG_PTR> ai_Extra;
  std::u16string o_Text;
  std::map<std::u16string, HANDLE> o_Props;
  RECT so_Window{};  // parent's client coordinates, or screen
  RECT so_Normal{};  // the restored rectangle while minimised or maximised
  bool b_Desktop = false;
  bool b_Minimized = false;
  bool b_Maximized = false;
  bool b_Destroying = false;
  QRegion o_Update;         // client coordinates
  bool b_Erase = false;     // the update region wants WM_ERASEBKGND
  st_ScrollBar ao_Bars[2];  // by SB_HORZ, SB_VERT
  int i_WheelRest = 0;      // wheel delta not yet worth a line
  std::unique_ptr<QImage> pco_Surface;
  QWidget* pco_Widget = nullptr;  // owned; deleted with the record

  st_Window();
  ~st_Window();
  bool b_IsChild() const { return (n_Style & WS_CHILD) != 0; }
};

// One entry of the queue: a posted message, or a ready socket to serve.
struct st_QueueEntry
{
  MSG so_Msg{};
  bool b_Socket = false;
  int i_Fd = -1;
  uint64_t n_WatchSerial = 0;
  // Input: the key table as it was when the input arrived.
  std::shared_ptr<const st_KeyTable> pco_Keys;
  // Input not yet routed: the queue calls it when it reaches the entry
  // (false drops the entry, else the message it fills takes its place);
  // so_Msg holds the message number it stands for meanwhile.
  std::function<bool(MSG*)> pf_Cook;
  bool b_Cooking = false;
  uint64_t n_InputSerial = 0;
};

struct st_State
{
  std::mutex o_Mutex;                                         // guards the table's shape and the queue
  std::map<uintptr_t, std::unique_ptr<st_Window>> o_Windows;  // by handle value: creation order
  uintptr_t n_NextHandle = 1;
  std::vector<std::shared_ptr<st_Class>> apso_Classes;
  ATOM n_NextAtom = 0xC000;
  std::deque<st_QueueEntry> o_Queue;
  bool b_QuitPending = false;
  int i_QuitCode = 0;
  LONG i_MessageTime = 0;
  HWND h_Active = nullptr;
  // The top-level windows in the order they were last activated, the most
  // recent last: a window that closes without an owner hands the
  // activation back to the one the user was in before it.
  std::vector<HWND> ah_Activated;
  // The window the layer last asked Qt to activate, until Qt reports it:
  // what Qt reports meanwhile is a step on the way, not a person's choice.
  HWND h_ActivationAsked = nullptr;
  HWND h_Desktop = nullptr;
  // Whether a person works in this application (WM_ACTIVATEAPP); see
  // v_SetApplicationActive.
  bool b_ApplicationActive = false;
};

st_State& so_State();

// Extra bytes are kept in slots of 4 bytes' offset, each slot pointer-sized:
// code that counts its extra words in 4 bytes (offsets 0, 4, 8) and code that
// counts them in pointers (0, 8) both find distinct slots, and every slot
// holds a pointer.
inline size_t n_ExtraWords(int i_Bytes)
{
  return static_cast<size_t>(i_Bytes + 3) / 4;
}
// The slot at a byte offset, or null for one out of range or not on a slot.
inline LONG_PTR* pi_ExtraWord(std::vector<LONG_PTR>& ai_Words, int i_Offset)
{
  if (i_Offset < 0 || i_Offset % 4 != 0 || static_cast<size_t>(i_Offset / 4) >= ai_Words.size())
    return nullptr;
  return &ai_Words[static_cast<size_t>(i_Offset / 4)];
}
// Copies at most i_Max - 1 characters and a terminator; the count copied.
int i_CopyText(const std::u16string& o_Text, WCHAR* qu_Out, int i_Max);
std::u16string o_FromAnsi(const char* qccz_Text);
// The top-level window a window belongs to (itself for one); null for a
// stale handle.
HWND h_TopLevelOf(HWND h_Window);
// A class by name (case-blind) or atom, of the instance or global; null if none.
std::shared_ptr<st_Class> pso_FindClass(const WCHAR* qcuz_Name, HINSTANCE h_Instance);

// The record of a live window, or null (ERROR_INVALID_WINDOW_HANDLE set).
st_Window* pso_Find(HWND h_Window);
// As pso_Find without touching the last error.
st_Window* pso_Peek(HWND h_Window);
// Wakes the GUI thread's wait (any thread).
void v_WakeGuiThread();

// Frames: drawn by us, and (for a captioned top-level window) by the window
// manager outside the Qt window. The drawn insets hold the scroll bars
// shown; the frame insets only the border and edge.
st_Insets so_DrawnInsets(const st_Window& o_Window);
st_Insets so_FrameInsets(const st_Window& o_Window);
st_Insets so_ManagerInsets(const st_Window& o_Window);
// The client rectangle in the window's own coordinates (origin 0, 0).
RECT so_ClientRect(const st_Window& o_Window);
// The screen position of the client area's origin.
POINT so_ClientOrigin(HWND h_Window);

// WM_SIZE's lParam for a client rectangle, and WM_MOVE's for a window: the
// client origin in its parent's client coordinates, or on the screen.
LPARAM l_SizeParam(const RECT& so_Client);
LPARAM l_MoveParam(HWND h_Window);

// Puts the record's geometry, visibility and z-order on its Qt widget.
void v_SyncWidgetGeometry(st_Window& o_Window);
// Makes the Qt widget of a new window (the record is in the table).
void v_MakeWidget(st_Window& o_Window);
// The Qt window flags of a top-level window's widget, on a real desktop
// (b_Desktop) or without one.
Qt::WindowFlags n_TopLevelFlags(const st_Window& o_Window, bool b_Desktop);
// Asks Qt to show r_Client (client coordinates) of the surface again.
void v_UpdateWidget(st_Window& o_Window, const QRect& o_Client);

// Sizes the surface to the client area, keeping what still fits.
void v_ResizeSurface(st_Window& o_Window);
// Adds to the update region (client coordinates, clipped to the client).
void v_Invalidate(st_Window& o_Window, const QRegion& o_Region, bool b_Erase);
// Whether the window and all its ancestors are visible.
bool b_IsShowing(HWND h_Window);

// Timers of a destroyed window go with it.
void v_KillWindowTimers(HWND h_Window);
// The next due timer matching the filter, as a WM_TIMER; rescheduled when
// b_Remove.
bool b_TakeTimer(MSG* pso_Msg, HWND h_Filter, bool b_Remove);
// Milliseconds until the next timer is due (0: now), or -1 for none.
int64_t i_NextTimerDelay();

// Moves and sizes a window (its surface and update region follow) and sends
// WM_MOVE and WM_SIZE (n_SizeKind: SIZE_*) for what changed.
void v_ApplyRect(HWND h_Window, const RECT& so_New, WPARAM n_SizeKind);
// After the frame of a window changed (a scroll bar shown or hidden, a new
// border): the surface, update region and widgets follow, and WM_SIZE is
// sent when the client area changed from so_OldClient (WM_MOVE when its
// origin moved from so_OldOrigin).
void v_FrameChanged(HWND h_Window, const RECT& so_OldClient, const POINT& so_OldOrigin);
// Fills the update region of the surface with the class brush; false when
// the class has none (or it has no colour).
bool b_EraseWithClassBrush(st_Window& o_Window);

// Runs the callback of a ready socket taken from the queue (nothing for a
// watch that has ended or been replaced since).
void v_ServeSocket(const st_QueueEntry& o_Entry);
// Ends every watch (the application is going, and its notifiers with it).
void v_UnwatchAll();

// A run of the queue's own begins and ends (CloseHold.h): a message
// dispatched to a window, or a socket served (null, 0). The end of the last
// run posts the closes kept meanwhile.
void v_BeginRun(HWND h_Window, UINT n_Message);
void v_EndRun();

// Whether Qt shows real windows on a desktop (not the offscreen or minimal
// platform, where windows are neither stacked nor activated by anyone but
// the layer).
bool b_RealDesktop();

// The application's state on the desktop: kept (QLX_IsApplicationActive)
// and sent to every top-level window as WM_ACTIVATEAPP, after the current
// message. On a real desktop it follows Qt's application state; without
// one (offscreen, minimal) Qt's state only echoes the layer's own
// activation requests and nobody can work in the application: it stays
// inactive, and only tests set it.
void v_SetApplicationActive(bool b_Active);
// Activation of top-level windows (sends WM_ACTIVATE to the old and new one;
// n_How WA_CLICKACTIVE for a click).
void v_Activate(HWND h_Window, bool b_FromQt, WORD n_How = WA_ACTIVE);
// The window that takes the activation when the active top-level window
// closes, hides or is minimised: its owner where it has one that is
// shown, else the shown window activated last before it; null for none.
HWND h_ActivationHeir(HWND h_Leaving);
// Input (Input.cpp): input joins the queue with its key table, to be routed
// (pf_Cook) when the queue reaches it, as the windows then stand; taking
// it makes that table the one GetKeyState answers. A window that goes
// loses the focus and the capture; a hidden child passes its focus to its
// parent; a top-level window losing the activation takes the focus from
// its windows (WM_KILLFOCUS, wParam h_Next).
void v_QueueInput(UINT n_Message, std::shared_ptr<const st_KeyTable> pco_Keys, std::function<bool(MSG*)> pf_Cook);
void v_TookInput(const st_QueueEntry& o_Entry);
void v_ForgetInputWindow(HWND h_Window);
void v_FocusOnHide(HWND h_Window);
void v_FocusLeaves(HWND h_TopLevel, HWND h_Next);
// The characters typed with a key-down message that came from Qt: true and
// the text (maybe empty) for such a message, false for any other.
bool b_TypedText(const MSG& so_Msg, std::u16string* po_Text);
// Whether h_Window's messages pass a GetMessage window filter.
bool b_MatchesFilter(HWND h_Window, HWND h_Filter);
}  // namespace qlx_win32
