/*
 * Rewrites uncompiled automata in place and answers questions about automata: epsilon records are
 * removed, two automata are joined, the characters a match can begin with are collected, cycles
 * are found and one output text is built. Union and concatenation both copy the second automaton
 * in with sv_Merge and then set the marks or linking records themselves. Elimination ends by
 * deleting states that serve no path and letting sv_Renumber close the gaps. Output generation
 * asks sb_IsCyclic first and picks its search by the answer. States and records count from 1, bits
 * and so_Read from 0.
 */
#include "Foundation/Lingua/FSA/FSAOps.h"

#include "Foundation/Lingua/FSA/EpsClosuresInt.h"

#include <algorithm>
#include <array>
#include <new>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
bool sb_IsCounting(const CT_FSAState* pcco_State)
{
  return pcco_State->b_GetProperty(CT_FSAState::ep_CountingStart) ||
         pcco_State->b_GetProperty(CT_FSAState::ep_CountingEnd);
}
}  // namespace

// ---- Epsilon elimination

// Initial states pass their marks on to their epsilon closures, and every
// record s -x-> t gains the twins s -x-> u for u in E(t). Final marks are
// not passed on: a final s does not make E(s) final, since that would accept
// words that reach E(s) without passing through s.
bool CT_FSAOps::sb_EliminateEpsTransitions(CT_UncompiledFSA* pco_Fsa, const CT_FSABudget::st_Limits* pcso_Limits)
{
  if (!pco_Fsa)
    return true;
  CT_FSABudget o_Budget(CT_FSABudget::es_EpsElimination, pcso_Limits);
  bool b_OutOfMemory = false;
  try
  {
    // The question allocates too (the automaton's properties are computed
    // on demand).
    if (!pco_Fsa->vb_HasEpsTransitions() || (sb_Eliminate(pco_Fsa, &o_Budget) && o_Budget.b_Finish()))
      return true;
  }
  catch (const std::bad_alloc&)
  {
    b_OutOfMemory = true;
  }
  // Half-eliminated is a different language: nothing of it is kept, and
  // what it held is given back before the failure is reported.
  pco_Fsa->v_Set();
  // Only the memory case is reported here, after v_Set has emptied the automaton; a refusal by the
  // budget just returns false.
  if (b_OutOfMemory)
    o_Budget.b_Fail();
  return false;
}

