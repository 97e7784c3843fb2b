// The window table, creation and destruction, the data of a window, its
// relations and the default procedure.
#include "Platform/Win32/User/WindowTable.h"

#include "Platform/Win32/Menu/MenuInt.h"

#include "Platform/Basis/Core/Assert.h"
#include "Platform/Win32/User/SystemTables.h"

#include <QCoreApplication>
#include <QImage>
#include <QThread>
#include <QWidget>

#include <algorithm>

namespace qlx_win32
{
st_Window::st_Window() = default;

st_Window::~st_Window()
{
  // Deleted in this file because QWidget is a complete type here, so its destructor runs.
  delete pco_Widget;
}

// Never destroyed: a process that ends by exit() with windows still there
// (Qt ends so when the display's connection breaks, from inside any loop)
// would otherwise free the records, and with them the widgets, while Qt
// still tells widgets of the change, and leave any later static destructor
// that destroys a window a freed table to look it up in. The normal end
// destroys every window before the application goes (Application.cpp).
st_State& so_State()
{
  static st_State& so_The = *new st_State;
  return so_The;
}

namespace
{
// Window handles are spread over a range no other handle of the layer uses,
// counted up and never reused.
constexpr uintptr_t sn_HandleBase = 0x3A5700000000;

// Handles lie 4 apart: counter value 3 gives the base plus 12. The counter is not locked, so
// handles are made on the GUI thread only.
HWND h_MakeHandle(st_State& o_State)
{
  return reinterpret_cast<HWND>(sn_HandleBase + 4 * o_State.n_NextHandle++);
}
}  // namespace

// Looks a window up without setting an error, for places where it may rightly be gone. No lock is
// taken, because the table is changed only on the GUI thread. The pointer is good until v_Remove
// runs for that window, and any message sent may lead there, so callers look the handle up again
// after sending one.
st_Window* pso_Peek(HWND h_Window)
{
  // Windows belong to the GUI thread; only IsWindow and PostMessage may be
  // called from others, and they do not come here.
  QLX_ASSERT(QCoreApplication::instance() == nullptr ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
  st_State& o_State = so_State();
  if (h_Window == nullptr)
    return nullptr;
  const auto it = o_State.o_Windows.find(reinterpret_cast<uintptr_t>(h_Window));
  return it == o_State.o_Windows.end() ? nullptr : it->second.get();
}

// The lookup for calls made by the program: a null or stale handle also sets the last error.
st_Window* pso_Find(HWND h_Window)
{
  st_Window* pso_Window = pso_Peek(h_Window);
  if (pso_Window == nullptr)
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return pso_Window;
}

// i_Max counts the terminator: "hello" with i_Max 4 writes "hel" and a zero and returns 3. Without
// room for even the terminator nothing is written.
int i_CopyText(const std::u16string& o_Text, WCHAR* qu_Out, int i_Max)
{
  if (qu_Out == nullptr || i_Max <= 0)
    return 0;
  const int i_Count = std::min(static_cast<int>(o_Text.size()), i_Max - 1);
  std::copy_n(o_Text.data(), i_Count, qu_Out);
  qu_Out[i_Count] = 0;
  return i_Count;
}

// Climbs from child to parent and stops at the first window that is not a child or whose parent is
// gone. Owners are not followed. A stale handle gives null.
HWND h_TopLevelOf(HWND h_Window)
{
  st_Window* pso_Window = pso_Peek(h_Window);
  while (pso_Window != nullptr && pso_Window->b_IsChild() && pso_Peek(pso_Window->h_Parent) != nullptr)
    pso_Window = pso_Peek(pso_Window->h_Parent);
  return pso_Window ? pso_Window->h_Self : nullptr;
}

namespace
{
RECT so_DefaultRect(bool b_Child, int x, int y, int cx, int cy)
{
  // A default x sets y too, whatever y was given; a default y alone is not looked for. Width and
  // height work the same way.
  if (x == CW_USEDEFAULT)
  {
    // Top-level windows cascade from the screen's corner.
    static int si_Cascade = 0;
    // Top-level windows start at 0, 26, 52 and so on up to 182, and the ninth starts at 0 again.
    // Children do not advance the count.
    x = y = b_Child ? 0 : 26 * (si_Cascade++ % 8);
  }
  if (cx == CW_USEDEFAULT)
  {
    // On a screen of 1024 x 768 this gives 768 x 576.
    cx = b_Child ? 0 : GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
    cy = b_Child ? 0 : GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
  }
  // Negative sizes become 0, so the rectangle is never inverted.
  return RECT{x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
}

// Other threads may post to the queue, so it is cleaned under the lock.
void v_DropPosted(HWND h_Window)
{
  st_State& o_State = so_State();
  std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
  std::erase_if(o_State.o_Queue, [&](const st_QueueEntry& o_Entry) { return o_Entry.so_Msg.hwnd == h_Window; });
}

// Removes the record of a window whose WM_NCDESTROY has been sent.
void v_Remove(HWND h_Window)
{
  st_State& o_State = so_State();
  st_Window* pso_Window = pso_Peek(h_Window);
  if (pso_Window == nullptr)
    return;
  // The parent's list must lose the handle before the record goes: GetDlgItem uses the records of
  // listed children without checking for null.
  if (st_Window* pso_Parent = pso_Peek(pso_Window->h_Parent))
    std::erase(pso_Parent->ah_Children, h_Window);
  if (pso_Window->pso_Class)
    --pso_Window->pso_Class->n_Windows;
  if (o_State.h_Active == h_Window)
    o_State.h_Active = nullptr;
  std::erase(o_State.ah_Activated, h_Window);
  v_ForgetMenuWindow(h_Window);
  v_ForgetInputWindow(h_Window);
  v_KillWindowTimers(h_Window);
  v_DropPosted(h_Window);
  // Declared outside the locked block so that the record, and the widget with it, is destroyed
  // after the mutex is released. The mutex is not recursive, so code run by the widget's end that
  // took it again, as IsWindow does, would block forever.
  std::unique_ptr<st_Window> pco_Gone;
  {
    std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
    const auto it = o_State.o_Windows.find(reinterpret_cast<uintptr_t>(h_Window));
    pco_Gone = std::move(it->second);
    o_State.o_Windows.erase(it);
  }
  // The widget goes with the record, after its children's widgets.
}

// Marks the whole subtree before any message of destruction is sent. From then on h_Create refuses
// new children and owned windows for these windows, and DestroyWindow on one of them answers TRUE
// and does nothing.
void v_MarkDestroying(HWND h_Window)
{
  st_Window* pso_Window = pso_Peek(h_Window);
  if (pso_Window == nullptr)
    return;
  pso_Window->b_Destroying = true;
  for (HWND h_Child : std::vector<HWND>(pso_Window->ah_Children))
    v_MarkDestroying(h_Child);
}

// WM_DESTROY goes to a window before its children.
void v_SendDestroy(HWND h_Window)
{
  if (pso_Peek(h_Window) == nullptr)
    return;
  SendMessageW(h_Window, WM_DESTROY, 0, 0);
  // Looked up again because the handler has run, and the list is copied because handlers further
  // down may change it.
  if (st_Window* pso_Window = pso_Peek(h_Window))
    for (HWND h_Child : std::vector<HWND>(pso_Window->ah_Children))
      v_SendDestroy(h_Child);
}

// WM_NCDESTROY goes to the children before their window; then each record
// goes.
void v_SendFinal(HWND h_Window)
{
  st_Window* pso_Window = pso_Peek(h_Window);
  if (pso_Window == nullptr)
    return;
  // A copy is needed here: each child's v_Remove takes the child out of the list being walked.
  for (HWND h_Child : std::vector<HWND>(pso_Window->ah_Children))
    v_SendFinal(h_Child);
  // The children's handlers ran program code, so the window itself may be gone by now.
  if (pso_Peek(h_Window) == nullptr)
    return;
  SendMessageW(h_Window, WM_NCDESTROY, 0, 0);
  v_Remove(h_Window);
}

// Makes the record, links it into the table and its parent, then sends WM_NCCREATE, WM_CREATE,
// WM_SIZE and WM_MOVE and shows the window if asked to. Each message runs program code that may
// destroy the new window, so from the first one on the handle is looked up again before the record
// is used. The answer is null when the window did not survive its own creation.
HWND h_Create(DWORD n_ExStyle, const WCHAR* qcuz_Class, const WCHAR* qcuz_Name, DWORD n_Style, int x, int y, int cx,
              int cy, HWND h_Parent, HMENU h_Menu, HINSTANCE h_Instance, void* pv_Param)
{
  st_State& o_State = so_State();
  if (QCoreApplication::instance() == nullptr)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The record takes a share of the class, so the class lives at least as long as its windows.
  const std::shared_ptr<st_Class> pso_Class = qcuz_Class ? pso_FindClass(qcuz_Class, h_Instance) : nullptr;
  if (!pso_Class)
  {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return nullptr;
  }
  const bool b_Child = (n_Style & WS_CHILD) != 0;
  if (h_Parent != nullptr && pso_Find(h_Parent) == nullptr)
    return nullptr;
  // A window on its way out takes no new children or owned windows: they
  // would outlive it.
  if (h_Parent != nullptr && pso_Peek(h_Parent)->b_Destroying)
  {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // A child needs a real parent; the desktop does not count as one.
  if (b_Child && (h_Parent == nullptr || h_Parent == o_State.h_Desktop))
  {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }

  auto pco_New = std::make_unique<st_Window>();
  st_Window& o_New = *pco_New;
  o_New.h_Self = h_MakeHandle(o_State);
  o_New.pso_Class = pso_Class;
  o_New.pf_Proc = pso_Class->pf_Proc;
  o_New.h_Instance = h_Instance;
  // Visibility stays off in the record until the ShowWindow call at the end, so the creation
  // handlers find a hidden window.
  o_New.n_Style = n_Style & ~WS_VISIBLE;
  o_New.n_ExStyle = n_ExStyle;
  // For a child, h_Menu carries its control id. For any other window h_Parent only names an owner,
  // and the owner is that window's top-level ancestor: a dialog opened from a button belongs to
  // the frame around the button.
  if (b_Child)
  {
    o_New.h_Parent = h_Parent;
    o_New.i_Id = reinterpret_cast<LONG_PTR>(h_Menu);
  }
  else if (h_Parent != nullptr && h_Parent != o_State.h_Desktop)
    o_New.h_Owner = h_TopLevelOf(h_Parent);
  o_New.ai_Extra.assign(pso_Class->n_WindowExtraWords, 0);
  o_New.so_Window = so_DefaultRect(b_Child, x, y, cx, cy);
  o_New.so_Normal = o_New.so_Window;
  const HWND h_New = o_New.h_Self;
  {
    // The lock is for readers on other threads, such as IsWindow. Moving the pointer does not move
    // the record, so o_New stays valid and now refers to the one in the table.
    std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
    o_State.o_Windows.emplace(reinterpret_cast<uintptr_t>(h_New), std::move(pco_New));
  }
  // v_Remove takes this count back.
  ++pso_Class->n_Windows;
  // Children are linked below their older siblings: creation order is the
  // order of the z-order from the top, as dialogs rely on for tabbing.
  if (b_Child)
    pso_Peek(h_Parent)->ah_Children.push_back(h_New);
  v_MakeWidget(o_New);
  if (!b_Child && h_Menu != nullptr)
    v_AdoptMenu(h_New, h_Menu);
  v_Invalidate(o_New, QRegion(0, 0, 1 << 24, 1 << 24), true);

  const RECT so_Rect = o_New.so_Window;
  // Carries the resolved position and size, not CW_USEDEFAULT, but the style and parent as the
  // caller gave them. It lives on the stack, so a handler must not keep the pointer it gets in
  // lParam.
  CREATESTRUCTW so_Create{pv_Param,
                          h_Instance,
                          h_Menu,
                          h_Parent,
                          static_cast<int>(so_Rect.bottom - so_Rect.top),
                          static_cast<int>(so_Rect.right - so_Rect.left),
                          static_cast<int>(so_Rect.top),
                          static_cast<int>(so_Rect.left),
                          static_cast<LONG>(n_Style),
                          qcuz_Name,
                          qcuz_Class,
                          n_ExStyle};
  const LPARAM l_Create = reinterpret_cast<LPARAM>(&so_Create);
  if (SendMessageW(h_New, WM_NCCREATE, 0, l_Create) == 0)
  {
    // Refused before it was made: only WM_NCDESTROY follows.
    if (pso_Peek(h_New) != nullptr)
    {
      // Marked first, so that a DestroyWindow call from the WM_NCDESTROY handler does not start a
      // second round.
      v_MarkDestroying(h_New);
      v_SendFinal(h_New);
    }
    return nullptr;
  }
  // The lookup comes first, so WM_CREATE is not sent to a window that its WM_NCCREATE handler
  // destroyed. For such a window DestroyWindow finds nothing to do.
  if (pso_Peek(h_New) == nullptr || SendMessageW(h_New, WM_CREATE, 0, l_Create) == -1)
  {
    DestroyWindow(h_New);
    return nullptr;
  }
  st_Window* pso_New = pso_Peek(h_New);
  if (pso_New == nullptr)
    return nullptr;
  SendMessageW(h_New, WM_SIZE, SIZE_RESTORED, l_SizeParam(so_ClientRect(*pso_New)));
  if (pso_Peek(h_New) != nullptr)
    SendMessageW(h_New, WM_MOVE, 0, l_MoveParam(h_New));
  // Reads the caller's style, since the record's copy had WS_VISIBLE taken out. Maximized wins if
  // both size bits are set.
  if (pso_Peek(h_New) != nullptr && (n_Style & WS_VISIBLE) != 0)
    ShowWindow(h_New, (n_Style & WS_MAXIMIZE)   ? SW_SHOWMAXIMIZED
                      : (n_Style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                                : SW_SHOW);
  return pso_Peek(h_New) != nullptr ? h_New : nullptr;
}
}  // namespace
}  // namespace qlx_win32

using namespace qlx_win32;

HWND CreateWindowExW(DWORD n_ExStyle, const WCHAR* qcuz_Class, const WCHAR* qcuz_Name, DWORD n_Style, int x, int y,
                     int cx, int cy, HWND h_Parent, HMENU h_Menu, HINSTANCE h_Instance, void* pv_Param)
{
  return h_Create(n_ExStyle, qcuz_Class, qcuz_Name, n_Style, x, y, cx, cy, h_Parent, h_Menu, h_Instance, pv_Param);
}

HWND CreateWindowExA(DWORD n_ExStyle, const char* qccz_Class, const char* qccz_Name, DWORD n_Style, int x, int y,
                     int cx, int cy, HWND h_Parent, HMENU h_Menu, HINSTANCE h_Instance, void* pv_Param)
{
  // A value below 0x10000 is a class atom, not an address, so it must be passed on without being
  // read as text.
  const bool b_Atom = reinterpret_cast<uintptr_t>(qccz_Class) < 0x10000;
  const std::u16string o_Class = b_Atom ? std::u16string() : o_FromAnsi(qccz_Class);
  // The converted strings are locals that last until h_Create returns, which covers the creation
  // messages that point to them.
  const std::u16string o_Name = o_FromAnsi(qccz_Name);
  const WCHAR* qcuz_Class = b_Atom ? reinterpret_cast<const WCHAR*>(qccz_Class) : o_Class.c_str();
  return h_Create(n_ExStyle, qcuz_Class, qccz_Name ? o_Name.c_str() : nullptr, n_Style, x, y, cx, cy, h_Parent, h_Menu,
                  h_Instance, pv_Param);
}

BOOL DestroyWindow(HWND h_Window)
{
  st_State& o_State = so_State();
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return FALSE;
  if (pso_Window->b_Desktop)
  {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Reached when a handler destroys a window whose destruction is under way; the outer call
  // finishes the work.
  if (pso_Window->b_Destroying)
    return TRUE;
  v_MarkDestroying(h_Window);
  // Owned windows go first.
  std::vector<HWND> ah_Owned;
  // Collected before any is destroyed, because destroying a window erases it from the map being
  // walked.
  for (const auto& [n_Key, pco_Other] : o_State.o_Windows)
    if (pco_Other->h_Owner == h_Window)
      ah_Owned.push_back(pco_Other->h_Self);
  for (HWND h_Owned : ah_Owned)
    DestroyWindow(h_Owned);
  // Destroying the owned windows ran program code, so the pointer from above may no longer be
  // good.
  if (st_Window* pso_Live = pso_Peek(h_Window); pso_Live != nullptr && pso_Live->pco_Widget != nullptr)
    pso_Live->pco_Widget->hide();
  // Activation is handed on while the window still exists; v_Remove only clears the handle if it
  // is active again by then.
  if (o_State.h_Active == h_Window)
    v_Activate(h_ActivationHeir(h_Window), false);
  // Two full passes: each window in the tree gets WM_DESTROY while the records still stand, and
  // only then are they removed from the leaves up.
  v_SendDestroy(h_Window);
  v_SendFinal(h_Window);
  return TRUE;
}

// Takes the lock because other threads may call it. For them the answer may be out of date as soon
// as it is given.
BOOL IsWindow(HWND h_Window)
{
  st_State& o_State = so_State();
  std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
  return h_Window != nullptr && o_State.o_Windows.count(reinterpret_cast<uintptr_t>(h_Window)) != 0;
}

LRESULT CallWindowProcW(WNDPROC pf_Proc, HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  return pf_Proc != nullptr ? pf_Proc(h_Window, n_Message, w, l) : 0;
}

// An answer of 0 may be a stored value or a failure; only a failure sets the last error.
LONG_PTR GetWindowLongPtrW(HWND h_Window, int i_Index)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return 0;
  switch (i_Index)
  {
  case GWLP_WNDPROC:
    return reinterpret_cast<LONG_PTR>(pso_Window->pf_Proc);
  case GWLP_HINSTANCE:
    return reinterpret_cast<LONG_PTR>(pso_Window->h_Instance);
  case GWLP_HWNDPARENT:
    return reinterpret_cast<LONG_PTR>(pso_Window->b_IsChild() ? pso_Window->h_Parent : pso_Window->h_Owner);
  case GWLP_ID:
    return pso_Window->i_Id;
  case GWL_STYLE:
    return static_cast<LONG_PTR>(pso_Window->n_Style);
  case GWL_EXSTYLE:
    return static_cast<LONG_PTR>(pso_Window->n_ExStyle);
  case GWLP_USERDATA:
    return pso_Window->i_UserData;
  default:
    // Indexes not named above address the extra words, which the class sized and h_Create set to
    // 0.
    if (LONG_PTR* pi_Word = pi_ExtraWord(pso_Window->ai_Extra, i_Index))
      return *pi_Word;
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
}

LONG_PTR SetWindowLongPtrW(HWND h_Window, int i_Index, LONG_PTR i_Value)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return 0;
  // Fields that are LONG_PTR themselves are swapped together at the end through this pointer. The
  // procedure and the styles have other types, so they convert and return in their own cases.
  LONG_PTR* pi_Field = nullptr;
  LONG_PTR i_Old = 0;
  switch (i_Index)
  {
  case GWLP_WNDPROC:
    i_Old = reinterpret_cast<LONG_PTR>(pso_Window->pf_Proc);
    pso_Window->pf_Proc = reinterpret_cast<WNDPROC>(i_Value);
    return i_Old;
  case GWLP_ID:
    pi_Field = &pso_Window->i_Id;
    break;
  case GWLP_USERDATA:
    pi_Field = &pso_Window->i_UserData;
    break;
  case GWL_STYLE:
    // Visibility changes only through ShowWindow and SetWindowPos.
    i_Old = static_cast<LONG_PTR>(pso_Window->n_Style);
    // Writing 0 to a visible window leaves just WS_VISIBLE, and writing WS_VISIBLE to a hidden one
    // leaves it hidden.
    pso_Window->n_Style = (static_cast<DWORD>(i_Value) & ~WS_VISIBLE) | (pso_Window->n_Style & WS_VISIBLE);
    return i_Old;
  case GWL_EXSTYLE:
    i_Old = static_cast<LONG_PTR>(pso_Window->n_ExStyle);
    pso_Window->n_ExStyle = static_cast<DWORD>(i_Value);
    return i_Old;
  default:
    pi_Field = pi_ExtraWord(pso_Window->ai_Extra, i_Index);
    if (pi_Field == nullptr)
    {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
  }
  i_Old = *pi_Field;
  *pi_Field = i_Value;
  return i_Old;
}

BOOL SetPropW(HWND h_Window, const WCHAR* qcuz_Name, HANDLE h_Data)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return FALSE;
  if (qcuz_Name == nullptr)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A second call with the same name replaces the value. The window does not own the handle:
  // destroying the window does not free what it refers to.
  pso_Window->o_Props[qcuz_Name] = h_Data;
  return TRUE;
}

HANDLE GetPropW(HWND h_Window, const WCHAR* qcuz_Name)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr || qcuz_Name == nullptr)
    return nullptr;
  const auto it = pso_Window->o_Props.find(qcuz_Name);
  // A property stored as null looks the same as a missing one.
  return it == pso_Window->o_Props.end() ? nullptr : it->second;
}

HANDLE RemovePropW(HWND h_Window, const WCHAR* qcuz_Name)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr || qcuz_Name == nullptr)
    return nullptr;
  const auto it = pso_Window->o_Props.find(qcuz_Name);
  if (it == pso_Window->o_Props.end())
    return nullptr;
  HANDLE h_Data = it->second;
  pso_Window->o_Props.erase(it);
  return h_Data;
}

