/*
 * Holds an automaton that can be built and edited. States are owned objects numbered from 1; a
 * deleted one leaves a null gap that a later addition may fill, so the other states keep their
 * numbers. Character sets lie in a second owned array, and transitions name them by es_CharSetBase
 * plus their number. Edits of states and transitions mark the automaton changed, and queries such
 * as vb_IsCyclic go through v_Recompute, which works out the derived flags again when that mark is
 * set. b_DeleteCharSetLabels replaces set labels by single characters, after which the sets are
 * gone.
 */
#include "Foundation/Lingua/FSA/UncompiledFSA.h"

#include "Foundation/Lingua/FSA/FSAOps.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <algorithm>
#include <array>
#include <new>
#include <unordered_set>
#include <vector>

QLX_DEFINE_CLASS_POOL(CT_UncompiledFSA, 64)

namespace
{
void sv_OutOfMemory()
{
  CT_ErrorManager::spco_ErrorManager->v_SetError(8, u"Not enough memory");
  QLX_ADD_LOCATION();
}
}  // namespace

CT_UncompiledFSA::CT_UncompiledFSA() : m_apco_States(8), m_apco_CharSets(8) {}

CT_UncompiledFSA::~CT_UncompiledFSA()
{
  v_Set();
}

void CT_UncompiledFSA::v_Set()
{
  // Gaps hold null, which delete accepts, so they need no test here.
  for (unsigned n = 1; n <= m_apco_States.n_GetCount(); ++n)
    delete m_apco_States.o_GetAt(n);
  m_apco_States.v_RemoveAll();
  v_DeleteCharSets();
  m_n_Deleted = 0;
  m_b_Changed = false;
  m_n_Flags = 0;
}

void CT_UncompiledFSA::v_DeleteCharSets()
{
  for (unsigned n = 1; n <= m_apco_CharSets.n_GetCount(); ++n)
    delete m_apco_CharSets.o_GetAt(n);
  m_apco_CharSets.v_RemoveAll();
}

// Returns the number of the new state, or 0 on failure. With states 1 to 3 and state 2 deleted,
// the next state added becomes 2, so a number kept from before a deletion may come to name another
// state.
unsigned CT_UncompiledFSA::n_AddState(CT_FSAState::et_Property eo_Kind)
{
  CT_FSAState* pco_State;
  // Counting states have classes of their own because each holds the number of its partner, which
  // b_CheckValid reads through dynamic_cast.
  if (eo_Kind == CT_FSAState::ep_CountingStart)
    pco_State = new CT_FSACountingStartState;
  else if (eo_Kind == CT_FSAState::ep_CountingEnd)
    pco_State = new CT_FSACountingEndState;
  else
    pco_State = new CT_FSAState;
  if (!pco_State)
  {
    sv_OutOfMemory();
    return 0;
  }
  m_b_Changed = true;
  // The counter only says that something was deleted since the last v_Set. The gaps may have been
  // filled again, in which case n_Find gives 0 and the state is appended.
  if (m_n_Deleted != 0)
  {
    const unsigned n_Gap = m_apco_States.n_Find(nullptr);
    if (n_Gap != 0)
    {
      m_apco_States.v_SetAt(n_Gap, pco_State);
      return n_Gap;
    }
  }
  const unsigned n_Before = m_apco_States.n_GetCount();
  m_apco_States.v_Insert(pco_State);
  // v_Insert returns nothing, so an unchanged count is the sign that it failed; the state is then
  // still owned here and has to be deleted.
  if (m_apco_States.n_GetCount() == n_Before)
  {
    delete pco_State;
    return 0;
  }
  return n_Before + 1;
}

// Goes through v_DeleteStates so that the transitions reaching the state are removed as well.
// State n is bit n - 1 of the set.
void CT_UncompiledFSA::v_DeleteState(unsigned n_State)
{
  if (!pco_GetState(n_State))
    return;
  CT_BitSet o_States(vn_NumberOfStates());
  o_States.v_SetBit(n_State - 1);
  v_DeleteStates(&o_States);
}