bool CT_FSAOps::sb_Eliminate(CT_UncompiledFSA* pco_Fsa, CT_FSABudget* pco_Budget)
{
  const unsigned n_States = pco_Fsa->vn_NumberOfStates();
  // The closures are computed once, before any edit, because the loops below delete the very
  // epsilon records they are derived from.
  CT_EpsClosures o_Closures;
  if (!o_Closures.b_Compute(pco_Fsa, pco_Budget))
    return false;
  for (unsigned n = 1; n <= n_States; ++n)
  {
    const CT_FSAState* pcco_State = pco_Fsa->pco_GetState(n);
    if (pcco_State && !sb_IsCounting(pcco_State) && pcco_State->b_GetProperty(CT_FSAState::ep_Initial))
      for (unsigned n_Member : o_Closures.an_Get(n))
        pco_Fsa->v_MakeInitial(n_Member, 1);
  }

  // Running total of records, kept in step with each addition and deletion so that b_SetSize can
  // judge the automaton's size without a recount.
  uint64_t n_Records = pco_Fsa->vn_NumberOfTransitions(0);
  // The state's records, to refuse duplicate twins without a scan.
  using CT_Key = std::array<uint32_t, 3>;
  struct st_KeyHash
  {
    size_t operator()(const CT_Key& a) const
    {
      // Label and target fill the two halves of the 64 bits and the output is added after the
      // multiplication. A collision costs time only, since the set still compares whole keys.
      return std::hash<uint64_t>()(((uint64_t{a[0]} << 32) | a[1]) * 0x9E3779B97F4A7C15ull + a[2]);
    }
  };
  std::unordered_set<CT_Key, st_KeyHash> ao_Held;
  for (unsigned n = 1; n <= n_States; ++n)
  {
    CT_FSAState* pco_State = pco_Fsa->pco_GetState(n);
    if (!pco_State)
      continue;
    // A counting start keeps its records and gains no twins. When its end state lies in its own
    // closure, the counted part can be passed without reading a character; the epsilon records
    // inside that part are about to go, so a direct one to the end state preserves this. The
    // binary search needs the closure in ascending order.
    if (pco_State->b_GetProperty(CT_FSAState::ep_CountingStart))
    {
      const unsigned n_End = static_cast<CT_FSACountingStartState*>(pco_State)->n_GetEndState();
      const std::span<const unsigned> an_Closure = o_Closures.an_Get(n);
      if (n_End >= 1 && std::binary_search(an_Closure.begin(), an_Closure.end(), n_End) &&
          pco_State->b_AddTransition(CT_FSA::es_Epsilon, n_End, CT_FSA::es_Identity))
        ++n_Records;
      continue;
    }
    if (pco_State->b_GetProperty(CT_FSAState::ep_CountingEnd))
      continue;
    ao_Held.clear();
    for (unsigned n_Record = 1; n_Record <= pco_State->n_NumberOfTransitions(); ++n_Record)
    {
      const CT_FSATransition o = pco_State->o_GetTransition(n_Record);
      ao_Held.insert(CT_Key{o.n_GetLabel(), o.n_GetTargetState(), o.n_GetOutput()});
    }
    // Runs from the last record down, so that deleting a record or appending twins leaves the
    // positions still to be visited alone. Twins land above the cursor and are not expanded again,
    // which they need not be: their targets come from a full closure.
    for (unsigned n_Record = pco_State->n_NumberOfTransitions(); n_Record >= 1; --n_Record)
    {
      const CT_FSATransition o = pco_State->o_GetTransition(n_Record);
      if (o.n_GetLabel() == CT_FSA::es_Epsilon)
      {
        // The key stays in ao_Held, which does no harm: twins are never labelled epsilon, so none
        // can be mistaken for it.
        pco_State->v_DeleteTransition(n_Record);
        --n_Records;
        continue;
      }
      const unsigned n_Target = o.n_GetTargetState();
      // A target outside the table has no closure to look up; the record itself stays.
      if (n_Target < 1 || n_Target > n_States)
        continue;
      const std::span<const unsigned> an_Closure = o_Closures.an_Get(n_Target);
      if (!pco_Budget->b_Charge(0, an_Closure.size()))
        return false;
      // Example: for a record a -> 2 and a closure {2, 3}, a -> 2 is already held, so only a -> 3
      // is appended and n_Records grows by one.
      for (unsigned n_Member : an_Closure)
        if (ao_Held.insert(CT_Key{o.n_GetLabel(), n_Member, o.n_GetOutput()}).second)
        {
          if (!pco_Budget->b_SetSize(n_States, ++n_Records))
            return false;
          pco_State->v_AppendTransition(CT_FSATransition(o.n_GetLabel(), n_Member, o.n_GetOutput()));
        }
    }
  }

  // Only what is reachable from an initial state through productive states
  // is kept, dropped in one pass.
  CT_BitSet o_Productive;
  pco_Fsa->v_ProductiveStates(&o_Productive);
  // Bit n - 1 means state n has been reached. It is set when the state is pushed, not when it is
  // popped, so no state enters the work list twice and cycles end.
  CT_BitSet o_Keep(n_States);
  std::vector<unsigned> an_Pending;
  for (unsigned n = 1; n <= n_States; ++n)
    if (o_Productive.b_TestBit(n - 1) && pco_Fsa->vb_IsInitialState(n))
    {
      o_Keep.v_SetBit(n - 1);
      an_Pending.push_back(n);
    }
  while (!an_Pending.empty())
  {
    const CT_FSAState* pcco_State = pco_Fsa->pco_GetState(an_Pending.back());
    an_Pending.pop_back();
    for (unsigned n_Record = 1; n_Record <= pcco_State->n_NumberOfTransitions(); ++n_Record)
    {
      const unsigned n_Target = pcco_State->o_GetTransition(n_Record).n_GetTargetState();
      if (n_Target < 1 || n_Target > n_States || o_Keep.b_TestBit(n_Target - 1) ||
          !o_Productive.b_TestBit(n_Target - 1))
        continue;
      o_Keep.v_SetBit(n_Target - 1);
      an_Pending.push_back(n_Target);
    }
  }
  CT_BitSet o_Drop;
  // The complement covers every table position not reached, whether unproductive or merely cut off
  // from the initial states.
  o_Drop.v_Complement(&o_Keep);
  pco_Fsa->v_DeleteStates(&o_Drop);
  sv_Renumber(pco_Fsa);
  // Needed although sv_Renumber marks the change too: that method returns early when no state was
  // deleted, while records may still have been altered through the state objects.
  pco_Fsa->v_MarkChanged();
  return true;
}