BOOL SetWindowTextW(HWND h_Window, const WCHAR* qcuz_Text)
{
  if (pso_Find(h_Window) == nullptr)
    return FALSE;
  // The text goes through the window procedure, so a window class can handle or refuse it. A null
  // pointer is passed on as it is.
  return SendMessageW(h_Window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(qcuz_Text)) != 0;
}

BOOL SetWindowTextA(HWND h_Window, const char* qccz_Text)
{
  const std::u16string o_Text = o_FromAnsi(qccz_Text);
  return SetWindowTextW(h_Window, qccz_Text ? o_Text.c_str() : nullptr);
}

int GetWindowTextW(HWND h_Window, WCHAR* qu_Text, int i_Max)
{
  // Emptied first, so the caller finds an empty string even if the handle is stale or the window's
  // procedure writes nothing.
  if (qu_Text != nullptr && i_Max > 0)
    qu_Text[0] = 0;
  if (pso_Find(h_Window) == nullptr)
    return 0;
  // A negative i_Max becomes 0; cast directly to the unsigned WPARAM it would promise a huge
  // buffer.
  return static_cast<int>(
    SendMessageW(h_Window, WM_GETTEXT, static_cast<WPARAM>(std::max(i_Max, 0)), reinterpret_cast<LPARAM>(qu_Text)));
}

