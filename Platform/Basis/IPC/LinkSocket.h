// The sockets of the link: endpoints, connections and the wait for an answer.
//
// An endpoint is a Unix stream socket in a subfolder of the link folder
// (LinkFolder.h): "dde/<service>" for a DDE service, "wnd/<window class>"
// for a window that takes the atom message. Names are compared case-blind
// (ASCII), as the system the program was written for compares them: the
// file name is the name in lower case. A name is 1 to 255 bytes without
// "/" or NUL and is neither "." nor "..".
//
// A connection carries frames (LinkWire.h) both ways. Reading never
// blocks; a frame that announces more than the limit, or a payload that
// does not decode, ends that connection only. Writing waits for room up to
// five real seconds (a peer that reads nothing for that long is dropped).
//
// Connecting never blocks: a server whose queue of waiting connections is
// full gets a second on the process clock, then the connect fails (1460).
//
// Failures set the sticky error: 87 for a bad name, 2 (no such endpoint)
// when nobody serves it, errno codes otherwise. One thread per object.
#pragma once

#include "Platform/Basis/Core/Export.h"
#include "Platform/Basis/IPC/LinkWire.h"

#include <map>
#include <string>
#include <vector>

namespace qlx_link
{
// The socket path of an endpoint; makes the folders it lives in.
QLX_BASIS_API bool b_GetEndpointPath(const char* qccz_Kind, const char* qccz_Name, std::string* po_Path);

class QLX_BASIS_API CT_LinkConnection
{
public:
  // Takes over a connected socket (made non-blocking here).
  explicit CT_LinkConnection(int i_Fd);
  ~CT_LinkConnection();
  CT_LinkConnection(const CT_LinkConnection&) = delete;
  CT_LinkConnection& operator=(const CT_LinkConnection&) = delete;

  // Connects to an endpoint; null when nobody serves it (error 2) or it
  // cannot be reached.
  static CT_LinkConnection* spco_Connect(const char* qccz_Kind, const char* qccz_Name);

  int i_GetFd() const { return m_i_Fd; }
  // True once the peer closed, broke the protocol, or a read or write
  // failed; a dead connection sends and delivers nothing more.
  bool b_IsDead() const { return m_b_Dead; }

  // Reads whatever has arrived, without blocking.
  void v_ReadAvailable();
  // Takes the next whole message read so far; false when there is none
  // (and, for a bad frame, the connection is dead).
  bool b_Next(st_Message* pso_Message);
  // Sends a message; false (connection dead) when it cannot.
  bool b_Send(const st_Message& so_Message);

  enum class et_Wait
  {
    et_Answer,   // the answer to the sequence number arrived
    et_TimeOut,  // the time passed first
    et_Gone,     // the peer closed or broke the protocol
  };
  // Waits up to n_TimeoutMs on the process clock for the message with
  // sequence number n_Sequence. On the process reactor's thread the reactor
  // serves what is ready meanwhile; on any other thread the wait watches
  // this connection alone. What the reactor serves may send and wait again
  // on this connection (a nested wait): an answer that arrives for a wait
  // further out is kept for it, not lost. Messages with other numbers
  // (late answers to requests that timed out) are dropped.
  et_Wait e_WaitFor(uint32_t n_Sequence, unsigned n_TimeoutMs, st_Message* pso_Answer);

private:
  int m_i_Fd;
  bool m_b_Dead = false;
  std::string m_o_Input;  // bytes read and not yet taken
  std::vector<uint32_t> m_an_Waiting;           // the numbers waited for, outermost first
  std::map<uint32_t, st_Message> m_aso_Parked;  // answers that came for a wait further out
};

// A listening endpoint. The socket file is removed when the listener ends
// (unless another listener has taken the name since).
class QLX_BASIS_API CT_LinkListener
{
public:
  CT_LinkListener() = default;
  ~CT_LinkListener();
  CT_LinkListener(const CT_LinkListener&) = delete;
  CT_LinkListener& operator=(const CT_LinkListener&) = delete;

  // Starts listening. An endpoint another live process serves is refused
  // (error 183, "already served"); the socket file of one that died is
  // taken over.
  bool b_Open(const char* qccz_Kind, const char* qccz_Name);
  int i_GetFd() const { return m_i_Fd; }
  // A connection waiting to be accepted, or null when none is.
  CT_LinkConnection* pco_Accept();

private:
  int m_i_Fd = -1;
  std::string m_o_Path;
  unsigned long m_n_Inode = 0;
};
}  // namespace qlx_link
