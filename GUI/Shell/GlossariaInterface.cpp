// The terminology link (GlossariaInterface.h).
#include "GUI/Shell/GlossariaInterface.h"

#include "GUI/Shell/GlossariaResult.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/TermServerProxy.h"
#include "TranslationMemory/AppError.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/IPC/DDEClient.h"
#include "Platform/Basis/IPC/DDEServices.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CharProperties.h"
#include "Platform/Basis/Text/CodePage.h"
#include "Platform/Basis/Time/Clock.h"

#include <algorithm>
#include <cstring>

namespace
{
std::u16string so_Text(const CT_String* pcco)
{
  // The copy into a CT_UString gives UTF-16 text whichever kind of string the caller passes.
  CT_UString o_Copy;
  o_Copy.v_Set(pcco);
  return std::u16string(o_Copy.o_GetText());
}

// Alphabetic characters, lower-cased and reduced to their base letter.
std::u16string so_Letters(std::u16string_view o)
{
  // Digits, blanks and punctuation drop out, so "Co-op 2" and "coop" both give "coop". A text
  // without letters gives an empty string, which equals that of any other text without letters.
  std::u16string o_Out;
  for (char16_t u : o)
    if (CT_CharProperties::sb_IsAlpha(u))
      o_Out.push_back(CT_CharMappings::su_ToBase(CT_CharMappings::su_ToLower(u)));
  return o_Out;
}

std::u16string so_Lower(std::u16string o)
{
  for (char16_t& u : o)
    u = CT_CharMappings::su_ToLower(u);
  return o;
}

bool sb_Equal(std::u16string_view a, std::u16string_view b, bool b_CaseBlind)
{
  // Without b_CaseBlind the texts must agree unit by unit; with it, case is the one difference
  // allowed, and accents and punctuation still count.
  return b_CaseBlind ? so_Lower(std::u16string(a)) == so_Lower(std::u16string(b)) : a == b;
}

// The text with its first character lower-cased.
std::u16string so_FirstLower(std::u16string o)
{
  if (!o.empty())
    o[0] = CT_CharMappings::su_ToLower(o[0]);
  return o;
}

// Connects for the caller's operation when no conversation is open, and
// disconnects again at the end.
class CT_ConversationScope
{
public:
  // Failure to connect shows as a pending error, which the user of the scope has to check after
  // constructing it.
  explicit CT_ConversationScope(CT_GlossariaInterface* pco) : m_pco(pco), m_b_Opened(!pco->b_IsConnected())
  {
    if (m_b_Opened)
      pco->v_Connect();
  }
  ~CT_ConversationScope()
  {
    // A conversation that was open before the scope stays open. If the connect failed there is no
    // handle, and v_Disconnect does nothing.
    if (m_b_Opened)
      m_pco->v_Disconnect();
  }
  CT_ConversationScope(const CT_ConversationScope&) = delete;
  CT_ConversationScope& operator=(const CT_ConversationScope&) = delete;

private:
  CT_GlossariaInterface* m_pco;
  bool m_b_Opened;
};

}  // namespace

bool CT_TermEntry::b_HasFilterMatch() const
{
  // The flags are numbered from 1. An empty array, as before b_MatchEntries has filled it, gives
  // false.
  for (unsigned n = 1; n <= o_FilterFlags.n_GetCount(); ++n)
  {
    uint32_t n_Flag = 0;
    o_FilterFlags.v_GetAt(n, &n_Flag);
    if (n_Flag != 0)
      return true;
  }
  return false;
}

bool CT_RecognizedTerm::b_HasFilterMatch() const
{
  return std::any_of(m_apo_Entries.begin(), m_apo_Entries.end(), [](const auto& po) { return po->b_HasFilterMatch(); });
}

const CT_TermEntry* CT_RecognizedTerm::pcco_GetEntry(unsigned n) const
{
  // Entry 1 is the one b_ApplyResult moved to the front, if the term has an entry of the same
  // spelling. Numbers outside 1..count give null.
  return n >= 1 && n <= m_apo_Entries.size() ? m_apo_Entries[n - 1].get() : nullptr;
}

