// Qt's key, mouse, wheel and input-method events become the layer's input
// messages.
//
// A widget's handler only notes what arrived (the key table, the pointer,
// the time) and queues it; the queue routes it when it reaches it, so the
// focus, the capture and the answers to WM_MOUSEACTIVATE and WM_SETCURSOR
// are those of that moment, after every earlier message was handled (and
// no window procedure runs inside a Qt handler, whose widget it could
// destroy).
#include "Platform/Win32/User/Input.h"

#include "Platform/Win32/User/InputInt.h"
#include "Platform/Win32/User/ScrollBar.h"
#include "Platform/Win32/User/SystemTables.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cstdlib>

namespace qlx_win32
{
namespace
{
using pco_Keys_t = std::shared_ptr<const st_KeyTable>;

// The virtual key of a Qt key; 0 for a key without one.
int i_VirtualKey(int i_QtKey)
{
  if ((i_QtKey >= Qt::Key_A && i_QtKey <= Qt::Key_Z) || (i_QtKey >= Qt::Key_0 && i_QtKey <= Qt::Key_9))
    return i_QtKey;
  if (i_QtKey >= Qt::Key_F1 && i_QtKey <= Qt::Key_F24)
    return VK_F1 + (i_QtKey - Qt::Key_F1);
  struct st_Pair
  {
    int i_Qt;
    int i_Vk;
  };
  static constexpr st_Pair sao_Keys[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
  };
  for (const st_Pair& o_Pair : sao_Keys)
    if (o_Pair.i_Qt == i_QtKey)
      return o_Pair.i_Vk;
  return 0;
}

void v_SetKey(st_KeyTable& ao_Keys, int i_Vk, bool b_Down)
{
  BYTE& n_State = ao_Keys[static_cast<size_t>(i_Vk)];
  if (b_Down && (n_State & 0x80) == 0)
    n_State ^= 1;  // each press toggles
  n_State = static_cast<BYTE>(b_Down ? (n_State | 0x80) : (n_State & ~0x80));
}

// The modifiers and buttons as an event reports them.
void v_NoteState(Qt::KeyboardModifiers n_Modifiers, Qt::MouseButtons n_Buttons, bool b_Buttons)
{
  st_KeyTable& ao_Keys = so_Input().ao_Async;
  v_SetKey(ao_Keys, VK_SHIFT, (n_Modifiers & Qt::ShiftModifier) != 0);
  v_SetKey(ao_Keys, VK_CONTROL, (n_Modifiers & Qt::ControlModifier) != 0);
  v_SetKey(ao_Keys, VK_MENU, (n_Modifiers & Qt::AltModifier) != 0);
  if (!b_Buttons)
    return;
  v_SetKey(ao_Keys, VK_LBUTTON, (n_Buttons & Qt::LeftButton) != 0);
  v_SetKey(ao_Keys, VK_RBUTTON, (n_Buttons & Qt::RightButton) != 0);
  v_SetKey(ao_Keys, VK_MBUTTON, (n_Buttons & Qt::MiddleButton) != 0);
}

pco_Keys_t pco_Snapshot()
{
  return std::make_shared<const st_KeyTable>(so_Input().ao_Async);
}

bool b_Down(const st_KeyTable& ao_Keys, int i_Vk)
{
  return (ao_Keys[static_cast<size_t>(i_Vk)] & 0x80) != 0;
}

// ---- Keys ----------------------------------------------------------------

bool b_CookKey(bool b_Press, int i_Vk, bool b_Repeat, const std::u16string& o_Text, DWORD n_Time,
               const pco_Keys_t& pco_Keys, MSG* pso_Msg)
{
  HWND h_Target = GetFocus();
  // Without a focus window the active window hears keys as system keys.
  const bool b_NoFocus = h_Target == nullptr;
  if (b_NoFocus)
    h_Target = GetActiveWindow();
  if (h_Target == nullptr)
    return false;
  const bool b_Alt = b_Down(*pco_Keys, VK_MENU) && !b_Down(*pco_Keys, VK_CONTROL);
  const bool b_System = b_NoFocus || b_Alt || i_Vk == VK_F10 || (i_Vk == VK_MENU && !b_Down(*pco_Keys, VK_CONTROL));
  UINT n_Message = b_Press ? (b_System ? WM_SYSKEYDOWN : WM_KEYDOWN) : (b_System ? WM_SYSKEYUP : WM_KEYUP);
  // Repeat count 1; bit 29 Alt held; bit 30 the key was down; bit 31 release.
  LPARAM l = 1;
  if (b_Alt)
    l |= LPARAM{1} << 29;
  if (!b_Press || b_Repeat)
    l |= LPARAM{1} << 30;
  if (!b_Press)
    l |= LPARAM{1} << 31;
  *pso_Msg = MSG{h_Target, n_Message, static_cast<WPARAM>(i_Vk), l, n_Time, pso_Msg->pt};
  st_InputState& o_Input = so_Input();
  if (!b_Press && i_Vk == VK_MENU)
    o_Input.b_AltAlone = o_Input.i_LastPressed == VK_MENU;
  if (b_Press && i_Vk == VK_F10)
    o_Input.b_F10Unclaimed = false;
  if (b_Press)
  {
    o_Input.i_LastPressed = i_Vk;
    std::deque<st_Typed>& ao_Typed = so_Input().ao_Typed;
    ao_Typed.push_back(st_Typed{*pso_Msg, o_Text});
    // Keys never translated leave their text behind; keep a bounded tail.
    constexpr size_t sn_Kept = 64;
    while (ao_Typed.size() > sn_Kept)
      ao_Typed.pop_front();
  }
  return true;
}

// Text without a key (an input method's, or a key with no virtual key):
// one WM_CHAR per UTF-16 unit for the focus window.
void v_QueueText(const std::u16string& o_Text)
{
  const pco_Keys_t pco_Keys = pco_Snapshot();
  const DWORD n_Time = GetTickCount();
  for (char16_t u : o_Text)
    v_QueueInput(WM_CHAR, pco_Keys, [u, n_Time](MSG* pso_Msg) {
      const HWND h_Target = GetFocus();
      *pso_Msg = MSG{h_Target, WM_CHAR, static_cast<WPARAM>(u), 1, n_Time, pso_Msg->pt};
      return h_Target != nullptr;
    });
}

bool b_OnKey(QKeyEvent* pco_Event)
{
  const bool b_Press = pco_Event->type() == QEvent::KeyPress;
  // A held key repeats its press alone.
  if (!b_Press && pco_Event->isAutoRepeat())
    return true;
  const int i_Vk = i_VirtualKey(pco_Event->key());
  std::u16string o_Text = pco_Event->text().toStdU16String();
  // Delete types nothing on the system the program was written for.
  if (i_Vk == VK_DELETE)
    o_Text.clear();
  v_NoteState(pco_Event->modifiers(), Qt::NoButton, false);
  if (i_Vk != 0)
    v_SetKey(so_Input().ao_Async, i_Vk, b_Press);
  if (i_Vk == 0)
  {
    if (b_Press)
      v_QueueText(o_Text);
    return true;
  }
  const pco_Keys_t pco_Keys = pco_Snapshot();
  const DWORD n_Time = GetTickCount();
  const bool b_Repeat = pco_Event->isAutoRepeat();
  v_QueueInput(b_Press ? WM_KEYDOWN : WM_KEYUP, pco_Keys,
               [b_Press, i_Vk, b_Repeat, o_Text, n_Time, pco_Keys](MSG* pso_Msg) {
                 return b_CookKey(b_Press, i_Vk, b_Repeat, o_Text, n_Time, pco_Keys, pso_Msg);
               });
  return true;
}

// ---- Mouse ---------------------------------------------------------------

enum e_MouseKind
{
  e_Move,
  e_Press,
  e_Release,
  e_Wheel,
};

struct st_MouseInput
{
  HWND h_Under;  // the window whose widget the event reached
  e_MouseKind e_Kind;
  Qt::MouseButton e_Button;
  POINT so_Screen;
  DWORD n_Time;
  int i_WheelDelta;
  pco_Keys_t pco_Keys;
};

UINT n_DownMessage(Qt::MouseButton e_Button)
{
  return e_Button == Qt::RightButton ? WM_RBUTTONDOWN : e_Button == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
}

WPARAM n_MouseKeys(const st_KeyTable& ao_Keys)
{
  WPARAM n_Flags = 0;
  n_Flags |= b_Down(ao_Keys, VK_LBUTTON) ? MK_LBUTTON : 0;
  n_Flags |= b_Down(ao_Keys, VK_RBUTTON) ? MK_RBUTTON : 0;
  n_Flags |= b_Down(ao_Keys, VK_MBUTTON) ? MK_MBUTTON : 0;
  n_Flags |= b_Down(ao_Keys, VK_SHIFT) ? MK_SHIFT : 0;
  n_Flags |= b_Down(ao_Keys, VK_CONTROL) ? MK_CONTROL : 0;
  return n_Flags;
}

// Whether a press makes a double click with the last one; remembers it
// when it does not (a double click is never the first of another).
bool b_DoubleClick(HWND h_Window, UINT n_Down, POINT so_Screen, DWORD n_Time)
{
  st_LastPress& o_Last = so_Input().so_LastPress;
  const st_Window* pso_Window = pso_Peek(h_Window);
  const bool b_ClassWants =
    pso_Window != nullptr && pso_Window->pso_Class != nullptr && (pso_Window->pso_Class->n_Style & CS_DBLCLKS) != 0;
  const bool b_Double = b_ClassWants && o_Last.h_Window == h_Window && o_Last.n_Message == n_Down &&
                        n_Time - o_Last.n_Time <= GetDoubleClickTime() &&
                        std::abs(so_Screen.x - o_Last.so_Point.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                        std::abs(so_Screen.y - o_Last.so_Point.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  o_Last = b_Double ? st_LastPress{} : st_LastPress{h_Window, n_Down, n_Time, so_Screen};
  return b_Double;
}

// Where a point lies in a window: HTCLIENT, HTVSCROLL/HTHSCROLL with the
// bar and its part, or HTBORDER.
int i_HitTest(const st_Window& o_Window, POINT so_Client, int* pi_Bar, int* pi_Part)
{
  const RECT so_Rect = so_ClientRect(o_Window);
  if (so_Client.x >= 0 && so_Client.y >= 0 && so_Client.x < so_Rect.right && so_Client.y < so_Rect.bottom)
    return HTCLIENT;
  if (b_BarHit(o_Window, so_Client, pi_Bar, pi_Part))
    return *pi_Bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
  return HTBORDER;
}

// The window a click over h_Under reaches: a disabled window (and all
// inside it) passes its mouse to its parent; inside a disabled top-level
// window (the owner of a modal dialog) nothing is reached.
HWND h_MouseTarget(HWND h_Under)
{
  HWND h_Target = h_Under;
  for (st_Window* pso_Window = pso_Peek(h_Under); pso_Window != nullptr; pso_Window = pso_Peek(pso_Window->h_Parent))
  {
    if ((pso_Window->n_Style & WS_DISABLED) != 0)
    {
      if (!pso_Window->b_IsChild())
        return nullptr;
      h_Target = pso_Window->h_Parent;
    }
    if (!pso_Window->b_IsChild())
      break;
  }
  return h_Target;
}

bool b_CookMouse(const st_MouseInput& o_In, MSG* pso_Msg)
{
  st_InputState& o_Input = so_Input();
  // A held scroll-bar part takes the mouse until its button goes up.
  if (o_Input.so_Track.h_Window != nullptr)
  {
    if (o_In.e_Kind == e_Move)
      v_BarMove(o_In.so_Screen);
    else if (o_In.e_Kind == e_Release && o_In.e_Button == Qt::LeftButton)
      v_BarRelease();
    return false;
  }
  const HWND h_Capture = GetCapture();
  const HWND h_Target = h_Capture != nullptr ? h_Capture : h_MouseTarget(o_In.h_Under);
  st_Window* pso_Target = pso_Peek(h_Target);
  if (pso_Target == nullptr)
    return false;
  const POINT so_Origin = so_ClientOrigin(h_Target);
  const POINT so_Client{o_In.so_Screen.x - so_Origin.x, o_In.so_Screen.y - so_Origin.y};
  int i_Bar = 0;
  int i_Part = e_PartNone;
  const int i_Hit = h_Capture != nullptr ? HTCLIENT : i_HitTest(*pso_Target, so_Client, &i_Bar, &i_Part);
  o_Input.h_MouseWindow = h_Target;
  const LPARAM l_Client = MAKELPARAM(static_cast<WORD>(so_Client.x), static_cast<WORD>(so_Client.y));
  const WPARAM n_Keys = n_MouseKeys(*o_In.pco_Keys);

  if (o_In.e_Kind == e_Wheel)
  {
    const LPARAM l_Screen = MAKELPARAM(static_cast<WORD>(o_In.so_Screen.x), static_cast<WORD>(o_In.so_Screen.y));
    const WPARAM w = static_cast<WPARAM>(MAKELPARAM(static_cast<WORD>(n_Keys), static_cast<WORD>(o_In.i_WheelDelta)));
    *pso_Msg = MSG{h_Target, WM_MOUSEWHEEL, w, l_Screen, o_In.n_Time, o_In.so_Screen};
    return true;
  }
  UINT n_Message = WM_MOUSEMOVE;
  const UINT n_Down = n_DownMessage(o_In.e_Button);
  if (o_In.e_Kind == e_Press)
  {
    n_Message = n_Down;
    o_Input.i_LastPressed = 0;  // Alt with a click is no menu key
    const HWND h_Top = h_TopLevelOf(h_Target);
    if (h_Capture == nullptr && (GetFocus() != h_Target || GetActiveWindow() != h_Top))
    {
      const LRESULT i_Answer = SendMessageW(h_Target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(h_Top),
                                            MAKELPARAM(static_cast<WORD>(i_Hit), static_cast<WORD>(n_Down)));
      if ((i_Answer == MA_ACTIVATE || i_Answer == MA_ACTIVATEANDEAT) && pso_Peek(h_Top) != nullptr &&
          GetActiveWindow() != h_Top)
        v_Activate(h_Top, false, WA_CLICKACTIVE);
      if (i_Answer == MA_ACTIVATEANDEAT || i_Answer == MA_NOACTIVATEANDEAT)
      {
        // The press is spent on the activation: no double click with it.
        o_Input.so_LastPress = st_LastPress{};
        return false;
      }
      if (pso_Peek(h_Target) == nullptr)
        return false;
    }
  }
  else if (o_In.e_Kind == e_Release)
    n_Message = n_Down + 1;
  if (h_Capture == nullptr)
  {
    SendMessageW(h_Target, WM_SETCURSOR, reinterpret_cast<WPARAM>(h_Target),
                 MAKELPARAM(static_cast<WORD>(i_Hit), static_cast<WORD>(n_Message)));
    if (pso_Peek(h_Target) == nullptr)
      return false;
  }
  if (i_Hit != HTCLIENT)
  {
    if (o_In.e_Kind == e_Press && o_In.e_Button == Qt::LeftButton && (i_Hit == HTVSCROLL || i_Hit == HTHSCROLL))
      v_BarPress(h_Target, i_Bar, i_Part, so_Client);
    return false;
  }
  if (o_In.e_Kind == e_Press && b_DoubleClick(h_Target, n_Down, o_In.so_Screen, o_In.n_Time))
    n_Message = n_Down + 2;
  *pso_Msg = MSG{h_Target, n_Message, n_Keys, l_Client, o_In.n_Time, o_In.so_Screen};
  return true;
}

void v_QueueMouse(const st_MouseInput& o_In)
{
  const UINT n_Message = o_In.e_Kind == e_Wheel   ? WM_MOUSEWHEEL
                         : o_In.e_Kind == e_Move  ? WM_MOUSEMOVE
                         : o_In.e_Kind == e_Press ? n_DownMessage(o_In.e_Button)
                                                  : n_DownMessage(o_In.e_Button) + 1;
  v_QueueInput(n_Message, o_In.pco_Keys, [o_In](MSG* pso_Msg) { return b_CookMouse(o_In, pso_Msg); });
}

// The screen point of a position in the widget of h_Window.
POINT so_ScreenPoint(HWND h_Window, QPointF o_Local)
{
  const st_Window* pso_Window = pso_Peek(h_Window);
  const st_Insets o_Insets = so_DrawnInsets(*pso_Window);
  const POINT so_Origin = so_ClientOrigin(h_Window);
  return POINT{so_Origin.x + static_cast<LONG>(o_Local.x()) - o_Insets.i_Left,
               so_Origin.y + static_cast<LONG>(o_Local.y()) - o_Insets.i_Top};
}

bool b_OnMouse(HWND h_Window, QMouseEvent* pco_Event)
{
  e_MouseKind e_Kind = e_Move;
  if (pco_Event->type() == QEvent::MouseButtonPress || pco_Event->type() == QEvent::MouseButtonDblClick)
    e_Kind = e_Press;
  else if (pco_Event->type() == QEvent::MouseButtonRelease)
    e_Kind = e_Release;
  v_NoteState(pco_Event->modifiers(), pco_Event->buttons(), true);
  const POINT so_Screen = so_ScreenPoint(h_Window, pco_Event->position());
  so_Input().so_Pointer = so_Screen;
  const st_MouseInput o_In{h_Window, e_Kind, pco_Event->button(), so_Screen, GetTickCount(), 0, pco_Snapshot()};
  v_QueueMouse(o_In);
  return true;
}

bool b_OnWheel(HWND h_Window, QWheelEvent* pco_Event)
{
  v_NoteState(pco_Event->modifiers(), pco_Event->buttons(), true);
  const POINT so_Screen = so_ScreenPoint(h_Window, pco_Event->position());
  so_Input().so_Pointer = so_Screen;
  const int i_Delta = pco_Event->angleDelta().y();
  if (i_Delta == 0)
    return true;
  const st_MouseInput o_In{h_Window, e_Wheel, Qt::NoButton, so_Screen, GetTickCount(), i_Delta, pco_Snapshot()};
  v_QueueMouse(o_In);
  return true;
}
}  // namespace

void v_QueueMouseMove(HWND h_Under, POINT so_Screen)
{
  v_QueueMouse(st_MouseInput{h_Under, e_Move, Qt::NoButton, so_Screen, GetTickCount(), 0, pco_Snapshot()});
}

void v_NoteMenuKey(int i_QtKey, bool b_Down, Qt::KeyboardModifiers n_Modifiers)
{
  v_NoteState(n_Modifiers, Qt::NoButton, false);
  st_InputState& o_Input = so_Input();
  const int i_Vk = i_VirtualKey(i_QtKey);
  if (i_Vk != 0)
    v_SetKey(o_Input.ao_Async, i_Vk, b_Down);
  o_Input.ao_Sync = o_Input.ao_Async;
}

bool b_OnQtInput(HWND h_Window, QEvent* pco_Event)
{
  if (pso_Peek(h_Window) == nullptr)
    return false;
  switch (pco_Event->type())
  {
  case QEvent::ShortcutOverride:
    // Claimed, so that no Qt shortcut takes a key the window should hear.
    pco_Event->accept();
    return true;
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
    return b_OnKey(static_cast<QKeyEvent*>(pco_Event));
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseMove:
    return b_OnMouse(h_Window, static_cast<QMouseEvent*>(pco_Event));
  case QEvent::Wheel:
    return b_OnWheel(h_Window, static_cast<QWheelEvent*>(pco_Event));
  case QEvent::InputMethod:
  {
    v_QueueText(static_cast<QInputMethodEvent*>(pco_Event)->commitString().toStdU16String());
    pco_Event->accept();
    return true;
  }
  default:
    return false;
  }
}
}  // namespace qlx_win32