// One pass over the records, whatever the number of states deleted.
void CT_UncompiledFSA::v_DeleteStates(const CT_BitSet* pcco_States)
{
  const unsigned n_States = m_apco_States.n_GetCount();
  // The set may be shorter or longer than the state array; states beyond its end count as kept,
  // and bits beyond the last state are ignored.
  const auto sb_Deleted = [pcco_States, n_States](unsigned n) {
    return n >= 1 && n <= n_States && n <= pcco_States->n_GetSize() && pcco_States->b_TestBit(n - 1);
  };
  for (unsigned n = 1; n <= n_States; ++n)
  {
    CT_FSAState* pco = m_apco_States.o_GetAt(n);
    if (!pco || !sb_Deleted(n))
      continue;
    delete pco;
    m_apco_States.v_SetAt(n, nullptr);
    ++m_n_Deleted;
    m_b_Changed = true;
  }
  // Records leading to a deleted state must go from the surviving states. Otherwise a state later
  // placed in the gap would inherit them as its own incoming transitions.
  for (unsigned n = 1; n <= n_States; ++n)
  {
    CT_FSAState* pco = m_apco_States.o_GetAt(n);
    if (!pco)
      continue;
    // Counting down keeps the numbers of the records still to be examined valid after a deletion.
    for (unsigned n_Record = pco->n_NumberOfTransitions(); n_Record >= 1; --n_Record)
      if (sb_Deleted(pco->o_GetTransition(n_Record).n_GetTargetState()))
        pco->v_DeleteTransition(n_Record);
  }
}

// Both states must exist, and a set label must name a held set, so states and sets are added
// before the transitions that use them. On false nothing is marked as changed.
bool CT_UncompiledFSA::b_AddTransition(unsigned n_From, uint32_t n_Label, unsigned n_Target, uint32_t n_Output)
{
  CT_FSAState* pco_State = pco_GetState(n_From);
  if (!pco_State || !vb_StateExists(n_Target))
    return false;
  if (n_Label >= es_CharSetBase && !pcco_GetCharSet(n_Label - es_CharSetBase))
    return false;
  // An anchor given as output is stored as es_Epsilon. v_DeleteTransition does not make this
  // replacement, so to remove such a record pass es_Epsilon as its output.
  if (sb_IsAnchor(n_Output))
    n_Output = es_Epsilon;
  if (!pco_State->b_AddTransition(n_Label, n_Target, n_Output))
    return false;
  m_b_Changed = true;
  return true;
}

void CT_UncompiledFSA::v_DeleteTransition(unsigned n_From, uint32_t n_Label, unsigned n_Target, uint32_t n_Output)
{
  if (CT_FSAState* pco_State = pco_GetState(n_From))
  {
    pco_State->v_DeleteTransition(n_Label, n_Target, n_Output);
    // Marked even if no record matched; the cost is at most one needless recomputation.
    m_b_Changed = true;
  }
}

void CT_UncompiledFSA::v_MakeInitial(unsigned n_State, int b_Set)
{
  if (CT_FSAState* pco_State = pco_GetState(n_State))
  {
    pco_State->v_SetProperty(CT_FSAState::ep_Initial, b_Set);
    m_b_Changed = true;
  }
}

void CT_UncompiledFSA::v_MakeFinal(unsigned n_State, int b_Set)
{
  if (CT_FSAState* pco_State = pco_GetState(n_State))
  {
    pco_State->v_SetProperty(CT_FSAState::ep_Final, b_Set);
    m_b_Changed = true;
  }
}

void CT_UncompiledFSA::v_MakeInitial(const CT_BitSet* pcco_States, int b_Set)
{
  // The iterator yields bits from 0 while states count from 1, hence n + 1. Bits of missing states
  // have no effect.
  CT_BitSetIterator o_It(pcco_States);
  for (unsigned n = o_It.n_Next(); n != CT_BitSetIterator::sn_End; n = o_It.n_Next())
    v_MakeInitial(n + 1, b_Set);
}

