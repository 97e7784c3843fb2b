#include "Foundation/Lingua/FSA/FSADeterminize.h"

#include "Platform/Basis/Text/CharMappings.h"

#include <algorithm>

void CT_FSADeterminize::v_Reset()
{
  m_o_Final = CT_BitSet();
  m_ao_Closures.clear();
  m_ao_Subsets.clear();
  m_o_SubsetIndex.clear();
  m_aso_Instructions.clear();
  m_o_InstructionIndex.clear();
  m_o_TargetIndex.clear();
}

size_t CT_FSADeterminize::st_TargetsHash::operator()(const std::vector<unsigned>& an) const
{
  uint64_t n_Hash = 0xCBF29CE484222325ull;
  for (unsigned n : an)
    n_Hash = (n_Hash ^ n) * 0x100000001B3ull;
  return static_cast<size_t>(n_Hash);
}

CT_UncompiledFSA* CT_FSADeterminize::pco_Determinize(CT_UncompiledFSA* pco_Source)
{
  if (!pco_Source)
    return nullptr;
  v_Reset();
  m_pco_Source = pco_Source;
  pco_Source->v_DeleteCharSetLabels();
  m_b_CaseIndependent = pco_Source->vb_GetCaseIndependent();
  m_b_HasEpsilon = pco_Source->vb_HasEpsTransitions();
  if (m_b_HasEpsilon)
    v_PrecomputeEpsClosure();

  CT_BitSet o_Start;
  pco_Source->vv_GetInitialStates(&o_Start);
  pco_Source->vv_GetFinalStates(&m_o_Final);
  m_pco_Result = new CT_UncompiledFSA();
  if (!m_pco_Result)
    return nullptr;
  m_pco_Result->vv_SetProperty(CT_FSA::ep_CaseExpanded, m_b_CaseIndependent);
  if (m_b_HasEpsilon)
    v_EpsClosure(&o_Start);

  bool b_New = false;
  bool b_Failed = n_AddState(&o_Start, &b_New) == 0;
  for (unsigned n_State = 1; !b_Failed && n_State <= m_ao_Subsets.size(); ++n_State)
  {
    const CT_BitSet o_Subset = m_ao_Subsets[n_State - 1];
    v_ComputeInstructions(&o_Subset);
    // Instructions are distinct pairs of label and output, so their records
    // are appended without a search for an equal one.
    for (st_Instruction& so : m_aso_Instructions)
    {
      std::sort(so.an_Targets.begin(), so.an_Targets.end());
      so.an_Targets.erase(std::unique(so.an_Targets.begin(), so.an_Targets.end()), so.an_Targets.end());
      unsigned& n_Target = m_o_TargetIndex[so.an_Targets];
      if (n_Target == 0)
      {
        CT_BitSet o_Target(m_pco_Source->vn_NumberOfStates());
        for (unsigned n : so.an_Targets)
          o_Target.v_SetBit(n - 1);
        if (m_b_HasEpsilon)
          v_EpsClosure(&o_Target);
        n_Target = n_AddState(&o_Target, &b_New);
      }
      if (n_Target == 0)
      {
        b_Failed = true;
        break;
      }
      m_pco_Result->pco_GetState(n_State)->v_AppendTransition(CT_FSATransition(so.n_Label, n_Target, so.n_Output));
    }
    m_aso_Instructions.clear();
    m_o_InstructionIndex.clear();
    m_o_TargetIndex.clear();
  }
  CT_UncompiledFSA* pco_Result = m_pco_Result;
  m_pco_Result = nullptr;
  m_pco_Source = nullptr;
  v_Reset();
  if (b_Failed)
  {
    delete pco_Result;
    return nullptr;
  }
  pco_Result->v_MakeInitial(1, 1);
  pco_Result->v_MarkChanged();
  if (!pco_Result->vb_IsDeterministic())
    pco_Result->vv_SetProperty(CT_FSA::ep_Deterministic, 1);
  return pco_Result;
}

void CT_FSADeterminize::v_PrecomputeEpsClosure()
{
  const unsigned n_States = m_pco_Source->vn_NumberOfStates();
  m_ao_Closures.assign(n_States, CT_BitSet());
  CT_BitSet o_Work(n_States);
  for (unsigned n = n_States; n >= 1; --n)
  {
    const CT_FSAState* pcco_State = m_pco_Source->pco_GetState(n);
    if (!pcco_State || pcco_State->n_NumberOfEpsTransitions() == 0)
      continue;
    CT_BitSet& o_Closure = m_ao_Closures[n - 1];
    o_Closure.v_SetSize(n_States);
    o_Closure.v_SetBit(n - 1);
    m_pco_Source->vv_Closure(&o_Closure, &o_Work, 1, 1, 0);
  }
}