// ---- Renumbering

void CT_FSAOps::sv_Renumber(CT_UncompiledFSA* pco_Fsa)
{
  // With no deleted state the numbers already run without gaps, so nothing is touched.
  if (!pco_Fsa || pco_Fsa->n_GetDeletedStates() == 0)
    return;
  CT_Array<CT_FSAState*>* pco_Table = pco_Fsa->pco_GetStateTable();
  const unsigned n_States = pco_Table->n_GetCount();
  std::vector<unsigned> an_New(n_States + 1, 0);
  unsigned n_Next = 0;
  // Numbers are given in ascending order and 0 stays for deleted states. Example: with state 2 of
  // 4 gone, 1, 3 and 4 become 1, 2 and 3.
  for (unsigned n = 1; n <= n_States; ++n)
    if (pco_Table->o_GetAt(n))
      an_New[n] = ++n_Next;
  const auto sn_Map = [&an_New, n_States](unsigned n) { return n >= 1 && n <= n_States ? an_New[n] : 0u; };
  for (unsigned n = 1; n <= n_States; ++n)
  {
    CT_FSAState* pco_State = pco_Table->o_GetAt(n);
    if (!pco_State)
      continue;
    // A record that led to a deleted state gets target 0; the record itself is kept.
    for (unsigned n_Record = 1; n_Record <= pco_State->n_NumberOfTransitions(); ++n_Record)
      pco_State->v_SetTransitionTarget(n_Record, sn_Map(pco_State->o_GetTransition(n_Record).n_GetTargetState()));
    if (pco_State->b_GetProperty(CT_FSAState::ep_CountingStart))
    {
      CT_FSACountingStartState* pco = static_cast<CT_FSACountingStartState*>(pco_State);
      pco->v_SetEndState(sn_Map(pco->n_GetEndState()));
    }
    else if (pco_State->b_GetProperty(CT_FSAState::ep_CountingEnd))
    {
      CT_FSACountingEndState* pco = static_cast<CT_FSACountingEndState*>(pco_State);
      pco->v_SetStartState(sn_Map(pco->n_GetStartState()));
    }
    // The old place is emptied before the new one is filled, since both are the same while no gap
    // has come yet. A new number is never above the old one and the walk ascends, so the place
    // written holds no state still to be moved.
    pco_Table->v_SetAt(n, nullptr);
    pco_Table->v_SetAt(an_New[n], pco_State);
  }
  pco_Fsa->v_MarkChanged();
}

// ---- Merge, union, concatenation

