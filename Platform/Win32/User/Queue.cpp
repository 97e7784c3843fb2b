// The message queue of the GUI thread and the loops that empty it.
#include "Platform/Win32/User/WindowTable.h"

#include "Platform/Basis/Time/Clock.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Timer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace qlx_win32
{
HWND h_NextToPaint(HWND h_Filter);

void v_WakeGuiThread()
{
  if (QCoreApplication* pco_App = QCoreApplication::instance())
    if (QAbstractEventDispatcher* pco_Dispatcher = pco_App->thread()->eventDispatcher())
      pco_Dispatcher->wakeUp();
}

namespace
{
// A run of the queue's own for a scope (CloseHold.h).
class CT_Run
{
public:
  CT_Run(HWND h_Window, UINT n_Message) { v_BeginRun(h_Window, n_Message); }
  ~CT_Run() { v_EndRun(); }
  CT_Run(const CT_Run&) = delete;
  CT_Run& operator=(const CT_Run&) = delete;
};

bool b_InRange(UINT n_Message, UINT n_First, UINT n_Last)
{
  return (n_First == 0 && n_Last == 0) || (n_Message >= n_First && n_Message <= n_Last);
}

// Lets Qt deliver what is ready (window-system events, ready sockets,
// queued calls) without waiting.
void v_LetQtRun()
{
  if (QCoreApplication::instance() != nullptr && QThread::currentThread() == QCoreApplication::instance()->thread())
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Waits in Qt's loop until something may have arrived, or a timer is due.
void v_WaitForMore()
{
  const int64_t i_Delay = i_NextTimerDelay();
  if (QCoreApplication::instance() == nullptr)
  {
    CT_Clock::sv_Sleep(i_Delay >= 0 ? static_cast<unsigned>(std::min<int64_t>(i_Delay, 10)) : 10);
    return;
  }
  if (i_Delay >= 0)
    QTimer::singleShot(static_cast<int>(std::clamp<int64_t>(i_Delay, 1, 0x7FFFFFFF)), QCoreApplication::instance(),
                       [] {});
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Routes the input entry at it (the lock held on entry and on return):
// the entry stays in its place meanwhile, hidden from nested loops, and
// becomes the message its cook fills, or goes.
void v_Cook(std::unique_lock<std::mutex>& o_Lock, std::deque<st_QueueEntry>::iterator it)
{
  st_State& o_State = so_State();
  const std::function<bool(MSG*)> pf_Cook = std::move(it->pf_Cook);
  it->pf_Cook = nullptr;
  it->b_Cooking = true;
  const uint64_t n_Serial = it->n_InputSerial;
  MSG so_Msg = it->so_Msg;
  // The procedures asked on the way see the keys of the moment.
  v_TookInput(*it);
  o_Lock.unlock();
  const bool b_Keep = pf_Cook(&so_Msg);
  o_Lock.lock();
  const auto it_Entry = std::find_if(o_State.o_Queue.begin(), o_State.o_Queue.end(), [&](const st_QueueEntry& o_Entry) {
    return o_Entry.n_InputSerial == n_Serial && o_Entry.b_Cooking;
  });
  if (it_Entry == o_State.o_Queue.end())
    return;
  if (!b_Keep)
  {
    o_State.o_Queue.erase(it_Entry);
    return;
  }
  it_Entry->so_Msg = so_Msg;
  it_Entry->b_Cooking = false;
}

// Takes (or with b_Remove false, only looks at) the next message passing
// the filter. With b_Remove, ready sockets met before it are served first
// (*pb_Served tells whether any was).
bool b_Take(MSG* pso_Msg, HWND h_Filter, UINT n_First, UINT n_Last, bool b_Remove, bool* pb_Served = nullptr)
{
  st_State& o_State = so_State();
  for (;;)
  {
    bool b_Served = false;
    bool b_Cooked = false;
    {
      std::unique_lock<std::mutex> o_Lock(o_State.o_Mutex);
      for (auto it = o_State.o_Queue.begin(); it != o_State.o_Queue.end();)
      {
        if (it->b_Socket)
        {
          if (!b_Remove)
          {
            ++it;
            continue;
          }
          const st_QueueEntry o_Entry = *it;
          o_State.o_Queue.erase(it);
          o_Lock.unlock();
          {
            const CT_Run o_Run(nullptr, 0);
            v_ServeSocket(o_Entry);
          }
          b_Served = true;
          if (pb_Served != nullptr)
            *pb_Served = true;
          break;
        }
        if (it->b_Cooking)
        {
          ++it;
          continue;
        }
        if (it->pf_Cook && b_InRange(it->so_Msg.message, n_First, n_Last))
        {
          b_Cooked = true;
          v_Cook(o_Lock, it);
          break;
        }
        // A message for a window destroyed since it was posted is dropped.
        if (it->so_Msg.hwnd != nullptr && o_State.o_Windows.count(reinterpret_cast<uintptr_t>(it->so_Msg.hwnd)) == 0)
        {
          it = o_State.o_Queue.erase(it);
          continue;
        }
        if (b_MatchesFilter(it->so_Msg.hwnd, h_Filter) && b_InRange(it->so_Msg.message, n_First, n_Last))
        {
          *pso_Msg = it->so_Msg;
          if (b_Remove)
          {
            v_TookInput(*it);
            o_State.o_Queue.erase(it);
          }
          o_State.i_MessageTime = static_cast<LONG>(pso_Msg->time);
          return true;
        }
        ++it;
      }
      if (b_Cooked)
        continue;  // the entry became a message, or went: look again
      if (!b_Served && o_State.b_QuitPending)
      {
        *pso_Msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(o_State.i_QuitCode), 0, GetTickCount(), POINT{0, 0}};
        if (b_Remove)
          o_State.b_QuitPending = false;
        return true;
      }
    }
    if (b_Served)
      continue;  // the callback may have posted or pumped: look again
    if (b_InRange(WM_PAINT, n_First, n_Last))
      if (HWND h_Paint = h_NextToPaint(h_Filter))
      {
        *pso_Msg = MSG{h_Paint, WM_PAINT, 0, 0, GetTickCount(), POINT{0, 0}};
        return true;
      }
    if (b_InRange(WM_TIMER, n_First, n_Last) && b_TakeTimer(pso_Msg, h_Filter, b_Remove))
    {
      o_State.i_MessageTime = static_cast<LONG>(pso_Msg->time);
      return true;
    }
    return false;
  }
}

bool b_StaleFilter(HWND h_Filter)
{
  return h_Filter != nullptr && h_Filter != reinterpret_cast<HWND>(-1) && pso_Find(h_Filter) == nullptr;
}

// The character a key types, for the keys whose character does not depend
// on the keyboard's state.
WPARAM n_KeyCharacter(WPARAM n_Key)
{
  if (n_Key >= 'A' && n_Key <= 'Z')
    return n_Key - 'A' + 'a';
  if ((n_Key >= '0' && n_Key <= '9') || n_Key == 0x20 || n_Key == 0x08 || n_Key == 0x09 || n_Key == 0x0D ||
      n_Key == 0x1B)
    return n_Key;
  return 0;
}
}  // namespace
}  // namespace qlx_win32

using namespace qlx_win32;

LRESULT SendMessageW(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window == nullptr)
    return 0;
  return CallWindowProcW(pso_Window->pf_Proc, h_Window, n_Message, w, l);
}

