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
// Answers are queued (CT_LinkConnection::b_Queue) and sent as the peer
// reads them: the reactor calls back when a socket has room again, so a
// peer that reads nothing costs the others no wait, and one that lets more
// than CT_LinkConnection::sn_MaxOutput bytes pile up is dropped. Each round
// reads at most CT_LinkConnection::sn_ReadBatch bytes of each connection,
// so a busy peer does not keep the others waiting either.
//
// All connections of a service hold at most sn_MaxHeld bytes between them
// (frames read and not yet served, answers not yet read): when they hold
// more, the connection that has held bytes longest is dropped, then the
// next, until they are within it. A connection holding the largest frame
// allowed is within it alone.
//
// A service keeps at most sn_MaxConnections connections: one accepted
// beyond them takes the place of a connection that never spoke, else of
// the one that has been quiet longest (no message handed on since), whose
// client sees it close.
//
// Connections are numbered from 1. One thread (the reactor's).
#pragma once

#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/IPC/LinkWire.h"

#include <cstddef>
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

  // What all connections of a service hold at most between them.
  static constexpr size_t sn_MaxHeld = 256u * 1024 * 1024;
  // How many connections a service keeps at once.
  static constexpr size_t sn_MaxConnections = 256;

  CT_LinkService(pf_Message pf_OnMessage, pf_Closed pf_OnClosed);
  ~CT_LinkService();
  CT_LinkService(const CT_LinkService&) = delete;
  CT_LinkService& operator=(const CT_LinkService&) = delete;

  // Listens at the endpoint; false with the error set when it cannot.
  bool b_Open(const char* qccz_Kind, const char* qccz_Name);
  bool b_IsOpen() const { return m_pco_Listener != nullptr; }
  // Accepts and serves what has arrived, without blocking.
  void v_ServeReady();
  // Queues an answer on a connection; false when it is gone (or is dropped
  // now, its queue over the bound).
  bool b_Send(uint32_t n_Connection, const st_Message& so_Message);
  // Drops a connection (the closed callback runs); nothing when unknown.
  void v_Close(uint32_t n_Connection);
  // The process id of a connection's peer (CT_LinkConnection); 0 when the
  // connection is unknown.
  int i_GetPeerProcess(uint32_t n_Connection) const;

private:
  struct st_Connection;
  void v_Serve(const std::shared_ptr<st_Connection>& pco_Conn);
  // Asks the reactor for what the connection waits for now: more bytes
  // (unless it holds its most), room to send (while answers are queued).
  void v_UpdateInterest(st_Connection* pco_Conn);
  // Drops the connections that have held bytes longest while all hold more
  // than sn_MaxHeld.
  void v_KeepWithinBound();
  // Drops the connection quiet longest of those that never spoke, else of
  // all (none whose callback runs).
  void v_DropQuietest();

  pf_Message m_pf_OnMessage;
  pf_Closed m_pf_OnClosed;
  std::unique_ptr<CT_LinkListener> m_pco_Listener;
  std::map<uint32_t, std::shared_ptr<st_Connection>> m_ao_Connections;
  uint32_t m_n_Next = 1;
  uint64_t m_n_Tick = 0;  // counts accepts and messages handed on
};
}  // namespace qlx_link
