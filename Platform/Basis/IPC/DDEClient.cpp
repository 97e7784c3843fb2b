/*
 * Runs the client side of DDE conversations over link connections. h_DDEInitiate connects,
 * starting the service's program if need be, and records the conversation in m_apco_Open; request,
 * execute and poke look the handle up there, build one message and pass it to b_Transact, which
 * numbers it, sends it and waits. b_Transact tells whether an answer came, and each caller then
 * checks that its kind is the one wanted. v_DDETerminate takes the handle out of the set and frees
 * it, after which it must not be used.
 */
#include "Platform/Basis/IPC/DDEClient.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/IPC/DDEServices.h"
#include "Platform/Basis/IPC/LinkSocket.h"
#include "Platform/Basis/Time/Clock.h"

#include <cstring>
#include <string>

using qlx_link::CT_LinkConnection;
using qlx_link::et_Kind;
using qlx_link::st_Message;

// Defined here only, so callers hold an opaque pointer. Each message sent takes the next
// n_NextSequence, the terminate included, so that a late answer to message 3 does not match the
// wait for message 4.
class CT_DDEConversation
{
public:
  std::unique_ptr<CT_LinkConnection> pco_Link;
  std::string o_Service;
  uint32_t n_NextSequence = 1;
};

namespace
{
CT_ErrorManager& o_Errors()
{
  return *CT_ErrorManager::spco_ErrorManager;
}

// An empty text passes, unlike null: a topic or item may be "".
bool b_TextFits(const char* qccz_Text)
{
  if (qccz_Text != nullptr && std::strlen(qccz_Text) <= qlx_link::sn_MaxName)
    return true;
  o_Errors().v_SetError(87, u"A DDE topic or item must be a text of at most 255 characters.");
  return false;
}

// Sends a message and waits for its answer; false with the error set when
// none came. A refusal is an answer (NACK): its reason code, when it is one
// the client knows, becomes the error.
bool b_Transact(CT_DDEConversation* pco_Conv, st_Message so_Message, unsigned n_TimeoutMs, st_Message* pso_Answer)
{
  // so_Message is a copy, so the number is stamped here and callers need not set one.
  so_Message.n_Sequence = pco_Conv->n_NextSequence++;
  if (pco_Conv->pco_Link->b_Send(so_Message))
    switch (pco_Conv->pco_Link->e_WaitFor(so_Message.n_Sequence, n_TimeoutMs, pso_Answer))
    {
    case CT_LinkConnection::et_Wait::et_Answer:
      // Only these two reasons set an error. Any other NACK still returns true with no error, and
      // the caller turns it into false by looking at e_Kind.
      if (pso_Answer->e_Kind == et_Kind::et_Nack && (pso_Answer->n_Number == CT_DDEClient::sn_ErrorNoDatabase ||
                                                     pso_Answer->n_Number == CT_DDEClient::sn_ErrorNoFuzzyIndex))
        o_Errors().v_SetError(pso_Answer->n_Number, u"The DDE server \"%S\" refused (reason %u).",
                              pco_Conv->o_Service.c_str(), pso_Answer->n_Number);
      return true;
    case CT_LinkConnection::et_Wait::et_TimeOut:
      o_Errors().v_SetError(CT_DDEClient::sn_ErrorTimeout, u"The DDE server \"%S\" did not answer within %u ms.",
                            pco_Conv->o_Service.c_str(), n_TimeoutMs);
      return false;
    // Leaves the switch for the error below, which a failed send reaches as well.
    case CT_LinkConnection::et_Wait::et_Gone:
      break;
    }
  o_Errors().v_SetError(CT_DDEClient::sn_ErrorTimeout, u"The DDE server \"%S\" went away.",
                        pco_Conv->o_Service.c_str());
  return false;
}
}  // namespace

CT_DDEClient::CT_DDEClient() = default;

