// CT_FSACompiler: writes the compiled automaton buffer of an uncompiled
// automaton (layout: docs/formats/automaton.md). Its one entry point is
// b_Compile; CT_CompiledFSA::b_Compile makes a temporary compiler.
//
// Existing states are renumbered consecutively in their old order; records
// towards missing states are dropped; each state's block holds its epsilon
// closure list and then its records, epsilon records first, by ascending
// target. The flag "has epsilon transitions" is set whenever epsilon records
// or closure lists are written, so a run applies the stored closures.
//
// The compilation runs the determinism tests of every state, which sort the
// state's records (the source's records change order, not content).
// Compiling an unchanged automaton twice gives identical bytes.
//
// Costs: O(states + records + closure members): closures by work list
// (EpsClosuresInt.h). A compiler object serves one compilation at a time on
// one thread. Failure: false, an empty buffer and the compilation's error
// when the automaton or its buffer passes the budget (FSABudget.h) or an
// allocation failed.
#pragma once

#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/FSA/FSABudget.h"
#include "Foundation/Lingua/FSA/UncompiledFSA.h"
#include "Foundation/Lingua/LinguaExport.h"
#include "Platform/Basis/Containers/Array.h"
#include "Platform/Basis/Containers/Buffer.h"

#include <cstdint>

class QLX_LINGUA_API CT_FSACompiler
{
public:
  CT_FSACompiler();
  CT_FSACompiler(const CT_FSACompiler&) = delete;
  CT_FSACompiler& operator=(const CT_FSACompiler&) = delete;

  // Replaces the buffer's content by the compiled automaton.
  bool b_Compile(const CT_UncompiledFSA* pcco_Fsa, CT_Buffer* pco_Buffer,
                 const CT_FSABudget::st_Limits* pcso_Limits = nullptr);

private:
  struct st_Entry
  {
    uint32_t an_Word[6];  // CT_CompiledFSA::et_Entry
  };

  void v_Reset();
  void v_ComputeStateMappings();
  bool b_Write(const CT_UncompiledFSA* pcco_Fsa, CT_Buffer* pco_Buffer, CT_FSABudget* pco_Budget);
  bool b_ComputeTransitions(CT_FSABudget* pco_Budget);
  // Epsilon records first, then ascending target.
  static int si_Compare(const void* pv_A, const void* pv_B);

  const CT_UncompiledFSA* m_pcco_Source = nullptr;
  uint32_t m_an_Header[16];
  CT_Array<st_Entry> m_aso_Entries;
  CT_Array<uint32_t> m_an_Mapping;  // source state -> compiled number, 0 for none
  CT_Array<uint32_t> m_an_Initial;
  CT_Array<uint32_t> m_an_Final;
  CT_Array<uint32_t> m_an_Transitions;
  CT_Buffer m_o_SetData;
  CT_Array<uint32_t> m_an_SetOffsets;
  uint32_t m_n_Transitions = 0;
  uint32_t m_n_EpsTransitions = 0;
  bool m_b_Closures = false;  // some closure list is not empty
};
