/*
 * Runs one text through an interpreter and accepts it only when the run ends in a final state; the
 * string overload hands over to the character one, and both take null as the empty text.
 */
#include "Foundation/Lingua/FSA/FSAMatcher.h"

#include <optional>

bool CT_FSAMatcher::sb_Match(const CT_FSA* pcco_Fsa, const CT_UString* pcco_Text, uint32_t* pn_Value,
                             CT_FSAInterpreter* pco_Interpreter, int b_CaseIndependent, CT_UString* pco_Output)
{
  return sb_Match(pcco_Fsa, pcco_Text ? pcco_Text->qcuz_GetString() : u"", pn_Value, pco_Interpreter, b_CaseIndependent,
                  pco_Output);
}

bool CT_FSAMatcher::sb_Match(const CT_FSA* pcco_Fsa, const char16_t* qcuz_Text, uint32_t* pn_Value,
                             CT_FSAInterpreter* pco_Interpreter, int b_CaseIndependent, CT_UString* pco_Output)
{
  if (pco_Output)
    pco_Output->vv_Clear();
  if (!pcco_Fsa)
    return false;
  if (!qcuz_Text)
    qcuz_Text = u"";
  // A temporary interpreter only when none is given: making one costs more
  // than matching a short text.
  std::optional<CT_FSAInterpreter> o_Own;
  CT_FSAInterpreter* pco = pco_Interpreter ? pco_Interpreter : &o_Own.emplace();
  if (pco->pcco_GetAutomaton() != pcco_Fsa)
    pco->v_Set(pcco_Fsa);
  pco->v_SetCaseIndependent(b_CaseIndependent);
  // vv_Start is where a trace setting takes effect, so the caller's setting can go back right
  // after it, and no early return below leaves it changed.
  const bool b_Trace = pco->b_GetTrace();
  pco->v_SetTrace(pco_Output != nullptr);
  pco->vv_Start();
  pco->v_SetTrace(b_Trace);

  if (*qcuz_Text == 0)
    pco->v_AnchorStart(0);
  for (const char16_t* qcu = qcuz_Text; *qcu; ++qcu)
  {
    // Once no state is active the rest of the text cannot match, so the run stops here.
    if (pco->n_ActiveStates() == 0)
      return false;
    pco->vb_MakeTransition(*qcu, qcu[1]);
  }
  if (pco->n_ActiveStates() == 0 || !pco->b_IsInFinalState(pn_Value))
    return false;
  if (pco_Output)
    pco->b_ComputeOutputString(pco_Output);
  return true;
}