void CT_UncompiledFSA::v_MakeFinal(const CT_BitSet* pcco_States, unsigned n_ValueState, int b_Set)
{
  // Read once before any state is altered, so changes made in the loop cannot affect it. A value
  // state that is not final gives 0, and that 0 is written to the states; n_ValueState 0 leaves
  // their values as they are.
  const uint32_t n_Value = vn_GetFinalStateUserValue(n_ValueState);
  CT_BitSetIterator o_It(pcco_States);
  for (unsigned n = o_It.n_Next(); n != CT_BitSetIterator::sn_End; n = o_It.n_Next())
  {
    v_MakeFinal(n + 1, b_Set);
    // Finality is set before the value, the order v_SetFinalStateUserValue requires as well: it
    // ignores states that are not yet final.
    if (b_Set && n_ValueState != 0)
      if (CT_FSAState* pco_State = pco_GetState(n + 1))
        pco_State->v_SetUserValue(n_Value);
  }
}

void CT_UncompiledFSA::v_SetFinalStateUserValue(unsigned n_State, uint32_t n_Value)
{
  CT_FSAState* pco_State = pco_GetState(n_State);
  if (pco_State && pco_State->b_GetProperty(CT_FSAState::ep_Final))
    pco_State->v_SetUserValue(n_Value);
}

void CT_UncompiledFSA::v_SetFinalStatesUserValue(uint32_t n_Value)
{
  for (unsigned n = 1; n <= vn_NumberOfStates(); ++n)
    v_SetFinalStateUserValue(n, n_Value);
}

// Takes ownership of the set whatever the outcome: it is stored, or deleted when an equal set is
// held or the insertion fails. Use the returned label afterwards, not the pointer. The set must
// not be one already held here, since it would be found equal to itself and deleted while still in
// the array. The second distinct set gets label es_CharSetBase + 2.
uint32_t CT_UncompiledFSA::n_AddCharSet(CT_UncompiledCharSet* pco_Set)
{
  if (!pco_Set)
    return 0;
  for (unsigned n = 1; n <= m_apco_CharSets.n_GetCount(); ++n)
    if (m_apco_CharSets.o_GetAt(n)->b_IsEqual(pco_Set))
    {
      delete pco_Set;
      return es_CharSetBase + n;
    }
  const unsigned n_Before = m_apco_CharSets.n_GetCount();
  m_apco_CharSets.v_Insert(pco_Set);
  if (m_apco_CharSets.n_GetCount() == n_Before)
  {
    delete pco_Set;
    return 0;
  }
  return es_CharSetBase + n_Before + 1;
}

// The caller keeps its set; only the copy is handed over to the owning overload.
uint32_t CT_UncompiledFSA::n_AddCharSet(const CT_UncompiledCharSet* pcco_Set)
{
  if (!pcco_Set)
    return 0;
  CT_UncompiledCharSet* pco_Copy = new CT_UncompiledCharSet(pcco_Set);
  if (!pco_Copy)
  {
    sv_OutOfMemory();
    return 0;
  }
  return n_AddCharSet(pco_Copy);
}

// False means either an invalid automaton or exhausted memory; only the second sets error 8 here.
bool CT_UncompiledFSA::b_IsValid() const
{
  try
  {
    return b_CheckValid();
  }
  catch (const std::bad_alloc&)
  {
    sv_OutOfMemory();
    return false;
  }
}

