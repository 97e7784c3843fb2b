// CT_FSAOps: whole-automaton operations on uncompiled automata.
//
//   sb_EliminateEpsTransitions  removes the epsilon records; the language is
//                               unchanged (counting states keep theirs).
//   sv_Union, sv_Compose        a accepts what a or b accepts / a then b.
//   sv_Renumber                 closes the gaps left by deleted states.
//   sv_First                    the characters with which a match can begin.
//   sb_IsCyclic                 is a cycle reachable from an initial state?
//   sb_GenerateOutput           one output string read along the labels of a
//                               longest complete path (the run's trace).
//
// Costs: elimination O(states + records + the closures' sizes + the twin
// records made), within a budget (FSABudget.h): past it, or when memory
// runs out, the automaton is emptied and the call returns false with the
// stage's error; union and concatenation O(size of b) plus the set
// comparisons; the others O(states + records), except sb_GenerateOutput:
// on an acyclic automaton (a run's trace) it searches each state once,
// keeps a length and a record per state and builds the one string at the
// end (memory linear in the trace), on a cyclic one it explores every
// simple path.
// No recursion: the searches keep their own stacks.
// Thread-safety: the operations keep no state; the automata are used by one
// thread at a time. Allocation failures leave the sticky error 8.
#pragma once

#include "Foundation/Lingua/FSA/CharSet.h"
#include "Foundation/Lingua/FSA/FSABudget.h"
#include "Foundation/Lingua/FSA/UncompiledFSA.h"
#include "Foundation/Lingua/LinguaExport.h"
#include "Platform/Basis/Containers/Array.h"
#include "Platform/Basis/Strings/String.h"

class QLX_LINGUA_API CT_FSAOps
{
public:
  static bool sb_EliminateEpsTransitions(CT_UncompiledFSA* pco_Fsa,
                                         const CT_FSABudget::st_Limits* pcso_Limits = nullptr);
  static void sv_Union(CT_UncompiledFSA* pco_A, const CT_UncompiledFSA* pcco_B);
  static void sv_Compose(CT_UncompiledFSA* pco_A, const CT_UncompiledFSA* pcco_B);
  static void sv_Renumber(CT_UncompiledFSA* pco_Fsa);
  // Has no effect: automata are not minimised.
  static void sv_Minimize(CT_UncompiledFSA*) {}
  static void sv_First(const CT_UncompiledFSA* pcco_Fsa, CT_UncompiledCharSet* pco_Set);
  static bool sb_IsCyclic(const CT_FSA* pcco_Fsa);
  static bool sb_GenerateOutput(const CT_FSA* pcco_Fsa, CT_UString* pco_Text);

private:
  static bool sb_Eliminate(CT_UncompiledFSA* pco_Fsa, CT_FSABudget* pco_Budget);
  static bool sb_GenerateAcyclic(const CT_FSA* pcco_Fsa, CT_UString* pco_Text);
  static bool sb_GenerateOnPaths(const CT_FSA* pcco_Fsa, CT_UString* pco_Text);
  // Copies b's states, records and sets into a; pco_Map receives for every
  // state number of b its number in a (0 for a deleted state).
  static void sv_Merge(CT_UncompiledFSA* pco_A, const CT_UncompiledFSA* pcco_B, CT_Array<unsigned>* pco_Map);
};
