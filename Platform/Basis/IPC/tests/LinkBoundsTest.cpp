// A DDE server among clients that misbehave: some send the largest frame
// allowed less one byte and hold it there, some send thousands of requests
// and read no answer. The server's memory stays within its bound (the
// connections that have held bytes longest are dropped first), nobody
// stalls it, and a client that behaves is answered meanwhile. Real time:
// the misbehaving clients run on threads of their own.
#include "Platform/Basis/IPC/DDEClient.h"
#include "Platform/Basis/IPC/LinkReactor.h"
#include "Platform/Basis/IPC/LinkService.h"
#include "Platform/Basis/IPC/LinkSocket.h"
#include "Platform/Basis/IPC/LinkWire.h"

#include "LinkTestSupport.h"
#include "ScriptServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>

using link_test::CT_LinkFolderFixture;
using link_test::CT_ScriptServer;
using qlx_link::CT_LinkConnection;
using qlx_link::CT_LinkService;
using qlx_link::et_Kind;
using qlx_link::st_Message;

namespace
{
constexpr size_t sn_Frame = CT_LinkConnection::sn_MaxInput;

// The bytes of a frame announcing the largest payload, less its last byte.
const std::string& ro_HeldFrame()
{
  static const std::string so = [] {
    std::string o(sn_Frame - 1, 'x');
    const uint32_t n = qlx_link::sn_MaxPayload;
    for (int i = 0; i < 4; ++i)
      o[static_cast<size_t>(i)] = static_cast<char>(n >> (8 * i));
    return o;
  }();
  return so;
}

// An INITIATE and n_Requests REQUESTs, as one client sends them.
std::string o_Requests(unsigned n_Requests)
{
  std::string o;
  qlx_link::v_EncodeFrame(st_Message{et_Kind::et_Initiate, 1, "t", "", 0, 0, false}, &o);
  for (unsigned n = 0; n < n_Requests; ++n)
    qlx_link::v_EncodeFrame(st_Message{et_Kind::et_Request, n + 2, "x", "", 1, 0, false}, &o);
  return o;
}

// A raw client socket of the service, blocking; the server (of this
// thread) has accepted it.
int i_Connect(const char* qccz_Service)
{
  CT_LinkConnection* pco = CT_LinkConnection::spco_Connect("dde", qccz_Service);
  if (pco == nullptr)
    return -1;
  const int i_Fd = dup(pco->i_GetFd());
  delete pco;
  fcntl(i_Fd, F_SETFL, fcntl(i_Fd, F_GETFL) & ~O_NONBLOCK);
  CT_PollLoop::spco_GetInstance()->b_RunOnce(0);
  return i_Fd;
}

// Whether the server closed the socket (what it sent meanwhile is read
// and thrown away).
bool b_ClosedByServer(int i_Fd)
{
  char ac[65536];
  for (;;)
  {
    const ssize_t i = recv(i_Fd, ac, sizeof ac, MSG_DONTWAIT);
    if (i > 0)
      continue;
    return i == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
  }
}

// Sends all the bytes on a blocking socket, from a thread of its own; stops
// when the server closes it.
class CT_Pusher
{
public:
  CT_Pusher(int i_Fd, const std::string& ro_Bytes)
    : m_i_Fd(i_Fd), m_o_Thread([this, &ro_Bytes] {
        size_t n_Done = 0;
        while (n_Done < ro_Bytes.size())
        {
          const ssize_t i = send(m_i_Fd, ro_Bytes.data() + n_Done, ro_Bytes.size() - n_Done, MSG_NOSIGNAL);
          if (i < 0 && errno == EINTR)
            continue;
          if (i <= 0)
            break;
          n_Done += static_cast<size_t>(i);
          m_n_Sent = n_Done;
        }
        m_b_Done = true;
      })
  {
  }
  ~CT_Pusher()
  {
    // A thread still sending is stopped.
    if (!m_b_Done)
      shutdown(m_i_Fd, SHUT_RDWR);
    m_o_Thread.join();
    close(m_i_Fd);
  }
  CT_Pusher(const CT_Pusher&) = delete;
  CT_Pusher& operator=(const CT_Pusher&) = delete;

