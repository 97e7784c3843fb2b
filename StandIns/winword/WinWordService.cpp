/*
 * Answers DDE conversations by handing file conversions to a converter object owned elsewhere. A
 * client that opens a conversation is counted and followed; its commands then reach vb_Execute,
 * which takes both paths from an ini file and not from the command text, so a client must write
 * them there before it sends the call. Accepted conversations, commands and terminations stamp the
 * time of last activity. The exit command only sets a flag for other code to act on.
 */
#include "StandIns/winword/WinWordService.h"

#include "StandIns/winword/OfficeConverter.h"

#include "Platform/Basis/Settings/IniFile.h"
#include "Platform/Basis/Text/CodePage.h"

#include <cctype>
#include <cstdio>
#include <strings.h>

namespace
{
// The command without its blanks, lower-cased.
std::string so_Squeezed(std::string_view o_Command)
{
  std::string o;
  for (char c : o_Command)
    if (!std::isspace(static_cast<unsigned char>(c)))
      o += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return o;
}

std::string so_ReadRequest(const char16_t* qcuz_Key)
{
  std::u16string o_Value(4096, u'\0');
  const uint32_t n = GetPrivateProfileStringW(u"RTF Conversion", qcuz_Key, u"", o_Value.data(),
                                              static_cast<uint32_t>(o_Value.size()), u"Quelix.INI");
  // The count leaves out the terminator, so this drops the padding and makes a missing key an
  // empty string.
  o_Value.resize(n);
  std::string o_Path;
  CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, o_Value.data(), o_Value.size(), o_Path);
  return o_Path;
}
}  // namespace

CT_WinWordService::CT_WinWordService(CT_OfficeConverter* pco_Converter)
  : CT_DDEServer(sqccz_Service), m_pco_Converter(pco_Converter)
{
}

bool CT_WinWordService::sb_IsConvertCommand(std::string_view o_Command)
{
  const std::string o = so_Squeezed(o_Command);
  // Both literals must stay lower-case and without blanks, even inside the quotes, since they are
  // compared with the squeezed text.
  return o == "[quelixrtfconvert]" || o == "[toolsmacro.name=\"quelixrtfconvert\",.run]";
}

bool CT_WinWordService::vb_Initiate(uint32_t n_Conversation, const char* qccz_Topic)
{
  if (m_pco_Converter == nullptr || strcasecmp(qccz_Topic, sqccz_Topic) != 0)
    return false;
  m_o_Clients.v_Follow(i_GetClientProcess(n_Conversation));
  ++m_n_Open;
  m_o_Last = std::chrono::steady_clock::now();
  return true;
}

void CT_WinWordService::vv_Terminate(uint32_t)
{
  // The count is unsigned, so a decrement at 0 would wrap to a huge number of open conversations.
  if (m_n_Open > 0)
    --m_n_Open;
  m_o_Last = std::chrono::steady_clock::now();
}

bool CT_WinWordService::vb_Execute(uint32_t, const char* qccz_Command)
{
  m_o_Last = std::chrono::steady_clock::now();
  if (so_Squeezed(qccz_Command) == "[fileexit]")
  {
    m_b_Exit = true;
    return true;
  }
  if (!sb_IsConvertCommand(qccz_Command))
  {
    std::fprintf(stderr, "WinWord: unknown command %s\n", qccz_Command);
    return false;
  }
  const std::string o_Input = so_ReadRequest(u"Input"), o_Output = so_ReadRequest(u"Output");
  if (o_Input.empty() || o_Output.empty())
  {
    std::fprintf(stderr, "WinWord: Quelix.INI names no input or no output\n");
    return false;
  }
  std::string o_Reason;
  const bool b_Done = m_pco_Converter->b_Convert(o_Input, o_Output, &o_Reason);
  if (!b_Done)
    std::fprintf(stderr, "WinWord: %s -> %s: %s\n", o_Input.c_str(), o_Output.c_str(), o_Reason.c_str());
  // Stamped a second time because a conversion can run long; idle time then counts from its end.
  m_o_Last = std::chrono::steady_clock::now();
  return b_Done;
}
