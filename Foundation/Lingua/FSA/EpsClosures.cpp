/*
 * Walks the epsilon records from one state after another and appends what it reaches to one shared
 * array, where each state's section ends at the offset at which the next begins. The number of the
 * state being walked serves as the stamp, so the marks need no reset between states. The budget is
 * charged after each walk, and its refusal ends the computation.
 */
#include "Foundation/Lingua/FSA/EpsClosuresInt.h"

#include "Foundation/Lingua/FSA/UncompiledFSA.h"

#include <algorithm>
#include <new>

// On false the offsets behind the failing state are still 0, so an_Get may be used only after a
// true result.
bool CT_EpsClosures::b_Compute(const CT_UncompiledFSA* pcco_Fsa, CT_FSABudget* pco_Budget)
{
  try
  {
    const unsigned n_States = pcco_Fsa->vn_NumberOfStates();
    an_First.assign(size_t{n_States} + 1, 0);
    an_Members.clear();
    std::vector<unsigned> an_InClosure(size_t{n_States} + 1, 0);  // stamp: the state whose closure holds it
    std::vector<unsigned> an_Seen(size_t{n_States} + 1, 0);       // stamp: queued for that closure
    std::vector<unsigned> an_Pending;
    for (unsigned n_State = 1; n_State <= n_States; ++n_State)
    {
      // Set before the skip below, so that a state without epsilon records gets an empty range.
      an_First[n_State - 1] = static_cast<unsigned>(an_Members.size());
      const CT_FSAState* pcco_State = pcco_Fsa->pco_GetState(n_State);
      if (!pcco_State || pcco_State->n_NumberOfEpsTransitions() == 0)
        continue;
      const size_t n_Begin = an_Members.size();
      // The start is stamped as queued but not as a member: with records 1 to 2 and 2 to 1,
      // expanding 2 adds state 1 to its own closure without queuing it again.
      an_Seen[n_State] = n_State;
      an_Pending.assign(1, n_State);
      uint64_t n_Visited = 0;
      while (!an_Pending.empty())
      {
        const CT_FSAState* pcco = pcco_Fsa->pco_GetState(an_Pending.back());
        an_Pending.pop_back();
        if (!pcco || pcco->n_NumberOfEpsTransitions() == 0)
          continue;
        const CT_FSATransition* pcco_Records = pcco->qcco_GetTransitions();
        n_Visited += pcco->n_NumberOfTransitions();
        for (unsigned n = 0; n < pcco->n_NumberOfTransitions(); ++n)
        {
          if (pcco_Records[n].n_GetLabel() != CT_FSA::es_Epsilon)
            continue;
          const unsigned n_Target = pcco_Records[n].n_GetTargetState();
          if (n_Target == 0 || n_Target > n_States)
            continue;
          if (an_InClosure[n_Target] != n_State)
          {
            an_InClosure[n_Target] = n_State;
            an_Members.push_back(n_Target);
          }
          const CT_FSAState* pcco_Target = pcco_Fsa->pco_GetState(n_Target);
          // A counting state is already a member at this point but is not queued, so nothing
          // behind it is added. The start itself is expanded even when it is a counting state.
          if (an_Seen[n_Target] == n_State || !pcco_Target ||
              pcco_Target->b_GetProperty(CT_FSAState::ep_CountingStart) ||
              pcco_Target->b_GetProperty(CT_FSAState::ep_CountingEnd))
            continue;
          an_Seen[n_Target] = n_State;
          an_Pending.push_back(n_Target);
        }
      }
      std::sort(an_Members.begin() + static_cast<std::ptrdiff_t>(n_Begin), an_Members.end());
      // Members become words of the compiled buffer or records of the
      // eliminated automaton: they count as records.
      const uint64_t n_Size = an_Members.size() - n_Begin;
      if (!pco_Budget->b_SetSize(n_States, an_Members.size()) || !pco_Budget->b_Charge(4 * n_Size, n_Size + n_Visited))
        return false;
    }
    an_First[n_States] = static_cast<unsigned>(an_Members.size());
    return true;
  }
  catch (const std::bad_alloc&)
  {
    return pco_Budget->b_Fail();
  }
}
