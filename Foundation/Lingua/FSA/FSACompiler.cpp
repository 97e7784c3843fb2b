/*
 * Turns an editable automaton into one contiguous buffer of 32-bit words and character-set bytes.
 * The states are numbered first, because closure lists, targets and the initial and final lists
 * are all written in the new numbers. Then the sets and the per-state blocks are gathered in
 * member arrays, and only when their sizes are known is the header filled and everything appended
 * in one fixed order. The budget is consulted before, during and after this, and a failure at any
 * point leaves the output buffer empty.
 */
#include "Foundation/Lingua/FSA/FSACompilerInt.h"

#include "Foundation/Lingua/FSA/CharSet.h"
#include "Foundation/Lingua/FSA/EpsClosuresInt.h"
#include "Foundation/Lingua/FSA/FSAOps.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <algorithm>
#include <new>
#include <vector>

// The entry array is appended as raw memory, counted in sn_EntrySize, so the two sizes must agree.
static_assert(sizeof(uint32_t[6]) == CT_CompiledFSA::sn_EntrySize);

CT_FSACompiler::CT_FSACompiler()
  : m_an_Header{}, m_aso_Entries(8), m_an_Mapping(8), m_an_Initial(8), m_an_Final(8), m_an_Transitions(8),
    m_an_SetOffsets(8)
{
}

// Runs at the start of each b_Write, so that one compiler can serve several compilations, and
// again after a failure to drop partial results.
void CT_FSACompiler::v_Reset()
{
  std::fill(std::begin(m_an_Header), std::end(m_an_Header), 0u);
  m_aso_Entries.v_RemoveAll();
  m_an_Mapping.v_RemoveAll();
  m_an_Initial.v_RemoveAll();
  m_an_Final.v_RemoveAll();
  m_an_Transitions.v_RemoveAll();
  m_o_SetData.v_Clear();
  m_an_SetOffsets.v_RemoveAll();
  m_n_Transitions = 0;
  m_n_EpsTransitions = 0;
  m_b_Closures = false;
}

void CT_FSACompiler::v_ComputeStateMappings()
{
  for (unsigned n = 1; n <= m_pcco_Source->vn_NumberOfStates(); ++n)
  {
    CT_FSAState* pco_State = m_pcco_Source->pco_GetState(n);
    if (!pco_State)
    {
      // The 0 keeps the mapping indexed by source state number. With states 1 and 3 present and 2
      // missing, the mapping is 1, 0, 2.
      m_an_Mapping.v_Insert(0u);
      continue;
    }
    // Called for their effect on the state, not their result; they must come before n_GetFlags
    // reads the flags stored in the entry.
    pco_State->b_IsDeterministic();
    pco_State->b_IsDeterministicOnInput();
    // The four zero words are the offset, the closure size and the two record counts, which
    // b_ComputeTransitions fills in.
    m_aso_Entries.v_Insert(st_Entry{{0, 0, 0, pco_State->n_GetFlags(), pco_State->n_GetUserValue(), 0}});
    const uint32_t n_Number = m_aso_Entries.n_GetCount();
    m_an_Mapping.v_Insert(n_Number);
    if (pco_State->b_GetProperty(CT_FSAState::ep_Initial))
      m_an_Initial.v_Insert(n_Number);
    if (pco_State->b_GetProperty(CT_FSAState::ep_Final))
      m_an_Final.v_Insert(n_Number);
  }
}

// Labels are not compared, so two non-epsilon records with the same target count as equal; the
// stable sort then leaves them in source order, which keeps the output repeatable.
int CT_FSACompiler::si_Compare(const void* pv_A, const void* pv_B)
{
  const CT_FSATransition* pcco_A = static_cast<const CT_FSATransition*>(pv_A);
  const CT_FSATransition* pcco_B = static_cast<const CT_FSATransition*>(pv_B);
  const bool b_EpsA = pcco_A->n_GetLabel() == CT_FSA::es_Epsilon;
  const bool b_EpsB = pcco_B->n_GetLabel() == CT_FSA::es_Epsilon;
  if (b_EpsA != b_EpsB)
    return b_EpsA ? -1 : 1;
  if (pcco_A->n_GetTargetState() != pcco_B->n_GetTargetState())
    return pcco_A->n_GetTargetState() < pcco_B->n_GetTargetState() ? -1 : 1;
  return 0;
}