void CT_FSAOps::sv_Merge(CT_UncompiledFSA* pco_A, const CT_UncompiledFSA* pcco_B, CT_Array<unsigned>* pco_Map)
{
  // The map gives for each state of B the number of its copy in A, and 0 where there is none. It
  // starts as all zeros so that it can be indexed by any state number of B. The initial and final
  // marks of B are not carried over; the callers set them.
  pco_Map->v_RemoveAll();
  const unsigned n_States = pcco_B->vn_NumberOfStates();
  for (unsigned n = 0; n < n_States; ++n)
    pco_Map->v_Insert(0u);
  // A set's number in B means nothing in A, so each set is added to A and the label it gets there
  // is remembered under its B number. Entry 0 is unused.
  std::vector<uint32_t> an_SetLabels(pcco_B->n_NumberOfCharSets() + 1, 0);
  for (unsigned n = 1; n <= pcco_B->n_NumberOfCharSets(); ++n)
    an_SetLabels[n] = pco_A->n_AddCharSet(pcco_B->pcco_GetCharSet(n));

  // All states are copied before any link or record, because these may point forward to states
  // with higher numbers. The kind is chosen on creation, as the counting kinds are objects of
  // their own type.
  for (unsigned n = 1; n <= n_States; ++n)
  {
    const CT_FSAState* pcco_State = pcco_B->pco_GetState(n);
    if (!pcco_State)
      continue;
    unsigned n_Copy;
    if (pcco_State->b_GetProperty(CT_FSAState::ep_CountingStart))
    {
      n_Copy = pco_A->n_AddState(CT_FSAState::ep_CountingStart);
      const CT_FSACountingStartState* pcco = static_cast<const CT_FSACountingStartState*>(pcco_State);
      if (CT_FSACountingStartState* pco = static_cast<CT_FSACountingStartState*>(pco_A->pco_GetState(n_Copy)))
      {
        pco->v_SetMin(pcco->n_GetMin());
        pco->v_SetMax(pcco->n_GetMax());
      }
    }
    else if (pcco_State->b_GetProperty(CT_FSAState::ep_CountingEnd))
      n_Copy = pco_A->n_AddState(CT_FSAState::ep_CountingEnd);
    else
      n_Copy = pco_A->n_AddState();
    if (n_Copy == 0)
      return;
    pco_Map->v_SetAt(n, n_Copy);
  }

  const auto sn_Map = [pco_Map, n_States](unsigned n) { return n >= 1 && n <= n_States ? pco_Map->o_GetAt(n) : 0u; };
  // The start and end of a counted part name each other, so they can be linked only now that both
  // copies have numbers.
  for (unsigned n = 1; n <= n_States; ++n)
  {
    const CT_FSAState* pcco_State = pcco_B->pco_GetState(n);
    if (!pcco_State)
      continue;
    CT_FSAState* pco_Copy = pco_A->pco_GetState(sn_Map(n));
    if (pcco_State->b_GetProperty(CT_FSAState::ep_CountingStart))
    {
      const CT_FSACountingStartState* pcco = static_cast<const CT_FSACountingStartState*>(pcco_State);
      static_cast<CT_FSACountingStartState*>(pco_Copy)->v_SetEndState(sn_Map(pcco->n_GetEndState()));
    }
    else if (pcco_State->b_GetProperty(CT_FSAState::ep_CountingEnd))
    {
      const CT_FSACountingEndState* pcco = static_cast<const CT_FSACountingEndState*>(pcco_State);
      static_cast<CT_FSACountingEndState*>(pco_Copy)->v_SetStartState(sn_Map(pcco->n_GetStartState()));
    }
  }

  for (unsigned n = 1; n <= n_States; ++n)
  {
    const CT_FSAState* pcco_State = pcco_B->pco_GetState(n);
    if (!pcco_State)
      continue;
    for (unsigned n_Record = 1; n_Record <= pcco_State->n_NumberOfTransitions(); ++n_Record)
    {
      const CT_FSATransition o = pcco_State->o_GetTransition(n_Record);
      uint32_t n_Label = o.n_GetLabel();
      if (CT_FSA::sb_IsCharSetLabel(n_Label))
      {
        // The set's number in B is its label less es_CharSetBase; it picks the label the same set
        // has in A. A record whose set has no label in A is left out.
        const unsigned n_Set = n_Label - CT_FSA::es_CharSetBase;
        n_Label = n_Set < an_SetLabels.size() ? an_SetLabels[n_Set] : 0;
        if (n_Label == 0)
          continue;
      }
      pco_A->b_AddTransition(sn_Map(n), n_Label, sn_Map(o.n_GetTargetState()), o.n_GetOutput());
    }
  }
}

void CT_FSAOps::sv_Union(CT_UncompiledFSA* pco_A, const CT_UncompiledFSA* pcco_B)
{
  // The same object on both sides is left as it is: the union of a language with itself adds
  // nothing, and sv_Merge would read states while adding to them.
  if (!pco_A || !pcco_B || pco_A == pcco_B)
    return;
  CT_Array<unsigned> an_Map;
  sv_Merge(pco_A, pcco_B, &an_Map);
  for (unsigned n = 1; n <= pcco_B->vn_NumberOfStates(); ++n)
  {
    const unsigned n_Copy = an_Map.o_GetAt(n);
    if (n_Copy == 0)
      continue;
    // An automaton may have several initial states, so marking the copies is enough for a union
    // and no epsilon record is needed.
    if (pcco_B->vb_IsInitialState(n))
      pco_A->v_MakeInitial(n_Copy, 1);
    if (pcco_B->vb_IsFinalState(n))
    {
      pco_A->v_MakeFinal(n_Copy, 1);
      pco_A->v_SetFinalStateUserValue(n_Copy, pcco_B->vn_GetFinalStateUserValue(n));
    }
  }
}

