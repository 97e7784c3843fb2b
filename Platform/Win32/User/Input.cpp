// The key table, focus, capture, the double-click time, cursors and the
// pointer; the input side of the queue.
#include "Platform/Win32/User/Input.h"

#include "Platform/Basis/Services/ResourceFormat.h"
#include "Platform/Basis/Services/Resources.h"
#include "Platform/Win32/Resource.h"
#include "Platform/Win32/User/InputInt.h"
#include "Platform/Win32/User/SystemTables.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace qlx_win32
{
namespace
{
// The system cursors: a handle is the address of one of these bytes.
struct st_SystemCursor
{
  WORD n_Id;
  Qt::CursorShape e_Shape;
};
// A row's index ties an id to its handle: the WAIT id 32514 sits at index 2, so its handle is the
// address of sac_CursorTags[2], and o_QtCursor gets the row back by subtracting the first address.
constexpr st_SystemCursor sao_Cursors[] = {
  {32512, Qt::ArrowCursor},   {32513, Qt::IBeamCursor},   {32514, Qt::WaitCursor},      {32515, Qt::CrossCursor},
  {32644, Qt::SizeHorCursor}, {32645, Qt::SizeVerCursor}, {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor},
};
constexpr size_t sn_CursorCount = sizeof(sao_Cursors) / sizeof(sao_Cursors[0]);
// Only the addresses matter, the contents are not read. One byte per row makes the distance
// between two handles equal to the distance between their rows.
char sac_CursorTags[sn_CursorCount];

// Cursors made from CURSOR resources, by the resource they came from; a
// handle is the address of its QCursor.
std::map<HRSRC, std::unique_ptr<QCursor>>& so_ResourceCursors()
{
  static std::map<HRSRC, std::unique_ptr<QCursor>> so;
  return so;
}

// The Qt cursor of a handle; the arrow for one the layer did not make.
QCursor o_QtCursor(HCURSOR h_Cursor)
{
  // Null means a hidden pointer. Without this test it would fall through to the arrow at the end.
  if (h_Cursor == nullptr)
    return QCursor(Qt::BlankCursor);
  // Compared as integers because the handle may point at something unrelated to the array, where
  // ordering raw pointers has no defined meaning.
  const auto n_Value = reinterpret_cast<uintptr_t>(h_Cursor);
  const auto n_First = reinterpret_cast<uintptr_t>(&sac_CursorTags[0]);
  if (n_Value >= n_First && n_Value < n_First + sn_CursorCount)
    return QCursor(sao_Cursors[n_Value - n_First].e_Shape);
  // The handle is matched against the cursors held here before anything is read through it, so an
  // unknown value is not dereferenced.
  for (const auto& [h_Resource, pco_Cursor] : so_ResourceCursors())
    if (reinterpret_cast<HCURSOR>(pco_Cursor.get()) == h_Cursor)
      return *pco_Cursor;
  return QCursor(Qt::ArrowCursor);
}

// Finds the resource first and uses its HRSRC as the cache key, so a repeated load returns the
// handle already made. The unique_ptr keeps each QCursor at a fixed address while the map grows,
// which the handles depend on.
HCURSOR h_ResourceCursor(HINSTANCE h_Instance, const WCHAR* qcuz_Name)
{
  const HRSRC h_Resource = FindResourceW(h_Instance, qcuz_Name, RT_CURSOR);
  if (h_Resource == nullptr)
    return nullptr;
  auto& o_Cursors = so_ResourceCursors();
  if (const auto it = o_Cursors.find(h_Resource); it != o_Cursors.end())
    return reinterpret_cast<HCURSOR>(it->second.get());
  const auto* qcb = static_cast<const unsigned char*>(LockResource(LoadResource(h_Instance, h_Resource)));
  st_ResourcePicture o_Picture;
  QImage o_Image;
  // Both failures leave before the emplace below, so a picture that cannot be read is not cached
  // and the next call tries again. The picture's fields are used only once the reader has answered
  // 0.
  if (n_ReadResourcePicture(sn_ResourceCursor, qcb, SizeofResource(h_Instance, h_Resource), &o_Picture) != 0 ||
      !o_Image.loadFromData(o_Picture.qcb_File, static_cast<int>(o_Picture.n_Size)))
  {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  auto pco_Cursor = std::make_unique<QCursor>(QPixmap::fromImage(o_Image), o_Picture.n_HotX, o_Picture.n_HotY);
  // Taken before the move below, which leaves pco_Cursor empty.
  const auto h_Cursor = reinterpret_cast<HCURSOR>(pco_Cursor.get());
  o_Cursors.emplace(h_Resource, std::move(pco_Cursor));
  return h_Cursor;
}

// Turns a stored handle whose window is gone into null, so callers need not check the stored focus
// and capture themselves.
HWND h_Live(HWND h_Window)
{
  return pso_Peek(h_Window) != nullptr ? h_Window : nullptr;
}

// Whether h_Window is h_Tree or lies inside it.
bool b_Within(HWND h_Window, HWND h_Tree)
{
  return h_Window != nullptr && (h_Window == h_Tree || IsChild(h_Tree, h_Window));
}

// QCursor's static position calls need a running GUI application; without one the stored virtual
// pointer is used.
bool b_RealPointer()
{
  return b_RealDesktop() && QGuiApplication::instance() != nullptr;
}

bool b_Contains(HWND h_Window, POINT so_Point)
{
  RECT so_Rect{};
  // Right and bottom are exclusive: a window from 10 to 20 holds 10 to 19, so two windows side by
  // side do not both claim the shared edge. A failed GetWindowRect counts as a miss.
  return GetWindowRect(h_Window, &so_Rect) && so_Point.x >= so_Rect.left && so_Point.x < so_Rect.right &&
         so_Point.y >= so_Rect.top && so_Point.y < so_Rect.bottom;
}

// The deepest shown, enabled child of a window at a point, or the window.
HWND h_DeepestAt(HWND h_Window, POINT so_Point)
{
  // h_Window must be live, since its entry is read without a test. The first matching child in
  // list order wins and the search continues inside it alone.
  st_Window* pso_Window = pso_Peek(h_Window);
  for (HWND h_Child : pso_Window->ah_Children)
  {
    st_Window* pso_Child = pso_Peek(h_Child);
    // Masking both bits and comparing with WS_VISIBLE demands visible set and disabled clear in
    // one test. A child that fails is skipped with its whole subtree, and the point falls to a
    // later sibling or to the parent.
    if (pso_Child != nullptr && (pso_Child->n_Style & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE &&
        b_Contains(h_Child, so_Point))
      return h_DeepestAt(h_Child, so_Point);
  }
  return h_Window;
}
}  // namespace

st_InputState& so_Input()
{
  static st_InputState so_The;
  return so_The;
}

// Queues input with no target window yet. The time, pointer position and key table are fixed now,
// while pf_Cook travels with the entry for later. The serial rises under the lock, so its order
// matches the queue's.
void v_QueueInput(UINT n_Message, std::shared_ptr<const st_KeyTable> pco_Keys, std::function<bool(MSG*)> pf_Cook)
{
  static uint64_t sn_Serial = 0;
  st_State& o_State = so_State();
  {
    std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
    st_QueueEntry o_Entry;
    o_Entry.so_Msg = MSG{nullptr, n_Message, 0, 0, GetTickCount(), so_Input().so_Pointer};
    o_Entry.pco_Keys = std::move(pco_Keys);
    o_Entry.pf_Cook = std::move(pf_Cook);
    o_Entry.n_InputSerial = ++sn_Serial;
    o_State.o_Queue.push_back(std::move(o_Entry));
  }
  // Called after the lock's scope has closed, so the queue mutex is not held during the wake.
  v_WakeGuiThread();
}

void v_TookInput(const st_QueueEntry& o_Entry)
{
  // An entry without a key table leaves the position and the key snapshot of the last input in
  // place.
  if (o_Entry.pco_Keys == nullptr)
    return;
  st_InputState& o_Input = so_Input();
  // Each coordinate is cut to 16 bits: x = -1, y = 5 gives 0x0005FFFF. A reader must sign-extend
  // the words to get negative positions back.
  o_Input.n_MessagePos =
    static_cast<DWORD>(MAKELPARAM(static_cast<WORD>(o_Entry.so_Msg.pt.x), static_cast<WORD>(o_Entry.so_Msg.pt.y)));
  o_Input.ao_Sync = *o_Entry.pco_Keys;
}

// Drops each reference the input state keeps to the window, without sending any message. Resetting
// the last press also stops a later press from pairing with it as a double click.
void v_ForgetInputWindow(HWND h_Window)
{
  st_InputState& o_Input = so_Input();
  if (o_Input.h_Focus == h_Window)
    o_Input.h_Focus = nullptr;
  if (o_Input.h_Capture == h_Window)
    o_Input.h_Capture = nullptr;
  if (o_Input.h_MouseWindow == h_Window)
    o_Input.h_MouseWindow = nullptr;
  if (o_Input.so_LastPress.h_Window == h_Window)
    o_Input.so_LastPress = st_LastPress{};
  if (o_Input.so_Track.h_Window == h_Window)
    o_Input.so_Track = st_BarTrack{};
}

void v_FocusOnHide(HWND h_Window)
{
  st_Window* pso_Window = pso_Peek(h_Window);
  // Also true when the focus is on a descendant of the hidden child, not just on the child itself.
  // Top-level windows are left alone here.
  if (pso_Window != nullptr && pso_Window->b_IsChild() && b_Within(h_Live(so_Input().h_Focus), h_Window))
    SetFocus(pso_Window->h_Parent);
}

void v_FocusLeaves(HWND h_TopLevel, HWND h_Next)
{
  st_InputState& o_Input = so_Input();
  const HWND h_Old = h_Live(o_Input.h_Focus);
  if (h_TopLevel == nullptr || !b_Within(h_Old, h_TopLevel))
    return;
  // Cleared before the message goes out, so GetFocus inside the WM_KILLFOCUS handler answers null.
  // h_Next is only reported in wParam; it is not given the focus here.
  o_Input.h_Focus = nullptr;
  SendMessageW(h_Old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h_Next), 0);
}

bool b_TypedText(const MSG& so_Msg, std::u16string* po_Text)
{
  std::deque<st_Typed>& ao_Typed = so_Input().ao_Typed;
  // The text is found by comparing the message's fields, all but the pointer position. A match is
  // consumed, and on a miss *po_Text stays untouched.
  const auto it = std::find_if(ao_Typed.begin(), ao_Typed.end(), [&](const st_Typed& o_Typed) {
    const MSG& so_Key = o_Typed.so_Msg;
    return so_Key.hwnd == so_Msg.hwnd && so_Key.message == so_Msg.message && so_Key.wParam == so_Msg.wParam &&
           so_Key.lParam == so_Msg.lParam && so_Key.time == so_Msg.time;
  });
  if (it == ao_Typed.end())
    return false;
  *po_Text = it->o_Text;
  // Keys before it were taken without being translated: their text is lost,
  // as it would be on the system the program was written for.
  ao_Typed.erase(ao_Typed.begin(), it + 1);
  return true;
}
}  // namespace qlx_win32

using namespace qlx_win32;

SHORT GetKeyState(int i_VirtualKey)
{
  const BYTE n_State = so_Input().ao_Sync[static_cast<size_t>(i_VirtualKey & 0xFF)];
  // A held, toggled key (0x81) becomes 0xFF81, which is -127 as a SHORT; a released, toggled one
  // gives 1. Callers can test the sign for down and the low bit for toggled.
  return static_cast<SHORT>(((n_State & 0x80) != 0 ? 0xFF80 : 0) | (n_State & 1));
}

SHORT GetAsyncKeyState(int i_VirtualKey)
{
  const BYTE n_State = so_Input().ao_Async[static_cast<size_t>(i_VirtualKey & 0xFF)];
  return static_cast<SHORT>((n_State & 0x80) != 0 ? 0x8000 : 0);
}

HWND SetFocus(HWND h_Window)
{
  st_InputState& o_Input = so_Input();
  if (h_Window != nullptr)
  {
    st_Window* pso_Window = pso_Find(h_Window);
    if (pso_Window == nullptr)
      return nullptr;
    if (pso_Window->b_Desktop)
    {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    const HWND h_Top = h_TopLevelOf(h_Window);
    if (GetActiveWindow() != h_Top)
    {
      v_Activate(h_Top, false);
      // Activation can run window procedures, and one of them may have destroyed the window, so it
      // is looked up again.
      if (pso_Peek(h_Window) == nullptr)
        return nullptr;
    }
  }
  // Read after the activation, which may itself have moved the focus.
  const HWND h_Old = h_Live(o_Input.h_Focus);
  if (h_Old == h_Window)
    return h_Old;
  // Stored before WM_KILLFOCUS is sent, so the old window's handler already sees the new focus. If
  // that handler calls SetFocus itself, the stored value changes and the test below skips
  // WM_SETFOCUS.
  o_Input.h_Focus = h_Window;
  if (h_Old != nullptr)
    SendMessageW(h_Old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h_Window), 0);
  // The old window's procedure may have moved the focus elsewhere already.
  if (h_Window != nullptr && pso_Peek(h_Window) != nullptr && o_Input.h_Focus == h_Window)
  {
    SendMessageW(h_Window, WM_SETFOCUS, reinterpret_cast<WPARAM>(h_Old), 0);
    // Looked up anew because the WM_SETFOCUS handler may have destroyed the window.
    if (st_Window* pso_Window = pso_Peek(h_Window); pso_Window != nullptr && pso_Window->pco_Widget != nullptr)
      pso_Window->pco_Widget->setFocus(Qt::OtherFocusReason);
  }
  return h_Old;
}

HWND GetFocus()
{
  return h_Live(so_Input().h_Focus);
}

HWND SetCapture(HWND h_Window)
{
  st_InputState& o_Input = so_Input();
  if (h_Window != nullptr && pso_Find(h_Window) == nullptr)
    return nullptr;
  const HWND h_Old = h_Live(o_Input.h_Capture);
  // Stored before the notification, so GetCapture inside the WM_CAPTURECHANGED handler gives the
  // new holder. Capturing again for the same window sends nothing.
  o_Input.h_Capture = h_Window;
  if (h_Old != nullptr && h_Old != h_Window)
    SendMessageW(h_Old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h_Window));
  return h_Old;
}

