// CT_FSAMatcher: the one-call test whether an automaton accepts a whole text,
// and what a transducer writes for it. A prefix match is no match.
//
// A caller that matches many texts passes its own interpreter (re-bound to
// the automaton only when it holds another one) to save its set-up; without
// one a temporary interpreter is made. The interpreter is recognised as
// bound by the automaton's address alone: after the automaton it was bound
// to changed or died, bind it again (v_Set) before passing it. The interpreter records its trace
// only when an output text is asked for; its trace setting is restored.
//
// Costs: one interpreter step per character (FSAInterpreter.h), plus the
// output generation when asked. Static members only; the interpreter and
// automaton are used by the calling thread.
#pragma once

#include "Foundation/Lingua/FSA/FSA.h"
#include "Foundation/Lingua/FSA/FSAInterpreter.h"
#include "Foundation/Lingua/LinguaExport.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>

class QLX_LINGUA_API CT_FSAMatcher
{
public:
  // True when the automaton accepts the whole text (up to its terminating 0;
  // null is the empty text). On a match *pn_Value (when given) receives the
  // user value of the lowest final active state, and pco_Output (when given)
  // the output of the run; the output is emptied first in any case.
  // b_CaseIndependent is the interpreter's case flag for this run.
  static bool sb_Match(const CT_FSA* pcco_Fsa, const char16_t* qcuz_Text, uint32_t* pn_Value,
                       CT_FSAInterpreter* pco_Interpreter, int b_CaseIndependent, CT_UString* pco_Output);
  static bool sb_Match(const CT_FSA* pcco_Fsa, const CT_UString* pcco_Text, uint32_t* pn_Value,
                       CT_FSAInterpreter* pco_Interpreter, int b_CaseIndependent, CT_UString* pco_Output);
};