CT_GlossariaInterface::CT_GlossariaInterface(HINSTANCE h_Instance, HWND h_NotifyWindow, uint16_t n_NotifyMessage,
                                             uint32_t n_MinimumMatch, uint32_t n_SearchDepth,
                                             CT_TermServerConnector* pco_Connector)
  : m_h_NotifyWindow(h_NotifyWindow), m_n_NotifyMessage(n_NotifyMessage), m_po_Client(std::make_unique<CT_DDEClient>()),
    m_n_MinimumMatch(n_MinimumMatch), m_n_SearchDepth(n_SearchDepth)
{
  // The DDE client of this system needs no module handle.
  (void)h_Instance;
  // The local connector is needed just for the call below; what lasts is the server object in
  // m_po_Server. If no server can be had, that stays null with an error pending, and the
  // recognition methods test for it.
  CT_AutomationTermConnector o_Automation(nullptr);
  v_ConnectServer(pco_Connector != nullptr ? pco_Connector : &o_Automation);
}

CT_GlossariaInterface::~CT_GlossariaInterface()
{
  // The conversation is ended while m_po_Client still exists, since the members are destroyed
  // after this body.
  v_Disconnect();
  if (m_po_Server != nullptr)
    m_po_Server->Quit();
}

std::string CT_GlossariaInterface::so_GetServerPath()
{
  std::string o_Path;
  CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, CT_LV_Settings::so_GetProgramFolder().c_str(), SIZE_MAX, o_Path);
  return o_Path + sqccz_ServerName;
}

void CT_GlossariaInterface::sv_RegisterServer()
{
  // RegSetValueA writes the default value of the named subkey and creates the key if needed. It
  // works out the string's length itself, so the size passed is 0.
  const std::string o_Key = std::string("CLSID\\") + sqccz_ClassId + "\\LocalServer";
  const std::string o_Path = so_GetServerPath();
  const int32_t i_Rc = RegSetValueA(HKEY_CLASSES_ROOT, o_Key.c_str(), REG_SZ, o_Path.c_str(), 0);
  if (i_Rc != 0)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetError(static_cast<uint32_t>(i_Rc),
                                                   u"Could not register the term recognition server (%d)", i_Rc);
    QLX_ADD_LOCATION();
  }
}

void CT_GlossariaInterface::sv_RegisterGlossary(const std::string& o_GlossaryFile)
{
  // The path goes into the command line below without quotes, where a blank would split it in two.
  if (o_GlossaryFile.find_first_of(" \t") != std::string::npos)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetError(87, u"The glossary file's path holds a blank");
    QLX_ADD_LOCATION();
    return;
  }
  HKEY h_Key = nullptr;
  int32_t i_Rc = RegCreateKeyExA(HKEY_CURRENT_USER, qlx_link::sqccz_ServicesKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                 &h_Key, nullptr);
  if (i_Rc == 0)
  {
    // An empty name removes the entry. The result is not looked at, so removing an entry that does
    // not exist is no error.
    if (o_GlossaryFile.empty())
      RegDeleteValueA(h_Key, sqccz_Service);
    else
    {
      // Cutting the server's name off its path leaves the program folder in the same 8-bit form,
      // and the terminology program's name and the file follow it.
      const std::string o_Command =
        so_GetServerPath().substr(0, so_GetServerPath().size() - std::strlen(sqccz_ServerName)) + "Glossaria " +
        o_GlossaryFile;
      // The size of a REG_SZ value includes the terminating zero, hence the + 1.
      i_Rc = RegSetValueExA(h_Key, sqccz_Service, 0, REG_SZ, reinterpret_cast<const uint8_t*>(o_Command.c_str()),
                            static_cast<uint32_t>(o_Command.size() + 1));
    }
    RegCloseKey(h_Key);
  }
  if (i_Rc != 0)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetError(static_cast<uint32_t>(i_Rc),
                                                   u"Could not register the terminology program (%d)", i_Rc);
    QLX_ADD_LOCATION();
  }
}