BOOL ReleaseCapture()
{
  SetCapture(nullptr);
  return TRUE;
}

HWND GetCapture()
{
  return h_Live(so_Input().h_Capture);
}

UINT GetDoubleClickTime()
{
  return so_Input().n_DoubleClickTime;
}

BOOL SetDoubleClickTime(UINT n_Milliseconds)
{
  // Zero restores the default of 500.
  so_Input().n_DoubleClickTime = n_Milliseconds == 0 ? 500 : n_Milliseconds;
  return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE h_Instance, const WCHAR* qcuz_Name)
{
  const auto n_Id = reinterpret_cast<uintptr_t>(qcuz_Name);
  // A value below 0x10000 is a number, not a string address, so it is compared and not read as
  // text. A number missing from the table goes on to the resource lookup.
  if (h_Instance == nullptr && n_Id < 0x10000)
    for (size_t n = 0; n < sn_CursorCount; ++n)
      if (sao_Cursors[n].n_Id == n_Id)
        return reinterpret_cast<HCURSOR>(&sac_CursorTags[n]);
  return h_ResourceCursor(h_Instance, qcuz_Name);
}

HCURSOR SetCursor(HCURSOR h_Cursor)
{
  st_InputState& o_Input = so_Input();
  const HCURSOR h_Old = o_Input.h_Cursor;
  // Remembered even when no window is under the pointer; only the widget of the window last under
  // it is changed at once.
  o_Input.h_Cursor = h_Cursor;
  if (st_Window* pso_Window = pso_Peek(o_Input.h_MouseWindow); pso_Window != nullptr && pso_Window->pco_Widget)
    pso_Window->pco_Widget->setCursor(o_QtCursor(h_Cursor));
  return h_Old;
}

