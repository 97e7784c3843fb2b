// ITermRecognitionServer: the term recognition server's custom interface,
// and CT_TermServerConnector, how the terminology link reaches a server.
//
// Every operation answers an HRESULT (negative: failure). Slot numbers are
// those of the interface across processes:
//   3 Search(segment, language, message number out): synchronous
//     recognition; a nonzero message number is the server's refusal;
//   4 GetResults(bytes out): the last result (GlossariaResult.h);
//   5 Reset(); 6 SetOptions(minimum match, search depth);
//   7 GetMessage(text out): the text of the server's last error;
//   8 RecognizeAsync(segment, language, request number, notify message,
//     notify window): recognition after the call returns; when done the
//     server posts the notify message to the notify window;
//   9 Quit().
// Implementations: the automation proxy (TermServerProxy.h) and the
// in-process fake of the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using HRESULT = int32_t;

class ITermRecognitionServer
{
public:
  static constexpr const char* sqccz_InterfaceId = "{FE2F0642-8C1D-11D1-9417-00805F4B7E84}";

  virtual ~ITermRecognitionServer() = default;
  virtual HRESULT Search(const std::u16string& o_Segment, int16_t i_Language, int32_t* pi_Message) = 0;
  virtual HRESULT GetResults(std::vector<uint8_t>* pao_Result) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT SetOptions(int32_t i_MinimumMatch, int32_t i_SearchDepth) = 0;
  virtual HRESULT GetMessage(std::u16string* po_Text) = 0;
  virtual HRESULT RecognizeAsync(const std::u16string& o_Segment, int16_t i_Language, int32_t i_Request,
                                 int16_t i_NotifyMessage, int32_t i_NotifyWindow) = 0;
  virtual HRESULT Quit() = 0;
};

// Reaches the running server object and starts the server program.
class CT_TermServerConnector
{
public:
  static constexpr HRESULT sn_Unavailable = static_cast<HRESULT>(0x800401E3);  // MK_E_UNAVAILABLE

  virtual ~CT_TermServerConnector() = default;
  // The running server's interface; sn_Unavailable when none runs, another
  // negative result when it runs but the interface cannot be had.
  virtual HRESULT vh_GetActive(std::unique_ptr<ITermRecognitionServer>* ppo_Server) = 0;
  // Starts the program by its command line, hidden, without waiting; false
  // when it cannot be started (no such program), so nobody waits for it.
  // True promises nothing: the program may still fail before it serves.
  virtual bool vb_Start(const std::string& o_CommandLine) = 0;
};
