// The word-processor link's server (LVDDEServer.h).
#include "GUI/Shell/LVDDEServer.h"

#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LinkHost.h"
#include "GUI/Shell/ServerDisplay.h"
#include "GUI/Shell/TMSet.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/IPC/AtomTable.h"

#include <climits>
#include <cstring>
#include <string>

namespace
{
CT_ErrorManager* pco_Errors()
{
  return CT_ErrorManager::spco_ErrorManager;
}

// The text as the link reads it: at most 127 characters.
std::string so_Read(const char* qccz_Text)
{
  return std::string(qccz_Text, strnlen(qccz_Text, CT_LV_DDEServer::sn_MaxText));
}

// A decimal number as atoi reads it (blanks, a sign, digits; anything else
// ends it), held within the int range instead of overflowing.
int i_Number(const std::string& o)
{
  size_t n = 0;
  while (n < o.size() && (o[n] == ' ' || (o[n] >= '\t' && o[n] <= '\r')))
    ++n;
  bool b_Negative = false;
  if (n < o.size() && (o[n] == '-' || o[n] == '+'))
    b_Negative = o[n++] == '-';
  long long i_Value = 0;
  for (; n < o.size() && o[n] >= '0' && o[n] <= '9'; ++n)
  {
    i_Value = i_Value * 10 + (o[n] - '0');
    if (i_Value > static_cast<long long>(INT_MAX) + 1)
      i_Value = static_cast<long long>(INT_MAX) + 1;
  }
  if (b_Negative)
    return static_cast<int>(-i_Value);
  return i_Value > INT_MAX ? INT_MAX : static_cast<int>(i_Value);
}

int i_ClientOf(const std::string& o)
{
  static const struct
  {
    const char* qccz_Name;
    int i_Client;
  } aso_Names[] = {
    {"Word9", CT_LumivarServer::es_Word9},      {"Word8", CT_LumivarServer::es_Word8},
    {"Word7", CT_LumivarServer::es_Word7},      {"Word6", CT_LumivarServer::es_Word6},
    {"WP6", CT_LumivarServer::es_WordPerfect6},
  };
  for (const auto& so : aso_Names)
    if (o == so.qccz_Name)
      return so.i_Client;
  return CT_LumivarServer::es_NoClient;
}

// The units digit of a reply (negative for a negative reply).
int i_LastDigit(int i_Reply)
{
  return i_Reply % 10;
}

// Holds the wait cursor for a scope.
class CT_WaitCursor
{
public:
  explicit CT_WaitCursor(CT_LV_LinkHost* pco_Host) : m_pco_Host(pco_Host)
  {
    if (m_pco_Host)
      m_pco_Host->vv_SetWaitCursor(true);
  }
  ~CT_WaitCursor()
  {
    if (m_pco_Host)
      m_pco_Host->vv_SetWaitCursor(false);
  }
  CT_WaitCursor(const CT_WaitCursor&) = delete;
  CT_WaitCursor& operator=(const CT_WaitCursor&) = delete;

private:
  CT_LV_LinkHost* m_pco_Host;
};
}  // namespace

CT_LV_DDEServer::CT_LV_DDEServer(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_TMSet* pco_TMSet,
                                 CT_LV_ServerDisplay* pco_Display, CT_GlossariaInterface* pco_Terms,
                                 CT_LV_LinkHost* pco_Host)
  : CT_DDEServer(sqccz_Service), m_o_Server(pco_Error, pco_Settings, pco_TMSet, pco_Display, pco_Terms, pco_Host),
    m_pco_Error(pco_Error), m_pco_Display(pco_Display), m_pco_TMSet(pco_TMSet), m_pco_Host(pco_Host)
{
}

CT_LV_DDEServer::~CT_LV_DDEServer() = default;

std::string CT_LV_DDEServer::so_Field(const char* qccz_Text, unsigned n)
{
  const char* qcc = qccz_Text;
  for (unsigned n_Field = 1; n_Field < n; ++n_Field)
  {
    qcc = std::strchr(qcc, '#');
    if (!qcc)
      return {};
    ++qcc;
  }
  const char* qcc_End = std::strchr(qcc, '#');
  return qcc_End ? std::string(qcc, qcc_End) : std::string(qcc);
}