void CT_FSAOps::sv_Compose(CT_UncompiledFSA* pco_A, const CT_UncompiledFSA* pcco_B)
{
  if (!pco_A || !pcco_B || pco_A == pcco_B)
    return;
  // A's final states are collected up front because the loop below clears their marks while
  // walking them.
  CT_BitSet o_FinalA;
  pco_A->vv_GetFinalStates(&o_FinalA);
  CT_BitSet o_InitialB;
  pcco_B->vv_GetInitialStates(&o_InitialB);
  CT_Array<unsigned> an_Map;
  sv_Merge(pco_A, pcco_B, &an_Map);

  CT_BitSetIterator o_Finals(&o_FinalA);
  for (unsigned n_Bit = o_Finals.n_Next(); n_Bit != CT_BitSetIterator::sn_End; n_Bit = o_Finals.n_Next())
  {
    // A word of A alone no longer ends a match; it must go on through B. Each former final state
    // gets one epsilon record to each initial state of B, so 2 finals and 3 initials make 6
    // records. If B accepts the empty text, such a record leads straight to a final copy.
    pco_A->v_MakeFinal(n_Bit + 1, 0);
    CT_BitSetIterator o_Initials(&o_InitialB);
    for (unsigned n = o_Initials.n_Next(); n != CT_BitSetIterator::sn_End; n = o_Initials.n_Next())
      pco_A->b_AddTransition(n_Bit + 1, CT_FSA::es_Epsilon, an_Map.o_GetAt(n + 1), CT_FSA::es_Identity);
  }
  for (unsigned n = 1; n <= pcco_B->vn_NumberOfStates(); ++n)
    if (pcco_B->vb_IsFinalState(n) && an_Map.o_GetAt(n) != 0)
    {
      pco_A->v_MakeFinal(an_Map.o_GetAt(n), 1);
      pco_A->v_SetFinalStateUserValue(an_Map.o_GetAt(n), pcco_B->vn_GetFinalStateUserValue(n));
    }
}

// ---- First set

void CT_FSAOps::sv_First(const CT_UncompiledFSA* pcco_Fsa, CT_UncompiledCharSet* pco_Set)
{
  pco_Set->vv_Set();
  CT_BitSet o_States;
  // Starts from the initial states and lets the closure widen the set in place, so that labels
  // lying behind records that read no character are found as well.
  pcco_Fsa->vv_GetInitialStates(&o_States);
  CT_BitSet o_Work(o_States.n_GetSize());
  pcco_Fsa->vv_Closure(&o_States, &o_Work, 1, 1, 1);
  for (unsigned n = pcco_Fsa->vn_NumberOfStates(); n >= 1; --n)
  {
    if (!o_States.b_TestBit(n - 1))
      continue;
    const CT_FSAState* pcco_State = pcco_Fsa->pco_GetState(n);
    if (!pcco_State)
      continue;
    for (unsigned n_Record = 1; n_Record <= pcco_State->n_NumberOfTransitions(); ++n_Record)
    {
      const uint32_t n_Label = pcco_State->o_GetTransition(n_Record).n_GetLabel();
      // Labels below es_None are characters themselves. A label that is neither a character,
      // es_Any nor a set adds nothing, as the states behind it are the closure's business.
      if (n_Label < CT_FSA::es_None)
        pco_Set->v_Add(static_cast<char16_t>(n_Label));
      else if (n_Label == CT_FSA::es_Any)
      {
        // An emptied set turned negative excludes nothing, so it takes every character. The search
        // must stop here, because a character added to a negated set would be excluded.
        pco_Set->vv_Set();
        pco_Set->v_SetNegated(1);
        return;
      }
      else if (CT_FSA::sb_IsCharSetLabel(n_Label))
      {
        const CT_UncompiledCharSet* pcco_Label = pcco_Fsa->pcco_GetCharSet(n_Label - CT_FSA::es_CharSetBase);
        // Adding a negated set's lists would add what it excludes; such a
        // label can begin with almost anything, so the first set takes all.
        if (pcco_Label && pcco_Label->vb_IsNegated())
        {
          pco_Set->vv_Set();
          pco_Set->v_SetNegated(1);
          return;
        }
        pco_Set->v_Add(pcco_Label);
      }
    }
  }
}

