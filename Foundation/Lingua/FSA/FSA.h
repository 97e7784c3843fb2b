// CT_FSA: the interface shared by both automaton forms, and the run-time
// steps built on it.
//
// Automata run over UTF-16 code units; transducers also write an output
// unit per transition. States are numbered from 1 (0 is none); a set of
// states is a CT_BitSet with state s at bit s - 1, sized to
// vn_NumberOfStates(). Labels and outputs are 32-bit symbol codes:
//
//   0x0000..0xFFFF   the code unit (label: matches it; output: writes it)
//   es_None          never matches, writes nothing
//   es_Epsilon       consumes no input; followed by closures only
//   es_Any           matches every character
//   es_Identity      never matches; as an output writes the input character
//   the 4 anchors    consume no input; followed when the anchor test agrees
//   0x10008..0x1FFFF never matches, writes nothing
//   0x20000 + k      (k >= 1) matches the members of character set k
//
// Forms: CT_UncompiledFSA (editable, UncompiledFSA.h) and CT_CompiledFSA
// (read-only, in one stored buffer, CompiledFSA.h).
//
// The run-time steps (closure, one input step, single-path jump, end-anchor
// step) read only through the virtual interface. Costs: a closure
// O(states reached + their records); an input step O(active states' records)
// plus the character-set tests; n_Jump O(one state's records).
// Thread-safety: the steps keep no state of their own; an automaton may be
// read by several threads when nobody changes it, but an uncompiled one
// recomputes its properties lazily on the first query after a change, so
// share only compiled automata between threads.
#pragma once

#include "Foundation/Lingua/FSA/BitSet.h"
#include "Foundation/Lingua/FSA/FSAState.h"
#include "Foundation/Lingua/FSA/FSATransition.h"
#include "Foundation/Lingua/LinguaDLLMain.h"
#include "Platform/Basis/Containers/Array.h"

#include <cstdint>

class CT_FSAAnchors;

class QLX_LINGUA_API CT_FSA
{
public:
  enum et_Symbol : uint32_t
  {
    es_None = 0x10000,
    es_Epsilon = 0x10001,
    es_Any = 0x10002,
    es_Identity = 0x10003,
    es_BeginOfWord = 0x10004,
    es_EndOfWord = 0x10005,
    es_BeginOfLine = 0x10006,
    es_EndOfLine = 0x10007,
    es_CharSetBase = 0x20000,  // set k is es_CharSetBase + k, k >= 1
  };

  enum et_Property : uint32_t
  {
    ep_Deterministic = 1,
    ep_DeterministicOnInput = 2,
    ep_Cyclic = 4,
    ep_EpsTransitions = 8,
    ep_Minimal = 16,
    ep_CaseIndependent = 32,
    ep_CaseExpanded = 64,
  };

  enum et_AutomatonType : uint32_t
  {
    ea_Uncompiled = 1,
    ea_Compiled = 2,
  };

  // One record per transition taken while running.
  struct st_Output
  {
    uint32_t n_Source;
    uint32_t n_Output;  // the unit written, 0 for none
    uint32_t n_Target;
  };
  using CT_Outputs = CT_Array<st_Output>;

  static bool sb_IsAnchor(uint32_t n_Symbol) { return n_Symbol >= es_BeginOfWord && n_Symbol <= es_EndOfLine; }
  static bool sb_IsCharSetLabel(uint32_t n_Symbol) { return n_Symbol > es_CharSetBase; }

  virtual ~CT_FSA();