  int i_Fd() const { return m_i_Fd; }
  size_t n_Sent() const { return m_n_Sent; }
  bool b_Done() const { return m_b_Done; }

private:
  int m_i_Fd;
  std::atomic<size_t> m_n_Sent{0};
  std::atomic<bool> m_b_Done{false};
  std::thread m_o_Thread;
};

bool b_Serve(const std::function<bool()>& pf_Done, unsigned n_Ms)
{
  return CT_PollLoop::spco_GetInstance()->b_RunUntil(pf_Done, n_Ms);
}

// A script server whose item "big" is answered with 4 MiB.
class CT_BigServer : public CT_ScriptServer
{
public:
  using CT_ScriptServer::CT_ScriptServer;
  bool vb_Request(uint32_t n_Conv, const char* qccz_Item, uint32_t n_Format) override
  {
    if (std::string(qccz_Item) != "big")
      return CT_ScriptServer::vb_Request(n_Conv, qccz_Item, n_Format);
    static const std::string so_Big(4u << 20, 'b');
    v_SendData(n_Conv, qccz_Item, so_Big.data(), static_cast<unsigned>(so_Big.size()));
    return true;
  }
};
}  // namespace

using LinkBounds = CT_LinkFolderFixture;

TEST_F(LinkBounds, HoldersAndNonReadersNeitherExhaustNorStallTheServer)
{
  CT_ScriptServer o_Server("Quelix");
  ASSERT_TRUE(o_Server.b_IsRegistered());
  const std::string o_Flood = o_Requests(20000);
  std::vector<std::unique_ptr<CT_Pusher>> apco_Holders;
  std::vector<std::unique_ptr<CT_Pusher>> apco_Flooders;
  for (int i = 0; i < 34; ++i)
  {
    const int i_Fd = i_Connect("Quelix");
    ASSERT_GE(i_Fd, 0);
    apco_Holders.push_back(std::make_unique<CT_Pusher>(i_Fd, ro_HeldFrame()));
  }
  for (int i = 0; i < 10; ++i)
  {
    const int i_Fd = i_Connect("Quelix");
    ASSERT_GE(i_Fd, 0);
    apco_Flooders.push_back(std::make_unique<CT_Pusher>(i_Fd, o_Flood));
  }
  // The flooders are well under way: their answers fill their sockets.
  ASSERT_TRUE(b_Serve(
    [&] {
      for (const auto& pco : apco_Flooders)
        if (pco->n_Sent() < o_Flood.size() / 2)
          return false;
      return true;
    },
    60000));

  // A client that reads its answers is answered meanwhile. The wait serves
  // everyone; a server that waited for the flooders would run out its time.
  CT_DDEClient o_Client;
  CT_DDEConversation* h = o_Client.h_DDEInitiate("Quelix", "203#Word9#English");
  ASSERT_NE(h, nullptr);
  for (int i = 0; i < 5; ++i)
  {
    const auto o_Start = std::chrono::steady_clock::now();
    CT_Buffer o_Reply;
    ASSERT_TRUE(o_Client.b_DDERequest(h, "Clear", 10000, &o_Reply)) << "request " << i;
    const auto n_Ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - o_Start).count();
    std::printf("a request beside the misbehaving clients: %lld ms\n", static_cast<long long>(n_Ms));
  }
  int n_FloodersLeft = 0;
  for (const auto& pco : apco_Flooders)
    n_FloodersLeft += b_ClosedByServer(pco->i_Fd()) ? 0 : 1;
  EXPECT_GT(n_FloodersLeft, 0) << "misbehaving clients remained while it was answered";

  // Every holder has sent its bytes or been dropped: no more than the bound
  // allows are held.
  ASSERT_TRUE(b_Serve(
    [&] {
      for (const auto& pco : apco_Holders)
        if (!pco->b_Done())
          return false;
      return true;
    },
    120000));
  // A holder is done once its bytes are in its socket; the server drops
  // holders as it reads them, which may take a while on a loaded machine.
  int n_Kept = 0;
  const auto b_WithinBound = [&] {
    n_Kept = 0;
    for (const auto& pco : apco_Holders)
      n_Kept += b_ClosedByServer(pco->i_Fd()) ? 0 : 1;
    return static_cast<size_t>(n_Kept) <= CT_LinkService::sn_MaxHeld / sn_Frame;
  };
  EXPECT_TRUE(b_Serve(b_WithinBound, 60000)) << n_Kept << " holders kept";
  EXPECT_GT(n_Kept, 0);
  CT_Buffer o_Reply;
  EXPECT_TRUE(o_Client.b_DDERequest(h, "Clear", 10000, &o_Reply));
  o_Client.v_DDETerminate(h);
}

