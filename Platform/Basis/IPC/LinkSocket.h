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
// does not decode, ends that connection only. A connection holds at most
// sn_MaxInput bytes read and not yet taken (one whole frame of the largest
// size): it reads no more until a message is taken. A frame being read
// takes memory as it arrives, never more than its own size.
//
// Sending queues the frame and sends what the socket takes at once. A
// client sends with b_Send, which waits for room up to five real seconds
// (a peer that reads nothing for that long is dropped); a server queues
// with b_Queue and sends the rest with b_Flush when the socket has room
// again (its reactor tells), so a peer that reads nothing never holds it
// up. A peer that lets more than sn_MaxOutput bytes of answers pile up is
// dropped.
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
  // The process id of the peer, as it was when it connected; 0 when the
  // system cannot tell (a peer in another process namespace).
  int i_GetPeerProcess() const;
  // True once the peer closed, broke the protocol, or a read or write
  // failed; a dead connection sends and delivers nothing more.
  bool b_IsDead() const { return m_b_Dead; }

  // What a connection holds at most of what it read and has not taken.
  static constexpr size_t sn_MaxInput = 4 + size_t{sn_MaxPayload};
  // What a connection holds at most of frames its peer has not read yet.
  static constexpr size_t sn_MaxOutput = 2 * sn_MaxInput;
  // What one call of v_ReadAvailable reads at most, so that one busy peer
  // cannot keep a server from the others.
  static constexpr size_t sn_ReadBatch = 65536;

  // Reads what has arrived, up to sn_ReadBatch bytes and never past
  // sn_MaxInput held, without blocking.
  void v_ReadAvailable();
  // Takes the next whole message read so far; false when there is none
  // (and, for a bad frame, the connection is dead).
  bool b_Next(st_Message* pso_Message);
  // Sends a message, waiting for room (see above); false (connection dead)
  // when it cannot.
  bool b_Send(const st_Message& so_Message);
  // Queues a message and sends what the socket takes without waiting;
  // false (connection dead) when it cannot, or when the queue would hold
  // more than sn_MaxOutput bytes.
  bool b_Queue(const st_Message& so_Message);
  // Sends what is queued as far as the socket takes it, without waiting;
  // false (connection dead) when a send fails.
  bool b_Flush();

  // Whether the queue went over sn_MaxOutput (the connection is dead).
  bool b_Overrun() const { return m_b_Overrun; }
  // Whether frames wait in the queue for room in the socket.
  bool b_HasOutput() const { return m_n_Sent < m_o_Output.size(); }
  // Whether the bytes held read reach sn_MaxInput (nothing more is read).
  bool b_InputFull() const { return m_o_Input.size() - m_n_Taken >= sn_MaxInput; }
  // The memory the connection holds for frames in and out.
  size_t n_GetHeld() const { return m_o_Input.capacity() + m_o_Output.capacity(); }
  // An order number, process-wide, of the moment the connection began to
  // hold bytes read or queued: the smaller, the longer it has held some.
  // 0 while it holds none.
  uint64_t n_GetHeldSince() const { return m_n_HeldSince; }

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
  // Keeps bytes read, growing the buffer at most to the size of the frame
  // being read.
  void v_KeepInput(const char* pc_Bytes, size_t n_Size);
  // Notes the start or the end of holding bytes.
  void v_NoteHeld();

  int m_i_Fd;
  bool m_b_Dead = false;
  bool m_b_Overrun = false;
  std::string m_o_Input;  // bytes read; those before m_n_Taken are taken
  size_t m_n_Taken = 0;
  std::string m_o_Output;  // frames queued; those before m_n_Sent are sent
  size_t m_n_Sent = 0;
  uint64_t m_n_HeldSince = 0;
  std::vector<uint32_t> m_an_Waiting;           // the numbers waited for, outermost first
  std::map<uint32_t, st_Message> m_aso_Parked;  // answers that came for a wait further out
};

// A listening endpoint. The socket file is removed when the listener ends
// (unless another listener has taken the name since).
//
// The listener keeps one descriptor in reserve: when the process has no
// descriptor left for a waiting connection, it gives the reserve up to
// accept that connection and close it at once, so the client sees the
// refusal and the listener is not left ready (which would keep the
// reactor calling back without end).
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
  // A connection waiting to be accepted, or null when none is (waiting
  // connections the process has no descriptor for are closed meanwhile).
  CT_LinkConnection* pco_Accept();

private:
  int m_i_Fd = -1;
  int m_i_Reserve = -1;
  std::string m_o_Path;
  unsigned long m_n_Inode = 0;
};
}  // namespace qlx_link