bool CT_FSACompiler::b_ComputeTransitions(CT_FSABudget* pco_Budget)
{
  const unsigned n_States = m_pcco_Source->vn_NumberOfStates();
  CT_EpsClosures o_Closures;
  if (!o_Closures.b_Compute(m_pcco_Source, pco_Budget))
    return false;
  std::vector<CT_FSATransition> ao_Records;
  for (unsigned n = 1; n <= n_States; ++n)
  {
    const CT_FSAState* pcco_State = m_pcco_Source->pco_GetState(n);
    if (!pcco_State)
      continue;
    st_Entry* pso_Entry = m_aso_Entries.po_GetAt(m_an_Mapping.o_GetAt(n));
    // The offset counts words in m_an_Transitions, not bytes. A state with 2 closure members and 3
    // records takes 2 + 3 * 3 = 11 words, so the next state's block starts 11 words later.
    pso_Entry->an_Word[CT_CompiledFSA::ee_Offset] = m_an_Transitions.n_GetCount();
    uint32_t n_ClosureSize = 0;
    for (unsigned n_Member : o_Closures.an_Get(n))
      if (const uint32_t n_Number = m_an_Mapping.o_GetAt(n_Member))
      {
        m_an_Transitions.v_Insert(n_Number);
        ++n_ClosureSize;
      }
    pso_Entry = m_aso_Entries.po_GetAt(m_an_Mapping.o_GetAt(n));
    pso_Entry->an_Word[CT_CompiledFSA::ee_ClosureSize] = n_ClosureSize;
    m_b_Closures = m_b_Closures || n_ClosureSize != 0;

    ao_Records.clear();
    for (unsigned n_Record = 1; n_Record <= pcco_State->n_NumberOfTransitions(); ++n_Record)
    {
      CT_FSATransition o = pcco_State->o_GetTransition(n_Record);
      const unsigned n_Target = o.n_GetTargetState();
      // The range is tested before the lookup because a target may be 0 or past the last state,
      // which the mapping has no element for.
      const uint32_t n_Number = n_Target >= 1 && n_Target <= n_States ? m_an_Mapping.o_GetAt(n_Target) : 0;
      if (n_Number == 0)
        continue;
      o.v_SetTargetState(n_Number);
      ao_Records.push_back(o);
    }
    std::stable_sort(ao_Records.begin(), ao_Records.end(),
                     [](const CT_FSATransition& a, const CT_FSATransition& b) { return si_Compare(&a, &b) < 0; });
    uint32_t n_Eps = 0;
    for (const CT_FSATransition& o : ao_Records)
    {
      m_an_Transitions.v_Insert(o.n_GetTargetState());
      m_an_Transitions.v_Insert(o.n_GetLabel());
      m_an_Transitions.v_Insert(o.n_GetOutput());
      n_Eps += o.n_GetLabel() == CT_FSA::es_Epsilon ? 1 : 0;
    }
    // Counts only the records kept; those dropped above enter neither the entry nor the header
    // totals.
    pso_Entry->an_Word[CT_CompiledFSA::ee_Transitions] = static_cast<uint32_t>(ao_Records.size());
    pso_Entry->an_Word[CT_CompiledFSA::ee_EpsTransitions] = n_Eps;
    m_n_Transitions += static_cast<uint32_t>(ao_Records.size());
    m_n_EpsTransitions += n_Eps;
  }
  return true;
}

// Null arguments return false without setting an error or touching the buffer. Otherwise the
// source's size is checked before any work is done.
bool CT_FSACompiler::b_Compile(const CT_UncompiledFSA* pcco_Fsa, CT_Buffer* pco_Buffer,
                               const CT_FSABudget::st_Limits* pcso_Limits)
{
  if (!pcco_Fsa || !pco_Buffer)
    return false;
  CT_FSABudget o_Budget(CT_FSABudget::es_Compilation, pcso_Limits);
  bool b_Done = false;
  try
  {
    b_Done = o_Budget.b_SetSize(pcco_Fsa->vn_NumberOfStates(), pcco_Fsa->vn_NumberOfTransitions(0)) &&
             b_Write(pcco_Fsa, pco_Buffer, &o_Budget);
  }
  catch (const std::bad_alloc&)
  {
    // Covers allocations that throw, such as those of the std::vector of records; failures that
    // the library's containers report to the sticky error are caught by b_Finish below.
    o_Budget.b_Fail();
  }
  m_pcco_Source = nullptr;
  // b_Finish is asked even when b_Write succeeded, since a buffer written during a reported
  // allocation failure may be incomplete.
  if (o_Budget.b_Finish() && b_Done)
    return true;
  pco_Buffer->v_Clear();
  v_Reset();
  return false;
}