void CT_GlossariaInterface::v_ConnectServer(CT_TermServerConnector* pco_Connector)
{
  // An already running server is used if there is one. Otherwise one is started with /Embedding,
  // the usual COM switch for a start on behalf of a client, and polled until it answers or
  // sn_StartWaitMs is over. Any other result than sn_Unavailable, even a failure, ends the wait.
  // The wait's own result is not needed because h_Rc holds the last answer.
  HRESULT h_Rc = pco_Connector->vh_GetActive(&m_po_Server);
  if (h_Rc == CT_TermServerConnector::sn_Unavailable && pco_Connector->vb_Start(so_GetServerPath() + " /Embedding"))
    CT_Clock::sb_WaitUntil(
      [&] {
        h_Rc = pco_Connector->vh_GetActive(&m_po_Server);
        return h_Rc != CT_TermServerConnector::sn_Unavailable;
      },
      sn_StartWaitMs, sn_StartPollMs);
  // A success code without an object is treated like a server that did not start, so that code
  // after this point can rely on the pointer.
  if (h_Rc == CT_TermServerConnector::sn_Unavailable || (h_Rc >= 0 && m_po_Server == nullptr))
  {
    m_po_Server.reset();
    sv_RaiseAppError(es_ServerNotStarted, static_cast<uint32_t>(h_Rc));
    QLX_ADD_LOCATION();
    return;
  }
  if (h_Rc < 0)
  {
    // The pointer is dropped on failure, since the other methods take a non-null m_po_Server as a
    // usable server.
    m_po_Server.reset();
    sv_RaiseAppError(es_ServerCall, static_cast<uint32_t>(h_Rc));
    QLX_ADD_LOCATION();
    return;
  }
  m_po_Server->SetOptions(static_cast<int32_t>(m_n_MinimumMatch), static_cast<int32_t>(m_n_SearchDepth));
}

std::string CT_GlossariaInterface::o_To8(std::u16string_view o) const
{
  std::string o_Out;
  // Text may hold characters the code page lacks. The conversion's errors are suppressed and its
  // result is not tested, so the caller gets whatever was converted.
  CT_ErrorManager::spco_ErrorManager->v_SetIgnoreError(true);
  CT_CodePage::sb_FromUnicode(m_n_CodePage, o.data(), o.size(), o_Out);
  CT_ErrorManager::spco_ErrorManager->v_SetIgnoreError(false);
  return o_Out;
}

std::u16string CT_GlossariaInterface::o_From8(std::string_view o) const
{
  std::u16string o_Out;
  CT_ErrorManager::spco_ErrorManager->v_SetIgnoreError(true);
  CT_CodePage::sb_ToUnicode(m_n_CodePage, o.data(), o.size(), o_Out);
  CT_ErrorManager::spco_ErrorManager->v_SetIgnoreError(false);
  return o_Out;
}

void CT_GlossariaInterface::v_Connect()
{
  // Calling this with an open conversation changes nothing, so methods may connect without asking
  // first.
  if (m_h_Conversation != nullptr)
    return;
  m_h_Conversation = m_po_Client->h_DDEInitiate(sqccz_Service, sqccz_Topic);
  if (m_h_Conversation == nullptr)
  {
    sv_RaiseAppError(es_NotLoaded);
    QLX_ADD_LOCATION();
  }
}

void CT_GlossariaInterface::v_Disconnect()
{
  if (m_h_Conversation != nullptr)
    m_po_Client->v_DDETerminate(m_h_Conversation);
  // Clearing the handle makes a second call harmless and lets v_Connect open a new conversation.
  m_h_Conversation = nullptr;
}

void CT_GlossariaInterface::v_Request(const char* qccz_Item, CT_Buffer* pco_Reply)
{
  // m_o_RequestText holds the item while the request runs and the reply once it succeeds. After a
  // failure it still holds the item.
  m_o_RequestText = qccz_Item;
  m_o_RequestText.v_SetCodePage(m_n_CodePage);
  pco_Reply->v_Clear();
  // A missing conversation is reported as a timeout too. This method does not connect by itself,
  // so callers have to do that first.
  if (m_h_Conversation == nullptr ||
      !m_po_Client->b_DDERequest(m_h_Conversation, qccz_Item, sn_RequestTimeoutMs, pco_Reply))
  {
    sv_RaiseAppError(es_Timeout);
    QLX_ADD_LOCATION();
    return;
  }
  // The reply up to its terminator.
  const char* qcc = static_cast<const char*>(pco_Reply->pcv_GetData());
  m_o_RequestText = std::string_view(qcc != nullptr ? qcc : "");
  m_o_RequestText.v_SetCodePage(m_n_CodePage);
}

bool CT_GlossariaInterface::b_RequestText(std::u16string_view o_Item, std::u16string* po_Reply)
{
  CT_Buffer o_Reply;
  // v_Request reports failure through the pending error alone. On failure *po_Reply keeps its old
  // value, and on success it is decoded with the current code page from v_SetLanguage.
  v_Request(o_To8(o_Item).c_str(), &o_Reply);
  QLX_RETURN_IF_ERROR(false);
  *po_Reply = o_From8(m_o_RequestText.o_GetText());
  return true;
}

