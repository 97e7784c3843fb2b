#include "Foundation/Lingua/FSA/FSADeterminize.h"

#include "Platform/Basis/Text/CharMappings.h"

#include <algorithm>
#include <new>

void CT_FSADeterminize::v_Reset()
{
  m_ab_Final.clear();
  m_an_Mark.clear();
  m_o_Closures = CT_EpsClosures();
  m_aan_Subsets.clear();
  m_o_SubsetIndex.clear();
  m_aso_Instructions.clear();
  m_o_InstructionIndex.clear();
  m_o_TargetIndex.clear();
}

CT_UncompiledFSA* CT_FSADeterminize::pco_Determinize(CT_UncompiledFSA* pco_Source,
                                                     const CT_FSABudget::st_Limits* pcso_Limits)
{
  if (!pco_Source || !pco_Source->b_DeleteCharSetLabels(pcso_Limits))
    return nullptr;
  v_Reset();
  CT_FSABudget o_Budget(CT_FSABudget::es_Determinization, pcso_Limits);
  m_pco_Budget = &o_Budget;
  m_pco_Source = pco_Source;
  m_n_Records = 0;
  bool b_Done = false;
  try
  {
    m_pco_Result = new CT_UncompiledFSA();
    b_Done = b_Construct();
  }
  catch (const std::bad_alloc&)
  {
    o_Budget.b_Fail();
  }
  CT_UncompiledFSA* pco_Result = m_pco_Result;
  m_pco_Result = nullptr;
  m_pco_Source = nullptr;
  m_pco_Budget = nullptr;
  v_Reset();
  if (!o_Budget.b_Finish() || !b_Done)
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

bool CT_FSADeterminize::b_Construct()
{
  m_b_CaseIndependent = m_pco_Source->vb_GetCaseIndependent();
  m_b_HasEpsilon = m_pco_Source->vb_HasEpsTransitions();
  if (m_b_HasEpsilon && !m_o_Closures.b_Compute(m_pco_Source, m_pco_Budget))
    return false;

  const unsigned n_States = m_pco_Source->vn_NumberOfStates();
  m_ab_Final.assign(size_t{n_States} + 1, 0);
  m_an_Mark.assign(size_t{n_States} + 1, 0);
  m_n_Mark = 0;
  std::vector<unsigned> an_Start;
  for (unsigned n = 1; n <= n_States; ++n)
  {
    m_ab_Final[n] = m_pco_Source->vb_IsFinalState(n) ? 1 : 0;
    if (m_pco_Source->vb_IsInitialState(n))
      an_Start.push_back(n);
  }
  m_pco_Result->vv_SetProperty(CT_FSA::ep_CaseExpanded, m_b_CaseIndependent);
  if (m_b_HasEpsilon)
    v_EpsClosure(&an_Start);

  if (n_AddState(std::move(an_Start)) == 0)
    return false;
  for (unsigned n_State = 1; n_State <= m_aan_Subsets.size(); ++n_State)
  {
    v_ComputeInstructions(m_aan_Subsets[n_State - 1]);
    if (m_pco_Budget->b_Failed())
      return false;
    // Instructions are distinct pairs of label and output, so their records
    // are appended without a search for an equal one.
    for (st_Instruction& so : m_aso_Instructions)
    {
      v_Distinct(&so.an_Targets);
      unsigned& n_Target = m_o_TargetIndex[so.an_Targets];
      if (n_Target == 0)
      {
        std::vector<unsigned> an_Subset = so.an_Targets;
        if (m_b_HasEpsilon)
          v_EpsClosure(&an_Subset);
        n_Target = n_AddState(std::move(an_Subset));
      }
      if (n_Target == 0 || !m_pco_Budget->b_SetSize(m_aan_Subsets.size(), ++m_n_Records))
        return false;
      m_pco_Result->pco_GetState(n_State)->v_AppendTransition(CT_FSATransition(so.n_Label, n_Target, so.n_Output));
    }
    m_aso_Instructions.clear();
    m_o_InstructionIndex.clear();
    m_o_TargetIndex.clear();
  }
  return true;
}

uint32_t CT_FSADeterminize::n_NextMark()
{
  if (++m_n_Mark == 0)
  {
    std::fill(m_an_Mark.begin(), m_an_Mark.end(), 0u);
    m_n_Mark = 1;
  }
  return m_n_Mark;
}

// A list of records' targets may hold each state many times (a state of an
// automaton without epsilon records reaches many states on one label): the
// duplicates go by mark, and only the distinct states are sorted.
void CT_FSADeterminize::v_Distinct(std::vector<unsigned>* pan_States)
{
  const uint32_t n_Mark = n_NextMark();
  size_t n_Kept = 0;
  for (const unsigned n_State : *pan_States)
    if (m_an_Mark[n_State] != n_Mark)
    {
      m_an_Mark[n_State] = n_Mark;
      (*pan_States)[n_Kept++] = n_State;
    }
  pan_States->resize(n_Kept);
  std::sort(pan_States->begin(), pan_States->end());
}

void CT_FSADeterminize::v_EpsClosure(std::vector<unsigned>* pan_Subset)
{
  n_NextMark();
  const size_t n_Members = pan_Subset->size();
  for (size_t n = 0; n < n_Members; ++n)
    m_an_Mark[(*pan_Subset)[n]] = m_n_Mark;
  uint64_t n_Work = 0;
  for (size_t n = 0; n < n_Members; ++n)
  {
    const std::span<const unsigned> an_Closure = m_o_Closures.an_Get((*pan_Subset)[n]);
    n_Work += an_Closure.size();
    for (const unsigned n_State : an_Closure)
      if (m_an_Mark[n_State] != m_n_Mark)
      {
        m_an_Mark[n_State] = m_n_Mark;
        pan_Subset->push_back(n_State);
      }
  }
  if (!m_pco_Budget->b_Charge(0, n_Work))
    return;
  if (pan_Subset->size() != n_Members)
    std::sort(pan_Subset->begin(), pan_Subset->end());
}

void CT_FSADeterminize::v_AddInstruction(uint32_t n_Label, uint32_t n_Output, unsigned n_Target)
{
  const uint64_t n_Key = (uint64_t{n_Label} << 32) | n_Output;
  const auto [it, b_Made] = m_o_InstructionIndex.try_emplace(n_Key, static_cast<unsigned>(m_aso_Instructions.size()));
  if (b_Made)
    m_aso_Instructions.push_back({n_Label, n_Output, {}});
  m_aso_Instructions[it->second].an_Targets.push_back(n_Target);
}

void CT_FSADeterminize::v_ComputeInstructions(const std::vector<unsigned>& an_Subset)
{
  for (const unsigned n_Member : an_Subset)
  {
    const CT_FSAState* pcco_State = m_pco_Source->pco_GetState(n_Member);
    if (!pcco_State)
      continue;
    if (!m_pco_Budget->b_Charge(0, uint64_t{pcco_State->n_NumberOfTransitions()} * (m_b_CaseIndependent ? 3 : 1)))
      return;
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

size_t CT_FSADeterminize::st_SubsetHash::operator()(const std::vector<unsigned>& an) const
{
  uint64_t n_Hash = 0xCBF29CE484222325ull;
  for (unsigned n : an)
    n_Hash = (n_Hash ^ n) * 0x100000001B3ull;
  return static_cast<size_t>(n_Hash);
}

unsigned CT_FSADeterminize::n_AddState(std::vector<unsigned>&& an_Subset)
{
  const size_t n_Hash = st_SubsetHash()(an_Subset);
  const auto [it_First, it_Last] = m_o_SubsetIndex.equal_range(n_Hash);
  for (auto it = it_First; it != it_Last; ++it)
    if (m_aan_Subsets[it->second - 1] == an_Subset)
      return it->second;
  if (!m_pco_Budget->b_SetSize(m_aan_Subsets.size() + 1, m_n_Records) ||
      !m_pco_Budget->b_Charge(4 * an_Subset.size(), an_Subset.size()))
    return 0;
  const unsigned n_State = m_pco_Result->n_AddState();
  if (n_State == 0)
    return 0;
  // The highest value of the subset's final states (0 when none is final).
  bool b_Final = false;
  uint32_t n_Value = 0;
  for (unsigned n : an_Subset)
    if (m_ab_Final[n])
    {
      b_Final = true;
      const uint32_t n_StateValue = m_pco_Source->vn_GetFinalStateUserValue(n);
      n_Value = n_StateValue > n_Value ? n_StateValue : n_Value;
    }
  if (b_Final)
  {
    m_pco_Result->v_MakeFinal(n_State, 1);
    m_pco_Result->v_SetFinalStateUserValue(n_State, n_Value);
  }
  m_aan_Subsets.push_back(std::move(an_Subset));
  m_o_SubsetIndex.emplace(n_Hash, n_State);
  return n_State;
}