bool CT_UncompiledFSA::b_CheckValid() const
{
  // The records of one state as (label, target, output), sorted to find
  // twins: a state may hold 65535 records of a negated set.
  std::vector<std::array<uint32_t, 3>> aan_Records;
  for (unsigned n_State = 1; n_State <= m_apco_States.n_GetCount(); ++n_State)
  {
    CT_FSAState* pco_State = pco_GetState(n_State);
    if (!pco_State)
      continue;
    unsigned n_Epsilon = 0;
    aan_Records.clear();
    for (unsigned n = 1; n <= pco_State->n_NumberOfTransitions(); ++n)
    {
      const CT_FSATransition o = pco_State->o_GetTransition(n);
      if (!vb_StateExists(o.n_GetTargetState()))
        return false;
      if (o.n_GetLabel() >= es_CharSetBase && !pcco_GetCharSet(o.n_GetLabel() - es_CharSetBase))
        return false;
      n_Epsilon += o.n_GetLabel() == es_Epsilon;
      aan_Records.push_back({o.n_GetLabel(), o.n_GetTargetState(), o.n_GetOutput()});
    }
    std::sort(aan_Records.begin(), aan_Records.end());
    if (std::adjacent_find(aan_Records.begin(), aan_Records.end()) != aan_Records.end())
      return false;
    // The state keeps its own count of epsilon records, and v_Recompute relies on it, so it must
    // agree with the records themselves.
    if (n_Epsilon != pco_State->n_NumberOfEpsTransitions())
      return false;
    if (pco_State->b_GetProperty(CT_FSAState::ep_CountingStart))
    {
      // The property alone does not prove the class, so a failed cast counts as invalid. If state
      // 4 names 7 as its end, state 7 must be a counting end that names 4.
      const auto* pcco_Start = dynamic_cast<const CT_FSACountingStartState*>(pco_State);
      const auto* pcco_End =
        pcco_Start ? dynamic_cast<const CT_FSACountingEndState*>(pco_GetState(pcco_Start->n_GetEndState())) : nullptr;
      if (!pcco_End || pcco_End->n_GetStartState() != n_State)
        return false;
    }
    // Needed besides the check from the start side: if 4 and 7 name each other and a further end
    // state 9 also names 4, only this test finds the mismatch.
    if (pco_State->b_GetProperty(CT_FSAState::ep_CountingEnd))
    {
      const auto* pcco_End = dynamic_cast<const CT_FSACountingEndState*>(pco_State);
      const auto* pcco_Start =
        pcco_End ? dynamic_cast<const CT_FSACountingStartState*>(pco_GetState(pcco_End->n_GetStartState())) : nullptr;
      if (!pcco_Start || pcco_Start->n_GetEndState() != n_State)
        return false;
    }
  }
  return true;
}

const CT_UncompiledCharSet* CT_UncompiledFSA::pcco_GetCharSet(unsigned n_Set) const
{
  return m_apco_CharSets.o_GetAt(n_Set);
}

// Without character sets nothing is done and the result is true. Otherwise the work runs under a
// budget, and b_Finish has to agree even after a complete expansion.
bool CT_UncompiledFSA::b_DeleteCharSetLabels(const CT_FSABudget::st_Limits* pcso_Limits)
{
  if (m_apco_CharSets.n_GetCount() == 0)
    return true;
  CT_FSABudget o_Budget(CT_FSABudget::es_SetExpansion, pcso_Limits);
  try
  {
    if (b_ExpandCharSetLabels(&o_Budget) && o_Budget.b_Finish())
      return true;
  }
  catch (const std::bad_alloc&)
  {
    o_Budget.b_Fail();
  }
  // A stop midway can leave states whose set labels are gone but whose characters were not all
  // added, so the whole automaton is emptied. After false, no state number is valid any more.
  v_Set();
  return false;
}