HCURSOR GetCursor()
{
  return so_Input().h_Cursor;
}

BOOL GetCursorPos(POINT* pso_Point)
{
  if (pso_Point == nullptr)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (b_RealPointer())
  {
    const QPoint o_Pos = QCursor::pos();
    // The stored copy is refreshed too, so input queued afterwards carries this position.
    so_Input().so_Pointer = POINT{o_Pos.x(), o_Pos.y()};
  }
  *pso_Point = so_Input().so_Pointer;
  return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
  const int i_Width = GetSystemMetrics(SM_CXSCREEN);
  const int i_Height = GetSystemMetrics(SM_CYSCREEN);
  // The pointer stays on the screen.
  const POINT so_Old = so_Input().so_Pointer;
  // On a screen 1920 wide, x = 5000 becomes 1919 and x = -3 becomes 0. The inner max keeps the
  // upper bound from dropping below 0 when a metric is 0, which std::clamp does not allow.
  const POINT so_New{std::clamp(x, 0, std::max(i_Width - 1, 0)), std::clamp(y, 0, std::max(i_Height - 1, 0))};
  so_Input().so_Pointer = so_New;
  if (b_RealPointer())
  {
    // The desktop reports the move like any other.
    QCursor::setPos(so_New.x, so_New.y);
    return TRUE;
  }
  // The virtual pointer has no desktop to report its move, so one is queued here, and only if the
  // position really changed. It is handled when a loop reaches it, not during this call.
  if (so_New.x != so_Old.x || so_New.y != so_Old.y)
    if (const HWND h_Under = WindowFromPoint(so_New))
      v_QueueMouseMove(h_Under, so_New);
  return TRUE;
}