void CT_LV_DDEServer::v_SetClientHeader(const char* qccz_Text)
{
  m_n_MacroVersion = static_cast<unsigned>(i_Number(so_Field(qccz_Text, 1)));
  m_i_Client = i_ClientOf(so_Field(qccz_Text, 2));
  m_n_ClientLanguage = 0;
  if (m_i_Client != CT_LumivarServer::es_NoClient && so_Field(qccz_Text, 3).rfind("English", 0) == 0)
    m_n_ClientLanguage = CT_LumivarServer::si_English;
}

bool CT_LV_DDEServer::vb_Initiate(uint32_t, const char* qccz_Topic)
{
  if (qccz_Topic)
    v_SetClientHeader(so_Read(qccz_Topic).c_str());
  return true;
}

bool CT_LV_DDEServer::vb_Request(uint32_t n_Conversation, const char* qccz_Item, uint32_t)
{
  const std::string o_Request = "###" + so_Read(qccz_Item);
  int i_Reply = 0;
  CT_CString o_Text;
  if (!b_RunCommand(o_Request.c_str(), &i_Reply, &o_Text))
    return false;
  const std::string o_Data = o_Text.vb_IsEmpty() ? std::to_string(i_Reply) : std::string(o_Text.o_GetText());
  v_SendData(n_Conversation, qccz_Item, o_Data.c_str(), static_cast<unsigned>(o_Data.size() + 1));
  return true;
}

int32_t CT_LV_DDEServer::i_RunAtomRequest(uint16_t n_Atom)
{
  std::string o_Text;
  if (!CT_AtomTable::sb_GetName(n_Atom, &o_Text))
  {
    pco_Errors()->v_ClearError();
    return 0;
  }
  if (o_Text == "IsBusy")
    return 0;
  o_Text = so_Read(o_Text.c_str());
  v_SetClientHeader(o_Text.c_str());
  int i_Reply = 0;
  CT_CString o_Reply;
  if (!b_RunCommand(o_Text.c_str(), &i_Reply, &o_Reply))
    return 0;
  if (o_Reply.vb_IsEmpty())
    return i_Reply;
  CT_AtomTable::sn_Delete(n_Atom);
  const uint16_t n_Answer = CT_AtomTable::sn_Add(std::string(o_Reply.o_GetText()).c_str());
  if (n_Answer == 0)
  {
    // A reply the atom table cannot hold (too long, table full) is a
    // failure the user sees, not a silent 0.
    QLX_ADD_LOCATION();
    m_pco_Error->v_ShowError();
  }
  return n_Answer;
}

bool CT_LV_DDEServer::b_RunCommand(const char* qccz_Request, int* pi_Reply, CT_CString* pco_ReplyText)
{
  if (so_Field(qccz_Request, 4) == sqccz_MessageCommand)
  {
    *pi_Reply = 0;
    if (m_o_Message.empty())
      return false;
    pco_ReplyText->v_Set(m_o_Message.data(), m_o_Message.size(), CT_String::si_OwnCodePage);
    return true;
  }
  const uint32_t n_Told = m_pco_Error->n_GetToldCount();
  const bool b_Answered = b_RunRequest(qccz_Request, pi_Reply, pco_ReplyText);
  m_o_Message.clear();
  if (m_pco_Error->n_GetToldCount() != n_Told)
    m_o_Message = CT_WinFile::so_ToUtf8(m_pco_Error->o_GetLastText().o_GetText());
  return b_Answered;
}