bool CT_FSACompiler::b_Write(const CT_UncompiledFSA* pcco_Fsa, CT_Buffer* pco_Buffer, CT_FSABudget* pco_Budget)
{
  v_Reset();
  m_pcco_Source = pcco_Fsa;
  v_ComputeStateMappings();
  for (unsigned n = 1; n <= pcco_Fsa->n_NumberOfCharSets(); ++n)
  {
    // The offset is the size before appending, so it is relative to the start of the set data.
    // Sets of 40 and 24 bytes get the offsets 0 and 40, and set k's offset is element k - 1.
    m_an_SetOffsets.v_Insert(m_o_SetData.n_GetSize());
    CT_Buffer o_Set;
    CT_CompiledCharSet::sv_CompileCharSet(pcco_Fsa->pcco_GetCharSet(n), &o_Set);
    m_o_SetData.v_Append(o_Set.pcv_GetData(), o_Set.n_GetSize());
  }
  if (!b_ComputeTransitions(pco_Budget))
    return false;

  CT_UncompiledCharSet o_First;
  CT_FSAOps::sv_First(pcco_Fsa, &o_First);
  CT_Buffer o_FirstBytes;
  CT_CompiledCharSet::sv_CompileCharSet(&o_First, &o_FirstBytes);

  uint32_t n_Flags = 0;
  n_Flags |= pcco_Fsa->vb_GetCaseIndependent() ? uint32_t{CT_FSA::ep_CaseIndependent} : 0u;
  n_Flags |= pcco_Fsa->vb_HasProperty(CT_FSA::ep_CaseExpanded) ? uint32_t{CT_FSA::ep_CaseExpanded} : 0u;
  n_Flags |= pcco_Fsa->vb_IsDeterministic() ? uint32_t{CT_FSA::ep_Deterministic} : 0u;
  n_Flags |= pcco_Fsa->vb_IsDeterministicOnInput() ? uint32_t{CT_FSA::ep_DeterministicOnInput} : 0u;
  n_Flags |= (m_n_EpsTransitions != 0 || m_b_Closures) ? uint32_t{CT_FSA::ep_EpsTransitions} : 0u;

  const uint32_t N = m_aso_Entries.n_GetCount();
  const uint32_t F = o_FirstBytes.n_GetSize();
  const uint32_t I = m_an_Initial.n_GetCount();
  const uint32_t L = m_an_Final.n_GetCount();
  const uint32_t K = m_an_SetOffsets.n_GetCount();
  const uint32_t B = m_o_SetData.n_GetSize();
  const uint32_t W = m_an_Transitions.n_GetCount();
  // Summed in 64 bits so that it cannot wrap before the test below. With I = 1, L = 1, N = 2, no
  // sets and W = 9, it is the header size + 4 + 4 + 48 + F + 36.
  const uint64_t n_Total = uint64_t{CT_CompiledFSA::sn_HeaderSize} + 4ull * I + 4ull * L +
                           uint64_t{CT_CompiledFSA::sn_EntrySize} * N + F + 4ull * K + B + 4ull * W;
  // The header stores the total in 32 bits, so larger results are refused. If b_Charge has already
  // failed the stage, b_Fail only returns false and sets no second error.
  if (n_Total > 0xFFFFFFFFull || !pco_Budget->b_Charge(n_Total, 0))
    return pco_Budget->b_Fail();
  m_an_Header[CT_CompiledFSA::eh_Magic] = CT_CompiledFSA::sn_Magic;
  m_an_Header[CT_CompiledFSA::eh_TotalSize] = static_cast<uint32_t>(n_Total);
  m_an_Header[CT_CompiledFSA::eh_States] = N;
  m_an_Header[CT_CompiledFSA::eh_Transitions] = m_n_Transitions;
  m_an_Header[CT_CompiledFSA::eh_EpsTransitions] = m_n_EpsTransitions;
  m_an_Header[CT_CompiledFSA::eh_Properties] = n_Flags;
  m_an_Header[CT_CompiledFSA::eh_FirstSetSize] = F;
  m_an_Header[CT_CompiledFSA::eh_InitialStates] = I;
  m_an_Header[CT_CompiledFSA::eh_FinalStates] = L;
  m_an_Header[CT_CompiledFSA::eh_CharSets] = K;
  m_an_Header[CT_CompiledFSA::eh_CharSetDataSize] = B;
  m_an_Header[CT_CompiledFSA::eh_TransitionWords] = W;
  m_an_Header[CT_CompiledFSA::eh_DeterminismGrade] = pcco_Fsa->vn_DeterminismGrade();

  pco_Buffer->v_Clear();
  pco_Buffer->v_Reserve(static_cast<uint32_t>(n_Total));
  // The order of the sections is part of the format, as the header holds their sizes but no
  // positions. F and B are byte counts and no padding follows them, so later words may lie
  // unaligned.
  pco_Buffer->v_Append(m_an_Header, sizeof(m_an_Header));
  pco_Buffer->v_Append(m_an_Initial.pco_GetData(), 4 * I);
  pco_Buffer->v_Append(m_an_Final.pco_GetData(), 4 * L);
  pco_Buffer->v_Append(m_aso_Entries.pco_GetData(), CT_CompiledFSA::sn_EntrySize * N);
  pco_Buffer->v_Append(o_FirstBytes.pcv_GetData(), F);
  pco_Buffer->v_Append(m_an_SetOffsets.pco_GetData(), 4 * K);
  pco_Buffer->v_Append(m_o_SetData.pcv_GetData(), B);
  pco_Buffer->v_Append(m_an_Transitions.pco_GetData(), 4 * W);
  // An append that fell short shows up here as a size mismatch, and b_Compile then clears the
  // buffer.
  return pco_Buffer->n_GetSize() == n_Total;
}
