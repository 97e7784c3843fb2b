// A close that comes while a command or call runs and pumps waits until it
// has returned; one that comes from the outer loop is carried out at once.
#include "Harness.h"

#include "Platform/Win32/User/CloseHold.h"
#include "Platform/Win32/User/SocketWatch.h"
#include "Platform/Win32/User/Window.h"

#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// A window whose close keeps what a run still uses: WM_CLOSE asks the hold
// and destroys the window only when nothing runs; WM_USER is a command that
// pumps the way the case says and notes whether the window outlived it.
class CloseHold : public Win32Test
{
protected:
  void SetUp() override
  {
    Win32Test::SetUp();
    m_o_Log.v_SetHandler(sb_Handle, this);
    m_h_Window =
      CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, m_ai_Fds), 0);
    ASSERT_TRUE(QLX_WatchSocket(m_ai_Fds[0], QLX_SOCKET_READ, [this](int i_Fd, unsigned) {
      char c;
      while (read(i_Fd, &c, 1) > 0)
      {
      }
      v_Command();
    }));
  }
  void TearDown() override
  {
    QLX_UnwatchSocket(m_ai_Fds[0]);
    for (int i_Fd : m_ai_Fds)
      close(i_Fd);
    if (IsWindow(m_h_Window))
      DestroyWindow(m_h_Window);
    Win32Test::TearDown();
  }

  // The command: what it does to the window meanwhile, then a pump, as a
  // wait on another program does.
  void v_Command()
  {
    m_pf_Meanwhile();
    QLX_PumpPending();
    m_ao_Events.push_back(IsWindow(m_h_Window) ? "returned, open" : "returned, closed");
  }

  static bool sb_Handle(HWND h, UINT n_Message, WPARAM, LPARAM, LRESULT* pi_Result, void* pv)
  {
    auto& o_Test = *static_cast<CloseHold*>(pv);
    *pi_Result = 0;
    if (n_Message == WM_CLOSE)
    {
      if (QLX_HoldClose(h))
        o_Test.m_ao_Events.emplace_back("kept");
      else
      {
        o_Test.m_ao_Events.emplace_back("closed");
        DestroyWindow(h);
      }
      return true;
    }
    if (n_Message == WM_USER)
    {
      o_Test.v_Command();
      return true;
    }
    return false;
  }

  CT_MessageLog m_o_Log;
  HWND m_h_Window = nullptr;
  int m_ai_Fds[2] = {-1, -1};
  std::function<void()> m_pf_Meanwhile = [] {};
  std::vector<std::string> m_ao_Events;
};
}  // namespace

TEST_F(CloseHold, ACloseWaitsForTheCommandOrCallThatPumpedIt)
{
  const auto fn_Post = [this] { PostMessageW(m_h_Window, WM_CLOSE, 0, 0); };
  const std::vector<std::string> ao_Waited = {"kept", "returned, open", "closed"};
  const struct
  {
    const char* qccz_Case;
    std::function<void()> pf_Meanwhile;
    std::function<void()> pf_Start;
    std::vector<std::string> ao_Events;
  } aso_Cases[] = {
    {"posted, taken by the outer loop", [] {}, fn_Post, {"closed"}},
    {"sent from outside any run", [] {}, [this] { SendMessageW(m_h_Window, WM_CLOSE, 0, 0); }, {"closed"}},
    {"pumped by a dispatched command", fn_Post, [this] { PostMessageW(m_h_Window, WM_USER, 0, 0); }, ao_Waited},
    {"sent by a dispatched command (File, Exit)", [this] { SendMessageW(m_h_Window, WM_CLOSE, 0, 0); },
     [this] { PostMessageW(m_h_Window, WM_USER, 0, 0); }, ao_Waited},
    {"pumped by a served link request", fn_Post, [this] { ASSERT_EQ(write(m_ai_Fds[1], "r", 1), 1); }, ao_Waited},
    {"two closes meanwhile: one comes back",
     [fn_Post] {
       fn_Post();
       fn_Post();
     },
     [this] { PostMessageW(m_h_Window, WM_USER, 0, 0); },
     {"kept", "kept", "returned, open", "closed"}},
    {"pumped under a hold of its own, sent from outside any run", fn_Post,
     [this] {
       const CT_RunHold o_Run;
       SendMessageW(m_h_Window, WM_USER, 0, 0);
     },
     ao_Waited},
  };
  for (const auto& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.qccz_Case);
    if (!IsWindow(m_h_Window))
      m_h_Window = CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
    m_ao_Events.clear();
    m_pf_Meanwhile = rso.pf_Meanwhile;
    rso.pf_Start();
    CT_Win32TestApp::sv_PumpUntilIdle();
    EXPECT_EQ(m_ao_Events, rso.ao_Events);
    EXPECT_FALSE(IsWindow(m_h_Window));
  }
}
