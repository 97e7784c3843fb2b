// DDE conversations within one process: the client's wait lets the poll
// loop serve the server, so every case runs on the fake clock, time-outs
// included.
#include "Platform/Basis/IPC/DDEClient.h"
#include "Platform/Basis/IPC/DDEServer.h"
#include "Platform/Basis/IPC/LinkReactor.h"
#include "Platform/Basis/IPC/LinkService.h"
#include "Platform/Basis/IPC/LinkSocket.h"
#include "Platform/Basis/Time/Clock.h"

#include "LinkTestSupport.h"
#include "ScriptServer.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using link_test::CT_LinkFolderFixture;
using link_test::CT_ScriptServer;
using link_test::n_TakeError;
using qlx_link::CT_LinkConnection;
using qlx_link::et_Kind;
using qlx_link::st_Message;

namespace
{
std::string o_Text(const CT_Buffer& o)
{
  return std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize());
}

void v_ServeFor(
  unsigned n_Ms, const std::function<bool()>& pf_Done = [] { return false; })
{
  CT_PollLoop::spco_GetInstance()->b_RunUntil(pf_Done, n_Ms);
}
}  // namespace

class DDE : public CT_LinkFolderFixture
{
protected:
  void SetUp() override
  {
    CT_LinkFolderFixture::SetUp();
    m_o_Start = std::chrono::steady_clock::now();
  }
  void TearDown() override
  {
    // Every time-out these tests reach is 5 s or more on the fake clock; a
    // test that really waited for one would take at least that long, while
    // a loaded machine may stretch a test's own work past a second.
    EXPECT_LT(std::chrono::steady_clock::now() - m_o_Start, std::chrono::seconds(4)) << "the fake clock waits for us";
    CT_LinkFolderFixture::TearDown();
  }

  CT_FakeClock m_o_Clock;
  CT_ScopedClock m_o_UseClock{&m_o_Clock};
  std::chrono::steady_clock::time_point m_o_Start;
};

TEST_F(DDE, InitiateRequestAndTheirRefusals)
{
  CT_ScriptServer o_Server("Quelix");
  ASSERT_TRUE(o_Server.b_IsRegistered());
  CT_DDEClient o_Client;

  struct st_Initiate
  {
    const char* qccz_Service;
    const char* qccz_Topic;
    uint32_t n_Error;  // 0: accepted
  } aso_Initiates[] = {
    {"Quelix", "203#Word9#English", 0},
    {"QUELIX", "203#Word9#English", 0},  // service names are case-blind
    {"Nobody", "x", CT_DDEClient::sn_ErrorNoServer},
    {"Quelix", "refuse", CT_DDEClient::sn_ErrorNoServer},
    {"Quelix", "nodb", CT_DDEClient::sn_ErrorNoDatabase},
    {"bad/name", "x", CT_DDEClient::sn_ErrorNoServer},
  };
  for (const st_Initiate& so : aso_Initiates)
  {
    SCOPED_TRACE(std::string(so.qccz_Service) + " " + so.qccz_Topic);
    CT_DDEConversation* h = o_Client.h_DDEInitiate(so.qccz_Service, so.qccz_Topic);
    EXPECT_EQ(h != nullptr, so.n_Error == 0);
    EXPECT_EQ(n_TakeError(), so.n_Error);
    o_Client.v_DDETerminate(h);
  }

  CT_DDEConversation* h = o_Client.h_DDEInitiate("Quelix", "203#Word9#English");
  ASSERT_NE(h, nullptr);
  struct st_Request
  {
    const char* qccz_Item;
    bool b_Ok;
    uint32_t n_Error;
    const char* qccz_Reply;
  } aso_Requests[] = {
    {"Clear", true, 0, "echo:Clear:1"},
    {"nack", false, 0, ""},
    {"nodata", false, 0, ""},  // accepted but no data sent: NACK
    {"nofuzzy", false, CT_DDEClient::sn_ErrorNoFuzzyIndex, ""},
    {"Open#1", true, 0, "echo:Open#1:1"},  // the conversation outlives refusals
  };
  for (const st_Request& so : aso_Requests)
  {
    SCOPED_TRACE(so.qccz_Item);
    CT_Buffer o_Reply;
    EXPECT_EQ(o_Client.b_DDERequest(h, so.qccz_Item, 5000, &o_Reply), so.b_Ok);
    EXPECT_EQ(n_TakeError(), so.n_Error);
    if (so.b_Ok)
      EXPECT_EQ(o_Text(o_Reply), std::string(so.qccz_Reply) + '\0');
    else
      EXPECT_TRUE(o_Reply.b_IsEmpty());
  }
  EXPECT_EQ(m_o_Clock.n_GetSleptMilliseconds(), 0u) << "answers came without waiting";
}

