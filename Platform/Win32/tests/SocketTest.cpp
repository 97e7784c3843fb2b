// Sockets served by the GUI loop: a socket pair stands in for the link.
#include "Harness.h"

#include "Platform/Win32/User/SocketWatch.h"
#include "Platform/Win32/User/Window.h"

#include <QCoreApplication>

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace
{
// Checks that a callback watching one end of a socket pair runs on the GUI thread, and only while
// some loop pumps. Bytes written to m_ai_Fds[1] make m_ai_Fds[0] readable; the watch set in SetUp
// reads them and appends a "served" entry to m_ao_Events, which the tests compare as a whole. A
// WM_USER sent to the window enters si_Handle, which writes a request itself and then pumps in the
// way its WPARAM names. m_b_InHandler is set for that time, so an entry tells whether it was
// served inside the handler or after it.
class Sockets : public Win32Test
{
protected:
  void SetUp() override
  {
    Win32Test::SetUp();
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, m_ai_Fds), 0);
    m_o_Log.v_SetHandler(si_Handle, this);
    m_h_Window =
      CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Bytes "hello" are logged as "served:hello", or as "served nested:hello" while si_Handle
    // runs. A read of zero and a failed read are both logged as ":eof".
    ASSERT_TRUE(QLX_WatchSocket(m_ai_Fds[0], QLX_SOCKET_READ, [this](int i_Fd, unsigned n_Ready) {
      EXPECT_EQ(std::this_thread::get_id(), m_o_GuiThread);
      EXPECT_EQ(n_Ready, QLX_SOCKET_READ);
      char ac_Buffer[64];
      const ssize_t i_Read = read(i_Fd, ac_Buffer, sizeof ac_Buffer);
      m_ao_Events.push_back("served" + std::string(m_b_InHandler ? " nested" : "") +
                            (i_Read > 0 ? ":" + std::string(ac_Buffer, static_cast<size_t>(i_Read)) : ":eof"));
    }));
  }
  void TearDown() override
  {
    // The watch ends before its descriptor is closed, since the system may give the same number to
    // the next file opened. The answer is ignored because a test may have ended the watch already.
    QLX_UnwatchSocket(m_ai_Fds[0]);
    // A test that closes an end itself sets its entry to -1, so that it is not closed twice.
    for (int i_Fd : m_ai_Fds)
      if (i_Fd >= 0)
        close(i_Fd);
    DestroyWindow(m_h_Window);
    Win32Test::TearDown();
  }

  // The terminating zero is not sent. A failed ASSERT here leaves only this function, not the
  // calling test.
  void v_PeerWrites(const char* qccz_Bytes) { ASSERT_GT(write(m_ai_Fds[1], qccz_Bytes, strlen(qccz_Bytes)), 0); }
  bool b_Served() const
  {
    // Matches by prefix, so "served:a" and "served nested:req" both count and "posted" does not.
    for (const std::string& o_Event : m_ao_Events)
      if (o_Event.rfind("served", 0) == 0)
        return true;
    return false;
  }

  // How the handler of WM_USER empties the queue while it runs.
  enum et_Pump
  {
    et_ModalLoop,
    et_PeekRemove,
    et_PumpPending,
    et_SleepOnly,
  };

  static bool si_Handle(HWND, UINT n_Message, WPARAM w, LPARAM, LRESULT*, void* pv)
  {
    auto& o_Test = *static_cast<Sockets*>(pv);
    if (n_Message == WM_USER + 1)
      o_Test.m_ao_Events.push_back("posted");
    if (n_Message != WM_USER)
      return false;
    // The flag must be up before the pump starts, as the watch callback reads it when it builds
    // its entry.
    o_Test.m_b_InHandler = true;
    o_Test.v_PeerWrites("req");
    MSG so_Msg;
    switch (static_cast<et_Pump>(w))
    {
    case et_ModalLoop:
      QLX_RunModalLoop([&o_Test] { return !o_Test.b_Served(); });
      break;
    case et_PeekRemove:
      // At most 100 rounds, so a request that is not served fails the comparison in the test
      // instead of hanging it.
      for (int i = 0; i < 100 && !o_Test.b_Served(); ++i)
        while (PeekMessageW(&so_Msg, nullptr, 0, 0, PM_REMOVE))
          DispatchMessageW(&so_Msg);
      break;
    case et_PumpPending:
      for (int i = 0; i < 100 && !o_Test.b_Served(); ++i)
        QLX_PumpPending();
      break;
    case et_SleepOnly:
      // Waiting without pumping: a request must not run now.
      CT_Clock::sv_Sleep(5000);
      // Lets Qt notice the readable socket. The request may be queued by this, but the callback
      // must wait for a pumping loop.
      QCoreApplication::processEvents();
      break;
    }
    o_Test.m_b_InHandler = false;
    return false;
  }

  // Index 0 is the watched end, index 1 the peer's.
  int m_ai_Fds[2] = {-1, -1};
  std::thread::id m_o_GuiThread = std::this_thread::get_id();
  CT_MessageLog m_o_Log;
  HWND m_h_Window = nullptr;
  bool m_b_InHandler = false;
  std::vector<std::string> m_ao_Events;
};
}  // namespace

