// The queue: what comes out in which order, and loops inside loops.
#include "Harness.h"

#include "Platform/Win32/User/Paint.h"
#include "Platform/Win32/User/Timer.h"
#include "Platform/Win32/User/Window.h"

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// Gives a test one visible window, an idle queue and an empty log. The base set-up runs first and
// the base tear-down last, so the window is created and destroyed while the base is still in
// place.
class Queue : public Win32Test
{
protected:
  void SetUp() override
  {
    Win32Test::SetUp();
    // WS_VISIBLE matters: a hidden window gets no WM_PAINT, and the ordering test waits for one.
    m_h_Window = CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                 nullptr, nullptr, nullptr);
    // Without this the paint caused by creation would still be pending and would turn up in the
    // exact message lists the tests compare.
    CT_Win32TestApp::sv_PumpUntilIdle();  // the first paint
    m_o_Log.v_Clear();
  }
  void TearDown() override
  {
    DestroyWindow(m_h_Window);
    Win32Test::TearDown();
  }

  // The messages taken until the queue is empty, dispatched as a loop does.
  std::vector<UINT> an_Drain()
  {
    // Dispatching is part of emptying the queue: Win32 keeps producing WM_PAINT until the window's
    // update region is validated, which happens while the message is handled. TranslateMessage is
    // left out, so a key adds no WM_CHAR to the list.
    std::vector<UINT> an_Taken;
    MSG so_Msg;
    while (PeekMessageW(&so_Msg, nullptr, 0, 0, PM_REMOVE))
    {
      an_Taken.push_back(so_Msg.message);
      DispatchMessageW(&so_Msg);
    }
    return an_Taken;
  }

  CT_MessageLog m_o_Log;
  HWND m_h_Window = nullptr;
};

// A timer procedure has no parameter for user data, so it leaves its results in these globals. A
// test must reset the count before it relies on it.
int si_TimerProcCalls = 0;
UINT_PTR sn_TimerProcId = 0;
void CALLBACK v_TimerProc(HWND, UINT, UINT_PTR n_Id, DWORD)
{
  ++si_TimerProcCalls;
  sn_TimerProcId = n_Id;
}
}  // namespace

TEST_F(Queue, PostedMessagesComeInOrderBeforePaintAndTimers)
{
  // The timer is made due and the window invalidated before anything is posted. If messages simply
  // came in the order they were caused, WM_TIMER and WM_PAINT would be first instead of last.
  SetTimer(m_h_Window, 1, 100, nullptr);
  o_TestApp().o_GetClock().v_Advance(100);
  InvalidateRect(m_h_Window, nullptr, FALSE);
  PostMessageW(m_h_Window, WM_USER + 1, 0, 0);
  PostMessageW(m_h_Window, WM_KEYDOWN, 0x70, 0);  // a key with no character
  PostMessageW(m_h_Window, WM_USER + 2, 0, 0);
  EXPECT_THAT(an_Drain(), ElementsAre(WM_USER + 1, WM_KEYDOWN, WM_USER + 2, WM_PAINT, WM_TIMER));
  KillTimer(m_h_Window, 1);
}