CT_DDEClient::~CT_DDEClient()
{
  // v_DDETerminate erases from the set, so begin() is read anew each time; an iterator kept across
  // the call would be invalid. Each pass removes one entry, which ends the loop.
  while (!m_apco_Open.empty())
    v_DDETerminate(*m_apco_Open.begin());
}

CT_DDEConversation* CT_DDEClient::h_DDEInitiate(const char* qccz_Service, const char* qccz_Topic, unsigned n_TimeoutMs)
{
  if (qccz_Service == nullptr || !b_TextFits(qccz_Topic))
  {
    o_Errors().v_SetError(87, u"A DDE service name is missing.");
    return nullptr;
  }
  // Errors raised by attempts that are later made good are cleared below, but only when none was
  // pending on entry, so that a caller's earlier error is not wiped out.
  const bool b_WasPending = o_Errors().b_IsPending();
  // A server that is ending (after its last client, or idle) may still
  // take a connection and then close it unanswered: that server is not
  // there, and the next try meets its successor, one started anew, or
  // nobody.
  for (unsigned n_Try = 1;; ++n_Try)
  {
    std::unique_ptr<CT_LinkConnection> pco_Link(CT_LinkConnection::spco_Connect("dde", qccz_Service));
    // Reached on every try, so a program that was ending on the first try can be started anew on
    // the next. After a successful start the connection is attempted once more.
    if (pco_Link == nullptr && qlx_link::b_StartAndWait(qccz_Service))
    {
      if (!b_WasPending)
        o_Errors().v_ClearError();
      pco_Link.reset(CT_LinkConnection::spco_Connect("dde", qccz_Service));
    }
    if (pco_Link == nullptr)
    {
      // Whatever stopped the connection, the caller learns that the service
      // cannot be reached.
      if (!b_WasPending)
        o_Errors().v_ClearError();
      o_Errors().v_SetError(sn_ErrorNoServer, u"No DDE server answers for \"%S\".", qccz_Service);
      return nullptr;
    }
    auto pco_Conv = std::make_unique<CT_DDEConversation>();
    pco_Conv->pco_Link = std::move(pco_Link);
    pco_Conv->o_Service = qccz_Service;
    st_Message so_Initiate;
    so_Initiate.e_Kind = et_Kind::et_Initiate;
    so_Initiate.o_Name = qccz_Topic;
    st_Message so_Answer;
    if (!b_Transact(pco_Conv.get(), so_Initiate, n_TimeoutMs, &so_Answer))
    {
      // Only a dead link is tried again; a server that is merely slow ends the call with the
      // time-out error. Five tries mean at most four sleeps of 100 ms, 400 ms in all, besides the
      // waits for answers. The failed conversation and its link are freed before each new try.
      if (!pco_Conv->pco_Link->b_IsDead() || n_Try == sn_InitiateTries)
        return nullptr;
      if (!b_WasPending)
        o_Errors().v_ClearError();
      CT_Clock::sv_Sleep(sn_RetryMs);
      continue;
    }
    // Whatever is not an ACK counts as a refusal and is not retried, since the server did answer.
    if (so_Answer.e_Kind != et_Kind::et_Ack)
    {
      o_Errors().v_SetError(sn_ErrorNoServer, u"The DDE server \"%S\" refused the topic \"%S\".", qccz_Service,
                            qccz_Topic);
      return nullptr;
    }
    // Inserted before release(), so the unique_ptr still frees the conversation if the insert
    // throws. From here on the set records what the client must end.
    m_apco_Open.insert(pco_Conv.get());
    return pco_Conv.release();
  }
}