bool CT_UncompiledFSA::b_ExpandCharSetLabels(CT_FSABudget* pco_Budget)
{
  const unsigned n_Sets = m_apco_CharSets.n_GetCount();
  // A case-independent automaton takes the members as a case-independent
  // run tests them: the complement of a negated set must leave out both
  // cases of its letters, since every later case expansion (the subset
  // construction) adds the other case of each member.
  const int b_CaseIndependent = vb_GetCaseIndependent() ? 1 : 0;
  std::vector<CT_UString> ao_Members(n_Sets + 1);
  for (unsigned n = 1; n <= n_Sets; ++n)
    m_apco_CharSets.o_GetAt(n)->v_GetMembers(&ao_Members[n], b_CaseIndependent);
  // The records the expansion makes at most, known before it begins.
  uint64_t n_Records = 0;
  for (unsigned n_State = 1; n_State <= vn_NumberOfStates(); ++n_State)
    if (const CT_FSAState* pcco_State = pco_GetState(n_State))
      for (unsigned n = 1; n <= pcco_State->n_NumberOfTransitions(); ++n)
      {
        const uint32_t n_Label = pcco_State->o_GetTransition(n).n_GetLabel();
        // A state with two plain records and a set of 26 members counts 28. This is an upper
        // bound, because equal records are dropped later.
        n_Records += n_Label > es_CharSetBase && n_Label - es_CharSetBase <= n_Sets
                       ? ao_Members[n_Label - es_CharSetBase].vn_GetLength()
                       : 1;
      }
  // Asked before any record is touched. Each record is charged as 12 bytes, the size of a
  // CT_FSATransition.
  if (!pco_Budget->b_SetSize(vn_NumberOfStates(), n_Records) || !pco_Budget->b_Charge(12 * n_Records, n_Records))
    return false;

  // A negated set stands for up to 65536 records, so equal records are
  // found through a hash of the state's records rather than by a scan.
  using CT_Key = std::array<uint32_t, 3>;
  struct st_KeyHash
  {
    size_t operator()(const CT_Key& a) const
    {
      return std::hash<uint64_t>()(((uint64_t{a[0]} << 32) | a[1]) * 0x9E3779B97F4A7C15ull + a[2]);
    }
  };
  for (unsigned n_State = vn_NumberOfStates(); n_State >= 1; --n_State)
  {
    CT_FSAState* pco_State = pco_GetState(n_State);
    if (!pco_State)
      continue;
    std::vector<CT_FSATransition> ao_Sets;
    // All set records leave the state before any character is added, so the new records are not
    // scanned. Walking from the back collects them in reverse, and the reverse iteration below
    // restores their order.
    for (unsigned n = pco_State->n_NumberOfTransitions(); n >= 1; --n)
      if (pco_State->o_GetTransition(n).n_GetLabel() > es_CharSetBase)
      {
        ao_Sets.push_back(pco_State->o_GetTransition(n));
        pco_State->v_DeleteTransition(n);
      }
    if (ao_Sets.empty())
      continue;
    // Starts with the records that stay. If the state has 'a' to state 3 and a set of 'a' and 'b'
    // also leads to 3 with the same output, only 'b' is added; b_CheckValid would reject a second
    // 'a'.
    std::unordered_set<CT_Key, st_KeyHash> ao_Held;
    for (unsigned n = 1; n <= pco_State->n_NumberOfTransitions(); ++n)
    {
      const CT_FSATransition o = pco_State->o_GetTransition(n);
      ao_Held.insert(CT_Key{o.n_GetLabel(), o.n_GetTargetState(), o.n_GetOutput()});
    }
    for (auto it = ao_Sets.rbegin(); it != ao_Sets.rend(); ++it)
    {
      const unsigned n_Set = it->n_GetLabel() - es_CharSetBase;
      // A label that names no held set has been removed by now and adds nothing.
      if (n_Set > n_Sets)
        continue;
      for (char16_t u : ao_Members[n_Set].o_GetText())
        if (ao_Held.insert(CT_Key{u, it->n_GetTargetState(), it->n_GetOutput()}).second)
          pco_State->v_AppendTransition(CT_FSATransition(u, it->n_GetTargetState(), it->n_GetOutput()));
    }
  }
  // The sets can go only now, when no transition names them any longer.
  v_DeleteCharSets();
  m_b_Changed = true;
  return true;
}

// Works out the reachable states of the whole automaton on each call. To ask about many states,
// call v_InitialReachableStates once and test its bits.
bool CT_UncompiledFSA::b_StateReachable(unsigned n_State) const
{
  if (!vb_StateExists(n_State))
    return false;
  CT_BitSet o_States;
  v_InitialReachableStates(&o_States);
  return o_States.b_TestBit(n_State - 1);
}

bool CT_UncompiledFSA::b_StateProductive(unsigned n_State) const
{
  if (!vb_StateExists(n_State))
    return false;
  CT_BitSet o_States;
  v_ProductiveStates(&o_States);
  return o_States.b_TestBit(n_State - 1);
}

void CT_UncompiledFSA::v_InitialReachableStates(CT_BitSet* pco_States) const
{
  vv_GetInitialStates(pco_States);
  CT_BitSet o_Work(pco_States->n_GetSize());
  vv_Closure(pco_States, &o_Work, 0, 1, 0);
}

