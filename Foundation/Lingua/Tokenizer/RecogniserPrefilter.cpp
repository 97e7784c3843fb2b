#include "Foundation/Lingua/Tokenizer/RecogniserPrefilter.h"

#include "Foundation/Lingua/FSA/FSA.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
// Can a record of this label read an ASCII letter or digit?
bool sb_ReadsAlnum(const CT_FSA* pcco_Fsa, uint32_t n_Label)
{
  if (n_Label == CT_FSA::es_Any)
    return true;
  if (n_Label < CT_FSA::es_None)
    return CT_RecogniserPrefilter::sb_IsAlnum(static_cast<char16_t>(n_Label));
  if (!CT_FSA::sb_IsCharSetLabel(n_Label))
    return false;
  for (char16_t u = u'0'; u <= u'z'; ++u)
    if (CT_RecogniserPrefilter::sb_IsAlnum(u) && pcco_Fsa->b_SymbolContains(n_Label, u, 0))
      return true;
  return false;
}
}  // namespace

void CT_RecogniserPrefilter::v_Build(const CT_FSA* pcco_Fsa, bool b_CaseIndependent)
{
  m_b_NeedsOther = false;
  std::fill(std::begin(m_an_Reads), std::end(m_an_Reads), 0);
  if (!pcco_Fsa || b_CaseIndependent)
    return;
  const unsigned n_States = pcco_Fsa->vn_NumberOfStates();
  std::vector<uint8_t> ab_Reached(n_States + 1, 0);
  std::vector<unsigned> an_Pending;
  for (unsigned n_State = 1; n_State <= n_States; ++n_State)
    if (pcco_Fsa->vb_IsInitialState(n_State))
    {
      ab_Reached[n_State] = 1;
      an_Pending.push_back(n_State);
    }
  std::vector<uint32_t> an_SetLabels;
  // Every state is visited for the readable characters; the reachability
  // over alphanumeric records runs alongside from the initial states.
  bool b_AlnumPathAccepts = false;
  // Set labels repeat across states: each is tested once.
  std::vector<std::pair<uint32_t, bool>> ao_SetReadsAlnum;
  auto b_ReadsAlnum = [&](uint32_t n_Label) {
    if (!CT_FSA::sb_IsCharSetLabel(n_Label))
      return sb_ReadsAlnum(pcco_Fsa, n_Label);
    for (const auto& [n_Known, b_Reads] : ao_SetReadsAlnum)
      if (n_Known == n_Label)
        return b_Reads;
    ao_SetReadsAlnum.emplace_back(n_Label, sb_ReadsAlnum(pcco_Fsa, n_Label));
    return ao_SetReadsAlnum.back().second;
  };
  for (unsigned n_State = 1; n_State <= n_States; ++n_State)
  {
    const void* pcv_Records = pcco_Fsa->vpcv_GetStateTransitions(n_State);
    const unsigned n_Records = pcv_Records ? pcco_Fsa->vn_GetNrStateTransitions(n_State) : 0;
    for (unsigned n = 0; n < n_Records; ++n)
    {
      const uint32_t n_Label = CT_FSATransition::so_Read(pcv_Records, n).n_GetLabel();
      if (n_Label < sn_Known)
        m_an_Reads[n_Label >> 6] |= uint64_t{1} << (n_Label & 63);
      else if (n_Label == CT_FSA::es_Any)
        std::fill(std::begin(m_an_Reads), std::end(m_an_Reads), ~uint64_t{0});
      else if (CT_FSA::sb_IsCharSetLabel(n_Label))
        an_SetLabels.push_back(n_Label);
    }
  }
  while (!an_Pending.empty() && !b_AlnumPathAccepts)
  {
    const unsigned n_State = an_Pending.back();
    an_Pending.pop_back();
    if (pcco_Fsa->vb_IsFinalState(n_State))
    {
      b_AlnumPathAccepts = true;
      break;
    }
    const void* pcv_Records = pcco_Fsa->vpcv_GetStateTransitions(n_State);
    const unsigned n_Records = pcv_Records ? pcco_Fsa->vn_GetNrStateTransitions(n_State) : 0;
    for (unsigned n = 0; n < n_Records; ++n)
    {
      const CT_FSATransition o = CT_FSATransition::so_Read(pcv_Records, n);
      const uint32_t n_Label = o.n_GetLabel();
      const unsigned n_Target = o.n_GetTargetState();
      if (n_Target == 0 || n_Target > n_States || ab_Reached[n_Target])
        continue;
      if (n_Label != CT_FSA::es_Epsilon && !CT_FSA::sb_IsAnchor(n_Label) && !b_ReadsAlnum(n_Label))
        continue;
      ab_Reached[n_Target] = 1;
      an_Pending.push_back(n_Target);
    }
  }
  if (b_AlnumPathAccepts)
    return;
  std::sort(an_SetLabels.begin(), an_SetLabels.end());
  an_SetLabels.erase(std::unique(an_SetLabels.begin(), an_SetLabels.end()), an_SetLabels.end());
  for (const uint32_t n_Label : an_SetLabels)
    for (unsigned u = 0; u < sn_Known; ++u)
      if (pcco_Fsa->b_SymbolContains(n_Label, static_cast<char16_t>(u), 0))
        m_an_Reads[u >> 6] |= uint64_t{1} << (u & 63);
  m_b_NeedsOther = true;
}