  virtual et_AutomatonType veo_GetType() const = 0;
  virtual bool vb_HasProperty(et_Property eo_Property) const = 0;
  virtual void vv_SetProperty(et_Property eo_Property, int b_Set) = 0;
  virtual bool vb_IsInitialState(const CT_BitSet* pcco_States) const;
  virtual bool vb_IsInitialState(unsigned n_State) const;
  // The set is sized to the number of states and holds the initial ones.
  virtual void vv_GetInitialStates(CT_BitSet* pco_States) const;
  virtual bool vb_IsFinalState(const CT_BitSet* pcco_States) const;
  virtual bool vb_IsFinalState(unsigned n_State) const;
  virtual void vv_GetFinalStates(CT_BitSet* pco_States) const;
  // The value of a final state, 0 for any other.
  virtual uint32_t vn_GetFinalStateUserValue(unsigned n_State) const = 0;
  // The highest state number.
  virtual unsigned vn_NumberOfStates() const = 0;
  virtual unsigned vn_NumberOfStartStates() const;
  virtual unsigned vn_NumberOfFinalStates() const;
  virtual bool vb_HasFirstSet() const = 0;
  // Can a match begin with this character?
  virtual bool vb_FirstContains(char16_t u, int b_CaseIndependent) const = 0;
  virtual bool vb_HasCharSetLabels() const = 0;
  virtual unsigned vn_NumberOfCharSetLabels() const = 0;
  // 0: all states together.
  virtual unsigned vn_NumberOfTransitions(unsigned n_State) const = 0;
  virtual unsigned vn_NumberOfEpsTransitions(unsigned n_State) const = 0;
  virtual bool vb_StateExists(unsigned n_State) const = 0;
  virtual bool vb_HasEpsTransitions() const = 0;
  virtual bool vb_IsDeterministic() const = 0;
  virtual bool vb_IsDeterministicOnInput() const = 0;
  virtual unsigned vn_DeterminismGrade() const = 0;
  virtual bool vb_IsCyclic() const = 0;
  virtual bool vb_IsMinimal() const = 0;
  virtual bool vb_HasStateProperty(unsigned n_State, CT_FSAState::et_Property eo_Property) const = 0;
  // Extends pco_States by the states reachable from it: over every label,
  // or (b_EpsOnly) over epsilon records and, with b_Anchors, anchor records.
  // Without b_Keep only states reached by a followed record remain. An
  // epsilon-only closure enters counting states but does not go beyond
  // them. pco_Work is scratch of the same size.
  virtual void vv_Closure(CT_BitSet* pco_States, CT_BitSet* pco_Work, int b_EpsOnly, int b_Keep, int b_Anchors) const;
  // The state's records (12 bytes each, possibly unaligned: read them with
  // CT_FSATransition::so_Read), null for a missing state.
  virtual const void* vpcv_GetStateTransitions(unsigned n_State) const = 0;
  virtual unsigned vn_GetNrStateTransitions(unsigned n_State) const = 0;
  virtual void vv_SetCaseIndependent(int b_Set) { vv_SetProperty(ep_CaseIndependent, b_Set); }
  virtual bool vb_GetCaseIndependent() const { return vb_HasProperty(ep_CaseIndependent); }

  // One input step: the states reached from pco_States over records that
  // match u (each followed by one end-anchor step), outputs of the step into
  // pco_Outputs (may be null), anchor questions to pcco_Anchors (may be
  // null: no anchor is followed).
  void v_MakeTransition(CT_BitSet* pco_States, CT_BitSet* pco_Work, char16_t u, int b_CaseIndependent,
                        CT_Outputs* pco_Outputs, const CT_FSAAnchors* pcco_Anchors) const;
  // With b_Closure and epsilon records, an epsilon closure (keeping) before
  // and after the step. Returns the number of states reached.
  unsigned n_ReachableStates(CT_BitSet* pco_States, CT_BitSet* pco_Work, char16_t u, int b_CaseIndependent,
                             int b_Closure, CT_Outputs* pco_Outputs, const CT_FSAAnchors* pcco_Anchors) const;
  // The same from the single state n_State; both sets are sized to the
  // number of states.
  unsigned n_ReachableStates(unsigned n_State, CT_BitSet* pco_States, CT_BitSet* pco_Work, char16_t u,
                             int b_CaseIndependent, int b_Closure, CT_Outputs* pco_Outputs,
                             const CT_FSAAnchors* pcco_Anchors) const;
  // Follows the last record of the state whose label is es_Any, exactly u,
  // or a set holding u (no case mapping); its target, or 0.
  unsigned n_Jump(unsigned n_State, char16_t u, CT_Outputs* pco_Outputs, const CT_FSAAnchors* pcco_Anchors) const;
  // Adds the targets of the state's anchor records of the group of
  // n_Kind (begin or end anchors) that pcco_Anchors confirms; one step only.
  void v_AnchorClosure(uint32_t n_Kind, unsigned n_State, CT_BitSet* pco_States, const CT_FSAAnchors* pcco_Anchors,
                       CT_Outputs* pco_Outputs) const;

  // Does the label match u? es_Any, the unit (with the flag also its upper-
  // or lower-case mapping) or a set holding it.
  bool b_SymbolContains(uint32_t n_Label, char16_t u, int b_CaseIndependent) const;
  // The output unit of a record taken on u: 0 for none.
  static uint32_t sn_OutputUnit(uint32_t n_Output, char16_t u);

protected:
  CT_FSA() = default;
  CT_FSA(const CT_FSA&) = default;
  CT_FSA& operator=(const CT_FSA&) = default;

private:
  // The initial or final query (by eo_Property) of one state, of any state
  // of a set; the set of all such states; their number by the property.
  bool b_StateIs(unsigned n_State, CT_FSAState::et_Property eo_Property) const;
  bool b_AnyStateIs(const CT_BitSet* pcco_States, CT_FSAState::et_Property eo_Property) const;
  void v_StatesThatAre(CT_BitSet* pco_States, CT_FSAState::et_Property eo_Property) const;
  unsigned n_CountStatesWith(CT_FSAState::et_Property eo_Property) const;
  // Is u (with the flag) a member of character set k (from 1)?
  virtual bool vb_SetContains(unsigned n_Set, char16_t u, int b_CaseIndependent) const = 0;
};