// By reverse reachability from the final states: a state is productive
// exactly when some path leads from it to a final state.
void CT_UncompiledFSA::v_ProductiveStates(CT_BitSet* pco_States) const
{
  const unsigned n_States = vn_NumberOfStates();
  pco_States->v_SetSize(n_States);
  // Indexed by target, so that the search can follow transitions backwards; index 0 stays unused.
  std::vector<std::vector<unsigned>> aan_Sources(n_States + 1);
  std::vector<unsigned> an_Pending;
  for (unsigned n = 1; n <= n_States; ++n)
  {
    const CT_FSAState* pcco_State = pco_GetState(n);
    if (!pcco_State)
      continue;
    for (unsigned n_Record = 1; n_Record <= pcco_State->n_NumberOfTransitions(); ++n_Record)
    {
      const unsigned n_Target = pcco_State->o_GetTransition(n_Record).n_GetTargetState();
      if (n_Target >= 1 && n_Target <= n_States)
        aan_Sources[n_Target].push_back(n);
    }
    if (pcco_State->b_GetProperty(CT_FSAState::ep_Final))
    {
      pco_States->v_SetBit(n - 1);
      an_Pending.push_back(n);
    }
  }
  // Each state is marked before it is pushed and so enters the list once, which also ends the
  // search on cycles. With 1 to 2, 2 to 3, 2 to 4 and only 3 final, it takes 3, 2 and 1, and 4
  // stays unmarked.
  while (!an_Pending.empty())
  {
    const unsigned n_State = an_Pending.back();
    an_Pending.pop_back();
    for (unsigned n_Source : aan_Sources[n_State])
      if (!pco_States->b_TestBit(n_Source - 1))
      {
        pco_States->v_SetBit(n_Source - 1);
        an_Pending.push_back(n_Source);
      }
  }
}

// Writes the flag directly. While a change is pending, the next v_Recompute overwrites everything
// except ep_CaseIndependent and ep_CaseExpanded, so another property such as ep_Minimal lasts only
// if set after the flags were brought up to date, and then until the next edit.
void CT_UncompiledFSA::vv_SetProperty(et_Property eo_Property, int b_Set)
{
  m_n_Flags = b_Set ? (m_n_Flags | eo_Property) : (m_n_Flags & ~uint32_t{eo_Property});
}

// A result of 0 does not tell a final state with value 0 from a state that is not final or does
// not exist.
uint32_t CT_UncompiledFSA::vn_GetFinalStateUserValue(unsigned n_State) const
{
  const CT_FSAState* pcco_State = pco_GetState(n_State);
  return pcco_State && pcco_State->b_GetProperty(CT_FSAState::ep_Final) ? pcco_State->n_GetUserValue() : 0;
}

// State 0 asks for the sum over the whole automaton; the inner calls pass numbers from 1 and so do
// not recurse further.
unsigned CT_UncompiledFSA::vn_NumberOfTransitions(unsigned n_State) const
{
  if (n_State != 0)
  {
    const CT_FSAState* pcco_State = pco_GetState(n_State);
    return pcco_State ? pcco_State->n_NumberOfTransitions() : 0;
  }
  unsigned n_Sum = 0;
  for (unsigned n = 1; n <= vn_NumberOfStates(); ++n)
    n_Sum += vn_NumberOfTransitions(n);
  return n_Sum;
}

unsigned CT_UncompiledFSA::vn_NumberOfEpsTransitions(unsigned n_State) const
{
  if (n_State != 0)
  {
    const CT_FSAState* pcco_State = pco_GetState(n_State);
    return pcco_State ? pcco_State->n_NumberOfEpsTransitions() : 0;
  }
  unsigned n_Sum = 0;
  for (unsigned n = 1; n <= vn_NumberOfStates(); ++n)
    n_Sum += vn_NumberOfEpsTransitions(n);
  return n_Sum;
}

