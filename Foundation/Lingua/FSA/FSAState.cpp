/*
 * Keeps the records of one state together with facts derived from them: the epsilon count, whether
 * the records are in sorted order, and the answers of the determinism tests. Adding and deleting
 * records update the count and the order flag and drop the kept answers. The determinism tests and
 * the grade sort the records first, so that equal labels become neighbours and one pass over
 * adjacent pairs is enough. New code that changes a label or an output must keep these facts in
 * step.
 */
#include "Foundation/Lingua/FSA/FSAState.h"

#include "Foundation/Lingua/FSA/FSA.h"

#include <algorithm>

QLX_DEFINE_CLASS_POOL(CT_FSAState, 128)
QLX_DEFINE_CLASS_POOL(CT_FSACountingStartState, 64)
QLX_DEFINE_CLASS_POOL(CT_FSACountingEndState, 64)

CT_FSAState::CT_FSAState() : m_ao_Transitions(16) {}

CT_FSAState::~CT_FSAState() = default;

void CT_FSAState::v_Set()
{
  m_ao_Transitions.v_Set(16);
  m_n_UserValue = 0;
  m_n_Flags = 0;
  m_n_EpsCount = 0;
  m_pv_Info = nullptr;
  m_b_Sorted = true;
  // Clearing the known bits is enough to drop the kept answers; m_n_Answers is not read for a bit
  // that is not known.
  m_n_Known = 0;
}

bool CT_FSAState::b_AddTransition(uint32_t n_Label, uint32_t n_Target, uint32_t n_Output)
{
  if (b_HasTransition(n_Label, n_Target, n_Output))
    return false;
  v_AppendTransition(CT_FSATransition(n_Label, n_Target, n_Output));
  return true;
}

void CT_FSAState::v_AppendTransition(const CT_FSATransition& o_Transition)
{
  const unsigned n_Before = m_ao_Transitions.n_GetCount();
  m_ao_Transitions.v_Insert(o_Transition);
  // An unchanged count means that the record was not stored, so the epsilon count, the order flag
  // and the kept answers must stay as they are.
  if (m_ao_Transitions.n_GetCount() == n_Before)
    return;
  m_n_Known = 0;
  if (o_Transition.n_GetLabel() == CT_FSA::es_Epsilon)
    ++m_n_EpsCount;
  // Positions count from 1, so n_Before is the record that was last until now. Comparing the new
  // one with it is enough, because the earlier ones are already in order.
  if (m_b_Sorted && n_Before > 0 &&
      CT_FSATransition::si_SortTransitions(m_ao_Transitions.pco_GetAt(n_Before), &o_Transition) > 0)
    m_b_Sorted = false;
}

void CT_FSAState::v_AppendTransitions(const CT_FSATransition* pco_Transitions, unsigned n_Count)
{
  const unsigned n_Before = m_ao_Transitions.n_GetCount();
  m_ao_Transitions.v_InsertMany(pco_Transitions, n_Count);
  if (m_ao_Transitions.n_GetCount() == n_Before)
    return;
  m_n_Known = 0;
  // Fetched after the insertion, since growing the list may move its records. On a list that was
  // empty it is null, and the first new record has nothing to be compared with.
  const CT_FSATransition* pco_Previous = n_Before > 0 ? m_ao_Transitions.pco_GetAt(n_Before) : nullptr;
  for (unsigned n = 0; n < n_Count; ++n)
  {
    if (pco_Transitions[n].n_GetLabel() == CT_FSA::es_Epsilon)
      ++m_n_EpsCount;
    if (m_b_Sorted && pco_Previous && CT_FSATransition::si_SortTransitions(pco_Previous, &pco_Transitions[n]) > 0)
      m_b_Sorted = false;
    pco_Previous = &pco_Transitions[n];
  }
}

