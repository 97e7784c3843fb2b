#include "Platform/Basis/IPC/LinkSocket.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/IPC/LinkFolder.h"
#include "Platform/Basis/IPC/LinkReactor.h"
#include "Platform/Basis/Time/Clock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qlx_link
{
namespace
{
constexpr int sn_WriteWaitMs = 5000;
constexpr unsigned sn_ConnectWaitMs = 1000;

bool b_Fail(uint32_t n_Code, const char16_t* qcuz_Text, const char* qccz_Arg)
{
  CT_ErrorManager::spco_ErrorManager->v_SetError(n_Code, qcuz_Text, qccz_Arg);
  return false;
}

bool b_MakeAddress(const std::string& o_Path, sockaddr_un* pso_Address)
{
  *pso_Address = sockaddr_un{};
  pso_Address->sun_family = AF_UNIX;
  if (o_Path.size() >= sizeof pso_Address->sun_path)
    return b_Fail(206, u"The link endpoint path \"%S\" is too long.", o_Path.c_str());
  std::memcpy(pso_Address->sun_path, o_Path.c_str(), o_Path.size() + 1);
  return true;
}

// Non-blocking from the start: a connect to a server whose queue of
// waiting connections is full fails with EAGAIN instead of blocking.
int i_Socket()
{
  const int i_Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (i_Fd < 0)
    CT_ErrorManager::spco_ErrorManager->v_SetSystemError();
  return i_Fd;
}
}  // namespace

bool b_GetEndpointPath(const char* qccz_Kind, const char* qccz_Name, std::string* po_Path)
{
  const std::string o_Name = qccz_Name != nullptr ? qccz_Name : "";
  if (o_Name.empty() || o_Name.size() > sn_MaxName || o_Name.find('/') != std::string::npos || o_Name == "." ||
      o_Name == "..")
    return b_Fail(87, u"\"%S\" is not a valid link name.", o_Name.c_str());
  if (!CT_LinkFolder::sb_GetSubfolder(qccz_Kind, po_Path))
    return false;
  *po_Path += '/';
  for (char c : o_Name)
    *po_Path += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return true;
}

// ---- Connection

CT_LinkConnection::CT_LinkConnection(int i_Fd) : m_i_Fd(i_Fd)
{
  fcntl(m_i_Fd, F_SETFL, fcntl(m_i_Fd, F_GETFL) | O_NONBLOCK);
}

int CT_LinkConnection::i_GetPeerProcess() const
{
  ucred so_Peer{};
  socklen_t n_Size = sizeof so_Peer;
  return getsockopt(m_i_Fd, SOL_SOCKET, SO_PEERCRED, &so_Peer, &n_Size) == 0 ? so_Peer.pid : 0;
}

CT_LinkConnection::~CT_LinkConnection()
{
  close(m_i_Fd);
}

CT_LinkConnection* CT_LinkConnection::spco_Connect(const char* qccz_Kind, const char* qccz_Name)
{
  std::string o_Path;
  sockaddr_un so_Address;
  if (!b_GetEndpointPath(qccz_Kind, qccz_Name, &o_Path) || !b_MakeAddress(o_Path, &so_Address))
    return nullptr;
  const int i_Fd = i_Socket();
  if (i_Fd < 0)
    return nullptr;
  const auto* pso_Address = reinterpret_cast<const sockaddr*>(&so_Address);
  int i_Error = 0;
  // A server whose queue of waiting connections is full gets a moment.
  CT_Clock::sb_WaitUntil(
    [&] {
      i_Error = connect(i_Fd, pso_Address, sizeof so_Address) == 0 ? 0 : errno;
      return i_Error != EAGAIN && i_Error != EINTR;
    },
    sn_ConnectWaitMs, 10);
  if (i_Error != 0)
  {
    close(i_Fd);
    if (i_Error == ENOENT || i_Error == ECONNREFUSED)
      b_Fail(2, u"Nobody serves \"%S\".", qccz_Name);
    else if (i_Error == EAGAIN)
      b_Fail(1460, u"\"%S\" is too busy to take a connection.", qccz_Name);
    else
    {
      errno = i_Error;
      CT_ErrorManager::spco_ErrorManager->v_SetSystemError();
    }
    return nullptr;
  }
  return new CT_LinkConnection(i_Fd);
}

void CT_LinkConnection::v_ReadAvailable()
{
  char ac[16384];
  size_t n_Read = 0;
  while (!m_b_Dead && n_Read < sn_ReadBatch && !b_InputFull())
  {
    const size_t n_Room = sn_MaxInput - (m_o_Input.size() - m_n_Taken);
    const ssize_t i_Read = recv(m_i_Fd, ac, std::min(sizeof ac, n_Room), 0);
    if (i_Read > 0)
    {
      v_KeepInput(ac, static_cast<size_t>(i_Read));
      n_Read += static_cast<size_t>(i_Read);
    }
    else if (i_Read < 0 && errno == EINTR)
      continue;
    else
    {
      // 0: the peer closed; EAGAIN: nothing more for now; else broken.
      m_b_Dead = i_Read == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
      return;
    }
  }
}

namespace
{
// Appends to a buffer whose bytes before *pn_Done are done with. When it
// must grow, it takes twice what it holds, but no more than n_Most (as
// long as the bytes fit): a big frame takes its own size, not up to twice
// that. The bytes done with stay behind.
void v_Append(std::string* po_Buffer, size_t* pn_Done, const char* pc_Bytes, size_t n_Size, size_t n_Most)
{
  const size_t n_Held = po_Buffer->size() - *pn_Done;
  if (po_Buffer->size() + n_Size > po_Buffer->capacity())
  {
    const size_t n_Capacity = std::max(n_Held + n_Size, std::min(2 * n_Held, n_Most));
    // A fresh string takes the capacity asked for.
    std::string o_Grown;
    o_Grown.reserve(n_Capacity);
    o_Grown.append(*po_Buffer, *pn_Done, n_Held);
    po_Buffer->swap(o_Grown);
    *pn_Done = 0;
  }
  po_Buffer->append(pc_Bytes, n_Size);
}

// Empties a buffer; a big one gives its memory back.
void v_Release(std::string* po_Buffer, size_t* pn_Done)
{
  if (po_Buffer->capacity() > CT_LinkConnection::sn_ReadBatch)
    std::string().swap(*po_Buffer);
  else
    po_Buffer->clear();
  *pn_Done = 0;
}
}  // namespace

void CT_LinkConnection::v_KeepInput(const char* pc_Bytes, size_t n_Size)
{
  // The frame being read, once its length has come.
  size_t n_Most = sn_MaxInput;
  if (m_o_Input.size() - m_n_Taken >= 4)
  {
    const auto* pcb = reinterpret_cast<const unsigned char*>(m_o_Input.data() + m_n_Taken);
    n_Most = std::min(n_Most, 4 + (pcb[0] | size_t{pcb[1]} << 8 | size_t{pcb[2]} << 16 | size_t{pcb[3]} << 24));
  }
  v_Append(&m_o_Input, &m_n_Taken, pc_Bytes, n_Size, n_Most);
  v_NoteHeld();
}

void CT_LinkConnection::v_NoteHeld()
{
  static std::atomic<uint64_t> sn_Order{0};
  const bool b_Holds = m_n_Taken < m_o_Input.size() || b_HasOutput();
  if (!b_Holds)
    m_n_HeldSince = 0;
  else if (m_n_HeldSince == 0)
    m_n_HeldSince = ++sn_Order;
}

bool CT_LinkConnection::b_Next(st_Message* pso_Message)
{
  size_t n_Payload = 0;
  const auto* pcb = reinterpret_cast<const unsigned char*>(m_o_Input.data() + m_n_Taken);
  switch (e_SplitFrame(pcb, m_o_Input.size() - m_n_Taken, &n_Payload))
  {
  case et_Split::et_More:
    return false;
  case et_Split::et_Bad:
    m_b_Dead = true;
    return false;
  case et_Split::et_Frame:
    break;
  }
  if (!b_DecodePayload(pcb + 4, n_Payload, pso_Message))
  {
    m_b_Dead = true;
    return false;
  }
  m_n_Taken += 4 + n_Payload;
  if (m_n_Taken == m_o_Input.size())
    v_Release(&m_o_Input, &m_n_Taken);
  v_NoteHeld();
  return true;
}

bool CT_LinkConnection::b_Queue(const st_Message& so_Message)
{
  if (m_b_Dead)
    return false;
  std::string o_Frame;
  v_EncodeFrame(so_Message, &o_Frame);
  if (m_o_Output.size() - m_n_Sent + o_Frame.size() > sn_MaxOutput)
  {
    v_Release(&m_o_Output, &m_n_Sent);
    m_b_Dead = true;
    m_b_Overrun = true;
    v_NoteHeld();
    return false;
  }
  if (m_o_Output.empty())
    m_o_Output.swap(o_Frame);
  else
    v_Append(&m_o_Output, &m_n_Sent, o_Frame.data(), o_Frame.size(), sn_MaxOutput);
  v_NoteHeld();
  return b_Flush();
}

bool CT_LinkConnection::b_Flush()
{
  while (!m_b_Dead && b_HasOutput())
  {
    const ssize_t i_Sent =
      send(m_i_Fd, m_o_Output.data() + m_n_Sent, m_o_Output.size() - m_n_Sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (i_Sent > 0)
      m_n_Sent += static_cast<size_t>(i_Sent);
    else if (i_Sent < 0 && errno == EINTR)
      continue;
    else if (i_Sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      return true;
    else
      m_b_Dead = true;
  }
  if (!b_HasOutput() || m_b_Dead)
    v_Release(&m_o_Output, &m_n_Sent);
  v_NoteHeld();
  return !m_b_Dead;
}

bool CT_LinkConnection::b_Send(const st_Message& so_Message)
{
  if (!b_Queue(so_Message))
    return false;
  while (b_HasOutput())
  {
    pollfd so_Fd{m_i_Fd, POLLOUT, 0};
    if (poll(&so_Fd, 1, sn_WriteWaitMs) != 1 || (so_Fd.revents & POLLOUT) == 0)
      m_b_Dead = true;
    if (!b_Flush())
      return false;
  }
  return true;
}

CT_LinkConnection::et_Wait CT_LinkConnection::e_WaitFor(uint32_t n_Sequence, unsigned n_TimeoutMs,
                                                        st_Message* pso_Answer)
{
  m_an_Waiting.push_back(n_Sequence);
  struct st_Done
  {
    std::vector<uint32_t>& an;
    ~st_Done() { an.pop_back(); }
  } const so_Done{m_an_Waiting};

  CT_Clock* pco_Clock = CT_Clock::spco_GetClock();
  const uint64_t n_Start = pco_Clock->vn_GetTicks();
  unsigned n_Pause = 1;
  for (;;)
  {
    // A nested wait may have read this answer and kept it here.
    if (const auto it = m_aso_Parked.find(n_Sequence); it != m_aso_Parked.end())
    {
      *pso_Answer = std::move(it->second);
      m_aso_Parked.erase(it);
      return et_Wait::et_Answer;
    }
    v_ReadAvailable();
    while (b_Next(pso_Answer))
    {
      if (pso_Answer->n_Sequence == n_Sequence)
        return et_Wait::et_Answer;
      if (std::find(m_an_Waiting.begin(), m_an_Waiting.end(), pso_Answer->n_Sequence) != m_an_Waiting.end())
        m_aso_Parked[pso_Answer->n_Sequence] = std::move(*pso_Answer);
    }
    if (m_b_Dead)
      return et_Wait::et_Gone;
    const uint64_t n_Elapsed = pco_Clock->vn_GetTicks() - n_Start;
    if (n_Elapsed >= n_TimeoutMs)
      return et_Wait::et_TimeOut;
    // A server of this process answers while its reactor serves: here, when
    // this is the reactor's thread (on another thread the reactor's own
    // thread serves it, and serving from here would run its handlers, and
    // the window layer's queue, on the wrong thread). A pause that grows to
    // 16 ms keeps a long wait cheap, and runs a fake clock's time-out in a
    // few thousand rounds.
    if (CT_LinkReactor* pco_Reactor = CT_LinkReactor::spco_Get(); pco_Reactor->vb_ServesThisThread())
      pco_Reactor->vv_ServePending();
    if (m_aso_Parked.count(n_Sequence) != 0)
      continue;
    pollfd so_Fd{m_i_Fd, POLLIN, 0};
    if (poll(&so_Fd, 1, 0) == 1)
      continue;
    pco_Clock->vv_Sleep(static_cast<unsigned>(std::min<uint64_t>(n_TimeoutMs - n_Elapsed, n_Pause)));
    n_Pause = std::min(n_Pause * 2, 16u);
  }
}

// ---- Listener

namespace
{
int i_OpenReserve()
{
  return open("/dev/null", O_RDONLY | O_CLOEXEC);
}
}  // namespace

CT_LinkListener::~CT_LinkListener()
{
  if (m_i_Reserve >= 0)
    close(m_i_Reserve);
  if (m_i_Fd < 0)
    return;
  // The name goes first: while the file is there, the socket listens.
  struct stat so_Stat
  {
  };
  if (lstat(m_o_Path.c_str(), &so_Stat) == 0 && so_Stat.st_ino == m_n_Inode)
    unlink(m_o_Path.c_str());
  close(m_i_Fd);
}

bool CT_LinkListener::b_Open(const char* qccz_Kind, const char* qccz_Name)
{
  std::string o_Path;
  sockaddr_un so_Address;
  if (m_i_Fd >= 0)
    return b_Fail(87, u"The link listener for \"%S\" is open already.", qccz_Name);
  if (!b_GetEndpointPath(qccz_Kind, qccz_Name, &o_Path) || !b_MakeAddress(o_Path, &so_Address))
    return false;
  // The socket listens under a name of its own before it is linked to the
  // endpoint's: a client never meets the endpoint bound but not yet
  // listening, which refuses it as the socket of a program that died would
  // (and a client removes such a socket).
  static std::atomic<unsigned> sn_Counter{0};
  const std::string o_Temp =
    o_Path.substr(0, o_Path.rfind('/') + 1) + ".new-" + std::to_string(getpid()) + "-" + std::to_string(++sn_Counter);
  sockaddr_un so_Temp;
  if (!b_MakeAddress(o_Temp, &so_Temp))
    return false;
  const int i_Fd = i_Socket();
  if (i_Fd < 0)
    return false;
  unlink(o_Temp.c_str());  // left by an earlier process of the same number
  struct stat so_Stat
  {
  };
  bool b_Ok = bind(i_Fd, reinterpret_cast<const sockaddr*>(&so_Temp), sizeof so_Temp) == 0 && listen(i_Fd, 16) == 0 &&
              lstat(o_Temp.c_str(), &so_Stat) == 0 && link(o_Temp.c_str(), o_Path.c_str()) == 0;
  if (!b_Ok && errno == EEXIST)
  {
    // Served by a live process (it takes the connection, or its queue is
    // full), or left behind by one that died (refused).
    const int i_Probe = i_Socket();
    const auto* pso_Address = reinterpret_cast<const sockaddr*>(&so_Address);
    const bool b_Live =
      i_Probe >= 0 && (connect(i_Probe, pso_Address, sizeof so_Address) == 0 || errno != ECONNREFUSED);
    if (i_Probe >= 0)
      close(i_Probe);
    if (b_Live)
    {
      unlink(o_Temp.c_str());
      close(i_Fd);
      return b_Fail(183, u"\"%S\" is already served by another process.", qccz_Name);
    }
    unlink(o_Path.c_str());
    b_Ok = link(o_Temp.c_str(), o_Path.c_str()) == 0;
  }
  if (!b_Ok)
    CT_ErrorManager::spco_ErrorManager->v_SetSystemError();
  unlink(o_Temp.c_str());
  if (!b_Ok)
  {
    close(i_Fd);
    return false;
  }
  fcntl(i_Fd, F_SETFL, fcntl(i_Fd, F_GETFL) | O_NONBLOCK);
  m_i_Fd = i_Fd;
  m_i_Reserve = i_OpenReserve();
  m_o_Path = o_Path;
  m_n_Inode = so_Stat.st_ino;
  return true;
}

CT_LinkConnection* CT_LinkListener::pco_Accept()
{
  for (;;)
  {
    const int i_Fd = accept4(m_i_Fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (i_Fd >= 0)
      return new CT_LinkConnection(i_Fd);
    if (errno == EINTR)
      continue;
    if ((errno != EMFILE && errno != ENFILE) || m_i_Reserve < 0)
      return nullptr;
    // Out of descriptors: refuse the waiting connection through the reserve.
    close(m_i_Reserve);
    const int i_Refused = accept4(m_i_Fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (i_Refused >= 0)
      close(i_Refused);
    m_i_Reserve = i_OpenReserve();
    if (i_Refused < 0)
      return nullptr;
  }
}
}  // namespace qlx_link
