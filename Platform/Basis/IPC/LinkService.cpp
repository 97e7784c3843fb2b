#include "Platform/Basis/IPC/LinkService.h"

#include "Platform/Basis/IPC/LinkReactor.h"
#include "Platform/Basis/IPC/LinkSocket.h"

#include <vector>

namespace qlx_link
{
struct CT_LinkService::st_Connection
{
  uint32_t n_Id = 0;
  std::unique_ptr<CT_LinkConnection> pco_Link;
  bool b_InCallback = false;
  bool b_Readable = true;  // what the reactor watches it for
  bool b_Writable = false;
  uint64_t n_LastActive = 0;  // the service's tick of its accept or last message
  bool b_HasSpoken = false;   // a message came on it
};

CT_LinkService::CT_LinkService(pf_Message pf_OnMessage, pf_Closed pf_OnClosed)
  : m_pf_OnMessage(std::move(pf_OnMessage)), m_pf_OnClosed(std::move(pf_OnClosed))
{
}

CT_LinkService::~CT_LinkService()
{
  CT_LinkReactor* pco_Reactor = CT_LinkReactor::spco_Get();
  for (const auto& [n_Id, pco_Conn] : m_ao_Connections)
    pco_Reactor->vv_Unwatch(pco_Conn->pco_Link->i_GetFd());
  if (m_pco_Listener != nullptr)
    pco_Reactor->vv_Unwatch(m_pco_Listener->i_GetFd());
}

bool CT_LinkService::b_Open(const char* qccz_Kind, const char* qccz_Name)
{
  auto pco_Listener = std::make_unique<CT_LinkListener>();
  if (!pco_Listener->b_Open(qccz_Kind, qccz_Name) ||
      !CT_LinkReactor::spco_Get()->vb_Watch(pco_Listener->i_GetFd(), [this] { v_ServeReady(); }))
    return false;
  m_pco_Listener = std::move(pco_Listener);
  return true;
}

void CT_LinkService::v_ServeReady()
{
  if (m_pco_Listener == nullptr)
    return;
  while (CT_LinkConnection* pco_New = m_pco_Listener->pco_Accept())
  {
    auto pco_Conn = std::make_shared<st_Connection>();
    pco_Conn->n_Id = m_n_Next++;
    pco_Conn->pco_Link.reset(pco_New);
    pco_Conn->n_LastActive = ++m_n_Tick;
    if (m_ao_Connections.size() >= sn_MaxConnections)
      v_DropQuietest();
    // One that cannot be watched is dropped: its client sees it close.
    if (CT_LinkReactor::spco_Get()->vb_Watch(pco_New->i_GetFd(), [this] { v_ServeReady(); }))
      m_ao_Connections[pco_Conn->n_Id] = pco_Conn;
  }
  // Callbacks may open and drop connections meanwhile: walk a copy.
  std::vector<std::shared_ptr<st_Connection>> apco_Now;
  for (const auto& [n_Id, pco_Conn] : m_ao_Connections)
    apco_Now.push_back(pco_Conn);
  for (const auto& pco_Conn : apco_Now)
  {
    const auto it = m_ao_Connections.find(pco_Conn->n_Id);
    if (it != m_ao_Connections.end() && it->second == pco_Conn)
    {
      v_Serve(pco_Conn);
      v_KeepWithinBound();
    }
  }
}

void CT_LinkService::v_Serve(const std::shared_ptr<st_Connection>& pco_Conn)
{
  CT_LinkConnection* pco_Link = pco_Conn->pco_Link.get();
  // Further messages of a connection whose callback runs (nested) are read
  // and wait; what is read beyond one batch waits in the socket.
  pco_Link->v_ReadAvailable();
  if (!pco_Conn->b_InCallback)
  {
    pco_Conn->b_InCallback = true;
    st_Message so_Message;
    while (m_ao_Connections.count(pco_Conn->n_Id) != 0 && !pco_Link->b_Overrun() && pco_Link->b_Next(&so_Message))
    {
      pco_Conn->n_LastActive = ++m_n_Tick;
      pco_Conn->b_HasSpoken = true;
      m_pf_OnMessage(pco_Conn->n_Id, so_Message);
    }
    pco_Conn->b_InCallback = false;
  }
  if (m_ao_Connections.count(pco_Conn->n_Id) == 0)
    return;
  pco_Link->b_Flush();
  if (!pco_Conn->b_InCallback && pco_Link->b_IsDead())
    v_Close(pco_Conn->n_Id);
  else
    v_UpdateInterest(pco_Conn.get());
}

void CT_LinkService::v_UpdateInterest(st_Connection* pco_Conn)
{
  // A dead connection waits for nothing: it is closed once its callback
  // has returned.
  const CT_LinkConnection& ro_Link = *pco_Conn->pco_Link;
  const bool b_Readable = !ro_Link.b_IsDead() && !ro_Link.b_InputFull();
  const bool b_Writable = !ro_Link.b_IsDead() && ro_Link.b_HasOutput();
  if (b_Readable == pco_Conn->b_Readable && b_Writable == pco_Conn->b_Writable)
    return;
  pco_Conn->b_Readable = b_Readable;
  pco_Conn->b_Writable = b_Writable;
  CT_LinkReactor::spco_Get()->vv_SetInterest(ro_Link.i_GetFd(), b_Readable, b_Writable);
}

void CT_LinkService::v_KeepWithinBound()
{
  for (;;)
  {
    size_t n_Held = 0;
    const st_Connection* pcco_Oldest = nullptr;
    for (const auto& [n_Id, pco_Conn] : m_ao_Connections)
    {
      const CT_LinkConnection& ro_Link = *pco_Conn->pco_Link;
      n_Held += ro_Link.n_GetHeld();
      if (ro_Link.n_GetHeldSince() != 0 &&
          (pcco_Oldest == nullptr || ro_Link.n_GetHeldSince() < pcco_Oldest->pco_Link->n_GetHeldSince()))
        pcco_Oldest = pco_Conn.get();
    }
    if (n_Held <= sn_MaxHeld || pcco_Oldest == nullptr)
      return;
    v_Close(pcco_Oldest->n_Id);
  }
}

void CT_LinkService::v_DropQuietest()
{
  // A connection that never spoke goes before one that did (a client
  // that only holds a place before a word processor's link that is idle
  // while its translator reads); among equals the one quiet longest.
  const auto sb_Before = [](const st_Connection& ro1, const st_Connection& ro2) {
    return ro1.b_HasSpoken != ro2.b_HasSpoken ? !ro1.b_HasSpoken : ro1.n_LastActive < ro2.n_LastActive;
  };
  const st_Connection* pcco_Quietest = nullptr;
  for (const auto& [n_Id, pco_Conn] : m_ao_Connections)
    if (!pco_Conn->b_InCallback && (pcco_Quietest == nullptr || sb_Before(*pco_Conn, *pcco_Quietest)))
      pcco_Quietest = pco_Conn.get();
  if (pcco_Quietest != nullptr)
    v_Close(pcco_Quietest->n_Id);
}

bool CT_LinkService::b_Send(uint32_t n_Connection, const st_Message& so_Message)
{
  const auto it = m_ao_Connections.find(n_Connection);
  if (it == m_ao_Connections.end())
    return false;
  st_Connection& ro_Conn = *it->second;
  const bool b_Queued = ro_Conn.pco_Link->b_Queue(so_Message);
  // Serving the connection's messages closes it or asks the reactor for
  // room when the callbacks are done; outside them, that is done here.
  if (ro_Conn.b_InCallback)
    return b_Queued;
  if (b_Queued)
    v_UpdateInterest(&ro_Conn);
  else
    v_Close(n_Connection);
  return b_Queued;
}

int CT_LinkService::i_GetPeerProcess(uint32_t n_Connection) const
{
  const auto it = m_ao_Connections.find(n_Connection);
  return it != m_ao_Connections.end() ? it->second->pco_Link->i_GetPeerProcess() : 0;
}

void CT_LinkService::v_Close(uint32_t n_Connection)
{
  const auto it = m_ao_Connections.find(n_Connection);
  if (it == m_ao_Connections.end())
    return;
  const std::shared_ptr<st_Connection> pco_Conn = it->second;  // kept while a callback may run on it
  m_ao_Connections.erase(it);
  // A last answer (the acknowledgement of a TERMINATE) goes out if the
  // socket takes it now.
  pco_Conn->pco_Link->b_Flush();
  CT_LinkReactor::spco_Get()->vv_Unwatch(pco_Conn->pco_Link->i_GetFd());
  m_pf_OnClosed(n_Connection);
}
}  // namespace qlx_link
