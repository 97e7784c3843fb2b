// The shell's status line on a message window (StatusStrip.h).
#include "GUI/Window/StatusStrip.h"

// vv_Message hands over plain unsigned numbers with no translation table, so renumbering a mode on
// one side alone has to stop the build here.
static_assert(unsigned{CT_LV_StatusLine::es_ModeNormal} == unsigned{CT_MessageWindow::es_Normal} &&
                unsigned{CT_LV_StatusLine::es_ModeUrgent} == unsigned{CT_MessageWindow::es_Urgent} &&
                unsigned{CT_LV_StatusLine::es_ModeClear} == unsigned{CT_MessageWindow::es_Clear} &&
                unsigned{CT_LV_StatusLine::es_ModeError} == unsigned{CT_MessageWindow::es_Error} &&
                CT_LV_StatusLine::sn_Held == CT_MessageWindow::sn_Held,
              "the status line passes its modes and durations to the message window unchanged");

void CT_LV_StatusStrip::vv_Message(unsigned n_Field, const CT_UString& o_Text, unsigned n_Mode, unsigned n_Duration)
{
  // An adapter built on a null strip drops the message, so reporters can write without asking
  // whether a window exists.
  if (m_pco_Strip != nullptr)
    m_pco_Strip->v_Message(n_Field, &o_Text, n_Mode, n_Duration);
}
