// CT_LV_StatusLine: the status line as the shell's reporters write to it.
//
// The main window's status line is a message window with three fields (1
// messages and errors, 2 language flags, 3 counts). The error reporter and
// the other writers need only this one call of it, so they take this
// interface and the message window supplies it; tests give a recording one.
//
// Modes and durations are the message window's: modes are bits (es_ModeError
// shows white on dark red and holds the field against ordinary messages;
// es_ModeClear empties the field and ends a held error), durations are
// seconds after which the field clears itself, 0 for "until replaced" and
// sn_Held for "held against timed messages".
#pragma once

#include "Platform/Basis/Strings/String.h"

#include <cstdint>

class CT_LV_StatusLine
{
public:
  enum et_Mode : unsigned
  {
    es_ModeNormal = 1,
    es_ModeUrgent = 8,
    es_ModeBeepAsterisk = 32,
    es_ModeClear = 16,
    es_ModeError = 1024,
  };
  static constexpr unsigned sn_Held = 0xFFFFFFFFu;
  static constexpr unsigned sn_MessageField = 1;

  // Shows the text in the field (numbered from 1) with the mode and
  // duration; with es_ModeClear the text is not shown.
  virtual void vv_Message(unsigned n_Field, const CT_UString& o_Text, unsigned n_Mode, unsigned n_Duration) = 0;

protected:
  CT_LV_StatusLine() = default;
  CT_LV_StatusLine(const CT_LV_StatusLine&) = default;
  CT_LV_StatusLine& operator=(const CT_LV_StatusLine&) = default;
  virtual ~CT_LV_StatusLine() = default;
};
