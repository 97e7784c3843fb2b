// CT_LV_LinkHost: what the word-processor link needs of the program around
// it besides the panes: posting a message to the main window, the warning
// beep and the wait cursor.
//
// The main frame supplies it (PostMessage to the main window, MessageBeep
// with MB_ICONEXCLAMATION, SetCursor with IDC_WAIT and back); the headless
// link server supplies its own queue; tests record the calls. Without a
// host (null) nothing is posted, no beep sounds and the cursor stays.
//
// The link posts sn_MessageTermRecognition after its reply so that the word
// processor has its answer before terms are looked for: wParam
// sn_StartRecognition starts term recognition of the current segment
// (CT_LumivarServer::v_RecognizeTerms), sn_CancelRecognition resets it
// (CT_LumivarServer::v_ResetTermRecognition).
//
// None of the calls fails or sets an error. One thread (the GUI thread).
#pragma once

#include <cstdint>

class CT_LV_LinkHost
{
public:
  static constexpr unsigned sn_MessageTermRecognition = 0x403;  // WM_USER + 3
  static constexpr uintptr_t sn_StartRecognition = 1;
  static constexpr uintptr_t sn_CancelRecognition = 2;

  // Queues the message for the main window; it is handled after the
  // current request has returned.
  virtual void vv_PostMessage(unsigned n_Message, uintptr_t n_WParam) = 0;
  // The warning beep of a refused request.
  virtual void vv_Beep() = 0;
  // The wait cursor while b_Wait is set; the cursor shown before when it
  // is cleared.
  virtual void vv_SetWaitCursor(bool b_Wait) = 0;

protected:
  CT_LV_LinkHost() = default;
  CT_LV_LinkHost(const CT_LV_LinkHost&) = default;
  CT_LV_LinkHost& operator=(const CT_LV_LinkHost&) = default;
  virtual ~CT_LV_LinkHost() = default;
};
