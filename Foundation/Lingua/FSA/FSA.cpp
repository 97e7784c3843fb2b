/*
 * Runs an automaton over sets of states, in which bit n - 1 stands for state n, using only the
 * virtual queries that each form of automaton supplies. One input unit is handled by
 * n_ReachableStates: it closes the set over epsilon records, lets v_MakeTransition replace the
 * sources by their targets, and closes the result again. n_Jump is the short way for a single
 * state and follows one record. The caller lends the work set, whose content is overwritten.
 * Target 0 stands for no state throughout.
 */
#include "Foundation/Lingua/FSA/FSA.h"

#include "Foundation/Lingua/FSA/FSAAnchors.h"
#include "Platform/Basis/Text/CharMappings.h"

#include <vector>

CT_FSA::~CT_FSA() = default;

CT_FSAAnchors::~CT_FSAAnchors() = default;

// Word and line anchors are tested alike: a begin anchor holds when the previous unit is 0, an end
// anchor when the next one is 0. Any other label never holds.
bool CT_FSAAnchors::vb_AtAnchor(uint32_t n_Label) const
{
  switch (n_Label)
  {
  case CT_FSA::es_BeginOfWord:
  case CT_FSA::es_BeginOfLine:
    return m_u_Previous == 0;
  case CT_FSA::es_EndOfWord:
  case CT_FSA::es_EndOfLine:
    return m_u_Next == 0;
  default:
    return false;
  }
}

// ---- State queries built on the property test

// The initial and final queries differ only in the property: one helper each
// for a set, for all states, and for the count. A set or all states ask the
// single-state query, which a form may answer in its own way.
bool CT_FSA::b_StateIs(unsigned n_State, CT_FSAState::et_Property eo_Property) const
{
  // Any property other than ep_Initial is answered as the final query, so callers may pass only
  // ep_Initial or ep_Final.
  return eo_Property == CT_FSAState::ep_Initial ? vb_IsInitialState(n_State) : vb_IsFinalState(n_State);
}

bool CT_FSA::b_AnyStateIs(const CT_BitSet* pcco_States, CT_FSAState::et_Property eo_Property) const
{
  CT_BitSetIterator o_It(pcco_States);
  for (unsigned n = o_It.n_Next(); n != CT_BitSetIterator::sn_End; n = o_It.n_Next())
    if (b_StateIs(n + 1, eo_Property))
      return true;
  return false;
}

void CT_FSA::v_StatesThatAre(CT_BitSet* pco_States, CT_FSAState::et_Property eo_Property) const
{
  const unsigned n_States = vn_NumberOfStates();
  if (pco_States->n_GetSize() == n_States)
    pco_States->v_Clear();
  else
    pco_States->v_SetSize(n_States);
  // States count from 1 and bits from 0, so state 1 is reported in bit 0.
  for (unsigned n = 1; n <= n_States; ++n)
    if (b_StateIs(n, eo_Property))
      pco_States->v_SetBit(n - 1);
}

// Asks the property test directly, not the single-state queries, so a form that overrides those
// does not change this count.
unsigned CT_FSA::n_CountStatesWith(CT_FSAState::et_Property eo_Property) const
{
  unsigned n_Count = 0;
  for (unsigned n = 1; n <= vn_NumberOfStates(); ++n)
    n_Count += vb_HasStateProperty(n, eo_Property) ? 1 : 0;
  return n_Count;
}

bool CT_FSA::vb_IsInitialState(const CT_BitSet* pcco_States) const
{
  return b_AnyStateIs(pcco_States, CT_FSAState::ep_Initial);
}

bool CT_FSA::vb_IsInitialState(unsigned n_State) const
{
  return vb_HasStateProperty(n_State, CT_FSAState::ep_Initial);
}

void CT_FSA::vv_GetInitialStates(CT_BitSet* pco_States) const
{
  v_StatesThatAre(pco_States, CT_FSAState::ep_Initial);
}

