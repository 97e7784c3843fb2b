// CT_GlossariaInterface: the program's one terminology link, to the
// terminology program (DDE service "GLOSSARIA", topic "gl_init") and to the
// term recognition server (TermRecognitionServer.h).
//
// DDE: every request waits at most 5000 ms. The conversation is opened per
// use: v_ShowEntry, v_HideEntry, b_IsAvailable and the fetching of results
// close what they opened; the entry search, filter matching and target
// lookup leave it as they found it (callers connect around them). An entry
// walk ("gl_next_entry") gives up after sn_MaxEntryWalk entries with 50151,
// so a terminology program that keeps answering cannot hold the GUI thread.
//
// Recognition: the server is connected in the constructor; one not running
// is started and polled until it serves, up to sn_StartWaitMs (not at all
// when its program cannot be started). A failure leaves 50158 or 50159
// pending and the link without a server: term recognition is off.
// v_RecognizeTermsAsync advances the request number (wrapping from
// 2^31-1 to 1) and returns at once; the server posts the notify message,
// whose handler calls b_FetchResults. The result array is checked whole
// before anything changes: a malformed one gives 50159 and keeps the
// recognised terms; a stale one (another request's number) changes nothing.
//
// Texts go to and come from both programs as 8-bit texts in the link's code
// page: 0 (the system's ANSI page) until v_SetLanguage gives the segment
// language, whose default ANSI page is then used.
//
// Errors: set only when none is pending (a DDE client error, 29000 to
// 29003, stays in place of 50150 and 50151), with the location added:
//   50150 the conversation cannot be opened; 50151 a request failed or took
//   too long; 50155 the entry for a target was not found; 50156 "gl_no" for
//   a target; 50157 "gl_access_denied"; 50158 no server after the start
//   (the COM result); 50159 a server call failed or its result was
//   malformed; a server refusal gives the server's own number and text.
// Used on the GUI thread only.
#pragma once

#include "GUI/Shell/TermRecognitionServer.h"

#include "Platform/Basis/Containers/Array.h"
#include "Platform/Basis/Core/ModuleHandle.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct HWND__;
using HWND = HWND__*;
class CT_DDEClient;
class CT_DDEConversation;
struct st_TermResult;

// An entry of a recognised term: its text as the server gave it.
class CT_TermEntry : public CT_UString
{
public:
  CT_TermEntry(std::u16string_view o_Text, uint32_t n_Number) : CT_UString(o_Text), m_n_Number(n_Number) {}
  // True when any of the filter flags is 1.
  bool b_HasFilterMatch() const;
  uint32_t n_GetNumber() const { return m_n_Number; }
  // u32 0 or 1 per equal index entry, in index order.
  CT_VoidArray o_FilterFlags{4};

private:
  uint32_t m_n_Number;
};

// A recognised term: its text, entries (an entry equal to the term but for
// its first letter's case first) and occurrences (u32 start and length
// pairs in UTF-16 units of the segment).
class CT_RecognizedTerm : public CT_UString
{
public:
  explicit CT_RecognizedTerm(std::u16string_view o_Text) : CT_UString(o_Text) {}
  bool b_HasFilterMatch() const;
  unsigned n_GetEntryCount() const { return static_cast<unsigned>(m_apo_Entries.size()); }
  // 1-based; null outside.
  const CT_TermEntry* pcco_GetEntry(unsigned n) const;
  CT_VoidArray o_Occurrences{4};

private:
  friend class CT_GlossariaInterface;
  std::vector<std::unique_ptr<CT_TermEntry>> m_apo_Entries;
};

class CT_GlossariaInterface
{
public:
  static constexpr const char* sqccz_Service = "GLOSSARIA";
  static constexpr const char* sqccz_Topic = "gl_init";
  static constexpr unsigned sn_RequestTimeoutMs = 5000;
  static constexpr unsigned sn_MaxEntryWalk = 10000;
  // A started server is asked for every sn_StartPollMs until it serves, for
  // at most sn_StartWaitMs: a sanitizer build on a loaded machine can take
  // many seconds to register, and a short poll keeps a normal start quick.
  static constexpr unsigned sn_StartWaitMs = 60000;
  static constexpr unsigned sn_StartPollMs = 50;
  static constexpr unsigned sn_PopupWaitMs = 250;
  static constexpr const char* sqccz_ClassId = "{FE2F0640-8C1D-11D1-9417-00805F4B7E84}";
  static constexpr const char* sqccz_ServerName = "Quorvane";

  enum et_Error : uint32_t
  {
    es_NotLoaded = 50150,
    es_Timeout = 50151,
    es_TermNotFound = 50155,
    es_NoTarget = 50156,
    es_AccessDenied = 50157,
    es_ServerNotStarted = 50158,
    es_ServerCall = 50159,
  };

  // Builds the link and connects the server through the connector (not
  // owned; null: the automation connector without a poster, which serves
  // synchronous recognition only: the main frame passes one that posts to
  // its queue). A pending error afterwards means term recognition is not
  // available.
  CT_GlossariaInterface(HINSTANCE h_Instance, HWND h_NotifyWindow, uint16_t n_NotifyMessage, uint32_t n_MinimumMatch,
                        uint32_t n_SearchDepth, CT_TermServerConnector* pco_Connector = nullptr);
  ~CT_GlossariaInterface();
  CT_GlossariaInterface(const CT_GlossariaInterface&) = delete;
  CT_GlossariaInterface& operator=(const CT_GlossariaInterface&) = delete;

