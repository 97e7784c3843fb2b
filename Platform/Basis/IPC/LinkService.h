// CT_LinkService: the serving side of one link endpoint, shared by the DDE
// server and the window endpoint of the atom message.
//
// It listens at the endpoint, accepts connections and watches each with
// the process reactor (LinkReactor.h). When a descriptor is ready it reads
// what has arrived and hands every whole message to the owner's message
// callback, one at a time per connection: while a callback for a
// connection runs, further messages of that connection wait (they are read,
// so a level-triggered reactor does not spin), but other connections are
// served if the callback pumps. A connection that closes, dies or breaks
// the protocol is dropped and the closed callback runs for it once (after
// any callback of its own has returned, unless that callback drops it).
//
// Connections are numbered from 1. One thread (the reactor's).
#pragma once

#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/IPC/LinkWire.h"

#include <functional>
#include <map>
#include <memory>

namespace qlx_link
{
class CT_LinkConnection;
class CT_LinkListener;

class QLX_BASIS_API CT_LinkService
{
public:
  using pf_Message = std::function<void(uint32_t n_Connection, const st_Message& so_Message)>;
  using pf_Closed = std::function<void(uint32_t n_Connection)>;

  CT_LinkService(pf_Message pf_OnMessage, pf_Closed pf_OnClosed);
  ~CT_LinkService();
  CT_LinkService(const CT_LinkService&) = delete;
  CT_LinkService& operator=(const CT_LinkService&) = delete;

  // Listens at the endpoint; false with the error set when it cannot.
  bool b_Open(const char* qccz_Kind, const char* qccz_Name);
  bool b_IsOpen() const { return m_pco_Listener != nullptr; }
  // Accepts and serves what has arrived, without blocking.
  void v_ServeReady();
  // Sends on a connection; false when it is gone.
  bool b_Send(uint32_t n_Connection, const st_Message& so_Message);
  // Drops a connection (the closed callback runs); nothing when unknown.
  void v_Close(uint32_t n_Connection);

private:
  struct st_Connection;
  void v_Serve(const std::shared_ptr<st_Connection>& pco_Conn);

  pf_Message m_pf_OnMessage;
  pf_Closed m_pf_OnClosed;
  std::unique_ptr<CT_LinkListener> m_pco_Listener;
  std::map<uint32_t, std::shared_ptr<st_Connection>> m_ao_Connections;
  uint32_t m_n_Next = 1;
};
}  // namespace qlx_link
