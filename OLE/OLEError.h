// The automation objects' road for errors: the program's sticky error
// (CT_ErrorManager) turned into the automation exception a client sees.
//
// Members never return error codes. After each step they test for an error
// that is pending and not held (QLX_OLE_RAISE): then they add their
// location and call v_RaiseAutomationError, which
//   1. shows the error through the error reporter of the component registry
//      (held, status field 1, notification 1000300); without a reporter the
//      error is only held;
//   2. records in the call the exception: the error code, the error
//      manager's message text (empty when there is none) and the help
//      context code + 1000000 (50251 gives 1050251);
// and the member returns DISP_E_EXCEPTION. The error stays in the error
// manager, held, after the call.
//
// The checks shared by the TM and TU objects:
// - sb_Guard: a set of open TMs with an open main TM; else 50251 "No
//   translation memory is open" is set (unless an error is pending) with a
//   location, for the caller to raise.
// - sb_IsBusy: the word-processor link's busy flag is held (a batch tool
//   dialog runs and pumps messages); then the error 6043 with the text of
//   message 6043 is set. Members that open, close or change the TM set or
//   store refuse to run meanwhile, so that no client closes the TM a
//   running job reads.
//
// GUI thread only; nothing here allocates beyond the message text.
#pragma once

#include "Platform/Automation/AutoObject.h"

#include <cstdint>

class CT_LumivarServer;
class CT_TranslationMemory;

// The help context of an error code.
inline constexpr uint32_t sn_LV_HelpContextBase = 1000000;
// The program's text for a refused request while a batch tool runs.
inline constexpr uint32_t sn_LV_MessageBusy = 6043;

// Records the held error as the call's exception (see above). Shows the
// pending error first.
void v_RaiseAutomationError(st_AutoCall& o_Call);

// True (and the exception recorded) when an error is pending and not held;
// the location given is added first.
bool sb_RaisePending(st_AutoCall& o_Call, const char* qccz_File, unsigned n_Line);

#define QLX_OLE_RAISE(call)                                                                                            \
  do                                                                                                                   \
  {                                                                                                                    \
    if (sb_RaisePending((call), __FILE__, __LINE__))                                                                   \
      return DISP_E_EXCEPTION;                                                                                         \
  } while (false)

// Clears an error that is pending and not held (members that must not fail
// because of an old error).
void sv_ClearPending();

// See above. Both leave their error pending with a location.
bool sb_Guard();
bool sb_IsBusy();

// The main TM when it is open, else null (the open-TM test).
CT_TranslationMemory* spco_GetOpenMainTM();
// The command server of the component registry, or null.
CT_LumivarServer* spco_GetServer();
