// CT_RX2NFA: from a parsed regular expression (RX.h) to an automaton.
//
//   sb_CompileNFA   the nondeterministic automaton with epsilon records,
//                   built node by node (Thompson's construction) between one
//                   initial and one final state.
//   spco_CompileDFA the deterministic automaton: the NFA without epsilon
//                   records and without set labels, determinised
//                   (FSADeterminize.h), case-expanded on request.
//
// Counted repetitions are written out: X{m,n} becomes m copies of X and then
// n - m optional copies, X{m,} m copies and then X*, so the automaton
// accepts exactly what the pattern says without counting at run time. The
// parser bounds the written-out size (CT_RX::sn_MaxExpansion).
//
// Every epsilon record has the output es_Identity. The expression's sets
// are copied into the automaton in their order, so a set label means the
// same set in both.
//
// Costs: the NFA is linear in the written-out pattern; the DFA can be
// exponential in it (the subset construction), and a set label becomes one
// record per member (a negated set: up to 65536). Every stage works within
// a budget (FSABudget.h; null limits: the defaults) and fails past it with
// its own error and no result. Static members only; they keep no state.
// Recursion follows parenthesis nesting only.
#pragma once

#include "Foundation/Lingua/FSA/FSABudget.h"
#include "Foundation/Lingua/FSA/UncompiledFSA.h"
#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Lingua/Regex/RX.h"

class QLX_LINGUA_API CT_RX2NFA
{
public:
  // Empties the automaton and fills it with the expression's automaton (an
  // expression without a tree gives an automaton without states). False,
  // with the construction's error and an empty automaton, past the budget.
  static bool sb_CompileNFA(const CT_RX* pcco_RX, CT_UncompiledFSA* pco_Fsa,
                            const CT_FSABudget::st_Limits* pcso_Limits = nullptr);
  // A new deterministic automaton of the expression, owned by the caller;
  // b_CaseIndependent expands every character label to both letter cases.
  // Null when the expression has no tree or a stage failed (its error set).
  static CT_UncompiledFSA* spco_CompileDFA(const CT_RX* pcco_RX, int b_CaseIndependent,
                                           const CT_FSABudget::st_Limits* pcso_Limits = nullptr);
  // Parses the pattern (b_Transducer allows "<in:out>") and compiles it as
  // above; null on a parse error.
  static CT_UncompiledFSA* spco_CompileDFA(const CT_UString* pcco_Pattern, int b_CaseIndependent, int b_Transducer,
                                           const CT_FSABudget::st_Limits* pcso_Limits = nullptr);
};
