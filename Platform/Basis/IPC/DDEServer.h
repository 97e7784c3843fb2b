// CT_DDEServer: a DDE service that other processes hold conversations with.
//
// The service listens at the link endpoint "dde/<service>" (LinkSocket.h)
// and is served by the process reactor (LinkReactor.h): requests are
// handled on the thread that runs the reactor, one at a time per
// conversation, in the order they arrive. A handler that pumps (lets the
// reactor serve) may receive requests of other conversations nested; those
// of its own conversation wait until it returns.
//
// A derived class overrides the operations it serves. Each handler answers
// true to accept and false to refuse; the client then gets ACK (DATA for a
// request) or NACK. A request is answered with data only when its handler
// accepts and has called v_SendData for it; otherwise NACK. A handler that
// refuses for a reason of its own may set a reason code first
// (v_SetRefusal); the client turns 29002 and 29003 into those errors.
//
// Conversations are numbered from 1 per server. vv_Terminate runs once for
// every accepted conversation that ends: by the client's TERMINATE, or
// because the client closed or died (a process killed mid-conversation
// counts). The destructor closes every conversation without calling it.
//
// A service name is 1 to 255 bytes without "/" and is compared case-blind.
// A name served by another live process is refused (error 183); failure to
// register leaves the error pending and b_IsRegistered false. Texts arrive
// as 8-bit strings with a terminator; data as bytes.
#pragma once

#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/Export.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace qlx_link
{
class CT_LinkService;
struct st_Message;
}  // namespace qlx_link

class QLX_BASIS_API CT_DDEServer
{
public:
  explicit CT_DDEServer(const char* qccz_Service);
  virtual ~CT_DDEServer();
  CT_DDEServer(const CT_DDEServer&) = delete;
  CT_DDEServer& operator=(const CT_DDEServer&) = delete;

  bool b_IsRegistered() const;
  const std::string& o_GetService() const { return m_o_Service; }
  // Accepts new conversations and serves every message that has arrived,
  // without blocking; the reactor calls it when a descriptor is ready.
  void v_ServeReady();

  // A client opens a conversation on a topic (default: accepted).
  virtual bool vb_Initiate(uint32_t n_Conversation, const char* qccz_Topic);
  // A client gives data for an item (default: refused).
  virtual bool vb_Poke(uint32_t n_Conversation, const char* qccz_Item, uint32_t n_Format, const CT_Buffer* pcco_Data);
  // After an accepted poke has been acknowledged.
  virtual void vv_AfterPoke(uint32_t n_Conversation, const char* qccz_Item);
  // A client asks for an item; answer with v_SendData (default: refused).
  virtual bool vb_Request(uint32_t n_Conversation, const char* qccz_Item, uint32_t n_Format);
  // A conversation ended.
  virtual void vv_Terminate(uint32_t n_Conversation);
  // A client asks for a command to be carried out (default: refused).
  virtual bool vb_Execute(uint32_t n_Conversation, const char* qccz_Command);

  // The answer to the request being handled on the conversation (inside
  // vb_Request; a later call replaces an earlier one).
  void v_SendData(uint32_t n_Conversation, const char* qccz_Item, const void* pv_Data, unsigned n_Size);
  void v_SendData(uint32_t n_Conversation, const char* qccz_Item, const CT_Buffer* pcco_Data);
  // The reason the NACK of the message being handled carries.
  void v_SetRefusal(uint32_t n_Conversation, uint32_t n_Reason);
  // The process id of the client that holds the conversation (the one that
  // connected); 0 when the conversation is unknown or the system cannot
  // tell.
  int i_GetClientProcess(uint32_t n_Conversation) const;

private:
  // An accepted conversation, and the answer being made for the message in
  // hand on it.
  struct st_Conversation
  {
    bool b_HasData = false;
    std::string o_Data;
    uint32_t n_Refusal = 0;
  };
  void v_Dispatch(uint32_t n_Conversation, const qlx_link::st_Message& so_Message);
  void v_Ended(uint32_t n_Conversation);

  std::string m_o_Service;
  std::map<uint32_t, st_Conversation> m_ao_Conversations;  // accepted ones
  std::unique_ptr<qlx_link::CT_LinkService> m_pco_Service;
};
