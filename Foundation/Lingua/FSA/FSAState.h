// States of the uncompiled automaton.
//
//   CT_FSAState                a state: its transition records, user value
//                              (reported by a final state), property flags
//                              and the number of its epsilon records.
//   CT_FSACountingStartState   the start of a counted repetition (minimum,
//                              maximum, its end state).
//   CT_FSACountingEndState     the end of one (its start state).
// Closures include counting states but do not go beyond them.
//
// Records keep their insertion order, except that the determinism tests
// sort them by label and output. Invariant: n_NumberOfEpsTransitions() ==
// the number of records labelled es_Epsilon.
//
// Costs: adding a record checks for an equal one, O(records); deleting by
// value O(records), by position O(1). A state is used by one thread at a time.
#pragma once

#include "Foundation/Lingua/FSA/FSATransition.h"
#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Memory/ClassPool.h"
#include "Platform/Basis/Containers/Array.h"

#include <cstdint>

class QLX_LINGUA_API CT_FSAState
{
  QLX_CLASS_POOL
public:
  enum et_Property : uint32_t
  {
    ep_Initial = 1,
    ep_Final = 2,
    ep_CountingStart = 64,
    ep_CountingEnd = 128,
    ep_Deterministic = 256,
    ep_DeterministicOnInput = 512,
  };

  CT_FSAState();
  virtual ~CT_FSAState();
  CT_FSAState(const CT_FSAState&) = delete;
  CT_FSAState& operator=(const CT_FSAState&) = delete;

  // Frees the records and sets every field to 0.
  void v_Set();

  // False when an equal record is held; else appends it.
  bool b_AddTransition(uint32_t n_Label, uint32_t n_Target, uint32_t n_Output);
  bool b_AddTransition(const CT_FSATransition& o_Transition)
  {
    return b_AddTransition(o_Transition.n_GetLabel(), o_Transition.n_GetTargetState(), o_Transition.n_GetOutput());
  }
  // Appends without looking for an equal record: for callers that know.
  void v_AppendTransition(const CT_FSATransition& o_Transition);
  // The same for many records at once (one copy into the list).
  void v_AppendTransitions(const CT_FSATransition* pco_Transitions, unsigned n_Count);
  // Removes every record equal to the three values.
  void v_DeleteTransition(uint32_t n_Label, uint32_t n_Target, uint32_t n_Output);
  // Removes record n_Index (from 1); the last record takes its place.
  void v_DeleteTransition(unsigned n_Index);
  void v_DeleteTransitions();
  // Points the target of record n_Index (from 1) elsewhere.
  void v_SetTransitionTarget(unsigned n_Index, uint32_t n_Target);

  unsigned n_NumberOfEpsTransitions() const { return m_n_EpsCount; }
  bool b_HasTransition(uint32_t n_Label, uint32_t n_Target, uint32_t n_Output) const;
  bool b_HasTransitionForLabel(uint32_t n_Label) const;
  bool b_HasTransitionToState(uint32_t n_Target) const;

  // Determinism of this state's records; each test clears its own flag
  // (256 or 512) and sets it again when it passes, and sorts the records by
  // label and output.
  bool b_IsDeterministic();
  bool b_IsDeterministicOnInput();
  // 0 or 1 for as many records; else the longest run of records with one
  // label, 0xFFFFFFFF when a record after the first has a set label.
  unsigned n_DeterminismGrade();

  void v_SetProperty(et_Property eo_Property, int b_Set)
  {
    m_n_Flags = b_Set ? (m_n_Flags | eo_Property) : (m_n_Flags & ~uint32_t{eo_Property});
  }
  bool b_GetProperty(et_Property eo_Property) const { return (m_n_Flags & eo_Property) != 0; }
  uint32_t n_GetFlags() const { return m_n_Flags; }
  void v_SetUserValue(uint32_t n_Value) { m_n_UserValue = n_Value; }
  uint32_t n_GetUserValue() const { return m_n_UserValue; }
  const CT_FSATransition* qcco_GetTransitions() const { return m_ao_Transitions.pco_GetData(); }
  unsigned n_NumberOfTransitions() const { return m_ao_Transitions.n_GetCount(); }
  CT_FSATransition o_GetTransition(unsigned n_Index) const { return m_ao_Transitions.o_GetAt(n_Index); }

  // A pointer parked by the users of the state (not owned). pv_GetInfo
  // hands it out once: it clears the field.
  void v_SetInfo(void* pv_Info) { m_pv_Info = pv_Info; }
  void* pv_GetInfo()
  {
    void* pv = m_pv_Info;
    m_pv_Info = nullptr;
    return pv;
  }

private:
  void v_Sort();
  // Both determinism tests: sets eo_Property by the result.
  bool b_CheckDeterminism(et_Property eo_Property, bool b_InputOnly);
  bool b_TestDeterminism(bool b_InputOnly);

  CT_Array<CT_FSATransition> m_ao_Transitions;  // grows by 16 records
  uint32_t m_n_UserValue = 0;
  uint32_t m_n_Flags = 0;
  uint32_t m_n_EpsCount = 0;  // records labelled es_Epsilon
  // The records are in v_Sort's order, and the determinism tests' answers
  // while the records stay as they are (known: bit 0 deterministic, bit 1
  // on input; the answers in the same bits of m_n_Answers). A state with a
  // negated set holds 65,535 records, and the tests are asked again at every
  // recomputation of the automaton's properties.
  bool m_b_Sorted = true;
  uint8_t m_n_Known = 0;
  uint8_t m_n_Answers = 0;
  void* m_pv_Info = nullptr;
};

class QLX_LINGUA_API CT_FSACountingStartState : public CT_FSAState
{
  QLX_CLASS_POOL
public:
  CT_FSACountingStartState() { v_SetProperty(ep_CountingStart, 1); }
  void v_SetMin(uint32_t n) { m_n_Min = n; }
  uint32_t n_GetMin() const { return m_n_Min; }
  void v_SetMax(uint32_t n) { m_n_Max = n; }
  uint32_t n_GetMax() const { return m_n_Max; }
  void v_SetEndState(uint32_t n) { m_n_EndState = n; }
  uint32_t n_GetEndState() const { return m_n_EndState; }

private:
  uint32_t m_n_Max = 0;
  uint32_t m_n_Min = 0;
  uint32_t m_n_EndState = 0;
};

class QLX_LINGUA_API CT_FSACountingEndState : public CT_FSAState
{
  QLX_CLASS_POOL
public:
  CT_FSACountingEndState() { v_SetProperty(ep_CountingEnd, 1); }
  void v_SetStartState(uint32_t n) { m_n_StartState = n; }
  uint32_t n_GetStartState() const { return m_n_StartState; }

private:
  uint32_t m_n_StartState = 0;
};
