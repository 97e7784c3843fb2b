// CT_FSATrace: the paths a run of the interpreter took (FSAInterpreter.h),
// kept compactly so that a transducer's output can be read off at the end.
//
// The trace is layered. Its initial states stand for the start of the run
// and are made before any other; every record goes from a state of one
// step to a state made in the next step. So records are appended in step
// order, and all records leaving a state come after all records reaching
// it. A record equal to one already held (same states, same unit) is
// refused, found among the records reaching its target. States are
// numbered from 1 and cost 5 bytes, records 16 bytes; the arrays grow by
// doubling, so a run of L steps with k records a step costs O(k L) memory
// and O(k L d) time, d the records reaching a state in one step.
//
// b_Generate reads one output: from the first initial state (ascending)
// that has a complete path (one ending in a final state without records),
// it follows at each state the record whose target has the longest output
// below it, ties going to the later record (the record's own unit is left
// out of the comparison), and writes the nonzero units on the way. This is
// the choice CT_FSAOps::sb_GenerateOutput makes on the same paths held as an
// automaton. Cost: one backward scan of the records, 8 bytes per state.
//
// Allocation failure: the trace is marked broken and the sticky error 8 is
// set; a broken trace reads no output until v_Clear. Nothing escapes.
// One owner thread.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Platform/Basis/Strings/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class QLX_LINGUA_API CT_FSATrace
{
public:
  // Empties the trace (and mends a broken one); large arrays are given back.
  void v_Clear();
  // A new state, final or not; initial states only before any other. 0 when
  // memory ran out.
  uint32_t n_AddState(bool b_Initial, bool b_Final);
  void v_SetFinal(uint32_t n_State, bool b_Final);
  // A record taken from n_Source (of the previous step) to n_Target (made in
  // this step), writing n_Unit (0: nothing). Ignored when either is 0 or
  // when the same record is held.
  void v_AddRecord(uint32_t n_Source, uint32_t n_Unit, uint32_t n_Target);

  uint32_t n_GetStates() const { return static_cast<uint32_t>(m_ab_States.size()); }
  size_t n_GetRecords() const { return m_aso_Records.size(); }
  bool b_IsBroken() const { return m_b_Broken; }
  // The output as described above; false (and an empty text) when no
  // initial state has a complete path, or the trace is broken.
  bool b_Generate(CT_UString* pco_Text) const;

private:
  enum : uint8_t
  {
    eb_Final = 1,
    eb_HasRecords = 2,
  };
  struct st_Record
  {
    uint32_t n_Source;
    uint32_t n_Target;
    uint32_t n_PreviousInto;  // the record before it reaching n_Target (from 1), 0 none
    char16_t u_Unit;
  };
  void v_Break();

  std::vector<uint8_t> m_ab_States;     // flags by state - 1
  std::vector<uint32_t> m_an_LastInto;  // by state - 1: the last record reaching it (from 1), 0 none
  std::vector<st_Record> m_aso_Records;
  uint32_t m_n_Initial = 0;
  bool m_b_Broken = false;
};