TEST_F(DDE, ExecutePokeAndTerminateReachTheServer)
{
  CT_ScriptServer o_Server("WinWord");
  CT_DDEClient o_Client;
  CT_DDEConversation* h = o_Client.h_DDEInitiate("WinWord", "System");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(o_Client.b_DDEExecute(h, "[ok quelixRTFConvert]", 300000));
  EXPECT_FALSE(o_Client.b_DDEExecute(h, "[ToolsMacro]", 300000));
  EXPECT_EQ(n_TakeError(), 0u);
  EXPECT_EQ(o_Server.ao_Executed, (std::vector<std::string>{"[ok quelixRTFConvert]", "[ToolsMacro]"}));

  const CT_Buffer o_Data("value", 5);
  EXPECT_TRUE(o_Client.b_DDEPoke(h, "Item", &o_Data, 5000));
  EXPECT_EQ(o_Server.o_Poked, "Item=value");
  EXPECT_EQ(o_Server.o_AfterPoke, "Item");
  o_Server.o_AfterPoke.clear();
  EXPECT_FALSE(o_Client.b_DDEPoke(h, "no", &o_Data, 5000));
  EXPECT_EQ(o_Server.o_AfterPoke, "") << "a refused poke has no after-poke";

  EXPECT_TRUE(o_Server.an_Terminated.empty());
  o_Client.v_DDETerminate(h);
  v_ServeFor(1000, [&] { return !o_Server.an_Terminated.empty(); });
  EXPECT_EQ(o_Server.an_Terminated.size(), 1u);

  // A client that simply goes away ends its conversations as well.
  {
    CT_DDEClient o_Brief;
    ASSERT_NE(o_Brief.h_DDEInitiate("WinWord", "System"), nullptr);
  }
  v_ServeFor(1000, [&] { return o_Server.an_Terminated.size() == 2; });
  EXPECT_EQ(o_Server.an_Terminated.size(), 2u);
}

// A peer that acknowledges the initiate and then follows a script per
// request: the cases the DDE server itself never produces.
class DDEScriptedPeer : public DDE
{
protected:
  void v_Listen(std::function<void(uint32_t, const st_Message&)> pf_OnRequest)
  {
    m_pf_OnRequest = std::move(pf_OnRequest);
    ASSERT_TRUE(m_o_Peer.b_Open("dde", "Peer"));
  }

  std::function<void(uint32_t, const st_Message&)> m_pf_OnRequest;
  qlx_link::CT_LinkService m_o_Peer{
    [this](uint32_t n_Id, const st_Message& so) {
      if (so.e_Kind == et_Kind::et_Initiate)
        m_o_Peer.b_Send(n_Id, st_Message{et_Kind::et_Ack, so.n_Sequence, "", "", 0, 0, false});
      else
        m_pf_OnRequest(n_Id, so);
    },
    [](uint32_t) {}};
};

TEST_F(DDEScriptedPeer, ASilentServerTimesOutOnTheClock)
{
  v_Listen([](uint32_t, const st_Message&) {});
  CT_DDEClient o_Client;
  CT_DDEConversation* h = o_Client.h_DDEInitiate("Peer", "gl_init");
  ASSERT_NE(h, nullptr);
  for (unsigned n_Timeout : {5000u, 300000u})
  {
    const uint64_t n_Before = m_o_Clock.vn_GetTicks();
    CT_Buffer o_Reply;
    EXPECT_FALSE(o_Client.b_DDERequest(h, "gl_target", n_Timeout, &o_Reply));
    EXPECT_EQ(n_TakeError(), CT_DDEClient::sn_ErrorTimeout);
    EXPECT_EQ(m_o_Clock.vn_GetTicks() - n_Before, n_Timeout);
  }
}

TEST_F(DDEScriptedPeer, ALateAnswerIsDroppedNotTakenForTheNextOne)
{
  std::vector<uint32_t> an_Unanswered;
  v_Listen([&](uint32_t n_Id, const st_Message& so) {
    if (so.o_Name == "slow")
    {
      an_Unanswered.push_back(so.n_Sequence);
      return;
    }
    st_Message so_Data{et_Kind::et_Data, 0, so.o_Name, "", 1, 0, false};
    for (uint32_t n_Late : an_Unanswered)
    {
      so_Data.n_Sequence = n_Late;
      so_Data.o_Data = "late";
      m_o_Peer.b_Send(n_Id, so_Data);
    }
    so_Data.n_Sequence = so.n_Sequence;
    so_Data.o_Data = "fresh";
    m_o_Peer.b_Send(n_Id, so_Data);
  });
  CT_DDEClient o_Client;
  CT_DDEConversation* h = o_Client.h_DDEInitiate("Peer", "gl_init");
  ASSERT_NE(h, nullptr);
  CT_Buffer o_Reply;
  EXPECT_FALSE(o_Client.b_DDERequest(h, "slow", 5000, &o_Reply));
  EXPECT_EQ(n_TakeError(), CT_DDEClient::sn_ErrorTimeout);
  ASSERT_TRUE(o_Client.b_DDERequest(h, "gl_next_entry", 5000, &o_Reply));
  EXPECT_EQ(o_Text(o_Reply), std::string("fresh") + '\0');
}