// ---- Cycles

bool CT_FSAOps::sb_IsCyclic(const CT_FSA* pcco_Fsa)
{
  const unsigned n_States = pcco_Fsa->vn_NumberOfStates();
  if (n_States == 0)
    return false;
  // Only a target still on the current path closes a cycle. In 1 -> 2 -> 4 and 1 -> 3 -> 4, state
  // 4 is done when it is met again by way of 3, so this is no cycle; a record 4 -> 1 would find
  // state 1 on the path.
  enum : unsigned char
  {
    es_New,
    es_OnPath,
    es_Done
  };
  std::vector<unsigned char> ab_Mark(n_States + 1, es_New);
  struct st_Frame
  {
    unsigned n_State;
    unsigned n_Next;  // next record to search
  };
  // The path is held in this vector rather than in nested calls, so a long chain of states does
  // not use up the call stack.
  std::vector<st_Frame> aso_Stack;
  for (unsigned n_Start = 1; n_Start <= n_States; ++n_Start)
  {
    // Cycles that no initial state can reach are not looked for, and a start already searched from
    // an earlier one is not searched again.
    if (!pcco_Fsa->vb_IsInitialState(n_Start) || ab_Mark[n_Start] != es_New)
      continue;
    ab_Mark[n_Start] = es_OnPath;
    aso_Stack.push_back({n_Start, 0});
    while (!aso_Stack.empty())
    {
      // The push below may move the frames, which ends this reference; n_Next is therefore
      // advanced before it.
      st_Frame& so_Top = aso_Stack.back();
      if (so_Top.n_Next >= pcco_Fsa->vn_GetNrStateTransitions(so_Top.n_State))
      {
        ab_Mark[so_Top.n_State] = es_Done;
        aso_Stack.pop_back();
        continue;
      }
      const unsigned n_Target =
        CT_FSATransition::so_Read(pcco_Fsa->vpcv_GetStateTransitions(so_Top.n_State), so_Top.n_Next++)
          .n_GetTargetState();
      if (n_Target < 1 || n_Target > n_States)
        continue;
      if (ab_Mark[n_Target] == es_OnPath)
        return true;
      if (ab_Mark[n_Target] == es_New)
      {
        ab_Mark[n_Target] = es_OnPath;
        aso_Stack.push_back({n_Target, 0});
      }
    }
  }
  return false;
}

// ---- Output generation

namespace
{
// The label character a record adds to the output, 0 for none.
uint32_t sn_LabelUnits(uint32_t n_Label)
{
  return n_Label >= 1 && n_Label <= 0xFFFF ? 1 : 0;
}
}  // namespace

bool CT_FSAOps::sb_GenerateOutput(const CT_FSA* pcco_Fsa, CT_UString* pco_Text)
{
  // Emptied first, so that a failure leaves no old text. With a cycle, a state's result depends on
  // the path that led to it and simple paths must be tried one by one, which can take time
  // exponential in the number of states; without one, each state is solved once.
  pco_Text->vv_Clear();
  return sb_IsCyclic(pcco_Fsa) ? sb_GenerateOnPaths(pcco_Fsa, pco_Text) : sb_GenerateAcyclic(pcco_Fsa, pco_Text);
}