bool CT_DDEClient::b_DDERequest(CT_DDEConversation* h_Conversation, const char* qccz_Item, unsigned n_TimeoutMs,
                                CT_Buffer* pco_Reply)
{
  // Cleared before the checks, so after any failure the caller finds an empty buffer and not an
  // earlier reply.
  if (pco_Reply != nullptr)
    pco_Reply->v_Clear();
  // The handle is looked up by address and not dereferenced, so null or a pointer this client does
  // not hold is refused with 87.
  if (m_apco_Open.count(h_Conversation) == 0 || pco_Reply == nullptr || !b_TextFits(qccz_Item))
  {
    o_Errors().v_SetError(87, u"A DDE request needs an open conversation, an item and a reply buffer.");
    return false;
  }
  st_Message so_Request;
  so_Request.e_Kind = et_Kind::et_Request;
  so_Request.o_Name = qccz_Item;
  so_Request.n_Number = sn_FormatText;
  st_Message so_Answer;
  if (!b_Transact(h_Conversation, so_Request, n_TimeoutMs, &so_Answer) || so_Answer.e_Kind != et_Kind::et_Data)
    return false;
  pco_Reply->v_Set(so_Answer.o_Data.data(), static_cast<unsigned>(so_Answer.o_Data.size()), 32);
  // Appends the one terminator byte of the empty literal. A reply of "abc" in 3 bytes becomes 4,
  // one that already ends in a zero byte stays as it is, and an empty reply becomes a single zero
  // byte.
  if (so_Answer.o_Data.empty() || so_Answer.o_Data.back() != '\0')
    pco_Reply->v_Append("", 1);
  return true;
}

bool CT_DDEClient::b_DDEExecute(CT_DDEConversation* h_Conversation, const char* qccz_Command, unsigned n_TimeoutMs)
{
  if (m_apco_Open.count(h_Conversation) == 0 || qccz_Command == nullptr)
  {
    o_Errors().v_SetError(87, u"A DDE execute needs an open conversation and a command.");
    return false;
  }
  st_Message so_Execute;
  so_Execute.e_Kind = et_Kind::et_Execute;
  // The command travels as data, not as a name, so the length limit of b_TextFits is not applied.
  // The assignment stops at the terminator and does not include it.
  so_Execute.o_Data = qccz_Command;
  st_Message so_Answer;
  return b_Transact(h_Conversation, so_Execute, n_TimeoutMs, &so_Answer) && so_Answer.e_Kind == et_Kind::et_Ack;
}

bool CT_DDEClient::b_DDEPoke(CT_DDEConversation* h_Conversation, const char* qccz_Item, const CT_Buffer* pcco_Data,
                             unsigned n_TimeoutMs)
{
  if (m_apco_Open.count(h_Conversation) == 0 || pcco_Data == nullptr || !b_TextFits(qccz_Item))
  {
    o_Errors().v_SetError(87, u"A DDE poke needs an open conversation, an item and data.");
    return false;
  }
  st_Message so_Poke;
  so_Poke.e_Kind = et_Kind::et_Poke;
  so_Poke.o_Name = qccz_Item;
  so_Poke.n_Number = sn_FormatText;
  // Copied by length, so zero bytes inside the data are sent too and no terminator is added.
  so_Poke.o_Data.assign(static_cast<const char*>(pcco_Data->pcv_GetData()), pcco_Data->n_GetSize());
  st_Message so_Answer;
  return b_Transact(h_Conversation, so_Poke, n_TimeoutMs, &so_Answer) && so_Answer.e_Kind == et_Kind::et_Ack;
}

void CT_DDEClient::v_DDETerminate(CT_DDEConversation* h_Conversation)
{
  // Erasing first doubles as the check: null or a handle not in the set returns here, before
  // anything is dereferenced.
  if (m_apco_Open.erase(h_Conversation) == 0)
    return;
  st_Message so_Terminate;
  so_Terminate.e_Kind = et_Kind::et_Terminate;
  so_Terminate.n_Sequence = h_Conversation->n_NextSequence++;
  // The server needs no answer to end its side; closing the socket after
  // the message is enough even when it never reads it.
  h_Conversation->pco_Link->b_Send(so_Terminate);
  // Frees the link with the conversation, so this must stay after the send.
  delete h_Conversation;
}