TEST_F(DDEScriptedPeer, AWaitNestedInAnotherKeepsTheOuterOnesAnswer)
{
  // The peer answers every request at once with the item's name.
  v_Listen([&](uint32_t n_Id, const st_Message& so) {
    m_o_Peer.b_Send(n_Id, st_Message{et_Kind::et_Data, so.n_Sequence, so.o_Name, so.o_Name, 1, 0, false});
  });
  std::unique_ptr<CT_LinkConnection> pco_Link(CT_LinkConnection::spco_Connect("dde", "Peer"));
  ASSERT_NE(pco_Link, nullptr);
  // Something the reactor serves while the outer request waits (a posted
  // window message, say) sends and waits on the same connection.
  int ai_Pipe[2];
  ASSERT_EQ(pipe(ai_Pipe), 0);
  ASSERT_EQ(write(ai_Pipe[1], "x", 1), 1);
  CT_LinkConnection::et_Wait e_Inner = CT_LinkConnection::et_Wait::et_Gone;
  st_Message so_Inner;
  CT_PollLoop::spco_GetInstance()->vb_Watch(ai_Pipe[0], [&] {
    CT_PollLoop::spco_GetInstance()->vv_Unwatch(ai_Pipe[0]);
    ASSERT_TRUE(pco_Link->b_Send(st_Message{et_Kind::et_Request, 2, "inner", "", 1, 0, false}));
    e_Inner = pco_Link->e_WaitFor(2, 5000, &so_Inner);
  });
  ASSERT_TRUE(pco_Link->b_Send(st_Message{et_Kind::et_Request, 1, "outer", "", 1, 0, false}));
  st_Message so_Outer;
  EXPECT_EQ(pco_Link->e_WaitFor(1, 5000, &so_Outer), CT_LinkConnection::et_Wait::et_Answer);
  EXPECT_EQ(so_Outer.o_Data, "outer");
  EXPECT_EQ(e_Inner, CT_LinkConnection::et_Wait::et_Answer);
  EXPECT_EQ(so_Inner.o_Data, "inner");
  CT_PollLoop::spco_GetInstance()->vv_Unwatch(ai_Pipe[0]);
  close(ai_Pipe[0]);
  close(ai_Pipe[1]);
}

TEST_F(DDEScriptedPeer, AServerThatGoesAwayFailsTheWaitAtOnce)
{
  v_Listen([&](uint32_t n_Id, const st_Message&) { m_o_Peer.v_Close(n_Id); });
  CT_DDEClient o_Client;
  CT_DDEConversation* h = o_Client.h_DDEInitiate("Peer", "gl_init");
  ASSERT_NE(h, nullptr);
  const uint64_t n_Before = m_o_Clock.vn_GetTicks();
  CT_Buffer o_Reply;
  EXPECT_FALSE(o_Client.b_DDERequest(h, "gl_target", 5000, &o_Reply));
  EXPECT_EQ(n_TakeError(), CT_DDEClient::sn_ErrorTimeout);
  EXPECT_LT(m_o_Clock.vn_GetTicks() - n_Before, 100u);
  EXPECT_FALSE(o_Client.b_DDEExecute(h, "[x]", 5000)) << "and stays failed";
  EXPECT_EQ(n_TakeError(), CT_DDEClient::sn_ErrorTimeout);
}

TEST_F(DDEScriptedPeer, ABrokenFrameEndsOnlyThatConnection)
{
  v_Listen([&](uint32_t, const st_Message&) {});
  CT_ScriptServer o_Server("Quelix");
  // A raw client that announces a 17 MiB frame.
  std::unique_ptr<qlx_link::CT_LinkConnection> pco_Raw(qlx_link::CT_LinkConnection::spco_Connect("dde", "Quelix"));
  ASSERT_NE(pco_Raw, nullptr);
  const unsigned char ab_Huge[] = {0x00, 0x00, 0x10, 0x01, 0x01, 0x04};
  ASSERT_EQ(write(pco_Raw->i_GetFd(), ab_Huge, sizeof ab_Huge), 6);
  v_ServeFor(50);
  pco_Raw->v_ReadAvailable();
  EXPECT_TRUE(pco_Raw->b_IsDead()) << "the server closed it";
  CT_DDEClient o_Client;
  CT_DDEConversation* h = o_Client.h_DDEInitiate("Quelix", "203#Word9#English");
  ASSERT_NE(h, nullptr);
  CT_Buffer o_Reply;
  EXPECT_TRUE(o_Client.b_DDERequest(h, "Clear", 5000, &o_Reply));
}