void CT_FSAState::v_DeleteTransition(uint32_t n_Label, uint32_t n_Target, uint32_t n_Output)
{
  // Runs downwards because a deletion moves the last record into the gap. With four records and a
  // match at 2, record 4 moves to 2, and it has already been tested; running upwards would skip
  // it.
  for (unsigned n = m_ao_Transitions.n_GetCount(); n >= 1; --n)
    if (m_ao_Transitions.pco_GetAt(n)->b_IsEqual(n_Label, n_Target, n_Output))
      v_DeleteTransition(n);
}

void CT_FSAState::v_DeleteTransition(unsigned n_Index)
{
  const unsigned n_Count = m_ao_Transitions.n_GetCount();
  if (n_Index < 1 || n_Index > n_Count)
    return;
  if (m_ao_Transitions.pco_GetAt(n_Index)->n_GetLabel() == CT_FSA::es_Epsilon)
    --m_n_EpsCount;
  m_n_Known = 0;
  // Filling the gap with the last record avoids shifting the rest but can break the order.
  // Deleting the last record itself leaves the order intact.
  if (n_Index != n_Count)
  {
    m_ao_Transitions.v_SetAt(n_Index, m_ao_Transitions.o_GetAt(n_Count));
    m_b_Sorted = false;
  }
  m_ao_Transitions.v_RemoveAt(n_Count);
}

void CT_FSAState::v_DeleteTransitions()
{
  m_ao_Transitions.v_RemoveAll();
  m_n_EpsCount = 0;
  m_b_Sorted = true;
  m_n_Known = 0;
}

void CT_FSAState::v_SetTransitionTarget(unsigned n_Index, uint32_t n_Target)
{
  // The order and the determinism answers depend on labels and outputs, not on targets, so nothing
  // has to be reset here.
  if (CT_FSATransition* pco = m_ao_Transitions.po_GetAt(n_Index))
    pco->v_SetTargetState(n_Target);
}

bool CT_FSAState::b_HasTransition(uint32_t n_Label, uint32_t n_Target, uint32_t n_Output) const
{
  const CT_FSATransition* pcco = m_ao_Transitions.pco_GetData();
  for (unsigned n = 0; n < m_ao_Transitions.n_GetCount(); ++n)
    if (pcco[n].b_IsEqual(n_Label, n_Target, n_Output))
      return true;
  return false;
}

bool CT_FSAState::b_HasTransitionForLabel(uint32_t n_Label) const
{
  // The epsilon count answers this without a scan, which is one reason why it must match the
  // records exactly.
  if (n_Label == CT_FSA::es_Epsilon)
    return m_n_EpsCount != 0;
  const CT_FSATransition* pcco = m_ao_Transitions.pco_GetData();
  for (unsigned n = 0; n < m_ao_Transitions.n_GetCount(); ++n)
    if (pcco[n].n_GetLabel() == n_Label)
      return true;
  return false;
}

bool CT_FSAState::b_HasTransitionToState(uint32_t n_Target) const
{
  const CT_FSATransition* pcco = m_ao_Transitions.pco_GetData();
  for (unsigned n = 0; n < m_ao_Transitions.n_GetCount(); ++n)
    if (pcco[n].n_GetTargetState() == n_Target)
      return true;
  return false;
}

// Changes the positions of records, so an index or record pointer taken before a determinism or
// grade query may mean another record afterwards. Records that differ only in their target compare
// as equal, and the stable sort keeps them in their previous order.
void CT_FSAState::v_Sort()
{
  const unsigned n_Count = m_ao_Transitions.n_GetCount();
  if (m_b_Sorted || n_Count < 2)
    return;
  CT_FSATransition* pco = m_ao_Transitions.po_GetAt(1);
  std::stable_sort(pco, pco + n_Count, [](const CT_FSATransition& a, const CT_FSATransition& b) {
    return CT_FSATransition::si_SortTransitions(&a, &b) < 0;
  });
  m_b_Sorted = true;
}

