// CT_EpsClosures: the epsilon closure of every state of an uncompiled
// automaton, each without the state itself (it belongs to its own closure
// only when it lies on an epsilon cycle), as the closure of CT_FSA computes
// it with bEpsOnly and without bKeep: counting states are included but not
// gone beyond.
//
// Each closure is found by a work list with a stamp per state, so a state
// without epsilon records costs nothing and the whole costs the sum of the
// closures' sizes and of the epsilon records they visit; no N-bit set is
// made per state. The members are kept in one array, ascending per state.
// The closures are charged to the caller's budget (a record, 4 bytes and
// one unit of work per member, one unit per record visited); b_Compute
// fails when the budget does, or when an allocation fails (std::bad_alloc
// is caught).
#pragma once

#include "Foundation/Lingua/FSA/FSABudget.h"

#include <cstdint>
#include <span>
#include <vector>

class CT_UncompiledFSA;

class CT_EpsClosures
{
public:
  bool b_Compute(const CT_UncompiledFSA* pcco_Fsa, CT_FSABudget* pco_Budget);
  // The closure of state n_State (1..states), ascending.
  std::span<const unsigned> an_Get(unsigned n_State) const
  {
    return {an_Members.data() + an_First[n_State - 1], an_First[n_State] - an_First[n_State - 1]};
  }

private:
  std::vector<unsigned> an_First;  // states + 1 offsets into an_Members
  std::vector<unsigned> an_Members;
};