// Held frames that arrive one after another: when they hold more than the
// bound, the connection that began holding first is dropped first.
TEST_F(LinkBounds, TheLongestHolderIsDroppedFirst)
{
  CT_ScriptServer o_Server("Quelix");
  ASSERT_TRUE(o_Server.b_IsRegistered());
  const size_t n_Fit = CT_LinkService::sn_MaxHeld / sn_Frame;
  std::vector<int> ai_Fds;
  for (size_t n = 0; n <= n_Fit; ++n)
  {
    const int i_Fd = i_Connect("Quelix");
    ASSERT_GE(i_Fd, 0);
    ai_Fds.push_back(i_Fd);
    CT_Pusher o_Push(dup(i_Fd), ro_HeldFrame());
    ASSERT_TRUE(b_Serve([&] { return o_Push.b_Done(); }, 60000));
  }
  // The last holder's bytes are in its socket; the server drops the first
  // once it has read them, which may take a while on a loaded machine.
  EXPECT_TRUE(b_Serve([&] { return b_ClosedByServer(ai_Fds.front()); }, 60000)) << "the first holder";
  for (size_t n = 1; n < ai_Fds.size(); ++n)
    EXPECT_FALSE(b_ClosedByServer(ai_Fds[n])) << "holder " << n;
  for (int i_Fd : ai_Fds)
    close(i_Fd);
}

// A client that asks for big answers and reads none is dropped once they
// pile up past the bound; until then, and after, others are served.
TEST_F(LinkBounds, AClientWhoseAnswersPileUpIsDropped)
{
  CT_BigServer o_Server("Quelix");
  ASSERT_TRUE(o_Server.b_IsRegistered());
  const size_t n_Requests = CT_LinkConnection::sn_MaxOutput / (4u << 20) + 4;
  std::string o_Asks;
  qlx_link::v_EncodeFrame(st_Message{et_Kind::et_Initiate, 1, "t", "", 0, 0, false}, &o_Asks);
  for (uint32_t n = 0; n < n_Requests; ++n)
    qlx_link::v_EncodeFrame(st_Message{et_Kind::et_Request, n + 2, "big", "", 1, 0, false}, &o_Asks);
  const int i_Fd = i_Connect("Quelix");
  ASSERT_GE(i_Fd, 0);
  ASSERT_EQ(send(i_Fd, o_Asks.data(), o_Asks.size(), MSG_NOSIGNAL), static_cast<ssize_t>(o_Asks.size()));
  ASSERT_TRUE(b_Serve([&] { return !o_Server.an_Terminated.empty(); }, 10000)) << "the server dropped it";
  EXPECT_TRUE(b_ClosedByServer(i_Fd));
  close(i_Fd);

  CT_DDEClient o_Client;
  CT_DDEConversation* h = o_Client.h_DDEInitiate("Quelix", "t");
  ASSERT_NE(h, nullptr);
  CT_Buffer o_Reply;
  ASSERT_TRUE(o_Client.b_DDERequest(h, "big", 10000, &o_Reply)) << "a big answer to a client that reads it";
  EXPECT_EQ(o_Reply.n_GetSize(), (4u << 20) + 1) << "with the terminator";
}