// Deterministic: no epsilon or set record, and no two records with the same
// label (and, unless only the input counts, the same output).
bool CT_FSAState::b_CheckDeterminism(et_Property eo_Property, bool b_InputOnly)
{
  // Each test has its own bit in both masks: 1 for label and output, 2 for input only. If
  // m_n_Answers is 1 and the input test passes, it becomes 3; if that test fails, it stays 1.
  const uint8_t n_Bit = b_InputOnly ? 2 : 1;
  if (!(m_n_Known & n_Bit))
  {
    m_n_Answers = static_cast<uint8_t>((m_n_Answers & ~n_Bit) | (b_TestDeterminism(b_InputOnly) ? n_Bit : 0));
    m_n_Known |= n_Bit;
  }
  const bool b_Deterministic = (m_n_Answers & n_Bit) != 0;
  // Written even when the answer was kept, because v_SetProperty or v_Set may have changed the
  // flag since the test ran.
  v_SetProperty(eo_Property, b_Deterministic ? 1 : 0);
  return b_Deterministic;
}

bool CT_FSAState::b_TestDeterminism(bool b_InputOnly)
{
  if (m_n_EpsCount != 0)
    return false;
  v_Sort();
  const CT_FSATransition* pcco = m_ao_Transitions.pco_GetData();
  const unsigned n_Count = m_ao_Transitions.n_GetCount();
  for (unsigned n = 0; n < n_Count; ++n)
  {
    if (pcco[n].n_GetLabel() >= CT_FSA::es_CharSetBase)
      return false;
    // Sorting by label, then output, puts clashing records side by side. Two records with one
    // label and different outputs pass the full test but fail the input-only one. A state without
    // records passes both.
    if (n > 0 && pcco[n].n_GetLabel() == pcco[n - 1].n_GetLabel() &&
        (b_InputOnly || pcco[n].n_GetOutput() == pcco[n - 1].n_GetOutput()))
      return false;
  }
  return true;
}

bool CT_FSAState::b_IsDeterministic()
{
  return b_CheckDeterminism(ep_Deterministic, false);
}

bool CT_FSAState::b_IsDeterministicOnInput()
{
  return b_CheckDeterminism(ep_DeterministicOnInput, true);
}

unsigned CT_FSAState::n_DeterminismGrade()
{
  const unsigned n_Count = m_ao_Transitions.n_GetCount();
  if (n_Count < 2)
    return n_Count;
  v_Sort();
  const CT_FSATransition* pcco = m_ao_Transitions.pco_GetData();
  unsigned n_Longest = 1;
  unsigned n_Run = 1;
  for (unsigned n = 1; n < n_Count; ++n)
  {
    // Starting at the second record misses no set label: these are the highest labels, so after
    // sorting one of them is in last place, and there are at least two records.
    if (pcco[n].n_GetLabel() >= CT_FSA::es_CharSetBase)
      return 0xFFFFFFFFu;
    // The run starts again at 1 when the label changes: labels 97, 97, 98 give runs of 1, 2, 1 and
    // a grade of 2.
    n_Run = pcco[n].n_GetLabel() == pcco[n - 1].n_GetLabel() ? n_Run + 1 : 1;
    n_Longest = std::max(n_Longest, n_Run);
  }
  return n_Longest;
}

int CT_FSATransition::si_SortTransitions(const void* pv_A, const void* pv_B)
{
  const CT_FSATransition* pcco_A = static_cast<const CT_FSATransition*>(pv_A);
  const CT_FSATransition* pcco_B = static_cast<const CT_FSATransition*>(pv_B);
  // Compares instead of subtracting, as the difference of two unsigned 32-bit values may not fit
  // the int result.
  if (pcco_A->m_n_Label != pcco_B->m_n_Label)
    return pcco_A->m_n_Label < pcco_B->m_n_Label ? -1 : 1;
  if (pcco_A->m_n_Output != pcco_B->m_n_Output)
    return pcco_A->m_n_Output < pcco_B->m_n_Output ? -1 : 1;
  return 0;
}
