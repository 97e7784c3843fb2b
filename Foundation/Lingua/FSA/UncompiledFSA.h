// CT_UncompiledFSA: the editable automaton.
//
// It owns a table of states (element s is state s; a deleted state leaves a
// null element that the next n_AddState re-uses) and a table of character
// sets (set k is the label 0x20000 + k). Properties (deterministic, cyclic,
// has epsilon records...) are recomputed lazily on the first query after one
// of the automaton's own changing calls; changes made directly on state
// objects do not mark it changed (callers that do so call v_MarkChanged).
//
// Every record refers to existing states and sets: b_AddTransition refuses a
// missing source or target and a set label without its set, so compiling an
// uncompiled automaton always gives a sound buffer.
//
// Costs: adding a state O(1) amortised (O(states) when a gap is re-used);
// deleting one O(all records); adding a record O(the state's records);
// reachable and productive states O(states + records); b_DeleteCharSetLabels
// O(65536 x sets + records written). Thread-safety: one thread at a time,
// queries included (they may recompute the properties).
// Failure: a state or set that cannot be allocated leaves the sticky error 8
// and the call returns 0.
#pragma once

#include "Foundation/Lingua/FSA/CharSet.h"
#include "Foundation/Lingua/FSA/FSA.h"
#include "Foundation/Lingua/FSA/FSABudget.h"
#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Memory/ClassPool.h"

class QLX_LINGUA_API CT_UncompiledFSA : public CT_FSA
{
  QLX_CLASS_POOL
public:
  CT_UncompiledFSA();
  ~CT_UncompiledFSA() override;
  CT_UncompiledFSA(const CT_UncompiledFSA&) = delete;
  CT_UncompiledFSA& operator=(const CT_UncompiledFSA&) = delete;

  // Deletes every state and set; empty again.
  void v_Set();

  // A counting start or end state for those kinds, else a plain state
  // (initial and final are set with v_MakeInitial / v_MakeFinal). Returns
  // its number, 0 on allocation failure.
  unsigned n_AddState(CT_FSAState::et_Property eo_Kind = CT_FSAState::et_Property{});
  // Deletes the state and every record that leads to it.
  void v_DeleteState(unsigned n_State);
  void v_DeleteStates(const CT_BitSet* pcco_States);

  // An anchor output becomes es_Epsilon. False when the record exists, or
  // the source or target state or a set label's set does not.
  bool b_AddTransition(unsigned n_From, uint32_t n_Label, unsigned n_Target, uint32_t n_Output);
  void v_DeleteTransition(unsigned n_From, uint32_t n_Label, unsigned n_Target, uint32_t n_Output);

  void v_MakeInitial(unsigned n_State, int b_Set);
  void v_MakeFinal(unsigned n_State, int b_Set);
  void v_MakeInitial(const CT_BitSet* pcco_States, int b_Set);
  // With b_Set and a value state, each state also takes that state's user value.
  void v_MakeFinal(const CT_BitSet* pcco_States, unsigned n_ValueState, int b_Set);
  // Only for a final state.
  void v_SetFinalStateUserValue(unsigned n_State, uint32_t n_Value);
  void v_SetFinalStatesUserValue(uint32_t n_Value);

  // Takes ownership. An equal set already held is re-used (the given one is
  // deleted). Returns the label 0x20000 + k, 0 on failure.
  uint32_t n_AddCharSet(CT_UncompiledCharSet* pco_Set);
  uint32_t n_AddCharSet(const CT_UncompiledCharSet* pcco_Set);
  const CT_UncompiledCharSet* pcco_GetCharSet(unsigned n_Set) const;
  unsigned n_NumberOfCharSets() const { return m_apco_CharSets.n_GetCount(); }
  // Replaces every set label by one record per member unit, then drops the
  // sets. In a case-independent automaton the members are the units the set
  // holds case-independently (CT_UncompiledCharSet::v_GetMembers). When the
  // records it would make pass the budget, or memory runs out, the
  // automaton is emptied and the result is false with the stage's error.
  bool b_DeleteCharSetLabels(const CT_FSABudget::st_Limits* pcso_Limits = nullptr);

  unsigned n_GetDeletedStates() const { return m_n_Deleted; }
  CT_FSAState* pco_GetState(unsigned n_State) const { return m_apco_States.o_GetAt(n_State); }
  const CT_Array<CT_FSAState*>* pcco_GetStates() const { return &m_apco_States; }
  // For the whole-automaton operations: the state table itself.
  CT_Array<CT_FSAState*>* pco_GetStateTable() { return &m_apco_States; }
  // Properties are recomputed at the next query.
  void v_MarkChanged() { m_b_Changed = true; }

  bool b_StateReachable(unsigned n_State) const;
  bool b_StateProductive(unsigned n_State) const;
  // The initial states and everything reachable from them over any label.
  void v_InitialReachableStates(CT_BitSet* pco_States) const;
  // The states from which a final state can be reached.
  void v_ProductiveStates(CT_BitSet* pco_States) const;

  // Checks the whole automaton, changes made directly on state objects
  // included: every record leads to an existing state, and a set label
  // names an existing set; no state holds two equal records; each state's
  // epsilon count matches its records; a counting start names an existing
  // counting end that names it back (and the other way round).
  // O(states + records log records); false (and the sticky error 8) when
  // memory runs out.
  bool b_IsValid() const;

  // ---- CT_FSA
  et_AutomatonType veo_GetType() const override { return ea_Uncompiled; }
  bool vb_HasProperty(et_Property eo_Property) const override { return (m_n_Flags & eo_Property) != 0; }
  void vv_SetProperty(et_Property eo_Property, int b_Set) override;
  uint32_t vn_GetFinalStateUserValue(unsigned n_State) const override;
  unsigned vn_NumberOfStates() const override { return m_apco_States.n_GetCount(); }
  bool vb_HasFirstSet() const override { return false; }
  bool vb_FirstContains(char16_t, int) const override { return false; }
  bool vb_HasCharSetLabels() const override { return n_NumberOfCharSets() > 0; }
  unsigned vn_NumberOfCharSetLabels() const override { return n_NumberOfCharSets(); }
  unsigned vn_NumberOfTransitions(unsigned n_State) const override;
  unsigned vn_NumberOfEpsTransitions(unsigned n_State) const override;
  bool vb_StateExists(unsigned n_State) const override { return pco_GetState(n_State) != nullptr; }
  bool vb_HasEpsTransitions() const override;
  bool vb_IsDeterministic() const override;
  bool vb_IsDeterministicOnInput() const override;
  unsigned vn_DeterminismGrade() const override;
  bool vb_IsCyclic() const override;
  bool vb_IsMinimal() const override;
  bool vb_HasStateProperty(unsigned n_State, CT_FSAState::et_Property eo_Property) const override;
  const void* vpcv_GetStateTransitions(unsigned n_State) const override;
  unsigned vn_GetNrStateTransitions(unsigned n_State) const override;

private:
  bool b_CheckValid() const;
  bool vb_SetContains(unsigned n_Set, char16_t u, int b_CaseIndependent) const override;
  void v_Recompute() const;
  bool b_ExpandCharSetLabels(CT_FSABudget* pco_Budget);
  void v_DeleteCharSets();

  CT_Array<CT_FSAState*> m_apco_States;             // owned; null for a deleted state
  CT_Array<CT_UncompiledCharSet*> m_apco_CharSets;  // owned
  unsigned m_n_Deleted = 0;                         // not lowered when a gap is re-used
  mutable bool m_b_Changed = false;
  mutable uint32_t m_n_Flags = 0;  // CT_FSA::et_Property
};