TEST_F(Sockets, BytesFromAnotherThreadAreServedOnTheGuiThread)
{
  std::thread o_Peer([this] {
    // The delay gives the modal loop time to be waiting already when the bytes arrive, so they
    // have to wake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    v_PeerWrites("hello");
  });
  EXPECT_TRUE(QLX_RunModalLoop([this] { return !b_Served(); }));
  o_Peer.join();
  EXPECT_EQ(m_ao_Events, std::vector<std::string>{"served:hello"});
}

TEST_F(Sockets, ARequestIsServedNestedByEveryWayOfPumping)
{
  struct st_Case
  {
    const char* qccz_Name;
    et_Pump eo_Pump;
  };
  for (const st_Case& o_Case : {st_Case{"modal loop", et_ModalLoop}, st_Case{"peek remove", et_PeekRemove},
                                st_Case{"pump pending", et_PumpPending}})
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    // An entry left from the case before would make b_Served true at once, and the pump would end
    // without serving the new request.
    m_ao_Events.clear();
    SendMessageW(m_h_Window, WM_USER, o_Case.eo_Pump, 0);
    EXPECT_EQ(m_ao_Events, std::vector<std::string>{"served nested:req"});
  }
}

TEST_F(Sockets, NothingIsServedWhileNoLoopPumps)
{
  SendMessageW(m_h_Window, WM_USER, et_SleepOnly, 0);
  EXPECT_TRUE(m_ao_Events.empty());
  CT_Win32TestApp::sv_PumpUntilIdle();
  // The entry lacks " nested": the request was served after the handler had returned.
  EXPECT_EQ(m_ao_Events, std::vector<std::string>{"served:req"});
}

TEST_F(Sockets, PostedMessagesAndRequestsKeepTheirOrder)
{
  // Posted first, ready second.
  PostMessageW(m_h_Window, WM_USER + 1, 0, 0);
  v_PeerWrites("a");
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(m_ao_Events, (std::vector<std::string>{"posted", "served:a"}));
  // Ready first (Qt has seen it), posted second.
  m_ao_Events.clear();
  v_PeerWrites("b");
  // Qt sees the socket here, before the post below, which puts the request ahead of the message in
  // the order.
  QCoreApplication::processEvents();
  PostMessageW(m_h_Window, WM_USER + 1, 0, 0);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(m_ao_Events, (std::vector<std::string>{"served:b", "posted"}));
}

TEST_F(Sockets, AnUnwatchedDescriptorIsNeverCalledAgain)
{
  // Ready and queued, then unwatched before any loop took it.
  v_PeerWrites("late");
  QCoreApplication::processEvents();
  EXPECT_TRUE(QLX_UnwatchSocket(m_ai_Fds[0]));
  EXPECT_FALSE(QLX_UnwatchSocket(m_ai_Fds[0]));
  // Closing the peer also makes the watched end report the end of the stream, one more event that
  // a surviving watch would log.
  close(m_ai_Fds[1]);
  m_ai_Fds[1] = -1;
  for (int i = 0; i < 3; ++i)
    CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_TRUE(m_ao_Events.empty());
}

TEST_F(Sockets, AWatchThatEndsItselfAtTheEndOfTheStreamStaysEnded)
{
  int i_Calls = 0;
  // The fixture already watches this descriptor; a further watch call must still succeed.
  ASSERT_TRUE(QLX_WatchSocket(m_ai_Fds[0], QLX_SOCKET_READ, [&i_Calls](int i_Fd, unsigned) {
    ++i_Calls;
    char c;
    // A stream at its end stays readable, so a watch that went on would be called again in the
    // three pumps below. The watch is ended from inside its own callback.
    if (read(i_Fd, &c, 1) == 0)
      QLX_UnwatchSocket(i_Fd);
  }));
  close(m_ai_Fds[1]);
  m_ai_Fds[1] = -1;
  for (int i = 0; i < 3; ++i)
    CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(i_Calls, 1);
  EXPECT_FALSE(QLX_WatchSocket(-1, QLX_SOCKET_READ, [](int, unsigned) {}));
  // An empty set of events is refused, just as the negative descriptor is.
  EXPECT_FALSE(QLX_WatchSocket(m_ai_Fds[0], 0, [](int, unsigned) {}));
}
