// CT_LV_StatusStrip: the shell's status line on a real message window.
//
// The shell's reporters write through CT_LV_StatusLine so that the shell
// links no window code; the program gives them this adapter, which passes
// each call on to the message window's field unchanged (modes, durations
// and field numbers are the same numbers on both sides). A field the strip
// does not have is ignored by the strip. The strip is not owned and must
// outlive the adapter. GUI thread only.
#pragma once

#include "Foundation/Interface/MessageWindow.h"
#include "GUI/Shell/StatusLine.h"

class CT_LV_StatusStrip final : public CT_LV_StatusLine
{
public:
  explicit CT_LV_StatusStrip(CT_MessageWindow* pco_Strip) : m_pco_Strip(pco_Strip) {}

  void vv_Message(unsigned n_Field, const CT_UString& o_Text, unsigned n_Mode, unsigned n_Duration) override;

private:
  CT_MessageWindow* m_pco_Strip;
};
