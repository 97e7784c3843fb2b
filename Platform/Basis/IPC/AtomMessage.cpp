/*
 * Carries a message number and a text to a window class and brings back a number, or a text when
 * the handler answers with a fresh atom. The sender opens a link for a single exchange; the server
 * turns the text into a local atom, runs the handler and replies under the sender's sequence
 * number. Atom counts and add stamps read around the handler decide what is sent as text and what
 * is deleted, so the order of those readings matters.
 */
#include "Platform/Basis/IPC/AtomMessage.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/IPC/AtomTable.h"
#include "Platform/Basis/IPC/LinkService.h"
#include "Platform/Basis/IPC/LinkSocket.h"

#include <cstring>

using qlx_link::et_Kind;
using qlx_link::st_Message;

// The service's callback uses m_pf_Handle through this. That member is declared before
// m_pco_Service, so it is destroyed after the service.
CT_AtomMessageServer::CT_AtomMessageServer(const char* qccz_WindowClass, pf_Handler pf_Handle)
  : m_pf_Handle(std::move(pf_Handle)),
    m_pco_Service(std::make_unique<qlx_link::CT_LinkService>(
      [this](uint32_t n_Id, const st_Message& so_Message) { v_Handle(n_Id, so_Message); }, [](uint32_t) {}))
{
  m_pco_Service->b_Open("wnd", qccz_WindowClass);
}

// Defaulted here because deleting through the unique_ptr needs the complete CT_LinkService, which
// the header only declares.
CT_AtomMessageServer::~CT_AtomMessageServer() = default;

bool CT_AtomMessageServer::b_IsRegistered() const
{
  return m_pco_Service->b_IsOpen();
}

void CT_AtomMessageServer::v_ServeReady()
{
  m_pco_Service->v_ServeReady();
}

void CT_AtomMessageServer::v_Handle(uint32_t n_Id, const st_Message& so_Message)
{
  if (so_Message.e_Kind != et_Kind::et_AtomSend)
  {
    m_pco_Service->v_Close(n_Id);
    return;
  }
  st_Message so_Reply;
  so_Reply.e_Kind = et_Kind::et_AtomReply;
  so_Reply.n_Sequence = so_Message.n_Sequence;
  const bool b_WasPending = CT_ErrorManager::spco_ErrorManager->b_IsPending();
  // Read before the add, since the text may already be an atom here. With 2 adds outstanding
  // sn_Add makes 3; if the handler deletes one, 2 > 2 fails below and the earlier adds are left
  // alone.
  const unsigned n_CountBefore = CT_AtomTable::sn_GetCount(CT_AtomTable::sn_Find(so_Message.o_Name.c_str()));
  const uint16_t n_Atom = CT_AtomTable::sn_Add(so_Message.o_Name.c_str());
  if (n_Atom != 0)
  {
    // Read after the incoming add, so a handler that merely returns n_Atom has an equal stamp, not
    // a later one, and its result stays a plain number.
    const uint64_t n_Stamp = CT_AtomTable::sn_GetAddStamp();
    so_Reply.i_Result = m_pf_Handle(so_Message.n_Number, n_Atom);
    const auto n_Result = static_cast<uint32_t>(so_Reply.i_Result);
    // A negative result becomes a large unsigned value and fails the range test. A number that
    // names nothing has last add 0 and stops before sb_GetName, which would set an error.
    if (n_Result >= CT_AtomTable::sn_First && n_Result <= 0xFFFF &&
        CT_AtomTable::sn_GetLastAdd(static_cast<uint16_t>(n_Result)) > n_Stamp &&
        CT_AtomTable::sb_GetName(static_cast<uint16_t>(n_Result), &so_Reply.o_Name))
    {
      so_Reply.b_HasText = true;
      CT_AtomTable::sn_Delete(static_cast<uint16_t>(n_Result));
    }
    if (CT_AtomTable::sn_GetCount(n_Atom) > n_CountBefore)
      CT_AtomTable::sn_Delete(n_Atom);
  }
  else if (!b_WasPending)
    CT_ErrorManager::spco_ErrorManager->v_ClearError();  // the sender gets result 0
  m_pco_Service->b_Send(n_Id, so_Reply);
}

bool CT_AtomMessageServer::sb_Send(const char* qccz_WindowClass, uint32_t n_Message, const char* qccz_Text,
                                   unsigned n_TimeoutMs, st_AtomAnswer* pso_Answer)
{
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  *pso_Answer = st_AtomAnswer();
  if (qccz_Text == nullptr || qccz_Text[0] == 0 || std::strlen(qccz_Text) > CT_AtomTable::sn_MaxLength)
  {
    o_Errors.v_SetError(87, u"An atom message needs a text of 1 to 255 characters.");
    return false;
  }
  std::unique_ptr<qlx_link::CT_LinkConnection> pco_Link(
    qlx_link::CT_LinkConnection::spco_Connect("wnd", qccz_WindowClass));
  if (pco_Link == nullptr)
    return false;
  st_Message so_Send;
  so_Send.e_Kind = et_Kind::et_AtomSend;
  so_Send.n_Sequence = 1;
  so_Send.n_Number = n_Message;
  so_Send.o_Name = qccz_Text;
  st_Message so_Reply;
  // One message travels on this link, so sequence 1 is enough. A failed send, no answer in time
  // and a reply of another kind all end in the same error.
  if (!pco_Link->b_Send(so_Send) ||
      pco_Link->e_WaitFor(1, n_TimeoutMs, &so_Reply) != qlx_link::CT_LinkConnection::et_Wait::et_Answer ||
      so_Reply.e_Kind != et_Kind::et_AtomReply)
  {
    o_Errors.v_SetError(sn_ErrorTimeout, u"The window \"%S\" gave no result within %u ms.", qccz_WindowClass,
                        n_TimeoutMs);
    return false;
  }
  pso_Answer->i_Result = so_Reply.i_Result;
  pso_Answer->b_HasText = so_Reply.b_HasText;
  pso_Answer->o_Text = so_Reply.o_Name;
  return true;
}
