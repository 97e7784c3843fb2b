/*
 * Turns the messages of one DDE service into calls of virtual handlers and sends the answer that
 * fits the result. The link service feeds messages to v_Dispatch and ended conversations to
 * v_Ended. Both work on m_ao_Conversations, whose entries also hold the answer in the making:
 * v_SendData and v_SetRefusal write to it while a handler runs, and v_Dispatch reads it
 * afterwards. A handler may pump, so the entry is looked up afresh once it returns.
 */
#include "Platform/Basis/IPC/DDEServer.h"

#include "Platform/Basis/IPC/LinkService.h"

using qlx_link::et_Kind;
using qlx_link::st_Message;

CT_DDEServer::CT_DDEServer(const char* qccz_Service)
  : m_o_Service(qccz_Service != nullptr ? qccz_Service : ""),
    m_pco_Service(std::make_unique<qlx_link::CT_LinkService>(
      [this](uint32_t n_Id, const st_Message& so_Message) { v_Dispatch(n_Id, so_Message); },
      [this](uint32_t n_Id) { v_Ended(n_Id); }))
{
  // The result is dropped here; b_IsRegistered asks the service itself. A null name has become an
  // empty one above.
  m_pco_Service->b_Open("dde", m_o_Service.c_str());
}

CT_DDEServer::~CT_DDEServer()
{
  // No virtual call from here: the derived part is gone.
  m_ao_Conversations.clear();
  // The map is emptied first: should closing the service report ended conversations, v_Ended finds
  // nothing to erase and calls no handler.
  m_pco_Service.reset();
}

bool CT_DDEServer::b_IsRegistered() const
{
  return m_pco_Service->b_IsOpen();
}

void CT_DDEServer::v_ServeReady()
{
  m_pco_Service->v_ServeReady();
}

void CT_DDEServer::v_Dispatch(uint32_t n_Id, const st_Message& so_Message)
{
  st_Message so_Answer;
  so_Answer.n_Sequence = so_Message.n_Sequence;
  const auto it = m_ao_Conversations.find(n_Id);
  const bool b_Initiated = it != m_ao_Conversations.end();
  // Starts from a clean entry, so data or a refusal left by the previous message cannot get into
  // this answer.
  if (b_Initiated)
    it->second = st_Conversation();
  bool b_Accepted = false;
  switch (so_Message.e_Kind)
  {
  case et_Kind::et_Initiate:
    // A second initiate on an accepted conversation runs no handler and gets a NACK with reason 0.
    if (!b_Initiated)
    {
      // Present while the handler runs, so it can set a refusal.
      m_ao_Conversations[n_Id];
      b_Accepted = vb_Initiate(n_Id, so_Message.o_Name.c_str());
      // Copied before the erase below, which takes the refusal with it.
      so_Answer.n_Number = m_ao_Conversations[n_Id].n_Refusal;
      if (!b_Accepted)
        m_ao_Conversations.erase(n_Id);
    }
    break;
  case et_Kind::et_Request:
    if (b_Initiated && vb_Request(n_Id, so_Message.o_Name.c_str(), so_Message.n_Number))
    {
      // The handler may have let the conversation end while it pumped.
      const auto itNow = m_ao_Conversations.find(n_Id);
      b_Accepted = itNow != m_ao_Conversations.end() && itNow->second.b_HasData;
      if (b_Accepted)
      {
        so_Answer.e_Kind = et_Kind::et_Data;
        so_Answer.o_Name = so_Message.o_Name;
        so_Answer.n_Number = so_Message.n_Number;
        so_Answer.o_Data = std::move(itNow->second.o_Data);
        m_pco_Service->b_Send(n_Id, so_Answer);
        return;
      }
    }
    break;
  case et_Kind::et_Execute:
    b_Accepted = b_Initiated && vb_Execute(n_Id, so_Message.o_Data.c_str());
    break;
  case et_Kind::et_Poke:
  {
    const CT_Buffer o_Data(so_Message.o_Data.data(), static_cast<unsigned>(so_Message.o_Data.size()));
    b_Accepted = b_Initiated && vb_Poke(n_Id, so_Message.o_Name.c_str(), so_Message.n_Number, &o_Data);
    break;
  }
  case et_Kind::et_Terminate:
    m_pco_Service->b_Send(n_Id, so_Answer);  // an ACK
    m_pco_Service->v_Close(n_Id);
    return;
  default:
    // Answers and atom messages have no business here.
    m_pco_Service->v_Close(n_Id);
    return;
  }
  if (!b_Accepted && so_Message.e_Kind != et_Kind::et_Initiate)
  {
    const auto itNow = m_ao_Conversations.find(n_Id);
    so_Answer.n_Number = itNow != m_ao_Conversations.end() ? itNow->second.n_Refusal : 0;
  }
  so_Answer.e_Kind = b_Accepted ? et_Kind::et_Ack : et_Kind::et_Nack;
  // A handler may set a reason and still accept: 29002 followed by true goes out as an ACK with 0.
  if (b_Accepted)
    so_Answer.n_Number = 0;
  // The ACK goes out first, so the client need not wait for the follow-up work; when it cannot be
  // sent, vv_AfterPoke is skipped.
  if (m_pco_Service->b_Send(n_Id, so_Answer) && b_Accepted && so_Message.e_Kind == et_Kind::et_Poke)
    vv_AfterPoke(n_Id, so_Message.o_Name.c_str());
}

void CT_DDEServer::v_Ended(uint32_t n_Id)
{
  // The erase decides: a refused initiate or a repeated report finds no entry, so vv_Terminate is
  // not called for it.
  if (m_ao_Conversations.erase(n_Id) != 0)
    vv_Terminate(n_Id);
}

bool CT_DDEServer::vb_Initiate(uint32_t, const char*)
{
  return true;
}

bool CT_DDEServer::vb_Poke(uint32_t, const char*, uint32_t, const CT_Buffer*)
{
  return false;
}

void CT_DDEServer::vv_AfterPoke(uint32_t, const char*) {}

bool CT_DDEServer::vb_Request(uint32_t, const char*, uint32_t)
{
  return false;
}

void CT_DDEServer::vv_Terminate(uint32_t) {}

bool CT_DDEServer::vb_Execute(uint32_t, const char*)
{
  return false;
}

void CT_DDEServer::v_SendData(uint32_t n_Conversation, const char*, const void* pv_Data, unsigned n_Size)
{
  const auto it = m_ao_Conversations.find(n_Conversation);
  if (it == m_ao_Conversations.end())
    return;
  // Set for null or empty data too, so an accepted request then gets an empty DATA and not a NACK.
  it->second.b_HasData = true;
  it->second.o_Data.assign(static_cast<const char*>(pv_Data), pv_Data != nullptr ? n_Size : 0);
}

void CT_DDEServer::v_SendData(uint32_t n_Conversation, const char* qccz_Item, const CT_Buffer* pcco_Data)
{
  v_SendData(n_Conversation, qccz_Item, pcco_Data != nullptr ? pcco_Data->pcv_GetData() : nullptr,
             pcco_Data != nullptr ? pcco_Data->n_GetSize() : 0);
}

int CT_DDEServer::i_GetClientProcess(uint32_t n_Conversation) const
{
  return m_pco_Service->i_GetPeerProcess(n_Conversation);
}

void CT_DDEServer::v_SetRefusal(uint32_t n_Conversation, uint32_t n_Reason)
{
  const auto it = m_ao_Conversations.find(n_Conversation);
  if (it != m_ao_Conversations.end())
    it->second.n_Refusal = n_Reason;
}