bool CT_FSA::vb_IsFinalState(const CT_BitSet* pcco_States) const
{
  return b_AnyStateIs(pcco_States, CT_FSAState::ep_Final);
}

bool CT_FSA::vb_IsFinalState(unsigned n_State) const
{
  return vb_HasStateProperty(n_State, CT_FSAState::ep_Final);
}

void CT_FSA::vv_GetFinalStates(CT_BitSet* pco_States) const
{
  v_StatesThatAre(pco_States, CT_FSAState::ep_Final);
}

unsigned CT_FSA::vn_NumberOfStartStates() const
{
  return n_CountStatesWith(CT_FSAState::ep_Initial);
}

unsigned CT_FSA::vn_NumberOfFinalStates() const
{
  return n_CountStatesWith(CT_FSAState::ep_Final);
}

// ---- Run-time steps

// A work list replaces the rescan of the work set from bit 0 after every
// state: each reached state is expanded once, and the result is the same set.
void CT_FSA::vv_Closure(CT_BitSet* pco_States, CT_BitSet* pco_Work, int b_EpsOnly, int b_Keep, int b_Anchors) const
{
  if (pco_States->b_IsEmpty())
    return;
  // The start states must be copied before the set is cleared below, since without b_Keep a start
  // state stays in the result only if some record leads back to it.
  pco_Work->v_Set(pco_States);
  CT_BitSet o_Visited(pco_States->n_GetSize());
  std::vector<unsigned> an_Pending;
  CT_BitSetIterator o_It(pco_Work);
  // The list is filled completely before the main loop starts to clear bits of the work set. From
  // then on a work bit means that the state is waiting in the list.
  for (unsigned n = o_It.n_Next(); n != CT_BitSetIterator::sn_End; n = o_It.n_Next())
    an_Pending.push_back(n + 1);
  if (!b_Keep)
    pco_States->v_Clear();

  while (!an_Pending.empty())
  {
    const unsigned n_State = an_Pending.back();
    an_Pending.pop_back();
    pco_Work->v_ClearBit(n_State - 1);
    o_Visited.v_SetBit(n_State - 1);
    const void* pcv_Records = vpcv_GetStateTransitions(n_State);
    for (unsigned n = vn_GetNrStateTransitions(n_State); n-- > 0;)
    {
      const CT_FSATransition o = CT_FSATransition::so_Read(pcv_Records, n);
      const uint32_t n_Label = o.n_GetLabel();
      // With b_EpsOnly only epsilon records pass, and anchors too if b_Anchors is set; whether the
      // anchor holds at this position is not asked. Without b_EpsOnly every label is followed,
      // which gives plain reachability.
      if (b_EpsOnly && n_Label != es_Epsilon && !(b_Anchors && sb_IsAnchor(n_Label)))
        continue;
      const unsigned n_Target = o.n_GetTargetState();
      if (n_Target == 0 || n_Target > pco_States->n_GetSize())
        continue;
      // The bit is set before the tests below, so a start state on a cycle is put back even though
      // it was already expanded.
      pco_States->v_SetBit(n_Target - 1);
      if (o_Visited.b_TestBit(n_Target - 1) || pco_Work->b_TestBit(n_Target - 1))
        continue;
      // Counting states end an epsilon walk: with epsilon records 1 to 2 and 2 to 3, where 2 is a
      // counting state, the closure of 1 gains 2 but not 3.
      if (b_EpsOnly && (vb_HasStateProperty(n_Target, CT_FSAState::ep_CountingStart) ||
                        vb_HasStateProperty(n_Target, CT_FSAState::ep_CountingEnd)))
        continue;
      pco_Work->v_SetBit(n_Target - 1);
      an_Pending.push_back(n_Target);
    }
  }
}

// An identity output repeats the input unit, an ordinary unit stands for itself, and every other
// special code gives 0.
uint32_t CT_FSA::sn_OutputUnit(uint32_t n_Output, char16_t u)
{
  if (n_Output == es_Identity)
    return u;
  return n_Output < es_None ? n_Output : 0;
}