TEST_F(Queue, PeekLeavesOrTakesAndFilters)
{
  const HWND h_Other =
    CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  // The wParams 11, 22 and 33 mark the three messages, so the checks below can tell which one a
  // filter let through.
  PostMessageW(m_h_Window, WM_USER + 1, 11, 0);
  PostMessageW(h_Other, WM_USER + 2, 22, 0);
  PostMessageW(nullptr, WM_USER + 3, 33, 0);  // a thread message
  MSG so_Msg;
  // PM_NOREMOVE copies the message but keeps it queued, so the second peek must return the same
  // one.
  ASSERT_TRUE(PeekMessageW(&so_Msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(so_Msg.message, WM_USER + 1u);
  ASSERT_TRUE(PeekMessageW(&so_Msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(so_Msg.message, WM_USER + 1u);  // still there
  // By window, by range, and thread messages only.
  ASSERT_TRUE(PeekMessageW(&so_Msg, h_Other, 0, 0, PM_REMOVE));
  EXPECT_EQ(so_Msg.wParam, 22u);
  // With equal lower and upper bounds the range lets exactly one message number through, although
  // WM_USER + 1 is still ahead in the queue.
  ASSERT_TRUE(PeekMessageW(&so_Msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(so_Msg.wParam, 33u);
  EXPECT_EQ(so_Msg.hwnd, nullptr);
  // The handle -1 selects only messages without a window. The thread message was taken above and
  // the one left belongs to a window, so nothing matches.
  EXPECT_FALSE(PeekMessageW(&so_Msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessageW(&so_Msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(so_Msg.wParam, 11u);
  EXPECT_FALSE(PeekMessageW(&so_Msg, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(h_Other);
}

TEST_F(Queue, PostedMessagesOfADestroyedWindowAreDropped)
{
  const HWND h_Doomed =
    CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  PostMessageW(h_Doomed, WM_USER, 0, 0);
  PostMessageW(m_h_Window, WM_USER + 1, 0, 0);
  DestroyWindow(h_Doomed);
  // Destroying a window sends it messages such as WM_DESTROY. They are cleared here so that the
  // last check sees only what was dispatched from the queue.
  m_o_Log.v_Clear();
  EXPECT_THAT(an_Drain(), ElementsAre(WM_USER + 1));
  EXPECT_THAT(m_o_Log.an_Numbers(h_Doomed), IsEmpty());
}

// WM_USER arrives at depth 0 and sends WM_USER + 1 before it returns. The inner call arrives at
// depth 1 and gives 10, the outer one adds 1, and the sender gets 11.
TEST_F(Queue, SendingFromAHandlerNests)
{
  struct st_Context
  {
    int i_Depth = 0;
    std::vector<std::pair<UINT, int>> ao_Seen;  // message, depth when it arrived
  } o_Context;
  m_o_Log.v_SetHandler(
    [](HWND h, UINT n, WPARAM, LPARAM, LRESULT* pi_Result, void* pv) {
      auto& o_Ctx = *static_cast<st_Context*>(pv);
      // System messages are left to the normal handling; only the test's own numbers are recorded.
      if (n < WM_USER)
        return false;
      o_Ctx.ao_Seen.emplace_back(n, o_Ctx.i_Depth);
      // Raised before the nested send and lowered after it, so the inner call records 1.
      ++o_Ctx.i_Depth;
      *pi_Result = n == WM_USER ? SendMessageW(h, WM_USER + 1, 0, 0) + 1 : 10;
      --o_Ctx.i_Depth;
      return true;
    },
    &o_Context);
  EXPECT_EQ(SendMessageW(m_h_Window, WM_USER, 0, 0), 11);
  const std::vector<std::pair<UINT, int>> ao_Expected = {{WM_USER, 0}, {WM_USER + 1, 1}};
  EXPECT_EQ(o_Context.ao_Seen, ao_Expected);
}

// The outer loop dispatches WM_USER, whose handler posts WM_USER + 1 and starts a nested loop.
// That loop dispatches the second message, which posts the quit. The nested loop must end with
// false, and the outer GetMessageW must still see WM_QUIT with exit code 5.
TEST_F(Queue, QuitEndsTheInnermostLoopAndReachesTheOuterOne)
{
  struct st_Context
  {
    bool b_NestedEnded = false;
    // Starts as true so that the false checked later can only have come from the nested loop.
    bool b_NestedResult = true;
  } o_Context;
  m_o_Log.v_SetHandler(
    [](HWND h, UINT n, WPARAM, LPARAM, LRESULT*, void* pv) {
      auto& o_Ctx = *static_cast<st_Context*>(pv);
      if (n == WM_USER)
      {
        // A modal loop, as a dialog runs one.
        PostMessageW(h, WM_USER + 1, 0, 0);
        // The condition stays true, so it gives the loop no reason of its own to end; the quit has
        // to do it.
        o_Ctx.b_NestedResult = QLX_RunModalLoop([] { return true; });
        o_Ctx.b_NestedEnded = true;
      }
      else if (n == WM_USER + 1)
        PostQuitMessage(5);
      return false;
    },
    &o_Context);
  PostMessageW(m_h_Window, WM_USER, 0, 0);
  MSG so_Msg;
  int i_Loops = 0;
  // GetMessageW gives 0 for WM_QUIT and -1 for an error, so the test is for more than 0. The limit
  // of 100 stops a loop that keeps getting messages, and the check of i_Loops below tells that
  // case from a real quit.
  while (GetMessageW(&so_Msg, nullptr, 0, 0) > 0 && ++i_Loops < 100)
    DispatchMessageW(&so_Msg);
  EXPECT_TRUE(o_Context.b_NestedEnded);
  EXPECT_FALSE(o_Context.b_NestedResult);
  EXPECT_EQ(so_Msg.message, WM_QUIT);
  EXPECT_EQ(so_Msg.wParam, 5u);
  EXPECT_LT(i_Loops, 100);
  // Taken once: the quit is gone now.
  EXPECT_FALSE(PeekMessageW(&so_Msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, TimersFireWhenTheClockPassesTheirPeriod)
{
  CT_FakeClock& o_Clock = o_TestApp().o_GetClock();
  ASSERT_EQ(SetTimer(m_h_Window, 7, 100, nullptr), 7u);
  // 99 ms is one short of the period; the next 1 ms completes the 100 and makes the timer due.
  o_Clock.v_Advance(99);
  EXPECT_THAT(an_Drain(), IsEmpty());
  o_Clock.v_Advance(1);
  EXPECT_THAT(an_Drain(), ElementsAre(WM_TIMER));
  EXPECT_EQ(m_o_Log.ao_Get().back().w, 7u);
  EXPECT_THAT(an_Drain(), IsEmpty());
  // Late by several periods: still one message, never a pile.
  o_Clock.v_Advance(350);
  EXPECT_THAT(an_Drain(), ElementsAre(WM_TIMER));
  EXPECT_TRUE(KillTimer(m_h_Window, 7));
  // The first call removed the timer, so a second one finds nothing and reports failure.
  EXPECT_FALSE(KillTimer(m_h_Window, 7));
  o_Clock.v_Advance(1000);
  EXPECT_THAT(an_Drain(), IsEmpty());

  // A thread timer calls its procedure.
  si_TimerProcCalls = 0;
  // Without a window the system picks the id and ignores the one passed in, so the returned value
  // is needed to kill the timer.
  const UINT_PTR n_Id = SetTimer(nullptr, 0, 50, v_TimerProc);
  ASSERT_NE(n_Id, 0u);
  o_Clock.v_Advance(50);
  // The dispatch inside the drain is what calls the procedure.
  an_Drain();
  EXPECT_EQ(si_TimerProcCalls, 1);
  EXPECT_EQ(sn_TimerProcId, n_Id);
  EXPECT_TRUE(KillTimer(nullptr, n_Id));

  // A window's timers go with it.
  const HWND h_Doomed =
    CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  SetTimer(h_Doomed, 1, 10, nullptr);
  DestroyWindow(h_Doomed);
  // The full period passes, so the timer would be due now had it outlived its window.
  o_Clock.v_Advance(10);
  EXPECT_THAT(an_Drain(), IsEmpty());
}

TEST_F(Queue, MessageTimeAndTicksComeFromTheProcessClock)
{
  CT_FakeClock& o_Clock = o_TestApp().o_GetClock();
  o_Clock.v_Advance(1234);
  // The test clock moves only when advanced, so the tick count read here is exactly the time the
  // next post is stamped with.
  const DWORD n_Posted = GetTickCount();
  PostMessageW(m_h_Window, WM_USER, 0, 0);
  o_Clock.v_Advance(10);
  MSG so_Msg;
  ASSERT_TRUE(PeekMessageW(&so_Msg, nullptr, 0, 0, PM_REMOVE));
  // The stamp is the time of posting, not of taking: the clock is already 10 ms further on.
  EXPECT_EQ(so_Msg.time, n_Posted);
  EXPECT_EQ(static_cast<DWORD>(GetMessageTime()), n_Posted);
  EXPECT_EQ(GetTickCount(), n_Posted + 10);
}

TEST_F(Queue, TranslateMessageTypesTheCharacterNext)
{
  // The lParam holds a repeat count of 1 in its low word and the scan code 0x1E above it; the
  // character message must carry the same value.
  PostMessageW(m_h_Window, WM_KEYDOWN, 'A', 0x1E0001);
  PostMessageW(m_h_Window, WM_USER, 0, 0);
  MSG so_Msg;
  ASSERT_TRUE(PeekMessageW(&so_Msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_TRUE(TranslateMessage(&so_Msg));
  // WM_USER was already waiting when the key was translated, yet the character comes first. Typed
  // text would otherwise fall behind messages posted after its key.
  ASSERT_TRUE(PeekMessageW(&so_Msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(so_Msg.message, WM_CHAR);
  // No Shift is held, so the key 'A' types a small letter.
  EXPECT_EQ(so_Msg.wParam, static_cast<WPARAM>('a'));
  EXPECT_EQ(so_Msg.lParam, 0x1E0001);
  so_Msg.message = WM_KEYDOWN;
  so_Msg.wParam = 0x70;  // F1 types nothing
  EXPECT_FALSE(TranslateMessage(&so_Msg));
}

TEST_F(Queue, APostFromAnotherThreadWakesAWaitingLoop)
{
  std::thread o_Poster([h = m_h_Window] {
    // The pause gives the main thread time to start waiting, so that the post has to wake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PostMessageW(h, WM_USER + 9, 0, 0);
  });
  MSG so_Msg;
  // Compared with TRUE because GetMessageW returns -1 on an error, which a plain truth test would
  // accept.
  ASSERT_EQ(GetMessageW(&so_Msg, nullptr, WM_USER + 9, WM_USER + 9), TRUE);
  EXPECT_EQ(so_Msg.hwnd, m_h_Window);
  // A std::thread must be joined before it is destroyed, or the program is terminated.
  o_Poster.join();
  // WaitMessage waits the same way and leaves the message in the queue.
  std::thread o_Second([h = m_h_Window] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessageW(h, WM_USER + 8, 0, 0);
  });
  EXPECT_TRUE(WaitMessage());
  o_Second.join();
  ASSERT_TRUE(PeekMessageW(&so_Msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(so_Msg.message, WM_USER + 8u);
}