HWND WindowFromPoint(POINT so_Point)
{
  std::vector<HWND> ah_TopLevels;
  // Windows left out here do not block the point: one lying beneath them can still be found.
  for (const auto& [n_Key, pco_Window] : so_State().o_Windows)
    if (!pco_Window->b_IsChild() && !pco_Window->b_Desktop && !pco_Window->b_Minimized &&
        (pco_Window->n_Style & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE)
      ah_TopLevels.push_back(pco_Window->h_Self);
  // Newest on top, the active window above all but the topmost ones.
  std::reverse(ah_TopLevels.begin(), ah_TopLevels.end());
  // Lifts the active window to the front and keeps the order of the rest: D, C, B, A with B active
  // becomes B, D, C, A.
  if (const auto it = std::find(ah_TopLevels.begin(), ah_TopLevels.end(), GetActiveWindow()); it != ah_TopLevels.end())
    std::rotate(ah_TopLevels.begin(), it, it + 1);
  // Must come after the rotation and be stable: if A is topmost, B, D, C, A becomes A, B, D, C,
  // with the order inside both groups kept.
  std::stable_partition(ah_TopLevels.begin(), ah_TopLevels.end(),
                        [](HWND h) { return (pso_Peek(h)->n_ExStyle & WS_EX_TOPMOST) != 0; });
  for (HWND h_Top : ah_TopLevels)
    if (b_Contains(h_Top, so_Point))
      return h_DeepestAt(h_Top, so_Point);
  return nullptr;
}

DWORD GetMessagePos()
{
  return so_Input().n_MessagePos;
}