bool CT_FSA::b_SymbolContains(uint32_t n_Label, char16_t u, int b_CaseIndependent) const
{
  if (n_Label == es_Any)
    return true;
  // Only the input is folded, in both directions, so label 'a' accepts 'A' and label 'A' accepts
  // 'a'.
  if (n_Label < es_None)
    return n_Label == u || (b_CaseIndependent &&
                            (n_Label == CT_CharMappings::su_ToLower(u) || n_Label == CT_CharMappings::su_ToUpper(u)));
  // The distance from es_CharSetBase is the index of the set.
  if (sb_IsCharSetLabel(n_Label))
    return vb_SetContains(n_Label - es_CharSetBase, u, b_CaseIndependent);
  return false;
}

// Replaces the set by the targets of all matching records; a source remains only if it is also a
// target. Epsilon records are not followed here, so the caller closes the set before and after.
void CT_FSA::v_MakeTransition(CT_BitSet* pco_States, CT_BitSet* pco_Work, char16_t u, int b_CaseIndependent,
                              CT_Outputs* pco_Outputs, const CT_FSAAnchors* pcco_Anchors) const
{
  if (pco_Outputs)
    pco_Outputs->v_RemoveAll();
  if (pco_States->b_IsEmpty())
    return;
  // The sources move to the work set because the loop writes targets into pco_States while it is
  // still reading sources.
  pco_Work->v_Set(pco_States);
  pco_States->v_Clear();
  CT_BitSetIterator o_It(pco_Work);
  for (unsigned n_Bit = o_It.n_Next(); n_Bit != CT_BitSetIterator::sn_End; n_Bit = o_It.n_Next())
  {
    const unsigned n_State = n_Bit + 1;
    const void* pcv_Records = vpcv_GetStateTransitions(n_State);
    for (unsigned n = vn_GetNrStateTransitions(n_State); n-- > 0;)
    {
      const CT_FSATransition o = CT_FSATransition::so_Read(pcv_Records, n);
      const uint32_t n_Label = o.n_GetLabel();
      // Drops epsilon, anchor and never-matching labels before the costlier symbol test.
      if (n_Label >= es_None && n_Label != es_Any && !sb_IsCharSetLabel(n_Label))
        continue;
      if (!b_SymbolContains(n_Label, u, b_CaseIndependent))
        continue;
      const unsigned n_Target = o.n_GetTargetState();
      if (n_Target == 0 || n_Target > pco_States->n_GetSize())
        continue;
      if (pco_Outputs)
        pco_Outputs->v_Insert(st_Output{n_State, sn_OutputUnit(o.n_GetOutput(), u), n_Target});
      pco_States->v_SetBit(n_Target - 1);
      // End anchors are tried right after the unit is consumed, from the target just reached. The
      // kind only selects the group of end anchors, so es_EndOfLine covers es_EndOfWord as well.
      v_AnchorClosure(es_EndOfLine, n_Target, pco_States, pcco_Anchors, pco_Outputs);
    }
  }
}

unsigned CT_FSA::n_ReachableStates(CT_BitSet* pco_States, CT_BitSet* pco_Work, char16_t u, int b_CaseIndependent,
                                   int b_Closure, CT_Outputs* pco_Outputs, const CT_FSAAnchors* pcco_Anchors) const
{
  if (pco_States->b_IsEmpty())
    return 0;
  // Without epsilon records both closures would change nothing, so they are skipped.
  const bool b_Close = b_Closure && vb_HasEpsTransitions();
  // With epsilon records 1 to 2 and 3 to 4 and a record on 'a' from 2 to 3, the set {1} grows to
  // {1, 2}, steps to {3} and closes to {3, 4}, so the result is 2. The closures keep their start
  // states, ignore anchors and report no outputs.
  if (b_Close)
    vv_Closure(pco_States, pco_Work, 1, 1, 0);
  v_MakeTransition(pco_States, pco_Work, u, b_CaseIndependent, pco_Outputs, pcco_Anchors);
  if (b_Close)
    vv_Closure(pco_States, pco_Work, 1, 1, 0);
  return pco_States->n_Count();
}