bool CT_GlossariaInterface::sb_ParseFieldInfo(std::u16string_view o_Info, char16_t* pu_Kind,
                                              std::u16string* po_Typeface)
{
  // These replies carry no field description, and both outputs stay untouched.
  if (o_Info.empty() || o_Info == u"gl_no" || o_Info[0] == u'I')
    return false;
  *pu_Kind = o_Info[0];
  po_Typeface->clear();
  // The typeface runs from the third character to the next colon. In "X:Arial:12" that colon is at
  // index 7, so 5 characters are taken and give "Arial". Without a second colon the count becomes
  // very large and substr takes the rest.
  if (o_Info.size() > 2)
    *po_Typeface = o_Info.substr(2, o_Info.find(u':', 2) - 2);
  return true;
}

bool CT_GlossariaInterface::b_IsAvailable()
{
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  // With an older error pending the test could not tell its own failure from that one, and
  // clearing at the end would lose it.
  if (o_Errors.b_IsPending())
    return false;
  const bool b_Was = b_IsConnected();
  v_Connect();
  const bool b_Ok = !o_Errors.b_IsPending();
  // The conversation is left as it was found: one opened for this test is closed again.
  if (!b_Was)
    v_Disconnect();
  if (!b_Ok)
    o_Errors.v_ClearError();
  return b_Ok;
}

std::u16string CT_GlossariaInterface::o_Lookup(const CT_String* pcco_Term)
{
  std::u16string o_Term = so_Text(pcco_Term);
  // A leading "#" or a "*" anywhere is taken out, so the text is looked up literally: "#ab*c"
  // becomes "abc". Just the first "#" goes, so "##a" becomes "#a".
  if (o_Term.starts_with(u'#') || o_Term.find(u'*') != std::u16string::npos)
  {
    if (o_Term.starts_with(u'#'))
      o_Term.erase(0, 1);
    std::erase(o_Term, u'*');
  }
  return o_Term;
}

void CT_GlossariaInterface::v_Lookup(const CT_String* pcco_Term, CT_String* pco_Found)
{
  std::u16string o_Reply;
  // Needs an open conversation. On failure *pco_Found is left unchanged.
  if (!b_RequestText(o_Lookup(pcco_Term), &o_Reply))
  {
    QLX_ADD_LOCATION();
    return;
  }
  pco_Found->v_Set(o_Reply.data(), o_Reply.size());
}

bool CT_GlossariaInterface::b_WalkEqual(const CT_String* pcco_Term, int b_CaseBlind,
                                        const std::function<bool(bool*)>& pf_Equal)
{
  // Looks the term up, then steps with gl_next_entry for as long as the entry has the same letters
  // as the term. Among these neighbours pf_Equal is called for those that equal the term as a
  // text: for "Co-op" the entry "coop" is walked past without a call. The result is pf_Equal's
  // when it asks to stop, otherwise false, with an error pending if a request failed.
  const std::u16string o_Term = o_Lookup(pcco_Term);
  const std::u16string o_Letters = so_Letters(o_Term);
  std::u16string o_Entry;
  if (!b_RequestText(o_Term, &o_Entry))
    QLX_RETURN_IF_ERROR(false);
  for (unsigned n_Walked = 0; so_Letters(o_Entry) == o_Letters; ++n_Walked)
  {
    if (sb_Equal(o_Entry, o_Term, b_CaseBlind != 0))
    {
      bool b_Stop = false;
      const bool b = pf_Equal(&b_Stop);
      // An error raised inside pf_Equal ends the walk, whatever it returned.
      QLX_RETURN_IF_ERROR(false);
      if (b_Stop)
        return b;
    }
    // The limit guarantees an end. A term without letters, such as "123", matches every reply
    // without letters, even an empty one, so the letter test alone might not stop the walk.
    if (n_Walked >= sn_MaxEntryWalk)
    {
      sv_RaiseAppError(es_Timeout);
      QLX_ADD_LOCATION();
      return false;
    }
    if (!b_RequestText(u"gl_next_entry", &o_Entry))
      QLX_RETURN_IF_ERROR(false);
  }
  return false;
}

