// CT_DDEClient: conversations with DDE services of other processes (or of
// this one).
//
// h_DDEInitiate connects to the service's endpoint and opens a
// conversation on a topic; the other calls send one message each and wait
// for its answer up to the time the caller gives, on the process clock,
// letting the process reactor serve meanwhile (so a service of the same
// process answers, and the program's own requests are delivered nested).
// An answer that arrives after its time-out is dropped, never taken as the
// answer to a later message.
//
// Errors (sticky, and the call answers null or false):
//   29000  nobody serves the service, or the initiate was refused;
//   29001  no answer in time, or the server went away while we waited
//          (reported at once, not after the time-out);
//   29002, 29003  the server refused giving that reason.
// A request, execute or poke that the server simply refuses answers false
// and leaves no error: the caller names the failure. 87 for a null
// conversation or text, or a text over 255 bytes.
//
// A conversation stays open after a time-out or a refusal and can be used
// again. The client owns its conversations; v_DDETerminate and the
// destructor end them. A client is used on the thread that runs the
// process reactor (the GUI thread in the program), since its waits serve
// that reactor.
#pragma once

#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/Export.h"

#include <cstdint>
#include <memory>
#include <set>

class CT_DDEConversation;

class QLX_BASIS_API CT_DDEClient
{
public:
  static constexpr uint32_t sn_ErrorNoServer = 29000;
  static constexpr uint32_t sn_ErrorTimeout = 29001;
  static constexpr uint32_t sn_ErrorNoDatabase = 29002;
  static constexpr uint32_t sn_ErrorNoFuzzyIndex = 29003;
  // How long an initiate waits for the server's answer.
  static constexpr unsigned sn_InitiateTimeoutMs = 5000;
  // How often an initiate tries when the server closes the connection
  // unanswered (it was ending), and how long it waits between tries.
  static constexpr unsigned sn_InitiateTries = 5;
  static constexpr unsigned sn_RetryMs = 100;
  static constexpr uint32_t sn_FormatText = 1;  // CF_TEXT

  CT_DDEClient();
  ~CT_DDEClient();
  CT_DDEClient(const CT_DDEClient&) = delete;
  CT_DDEClient& operator=(const CT_DDEClient&) = delete;

  // Opens a conversation; null on failure. When nobody serves the service
  // and the registry names a program for it (DDEServices.h), that program
  // is started and its endpoint awaited. A server that closes the
  // connection before it answers (one that is ending) is tried again, up
  // to sn_InitiateTries times in all, so that a server started anew meets
  // the client instead. The server's answer is awaited up to n_TimeoutMs
  // (longer for a server that may be busy with another client's long
  // command).
  CT_DDEConversation* h_DDEInitiate(const char* qccz_Service, const char* qccz_Topic,
                                    unsigned n_TimeoutMs = sn_InitiateTimeoutMs);
  // Asks for an item as text. The reply holds the server's bytes and ends
  // with a terminator (added when the server sent none).
  bool b_DDERequest(CT_DDEConversation* h_Conversation, const char* qccz_Item, unsigned n_TimeoutMs,
                    CT_Buffer* pco_Reply);
  // Asks the server to carry out a command.
  bool b_DDEExecute(CT_DDEConversation* h_Conversation, const char* qccz_Command, unsigned n_TimeoutMs);
  // Gives the server data for an item, as text.
  bool b_DDEPoke(CT_DDEConversation* h_Conversation, const char* qccz_Item, const CT_Buffer* pcco_Data,
                 unsigned n_TimeoutMs);
  // Ends a conversation (the server hears of it); null does nothing.
  void v_DDETerminate(CT_DDEConversation* h_Conversation);

private:
  std::set<CT_DDEConversation*> m_apco_Open;
};
