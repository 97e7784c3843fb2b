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
      v_Serve(pco_Conn);
  }
}

void CT_LinkService::v_Serve(const std::shared_ptr<st_Connection>& pco_Conn)
{
  pco_Conn->pco_Link->v_ReadAvailable();
  if (pco_Conn->b_InCallback)
    return;
  pco_Conn->b_InCallback = true;
  st_Message so_Message;
  while (m_ao_Connections.count(pco_Conn->n_Id) != 0 && pco_Conn->pco_Link->b_Next(&so_Message))
  {
    m_pf_OnMessage(pco_Conn->n_Id, so_Message);
    pco_Conn->pco_Link->v_ReadAvailable();
  }
  pco_Conn->b_InCallback = false;
  if (pco_Conn->pco_Link->b_IsDead())
    v_Close(pco_Conn->n_Id);
}

bool CT_LinkService::b_Send(uint32_t n_Connection, const st_Message& so_Message)
{
  const auto it = m_ao_Connections.find(n_Connection);
  return it != m_ao_Connections.end() && it->second->pco_Link->b_Send(so_Message);
}

void CT_LinkService::v_Close(uint32_t n_Connection)
{
  const auto it = m_ao_Connections.find(n_Connection);
  if (it == m_ao_Connections.end())
    return;
  const std::shared_ptr<st_Connection> pco_Conn = it->second;  // kept while a callback may run on it
  m_ao_Connections.erase(it);
  CT_LinkReactor::spco_Get()->vv_Unwatch(pco_Conn->pco_Link->i_GetFd());
  m_pf_OnClosed(n_Connection);
}
}  // namespace qlx_link