bool CT_GlossariaInterface::b_FindEntry(const CT_String* pcco_Term, unsigned n, int b_CaseBlind)
{
  unsigned n_Count = 0;
  // Counts the equal entries from 1, so n = 2 stops at the second and n = 0 finds none. Stopping
  // there also leaves the other program at that entry, which b_GetTarget relies on because its
  // gl_target request names no entry.
  return b_WalkEqual(pcco_Term, b_CaseBlind, [&](bool* pb_Stop) {
    *pb_Stop = ++n_Count == n;
    return *pb_Stop;
  });
}

bool CT_GlossariaInterface::b_MatchEntries(const CT_String* pcco_Text, int b_CaseBlind, CT_VoidArray* pco_Flags)
{
  if (pco_Flags != nullptr)
    pco_Flags->v_RemoveAll();
  bool b_Any = false;
  // With pco_Flags the walk visits all equal entries and stores one flag for each, in walk order,
  // zeros included. Without it the first match settles the answer and stops the walk.
  b_WalkEqual(pcco_Text, b_CaseBlind, [&](bool* pb_Stop) {
    std::u16string o_Reply;
    if (!b_RequestText(u"gl_match_entry", &o_Reply))
      return false;
    // Any reply other than gl_ok counts as no match and not as an error.
    const uint32_t n_Flag = o_Reply == u"gl_ok" ? 1 : 0;
    b_Any = b_Any || n_Flag != 0;
    if (pco_Flags != nullptr)
      pco_Flags->v_Insert(&n_Flag);
    *pb_Stop = pco_Flags == nullptr && n_Flag != 0;
    return true;
  });
  QLX_RETURN_IF_ERROR(false);
  return b_Any;
}

bool CT_GlossariaInterface::b_GetTarget(const CT_String* pcco_Term, unsigned n, int b_CaseBlind, CT_String* pco_Target)
{
  if (!b_FindEntry(pcco_Term, n, b_CaseBlind))
  {
    // b_FindEntry gives false both for a failed request and for a missing entry. A pending error
    // is passed on as it is, and just the second case becomes es_TermNotFound.
    QLX_RETURN_IF_ERROR(false);
    sv_RaiseAppError(es_TermNotFound);
    QLX_ADD_LOCATION();
    return false;
  }
  std::u16string o_Reply;
  if (!b_RequestText(u"gl_target", &o_Reply))
    QLX_RETURN_IF_ERROR(false);
  // These two replies are answers about the entry and not a target text, so they become errors and
  // *pco_Target stays unchanged.
  if (o_Reply == u"gl_no" || o_Reply == u"gl_access_denied")
  {
    sv_RaiseAppError(o_Reply == u"gl_no" ? es_NoTarget : es_AccessDenied);
    QLX_ADD_LOCATION();
    return false;
  }
  pco_Target->v_Set(o_Reply.data(), o_Reply.size());
  return true;
}

void CT_GlossariaInterface::v_ShowEntry(const CT_String* pcco_Term, unsigned n)
{
  v_Connect();
  QLX_RETURN_IF_ERROR();
  const std::u16string o_Term = so_Text(pcco_Term);
  std::u16string o_Reply;
  // A text starting with "#" goes out as it stands, without the stripping that o_Lookup does.
  // Other texts are looked up case-sensitively as the n-th equal entry.
  if (o_Term.starts_with(u'#'))
    b_RequestText(o_Term, &o_Reply);
  else
    b_FindEntry(pcco_Term, n, 0);
  if (!CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    // gl_popup names no entry and follows the lookup after this pause.
    CT_Clock::sv_Sleep(sn_PopupWaitMs);
    if (b_RequestText(u"gl_popup", &o_Reply))
      m_b_WindowShown = 1;
  }
  QLX_ADD_LOCATION();
  // This also ends a conversation the caller had open, so the caller must connect again before
  // further requests.
  v_Disconnect();
}

void CT_GlossariaInterface::v_HideEntry()
{
  v_Connect();
  QLX_RETURN_IF_ERROR();
  std::u16string o_Reply;
  // The window counts as shown until the request to hide it has succeeded.
  if (b_RequestText(u"gl_hide", &o_Reply))
    m_b_WindowShown = 0;
  QLX_ADD_LOCATION();
  v_Disconnect();
}

void CT_GlossariaInterface::v_SetIndex(int n)
{
  CT_Buffer o_Reply;
  // The item is plain ASCII, so it needs no conversion by code page. The reply is not used, and
  // without an open conversation the call fails in v_Request.
  v_Request(("gl_setindex#" + std::to_string(n)).c_str(), &o_Reply);
  QLX_RETURN_IF_ERROR();
}