// Although const, this writes the flags and the changed mark, so queries on a changed automaton
// are not mere reads.
void CT_UncompiledFSA::v_Recompute() const
{
  if (!m_b_Changed)
    return;
  bool b_Deterministic = true;
  bool b_OnInput = true;
  bool b_Eps = false;
  for (unsigned n = 1; n <= vn_NumberOfStates(); ++n)
  {
    CT_FSAState* pco_State = pco_GetState(n);
    if (!pco_State)
      continue;
    if (b_Deterministic)
      b_Deterministic = pco_State->b_IsDeterministic();
    if (b_OnInput)
      b_OnInput = pco_State->b_IsDeterministicOnInput();
    b_Eps = b_Eps || pco_State->n_NumberOfEpsTransitions() != 0;
  }
  // Only the two case flags survive, as they cannot be derived from the records here. ep_Minimal
  // is dropped, since an edit may have ended minimality.
  uint32_t n_Flags = m_n_Flags & (ep_CaseIndependent | ep_CaseExpanded);
  n_Flags |= b_Deterministic ? uint32_t{ep_Deterministic} : 0u;
  n_Flags |= b_OnInput ? uint32_t{ep_DeterministicOnInput} : 0u;
  n_Flags |= b_Eps ? uint32_t{ep_EpsTransitions} : 0u;
  // The changed mark is still set at this point, so sb_IsCyclic must not ask this automaton for a
  // property that goes through v_Recompute; that would recurse without end.
  n_Flags |= CT_FSAOps::sb_IsCyclic(this) ? uint32_t{ep_Cyclic} : 0u;
  m_n_Flags = n_Flags;
  m_b_Changed = false;
}

bool CT_UncompiledFSA::vb_HasEpsTransitions() const
{
  v_Recompute();
  return vb_HasProperty(ep_EpsTransitions);
}

bool CT_UncompiledFSA::vb_IsDeterministic() const
{
  v_Recompute();
  return vb_HasProperty(ep_Deterministic);
}

bool CT_UncompiledFSA::vb_IsDeterministicOnInput() const
{
  v_Recompute();
  return vb_HasProperty(ep_DeterministicOnInput);
}

bool CT_UncompiledFSA::vb_IsCyclic() const
{
  v_Recompute();
  return vb_HasProperty(ep_Cyclic);
}

// Minimality is not worked out here: the flag is there only if vv_SetProperty set it and no edit
// followed. False therefore means not known to be minimal.
bool CT_UncompiledFSA::vb_IsMinimal() const
{
  v_Recompute();
  return vb_HasProperty(ep_Minimal);
}

// The grade is the largest among the states, and 0 without states.
unsigned CT_UncompiledFSA::vn_DeterminismGrade() const
{
  unsigned n_Grade = 0;
  for (unsigned n = 1; n <= vn_NumberOfStates(); ++n)
    if (CT_FSAState* pco_State = pco_GetState(n))
    {
      const unsigned n_State = pco_State->n_DeterminismGrade();
      n_Grade = n_State > n_Grade ? n_State : n_Grade;
    }
  return n_Grade;
}

bool CT_UncompiledFSA::vb_HasStateProperty(unsigned n_State, CT_FSAState::et_Property eo_Property) const
{
  const CT_FSAState* pcco_State = pco_GetState(n_State);
  return pcco_State && pcco_State->b_GetProperty(eo_Property);
}

// Null for a gap, for which vn_GetNrStateTransitions gives 0, so a loop over all state numbers can
// pass over gaps.
const void* CT_UncompiledFSA::vpcv_GetStateTransitions(unsigned n_State) const
{
  const CT_FSAState* pcco_State = pco_GetState(n_State);
  return pcco_State ? pcco_State->qcco_GetTransitions() : nullptr;
}

unsigned CT_UncompiledFSA::vn_GetNrStateTransitions(unsigned n_State) const
{
  const CT_FSAState* pcco_State = pco_GetState(n_State);
  return pcco_State ? pcco_State->n_NumberOfTransitions() : 0;
}

// n_Set is the set's number without es_CharSetBase; an unknown set has no members.
bool CT_UncompiledFSA::vb_SetContains(unsigned n_Set, char16_t u, int b_CaseIndependent) const
{
  const CT_UncompiledCharSet* pcco_Set = pcco_GetCharSet(n_Set);
  return pcco_Set && pcco_Set->vb_IsMember(u, b_CaseIndependent);
}