bool CT_LV_DDEServer::b_RunRequest(const char* qccz_Request, int* pi_Reply, CT_CString* pco_ReplyText)
{
  *pi_Reply = 0;
  if (m_o_Busy.b_IsBusy())
  {
    m_pco_Error->v_MessageEx(sn_MessageBusy, CT_LV_StatusLine::es_ModeBeepAsterisk, CT_LV_Error::sn_BriefSeconds);
    return false;
  }
  if (!m_pco_TMSet || !m_pco_TMSet->b_IsMainTMOpen())
  {
    m_pco_Error->v_MessageBrief(sn_MessageNoTM);
    return false;
  }
  if (!m_o_Server.b_SetClient(m_n_MacroVersion, m_i_Client, static_cast<int>(m_n_ClientLanguage)))
    return false;
  if (m_pco_Display)
    m_pco_Display->vv_Message(CT_LV_StatusLine::sn_MessageField, CT_UString(), CT_LV_StatusLine::es_ModeClear, 0);
  m_o_Command = so_Field(qccz_Request, 4);
  m_o_Argument = so_Field(qccz_Request, 5);
  const int i_Argument = i_Number(m_o_Argument);

  const CT_WaitCursor o_Wait(m_pco_Host);
  bool b_Known = true;
  *pi_Reply = i_Dispatch(m_o_Command, i_Argument, pco_ReplyText, &b_Known);
  // Nothing to give is no error, but the macro must not paste anything.
  const bool b_Nothing = *pi_Reply == 0 && (m_o_Command == "GetTerm" || m_o_Command == "GetPlaceable");
  if (!b_Known || (b_Nothing && !pco_Errors()->b_IsPending()))
  {
    if (m_pco_Host)
      m_pco_Host->vv_Beep();
    return false;
  }
  if (pco_Errors()->b_IsPending())
  {
    QLX_ADD_LOCATION();
    m_pco_Error->v_ShowError();
    return false;
  }
  return true;
}

bool CT_LV_DDEServer::sb_StartsRecognition(const std::string& o_Command, int i_Argument, int i_Reply)
{
  if (i_Reply >= 0)
    return false;
  const int i_Digit = i_LastDigit(i_Reply);
  if (o_Command == "Open")
    return !(i_Digit == -4 && i_Argument == 2);
  if (o_Command == "SetCloseOpenGet")
    return i_Digit != -9 && !(i_Digit == -4 && i_Argument == 1);
  return o_Command == "SubSegment" || o_Command == "MainSegment" || o_Command == "Search";
}

int CT_LV_DDEServer::i_Dispatch(const std::string& o, int i_Argument, CT_CString* pco_ReplyText, bool* pb_Known)
{
  CT_LumivarServer& ro = m_o_Server;
  // Commands that may take long hold the busy flag while they run.
  auto i_Long = [this](auto pf_Run) {
    const CT_LV_BusyHold o_Hold(&m_o_Busy);
    return pf_Run();
  };
  int i_Reply = 0;
  if (o == "Open")
    i_Reply = i_Long([&] { return ro.i_Open(i_Argument == 1 || i_Argument == 2, nullptr); });
  else if (o == "Get")
    i_Reply = ro.i_Get(true);
  else if (o == "CopySource")
    i_Reply = ro.i_Get(false);
  else if (o == "SetCloseOpenGet")
    i_Reply = i_Long([&] { return ro.i_SetCloseOpenGet(); });
  else if (o == "Set")
    i_Reply = ro.i_Set();
  else if (o == "Close")
    i_Reply = ro.i_Close(i_Argument == 1);
  else if (o == "RestoreSource")
    i_Reply = ro.i_RestoreSource();
  else if (o == "SubSegment")
    i_Reply = i_Long([&] { return ro.i_SubSegment(static_cast<unsigned>(i_Argument)); });
  else if (o == "MainSegment")
    i_Reply = i_Long([&] { return ro.i_MainSegment(); });
  else if (o == "Resize")
    i_Reply = ro.i_Resize(i_Argument);
  else if (o == "Search")
    i_Reply = i_Long([&] { return ro.i_Search(i_Argument); });
  else if (o == "ScrollMatch")
    i_Reply = ro.i_ScrollMatch(i_Argument);
  else if (o == "GetTerm")
  {
    pco_ReplyText->vv_Clear();
    i_Reply = ro.i_GetTerm(i_Argument, pco_ReplyText);
  }
  else if (o == "GetPlaceable")
    i_Reply = ro.i_GetPlaceable(i_Argument, true);
  else if (o == "Concordance")
  {
    i_Long([&] {
      ro.v_Concordance();
      return 0;
    });
    i_Reply = -1;
  }
  else if (o == "Clear")
    i_Reply = ro.i_Clear();
  else
    *pb_Known = false;
  if (sb_StartsRecognition(o, i_Argument, i_Reply))
    ro.v_StartTermRecognition();
  return i_Reply;
}
