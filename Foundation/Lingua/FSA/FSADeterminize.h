// CT_FSADeterminize: the subset construction. Turns an uncompiled automaton
// into a new one in which every state has at most one record per pair of
// label and output, accepting the same pairs of input and output sequences.
//
// Labels are taken as they are: es_Any, the anchors and the characters are
// separate labels, none is merged into another, so a result state may still
// hold a character record beside an es_Any or anchor record (the runner
// follows both); the result is marked ep_Deterministic all the same. Set
// labels are replaced by their members first (the source changes on the
// way; a case-independent source takes the members case-independently, so
// a negated set leaves out both cases of its letters). A case-independent
// source gives every character label its upper- and lower-case forms as
// well, and the result is marked ep_CaseExpanded (not ep_CaseIndependent:
// it matches exactly).
//
// Result states are numbered in the order their subsets are found (state 1
// is the initial subset). A result state is final when its subset holds a
// final source state; its user value is the highest value among those
// states, so automata united with different values keep them apart.
//
// Costs: O(result states x instructions) hash-map work, where a state's
// instructions are the distinct (label, output) pairs of its subset's
// records; each distinct target list of an expansion is closed and looked
// up once, and subsets are found again through a hash of their bits. Memory:
// one bit set of source states per result state. Exponential in the worst
// case, as any subset construction. One object determinises on one thread
// at a time. On an allocation failure the result is null (error 8 pending).
#pragma once

#include "Foundation/Lingua/FSA/BitSet.h"
#include "Foundation/Lingua/FSA/UncompiledFSA.h"
#include "Foundation/Lingua/LinguaDLLMain.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class QLX_LINGUA_API CT_FSADeterminize
{
public:
  CT_FSADeterminize() = default;
  CT_FSADeterminize(const CT_FSADeterminize&) = delete;
  CT_FSADeterminize& operator=(const CT_FSADeterminize&) = delete;

  // A new automaton owned by the caller, or null after an allocation failure.
  CT_UncompiledFSA* pco_Determinize(CT_UncompiledFSA* pco_Source);

private:
  struct st_Instruction
  {
    uint32_t n_Label;
    uint32_t n_Output;
    std::vector<unsigned> an_Targets;  // source states, before the closure
  };
  struct st_TargetsHash
  {
    size_t operator()(const std::vector<unsigned>& an) const;
  };

  void v_Reset();
  void v_PrecomputeEpsClosure();
  // The subset gains the epsilon closure of each of its states.
  void v_EpsClosure(CT_BitSet* pco_Subset) const;
  void v_ComputeInstructions(const CT_BitSet* pcco_Subset);
  void v_AddInstruction(uint32_t n_Label, uint32_t n_Output, unsigned n_Target);
  // The result state of an equal subset, 0 when none.
  unsigned n_Find(const CT_BitSet* pcco_Subset, size_t n_Hash) const;
  // The result state of the subset, made when new; 0 on failure.
  unsigned n_AddState(const CT_BitSet* pcco_Subset, bool* pb_New);
  static size_t sn_Hash(const CT_BitSet* pcco_Subset);

  CT_UncompiledFSA* m_pco_Source = nullptr;
  CT_UncompiledFSA* m_pco_Result = nullptr;
  bool m_b_CaseIndependent = false;
  bool m_b_HasEpsilon = false;
  CT_BitSet m_o_Final;                              // final source states
  std::vector<CT_BitSet> m_ao_Closures;             // by source state - 1; empty without epsilon records
  std::vector<CT_BitSet> m_ao_Subsets;              // by result state - 1
  std::unordered_multimap<size_t, unsigned> m_o_SubsetIndex;  // hash -> result state
  std::vector<st_Instruction> m_aso_Instructions;   // in the order they were made
  std::unordered_map<uint64_t, unsigned> m_o_InstructionIndex;  // label:output -> index
  // Within one expansion: target lists already turned into result states
  // (a negated set gives 65535 instructions with a handful of lists).
  std::unordered_map<std::vector<unsigned>, unsigned, st_TargetsHash> m_o_TargetIndex;
};
