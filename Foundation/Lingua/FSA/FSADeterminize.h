// CT_FSADeterminize: the subset construction. Turns an uncompiled automaton
// into a new one in which every state has at most one record per pair of
// label and output, accepting the same pairs of input and output sequences.
//
// Labels are taken as they are: es_Any, the anchors and the characters are
// separate labels, none is merged into another, so a result state may still
// hold a character record beside an es_Any or anchor record (the runner
// follows both); the result is marked ep_Deterministic all the same. Set
// labels stand for their members (a case-independent source takes the
// members case-independently, so a negated set leaves out both cases of its
// letters) and the result holds one character record per member; the
// source is left as it is. A case-independent source gives every character
// label its upper- and lower-case forms as well, and the result is marked
// ep_CaseExpanded (not ep_CaseIndependent: it matches exactly).
//
// The construction does not walk the members one by one: the code units are
// first split into classes that no label of the source tells apart (the
// units of a negated set that no other label names form one class), and each
// result state's targets are worked out once per class; only the records of
// the result are written per unit.
//
// Result states are numbered in the order their subsets are found (state 1
// is the initial subset). A result state is final when its subset holds a
// final source state; its user value is the highest value among those
// states, so automata united with different values keep them apart.
//
// Costs: O(units x labels) to find the classes, then O(result states x
// instructions) hash-map work, where a state's instructions are the distinct
// (label or class, output) pairs of its subset's records, plus one step per
// record written; each distinct target list of an expansion is closed (in time
// linear in its members' closures) and looked up once, and subsets are
// found again through a hash of their members.
// Memory: the list of source states of each result state. Exponential in
// the worst case, as any subset construction. One object determinises on
// one thread at a time. The construction works within a budget (FSABudget.h) of result
// states, records, bytes of subsets and records visited; past it, or when
// memory runs out, the result is null and the stage's error is set.
#pragma once

#include "Foundation/Lingua/FSA/EpsClosuresInt.h"
#include "Foundation/Lingua/FSA/FSABudget.h"
#include "Foundation/Lingua/FSA/UncompiledFSA.h"
#include "Foundation/Lingua/LinguaExport.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class QLX_LINGUA_API CT_FSADeterminize
{
public:
  CT_FSADeterminize() = default;
  CT_FSADeterminize(const CT_FSADeterminize&) = delete;
  CT_FSADeterminize& operator=(const CT_FSADeterminize&) = delete;

  // A new automaton owned by the caller, or null when a budget of the set
  // expansion (the records the sets become) or of the construction was
  // passed or memory ran out (the stage's error is set).
  CT_UncompiledFSA* pco_Determinize(CT_UncompiledFSA* pco_Source, const CT_FSABudget::st_Limits* pcso_Limits = nullptr);

private:
  struct st_Instruction
  {
    uint32_t n_Label;
    uint32_t n_Output;
    std::vector<unsigned> an_Targets;  // source states, before the closure
  };
  struct st_SubsetHash
  {
    size_t operator()(const std::vector<unsigned>& an) const;
  };

  // A class's instruction carries this bit on its label (labels stay
  // below it: characters, es_Any, the anchors and the sets).
  static constexpr uint32_t sn_ClassLabel = 0x80000000u;

  void v_Reset();
  // The classes of code units and each set's classes; false past the
  // expansion's budget.
  bool b_ComputeClasses(const CT_FSABudget::st_Limits* pcso_Limits);
  // The units a character label or a set stands for (with the other case
  // forms when the source is case-independent), appended to pau_Units.
  void v_LabelUnits(uint32_t n_Label, std::vector<char16_t>* pau_Units) const;
  // The distinct classes of the units, appended to pan_Classes.
  void v_UnitClasses(const std::vector<char16_t>& au_Units, std::vector<uint32_t>* pan_Classes);
  // The subset construction into m_pco_Result; false past the budget.
  bool b_Construct();
  // The subset (ascending) gains the epsilon closure of each of its states;
  // the closures' members are charged as work.
  void v_EpsClosure(std::vector<unsigned>* pan_Subset);
  // The states once each, ascending.
  void v_Distinct(std::vector<unsigned>* pan_States);
  uint32_t n_NextMark();
  void v_ComputeInstructions(const std::vector<unsigned>& an_Subset);
  void v_AddInstruction(uint32_t n_Label, uint32_t n_Output, unsigned n_Target);
  // The result state of the subset (ascending), made when new; 0 on failure.
  unsigned n_AddState(std::vector<unsigned>&& an_Subset);

  CT_UncompiledFSA* m_pco_Source = nullptr;
  CT_UncompiledFSA* m_pco_Result = nullptr;
  CT_FSABudget* m_pco_Budget = nullptr;
  uint64_t m_n_Records = 0;  // of the result
  bool m_b_CaseIndependent = false;
  bool m_b_HasEpsilon = false;
  std::vector<uint32_t> m_an_UnitClass;                 // by code unit
  std::vector<std::vector<char16_t>> m_aau_ClassUnits;  // by class, ascending
  std::vector<std::vector<uint32_t>> m_aan_SetClasses;  // by set number
  std::vector<uint32_t> m_an_ClassMark;                 // by class: v_UnitClasses' last mark
  uint32_t m_n_ClassMark = 0;
  std::vector<unsigned char> m_ab_Final;  // by source state
  // By source state: the closure that last took the state in (a union of
  // closures without sorting their concatenation).
  std::vector<uint32_t> m_an_Mark;
  uint32_t m_n_Mark = 0;
  CT_EpsClosures m_o_Closures;                                  // of the source, with epsilon records only
  std::vector<std::vector<unsigned>> m_aan_Subsets;             // by result state - 1, ascending source states
  std::unordered_multimap<size_t, unsigned> m_o_SubsetIndex;    // hash -> result state
  std::vector<st_Instruction> m_aso_Instructions;               // in the order they were made
  std::unordered_map<uint64_t, unsigned> m_o_InstructionIndex;  // label:output -> index
  // Within one expansion: target lists already turned into result states
  // (a negated set gives 65535 instructions with a handful of lists).
  std::unordered_map<std::vector<unsigned>, unsigned, st_SubsetHash> m_o_TargetIndex;
  std::vector<CT_FSATransition> m_ao_Records;  // a class's records, before they are appended
};