TEST_F(DDE, ASecondServerForAServedNameIsRefusedAndADeadOnesSocketIsTakenOver)
{
  {
    CT_ScriptServer o_First("GLOSSARIA");
    ASSERT_TRUE(o_First.b_IsRegistered());
    CT_ScriptServer o_Second("Glossaria");
    EXPECT_FALSE(o_Second.b_IsRegistered());
    EXPECT_EQ(n_TakeError(), 183u);
  }
  // A socket file left behind (its server died) does not block a new one.
  std::string o_Path;
  ASSERT_TRUE(qlx_link::b_GetEndpointPath("dde", "GLOSSARIA", &o_Path));
  {
    qlx_link::CT_LinkListener o_Stale;
    ASSERT_TRUE(o_Stale.b_Open("dde", "GLOSSARIA"));
    ASSERT_EQ(link(o_Path.c_str(), (o_Path + ".kept").c_str()), 0);
  }
  ASSERT_EQ(rename((o_Path + ".kept").c_str(), o_Path.c_str()), 0);
  CT_ScriptServer o_Third("GLOSSARIA");
  EXPECT_TRUE(o_Third.b_IsRegistered());
}

// A client that finds an endpoint's socket refusing, and the same file
// there before and after, takes it for one that a program which died left
// behind, and may remove it: so the endpoint's file is there only while its
// socket listens, also while listeners of the name open and close (a server
// starting beside a client polling for it).
TEST_F(DDE, AnEndpointsFileIsThereOnlyWhileItsSocketListens)
{
  std::string o_Path;
  ASSERT_TRUE(qlx_link::b_GetEndpointPath("dde", "Flicker", &o_Path));
  sockaddr_un so_Address{};
  so_Address.sun_family = AF_UNIX;
  ASSERT_LT(o_Path.size(), sizeof so_Address.sun_path);
  std::memcpy(so_Address.sun_path, o_Path.c_str(), o_Path.size() + 1);
  std::atomic<bool> b_Done{false};
  std::thread o_Server([&] {
    for (int i = 0; i < 500; ++i)
    {
      qlx_link::CT_LinkListener o_Listener;
      EXPECT_TRUE(o_Listener.b_Open("dde", "Flicker")) << i;
    }
    b_Done = true;
  });
  unsigned n_TakenForDead = 0;
  unsigned n_Tries = 0;
  while (!b_Done)
  {
    struct stat so_Before
    {
    };
    struct stat so_After
    {
    };
    const bool b_Before = lstat(o_Path.c_str(), &so_Before) == 0;
    const int i_Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(i_Fd, 0);
    if (connect(i_Fd, reinterpret_cast<const sockaddr*>(&so_Address), sizeof so_Address) != 0 &&
        errno == ECONNREFUSED && b_Before && lstat(o_Path.c_str(), &so_After) == 0 &&
        so_After.st_ino == so_Before.st_ino)
      ++n_TakenForDead;
    close(i_Fd);
    ++n_Tries;
  }
  o_Server.join();
  EXPECT_EQ(n_TakenForDead, 0u) << "of " << n_Tries << " connects";
}

// A server that accepts nobody: once its queue is full, a connect gives up
// on the clock instead of blocking, and a second server still sees the
// name taken.
TEST_F(DDE, AServerThatAcceptsNobodyNeverHangsAClient)
{
  qlx_link::CT_LinkListener o_Stuck;
  ASSERT_TRUE(o_Stuck.b_Open("dde", "Stuck"));
  std::vector<std::unique_ptr<qlx_link::CT_LinkConnection>> apco_Queued;
  for (int i = 0; i < 1000; ++i)
  {
    std::unique_ptr<qlx_link::CT_LinkConnection> pco(qlx_link::CT_LinkConnection::spco_Connect("dde", "Stuck"));
    if (pco == nullptr)
      break;
    apco_Queued.push_back(std::move(pco));
  }
  ASSERT_LT(apco_Queued.size(), 1000u) << "the queue never filled";
  EXPECT_EQ(n_TakeError(), 1460u);
  CT_DDEClient o_Client;
  EXPECT_EQ(o_Client.h_DDEInitiate("Stuck", "x"), nullptr);
  EXPECT_EQ(n_TakeError(), CT_DDEClient::sn_ErrorNoServer);
  CT_ScriptServer o_Second("Stuck");
  EXPECT_FALSE(o_Second.b_IsRegistered());
  EXPECT_EQ(n_TakeError(), 183u);
}