void CT_FSADeterminize::v_EpsClosure(CT_BitSet* pco_Subset) const
{
  const CT_BitSet o_Members = *pco_Subset;
  CT_BitSetIterator o_It(&o_Members);
  for (unsigned n = o_It.n_Next(); n != CT_BitSetIterator::sn_End; n = o_It.n_Next())
    if (n < m_ao_Closures.size() && m_ao_Closures[n].n_GetSize() == pco_Subset->n_GetSize())
      pco_Subset->v_Or(&m_ao_Closures[n]);
}

void CT_FSADeterminize::v_AddInstruction(uint32_t n_Label, uint32_t n_Output, unsigned n_Target)
{
  const uint64_t n_Key = (uint64_t{n_Label} << 32) | n_Output;
  const auto [it, b_Made] = m_o_InstructionIndex.try_emplace(n_Key, static_cast<unsigned>(m_aso_Instructions.size()));
  if (b_Made)
    m_aso_Instructions.push_back({n_Label, n_Output, {}});
  m_aso_Instructions[it->second].an_Targets.push_back(n_Target);
}

void CT_FSADeterminize::v_ComputeInstructions(const CT_BitSet* pcco_Subset)
{
  CT_BitSetIterator o_It(pcco_Subset);
  for (unsigned n_Bit = o_It.n_Next(); n_Bit != CT_BitSetIterator::sn_End; n_Bit = o_It.n_Next())
  {
    const CT_FSAState* pcco_State = m_pco_Source->pco_GetState(n_Bit + 1);
    if (!pcco_State)
      continue;
    const CT_FSATransition* pcco_Records = pcco_State->qcco_GetTransitions();
    for (unsigned n = 0; n < pcco_State->n_NumberOfTransitions(); ++n)
    {
      const CT_FSATransition& o = pcco_Records[n];
      const uint32_t n_Label = o.n_GetLabel();
      const unsigned n_Target = o.n_GetTargetState();
      if (n_Label == CT_FSA::es_Epsilon || n_Target == 0 || n_Target > m_pco_Source->vn_NumberOfStates())
        continue;
      v_AddInstruction(n_Label, o.n_GetOutput(), n_Target);
      if (!m_b_CaseIndependent || n_Label >= CT_FSA::es_None)
        continue;
      const char16_t u_Upper = CT_CharMappings::su_ToUpper(static_cast<char16_t>(n_Label));
      const char16_t u_Lower = CT_CharMappings::su_ToLower(static_cast<char16_t>(n_Label));
      if (u_Upper != 0 && u_Upper != n_Label)
        v_AddInstruction(u_Upper, o.n_GetOutput(), n_Target);
      if (u_Lower != 0 && u_Lower != n_Label)
        v_AddInstruction(u_Lower, o.n_GetOutput(), n_Target);
    }
  }
}

size_t CT_FSADeterminize::sn_Hash(const CT_BitSet* pcco_Subset)
{
  uint64_t n_Hash = 0xCBF29CE484222325ull;
  const uint32_t* pcn = pcco_Subset->pcn_GetWords();
  for (unsigned n = 0; n < pcco_Subset->n_GetWords(); ++n)
    n_Hash = (n_Hash ^ pcn[n]) * 0x100000001B3ull;
  return static_cast<size_t>(n_Hash);
}

unsigned CT_FSADeterminize::n_Find(const CT_BitSet* pcco_Subset, size_t n_Hash) const
{
  const auto [it_First, it_Last] = m_o_SubsetIndex.equal_range(n_Hash);
  for (auto it = it_First; it != it_Last; ++it)
    if (m_ao_Subsets[it->second - 1].b_IsEqual(pcco_Subset))
      return it->second;
  return 0;
}

unsigned CT_FSADeterminize::n_AddState(const CT_BitSet* pcco_Subset, bool* pb_New)
{
  const size_t n_Hash = sn_Hash(pcco_Subset);
  if (const unsigned n_Found = n_Find(pcco_Subset, n_Hash))
  {
    *pb_New = false;
    return n_Found;
  }
  const unsigned n_State = m_pco_Result->n_AddState();
  if (n_State == 0)
    return 0;
  // The highest value of the subset's final states (0 when none is final).
  bool b_Final = false;
  uint32_t n_Value = 0;
  CT_BitSetIterator o_It(pcco_Subset);
  for (unsigned n = o_It.n_Next(); n != CT_BitSetIterator::sn_End; n = o_It.n_Next())
    if (m_o_Final.b_TestBit(n))
    {
      b_Final = true;
      const uint32_t n_StateValue = m_pco_Source->vn_GetFinalStateUserValue(n + 1);
      n_Value = n_StateValue > n_Value ? n_StateValue : n_Value;
    }
  if (b_Final)
  {
    m_pco_Result->v_MakeFinal(n_State, 1);
    m_pco_Result->v_SetFinalStateUserValue(n_State, n_Value);
  }
  m_ao_Subsets.push_back(*pcco_Subset);
  m_o_SubsetIndex.emplace(n_Hash, n_State);
  *pb_New = true;
  return n_State;
}
