// Internal: the input state of the layer, shared by the key and mouse calls
// (Input.cpp), the translation of Qt's events (QtInput.cpp) and the scroll
// bars (ScrollBar.cpp). GUI thread only, like the window table.
#pragma once

#include "Platform/Win32/User/WindowTable.h"

#include <Qt>

#include <deque>
#include <string>

class QEvent;
class QPainter;

namespace qlx_win32
{
// A key-down from Qt and the text it typed, until TranslateMessage meets it.
struct st_Typed
{
  MSG so_Msg;
  std::u16string o_Text;
};

// The press a next one may make a double click with.
struct st_LastPress
{
  HWND h_Window = nullptr;
  UINT n_Message = 0;  // the button's down message
  DWORD n_Time = 0;
  POINT so_Point{};  // screen
};

// A thumb or button of a scroll bar held by the mouse.
struct st_BarTrack
{
  HWND h_Window = nullptr;
  int i_Bar = 0;
  int i_Part = 0;
  int i_Grab = 0;         // pointer minus the thumb's start, along the bar
  DWORD n_Pressed = 0;    // when the part was pressed
  UINT_PTR n_Repeat = 0;  // the thread timer that repeats an arrow or page
};

struct st_InputState
{
  st_KeyTable ao_Async{};  // as the latest input left it
  st_KeyTable ao_Sync{};   // as the message being handled found it
  HWND h_Focus = nullptr;
  HWND h_Capture = nullptr;
  UINT n_DoubleClickTime = 500;
  st_LastPress so_LastPress;
  POINT so_Pointer{};  // screen
  DWORD n_MessagePos = 0;
  HCURSOR h_Cursor = nullptr;
  HWND h_MouseWindow = nullptr;  // the window the pointer was last over
  std::deque<st_Typed> ao_Typed;
  st_BarTrack so_Track;
  int i_LastPressed = 0;    // the virtual key of the last key routed down
  bool b_AltAlone = false;  // the Alt key routed up was pressed alone
  // The last F10 press routed reached the default handling (no accelerator
  // took it): only then does its release open the menu bar.
  bool b_F10Unclaimed = false;
};

st_InputState& so_Input();

// Turns a Qt input event that reached the widget of h_Window into
// messages; true when it was one.
bool b_OnQtInput(HWND h_Window, QEvent* pco_Event);
// A key pressed into an open pop-up menu: the menu's loop takes it, so the
// key state the owner reads while the menu idles (WM_ENTERIDLE) is the
// live one, as no message of the key is ever handled.
void v_NoteMenuKey(int i_QtKey, bool b_Down, Qt::KeyboardModifiers n_Modifiers);
// A move of the pointer to a screen point over h_Under, as if the mouse
// had made it.
void v_QueueMouseMove(HWND h_Under, POINT so_Screen);

// Scroll bars (ScrollBar.cpp). Parts of a bar, from its start.
enum : int
{
  e_PartNone = -1,
  e_PartLineUp,
  e_PartPageUp,
  e_PartThumb,
  e_PartPageDown,
  e_PartLineDown,
};
// The bar rectangle (client coordinates; beside the client area) of a
// shown bar, or false.
bool b_BarRect(const st_Window& o_Window, int i_Bar, RECT* pso_Rect);
// The bar and part at a point in client coordinates: true when the point
// is on a shown bar.
bool b_BarHit(const st_Window& o_Window, POINT so_Client, int* pi_Bar, int* pi_Part);
// A left press on a bar part, the pointer moving while one is held, and
// its release: WM_VSCROLL or WM_HSCROLL to the window.
void v_BarPress(HWND h_Window, int i_Bar, int i_Part, POINT so_Client);
void v_BarMove(POINT so_Screen);
void v_BarRelease();
// Draws the shown bars of a window; o_Offset is where its client area
// starts in the widget.
void v_PaintScrollBars(QPainter& o_Painter, const st_Window& o_Window, int i_OffsetX, int i_OffsetY);
}  // namespace qlx_win32
