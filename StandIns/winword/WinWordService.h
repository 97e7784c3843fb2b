// CT_WinWordService: the word processor's DDE service as the batch jobs
// use it ("WinWord", topic "System"), converting with LibreOffice.
//
// A conversation on any other topic is refused, and so is every
// conversation when no converter is given (a machine without the word
// processor). The commands carried out are the two forms of the conversion
// macro's call, compared case-blind with the blanks between the words free:
//   [quelixRTFConvert]
//   [ToolsMacro .Name="quelixRTFConvert", .Run]
// Each reads "Input" and "Output" of the section "RTF Conversion" of
// "Quelix.INI" in the settings folder (Unicode, so any path comes whole)
// and converts the input into the output, the output's extension naming the
// format. The command is refused when a key is empty or the conversion
// fails; the reason goes to standard error. "[FileExit]" asks the program
// to end (b_ExitAsked). Any other command is refused.
//
// Started on demand it may serve several programs at once (two batch jobs
// of one user): after v_FollowClients it follows the starter and every
// process that opens a conversation, and b_ClientsGone tells when all of
// them have ended, however they ended.
#pragma once

#include "StandIns/Common/ClientWatch.h"

#include "Platform/Basis/IPC/DDEServer.h"

#include <chrono>
#include <string>
#include <string_view>

class CT_OfficeConverter;

class CT_WinWordService : public CT_DDEServer
{
public:
  static constexpr const char* sqccz_Service = "WinWord";
  static constexpr const char* sqccz_Topic = "System";

  // The converter is not owned; null refuses every conversation.
  explicit CT_WinWordService(CT_OfficeConverter* pco_Converter);

  bool vb_Initiate(uint32_t n_Conversation, const char* qccz_Topic) override;
  bool vb_Execute(uint32_t n_Conversation, const char* qccz_Command) override;
  void vv_Terminate(uint32_t n_Conversation) override;

  // Whether the command is one of the macro's two forms.
  static bool sb_IsConvertCommand(std::string_view o_Command);
  unsigned n_GetOpen() const { return m_n_Open; }
  bool b_ExitAsked() const { return m_b_Exit; }
  // When the last conversation ended or the last command came.
  std::chrono::steady_clock::time_point o_GetLastActivity() const { return m_o_Last; }
  // Follows the starter and, from now on, every client (see above).
  void v_FollowClients(int i_Starter) { m_o_Clients.v_Start(i_Starter); }
  // Whether clients are followed and every one has ended.
  bool b_ClientsGone() const { return m_o_Clients.b_AllGone(); }

private:
  CT_OfficeConverter* m_pco_Converter;
  unsigned m_n_Open = 0;
  bool m_b_Exit = false;
  std::chrono::steady_clock::time_point m_o_Last = std::chrono::steady_clock::now();
  CT_ClientWatch m_o_Clients;
};
