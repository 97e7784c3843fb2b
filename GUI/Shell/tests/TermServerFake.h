// An in-process term recognition server for the link's tests: answers what
// the test scripts, records the calls, and "posts" the notify message of an
// asynchronous request to a recording sink.
#pragma once

#include "GUI/Shell/GlossariaResult.h"
#include "GUI/Shell/TermRecognitionServer.h"

#include <functional>
#include <string>
#include <vector>

struct st_PostedMessage
{
  int32_t i_Window;
  int16_t i_Message;
  int32_t i_Request;
};

class CT_FakeTermServer : public ITermRecognitionServer
{
public:
  HRESULT Search(const std::u16string& o_Segment, int16_t i_Language, int32_t* pi_Message) override
  {
    ao_Segments.push_back(o_Segment);
    i_LastLanguage = i_Language;
    *pi_Message = i_Refusal;
    return h_Answer;
  }
  HRESULT GetResults(std::vector<uint8_t>* pao) override
  {
    // A real server's call pumps the caller's messages while it waits.
    if (pf_WhileWaiting)
      pf_WhileWaiting();
    *pao = ab_Result;
    return h_Answer;
  }
  HRESULT Reset() override
  {
    if (pf_WhileWaiting)
      pf_WhileWaiting();
    return h_Answer;
  }
  HRESULT SetOptions(int32_t i_Min, int32_t i_Depth) override
  {
    ai_Options = {i_Min, i_Depth};
    return S_OK;
  }
  HRESULT GetMessage(std::u16string* po) override
  {
    *po = o_Message;
    return h_Answer;
  }
  HRESULT RecognizeAsync(const std::u16string& o_Segment, int16_t i_Language, int32_t i_Request, int16_t i_Message,
                         int32_t i_Window) override
  {
    ao_Segments.push_back(o_Segment);
    i_LastLanguage = i_Language;
    if (h_Answer >= 0)
      pao_Sink->push_back({i_Window, i_Message, i_Request});
    return h_Answer;
  }
  HRESULT Quit() override
  {
    ++*pn_Quits;
    return S_OK;
  }

  void v_SetResult(const st_TermResult& so) { ab_Result = so_MakeTermResult(so); }

  static constexpr HRESULT S_OK = 0;
  HRESULT h_Answer = S_OK;
  int32_t i_Refusal = 0;
  std::u16string o_Message;
  std::vector<uint8_t> ab_Result;
  std::vector<std::u16string> ao_Segments;
  int16_t i_LastLanguage = 0;
  std::vector<int32_t> ai_Options;
  std::vector<st_PostedMessage>* pao_Sink = nullptr;
  int* pn_Quits = nullptr;
  std::function<void()> pf_WhileWaiting;
};

// Hands out a fake once it "runs": after n_UnavailableFor asks, or never;
// a start fails when b_Startable is false.
class CT_FakeConnector : public CT_TermServerConnector
{
public:
  HRESULT vh_GetActive(std::unique_ptr<ITermRecognitionServer>* ppo) override
  {
    ++n_Asks;
    if (n_Asks <= n_UnavailableFor)
      return sn_Unavailable;
    if (h_Refuse < 0)
      return h_Refuse;
    auto po = std::make_unique<CT_FakeTermServer>();
    po->pao_Sink = &ao_Posted;
    po->pn_Quits = &n_Quits;
    pco_Server = po.get();
    *ppo = std::move(po);
    return 0;
  }
  bool vb_Start(const std::string& o_CommandLine) override
  {
    ao_Started.push_back(o_CommandLine);
    return b_Startable;
  }

  unsigned n_UnavailableFor = 0;
  bool b_Startable = true;
  HRESULT h_Refuse = 0;
  unsigned n_Asks = 0;
  std::vector<std::string> ao_Started;
  std::vector<st_PostedMessage> ao_Posted;
  int n_Quits = 0;
  CT_FakeTermServer* pco_Server = nullptr;
};
