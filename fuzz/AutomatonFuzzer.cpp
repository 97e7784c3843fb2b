// Fuzz target for the compiled automaton buffer (CT_CompiledFSA).
//
// The input is offered whole as a compiled buffer. A refused buffer must
// leave error 34220 pending and the automaton with the buffer it had. An
// accepted one is run: whole texts (fixed ones and one made from the input's
// last bytes) with and without the case flag and with anchors, single-path
// jumps from every state, every kind of closure, the first set and the
// printer. Every state a step reaches must exist.
#include "FuzzSupport.h"
#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/FSA/FSAAnchors.h"
#include "Foundation/Lingua/FSA/FSAPrinter.h"
#include "Foundation/Lingua/LinguaError.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
// The states of a set all exist.
void sv_CheckStates(const CT_FSA& o_Fsa, const CT_BitSet& o_States)
{
  CT_BitSetIterator o_It(&o_States);
  for (unsigned n = o_It.n_Next(); n != CT_BitSetIterator::sn_End; n = o_It.n_Next())
    sv_Check(o_Fsa.vb_StateExists(n + 1));
}

void sv_Run(const CT_FSA& o_Fsa, std::u16string_view o_Text, int b_Case)
{
  CT_BitSet o_States;
  o_Fsa.vv_GetInitialStates(&o_States);
  CT_BitSet o_Work(o_States.n_GetSize());
  if (o_Fsa.vb_HasEpsTransitions())
    o_Fsa.vv_Closure(&o_States, &o_Work, 1, 1, 0);
  CT_FSA::CT_Outputs ao_Outputs;
  CT_FSAAnchors o_Anchors;
  for (size_t n = 0; n < o_Text.size() && !o_States.b_IsEmpty(); ++n)
  {
    o_Anchors.v_SetContext(n == 0 ? u'\0' : o_Text[n - 1], n + 1 < o_Text.size() ? o_Text[n + 1] : u'\0');
    o_Fsa.n_ReachableStates(&o_States, &o_Work, o_Text[n], b_Case, 1, &ao_Outputs, &o_Anchors);
    sv_CheckStates(o_Fsa, o_States);
    for (unsigned n_Output = 1; n_Output <= ao_Outputs.n_GetCount(); ++n_Output)
      sv_Check(o_Fsa.vb_StateExists(ao_Outputs.o_GetAt(n_Output).n_Target));
  }
  o_Fsa.vb_IsFinalState(&o_States);
  CT_BitSetIterator o_It(&o_States);
  for (unsigned n = o_It.n_Next(); n != CT_BitSetIterator::sn_End; n = o_It.n_Next())
    o_Fsa.vn_GetFinalStateUserValue(n + 1);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 65536)
    return 0;
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  o_Errors.v_ClearError();

  // A sound automaton first, so that a refusal can be seen to keep it.
  static const uint32_t san_Empty[] = {0x0130BAFF, 0, 78, 0, 0, 0, 0,    14, 0, 0,
                                       0,          0, 0,  0, 0, 0, 0xFE, 0,  0, 0x0000FF00u};
  const CT_Buffer o_Before(san_Empty, 78);
  CT_CompiledFSA o_Fsa;
  sv_Check(o_Fsa.b_SetBuffer(&o_Before));

  const CT_Buffer o_Input(data, static_cast<unsigned>(size));
  if (!o_Fsa.b_SetBuffer(&o_Input))
  {
    sv_Check(o_Errors.n_GetErrorCode() == CT_LinguaError::sn_CorruptAutomaton);
    sv_Check(o_Fsa.pcco_GetBuffer() && o_Fsa.pcco_GetBuffer()->b_IsEqual(&o_Before));
    o_Errors.v_ClearError();
    return 0;
  }
  sv_Check(!o_Errors.b_IsPending());

  std::u16string o_Tail;
  for (size_t n = size; n >= 2 && o_Tail.size() < 16; n -= 2)
    o_Tail.push_back(static_cast<char16_t>(data[n - 2] | (data[n - 1] << 8)));
  const char16_t* const aqcuz_Texts[] = {u"", u"a", u"ab", u"Abc 12.", u"\u0416x-"};
  for (int b_Case = 0; b_Case <= 1; ++b_Case)
  {
    for (const char16_t* qcuz : aqcuz_Texts)
      sv_Run(o_Fsa, qcuz, b_Case);
    sv_Run(o_Fsa, o_Tail, b_Case);
    o_Fsa.vb_FirstContains(o_Tail.empty() ? u'a' : o_Tail[0], b_Case);
  }

  const unsigned n_States = o_Fsa.vn_NumberOfStates();
  CT_FSA::CT_Outputs ao_Outputs;
  for (unsigned n = 1; n <= n_States && n <= 256; ++n)
  {
    const unsigned n_Target = o_Fsa.n_Jump(n, o_Tail.empty() ? u'a' : o_Tail[n % o_Tail.size()], &ao_Outputs, nullptr);
    sv_Check(n_Target == 0 || o_Fsa.vb_StateExists(n_Target));
    for (int n_Mode = 0; n_Mode < 8; ++n_Mode)
    {
      CT_BitSet o_States(n_States), o_Work(n_States);
      o_States.v_SetBit(n - 1);
      o_Fsa.vv_Closure(&o_States, &o_Work, n_Mode & 1, (n_Mode >> 1) & 1, (n_Mode >> 2) & 1);
      sv_CheckStates(o_Fsa, o_States);
    }
  }

  CT_UString o_Dump;
  CT_FSAPrinter::sv_Print(&o_Fsa, &o_Dump);
  sv_Check(!o_Dump.vb_IsEmpty());
  sv_Check(o_Fsa.pcco_GetBuffer()->b_IsEqual(&o_Input));
  return 0;
}