void CT_GlossariaInterface::v_SetTarget(int n)
{
  CT_Buffer o_Reply;
  v_Request(("gl_settarget#" + std::to_string(n)).c_str(), &o_Reply);
  QLX_RETURN_IF_ERROR();
}

void CT_GlossariaInterface::v_SetLanguage(unsigned n_LanguageId)
{
  // The low 10 bits of a Windows language id are the primary language: 0x0409 becomes 0x009. The
  // recognition server gets this reduced value, while the code page below is looked up with the
  // full id.
  m_n_Language = static_cast<uint16_t>(n_LanguageId & 0x3FF);
  unsigned n_CodePage = 0;
  CT_ErrorManager::spco_ErrorManager->v_SetIgnoreError(true);
  const bool b = CT_LocaleInfo::sb_GetLocaleInfo(n_LanguageId, CT_LocaleInfo::eo_IDEFAULTANSICODEPAGE, &n_CodePage);
  CT_ErrorManager::spco_ErrorManager->v_SetIgnoreError(false);
  // An unknown locale or an unsupported code page is no error here; the code page becomes 0.
  m_n_CodePage = b && CT_CodePage::sb_IsSupported(n_CodePage) ? n_CodePage : 0;
}

const CT_RecognizedTerm* CT_GlossariaInterface::pcco_GetTerm(unsigned n) const
{
  // The term belongs to this object and is deleted when b_ApplyResult accepts the next result.
  return n >= 1 && n <= m_apo_Terms.size() ? m_apo_Terms[n - 1].get() : nullptr;
}

void CT_GlossariaInterface::v_RecognizeTermsAsync(const CT_String* pcco_Segment)
{
  // The new number comes before the call, so that b_ApplyResult can refuse a late answer to an
  // earlier segment. It advances even when there is no server.
  v_AdvanceRequest();
  if (m_po_Server == nullptr)
    return;
  // The window handle travels as a 32-bit number, which is enough because Windows handles have no
  // more than 32 significant bits.
  const HRESULT h_Rc = m_po_Server->RecognizeAsync(so_Text(pcco_Segment), static_cast<int16_t>(m_n_Language),
                                                   m_i_Request, static_cast<int16_t>(m_n_NotifyMessage),
                                                   static_cast<int32_t>(reinterpret_cast<intptr_t>(m_h_NotifyWindow)));
  if (h_Rc < 0)
  {
    sv_RaiseAppError(es_ServerCall, static_cast<uint32_t>(h_Rc));
    QLX_ADD_LOCATION();
  }
}

void CT_GlossariaInterface::v_RecognizeTerms(const CT_String* pcco_Segment)
{
  if (m_po_Server == nullptr)
    return;
  int32_t i_Message = 0;
  // The call can fail in two ways: h_Rc tells that the call itself failed, i_Message that the
  // server ran it and reports an error of its own.
  const HRESULT h_Rc = m_po_Server->Search(so_Text(pcco_Segment), static_cast<int16_t>(m_n_Language), &i_Message);
  if (h_Rc < 0)
  {
    sv_RaiseAppError(es_ServerCall, static_cast<uint32_t>(h_Rc));
    QLX_ADD_LOCATION();
    return;
  }
  if (i_Message != 0)
  {
    v_SetServerError(static_cast<uint32_t>(i_Message));
    return;
  }
  b_FetchResults();
  QLX_RETURN_IF_ERROR();
}

bool CT_GlossariaInterface::b_FetchResults()
{
  if (m_po_Server == nullptr)
    return false;
  std::vector<uint8_t> ab_Result;
  const HRESULT h_Rc = m_po_Server->GetResults(&ab_Result);
  st_TermResult so_Result;
  // When the call succeeded but the data cannot be parsed, h_Rc holds no error, so the general COM
  // code E_UNEXPECTED is reported in its place.
  if (h_Rc < 0 || !sb_ParseTermResult(ab_Result, &so_Result))
  {
    // A malformed array is the server's fault as much as a failed call.
    sv_RaiseAppError(es_ServerCall, static_cast<uint32_t>(h_Rc < 0 ? h_Rc : static_cast<HRESULT>(0x8000FFFF)));
    QLX_ADD_LOCATION();
    return false;
  }
  const bool b = b_ApplyResult(so_Result);
  QLX_RETURN_IF_ERROR(false);
  return b;
}

