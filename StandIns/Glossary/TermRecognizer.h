// CT_TermRecognizer: finds a glossary's terms in a segment, and
// CT_GlossaryTermServer, the term recognition server over it.
//
// Recognition is whole-word and case-blind: at each word start the longest
// entry text (up to sn_MaxTermWords words) that equals the segment's text
// from there, compared after lower-casing, wins, and the search goes on
// after it. Words are runs of letters and digits. A term's text is its
// first occurrence as the segment writes it; its entries are every
// glossary entry of that text (number: the entry's index); occurrences are
// UTF-16 positions (occurrences past 65535 are left out).
//
// CT_GlossaryTermServer answers the interface's calls in process: the
// result texts go out in the segment language's default ANSI code page. An
// asynchronous request is recognised at once and its completion handed to
// the notify function (the message queue of the program that serves it).
// Failure switches for tests: every result carries a stale request number,
// every search is refused with a number and message, or every array is cut
// short.
#pragma once

#include "GUI/Shell/GlossariaResult.h"
#include "GUI/Shell/TermRecognitionServer.h"
#include "StandIns/Glossary/GlossaryFile.h"

#include <functional>
#include <string>
#include <unordered_map>

class CT_TermRecognizer
{
public:
  static constexpr unsigned sn_MaxTermWords = 8;

  // The glossary is not owned and must outlive the recognizer.
  explicit CT_TermRecognizer(const CT_Glossary* pcco_Glossary);
  // The terms of the segment, texts in the code page.
  st_TermResult so_Recognize(std::u16string_view o_Segment, uint32_t n_CodePage) const;

private:
  const CT_Glossary* m_pcco_Glossary;
  std::unordered_map<std::u16string, std::vector<const st_GlossaryEntry*>> m_aapcso_ByText;  // lower-cased
};

struct st_TermServerOptions
{
  bool b_StaleRequest = false;
  int32_t i_Refusal = 0;  // nonzero: every search refused with it
  bool b_Malformed = false;
};

class CT_GlossaryTermServer : public ITermRecognitionServer
{
public:
  // Called for a finished asynchronous request: window, message, request.
  using pf_Notify = std::function<void(int32_t i_Window, int16_t i_Message, int32_t i_Request)>;

  CT_GlossaryTermServer(const CT_Glossary* pcco_Glossary, pf_Notify f_Notify, st_TermServerOptions so_Options = {});

  HRESULT Search(const std::u16string& o_Segment, int16_t i_Language, int32_t* pi_Message) override;
  HRESULT GetResults(std::vector<uint8_t>* pao_Result) override;
  HRESULT Reset() override;
  HRESULT SetOptions(int32_t i_MinimumMatch, int32_t i_SearchDepth) override;
  HRESULT GetMessage(std::u16string* po_Text) override;
  HRESULT RecognizeAsync(const std::u16string& o_Segment, int16_t i_Language, int32_t i_Request,
                         int16_t i_NotifyMessage, int32_t i_NotifyWindow) override;
  HRESULT Quit() override;

  // The default ANSI code page of a language (primary or full id); 1252
  // for a language without one.
  static uint32_t sn_CodePageOf(unsigned n_Language);
  bool b_HasQuit() const { return m_b_Quit; }

private:
  void v_Recognize(const std::u16string& o_Segment, int16_t i_Language, int32_t i_Request);

  CT_TermRecognizer m_o_Recognizer;
  pf_Notify m_f_Notify;
  st_TermServerOptions m_so_Options;
  st_TermResult m_so_Result;
  std::u16string m_o_Message;
  bool m_b_Quit = false;
};