BOOL PostMessageW(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  st_State& o_State = so_State();
  {
    std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
    if (h_Window != nullptr && o_State.o_Windows.count(reinterpret_cast<uintptr_t>(h_Window)) == 0)
    {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    st_QueueEntry o_Entry;
    o_Entry.so_Msg = MSG{h_Window, n_Message, w, l, GetTickCount(), POINT{0, 0}};
    o_State.o_Queue.push_back(o_Entry);
  }
  v_WakeGuiThread();
  return TRUE;
}

void PostQuitMessage(int i_ExitCode)
{
  st_State& o_State = so_State();
  {
    std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
    o_State.b_QuitPending = true;
    o_State.i_QuitCode = i_ExitCode;
  }
  v_WakeGuiThread();
}

BOOL GetMessageW(MSG* pso_Msg, HWND h_Window, UINT n_First, UINT n_Last)
{
  if (pso_Msg == nullptr || b_StaleFilter(h_Window))
    return -1;
  v_LetQtRun();
  bool b_Served = false;
  while (!b_Take(pso_Msg, h_Window, n_First, n_Last, true, &b_Served))
  {
    if (b_Served && h_Window == nullptr && b_InRange(WM_NULL, n_First, n_Last))
    {
      // A served request may have changed what the loop waits for: the loop
      // gets a WM_NULL so that it looks again.
      *pso_Msg = MSG{nullptr, WM_NULL, 0, 0, GetTickCount(), POINT{0, 0}};
      return TRUE;
    }
    v_WaitForMore();
  }
  return pso_Msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(MSG* pso_Msg, HWND h_Window, UINT n_First, UINT n_Last, UINT n_Remove)
{
  if (pso_Msg == nullptr || b_StaleFilter(h_Window))
    return FALSE;
  v_LetQtRun();
  return b_Take(pso_Msg, h_Window, n_First, n_Last, (n_Remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WaitMessage()
{
  v_LetQtRun();
  MSG so_Msg;
  {
    st_State& o_State = so_State();
    std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
    if (!o_State.o_Queue.empty())
      return TRUE;
  }
  if (!b_Take(&so_Msg, nullptr, 0, 0, false))
    v_WaitForMore();
  return TRUE;
}

BOOL TranslateMessage(const MSG* pso_Msg)
{
  if (pso_Msg == nullptr || (pso_Msg->message != WM_KEYDOWN && pso_Msg->message != WM_SYSKEYDOWN))
    return FALSE;
  // A key that came from Qt types the text Qt gave with it; one posted by
  // the program types what the key alone types.
  std::u16string o_Text;
  if (!b_TypedText(*pso_Msg, &o_Text))
    if (const WPARAM n_Char = n_KeyCharacter(pso_Msg->wParam); n_Char != 0)
      o_Text = std::u16string(1, static_cast<char16_t>(n_Char));
  if (o_Text.empty())
    return FALSE;
  // The characters come next, before anything posted meanwhile.
  st_State& o_State = so_State();
  std::lock_guard<std::mutex> o_Lock(o_State.o_Mutex);
  for (auto it = o_Text.rbegin(); it != o_Text.rend(); ++it)
  {
    st_QueueEntry o_Entry;
    o_Entry.so_Msg = *pso_Msg;
    o_Entry.so_Msg.message = pso_Msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    o_Entry.so_Msg.wParam = *it;
    o_State.o_Queue.push_front(o_Entry);
  }
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* pso_Msg)
{
  if (pso_Msg == nullptr)
    return 0;
  const CT_Run o_Run(pso_Msg->hwnd, pso_Msg->message);
  if (pso_Msg->message == WM_TIMER && pso_Msg->lParam != 0)
  {
    if (pso_Msg->hwnd != nullptr && pso_Find(pso_Msg->hwnd) == nullptr)
      return 0;
    reinterpret_cast<TIMERPROC>(pso_Msg->lParam)(pso_Msg->hwnd, WM_TIMER, pso_Msg->wParam, GetTickCount());
    return 0;
  }
  if (pso_Msg->hwnd == nullptr)
    return 0;
  if (pso_Msg->message != WM_PAINT)
    return SendMessageW(pso_Msg->hwnd, pso_Msg->message, pso_Msg->wParam, pso_Msg->lParam);
  // A procedure that leaves the region it was asked to paint untouched (no
  // BeginPaint, no ValidateRect) would be asked again forever: the region
  // is validated for it. One that invalidates anew while painting is asked
  // again.
  const st_Window* pso_Window = pso_Find(pso_Msg->hwnd);
  const QRegion o_Before = pso_Window != nullptr ? pso_Window->o_Update : QRegion();
  const LRESULT i_Result = SendMessageW(pso_Msg->hwnd, WM_PAINT, pso_Msg->wParam, pso_Msg->lParam);
  if (st_Window* pso_After = pso_Peek(pso_Msg->hwnd); pso_After != nullptr && pso_After->o_Update == o_Before)
  {
    pso_After->o_Update = QRegion();
    pso_After->b_Erase = false;
  }
  return i_Result;
}

LONG GetMessageTime()
{
  return so_State().i_MessageTime;
}

DWORD GetTickCount()
{
  return static_cast<DWORD>(CT_Clock::sn_GetTicks());
}

namespace
{
bool b_IsSystemKey(UINT n_Message)
{
  return n_Message == WM_SYSKEYDOWN || n_Message == WM_SYSKEYUP || n_Message == WM_SYSCHAR;
}

// The user's input: keys, characters and the mouse (moves as well, which
// can start a window's own hover work).
bool b_IsUserInput(UINT n_Message)
{
  return (n_Message >= WM_KEYFIRST && n_Message <= WM_KEYLAST) ||
         (n_Message >= WM_MOUSEFIRST && n_Message <= WM_MOUSELAST);
}

bool b_Pump(bool b_HoldInput, bool* pb_Escape = nullptr)
{
  MSG so_Msg;
  while (PeekMessageW(&so_Msg, nullptr, 0, 0, PM_REMOVE))
  {
    if (so_Msg.message == WM_QUIT)
    {
      PostQuitMessage(static_cast<int>(so_Msg.wParam));
      return false;
    }
    if (b_HoldInput && b_IsUserInput(so_Msg.message))
    {
      if (pb_Escape != nullptr && so_Msg.message == WM_KEYDOWN && so_Msg.wParam == VK_ESCAPE &&
          so_Msg.hwnd != nullptr && pso_Find(so_Msg.hwnd) != nullptr)
        *pb_Escape = true;
      // A system key gets the default handling alone (the menu bar opens,
      // Alt+F4 asks the top-level window to close); no procedure of the
      // program hears it. Every other input goes unanswered.
      if (b_IsSystemKey(so_Msg.message) && so_Msg.hwnd != nullptr && pso_Find(so_Msg.hwnd) != nullptr)
      {
        TranslateMessage(&so_Msg);
        const CT_Run o_Run(so_Msg.hwnd, so_Msg.message);
        DefWindowProcW(so_Msg.hwnd, so_Msg.message, so_Msg.wParam, so_Msg.lParam);
      }
      continue;
    }
    TranslateMessage(&so_Msg);
    DispatchMessageW(&so_Msg);
  }
  return true;
}
}  // namespace

bool QLX_PumpPending()
{
  return b_Pump(false);
}

bool QLX_PumpPendingWithoutInput()
{
  return b_Pump(true);
}

bool QLX_PumpPendingWithoutInput(bool* pb_Escape)
{
  return b_Pump(true, pb_Escape);
}

bool QLX_RunModalLoop(const std::function<bool()>& pf_Continue)
{
  MSG so_Msg;
  while (pf_Continue())
  {
    if (!GetMessageW(&so_Msg, nullptr, 0, 0))
    {
      PostQuitMessage(static_cast<int>(so_Msg.wParam));
      return false;
    }
    TranslateMessage(&so_Msg);
    DispatchMessageW(&so_Msg);
  }
  return true;
}