bool CT_GlossariaInterface::b_ApplyResult(const st_TermResult& so_Result)
{
  // With request 5 current, a result numbered 4 is dropped and the terms on hand stay. Number 0
  // means a result without a request number and is accepted.
  if (so_Result.n_Request != 0 && so_Result.n_Request != static_cast<uint32_t>(m_i_Request))
    return false;
  // Pointers handed out by pcco_GetTerm end here, even if the new result turns out to be empty.
  m_apo_Terms.clear();
  if (so_Result.aso_Terms.empty())
  {
    // The server's error is looked at just when no terms came; with terms present it is passed
    // over.
    if (so_Result.n_Error != 0)
      v_SetServerError(so_Result.n_Error);
    return false;
  }
  // One conversation serves all the b_MatchEntries calls below, which do not connect themselves.
  // The scope closes it on the early returns as well.
  CT_ConversationScope o_Scope(this);
  QLX_RETURN_IF_ERROR(false);
  for (const st_TermResultTerm& so_Term : so_Result.aso_Terms)
  {
    m_apo_Terms.push_back(std::make_unique<CT_RecognizedTerm>(o_From8(so_Term.o_Text)));
    CT_RecognizedTerm& o_Term = *m_apo_Terms.back();
    for (uint16_t n : so_Term.an_Occurrences)
    {
      // v_Insert takes the address of an element, so the 16-bit position is widened to a 32-bit
      // variable first.
      const uint32_t n_Value = n;
      o_Term.o_Occurrences.v_Insert(&n_Value);
    }
    const std::u16string o_TermFirstLower = so_FirstLower(std::u16string(o_Term.o_GetText()));
    for (const st_TermResultEntry& so_Entry : so_Term.aso_Entries)
    {
      auto po_Entry = std::make_unique<CT_TermEntry>(o_From8(so_Entry.o_Text), so_Entry.n_Number);
      // The plain pointer is taken before the move into the vector. The entry itself does not
      // move, so the pointer stays good for the flags below.
      CT_TermEntry* pco_Entry = po_Entry.get();
      // An entry that spells the term the same, apart from the case of its first letter, goes to
      // the front. For the term "Bank" with the entries "Banks" and "bank", "bank" ends up as
      // entry 1. If several qualify, the last one comes first.
      if (so_FirstLower(std::u16string(pco_Entry->o_GetText())) == o_TermFirstLower)
        o_Term.m_apo_Entries.insert(o_Term.m_apo_Entries.begin(), std::move(po_Entry));
      else
        o_Term.m_apo_Entries.push_back(std::move(po_Entry));
      // The entry's text can occur more than once in the glossary, so o_FilterFlags gets one flag
      // per occurrence. If a request fails, the method returns false but the terms built so far
      // remain.
      b_MatchEntries(pco_Entry, 0, &pco_Entry->o_FilterFlags);
      QLX_RETURN_IF_ERROR(false);
    }
  }
  return true;
}

void CT_GlossariaInterface::v_SetServerError(uint32_t n_Number)
{
  std::u16string o_Text;
  // Without a server the text stays empty and the error carries the number alone. If fetching the
  // message fails, that failure is reported instead of n_Number.
  const HRESULT h_Rc = m_po_Server != nullptr ? m_po_Server->GetMessage(&o_Text) : 0;
  if (h_Rc < 0)
  {
    sv_RaiseAppError(es_ServerCall, static_cast<uint32_t>(h_Rc));
    QLX_ADD_LOCATION();
    return;
  }
  CT_ErrorManager::spco_ErrorManager->v_SetErrorText(n_Number, o_Text);
  QLX_ADD_LOCATION();
}

void CT_GlossariaInterface::v_ResetRecognition()
{
  if (m_po_Server == nullptr)
    return;
  const HRESULT h_Rc = m_po_Server->Reset();
  if (h_Rc < 0)
  {
    sv_RaiseAppError(es_ServerCall, static_cast<uint32_t>(h_Rc));
    QLX_ADD_LOCATION();
  }
}

void CT_GlossariaInterface::v_SetOptions(uint32_t n_MinimumMatch, uint32_t n_SearchDepth)
{
  // The values are kept even when there is no server to receive them.
  m_n_MinimumMatch = n_MinimumMatch;
  m_n_SearchDepth = n_SearchDepth;
  if (m_po_Server != nullptr)
    m_po_Server->SetOptions(static_cast<int32_t>(n_MinimumMatch), static_cast<int32_t>(n_SearchDepth));
}