// Without a cycle the path set never decides a search, so each state's
// result is the same from every path that reaches it and is found once:
// whether it succeeds, the length of its string and the record it takes.
// The one string is then read along the records taken. Memory: a few words
// per state, whatever the lengths of the strings.
bool CT_FSAOps::sb_GenerateAcyclic(const CT_FSA* pcco_Fsa, CT_UString* pco_Text)
{
  const unsigned n_States = pcco_Fsa->vn_NumberOfStates();
  enum : unsigned char
  {
    es_Unknown,
    es_Open,
    es_Succeeded,
    es_Failed
  };
  struct st_Result
  {
    unsigned char n_Status = es_Unknown;
    unsigned n_Next = 0;    // next record to try while open
    unsigned n_Record = 0;  // the record taken, from 1
    size_t n_Length = 0;    // of the string
  };
  std::vector<st_Result> aso_Results(size_t{n_States} + 1);
  std::vector<unsigned> an_Stack;
  // A path ends only at a final state without records. A final state that has records succeeds
  // only through one of them.
  const auto sb_Ends = [pcco_Fsa](unsigned n) {
    return pcco_Fsa->vb_IsFinalState(n) && pcco_Fsa->vn_GetNrStateTransitions(n) == 0;
  };
  for (unsigned n_Start = 1; n_Start <= n_States; ++n_Start)
  {
    if (!pcco_Fsa->vb_IsInitialState(n_Start))
      continue;
    // Results carry over from one initial state to the next, so a start reached earlier is not
    // solved again.
    if (aso_Results[n_Start].n_Status == es_Unknown)
    {
      aso_Results[n_Start].n_Status = sb_Ends(n_Start) ? es_Succeeded : es_Open;
      if (aso_Results[n_Start].n_Status == es_Open)
        an_Stack.push_back(n_Start);
    }
    while (!an_Stack.empty())
    {
      const unsigned n_State = an_Stack.back();
      // The table has its full size from the start, so this reference holds while targets are
      // pushed on the stack.
      st_Result& so = aso_Results[n_State];
      const unsigned n_Records = pcco_Fsa->vn_GetNrStateTransitions(n_State);
      const void* pcv_Records = pcco_Fsa->vpcv_GetStateTransitions(n_State);
      bool b_Descended = false;
      while (so.n_Next < n_Records && !b_Descended)
      {
        const CT_FSATransition o = CT_FSATransition::so_Read(pcv_Records, so.n_Next);
        const unsigned n_Target = o.n_GetTargetState();
        if (n_Target < 1 || n_Target > n_States)
        {
          ++so.n_Next;
          continue;
        }
        st_Result& so_Target = aso_Results[n_Target];
        if (so_Target.n_Status == es_Unknown)
        {
          so_Target.n_Status = sb_Ends(n_Target) ? es_Succeeded : es_Open;
          if (so_Target.n_Status == es_Open)
          {
            an_Stack.push_back(n_Target);
            b_Descended = true;  // this record is weighed when the target is done
            // n_Next is not advanced here: the same record is read again when this state is back
            // on top, and by then its target has a result.
            continue;
          }
        }
        // Ties go to the later record; the comparison leaves out the label.
        if (so_Target.n_Status == es_Succeeded && (so.n_Record == 0 || so_Target.n_Length >= so.n_Length))
        {
          // While the state is open, n_Length is the target's length without this record's label.
          // Example: a character record to a string of 3 followed by an epsilon record to another
          // of 3 is a tie, so the epsilon record is taken and the result has 3 units, not 4.
          so.n_Record = so.n_Next + 1;
          so.n_Length = so_Target.n_Length;
        }
        ++so.n_Next;
      }
      if (b_Descended)
        continue;
      if (so.n_Record != 0)
      {
        so.n_Status = es_Succeeded;
        // The label of the record taken is counted only now, after the last comparison, so that
        // states above see the full length.
        so.n_Length += sn_LabelUnits(CT_FSATransition::so_Read(pcv_Records, so.n_Record - 1).n_GetLabel());
      }
      else
        so.n_Status = es_Failed;
      an_Stack.pop_back();
    }
    if (aso_Results[n_Start].n_Status != es_Succeeded)
      continue;
    std::u16string o_Text;
    o_Text.reserve(aso_Results[n_Start].n_Length);
    // Follows the records taken until a state with none, which on a successful path is the final
    // state that ends it. The reserved length is exactly what the walk appends.
    for (unsigned n = n_Start; aso_Results[n].n_Record != 0;)
    {
      const CT_FSATransition o =
        CT_FSATransition::so_Read(pcco_Fsa->vpcv_GetStateTransitions(n), aso_Results[n].n_Record - 1);
      if (sn_LabelUnits(o.n_GetLabel()))
        o_Text.push_back(static_cast<char16_t>(o.n_GetLabel()));
      n = o.n_GetTargetState();
    }
    *pco_Text = o_Text;
    return true;
  }
  return false;
}