  // Writes the server's class to the registry with its program beside
  // ours; the type-library step has nothing to do here. A failure leaves
  // the error pending.
  static void sv_RegisterServer();
  // Registers the terminology stand-in ("Glossaria" beside the program)
  // to be started on demand over the glossary file the user named; an
  // empty name removes the registration, so a conversation then fails with
  // the DDE client's 29000 and the program runs without terminology. A
  // path with a blank cannot be started (the command line has no quoting):
  // error 87. Other failures leave the registry's error pending.
  static void sv_RegisterGlossary(const std::string& o_GlossaryFile);
  // The server program's path: our own folder and "Quorvane".
  static std::string so_GetServerPath();

  // DDE conversation.
  void v_Connect();
  bool b_IsConnected() const { return m_h_Conversation != nullptr; }
  // One request; the reply lands in the buffer (and in the request text).
  void v_Request(const char* qccz_Item, CT_Buffer* pco_Reply);
  void v_Disconnect();
  bool b_IsAvailable();
  void v_Lookup(const CT_String* pcco_Term, CT_String* pco_Found);
  bool b_FindEntry(const CT_String* pcco_Term, unsigned n, int b_CaseBlind);
  bool b_MatchEntries(const CT_String* pcco_Text, int b_CaseBlind, CT_VoidArray* pco_Flags);
  bool b_GetTarget(const CT_String* pcco_Term, unsigned n, int b_CaseBlind, CT_String* pco_Target);
  void v_ShowEntry(const CT_String* pcco_Term, unsigned n);
  void v_HideEntry();
  void v_SetIndex(int n);
  void v_SetTarget(int n);
  // The item (UTF-16) as an 8-bit request on the open conversation; the
  // reply converted back. False with the error pending.
  bool b_RequestText(std::u16string_view o_Item, std::u16string* po_Reply);
  // A "gl_field_info" reply: its first character is the field's kind, and
  // from the third character up to a ':' (or the end) comes the field's
  // typeface (empty when the reply is shorter). False when the reply ends an
  // entry's fields: empty, "gl_no", or the kind 'I'.
  static bool sb_ParseFieldInfo(std::u16string_view o_Info, char16_t* pu_Kind, std::u16string* po_Typeface);
  // The last request's text, and after it the reply (8-bit, link's page).
  const CT_CString& o_GetRequestText() const { return m_o_RequestText; }

  // Term recognition.
  void v_RecognizeTermsAsync(const CT_String* pcco_Segment);
  void v_RecognizeTerms(const CT_String* pcco_Segment);
  bool b_FetchResults();
  void v_ResetRecognition();
  void v_SetOptions(uint32_t n_MinimumMatch, uint32_t n_SearchDepth);
  // The segment language: its primary part and its default ANSI code page.
  void v_SetLanguage(unsigned n_LanguageId);
  // Advances the request number (a cancel does too): results of earlier
  // requests are dropped from now on.
  void v_AdvanceRequest() { m_i_Request = si_NextRequest(m_i_Request); }
  // The number after n: from -1 and from 2^31-1 on to 1, else n + 1.
  static int32_t si_NextRequest(int32_t n) { return n == -1 || n == INT32_MAX ? 1 : n + 1; }
  int32_t i_GetRequestNumber() const { return m_i_Request; }
  bool b_HasServer() const { return m_po_Server != nullptr; }
  uint32_t n_GetCodePage() const { return m_n_CodePage; }
  uint16_t n_GetSegmentLanguage() const { return m_n_Language; }

  unsigned n_GetTermCount() const { return static_cast<unsigned>(m_apo_Terms.size()); }
  // 1-based; null outside.
  const CT_RecognizedTerm* pcco_GetTerm(unsigned n) const;

  // Set after an entry was shown, cleared after the window was hidden.
  int m_b_WindowShown = 0;

private:
  void v_ConnectServer(CT_TermServerConnector* pco_Connector);
  void v_SetServerError(uint32_t n_Number);
  bool b_ApplyResult(const st_TermResult& so_Result);
  // Positions on the term's run and walks it, calling pf_Equal for each
  // entry equal to the term; pf_Equal answers true to stop there.
  bool b_WalkEqual(const CT_String* pcco_Term, int b_CaseBlind, const std::function<bool(bool* pb_Stop)>& pf_Equal);
  std::u16string o_Lookup(const CT_String* pcco_Term);
  std::string o_To8(std::u16string_view o) const;
  std::u16string o_From8(std::string_view o) const;

  HWND m_h_NotifyWindow;
  uint16_t m_n_NotifyMessage;
  int32_t m_i_Request = 0;
  std::unique_ptr<CT_DDEClient> m_po_Client;
  CT_DDEConversation* m_h_Conversation = nullptr;
  std::unique_ptr<ITermRecognitionServer> m_po_Server;
  uint32_t m_n_MinimumMatch;
  uint32_t m_n_SearchDepth;
  uint32_t m_n_CodePage = 0;
  uint16_t m_n_Language = 9;
  std::vector<std::unique_ptr<CT_RecognizedTerm>> m_apo_Terms;
  CT_CString m_o_RequestText;
};
