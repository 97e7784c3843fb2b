// CT_LV_DDEServer: the word-processor link's server: the DDE service
// "Quelix" and the atom channel of the main window.
//
// A macro talks to the program in two ways. A DDE conversation gives the
// header as its topic, "version#word processor#language" (for instance
// "203#Word9#English"), and asks for each command as an item,
// "Command#Argument". The atom channel (message 0x402 to the main window)
// carries all five fields in one text, "version#processor#language#
// Command#Argument". Fields are split at "#"; the version and the argument
// are read as by atoi (empty: 0); the word processor is "Word9" 5, "Word8"
// 4, "Word7" 3, "Word6" 2, "WP6" 1, anything else 0 (the language is then
// not read); the language is 9 when it begins with "English", else 0. At
// most sn_MaxText characters of a topic, item or atom text are read.
//
// b_RunCommand refuses, in this order: while the busy flag is held (6043,
// no data), without an open main TM (6007, every command, Clear too), an
// outdated macro or a word processor not recognised (the command server's
// 6044 or 6058). A command not in the table below beeps and answers no
// data, as do GetTerm and GetPlaceable answering 0 (nothing to give). A command that leaves an error pending
// shows it and answers no data. Otherwise the reply is the reply text when
// there is one, else the reply integer as "%d".
//
// The long commands hold the busy flag while they run (Open,
// SetCloseOpenGet, SubSegment, MainSegment, Search, Concordance), so a
// request that arrives while one of them pumps messages is refused; each
// batch tool dialog holds it too, from its opening to its destruction.
// After a negative reply of Open, SetCloseOpenGet, SubSegment, MainSegment
// or Search term recognition is started (posted, so the macro has its
// answer first), except when SetCloseOpenGet found no further unit (last
// digit 9), or the last digit is 4 (an exact match) for Open 2 or
// SetCloseOpenGet 1. The last digit is the units digit of the reply, so
// the transfer-file and note parts do not change the decision.
//
// A macro learns why a request was refused with the command GetMessage:
// it answers the text of the message or error the previous request told
// (in the status line), as UTF-8, and no data when that request told none.
// It is answered ahead of every refusal (busy, no TM, outdated macro), so
// the macro can show what happened in the word processor.
//
// The atom channel (i_RunAtomRequest): "IsBusy" answers 0 and does
// nothing else (also while a command runs: the request itself is then
// refused). A refused request answers 0; a reply text comes back as a new
// atom (the incoming one deleted); else the reply integer.
//
// The error reporter, settings, TM set, display, terminology link and host
// are borrowed and must outlive the server; the display, the link and the
// host may be null. A service that cannot be registered leaves the error
// pending and b_IsRegistered false. One thread (the GUI thread).
#pragma once

#include "GUI/Shell/BusyFlag.h"
#include "GUI/Shell/LumivarServer.h"

#include "Platform/Basis/IPC/DDEServer.h"

#include <cstdint>
#include <string>

class CT_GlossariaInterface;
class CT_LV_Error;
class CT_LV_LinkHost;
class CT_LV_ServerDisplay;
class CT_LV_Settings;
class CT_TMSet;

class CT_LV_DDEServer : public CT_DDEServer
{
public:
  static constexpr const char* sqccz_Service = "Quelix";
  static constexpr size_t sn_MaxText = 127;
  static constexpr unsigned sn_MessageAtomRequest = 0x402;  // WM_USER + 2
  static constexpr unsigned sn_MessageBusy = 6043;
  static constexpr unsigned sn_MessageNoTM = 6007;
  // The command that asks for the last request's message.
  static constexpr const char* sqccz_MessageCommand = "GetMessage";

  CT_LV_DDEServer(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_TMSet* pco_TMSet,
                  CT_LV_ServerDisplay* pco_Display, CT_GlossariaInterface* pco_Terms, CT_LV_LinkHost* pco_Host);
  ~CT_LV_DDEServer() override;

  bool vb_Initiate(uint32_t n_Conversation, const char* qccz_Topic) override;
  bool vb_Request(uint32_t n_Conversation, const char* qccz_Item, uint32_t n_Format) override;

  // The atom channel: the result of message 0x402 carrying the atom.
  int32_t i_RunAtomRequest(uint16_t n_Atom);
  // Fields 1 to 3 of the text: version (first set to 0), client, language.
  void v_SetClientHeader(const char* qccz_Text);
  // Runs fields 4 and 5 of the text (see above); false when refused or
  // failed (nothing is to be sent). The command "GetMessage" answers the
  // message text (UTF-8) of the last request, or nothing.
  bool b_RunCommand(const char* qccz_Request, int* pi_Reply, CT_CString* pco_ReplyText);

  CT_LumivarServer* pco_GetServer() { return &m_o_Server; }
  CT_LV_BusyFlag* pco_GetBusyFlag() { return &m_o_Busy; }
  int i_GetClient() const { return m_i_Client; }
  unsigned n_GetClientLanguage() const { return m_n_ClientLanguage; }
  unsigned n_GetMacroVersion() const { return m_n_MacroVersion; }

  // Whether term recognition starts after the command's reply (see above).
  static bool sb_StartsRecognition(const std::string& o_Command, int i_Argument, int i_Reply);
  // Field n (1-based) of a "#"-separated text, at most sn_MaxText
  // characters of it read; empty past the last field.
  static std::string so_Field(const char* qccz_Text, unsigned n);

private:
  // The command of the table, run with its busy hold; *pb_Known false for
  // a command not in the table.
  int i_Dispatch(const std::string& o_Command, int i_Argument, CT_CString* pco_ReplyText, bool* pb_Known);
  // b_RunCommand for the commands of the table.
  bool b_RunRequest(const char* qccz_Request, int* pi_Reply, CT_CString* pco_ReplyText);

  CT_LumivarServer m_o_Server;
  CT_LV_Error* m_pco_Error;
  CT_LV_ServerDisplay* m_pco_Display;
  CT_TMSet* m_pco_TMSet;
  CT_LV_LinkHost* m_pco_Host;
  CT_LV_BusyFlag m_o_Busy;
  int m_i_Client = 0;
  unsigned m_n_ClientLanguage = 0;
  unsigned m_n_MacroVersion = 0;
  std::string m_o_Command;
  std::string m_o_Argument;
  // The text of the last message or error told during the last request
  // (UTF-8), empty when it told none.
  std::string m_o_Message;
};