// The search of every simple path from a state: a frame per state on the
// path, holding the best string found below it so far.
bool CT_FSAOps::sb_GenerateOnPaths(const CT_FSA* pcco_Fsa, CT_UString* pco_Text)
{
  const unsigned n_States = pcco_Fsa->vn_NumberOfStates();
  // n_Best is the length of the best string returned from below, without the label in front of it,
  // so candidates compare as in the acyclic search; o_Best includes that label.
  struct st_Frame
  {
    unsigned n_State = 0;
    unsigned n_Next = 0;   // next record to try
    uint32_t n_Label = 0;  // label of the record being searched
    bool b_Succeeded = false;
    size_t n_Best = 0;
    std::u16string o_Best;
  };
  std::vector<unsigned char> ab_OnPath(n_States + 1, 0);
  for (unsigned n_Start = 1; n_Start <= n_States; ++n_Start)
  {
    if (!pcco_Fsa->vb_IsInitialState(n_Start))
      continue;
    // The result of the last finished search: success and its string.
    bool b_Result = false;
    std::u16string o_Result;
    std::vector<st_Frame> aso_Stack;
    // True means a frame was pushed and the search goes on in it. False means the search ended at
    // once with its outcome in b_Result, which the caller must have set to false beforehand.
    const auto sb_Enter = [&](unsigned n_State) {
      if (ab_OnPath[n_State])
        return false;  // failure at once
      if (pcco_Fsa->vb_IsFinalState(n_State) && pcco_Fsa->vn_GetNrStateTransitions(n_State) == 0)
      {
        b_Result = true;
        o_Result.clear();
        return false;  // success at once
      }
      ab_OnPath[n_State] = 1;
      st_Frame so_Frame;
      so_Frame.n_State = n_State;
      aso_Stack.push_back(std::move(so_Frame));
      return true;
    };
    b_Result = false;
    if (sb_Enter(n_Start))
    {
      bool b_Returned = false;  // a child search has just finished
      while (!aso_Stack.empty())
      {
        st_Frame& so_Top = aso_Stack.back();
        if (b_Returned)
        {
          b_Returned = false;
          // A child's string as long as the best replaces it, so ties go to the later record. With
          // n_Best starting at 0, the first success is taken even when its string is empty.
          if (b_Result && o_Result.size() >= so_Top.n_Best)
          {
            so_Top.n_Best = o_Result.size();
            so_Top.o_Best.clear();
            if (sn_LabelUnits(so_Top.n_Label))
              so_Top.o_Best.push_back(static_cast<char16_t>(so_Top.n_Label));
            so_Top.o_Best += o_Result;
          }
          so_Top.b_Succeeded = so_Top.b_Succeeded || b_Result;
        }
        const unsigned n_Records = pcco_Fsa->vn_GetNrStateTransitions(so_Top.n_State);
        if (so_Top.n_Next >= n_Records)
        {
          // The state is released when its search ends, so that another path may pass through it
          // and find a different result there.
          ab_OnPath[so_Top.n_State] = 0;
          b_Result = so_Top.b_Succeeded;
          o_Result = std::move(so_Top.o_Best);
          aso_Stack.pop_back();
          b_Returned = true;
          continue;
        }
        const CT_FSATransition o =
          CT_FSATransition::so_Read(pcco_Fsa->vpcv_GetStateTransitions(so_Top.n_State), so_Top.n_Next++);
        const unsigned n_Target = o.n_GetTargetState();
        // A target already on the path would repeat a state, so the record counts as a failure.
        if (n_Target < 1 || n_Target > n_States || ab_OnPath[n_Target])
          continue;
        // The label goes into the frame before sb_Enter, whose push may move the frames and leave
        // so_Top dangling. It is needed again when the target's result comes back.
        so_Top.n_Label = o.n_GetLabel();
        b_Result = false;
        if (sb_Enter(n_Target))
          continue;
        b_Returned = true;  // the target's search ended at once
      }
    }
    // With the stack empty, b_Result and o_Result belong to the start state. The first initial
    // state in ascending order that succeeds supplies the text, even if a later one would give a
    // longer string.
    if (b_Result)
    {
      *pco_Text = o_Result;
      return true;
    }
  }
  return false;
}