// More clients than a service keeps: the one that arrives last takes the
// place of the one quiet longest, and is served.
TEST_F(LinkBounds, TheQuietestConnectionMakesRoom)
{
  CT_ScriptServer o_Server("Quelix");
  ASSERT_TRUE(o_Server.b_IsRegistered());
  std::vector<int> ai_Fds;
  // The first client speaks before the others arrive: it is the quietest
  // by time, but a client that never spoke (the second, the quietest of
  // those) goes first, so a translator's idle word-processor link is not
  // pushed out by connections that only hold a place.
  ai_Fds.push_back(i_Connect("Quelix"));
  ASSERT_GE(ai_Fds[0], 0);
  bool b_Spoke = false;
  o_Server.pf_OnRequest = [&](uint32_t, const std::string&) { return b_Spoke = true; };
  const std::string o_Ask = o_Requests(1);
  ASSERT_EQ(send(ai_Fds[0], o_Ask.data(), o_Ask.size(), MSG_NOSIGNAL), static_cast<ssize_t>(o_Ask.size()));
  ASSERT_TRUE(b_Serve([&] { return b_Spoke; }, 10000));
  for (size_t n = 1; n + 1 < CT_LinkService::sn_MaxConnections; ++n)
  {
    const int i_Fd = i_Connect("Quelix");
    ASSERT_GE(i_Fd, 0) << "client " << n;
    ai_Fds.push_back(i_Fd);
  }
  // One more fills the service; the next takes the quietest one's place.
  ai_Fds.push_back(i_Connect("Quelix"));
  for (size_t n = 0; n < ai_Fds.size(); ++n)
    EXPECT_FALSE(b_ClosedByServer(ai_Fds[n])) << "client " << n << " while there is room";

  CT_DDEClient o_Client;
  CT_DDEConversation* h = o_Client.h_DDEInitiate("Quelix", "t");
  ASSERT_NE(h, nullptr);
  CT_Buffer o_Reply;
  EXPECT_TRUE(o_Client.b_DDERequest(h, "Clear", 10000, &o_Reply)) << "the client that arrived last";
  for (size_t n = 0; n < ai_Fds.size(); ++n)
    EXPECT_EQ(b_ClosedByServer(ai_Fds[n]), n == 1)
      << "client " << n << " (the second is the quietest that never spoke)";
  o_Client.v_DDETerminate(h);
  for (int i_Fd : ai_Fds)
    close(i_Fd);
}

// A client arrives when the process has no descriptor left: its connection
// is refused at once (the client sees it close) instead of waiting in the
// listener's queue, which would keep the listener ready and the server
// busy for nothing; once descriptors are free again, clients are served.
TEST_F(LinkBounds, AClientBeyondTheDescriptorsIsRefused)
{
  CT_ScriptServer o_Server("Quelix");
  ASSERT_TRUE(o_Server.b_IsRegistered());
  int i_Highest = 0;
  for (const auto& ro_Entry : std::filesystem::directory_iterator("/proc/self/fd"))
    i_Highest = std::max(i_Highest, std::atoi(ro_Entry.path().filename().c_str()));
  // The client's socket first, then no descriptor is left for the server.
  CT_LinkConnection* pco_Client = CT_LinkConnection::spco_Connect("dde", "Quelix");
  ASSERT_NE(pco_Client, nullptr);
  rlimit so_Old{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &so_Old), 0);
  rlimit so_Low = so_Old;
  so_Low.rlim_cur = static_cast<rlim_t>(std::max(i_Highest, pco_Client->i_GetFd()) + 1);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &so_Low), 0);
  std::vector<int> ai_Fillers;
  for (int i_Fd; (i_Fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
    ai_Fillers.push_back(i_Fd);
  const bool b_Refused = b_Serve([&] { return b_ClosedByServer(pco_Client->i_GetFd()); }, 10000);
  for (int i_Fd : ai_Fillers)
    close(i_Fd);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &so_Old), 0);
  delete pco_Client;
  EXPECT_TRUE(b_Refused);

  CT_DDEClient o_Client;
  CT_DDEConversation* h = o_Client.h_DDEInitiate("Quelix", "t");
  ASSERT_NE(h, nullptr);
  CT_Buffer o_Reply;
  EXPECT_TRUE(o_Client.b_DDERequest(h, "Clear", 10000, &o_Reply));
  o_Client.v_DDETerminate(h);
}