int GetWindowTextLengthW(HWND h_Window)
{
  if (pso_Find(h_Window) == nullptr)
    return 0;
  return static_cast<int>(SendMessageW(h_Window, WM_GETTEXTLENGTH, 0, 0));
}

HWND GetParent(HWND h_Window)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return nullptr;
  // Null without an error is a normal answer here, for a top-level window with no owner.
  return pso_Window->b_IsChild() ? pso_Window->h_Parent : pso_Window->h_Owner;
}

HWND GetDlgItem(HWND h_Parent, int i_Id)
{
  st_Window* pso_Parent = pso_Find(h_Parent);
  if (pso_Parent == nullptr)
    return nullptr;
  // Searches direct children only, oldest first, so of two children with the same id the older one
  // is found.
  for (HWND h_Child : pso_Parent->ah_Children)
    if (pso_Peek(h_Child)->i_Id == i_Id)
      return h_Child;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int GetDlgCtrlID(HWND h_Window)
{
  st_Window* pso_Window = pso_Find(h_Window);
  return pso_Window != nullptr && pso_Window->b_IsChild() ? static_cast<int>(pso_Window->i_Id) : 0;
}

LRESULT SendDlgItemMessageW(HWND h_Parent, int i_Id, UINT n_Message, WPARAM w, LPARAM l)
{
  HWND h_Child = GetDlgItem(h_Parent, i_Id);
  // An answer of 0 may come from the control or mean that there is none; GetDlgItem sets the last
  // error in the second case.
  return h_Child != nullptr ? SendMessageW(h_Child, n_Message, w, l) : 0;
}

namespace
{
// false when the enumeration was stopped.
bool b_EnumDescendants(HWND h_Parent, WNDENUMPROC pf_Enum, LPARAM l)
{
  st_Window* pso_Parent = pso_Peek(h_Parent);
  if (pso_Parent == nullptr)
    return true;
  // Works on a copy, as the callback may create or destroy windows. Siblings created meanwhile are
  // not visited, and destroyed ones are skipped by the check below.
  for (HWND h_Child : std::vector<HWND>(pso_Parent->ah_Children))
  {
    if (pso_Peek(h_Child) == nullptr)
      continue;
    // A window comes before its own descendants: with A holding B and C, and D beside A, the order
    // is A, B, C, D. A stop at any depth ends the whole walk.
    if (!pf_Enum(h_Child, l))
      return false;
    if (!b_EnumDescendants(h_Child, pf_Enum, l))
      return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND h_Parent, WNDENUMPROC pf_Enum, LPARAM l)
{
  if (pf_Enum == nullptr || pso_Find(h_Parent) == nullptr)
    return FALSE;
  // FALSE also means that the callback stopped the walk, not only that the call failed.
  return b_EnumDescendants(h_Parent, pf_Enum, l) ? TRUE : FALSE;
}

BOOL IsChild(HWND h_Parent, HWND h_Window)
{
  // Climbs through child windows only, so a window is not its own child and an owned window is not
  // a child of its owner. Stale handles give FALSE without an error.
  st_Window* pso_Window = pso_Peek(h_Window);
  while (pso_Window != nullptr && pso_Window->b_IsChild())
  {
    if (pso_Window->h_Parent == h_Parent)
      return TRUE;
    pso_Window = pso_Peek(pso_Window->h_Parent);
  }
  return FALSE;
}

HWND GetDesktopWindow()
{
  st_State& o_State = so_State();
  if (o_State.h_Desktop == nullptr)
  {
    // Made on the first request, without a class, a widget or creation messages. Its size is the
    // screen's at that moment and is not updated here.
    auto pco_Desktop = std::make_unique<st_Window>();
    pco_Desktop->h_Self = h_MakeHandle(o_State);
    pco_Desktop->b_Desktop = true;
    pco_Desktop->n_Style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    pco_Desktop->pf_Proc = DefWindowProcW;
    pco_Desktop->so_Window = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // Saved before the record moves into the table, since pco_Desktop is null afterwards.
    o_State.h_Desktop = pco_Desktop->h_Self;
    std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
    o_State.o_Windows.emplace(reinterpret_cast<uintptr_t>(o_State.h_Desktop), std::move(pco_Desktop));
  }
  return o_State.h_Desktop;
}
