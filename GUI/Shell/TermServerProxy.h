// The term recognition server of another process, reached through
// automation: CT_TermServerProxy calls the interface's slots 3 to 9 on the
// server's active object (out arguments by reference), and
// CT_AutomationTermConnector finds that object (GetActiveObject of the
// class {FE2F0640-8C1D-11D1-9417-00805F4B7E84}) and starts the server.
//
// Completion of an asynchronous request: the server recognises before it
// answers slot 8 (no window of ours is reachable from its process), and the
// proxy then posts the notify message to the notify window through the
// poster it was given (the program's message queue; a test's recording
// sink), so the result still arrives as a message after the call returned.
// A proxy whose server went away answers the automation layer's
// RPC_E_DISCONNECTED (negative) for every call: the link's 50159. A server
// that does not answer within 15 seconds costs that wait and RPC_E_TIMEOUT
// (also 50159), never a hang.
#pragma once

#include "GUI/Shell/TermRecognitionServer.h"

#include <functional>

class CT_AutoObject;

// Posts (window, message, request number).
using tpf_TermNotify = std::function<void(int32_t i_Window, int16_t i_Message, int32_t i_Request)>;

class CT_TermServerProxy : public ITermRecognitionServer
{
public:
  // Takes over the caller's reference on the object.
  CT_TermServerProxy(CT_AutoObject* pco_Object, tpf_TermNotify f_Notify);
  ~CT_TermServerProxy() override;
  CT_TermServerProxy(const CT_TermServerProxy&) = delete;
  CT_TermServerProxy& operator=(const CT_TermServerProxy&) = delete;

  HRESULT Search(const std::u16string& o_Segment, int16_t i_Language, int32_t* pi_Message) override;
  HRESULT GetResults(std::vector<uint8_t>* pao_Result) override;
  HRESULT Reset() override;
  HRESULT SetOptions(int32_t i_MinimumMatch, int32_t i_SearchDepth) override;
  HRESULT GetMessage(std::u16string* po_Text) override;
  HRESULT RecognizeAsync(const std::u16string& o_Segment, int16_t i_Language, int32_t i_Request,
                         int16_t i_NotifyMessage, int32_t i_NotifyWindow) override;
  HRESULT Quit() override;

private:
  CT_AutoObject* m_pco_Object;
  tpf_TermNotify m_f_Notify;
};

class CT_AutomationTermConnector : public CT_TermServerConnector
{
public:
  explicit CT_AutomationTermConnector(tpf_TermNotify f_Notify) : m_f_Notify(std::move(f_Notify)) {}
  HRESULT vh_GetActive(std::unique_ptr<ITermRecognitionServer>* ppo_Server) override;
  bool vb_Start(const std::string& o_CommandLine) override;

private:
  tpf_TermNotify m_f_Notify;
};