unsigned CT_FSA::n_ReachableStates(unsigned n_State, CT_BitSet* pco_States, CT_BitSet* pco_Work, char16_t u,
                                   int b_CaseIndependent, int b_Closure, CT_Outputs* pco_Outputs,
                                   const CT_FSAAnchors* pcco_Anchors) const
{
  const unsigned n_States = vn_NumberOfStates();
  pco_States->v_SetSize(n_States);
  pco_Work->v_SetSize(n_States);
  // A state number out of range sets no bit.
  if (n_State >= 1 && n_State <= n_States)
    pco_States->v_SetBit(n_State - 1);
  return n_ReachableStates(pco_States, pco_Work, u, b_CaseIndependent, b_Closure, pco_Outputs, pcco_Anchors);
}

// Follows a single record by exact match, without epsilon records, anchors or case folding.
// Records are scanned from the last to the first, so if several match, the one with the highest
// index decides. The result 0 means that there is no next state.
unsigned CT_FSA::n_Jump(unsigned n_State, char16_t u, CT_Outputs* pco_Outputs, const CT_FSAAnchors*) const
{
  if (!vb_StateExists(n_State) || vn_GetNrStateTransitions(n_State) == 0)
    return 0;
  if (pco_Outputs)
    pco_Outputs->v_RemoveAll();
  const void* pcv_Records = vpcv_GetStateTransitions(n_State);
  for (unsigned n = vn_GetNrStateTransitions(n_State); n-- > 0;)
  {
    const CT_FSATransition o = CT_FSATransition::so_Read(pcv_Records, n);
    const uint32_t n_Label = o.n_GetLabel();
    const bool b_Match = n_Label == es_Any || n_Label == u ||
                         (sb_IsCharSetLabel(n_Label) && vb_SetContains(n_Label - es_CharSetBase, u, 0));
    if (!b_Match)
      continue;
    if (pco_Outputs)
      pco_Outputs->v_Insert(st_Output{n_State, sn_OutputUnit(o.n_GetOutput(), u), o.n_GetTargetState()});
    return o.n_GetTargetState();
  }
  return 0;
}

// Takes one step over the anchors of n_State that belong to the group of n_Kind and hold at this
// position. The states reached are added to the set but not expanded, so a chain of two anchors is
// not followed to its end.
void CT_FSA::v_AnchorClosure(uint32_t n_Kind, unsigned n_State, CT_BitSet* pco_States,
                             const CT_FSAAnchors* pcco_Anchors, CT_Outputs* pco_Outputs) const
{
  // Without anchor context no anchor can be tested, so none is followed.
  if (!pcco_Anchors)
    return;
  const bool b_EndGroup = n_Kind == es_EndOfWord || n_Kind == es_EndOfLine;
  const void* pcv_Records = vpcv_GetStateTransitions(n_State);
  for (unsigned n = vn_GetNrStateTransitions(n_State); n-- > 0;)
  {
    const CT_FSATransition o = CT_FSATransition::so_Read(pcv_Records, n);
    const uint32_t n_Label = o.n_GetLabel();
    if (!sb_IsAnchor(n_Label))
      continue;
    const bool b_EndLabel = n_Label == es_EndOfWord || n_Label == es_EndOfLine;
    // The group must agree before the position is asked: an end step leaves begin anchors alone
    // even where they would hold.
    if (b_EndLabel != b_EndGroup || !pcco_Anchors->vb_AtAnchor(n_Label))
      continue;
    const unsigned n_Target = o.n_GetTargetState();
    if (n_Target == 0 || n_Target > pco_States->n_GetSize())
      continue;
    pco_States->v_SetBit(n_Target - 1);
    // An anchor consumes no unit, so its step is recorded with output 0.
    if (pco_Outputs)
      pco_Outputs->v_Insert(st_Output{n_State, 0, n_Target});
  }
}
